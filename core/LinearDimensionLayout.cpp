/*
 * Flattens the measured points and the text point into the dimension plane, then builds the line
 * work from two in-plane unit vectors: u along the measurement and perp across it. The order
 * matters: perp must be turned towards the text before the extension lines use it, and the
 * dimension ends must be known before extension ends, arrows and text anchors are derived from
 * them.
 */
#include "core/LinearDimensionLayout.h"

#include "core/AnnotationGeometry.h"
#include "core/DimensionPlacement.h"
#include "core/DimensionStyle.h"
#include "core/GeometryTolerances.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velto {

namespace {

gp_Pnt projectOnPlane(const gp_Pnt& p, const gp_Pnt& origin, const gp_Vec& n)
{
    // The dot product is the signed distance only because n has unit length: a point 5 above the
    // plane moves by -5 n.
    return p.Translated(n * -gp_Vec(origin, p).Dot(n));
}

gp_Vec withoutNormalPart(const gp_Vec& v, const gp_Vec& n)
{
    return v - n * n.Dot(v);
}

} // namespace

LinearDimensionLayout layoutLinearDimension(const gp_Pnt& p1, const gp_Pnt& p2, const DimensionPlacement& placement,
    const gp_Vec& direction, const gp_Pnt& textPoint, const gp_Dir& viewNormal, const DimensionStyle& style,
    double scale)
{
    scale = layoutScale(scale);
    const gp_Vec n(placement.plane.Axis().Direction());
    const gp_Pnt origin = placement.plane.Location();
    const gp_Pnt q1 = projectOnPlane(p1, origin, n);
    const gp_Pnt q2 = projectOnPlane(p2, origin, n);
    const gp_Pnt t = projectOnPlane(textPoint, origin, n);

    // A direction within the tolerance of the normal keeps only rounding noise
    // in the plane: measure along the points instead.
    gp_Vec u = withoutNormalPart(direction, n);
    if (isShortVector(u))
        u = withoutNormalPart(gp_Vec(q1, q2), n);
    if (isShortVector(u))
        throw std::invalid_argument("linear dimension has no measured direction");
    u.Normalize();
    gp_Vec perp = n.Crossed(u);
    if (isShortVector(perp))
        throw std::invalid_argument("linear dimension direction is parallel to the plane normal");
    perp.Normalize();

    LinearDimensionLayout layout;
    // Drops q1 and q2 onto the line through t along u. In plane coordinates, u = (1,0), q1 =
    // (0,0), q2 = (10,4) and t = (3,8) give (0,8) and (10,8): length 10, the part along u.
    layout.dimensionStart = t.Translated(u * gp_Vec(t, q1).Dot(u));
    layout.dimensionEnd = t.Translated(u * gp_Vec(t, q2).Dot(u));

    const gp_Pnt middle((q1.XYZ() + q2.XYZ()) * 0.5);
    const double side = gp_Vec(middle, t).Dot(perp);
    // Makes perp point from the measured points to the text; the threshold keeps rounding noise
    // from flipping it when the text lies on their middle.
    if (std::abs(side) > kSmallestPositive && side < 0.0)
        perp.Reverse();

    const double gap = 4.0 * scale;
    layout.hasAuxiliary1 = gappedSegment(gap, p1, q1, layout.auxiliaryStart1, layout.auxiliaryEnd1);
    layout.hasAuxiliary2 = gappedSegment(gap, p2, q2, layout.auxiliaryStart2, layout.auxiliaryEnd2);
    const double overshoot = 0.5 * std::max(1.0, style.extensionSizePixels) * scale;
    // An auxiliary line already leads to q1, so the extension continues from there; without one it
    // starts a gap away from the measured point.
    layout.extensionStart1 = layout.hasAuxiliary1 ? q1 : q1.Translated(perp * gap);
    layout.extensionEnd1 = layout.dimensionStart.Translated(perp * overshoot);
    layout.extensionStart2 = layout.hasAuxiliary2 ? q2 : q2.Translated(perp * gap);
    layout.extensionEnd2 = layout.dimensionEnd.Translated(perp * overshoot);

    const double arrow = std::max(kSmallestPositive, std::max(1.0, style.arrowSizePixels) * scale);
    layout.arrowLength = arrow;
    layout.arrowHalfWidth = std::max(kSmallestPositive, kArrowHalfAngleTangent * arrow);

    const gp_Vec line(layout.dimensionStart, layout.dimensionEnd);
    const double length = line.Magnitude();
    layout.arrowsInside = length > 3.0 * arrow;
    // The line may run against u, so arrows follow its real course; u steps in at near-zero
    // length, where dividing would fail.
    const gp_Vec e = length > kCoincidentPointTolerance ? line / length : u;
    if (layout.arrowsInside) {
        layout.arrowDirection1 = gp_Dir(-e);
        layout.arrowBase1 = layout.dimensionStart.Translated(e * arrow);
        layout.arrowDirection2 = gp_Dir(e);
        layout.arrowBase2 = layout.dimensionEnd.Translated(e * -arrow);
    } else {
        layout.arrowDirection1 = gp_Dir(e);
        layout.arrowBase1 = layout.dimensionStart.Translated(e * -arrow);
        layout.arrowDirection2 = gp_Dir(-e);
        layout.arrowBase2 = layout.dimensionEnd.Translated(e * arrow);
    }

    layout.textDirection = canonicalDirection(gp_Dir(u));
    // Up is across the text as the viewer sees it: view normal Z and text along X give Y. Looking
    // along the text leaves no cross product, hence perp.
    gp_Vec up = gp_Vec(viewNormal).Crossed(gp_Vec(layout.textDirection));
    up = isShortVector(up) ? perp : up.Normalized();
    layout.textHeight = std::max(1.0, style.textHeightPixels);
    const double offset = 0.15 * layout.textHeight * scale;
    const gp_Pnt lineMiddle((layout.dimensionStart.XYZ() + layout.dimensionEnd.XYZ()) * 0.5);
    layout.textAbove = lineMiddle.Translated(up * offset);
    layout.textBelow = lineMiddle.Translated(up * -offset);
    layout.textNormal = viewNormal;
    return layout;
}

} // namespace velto
