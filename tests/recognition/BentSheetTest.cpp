/*
 * Checks the recognition of bent sheet metal on fixture solids, and the splitting of a recognised
 * sheet into its flat runs. Recognition pairs inner and outer cylinder faces into bends, takes the
 * thickness from them and compares it with a catalogue; the run builder then uses those bends to
 * find the flat faces tangent to each one. Runs refer to bends by a zero-based index and to faces
 * by a one-based number. One test replaces the process-wide catalogue and puts the old one back.
 */
#include "recognition/steel/BentSheet.h"
#include "recognition/steel/BentSheetRuns.h"

#include "tests/recognition/ProfileFixtures.h"
#include "tests/support/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velto;

namespace {

// A tolerance of 0 is passed on as it is, which lets a case ask for the recogniser's default.
BentSheetCatalog catalogOf(std::vector<double> thicknesses, double tolerance)
{
    BentSheetCatalog catalog;
    catalog.thicknesses = std::move(thicknesses);
    catalog.tolerance = tolerance;
    return catalog;
}

const FaceRecord& face(const PartIndex& part, int number)
{
    // Face numbers start at 1 and the vector at 0. A number of 0 or -1, such as the tip of a run
    // without one, wraps to a huge index and makes at() throw instead of reading a wrong face.
    return part.faces.at(static_cast<std::size_t>(number - 1));
}

} // namespace

TEST(BentSheetRecognition, LBracketIsOneRightAngleBendOfItsThickness)
{
    const PartIndex part = test::indexPart(test::makeBentL());
    const BentSheetRecognition r = recognizeBentSheet(part, catalogOf({ 2.0 }, 0.1));
    ASSERT_TRUE(r.recognized);
    EXPECT_TRUE(r.catalogMatch);
    EXPECT_NEAR(r.thickness, 2.0, 1e-6);
    ASSERT_EQ(r.bends.size(), 1u);
    // The radius is that of the inner face; with the thickness of 2 the outer cylinder has radius
    // 5 about the same axis.
    EXPECT_NEAR(r.bends[0].radius, 3.0, 1e-6);
    EXPECT_NEAR(r.bends[0].angleDeg, 90.0, 1e-4);
    EXPECT_NEAR(std::abs(r.bends[0].axis.Direction().Y()), 1.0, 1e-9);
    EXPECT_NEAR(r.bends[0].axis.Location().X(), 5.0, 1e-6);
    EXPECT_NEAR(r.bends[0].axis.Location().Z(), 5.0, 1e-6);
    ASSERT_EQ(r.bends[0].faces.size(), 2);
    // With a single bend, the sheet's face list is the same as the bend's, order included.
    EXPECT_EQ(r.faces, r.bends[0].faces);
    // Lower face number first, whichever is the inner one.
    EXPECT_LT(r.faces[0].mid(1).toInt(), r.faces[1].mid(1).toInt());
}

// Each sheet is recognised whether or not its thickness is in the catalogue; the match is a
// separate result. For example 2.25 is 0.25 from 2.0, inside the default 0.3 but outside 0.2,
// while 2.35 is 0.35 away. In the last case 0.2 is within 0.3 of the entry 0.0, so it would match
// if such entries were not skipped.
TEST(BentSheetRecognition, CatalogueMatchUsesDefaultToleranceAndSkipsNonPositiveEntries)
{
    struct Case {
        double thickness;
        std::vector<double> catalogue;
        double tolerance;
        bool match;
    };
    const Case cases[] = {
        { 2.25, { 1.6, 2.0 }, 0.0, true }, // tolerance 0 means 0.3
        { 2.35, { 1.6, 2.0 }, 0.0, false }, { 2.25, { 1.6, 2.0 }, 0.2, false }, { 2.0, {}, 0.3, false },
        { 0.2, { 0.0, -0.1 }, 0.3, false }, // entries <= 0 never match
    };
    for (const Case& c : cases) {
        const PartIndex part = test::indexPart(test::makeBentL(c.thickness, 3.0));
        const BentSheetRecognition r = recognizeBentSheet(part, catalogOf(c.catalogue, c.tolerance));
        ASSERT_TRUE(r.recognized) << c.thickness;
        EXPECT_NEAR(r.thickness, c.thickness, 1e-6);
        EXPECT_EQ(r.catalogMatch, c.match) << c.thickness << " tolerance " << c.tolerance;
    }
}

