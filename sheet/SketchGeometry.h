#pragma once

#include "sheet/SketchEntity.h"

#include <QPointF>

#include <vector>

namespace velto {

// The crossing of segments p1-p2 and q1-q2, end points included. Parallel,
// collinear (even overlapping) and degenerate segments have none.
bool segmentIntersection(const QPointF& p1, const QPointF& p2, const QPointF& q1, const QPointF& q2, QPointF& point);

// The nearest snap candidate strictly within `radius` of `point`: line ends,
// circle centres, then crossings of line pairs; on a tie the earlier one.
// False, leaving `snapped` alone, when none is that near.
bool snapSketchPoint(const std::vector<SketchEntity>& entities, const QPointF& point, double radius, QPointF& snapped);

// Cuts a line where the cutter line crosses it. Both pieces are full copies
// of the line (id included); the caller gives them ids of their own. False
// for non-lines, no crossing, or a crossing within 0.001 mm of either end.
bool splitSketchLine(const SketchEntity& line, const SketchEntity& cutter, SketchEntity& first, SketchEntity& second);

} // namespace velto
