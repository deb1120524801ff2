#pragma once

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

namespace velto {

struct DimensionPlacement;
struct DimensionStyle;

// The complete 3D line work of a linear dimension. Every consumer (drawing
// geometry, presenter, overlay, previews) draws exactly this and derives
// nothing of its own.
struct LinearDimensionLayout {
    gp_Pnt auxiliaryStart1; // from the first measured point towards its projection (hasAuxiliary1)
    gp_Pnt auxiliaryEnd1;
    gp_Pnt auxiliaryStart2;
    gp_Pnt auxiliaryEnd2;
    gp_Pnt dimensionStart; // the dimension line; also the two arrow tips
    gp_Pnt dimensionEnd;
    gp_Pnt extensionStart1;
    gp_Pnt extensionEnd1;
    gp_Pnt extensionStart2;
    gp_Pnt extensionEnd2;
    gp_Pnt arrowBase1; // back end of each arrowhead
    gp_Pnt arrowBase2;
    gp_Dir arrowDirection1 { 1.0, 0.0, 0.0 }; // from base to tip
    gp_Dir arrowDirection2 { 1.0, 0.0, 0.0 };
    gp_Pnt textAbove; // anchor of the main text
    gp_Pnt textBelow; // anchor of the below text
    gp_Dir textDirection { 1.0, 0.0, 0.0 };
    gp_Dir textNormal { 0.0, 0.0, 1.0 }; // the view normal passed in
    double arrowLength = 0.0; // model units
    double arrowHalfWidth = 0.0; // tan 15 degrees x arrowLength
    double textHeight = 1.0; // pixels, not scaled
    bool arrowsInside = true;
    bool hasAuxiliary1 = false;
    bool hasAuxiliary2 = false;
    // Filled by callers that draw a record's corner extension.
    bool hasCornerExtension = false;
    gp_Pnt cornerApex;
    gp_Pnt cornerLeg0;
    gp_Pnt cornerLeg1;
    // Filled by callers that draw the text moved along the dimension line
    // past one of its ends: the line's continuation out to the text.
    bool hasTextRunout = false;
    gp_Pnt runoutStart;
    gp_Pnt runoutEnd;
};

// Lays out a linear dimension between the measured points p1 and p2 in the
// placement's plane (only its origin and normal are read), measured along
// `direction` laid into that plane, with the dimension line through
// `textPoint` and the text readable from `viewNormal`. Sizes are the style's
// pixels times `scale` (0.1 when not positive). Arrowheads go outside a line
// no longer than three arrows.
// Throws std::invalid_argument "linear dimension has no measured direction"
// when neither the direction nor p2 - p1 has a part in the plane, and
// "linear dimension direction is parallel to the plane normal".
LinearDimensionLayout layoutLinearDimension(const gp_Pnt& p1, const gp_Pnt& p2, const DimensionPlacement& placement,
    const gp_Vec& direction, const gp_Pnt& textPoint, const gp_Dir& viewNormal, const DimensionStyle& style,
    double scale);

} // namespace velto
