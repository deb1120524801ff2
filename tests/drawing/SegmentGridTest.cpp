// The grid that files a view's sheet segments by 5 mm cell must find every
// segment a box meets, in every cell of the sheet the segments cover: the
// first and last rows and columns as much as the middle, a long line filed in
// no cell, and a short one filed in several.
#include "drawing/layout/SegmentGrid.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace velto {
namespace {

SheetSegment segment(double x1, double y1, double x2, double y2)
{
    return SheetSegment { QPointF(x1, y1), QPointF(x2, y2), SheetSegmentKind::ModelLine };
}

// The segments span (0, 0) to (40, 40): nine rows and nine columns of 5 mm
// cells, the last row holding y = 40 and the last column x = 40.
QList<SheetSegment> fixture()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {
        segment(0, 0, 4, 0), // 0: the first row and column
        segment(20, 8, 20, 16), // 1: one column, rows 1 to 3
        segment(30, 40, 34, 40), // 2: the last row only
        segment(40, 20, 40, 24), // 3: the last column only
        segment(0, 40, 40, 0), // 4: across 81 cells, too long to file
        segment(nan, 0, 1, 1), // 5: no place on the sheet
    };
}

TEST(SegmentGrid, FindsWhatEachBoxMeetsInEveryRowAndColumn)
{
    const SegmentGrid grid(fixture());
    const struct {
        const char* name;
        QRectF box;
        int meeting;
    } rows[] = {
        { "the first row, about a line's start", QRectF(1, -1, 2, 2), 1 },
        { "a line across the box, neither end in it", QRectF(18, 11, 4, 2), 1 },
        { "beside that line", QRectF(21, 11, 2, 2), 0 },
        { "a line filed in three cells counts once", QRectF(19, 6, 2, 12), 1 },
        { "the last row, the line on the box's top edge", QRectF(31, 40, 2, 1), 1 },
        { "the last row, the box reaching down from the row above", QRectF(31, 39, 2, 2), 1 },
        { "the same box given corner to corner backwards", QRectF(33, 41, -2, -2), 1 },
        { "the last column", QRectF(39, 21, 2, 2), 1 },
        // The long line runs y = 40 - x.
        { "the long line", QRectF(9, 29, 2, 2), 1 },
        { "inside the segments' span, meeting none", QRectF(5, 5, 2, 2), 0 },
        { "past the segments' span", QRectF(100, 100, 5, 5), 0 },
        { "the whole sheet", QRectF(-1, -1, 50, 50), 5 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(grid.countMeeting(row.box), row.meeting);
        EXPECT_EQ(grid.anyMeets(row.box), row.meeting > 0);
    }
    // Every segment with a place on the sheet may come into the whole of
    // it, each once.
    EXPECT_EQ(grid.near(QRectF(-1, -1, 50, 50)), std::vector<int>({ 0, 1, 2, 3, 4 }));
}

TEST(SegmentGrid, WithoutSegmentsNothingIsNear)
{
    const SegmentGrid empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.anyMeets(QRectF(0, 0, 10, 10)));
    const SegmentGrid unplaced({ segment(std::numeric_limits<double>::infinity(), 0, 1, 1) });
    EXPECT_EQ(unplaced.countMeeting(QRectF(-10, -10, 20, 20)), 0);
    EXPECT_TRUE(unplaced.near(QRectF(-10, -10, 20, 20)).empty());
}

} // namespace
} // namespace velto
