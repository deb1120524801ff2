/*
 * Turns three points and a text position into the arc, ray extensions, arrowheads and text
 * placement of an angle dimension. Rays too short or too nearly parallel are rejected first, since
 * everything later rests on a frame of first ray, in-plane perpendicular and normal. The text's
 * polar angle in that frame then selects the measured rays or their opposites, and its distance
 * sets the radius. Points on the finished arc are evaluated from the stored layout alone.
 */
#include "core/AngleDimensionLayout.h"

#include "core/AnnotationGeometry.h"
#include "core/DimensionStyle.h"
#include "core/GeometryTolerances.h"

#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace velto {

namespace {

constexpr double kPi = std::numbers::pi;

} // namespace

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
    // Perpendicular to u1 in the angle's plane, on the second ray's side, so angles measured from
    // u1 towards t1 reach u2 at +theta.
    const gp_Vec t1 = n.Crossed(u1).Normalized();
    // Rounding can push the dot product just past 1, where acos would return nan.
    const double theta = std::acos(std::clamp(u1.Dot(u2), -1.0, 1.0));

    AngleDimensionLayout layout;
    layout.vertex = vertex;
    layout.normal = gp_Dir(n);
    layout.angle = theta;

    const double arrow = std::max(kSmallestPositive, std::max(1.0, style.arrowSizePixels) * scale);
    layout.arrowLength = arrow;
    layout.arrowHalfWidth = std::max(kSmallestPositive, kArrowHalfAngleTangent * arrow);
    layout.textHeight = std::max(1.0, style.textHeightPixels);
    const double textGap = (0.5 * layout.textHeight + 4.0) * scale;

    gp_Vec w(vertex, textPoint);
    // Drops the part along the normal, so a text point off the plane still gives an in-plane
    // radius and angle.
    w -= n * n.Dot(w);
    double rho = w.Magnitude();
    // A text on the vertex has no direction; this length makes the radius below come out at
    // exactly two arrow lengths.
    if (!(rho > kCoincidentPointTolerance)) {
        w = (u1 + u2).Normalized() * (2.0 * arrow + textGap);
        rho = w.Magnitude();
    }
    layout.textPoint = vertex.Translated(w);
    // The text's angle from the first ray towards the second, in (-pi, pi].
    const double alpha = std::atan2(t1.Dot(w), u1.Dot(w));
    layout.textDirection = gp_Dir(u1 * -std::sin(alpha) + t1 * std::cos(alpha));

    // Two lines through the vertex make the angle twice, between the rays
    // and between the rays turned through the vertex; the text chooses. A
    // text beside the rays, where the lines make the supplementary angle,
    // takes the nearer of the two.
    bool opposite = false;
    // With theta 60 degrees, a text at 100 is 40 past the second ray and 80 short of the opposite
    // one, so it stays; at 150 it switches.
    if (alpha > theta && alpha < kPi)
        opposite = alpha - theta > kPi - alpha;
    else if (alpha < 0.0 && alpha > theta - kPi)
        opposite = -alpha > alpha - (theta - kPi);
    else
        opposite = alpha < 0.0 || alpha >= kPi;
    const gp_Vec v1 = opposite ? -u1 : u1;
    const gp_Vec v2 = opposite ? -u2 : u2;
    const gp_Vec s1 = opposite ? -t1 : t1;
    layout.rayDirection1 = gp_Dir(v1);
    layout.rayDirection2 = gp_Dir(v2);
    // Re-measures the text from the chosen first ray: with theta 60 degrees, 150 becomes -30 and
    // the arc starts there, while -170 becomes -350, wraps to 10 and adds nothing.
    double beside = opposite ? alpha - kPi : alpha;
    if (beside <= -kPi)
        beside += 2.0 * kPi;
    layout.drawnArcFrom = std::min(0.0, beside);
    layout.drawnArcTo = std::max(theta, beside);

    const double radius = std::max(2.0 * arrow, rho - textGap);
    layout.radius = radius;
    layout.arcStart = vertex.Translated(v1 * radius);
    layout.arcEnd = vertex.Translated(v2 * radius);
    const double extension = radius + 0.5 * std::max(1.0, style.extensionSizePixels) * scale;
    layout.extensionEnd1 = vertex.Translated(v1 * extension);
    layout.extensionEnd2 = vertex.Translated(v2 * extension);

    const gp_Vec s2 = (v1 * std::sin(theta) - s1 * std::cos(theta)).Normalized();
    layout.arrowDirection1 = gp_Dir(s1);
    layout.arrowBase1 = layout.arcStart.Translated(s1 * -arrow);
    layout.arrowDirection2 = gp_Dir(s2);
    layout.arrowBase2 = layout.arcEnd.Translated(s2 * -arrow);
    return layout;
}

gp_Pnt arcPoint(const AngleDimensionLayout& layout, double angle)
{
    // The normal stays the same for the opposite angle, so crossing it with the turned ray still
    // gives the sense in which drawnArcFrom and drawnArcTo are measured.
    const gp_Vec u(layout.rayDirection1);
    const gp_Vec v = gp_Vec(layout.normal).Crossed(u);
    return layout.vertex.Translated((u * std::cos(angle) + v * std::sin(angle)) * layout.radius);
}

} // namespace velto
