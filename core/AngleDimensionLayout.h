#pragma once

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

namespace velto {

struct DimensionStyle;

// The complete 3D line work of an angle dimension: an arc between the two
// rays with an arrowhead at each end, the rays extended past the arc, and the
// text on the arc.
struct AngleDimensionLayout {
    gp_Pnt vertex;
    gp_Pnt arcStart; // on the first ray; also the first arrow tip
    gp_Pnt arcEnd; // on the second ray; also the second arrow tip
    gp_Pnt extensionEnd1; // outer ends of the ray extensions, which start at the vertex
    gp_Pnt extensionEnd2;
    gp_Pnt textPoint; // in the angle's plane
    gp_Pnt arrowBase1;
    gp_Pnt arrowBase2;
    // The rays the arc spans: the two measured ones, or both turned through
    // the vertex (the opposite angle, equal to it) when the text lies there.
    gp_Dir rayDirection1 { 1.0, 0.0, 0.0 };
    gp_Dir rayDirection2 { 0.0, 1.0, 0.0 };
    gp_Dir arrowDirection1 { 1.0, 0.0, 0.0 }; // from base to tip
    gp_Dir arrowDirection2 { 1.0, 0.0, 0.0 };
    gp_Dir textDirection { 1.0, 0.0, 0.0 }; // the arc's tangent at the text
    gp_Dir normal { 0.0, 0.0, 1.0 }; // of the angle's plane
    double radius = 0.0;
    double angle = 0.0; // radians, 0..pi
    // The arc as drawn, in radians from rayDirection1 towards rayDirection2:
    // the angle's own arc [0, angle], carried on along its circle to a text
    // that lies beside the rays (drawnArcFrom below 0 or drawnArcTo above
    // angle), so that the text always stands on its arc.
    double drawnArcFrom = 0.0;
    double drawnArcTo = 0.0;
    double arrowLength = 0.0;
    double arrowHalfWidth = 0.0;
    double textHeight = 1.0; // pixels, not scaled
};

// Lays out the angle at `vertex` between the rays through firstPoint and
// secondPoint, with the arc passing just inside the text point (on the
// bisector when the text point is the vertex), never nearer the vertex than
// two arrow lengths. The text point chooses where the arc goes: between the
// two rays, or, for a text in the opposite angle beyond the vertex, between
// the rays turned through it; a text beside the rays (where the lines make
// the supplementary angle) keeps the nearer of the two, with the arc carried
// on to the text. Sizes are the style's pixels times `scale` (0.1 when not
// positive).
// Throws std::invalid_argument "angle dimension has a degenerate ray" when a
// point lies on the vertex (within kCoincidentPointTolerance) and "angle rays are collinear" when
// the rays are parallel within 1e-12 rad.
AngleDimensionLayout layoutAngleDimension(const gp_Pnt& firstPoint, const gp_Pnt& vertex, const gp_Pnt& secondPoint,
    const gp_Pnt& textPoint, const DimensionStyle& style, double scale);

// The point of the layout's arc circle at `angle` radians from rayDirection1
// towards rayDirection2.
gp_Pnt arcPoint(const AngleDimensionLayout& layout, double angle);

} // namespace velto
