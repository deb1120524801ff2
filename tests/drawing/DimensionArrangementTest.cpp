/*
 * Checks how dimension text is laid out around a view's outline, both by automatic arrangement and
 * by hand placement. The tests build records measured on the edges of a 40 x 20 outline, pass them
 * to functions that change the records in place, and read back the text position or the stored
 * side, offset and shift. With the default style the first lane lies 15 outside the outline and
 * each further one 10 more, so text above the top edge at v = 20 lands on 35, 45, 55 and so on.
 * Pinned records keep their place and take up a lane, and the others are stacked around them.
 */
#include "drawing/arrangement/DimensionArrangement.h"
#include "drawing/arrangement/DimensionManualPlacement.h"

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "drawing/DrawingView.h"
#include "drawing/DrawingViewSet.h"

#include "tests/support/GeometryAssertions.h"

#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace velto {
namespace {

// "top" looks down +Z (u = x, v = y) at a 40 x 20 outline; "front" looks
// along -Y (u = x, v = z) at the same 40 x 20.
DrawingViewSet twoViews()
{
    DrawingViewSet set;
    DrawingView top;
    top.id = QStringLiteral("top");
    top.frame = gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    top.hasBounds = true;
    top.uMax = 40;
    top.vMax = 20;
    // Copied only after the bounds are set, so both views share one outline and differ just in id
    // and frame.
    DrawingView front = top;
    front.id = QStringLiteral("front");
    // The v axis is normal x u axis: (0, -1, 0) x (1, 0, 0) = (0, 0, 1), so heights in this view
    // are model z.
    front.frame = gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, -1, 0), gp_Dir(1, 0, 0));
    set.views = { top, front };
    return set;
}

// Measures along the outline's upper edge, v = 20, which is y in the top view and z in the front
// view. Any view id other than "front" gets the top view's points and plane, so a test can pass an
// unknown or empty id and still have sound geometry.
DimensionRecord horizontal(const char* id, double x1, double x2, const char* view = "top")
{
    DimensionRecord record;
    record.id = QString::fromUtf8(id);
    record.type = DimensionKind::MinimumDistance;
    record.modelValue = std::abs(x2 - x1);
    const bool front = QByteArray(view) == "front";
    record.measurementPoints
        = { front ? gp_Pnt(x1, 0, 20) : gp_Pnt(x1, 20, 0), front ? gp_Pnt(x2, 0, 20) : gp_Pnt(x2, 20, 0) };
    record.placement.hasPlane = true;
    record.placement.plane
        = front ? gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, -1, 0)) : gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    record.placement.viewId = QString::fromUtf8(view);
    return record;
}

// Starts from a zero-length horizontal to get the type, the plane and the "top" view id, then
// replaces the value and the points. Both points lie on the left edge, u = 0.
DimensionRecord vertical(const char* id, double y1, double y2)
{
    DimensionRecord record = horizontal(id, 0, 0);
    record.modelValue = std::abs(y2 - y1);
    record.measurementPoints = { gp_Pnt(0, y1, 0), gp_Pnt(0, y2, 0) };
    return record;
}

// Model y equals v in the top view alone; for a front view record read Z instead.
double textV(const DimensionRecord& record)
{
    return record.placement.textPosition.Y();
}

TEST(DimensionArrangement, EndToEndDimensionsShareALine)
{
    const DrawingViewSet views = twoViews();
    // The spans meet at 10 and 25 but do not overlap, and a shared end must not push a dimension
    // outwards: all three stay in lane 0.
    std::vector<DimensionRecord> records = { horizontal("a", 0, 10), horizontal("b", 10, 25), horizontal("c", 25, 40) };
    EXPECT_EQ(arrangeDrawingDimensions(records, views, DimensionStyle(), QString()), 3);
    for (const DimensionRecord& record : records)
        EXPECT_DOUBLE_EQ(textV(record), 20 + 15) << record.id.toStdString();
}

