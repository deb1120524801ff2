#pragma once

#include "drawing/fit/SheetViewCandidate.h"

#include <QRectF>

namespace velto {

struct DrawingOptions;
struct DrawingScale;

// Places the views within the usable rectangle, centred as one block: top
// above front, right beside front (third-angle), the other views in a row
// below, and auxiliary views folded off the principal view they are
// perpendicular to where there is room; one that finds none joins the row
// past every view in its way. Fills every candidate's slot and sheet
// rectangles and fold parent; false, with the rectangles not to be used,
// when there is no front view, the block does not fit, or a view that could
// not fold finds no room in the row.
bool arrangeDrawingViews(
    SheetViewCandidates& candidates, const DrawingScale& scale, const DrawingOptions& options, const QRectF& usable);

// Width and height of the block the views and their margins make at the
// scale, as the arrangement measures it before placing anything; invalid
// without a front view.
QSizeF viewBlockSize(const SheetViewCandidates& candidates, const DrawingScale& scale, const DrawingOptions& options);

} // namespace velto
