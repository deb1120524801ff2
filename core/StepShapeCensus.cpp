#include "core/StepShapeCensus.h"

namespace velto {

namespace {

enum Mark : std::uint8_t {
    Reached = 1,
    NamedAsFace = 2,
    NamedAsEdge = 4,
    CountedAsEdge = 8, // named as an edge by an oriented edge that is none itself
};

} // namespace

StepShapeCensus countShapeEntities(const StepEntityGraph& graph, const std::vector<std::uint32_t>& starts)
{
    const std::size_t count = graph.size();
    std::vector<std::uint8_t> marks(count, 0);
    std::vector<std::uint32_t> pending;
    const auto reach = [&](std::uint32_t entity) {
        if (entity < count && !(marks[entity] & Reached)) {
            marks[entity] |= Reached;
            pending.push_back(entity);
        }
    };
    for (std::uint32_t entity : starts)
        reach(entity);
    for (std::size_t n = 0; n < count; ++n) {
        if (graph.kinds[n] == StepEntityKind::ShapeDefinition)
            reach(static_cast<std::uint32_t>(n));
    }
    // The scan refused reference cycles, so the walk ends; marks keep it
    // linear on shared entities.
    while (!pending.empty()) {
        const std::uint32_t entity = pending.back();
        pending.pop_back();
        for (std::uint32_t r = graph.referenceStart[entity]; r < graph.referenceStart[entity + 1]; ++r) {
            const std::uint32_t target = graph.targets[r];
            if (graph.roles[r] == StepReferenceRole::Context)
                continue;
            if (graph.roles[r] == StepReferenceRole::Face)
                marks[target] |= NamedAsFace;
            else if (graph.roles[r] == StepReferenceRole::Edge)
                marks[target] |= NamedAsEdge;
            reach(target);
        }
    }
    // An oriented edge never names another (the schema forbids it): one that
    // an oriented edge names is an edge under the wrong keyword, and what it
    // refers to in an edge's place is its curve, no edge of its own.
    for (std::size_t n = 0; n < count; ++n) {
        if (!(marks[n] & Reached) || graph.kinds[n] != StepEntityKind::OrientedEdge || (marks[n] & NamedAsEdge))
            continue;
        for (std::uint32_t r = graph.referenceStart[n]; r < graph.referenceStart[n + 1]; ++r) {
            if (graph.roles[r] == StepReferenceRole::Edge)
                marks[graph.targets[r]] |= CountedAsEdge;
        }
    }

    StepShapeCensus census;
    census.reached.assign(count, false);
    for (std::size_t n = 0; n < count; ++n) {
        if (!(marks[n] & Reached))
            continue;
        census.reached[n] = true;
        const StepEntityKind kind = graph.kinds[n];
        const auto entity = static_cast<std::uint32_t>(n);
        // A face set may list oriented faces; the face each names counts.
        if (kind == StepEntityKind::Face || ((marks[n] & NamedAsFace) && kind != StepEntityKind::OrientedFace))
            census.faces.push_back(entity);
        if (kind == StepEntityKind::Edge || (marks[n] & CountedAsEdge))
            census.edges.push_back(entity);
    }
    return census;
}

} // namespace velto
