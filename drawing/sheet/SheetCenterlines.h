#pragma once

#include "drawing/ProjectedView.h"
#include "drawing/sheet/SheetLayout.h"

#include <QList>

namespace velto {

// How far a centre line may run past its view's rectangle on the sheet, in
// sheet millimetres, at any scale.
constexpr double kCenterlineOvershootMm = 3.0;

// Cuts every centre line of the placed views to its view's sheet rectangle
// grown by kCenterlineOvershootMm and to the drawing area, and drops those
// left with nothing. A projection sizes centre lines from the model (a cross
// 1.3 radii long each way, an axis line 1.5 radii past a lone circle), which
// on a large round part reaches far past its outline and, reduced to a small
// scale, into the next view or across the frame. Views without a placement,
// and other ink, are left as they are.
void keepCenterlinesOnViews(QList<ProjectedView>& views, const SheetLayout& layout);

// The part of the segment from `a` to `b` inside `rect` (edges included);
// false when none of it is.
bool clipSegmentToRect(QPointF& a, QPointF& b, const QRectF& rect);

} // namespace velto
