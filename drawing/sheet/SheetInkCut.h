#pragma once

#include "drawing/ProjectedView.h"
#include "drawing/sheet/SheetLayout.h"

#include <QList>

namespace velto {

// How far (sheet mm) a piece of a view's line work may stray from the
// model's curve it stands for, at the sheet's scale: well inside the 0.05 mm
// a drawing promises, the rest left for the points of a chain.
constexpr double kSheetInkToleranceMm = 0.03;

// Cuts the curves of every placed view again for the scale the placement
// shows it at (recutCurves, with kSheetInkToleranceMm on paper), so that
// what the sheet draws and what its layout reads lie within that distance of
// the model's curves, and brings the placement's segment counts up to date.
// A projection is cut before the sheet's scale is known (its fixed piece
// counts); a re-fit that changes the scale cuts again from the same curves.
// Views without a placement are left as they are.
void cutViewInkForSheet(QList<ProjectedView>& views, SheetLayout& layout);

} // namespace velto
