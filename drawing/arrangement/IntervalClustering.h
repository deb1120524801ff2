#pragma once

#include <vector>

namespace velto {

// One interval along a view side; lo2 and hi2 ride along for the caller.
struct LayoutInterval {
    double lo = 0.0;
    double hi = 0.0;
    double lo2 = 0.0;
    double hi2 = 0.0;
    bool valid = true;
};

// Joins intervals whose ends meet within `tolerance` into chains, never
// putting two intervals that overlap by more than the tolerance into one
// chain. One entry per item: its chain number (0, 1, ... in the order of the
// chains' lowest-indexed members), or -1 for an item in no chain of two or
// more. Invalid items and items no longer than twice the tolerance get -1.
std::vector<int> clusterIntervals(const std::vector<LayoutInterval>& items, double tolerance);

} // namespace velto
