/*
 * Turns curves, surfaces and whole shapes into splines, exactly or by approximation, and builds
 * spline edges and a wave from scratch. The exact routes hand the work to the kernel's converters;
 * the approximating one walks a shape with a BRepTools_Modifier, which asks
 * SplineCylindersAndCircles what to replace, and that class calls the same approximated and
 * approximatedSurface that callers can use directly. A conversion that yields no result there
 * throws std::runtime_error.
 */
#include "tests/support/FreeformFixtures.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepTools.hxx>
#include <BRepTools_Modification.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ShapeCustom.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace velto::test {

namespace {

// The deviation asked of both approximations, ten times below the tolerance then given to the
// faces and edges, which leaves room for a curve and a surface that stray in different directions.
constexpr double kApproximation = 1e-6;
// Where the approximated faces and edges now lie from one another.
constexpr double kApproximatedTolerance = 1e-5;

// Cylinders and circles approximated in their own parameters, so that the
// vertices keep their parameters and the faces their curves.
class SplineCylindersAndCircles : public BRepTools_Modification {
public:
    // False tells the modifier to keep the face's surface. For a cylinder the surface is read
    // together with its location, so it stays in its own coordinates and the location is passed on
    // unchanged.
    Standard_Boolean NewSurface(const TopoDS_Face& face, Handle(Geom_Surface) & surface, TopLoc_Location& location,
        Standard_Real& tolerance, Standard_Boolean& reverseWires, Standard_Boolean& reverseFace) override
    {
        if (!isCylinder(face))
            return Standard_False;
        const Handle(Geom_Surface) stored = BRep_Tool::Surface(face, location);
        double u1 = 0.0;
        double u2 = 0.0;
        double v1 = 0.0;
        double v2 = 0.0;
        BRepTools::UVBounds(face, u1, u2, v1, v2);
        // The spline surface ends where its range ends, unlike the cylinder. One unit more at each
        // end of v keeps the face's end edges inside it: a face from v = 0 to 10 gets a surface
        // from -1 to 11. The range of u goes around the axis and stays as it is.
        surface = approximatedSurface(stored, u1, u2, v1 - 1.0, v2 + 1.0);
        tolerance = std::max(BRep_Tool::Tolerance(face), kApproximatedTolerance);
        reverseWires = Standard_False;
        reverseFace = Standard_False;
        return Standard_True;
    }

    // The spline covers just the edge's own parameter range, so its first and last parameters are
    // still those of the edge's vertices.
    Standard_Boolean NewCurve(const TopoDS_Edge& edge, Handle(Geom_Curve) & curve, TopLoc_Location& location,
        Standard_Real& tolerance) override
    {
        if (!isCircle(edge))
            return Standard_False;
        double first = 0.0;
        double last = 0.0;
        const Handle(Geom_Curve) stored = BRep_Tool::Curve(edge, location, first, last);
        curve = approximated(stored, first, last);
        tolerance = std::max(BRep_Tool::Tolerance(edge), kApproximatedTolerance);
        return Standard_True;
    }

    Standard_Boolean NewPoint(const TopoDS_Vertex&, gp_Pnt&, Standard_Real&) override { return Standard_False; }

    // Asked for an edge on a face; it answers when either of the two was replaced, so a circle
    // bounding a plane counts too. The old curve still fits because the approximations keep the
    // parameters; it is copied so that the new shape does not share it with the original.
    Standard_Boolean NewCurve2d(const TopoDS_Edge& edge, const TopoDS_Face& face, const TopoDS_Edge&,
        const TopoDS_Face&, Handle(Geom2d_Curve) & curve, Standard_Real& tolerance) override
    {
        if (!isCylinder(face) && !isCircle(edge))
            return Standard_False;
        double first = 0.0;
        double last = 0.0;
        curve = Handle(Geom2d_Curve)::DownCast(BRep_Tool::CurveOnSurface(edge, face, first, last)->Copy());
        tolerance = std::max(BRep_Tool::Tolerance(edge), kApproximatedTolerance);
        return Standard_True;
    }

    // Vertices keep their parameters on the edges, which holds only as long as NewCurve keeps the
    // parametrisation of the circle.
    Standard_Boolean NewParameter(const TopoDS_Vertex&, const TopoDS_Edge&, Standard_Real&, Standard_Real&) override
    {
        return Standard_False;
    }

    // The smoothness across an edge is read from the original edge and faces, since replacing the
    // geometry is not meant to change it.
    GeomAbs_Shape Continuity(const TopoDS_Edge& edge, const TopoDS_Face& face1, const TopoDS_Face& face2,
        const TopoDS_Edge&, const TopoDS_Face&, const TopoDS_Face&) override
    {
        return BRep_Tool::Continuity(edge, face1, face2);
    }

private:
    static bool isCylinder(const TopoDS_Face& face)
    {
        return BRep_Tool::Surface(face)->IsKind(STANDARD_TYPE(Geom_CylindricalSurface));
    }

