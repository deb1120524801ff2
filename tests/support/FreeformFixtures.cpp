#include "tests/support/FreeformFixtures.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ShapeCustom.hxx>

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

} // namespace velto::test
