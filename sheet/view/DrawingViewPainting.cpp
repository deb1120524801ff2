// The screen's own rendering of the sheet: its colours, pens, paper shadow
// and badge differ from the PDF export on purpose (the page sits on a grey
// desk and pens never go below one pixel, whatever the zoom). Its texts do
// not: they are the PDF's, laid out as the PDF lays them out and scaled to
// the zoom, so that the page shows how much room a text takes on paper.
#include "sheet/export/SheetExportCommon.h"
#include "sheet/export/SheetTextPainting.h"
#include "sheet/view/DrawingViewWidget.h"

#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/layout/ProgressiveLabels.h"
#include "drawing/sheet/ViewLetters.h"
#include "drawing/sheet/ViewPlacementMapping.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace velto {

namespace {

const QColor kBackground(226, 231, 238);
const QColor kNoDrawingText(95, 105, 118);
const QColor kPaperShadow(170, 180, 194, 80);
const QColor kPaper(252, 253, 252);
const QColor kPaperEdge(28, 32, 36);
const QColor kBorder(38, 42, 48);
const QColor kViewArea(168, 174, 184);
const QColor kViewFrame(205, 210, 218);
const QColor kDraggedViewFrame(70, 130, 210);
const QColor kVisibleEdge(18, 21, 25);
const QColor kHiddenEdge(116, 122, 132);
const QColor kCenterLine(150, 58, 58);
const QColor kViewArrow(60, 66, 74);
const QColor kViewLetter(40, 45, 52);
const QColor kDimension(28, 33, 40);
const QColor kSelectedDimension(36, 105, 214);
const QColor kArrowhead(28, 33, 40);
const QColor kTitleBlock(30, 34, 40);
const QColor kSelectedEntity(20, 120, 255);
// The two preview colours and the crosshair are translucent, so the sheet stays readable beneath
// the shape being drawn.
const QColor kLinePreview(20, 23, 28, 85);
const QColor kCirclePreview(60, 70, 90, 120);
const QColor kSnapMarker(255, 120, 40, 180);
const QColor kCrosshair(40, 50, 65, 100);
const QColor kBadge(31, 36, 44, 218);
const QColor kBadgeText(245, 247, 250);
const QColor kSelectedField(235, 140, 0);
const QColor kOtherField(170, 185, 200);

// Pixels on screen whatever the zoom.
constexpr double kGripRadius = 4.0;

// The comparison is false for NaN too, so NaN gives the fallback just as zero and negative values
// do.
double positiveOr(double value, double fallback)
{
    return value > 0.0 ? value : fallback;
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

QPen screenPen(const QColor& color, double width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(QBrush(color), width, style, Qt::SquareCap, Qt::MiterJoin);
    // A cosmetic pen keeps its width in pixels under any painter transform. Callers therefore
    // multiply a line weight in mm by m_zoom themselves.
    pen.setCosmetic(true);
    return pen;
}

// Takes widget pixels and uses whatever pen and brush the caller has set.
void drawGrip(QPainter& painter, const QPointF& center)
{
    painter.drawEllipse(center, kGripRadius, kGripRadius);
}

} // namespace

// The order of the calls is the stacking order: paper, frame, views, dimensions, title block,
// sketch, badge and, outside the normal mode, the field overlay. Moving a call changes what covers
// what.
void DrawingViewWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(rect(), kBackground);
    // Returning here leaves m_fitPending set, so the fit waits for the first paint that has a
    // drawing.
    if (!m_hasDrawing) {
        QFont font = painter.font();
        font.setPointSize(12);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(kNoDrawingText);
        painter.drawText(rect(), Qt::AlignCenter, tr("No 2D drawing"));
        return;
    }
    // Done before the first sheet content is placed, so that paper, lines and texts of one repaint
    // share the same zoom and pan.
    if (m_fitPending)
        fitToSheet();
    paintPaper(painter);
    // The frame is drawn by the same code as the user's sketch but with selection marks off, so a
    // frame entity never looks selected.
    if (m_frameVisible)
        paintSketchEntities(painter, m_frameEntities, false);
    paintViews(painter);
    paintDimensions(painter);
    if (drawsStandardTitleBlock(m_titleBlock))
        paintTitleBlock(painter);
    if (drawsTemplateFields(m_titleBlock))
        paintTemplateFields(painter);
    paintSketchLayer(painter);
    paintStatusBadge(painter);
    if (m_mode != NormalMode && m_titleBlock.templateActive)
        paintTemplateFieldOverlay(painter);
}