TEST(DimensionArrangement, GroupsTakeConsecutiveLanesInGroupOrder)
{
    const DrawingViewSet views = twoViews();
    std::vector<DimensionRecord> records = { horizontal("c", 0, 40), horizontal("a", 0, 10), horizontal("b", 0, 25) };
    for (int i = 0; i < 3; ++i) {
        records[std::size_t(i)].groupId = QStringLiteral("g");
        records[std::size_t(i)].groupType = DimensionGroupType::Baseline;
    }
    // The orders differ from the list order (c, a, b), so the lanes must follow groupOrder: a at
    // 35, b at 45, c at 55.
    records[0].groupOrder = 2;
    records[1].groupOrder = 0;
    records[2].groupOrder = 1;
    EXPECT_EQ(arrangeDrawingDimensions(records, views, DimensionStyle(), QString()), 3);
    EXPECT_DOUBLE_EQ(textV(records[1]), 35);
    EXPECT_DOUBLE_EQ(textV(records[2]), 45);
    EXPECT_DOUBLE_EQ(textV(records[0]), 55);
}

TEST(DimensionArrangement, GroupsGoInListOrderWhateverTheirIds)
{
    // Two baseline groups over the same stretch of the top view's upper
    // side, the second spanning the first so that its extension lines pass
    // outside it: the first in the list takes the lanes nearest the outline
    // (v 35 and 45 above the 20 high outline), the second the next two,
    // whichever of the (randomly drawn) ids sorts first.
    const DrawingViewSet views = twoViews();
    for (const auto& ids : { std::pair { "a", "b" }, std::pair { "b", "a" } }) {
        SCOPED_TRACE(ids.first);
        std::vector<DimensionRecord> records
            = { horizontal("p", 10, 20), horizontal("q", 10, 25), horizontal("r", 0, 30), horizontal("s", 0, 38) };
        for (std::size_t i = 0; i < records.size(); ++i) {
            // The first two records form one group and the last two the other. Swapping the ids
            // between rounds while the expected lanes stay the same shows that the ids do not
            // decide.
            records[i].groupId = QString::fromUtf8(i < 2 ? ids.first : ids.second);
            records[i].groupType = DimensionGroupType::Baseline;
            records[i].groupOrder = int(i % 2);
        }
        EXPECT_EQ(arrangeDrawingDimensions(records, views, DimensionStyle(), QString()), 4);
        EXPECT_DOUBLE_EQ(textV(records[0]), 35);
        EXPECT_DOUBLE_EQ(textV(records[1]), 45);
        EXPECT_DOUBLE_EQ(textV(records[2]), 55);
        EXPECT_DOUBLE_EQ(textV(records[3]), 65);
    }
}

TEST(DimensionArrangement, ShorterInnerDimensionsGoFirst)
{
    const DrawingViewSet views = twoViews();
    // The long one spans the short one, so it is placed after it, one lane out.
    std::vector<DimensionRecord> records = { horizontal("long", 0, 40), horizontal("short", 10, 20) };
    EXPECT_EQ(arrangeDrawingDimensions(records, views, DimensionStyle(), QString()), 2);
    EXPECT_DOUBLE_EQ(textV(records[1]), 35);
    EXPECT_DOUBLE_EQ(textV(records[0]), 45);
}

