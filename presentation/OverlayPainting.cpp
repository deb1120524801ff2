#include "presentation/OverlayPainting.h"

#include "core/DimensionRecord.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace velto {

namespace overlay {

namespace {

constexpr double kPi = 3.14159265358979323846;

const QColor kDefaultColor(255, 215, 0);
// Behind roughness labels: the darker colour of the 3D view's background.
const QColor kRoughnessBackdrop(22, 27, 33);

QPointF project(const ProjectionFunction& projection, const gp_Pnt& point)
{
    return projection ? projection(point) : QPointF();
}

void line(QPainter& painter, const ProjectionFunction& projection, const gp_Pnt& from, const gp_Pnt& to)
{
    painter.drawLine(project(projection, from), project(projection, to));
}

// A line with the stretches the style leaves out of it left out.
void brokenLine(QPainter& painter, const ProjectionFunction& projection, const gp_Pnt& from, const gp_Pnt& to,
    const PainterStyle& style)
{
    if (style.lineBreaks == nullptr || style.lineBreaks->empty()) {
        line(painter, projection, from, to);
        return;
    }
    for (const auto& [a, b] : unbrokenPieces(from, to, *style.lineBreaks))
        line(painter, projection, a, b);
}

void arrow(QPainter& painter, const ProjectionFunction& projection, const gp_Pnt& base, const gp_Pnt& tip,
    const PainterStyle& style)
{
    drawArrowhead(painter, project(projection, base), project(projection, tip), style.arrowHalfWidth, style);
}

double capHeight(const QFontMetricsF& metrics)
{
    return metrics.capHeight() > 0.0 ? metrics.capHeight() : 0.7 * metrics.ascent();
}

bool hasTolerance(const DimensionTextParts& parts)
{
    return !parts.upper.isEmpty() || !parts.lower.isEmpty();
}

// `text` laid into the plane with its baseline on the origin (or hanging
// below it); anchor 0 starts the text at the origin, 0.5 centres it, 1 ends it
// there.
void drawPlanarText(QPainter& painter, const ProjectionFunction& projection, const gp_Pnt& origin,
    const gp_Dir& xDirection, const gp_Dir& normal, const QString& text, const PainterStyle& style, double anchor,
    bool hangBelow)
{
    if (text.isEmpty())
        return;
    applyFont(painter, style);
    const QFontMetricsF metrics(painter.font());
    const double width = metrics.horizontalAdvance(text);
    const QPointF at(-width * anchor, hangBelow ? metrics.ascent() : 0.0);
    const QRectF box(at.x(), at.y() - metrics.ascent(), width, metrics.ascent() + metrics.descent());
    paintInPlane(
        painter, projection, origin, xDirection, normal, style, [&text, at](QPainter& p) { p.drawText(at, text); },
        box);
}

// The value with its stacked tolerances and the trailing text, the whole
// block starting at x0 on the baseline.
void paintValueTextParts(QPainter& painter, const QString& valueLine, const DimensionTextParts& parts,
    const PainterStyle& style, double x0, double valueAdvance, double toleranceAdvance, double gap)
{
    const QFont mainFont = makeTextFont(style);
    const QFont toleranceFont = makeFont(style);
    painter.setFont(mainFont);
    painter.drawText(QPointF(x0, 0.0), valueLine);

    painter.setFont(toleranceFont);
    const double x = x0 + valueAdvance + gap;
    const double toleranceCap = capHeight(QFontMetricsF(toleranceFont));
    const double mainCap = capHeight(QFontMetricsF(mainFont));
    const double spacing = std::max(1.0, 0.3 * toleranceCap);
    const double lowerBaseline = -0.5 * mainCap + 0.5 * spacing + toleranceCap;
    // The pair never drops below the main baseline.
    const double shift = std::max(lowerBaseline, 0.0);
    if (!parts.upper.isEmpty())
        painter.drawText(QPointF(x, lowerBaseline - toleranceCap - spacing - shift), parts.upper);
    if (!parts.lower.isEmpty())
        painter.drawText(QPointF(x, lowerBaseline - shift), parts.lower);
    if (!parts.trailing.isEmpty()) {
        painter.setFont(mainFont);
        painter.drawText(QPointF(x + toleranceAdvance, 0.0), parts.trailing);
    }
}

} // namespace

void applyPen(QPainter& painter, const PainterStyle& style)
{
    QPen pen(style.color.isValid() ? style.color : kDefaultColor);
    pen.setWidthF(style.lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
}

QFont makeTextFont(const PainterStyle& style)
{
    QFont font(style.fontFamily);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.textHeight))));
    font.setWeight(QFont::Normal);
    return font;
}

