/*
 * Builds drawing reports and sketch entities with known content for the export tests. One report
 * is laid out by hand and mixes ordinary items with degenerate ones, a second is cut down from it
 * to two curves, and a third arranges given views in a grid with a width and a height dimension
 * each. Views hold their own coordinates, placements tie them to rectangles on the sheet, and
 * dimension line work is given directly in sheet millimetres. Tests pick items by position and
 * count them, so order and number matter.
 */
#include "tests/sheet/SheetReportFixture.h"

#include "drawing/dimensions/LineWorkBuilders.h"

#include "tests/drawing/ProjectedArcs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto::test {

namespace {

ProjectedSegment segment(QPointF a, QPointF b, SegmentVisibility visibility = SegmentVisibility::Visible,
    ProjectedSegmentRole role = ProjectedSegmentRole::Outline)
{
    ProjectedSegment s;
    s.start = a;
    s.end = b;
    s.visibility = visibility;
    s.role = role;
    return s;
}

// Model and projected bounds receive the same rectangle, so the size of the sheet rectangle
// against it sets the scale: 100 x 50 placed on 200 x 100 is drawn at twice its size.
DrawingViewPlacement placement(const QString& id, const QRectF& projected, const QRectF& sheet)
{
    DrawingViewPlacement p;
    p.id = id;
    p.modelBounds = projected;
    p.projectedBounds = projected;
    p.sheetBoundsMm = sheet;
    return p;
}

} // namespace

DrawingReport sampleSheetReport()
{
    DrawingReport report;
    report.success = true;
    SheetLayout& layout = report.layout.sheetLayout;
    report.layout.success = true;
    layout.id = "jis-mechanical";
    layout.displayName = "JIS Mechanical";
    layout.modelUnit = "mm";
    layout.sheetRects = computeSheetRects(DrawingStandard(), PaperSize::A3, SheetOrientation::Landscape);
    layout.scale = { 1, 1 };
    // Both sheet rectangles are as large as the views they hold, which agrees with the 1:1 scale
    // above.
    layout.views = { placement("front", QRectF(0, 0, 100, 50), QRectF(50, 50, 100, 50)),
        placement("aux-1", QRectF(0, 0, 60, 50), QRectF(200, 50, 60, 50)) };
    layout.views[1].foldParentId = "front";

    ProjectedView front;
    front.viewId = "front";
    front.bounds = QRectF(0, 0, 100, 50);
    // The centre line runs from -5 to 55 and so sticks out of the view's bounds by 5 at both ends.
    // The last segment starts and ends at the same point and has no length.
    front.segments = { segment({ 0, 0 }, { 100, 0 }), segment({ 100, 0 }, { 100, 50 }), segment({ 100, 50 }, { 0, 50 }),
        segment({ 0, 50 }, { 0, 0 }),
        segment({ 20, 0 }, { 20, 50 }, SegmentVisibility::Hidden, ProjectedSegmentRole::Sharp),
        segment({ 50, -5 }, { 50, 55 }, SegmentVisibility::Visible, ProjectedSegmentRole::Centerline),
        segment({ 30, 30 }, { 30, 30 }) };
    ProjectedView aux;
    aux.viewId = "aux-1";
    aux.bounds = QRectF(0, 0, 60, 50);
    aux.segments = { segment({ 0, 0 }, { 60, 50 }) };
    // This view gets no placement in the layout, so a lookup by its id finds nothing.
    ProjectedView top;
    top.viewId = "top";
    top.segments = { segment({ 0, 0 }, { 10, 10 }) };
    report.projectedViews = { front, aux, top };

    QList<ProjectedDimension>& dimensions = report.projectedDimensions.dimensions;
    ProjectedDimension linear = projectedDimension("d0", "100");
    linear.lineWork.kind = LineWorkKind::Linear;
    // The points are read in pairs: two extension lines starting at y = 100, the lower edge of the
    // front view on the sheet, and running 2 mm past the dimension line at 108. The fifth point
    // has no partner.
    linear.lineWork.extensionLines = { { 50, 100 }, { 50, 110 }, { 150, 100 }, { 150, 110 }, { 7, 7 } };
    linear.lineWork.lineStart = { 50, 108 };
    linear.lineWork.lineEnd = { 150, 108 };
    linear.lineWork.arrows
        = { { { 50, 108 }, { -1, 0 }, ArrowStyle::OutwardOpen }, { { 150, 108 }, { 1, 0 }, ArrowStyle::OutwardOpen } };
    linear.lineWork.textAnchor = { 100, 106 };
    dimensions.push_back(linear);

    ProjectedDimension vertical = projectedDimension("d1", "50");
    vertical.lineWork.kind = LineWorkKind::Linear;
    vertical.lineWork.lineStart = { 42, 50 };
    vertical.lineWork.lineEnd = { 42, 100 };
    vertical.lineWork.textAnchor = { 40, 75 };
    vertical.lineWork.textAngleDeg = 90.0;
    dimensions.push_back(vertical);

    // Neither an anchor nor a text point is set here, so the text has no position. The next
    // dimension differs by a text point just 0.001 from the origin.
    ProjectedDimension atOrigin = projectedDimension("d2", "never");
    dimensions.push_back(atOrigin);
    ProjectedDimension nearOrigin = projectedDimension("d3", "R5");
    nearOrigin.textPoint = { 0, 0.001 };
    dimensions.push_back(nearOrigin);

    // The copy has complete line work, so its status alone sets it apart from a drawable
    // dimension. Its own text lets a test search for it without finding "100".
    ProjectedDimension hidden = linear;
    hidden.sourceDimensionId = "d4";
    hidden.text = "hidden";
    hidden.status = ProjectedDimensionStatus::Hidden;
    dimensions.push_back(hidden);

    ProjectedDimension progressive = projectedDimension("d5", QString::fromUtf8(kSampleToleranceText));
    progressive.lineWork.kind = LineWorkKind::Progressive;
    progressive.lineWork.lineStart = { 50, 120 };
    progressive.lineWork.lineEnd = { 120, 120 };
    progressive.lineWork.circles = { { { 50, 120 }, 1.5 } };
    progressive.lineWork.textAnchor = { 120, 125 };
    dimensions.push_back(progressive);
    // The counts are written by hand and must follow the list: six dimensions, of which five are
    // Projected and d4 is Hidden.
    report.projectedDimensions.projectedCount = 5;
    report.projectedDimensions.omittedCount = 1;
    return report;
}