TEST(DimensionArrangement, PinnedDimensionsStayAndBlockTheirLane)
{
    const DrawingViewSet views = twoViews();
    // Two ways of being pinned: this one has a side, offset and shift from which its text is
    // worked out again, while the next has just a text position, which is kept as it is.
    DimensionRecord manual = vertical("m", 0, 20);
    manual.placement.placementPinned = true;
    manual.placement.hasManualPlacement = true;
    manual.placement.manualSide = QStringLiteral("left");
    manual.placement.manualOffset = 15;
    manual.placement.manualShift = 3;
    DimensionRecord held = horizontal("h", 0, 40);
    held.placement.placementPinned = true;
    held.placement.textPosition = gp_Pnt(20, 20 + 15, 0); // on lane 0 of the top side
    held.placement.hasTextPosition = true;

    std::vector<DimensionRecord> records = { manual, held, vertical("v", 0, 20), horizontal("t", 0, 40) };
    // Moved in from u = 0 to u = 2, still nearest the left edge, so it competes with the manual
    // dimension for the same side.
    records[2].measurementPoints = { gp_Pnt(2, 0, 0), gp_Pnt(2, 20, 0) }; // left half: left side
    // Counts the two free records only, although the manual one's text is written too.
    EXPECT_EQ(arrangeDrawingDimensions(records, views, DimensionStyle(), QString()), 2);
    // The stored placement is written again: 15 left of u = 0, 3 up from v = 10.
    EXPECT_TRUE(test::samePoint(records[0].placement.textPosition, gp_Pnt(-15, 13, 0)));
    EXPECT_TRUE(test::samePoint(records[1].placement.textPosition, gp_Pnt(20, 35, 0)));
    // The manual dimension at 15 fills lane 0 on the left, so this one goes to 15 + 10 = 25 out
    // from u = 0.
    EXPECT_DOUBLE_EQ(records[2].placement.textPosition.X(), -25);
    // The held text at v = 35 fills lane 0 on top, which leaves lane 1 at 45.
    EXPECT_DOUBLE_EQ(textV(records[3]), 20 + 25);

    // Huge or broken stored offsets neither crash nor move the text.
    records[0].placement.manualOffset = std::numeric_limits<double>::quiet_NaN();
    // Taken after the first arrangement, so a NaN offset must leave the text at (-15, 13, 0).
    const gp_Pnt before = records[0].placement.textPosition;
    arrangeDrawingDimensions(records, views, DimensionStyle(), QString());
    EXPECT_TRUE(test::samePoint(records[0].placement.textPosition, before));
    records[0].placement.manualOffset = 1e300;
    arrangeDrawingDimensions(records, views, DimensionStyle(), QString());
    // A finite offset is applied however large it is: u = 0 - 1e300.
    EXPECT_DOUBLE_EQ(records[0].placement.textPosition.X(), -1e300);
}

TEST(DimensionArrangement, OnlyTakingPartRecordsAreTouched)
{
    const DrawingViewSet views = twoViews();
    // One record takes part when "top" is asked for; the others belong to another view, name a
    // view that is not in the set, are invisible, or have no view.
    std::vector<DimensionRecord> records = { horizontal("t", 0, 40), horizontal("f", 0, 40, "front"),
        horizontal("gone", 0, 40, "aux-1"), horizontal("hidden", 0, 40), horizontal("none", 0, 40, "") };
    records[3].visible = false;
    EXPECT_EQ(arrangeDrawingDimensions(records, views, DimensionStyle(), QStringLiteral("top")), 1);
    EXPECT_TRUE(records[0].placement.hasTextPosition);
    for (std::size_t i = 1; i < records.size(); ++i)
        EXPECT_FALSE(records[i].placement.hasTextPosition) << records[i].id.toStdString();

    // Views never block each other: the front dimension takes lane 0 too.
    EXPECT_EQ(arrangeDrawingDimensions(records, views, DimensionStyle(), QString()), 2);
    // The front view's v is model z, so the text height is read from Z here. The top record is
    // counted again and keeps lane 0: its own earlier text does not block it.
    EXPECT_DOUBLE_EQ(records[1].placement.textPosition.Z(), 35);
    EXPECT_DOUBLE_EQ(textV(records[0]), 35);
}

