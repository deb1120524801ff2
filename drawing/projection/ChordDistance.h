#pragma once

#include <QPointF>

namespace velto {

// Distances in the plane of a view, for the projection passes that judge
// how far ink strays from a straight line.

// The straight-line distance from a to b.
double planeDistance(const QPointF& a, const QPointF& b);

// How far p lies from the segment a-b: from its nearest point, or from a when
// the segment has no length at all.
double distanceToChord(const QPointF& p, const QPointF& a, const QPointF& b);

} // namespace velto
