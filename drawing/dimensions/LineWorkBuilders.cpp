/*
 * Builds the drawable parts of a dimension in sheet coordinates: a main line, extension lines,
 * arrows, and the place and angle of the text. The linear and leader builders start from sheet
 * points. The progressive one first takes model points through the view plane and the placement.
 * Each returns a default-constructed result when its input cannot be drawn. Extension lines are a
 * flat list of points read in pairs, which the segment, point and bounds helpers at the end rely
 * on. Sheet y grows downward, so a negative y offset moves up.
 */
#include "drawing/dimensions/LineWorkBuilders.h"

#include "drawing/layout/SheetGeometry.h"

#include "core/ProgressiveGroupLayout.h"
#include "drawing/DrawingView.h"
#include "drawing/sheet/ViewPlacementMapping.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace velto {
namespace {

// Shorter vectors count as having no direction, so unit() never divides by a length near zero.
constexpr double kDegenerate = 1e-9;
constexpr double kCharacterHeight = 2.5;
constexpr double kArrowLength = 1.75;

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

// The unit vector, or (0, 0) when it is too short to have a direction.
QPointF unit(const QPointF& v)
{
    const double len = length(v);
    return len > kDegenerate ? v / len : QPointF();
}

// NaN makes every ordered comparison false and would slip through the range checks, so the
// builders test their points with this first.
bool finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Offset from the dimension line to the text centre, across the reading
// direction of a text at the angle.
QPointF textLift(double angleDeg)
{
    // At 0 degrees this gives (0, -1), above the line on the sheet; at -90 it gives (-1, 0), to
    // the left of a line whose text reads upward.
    const double theta = angleDeg * std::numbers::pi / 180.0;
    return QPointF(std::sin(theta), -std::cos(theta)) * kLinearTextLift;
}

// An estimate from the character count, not a font measurement: "12.5" gives 4 * 2.5 * 0.62 + 2 =
// 8.2 wide and 5 high. Empty text counts as one character and takes the minimum width of 6.5.
QRectF linearFitBox(const QPointF& centre, const QString& text, double angleDeg)
{
    const double characters = std::max<double>(text.size(), 1.0);
    double width = std::max(characters * kCharacterHeight * 0.62, 4.5) + 2.0;
    double height = 5.0;
    // The box stays parallel to the sheet's axes, so steep text swaps its sides instead of turning
    // the box.
    if (std::abs(angleDeg) > 45.0) {
        std::swap(width, height);
    }
    return QRectF(centre.x() - width / 2.0, centre.y() - height / 2.0, width, height);
}

// Rectangles that only touch along an edge do not overlap, and one without width or height
// overlaps nothing.
bool overlapWithArea(const QRectF& a, const QRectF& b)
{
    const double w = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return w > 0.0 && h > 0.0;
}

bool isDrawnKind(LineWorkKind kind)
{
    return kind == LineWorkKind::Linear || kind == LineWorkKind::Leader || kind == LineWorkKind::Progressive;
}

} // namespace

