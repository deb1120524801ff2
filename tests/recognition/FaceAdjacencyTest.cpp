#include "recognition/adjacency/FaceAdjacency.h"

#include "core/PartIndex.h"

#include "tests/support/ShapeFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace velto {
namespace {

PartIndex indexOf(const TopoDS_Shape& shape)
{
    ModelIndex model;
    model.addPart(QStringLiteral("P"), QStringLiteral("P"), shape);
    return model.parts.front();
}

// The number of the one face the predicate accepts; 0 (and a failure) when
// none or several do.
int faceWhere(const PartIndex& part, const std::function<bool(const FaceRecord&)>& accept)
{
    int found = 0;
    for (const FaceRecord& face : part.faces) {
        if (!accept(face))
            continue;
        EXPECT_EQ(found, 0) << "more than one face matches";
        found = face.index;
    }
    EXPECT_NE(found, 0) << "no face matches";
    return found;
}

bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

// A prism of height 10 over the closed profile made of the segment from
// (0, 0) to (10, 0) and a Bezier curve back through the given poles. Its two
// side faces share both vertical edges.
TopoDS_Shape segmentAndCurvePrism(const std::vector<gp_Pnt>& curvePoles)
{
    TColgp_Array1OfPnt poles(1, static_cast<int>(curvePoles.size()));
    for (int i = 0; i < static_cast<int>(curvePoles.size()); ++i)
        poles.SetValue(i + 1, curvePoles[static_cast<std::size_t>(i)]);
    BRepBuilderAPI_MakeWire wire(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)).Edge(),
        BRepBuilderAPI_MakeEdge(new Geom_BezierCurve(poles)).Edge());
    const TopoDS_Face profile = BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
    return BRepPrimAPI_MakePrism(profile, gp_Vec(0, 0, 10)).Shape();
}

TEST(FaceAdjacency, BoxHasTwelveConvexArcsInFaceOrder)
{
    const PartIndex part = indexOf(test::makeBox(10, 20, 30));
    const FaceAdjacency graph = buildFaceAdjacency(part);
    ASSERT_EQ(graph.faceCount, 6);

    // Every face meets the four faces that are not parallel to it; the pairs
    // come out ascending whatever the kernel's face numbering.
    std::vector<std::pair<int, int>> expectedPairs;
    for (int a = 1; a <= 6; ++a) {
        for (int b = a + 1; b <= 6; ++b) {
            const gp_Dir na = part.faces[static_cast<std::size_t>(a - 1)].axisDirection;
            const gp_Dir nb = part.faces[static_cast<std::size_t>(b - 1)].axisDirection;
            if (!na.IsParallel(nb, 1e-9))
                expectedPairs.emplace_back(a, b);
        }
    }
    ASSERT_EQ(expectedPairs.size(), 12u);
    ASSERT_EQ(graph.arcs.size(), 12u);
    for (std::size_t i = 0; i < graph.arcs.size(); ++i) {
        const FaceArc& arc = graph.arcs[i];
        EXPECT_EQ(std::make_pair(arc.face1, arc.face2), expectedPairs[i]);
        EXPECT_EQ(arc.type, FaceArcType::Convex) << arc.face1 << "-" << arc.face2;
        EXPECT_EQ(arc.edges.size(), 1u);
    }
    for (int f = 1; f <= 6; ++f) {
        const std::vector<std::int32_t>& neighbours = graph.neighboursOf(f);
        ASSERT_EQ(neighbours.size(), 4u) << f;
        EXPECT_TRUE(std::is_sorted(neighbours.begin(), neighbours.end()));
        // arcIndex points at the arc joining the same two faces.
        for (std::size_t i = 0; i < neighbours.size(); ++i) {
            const FaceArc& arc = graph.arcs[static_cast<std::size_t>(graph.arcIndex[static_cast<std::size_t>(f)][i])];
            EXPECT_EQ(std::min(arc.face1, arc.face2), std::min(f, neighbours[i]));
            EXPECT_EQ(std::max(arc.face1, arc.face2), std::max(f, neighbours[i]));
        }
    }
}