    // An edge may have no 3D curve, as the degenerated one at a cone's tip, hence the null check.
    // The test is on the stored type: a circle wrapped in a trimmed curve does not count.
    static bool isCircle(const TopoDS_Edge& edge)
    {
        double first = 0.0;
        double last = 0.0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        return !curve.IsNull() && curve->IsKind(STANDARD_TYPE(Geom_Circle));
    }
};

} // namespace

Handle(Geom_BSplineCurve) exactBSpline(const Handle(Geom_Curve) & curve)
{
    return GeomConvert::CurveToBSplineCurve(curve);
}

Handle(Geom_BSplineCurve) approximated(const Handle(Geom_Curve) & curve, double first, double last)
{
    // At most 64 spans of degree 5 or less, joined with continuous second derivatives.
    GeomConvert_ApproxCurve approximation(new Geom_TrimmedCurve(curve, first, last), kApproximation, GeomAbs_C2, 64, 5);
    if (!approximation.HasResult())
        throw std::runtime_error("the curve could not be approximated");
    return approximation.Curve();
}

// A cylinder or plane has no end of its own, so the surface is cut to the given ranges before it
// is converted.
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
    // The surface's natural bounds become the outline; the tolerance decides when a boundary has
    // shrunk to a point and needs a degenerated edge.
    return BRepBuilderAPI_MakeFace(surface, Precision::Confusion()).Face();
}

TopoDS_Shape freeformCopy(const TopoDS_Shape& shape)
{
    // The flag makes the conversion work on a copy, leaving the given shape's geometry alone.
    return BRepBuilderAPI_NurbsConvert(shape, Standard_True).Shape();
}

TopoDS_Shape splineSurfacesCopy(const TopoDS_Shape& shape)
{
    // Elementary surfaces become surfaces of revolution, and those splines.
    return ShapeCustom::ConvertToBSpline(
        ShapeCustom::ConvertToRevolution(shape), Standard_False, Standard_True, Standard_False, Standard_False);
}

TopoDS_Shape splineCylindersAndCirclesCopy(const TopoDS_Shape& shape)
{
    // The constructor already runs the modification. The result is then looked up by the very
    // shape passed in.
    BRepTools_Modifier modifier(shape, new SplineCylindersAndCircles());
    if (!modifier.IsDone())
        throw std::runtime_error("the cylinders and circles could not be made splines");
    return modifier.ModifiedShape(shape);
}

std::vector<SplineOfKnownLength> splinesOfKnownLength()
{
    // One segment of degree 2: knots 0 and 1, each of multiplicity 3.
    TColStd_Array1OfReal knots(1, 2);
    // Multiplicity 3, one more than the degree, makes each curve start at its first pole and end
    // at its last.
    knots(1) = 0.0;
    knots(2) = 1.0;
    TColStd_Array1OfInteger multiplicities(1, 2);
    multiplicities(1) = 3;
    multiplicities(2) = 3;

    // The middle pole where the end tangents meet, weighted by the cosine of
    // half the angle: the segment is exactly the arc.
    const double radius = 10.0;
    // 150 degrees. The tangents meet at (10, 10 tan 75°), about (10, 37.32), with weight cos 75°,
    // about 0.259; the arc ends at about (-8.66, 5) and is about 26.18 long.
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

    // The lengths come from formulas, not from the kernel, so they can check its results. The
    // parabola's is the integral of sqrt(1 + 4x²) from 0 to 2, about 4.647.
    return {
        { "rational arc", BRepBuilderAPI_MakeEdge(arc).Edge(), radius * angle },
        { "parabola", BRepBuilderAPI_MakeEdge(parabola).Edge(), std::sqrt(17.0) + std::asinh(4.0) / 4.0 },
    };
}

// Needs at least one interval, as the parameters are divided by their number. Points and
// parameters are both evenly spaced: with step 2 and 40 intervals, point 10 lies at x = 20 with
// parameter 0.25. The kernel's arrays count from 1, hence i + 1.
Handle(Geom_BSplineCurve) sineWave(double amplitude, double step, int intervals, double z)
{
    Handle(TColgp_HArray1OfPnt) through = new TColgp_HArray1OfPnt(1, intervals + 1);
    Handle(TColStd_HArray1OfReal) parameters = new TColStd_HArray1OfReal(1, intervals + 1);
    for (int i = 0; i <= intervals; ++i) {
        through->SetValue(i + 1, gp_Pnt(step * i, amplitude * std::sin(step * i / 8.0), z));
        parameters->SetValue(i + 1, double(i) / intervals);
    }
    // The curve is not periodic, so its ends need not meet; Perform has to run before Curve is
    // asked for.
    GeomAPI_Interpolate interpolate(through, parameters, false, 1e-9);
    interpolate.Perform();
    return interpolate.Curve();
}

} // namespace velto::test