void applyFont(QPainter& painter, const PainterStyle& style)
{
    painter.setFont(makeTextFont(style));
}

QFont makeFont(const PainterStyle& style)
{
    const double size = style.toleranceTextHeight > 0.0 ? style.toleranceTextHeight : 0.5 * style.textHeight;
    QFont font(style.fontFamily);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(QFont::Normal);
    return font;
}

double textAdvance(const DimensionTextParts& parts, const PainterStyle& style)
{
    if (!QCoreApplication::instance())
        return -1.0;
    const QFontMetricsF main(makeTextFont(style));
    if (!hasTolerance(parts))
        return main.horizontalAdvance(parts.value + parts.trailing);
    const QFontMetricsF tolerance(makeFont(style));
    return main.horizontalAdvance(parts.value) + std::max(1.0, 0.12 * style.textHeight)
        + std::max(tolerance.horizontalAdvance(parts.upper), tolerance.horizontalAdvance(parts.lower))
        + main.horizontalAdvance(parts.trailing);
}

std::vector<QLineF> arrowheadStrokes(
    const QPointF& base, const QPointF& tip, double halfWidth, const PainterStyle& style)
{
    const QPointF shaft = tip - base;
    const double length = std::hypot(shaft.x(), shaft.y());
    // A shaft from a point that is not a number has no direction either.
    if (!(length >= 0.5) || !std::isfinite(length))
        return {};
    const QPointF u = shaft / length;
    const QPointF n(-u.y(), u.x());
    const double size = style.arrowLength > 0.0 ? style.arrowLength : length;
    return { QLineF(tip, tip - size * u + halfWidth * n), QLineF(tip, tip - size * u - halfWidth * n) };
}

void drawArrowhead(
    QPainter& painter, const QPointF& base, const QPointF& tip, double halfWidth, const PainterStyle& style)
{
    for (const QLineF& stroke : arrowheadStrokes(base, tip, halfWidth, style))
        painter.drawLine(stroke);
}

QPointF projectedAxis(const ProjectionFunction& projection, const gp_Pnt& point, const gp_Vec& axis, double length)
{
    const QPointF p0 = project(projection, point);
    if (axis.SquareMagnitude() <= 1e-18)
        return QPointF();
    const gp_Vec step = axis.Normalized() * length;
    return project(projection, point.Translated(step)) - p0;
}

namespace {

// A plane's frame at `origin` as drawn: where the painter's unit x and y go
// for text whose pixels are `s` model units each.
struct ProjectedFrame {
    QPointF x;
    QPointF y;
    // How far the plane faces the viewer: 1 face-on, 0 edge-on.
    double facing = 0.0;
    // Screen pixels per text pixel along the plane's unforeshortened
    // direction.
    double scale = 0.0;
};

ProjectedFrame projectedFrame(const ProjectionFunction& projection, const gp_Pnt& origin, const gp_Dir& xDirection,
    const gp_Dir& normal, double s)
{
    ProjectedFrame frame;
    gp_Vec y = gp_Vec(normal).Crossed(gp_Vec(xDirection));
    if (!(s > 1e-12) || y.SquareMagnitude() <= 1e-12)
        return frame;
    y.Normalize();
    const double probe = std::max(1e-9, 32.0 * s);
    const double k = s / probe;
    frame.x = k * projectedAxis(projection, origin, gp_Vec(xDirection), probe);
    frame.y = k * projectedAxis(projection, origin, y, probe);
    // The larger singular value of the projected frame is its scale; the
    // smaller over the larger is the cosine of the plane's tilt.
    const double xx = QPointF::dotProduct(frame.x, frame.x);
    const double yy = QPointF::dotProduct(frame.y, frame.y);
    const double xy = QPointF::dotProduct(frame.x, frame.y);
    const double largest = 0.5 * (xx + yy + std::sqrt((xx - yy) * (xx - yy) + 4.0 * xy * xy));
    if (!(largest > 1e-18))
        return frame;
    frame.scale = std::sqrt(largest);
    frame.facing = std::abs(frame.x.x() * frame.y.y() - frame.y.x() * frame.x.y()) / largest;
    return frame;
}

} // namespace

