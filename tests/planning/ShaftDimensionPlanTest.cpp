/*
 * Builds small turned shafts of known size, runs feature recognition on them and compares the
 * steps and the dimension plan with numbers worked out by hand. Plain steps come from stacked
 * cylinders, chamfered ones from a profile turned about Z. The solid is indexed first and the
 * graph is made from that index; findShaftSteps and planShaftDimensions then both read the same
 * index and graph. Expected edge and face ids are looked up by radius and position, so the checks
 * do not depend on how the solid's edges and faces happen to be numbered.
 */
#include "planning/shaft/ShaftDimensionPlan.h"
#include "planning/shaft/ShaftSteps.h"

#include "core/PartIndex.h"
#include "recognition/features/FeatureRecognition.h"

#include "tests/planning/PlanningFixtures.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace velto;

namespace {

// One cylinder of a stack. The diameter is the full one and is halved when the cylinder is built.
struct Segment {
    double diameter;
    double length;
};

// Coaxial cylinders stacked from the origin along `axis`, fused into one solid.
TopoDS_Shape stackedShaft(const std::vector<Segment>& segments, const gp_Dir& axis = gp_Dir(0, 0, 1))
{
    TopoDS_Shape shaft;
    // Distance from the origin to the base of the next cylinder: lengths 20, 30 and 20 give bases
    // at 0, 20 and 50 and a shaft 70 long.
    double at = 0.0;
    for (const Segment& s : segments) {
        const gp_Pnt base = gp_Pnt(0, 0, 0).Translated(gp_Vec(axis) * at);
        const TopoDS_Shape c = BRepPrimAPI_MakeCylinder(gp_Ax2(base, axis), s.diameter / 2.0, s.length).Shape();
        // The first cylinder becomes the shaft as it is, because a null shape cannot be fused with
        // anything.
        if (shaft.IsNull()) {
            shaft = c;
        } else {
            BRepAlgoAPI_Fuse fuse(shaft, c);
            // Merges neighbouring faces that share a surface, so that adjoining segments of equal
            // diameter come out as one cylindrical face. It has to run before the shape is read
            // from the fuse.
            fuse.SimplifyResult();
            shaft = fuse.Shape();
        }
        at += s.length;
    }
    // With an empty list this is still a null shape.
    return shaft;
}

// A profile in the XZ plane (x the radius, z along the axis) turned about Z.
TopoDS_Shape revolvedShaft(const std::vector<std::pair<double, double>>& radiusAtZ)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& [r, z] : radiusAtZ)
        polygon.Add(gp_Pnt(r, 0, z));
    // Adds the edge from the last point back to the first. The profiles used here start and end at
    // radius 0, so that edge lies on the axis and the turned solid has no bore.
    polygon.Close();
    // The flag accepts a flat wire only; a face is needed because turning a bare wire would give a
    // shell and not a solid.
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face();
    return BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))).Shape();
}

// The circle edge of the radius centred at the point, found from the geometry.
QString circleAt(const PartIndex& part, const gp_Pnt& centre, double radius)
{
    // Radius and centre must both match. At z = 20 of the three-step shaft two circles share a
    // centre, with radii 10 and 15, and radius 10 occurs again at other heights.
    for (const EdgeRecord& e : part.edges) {
        if (e.isCircle && std::abs(e.circleRadius - radius) < 1e-6 && e.circleCenter.Distance(centre) < 1e-6)
            return QStringLiteral("P/E%1").arg(e.index);
    }
    // Two empty ids compare equal, so a comparison with this result proves something only together
    // with a check that the id is not empty.
    return QString();
}

// The cylindrical face of the radius that spans the axial range.
QString cylinderFace(const PartIndex& part, double radius, double zFrom, double zTo)
{
    for (const FaceRecord& f : part.faces) {
        if (f.surfaceKind != SurfaceKind::Cylinder || std::abs(f.radius - radius) > 1e-6)
            continue;
        // The centroid of a full cylindrical face lies on the axis halfway along the face. For
        // radius 10 the range 0 to 20 therefore takes the face centred at 10 and not the one at
        // 60. Only Z is compared, so this works for shafts along Z.
        const gp_Pnt c = f.centroid();
        if (c.Z() > zFrom && c.Z() < zTo)
            return QStringLiteral("P/F%1").arg(f.index);
    }
    return QString();
}

