/*
 * Builds solids of known size with Open CASCADE, runs the recogniser over them and compares the
 * features found with the numbers the solids were built from. Each shape goes through
 * test::indexPart into recognizeFeatures, and findFeature then picks single features out of the
 * graph by id. The last test needs no geometry: it hands hole records straight to groupHoles.
 * Whoever changes a dimension of a solid must carry it into the expectations as well.
 */
#include "recognition/features/FeatureRecognition.h"
#include "recognition/features/HoleGroups.h"

#include "core/PartIndex.h"

#include "tests/recognition/ProfileFixtures.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <cmath>

using namespace velto;

namespace {

TopoDS_Shape cut(const TopoDS_Shape& from, const TopoDS_Shape& tool)
{
    return BRepAlgoAPI_Cut(from, tool).Shape();
}

// The tool always ends at z = 30, above the 20 high plate, so `bottom` alone decides the kind of
// hole: -5 gives a cylinder 35 long that passes right through, 10 leaves a flat floor at z = 10.
// `bottom` must stay below 30, or the cylinder has no height.
TopoDS_Shape drill(const TopoDS_Shape& from, double x, double y, double bottom, double diameter)
{
    const gp_Ax2 at(gp_Pnt(x, y, bottom), gp_Dir(0, 0, 1));
    return cut(from, BRepPrimAPI_MakeCylinder(at, diameter / 2.0, 30.0 - bottom).Shape());
}

// 100 x 60 x 20 plate, its four top outer edges chamfered 2 x 45; four
// through holes of diameter 6.6 near the corners, one blind hole of
// diameter 6.6 10 deep at (50, 47), and a 40 x 20 x 8 pocket from
// (30, 15) to (70, 35) in the top.
TopoDS_Shape machinedPlate()
{
    const TopoDS_Shape block = test::makeBox(100, 60, 20);
    BRepFilletAPI_MakeChamfer chamfer(block);
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(block, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    // The indexed map counts from 1 and holds each edge once, although two faces share it.
    for (int i = 1; i <= edgeFaces.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(i));
        TopoDS_Vertex a;
        TopoDS_Vertex b;
        TopExp::Vertices(edge, a, b);
        // Both ends must lie at z = 20: a vertical edge has only one end there and is passed over.
        // The face given to Add says on which side the first setback is measured; with 2 x 2
        // either neighbour gives the same chamfer.
        if (std::abs(BRep_Tool::Pnt(a).Z() - 20) < 1e-9 && std::abs(BRep_Tool::Pnt(b).Z() - 20) < 1e-9)
            chamfer.Add(2.0, 2.0, edge, TopoDS::Face(edgeFaces.FindFromIndex(i).First()));
    }
    // The chamfer is built before any cut because it was given edges of the plain block.
    TopoDS_Shape plate = chamfer.Shape();
    // The tool reaches up to z = 25 so that it breaks through the top instead of ending flush with
    // it. Its floor at z = 12 leaves a depth of 20 - 12 = 8.
    plate = cut(plate, BRepPrimAPI_MakeBox(gp_Pnt(30, 15, 12), gp_Pnt(70, 35, 25)).Shape());
    for (const auto& [x, y] : { std::pair { 10.0, 10.0 }, { 90.0, 10.0 }, { 10.0, 50.0 }, { 90.0, 50.0 } })
        plate = drill(plate, x, y, -5.0, 6.6);
    return drill(plate, 50, 47, 10.0, 6.6);
}

// The pointer leads into graph.features, so it holds only as long as the graph lives unchanged.
// Null means that no feature has this id, which tests also use to show that something was not
// recognised.
const Feature* findFeature(const FeatureGraph& graph, const QString& id)
{
    for (const Feature& f : graph.features) {
        if (f.id == id)
            return &f;
    }
    return nullptr;
}

HoleRecord plainHole(double diameter, bool through = true, double depth = 10.0)
{
    HoleRecord hole;
    hole.diameter = diameter;
    hole.through = through;
    hole.depth = depth;
    return hole;
}

} // namespace

