/*
 * Proposes centres for leader texts without judging them. One generator serves notes that are free
 * to go anywhere, the other notes bound to a direction. Both add points through
 * appendCandidatePoint, which keeps the earlier of two near-duplicates, so the order of generation
 * survives in the list.
 */
#include "drawing/layout/LeaderCandidates.h"

#include "drawing/layout/ViewInk.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velto {

void appendCandidatePoint(QList<QPointF>& points, const QPointF& point)
{
    for (const QPointF& existing : points) {
        if (std::hypot(existing.x() - point.x(), existing.y() - point.y()) < 0.15) {
            return;
        }
    }
    points.append(point);
}

QList<QPointF> leaderTextCandidates(const QPointF& anchor, const QRectF& region, const ViewInk* ink,
    const QList<QRectF>& obstacles, const QSizeF& textSize, double distance, double spacing)
{
    QList<QPointF> points;
    const double diagonal = 1.0 / std::sqrt(2.0);
    const QPointF ring[] = { { diagonal, -diagonal }, { -diagonal, -diagonal }, { diagonal, diagonal },
        { -diagonal, diagonal }, { 1.0, 0.0 }, { -1.0, 0.0 }, { 0.0, -1.0 }, { 0.0, 1.0 } };
    // All three distances of one direction come before the next direction, diagonals first. At
    // distance 10 the first direction gives points 10, 16 and 23 from the anchor.
    for (const QPointF& direction : ring) {
        for (const double factor : { 1.0, 1.6, 2.3 }) {
            appendCandidatePoint(points, anchor + direction * (distance * factor));
        }
    }

    const QRectF area = region.normalized();
    // The ink bounds set the edges the text should clear, while the region still sets how far
    // along them a candidate may slide.
    const QRectF r = (ink != nullptr && ink->hasBounds) ? ink->bounds.normalized() : area;
    const double w = textSize.width();
    const double h = textSize.height();
    // Spacing 10 gives a clearance of 3.5 and a margin of 20; the floor of 2.5 takes over once
    // spacing drops below about 7.1.
    const double clearance = std::max(0.35 * spacing, 2.5);
    const double margin = 2.0 * spacing;

    std::vector<double> xs { anchor.x(), r.left(), r.right(), r.center().x() };
    std::vector<double> ys { anchor.y(), r.top(), r.bottom(), r.center().y() };
    for (const QRectF& obstacle : obstacles) {
        const QRectF q = obstacle.normalized();
        // Candidates are text centres, so half the text size is added to the clearance. For an
        // obstacle starting at 50, a text 20 wide and clearance 3.5, the centre goes to 36.5.
        xs.push_back(q.left() - w / 2.0 - clearance);
        xs.push_back(q.right() + w / 2.0 + clearance);
        ys.push_back(q.top() - h / 2.0 - clearance);
        ys.push_back(q.bottom() + h / 2.0 + clearance);
    }

    const double top = r.top() - h / 2.0 - clearance;
    const double bottom = r.bottom() + h / 2.0 + clearance;
    for (const double x : xs) {
        // Several values can clamp to the same limit; the duplicate test then keeps one of them.
        const double clamped = std::min(std::max(x, area.left() - margin), area.right() + margin);
        appendCandidatePoint(points, QPointF(clamped, top));
        appendCandidatePoint(points, QPointF(clamped, bottom));
    }
    const double left = r.left() - w / 2.0 - clearance;
    const double right = r.right() + w / 2.0 + clearance;
    for (const double y : ys) {
        const double clamped = std::min(std::max(y, area.top() - margin), area.bottom() + margin);
        appendCandidatePoint(points, QPointF(left, clamped));
        appendCandidatePoint(points, QPointF(right, clamped));
    }
    appendCandidatePoint(points, QPointF(left, top));
    appendCandidatePoint(points, QPointF(right, top));
    appendCandidatePoint(points, QPointF(left, bottom));
    appendCandidatePoint(points, QPointF(right, bottom));
    return points;
}

QList<QPointF> leaderTextCandidatesAlong(
    const QPointF& anchor, const QPointF& currentText, const QPointF& direction, double minimumDistance, double step)
{
    const double length = std::hypot(direction.x(), direction.y());
    if (length <= 1e-9) {
        return {};
    }
    const QPointF d = direction / length;
    QList<QPointF> points { currentText };
    const double h = std::max(std::hypot(currentText.x() - anchor.x(), currentText.y() - anchor.y()), minimumDistance);
    // With h 10 and step 5 the even steps run from 10 to 35, and the last two entries add 13.5 and
    // 17.5 between them. A point that coincides with the current text is dropped, as that one is
    // already first in the list.
    const double distances[] = { h, h + step, h + 2.0 * step, h + 3.0 * step, h + 4.0 * step, h + 5.0 * step,
        std::max(1.35 * h, 2.5 * step), std::max(1.75 * h, 3.5 * step) };
    for (const double distance : distances) {
        appendCandidatePoint(points, anchor + d * distance);
    }
    return points;
}

} // namespace velto
