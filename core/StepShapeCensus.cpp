#include "core/StepShapeCensus.h"

namespace velto {

namespace {

enum Mark : std::uint8_t {
    NamedAsFace = 1,
    NamedAsEdge = 2,
    CountedAsEdge = 4, // named as an edge by an oriented edge that is none itself
};

// What a shape definition gives the shape of: the family of its
// representation when that is no shape (a drawing's 2D wireframe), else of
// what its product definition shape stands for (a form feature), else a
// shape. Only the keywords tell: the kernel types none of these.
StepKeywordFamily definitionFamily(const StepEntityGraph& graph, std::uint32_t definition)
{
    for (std::uint32_t r = graph.referenceStart[definition]; r < graph.referenceStart[definition + 1]; ++r) {
        const std::uint32_t target = graph.targets[r];
        if (graph.roles[r] != StepReferenceRole::Definition) {
            if (graph.families[target] != StepKeywordFamily::Shape)
                return graph.families[target];
            continue;
        }
        for (std::uint32_t d = graph.referenceStart[target]; d < graph.referenceStart[target + 1]; ++d) {
            const StepKeywordFamily family = graph.families[graph.targets[d]];
            if (graph.roles[d] != StepReferenceRole::Context && family != StepKeywordFamily::Shape)
                return family;
        }
    }
    return StepKeywordFamily::Shape;
}

class CensusWalk {
public:
    explicit CensusWalk(const StepEntityGraph& graph)
        : m_graph(graph)
        , m_marks(graph.size(), 0)
        , m_reachedAs(graph.size(), StepShapeCensus::kUnreached)
    {
    }

    // The shapes themselves: entities reached from the starts through shape
    // entities only. Any other entity met on the way waits for the second
    // walk, as what its family is about.
    void walkShapes(const std::vector<std::uint32_t>& starts)
    {
        for (std::uint32_t entity : starts)
            reachShape(entity);
        while (!m_pending.empty()) {
            const std::uint32_t entity = m_pending.back();
            m_pending.pop_back();
            forEachTarget(entity, [this](std::uint32_t target) { reachShape(target); });
        }
    }

    // What hangs from the entities that are no shape entities, each as what
    // its family is about, the first to reach an entity naming it.
    void walkBeside(const std::vector<std::pair<std::uint32_t, StepKeywordFamily>>& entries)
    {
        for (const auto& [entity, family] : entries) {
            const auto as = static_cast<std::uint8_t>(family);
            reachAs(entity, as);
            while (!m_pending.empty()) {
                const std::uint32_t next = m_pending.back();
                m_pending.pop_back();
                forEachTarget(next, [this, as](std::uint32_t target) { reachAs(target, as); });
            }
        }
    }

    std::vector<std::pair<std::uint32_t, StepKeywordFamily>> takeBeside() { return std::move(m_beside); }

    // The faces and edges among the entities reached so far.
    void count(StepShapeCensus& census) const
    {
        const std::size_t count = m_graph.size();
        std::vector<std::uint8_t> marks = m_marks;
        // An oriented edge never names another (the schema forbids it): one
        // that an oriented edge names is an edge under the wrong keyword,
        // and what it refers to in an edge's place is its curve, no edge of
        // its own.
        for (std::size_t n = 0; n < count; ++n) {
            if (m_reachedAs[n] == StepShapeCensus::kUnreached || m_graph.kinds[n] != StepEntityKind::OrientedEdge
                || (marks[n] & NamedAsEdge))
                continue;
            for (std::uint32_t r = m_graph.referenceStart[n]; r < m_graph.referenceStart[n + 1]; ++r) {
                if (m_graph.roles[r] == StepReferenceRole::Edge)
                    marks[m_graph.targets[r]] |= CountedAsEdge;
            }
        }
        census.reached.assign(count, false);
        for (std::size_t n = 0; n < count; ++n) {
            if (m_reachedAs[n] == StepShapeCensus::kUnreached)
                continue;
            census.reached[n] = true;
            const StepEntityKind kind = m_graph.kinds[n];
            const auto entity = static_cast<std::uint32_t>(n);
            // A face set may list oriented faces; the face each names counts.
            if (kind == StepEntityKind::Face || ((marks[n] & NamedAsFace) && kind != StepEntityKind::OrientedFace))
                census.faces.push_back(entity);
            if (kind == StepEntityKind::Edge || (marks[n] & CountedAsEdge))
                census.edges.push_back(entity);
        }
    }