TEST(FaceAdjacency, LookupsOutsideTheGraphAreUndeterminedOrEmpty)
{
    const FaceAdjacency graph = buildFaceAdjacency(indexOf(test::makeBox()));
    const int neighbour = graph.neighboursOf(1).front();
    EXPECT_EQ(graph.arcType(1, neighbour), FaceArcType::Convex);
    EXPECT_EQ(graph.arcType(neighbour, 1), FaceArcType::Convex);
    ASSERT_NE(graph.findArc(neighbour, 1), nullptr);
    EXPECT_EQ(graph.findArc(neighbour, 1)->face1, 1);

    const std::pair<int, int> missing[] = { { 1, 1 }, { 0, 1 }, { -3, 2 }, { 1, 7 }, { 6, 100 } };
    for (const auto& [a, b] : missing) {
        EXPECT_EQ(graph.arcType(a, b), FaceArcType::Undetermined) << a << "," << b;
        EXPECT_EQ(graph.findArc(a, b), nullptr) << a << "," << b;
    }
    // Opposite faces of a box share no edge.
    int opposite = 0;
    for (int f = 2; f <= 6; ++f) {
        if (!graph.findArc(1, f))
            opposite = f;
    }
    ASSERT_NE(opposite, 0);
    EXPECT_EQ(graph.arcType(1, opposite), FaceArcType::Undetermined);
    EXPECT_TRUE(graph.neighboursOf(0).empty());
    EXPECT_TRUE(graph.neighboursOf(7).empty());
}

TEST(FaceAdjacency, PocketFloorAndWallsFormOneConcaveGroup)
{
    // 100 x 60 x 20 block with a 40 x 20 pocket 8 deep from the top.
    const TopoDS_Shape block = BRepAlgoAPI_Cut(
        BRepPrimAPI_MakeBox(100, 60, 20).Shape(), BRepPrimAPI_MakeBox(gp_Pnt(30, 20, 12), 40, 20, 8).Shape())
                                   .Shape();
    const PartIndex part = indexOf(block);
    ASSERT_EQ(part.faces.size(), 11u);
    const FaceAdjacency graph = buildFaceAdjacency(part);

    const int floor = faceWhere(part, [](const FaceRecord& f) { return near(f.centroid().Z(), 12.0); });
    const int top = faceWhere(part, [](const FaceRecord& f) { return near(f.centroid().Z(), 20.0); });
    std::vector<int> walls;
    for (const FaceRecord& face : part.faces) {
        if (near(face.centroid().Z(), 16.0))
            walls.push_back(face.index);
    }
    ASSERT_EQ(walls.size(), 4u);

    for (const int wall : walls) {
        EXPECT_EQ(graph.arcType(floor, wall), FaceArcType::Concave) << wall;
        EXPECT_EQ(graph.arcType(top, wall), FaceArcType::Convex) << wall;
    }
    // The walls meet each other in the pocket's inside corners.
    int concaveWallPairs = 0;
    for (const int a : walls) {
        for (const int b : walls) {
            if (a < b && graph.arcType(a, b) == FaceArcType::Concave)
                ++concaveWallPairs;
        }
    }
    EXPECT_EQ(concaveWallPairs, 4);

    const auto groups = groupFacesByArcs(graph, [](const FaceArc& arc) { return arc.type == FaceArcType::Concave; });
    ASSERT_EQ(groups.size(), 7u); // the pocket and six faces of the block on their own
    std::vector<std::int32_t> pocket { floor };
    pocket.insert(pocket.end(), walls.begin(), walls.end());
    std::sort(pocket.begin(), pocket.end());
    int pocketGroups = 0;
    for (const auto& group : groups) {
        EXPECT_TRUE(std::is_sorted(group.begin(), group.end()));
        if (group.size() > 1) {
            EXPECT_EQ(group, pocket);
            ++pocketGroups;
        }
    }
    EXPECT_EQ(pocketGroups, 1);
}

TEST(FaceAdjacency, FilletMeetsBothPlanesSmoothly)
{
    const PartIndex part = indexOf(test::makeFilletedBlock());
    const FaceAdjacency graph = buildFaceAdjacency(part);
    int fillets = 0;
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Cylinder)
            continue;
        ++fillets;
        int smooth = 0;
        int convex = 0;
        for (const int neighbour : graph.neighboursOf(face.index)) {
            const FaceArcType type = graph.arcType(face.index, neighbour);
            smooth += type == FaceArcType::Smooth;
            // Top and bottom meet the rounded corner at a right angle.
            convex += type == FaceArcType::Convex;
        }
        EXPECT_EQ(smooth, 2) << face.index;
        EXPECT_EQ(convex, 2) << face.index;
    }
    EXPECT_EQ(fillets, 4);
}

