/*
 * Checks the geometric helpers at their tolerance limits and then the recogniser on small solids
 * whose archetype, features and relations can be worked out by hand. The fixtures place cylinders
 * on the Z axis and join or cut them; test::indexPart turns the result into the part that the
 * helpers and recognizeFeatures read. Expected values follow from the fixture coordinates, so the
 * two have to be changed together.
 */
#include "recognition/features/FeatureRecognition.h"

#include "core/PartIndex.h"
#include "recognition/features/RecognitionHelpers.h"

#include "tests/recognition/ProfileFixtures.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <cmath>

using namespace velto;

namespace {

// Covers z to z + length on the Z axis, so that pieces stacked end to end share an axis and an end
// plane.
TopoDS_Shape cylinderZ(double z, double radius, double length)
{
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), radius, length).Shape();
}

// Along +Z from z = 0: diameter 20 for 20, 30 for 30, 20 for 20.
TopoDS_Shape shaft203020()
{
    BRepAlgoAPI_Fuse ab(cylinderZ(0, 10, 20), cylinderZ(20, 15, 30));
    BRepAlgoAPI_Fuse abc(ab.Shape(), cylinderZ(50, 10, 20));
    // Merges faces and edges that the fusing has split although they lie on the same surface. The
    // shaft test counts on exactly one face for each step.
    abc.SimplifyResult();
    return abc.Shape();
}

// Radius 10, 60 long along +Z; a keyway 6 wide across X, 20 long from
// z = 20, its floor on y = 6 (4 below the surface).
TopoDS_Shape keyedShaft()
{
    // The box reaches to y = 12, beyond the surface at y = 10, so the slot is open along its whole
    // width. The depth of 4 is measured from the crest, 10 - 6; at the walls, x = 3, the surface
    // is already down at y = 9.54.
    const TopoDS_Shape slot = BRepPrimAPI_MakeBox(gp_Pnt(-3, 6, 20), gp_Pnt(3, 12, 40)).Shape();
    return BRepAlgoAPI_Cut(cylinderZ(0, 10, 60), slot).Shape();
}

std::vector<QString> featureIds(const FeatureGraph& graph)
{
    std::vector<QString> ids;
    for (const Feature& f : graph.features)
        ids.push_back(f.id);
    return ids;
}

// The result points into the graph passed in and must not outlive it; null when the id is absent.
const Feature* findFeature(const FeatureGraph& graph, const QString& id)
{
    for (const Feature& f : graph.features) {
        if (f.id == id)
            return &f;
    }
    return nullptr;
}

} // namespace

TEST(RecognitionHelpers, CoaxialToleranceAndSense)
{
    const gp_Ax1 z(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    struct Case {
        gp_Ax1 other;
        bool coaxial;
    };
    // The pairs enclose the limits: an offset of 0.009 passes and 0.011 fails, a tilt of about
    // 0.0009 rad passes and 0.0011 fails. gp_Dir normalises its input, so a small X beside Z = 1
    // is practically the angle in radians.
    const Case cases[] = {
        { gp_Ax1(gp_Pnt(0, 0, 50), gp_Dir(0, 0, -1)), true }, // opposite sense, elsewhere on the line
        { gp_Ax1(gp_Pnt(0.009, 0, 5), gp_Dir(0, 0, 1)), true },
        { gp_Ax1(gp_Pnt(0.011, 0, 5), gp_Dir(0, 0, 1)), false },
        { gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0.0009, 0, 1)), true },
        { gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0.0011, 0, 1)), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(areCoaxial(z, c.other), c.coaxial) << c.other.Location().X() << " " << c.other.Direction().X();
}

TEST(RecognitionHelpers, AxialRangeUsesCircleCentresAndLineEnds)
{
    const PartIndex part = test::indexPart(cylinderZ(5, 10, 30));
    // Positions count from the axis origin along its direction, here down from z = 100. The
    // cylinder from z = 5 to 35 therefore spans 65 to 95, and its upper end gives the minimum.
    const gp_Ax1 down(gp_Pnt(0, 0, 100), gp_Dir(0, 0, -1));
    bool checked = false;
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Cylinder)
            continue;
        double min = 0.0;
        double max = 0.0;
        ASSERT_TRUE(axialRange(part, face, down, min, max));
        EXPECT_NEAR(min, 100 - 35, 1e-9);
        EXPECT_NEAR(max, 100 - 5, 1e-9);
        EXPECT_TRUE(isOuterCylinder(face));
        checked = true;
    }
    // Without this the test would pass even if the part had no cylinder face at all.
    EXPECT_TRUE(checked);
    // A default record gives no range, which axialRange reports by returning false.
    FaceRecord bare;
    double min = 0.0;
    double max = 0.0;
    EXPECT_FALSE(axialRange(part, bare, down, min, max));
}

