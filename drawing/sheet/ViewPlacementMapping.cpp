/*
 * Relates a placed view's own plane to its rectangle on the sheet, and derives the direction arrow
 * and letter of a folded view from the placements. The scale and the point mapping share one
 * choice of source rectangle and one limit for degenerate sizes, so both measure a view against
 * the same bounds. No state is kept between calls.
 */
#include "drawing/sheet/ViewPlacementMapping.h"
#include "core/GeometryTolerances.h"

#include <algorithm>
#include <cmath>

namespace velto {
namespace {

constexpr double kDegenerateSize = kCoincidentPointTolerance;

// A projection without area, such as one of zero height, falls back to the model bounds just like
// a null one.
QRectF sourceRect(const DrawingViewPlacement& placement)
{
    const QRectF& source = placement.projectedBounds.isEmpty() ? placement.modelBounds : placement.projectedBounds;
    return source.normalized();
}

} // namespace

double DrawingViewPlacement::sheetScale() const
{
    const QRectF source = sourceRect(*this);
    if (source.width() <= kDegenerateSize || sheetBoundsMm.width() <= kDegenerateSize) {
        return 1.0;
    }
    return sheetBoundsMm.width() / source.width();
}

bool mapViewPointToSheet(const QPointF& viewPoint, const DrawingViewPlacement& placement, QPointF& sheetPoint)
{
    const QRectF source = sourceRect(placement);
    if (source.width() <= kDegenerateSize || source.height() <= kDegenerateSize) {
        return false;
    }
    const QRectF& sheet = placement.sheetBoundsMm;
    if (sheet.width() <= kDegenerateSize || sheet.height() <= kDegenerateSize) {
        return false;
    }
    // Each axis is scaled on its own, and points outside the source are extrapolated, not clamped.
    // With a source from x = 10, 100 wide, and a sheet rectangle from 50, 50 wide, x = 60 lands at
    // 75.
    sheetPoint = QPointF((viewPoint.x() - source.x()) / source.width() * sheet.width() + sheet.x(),
        (viewPoint.y() - source.y()) / source.height() * sheet.height() + sheet.y());
    return true;
}

bool viewDirectionArrow(
    const DrawingViewPlacement& target, const DrawingViewPlacement& source, QPointF& tail, QPointF& tip)
{
    const QRectF t = target.sheetBoundsMm.normalized();
    const QRectF u = source.sheetBoundsMm.normalized();
    if (t.isEmpty() || u.isEmpty() || t.intersects(u)) {
        return false;
    }
    const QPointF a = u.center();
    const QPointF b = t.center();
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    if (length < 1e-9) {
        return false;
    }
    const QPointF d = (b - a) / length;

    // Entry of the ray a + s·d into the target grown by 3 mm, by slabs.
    const QRectF g = t.adjusted(-3.0, -3.0, 3.0, 3.0);
    // The later of the two near crossings is the entry. From (0, 0) towards a grown target
    // spanning 40 to 80 in x and -20 to 20 in y, s is 40 and the arrow runs from (30, 0) to (40,
    // 0). The far crossings need no check, because the ray aims at the grown rectangle's centre.
    bool entered = false;
    double s = 0.0;
    // A ray parallel to the slab never crosses its sides, so it has to start between them; this
    // also avoids dividing by almost zero.
    if (std::abs(d.x()) < 1e-12) {
        if (a.x() < g.left() || a.x() > g.right()) {
            return false;
        }
    } else {
        const double sx = std::min((g.right() - a.x()) / d.x(), (g.left() - a.x()) / d.x());
        if (sx > 0.0) {
            entered = true;
        }
        s = std::max(sx, 0.0);
    }
    if (std::abs(d.y()) < 1e-12) {
        if (a.y() < g.top() || a.y() > g.bottom()) {
            return false;
        }
    } else {
        const double sy = std::min((g.bottom() - a.y()) / d.y(), (g.top() - a.y()) / d.y());
        if (sy > s) {
            s = sy;
            entered = true;
        }
    }
    // Not entered means that the source's centre already lies within the 3 mm margin around the
    // target.
    if (!entered || s <= 0.0 || s >= length) {
        return false;
    }
    tip = a + d * s;
    tail = tip - d * 10.0;
    return true;
}

QString auxiliaryViewLetter(const DrawingViewPlacement& placement)
{
    const QString prefix = QStringLiteral("aux-");
    if (!placement.id.startsWith(prefix, Qt::CaseSensitive)) {
        return {};
    }
    bool ok = false;
    // The whole rest of the id must be a number, so "aux-3b" has no letter, while "aux-3" gives
    // "C" and "aux-27" gives "27".
    const int number = placement.id.mid(prefix.size()).toInt(&ok, 10);
    if (!ok || number <= 0) {
        return {};
    }
    if (number <= 26) {
        return QString(QChar(static_cast<char16_t>(u'A' + number - 1)));
    }
    return QString::number(number);
}

} // namespace velto