TEST(FaceAdjacency, EdgesOfOneArcCombine)
{
    const struct {
        const char* name;
        std::vector<gp_Pnt> poles;
        FaceArcType expected;
    } cases[] = {
        // The curve leaves (10, 0) upwards (a convex corner) and comes back to
        // the origin along +X, tangent to the segment.
        { "convex and smooth edge",
            { gp_Pnt(10, 0, 0), gp_Pnt(8, 10, 0), gp_Pnt(-10, 8, 0), gp_Pnt(-8, 0, 0), gp_Pnt(0, 0, 0) },
            FaceArcType::Convex },
        // Now it comes back from below left: a re-entrant corner at the origin.
        { "convex and concave edge",
            { gp_Pnt(10, 0, 0), gp_Pnt(8, 10, 0), gp_Pnt(-10, 8, 0), gp_Pnt(-8, -6, 0), gp_Pnt(0, 0, 0) },
            FaceArcType::Undetermined },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PartIndex part = indexOf(segmentAndCurvePrism(c.poles));
        ASSERT_EQ(part.faces.size(), 4u);
        const FaceAdjacency graph = buildFaceAdjacency(part);
        const int flat = faceWhere(part, [](const FaceRecord& f) {
            return f.surfaceKind == SurfaceKind::Plane && near(f.centroid().Y(), 0.0) && near(f.centroid().Z(), 5.0);
        });
        const int curved = faceWhere(part, [](const FaceRecord& f) { return f.surfaceKind == SurfaceKind::Other; });
        const FaceArc* arc = graph.findArc(flat, curved);
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->edges.size(), 2u);
        EXPECT_EQ(arc->type, c.expected);
    }
}

TEST(FaceAdjacency, SeamsAndFreeEdgesMakeNoArc)
{
    // A cylinder's seam belongs to its side face alone.
    const PartIndex cylinder = indexOf(test::makeCylinder(10, 30));
    const FaceAdjacency graph = buildFaceAdjacency(cylinder);
    ASSERT_EQ(graph.faceCount, 3);
    ASSERT_EQ(graph.arcs.size(), 2u);
    for (const FaceArc& arc : graph.arcs) {
        EXPECT_EQ(arc.edges.size(), 1u);
        EXPECT_EQ(arc.type, FaceArcType::Convex);
    }

    // A lone face: four free edges, no neighbours, a group of its own.
    const PartIndex sheet = indexOf(BRepBuilderAPI_MakeFace(gp_Pln(), 0, 10, 0, 10).Face());
    const FaceAdjacency sheetGraph = buildFaceAdjacency(sheet);
    EXPECT_TRUE(sheetGraph.arcs.empty());
    EXPECT_TRUE(sheetGraph.neighboursOf(1).empty());
    EXPECT_EQ(groupFacesByArcs(sheetGraph, [](const FaceArc&) { return true; }),
        (std::vector<std::vector<std::int32_t>> { { 1 } }));

    const FaceAdjacency empty = buildFaceAdjacency(PartIndex {});
    EXPECT_EQ(empty.faceCount, 0);
    EXPECT_TRUE(groupFacesByArcs(empty, [](const FaceArc&) { return true; }).empty());
}

TEST(FaceAdjacency, GroupsComeInOrderOfTheirUnionRoot)
{
    // Faces 1..5; arcs 1-4 and 2-3 joined, 3-5 refused. Union sends the first
    // face's root to the second's, so the roots are 4 and 3: the group of 2
    // and 3 comes first although face 1 is smaller.
    FaceAdjacency graph;
    graph.faceCount = 5;
    graph.arcs = { FaceArc { 1, 4, {}, FaceArcType::Concave }, FaceArc { 2, 3, {}, FaceArcType::Concave },
        FaceArc { 3, 5, {}, FaceArcType::Convex } };
    const auto groups = groupFacesByArcs(graph, [](const FaceArc& arc) { return arc.type == FaceArcType::Concave; });
    EXPECT_EQ(groups, (std::vector<std::vector<std::int32_t>> { { 2, 3 }, { 1, 4 }, { 5 } }));

    // A chain joins into one group whatever the order of its arcs.
    graph.arcs = { FaceArc { 4, 5, {}, FaceArcType::Concave }, FaceArc { 1, 2, {}, FaceArcType::Concave },
        FaceArc { 2, 3, {}, FaceArcType::Concave }, FaceArc { 3, 4, {}, FaceArcType::Concave } };
    EXPECT_EQ(groupFacesByArcs(graph, [](const FaceArc&) { return true; }),
        (std::vector<std::vector<std::int32_t>> { { 1, 2, 3, 4, 5 } }));
}

} // namespace
} // namespace velto