void reportTextBox(const PainterStyle& style, const QTransform& transform, const QRectF& box)
{
    if (style.textBoxes == nullptr || box.isEmpty())
        return;
    style.textBoxes->push_back({ transform.map(box.topLeft()), transform.map(box.topRight()),
        transform.map(box.bottomRight()), transform.map(box.bottomLeft()) });
}

QTransform planeTransform(const ProjectionFunction& projection, const gp_Pnt& origin, const gp_Dir& xDirection,
    const gp_Dir& normal, const PainterStyle& style, const QRectF& textBox)
{
    const QPointF o = project(projection, origin);
    const ProjectedFrame frame = projectedFrame(projection, origin, xDirection, normal, style.worldUnitsPerPixel);
    if (frame.facing >= kLeastTextFacing) {
        // Painter y runs down: a frame whose projected axes turn the wrong
        // way round (the plane seen from behind) would mirror the text.
        const QPointF& px = frame.x;
        const QPointF& py = frame.y;
        const bool fromBehind = px.x() * py.y() - py.x() * px.y() > 0.0;
        if (textBox.isEmpty()) {
            // Without a box its y axis is flipped about the baseline.
            const double sign = fromBehind ? 1.0 : -1.0;
            return QTransform(px.x(), px.y(), sign * py.x(), sign * py.y(), o.x(), o.y());
        }
        // A box is turned about its middle the way the kernel turns a value
        // it draws in the plane, so that both read it the right way up in
        // the same place, the place the layout and the hit test take:
        // half round in the plane where it would read backwards or upside
        // down seen from the front; seen from behind, mirrored back across
        // its middle line where it would stand on its head, along its
        // middle otherwise.
        const bool backwards = px.x() < 0.0;
        const bool upsideDown = py.y() > 0.0;
        double sx = 1.0;
        double sy = 1.0;
        if (!fromBehind && (backwards || upsideDown)) {
            sx = -1.0;
            sy = -1.0;
        } else if (fromBehind && upsideDown) {
            sy = -1.0;
        } else if (fromBehind) {
            sx = -1.0;
        }
        const QPointF m = textBox.center();
        const QTransform turned(sx, 0.0, 0.0, sy, m.x() - sx * m.x(), m.y() - sy * m.y());
        return turned * QTransform(px.x(), px.y(), -py.x(), -py.y(), o.x(), o.y());
    }
    // A plane seen (nearly) edge-on would squash the text to a line: it is
    // drawn facing the viewer instead, at its size, along the projected x
    // direction where that shows and level otherwise, never upside down.
    // Without a scale the text is at its pixel size, along x where it shows.
    const bool scaled = frame.scale > 0.0;
    const QPointF d = scaled ? frame.x : project(projection, origin.Translated(gp_Vec(xDirection))) - o;
    const double least = scaled ? kLeastTextFacing * frame.scale : 1e-9;
    double angle = 0.0;
    if (std::hypot(d.x(), d.y()) >= least) {
        angle = std::atan2(d.y(), d.x()) * 180.0 / kPi;
        while (angle >= 90.0)
            angle -= 180.0;
        while (angle < -90.0)
            angle += 180.0;
    }
    QTransform transform;
    transform.translate(o.x(), o.y());
    transform.rotate(angle);
    if (scaled)
        transform.scale(frame.scale, frame.scale);
    return transform;
}

void paintInPlane(QPainter& painter, const ProjectionFunction& projection, const gp_Pnt& origin,
    const gp_Dir& xDirection, const gp_Dir& normal, const PainterStyle& style,
    const std::function<void(QPainter&)>& paint, const QRectF& textBox)
{
    const QTransform transform = planeTransform(projection, origin, xDirection, normal, style, textBox);
    reportTextBox(style, transform, textBox);
    painter.save();
    painter.setTransform(transform, true);
    paint(painter);
    painter.restore();
}

