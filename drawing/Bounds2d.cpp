/*
 * Grows a box point by point and tests two boxes for overlap.
 */
#include "drawing/Bounds2d.h"

#include <algorithm>

namespace velto {

void Bounds2d::add(double x, double y)
{
    if (!valid) {
        minX = maxX = x;
        minY = maxY = y;
        valid = true;
        return;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

bool Bounds2d::overlaps(const Bounds2d& other, double margin) const
{
    // Along x, 0..10 against 10..20 fails at margin 0 (10 > 10) but passes at margin 1 (10 > 9).
    return valid && other.valid && minX < other.maxX + margin && maxX > other.minX - margin
        && minY < other.maxY + margin && maxY > other.minY - margin;
}

} // namespace velto