void DrawingViewWidget::paintPaper(QPainter& painter)
{
    const DrawingSheetRects& rects = m_report.layout.sheetLayout.sheetRects;
    const QRectF paper = toWidget(rects.sheet.paperRect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPaperShadow);
    // The shift is applied after toWidget, so the shadow stays 8 pixels right and 10 down at any
    // zoom. It is drawn first and the paper covers the rest of it.
    painter.drawRect(paper.translated(8.0, 10.0));
    painter.setBrush(kPaper);
    painter.setPen(screenPen(kPaperEdge, 1.2));
    painter.drawRect(paper);
    // The border and the view area are outlines; without this they would be filled with the paper
    // colour.
    painter.setBrush(Qt::NoBrush);
    if (m_titleBlock.showBorder) {
        painter.setPen(screenPen(kBorder, 1.0));
        painter.drawRect(toWidget(rects.innerRect));
    }
    if (m_titleBlock.showViewArea) {
        painter.setPen(screenPen(kViewArea, 1.0, Qt::DashLine));
        painter.drawRect(toWidget(rects.usableViewRect));
    }
}

// Draws each placed view with its dashed bounds, then the arrows and letters of the auxiliary
// views, which therefore lie on top of the view lines.
void DrawingViewWidget::paintViews(QPainter& painter)
{
    // m_zoom is pixels per mm: a 0.5 mm line at zoom 8 is 4 pixels wide, while a 0.25 mm line at
    // zoom 2 would be 0.5 and is raised to 1.
    const double visibleWidth = std::max(m_zoom * m_report.visibleLineWeightMm, 1.0);
    const double hiddenWidth = std::max(m_zoom * m_report.hiddenLineWeightMm, 1.0);
    const QPen visiblePen = screenPen(kVisibleEdge, visibleWidth);
    const QPen hiddenPen = screenPen(kHiddenEdge, hiddenWidth, Qt::DashLine);
    QPen centerPen = screenPen(kCenterLine, hiddenWidth, Qt::CustomDashLine);
    // Dash lengths count in pen widths, so the pattern grows with the line: one period is 14 + 3 +
    // 2 + 3 = 22 widths, which is 22 pixels for a pen of 1 and 44 for a pen of 2.
    centerPen.setDashPattern({ 14, 3, 2, 3 });

    painter.setBrush(Qt::NoBrush);
    for (const ProjectedView& view : m_report.projectedViews) {
        const DrawingViewPlacement* placement = findViewPlacement(m_report, view.viewId);
        if (!placement)
            continue;
        // During a drag the report keeps the old placement; the view is shown displaced by adding
        // the delta, in sheet mm, to its points before they are mapped to the widget.
        const bool moved = m_viewMoveActive && view.viewId == m_movedViewId;
        const QPointF offset = moved ? m_viewMoveDelta : QPointF();
        painter.setPen(screenPen(moved ? kDraggedViewFrame : kViewFrame, 1.0, Qt::DashLine));
        painter.drawRect(toWidget(placement->sheetBoundsMm.translated(offset)));
        // A circle, arc or ellipse of the view is drawn whole, as the
        // exports draw it, in place of its pieces.
        const auto penFor = [&](SheetLineInk ink) -> const QPen& {
            // An ink that is neither centre line nor hidden gets the visible pen. The pens are
            // returned by reference and outlive the callbacks that use them.
            return ink == SheetLineInk::Centerline ? centerPen : ink == SheetLineInk::Hidden ? hiddenPen : visiblePen;
        };
        const auto onScreen = [&](const QPointF& p) { return toWidget(p + offset); };
        forEachViewInk(
            view, *placement,
            [&](const QPointF& start, const QPointF& end, SheetLineInk ink) {
                painter.setPen(penFor(ink));
                painter.drawLine(onScreen(start), onScreen(end));
            },
            [&](const SheetArc& arc) {
                QPainterPath path;
                // A circle is passed as two perpendicular axes of equal length, so that arcs and
                // ellipses share one path builder. The builder maps the points through onScreen,
                // which includes the drag offset.
                appendConicToPath(path, arc.centre, QPointF(arc.radius, 0.0), QPointF(0.0, arc.radius), arc.startAngle,
                    arc.sweep, onScreen);
                painter.setPen(penFor(arc.ink));
                painter.drawPath(path);
            },
            [&](const SheetEllipse& ellipse) {
                QPainterPath path;
                appendConicToPath(
                    path, ellipse.centre, ellipse.axisU, ellipse.axisV, ellipse.start, ellipse.sweep, onScreen);
                painter.setPen(penFor(ellipse.ink));
                painter.drawPath(path);
            });
    }

    // With the fallback size of 1.75 mm the head is 2.45 mm long. Each barb ends 2.45 * tan 15°,
    // about 0.66 mm, beside the shaft, which opens the head by 30° in total.
    const double arrowLength = 1.4 * positiveOr(m_report.arrowSizeMm, 1.75);
    const double tan15 = std::tan(15.0 * std::numbers::pi / 180.0);
    const QFont letterFont = sheetTextFont(m_report, kViewLetterHeightMm, QFont::Bold);
    // The letters go where the exports put them: beside the arrow and over
    // the view, each on a spot clear of the dimensions.
    for (const AuxiliaryViewMarks& mark : auxiliaryViewMarks(m_report, positiveOr(m_report.textHeightMm, 3.5))) {
        painter.setPen(screenPen(kViewArrow, visibleWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(toWidget(mark.arrowTail), toWidget(mark.arrowTip));
        const QPointF along = mark.arrowTip - mark.arrowTail;
        const double length = std::hypot(along.x(), along.y());
        // Tail and tip at the same place give no direction and would divide by zero; such a mark
        // gets no head but still gets its letters.
        if (length > 1e-9) {
            const QPointF u = along / length;
            // The unit normal to the shaft: u = (1, 0) gives n = (0, 1), and the barbs end at
            // equal distances on either side of the base.
            const QPointF n(-u.y(), u.x());
            const QPointF base = mark.arrowTip - arrowLength * u;
            painter.drawLine(toWidget(mark.arrowTip), toWidget(base + arrowLength * tan15 * n));
            painter.drawLine(toWidget(mark.arrowTip), toWidget(base - arrowLength * tan15 * n));
        }
        if (mark.letter.isEmpty())
            continue;
        // Opened after the arrow is drawn, because the arrow's points are already widget pixels
        // while the letter centres are in sheet mm. It ends with the iteration, so the next arrow
        // is drawn in pixels again.
        const ScopedSheetTextUnits text(painter, m_zoom, m_pan);
        painter.setFont(letterFont);
        painter.setPen(kViewLetter);
        for (const QPointF& centre : { mark.arrowLetterCentre, mark.viewLetterCentre })
            paintViewLetter(painter, centre, mark.letter);
    }
}

// Draws the line work of each projected dimension in widget pixels, then its value in text units.
// A dimension without line work can still show its value alone.
void DrawingViewWidget::paintDimensions(QPainter& painter)
{
    const SheetValueFonts fonts = sheetValueFonts(m_report);
    const double lineWidth = std::max(m_zoom * m_report.dimensionLineWeightMm, 1.0);
    const QList<ProjectedDimension>& dimensions = m_report.projectedDimensions.dimensions;
    // Worked out over the whole list and read by the same index below, so entries must not be
    // filtered out of `dimensions` before the loop.
    const QList<bool> shownBefore = progressiveValuesShownBefore(dimensions);
    for (qsizetype i = 0; i < dimensions.size(); ++i) {
        const ProjectedDimension& dimension = dimensions[i];
        if (!dimension.isProjected())
            continue;
        const bool selected = dimension.sourceDimensionId == m_selectedDimensionId;
        const QColor color = selected ? kSelectedDimension : kDimension;
        QPointF d;
        // The two drags add up: a selected dimension being dragged while its view moves is shifted
        // by both deltas.
        if (m_dimensionDragActive && selected)
            d = m_dimensionDragDelta;
        if (m_viewMoveActive && dimension.viewId == m_movedViewId)
            d += m_viewMoveDelta;

        const DimensionLineWork& work = dimension.lineWork;
        QPointF textAt;
        double angle = 0.0;
        if (work.kind != LineWorkKind::None) {
            painter.setPen(screenPen(color, lineWidth));
            painter.setBrush(Qt::NoBrush);
            // Extension lines are stored as pairs of end points: four points make two lines, and
            // the unpaired last one of five is ignored. This i hides the outer one, which counts
            // dimensions.
            for (qsizetype i = 0; i + 1 < work.extensionLines.size(); i += 2)
                painter.drawLine(toWidget(work.extensionLines[i] + d), toWidget(work.extensionLines[i + 1] + d));
            painter.drawLine(toWidget(work.lineStart + d), toWidget(work.lineEnd + d));
            for (const DimensionCircle& circle : work.circles) {
                // QPainter takes the radius in pixels, so it is scaled by the zoom on its own; a
                // negative radius becomes 0.
                const double radius = std::max(m_zoom * circle.radius, 0.0);
                painter.drawEllipse(toWidget(circle.center + d), radius, radius);
            }
            // Comes after the lines because paintArrowhead sets its own pen. It takes sheet mm,
            // hence the tip is not mapped here.
            for (const DimensionArrow& arrow : work.arrows)
                paintArrowhead(painter, arrow.tip + d, arrow.direction);
            textAt = work.textAnchor;
            angle = work.textAngleDeg;
        } else {
            // A text point at the origin counts as not set. Without line work there is nothing
            // else to draw, so the dimension is left out; otherwise its text stands level, at
            // angle 0.
            if (dimension.textPoint == QPointF(0.0, 0.0))
                continue;
            textAt = dimension.textPoint;
        }
        // A value that stacked groups share stands once, unless this member
        // is being dragged away from the others.
        if (shownBefore[i] && d.isNull())
            continue;
        // From here on coordinates are sheet mm: the text point goes in with the drag added but
        // without toWidget.
        const ScopedSheetTextUnits text(painter, m_zoom, m_pan);
        paintSheetValue(painter, fonts, dimension, textAt + d, angle, color);
    }
}

// Takes tip and direction in sheet mm and leaves the painter with its own pen and no brush, so
// callers must set theirs again before further lines.
void DrawingViewWidget::paintArrowhead(QPainter& painter, const QPointF& tip, const QPointF& direction)
{
    // A direction of no length cannot orient the head, as with a note whose two points coincide.
    if (std::hypot(direction.x(), direction.y()) < 1e-9)
        return;
    const std::array<QPointF, 3> corners = arrowheadTriangle(tip, direction, positiveOr(m_report.arrowSizeMm, 1.75));
    painter.setPen(screenPen(kArrowhead, std::max(m_zoom * m_report.dimensionLineWeightMm, 1.0)));
    painter.setBrush(Qt::NoBrush);
    // Two strokes from the first corner make an open head; the side between the other two corners
    // is not drawn.
    painter.drawLine(toWidget(corners[0]), toWidget(corners[1]));
    painter.drawLine(toWidget(corners[0]), toWidget(corners[2]));
}

void DrawingViewWidget::paintTitleBlock(QPainter& painter)
{
    const SheetLayout& layout = m_report.layout.sheetLayout;
    const QRectF r = toWidget(layout.sheetRects.titleBlockRect);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(screenPen(kTitleBlock, 1.0));
    painter.drawRect(r);
    // Three lines divide the block into four equal rows: a height of 40 pixels puts them 10, 20
    // and 30 below the top. The captions' column takes 34% of the width, 68 of 200 pixels.
    const double q = r.height() / 4.0;
    for (int j = 1; j <= 3; ++j)
        painter.drawLine(QPointF(r.left(), r.top() + j * q), QPointF(r.right(), r.top() + j * q));
    const double column = r.left() + 0.34 * r.width();
    painter.drawLine(QPointF(column, r.top()), QPointF(column, r.bottom()));

    QStringList labels;
    QStringList values;
    standardTitleBlockRows(layout, labels, values);
    const ScopedSheetTextUnits text(painter, m_zoom, m_pan);
    painter.setFont(sheetTextFont(m_report, kTitleBlockTextHeightMm, QFont::Normal));
    painter.setPen(kTitleBlock);
    // The captions are translated here for the screen, so of what standardTitleBlockRows fills in
    // only the values are passed on. The four captions must stay in the order of the rows.
    paintStandardTitleBlockTexts(painter, layout, { tr("STANDARD"), tr("SCALE"), tr("SHEET"), tr("UNIT") }, values);
}

void DrawingViewWidget::paintTemplateFields(QPainter& painter)
{
    for (const TitleBlockField& field : m_titleBlock.titleTemplate.fields) {
        // The box is in sheet mm and serves twice: mapped by toWidget for the outline, and
        // unmapped for the text inside the text units.
        const QRectF box = templateFieldRect(field);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(screenPen(kTitleBlock, 1.0));
        painter.drawRect(toWidget(box));
        QString text = titleBlockValue(m_titleBlock.values, field.id);
        // An empty value counts as missing, so a field that was cleared shows its default again.
        if (text.isEmpty())
            text = field.defaultValue;
        // Lives for one field, so that the next outline is drawn in widget pixels again.
        const ScopedSheetTextUnits units(painter, m_zoom, m_pan);
        painter.setPen(kTitleBlock);
        paintTemplateFieldText(painter, m_report, field, box, text);
    }
}

// Serves both the frame and the user's sketch. Each entity is drawn first and its selection marks
// after it, so the translucent marks lie on top; an entity later in the list covers earlier ones.
void DrawingViewWidget::paintSketchEntities(
    QPainter& painter, const std::vector<SketchEntity>& entities, bool markSelection)
{
    const double base = positiveOr(m_report.visibleLineWeightMm, 0.25);
    // A text as the PDF draws it, its base line starting at `startMm`.
    const auto paintText = [&](const QFont& font, const QPointF& startMm, const QString& text, const QColor& color) {
        // Ends when the lambda returns, which lets the callers go on in widget pixels, for
        // instance with markText.
        const ScopedSheetTextUnits units(painter, m_zoom, m_pan);
        painter.setFont(font);
        painter.setPen(color);
        paintSheetText(painter, startMm, text);
    };
    // The box marking a selected text whose base line starts at `startMm`.
    const auto markText = [&](const QFont& font, const QPointF& startMm, const QString& text) {
        const QFontMetricsF metrics(font);
        // The metrics are in text units, the box is in pixels. At zoom 4 a text of 10 *
        // kSheetTextUnitsPerMm units is 10 mm wide and gives 40 pixels.
        const double toPixels = m_zoom / kSheetTextUnitsPerMm;
        const QPointF start = toWidget(startMm);
        painter.setPen(screenPen(withAlpha(kSelectedEntity, 160), 1.0, Qt::DashLine));
        painter.setBrush(withAlpha(kSelectedEntity, 40));
        // The start lies on the base line, so the top is one ascent higher. A margin of 2 pixels
        // on each side adds 4 to the width and height.
        painter.drawRect(QRectF(start.x() - 2.0, start.y() - metrics.ascent() * toPixels - 2.0,
            metrics.horizontalAdvance(text) * toPixels + 4.0, metrics.height() * toPixels + 4.0));
    };
    // Expects widget pixels, unlike the two text helpers above, which take sheet mm.
    const auto markGrips = [&](std::initializer_list<QPointF> points) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(kSelectedEntity, 140));
        for (const QPointF& point : points)
            drawGrip(painter, point);
    };

    for (const SketchEntity& entity : entities) {
        // The test for an empty id keeps entities without an id from looking selected when nothing
        // is.
        const bool selected = markSelection && !m_selectedEntityId.isEmpty() && entity.id == m_selectedEntityId;
        switch (static_cast<SketchEntityKind>(entity.kind)) {
        case SketchEntityKind::Line:
        case SketchEntityKind::Circle: {
            const SketchLinePen style = sketchLinePen(entity.lineStyle);
            QPen pen = screenPen(selected ? kSelectedEntity : entity.color,
                std::max(style.widthFactor * base * m_zoom, 1.0), style.penStyle);
            // Setting a pattern turns the pen into a custom dash line, so it is done just for
            // styles that bring one; the others keep their pen style.
            if (!style.dashPattern.isEmpty())
                pen.setDashPattern(style.dashPattern);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            const QPointF a = toWidget(entity.a);
            if (entity.kind == static_cast<int>(SketchEntityKind::Line)) {
                const QPointF b = toWidget(entity.b);
                painter.drawLine(a, b);
                if (selected)
                    markGrips({ a, b });
            } else {
                const double radius = entity.radius * m_zoom;
                painter.drawEllipse(a, radius, radius);
                // The second grip sits at the rightmost point of the circle: centre (100, 50) and
                // a radius of 20 pixels put it at (120, 50).
                if (selected)
                    markGrips({ a, a + QPointF(radius, 0.0) });
            }
            break;
        }
        case SketchEntityKind::Text: {
            const QFont font = sheetEntityTextFont(m_report, entity.textProps);
            paintText(font, entity.a, entity.text, selected ? kSelectedEntity : entity.textProps.color);
            if (selected)
                markText(font, entity.a, entity.text);
            break;
        }
        case SketchEntityKind::Note: {
            const QFont font = sheetEntityTextFont(m_report, entity.textProps);
            const QColor color = selected ? kSelectedEntity : entity.textProps.color;
            // The leader's pen has to be set for each note, since the arrowhead and the text of
            // the note before have changed it.
            painter.setPen(screenPen(color, std::max(base * m_zoom, 1.0)));
            painter.setBrush(Qt::NoBrush);
            painter.drawLine(toWidget(entity.a), toWidget(entity.b));
            // The head points at a, the point the note is about: its barbs
            // lie along the leader, on the side of the text.
            paintArrowhead(painter, entity.a, entity.a - entity.b);
            // The text stands where the exports put it: its base line
            // starts at the leader's end.
            paintText(font, entity.b, entity.text, color);
            if (selected) {
                markGrips({ toWidget(entity.a) });
                markText(font, entity.b, entity.text);
            }
            break;
        }
        // The kind is stored as an int, so a value without a case here is possible; such an entity
        // is passed over.
        default:
            break;
        }
    }
}

