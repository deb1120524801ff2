#pragma once

#include "drawing/ProjectedView.h"

#include <QPointF>

namespace velto::test {

// A projected circular arc (view mm, angles in radians) from `start` over
// `sweep`, with the curve's other fields left as they come.
inline ProjectedCurve projectedArc(QPointF centre, double radius, double start, double sweep)
{
    ProjectedCurve curve;
    curve.kind = ProjectedCurve::Kind::Arc;
    curve.arc.centre = centre;
    curve.arc.radius = radius;
    curve.arc.startAngle = start;
    curve.arc.sweep = sweep;
    return curve;
}

} // namespace velto::test