void paintFacingViewer(QPainter& painter, const ProjectionFunction& projection, const gp_Pnt& origin,
    const gp_Dir& xDirection, const gp_Dir& normal, const PainterStyle& style,
    const std::function<void(QPainter&)>& paint, const QRectF& textBox)
{
    const QPointF o = project(projection, origin);
    const ProjectedFrame frame = projectedFrame(projection, origin, xDirection, normal, style.worldUnitsPerPixel);
    QTransform transform;
    transform.translate(o.x(), o.y());
    if (frame.scale > 0.0)
        transform.scale(frame.scale, frame.scale);
    reportTextBox(style, transform, textBox);
    painter.save();
    painter.setTransform(transform, true);
    paint(painter);
    painter.restore();
}

void drawPlanarValueText(QPainter& painter, const ProjectionFunction& projection, const gp_Pnt& origin,
    const gp_Dir& xDirection, const gp_Dir& normal, const DimensionTextParts& parts, const PainterStyle& style,
    double anchor)
{
    if (!hasTolerance(parts)) {
        drawPlanarText(
            painter, projection, origin, xDirection, normal, joinDimensionTextParts(parts), style, anchor, false);
        return;
    }
    const QString valueLine = parts.above.isEmpty() ? parts.value : parts.above + QLatin1Char('\n') + parts.value;
    const QFontMetricsF main(makeTextFont(style));
    const QFontMetricsF tolerance(makeFont(style));
    const double a = main.horizontalAdvance(valueLine);
    const double t = std::max(tolerance.horizontalAdvance(parts.lower), tolerance.horizontalAdvance(parts.upper));
    const double g = std::max(1.0, 0.12 * style.textHeight);
    const double r = main.horizontalAdvance(parts.trailing);
    const double x0 = -(g + a + t + r) * anchor;
    paintInPlane(
        painter, projection, origin, xDirection, normal, style,
        [&](QPainter& p) { paintValueTextParts(p, valueLine, parts, style, x0, a, t, g); },
        planarValueTextRect(parts, style, anchor));
}

QRectF planarValueTextRect(const DimensionTextParts& parts, const PainterStyle& style, double anchor)
{
    if (!QCoreApplication::instance())
        return QRectF();
    const QFontMetricsF main(makeTextFont(style));
    double width = 0.0;
    if (!hasTolerance(parts)) {
        width = main.horizontalAdvance(joinDimensionTextParts(parts));
    } else {
        const QString valueLine = parts.above.isEmpty() ? parts.value : parts.above + QLatin1Char('\n') + parts.value;
        const QFontMetricsF tolerance(makeFont(style));
        width = std::max(1.0, 0.12 * style.textHeight) + main.horizontalAdvance(valueLine)
            + std::max(tolerance.horizontalAdvance(parts.lower), tolerance.horizontalAdvance(parts.upper))
            + main.horizontalAdvance(parts.trailing);
    }
    if (!(width > 0.0))
        return QRectF();
    return QRectF(-width * anchor, -main.ascent(), width, main.ascent() + main.descent());
}

void drawLinearDimension(QPainter& painter, const LinearDimensionLayout& layout, const DimensionTextParts& parts,
    const PainterStyle& style, const ProjectionFunction& projection)
{
    applyPen(painter, style);
    brokenLine(painter, projection, layout.dimensionStart, layout.dimensionEnd, style);
    if (layout.hasTextRunout)
        brokenLine(painter, projection, layout.runoutStart, layout.runoutEnd, style);
    if (layout.hasAuxiliary1)
        brokenLine(painter, projection, layout.auxiliaryStart1, layout.auxiliaryEnd1, style);
    if (layout.hasAuxiliary2)
        brokenLine(painter, projection, layout.auxiliaryStart2, layout.auxiliaryEnd2, style);
    brokenLine(painter, projection, layout.extensionStart1, layout.extensionEnd1, style);
    brokenLine(painter, projection, layout.extensionStart2, layout.extensionEnd2, style);
    if (layout.hasCornerExtension) {
        brokenLine(painter, projection, layout.cornerApex, layout.cornerLeg0, style);
        brokenLine(painter, projection, layout.cornerApex, layout.cornerLeg1, style);
    }
    arrow(painter, projection, layout.arrowBase1, layout.dimensionStart, style);
    arrow(painter, projection, layout.arrowBase2, layout.dimensionEnd, style);
    drawPlanarValueText(
        painter, projection, layout.textAbove, layout.textDirection, layout.textNormal, parts, style, 0.5);
    if (!parts.below.isEmpty())
        drawPlanarText(painter, projection, layout.textBelow, layout.textDirection, layout.textNormal, parts.below,
            style, 0.5, true);
}

