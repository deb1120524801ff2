/*
 * Builds the graph of how a part's faces meet and answers lookups on it. buildFaceAdjacency
 * collects the edges shared by each pair of faces, classifyFaceArc samples each edge through
 * sampleArcConvexity, and that compares the outward normals surfaceNormalAt finds on both
 * surfaces. Face and edge numbers are 1-based: records sit at number minus one, while the graph's
 * per-face lists are indexed by the number itself. groupFacesByArcs later joins faces across the
 * arcs a caller accepts.
 */
#include "recognition/adjacency/FaceAdjacency.h"

#include "core/PartIndex.h"

#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace velto {

namespace {

// Normals closer than one degree count as tangent.
const double kSmoothSine = std::sin(0.017453292519943295);

// Tally of convexity votes, used twice: for the three samples of one edge and then for the edges
// of one arc.
struct TypeCounts {
    int convex = 0;
    int concave = 0;
    int smooth = 0;

    void add(FaceArcType type)
    {
        switch (type) {
        case FaceArcType::Convex:
            ++convex;
            break;
        case FaceArcType::Concave:
            ++concave;
            break;
        case FaceArcType::Smooth:
            ++smooth;
            break;
        // An undetermined vote is dropped and not held against the others: convex, convex,
        // undetermined still combines to Convex.
        case FaceArcType::Undetermined:
            break;
        }
    }

    // One rule for the samples of an edge and for the edges of an arc.
    FaceArcType combined() const
    {
        // Smooth votes give way to a single sharp one, so smooth, smooth, concave is Concave.
        // Smooth wins only when no convex or concave vote was cast.
        if (concave > 0 && convex == 0)
            return FaceArcType::Concave;
        if (convex > 0 && concave == 0)
            return FaceArcType::Convex;
        if (convex > 0 && concave > 0)
            return FaceArcType::Undetermined;
        return smooth > 0 ? FaceArcType::Smooth : FaceArcType::Undetermined;
    }
};

bool inRange(const FaceAdjacency& graph, std::int32_t a, std::int32_t b)
{
    return std::min(a, b) > 0 && std::max(a, b) <= graph.faceCount;
}

} // namespace

const FaceArc* FaceAdjacency::findArc(std::int32_t a, std::int32_t b) const
{
    // The range check has to come before the lists are read, because a and b are used directly as
    // indices.
    if (!inRange(*this, a, b) || a == b)
        return nullptr;
    const auto& listA = neighbours[static_cast<std::size_t>(a)];
    const auto& listB = neighbours[static_cast<std::size_t>(b)];
    // Scan the shorter of the two neighbour lists.
    const bool fromA = listA.size() <= listB.size();
    const std::int32_t from = fromA ? a : b;
    const std::int32_t other = fromA ? b : a;
    const auto& list = fromA ? listA : listB;
    // neighbours and arcIndex run in parallel: position i in one belongs to position i in the
    // other, so any change must keep both in step. The pointer returned refers into arcs and is
    // valid only while that vector is left unchanged.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == other)
            return &arcs[static_cast<std::size_t>(arcIndex[static_cast<std::size_t>(from)][i])];
    }
    return nullptr;
}

FaceArcType FaceAdjacency::arcType(std::int32_t a, std::int32_t b) const
{
    const FaceArc* arc = findArc(a, b);
    return arc ? arc->type : FaceArcType::Undetermined;
}

const std::vector<std::int32_t>& FaceAdjacency::neighboursOf(std::int32_t face) const
{
    // Static, so the reference returned for a bad face number outlives the call.
    static const std::vector<std::int32_t> none;
    if (face <= 0 || face > faceCount)
        return none;
    return neighbours[static_cast<std::size_t>(face)];
}