TEST(DimensionArrangement, SameInputSameOutputWhateverTheViewOrder)
{
    DrawingViewSet views = twoViews();
    std::vector<DimensionRecord> records;
    for (int i = 0; i < 12; ++i) {
        const double a = (i * 7) % 30;
        // The ids repeat on purpose, so they cannot settle the order between records. Spans are 5
        // to 8 long and start at scattered places, which makes some overlap and others not.
        records.push_back(horizontal("x", a, a + 5 + i % 4, i % 2 ? "front" : "top"));
        records.push_back(vertical("y", (i * 3) % 15, 20 - i % 5));
    }
    std::vector<DimensionRecord> first = records;
    // Both copies are made before anything is arranged, so the second run cannot start from the
    // first one's text positions.
    std::vector<DimensionRecord> second = records;
    arrangeDrawingDimensions(first, views, DimensionStyle(), QString());
    std::swap(views.views[0], views.views[1]);
    arrangeDrawingDimensions(second, views, DimensionStyle(), QString());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_TRUE(test::samePoint(first[i].placement.textPosition, second[i].placement.textPosition, 0.0)) << i;
        EXPECT_EQ(first[i].placement.flyout, second[i].placement.flyout) << i;
    }
}

TEST(DimensionManualPlacement, RefusalsLeaveTheRecordAlone)
{
    const DrawingViewSet views = twoViews();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* view;
        const char* side;
        double offset;
        double shift;
        const char* error;
    };
    // Each row spoils one input and keeps the rest valid, so the message can come from that input
    // alone.
    const std::vector<Case> cases = {
        { "", "top", 10, 0, "dimension is not assigned to a view; auto-arrange it first" },
        { "aux-3", "top", 10, 0, "view 'aux-3' has no outline to place against" },
        { "top", "middle", 10, 0, "side must be top, bottom, left or right" },
        { "top", "top", nan, 0, "offset and shift must be finite numbers" },
        { "top", "top", 10, std::numeric_limits<double>::infinity(), "offset and shift must be finite numbers" },
    };
    for (const Case& c : cases) {
        // A fresh record for each row, so its flags start unset and a refusal that wrote anything
        // to them would show.
        DimensionRecord record = horizontal("d", 0, 40, c.view);
        QString error;
        EXPECT_FALSE(placeDimensionOnViewSide(
            record, views, DimensionStyle(), QString::fromUtf8(c.side), c.offset, c.shift, error));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        EXPECT_FALSE(record.placement.hasTextPosition || record.placement.placementPinned);
    }

    DimensionRecord record = horizontal("d", 0, 40);
    QString error;
    // The side is accepted with a capital and stored in lower case. The text goes to the middle of
    // the side, u = 20, plus a shift of 0, and 20 below v = 0.
    ASSERT_TRUE(placeDimensionOnViewSide(record, views, DimensionStyle(), QStringLiteral("Bottom"), 20, 0, error));
    EXPECT_EQ(record.placement.manualSide, QStringLiteral("bottom"));
    EXPECT_TRUE(record.placement.placementPinned && record.placement.hasManualPlacement);
    EXPECT_TRUE(test::samePoint(record.placement.textPosition, gp_Pnt(20, -20, 0)));

    // Read back from the stored values, even after the view has moved.
    DrawingViewSet moved = views;
    // Measured from the text at v = -20, the offset would now be -100 + 20 = -80 below the new
    // edge. Getting 20 back shows that the stored values take precedence.
    moved.views[0].vMin = -100;
    QString side;
    double offset = 0;
    double along = 0;
    ASSERT_TRUE(dimensionSidePlacement(record, moved, side, offset, along));
    EXPECT_EQ(side, QStringLiteral("bottom"));
    EXPECT_DOUBLE_EQ(offset, 20);
    EXPECT_DOUBLE_EQ(along, 0);
}