TEST(RecognitionHelpers, PlaneNormalPointsOutOfTheMaterial)
{
    const PartIndex part = test::indexPart(test::makeBox(10, 20, 30));
    for (const FaceRecord& face : part.faces) {
        const gp_Dir n = orientedPlaneNormal(face);
        // The outward normal points from the box centre to the face.
        const gp_XYZ toFace = face.centroid().XYZ() - gp_XYZ(5, 10, 15);
        // At the face x = 0, toFace is (-5, 0, 0) and the outward normal (-1, 0, 0), giving +5. A
        // normal taken from the plane without regard to the face's orientation could give -5.
        EXPECT_GT(n.XYZ().Dot(toFace), 0.0) << face.index;
    }
}

// An empty part does not even get the "overall" feature that the other parts end with.
TEST(FeatureRecognition, PartWithoutFacesStaysUnknown)
{
    const FeatureGraph graph = recognizeFeatures(PartIndex {});
    EXPECT_EQ(graph.archetype, "unknown");
    EXPECT_FALSE(graph.hasAxis);
    EXPECT_TRUE(graph.features.empty());
    EXPECT_TRUE(graph.relations.empty());
}

TEST(FeatureRecognition, PlateOrPrismaticByTheShareOfParallelPlanes)
{
    // A long regular octagon prism: each pair of parallel sides holds about a
    // fifth of the area, so no plane direction dominates.
    const double s = 10.0;
    // Leg of the cut corner: sides of c and c meet at a right angle, so the slanted side is again
    // s long. Across the flats the octagon measures 2 x 7.071 + 10 = 34.142.
    const double c = s / std::sqrt(2.0);
    const TopoDS_Shape octagon = test::makeExtrudedPolygon(
        { gp_Pnt(c, 0, 0), gp_Pnt(c + s, 0, 0), gp_Pnt(2 * c + s, c, 0), gp_Pnt(2 * c + s, c + s, 0),
            gp_Pnt(c + s, 2 * c + s, 0), gp_Pnt(c, 2 * c + s, 0), gp_Pnt(0, c + s, 0), gp_Pnt(0, c, 0) },
        gp_Vec(0, 0, 100));
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        const char* archetype;
        gp_Dir axis;
        double x, y, z;
    };
    // Shares of the largest parallel pair: cube 1/3, flat box 2400 of 3800 or 63 %, octagon 2000
    // of about 8966 or 22 %. The first two are plates, so the dividing share lies between 22 % and
    // 33 %.
    const Case cases[] = {
        // Every face ties; the first one and its opposite hold 2/6 of the area.
        { "cube", test::makeBox(10, 10, 10), "plate", gp_Dir(1, 0, 0), 10, 10, 10 },
        { "flat box", test::makeBox(40, 30, 10), "plate", gp_Dir(0, 0, 1), 40, 30, 10 },
        { "octagon", octagon, "prismatic", gp_Dir(0, 0, 1), 2 * c + s, 2 * c + s, 100 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const FeatureGraph graph = recognizeFeatures(test::indexPart(k.shape));
        EXPECT_EQ(graph.archetype, k.archetype);
        // Only a plate has an axis here; the octagon's axis entry is never compared.
        EXPECT_EQ(graph.hasAxis, QLatin1String(k.archetype) == QLatin1String("plate"));
        if (graph.hasAxis) {
            EXPECT_TRUE(graph.axis.Direction().IsParallel(k.axis, 1e-9));
        }
        ASSERT_FALSE(graph.features.empty());
        const Feature& overall = graph.features.back();
        EXPECT_EQ(overall.id, "overall");
        EXPECT_EQ(overall.kind, FeatureKind::Overall);
        EXPECT_NEAR(overall.params.value("x").toDouble(), k.x, 1e-4);
        EXPECT_NEAR(overall.params.value("y").toDouble(), k.y, 1e-4);
        EXPECT_NEAR(overall.params.value("z").toDouble(), k.z, 1e-4);
        EXPECT_TRUE(graph.relations.empty());
    }
}

