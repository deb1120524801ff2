#pragma once

#include "drawing/ProjectedView.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <utility>

namespace velto {

// The points of the straight pieces a curve is cut into, first to last, so
// that every piece lies within `tolerance` (view mm) of the curve: an arc
// or ellipse in equal steps of its parameter, never fewer than one per
// 0.35 rad and 8 (its fixed count); a chain as few of its points as keep
// every piece within the tolerance less the chain's own (Douglas-Peucker
// from its first point to its last), so that a stretch straight on paper
// is one piece. A tolerance that is not above 0 or not finite gives the
// fixed count: the anchors of a chain. An arc or ellipse drawn as its
// stored curve (drawnAsChain) is cut as that chain.
QList<QPointF> cutCurvePoints(const ProjectedCurve& curve, double tolerance);

// The view's curves cut again so that their pieces lie within `tolerance`
// (view mm) of them: each curve's pieces take the place of the segments
// that named it, and an arc or ellipse fitted to a curve that strays from
// it by more than the tolerance is drawn as that curve (drawnAsChain).
// Straight edges and centre lines stay as they are.
void recutCurves(ProjectedView& view, double tolerance);

// The least and the most of c + a cos t + b sin t over [from, from + sweep]
// (sweep of either sign), one coordinate of an ellipse: at the ends, and
// where it turns.
std::pair<double, double> waveRange(double c, double a, double b, double from, double sweep);

// The extent of the curve: exact for an arc and an ellipse, the points of a
// chain.
QRectF curveBounds(const ProjectedCurve& curve);

} // namespace velto
