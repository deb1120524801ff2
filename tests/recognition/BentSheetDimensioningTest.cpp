/*
 * Builds bent-sheet parts from the profile fixtures and follows them through the whole chain:
 * index the solid, recognise its bends, then plan flange, web, thickness and bend radius
 * dimensions. The plan reads both the part index and the recognition result, so several tests
 * alter the recognition between the two calls to reach the message paths. Problems come back as
 * texts in the plan while the dimensions that can still be measured stay in it. The direction
 * helpers used for axis numbers and perpendicularity are checked on their own.
 */
#include "recognition/steel/BentSheetDimensioning.h"
#include "recognition/steel/ProfileHelpers.h"

#include "tests/recognition/ProfileFixtures.h"
#include "tests/support/ShapeFixtures.h"

#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <cmath>

using namespace velto;

TEST(BentSheetDimensioning, LBracketFlangesThicknessAndRadiusNote)
{
    const PartIndex part = test::indexPart(test::makeBentL());
    // The empty catalogue is enough here: it decides the catalogue match, while the bends and the
    // thickness come from the geometry.
    const BentSheetRecognition r = recognizeBentSheet(part, BentSheetCatalog {});
    const BentSheetDimensionPlan plan = dimensionBentSheet(part, r, false);
    EXPECT_TRUE(plan.messages.isEmpty()) << plan.messages.join(QLatin1Char('\n')).toStdString();
    // The view looks along the bend axis, here Y, so the L profile is seen in true shape. Either
    // sense is accepted.
    EXPECT_NEAR(std::abs(plan.viewDirection.Y()), 1.0, 1e-9);

    ASSERT_EQ(plan.dimensions.size(), 2u);
    std::vector<double> values;
    for (const BentSheetDimensionEntry& e : plan.dimensions) {
        EXPECT_TRUE(e.key.startsWith(QStringLiteral("flange-F")));
        EXPECT_TRUE(e.firstRef.startsWith(QStringLiteral("P/F")));
        EXPECT_TRUE(e.hasSideDirection);
        EXPECT_GT(e.axisIndex, 0);
        // Measured from the other flange's inside face to the tip.
        EXPECT_NEAR(e.firstPoint.Distance(e.secondPoint), e.value, 1e-6);
        values.push_back(e.value);
    }
    // The entries come in an order that depends on face numbers, so the values are sorted before
    // comparing. The foot's tip is at x = 32 and the upright's inside face at x = 2, giving 30;
    // the upright's tip at z = 42 less the foot's inside face at z = 2 gives 40.
    std::sort(values.begin(), values.end());
    EXPECT_NEAR(values[0], 30.0, 1e-6);
    EXPECT_NEAR(values[1], 40.0, 1e-6);

    ASSERT_EQ(plan.thicknessDimensions.size(), 1u);
    const BentSheetDimensionEntry& t = plan.thicknessDimensions[0];
    EXPECT_EQ(t.key, QStringLiteral("thickness"));
    EXPECT_NEAR(t.value, 2.0, 1e-6);
    EXPECT_FALSE(t.hasSideDirection);
    EXPECT_NEAR(t.firstPoint.Distance(t.secondPoint), 2.0, 1e-6);
    // One thickness back from the tip: a quarter of the run (6.75 or 9.25) is more.
    const bool onFoot = t.axisIndex == 3;
    // An axis index of 3 means the thickness is measured along Z, so it sits on the foot. Two back
    // from the tips at 32 and 42 gives 30 and 40; which flange carries it is left open.
    EXPECT_NEAR(onFoot ? t.firstPoint.X() : t.firstPoint.Z(), onFoot ? 30.0 : 40.0, 1e-6);

    ASSERT_EQ(plan.radiusNotes.size(), 1u);
    const BentSheetNoteEntry& note = plan.radiusNotes[0];
    EXPECT_EQ(note.kind, QStringLiteral("radius"));
    EXPECT_EQ(note.key, QStringLiteral("bend-1"));
    EXPECT_EQ(note.label, QStringLiteral("bend radius R"));
    EXPECT_TRUE(note.edgeRef.startsWith(QStringLiteral("P/E")));
    // On the inner cylinder, halfway round the bend and across the width.
    EXPECT_NEAR(note.anchorPoint.Distance(gp_Pnt(5 - 3 * std::sqrt(0.5), 10, 5 - 3 * std::sqrt(0.5))), 0.0, 1e-6);
    // The note's normal points from the inner cylinder towards the bend axis at x = 5, z = 5, away
    // from the material.
    EXPECT_NEAR(note.normal.X(), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(note.normal.Z(), std::sqrt(0.5), 1e-6);

    // The last argument switches the note to its Japanese label.
    EXPECT_EQ(dimensionBentSheet(part, r, true).radiusNotes.at(0).label, QStringLiteral("最小曲げR"));
}

TEST(BentSheetDimensioning, UChannelWebIsTheInsideWidth)
{
    const PartIndex part = test::indexPart(test::makeBentU());
    const BentSheetRecognition r = recognizeBentSheet(part, BentSheetCatalog {});
    const BentSheetDimensionPlan plan = dimensionBentSheet(part, r, false);
    EXPECT_TRUE(plan.messages.isEmpty()) << plan.messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(plan.dimensions.size(), 3u);
    // The web lies between two bends and is measured between the inside faces of both flanges,
    // along X. Each flange is measured along Z from the web's inside face at z = 2 to its tip: 25
    // straight plus the inner radius 3 gives 28.
    int webs = 0;
    for (const BentSheetDimensionEntry& e : plan.dimensions) {
        if (e.key.startsWith(QStringLiteral("web-F"))) {
            ++webs;
            EXPECT_NEAR(e.value, 56.0, 1e-6);
            EXPECT_EQ(e.axisIndex, 1);
        } else {
            EXPECT_NEAR(e.value, 28.0, 1e-6) << e.key.toStdString();
            EXPECT_EQ(e.axisIndex, 3);
        }
    }
    EXPECT_EQ(webs, 1);
    EXPECT_EQ(plan.thicknessDimensions.size(), 1u);
    // Two bends of the same part share one radius note, and the thickness is likewise given once.
    EXPECT_EQ(plan.radiusNotes.size(), 1u);
}

TEST(BentSheetDimensioning, UnrecognisedSheetGivesOnlyItsMessage)
{
    const PartIndex part = test::indexPart(test::makeBentL());
    BentSheetRecognition r = recognizeBentSheet(part, BentSheetCatalog {});
    // The bends and thickness stay filled in, so this shows that the flag alone stops the
    // planning.
    r.recognized = false;
    const BentSheetDimensionPlan plan = dimensionBentSheet(part, r, false);
    EXPECT_EQ(plan.messages, QStringList { QStringLiteral("no bends recognized") });
    EXPECT_TRUE(plan.dimensions.empty());
    EXPECT_TRUE(plan.thicknessDimensions.empty());
    EXPECT_TRUE(plan.radiusNotes.empty());

    // A bend whose faces name no inner cylinder.
    BentSheetRecognition unresolved = recognizeBentSheet(part, BentSheetCatalog {});
    // One reference has a number beyond the part's faces, the other a wrong prefix. Both must be
    // passed over without failing, and losing the note must not cost the two flange dimensions.
    unresolved.bends[0].faces = QStringList { QStringLiteral("F999"), QStringLiteral("X1") };
    const BentSheetDimensionPlan noNote = dimensionBentSheet(part, unresolved, false);
    EXPECT_EQ(
        noNote.messages, QStringList { QStringLiteral("bend-1: inner cylinder not resolved, radius note skipped") });
    EXPECT_EQ(noNote.dimensions.size(), 2u);
}

// The helper takes its direction by reference and changes it: a direction close to a global axis
// becomes exactly that axis in its positive sense, with index 1, 2 or 3. Being off by 0.0005 still
// snaps, being off by 0.002 does not; then the index is 0 and the direction keeps its value.
TEST(DirectionHelpers, GlobalAxisSnapAndPerpendicularity)
{
    struct Case {
        gp_Dir in;
        gp_Dir out;
        int index;
    };
    const Case cases[] = {
        { gp_Dir(-1, 0, 0), gp_Dir(1, 0, 0), 1 },
        { gp_Dir(0, -1, 0.0005), gp_Dir(0, 1, 0), 2 },
        { gp_Dir(0, 0, -1), gp_Dir(0, 0, 1), 3 },
        { gp_Dir(0.6, 0.8, 0), gp_Dir(0.6, 0.8, 0), 0 },
        { gp_Dir(1, 0.002, 0), gp_Dir(1, 0.002, 0), 0 },
    };
    for (const Case& c : cases) {
        gp_Dir d = c.in;
        EXPECT_EQ(globalAxisIndex(d), c.index);
        EXPECT_LT(d.Angle(c.out), 1e-12);
    }
    EXPECT_TRUE(isPerpendicular(gp_Dir(1, 0, 0), gp_Dir(0, 1, 0), 0.001));
    // The second direction is turned 0.002 rad away from perpendicular, twice the tolerance of
    // 0.001.
    EXPECT_FALSE(isPerpendicular(gp_Dir(1, 0, 0), gp_Dir(std::sin(0.002), std::cos(0.002), 0), 0.001));
}

// A foot bent up through 90 degrees that stops where the bend ends: the bend
// has one straight side only.
TEST(BentSheetDimensioning, BendWithOneFlangeReportsWhatItCannotMeasure)
{
    // With k = cos 45°, the points 5 - 5k and 5 - 3k lie halfway round the outer and inner arcs
    // about x = 5, z = 5.
    const double k = std::sqrt(0.5);
    // The profile starts at (32, 0, 0) and each entry gives the next corner; a second point makes
    // that side an arc through it. The sheet is cut off at z = 5, level with the bend axis, so
    // there is no upright for the foot to be measured from.
    const PartIndex part = test::indexPart(test::makeProfilePrism(gp_Pnt(32, 0, 0),
        {
            { gp_Pnt(5, 0, 0), {} },
            { gp_Pnt(0, 0, 5), gp_Pnt(5 - 5 * k, 0, 5 - 5 * k) },
            { gp_Pnt(2, 0, 5), {} },
            { gp_Pnt(5, 0, 2), gp_Pnt(5 - 3 * k, 0, 5 - 3 * k) },
            { gp_Pnt(32, 0, 2), {} },
            { gp_Pnt(32, 0, 0), {} },
        },
        gp_Vec(0, 20, 0)));
    const BentSheetRecognition r = recognizeBentSheet(part, BentSheetCatalog {});
    ASSERT_TRUE(r.recognized);
    const BentSheetDimensionPlan plan = dimensionBentSheet(part, r, false);
    // The bend's message comes before the run's. The run is named by a face number that depends on
    // the indexing, so only the text around it is compared.
    ASSERT_EQ(plan.messages.size(), 2);
    EXPECT_EQ(plan.messages[0], QStringLiteral("bend-1: expected 2 tangent inner faces, found 1"));
    EXPECT_TRUE(plan.messages[1].startsWith(QStringLiteral("run F")));
    EXPECT_TRUE(plan.messages[1].endsWith(QStringLiteral(": no adjacent inner face to measure to")));
    EXPECT_TRUE(plan.dimensions.empty());
    // The one flange is still free: its thickness and the bend note are planned.
    ASSERT_EQ(plan.thicknessDimensions.size(), 1u);
    EXPECT_NEAR(plan.thicknessDimensions[0].value, 2.0, 1e-6);
    EXPECT_EQ(plan.radiusNotes.size(), 1u);
}