int arcSegmentCount(double sweep)
{
    return std::max(16, static_cast<int>(48.0 * sweep / kPi));
}

void drawAngleDimension(QPainter& painter, const AngleDimensionLayout& layout, const QString& label,
    const PainterStyle& style, const ProjectionFunction& projection)
{
    applyPen(painter, style);
    brokenLine(painter, projection, layout.vertex, layout.extensionEnd1, style);
    brokenLine(painter, projection, layout.vertex, layout.extensionEnd2, style);

    const double sweep = layout.drawnArcTo - layout.drawnArcFrom;
    const int n = arcSegmentCount(sweep);
    if (style.lineBreaks != nullptr && !style.lineBreaks->empty()) {
        // Broken where it runs through a value, chord by chord.
        for (int i = 1; i <= n; ++i)
            brokenLine(painter, projection, arcPoint(layout, layout.drawnArcFrom + (i - 1) * sweep / n),
                arcPoint(layout, layout.drawnArcFrom + i * sweep / n), style);
    } else {
        QPainterPath arc(project(projection, arcPoint(layout, layout.drawnArcFrom)));
        for (int i = 1; i <= n; ++i)
            arc.lineTo(project(projection, arcPoint(layout, layout.drawnArcFrom + i * sweep / n)));
        painter.drawPath(arc);
    }

    arrow(painter, projection, layout.arrowBase1, layout.arcStart, style);
    arrow(painter, projection, layout.arrowBase2, layout.arcEnd, style);
    // The value stands level and centred on its point, facing the viewer
    // from wherever the angle is seen, as the presenter draws it.
    if (label.isEmpty())
        return;
    applyFont(painter, style);
    const QFontMetricsF metrics(painter.font());
    const double width = metrics.horizontalAdvance(label);
    const QPointF at(-0.5 * width, 0.5 * capHeight(metrics));
    paintFacingViewer(
        painter, projection, layout.textPoint, layout.rayDirection1, layout.normal, style,
        [&label, at](QPainter& p) { p.drawText(at, label); },
        QRectF(at.x(), at.y() - metrics.ascent(), width, metrics.ascent() + metrics.descent()));
}

void drawRadialLeader(QPainter& painter, const LeaderNoteLayout& layout, const DimensionTextParts& parts,
    const PainterStyle& style, const ProjectionFunction& projection)
{
    applyPen(painter, style);
    brokenLine(painter, projection, layout.tip, layout.landingStart, style);
    brokenLine(painter, projection, layout.landingStart, layout.landingEnd, style);
    arrow(painter, projection, layout.landingStart, layout.tip, style);

    // The text starts at the knee and runs away from the leader, or ends there.
    const double anchor = gp_Vec(layout.textDirection).Dot(gp_Vec(layout.landingDirection)) >= 0.0 ? 0.0 : 1.0;
    if (hasTolerance(parts)) {
        drawPlanarValueText(
            painter, projection, layout.knee, layout.textDirection, layout.textNormal, parts, style, anchor);
        return;
    }
    QString label = joinDimensionTextParts(parts);
    if (!parts.below.isEmpty())
        label += QLatin1Char('\n') + parts.below;
    drawPlanarText(
        painter, projection, layout.knee, layout.textDirection, layout.textNormal, label, style, anchor, false);
}

