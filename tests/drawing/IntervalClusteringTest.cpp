/*
 * Checks, at a tolerance of 0.001, that clusterIntervals gives intervals meeting end to end one
 * cluster number and the others -1, comparing by input position.
 */
#include "drawing/arrangement/IntervalClustering.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace velto {
namespace {

struct ClusterCase {
    const char* name;
    std::vector<LayoutInterval> items;
    std::vector<int> expected;
};

LayoutInterval iv(double lo, double hi, bool valid = true)
{
    // The second extent is 0 to 0 throughout, so only lo, hi and the flag tell the cases apart.
    return { lo, hi, 0.0, 0.0, valid };
}

TEST(IntervalClustering, ChainsMeetEndToEndWithinTheTolerance)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the "too short and invalid" row, [0, 0.002] is left out although it touches [0.002, 10],
    // and the invalid [10, 20] links nothing, so no interval has a partner. Numbers follow input
    // order, not position: [100, 110] comes first and so is in cluster 0.
    const std::vector<ClusterCase> cases = {
        { "three end to end", { iv(0, 10), iv(10, 25), iv(25, 40) }, { 0, 0, 0 } },
        { "half a tolerance apart", { iv(0, 10), iv(10.0005, 20) }, { 0, 0 } },
        { "a hundredth apart", { iv(0, 10), iv(10.01, 20) }, { -1, -1 } },
        { "overlapping by half a tolerance", { iv(0, 10), iv(9.9995, 20) }, { 0, 0 } },
        { "genuine overlap", { iv(0, 10), iv(5, 20) }, { -1, -1 } },
        { "spanning interval stays out", { iv(0, 10), iv(10, 20), iv(0, 20) }, { 0, 0, -1 } },
        // [10, 15] touches [0, 10] but overlaps its cluster mate [10, 20].
        { "merge refused by a member's overlap", { iv(0, 10), iv(10, 20), iv(10, 15) }, { 0, 0, -1 } },
        { "too short and invalid", { iv(0, 0.002), iv(0.002, 10), iv(10, 20, false), iv(20, 30) }, { -1, -1, -1, -1 } },
        { "numbered by lowest member", { iv(100, 110), iv(0, 10), iv(110, 120), iv(10, 20) }, { 0, 1, 0, 1 } },
        { "not a number", { iv(nan, 10), iv(10, 20) }, { -1, -1 } },
        { "empty", {}, {} },
    };
    for (const ClusterCase& c : cases)
        EXPECT_EQ(clusterIntervals(c.items, 0.001), c.expected) << c.name;
}

// The near candidate has a gap of 0.0004, within the tolerance, and stands first in the input, so
// input order must not decide.
TEST(IntervalClustering, AnExactMeetingWinsOverANearOne)
{
    // Two candidates for one slot: [9.9996, 20] and [10, 20] both meet [0, 10],
    // but overlap each other; the exact meeting (gap 0) wins.
    EXPECT_EQ(clusterIntervals({ iv(0, 10), iv(9.9996, 20), iv(10, 20) }, 0.001), (std::vector<int> { 0, -1, 0 }));
}

} // namespace
} // namespace velto
