#include "tests/support/FreeformFixtures.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ShapeCustom.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace velto::test {

namespace {

constexpr double kApproximation = 1e-6;

} // namespace

Handle(Geom_BSplineCurve) exactBSpline(const Handle(Geom_Curve) & curve)
{
    return GeomConvert::CurveToBSplineCurve(curve);
}

Handle(Geom_BSplineCurve) approximated(const Handle(Geom_Curve) & curve, double first, double last)
{
    GeomConvert_ApproxCurve approximation(new Geom_TrimmedCurve(curve, first, last), kApproximation, GeomAbs_C2, 64, 5);
    if (!approximation.HasResult())
        throw std::runtime_error("the curve could not be approximated");
    return approximation.Curve();
}

Handle(Geom_BSplineSurface)
    exactBSplineSurface(const Handle(Geom_Surface) & surface, double u1, double u2, double v1, double v2)
{
    return GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(surface, u1, u2, v1, v2));
}

Handle(Geom_BSplineSurface)
    approximatedSurface(const Handle(Geom_Surface) & surface, double u1, double u2, double v1, double v2)
{
    GeomConvert_ApproxSurface approximation(new Geom_RectangularTrimmedSurface(surface, u1, u2, v1, v2), kApproximation,
        GeomAbs_C2, GeomAbs_C2, 5, 5, 64, 0);
    if (!approximation.HasResult())
        throw std::runtime_error("the surface could not be approximated");
    return approximation.Surface();
}

TopoDS_Face faceOf(const Handle(Geom_Surface) & surface)
{
    return BRepBuilderAPI_MakeFace(surface, Precision::Confusion()).Face();
}

TopoDS_Shape freeformCopy(const TopoDS_Shape& shape)
{
    return BRepBuilderAPI_NurbsConvert(shape, Standard_True).Shape();
}

TopoDS_Shape splineSurfacesCopy(const TopoDS_Shape& shape)
{
    // Elementary surfaces become surfaces of revolution, and those splines.
    return ShapeCustom::ConvertToBSpline(
        ShapeCustom::ConvertToRevolution(shape), Standard_False, Standard_True, Standard_False, Standard_False);
}

std::vector<SplineOfKnownLength> splinesOfKnownLength()
{
    // One segment of degree 2: knots 0 and 1, each of multiplicity 3.
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0.0;
    knots(2) = 1.0;
    TColStd_Array1OfInteger multiplicities(1, 2);
    multiplicities(1) = 3;
    multiplicities(2) = 3;

    // The middle pole where the end tangents meet, weighted by the cosine of
    // half the angle: the segment is exactly the arc.
    const double radius = 10.0;
    const double angle = 5.0 * std::numbers::pi / 6.0;
    TColgp_Array1OfPnt arcPoles(1, 3);
    arcPoles(1) = gp_Pnt(radius, 0, 0);
    arcPoles(2) = gp_Pnt(radius, radius * std::tan(angle / 2.0), 0);
    arcPoles(3) = gp_Pnt(radius * std::cos(angle), radius * std::sin(angle), 0);
    TColStd_Array1OfReal weights(1, 3);
    weights(1) = 1.0;
    weights(2) = std::cos(angle / 2.0);
    weights(3) = 1.0;
    const Handle(Geom_BSplineCurve) arc = new Geom_BSplineCurve(arcPoles, weights, knots, multiplicities, 2);

    // x = 2t, y = 4t^2: y = x^2.
    TColgp_Array1OfPnt parabolaPoles(1, 3);
    parabolaPoles(1) = gp_Pnt(0, 0, 0);
    parabolaPoles(2) = gp_Pnt(1, 0, 0);
    parabolaPoles(3) = gp_Pnt(2, 4, 0);
    const Handle(Geom_BSplineCurve) parabola = new Geom_BSplineCurve(parabolaPoles, knots, multiplicities, 2);

    return {
        { "rational arc", BRepBuilderAPI_MakeEdge(arc).Edge(), radius * angle },
        { "parabola", BRepBuilderAPI_MakeEdge(parabola).Edge(), std::sqrt(17.0) + std::asinh(4.0) / 4.0 },
    };
}

} // namespace velto::test