void drawProgressiveDimension(QPainter& painter, const ProgressiveGroupLayout& layout,
    const std::vector<QString>& texts, const PainterStyle& style, const ProjectionFunction& projection)
{
    applyPen(painter, style);
    const gp_Vec axis(layout.direction);
    const QPointF o = project(projection, layout.baselineOrigin);
    line(painter, projection, layout.baselineOrigin.Translated(axis * layout.minPosition),
        layout.baselineOrigin.Translated(axis * layout.maxPosition));

    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(o, style.gap, style.gap);
    painter.restore();

    const QPointF feature = project(projection, layout.origin);
    if (std::abs(feature.x() - o.x()) + std::abs(feature.y() - o.y()) > 0.5)
        painter.drawLine(feature, o);

    const double s = style.worldUnitsPerPixel;
    const double probe = s > 1e-12 ? std::max(1e-9, 32.0 * s) : 1.0;
    for (std::size_t i = 0; i < layout.ticks.size(); ++i) {
        const ProgressiveTick& tick = layout.ticks[i];
        const QPointF polyline[]
            = { project(projection, tick.featurePoint), project(projection, tick.projectedFeaturePoint),
                  project(projection, tick.extensionEnd), project(projection, tick.baselinePoint) };
        painter.drawPolyline(polyline, 4);
        arrow(painter, projection, tick.arrowBase, tick.baselinePoint, style);

        if (i >= texts.size() || texts[i].isEmpty())
            continue;
        // Reading direction: along the extension, turned on screen so that
        // the text reads left to right, or upwards where it runs steeper than
        // 45 degrees. The text frame is never mirrored, so how the text
        // stands follows from where its reading direction points; a rule on
        // the plane's normal would stand it on its head whenever the camera
        // looks at the plane from its other side.
        gp_Dir reading = tick.textDirection;
        const QPointF r = projectedAxis(projection, tick.textAnchor, gp_Vec(tick.textDirection), probe);
        if ((std::abs(r.x()) >= std::abs(r.y()) && r.x() < 0.0) || (std::abs(r.x()) < std::abs(r.y()) && r.y() > 0.0))
            reading.Reverse();
        applyFont(painter, style);
        const double width = QFontMetricsF(painter.font()).horizontalAdvance(texts[i]);
        const gp_Pnt centre = tick.textAnchor.Translated(gp_Vec(tick.textDirection) * (0.5 * width * std::max(0.0, s)));
        const QString& text = texts[i];
        paintInPlane(painter, projection, centre, reading, layout.normal, style,
            [&text, width](QPainter& p) { p.drawText(QPointF(-0.5 * width, 0.0), text); });
    }
}

void drawTextLabel(QPainter& painter, const TextLabelPlacement& placement, const PainterStyle& style,
    const ProjectionFunction& projection)
{
    if (placement.text.isEmpty())
        return;
    applyPen(painter, style);
    drawPlanarText(painter, projection, placement.position, placement.xDirection, placement.normal, placement.text,
        style, 0.5, false);
}

void drawRoughnessSymbol(QPainter& painter, const RoughnessSymbolLayout& geometry, const QString& label,
    const QColor& color, const PainterStyle& style, const ProjectionFunction& projection)
{
    const QColor c = color.isValid() ? color : kDefaultColor;
    QPen pen(c);
    pen.setWidthF(style.lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(QBrush(c));
    const QPointF symbol = project(projection, geometry.symbolPoint);
    const QPointF anchor = project(projection, geometry.anchorPoint);
    if (std::hypot(symbol.x() - anchor.x(), symbol.y() - anchor.y()) >= 0.5)
        painter.drawLine(symbol, anchor);
    if (label.isEmpty())
        return;
    // The label stands on a face tinted in its own colour: a dark box behind
    // it keeps it readable against the tint, the part and the background.
    applyFont(painter, style);
    const QFontMetricsF metrics(painter.font());
    const double width = metrics.horizontalAdvance(label);
    const double margin = 0.25 * metrics.height();
    const QRectF box(-0.5 * width - margin, -metrics.ascent() - margin, width + 2.0 * margin,
        metrics.ascent() + metrics.descent() + 2.0 * margin);
    paintInPlane(painter, projection, geometry.symbolPoint, geometry.xDirection, geometry.normal, style,
        [&label, &box, width](QPainter& p) {
            p.fillRect(box, kRoughnessBackdrop);
            p.drawText(QPointF(-0.5 * width, 0.0), label);
        });
}

} // namespace overlay

overlay::PainterStyle painterStyleFor(const DimensionRecord& record)
{
    const DimensionStyle& source = record.style;
    overlay::PainterStyle style;
    const double weight = source.dimensionLineWeightMm > 0.0 ? source.dimensionLineWeightMm : 0.25;
    style.lineWidth = std::max(1.0, 4.0 * weight);
    style.arrowLength = source.arrowSizePixels;
    style.arrowHalfWidth
        = source.arrowSizePixels > 0.0 ? source.arrowSizePixels * std::tan(15.0 * 3.14159265358979323846 / 180.0) : 0.0;
    style.textHeight = source.textHeightPixels;
    style.toleranceTextHeight = source.toleranceTextHeightPixels;
    style.fontFamily = source.fontFamily;
    style.gap = std::max(3.0, 0.35 * source.arrowSizePixels);
    return style;
}

} // namespace velto
