/*
 * Checks the helpers behind the layout search on small inputs whose results can be worked out by
 * hand. Lane assignment and the order check run over tables of intervals, with results tied to the
 * input by index. The leader candidate tests fix both the points and their order, the geometry
 * test pins edge cases such as touching, collinear and empty input, and the last test maps model
 * lines to sheet positions. The tests share no state beyond a tolerance and a helper for
 * intervals.
 */
#include "drawing/ProjectedView.h"
#include "drawing/layout/LaneOrder.h"
#include "drawing/layout/LeaderCandidates.h"
#include "drawing/layout/SheetGeometry.h"
#include "drawing/layout/ViewInk.h"
#include "drawing/sheet/SheetLayout.h"

#include <QLineF>

#include <gtest/gtest.h>

#include <cmath>

namespace velto {
namespace {

constexpr double kEps = 1e-9;

// Both extents are the same here. Rows that need them to differ spell out all five values.
LayoutInterval span(double lo, double hi, bool valid = true)
{
    return { lo, hi, lo, hi, valid };
}

TEST(AssignDimensionLanes, ChainsShareALaneAndEnclosingDimensionsGoOutside)
{
    // lanes[i] is the lane of items[i], counted from 0 outwards, and laneCount is the highest lane
    // plus one.
    struct Case {
        const char* name;
        std::vector<LayoutInterval> items;
        std::vector<int> lanes;
        int laneCount;
    };
    // In the "beyond what it encloses" row, the two short items are apart on the first extent but
    // both cover 0-30 on the second, so they stack on lanes 0 and 1. 10-20 overlaps both there and
    // takes lane 2, which sends 0-40 to lane 3. In the last row a valid 10-20 would push 0-40 to
    // lane 1.
    const std::vector<Case> cases {
        { "a chain on lane 0, the overall dimension beyond it",
            { span(0, 10), span(10, 25), span(25, 40), span(0, 40) }, { 0, 0, 0, 1 }, 2 },
        { "apart share a lane", { span(0, 10), span(20, 30) }, { 0, 0 }, 1 },
        { "overlapping stack", { span(0, 10), span(5, 15) }, { 0, 1 }, 2 },
        // 10-20 lands on lane 2 behind two short items it does not enclose;
        // 0-40 overlaps nothing on its second extent yet goes beyond it.
        { "beyond what it encloses",
            { { 0, 40, 100, 110, true }, span(10, 20), { 8, 12, 0, 30, true }, { 18, 22, 0, 30, true } },
            { 3, 2, 0, 1 }, 4 },
        { "invalid items push nothing out", { { 0, 40, 100, 110, true }, span(10, 20, false) }, { 0, 0 }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LaneAssignment lanes = assignDimensionLanes(c.items, 0.05);
        EXPECT_EQ(lanes.laneOfItem, c.lanes);
        EXPECT_EQ(lanes.laneCount, c.laneCount);
        // Invalid items have an entry too, so the result can be indexed like the input.
        EXPECT_EQ(lanes.clusterOfItem.size(), c.items.size());
    }
}

TEST(FindLayoutOrderViolations, ContainmentChainBreaksAndExemptPairs)
{
    // first and second are indexes into items; for containment, first is the enclosing item. These
    // two and chainBreak are compared only when count is 1.
    struct Case {
        const char* name;
        std::vector<LayoutOrderItem> items;
        int count;
        int first;
        int second;
        bool chainBreak;
    };
    // The limit of 0.3 works in opposite directions: an enclosing item 0.25 further out is too
    // close, while chain members 0.25 apart still count as level and 0.5 apart do not. A pair is
    // skipped only if both items are exempt.
    const std::vector<Case> cases {
        { "enclosing just 0.25 further out", { { span(10, 20), 10, false }, { span(0, 40), 10.25, false } }, 1, 1, 0,
            false },
        { "enclosing 1 further out", { { span(10, 20), 10, false }, { span(0, 40), 11, false } }, 0, 0, 0, false },
        { "chain 0.25 apart", { { span(0, 10), 8, false }, { span(10, 20), 8.25, false } }, 0, 0, 0, true },
        { "chain 0.5 apart", { { span(0, 10), 8, false }, { span(10, 20), 8.5, false } }, 1, 0, 1, true },
        { "two exempt", { { span(10, 20), 10, true }, { span(0, 40), 10, true } }, 0, 0, 0, false },
        { "one exempt", { { span(10, 20), 10, true }, { span(0, 40), 10, false } }, 1, 1, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<LayoutOrderViolation> found = findLayoutOrderViolations(c.items, 0.05, 0.3);
        // This has to be an ASSERT, since found[0] is read below and would not exist in an empty
        // result.
        ASSERT_EQ(int(found.size()), c.count);
        if (c.count == 1) {
            EXPECT_EQ(found[0].first, c.first);
            EXPECT_EQ(found[0].second, c.second);
            EXPECT_EQ(found[0].chainBreak, c.chainBreak);
        }
    }
}

TEST(LeaderTextCandidates, RingSidesAndCornersWithoutDuplicates)
{
    // Anchor in the middle of a 40 x 20 region; text 10 x 6, distance 5,
    // spacing 6: clearance max(2.1, 2.5) = 2.5.
    const QRectF region(0, 0, 40, 20);
    const QList<QPointF> points = leaderTextCandidates(QPointF(20, 10), region, nullptr, {}, QSizeF(10, 6), 5.0, 6.0);
    // 24 ring points; x values 20, 0, 40, 20 (one repeat) and y values 10, 0,
    // 20, 10 give 3 + 3 points above and below, 3 + 3 left and right; 4 corners.
    ASSERT_EQ(points.size(), 24 + 6 + 6 + 4);
    // The ring starts up and to the right at 45 degrees, since y grows downwards: about (23.54,
    // 6.46).
    EXPECT_NEAR(points[0].x(), 20 + 5 / std::sqrt(2.0), kEps);
    EXPECT_NEAR(points[0].y(), 10 - 5 / std::sqrt(2.0), kEps);
    // The indexes rely on the order of the list: ring points first, then above and below in turn
    // for each x, and the corners last.
    EXPECT_EQ(points[24], QPointF(20, -5.5)); // above: top - 3 - 2.5
    EXPECT_EQ(points[25], QPointF(20, 25.5));
    EXPECT_EQ(points.back(), QPointF(47.5, 25.5)); // right, bottom corner
    for (int i = 0; i < points.size(); ++i)
        for (int j = i + 1; j < points.size(); ++j)
            EXPECT_GE(QLineF(points[i], points[j]).length(), 0.15) << i << " " << j;

    // An obstacle adds its sides; x beyond the region is clamped to 2 spacings.
    const QList<QPointF> withObstacle
        = leaderTextCandidates(QPointF(20, 10), region, nullptr, { QRectF(60, 0, 10, 5) }, QSizeF(10, 6), 5.0, 6.0);
    EXPECT_TRUE(withObstacle.contains(QPointF(52, -5.5))) << "60 - 5 - 2.5 = 52.5 clamped to 40 + 12 = 52";
}

TEST(LeaderTextCandidatesAlong, DistancesOutFromTheAnchor)
{
    // The direction has length 2 but is normalised, or the second point would lie at 20 instead of
    // 10. The list is not sorted by distance: 13.5 and 17.5 come after 25.
    const QList<QPointF> points = leaderTextCandidatesAlong(QPointF(0, 0), QPointF(0, 0), QPointF(2, 0), 10.0, 3.0);
    const double expected[] = { 0, 10, 13, 16, 19, 22, 25, 13.5, 17.5 };
    ASSERT_EQ(points.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(points[i].x(), expected[i], kEps) << i;
        EXPECT_NEAR(points[i].y(), 0, kEps) << i;
    }
    // A zero direction has no way to go, so there are no candidates.
    EXPECT_TRUE(leaderTextCandidatesAlong(QPointF(0, 0), QPointF(5, 5), QPointF(0, 0), 10.0, 3.0).isEmpty());

    QList<QPointF> list { QPointF(0, 0) };
    appendCandidatePoint(list, QPointF(0.1, 0.1)); // 0.141 away
    // Exactly 0.15 from the origin is far enough. The refused point is not in the list, so its
    // distance of about 0.11 from this one does not matter.
    appendCandidatePoint(list, QPointF(0.15, 0));
    EXPECT_EQ(list, (QList<QPointF> { QPointF(0, 0), QPointF(0.15, 0) }));
}

TEST(SheetGeometry, Primitives)
{
    // A segment of zero length counts as a point.
    EXPECT_DOUBLE_EQ(distanceToSegment(QPointF(3, 4), QPointF(0, 0), QPointF(0, 0)), 5.0);
    EXPECT_DOUBLE_EQ(distanceToSegment(QPointF(5, 2), QPointF(0, 0), QPointF(10, 0)), 2.0);
    // Beyond the end, the distance is to the end point: 3 along and 4 across give 5.
    EXPECT_DOUBLE_EQ(distanceToSegment(QPointF(13, 4), QPointF(0, 0), QPointF(10, 0)), 5.0);

    // Touching boxes do not overlap; 0.7 mm over each other do.
    EXPECT_FALSE(textBoxesOverlap(QRectF(0, 0, 10, 5), QRectF(10, 0, 10, 5)));
    EXPECT_FALSE(textBoxesOverlap(QRectF(0, 0, 10, 5), QRectF(9.5, 0, 10, 5)));
    EXPECT_TRUE(textBoxesOverlap(QRectF(0, 0, 10, 5), QRectF(9.3, 0, 10, 5)));

    EXPECT_DOUBLE_EQ(rectExtentAlong(QRectF(1, 2, 3, 4), QPointF(1, 0)), 4.0);
    // The result is the largest dot product over the rectangle, with the direction not normalised:
    // y runs from 2 to 6, so -2 x 2 = -4 beats -2 x 6 = -12.
    EXPECT_DOUBLE_EQ(rectExtentAlong(QRectF(1, 2, 3, 4), QPointF(0, -2)), -4.0);
    EXPECT_TRUE(isZeroVector(QPointF(0, -0.0)));
    // The test for zero is exact; a tolerance would swallow this tiny vector.
    EXPECT_FALSE(isZeroVector(QPointF(1e-300, 0)));

    // The gap is measured corner to corner: 3 across and 4 down give 5.
    EXPECT_DOUBLE_EQ(rectGap(QRectF(0, 0, 10, 10), QRectF(13, 14, 5, 5)), 5.0);
    EXPECT_DOUBLE_EQ(rectGap(QRectF(0, 0, 10, 10), QRectF(10, 0, 5, 5)), 0.0);

    EXPECT_TRUE(segmentsCross(QPointF(0, 0), QPointF(10, 10), QPointF(0, 10), QPointF(10, 0)));
    EXPECT_FALSE(segmentsCross(QPointF(0, 0), QPointF(10, 0), QPointF(10, 0), QPointF(10, 10))); // ends touch
    EXPECT_FALSE(segmentsCross(QPointF(0, 0), QPointF(10, 0), QPointF(5, 0), QPointF(15, 0))); // collinear

    EXPECT_TRUE(segmentTouchesRect(QPointF(-5, 5), QPointF(15, 5), QRectF(0, 0, 10, 10))); // through
    EXPECT_TRUE(segmentTouchesRect(QPointF(10.1, 20), QPointF(10.1, 5), QRectF(0, 0, 10, 10))); // end in the 0.2 rim
    // The line passes the full height of the box, but 0.3 from its edge is outside the rim.
    EXPECT_FALSE(segmentTouchesRect(QPointF(10.3, 20), QPointF(10.3, -5), QRectF(0, 0, 10, 10)));

    // "25" at 3.5: max(2 x 3.5 x 0.62, 6.3) + 2 = 8.3 wide; two lines at 2.5.
    EXPECT_NEAR(estimateTextBox("25", 3.5).width(), 8.3, kEps);
    EXPECT_NEAR(estimateTextBox("25", 3.5).height(), 6.2, kEps);
    // The width comes from the longest line, while the empty line after the break still adds to
    // the height: 14.4 x 8.
    EXPECT_NEAR(estimateTextBox("12345678\n", 2.5).width(), 8 * 2.5 * 0.62 + 2, kEps);
    EXPECT_NEAR(estimateTextBox("12345678\n", 2.5).height(), 2 * 2.5 * 1.2 + 2, kEps);
    // Empty text still gets the minimum width of 1.8 text heights.
    EXPECT_NEAR(estimateTextBox("", 2.5).width(), 2.5 * 1.8 + 2, kEps);
}

TEST(BuildViewInk, VisibleModelLinesOnTheSheet)
{
    SheetLayout layout;
    DrawingViewPlacement front;
    front.id = "front";
    front.modelBounds = QRectF(0, 0, 100, 50);
    front.sheetBoundsMm = QRectF(10, 20, 50, 25); // scale 0.5
    DrawingViewPlacement flat = front;
    flat.id = "top";
    // Without height on the sheet this view gets no ink, although its lines are the same as the
    // front view's.
    flat.sheetBoundsMm = QRectF(10, 20, 50, 0);
    DrawingViewPlacement onlyHidden = front;
    onlyHidden.id = "right";
    layout.views = { front, flat, onlyHidden };

    ProjectedView frontView;
    frontView.viewId = "front";
    // Only the first and last lines count as ink; the hidden line and the centreline are left out.
    frontView.segments = {
        { QPointF(0, 0), QPointF(100, 0), SegmentVisibility::Visible, ProjectedSegmentRole::Sharp, "p" },
        { QPointF(0, 50), QPointF(100, 50), SegmentVisibility::Hidden, ProjectedSegmentRole::Sharp, "p" },
        { QPointF(50, -10), QPointF(50, 60), SegmentVisibility::Visible, ProjectedSegmentRole::Centerline, "p" },
        { QPointF(0, 0), QPointF(0, 40), SegmentVisibility::Visible, ProjectedSegmentRole::Outline, "p" },
    };
    ProjectedView topView = frontView;
    topView.viewId = "top";
    ProjectedView rightView = frontView;
    rightView.viewId = "right";
    rightView.segments = { frontView.segments[1] };
    // A second view with the same id but no lines must not replace or empty the ink already
    // gathered for "front".
    ProjectedView laterFront = frontView;
    laterFront.segments.clear();

    const QHash<QString, ViewInk> ink = buildViewInk(layout, { frontView, topView, rightView, laterFront });
    EXPECT_EQ(ink.size(), 1);
    ASSERT_TRUE(ink.contains("front"));
    const ViewInk& f = ink["front"];
    EXPECT_TRUE(f.hasBounds);
    ASSERT_EQ(f.segments.size(), 2);
    EXPECT_EQ(f.segments[0].start, QPointF(10, 20));
    // Sheet x is 10 + 100 x 0.5 = 60; y is scaled the same way and not flipped.
    EXPECT_EQ(f.segments[0].end, QPointF(60, 20));
    EXPECT_EQ(f.segments[1].end, QPointF(10, 40));
    EXPECT_EQ(f.segments[1].kind, SheetSegmentKind::ModelLine);
    // The bounds enclose the kept lines, not the placement: model y reaches 40, giving a height of
    // 20 rather than 25.
    EXPECT_EQ(f.bounds, QRectF(10, 20, 50, 20));
}

} // namespace
} // namespace velto
