/*
 * Stacks the parallel dimensions of one side into lanes and checks placed ones for the same
 * nesting order. Both entry points first group the intervals into chains with clusterIntervals,
 * then share one containment test on the first extent (lo, hi). The second extent (lo2, hi2)
 * decides whether two groups fit side by side in one lane. Results refer to items by their index
 * in the caller's vector, so that vector must keep its order while they are in use.
 */
#include "drawing/layout/LaneOrder.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace velto {
namespace {

// A chain, or one item without a chain, that takes a lane as a unit. The extents are the union
// over the members, and lane stays -1 until the group is placed, which is how the placing loop
// tells which groups it can compare with.
struct LaneGroup {
    double lo = 0.0;
    double hi = 0.0;
    double lo2 = 0.0;
    double hi2 = 0.0;
    bool valid = true;
    std::vector<int> members;
    int lane = -1;
};

// The length condition keeps nearly equal spans from enclosing each other. With tolerance 0.05,
// 0..10 encloses 2..8, but 0..10.04 does not enclose 0..10, because it is longer by less than the
// tolerance.
bool encloses(double outerLo, double outerHi, double innerLo, double innerHi, double tolerance)
{
    return outerLo <= innerLo + tolerance && outerHi >= innerHi - tolerance
        && outerHi - outerLo > innerHi - innerLo + tolerance;
}

} // namespace

LaneAssignment assignDimensionLanes(const std::vector<LayoutInterval>& items, double tolerance)
{
    LaneAssignment result;
    result.laneOfItem.assign(items.size(), 0);
    result.clusterOfItem = clusterIntervals(items, tolerance);

    std::vector<LaneGroup> groups;
    std::map<int, std::size_t> groupOfCluster;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const LayoutInterval& item = items[i];
        const int cluster = result.clusterOfItem[i];
        // A negative cluster number means no chain, so such an item skips the lookup and opens a
        // group of its own; otherwise unrelated items would merge under the shared -1.
        auto found = cluster < 0 ? groupOfCluster.end() : groupOfCluster.find(cluster);
        if (found == groupOfCluster.end()) {
            LaneGroup group { item.lo, item.hi, item.lo2, item.hi2, item.valid, { int(i) }, -1 };
            groups.push_back(group);
            if (cluster >= 0) {
                groupOfCluster[cluster] = groups.size() - 1;
            }
            continue;
        }
        LaneGroup& group = groups[found->second];
        group.lo = std::min(group.lo, item.lo);
        group.hi = std::max(group.hi, item.hi);
        group.lo2 = std::min(group.lo2, item.lo2);
        group.hi2 = std::max(group.hi2, item.hi2);
        group.members.push_back(int(i));
    }

    std::vector<std::size_t> order(groups.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Shortest first, so that whatever a group encloses already has its lane when the group is
    // reached. Ties go to the lower start and then to the first member's index, which leaves no
    // two groups equal and the result repeatable.
    std::stable_sort(order.begin(), order.end(), [&groups](std::size_t a, std::size_t b) {
        const LaneGroup& g = groups[a];
        const LaneGroup& k = groups[b];
        if (g.hi - g.lo != k.hi - k.lo) {
            return g.hi - g.lo < k.hi - k.lo;
        }
        if (g.lo != k.lo) {
            return g.lo < k.lo;
        }
        return g.members.front() < k.members.front();
    });

    std::vector<std::vector<std::size_t>> lanes;
    for (const std::size_t index : order) {
        LaneGroup& g = groups[index];
        // The lowest lane allowed is one beyond the outermost enclosed group: with 2..8 in lane 0
        // and 1..9 in lane 1, 0..10 starts looking at lane 2.
        int minimum = 0;
        for (std::size_t other = 0; other < groups.size(); ++other) {
            const LaneGroup& k = groups[other];
            if (other == index || k.lane < 0 || !g.valid || !k.valid) {
                continue;
            }
            if (encloses(g.lo, g.hi, k.lo, k.hi, tolerance)) {
                minimum = std::max(minimum, k.lane + 1);
            }
        }
        int lane = -1;
        for (int j = minimum; j < int(lanes.size()) && lane < 0; ++j) {
            // Extents that merely touch may share a lane: 0..5 and 5..9 fit together, 0..5 and
            // 4..9 do not.
            const bool free = std::none_of(lanes[j].begin(), lanes[j].end(), [&](std::size_t other) {
                const LaneGroup& k = groups[other];
                return std::min(g.hi2, k.hi2) - std::max(g.lo2, k.lo2) > 0.0;
            });
            if (free) {
                lane = j;
            }
        }
        // The minimum is at most one past the last existing lane, so a lane appended here also
        // satisfies it.
        if (lane < 0) {
            lanes.emplace_back();
            lane = int(lanes.size()) - 1;
        }
        lanes[lane].push_back(index);
        g.lane = lane;
        for (const int member : g.members) {
            result.laneOfItem[member] = lane;
        }
    }
    result.laneCount = int(lanes.size());
    return result;
}

std::vector<LayoutOrderViolation> findLayoutOrderViolations(
    const std::vector<LayoutOrderItem>& items, double spanTolerance, double offsetTolerance)
{
    std::vector<LayoutInterval> intervals;
    intervals.reserve(items.size());
    for (const LayoutOrderItem& item : items) {
        intervals.push_back(item.interval);
    }
    const std::vector<int> clusters = clusterIntervals(intervals, spanTolerance);

    std::vector<LayoutOrderViolation> violations;
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            const LayoutOrderItem& a = items[i];
            const LayoutOrderItem& b = items[j];
            if (a.exempt && b.exempt) {
                continue;
            }
            // Containment is tested between items that do not share a chain; chain mates are
            // instead held to one common offset.
            if (clusters[i] < 0 || clusters[i] != clusters[j]) {
                if (!a.interval.valid || !b.interval.valid) {
                    continue;
                }
                const LayoutInterval& p = a.interval;
                const LayoutInterval& q = b.interval;
                if (encloses(p.lo, p.hi, q.lo, q.hi, spanTolerance) && a.offset <= b.offset + offsetTolerance) {
                    violations.push_back({ int(i), int(j), false });
                } else if (encloses(q.lo, q.hi, p.lo, p.hi, spanTolerance) && b.offset <= a.offset + offsetTolerance) {
                    violations.push_back({ int(j), int(i), false });
                }
            } else if (std::abs(a.offset - b.offset) > offsetTolerance) {
                // Violations are counted per pair, so one stray member can add several: offsets
                // 10, 10 and 12 at tolerance 0.3 give two breaks.
                violations.push_back({ int(i), int(j), true });
            }
        }
    }
    return violations;
}

} // namespace velto