TEST(FeatureRecognition, SteppedShaftGivesAdjacentStepsInAxialOrder)
{
    const FeatureGraph graph = recognizeFeatures(test::indexPart(shaft203020()));
    EXPECT_EQ(graph.archetype, "turned-shaft");
    ASSERT_TRUE(graph.hasAxis);
    // IsParallel accepts either sense. The shaft reads 20, 30, 20 from both ends, so the lists
    // below hold for both.
    EXPECT_TRUE(graph.axis.Direction().IsParallel(gp_Dir(0, 0, 1), 1e-9));
    EXPECT_EQ(featureIds(graph), (std::vector<QString> { "step-1", "step-2", "step-3", "overall" }));
    const double diameters[] = { 20, 30, 20 };
    const double lengths[] = { 20, 30, 20 };
    for (int i = 0; i < 3; ++i) {
        const Feature& step = graph.features[static_cast<std::size_t>(i)];
        EXPECT_EQ(step.kind, FeatureKind::Step);
        EXPECT_EQ(step.faces.size(), 1);
        EXPECT_DOUBLE_EQ(step.params.value("diameter").toDouble(), diameters[i]);
        EXPECT_DOUBLE_EQ(step.params.value("length").toDouble(), lengths[i]);
        EXPECT_EQ(step.params.value("axis").toString(), "z");
    }
    // Three steps have two joints, each recorded once, from the lower step number to the next.
    ASSERT_EQ(graph.relations.size(), 2u);
    EXPECT_EQ(graph.relations[0].from, "step-1");
    EXPECT_EQ(graph.relations[0].to, "step-2");
    EXPECT_EQ(graph.relations[1].from, "step-2");
    EXPECT_EQ(graph.relations[1].to, "step-3");
    for (const FeatureRelation& r : graph.relations)
        EXPECT_EQ(r.kind, "adjacent");
}

TEST(FeatureRecognition, KeywayOnItsStep)
{
    const PartIndex part = test::indexPart(keyedShaft());
    const FeatureGraph graph = recognizeFeatures(part);
    EXPECT_EQ(graph.archetype, "turned-shaft");
    const Feature* keyway = findFeature(graph, "keyway-1");
    ASSERT_NE(keyway, nullptr);
    EXPECT_EQ(keyway->kind, FeatureKind::Keyway);
    // From the slot box: 10 - 6 = 4 deep, 3 - (-3) = 6 wide, 40 - 20 = 20 long.
    EXPECT_DOUBLE_EQ(keyway->params.value("depth").toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(keyway->params.value("width").toDouble(), 6.0);
    EXPECT_DOUBLE_EQ(keyway->params.value("length").toDouble(), 20.0);
    EXPECT_EQ(findFeature(graph, "keyway-2"), nullptr);
    // The floor (y = 6), then both side walls and both ends.
    ASSERT_EQ(keyway->faces.size(), 5);
    // Face ids number from 1 and part.faces from 0, hence the - 1. The floor has to be the first
    // face in the list.
    const FaceRecord& floor = part.faces[static_cast<std::size_t>(faceNumberOfId(keyway->faces.front()) - 1)];
    EXPECT_NEAR(floor.centroid().Y(), 6.0, 1e-9);
    // The keyway leaves the shaft a single step, so "on" is the only relation and there is no
    // "adjacent".
    ASSERT_EQ(graph.relations.size(), 1u);
    EXPECT_EQ(graph.relations[0].from, "keyway-1");
    EXPECT_EQ(graph.relations[0].to, "step-1");
    EXPECT_EQ(graph.relations[0].kind, "on");
}

// A closed tube passes the angle test on two of its walls; outside the
// catalogue it must still not come out as an angle.
TEST(FeatureRecognition, TubeOutsideTheCatalogueIsNoAngle)
{
    const FeatureGraph graph = recognizeFeatures(test::indexPart(test::makeBoxTube(200)));
    // Neither the archetype nor a single feature may claim a profile, so both are checked.
    EXPECT_NE(graph.archetype, "angle");
    EXPECT_NE(graph.archetype, "box-section");
    EXPECT_EQ(findFeature(graph, "angle-1"), nullptr);
    EXPECT_EQ(findFeature(graph, "box-section"), nullptr);
}
