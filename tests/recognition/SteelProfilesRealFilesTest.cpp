/*
 * Runs the steel recognisers on two STEP files, an angle bar and a bent clamp, and compares the
 * results with the known sizes. Each test stops if its file did not read, recognises the whole
 * part, and then passes that result on to dimensioning, for the clamp also to the splitting into
 * runs. Both parts must also be refused as a box section, so that the recognisers do not claim
 * each other's shapes.
 */
#include "recognition/steel/AngleSteel.h"
#include "recognition/steel/BentSheet.h"
#include "recognition/steel/BentSheetDimensioning.h"
#include "recognition/steel/BentSheetRuns.h"
#include "recognition/steel/BoxSection.h"

#include "tests/support/RealStepFiles.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace velto;

// L40x40x4, 50 long, root radius 6, toe radius 3 (the file's published sizes).
TEST(SteelProfilesRealFiles, AngleBarIsAnAngleOfItsNominalSize)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const test::RealStepFile& file = test::realStepFile(QStringLiteral("Angle_Bar_L40x40x4_EN10056_S235JR.step"));
    ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
    const PartIndex& part = file.wholePart();
    const AngleSteelRecognition r = recognizeAngleSteel(part);
    ASSERT_TRUE(r.recognized);
    EXPECT_NEAR(r.legA, 40.0, 1e-3);
    EXPECT_NEAR(r.legB, 40.0, 1e-3);
    EXPECT_NEAR(r.thickness, 4.0, 1e-3);
    EXPECT_NEAR(r.length, 50.0, 1e-3);
    EXPECT_NEAR(r.heelRadius, 6.0, 1e-3);
    EXPECT_NEAR(r.toeRadius, 3.0, 1e-3);
    // One entry is expected for each of the two legs, planned from the recognition result checked
    // above.
    EXPECT_EQ(dimensionAngleSteel(part, r).legs.size(), 2u);
    EXPECT_FALSE(recognizeBoxSection(part, BoxSectionCatalog {}).recognized);
}

// A bent clamp 155 x 145 x 80 from 10 mm sheet: one 90 degree bend between
// cylinders of radii 10 and 20 about X. Its other cylinders (a bore, a
// rounded corner, a slot) pair with nothing.
TEST(SteelProfilesRealFiles, ClampIsABentSheet)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const test::RealStepFile& file = test::realStepFile(QStringLiteral("azv_clamp.step"));
    ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
    const PartIndex& part = file.wholePart();
    ASSERT_TRUE(part.hasBounds());
    std::vector<double> extents { part.boundsMax().X() - part.boundsMin().X(),
        part.boundsMax().Y() - part.boundsMin().Y(), part.boundsMax().Z() - part.boundsMin().Z() };
    // Sorting makes the size check independent of which axis the file lays each side along.
    std::sort(extents.begin(), extents.end());
    EXPECT_NEAR(extents[0], 80.0, 0.5);
    EXPECT_NEAR(extents[1], 145.0, 0.5);
    EXPECT_NEAR(extents[2], 155.0, 0.5);

    BentSheetCatalog catalogue;
    const BentSheetRecognition r = recognizeBentSheet(part, catalogue);
    ASSERT_TRUE(r.recognized);
    ASSERT_EQ(r.bends.size(), 1u);
    EXPECT_NEAR(r.thickness, 10.0, 1e-3);
    EXPECT_NEAR(r.bends[0].radius, 10.0, 1e-3);
    EXPECT_NEAR(r.bends[0].angleDeg, 90.0, 1e-3);
    // The axis may point either way along X, hence the absolute value.
    EXPECT_NEAR(std::abs(r.bends[0].axis.Direction().X()), 1.0, 1e-9);
    const std::vector<BentSheetRun> runs = buildBentSheetRuns(part, r);
    // A single bend joins two flat runs.
    ASSERT_EQ(runs.size(), 2u);
    for (const BentSheetRun& run : runs) {
        // Face numbers start at 1 and the vector at 0; `at` throws if a run carries the number 0.
        const FaceRecord& inner = part.faces.at(static_cast<std::size_t>(run.innerFace - 1));
        const FaceRecord& outer = part.faces.at(static_cast<std::size_t>(run.outerFace - 1));
        // Projecting on the inner face's normal drops any sideways offset between the centroids:
        // an offset of (30, 0, 10) with normal Z gives a gap of 10.
        const double gap = std::abs(gp_Vec(inner.centroid(), outer.centroid()).Dot(gp_Vec(faceNormal(inner))));
        EXPECT_NEAR(gap, r.thickness, 0.01);
    }
    // The catalogue gets the measured thickness rounded to one decimal, so 9.9996 would become
    // 10.0 and the match has to bear the small difference.
    catalogue.thicknesses = { std::round(r.thickness * 10.0) / 10.0 };
    EXPECT_TRUE(recognizeBentSheet(part, catalogue).catalogMatch);
    EXPECT_FALSE(recognizeBoxSection(part, BoxSectionCatalog {}).recognized);

    const BentSheetDimensionPlan plan = dimensionBentSheet(part, r, false);
    EXPECT_EQ(plan.thicknessDimensions.size(), 1u);
    // The key is read from the first note, so its presence is asserted first; bend keys count from
    // 1.
    ASSERT_EQ(plan.radiusNotes.size(), 1u);
    EXPECT_EQ(plan.radiusNotes[0].key, QStringLiteral("bend-1"));
}
