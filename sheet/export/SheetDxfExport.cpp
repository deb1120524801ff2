/*
 * Draws a 2D drawing report as flat DXF entities: border, frame, views, dimensions, title block
 * and sketch, each kind on layers of its own. Sheet coordinates have y running down and DXF has it
 * running up, so the writer's write methods work in sheet coordinates and its emit methods flip
 * them on the way out. Dimensions become plain lines, circles and texts. exportDrawingDxf refuses
 * an unsuccessful report, sets up the layers, runs the writer once through a fixed sequence and
 * hands the finished document to an atomic file write. The writer refers to the report and the
 * output without copying them.
 */
#include "sheet/export/SheetDxfExport.h"

#include "core/GeometryTolerances.h"
#include "drawing/layout/ProgressiveLabels.h"
#include "drawing/sheet/ViewLetters.h"
#include "drawing/sheet/ViewPlacementMapping.h"
#include "sheet/dxf/DxfOutput.h"
#include "sheet/export/SheetExportCommon.h"

#include <QLineF>

#include <cmath>

namespace velto {

namespace {

// These names tie the entities to the layer table. A layer added here also needs its entry in
// sheetDocumentSpec, where its colour, weight and line type are set.
const QString kBorder = QStringLiteral("Border");
const QString kVisible = QStringLiteral("Visible");
const QString kHidden = QStringLiteral("Hidden");
const QString kCenterline = QStringLiteral("Centerline");
const QString kDimensions = QStringLiteral("Dimensions");
const QString kText = QStringLiteral("Text");
const QString kTitleBlock = QStringLiteral("TitleBlock");
const QString kFrameTemplate = QStringLiteral("FrameTemplate");
const QString kSketch = QStringLiteral("Sketch");

const double kTan15 = std::tan(15.0 * 3.14159265358979323846 / 180.0);

// Declares the tables that the entities rely on. Layers name their line types, so DASHED and
// CENTER must be defined along with them.
DxfDocumentSpec sheetDocumentSpec(const DrawingReport& report)
{
    DxfDocumentSpec spec;
    spec.headerInts = { { QStringLiteral("$INSUNITS"), 4 }, { QStringLiteral("$MEASUREMENT"), 1 } };
    // Positive lengths are strokes and negative ones gaps. DASHED repeats every 6 units (4 drawn,
    // 2 open), CENTER every 13.5 (8, 2, 1.5, 2).
    spec.linetypes = { { QStringLiteral("DASHED"), QStringLiteral("Dashed __ __ __ __"), { 4.0, -2.0 } },
        { QStringLiteral("CENTER"), QStringLiteral("Center ____ _ ____ _"), { 8.0, -2.0, 1.5, -2.0 } } };
    const int visible = dxfLineWeightForMm(report.visibleLineWeightMm);
    // Centre lines share this weight with hidden lines; the report's weights used here include
    // none for them.
    const int hidden = dxfLineWeightForMm(report.hiddenLineWeightMm);
    const QString continuous = QStringLiteral("CONTINUOUS");
    spec.layers = {
        { kBorder, 7, visible, continuous },
        { kVisible, 7, visible, continuous },
        { kHidden, 8, hidden, QStringLiteral("DASHED") },
        { kCenterline, 1, hidden, QStringLiteral("CENTER") },
        { kDimensions, 2, dxfLineWeightForMm(report.dimensionLineWeightMm), continuous },
        { kText, 2, dxfLineWeightForMm(report.textLineWeightMm), continuous },
        { kTitleBlock, 7, visible, continuous },
        { kFrameTemplate, 7, visible, continuous },
        { kSketch, 7, visible, continuous },
    };
    spec.textStyle.font = report.fontFamily.isEmpty() ? QStringLiteral("txt") : report.fontFamily;
    // A height of zero in a DXF text style leaves the height to each text, which is needed because
    // view letters, dimensions and title block fields differ in size.
    spec.textStyle.fixedHeight = 0.0;
    return spec;
}

// Zero, negative and NaN values all fail the comparison and give the fallback.
double positiveOr(double value, double fallback)
{
    return value > 0.0 ? value : fallback;
}

// Emits sheet geometry into the DXF with the y axis flipped.
class SheetDxfWriter {
public:
    // The paper height is read once here and is the basis of every flip, so the report's layout
    // must be final before the writer is made.
    SheetDxfWriter(const DrawingReport& report, DxfOutput& out)
        : m_report(report)
        , m_out(out)
        , m_paperHeight(report.layout.sheetLayout.sheetRects.sheet.size.height())
        , m_textLineweight(dxfLineWeightForMm(report.textLineWeightMm))
    {
    }

