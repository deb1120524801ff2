#include "core/AnalyticFit.h"

#include "core/GeometryTolerances.h"

#include <Adaptor3d_Curve.hxx>
#include <Adaptor3d_Surface.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <Geom_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace velto {

namespace {

// Samples along a fitted curve, and per direction over a fitted surface:
// enough that a spline with several spans is checked inside every span.
constexpr int kLeastCurveSamples = 32;
constexpr int kMostCurveSamples = 256;
constexpr int kLeastSurfaceSamples = 9;
constexpr int kMostSurfaceSamples = 33;
constexpr int kSpanSamples = 32;

using PointAt = std::function<gp_Pnt(double)>;

bool finite(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b) && b > a;
}

int sampleCount(int intervals, int least, int most)
{
    return std::clamp(4 * std::max(intervals, 1) + 1, least, most);
}

// The circle through three points, its axis turned so that a, b, c run
// counter-clockwise about it; null for (nearly) collinear points.
std::optional<gp_Circ> circleThrough(const gp_Pnt& a, const gp_Pnt& b, const gp_Pnt& c)
{
    const gp_Vec ca(c, a);
    const gp_Vec cb(c, b);
    const gp_Vec normal = ca.Crossed(cb);
    const double normalSquared = normal.SquareMagnitude();
    if (normalSquared <= kSmallestPositive || normalSquared < kSquaredCoincidentPointTolerance * ca.SquareMagnitude())
        return std::nullopt;
    const gp_Vec offset
        = (cb * ca.SquareMagnitude() - ca * cb.SquareMagnitude()).Crossed(normal) / (2.0 * normalSquared);
    const gp_Pnt centre = c.Translated(offset);
    const double radius = centre.Distance(a);
    if (!(radius > kCoincidentPointTolerance) || !std::isfinite(radius))
        return std::nullopt;
    // ca x cb has the sense of (b - a) x (c - b): a, b, c counter-clockwise.
    return gp_Circ(gp_Ax2(centre, gp_Dir(normal), gp_Vec(centre, a)), radius);
}

double distanceToCircle(const gp_Circ& circle, const gp_Pnt& point)
{
    const gp_Vec v(circle.Location(), point);
    const gp_Vec normal(circle.Axis().Direction());
    const double height = v.Dot(normal);
    const double radial = (v - normal * height).Magnitude() - circle.Radius();
    return std::hypot(height, radial);
}

// A circle through the points of a curve over [first, last], checked at
// `samples` + 1 evenly spaced parameters.
std::optional<EdgeCircle> fitCircleThrough(
    const PointAt& pointAt, double first, double last, int samples, double tolerance)
{
    if (!finite(first, last))
        return std::nullopt;
    const gp_Pnt start = pointAt(first);
    const gp_Pnt end = pointAt(last);
    const bool closed = start.Distance(end) <= tolerance;
    const double span = last - first;
    const gp_Pnt b = pointAt(first + span * (closed ? 1.0 / 3.0 : 0.5));
    const gp_Pnt c = closed ? pointAt(first + span * 2.0 / 3.0) : end;
    const std::optional<gp_Circ> circle = circleThrough(start, b, c);
    if (!circle)
        return std::nullopt;

    // The chord from start to end; a curve that never leaves it is straight.
    const gp_Lin chord = closed ? gp_Lin() : gp_Lin(start, gp_Dir(gp_Vec(start, end)));
    bool straight = !closed;
    for (int i = 0; i <= samples; ++i) {
        const gp_Pnt point = pointAt(first + span * i / samples);
        if (!(distanceToCircle(*circle, point) <= tolerance))
            return std::nullopt;
        straight = straight && chord.Distance(point) <= tolerance;
    }
    if (straight)
        return std::nullopt;

    EdgeCircle result;
    result.circle = *circle;
    result.first = 0.0;
    result.last = closed ? 2.0 * M_PI : ElCLib::Parameter(*circle, end);
    if (result.last <= kParallelAngleTolerance)
        result.last = 2.0 * M_PI;
    result.fitted = true;
    return result;
}

double axialPosition(const gp_Ax3& position, const gp_Pnt& point)
{
    return gp_Vec(position.Location(), point).Dot(gp_Vec(position.Direction()));
}

double angleAbout(const gp_Ax3& position, const gp_Pnt& point)
{
    const gp_Vec v(position.Location(), point);
    return std::atan2(v.Dot(gp_Vec(position.YDirection())), v.Dot(gp_Vec(position.XDirection())));
}

