#pragma once

#include "drawing/dimensions/DimensionLayoutResult.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

namespace velto {

struct SheetLayout;
struct ViewInk;

// The projected dimensions of one view: their indices, ascending.
struct DimensionViewGroup {
    QString viewId;
    QList<int> indices;
};

// The dimensions with status Projected grouped by view id, the groups in the
// order of their first dimension.
QList<DimensionViewGroup> groupProjectedDimensionsByView(const QList<ProjectedDimension>& dimensions);

// Whether a text box stands on the part: on the ink's bounds centre-wise or
// touched by an ink segment; without ink, whether it overlaps the view rect.
bool textBoxInsidePart(const QRectF& textBox, const ViewInk* ink, const QRectF& viewRect);

// Measures a finished layout without moving anything: per view, text
// overlaps, lines through texts, texts off the inner rect, far fly-outs,
// linear texts and dimension lines on the part, chain breaks, containment
// order and crowding. Adds to the counters of `stats` and appends a
// collision for each finding that names dimensions.
void auditDimensionLayout(const QList<ProjectedDimension>& dimensions, const QList<DimensionViewGroup>& groups,
    const SheetLayout& layout, const QHash<QString, ViewInk>& inks, double textHeight, DimensionSolverStats& stats);

} // namespace velto
