/*
 * Trims centre lines in view coordinates against a limit that is defined on the sheet. For each
 * placed view, the allowed sheet rectangle is mapped back into the view plane by viewRectOf, and
 * clipSegmentToRect then cuts the view's centre lines to it. The segments stay in view coordinates
 * throughout, so the placement still maps them to the sheet afterwards.
 */
#include "drawing/sheet/SheetCenterlines.h"

#include "drawing/sheet/ViewPlacementMapping.h"

#include <algorithm>
#include <cmath>

namespace velto {
namespace {

// The view-plane rectangle that the placement maps onto `sheetRect`; false
// when the placement's mapping is degenerate.
bool viewRectOf(const QRectF& sheetRect, const DrawingViewPlacement& placement, QRectF& viewRect)
{
    // The mapping is inverted from two samples, which holds for a scale and offset per axis
    // without rotation. If (0, 0) lands on (100, 80) and (1, 1) on (100.5, 79.5), sx is 0.5, and
    // sheet x 50 comes back as view x -100.
    QPointF origin;
    QPointF unit;
    if (!mapViewPointToSheet(QPointF(0.0, 0.0), placement, origin)
        || !mapViewPointToSheet(QPointF(1.0, 1.0), placement, unit))
        return false;
    const double sx = unit.x() - origin.x();
    const double sy = unit.y() - origin.y();
    // Written as a negated comparison so that NaN is refused along with zero, before the
    // divisions.
    if (!(std::abs(sx) > 0.0) || !(std::abs(sy) > 0.0) || !std::isfinite(sx) || !std::isfinite(sy))
        return false;
    const QPointF a((sheetRect.left() - origin.x()) / sx, (sheetRect.top() - origin.y()) / sy);
    const QPointF b((sheetRect.right() - origin.x()) / sx, (sheetRect.bottom() - origin.y()) / sy);
    // A negative sx or sy swaps the corners; normalizing puts them back in order.
    viewRect = QRectF(a, b).normalized();
    return std::isfinite(viewRect.width()) && std::isfinite(viewRect.height());
}

} // namespace

bool clipSegmentToRect(QPointF& a, QPointF& b, const QRectF& rect)
{
    // Liang-Barsky: the part of a + t (b - a), t in [0, 1], on the inner
    // side of all four edges.
    const QRectF r = rect.normalized();
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = { -dx, dx, -dy, dy };
    const double q[4] = { a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y() };
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so no t exists: it is either wholly outside it
        // or not limited by it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Negative p means entering across the edge, positive leaving. From x = -10 to 10 against
        // a rectangle from -5 to 5, t0 becomes 0.25 and t1 0.75, which gives -5 to 5.
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both ends are computed from the old start, so it is saved before a is overwritten. On a
    // false return a and b are unchanged.
    const QPointF start = a;
    a = start + t0 * QPointF(dx, dy);
    b = start + t1 * QPointF(dx, dy);
    return true;
}

void keepCenterlinesOnViews(QList<ProjectedView>& views, const SheetLayout& layout)
{
    const QRectF area = layout.sheetRects.innerRect.normalized();
    for (ProjectedView& view : views) {
        const DrawingViewPlacement* placement = layout.findPlacement(view.viewId);
        if (placement == nullptr)
            continue;
        QRectF reach = placement->sheetBoundsMm.normalized().adjusted(
            -kCenterlineOvershootMm, -kCenterlineOvershootMm, kCenterlineOvershootMm, kCenterlineOvershootMm);
        // An empty drawing area sets no limit; intersecting with it would leave nothing.
        if (!area.isEmpty())
            reach = reach.intersected(area);
        QRectF limit;
        if (reach.isEmpty() || !viewRectOf(reach, *placement, limit))
            continue;
        QList<ProjectedSegment> kept;
        kept.reserve(view.segments.size());
        // Taken by value because clipping moves the ends; the cut copy is what gets kept. A line
        // that only touches the limit shrinks to a point and is dropped.
        for (ProjectedSegment segment : view.segments) {
            if (segment.role == ProjectedSegmentRole::Centerline
                && (!clipSegmentToRect(segment.start, segment.end, limit) || segment.start == segment.end))
                continue;
            kept.append(segment);
        }
        view.segments = kept;
    }
}

} // namespace velto