FaceAdjacency buildFaceAdjacency(const PartIndex& part)
{
    FaceAdjacency graph;
    graph.faceCount = static_cast<std::int32_t>(part.faces.size());
    graph.neighbours.resize(static_cast<std::size_t>(graph.faceCount) + 1);
    graph.arcIndex.resize(static_cast<std::size_t>(graph.faceCount) + 1);

    // Edges visited in edge-number order, so each pair's list is ascending.
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::int32_t>> edgesByPair;
    for (const EdgeRecord& edge : part.edges) {
        // Free edges, seams and edges of three or more faces make no arc.
        if (edge.adjacentFaces.size() != 2)
            continue;
        // Ordering the two numbers gives a pair one key however the edge lists them: edge 3 with
        // faces (5, 2) and edge 7 with faces (2, 5) both go under (2, 5).
        const std::int32_t lo = std::min(edge.adjacentFaces[0], edge.adjacentFaces[1]);
        const std::int32_t hi = std::max(edge.adjacentFaces[0], edge.adjacentFaces[1]);
        if (lo <= 0 || hi > graph.faceCount || lo == hi)
            continue;
        edgesByPair[{ lo, hi }].push_back(edge.index);
    }

    graph.arcs.reserve(edgesByPair.size());
    // The map yields pairs in ascending order, which is what keeps each neighbour list ascending:
    // pairs (1, 3), (2, 3), (3, 4) give face 3 the neighbours 1, 2, 4.
    for (auto& [pair, edges] : edgesByPair) {
        const auto [lo, hi] = pair;
        const FaceRecord& face1 = part.faces[static_cast<std::size_t>(lo - 1)];
        const FaceRecord& face2 = part.faces[static_cast<std::size_t>(hi - 1)];
        TypeCounts counts;
        for (const std::int32_t edge : edges) {
            // A number outside the edge table casts no vote, yet it stays in the arc's edge list.
            if (edge <= 0 || edge > static_cast<std::int32_t>(part.edges.size()))
                continue;
            counts.add(classifyFaceArc(face1, face2, part.edges[static_cast<std::size_t>(edge - 1)]));
        }
        // Taken before the push, so it is the index the new arc is about to get.
        const auto n = static_cast<std::int32_t>(graph.arcs.size());
        graph.arcs.push_back(FaceArc { lo, hi, std::move(edges), counts.combined() });
        graph.neighbours[static_cast<std::size_t>(lo)].push_back(hi);
        graph.arcIndex[static_cast<std::size_t>(lo)].push_back(n);
        graph.neighbours[static_cast<std::size_t>(hi)].push_back(lo);
        graph.arcIndex[static_cast<std::size_t>(hi)].push_back(n);
    }
    return graph;
}

std::vector<std::vector<std::int32_t>> groupFacesByArcs(
    const FaceAdjacency& graph, const std::function<bool(const FaceArc&)>& accept)
{
    const auto count = static_cast<std::size_t>(std::max(graph.faceCount, 0));
    std::vector<std::size_t> parent(count + 1);
    for (std::size_t i = 0; i <= count; ++i)
        parent[i] = i;
    // Finds the representative of a face's set. Each step also points the node at its grandparent,
    // which shortens the chain for later lookups.
    const auto root = [&parent](std::size_t c) {
        while (parent[c] != c) {
            parent[c] = parent[parent[c]];
            c = parent[c];
        }
        return c;
    };
    for (const FaceArc& arc : graph.arcs) {
        // The predicate sees only arcs whose two ends are in range; the bounds are tested first
        // because both numbers index parent.
        if (arc.face1 <= 0 || arc.face2 <= 0 || static_cast<std::size_t>(arc.face1) > count
            || static_cast<std::size_t>(arc.face2) > count || !accept(arc))
            continue;
        // The root of face1 is hung under the root of face2, and this decides the group order.
        // With four faces and one accepted arc 1-4, the root of face 1 becomes 4, so the groups
        // come out as {2}, {3}, {1, 4}.
        const std::size_t r1 = root(static_cast<std::size_t>(arc.face1));
        const std::size_t r2 = root(static_cast<std::size_t>(arc.face2));
        if (r1 != r2)
            parent[r1] = r2;
    }
    // Root number -> group; a map keeps the groups in ascending root order.
    std::map<std::size_t, std::vector<std::int32_t>> byRoot;
    // Starts at 1 because entry 0 stands for no face. A face without an accepted arc is its own
    // root and forms a group alone.
    for (std::size_t i = 1; i <= count; ++i)
        byRoot[root(i)].push_back(static_cast<std::int32_t>(i));
    std::vector<std::vector<std::int32_t>> groups;
    groups.reserve(byRoot.size());
    for (auto& entry : byRoot)
        groups.push_back(std::move(entry.second));
    return groups;
}

