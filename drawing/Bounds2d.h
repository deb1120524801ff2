#pragma once

#include <QPointF>

namespace velto {

// An axis-aligned box in view-plane coordinates (x along a drawing view's X
// direction, y along its Y direction). An empty box is invalid; the first
// point added makes it valid.
struct Bounds2d {
    bool valid = false;
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;

    void add(double x, double y);
    void add(const QPointF& point) { add(point.x(), point.y()); }

    // Both boxes valid and overlapping after `other` is grown by `margin` on
    // every side; boxes that only touch overlap for a positive margin only.
    bool overlaps(const Bounds2d& other, double margin) const;
};

} // namespace velto
