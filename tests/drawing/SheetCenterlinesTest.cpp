#include "drawing/sheet/SheetCenterlines.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

ProjectedSegment segment(QPointF a, QPointF b, ProjectedSegmentRole role = ProjectedSegmentRole::Centerline)
{
    ProjectedSegment s;
    s.start = a;
    s.end = b;
    s.role = role;
    return s;
}

// A view whose plane spans (0, 0)-(4000, 2000) placed at 1:100 on the
// sheet at (100, 50)-(140, 70), inside a drawing area from (20, 10) to
// (400, 287). Its centre lines reach 3 mm past its rectangle at most, 300
// view units at this scale; other ink, and views without a placement, stay.
TEST(SheetCenterlines, CentreLinesEndThreeMillimetresPastTheirViewAtItsScale)
{
    SheetLayout layout;
    layout.sheetRects.innerRect = QRectF(20, 10, 380, 277);
    DrawingViewPlacement placement;
    placement.id = "front";
    placement.projectedBounds = QRectF(0, 0, 4000, 2000);
    placement.sheetBoundsMm = QRectF(100, 50, 40, 20);
    layout.views.append(placement);

    ProjectedView front;
    front.viewId = "front";
    front.segments = {
        segment({ -3000, 1000 }, { 7000, 1000 }), // an axis far past both ends
        segment({ 2000, -5000 }, { 2000, 500 }), // down from far above into the view
        segment({ 5000, -5000 }, { 9000, -4000 }), // wholly off the view
        segment({ 1000, 500 }, { 3000, 500 }), // inside
        segment({ -3000, 1500 }, { 7000, 1500 }, ProjectedSegmentRole::Outline), // not a centre line
    };
    ProjectedView unplaced = front;
    unplaced.viewId = "top";
    QList<ProjectedView> views { front, unplaced };

    keepCenterlinesOnViews(views, layout);
    const QList<ProjectedSegment>& kept = views[0].segments;
    ASSERT_EQ(kept.size(), 4);
    EXPECT_EQ(kept[0].start, QPointF(-300, 1000));
    EXPECT_EQ(kept[0].end, QPointF(4300, 1000));
    EXPECT_EQ(kept[1].start, QPointF(2000, -300));
    EXPECT_EQ(kept[1].end, QPointF(2000, 500));
    EXPECT_EQ(kept[2].start, QPointF(1000, 500));
    EXPECT_EQ(kept[2].end, QPointF(3000, 500));
    EXPECT_EQ(kept[3].start, QPointF(-3000, 1500));
    EXPECT_EQ(kept[3].role, ProjectedSegmentRole::Outline);
    EXPECT_EQ(views[1].segments.size(), 5) << "a view without a placement keeps its lines";

    // Near the frame, the drawing area ends them first: the view moved to
    // 1 mm inside the area's left edge reaches only that far.
    layout.views[0].sheetBoundsMm = QRectF(21, 50, 40, 20);
    views = { front };
    keepCenterlinesOnViews(views, layout);
    EXPECT_EQ(views[0].segments[0].start, QPointF(-100, 1000));
    EXPECT_EQ(views[0].segments[0].end, QPointF(4300, 1000));
}

} // namespace
} // namespace velto
