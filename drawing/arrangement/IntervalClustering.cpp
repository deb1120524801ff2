/*
 * Groups intervals that touch end to end into numbered chains. Candidate pairs are joined
 * greedily, tightest meeting first, through a union-find whose roots also hold the member lists,
 * and a join is refused when it would put overlapping intervals into one chain.
 */
#include "drawing/arrangement/IntervalClustering.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>

namespace velto {

namespace {

struct CandidatePair {
    double gap;
    std::size_t i;
    std::size_t j;
};

std::size_t findRoot(std::vector<std::size_t>& parent, std::size_t item)
{
    // Points items at their grandparent on the way up, which shortens later walks. It changes
    // `parent` but no item's root.
    while (parent[item] != item) {
        parent[item] = parent[parent[item]];
        item = parent[item];
    }
    return item;
}

bool clustersOverlap(const std::vector<LayoutInterval>& items, const std::vector<std::size_t>& a,
    const std::vector<std::size_t>& b, double tolerance)
{
    for (std::size_t x : a) {
        for (std::size_t y : b) {
            const double overlap = std::min(items[x].hi, items[y].hi) - std::max(items[x].lo, items[y].lo);
            if (overlap > tolerance)
                return true;
        }
    }
    return false;
}

} // namespace

std::vector<int> clusterIntervals(const std::vector<LayoutInterval>& items, double tolerance)
{
    const std::size_t n = items.size();
    auto usable = [&](const LayoutInterval& item) { return item.valid && item.hi - item.lo > 2.0 * tolerance; };

    std::vector<CandidatePair> pairs;
    for (std::size_t i = 0; i < n; ++i) {
        if (!usable(items[i]))
            continue;
        for (std::size_t j = i + 1; j < n; ++j) {
            if (!usable(items[j]))
                continue;
            // The signed value is positive for an overlap and negative for a space; its size is
            // what counts. With tolerance 0.5, [0, 10] and [10.2, 20] give |10 - 10.2| = 0.2 and
            // qualify.
            const double gap = std::abs(std::min(items[i].hi, items[j].hi) - std::max(items[i].lo, items[j].lo));
            if (gap <= tolerance)
                pairs.push_back({ gap, i, j });
        }
    }
    // Ties fall back to the indexes, so equal gaps always join in the same order.
    std::sort(pairs.begin(), pairs.end(), [](const CandidatePair& a, const CandidatePair& b) {
        return std::tie(a.gap, a.i, a.j) < std::tie(b.gap, b.i, b.j);
    });

    std::vector<std::size_t> parent(n);
    std::vector<std::vector<std::size_t>> members(n);
    for (std::size_t i = 0; i < n; ++i) {
        parent[i] = i;
        members[i] = { i };
    }
    for (const CandidatePair& pair : pairs) {
        const std::size_t e = findRoot(parent, pair.i);
        const std::size_t f = findRoot(parent, pair.j);
        // Compares whole clusters, since two intervals that meet may bring along others that
        // overlap.
        if (e == f || clustersOverlap(items, members[e], members[f], tolerance))
            continue;
        parent[f] = e;
        members[e].insert(members[e].end(), members[f].begin(), members[f].end());
        members[f].clear();
    }

    std::vector<int> result(n, -1);
    std::vector<int> numberOfRoot(n, -1);
    int next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t root = findRoot(parent, i);
        if (members[root].size() < 2)
            continue;
        // Numbers are handed out in item order, so a chain is numbered at its lowest-indexed
        // member.
        if (numberOfRoot[root] < 0)
            numberOfRoot[root] = next++;
        result[i] = numberOfRoot[root];
    }
    return result;
}

} // namespace velto