    // Expects sheet coordinates and flips them itself; a caller that flipped first would get the
    // point mirrored back. Lines no longer than the tolerance are dropped, so callers need not
    // check for them.
    void emitLine(const QPointF& a, const QPointF& b, const QString& layer)
    {
        if (QLineF(a, b).length() <= kCoincidentPointTolerance)
            return;
        m_out.line(flip(a), flip(b), layer);
    }

    void emitCircle(const QPointF& centre, double radius, const QString& layer)
    {
        // Written as a negation so that a NaN radius is rejected too.
        if (!(radius > kCoincidentPointTolerance))
            return;
        m_out.circle(flip(centre), radius, layer);
    }

    // The position is flipped but the rotation is passed on as given, so a caller holding a
    // clockwise sheet angle must negate it first. An empty text writes nothing.
    void emitText(const QPointF& position, const QString& text, double height, const QString& layer,
        DxfAttachment attachment, double rotationDeg)
    {
        if (text.isEmpty())
            return;
        DxfMText mtext;
        mtext.position = flip(position);
        mtext.height = height;
        mtext.text = text;
        mtext.attachment = attachment;
        mtext.rotationDeg = rotationDeg;
        mtext.lineweight = m_textLineweight;
        m_out.mtext(mtext, layer);
    }

    // Writes four separate lines; in a rectangle without width or height the zero-length sides are
    // dropped by emitLine.
    void writeRect(const QRectF& rect, const QString& layer)
    {
        emitLine(rect.topLeft(), rect.topRight(), layer);
        emitLine(rect.topRight(), rect.bottomRight(), layer);
        emitLine(rect.bottomRight(), rect.bottomLeft(), layer);
        emitLine(rect.bottomLeft(), rect.topLeft(), layer);
    }

    // Draws two strokes running back from the tip, with no closing line. The direction may have
    // any length: tip (10, 0), direction (2, 0) and size 1.75 give strokes to (8.25, 0.47) and
    // (8.25, -0.47). A direction of nearly zero length draws nothing, which avoids dividing by it.
    void writeOpenArrow(const QPointF& tip, const QPointF& direction, double size, const QString& layer)
    {
        const double length = std::hypot(direction.x(), direction.y());
        if (!(length >= 1e-9))
            return;
        const QPointF u = direction / length;
        const QPointF n(-u.y(), u.x());
        const QPointF base = tip - size * u;
        const double w = size * kTan15;
        emitLine(tip, base + w * n, layer);
        emitLine(tip, base - w * n, layer);
    }

    // A null list is allowed and draws nothing, so callers can pass optional frame and sketch
    // entities straight on.
    void writeEntityList(const std::vector<SketchEntity>* entities, const QString& layer)
    {
        if (!entities)
            return;
        for (const SketchEntity& entity : *entities) {
            // The entity's own height comes first, then the report's, then 3.5.
            const double height = positiveOr(entity.textProps.heightMm, positiveOr(m_report.textHeightMm, 3.5));
            switch (static_cast<SketchEntityKind>(entity.kind)) {
            case SketchEntityKind::Line:
                emitLine(entity.a, entity.b, layer);
                break;
            case SketchEntityKind::Circle:
                emitCircle(entity.a, entity.radius, layer);
                break;
            case SketchEntityKind::Text:
                emitText(entity.a, entity.text, height, layer, DxfAttachment::BottomLeft, 0.0);
                break;
            case SketchEntityKind::Note:
                // A note is a line from a to b with its text starting at b.
                emitLine(entity.a, entity.b, layer);
                emitText(entity.b, entity.text, height, layer, DxfAttachment::BottomLeft, 0.0);
                break;
            default:
                break;
            }
        }
    }