void DrawingViewWidget::paintSketchLayer(QPainter& painter)
{
    paintSketchEntities(painter, m_sketch, true);
    // The finished sketch above is drawn whatever the tool; what follows is feedback at the
    // cursor. A cursor at exactly (0, 0) counts as no position.
    if (m_tool == PanTool || !m_hasDrawing || m_cursorPoint == QPointF(0.0, 0.0))
        return;
    const double base = positiveOr(m_report.visibleLineWeightMm, 0.25);
    // The preview uses the snapped point, while the crosshair below stays at the actual cursor, so
    // the two separate when a snap takes hold.
    const QPointF s = snapped(m_cursorPoint);
    if (m_tool == LineTool && m_rubberBandActive) {
        painter.setPen(screenPen(kLinePreview, std::max(base * m_zoom, 1.0)));
        painter.drawLine(toWidget(m_rubberBandStart), toWidget(s));
    } else if (m_tool == CircleTool && m_rubberBandActive) {
        const QPointF toCursor = s - m_rubberBandStart;
        // The distance is taken in sheet mm and then scaled: from (10, 10) to (13, 14) it is 5 mm,
        // which is 20 pixels at zoom 4.
        const double radius = std::hypot(toCursor.x(), toCursor.y()) * m_zoom;
        painter.setPen(screenPen(kCirclePreview, std::max(base * m_zoom, 1.0)));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(toWidget(m_rubberBandStart), radius, radius);
    }
    // The marker appears just when snapping moved the point; the tolerance absorbs rounding.
    if (std::abs(s.x() - m_cursorPoint.x()) > 1e-9 || std::abs(s.y() - m_cursorPoint.y()) > 1e-9) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kSnapMarker);
        drawGrip(painter, toWidget(s));
    }
    const QPointF c = toWidget(m_cursorPoint);
    painter.setPen(screenPen(kCrosshair, 1.0, Qt::DashLine));
    // The arms are added after mapping, so they reach 8 pixels each way at any zoom.
    painter.drawLine(c - QPointF(8.0, 0.0), c + QPointF(8.0, 0.0));
    painter.drawLine(c - QPointF(0.0, 8.0), c + QPointF(0.0, 8.0));
}

