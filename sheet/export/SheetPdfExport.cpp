/*
 * Draws a drawing report as one PDF page in memory and then hands the bytes to the file writer.
 * Sheet positions stay in millimetres until they are multiplied by e, the page units per
 * millimetre, while the text helpers take millimetres and convert them themselves. Layers are
 * painted from back to front: border, frame entities, views, dimensions, title block, sketch
 * entities. The painting functions share one painter and leave their pen, brush and font behind,
 * so each sets what it depends on before drawing.
 */
#include "sheet/export/SheetPdfExport.h"

#include "core/ExportFileWrite.h"
#include "core/GeometryTolerances.h"
#include "drawing/layout/ProgressiveLabels.h"
#include "drawing/sheet/ViewLetters.h"
#include "drawing/sheet/ViewPlacementMapping.h"
#include "sheet/export/SheetExportCommon.h"
#include "sheet/export/SheetTextPainting.h"

#include <QBuffer>
#include <QFileInfo>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <cmath>
#include <tuple>

namespace velto {

namespace {

// Half the opening angle of an arrow head: each wing ends 0.268 times the head's length away from
// the shaft.
const double kTan15 = std::tan(15.0 * 3.14159265358979323846 / 180.0);

const QColor kEdge(0, 0, 0);
const QColor kVisibleInk(18, 21, 25);
const QColor kHiddenInk(110, 116, 126);
const QColor kCenterInk(150, 58, 58);
const QColor kArrowInk(60, 66, 74);
const QColor kLetterInk(40, 45, 52);
const QColor kDimensionInk(28, 33, 40);
const QColor kTitleInk(30, 34, 40);

// NaN fails the comparison too and gives the fallback.
double positiveOr(double value, double fallback)
{
    return value > 0.0 ? value : fallback;
}

// Widths are in page units and held at 1 or more, since Qt treats a width of 0 as a cosmetic pen
// that ignores the scale.
QPen pen(const QColor& color, double width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen p(color, std::max(width, 1.0), style, Qt::SquareCap, Qt::MiterJoin);
    return p;
}

QPen sketchEntityPen(double e, const SketchEntity& entity, double lineWeightMm)
{
    const SketchLinePen style = sketchLinePen(entity.lineStyle);
    // Two lower limits apply: 0.05 mm for the scaled line weight, then one page unit. A factor of
    // 0.1 on a 0.25 mm weight would give 0.025 mm and is raised to 0.05 mm.
    QPen p(QBrush(entity.color), std::max(std::max(style.widthFactor * lineWeightMm, 0.05) * e, 1.0), style.penStyle,
        Qt::SquareCap, Qt::MiterJoin);
    // Setting a pattern switches the pen to a custom dash style, so it is done only when the line
    // style brings a pattern; otherwise the pen style chosen above stays.
    if (!style.dashPattern.isEmpty())
        p.setDashPattern(style.dashPattern);
    return p;
}

// Tip, direction and size are in sheet millimetres, and the direction may have any length. For a
// tip at (0, 0), direction (1, 0) and size 1.75 the wings end at (-1.75, 0.469) and (-1.75,
// -0.469).
void drawOpenArrow(QPainter& painter, double e, const QPointF& tip, const QPointF& direction, double size)
{
    const double length = std::hypot(direction.x(), direction.y());
    // Without a usable direction, NaN included, dividing by the length would spoil the
    // coordinates, so both strokes shrink to the tip itself.
    if (!(length >= 1e-9)) {
        painter.drawLine(tip * e, tip * e);
        painter.drawLine(tip * e, tip * e);
        return;
    }
    const QPointF u = direction / length;
    const QPointF n(-u.y(), u.x());
    const QPointF base = tip - size * u;
    const double w = size * kTan15;
    painter.drawLine(tip * e, (base + w * n) * e);
    painter.drawLine(tip * e, (base - w * n) * e);
}

// Used for the frame template and again for the sketch. Entities are painted in list order, so
// later ones cover earlier ones, and a kind without a case here is passed over.
void paintSheetEntities(
    QPainter& painter, double e, const std::vector<SketchEntity>* entities, const DrawingReport& report)
{
    if (!entities)
        return;
    const double w = positiveOr(report.visibleLineWeightMm, 0.25);
    for (const SketchEntity& entity : *entities) {
        switch (static_cast<SketchEntityKind>(entity.kind)) {
        case SketchEntityKind::Line:
            painter.setPen(sketchEntityPen(e, entity, w));
            painter.drawLine(entity.a * e, entity.b * e);
            break;
        case SketchEntityKind::Circle:
            painter.setPen(sketchEntityPen(e, entity, w));
            // The brush may be left over from earlier painting and would fill the circle.
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(entity.a * e, entity.radius * e, entity.radius * e);
            break;
        case SketchEntityKind::Text:
            painter.setFont(sheetEntityTextFont(report, entity.textProps));
            painter.setPen(entity.textProps.color);
            paintSheetText(painter, entity.a, entity.text);
            break;
        // A note is a straight line from a to b with its text starting at b; line and text share
        // the text colour, not the entity's own.
        case SketchEntityKind::Note:
            painter.setPen(pen(entity.textProps.color, w * e));
            painter.drawLine(entity.a * e, entity.b * e);
            painter.setFont(sheetEntityTextFont(report, entity.textProps));
            painter.setPen(entity.textProps.color);
            paintSheetText(painter, entity.b, entity.text);
            break;
        default:
            break;
        }
    }
}

// Collects the ink of the placed views into three batches, one for each ink, and strokes these
// before adding the view arrows and letters on top.
void paintProjectedViews(QPainter& painter, double e, const DrawingReport& report)
{
    const QPen visiblePen = pen(kVisibleInk, report.visibleLineWeightMm * e);
    const QPen hiddenPen = pen(kHiddenInk, report.hiddenLineWeightMm * e, Qt::DashLine);
    QPen centerPen = pen(kCenterInk, report.hiddenLineWeightMm * e, Qt::CustomDashLine);
    // Dash lengths count in pen widths, so the pattern grows with the line weight: at 0.25 mm the
    // long dash is 3.5 mm and each gap 0.75 mm.
    centerPen.setDashPattern({ 14, 3, 2, 3 });
    // One call per pen: a page of tens of thousands of segments is written
    // several times faster than with a pen change and a call per segment.
    QList<QLineF> visibleLines;
    QList<QLineF> hiddenLines;
    QList<QLineF> centerLines;
    // Each arc appended to a path begins with its own move, so a single path can hold many
    // separate arcs without lines joining them.
    QPainterPath visibleArcs;
    QPainterPath hiddenArcs;
    QPainterPath centerArcs;
    auto linesOf = [&](SheetLineInk ink) -> QList<QLineF>& {
        return ink == SheetLineInk::Centerline ? centerLines : ink == SheetLineInk::Hidden ? hiddenLines : visibleLines;
    };
    auto arcsOf = [&](SheetLineInk ink) -> QPainterPath& {
        return ink == SheetLineInk::Centerline ? centerArcs : ink == SheetLineInk::Hidden ? hiddenArcs : visibleArcs;
    };
    const auto toPage = [e](const QPointF& p) { return p * e; };
    forEachSheetInk(
        report,
        [&](const QPointF& start, const QPointF& end, SheetLineInk ink) {
            linesOf(ink).append(QLineF(start * e, end * e));
        },
        [&](const SheetArc& arc) {
            // The two perpendicular radii make the circle a special case of the conic: angle 0
            // points right and a quarter turn points down the page, as on the sheet.
            appendConicToPath(arcsOf(arc.ink), arc.centre, QPointF(arc.radius, 0.0), QPointF(0.0, arc.radius),
                arc.startAngle, arc.sweep, toPage);
        },
        [&](const SheetEllipse& ellipse) {
            appendConicToPath(arcsOf(ellipse.ink), ellipse.centre, ellipse.axisU, ellipse.axisV, ellipse.start,
                ellipse.sweep, toPage);
        });
    // Visible ink comes last so that it covers hidden and centre lines lying in the same place.
    const std::tuple<const QPen*, const QList<QLineF>*, const QPainterPath*> batches[]
        = { { &hiddenPen, &hiddenLines, &hiddenArcs }, { &centerPen, &centerLines, &centerArcs },
              { &visiblePen, &visibleLines, &visibleArcs } };
    // An open path would otherwise be filled by whatever brush the painter holds.
    painter.setBrush(Qt::NoBrush);
    for (const auto& [batchPen, lines, arcs] : batches) {
        painter.setPen(*batchPen);
        if (!lines->isEmpty())
            painter.drawLines(*lines);
        if (!arcs->isEmpty())
            painter.drawPath(*arcs);
    }

    // The heads of view arrows are larger than those of dimensions: 2.45 mm when the arrow size
    // falls back to 1.75.
    const double arrowLength = 1.4 * positiveOr(report.arrowSizeMm, 1.75);
    // Placed as the DXF places them, at the report's text height; drawn at
    // the letters' own height.
    const QFont letterFont = sheetTextFont(report, kViewLetterHeightMm, QFont::Bold);
    for (const AuxiliaryViewMarks& mark : auxiliaryViewMarks(report, positiveOr(report.textHeightMm, 3.5))) {
        painter.setPen(pen(kArrowInk, report.visibleLineWeightMm * e));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(mark.arrowTail * e, mark.arrowTip * e);
        drawOpenArrow(painter, e, mark.arrowTip, mark.arrowTip - mark.arrowTail, arrowLength);
        // The arrow is already drawn at this point; an empty letter only leaves out the texts.
        if (mark.letter.isEmpty())
            continue;
        painter.setFont(letterFont);
        painter.setPen(kLetterInk);
        // The same letter is painted twice, once beside the arrow and once at the view it belongs
        // to.
        for (const QPointF& centre : { mark.arrowLetterCentre, mark.viewLetterCentre })
            paintViewLetter(painter, centre, mark.letter);
    }
}

// Draws the line work of each projected dimension and then its value. The value can be left out
// while the lines stay, so the order of the checks in the loop matters.
void paintSheetDimensions(QPainter& painter, double e, const DrawingReport& report)
{
    const double arrowSize = positiveOr(report.arrowSizeMm, 1.75);
    const SheetValueFonts fonts = sheetValueFonts(report);
    const QPen dimensionPen = pen(kDimensionInk, report.dimensionLineWeightMm * e);

    const QList<ProjectedDimension>& dimensions = report.projectedDimensions.dimensions;
    // Has one flag for each dimension, by index, so it must be computed from this same unfiltered
    // list.
    const QList<bool> shownBefore = progressiveValuesShownBefore(dimensions);
    for (qsizetype d = 0; d < dimensions.size(); ++d) {
        const ProjectedDimension& dimension = dimensions[d];
        if (!dimension.isProjected())
            continue;
        const DimensionLineWork& work = dimension.lineWork;
        QPointF anchor;
        double angle = 0.0;
        if (work.kind != LineWorkKind::None) {
            painter.setPen(dimensionPen);
            painter.setBrush(Qt::NoBrush);
            // The points come in pairs, start then end; the condition drops an unpaired last point
            // instead of reading past the list.
            for (qsizetype i = 0; i + 1 < work.extensionLines.size(); i += 2)
                painter.drawLine(work.extensionLines[i] * e, work.extensionLines[i + 1] * e);
            painter.drawLine(work.lineStart * e, work.lineEnd * e);
            for (const DimensionCircle& circle : work.circles) {
                // A negative radius is drawn as 0.
                const double radius = std::max(circle.radius * e, 0.0);
                painter.drawEllipse(circle.center * e, radius, radius);
            }
            for (const DimensionArrow& arrow : work.arrows)
                drawOpenArrow(painter, e, arrow.tip, arrow.direction, arrowSize);
            anchor = work.textAnchor;
            angle = work.textAngleDeg;
        } else {
            // Without line work the only position is the text point, and one at the origin counts
            // as not set. The angle stays 0, so such a text is level.
            if (dimension.textPoint == QPointF(0.0, 0.0))
                continue;
            anchor = dimension.textPoint;
        }
        // Checked after the line work, because a value already shown by an earlier dimension hides
        // only the text here.
        if (shownBefore[d])
            continue;
        paintSheetValue(painter, fonts, dimension, anchor, angle, kDimensionInk);
    }
}

void paintStandardTitleBlock(QPainter& painter, double e, const DrawingReport& report)
{
    const SheetLayout& layout = report.layout.sheetLayout;
    const QRectF r = layout.sheetRects.titleBlockRect;
    if (r.width() <= kCoincidentPointTolerance || r.height() <= kCoincidentPointTolerance)
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen(kTitleInk, 0.35 * e));
    painter.drawRect(QRectF(r.topLeft() * e, r.size() * e));
    painter.setPen(pen(kTitleInk, 0.25 * e));
    // paintStandardTitleBlockTexts works out the same four rows and the 0.34 column by itself, so
    // a change here must be made there too or the texts leave their cells.
    const double row = r.height() / 4.0;
    for (int i = 1; i <= 3; ++i)
        painter.drawLine(QPointF(r.left(), r.top() + i * row) * e, QPointF(r.right(), r.top() + i * row) * e);
    const double column = r.left() + 0.34 * r.width();
    painter.drawLine(QPointF(column, r.top()) * e, QPointF(column, r.bottom()) * e);