    // A view's arc as a CIRCLE or an ARC; the y flip turns its angles the
    // other way, and DXF arcs run counter-clockwise.
    void emitArc(const SheetArc& arc, const QString& layer)
    {
        if (!(arc.radius > kCoincidentPointTolerance))
            return;
        // The full circle is handled before the angles, because an ARC whose ends coincide would
        // not show how far it runs.
        if (arc.isFullCircle()) {
            emitCircle(arc.centre, arc.radius, layer);
            return;
        }
        // Sweep in radians times radius is the arc's length, so this drops arcs too short to draw,
        // whichever way they turn.
        if (!(std::abs(arc.sweep) * arc.radius > kCoincidentPointTolerance))
            return;
        constexpr double degrees = 180.0 / 3.14159265358979323846;
        const double from = -arc.startAngle * degrees;
        const double to = -(arc.startAngle + arc.sweep) * degrees;
        const DxfVector centre = flip(arc.centre);
        // A start of 30 degrees with a sweep of 60 becomes -30 and -90 after the flip.
        // Counter-clockwise, that arc runs from -90 to -30, so a positive sweep swaps the two
        // ends.
        if (arc.sweep > 0.0)
            m_out.arcInPlane(centre, arc.radius, to, from, layer);
        else
            m_out.arcInPlane(centre, arc.radius, from, to, layer);
    }

    // A view's ellipse as an ELLIPSE, its long axis and ratio found from the
    // two axes it is drawn with; the y flip turns it the other way, and DXF
    // ellipses run counter-clockwise from their long axis.
    void emitEllipse(const SheetEllipse& ellipse, const QString& layer)
    {
        // The axes are directions, not points, so only their y sign changes; the paper height
        // comes in for the centre alone.
        const QPointF u(ellipse.axisU.x(), -ellipse.axisU.y());
        const QPointF v(ellipse.axisV.x(), -ellipse.axisV.y());
        // u cos t + v sin t is longest at t0.
        const double t0
            = 0.5 * std::atan2(2.0 * QPointF::dotProduct(u, v), QPointF::dotProduct(u, u) - QPointF::dotProduct(v, v));
        // These two are perpendicular even when u and v are not. With u = (1, 0) and v = (0, 2),
        // t0 is a quarter turn, the long axis is (0, 2), the short one (-1, 0) and the ratio 0.5.
        const QPointF major = std::cos(t0) * u + std::sin(t0) * v;
        const QPointF minor = -std::sin(t0) * u + std::cos(t0) * v;
        const double a = std::hypot(major.x(), major.y());
        if (!(a > kCoincidentPointTolerance))
            return;
        // DXF allows a ratio of at most 1, which rounding could exceed for a near circle. The test
        // above has already ruled out a zero divisor.
        const double ratio = std::min(std::hypot(minor.x(), minor.y()) / a, 1.0);
        // The ellipse's own parameter s runs with t where the short axis
        // stands a quarter turn counter-clockwise of the long one.
        const bool forwards = major.x() * minor.y() - major.y() * minor.x() > 0.0;
        const double end = ellipse.start + ellipse.sweep;
        // With t0 as the origin the curve is major cos(t - t0) + minor sin(t - t0), so s is t -
        // t0, or its negative when the short axis lies clockwise.
        double from = forwards ? ellipse.start - t0 : t0 - ellipse.start;
        double to = forwards ? end - t0 : t0 - end;
        // A negative sweep or a reversed parameter puts the ends the wrong way round. Swapping
        // them keeps the same stretch of curve and makes the span below positive.
        if (to < from)
            std::swap(from, to);
        constexpr double turn = 2.0 * 3.14159265358979323846;
        const double span = to - from;
        if (!(span * a > kCoincidentPointTolerance))
            return;
        // Checked before the angles are reduced, since a whole turn would otherwise end where it
        // starts. The small margin absorbs rounding in the sweep.
        if (span >= turn - 1e-9) {
            from = 0.0;
            to = turn;
        } else {
            // fmod keeps the sign of its input, so a turn is added and reduced again: minus a
            // quarter turn becomes three quarters. With a span of half a turn the end is then at
            // one and a quarter turns and comes down to a quarter; an end below the start means
            // the arc passes through zero.
            from = std::fmod(std::fmod(from, turn) + turn, turn);
            to = from + span;
            if (to > turn)
                to -= turn;
        }
        m_out.ellipseInPlane(flip(ellipse.centre), { major.x(), major.y(), 0.0 }, ratio, from, to, layer);
    }

    // Any ink other than centre line and hidden goes to the visible layer.
    static const QString& layerOf(SheetLineInk ink)
    {
        return ink == SheetLineInk::Centerline ? kCenterline : ink == SheetLineInk::Hidden ? kHidden : kVisible;
    }

