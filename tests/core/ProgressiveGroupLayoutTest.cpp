/*
 * Checks how layoutProgressiveGroup turns a list of dimension records into a shared baseline, text
 * lanes and tick geometry, and which lists it refuses with std::invalid_argument. Small helpers
 * build the records, collect pointers to them and compare exception texts. Ticks point back at
 * their source records, so a list has to outlive any tick whose record is followed. Most expected
 * numbers assume a scale of 0.5, which halves lane, text and arrow lengths but not the baseline
 * distance.
 */
#include "core/ProgressiveGroupLayout.h"

#include "core/DimensionRecord.h"

#include "tests/support/GeometryAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace velto {
namespace {

using test::sameDir;
using test::samePoint;

// Members measured along +X from the origin in the XY plane; the baseline
// lies on the +Y side (normal x direction).
DimensionRecord member(const QString& id, double position)
{
    DimensionRecord record;
    record.id = id;
    record.groupId = QStringLiteral("G1");
    record.groupType = DimensionGroupType::Progressive;
    // The first point is the common origin and the second the feature, so position is a signed
    // distance along the direction and may be negative.
    record.measurementPoints = { gp_Pnt(0, 0, 0), gp_Pnt(position, 0, 0) };
    record.placement.direction = gp_Dir(1, 0, 0);
    record.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    return record;
}

// Only the first record gets a text position, and its offset across the direction sets the
// baseline for the whole group; the 7 along X has no effect. The list must not be empty, because
// front() on an empty vector is undefined.
std::vector<DimensionRecord> group(const std::vector<double>& positions, double baselineY = 20.0)
{
    std::vector<DimensionRecord> records;
    for (std::size_t i = 0; i < positions.size(); ++i)
        records.push_back(member(QStringLiteral("D%1").arg(i + 1), positions[i]));
    records.front().placement.textPosition = gp_Pnt(7, baselineY, 0);
    records.front().placement.hasTextPosition = true;
    return records;
}

// The pointers refer to elements of the argument and stay valid until that vector is destroyed or
// reallocates. A temporary group lasts to the end of the full expression, long enough for the
// layout call itself.
std::vector<const DimensionRecord*> pointers(const std::vector<DimensionRecord>& records)
{
    std::vector<const DimensionRecord*> out;
    for (const DimensionRecord& record : records)
        out.push_back(&record);
    return out;
}

// Compares the whole message, so rewording an error text breaks these tests. An exception of
// another type passes through and fails the test in the framework.
void expectThrows(const std::vector<const DimensionRecord*>& records, const char* message, const char* name)
{
    try {
        layoutProgressiveGroup(records, 0.5);
        ADD_FAILURE() << name << ": no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), message) << name;
    }
}

// At scale 0.5 features closer than 40 x 0.5 = 20 climb a lane; each text
// sits (14 x lane + 6) x 0.5 past the extension end, which overshoots the
// baseline by 10 x 0.5 = 5.
TEST(ProgressiveGroupLayout, LanesAndTextOffsets)
{
    struct Case {
        std::vector<double> positions;
        std::vector<int> lanes;
    };
    // In the first row 35 is 5 past 30 and goes to lane 1, while 100 is 65 further on and drops
    // back to lane 0. In the second row the gaps stay below 20, so the lanes climb from 0 to 3.
    const std::vector<Case> cases = {
        { { 0, 30, 35, 100 }, { 0, 0, 1, 0 } },
        { { 0, 10, 12, 13 }, { 0, 1, 2, 3 } },
        // Lanes follow positions, not list order; equal positions by index.
        { { 35, 0, 100, 30 }, { 1, 0, 0, 0 } },
        { { 30, 30, 0 }, { 0, 1, 0 } },
        // A gap of exactly 20 is not close.
        { { 0, 20, 39.5 }, { 0, 0, 1 } },
        { { -10, 5, 70 }, { 0, 1, 0 } },
    };
    for (const Case& c : cases) {
        const std::vector<DimensionRecord> records = group(c.positions);
        const ProgressiveGroupLayout layout = layoutProgressiveGroup(pointers(records), 0.5);
        ASSERT_EQ(layout.ticks.size(), c.positions.size());
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            // Ticks come back in list order although lanes follow positions: for { 35, 0, 100, 30
            // } the first tick is still the one at 35, in lane 1.
            const ProgressiveTick& tick = layout.ticks[i];
            const std::string at = "position " + std::to_string(c.positions[i]);
            EXPECT_EQ(tick.lane, c.lanes[i]) << at;
            EXPECT_EQ(tick.index, i) << at;
            EXPECT_EQ(tick.record, &records[i]) << at;
            EXPECT_DOUBLE_EQ(tick.position, c.positions[i]) << at;
            EXPECT_TRUE(samePoint(tick.baselinePoint, gp_Pnt(c.positions[i], 20, 0))) << at;
            EXPECT_TRUE(samePoint(tick.extensionEnd, gp_Pnt(c.positions[i], 25, 0))) << at;
            const double textOffset = (14.0 * c.lanes[i] + 6.0) * 0.5;
            EXPECT_TRUE(samePoint(tick.textAnchor, gp_Pnt(c.positions[i], 25 + textOffset, 0))) << at;
        }
    }
    const std::vector<DimensionRecord> records = group({ 0, 30, 35, 100 });
    const ProgressiveGroupLayout layout = layoutProgressiveGroup(pointers(records), 0.5);
    std::vector<double> offsets;
    for (const ProgressiveTick& tick : layout.ticks)
        offsets.push_back(tick.textAnchor.Distance(tick.extensionEnd));
    EXPECT_NEAR(offsets[0], 3.0, 1e-12);
    EXPECT_NEAR(offsets[1], 3.0, 1e-12);
    EXPECT_NEAR(offsets[2], 10.0, 1e-12);
    EXPECT_NEAR(offsets[3], 3.0, 1e-12);
}