// Takes the line's direction from `direction`, or from p0 to p1 when that is zero, and its
// distance from the text's position. For p0 (0, 0), p1 (20, 0), direction (1, 0) and text at (10,
// -3), the line runs from (0, -8) to (20, -8).
DimensionLineWork buildLinearLineWork(const QPointF& p0, const QPointF& p1, const QPointF& textPosition,
    const QPointF& direction, const QString& text, LinearTextSide textSide)
{
    if (!finite(p0) || !finite(p1) || !finite(textPosition) || !finite(direction)) {
        return {};
    }
    QPointF d = unit(direction);
    if (d.isNull()) {
        d = unit(p1 - p0);
    }
    if (d.isNull()) {
        return {};
    }
    const QPointF n(-d.y(), d.x());
    // The signed distance of the text from p0 across the line; its sign picks the side of the
    // feature the dimension goes on.
    const double g = dot(textPosition - p0, n);
    double offset = g;
    // Keeps the line at least 8 from p0 on the side the text chose; a text level with p0 goes to
    // the positive side.
    if (g >= 0.0 && g < 8.0) {
        offset = 8.0;
    } else if (g < 0.0 && g > -8.0) {
        offset = -8.0;
    }
    const double side = g >= 0.0 ? 1.0 : -1.0;

    const QPointF a = p0 + n * offset;
    // p1 may lie at another depth than p0, so its own depth is taken off to bring b onto a's line:
    // with n = (0, 1) and offset -8, p1 (20, 5) moves by -13 to (20, -8).
    const QPointF b = p1 + n * (offset - dot(p1 - p0, n));

    DimensionLineWork work;
    work.kind = LineWorkKind::Linear;
    // Each extension line leaves a gap of 1 at its measured point and runs 2 past the dimension
    // line.
    work.extensionLines = { p0 + n * side, a + n * (2.0 * side), p1 + n * side, b + n * (2.0 * side) };
    work.textAngleDeg = readableTextAngle(d);
    const QPointF lift = textLift(work.textAngleDeg);
    const QPointF middle = (a + b) / 2.0;
    work.textAnchor = middle + lift;

    // Taken from a to b and not from d, since d may point the other way along the line; the arrows
    // need the true order of the ends.
    const QPointF u = unit(b - a);
    const QList<DimensionArrow> inside { { a, -u, ArrowStyle::OutwardOpen }, { b, u, ArrowStyle::OutwardOpen } };
    if (!arrowsIntersectRect(inside, linearFitBox(work.textAnchor, text, work.textAngleDeg))) {
        work.lineStart = a;
        work.lineEnd = b;
        work.arrows = inside;
        return work;
    }

    // The text leaves no room between the ends, so the arrows turn round: their tips stay on a and
    // b while their bodies lie outside.
    work.arrows = { { a, u, ArrowStyle::InwardOpen }, { b, -u, ArrowStyle::InwardOpen } };
    const double w = noteTextWidth(text);
    bool beyondEnd = false;
    switch (textSide) {
    case LinearTextSide::BeyondStart:
        beyondEnd = false;
        break;
    case LinearTextSide::BeyondEnd:
        beyondEnd = true;
        break;
    default:
        // Without an explicit side, the text goes to the half it was placed in; a tie goes to the
        // end.
        beyondEnd = dot(textPosition, d) >= dot(middle, d);
        break;
    }
    // The line is lengthened to run along the whole text. With w = 5.5 it reaches 9 past b and the
    // text is centred 6.25 past b, so the text begins 3.5 out, clear of the arrow, and stops where
    // the line does.
    if (beyondEnd) {
        work.lineStart = a - u * 2.5;
        work.lineEnd = b + u * (w + 3.5);
        work.textAnchor = b + u * (w / 2.0 + 3.5) + lift;
    } else {
        work.lineStart = a - u * (w + 3.5);
        work.lineEnd = b + u * 2.5;
        work.textAnchor = a - u * (w / 2.0 + 3.5) + lift;
    }
    return work;
}

// With a preferred direction the leader keeps that direction and the text moves to suit it;
// without one the text stays at `textPosition` and the knee is worked out from it.
DimensionLineWork buildLeaderLineWork(const QPointF& anchor, const QPointF& textPosition, double offset,
    const QString& text, const QPointF& preferredDirection, double textHeight)
{
    if (!finite(anchor) || !finite(textPosition) || !std::isfinite(offset) || !finite(preferredDirection)) {
        return {};
    }
    const double height = std::isfinite(textHeight) && textHeight > 0.0 ? textHeight : kDefaultNoteTextHeight;
    const QPointF preferred = unit(preferredDirection);
    QPointF dir = preferred;
    if (dir.isNull()) {
        dir = unit(textPosition - anchor);
    }
    if (dir.isNull()) {
        dir = QPointF(1.0, -1.0) / std::numbers::sqrt2; // up and to the right on the sheet
    }
    // A negative offset counts as zero, so the leader cannot start behind its anchor.
    const QPointF start = anchor + dir * std::max(offset, 0.0);
    const double w = std::max(drawnTextSize(text, height).width(), 4.5);

    DimensionLineWork work;
    QPointF knee;
    double side = 1.0;
    if (!preferred.isNull()) {
        // Only the text's distance along the ray counts, with a minimum leg of 4.4: from start (0,
        // 0) along (1, 0), text at (3, 5) puts the knee at (4.4, 0).
        const double leg = std::max(4.4, dot(textPosition - start, dir));
        knee = start + dir * leg;
        side = knee.x() >= anchor.x() ? 1.0 : -1.0;
        work.textAnchor = QPointF(knee.x() + side * (w / 2.0 + 2.2), knee.y() - 3.2);
    } else {
        work.textAnchor = textPosition;
        side = textPosition.x() >= anchor.x() ? 1.0 : -1.0;
        // The inverse of the placement above: for text at (20, -10), w = 6 and an anchor to its
        // left, the knee is at (14.8, -6.8), below the text and before its near edge.
        knee = QPointF(textPosition.x() - side * (w / 2.0 + 2.2), textPosition.y() + 3.2);
    }

    work.kind = LineWorkKind::Leader;
    work.lineStart = start;
    work.lineEnd = knee;
    // The landing runs under the whole text and 1.2 mm past it.
    work.extensionLines = { knee, knee + QPointF(side * (w + 3.4), 0.0) };
    QPointF v = unit(knee - start);
    if (v.isNull()) {
        v = dir;
    }
    work.arrows = { { start, -v, ArrowStyle::InwardOpen } };
    work.textAngleDeg = 0.0;
    return work;
}