// Keeps the order of the entries, so comparing the ids also checks the order of the plan.
std::vector<QString> ids(const std::vector<ShaftDimensionEntry>& entries)
{
    std::vector<QString> out;
    for (const ShaftDimensionEntry& e : entries)
        out.push_back(e.id);
    return out;
}

// Compares by distance and prints the actual coordinates on failure.
void expectPoint(const gp_Pnt& actual, const gp_Pnt& expected)
{
    EXPECT_LT(actual.Distance(expected), 1e-6) << "(" << actual.X() << ", " << actual.Y() << ", " << actual.Z() << ")";
}

// The tolerance is an angle in radians, and opposite directions are not equal, so the sense is
// checked as well as the line.
void expectDir(const gp_Dir& actual, const gp_Dir& expected)
{
    EXPECT_TRUE(actual.IsEqual(expected, 1e-9)) << "(" << actual.X() << ", " << actual.Y() << ", " << actual.Z() << ")";
}

// Follows one symmetric shaft through the whole chain: recognition, steps, then every diameter and
// length entry.
TEST(ShaftDimensionPlan, ThreeStepShaftDimensionsEachDiameterOnceAndAllButTheLastLength)
{
    const PartIndex part = test::indexOnePart(stackedShaft({ { 20, 20 }, { 30, 30 }, { 20, 20 } }));
    const FeatureGraph graph = recognizeFeatures(part);
    ASSERT_EQ(graph.archetype, "turned-shaft");
    // The expected ranges below count upwards from z = 0, so an axis pointing the other way would
    // swap them.
    ASSERT_TRUE(graph.axis.Direction().IsEqual(gp_Dir(0, 0, 1), 1e-9));

    const std::vector<ShaftStep> steps = findShaftSteps(part, graph);
    ASSERT_EQ(steps.size(), 3u);
    // Each row holds the radius, then the start and the end along the axis.
    const double ranges[3][3] = { { 10, 0, 20 }, { 15, 20, 50 }, { 10, 50, 70 } };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].featureId, QStringLiteral("step-%1").arg(i + 1));
        EXPECT_NEAR(steps[i].radius, ranges[i][0], 1e-9);
        EXPECT_NEAR(steps[i].axialMin, ranges[i][1], 1e-6);
        EXPECT_NEAR(steps[i].axialMax, ranges[i][2], 1e-6);
        // The shoulders lie exactly on the step ends: nothing to widen to.
        EXPECT_NEAR(steps[i].lowerBound, ranges[i][1], 1e-6);
        EXPECT_NEAR(steps[i].upperBound, ranges[i][2], 1e-6);
        EXPECT_FALSE(steps[i].isGroove);
    }

    const ShaftDimensionPlan plan = planShaftDimensions(part, graph);
    EXPECT_TRUE(plan.messages.isEmpty()) << plan.messages.join('\n').toStdString();
    // Axis along Z: measured across in X, viewed along Z x X = Y.
    expectDir(plan.normal, gp_Dir(0, 1, 0));

    // Both Ø20 steps touch a shaft end; the first wins the tie.
    ASSERT_EQ(ids(plan.diameters), (std::vector<QString> { "dia-step-1", "dia-step-2" }));
    const ShaftDimensionEntry& d20 = plan.diameters[0];
    EXPECT_EQ(d20.featureId, "step-1");
    EXPECT_EQ(d20.firstRefId, circleAt(part, gp_Pnt(0, 0, 0), 10));
    // Both ends of a diameter refer to the same circle, and the two points lie opposite each other
    // on it.
    EXPECT_EQ(d20.secondRefId, d20.firstRefId);
    expectPoint(d20.firstPoint, gp_Pnt(-10, 0, 0));
    expectPoint(d20.secondPoint, gp_Pnt(10, 0, 0));
    expectDir(d20.direction, gp_Dir(1, 0, 0));
    // Coordinate axes are numbered from 1: a measure along X gives 1, one along Z gives 3.
    EXPECT_EQ(d20.axis, 1);
    EXPECT_NEAR(d20.value, 20, 1e-9);
    EXPECT_TRUE(d20.isDiameter);
    EXPECT_TRUE(d20.hasSide);
    // The side points out of the shaft past its lower end, away from the material.
    expectDir(d20.side, gp_Dir(0, 0, -1));

    // Ø30 is as far from either end (20); the tie counts as the lower end,
    // so it is measured on its lower circle and placed below.
    const ShaftDimensionEntry& d30 = plan.diameters[1];
    EXPECT_EQ(d30.firstRefId, circleAt(part, gp_Pnt(0, 0, 20), 15));
    EXPECT_FALSE(d30.firstRefId.isEmpty());
    expectPoint(d30.firstPoint, gp_Pnt(-15, 0, 20));
    expectPoint(d30.secondPoint, gp_Pnt(15, 0, 20));
    EXPECT_NEAR(d30.value, 30, 1e-9);
    expectDir(d30.side, gp_Dir(0, 0, -1));

    // The last step, from 50 to 70, gets no length entry, so three steps give two lengths.
    ASSERT_EQ(ids(plan.lengths), (std::vector<QString> { "len-step-1", "len-step-2" }));
    const struct {
        double radius, from, to;
    } lengths[] = { { 10, 0, 20 }, { 15, 20, 50 } };
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ShaftDimensionEntry& e = plan.lengths[i];
        EXPECT_EQ(e.firstRefId, cylinderFace(part, lengths[i].radius, lengths[i].from, lengths[i].to));
        EXPECT_FALSE(e.firstRefId.isEmpty());
        EXPECT_EQ(e.secondRefId, e.firstRefId);
        // A length is taken on the step's outline at its own radius on the +X side, the side to
        // which the dimension is also placed.
        expectPoint(e.firstPoint, gp_Pnt(lengths[i].radius, 0, lengths[i].from));
        expectPoint(e.secondPoint, gp_Pnt(lengths[i].radius, 0, lengths[i].to));
        expectDir(e.direction, gp_Dir(0, 0, 1));
        EXPECT_EQ(e.axis, 3);
        EXPECT_NEAR(e.value, lengths[i].to - lengths[i].from, 1e-6);
        EXPECT_FALSE(e.isDiameter);
        EXPECT_TRUE(e.hasSide);
        expectDir(e.side, gp_Dir(1, 0, 0));
    }
}

