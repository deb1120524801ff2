/*
 * Answers three separate questions about the entity graph of a scanned STEP file, reading the
 * graph and never changing it. The closure test takes each closed shell down through faces, bounds
 * and loops, counts how often each edge turns up, and reports the shell if an edge turns up once.
 * A single counter serves all the shells of a call, so each pass has to leave its counts at zero
 * for the next. The other two are graph walks: one goes down from the topology to mark what it
 * uses, the other spreads level by level from one entity to a shape definition.
 */
#include "core/StepShellClosure.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace velto {

namespace {

// The kinds usedByTopology starts from. Representations and shape definitions stay out: they also
// refer to geometry that no face uses, and starting from them would mark it as used.
bool isTopology(StepEntityKind kind)
{
    switch (kind) {
    case StepEntityKind::Face:
    case StepEntityKind::OrientedFace:
    case StepEntityKind::FaceSet:
    case StepEntityKind::ClosedShell:
    case StepEntityKind::Edge:
    case StepEntityKind::OrientedEdge:
    case StepEntityKind::Bound:
    case StepEntityKind::EdgeLoop:
    case StepEntityKind::PolyLoop:
    case StepEntityKind::Solid:
        return true;
    default:
        return false;
    }
}

// The first reference of `entity` in `role`, or kNone.
std::uint32_t referenceIn(const StepEntityGraph& graph, std::uint32_t entity, StepReferenceRole role)
{
    // The role decides, not the target's kind, so a damaged file may give back an entity of the
    // wrong kind here.
    for (std::uint32_t r = graph.referenceStart[entity]; r < graph.referenceStart[entity + 1]; ++r) {
        if (graph.roles[r] == role)
            return graph.targets[r];
    }
    return StepEntityGraph::kNone;
}

// Counts how often the faces of one shell use each edge.
class EdgeUses {
public:
    explicit EdgeUses(const StepEntityGraph& graph)
        : m_graph(graph)
        , m_uses(graph.size(), 0)
        , m_faceStamp(graph.size(), 0)
    {
    }

    OpenStepShell shell(std::uint32_t shell, std::size_t listed)
    {
        // Raised before use, so the first shell gets 1 and the initial 0 in m_faceStamp means not
        // seen yet. A new stamp per shell spares clearing the array.
        ++m_stamp;
        for (std::uint32_t r = m_graph.referenceStart[shell]; r < m_graph.referenceStart[shell + 1]; ++r) {
            if (m_graph.roles[r] != StepReferenceRole::Face)
                continue;
            // An oriented face is replaced by the face it names, so that a face listed both
            // plainly and oriented counts as one.
            std::uint32_t face = m_graph.targets[r];
            if (m_graph.kinds[face] == StepEntityKind::OrientedFace)
                face = referenceIn(m_graph, face, StepReferenceRole::Face);
            // A face listed twice closes nothing twice.
            if (face == StepEntityGraph::kNone || std::exchange(m_faceStamp[face], m_stamp) == m_stamp)
                continue;
            addFace(face);
        }
        OpenStepShell open;
        open.shell = shell;
        std::vector<std::uint64_t> ids;
        for (std::uint32_t edge : m_touched) {
            // For a cylinder, the side face uses its seam twice and each end circle once, and the
            // caps bring the circles to 2. Without the top cap its circle stays at 1 and is the
            // one open edge. Counts of three or more are not reported.
            if (m_uses[edge] == 1) {
                ++open.openEdges;
                ids.push_back(edge);
            }
            // An edge that another shell also uses must start from zero there, or one use in each
            // would add up to 2 and hide both openings.
            m_uses[edge] = 0;
        }
        m_touched.clear();
        for (const auto& [pair, uses] : m_pointPairs) {
            if (uses == 1) {
                ++open.openEdges;
                // The high half is the smaller of the two entity indices, so the edge goes by
                // whichever point comes first in the file.
                ids.push_back(pair >> 32);
            }
        }
        m_pointPairs.clear();
        // Until the last step these are entity indices, so sorting gives file order, which neither
        // the visiting order nor the hash map does.
        std::sort(ids.begin(), ids.end());
        // Two edges of a loop of points may start at one point.
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        // The limit cuts only the list of ids; openEdges keeps the full count.
        for (std::size_t n = 0; n < ids.size() && n < listed; ++n)
            open.edgeIds.push_back(m_graph.ids[static_cast<std::size_t>(ids[n])]);
        return open;
    }

private:
    // Bounds and loops are recognised by kind, so an entity of the wrong kind in a face's place
    // simply adds no edges.
    void addFace(std::uint32_t face)
    {
        for (std::uint32_t r = m_graph.referenceStart[face]; r < m_graph.referenceStart[face + 1]; ++r) {
            const std::uint32_t bound = m_graph.targets[r];
            if (m_graph.kinds[bound] != StepEntityKind::Bound)
                continue;
            for (std::uint32_t b = m_graph.referenceStart[bound]; b < m_graph.referenceStart[bound + 1]; ++b) {
                const std::uint32_t loop = m_graph.targets[b];
                if (m_graph.kinds[loop] == StepEntityKind::EdgeLoop)
                    addEdgeLoop(loop);
                else if (m_graph.kinds[loop] == StepEntityKind::PolyLoop)
                    addPolyLoop(loop);
            }
        }
    }

