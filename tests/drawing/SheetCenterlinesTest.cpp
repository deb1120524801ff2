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
// (400, 287): centre lines reach 3 mm past its rectangle at most, 300 view
// units at this scale.
SheetLayout frontAtOneToHundred()
{
    SheetLayout layout;
    layout.sheetRects.innerRect = QRectF(20, 10, 380, 277);
    DrawingViewPlacement placement;
    placement.id = "front";
    placement.projectedBounds = QRectF(0, 0, 4000, 2000);
    placement.sheetBoundsMm = QRectF(100, 50, 40, 20);
    layout.views.append(placement);
    return layout;
}

// The view of frontAtOneToHundred: other ink, and views without a
// placement, stay as they are.
TEST(SheetCenterlines, CentreLinesEndThreeMillimetresPastTheirViewAtItsScale)
{
    SheetLayout layout = frontAtOneToHundred();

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

// One axis line through the middle of the view and out past each side in
// turn: it ends 3 mm (300 view units) past that side, the larger-x and
// larger-y sides as much as the others; with the view 1 mm inside the same
// side of the drawing area, it ends on the area's edge, 1 mm past the view.
TEST(SheetCenterlines, EverySideOfTheViewAndOfTheDrawingAreaEndsTheLinesThere)
{
    struct Case {
        const char* side;
        QPointF far; // the line runs from the view's middle (2000, 1000) to here
        QPointF end; // where it ends, 3 mm past the side
        QRectF nearTheFrame; // the view's sheet rectangle 1 mm inside the area's same side
        QPointF endNearTheFrame; // where it ends then
    };
    const Case cases[] = {
        { "smaller x", { -9000, 1000 }, { -300, 1000 }, QRectF(21, 50, 40, 20), { -100, 1000 } },
        { "larger x", { 9000, 1000 }, { 4300, 1000 }, QRectF(359, 50, 40, 20), { 4100, 1000 } },
        { "smaller y", { 2000, -9000 }, { 2000, -300 }, QRectF(100, 11, 40, 20), { 2000, -100 } },
        { "larger y", { 2000, 9000 }, { 2000, 2300 }, QRectF(100, 266, 40, 20), { 2000, 2100 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        SheetLayout layout = frontAtOneToHundred();
        ProjectedView front;
        front.viewId = "front";
        front.segments = { segment({ 2000, 1000 }, c.far) };

        QList<ProjectedView> views { front };
        keepCenterlinesOnViews(views, layout);
        ASSERT_EQ(views[0].segments.size(), 1);
        EXPECT_EQ(views[0].segments[0].start, QPointF(2000, 1000));
        EXPECT_NEAR(views[0].segments[0].end.x(), c.end.x(), 1e-6);
        EXPECT_NEAR(views[0].segments[0].end.y(), c.end.y(), 1e-6);

        layout.views[0].sheetBoundsMm = c.nearTheFrame;
        views = { front };
        keepCenterlinesOnViews(views, layout);
        ASSERT_EQ(views[0].segments.size(), 1);
        EXPECT_NEAR(views[0].segments[0].end.x(), c.endNearTheFrame.x(), 1e-6);
        EXPECT_NEAR(views[0].segments[0].end.y(), c.endNearTheFrame.y(), 1e-6);
    }
}

} // namespace
} // namespace velto
