#pragma once

#include <QString>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

class TopoDS_Shape;

// How one part of an assembly sits against another: the best pair of opposed
// planar faces, one on each part, that face each other within an angle and a
// gap tolerance and overlap when seen along their normal. Pure geometry on
// two part indexes; nothing is stored.

namespace velto {

struct PartIndex;

enum class PlanarContactKind : int { None = 0, Touching = 1, Gap = 2 };

struct PlanarContact {
    PlanarContactKind kind = PlanarContactKind::None;
    QString activeFaceId; // "<part>/F<n>", empty when none was found
    QString referenceFaceId;
    QString activePartId; // always set
    QString referencePartId;
    // The contact frame on the active face: its centroid, its outward normal
    // and two in-plane axes. The directions mean nothing while kind is None.
    gp_Pnt origin;
    gp_Dir normal { 0.0, 0.0, 1.0 };
    gp_Dir u { 1.0, 0.0, 0.0 };
    gp_Dir v { 0.0, 1.0, 0.0 };
    // From the active face's plane to the reference face's centroid, signed
    // along `normal`.
    double gap = 0.0;
    // Of the two faces' bounding rectangles in the contact frame.
    double overlapArea = 0.0;
};

// The smallest and largest coordinates of a box along the frame's u and v.
struct FrameRectangle {
    bool valid = false;
    double uMin = 0.0;
    double uMax = 0.0;
    double vMin = 0.0;
    double vMax = 0.0;
};

// Tolerances of 0 or less take the defaults: the contact tolerance is 1e-4 of
// the largest extent of the two parts' boxes (at least 1e-4), the gap
// tolerance ten times that, the angle tolerance 2 degrees. Never fails:
// finding nothing is kind None with only the part ids set.
PlanarContact findPlanarContact(
    const PartIndex& active, const PartIndex& reference, double tolerance, double gapTolerance, double angleTolerance);

// The world axis, with the direction's sign, when the direction's largest
// component exceeds 1 - tolerance in absolute value; else the direction as
// it is. Ties go to the later axis (y over x, z over y).
gp_Dir snapDirectionToWorldAxis(const gp_Dir& direction, double tolerance);

// The shape's axis-aligned box (triangulation used where the shape has one,
// gap included) with its eight corners projected on the frame; invalid for a
// void box.
FrameRectangle projectShapeBoundsOnFrame(
    const TopoDS_Shape& shape, const gp_Pnt& origin, const gp_Dir& u, const gp_Dir& v);

// The rectangle of the eight corners of the box [boxMin, boxMax].
FrameRectangle projectCornersOnFrame(
    const gp_Pnt& boxMin, const gp_Pnt& boxMax, const gp_Pnt& origin, const gp_Dir& u, const gp_Dir& v);

} // namespace velto