    void addEdgeLoop(std::uint32_t loop)
    {
        for (std::uint32_t r = m_graph.referenceStart[loop]; r < m_graph.referenceStart[loop + 1]; ++r) {
            // Both directions of an edge must count towards the same entry, hence the step from
            // the oriented edge to the edge it names.
            std::uint32_t edge = m_graph.targets[r];
            if (m_graph.kinds[edge] == StepEntityKind::OrientedEdge)
                edge = referenceIn(m_graph, edge, StepReferenceRole::Edge);
            else if (m_graph.kinds[edge] != StepEntityKind::Edge)
                continue;
            if (edge == StepEntityGraph::kNone)
                continue;
            // Noted on its first use only, so that each edge is looked at and reset once per
            // shell.
            if (m_uses[edge]++ == 0)
                m_touched.push_back(edge);
        }
    }

    // A loop of points bounds a face with an edge between each point and
    // the next, the last back to the first; the edge is the pair of points,
    // whichever way round.
    void addPolyLoop(std::uint32_t loop)
    {
        const std::uint32_t first = m_graph.referenceStart[loop];
        const std::uint32_t end = m_graph.referenceStart[loop + 1];
        if (end - first < 2)
            return;
        for (std::uint32_t r = first; r < end; ++r) {
            // Widened to 64 bits before the shift, so both indices fit in one key. Points 5, 9 and
            // 7 give the pairs 5-9, 7-9 and 5-7; a neighbouring face running from 9 to 5 hits the
            // first again.
            const std::uint64_t a = m_graph.targets[r];
            const std::uint64_t b = m_graph.targets[r + 1 < end ? r + 1 : first];
            ++m_pointPairs[(std::min(a, b) << 32) | std::max(a, b)];
        }
    }

    const StepEntityGraph& m_graph;
    // Uses per entity index in the current shell; all zero between shells.
    std::vector<std::uint32_t> m_uses;
    std::vector<std::uint32_t> m_touched;
    // The stamp of the last shell that took up each face.
    std::vector<std::uint32_t> m_faceStamp;
    std::uint32_t m_stamp = 0;
    std::unordered_map<std::uint64_t, std::uint32_t> m_pointPairs;
};

} // namespace