TEST(BentSheetRecognition, ProcessCatalogueIsReplacedWhole)
{
    // The catalogue is shared by the whole process, so it is saved here and restored at the end to
    // keep other tests independent. The checks between are non-fatal, so a failed one does not
    // skip the restore.
    const BentSheetCatalog before = bentSheetCatalog();
    setBentSheetCatalog(catalogOf({ 1.0, 2.0 }, 0.05));
    EXPECT_EQ(bentSheetCatalog().thicknesses, (std::vector<double> { 1.0, 2.0 }));
    EXPECT_DOUBLE_EQ(bentSheetCatalog().tolerance, 0.05);
    const PartIndex part = test::indexPart(test::makeBentL());
    EXPECT_TRUE(recognizeBentSheet(part, bentSheetCatalog()).catalogMatch);
    // The sheet is 2.0 thick. If the new list were added to the old one instead of replacing it,
    // the earlier entry 2.0 would still match.
    setBentSheetCatalog(catalogOf({ 3.0 }, 0.05));
    EXPECT_FALSE(recognizeBentSheet(part, bentSheetCatalog()).catalogMatch);
    setBentSheetCatalog(before);
}

// A cylinder split into two half faces must not pair up as a 180 degree
// bend: the tube is no sheet, though its wall is a catalogue thickness. A
// real half shell is one.
TEST(BentSheetRecognition, SplitFullCylindersAreNoBendButAHalfShellIs)
{
    const BentSheetCatalog catalogue = catalogOf({ 2.0 }, 0.3);
    const PartIndex tube = test::indexPart(test::makeSplitTube(2));
    int cylinders = 0;
    for (const FaceRecord& f : tube.faces)
        cylinders += f.surfaceKind == SurfaceKind::Cylinder ? 1 : 0;
    // This guards the fixture: two inner and two outer half faces must really be there, or the
    // test would pass without trying the pairing.
    ASSERT_EQ(cylinders, 4);
    const BentSheetRecognition t = recognizeBentSheet(tube, catalogue);
    EXPECT_FALSE(t.recognized);
    EXPECT_FALSE(t.catalogMatch);
    EXPECT_TRUE(t.bends.empty());

    const BentSheetRecognition half = recognizeBentSheet(test::indexPart(test::makeSplitTube(1)), catalogue);
    ASSERT_TRUE(half.recognized);
    ASSERT_EQ(half.bends.size(), 1u);
    // A half turn is therefore an allowed bend angle. What rules out the tube is that its half
    // faces complete a full cylinder, not the 180 degrees of each.
    EXPECT_NEAR(half.bends[0].angleDeg, 180.0, 1e-4);
    EXPECT_NEAR(half.bends[0].radius, 8.0, 1e-6);
}

TEST(BentSheetRecognition, PartsWithoutBendsAreNotSheets)
{
    // Entries 1 to 5 with tolerance 0.5 cover thicknesses from 0.5 to 5.5 without a gap, so a
    // rejected part in that range is not rejected for missing the catalogue. The thickness must
    // also stay at 0.
    const BentSheetCatalog catalogue = catalogOf({ 1.0, 2.0, 3.0, 4.0, 5.0 }, 0.5);
    const TopoDS_Shape shapes[] = { test::makeBox(), test::makeSteppedShaft(), test::makeBoxWithHoles(),
        test::makeCylinder(), test::makeFilletedBlock() };
    for (const TopoDS_Shape& shape : shapes) {
        const BentSheetRecognition r = recognizeBentSheet(test::indexPart(shape), catalogue);
        EXPECT_FALSE(r.recognized);
        EXPECT_FALSE(r.catalogMatch);
        EXPECT_EQ(r.thickness, 0.0);
    }
}