TEST(DimensionManualPlacement, DroppedPointsAndReadBack)
{
    const DrawingViewSet views = twoViews();
    DimensionRecord record = horizontal("d", 0, 40);
    QString error;
    // The point is 4 past the right edge and 12 past the top, and the larger overshoot picks the
    // side. The offset is then 12 and the shift 44 - 20 = 24 from the middle of the side.
    ASSERT_TRUE(placeDimensionAtViewPoint(record, views, DimensionStyle(), 40 + 4, 20 + 12, error));
    EXPECT_EQ(record.placement.manualSide, QStringLiteral("top"));
    EXPECT_DOUBLE_EQ(record.placement.manualOffset, 12);
    EXPECT_DOUBLE_EQ(record.placement.manualShift, 24);
    // A tie, 7 past both edges, comes out as top.
    ASSERT_TRUE(placeDimensionAtViewPoint(record, views, DimensionStyle(), 40 + 7, 20 + 7, error));
    EXPECT_EQ(record.placement.manualSide, QStringLiteral("top"));

    // Without a stored placement the text position is read back.
    DimensionRecord free = horizontal("f", 0, 40);
    // This is 15 below the lower edge and 26 - 20 = 6 right of the middle, the values expected
    // below.
    free.placement.textPosition = gp_Pnt(26, -15, 0);
    free.placement.hasTextPosition = true;
    QString side;
    double offset = 0;
    double along = 0;
    ASSERT_TRUE(dimensionSidePlacement(free, views, side, offset, along));
    EXPECT_EQ(side, QStringLiteral("bottom"));
    EXPECT_DOUBLE_EQ(offset, 15);
    EXPECT_DOUBLE_EQ(along, 6);
    // With neither a stored placement nor a text position there is nothing to read back.
    free.placement.hasTextPosition = false;
    EXPECT_FALSE(dimensionSidePlacement(free, views, side, offset, along));

    DimensionLaneInfo info;
    ASSERT_TRUE(dimensionLaneInfo(record, views, DimensionStyle(), info));
    EXPECT_TRUE(info.manual);
    EXPECT_EQ(info.side, QStringLiteral("top"));
    EXPECT_EQ(info.lane, 0); // offset 7 lies inside the first lane
    free.placement.hasTextPosition = true;
    free.placement.placementPinned = true; // placed by hand in 3D: not described
    // The same info is passed again after a successful call, so the check on viewId below also
    // covers that a failure leaves no view from before.
    EXPECT_FALSE(dimensionLaneInfo(free, views, DimensionStyle(), info));
    EXPECT_TRUE(info.viewId.isEmpty());
}

TEST(DimensionManualPlacement, ExtensionLinesCuttingInnerLines)
{
    const DrawingViewSet views = twoViews();
    // Works on its own copy of the record and puts the text at height v, which sets where the
    // dimension line runs.
    auto at = [](DimensionRecord record, double v) {
        record.placement.textPosition = gp_Pnt(20, v, 0);
        record.placement.hasTextPosition = true;
        return record;
    };
    // The outer dimension's extension lines rise at u = 5 and u = 35 to v = 45. Both cut the inner
    // line, which runs from 0 to 40 at v = 35, hence 2.
    EXPECT_EQ(
        countDimensionLaneCrossings({ at(horizontal("in", 0, 40), 35), at(horizontal("out", 5, 35), 45) }, views), 2);
    // Extension lines that only meet the ends of the inner line, at 0 and 40, do not count.
    EXPECT_EQ(
        countDimensionLaneCrossings({ at(horizontal("in", 0, 40), 35), at(horizontal("out", 0, 40), 45) }, views), 0);
    // Here the outer extension lines at 0 and 40 pass outside the inner line from 5 to 35, the
    // arrangement that shorter-first order aims for.
    EXPECT_EQ(
        countDimensionLaneCrossings({ at(horizontal("in", 5, 35), 35), at(horizontal("out", 0, 40), 45) }, views), 0);
    // The same spans as the pair that gave 2, but in different views, so they are not compared.
    DimensionRecord elsewhere = at(horizontal("out", 5, 35, "front"), 45);
    EXPECT_EQ(countDimensionLaneCrossings({ at(horizontal("in", 0, 40), 35), elsewhere }, views), 0);
}

} // namespace
} // namespace velto