TEST(ShaftDimensionPlan, DiameterIsTakenOnTheStepNearestAShaftEnd)
{
    // Ø20 twice: 10 from the lower end, and at the upper end.
    const PartIndex part = test::indexOnePart(stackedShaft({ { 30, 10 }, { 20, 20 }, { 30, 30 }, { 20, 20 } }));
    const ShaftDimensionPlan plan = planShaftDimensions(part, recognizeFeatures(part));
    // The shaft is 80 long. Ø30 occurs on step 1, which touches the lower end, and on step 3,
    // which stops 20 short of the upper end, so step 1 carries it. The entries follow step order.
    ASSERT_EQ(ids(plan.diameters), (std::vector<QString> { "dia-step-1", "dia-step-4" }));
    // The upper-end step is measured on its upper circle and placed above.
    EXPECT_EQ(plan.diameters[1].firstRefId, circleAt(part, gp_Pnt(0, 0, 80), 10));
    EXPECT_FALSE(plan.diameters[1].firstRefId.isEmpty());
    expectDir(plan.diameters[1].side, gp_Dir(0, 0, 1));
    EXPECT_EQ(ids(plan.lengths), (std::vector<QString> { "len-step-1", "len-step-2", "len-step-3" }));
}

// A groove must be short against the whole shaft and clearly smaller than both neighbours. The
// first case meets both conditions and each of the others breaks one.
TEST(ShaftDimensionPlan, ReliefGrooves)
{
    const QString grooveMessage
        = QString::fromUtf8("step-2 (Ø18) is a relief groove — dimension it with a groove callout");
    const struct {
        const char* name;
        double grooveLength;
        double rightDiameter;
        bool groove;
    } cases[] = {
        { "3 long on a 100 shaft", 3, 20, true },
        { "6 long exceeds 5% of 100", 6, 20, false },
        { "a neighbour less than 0.2 larger", 3, 18.1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The right step takes up the rest, so the shaft is 100 long in every case and 5% of it is
        // 5: a length of 3 is within the limit and 6 is over it.
        const double left = 47;
        const PartIndex part = test::indexOnePart(
            stackedShaft({ { 20, left }, { 18, c.grooveLength }, { c.rightDiameter, 100 - left - c.grooveLength } }));
        const FeatureGraph graph = recognizeFeatures(part);
        const std::vector<ShaftStep> steps = findShaftSteps(part, graph);
        ASSERT_EQ(steps.size(), 3u);
        // A groove stays in the list of steps and is only flagged; it is the plan that leaves it
        // out.
        EXPECT_EQ(steps[1].isGroove, c.groove);
        EXPECT_FALSE(steps[0].isGroove);
        EXPECT_FALSE(steps[2].isGroove);

        const ShaftDimensionPlan plan = planShaftDimensions(part, graph);
        if (c.groove) {
            EXPECT_EQ(plan.messages, QStringList { grooveMessage });
            // Both Ø20 steps touch an end, so the first carries the diameter. Ø18 appears in the
            // message and not among the entries.
            EXPECT_EQ(ids(plan.diameters), (std::vector<QString> { "dia-step-1" }));
            // The groove is left out of the chain: the step before it spans to the groove.
            ASSERT_EQ(ids(plan.lengths), (std::vector<QString> { "len-step-1" }));
            EXPECT_NEAR(plan.lengths[0].value, left, 1e-6);
        } else {
            EXPECT_TRUE(plan.messages.isEmpty()) << plan.messages.join('\n').toStdString();
            // With a right step of Ø20 the entry of step 1 serves both ends. Ø18.1 is a diameter
            // of its own and needs a third entry.
            const std::vector<QString> diameters = c.rightDiameter == 20
                ? std::vector<QString> { "dia-step-1", "dia-step-2" }
                : std::vector<QString> { "dia-step-1", "dia-step-2", "dia-step-3" };
            EXPECT_EQ(ids(plan.diameters), diameters);
            ASSERT_EQ(ids(plan.lengths), (std::vector<QString> { "len-step-1", "len-step-2" }));
            // A short step that is no groove is dimensioned like the others, with 6 in the second
            // case and 3 in the third.
            EXPECT_NEAR(plan.lengths[1].value, c.grooveLength, 1e-6);
        }
    }
}

TEST(ShaftDimensionPlan, ChamferedStepIsMeasuredToTheShoulderBeyondIt)
{
    // Ø30 from 0 to 30 with a 1 x 45° chamfer at its shoulder, then Ø20 to 60.
    const PartIndex part = test::indexOnePart(
        revolvedShaft({ { 0, 0 }, { 15, 0 }, { 15, 29 }, { 14, 30 }, { 10, 30 }, { 10, 60 }, { 0, 60 } }));
    const FeatureGraph graph = recognizeFeatures(part);
    ASSERT_EQ(graph.archetype, "turned-shaft");
    const std::vector<ShaftStep> steps = findShaftSteps(part, graph);
    ASSERT_EQ(steps.size(), 2u);
    ASSERT_NEAR(steps[0].axialMin, 0, 1e-6) << "the axis is expected along +Z";
    // The cylindrical face ends at 29 where the chamfer begins, while the upper bound widens to
    // the shoulder plane at 30.
    EXPECT_NEAR(steps[0].axialMax, 29, 1e-6);
    EXPECT_NEAR(steps[0].upperBound, 30, 1e-6);
    // Both steps are bounded by the same shoulder, so there is no gap between them.
    EXPECT_NEAR(steps[1].lowerBound, 30, 1e-6);

    const ShaftDimensionPlan plan = planShaftDimensions(part, graph);
    ASSERT_EQ(ids(plan.lengths), (std::vector<QString> { "len-step-1" }));
    EXPECT_NEAR(plan.lengths[0].value, 30, 1e-6);
    // The point keeps radius 15 although the chamfer has brought the solid down to 14 at this
    // height: it lies on the step's outline carried on to the shoulder.
    expectPoint(plan.lengths[0].secondPoint, gp_Pnt(15, 0, 30));
}

TEST(ShaftDimensionPlan, ShoulderBeyondTheNextStepIsNotTaken)
{
    // As above, but the chamfer runs into a Ø28 collar 0.5 long: the shoulder
    // at 30.5 is within reach of the Ø30 step yet past the collar's start.
    const PartIndex part = test::indexOnePart(revolvedShaft(
        { { 0, 0 }, { 15, 0 }, { 15, 29 }, { 14, 30 }, { 14, 30.5 }, { 10, 30.5 }, { 10, 60 }, { 0, 60 } }));
    const std::vector<ShaftStep> steps = findShaftSteps(part, recognizeFeatures(part));
    ASSERT_EQ(steps.size(), 3u);
    ASSERT_NEAR(steps[1].axialMin, 30, 1e-6);
    // Widening to 30.5 would make this step overlap the collar, which runs from 30 to 30.5, so the
    // bound stays at the end of the cylindrical face.
    EXPECT_NEAR(steps[0].upperBound, 29, 1e-6);
    EXPECT_NEAR(steps[1].lowerBound, 30, 1e-6);
    EXPECT_NEAR(steps[1].upperBound, 30.5, 1e-6);
}

TEST(ShaftDimensionPlan, AxisAlongXMeasuresAcrossInZ)
{
    const PartIndex part = test::indexOnePart(stackedShaft({ { 20, 20 }, { 30, 30 } }, gp_Dir(1, 0, 0)));
    const FeatureGraph graph = recognizeFeatures(part);
    ASSERT_TRUE(graph.axis.Direction().IsEqual(gp_Dir(1, 0, 0), 1e-9));
    const ShaftDimensionPlan plan = planShaftDimensions(part, graph);
    // The view direction is the axis crossed with the measuring direction: X x Z = -Y.
    expectDir(plan.normal, gp_Dir(0, -1, 0));
    ASSERT_EQ(plan.diameters.size(), 2u);
    expectDir(plan.diameters[0].direction, gp_Dir(0, 0, 1));
    EXPECT_EQ(plan.diameters[0].axis, 3);
    // Step 1 touches the lower end, so its circle is the one at x = 0, and half of Ø20 below the
    // axis is z = -10.
    expectPoint(plan.diameters[0].firstPoint, gp_Pnt(0, 0, -10));
    ASSERT_EQ(plan.lengths.size(), 1u);
    EXPECT_EQ(plan.lengths[0].axis, 1);
    expectDir(plan.lengths[0].side, gp_Dir(0, 0, 1));
    // The end of step 1 at x = 20, on the outline at radius 10 towards +Z.
    expectPoint(plan.lengths[0].secondPoint, gp_Pnt(20, 0, 10));
}

TEST(ShaftDimensionPlan, RefusalsAndSkippedSteps)
{
    const PartIndex shaft = test::indexOnePart(stackedShaft({ { 20, 20 }, { 30, 30 }, { 20, 20 } }));
    const FeatureGraph graph = recognizeFeatures(shaft);

    const PartIndex box = test::indexOnePart(test::makeBox(100, 60, 5));
    const FeatureGraph boxGraph = recognizeFeatures(box);
    // A copy in which only the axis flag differs, so the refusal can come from nothing else.
    FeatureGraph noAxis = graph;
    noAxis.hasAxis = false;
    const struct {
        const char* name;
        const PartIndex* part;
        const FeatureGraph* graph;
    } refused[] = { { "box", &box, &boxGraph }, { "no axis", &shaft, &noAxis } };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const ShaftDimensionPlan plan = planShaftDimensions(*c.part, *c.graph);
        EXPECT_EQ(plan.messages, QStringList { "part is not a recognized turned shaft" });
        EXPECT_TRUE(plan.diameters.empty());
        EXPECT_TRUE(plan.lengths.empty());
    }
    // The step finder gives no steps without an axis even when it is called directly and not
    // through the plan.
    EXPECT_TRUE(findShaftSteps(shaft, noAxis).empty());

    FeatureGraph noSteps = graph;
    // The archetype and the axis stay in place, so the plan gets past the first refusal and
    // reports the lack of steps instead.
    std::erase_if(noSteps.features, [](const Feature& f) { return f.kind == FeatureKind::Step; });
    EXPECT_EQ(planShaftDimensions(shaft, noSteps).messages, QStringList { "no coaxial steps recognized" });

    // A step whose diameter matches none of its circles is reported and
    // skipped; the other Ø20 step is dimensioned instead.
    FeatureGraph wrongDiameter = graph;
    // Relies on the first feature being step-1, whose true diameter is 20.
    wrongDiameter.features[0].params.insert(QStringLiteral("diameter"), 21.5);
    const ShaftDimensionPlan plan = planShaftDimensions(shaft, wrongDiameter);
    EXPECT_EQ(plan.messages, QStringList { "step-1: no boundary circle of Ø21.5 found" });
    EXPECT_EQ(ids(plan.diameters), (std::vector<QString> { "dia-step-2", "dia-step-3" }));
    // As many lengths as for the unaltered shaft: the wrong diameter does not cost a length.
    EXPECT_EQ(plan.lengths.size(), 2u);
}

} // namespace
