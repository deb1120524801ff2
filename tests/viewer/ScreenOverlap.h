#pragma once

#include <QLineF>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace velto::test {

// The area a closed polygon on screen encloses, in square pixels.
inline double polygonArea(const QPolygonF& polygon)
{
    double twice = 0.0;
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % polygon.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(0.5 * twice);
}

// The screen area two polygons (text boxes, say) share, in square pixels.
inline double sharedArea(const QPolygonF& a, const QPolygonF& b)
{
    QPainterPath pa;
    pa.addPolygon(a);
    QPainterPath pb;
    pb.addPolygon(b);
    double total = 0.0;
    for (const QPolygonF& polygon : pa.intersected(pb).toFillPolygons())
        total += polygonArea(polygon);
    return total;
}

// Whether the segment runs through the convex polygon or touches it.
inline bool lineThrough(const QPolygonF& polygon, const QLineF& line)
{
    if (polygon.containsPoint(line.p1(), Qt::OddEvenFill) || polygon.containsPoint(line.p2(), Qt::OddEvenFill))
        return true;
    for (int i = 0; i < polygon.size(); ++i)
        if (QLineF(polygon[i], polygon[(i + 1) % polygon.size()]).intersects(line, nullptr)
            == QLineF::BoundedIntersection)
            return true;
    return false;
}

} // namespace velto::test