    std::vector<std::uint8_t> takeReachedAs() { return std::move(m_reachedAs); }

private:
    template <typename Reach> void forEachTarget(std::uint32_t entity, Reach&& reach)
    {
        for (std::uint32_t r = m_graph.referenceStart[entity]; r < m_graph.referenceStart[entity + 1]; ++r) {
            const StepReferenceRole role = m_graph.roles[r];
            if (role == StepReferenceRole::Context)
                continue;
            const std::uint32_t target = m_graph.targets[r];
            if (role == StepReferenceRole::Face)
                m_marks[target] |= NamedAsFace;
            else if (role == StepReferenceRole::Edge)
                m_marks[target] |= NamedAsEdge;
            reach(target);
        }
    }

    void reachShape(std::uint32_t entity)
    {
        if (entity >= m_graph.size() || m_reachedAs[entity] != StepShapeCensus::kUnreached)
            return;
        const StepKeywordFamily family = m_graph.families[entity];
        if (family != StepKeywordFamily::Shape) {
            m_beside.emplace_back(entity, family);
            return;
        }
        m_reachedAs[entity] = static_cast<std::uint8_t>(StepKeywordFamily::Shape);
        m_pending.push_back(entity);
    }

    void reachAs(std::uint32_t entity, std::uint8_t as)
    {
        if (entity >= m_graph.size() || m_reachedAs[entity] != StepShapeCensus::kUnreached)
            return;
        m_reachedAs[entity] = as;
        m_pending.push_back(entity);
    }

    const StepEntityGraph& m_graph;
    std::vector<std::uint8_t> m_marks;
    std::vector<std::uint8_t> m_reachedAs;
    std::vector<std::uint32_t> m_pending;
    std::vector<std::pair<std::uint32_t, StepKeywordFamily>> m_beside;
};

} // namespace

StepShapeCensus countShapeEntities(const StepEntityGraph& graph, const std::vector<std::uint32_t>& starts)
{
    std::vector<std::uint32_t> shapeStarts = starts;
    // The shape of a drawing (its 2D wireframe) holds no face or edge of the
    // model's; that of a form feature does (the volume a hole takes away),
    // and it is looked at last, only for what it ties to the model.
    std::vector<std::pair<std::uint32_t, StepKeywordFamily>> definitionsBeside;
    std::vector<std::pair<std::uint32_t, StepKeywordFamily>> features;
    for (std::size_t n = 0; n < graph.size(); ++n) {
        const auto entity = static_cast<std::uint32_t>(n);
        if (graph.kinds[n] == StepEntityKind::ComponentShape) {
            shapeStarts.push_back(entity);
        } else if (graph.kinds[n] == StepEntityKind::ShapeDefinition) {
            const StepKeywordFamily family = definitionFamily(graph, entity);
            if (family == StepKeywordFamily::Shape)
                shapeStarts.push_back(entity);
            else
                (family == StepKeywordFamily::Feature ? features : definitionsBeside).emplace_back(entity, family);
        }
    }
    CensusWalk walk(graph);
    walk.walkShapes(shapeStarts);
    // Faces and edges met beside the shapes still count: an entity of the
    // shapes under another family's keyword is a lost face, not an
    // annotation.
    std::vector<std::pair<std::uint32_t, StepKeywordFamily>> beside = walk.takeBeside();
    beside.insert(beside.end(), definitionsBeside.begin(), definitionsBeside.end());
    walk.walkBeside(beside);
    StepShapeCensus census;
    walk.count(census);
    walk.walkBeside(features);
    census.reachedAs = walk.takeReachedAs();
    return census;
}

} // namespace velto