    // Font and pen are set here because the text helper draws with whatever the painter holds.
    painter.setFont(sheetTextFont(report, kTitleBlockTextHeightMm, QFont::Normal));
    painter.setPen(kTitleInk);
    QStringList labels;
    QStringList values;
    standardTitleBlockRows(layout, labels, values);
    paintStandardTitleBlockTexts(painter, layout, labels, values);
}

void paintTemplateTitleBlock(
    QPainter& painter, double e, const DrawingReport& report, const TitleBlockState& titleBlock)
{
    const QRectF r = report.layout.sheetLayout.sheetRects.titleBlockRect;
    if (r.isEmpty())
        return;
    for (const TitleBlockField& field : titleBlock.titleTemplate.fields) {
        // Field positions are relative to the title block's top left corner, in millimetres.
        const QRectF f(r.left() + field.x, r.top() + field.y, field.width, field.height);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen(kTitleInk, 0.25 * e));
        const QRectF box(f.topLeft() * e, f.size() * e);
        painter.drawRect(box);
        // An empty value is treated like a missing one and shows the field's default text.
        QString text = titleBlockValue(titleBlock.values, field.id);
        if (text.isEmpty())
            text = field.defaultValue;
        painter.setPen(kTitleInk);
        paintTemplateFieldText(painter, report, field, f, text);
    }
}

} // namespace

