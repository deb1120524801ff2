/*
 * Measures point-to-point and point-to-segment distances, the latter by projecting onto the
 * segment.
 */
#include "drawing/projection/ChordDistance.h"

#include <algorithm>
#include <cmath>

namespace velto {

double planeDistance(const QPointF& a, const QPointF& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

double distanceToChord(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double lengthSquared = d.x() * d.x() + d.y() * d.y();
    if (lengthSquared <= 0.0)
        return planeDistance(p, a);
    // With a (0, 0), b (10, 0) and p (13, 4), 1.3 clamps to 1 and the distance is 5, measured from
    // b.
    const double t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / lengthSquared, 0.0, 1.0);
    return planeDistance(p, a + t * d);
}

} // namespace velto
