#pragma once

#include "drawing/arrangement/DimensionSides.h"

#include <QString>
#include <vector>

namespace velto {

struct DimensionRecord;
struct DimensionStyle;
struct PlanarTextMetrics;
class DrawingViewSet;

// Lays the records out around their views: groups on consecutive lanes,
// progressive groups on one lane of their own, end-to-end chains on one
// common lane, every other dimension on the innermost lane where it fits.
// Pinned records stay where they are (a stored manual placement is written
// again from the current view bounds). Only valid, visible records of a view
// with bounds take part, and only those of view `filter` when it is not
// empty. Returns how many unpinned records were placed. The same records and
// views always give the same placements.
int arrangeDrawingDimensions(std::vector<DimensionRecord>& records, const DrawingViewSet& views,
    const DimensionStyle& style, const QString& filter);

// The distance a progressive group's lane keeps from its neighbours: room for
// its longest text across the lane.
double progressiveLaneGap(const std::vector<const DimensionRecord*>& members, const DimensionStyle& style);

// Places two or more end-to-end dimensions on one lane of one side (the
// longest member's side, else its opposite); returns how many were placed
// (0 when a member has no direction on the chosen side).
int placeDimensionChain(std::vector<DimensionLaneSlot*>& members, const DimensionStyle& style,
    const PlanarTextMetrics& metrics, std::vector<PlacedDimension>& placed);

// Direction slots first; then shorter spans before longer (a span inside
// another therefore goes first).
bool orderRemainingDimensions(const DimensionLaneSlot& a, const DimensionLaneSlot& b);

} // namespace velto