TEST(ProgressiveGroupLayout, FrameBaselineAndArrows)
{
    // Every feature on one side still spans from the origin.
    const std::vector<DimensionRecord> records = group({ 40, 0, -25 });
    const ProgressiveGroupLayout layout = layoutProgressiveGroup(pointers(records), 0.5);
    EXPECT_TRUE(samePoint(layout.origin, gp_Pnt(0, 0, 0)));
    EXPECT_TRUE(sameDir(layout.direction, gp_Dir(1, 0, 0)));
    EXPECT_TRUE(sameDir(layout.normal, gp_Dir(0, 0, 1)));
    EXPECT_TRUE(sameDir(layout.offsetDirection, gp_Dir(0, 1, 0)));
    EXPECT_TRUE(samePoint(layout.baselineOrigin, gp_Pnt(0, 20, 0)));
    EXPECT_DOUBLE_EQ(layout.minPosition, -25.0);
    EXPECT_DOUBLE_EQ(layout.maxPosition, 40.0);
    EXPECT_DOUBLE_EQ(layout.originMarkerRadius, 2.0);

    // Arrows 16 x 0.5 = 8 point away from the origin; the tick at the origin
    // points along the direction.
    const std::vector<gp_Dir> arrows = { gp_Dir(1, 0, 0), gp_Dir(1, 0, 0), gp_Dir(-1, 0, 0) };
    for (std::size_t i = 0; i < arrows.size(); ++i) {
        const ProgressiveTick& tick = layout.ticks[i];
        EXPECT_TRUE(sameDir(tick.arrowDirection, arrows[i])) << i;
        // The base lies 8 behind the baseline point as seen along the arrow: x = 32 for the
        // feature at 40, -8 for the one at the origin and -17 for the one at -25.
        EXPECT_TRUE(samePoint(tick.arrowBase, tick.baselinePoint.Translated(gp_Vec(arrows[i]) * -8.0))) << i;
        EXPECT_DOUBLE_EQ(tick.arrowLength, 8.0);
        EXPECT_TRUE(sameDir(tick.extensionDirection, gp_Dir(0, 1, 0))) << i;
        EXPECT_TRUE(sameDir(tick.textDirection, gp_Dir(0, 1, 0))) << i;
    }
    // Both features are positive, yet the span starts at 0 and not at 10, because the origin is
    // part of it. The records are gone after this statement, so tick.record must not be followed
    // here.
    ProgressiveGroupLayout positionsOnly = layoutProgressiveGroup(pointers(group({ 10, 20 })), 0.5);
    EXPECT_DOUBLE_EQ(positionsOnly.minPosition, 0.0);
    EXPECT_DOUBLE_EQ(positionsOnly.maxPosition, 20.0);
}