// Placed in widget pixels without toWidget, so the badge keeps its corner and size while the sheet
// is panned or zoomed.
void DrawingViewWidget::paintStatusBadge(QPainter& painter)
{
    QFont font = painter.font();
    font.setPointSize(9);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    const QString text = statusText();
    const QFontMetrics metrics(font);
    // Measured with the font that draws the text. The padding is 12 pixels left and right and 7
    // above and below: a text of 100 x 14 gives a badge of 124 x 28.
    const QRectF badge(12.0, 12.0, metrics.horizontalAdvance(text) + 24.0, metrics.height() + 14.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBadge);
    painter.drawRoundedRect(badge, 6.0, 6.0);
    painter.setPen(kBadgeText);
    painter.drawText(badge, Qt::AlignCenter, text);
}

void DrawingViewWidget::paintTemplateFieldOverlay(QPainter& painter)
{
    const std::vector<TitleBlockField>& fields = m_titleBlock.titleTemplate.fields;
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        const QRectF r = toWidget(templateFieldRect(fields[i]));
        // m_selectedField is an index into the template's fields; a negative or too large value
        // matches none, and each field then gets the thin dashed outline.
        if (i == m_selectedField) {
            painter.setPen(screenPen(kSelectedField, 2.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            // The 4 pixel square lies inside the box with its far corner on the box's bottom right
            // corner, and keeps its size at any zoom.
            painter.fillRect(QRectF(r.bottomRight() - QPointF(4.0, 4.0), QSizeF(4.0, 4.0)), kSelectedField);
        } else {
            painter.setPen(screenPen(kOtherField, 1.0, Qt::DashLine));
            painter.drawRect(r);
        }
    }
}

} // namespace velto