TEST(BentSheetRuns, LBracketHasTwoFreeFlangesReachingTheirTips)
{
    const PartIndex part = test::indexPart(test::makeBentL());
    const BentSheetRecognition r = recognizeBentSheet(part, BentSheetCatalog {});
    QStringList messages;
    const std::vector<BentSheetRun> runs = buildBentSheetRuns(part, r, &messages);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(runs.size(), 2u);
    // Runs are sorted by the lower of their two face numbers. Which flange comes first depends on
    // the indexing, so the loop tells foot and upright apart by direction.
    EXPECT_LT(std::min(runs[0].innerFace, runs[0].outerFace), std::min(runs[1].innerFace, runs[1].outerFace));
    for (std::size_t i = 0; i < 2; ++i) {
        const BentSheetRun& run = runs[i];
        const BentSheetRun& other = runs[1 - i];
        EXPECT_TRUE(run.freeEnd);
        ASSERT_EQ(run.attachments.size(), 1u);
        // Bend indices count from 0 here, while the dimension keys and messages call the same bend
        // bend-1.
        EXPECT_EQ(run.attachments[0].bend, 0);
        // With two flanges at one bend, each must name the other's inner face; this is the face a
        // flange dimension is measured from.
        EXPECT_EQ(run.attachments[0].otherInnerFace, other.innerFace);
        ASSERT_GT(run.tipFace, 0);
        const bool foot = std::abs(run.direction.X() - 1.0) < 1e-9;
        const bool upright = std::abs(run.direction.Z() - 1.0) < 1e-9;
        ASSERT_TRUE(foot || upright);
        // The length covers the straight part only, from the tangent line at 5 to the tip: 32 - 5
        // = 27 for the foot and 42 - 5 = 37 for the upright. The direction points away from the
        // bend.
        EXPECT_NEAR(run.length, foot ? 27.0 : 37.0, 1e-6);
        // Inner faces lie on the concave side: the foot's at z = 2, the upright's at x = 2.
        const gp_Pnt inner = face(part, run.innerFace).centroid();
        EXPECT_NEAR(foot ? inner.Z() : inner.X(), 2.0, 1e-6);
        const gp_Pnt tip = run.tipPoint;
        EXPECT_NEAR(foot ? tip.X() : tip.Z(), foot ? 32.0 : 42.0, 1e-6);
        // The tip point lies halfway across the 20 wide sheet.
        EXPECT_NEAR(tip.Y(), 10.0, 1e-6);
        EXPECT_NEAR(foot ? run.attachments[0].tangentPoint.X() : run.attachments[0].tangentPoint.Z(), 5.0, 1e-6);
    }
    // Without a message list the same runs come back.
    EXPECT_EQ(buildBentSheetRuns(part, r).size(), 2u);
}

TEST(BentSheetRuns, UChannelWebJoinsBothBends)
{
    const PartIndex part = test::indexPart(test::makeBentU());
    const BentSheetRecognition r = recognizeBentSheet(part, BentSheetCatalog {});
    ASSERT_TRUE(r.recognized);
    ASSERT_EQ(r.bends.size(), 2u);
    QStringList messages;
    const std::vector<BentSheetRun> runs = buildBentSheetRuns(part, r, &messages);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(runs.size(), 3u);
    int webs = 0;
    for (const BentSheetRun& run : runs) {
        // Two attachments mark a run held at both ends. It has no tip, so the tip face is -1 and
        // the length and tip point keep their zero values; callers must look at freeEnd before
        // using them. Its attachments are in bend order.
        if (run.attachments.size() == 2) {
            ++webs;
            EXPECT_FALSE(run.freeEnd);
            EXPECT_EQ(run.attachments[0].bend, 0);
            EXPECT_EQ(run.attachments[1].bend, 1);
            EXPECT_EQ(run.tipFace, -1);
            EXPECT_EQ(run.length, 0.0);
            EXPECT_EQ(run.tipPoint.Distance(gp_Pnt(0, 0, 0)), 0.0);
            EXPECT_NEAR(face(part, run.innerFace).centroid().Z(), 2.0, 1e-6);
        } else {
            EXPECT_TRUE(run.freeEnd);
            // From the tangent line at z = 5 to the tip at z = 30.
            EXPECT_NEAR(run.length, 25.0, 1e-6);
            EXPECT_NEAR(run.direction.Z(), 1.0, 1e-9);
        }
    }
    EXPECT_EQ(webs, 1);
}

TEST(BentSheetRuns, TangentFacesAreFoundOnTheRequestedSideOnly)
{
    const PartIndex part = test::indexPart(test::makeBentL());
    // This is the L bracket's bend axis. The inside planes x = 2 and z = 2 lie 3 from it, the
    // outside planes x = 0 and z = 0 lie 5 from it. A sign of +1 asks for normals towards the
    // axis, -1 for normals away from it.
    const gp_Ax1 axis(gp_Pnt(5, 0, 5), gp_Dir(0, 1, 0));
    const auto inner = matchRunFaces(part, axis, 3.0, +1);
    const auto outer = matchRunFaces(part, axis, 5.0, -1);
    ASSERT_EQ(inner.size(), 2u);
    ASSERT_EQ(outer.size(), 2u);
    for (const BentSheetTangentFace& f : inner) {
        // Concave side: the normal points towards the axis.
        EXPECT_GT(gp_Vec(face(part, f.face).centroid(), gp_Pnt(5, 10, 5)).Dot(gp_Vec(f.normal)), 0.0);
    }
    // Distance and side must both fit: at 3 no face looks away from the axis, and 4 is the middle
    // of the wall, where there is no face.
    EXPECT_TRUE(matchRunFaces(part, axis, 3.0, -1).empty());
    EXPECT_TRUE(matchRunFaces(part, axis, 4.0, +1).empty());
}
