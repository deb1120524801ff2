#pragma once

// Circles and cylinders stored as splines, the way some exporters write every
// one of them: exact rational conversions, and polynomial approximations that
// lie some 1e-6 off the true shape.

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

namespace velto::test {

// The whole curve converted exactly (a rational spline).
Handle(Geom_BSplineCurve) exactBSpline(const Handle(Geom_Curve) & curve);
// The curve over [first, last] approximated by a polynomial spline of degree
// at most 5 within 1e-6.
Handle(Geom_BSplineCurve) approximated(const Handle(Geom_Curve) & curve, double first, double last);

Handle(Geom_BSplineSurface)
    exactBSplineSurface(const Handle(Geom_Surface) & surface, double u1, double u2, double v1, double v2);
Handle(Geom_BSplineSurface)
    approximatedSurface(const Handle(Geom_Surface) & surface, double u1, double u2, double v1, double v2);

// The whole surface as one forward face.
TopoDS_Face faceOf(const Handle(Geom_Surface) & surface);

// A copy of the shape with every curve and surface converted to a rational
// spline, planes and lines included (same topology, same face and edge order).
TopoDS_Shape freeformCopy(const TopoDS_Shape& shape);

// A copy with only its cylinders, cones and spheres made spline surfaces;
// planes and every edge's curve stay as they were.
TopoDS_Shape splineSurfacesCopy(const TopoDS_Shape& shape);

// A copy with its cylinders and circles as polynomial splines in their own
// parameters (within 1e-6), planes, lines and every curve on a face kept:
// the way some exporters write a part.
TopoDS_Shape splineCylindersAndCirclesCopy(const TopoDS_Shape& shape);

// The wave y = amplitude sin(x / 8) interpolated through intervals + 1 points
// spaced `step` apart from x = 0, at height z: a free-form curve whose
// parameter runs from 0 to 1, as some exporters write every curve.
Handle(Geom_BSplineCurve) sineWave(double amplitude, double step, int intervals, double z);

// A spline edge whose length the geometry gives in closed form.
struct SplineOfKnownLength {
    const char* name;
    TopoDS_Edge edge;
    double length;
};
// A 150 degree arc of radius 10 in the XY plane written as one rational
// quadratic segment, from (10, 0, 0) on (length 10 * 5 pi / 6); and the
// parabola y = x^2 from x = 0 to 2 as one polynomial quadratic segment
// (length sqrt(17) + asinh(4) / 4). An integration of fixed order is off by
// 8e-4 and 6e-5 on them.
std::vector<SplineOfKnownLength> splinesOfKnownLength();

} // namespace velto::test
