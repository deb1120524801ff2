#pragma once

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>

#include <optional>

class Adaptor3d_Curve;
class Adaptor3d_Surface;

// Whether an edge is a circle and a face a cylinder, whatever geometry the
// file stored them as. Some exporters write every circle as a B-spline curve
// and every cylinder as a B-spline surface; such a curve or surface counts as
// a circle or cylinder when it lies within the fit tolerance of one: a circle
// through three of its points (for a surface, about the axis of one of its
// circular isolines), checked at samples over its whole parameter range (a
// spline patch is checked whole, a surface without bounds of its own over
// the face's bounds). A curve that is straight within the tolerance is no
// circle, however well some huge circle would also fit it.
//
// The tolerance is the edge's or face's own (what the kernel already treats
// as one place), clamped to [kFitToleranceFloor, kFitToleranceCeiling]
// (core/GeometryTolerances.h).
//
// Every "is this a circle or cylinder, what is its axis and radius" question
// comes here; the part index asks once per edge and face and keeps the
// answer in its records, so that recognition reads the records instead of
// fitting again.

namespace velto {

struct EdgeCircle {
    gp_Circ circle;
    // The edge's ends as parameters (angles) of `circle`, first < last: the
    // curve's own parameters for a stored circle; for a fitted one the
    // circle's X direction points at the curve's first point, so first is 0.
    double first = 0.0;
    double last = 0.0;
    bool fitted = false; // the curve is not stored as a circle
};

struct FaceCylinder {
    gp_Ax3 position; // a point of the axis and the axis direction
    double radius = 0.0;
    // The face's outward normal points away from the axis: the outside of a
    // shaft or boss, not the wall of a bore.
    bool outward = false;
    bool fitted = false; // the surface is not stored as a cylinder
};

// How much of its cylinder a face covers, read from the face's parameter
// box: the angle swept about the axis (2π for a full turn) and the range of
// positions along the axis direction from the axis location.
struct CylinderSpan {
    double angle = 0.0;
    double axialMin = 0.0;
    double axialMax = 0.0;
};

// Null for a null or degenerate edge, a straight or other curve and whatever
// the kernel fails on.
std::optional<EdgeCircle> edgeCircle(const TopoDS_Edge& edge);
std::optional<FaceCylinder> faceCylinder(const TopoDS_Face& face);

// The tolerance the fits of the edge or face use.
double fitTolerance(const TopoDS_Shape& shape);

// The fits on their own: a circle through the curve over [first, last], a
// cylinder through the surface over the parameter box; `outward` of the
// result is left false. They refuse infinite ranges.
std::optional<EdgeCircle> fitCircle(const Adaptor3d_Curve& curve, double first, double last, double tolerance);
std::optional<FaceCylinder> fitCylinder(
    const Adaptor3d_Surface& surface, double uFirst, double uLast, double vFirst, double vLast, double tolerance);

// The span of a face that lies on the cylinder `position`, from samples of
// its bounded surface; null when the face's bounds are infinite.
std::optional<CylinderSpan> cylinderSpan(const TopoDS_Face& face, const gp_Ax3& position);

} // namespace velto