// The angle swept by points along a parameter line, each step taken the
// short way round.
double sweptAngle(const gp_Ax3& position, const PointAt& pointAt, double first, double last)
{
    double swept = 0.0;
    double previous = angleAbout(position, pointAt(first));
    for (int i = 1; i <= kSpanSamples; ++i) {
        const double angle = angleAbout(position, pointAt(first + (last - first) * i / kSpanSamples));
        swept += std::remainder(angle - previous, 2.0 * M_PI);
        previous = angle;
    }
    return std::abs(swept);
}

// Whether the face's outward normal points away from the cylinder's axis,
// from the first sample of the box where the surface has a normal.
bool normalPointsAway(const Adaptor3d_Surface& surface, const TopoDS_Face& face, const gp_Ax3& position, double u1,
    double u2, double v1, double v2)
{
    for (const double f : { 0.5, 0.25, 0.75 }) {
        gp_Pnt point;
        gp_Vec du;
        gp_Vec dv;
        surface.D1(u1 + f * (u2 - u1), v1 + f * (v2 - v1), point, du, dv);
        gp_Vec normal = du.Crossed(dv);
        if (normal.SquareMagnitude() <= kSquaredCoincidentPointTolerance)
            continue;
        if (face.Orientation() == TopAbs_REVERSED)
            normal.Reverse();
        const gp_Pnt foot
            = position.Location().Translated(axialPosition(position, point) * gp_Vec(position.Direction()));
        return normal.Dot(gp_Vec(foot, point)) > 0.0;
    }
    return false;
}

} // namespace

double fitTolerance(const TopoDS_Shape& shape)
{
    double own = 0.0;
    if (!shape.IsNull() && shape.ShapeType() == TopAbs_EDGE)
        own = BRep_Tool::Tolerance(TopoDS::Edge(shape));
    else if (!shape.IsNull() && shape.ShapeType() == TopAbs_FACE)
        own = BRep_Tool::Tolerance(TopoDS::Face(shape));
    return std::clamp(std::isfinite(own) ? own : 0.0, kFitToleranceFloor, kFitToleranceCeiling);
}

std::optional<EdgeCircle> fitCircle(const Adaptor3d_Curve& curve, double first, double last, double tolerance)
{
    const int samples = sampleCount(curve.NbIntervals(GeomAbs_CN), kLeastCurveSamples, kMostCurveSamples);
    return fitCircleThrough([&curve](double t) { return curve.Value(t); }, first, last, samples, tolerance);
}

std::optional<FaceCylinder> fitCylinder(
    const Adaptor3d_Surface& surface, double uFirst, double uLast, double vFirst, double vLast, double tolerance)
{
    if (!finite(uFirst, uLast) || !finite(vFirst, vLast))
        return std::nullopt;
    const int uSamples = sampleCount(surface.NbUIntervals(GeomAbs_CN), kLeastSurfaceSamples, kMostSurfaceSamples);
    const int vSamples = sampleCount(surface.NbVIntervals(GeomAbs_CN), kLeastSurfaceSamples, kMostSurfaceSamples);
    const double uMiddle = 0.5 * (uFirst + uLast);
    const double vMiddle = 0.5 * (vFirst + vLast);

    // Either parameter may run round the axis; its middle isoline is then a
    // circle about it.
    const std::optional<EdgeCircle> alongU
        = fitCircleThrough([&](double u) { return surface.Value(u, vMiddle); }, uFirst, uLast, uSamples, tolerance);
    const std::optional<EdgeCircle> isoline = alongU
        ? alongU
        : fitCircleThrough([&](double v) { return surface.Value(uMiddle, v); }, vFirst, vLast, vSamples, tolerance);
    if (!isoline)
        return std::nullopt;

    const gp_Lin axis(isoline->circle.Axis());
    const double radius = isoline->circle.Radius();
    for (int i = 0; i <= uSamples; ++i) {
        const double u = uFirst + (uLast - uFirst) * i / uSamples;
        for (int j = 0; j <= vSamples; ++j) {
            const gp_Pnt point = surface.Value(u, vFirst + (vLast - vFirst) * j / vSamples);
            if (!(std::abs(axis.Distance(point) - radius) <= tolerance))
                return std::nullopt;
        }
    }
    FaceCylinder result;
    result.position = gp_Ax3(isoline->circle.Position());
    result.radius = radius;
    result.fitted = true;
    return result;
}