DrawingReport circleSheetReport()
{
    DrawingReport report = sampleSheetReport();
    // Assigning an empty value clears the dimensions together with their two counts.
    report.projectedDimensions = {};
    SheetLayout& layout = report.layout.sheetLayout;
    // The front view comes first both here and in the projected views, so cutting each list to one
    // entry keeps the matching pair.
    layout.views.resize(1);
    // The view is 100 x 50, so this rectangle doubles it: the radii 20 and 10 become 40 and 20 mm
    // on paper.
    layout.views[0].sheetBoundsMm = QRectF(50, 50, 200, 100);
    report.projectedViews.resize(1);
    ProjectedView& front = report.projectedViews[0];
    const double pi = std::numbers::pi;
    front.curves
        = { projectedArc({ 50, 25 }, 20, 0.0, 2.0 * pi), projectedArc({ 20, 25 }, 10, 0.3, 100.0 * pi / 180.0) };
    // One piece of each names it; the sheet draws the curve in its place.
    ProjectedSegment circlePiece = segment({ 70, 25 }, { 50, 45 });
    // The number is an index into the curves above, so the order of that list must not change on
    // its own. The piece ends lie on their curves: (70, 25) and (50, 45) are both 20 from (50,
    // 25).
    circlePiece.curve = 0;
    ProjectedSegment arcPiece = segment({ 20 + 10 * std::cos(0.3), 25 + 10 * std::sin(0.3) }, { 20, 35 });
    arcPiece.curve = 1;
    front.segments = { circlePiece, arcPiece };
    return report;
}

std::vector<SketchEntity> sampleFrameEntities()
{
    SketchEntity line;
    line.id = "f-line";
    line.a = { 10, 20 };
    line.b = { 30, 20 };
    line.source = "frame-template";
    // The circle and the text start as copies of the line, which gives them the same source;
    // fields that are not set again, such as the end point, are carried over too.
    SketchEntity circle = line;
    circle.id = "f-circle";
    circle.kind = static_cast<int>(SketchEntityKind::Circle);
    circle.a = { 380, 40 };
    circle.radius = 8;
    SketchEntity text = line;
    text.id = "f-text";
    text.kind = static_cast<int>(SketchEntityKind::Text);
    text.a = { 25, 280 };
    text.text = "COMPANY";
    text.textProps.heightMm = 5;
    return { line, circle, text };
}

