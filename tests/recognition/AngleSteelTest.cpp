#include "recognition/steel/AngleSteel.h"

#include "core/ReferenceIds.h"
#include "tests/recognition/ProfileFixtures.h"
#include "tests/support/ShapeFixtures.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

// Angle with legs along X and Y, without fillets, 200 long along +Z.
TopoDS_Shape plainAngle(double legA, double legB, double tA, double tB)
{
    return test::makeExtrudedPolygon({ gp_Pnt(0, 0, 0), gp_Pnt(legA, 0, 0), gp_Pnt(legA, tA, 0), gp_Pnt(tB, tA, 0),
                                         gp_Pnt(tB, legB, 0), gp_Pnt(0, legB, 0) },
        gp_Vec(0, 0, 200));
}

} // namespace

// The fixture's side faces all come out reversed (the profile's own
// orientation), so the root fillet and the toes tell apart only by which way
// their outward normals point.
TEST(AngleSteelRecognition, EqualAngleWithRootFilletAndToes)
{
    const PartIndex part = test::indexPart(test::makeAngle50());
    const AngleSteelRecognition r = recognizeAngleSteel(part);
    ASSERT_TRUE(r.recognized);
    EXPECT_NEAR(r.legA, 50.0, 1e-6);
    EXPECT_NEAR(r.legB, 50.0, 1e-6);
    EXPECT_NEAR(r.thickness, 5.0, 1e-6);
    EXPECT_NEAR(r.length, 1000.0, 1e-6);
    EXPECT_NEAR(r.heelRadius, 7.0, 1e-6);
    EXPECT_NEAR(r.toeRadius, 3.5, 1e-6);
    EXPECT_NEAR(std::abs(r.axis.Z()), 1.0, 1e-9);
    EXPECT_EQ(r.toeFaces.size(), 2);
    EXPECT_FALSE(r.heelFace.isEmpty());
    EXPECT_EQ(r.faces.size(), 7);
    // The two legs are the outer faces y = 0 and x = 0, their opposites 5 inside.
    const FaceRecord* a = faceByRef(part, r.legAFace);
    const FaceRecord* b = faceByRef(part, r.legBFace);
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(std::abs(r.legANormal.Dot(r.legBNormal)), 0.0, 1e-9);
    EXPECT_NEAR(std::min(std::abs(a->centroid().X()), std::abs(a->centroid().Y())), 0.0, 1e-6);
    EXPECT_NEAR(std::min(std::abs(b->centroid().X()), std::abs(b->centroid().Y())), 0.0, 1e-6);
}

TEST(AngleSteelRecognition, LegsAndThicknessRules)
{
    struct Case {
        double legA, legB, tA, tB;
        bool recognized;
    };
    const Case cases[] = {
        { 100, 50, 6, 6, true }, // the larger outer face is leg A
        { 50, 50, 5, 6, false }, // 1 > 0.15 x 6
        { 50, 50, 5, 5.5, true }, { 50, 50, 0.5, 0.6, true }, // 0.1 is within the floor 0.15
        { 12, 12, 7, 7, false }, // thicker than half the shorter leg
    };
    for (const Case& c : cases) {
        const AngleSteelRecognition r = recognizeAngleSteel(test::indexPart(plainAngle(c.legA, c.legB, c.tA, c.tB)));
        ASSERT_EQ(r.recognized, c.recognized) << c.legA << " " << c.tA << " " << c.tB;
        if (!r.recognized)
            continue;
        EXPECT_NEAR(r.legA, c.legA, 1e-6);
        EXPECT_NEAR(r.legB, c.legB, 1e-6);
        EXPECT_NEAR(r.thickness, (c.tA + c.tB) / 2, 1e-6);
        // Without cylinders the axis is the longest extent of the box.
        EXPECT_NEAR(r.axis.Z(), 1.0, 1e-9);
        EXPECT_NEAR(r.length, 200.0, 1e-6);
        EXPECT_EQ(r.heelRadius, 0.0);
        EXPECT_TRUE(r.heelFace.isEmpty());
    }
}

TEST(AngleSteelRecognition, OtherPartsAreNotAngles)
{
    const TopoDS_Shape shapes[]
        = { test::makeBox(), test::makeSteppedShaft(), test::makeBoxWithHoles(), test::makeCylinder() };
    for (const TopoDS_Shape& shape : shapes)
        EXPECT_FALSE(recognizeAngleSteel(test::indexPart(shape)).recognized);
}

