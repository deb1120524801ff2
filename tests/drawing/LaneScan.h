#pragma once

#include "drawing/arrangement/DimensionSides.h"

#include <vector>

namespace velto::test {

// Whether a lane-based dimension on `side` already holds `lane` over this
// extent, walking every placed dimension: the plain answer the arrangement's
// index of placed dimensions must give.
inline bool isLaneOccupied(
    DimensionSide side, double extentMin, double extentMax, int lane, const std::vector<PlacedDimension>& placed)
{
    for (const PlacedDimension& other : placed) {
        if (other.laneBased && other.lane == lane && other.side == side && extentMin < other.extentMax - 1e-6
            && extentMax > other.extentMin + 1e-6)
            return true;
    }
    return false;
}

} // namespace velto::test