std::vector<OpenStepShell> openClosedShells(const StepEntityGraph& graph, std::size_t listed)
{
    std::vector<OpenStepShell> open;
    // Made at the first closed shell, so a file without one pays for no arrays as long as the
    // graph.
    std::optional<EdgeUses> uses;
    for (std::size_t n = 0; n < graph.size(); ++n) {
        if (graph.kinds[n] != StepEntityKind::ClosedShell)
            continue;
        if (!uses)
            uses.emplace(graph);
        OpenStepShell shell = uses->shell(static_cast<std::uint32_t>(n), listed);
        // A shell that yields no edges at all has no open ones either and is not reported.
        if (shell.openEdges > 0)
            open.push_back(std::move(shell));
    }
    return open;
}

std::vector<bool> usedByTopology(const StepEntityGraph& graph)
{
    std::vector<bool> used(graph.size(), false);
    std::vector<std::uint32_t> pending;
    for (std::size_t n = 0; n < graph.size(); ++n) {
        if (!isTopology(graph.kinds[n]))
            continue;
        // Marked when queued, not when taken out, so each entity is queued once and loops of
        // references end.
        used[n] = true;
        pending.push_back(static_cast<std::uint32_t>(n));
    }
    while (!pending.empty()) {
        const std::uint32_t entity = pending.back();
        pending.pop_back();
        for (std::uint32_t r = graph.referenceStart[entity]; r < graph.referenceStart[entity + 1]; ++r) {
            const std::uint32_t target = graph.targets[r];
            if (graph.roles[r] == StepReferenceRole::Context || target >= graph.size() || used[target])
                continue;
            used[target] = true;
            pending.push_back(target);
        }
    }
    return used;
}

std::uint32_t nearestShapeDefinition(const StepEntityGraph& graph, std::uint32_t entity)
{
    // Further than a shell lies from its product's shape definition through
    // a solid, its representation and a relation to another representation.
    constexpr int kFarthest = 8;
    const std::size_t count = graph.size();
    if (entity >= count)
        return StepEntityGraph::kNone;
    // The references the other way round, by target.
    std::vector<std::uint32_t> referrerStart(count + 1, 0);
    for (std::uint32_t target : graph.targets) {
        if (target < count)
            ++referrerStart[target + 1];
    }
    for (std::size_t n = 0; n < count; ++n)
        referrerStart[n + 1] += referrerStart[n];
    std::vector<std::uint32_t> referrers(referrerStart[count]);
    std::vector<std::uint32_t> filled(referrerStart.begin(), referrerStart.end() - 1);
    for (std::uint32_t owner = 0; owner < count; ++owner) {
        for (std::uint32_t r = graph.referenceStart[owner]; r < graph.referenceStart[owner + 1]; ++r) {
            if (graph.roles[r] != StepReferenceRole::Context && graph.targets[r] < count)
                referrers[filled[graph.targets[r]]++] = owner;
        }
    }
    std::vector<bool> seen(count, false);
    std::vector<std::uint32_t> level { entity };
    seen[entity] = true;
    // Each round looks one reference further. With a solid naming the shell, a representation
    // naming the solid and a definition naming the representation, a definition is found by the
    // third round.
    for (int depth = 0; depth < kFarthest && !level.empty(); ++depth) {
        std::vector<std::uint32_t> next;
        const auto reach = [&](std::uint32_t other) {
            if (other < count && !seen[other]) {
                seen[other] = true;
                next.push_back(other);
            }
        };
        for (std::uint32_t at : level) {
            for (std::uint32_t r = referrerStart[at]; r < referrerStart[at + 1]; ++r)
                reach(referrers[r]);
            for (std::uint32_t r = graph.referenceStart[at]; r < graph.referenceStart[at + 1]; ++r) {
                if (graph.roles[r] != StepReferenceRole::Context)
                    reach(graph.targets[r]);
            }
        }
        // Among definitions equally near, the first in the file wins, whatever order the
        // references were followed in.
        std::sort(next.begin(), next.end());
        for (std::uint32_t candidate : next) {
            if (graph.kinds[candidate] == StepEntityKind::ShapeDefinition)
                return candidate;
        }
        level = std::move(next);
    }
    return StepEntityGraph::kNone;
}

} // namespace velto