// Checks run from cheap to costly, and the target is not written before the page is complete in
// memory. Each failure goes through the fail helper, which also copes with a null error pointer.
bool exportDrawingPdf(const DrawingReport& report, const std::vector<SketchEntity>* frameEntities,
    const std::vector<SketchEntity>* sketchEntities, const TitleBlockState& titleBlock, const QString& path,
    QString* error)
{
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (!report.success)
        return fail(QStringLiteral("No 2D drawing to export"));
    const SheetLayout& layout = report.layout.sheetLayout;
    const QSizeF paper = layout.sheetRects.sheet.size;
    // The negated form also refuses a size that is NaN.
    if (!(paper.width() > kCoincidentPointTolerance) || !(paper.height() > kCoincidentPointTolerance))
        return fail(QStringLiteral("Invalid paper size"));

    const QString cannotOpen = QStringLiteral("Could not open %1 for writing").arg(path);
    // A name that is no PDF file, or a FIFO or device in its place, is
    // refused before the page is drawn.
    const QString refused = refusedExportTarget(path, QStringLiteral("pdf"));
    if (!refused.isEmpty())
        return fail(refused);
    const QFileInfo target(path);
    if (!QFileInfo(target.absolutePath()).isDir())
        return fail(cannotOpen);
    // The page is drawn in memory and reaches the disk by the export road:
    // a new file beside the target that replaces it only once complete.
    QByteArray bytes;
    QBuffer file(&bytes);
    if (!file.open(QIODevice::WriteOnly))
        return fail(cannotOpen);

    {
        // The inner block ends the life of the painter and then of the writer, in that order,
        // before the buffer they write to is closed and its bytes are used.
        QPdfWriter writer(&file);
        // Portrait keeps the paper's width and height as given, so a sheet wider than high stays
        // that way. Zero margins put the origin at the paper's corner, which lets sheet
        // millimetres times e serve as page coordinates.
        writer.setPageLayout(
            QPageLayout(QPageSize(paper, QPageSize::Millimeter, QStringLiteral("sheet"), QPageSize::ExactMatch),
                QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        // Sheet texts are laid out in the units the page is drawn in.
        writer.setResolution(static_cast<int>(kSheetTextDotsPerInch));
        writer.setTitle(QStringLiteral("Velto 2D drawing"));
        writer.setCreator(QStringLiteral("Velto"));

        QPainter painter;
        if (!painter.begin(&writer))
            return fail(cannotOpen);
        const double e = kSheetTextUnitsPerMm;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillRect(QRectF(0.0, 0.0, paper.width() * e, paper.height() * e), Qt::white);

        if (titleBlock.showBorder) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(pen(kEdge, 0.5 * e));
            // This line is centred on the paper's edge, so half of its 0.5 mm width falls outside
            // the page.
            painter.drawRect(QRectF(0.0, 0.0, paper.width() * e, paper.height() * e));
            const QRectF inner = layout.sheetRects.innerRect;
            if (inner.width() > kCoincidentPointTolerance && inner.height() > kCoincidentPointTolerance) {
                painter.setPen(pen(kEdge, 0.35 * e));
                painter.drawRect(QRectF(inner.topLeft() * e, inner.size() * e));
            }
        }
        paintSheetEntities(painter, e, frameEntities, report);
        paintProjectedViews(painter, e, report);
        paintSheetDimensions(painter, e, report);
        // The two title block tests are independent of each other; each asks the title block state
        // for itself.
        if (drawsStandardTitleBlock(titleBlock))
            paintStandardTitleBlock(painter, e, report);
        if (drawsTemplateFields(titleBlock))
            paintTemplateTitleBlock(painter, e, report, titleBlock);
        paintSheetEntities(painter, e, sketchEntities, report);
        // Ending the painter finishes the PDF, so it has to succeed before the bytes count as a
        // document.
        if (!painter.end())
            return fail(QStringLiteral("Failed to write PDF file: %1").arg(path));
    }
    file.close();
    QString message;
    // Only a refusal passes on the writer's own message; the other failures are reported with
    // texts made here from the path.
    switch (writeExportFile(path, QStringLiteral("pdf"), bytes, message)) {
    case ExportWrite::Written:
        return true;
    case ExportWrite::Refused:
        return fail(message);
    case ExportWrite::WriteFailed:
        return fail(QStringLiteral("Failed to write PDF file: %1").arg(path));
    default:
        return fail(cannotOpen);
    }
}

bool exportDrawingPdf(const DrawingReport& report, const QString& path, QString* error)
{
    return exportDrawingPdf(report, nullptr, nullptr, TitleBlockState(), path, error);
}

} // namespace velto