std::optional<EdgeCircle> edgeCircle(const TopoDS_Edge& edge)
{
    if (edge.IsNull() || BRep_Tool::Degenerated(edge))
        return std::nullopt;
    try {
        Standard_Real first = 0.0;
        Standard_Real last = 0.0;
        if (BRep_Tool::Curve(edge, first, last).IsNull())
            return std::nullopt;
        const BRepAdaptor_Curve curve(edge);
        switch (curve.GetType()) {
        case GeomAbs_Circle:
            return EdgeCircle { curve.Circle(), curve.FirstParameter(), curve.LastParameter(), false };
        case GeomAbs_Line:
            return std::nullopt;
        default:
            return fitCircle(curve, curve.FirstParameter(), curve.LastParameter(), fitTolerance(edge));
        }
    } catch (const Standard_Failure&) {
        // A curve the kernel cannot evaluate is no circle.
    }
    return std::nullopt;
}

std::optional<FaceCylinder> faceCylinder(const TopoDS_Face& face)
{
    if (face.IsNull())
        return std::nullopt;
    try {
        // The kind does not depend on the face's bounds; only a fit needs them.
        const BRepAdaptor_Surface unbounded(face, Standard_False);
        switch (unbounded.GetType()) {
        case GeomAbs_Cylinder: {
            const gp_Cylinder cylinder = unbounded.Cylinder();
            FaceCylinder result;
            result.position = cylinder.Position();
            result.radius = cylinder.Radius();
            // A surface in a left-handed frame has its own normal pointing
            // towards the axis.
            result.outward = cylinder.Position().Direct() == (face.Orientation() != TopAbs_REVERSED);
            return result;
        }
        case GeomAbs_Plane:
        case GeomAbs_Cone:
        case GeomAbs_Sphere:
        case GeomAbs_Torus:
            return std::nullopt;
        default:
            break;
        }
        // A spline patch is fitted whole, which spares finding the face's
        // bounds; a surface without bounds of its own (an extrusion, a
        // revolution) over the face's.
        const bool bounded = finite(unbounded.FirstUParameter(), unbounded.LastUParameter())
            && finite(unbounded.FirstVParameter(), unbounded.LastVParameter());
        const BRepAdaptor_Surface restricted
            = bounded ? BRepAdaptor_Surface() : BRepAdaptor_Surface(face, Standard_True);
        const BRepAdaptor_Surface& surface = bounded ? unbounded : restricted;
        const double u1 = surface.FirstUParameter();
        const double u2 = surface.LastUParameter();
        const double v1 = surface.FirstVParameter();
        const double v2 = surface.LastVParameter();
        std::optional<FaceCylinder> result = fitCylinder(surface, u1, u2, v1, v2, fitTolerance(face));
        if (result)
            result->outward = normalPointsAway(surface, face, result->position, u1, u2, v1, v2);
        return result;
    } catch (const Standard_Failure&) {
        // A surface the kernel cannot evaluate is no cylinder.
    }
    return std::nullopt;
}

std::optional<CylinderSpan> cylinderSpan(const TopoDS_Face& face, const gp_Ax3& position)
{
    const BRepAdaptor_Surface surface(face, Standard_True);
    const double u1 = surface.FirstUParameter();
    const double u2 = surface.LastUParameter();
    const double v1 = surface.FirstVParameter();
    const double v2 = surface.LastVParameter();
    if (!finite(u1, u2) || !finite(v1, v2))
        return std::nullopt;

    // The axial extremes lie on the box's border, which the grid holds.
    constexpr int grid = 8;
    CylinderSpan span;
    span.axialMin = std::numeric_limits<double>::max();
    span.axialMax = -std::numeric_limits<double>::max();
    for (int i = 0; i <= grid; ++i) {
        for (int j = 0; j <= grid; ++j) {
            const double t
                = axialPosition(position, surface.Value(u1 + (u2 - u1) * i / grid, v1 + (v2 - v1) * j / grid));
            span.axialMin = std::min(span.axialMin, t);
            span.axialMax = std::max(span.axialMax, t);
        }
    }
    const double uMiddle = 0.5 * (u1 + u2);
    const double vMiddle = 0.5 * (v1 + v2);
    span.angle = std::max(sweptAngle(
                              position, [&](double u) { return surface.Value(u, vMiddle); }, u1, u2),
        sweptAngle(
            position, [&](double v) { return surface.Value(uMiddle, v); }, v1, v2));
    return span;
}

} // namespace velto