    // Writes the line work of the views first, sorted onto layers by its ink, then the arrows and
    // letters that mark auxiliary views.
    void writeViews()
    {
        forEachSheetInk(
            m_report,
            [this](const QPointF& start, const QPointF& end, SheetLineInk ink) { emitLine(start, end, layerOf(ink)); },
            [this](const SheetArc& arc) { emitArc(arc, layerOf(arc.ink)); },
            [this](const SheetEllipse& ellipse) { emitEllipse(ellipse, layerOf(ellipse.ink)); });

        // View arrows are 1.4 times the size of dimension arrows: the fallback of 1.75 gives 2.45.
        const double arrowLength = 1.4 * positiveOr(m_report.arrowSizeMm, 1.75);
        const double letterHeight = positiveOr(m_report.textHeightMm, 3.5);
        // The letter height is used both to place the marks and to draw the letters, so the two
        // must stay the same value.
        for (const AuxiliaryViewMarks& mark : auxiliaryViewMarks(m_report, letterHeight)) {
            emitLine(mark.arrowTail, mark.arrowTip, kVisible);
            writeOpenArrow(mark.arrowTip, mark.arrowTip - mark.arrowTail, arrowLength, kVisible);
            emitText(mark.arrowLetterCentre, mark.letter, letterHeight, kText, DxfAttachment::MiddleCenter, 0.0);
            emitText(mark.viewLetterCentre, mark.letter, letterHeight, kText, DxfAttachment::MiddleCenter, 0.0);
        }
    }

    void writeDimensions()
    {
        const double arrowSize = positiveOr(m_report.arrowSizeMm, 1.75);
        const double textHeight = positiveOr(m_report.textHeightMm, 3.5);
        const QList<ProjectedDimension>& dimensions = m_report.projectedDimensions.dimensions;
        // The flags are matched to the dimensions by position, which is why the loop below runs
        // over indices.
        const QList<bool> shownBefore = progressiveValuesShownBefore(dimensions);
        for (qsizetype d = 0; d < dimensions.size(); ++d) {
            const ProjectedDimension& dimension = dimensions[d];
            if (!dimension.isProjected())
                continue;
            const DimensionLineWork& work = dimension.lineWork;
            if (work.kind == LineWorkKind::None) {
                // Without line work only the value is written, and a text point at the origin is
                // taken as not set.
                if (dimension.textPoint != QPointF(0.0, 0.0))
                    emitText(
                        dimension.textPoint, dimension.text, textHeight, kDimensions, DxfAttachment::MiddleCenter, 0.0);
                continue;
            }
            // The points come in pairs, one line per pair; an odd point at the end is ignored, so
            // five points give two lines.
            for (qsizetype i = 0; i + 1 < work.extensionLines.size(); i += 2)
                emitLine(work.extensionLines[i], work.extensionLines[i + 1], kDimensions);
            emitLine(work.lineStart, work.lineEnd, kDimensions);
            for (const DimensionCircle& circle : work.circles)
                emitCircle(circle.center, circle.radius, kDimensions);
            for (const DimensionArrow& arrow : work.arrows)
                writeOpenArrow(arrow.tip, arrow.direction, arrowSize, kDimensions);
            // Only the repeated value is left out; the dimension's lines, circles and arrows have
            // been drawn by now.
            if (shownBefore[d])
                continue;
            // The y flip turns the sheet's clockwise angles counter-clockwise.
            emitText(work.textAnchor, dimension.text, textHeight, kDimensions, DxfAttachment::MiddleCenter,
                -work.textAngleDeg);
        }
    }