TEST(FeatureRecognition, MachinedPlateInTheFixedOrder)
{
    const FeatureGraph graph = recognizeFeatures(test::indexPart(machinedPlate()));
    EXPECT_EQ(graph.archetype, "plate");
    std::vector<QString> ids;
    for (const Feature& f : graph.features)
        ids.push_back(f.id);
    // Both hole groups have diameter 6.6; the blind hole still gets a group of its own, after the
    // through holes. The whole list is compared, so an extra feature fails here too.
    EXPECT_EQ(ids, (std::vector<QString> { "hole-group-A", "hole-group-B", "pocket-1", "chamfer-group-A", "overall" }));

    const Feature* through = findFeature(graph, "hole-group-A");
    ASSERT_NE(through, nullptr);
    EXPECT_EQ(through->kind, FeatureKind::HoleGroup);
    EXPECT_EQ(through->params.value("count").toInt(), 4);
    EXPECT_DOUBLE_EQ(through->params.value("diameter").toDouble(), 6.6);
    EXPECT_TRUE(through->params.value("through").toBool());
    // Depth is given for blind groups only: group B below has one, 20 - 10 = 10.
    EXPECT_FALSE(through->params.contains("depth"));
    EXPECT_EQ(through->params.value("axis").toString(), "z");
    EXPECT_EQ(through->edges.size(), 4);

    const Feature* blind = findFeature(graph, "hole-group-B");
    ASSERT_NE(blind, nullptr);
    EXPECT_EQ(blind->params.value("count").toInt(), 1);
    EXPECT_FALSE(blind->params.value("through").toBool());
    EXPECT_DOUBLE_EQ(blind->params.value("depth").toDouble(), 10.0);

    const Feature* pocket = findFeature(graph, "pocket-1");
    ASSERT_NE(pocket, nullptr);
    EXPECT_EQ(pocket->kind, FeatureKind::Pocket);
    // From the tool's corners: 20 - 12 = 8 deep, 70 - 30 = 40 long, 35 - 15 = 20 wide.
    EXPECT_DOUBLE_EQ(pocket->params.value("depth").toDouble(), 8.0);
    EXPECT_DOUBLE_EQ(pocket->params.value("length").toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(pocket->params.value("width").toDouble(), 20.0);
    EXPECT_EQ(pocket->params.value("axis").toString(), "z");
    EXPECT_EQ(pocket->faces.size(), 5); // floor and four walls
    EXPECT_TRUE(pocket->faces.contains(pocket->params.value("floorFace").toString()));

    const Feature* chamfers = findFeature(graph, "chamfer-group-A");
    ASSERT_NE(chamfers, nullptr);
    EXPECT_EQ(chamfers->params.value("count").toInt(), 4);
    EXPECT_DOUBLE_EQ(chamfers->params.value("setback").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(chamfers->params.value("angleDeg").toDouble(), 45.0);
    // The exact width is 2 x sqrt(2) = 2.828427..., which is further than 1e-9 from 2.8284, so the
    // parameter has to arrive rounded to four decimals.
    EXPECT_NEAR(chamfers->params.value("width").toDouble(), 2.8284, 1e-9);
    // The second angle and setback are left out when both sides of the chamfer are alike.
    EXPECT_FALSE(chamfers->params.contains("angleDeg2"));
    EXPECT_FALSE(chamfers->params.contains("setback2"));
    EXPECT_TRUE(chamfers->params.value("convex").toBool());
}

TEST(FeatureRecognition, FilletedEdgesFormOneGroup)
{
    const FeatureGraph graph = recognizeFeatures(test::indexPart(test::makeFilletedBlock()));
    const Feature* fillets = findFeature(graph, "fillet-group-A");
    ASSERT_NE(fillets, nullptr);
    EXPECT_EQ(fillets->kind, FeatureKind::Fillet);
    EXPECT_EQ(fillets->params.value("count").toInt(), 4);
    EXPECT_DOUBLE_EQ(fillets->params.value("radius").toDouble(), 3.0);
    EXPECT_TRUE(fillets->params.value("convex").toBool());
    // All four edges have to share group A, and none of their faces may be taken for a chamfer.
    EXPECT_EQ(findFeature(graph, "fillet-group-B"), nullptr);
    EXPECT_EQ(findFeature(graph, "chamfer-group-A"), nullptr);
}

// Likeness is measured against a group's first hole only, and larger
// diameters come first.
// Round faces that meet something smoothly but round off no edge: a boss
// whose top edge is rounded (the boss's own cylinder meets the rounding
// tangentially), and a shaft made of two half cylinders (each runs on into
// the other). Only the rounding is a fillet.
TEST(FeatureRecognition, ShaftsAndBossesAreNoFillets)
{
    // A boss of diameter 20, 15 high, on a 60 x 60 x 10 plate, its top
    // edge rounded with radius 2.
    const TopoDS_Shape boss = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30, 30, 10), gp_Dir(0, 0, 1)), 10, 15).Shape();
    const TopoDS_Shape plate = BRepAlgoAPI_Fuse(test::makeBox(60, 60, 10), boss).Shape();
    BRepFilletAPI_MakeFillet round(plate);
    for (TopExp_Explorer it(plate, TopAbs_EDGE); it.More(); it.Next()) {
        TopoDS_Vertex a;
        TopoDS_Vertex b;
        TopExp::Vertices(TopoDS::Edge(it.Current()), a, b);
        // The rim is a closed circle, so its two ends are the same vertex at z = 25. The seam of
        // the boss runs down to z = 10 and fails the test.
        if (std::abs(BRep_Tool::Pnt(a).Z() - 25) < 1e-9 && std::abs(BRep_Tool::Pnt(b).Z() - 25) < 1e-9)
            round.Add(2.0, TopoDS::Edge(it.Current()));
    }
    const FeatureGraph rounded = recognizeFeatures(test::indexPart(round.Shape()));
    const Feature* fillet = findFeature(rounded, "fillet-group-A");
    ASSERT_NE(fillet, nullptr);
    EXPECT_DOUBLE_EQ(fillet->params.value("radius").toDouble(), 2.0);
    EXPECT_EQ(fillet->params.value("count").toInt(), 1);
    EXPECT_EQ(findFeature(rounded, "fillet-group-B"), nullptr) << "the boss itself";

    // A shaft of diameter 20, 40 long, whose side is two half cylinders.
    const gp_Pnt east(10, 0, 0);
    const gp_Pnt west(-10, 0, 0);
    // Two arcs, east to west over +Y and back over -Y, close the circle. Each is an edge of its
    // own, so the prism below gets one half cylinder from each.
    BRepBuilderAPI_MakeWire outline(
        BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(east, gp_Pnt(0, 10, 0), west).Value()).Edge(),
        BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(west, gp_Pnt(0, -10, 0), east).Value()).Edge());
    const TopoDS_Shape shaft
        = BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline.Wire()).Face(), gp_Vec(0, 0, 40)).Shape();
    const PartIndex halves = test::indexPart(shaft);
    int cylinders = 0;
    for (const FaceRecord& face : halves.faces)
        cylinders += face.surfaceKind == SurfaceKind::Cylinder ? 1 : 0;
    // Checks the premise: were the side a single cylinder, the expectation after it would prove
    // nothing about halves that run into each other.
    ASSERT_EQ(cylinders, 2);
    // The graph is a temporary, which is enough here because the pointer is only compared with
    // null before the statement ends.
    EXPECT_EQ(findFeature(recognizeFeatures(halves), "fillet-group-A"), nullptr);
}

TEST(HoleGroups, GroupingToleranceAgainstTheFirstHole)
{
    struct Case {
        const char* name;
        std::vector<HoleRecord> holes;
        std::vector<RecognitionGroup> groups;
    };
    // Groups hold indices into `holes`. A difference of 0.0008 joins, 0.0016 and 0.002 do not. In
    // "chain" hole 2 is within 0.0008 of hole 1 but 0.0016 from hole 0, which opened the group, so
    // it stands alone and comes first as the larger. At equal diameter through holes precede blind
    // ones, whatever the input order.
    const Case cases[] = {
        { "within", { plainHole(6.6), plainHole(6.6008) }, { { 0, 1 } } },
        { "apart", { plainHole(6.6), plainHole(6.602) }, { { 1 }, { 0 } } },
        { "chain", { plainHole(6.0), plainHole(6.0008), plainHole(6.0016) }, { { 2 }, { 0, 1 } } },
        { "through first", { plainHole(6.6, false), plainHole(6.6), plainHole(6.6) }, { { 1, 2 }, { 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(groupHoles(c.holes), c.groups);
    }
}
