/*
 * Places linear dimensions at a chosen offset and measures the sheet room that a dimension and its
 * text take. The placing methods rebuild the line work first, then copy its text anchor and derive
 * the bounds, because the bounds read the new line work. The box functions and DrawnText centre on
 * that anchor, or on the text point when there is no line work. The box functions turn a text only
 * by quarter turns, while DrawnText keeps its true angle.
 */
#include "drawing/dimensions/ProjectedDimensionGeometry.h"

#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/dimensions/ProjectedDimension.h"
#include "drawing/layout/SheetGeometry.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace velto {
namespace {

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

LinearTextSide textSideOf(int mode)
{
    switch (mode) {
    case 1:
        return LinearTextSide::BeyondStart;
    case 2:
        return LinearTextSide::BeyondEnd;
    default:
        return LinearTextSide::Automatic;
    }
}

} // namespace

void ProjectedDimension::placeLinearAtOffset(
    const QPointF& p0, const QPointF& p1, const QPointF& direction, const QPointF& normal, double offset)
{
    const QPointF m = (p0 + p1) / 2.0;
    // Moves the midpoint along the normal until its own distance along it equals the offset. With
    // p0 (0, 5), p1 (40, 5), normal (0, 1) and offset 12, m is (20, 5), its distance is 5, and the
    // text goes to (20, 12). The normal must have unit length for this to hold.
    const QPointF textPosition = m + normal * (offset - dot(m, normal));
    lineWork = buildLinearLineWork(p0, p1, textPosition, direction, layoutText(), LinearTextSide::Automatic);
    // The builder may move the text away from the position asked for, so the point is read back
    // from its result.
    textPoint = lineWork.textAnchor;
    sheetBounds = projectedDimensionBounds(*this);
}

void ProjectedDimension::rebuildLinearLineWork(
    const QPointF& p0, const QPointF& p1, const QPointF& direction, int textSide)
{
    // The direction must have unit length: n both measures the offset and lays it off again, so a
    // length of 2 would make the offset four times as large.
    const QPointF n(-direction.y(), direction.x());
    const QPointF m = (p0 + p1) / 2.0;
    // Has to be read before lineWork is replaced below. For p0 (0, 0), p1 (40, 0) and a line
    // starting at (0, 12), the difference is (-20, 12) and n is (0, 1), which gives 12; the part
    // along the line drops out.
    const double f = dot(lineWork.lineStart - m, n);
    lineWork = buildLinearLineWork(p0, p1, m + n * f, direction, layoutText(), textSideOf(textSide));
    textPoint = lineWork.textAnchor;
    sheetBounds = projectedDimensionBounds(*this);
}

QRectF projectedDimensionBounds(const ProjectedDimension& projected)
{
    QList<QPointF> points = projected.witnessPoints;
    const DimensionLineWork& work = projected.lineWork;
    const bool drawn = work.kind != LineWorkKind::None;
    if (drawn) {
        points.append(work.lineStart);
        points.append(work.lineEnd);
        points.append(work.textAnchor);
        points.append(work.extensionLines);
        for (const DimensionArrow& arrow : work.arrows) {
            points.append(arrow.tip);
        }
        for (const DimensionCircle& circle : work.circles) {
            // Two opposite corners of the circle's square are enough, since only the extremes of
            // the points count.
            points.append(circle.center + QPointF(circle.radius, circle.radius));
            points.append(circle.center - QPointF(circle.radius, circle.radius));
        }
    }
    return pointsBounds(points, drawn ? work.textAnchor : projected.textPoint);
}

QRectF projectedTextBox(const ProjectedDimension& projected, double textHeight)
{
    QSizeF size = estimateTextBox(projected.layoutText(), textHeight);
    const bool drawn = projected.lineWork.kind != LineWorkKind::None;
    // The angle's sign does not matter: -90 swaps width and height just as 60 does, while exactly
    // 45 leaves the box lying flat.
    if (drawn && std::abs(projected.lineWork.textAngleDeg) > 45.0) {
        size.transpose();
    }
    const QPointF centre = drawn ? projected.lineWork.textAnchor : projected.textPoint;
    return QRectF(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(), size.height());
}

QRectF projectedDrawnTextBox(const ProjectedDimension& projected, double textHeight)
{
    const bool toleranced = !projected.upperToleranceText.isEmpty() || !projected.lowerToleranceText.isEmpty();
    // A toleranced value is drawn stacked, so its sizing text gives the width instead of the full
    // one-line text.
    QSizeF size = drawnTextSize(toleranced ? projected.layoutText() : projected.text, textHeight);
    const bool drawn = projected.lineWork.kind != LineWorkKind::None;
    if (drawn && std::abs(projected.lineWork.textAngleDeg) > 45.0) {
        size.transpose();
    }
    // Half the width of a 0.25 mm line.
    size += QSizeF(0.25, 0.25);
    const QPointF centre = drawn ? projected.lineWork.textAnchor : projected.textPoint;
    return QRectF(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(), size.height());
}

DrawnText::DrawnText(const ProjectedDimension& projected, double textHeight)
{
    const bool toleranced = !projected.upperToleranceText.isEmpty() || !projected.lowerToleranceText.isEmpty();
    const QSizeF size
        = drawnTextSize(toleranced ? projected.layoutText() : projected.text, textHeight) + QSizeF(0.25, 0.25);
    const bool drawn = projected.lineWork.kind != LineWorkKind::None;
    m_centre = drawn ? projected.lineWork.textAnchor : projected.textPoint;
    // A non-finite angle counts as 0, which keeps NaN out of the sine, the cosine and the bounds.
    const double angle = drawn && std::isfinite(projected.lineWork.textAngleDeg)
        ? projected.lineWork.textAngleDeg * std::numbers::pi / 180.0
        : 0.0;
    m_cos = std::cos(angle);
    m_sin = std::sin(angle);
    m_local = QRectF(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height());
    // The sheet turns a text by its angle with y downwards: a point (u, v)
    // of the text lands on centre + (u cos - v sin, u sin + v cos).
    const double halfWidth = (std::abs(m_cos) * size.width() + std::abs(m_sin) * size.height()) / 2.0;
    // A 20 by 4 box turned by 30 degrees has a half width of (17.32 + 2) / 2 = 9.66 and a half
    // height of (10 + 3.46) / 2 = 6.73.
    const double halfHeight = (std::abs(m_sin) * size.width() + std::abs(m_cos) * size.height()) / 2.0;
    m_bounds = QRectF(m_centre.x() - halfWidth, m_centre.y() - halfHeight, 2.0 * halfWidth, 2.0 * halfHeight);
}

bool DrawnText::meets(const QPointF& a, const QPointF& b) const
{
    // Turns a sheet point back by the text's angle, the inverse of the mapping in the constructor.
    // Lengths and straight lines survive the turn, so the sloping box can be tested as the upright
    // m_local.
    auto local = [this](const QPointF& p) {
        const QPointF d = p - m_centre;
        return QPointF(d.x() * m_cos + d.y() * m_sin, -d.x() * m_sin + d.y() * m_cos);
    };
    return segmentMeetsRect(local(a), local(b), m_local);
}

} // namespace velto