    // Draws the template's fields, the standard four-row table, or neither, as the two helper
    // tests decide. They are asked separately, so the second does not depend on a branch taken by
    // the first.
    void writeTitleBlock(const TitleBlockState& titleBlock)
    {
        const SheetLayout& layout = m_report.layout.sheetLayout;
        const QRectF r = layout.sheetRects.titleBlockRect;
        if (r.width() <= kCoincidentPointTolerance || r.height() <= kCoincidentPointTolerance)
            return;
        if (drawsTemplateFields(titleBlock)) {
            for (const TitleBlockField& field : titleBlock.titleTemplate.fields) {
                // Field positions are offsets from the top left corner of the title block, in
                // sheet coordinates.
                const QRectF f(r.left() + field.x, r.top() + field.y, field.width, field.height);
                writeRect(f, kTitleBlock);
                QString text = titleBlockValue(titleBlock.values, field.id);
                // An empty value falls back to the field's default; if that is empty too, the
                // field keeps its frame and has no text.
                if (text.isEmpty())
                    text = field.defaultValue;
                // The text takes at most 70 percent of the field's height: in a field 5 high, a
                // font size of 4 is cut to 3.5.
                const double height = std::min(0.7 * f.height(), field.fontSize);
                const double y = f.center().y();
                switch (field.align) {
                case TitleBlockFieldAlign::Left:
                    emitText({ f.left() + 1.5, y }, text, height, kTitleBlock, DxfAttachment::MiddleLeft, 0.0);
                    break;
                case TitleBlockFieldAlign::Right:
                    emitText({ f.right() - 1.5, y }, text, height, kTitleBlock, DxfAttachment::MiddleRight, 0.0);
                    break;
                default:
                    emitText({ f.center().x(), y }, text, height, kTitleBlock, DxfAttachment::MiddleCenter, 0.0);
                    break;
                }
            }
        }
        if (!drawsStandardTitleBlock(titleBlock))
            return;
        writeRect(r, kTitleBlock);
        const double row = r.height() / 4.0;
        for (int i = 1; i <= 3; ++i)
            emitLine({ r.left(), r.top() + i * row }, { r.right(), r.top() + i * row }, kTitleBlock);
        // The labels get 34 percent of the width and the values the rest.
        const double column = r.left() + 0.34 * r.width();
        emitLine({ column, r.top() }, { column, r.bottom() }, kTitleBlock);
        QStringList labels;
        QStringList values;
        // Has to supply at least four labels and four values, because the loop below indexes 0 to
        // 3 without checking.
        standardTitleBlockRows(layout, labels, values);
        const double height = std::min(0.5 * row, 2.5);
        for (int i = 0; i < 4; ++i) {
            // Texts sit on the middle of their row: a block 32 high has rows of 8, with centres 4,
            // 12, 20 and 28 below its top.
            const double y = r.top() + (i + 0.5) * row;
            emitText({ r.left() + 1.5, y }, labels[i], height, kTitleBlock, DxfAttachment::MiddleLeft, 0.0);
            emitText({ column + 1.5, y }, values[i], height, kTitleBlock, DxfAttachment::MiddleLeft, 0.0);
        }
    }

private:
    // Mirrors y within the paper: at a height of 297, y = 10 becomes 287. Applying it twice gives
    // the point back, so it must run exactly once per point.
    DxfVector flip(const QPointF& p) const { return { p.x(), m_paperHeight - p.y(), 0.0 }; }

    const DrawingReport& m_report;
    DxfOutput& m_out;
    double m_paperHeight;
    int m_textLineweight;
};

} // namespace

bool exportDrawingDxf(const DrawingReport& report, const std::vector<SketchEntity>* frameEntities,
    const std::vector<SketchEntity>* sketchEntities, const TitleBlockState& titleBlock, const QString& path,
    QString* error)
{
    // Stops before anything is built or written, so a file already at the path is left alone. A
    // null error pointer is allowed.
    if (!report.success) {
        if (error)
            *error = QStringLiteral("No 2D drawing to export");
        return false;
    }

    DxfOutput out(sheetDocumentSpec(report));
    SheetDxfWriter writer(report, out);
    const SheetLayout& layout = report.layout.sheetLayout;
    // The border setting governs only these two rectangles; frame entities and title block are
    // written regardless of it. The inner one is left out when it has no area.
    if (titleBlock.showBorder) {
        writer.writeRect(layout.sheetRects.sheet.paperRect(), kBorder);
        const QRectF inner = layout.sheetRects.innerRect;
        if (inner.width() > kCoincidentPointTolerance && inner.height() > kCoincidentPointTolerance)
            writer.writeRect(inner, kBorder);
    }
    writer.writeEntityList(frameEntities, kFrameTemplate);
    writer.writeViews();
    writer.writeDimensions();
    writer.writeTitleBlock(titleBlock);
    writer.writeEntityList(sketchEntities, kSketch);

    // The two messages tell a failed write from a failed move into place.
    return writeFileAtomically(path, out.finish(), QStringLiteral("Failed to write DXF file: %1").arg(path),
        QStringLiteral("Could not move DXF file to: %1").arg(path), error);
}

// Short form without frame or sketch entities and with a default title block state.
bool exportDrawingDxf(const DrawingReport& report, const QString& path, QString* error)
{
    return exportDrawingDxf(report, nullptr, nullptr, TitleBlockState(), path, error);
}

} // namespace velto
