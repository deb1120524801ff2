#pragma once

#include "drawing/fit/SheetViewCandidate.h"

#include <QRectF>

namespace velto {

struct DrawingOptions;
struct DrawingScale;

// Places the views within the usable rectangle, centred as one block: top
// above front, right beside front (third-angle), the other views in a row
// below, and auxiliary views folded off the principal view they are
// perpendicular to where there is room. Fills every candidate's slot and
// sheet rectangles and fold parent; false, with the rectangles not to be
// used, when there is no front view or the block does not fit.
bool arrangeDrawingViews(
    SheetViewCandidates& candidates, const DrawingScale& scale, const DrawingOptions& options, const QRectF& usable);

} // namespace velto
