#pragma once

#include "drawing/sheet/SheetLayout.h"

#include <QPointF>
#include <QString>

namespace velto {

// Maps a point of a view's projected plane (x right, y down, model units) into
// the placement's sheet rectangle. The source is the projected bounds, or the
// model bounds when the view has no projection. False, leaving `sheetPoint`
// alone, when either rectangle is kCoincidentPointTolerance or less wide or high.
bool mapViewPointToSheet(const QPointF& viewPoint, const DrawingViewPlacement& placement, QPointF& sheetPoint);

// A 10 mm arrow on the line between the two views' centres, ending 3 mm
// outside the target's sheet rectangle and pointing at it. False when either
// rectangle is empty, they overlap, share a centre, or the line does not enter
// the target from outside.
bool viewDirectionArrow(
    const DrawingViewPlacement& target, const DrawingViewPlacement& source, QPointF& tail, QPointF& tip);

// "A" to "Z" for auxiliary views "aux-1" to "aux-26", the number beyond that;
// empty for principal views and for ids whose number is missing or not
// positive.
QString auxiliaryViewLetter(const DrawingViewPlacement& placement);

} // namespace velto
