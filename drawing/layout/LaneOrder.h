#pragma once

#include "drawing/arrangement/IntervalClustering.h"

#include <vector>

namespace velto {

// Which lane (0 nearest the view) each dimension of one view side takes.
struct LaneAssignment {
    std::vector<int> laneOfItem;
    std::vector<int> clusterOfItem; // the chain number of clusterIntervals, -1 for none
    int laneCount = 0;
};

// Stacks parallel dimensions into lanes: a chain shares one lane, shorter
// dimensions sit inside longer ones, a dimension that encloses another sits
// beyond it, and no two in a lane overlap on their second extent.
LaneAssignment assignDimensionLanes(const std::vector<LayoutInterval>& items, double tolerance);

// One placed dimension for the order checks.
struct LayoutOrderItem {
    LayoutInterval interval;
    double offset = 0.0; // across the side; an enclosing dimension belongs further out
    bool exempt = false; // two exempt items are never compared
};

struct LayoutOrderViolation {
    int first = 0; // the enclosing item of a containment violation
    int second = 0;
    bool chainBreak = false;
};

// Chain members more than the offset tolerance apart (chain breaks), and
// enclosing dimensions not more than that tolerance further out than what
// they enclose (containment), pair by pair in index order.
std::vector<LayoutOrderViolation> findLayoutOrderViolations(
    const std::vector<LayoutOrderItem>& items, double spanTolerance, double offsetTolerance);

} // namespace velto