std::vector<SketchEntity> sampleSketchEntities()
{
    SketchEntity note;
    note.id = "s-note";
    note.kind = static_cast<int>(SketchEntityKind::Note);
    note.a = { 160, 140 };
    note.b = { 180, 130 };
    note.text = "DEBURR";
    note.textProps.heightMm = 0;
    // The line is 5e-8 long, below the 1e-7 that counts as drawable elsewhere in these tests, and
    // the dot's radius lies exactly on that value. The blank entity is a text with no characters.
    SketchEntity tiny;
    tiny.id = "s-tiny";
    tiny.a = { 1, 1 };
    tiny.b = { 1, 1 + 5e-8 };
    SketchEntity dot = tiny;
    dot.id = "s-dot";
    dot.kind = static_cast<int>(SketchEntityKind::Circle);
    dot.radius = 1e-7;
    SketchEntity blank = tiny;
    blank.id = "s-blank";
    blank.kind = static_cast<int>(SketchEntityKind::Text);
    return { note, tiny, dot, blank };
}

} // namespace velto::test

namespace velto::test {

// The dimension is tied to the front view and has no line work or text position, so the caller
// must add these if it is to be drawn.
ProjectedDimension projectedDimension(const QString& id, const QString& text)
{
    ProjectedDimension d;
    d.sourceDimensionId = id;
    d.viewId = "front";
    d.type = "point_distance";
    d.text = text;
    d.status = ProjectedDimensionStatus::Projected;
    return d;
}

DrawingReport sheetReportFromViews(const QList<ProjectedView>& views)
{
    DrawingReport report;
    report.success = true;
    report.layout.success = true;
    SheetLayout& layout = report.layout.sheetLayout;
    layout.id = "jis-mechanical";
    layout.displayName = "JIS Mechanical";
    layout.sheetRects = computeSheetRects(DrawingStandard(), PaperSize::A3, SheetOrientation::Landscape);
    const QRectF usable = layout.sheetRects.usableViewRect;
    const double cellWidth = usable.width() / 2.0;
    const double cellHeight = usable.height() / 2.0;
    for (int i = 0; i < views.size(); ++i) {
        const ProjectedView& view = views[i];
        // A flat view would divide by zero in the scale below. It is left out of the placements,
        // the views and the dimensions alike, so the three stay in step.
        if (view.bounds.width() <= 0.0 || view.bounds.height() <= 0.0)
            continue;
        // The smaller ratio fits both directions without distortion. In a cell of 200 x 120 a view
        // of 340 x 90 gets min(170 / 340, 90 / 90) = 0.5 and covers 170 x 45 mm.
        const double scale
            = std::min((cellWidth - 30.0) / view.bounds.width(), (cellHeight - 30.0) / view.bounds.height());
        // Cells fill row by row, two to a row, with a margin of 15 mm: view 3 goes to the second
        // column of the second row. A fifth view would start below the usable area.
        const QPointF cell(usable.left() + (i % 2) * cellWidth + 15.0, usable.top() + (i / 2) * cellHeight + 15.0);
        DrawingViewPlacement placement;
        placement.id = view.viewId;
        placement.modelBounds = view.bounds;
        placement.projectedBounds = view.bounds;
        placement.sheetBoundsMm = QRectF(cell, QSizeF(view.bounds.width() * scale, view.bounds.height() * scale));
        layout.views.push_back(placement);
        report.projectedViews.push_back(view);

        const QRectF r = placement.sheetBoundsMm;
        ProjectedDimension width;
        width.sourceDimensionId = view.viewId + "-width";
        width.viewId = view.viewId;
        width.type = "point_distance";
        // The text gives the size in the view's own units, while the line work is built from the
        // scaled rectangle on the sheet.
        width.text = QString::number(view.bounds.width(), 'f', 1);
        width.status = ProjectedDimensionStatus::Projected;
        // The dimension line lies 8 mm below the view, and the one for the height 8 mm to its
        // left, both within the 15 mm margin of the cell.
        width.lineWork = buildLinearLineWork(r.bottomLeft(), r.bottomRight(), r.bottomLeft() + QPointF(0, 8),
            QPointF(1, 0), width.text, LinearTextSide::Automatic);
        ProjectedDimension height = width;
        height.sourceDimensionId = view.viewId + "-height";
        height.text = QString::number(view.bounds.height(), 'f', 1);
        height.lineWork = buildLinearLineWork(r.topLeft(), r.bottomLeft(), r.topLeft() - QPointF(8, 0), QPointF(0, 1),
            height.text, LinearTextSide::Automatic);
        report.projectedDimensions.dimensions << width << height;
    }
    return report;
}

} // namespace velto::test