DimensionLineWork buildProgressiveLineWork(const ProgressiveGroupLayout& group, const ProgressiveTick& tick,
    const DrawingView& view, const DrawingViewPlacement& placement)
{
    const gp_Vec along(group.direction);
    // The sheet points are read by index in this order, so a point inserted here shifts the
    // references below.
    const gp_Pnt modelPoints[] = {
        group.baselineOrigin.Translated(along * group.minPosition),
        group.baselineOrigin.Translated(along * group.maxPosition),
        group.origin,
        group.baselineOrigin,
        tick.featurePoint,
        tick.projectedFeaturePoint,
        tick.extensionEnd,
        tick.baselinePoint,
        tick.textAnchor,
    };
    QPointF sheet[std::size(modelPoints)];
    for (std::size_t i = 0; i < std::size(modelPoints); ++i) {
        if (!mapModelPointToSheet(modelPoints[i], view, placement, sheet[i]) || !finite(sheet[i])) {
            return {};
        }
    }
    const QPointF& baselineStart = sheet[0];
    const QPointF& baselineEnd = sheet[1];
    const QPointF& origin = sheet[2];
    const QPointF& baselineOrigin = sheet[3];
    const QPointF& feature = sheet[4];
    const QPointF& foot = sheet[5];
    const QPointF& baselinePoint = sheet[7];
    // The tick end and the tick's own text point only have to map.

    // Extensions that collapse to a point in this view are not drawn.
    const auto apart
        = [](const QPointF& a, const QPointF& b) { return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y()) > 1e-6; };
    DimensionLineWork work;
    if (apart(origin, baselineOrigin)) {
        work.extensionLines << origin << baselineOrigin;
    }
    if (apart(feature, foot)) {
        work.extensionLines << feature << foot;
    }
    // A foot already on the baseline gives no direction, so the tick's own extension direction, as
    // the view shows it, takes over.
    QPointF u = unit(baselinePoint - foot);
    if (u.isNull()) {
        u = viewDirection2D(gp_Vec(tick.extensionDirection), view);
    }
    if (u.isNull()) {
        return {};
    }
    const QPointF tickEnd = baselinePoint + u * 2.0;
    work.extensionLines << foot << tickEnd;

    work.kind = LineWorkKind::Progressive;
    work.lineStart = baselineStart;
    work.lineEnd = baselineEnd;
    work.circles = { { baselineOrigin, 1.2 } };
    work.arrows = { { baselinePoint, viewDirection2D(gp_Vec(tick.arrowDirection), view), ArrowStyle::InwardOpen } };
    // Each lane moves the text 14 further out, so crowded ticks can be staggered: lane 0 sits 4
    // past the tick's end, lane 2 sits 32 past it. Negative lanes count as 0.
    work.textAnchor = tickEnd + u * (std::max(tick.lane, 0) * 14.0 + 4.0);
    work.textAngleDeg = readableTextAngle(u);
    return work;
}

double noteTextWidth(const QString& text)
{
    return std::max(static_cast<double>(text.size()) * kCharacterHeight * 0.55, 4.5);
}

// The half-angle at the tip is 15 degrees, so a length of 1.75 gives a base about 0.94 wide. A
// zero direction yields three copies of the tip, and a size that is not positive falls back to the
// standard length.
std::array<QPointF, 3> arrowheadTriangle(const QPointF& tip, const QPointF& direction, double size)
{
    const QPointF u = unit(direction);
    if (u.isNull()) {
        return { tip, tip, tip };
    }
    const double len = size > 0.0 ? size : kArrowLength;
    const QPointF n(-u.y(), u.x());
    const QPointF base = tip - u * len;
    const QPointF half = n * (len * std::tan(15.0 * std::numbers::pi / 180.0));
    return { tip, base + half, base - half };
}

