#pragma once

#include "drawing/arrangement/DimensionSides.h"
#include "drawing/arrangement/PlacedLayoutIndex.h"

#include <QLineF>
#include <QPointF>
#include <vector>

namespace velto {

struct DimensionStyle;
struct PlanarTextMetrics;

inline constexpr int kLastDimensionLane = 128;
// How many lanes past the outermost one placed dimensions hold on a side a
// search still tries there. Beyond the placed dimensions a lane is free and a
// text clear of theirs, and the extension lines cross the same inner
// dimension lines on every farther lane: a linear dimension that fits on none
// of these lanes fits on no farther one, and a label there only lengthens its
// leader. Walking every lane to the last one for nothing made arranging a
// few hundred dimensions take seconds.
inline constexpr int kLanesBeyondPlaced = 4;

// The last lane a search over `side` tries: kLanesBeyondPlaced past the
// outermost lane held there, counting held lanes only while each lies within
// kLanesBeyondPlaced of the one before (a dimension that fitted nowhere, left
// on the last lane, does not stretch the search), at most kLastDimensionLane.
int lastSearchLane(DimensionSide side, const std::vector<PlacedDimension>& placed);

// Along-shifts that slide a text wider than its span past one end of the
// dimension line, smallest first, the negative of two equal magnitudes first.
std::vector<double> linearTextShiftCandidates(const DimensionLaneSlot& slot, const DimensionStyle& style);

// The first lane of the slot's side where it fits (shifting its text when
// that helps); false after the last lane, with the least bad lane as fallback
// (lane -1 when none was scored).
bool searchLinearLane(DimensionLaneSlot& slot, const DimensionStyle& style, const PlanarTextMetrics& metrics,
    const std::vector<PlacedDimension>& placed, int& lane, DrawingDimensionGeometry& geometry, int& fallbackLane,
    DrawingDimensionGeometry& fallbackGeometry, double& fallbackScore);

// Own side, then the opposite side, then the better fallback, which is
// written into the record; false when no lane fitted.
bool placeLinearDimension(DimensionLaneSlot& slot, const DimensionStyle& style, const PlanarTextMetrics& metrics,
    const std::vector<PlacedDimension>& placed, DrawingDimensionGeometry& geometry, int& lane);

// Along-shifts a label may take on its side, sorted as the text shifts.
std::vector<double> labelShiftCandidates(
    const DimensionLaneSlot& slot, const DimensionStyle& style, const std::vector<PlacedDimension>& placed);

// The cheapest place for a dimension without direction over all four sides;
// false, with nothing written, when no candidate keeps its text off the view.
bool placeDimensionLabel(DimensionLaneSlot& slot, const DimensionStyle& style, const PlanarTextMetrics& metrics,
    const std::vector<PlacedDimension>& placed, DrawingDimensionGeometry& geometry, int& lane);

} // namespace velto