TEST(ProgressiveGroupLayout, BaselineReferenceAndFeaturePoints)
{
    // Without any text position the baseline lies firstLineOffset (15) model
    // units out, whatever the scale.
    std::vector<DimensionRecord> records = group({ 0, 50 });
    // The point with y = 20 stays in the record; clearing the flag alone has to make the layout
    // ignore it.
    records[0].placement.hasTextPosition = false;
    for (double scale : { 0.5, 5.0 })
        EXPECT_TRUE(samePoint(layoutProgressiveGroup(pointers(records), scale).baselineOrigin, gp_Pnt(0, 15, 0)));

    // The first text position in list order sets it otherwise.
    records[1].placement.textPosition = gp_Pnt(50, -30, 4);
    // The search has to pass over the first record, whose flag is off. Of (50, -30, 4) just the
    // -30 across the direction is used.
    records[1].placement.hasTextPosition = true;
    ProgressiveGroupLayout layout = layoutProgressiveGroup(pointers(records), 0.5);
    EXPECT_TRUE(samePoint(layout.baselineOrigin, gp_Pnt(0, -30, 0)));
    // Extensions run from the feature toward the baseline, so a baseline on the negative side
    // turns them to -Y.
    EXPECT_TRUE(sameDir(layout.ticks[1].extensionDirection, gp_Dir(0, -1, 0)));

    // A feature off the plane, named by its reference point, is projected.
    records[1].references = { GeometryReference::fromPoint(gp_Pnt(50, 5, 7), "p/V9") };
    layout = layoutProgressiveGroup(pointers(records), 0.5);
    EXPECT_TRUE(samePoint(layout.ticks[1].featurePoint, gp_Pnt(50, 5, 7)));
    EXPECT_TRUE(samePoint(layout.ticks[1].projectedFeaturePoint, gp_Pnt(50, 5, 0)));
    EXPECT_TRUE(samePoint(layout.ticks[1].baselinePoint, gp_Pnt(50, -30, 0)));
}

TEST(ProgressiveGroupLayout, RefusesGroupsItCannotDraw)
{
    expectThrows({}, "progressive group is empty", "empty");

    std::vector<DimensionRecord> onePoint = group({ 0, 10 });
    onePoint[0].measurementPoints.pop_back();
    expectThrows(pointers(onePoint), "progressive dimension record is incomplete", "first with one point");
    std::vector<DimensionRecord> threePoints = group({ 0, 10 });
    threePoints[1].measurementPoints.push_back(gp_Pnt(1, 1, 1));
    expectThrows(pointers(threePoints), "progressive dimension record is incomplete", "later with three points");
    std::vector<DimensionRecord> valid = group({ 0, 10 });
    expectThrows({ &valid[0], nullptr }, "progressive dimension record is incomplete", "null member");

    // The offset direction is normal x direction, which vanishes when the two are parallel and
    // leaves no side for the baseline.
    std::vector<DimensionRecord> alongNormal = group({ 0, 10 });
    alongNormal[0].placement.direction = gp_Dir(0, 0, 1);
    expectThrows(pointers(alongNormal), "progressive dimension plane is invalid", "direction along the normal");
    // This is about 1e-9 off the normal, so the check needs a tolerance; a test for exact
    // parallelism would let it through.
    alongNormal[0].placement.direction = gp_Dir(1e-9, 0, 1);
    expectThrows(pointers(alongNormal), "progressive dimension plane is invalid", "direction nearly along the normal");

    // With the origin included, the span here runs from 0 to 0. A span of 1e-9 counts as none as
    // well.
    expectThrows(pointers(group({ 0, 0, 0 })), "progressive dimension group has no span", "all at the origin");
    expectThrows(pointers(group({ 0, 1e-9 })), "progressive dimension group has no span", "span of rounding");

    std::vector<DimensionRecord> onBaseline = group({ 0, 50 });
    // The baseline is at y = 20, so this feature lies on it and its extension would have zero
    // length and no direction.
    onBaseline[1].measurementPoints[1] = gp_Pnt(50, 20, 0);
    expectThrows(pointers(onBaseline), "progressive dimension tick has no extension", "feature on the baseline");
}

} // namespace
} // namespace velto