// Tests the upright bounding box of each arrowhead, widened by 0.4, instead of the triangle
// itself, so a slanted arrow may count as hitting a rectangle it only comes near.
bool arrowsIntersectRect(const QList<DimensionArrow>& arrows, const QRectF& rect)
{
    const QRectF target = rect.normalized();
    for (const DimensionArrow& arrow : arrows) {
        const std::array<QPointF, 3> corners = arrowheadTriangle(arrow.tip, arrow.direction, kArrowLength);
        double left = corners[0].x();
        double right = left;
        double top = corners[0].y();
        double bottom = top;
        for (const QPointF& corner : corners) {
            left = std::min(left, corner.x());
            right = std::max(right, corner.x());
            top = std::min(top, corner.y());
            bottom = std::max(bottom, corner.y());
        }
        const QRectF footprint = QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-0.4, -0.4, 0.4, 0.4);
        if (overlapWithArea(footprint, target)) {
            return true;
        }
    }
    return false;
}

QList<SheetSegment> lineWorkSegments(const DimensionLineWork& lineWork)
{
    const bool leader = lineWork.kind == LineWorkKind::Leader;
    QList<SheetSegment> segments;
    // Points are taken two by two; an odd one at the end is ignored.
    for (qsizetype i = 0; i + 1 < lineWork.extensionLines.size(); i += 2) {
        segments.append({ lineWork.extensionLines[i], lineWork.extensionLines[i + 1],
            leader ? SheetSegmentKind::Leader : SheetSegmentKind::Extension });
    }
    if (isDrawnKind(lineWork.kind)) {
        segments.append({ lineWork.lineStart, lineWork.lineEnd,
            leader ? SheetSegmentKind::Leader : SheetSegmentKind::DimensionLine });
    }
    return segments;
}

// Holds the ends of the lines only, not arrows, circles or text. Shared points repeat: a leader's
// knee appears once for the landing and once for the main line.
QList<QPointF> lineWorkPoints(const DimensionLineWork& lineWork)
{
    QList<QPointF> points;
    for (const SheetSegment& segment : lineWorkSegments(lineWork)) {
        points.append(segment.start);
        points.append(segment.end);
    }
    return points;
}

// `extraPoint` seeds the bounds, so an empty list still gives a box of 1 by 1 centred on it.
QRectF pointsBounds(const QList<QPointF>& points, const QPointF& extraPoint)
{
    double left = extraPoint.x();
    double right = left;
    double top = extraPoint.y();
    double bottom = top;
    for (const QPointF& point : points) {
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    // A straight horizontal or vertical line would give a rectangle without area, which Qt treats
    // as empty; a side under 1 grows by 0.5 at both ends.
    if (right - left < 1.0) {
        left -= 0.5;
        right += 0.5;
    }
    if (bottom - top < 1.0) {
        top -= 0.5;
        bottom += 0.5;
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool mapModelPointToSheet(
    const gp_Pnt& modelPoint, const DrawingView& view, const DrawingViewPlacement& placement, QPointF& sheetPoint)
{
    // The view plane's v grows upward; the sheet's y grows downward.
    const QPointF plane = view.toViewPlane(modelPoint);
    return mapViewPointToSheet(QPointF(plane.x(), -plane.y()), placement, sheetPoint);
}

// Uses the view's axes alone, not the placement, and flips y as the point mapping does. A
// direction along the line of sight comes back as (0, 0).
QPointF viewDirection2D(const gp_Vec& direction, const DrawingView& view)
{
    const QPointF sheet(
        direction.Dot(gp_Vec(view.frame.XDirection())), -direction.Dot(gp_Vec(view.frame.YDirection())));
    return unit(sheet);
}

// Folds the angle into [-90, 90) so text is never upside down, and opposite vectors read alike:
// (-1, 0) gives 180, then 0. Straight down gives 90, then -90, so vertical text reads upward.
double readableTextAngle(const QPointF& vector)
{
    double angle = std::atan2(vector.y(), vector.x()) * 180.0 / std::numbers::pi;
    if (angle < -90.0) {
        angle += 180.0;
    } else if (angle >= 90.0) {
        angle -= 180.0;
    }
    return angle;
}

} // namespace velto
