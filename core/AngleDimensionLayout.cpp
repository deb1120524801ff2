#include "core/AngleDimensionLayout.h"

#include "core/AnnotationGeometry.h"
#include "core/DimensionStyle.h"
#include "core/GeometryTolerances.h"

#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velto {

AngleDimensionLayout layoutAngleDimension(const gp_Pnt& firstPoint, const gp_Pnt& vertex, const gp_Pnt& secondPoint,
    const gp_Pnt& textPoint, const DimensionStyle& style, double scale)
{
    scale = layoutScale(scale);
    const gp_Vec r1(vertex, firstPoint);
    const gp_Vec r2(vertex, secondPoint);
    if (isShortVector(r1) || isShortVector(r2))
        throw std::invalid_argument("angle dimension has a degenerate ray");
    const gp_Vec cross = r1.Crossed(r2);
    // |r1 x r2| = |r1| |r2| sin(angle): rays within the parallel tolerance
    // leave a normal of rounding noise.
    if (!(cross.Magnitude() > kParallelAngleTolerance * r1.Magnitude() * r2.Magnitude()))
        throw std::invalid_argument("angle rays are collinear");

    const gp_Vec u1 = r1.Normalized();
    const gp_Vec u2 = r2.Normalized();
    const gp_Vec n = cross.Normalized();
    const gp_Vec t1 = n.Crossed(u1).Normalized();

    AngleDimensionLayout layout;
    layout.vertex = vertex;
    layout.rayDirection1 = gp_Dir(u1);
    layout.rayDirection2 = gp_Dir(u2);
    layout.normal = gp_Dir(n);
    const double theta = std::acos(std::clamp(u1.Dot(u2), -1.0, 1.0));
    layout.angle = theta;

    const double arrow = std::max(kSmallestPositive, std::max(1.0, style.arrowSizePixels) * scale);
    layout.arrowLength = arrow;
    layout.arrowHalfWidth = std::max(kSmallestPositive, kArrowHalfAngleTangent * arrow);
    layout.textHeight = std::max(1.0, style.textHeightPixels);
    const double textGap = (0.5 * layout.textHeight + 4.0) * scale;

    gp_Vec w(vertex, textPoint);
    w -= n * n.Dot(w);
    double rho = w.Magnitude();
    if (!(rho > kCoincidentPointTolerance)) {
        w = (u1 + u2).Normalized() * (2.0 * arrow + textGap);
        rho = w.Magnitude();
    }
    layout.textPoint = vertex.Translated(w);
    const double alpha = std::atan2(t1.Dot(w), u1.Dot(w));
    layout.textDirection = gp_Dir(u1 * -std::sin(alpha) + t1 * std::cos(alpha));

    const double radius = std::max(2.0 * arrow, rho - textGap);
    layout.radius = radius;
    layout.arcStart = vertex.Translated(u1 * radius);
    layout.arcEnd = vertex.Translated(u2 * radius);
    const double extension = radius + 0.5 * std::max(1.0, style.extensionSizePixels) * scale;
    layout.extensionEnd1 = vertex.Translated(u1 * extension);
    layout.extensionEnd2 = vertex.Translated(u2 * extension);

    const gp_Vec t2 = (u1 * std::sin(theta) - t1 * std::cos(theta)).Normalized();
    layout.arrowDirection1 = gp_Dir(t1);
    layout.arrowBase1 = layout.arcStart.Translated(t1 * -arrow);
    layout.arrowDirection2 = gp_Dir(t2);
    layout.arrowBase2 = layout.arcEnd.Translated(t2 * -arrow);
    return layout;
}

} // namespace velto