// Two perpendicular walls with opposite faces do not make an angle: the
// section must be one L that fills its box across the axis with its legs.
TEST(AngleSteelRecognition, OnlyOneLProfileFillingItsBoxIsAnAngle)
{
    // Each of these has two perpendicular walls of equal thickness reaching
    // along the whole length.
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        bool recognized;
    };
    const Case cases[] = {
        // The side plates stand between bottom and top: the section is 292
        // high where the side wall is 272, and the bottom plate's inner face
        // lies on no plane of an L.
        { "frame of four plates", test::makeFrameOfFourPlates(), false },
        // The web stands 100 above the block's top: 131 across, and the
        // block's top faces lie on no plane of an L.
        { "block with a web", test::makeBlockWithWeb(), false },
        { "closed tube", test::makeBoxTube(), false },
        { "angle with bolt holes through its legs", test::makeAngle50WithBoltHoles(), true },
        { "angle with root fillet and toes", test::makeAngle50(), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AngleSteelRecognition r = recognizeAngleSteel(test::indexPart(c.shape));
        EXPECT_EQ(r.recognized, c.recognized);
        if (r.recognized) {
            EXPECT_NEAR(r.legA, 50.0, 1e-6);
            EXPECT_NEAR(r.legB, 50.0, 1e-6);
        }
    }
}

TEST(AngleSteelDimensioning, PlanHoldsBothLegsThicknessAndLength)
{
    const PartIndex part = test::indexPart(test::makeAngle50());
    const AngleSteelRecognition r = recognizeAngleSteel(part);
    ASSERT_TRUE(r.recognized);
    const AngleSteelDimensionPlan plan = dimensionAngleSteel(part, r);
    EXPECT_TRUE(plan.messages.isEmpty());
    ASSERT_EQ(plan.legs.size(), 2u);
    ASSERT_EQ(plan.thicknessDimensions.size(), 1u);
    ASSERT_EQ(plan.lengthDimensions.size(), 1u);
    EXPECT_EQ(plan.legs[0].key, QStringLiteral("leg-A"));
    EXPECT_EQ(plan.legs[1].key, QStringLiteral("leg-B"));
    EXPECT_NEAR(plan.legs[0].value, 50.0, 1e-6);
    EXPECT_NEAR(plan.legs[1].value, 50.0, 1e-6);
    const PlannedLinearDimension& t = plan.thicknessDimensions[0];
    EXPECT_NEAR(t.value, 5.0, 1e-6);
    EXPECT_EQ(t.secondRef, QStringLiteral("P/") + r.legAOppositeFace);
    // Placed at the end of leg A nearer leg B's face: the heel corner at 0.
    EXPECT_NEAR(gp_Vec(t.firstPoint.XYZ()).Dot(gp_Vec(r.legBNormal)), 0.0, 1e-6);
    EXPECT_NEAR(t.firstPoint.Distance(t.secondPoint), 5.0, 1e-6);
    const PlannedLinearDimension& length = plan.lengthDimensions[0];
    EXPECT_NEAR(length.value, 1000.0, 1e-6);
    EXPECT_EQ(length.axisIndex, 3);
    // From the smaller to the larger end along the profile axis, whichever its sense.
    EXPECT_NEAR(std::abs(length.secondPoint.Z() - length.firstPoint.Z()), 1000.0, 1e-6);
    EXPECT_NEAR(gp_Vec(length.firstPoint, length.secondPoint).Dot(gp_Vec(r.axis)), 1000.0, 1e-6);
    for (const auto* d : { &plan.legs[0], &plan.legs[1], &t, &length })
        EXPECT_TRUE(d->hasSideDirection);

    EXPECT_EQ(dimensionAngleSteel(part, AngleSteelRecognition {}).messages,
        QStringList { QStringLiteral("part is not a recognized angle steel") });
    AngleSteelRecognition broken = r;
    broken.legBFace = QStringLiteral("F0");
    const AngleSteelDimensionPlan unresolved = dimensionAngleSteel(part, broken);
    EXPECT_EQ(unresolved.messages, QStringList { QStringLiteral("angle profile faces unresolved") });
    EXPECT_TRUE(unresolved.legs.empty());
}