FaceArcType classifyFaceArc(const FaceRecord& face1, const FaceRecord& face2, const EdgeRecord& edge)
{
    if (face1.face.IsNull() || face2.face.IsNull() || edge.edge.IsNull())
        return FaceArcType::Undetermined;
    // The explorer composes face 1's orientation in the part into the edge
    // orientations it meets, which is what the tangent sense must follow.
    std::optional<TopAbs_Orientation> orientation;
    for (TopExp_Explorer it(face1.face, TopAbs_EDGE); it.More(); it.Next()) {
        // IsSame ignores orientation, so the edge is found whichever way face 1 runs along it; the
        // orientation itself is then read from the explorer's copy.
        if (it.Current().IsSame(edge.edge)) {
            orientation = it.Current().Orientation();
            break;
        }
    }
    if (!orientation || *orientation == TopAbs_EXTERNAL)
        return FaceArcType::Undetermined;

    Standard_Real t0 = 0.0;
    Standard_Real t1 = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge.edge, t0, t1);
    // Written as a negation so that a NaN bound is rejected along with an empty range.
    if (curve.IsNull() || !(t0 < t1))
        return FaceArcType::Undetermined;

    TypeCounts counts;
    // The samples stay clear of the edge's ends, where other faces meet: a range of 0 to 8 is
    // sampled at 2, 4 and 6.
    for (const double f : { 0.25, 0.5, 0.75 })
        counts.add(sampleArcConvexity(face1, face2, curve, *orientation, t0 + f * (t1 - t0)));
    return counts.combined();
}

FaceArcType sampleArcConvexity(const FaceRecord& face1, const FaceRecord& face2, const Handle(Geom_Curve) & curve,
    TopAbs_Orientation orientationInFace1, double parameter)
{
    if (curve.IsNull())
        return FaceArcType::Undetermined;
    gp_Pnt point;
    gp_Vec derivative;
    curve->D1(parameter, point, derivative);
    // A vanishing derivative gives no direction and could not be normalised below.
    if (derivative.Magnitude() < std::numeric_limits<double>::min())
        return FaceArcType::Undetermined;

    gp_Dir na;
    gp_Dir nb;
    if (!surfaceNormalAt(face1.face, point, na) || !surfaceNormalAt(face2.face, point, nb))
        return FaceArcType::Undetermined;
    // Both normals have unit length, so the length of their cross product is the sine of the angle
    // between them and can be compared with kSmoothSine directly.
    const gp_Vec cross = gp_Vec(na).Crossed(gp_Vec(nb));
    if (cross.Magnitude() < kSmoothSine)
        return FaceArcType::Smooth;

    // Example: on a box, face 1 is the top with normal (0, 0, 1) and face 2 the side with normal
    // (1, 0, 0). The cross product is (0, 1, 0), and the top's boundary, counter-clockwise from
    // above, runs along (0, 1, 0) there. The dot product is 1, so the edge is Convex.
    gp_Vec tangent = derivative.Normalized();
    if (orientationInFace1 == TopAbs_REVERSED)
        tangent.Reverse();
    // Walking face 1's boundary with the material on the left, the normals
    // turn about the tangent one way at a ridge and the other way in a valley.
    return cross.Dot(tangent) > 0.0 ? FaceArcType::Convex : FaceArcType::Concave;
}

bool surfaceNormalAt(const TopoDS_Face& face, const gp_Pnt& point, gp_Dir& normal)
{
    if (face.IsNull())
        return false;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face); // with the face's location applied
    if (surface.IsNull())
        return false;
    // The point comes from the edge's curve, so its u and v on this surface are unknown and have
    // to be found by projection.
    GeomAPI_ProjectPointOnSurf projection(point, surface);
    if (!projection.IsDone() || projection.NbPoints() == 0)
        return false;
    Standard_Real u = 0.0;
    Standard_Real v = 0.0;
    projection.LowerDistanceParameters(u, v);
    gp_Pnt onSurface;
    gp_Vec du;
    gp_Vec dv;
    surface->D1(u, v, onSurface, du, dv);
    const gp_Vec n = du.Crossed(dv);
    // At a singular spot such as a cone's apex the two derivatives span no plane. Returning here
    // leaves the caller's normal unwritten.
    if (n.Magnitude() < std::numeric_limits<double>::min())
        return false;
    normal = gp_Dir(n);
    // The cross product follows the surface's own parametrisation; a reversed face has its outside
    // on the opposite side.
    if (face.Orientation() == TopAbs_REVERSED)
        normal.Reverse();
    return true;
}

} // namespace velto
