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

// How far a dimension's text box lies from the nearest line drawn for that
// dimension alone: its dimension or leader line and extension lines, or for a
// progressive member its tick with any jog (not the group's baseline and
// origin line). 0 when a line touches the box; infinite without lines.
double textGapToOwnLines(const ProjectedDimension& dimension, const QRectF& textBox);

// How far across a progressive member's text stands from its tick (the line
// through its arrow's tip): the length of the jog that leads to it. 0 for
// other kinds and for a member without a tick.
double progressiveLeaderShift(const ProjectedDimension& dimension);

// Measures a finished layout without moving anything: per view, text
// overlaps, lines through texts (each value's drawn characters against the
// lines of every other dimension of any view, the room between two views
// being shared, and against every line the views draw and the arrows of
// folded views; a "lineText"
// finding names the value first and the other dimension second, none for a
// view's line), texts off the
// inner rect, far fly-outs, texts farther than a text height from their own
// lines or, for progressive values, farther across than
// progressiveLeaderLimit, linear texts and dimension lines on the part,
// callouts whose leaders share a line, chain breaks, containment order and
// crowding; a dimension reaching past the inner rect is named by an
// "offSheet" finding. One progressive value standing once for ticks of
// several stacked groups (same text, same place) is no overlap and no line
// through a text. Adds to the counters of `stats` and appends a collision for
// each finding that names dimensions.
void auditDimensionLayout(const QList<ProjectedDimension>& dimensions, const QList<DimensionViewGroup>& groups,
    const SheetLayout& layout, const QHash<QString, ViewInk>& inks, double textHeight, DimensionSolverStats& stats);

} // namespace velto
