/*
 * Straight edges are read through the kernel's adaptor into infinite lines, and dimension points,
 * directions and planes are then computed by vector algebra on those lines, on circles and on
 * planes. The edge functions share one reader and report failure where the geometry gives no
 * answer, while the plane builders try substitute directions for a vanishing normal. No state is
 * kept between calls.
 */
#include "core/GeometryHelpers.h"

#include "core/GeometryTolerances.h"

#include <BRepAdaptor_Curve.hxx>
#include <ElCLib.hxx>
#include <Standard_Failure.hxx>
#include <gp_Ax3.hxx>
#include <gp_Lin.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velto {

namespace {

constexpr double kSquaredLengthTolerance = kSquaredCoincidentPointTolerance;

struct StraightEdge {
    gp_Lin line;
    gp_Pnt firstPoint;
    gp_Pnt middlePoint;
    gp_Pnt lastPoint;
};

// Reads the line and three curve points of a straight edge; false for a null
// edge, an edge without a 3D curve or one whose curve is not a line.
bool readStraightEdge(const TopoDS_Edge& edge, StraightEdge& out)
{
    if (edge.IsNull())
        return false;
    // A kernel exception counts as not straight. It may strike after some fields of `out` are set,
    // so `out` means nothing when false is returned.
    try {
        const BRepAdaptor_Curve curve(edge);
        if (curve.GetType() != GeomAbs_Line)
            return false;
        const double first = curve.FirstParameter();
        const double last = curve.LastParameter();
        out.line = curve.Line();
        out.firstPoint = curve.Value(first);
        out.middlePoint = curve.Value(0.5 * (first + last));
        out.lastPoint = curve.Value(last);
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// Despite the name, v comes back at its full length, which legPoint needs; the fallback replaces
// only a v too short to have a direction.
gp_Vec unitOr(const gp_Vec& v, const gp_Vec& fallback)
{
    return v.SquareMagnitude() < kSquaredLengthTolerance ? fallback : v;
}

// Apex + unit(leg) x max(1, |leg|): the leg point toward the edge's middle,
// never closer than 1 to the apex.
gp_Pnt legPoint(const gp_Pnt& apex, const gp_Vec& leg)
{
    const double length = leg.Magnitude();
    return apex.Translated(leg.Normalized() * std::max(1.0, length));
}

double lineParameter(const gp_Lin& line, const gp_Pnt& point)
{
    // The direction has unit length, so the dot product is a signed distance from the line's
    // location.
    return gp_Vec(line.Direction()).Dot(gp_Vec(line.Location(), point));
}

gp_Pnt footOnLine(const gp_Lin& line, const gp_Pnt& point)
{
    return line.Location().Translated(gp_Vec(line.Direction()) * lineParameter(line, point));
}

} // namespace

bool finitePoint(const gp_Pnt& point)
{
    return std::isfinite(point.X()) && std::isfinite(point.Y()) && std::isfinite(point.Z());
}

bool edgeAngleApex(const TopoDS_Edge& edge1, const TopoDS_Edge& edge2, gp_Pnt& firstLegPoint, gp_Pnt& apex,
    gp_Pnt& secondLegPoint, gp_Pln& plane)
{
    StraightEdge a;
    StraightEdge b;
    if (!readStraightEdge(edge1, a) || !readStraightEdge(edge2, b))
        return false;

    const gp_Vec d1(a.line.Direction());
    const gp_Vec d2(b.line.Direction());
    const double c = d1.Dot(d2);
    // Squared sine of the angle between the lines. Both closest-point parameters are divided by
    // it, so parallel lines must leave before that.
    const double denominator = 1.0 - c * c;
    if (denominator < 1e-24)
        return false;

    // Closest points of the two infinite lines.
    const gp_Vec w(a.line.Location(), b.line.Location());
    const double u = d1.Dot(w);
    const double t = d2.Dot(w);
    const double s1 = (u - t * c) / denominator;
    const double s2 = (u * c - t) / denominator;
    const gp_Pnt q1 = a.line.Location().Translated(d1 * s1);
    const gp_Pnt q2 = b.line.Location().Translated(d2 * s2);
    if (q1.Distance(q2) > 1e-6)
        return false;

    const gp_Pnt corner((q1.XYZ() + q2.XYZ()) * 0.5);
    // When the corner is the middle of an edge, no vector leads toward it, and the line's own
    // direction gives a leg of length 1.
    const gp_Pnt pointA = legPoint(corner, unitOr(gp_Vec(corner, a.middlePoint), d1));
    const gp_Pnt pointB = legPoint(corner, unitOr(gp_Vec(corner, b.middlePoint), d2));

    const gp_Vec n = gp_Vec(corner, pointA).Crossed(gp_Vec(corner, pointB));
    if (n.SquareMagnitude() < kSquaredLengthTolerance)
        return false;

    firstLegPoint = pointA;
    apex = corner;
    secondLegPoint = pointB;
    plane = gp_Pln(corner, gp_Dir(n));
    return true;
}

bool parallelEdgeDistance(const TopoDS_Edge& edge1, const TopoDS_Edge& edge2, gp_Pnt& p1, gp_Pnt& p2, gp_Pln& plane)
{
    StraightEdge a;
    StraightEdge b;
    if (!readStraightEdge(edge1, a) || !readStraightEdge(edge2, b))
        return false;
    if (!parallelEitherSense(a.line.Direction(), b.line.Direction(), kParallelAngleTolerance))
        return false;

    // Both edges' spans as parameters along the line of edge 1.
    const auto span = [&a](const StraightEdge& edge) {
        const double p = lineParameter(a.line, edge.firstPoint);
        const double q = lineParameter(a.line, edge.lastPoint);
        // Edge 2 may run against edge 1, so the ends are sorted.
        return std::pair<double, double>(std::min(p, q), std::max(p, q));
    };
    const auto [w1, a1] = span(a);
    const auto [w2, a2] = span(b);

    // Edge 1 at 0 to 10 and edge 2 at 4 to 15 give m = 10. Without overlap m is an end of edge 1:
    // 10 for edge 2 at 12 to 20, 0 for edge 2 at -8 to -3.
    double m = std::min(a1, a2);
    if (std::max(w1, w2) > m)
        m = a1 < w2 ? a1 : w1;

    const gp_Pnt onFirst = a.line.Location().Translated(gp_Vec(a.line.Direction()) * m);
    const gp_Pnt onSecond = footOnLine(b.line, onFirst);
    const gp_Vec across(onFirst, onSecond);
    if (across.SquareMagnitude() < kSquaredLengthTolerance)
        return false;
    const gp_Vec n = gp_Vec(a.line.Direction()).Crossed(across);
    if (n.SquareMagnitude() < kSquaredLengthTolerance)
        return false;

    p1 = onFirst;
    p2 = onSecond;
    plane = gp_Pln(onFirst, gp_Dir(n));
    return true;
}

bool planeThroughPoints(const gp_Pnt& p1, const gp_Pnt& p2, const gp_Dir& viewDirection, gp_Pln& plane)
{
    if (p1.SquareDistance(p2) < kSquaredLengthTolerance)
        return false;
    const gp_Vec u = gp_Vec(p1, p2).Normalized();
    const gp_Vec v(viewDirection);

    // The view direction less its part along the segment, which vanishes when looking along the
    // segment. World Z, or Y for a segment along Z, then supplies a perpendicular; the segment
    // cannot be parallel to both.
    gp_Vec n = v - u * u.Dot(v);
    if (n.SquareMagnitude() < kSquaredLengthTolerance)
        n = u.Crossed(gp_Vec(0, 0, 1));
    if (n.SquareMagnitude() < kSquaredLengthTolerance)
        n = u.Crossed(gp_Vec(0, 1, 0));

    plane = gp_Pln(gp_Ax3(p1, gp_Dir(n), gp_Dir(u)));
    return true;
}

gp_Pln planeAlongDirection(
    const gp_Pnt& p1, const gp_Pnt& p2, const gp_Dir& measuringDirection, const gp_Dir& viewDirection)
{
    const gp_Vec m(measuringDirection);
    const gp_Vec v(viewDirection);

    // Zero also for coincident points. The sense follows the side P2 lies on: measuring along X,
    // an offset of (3, 4, 0) gives +Z and (3, -4, 0) gives -Z.
    gp_Vec n = m.Crossed(gp_Vec(p1, p2));
    if (n.SquareMagnitude() < kSquaredLengthTolerance)
        n = v - m * m.Dot(v);
    if (n.SquareMagnitude() < kSquaredLengthTolerance)
        n = m.Crossed(gp_Vec(0, 0, 1));
    if (n.SquareMagnitude() < kSquaredLengthTolerance)
        n = m.Crossed(gp_Vec(0, 1, 0));

    // gp_Ax3 keeps the normal and takes the part of M perpendicular to it as
    // the X direction, with Y = N x X.
    return gp_Pln(gp_Ax3(p1, gp_Dir(n), measuringDirection));
}

gp_Dir arcMidDirection(const gp_Circ& circle, double first, double last)
{
    const double span = last - first;
    if (span > 1e-12 && span < 2.0 * M_PI - 1e-12) {
        const gp_Pnt middle = ElCLib::Value(0.5 * (first + last), circle);
        const gp_Vec toMiddle(circle.Location(), middle);
        if (toMiddle.Magnitude() > gp::Resolution())
            return gp_Dir(toMiddle);
    }
    const gp_Ax2& frame = circle.Position();
    return gp_Dir(gp_Vec(frame.XDirection()) + gp_Vec(frame.YDirection()));
}

gp_Pnt nearestPointOnArc(const gp_Circ& circle, double first, double last, const gp_Pnt& point)
{
    const gp_Pnt& centre = circle.Location();
    gp_Vec w(centre, point);
    // A point at the centre gives no direction, so the circle's X axis stands in.
    if (!(w.SquareMagnitude() > 0.0))
        w = gp_Vec(circle.Position().XDirection());
    const gp_Pnt q = centre.Translated(w.Normalized() * circle.Radius());

    const double span = last - first;
    if (span <= 1e-12 || span >= 2.0 * M_PI - 1e-12)
        return q;

    const double period = 2.0 * M_PI;
    // Shifting the angle into the turn that starts at `first` leaves only `last` to compare with.
    // On an arc from 0 to 90 degrees, a point at 200 has its opposite at 20, which is taken; for
    // 120 the opposite, 300, is off the arc, and `last` wins, 30 degrees away against 240 to
    // `first`.
    const double t = ElCLib::InPeriod(ElCLib::Parameter(circle, q), first, first + period);
    if (t <= last)
        return ElCLib::Value(t, circle);
    const double opposite = ElCLib::InPeriod(t + M_PI, first, first + period);
    if (opposite <= last)
        return ElCLib::Value(opposite, circle);
    return ElCLib::Value((first + period - t) >= (t - last) ? last : first, circle);
}

bool intersectLinePlane(const gp_Pnt& linePoint, const gp_Dir& lineDirection, const gp_Pln& plane, gp_Pnt& point)
{
    const gp_Vec n(plane.Axis().Direction());
    const gp_Vec d(lineDirection);
    const double c = n.Dot(d);
    if (std::abs(c) < kParallelCosineTolerance)
        return false;
    // Signed distance to the plane over the cosine gives the travel along the line; a negative
    // value reaches a plane behind linePoint. From height 5, looking straight down, it is -5 / -1
    // = 5.
    point = linePoint.Translated(d * (gp_Vec(linePoint, plane.Location()).Dot(n) / c));
    return true;
}

gp_Pnt projectPointOnPlane(const gp_Pnt& point, const gp_Pln& plane)
{
    const gp_Vec n(plane.Axis().Direction());
    return point.Translated(n * -gp_Vec(plane.Location(), point).Dot(n));
}

bool projectPointOnStraightEdge(const gp_Pnt& point, const TopoDS_Edge& edge, gp_Pnt& foot)
{
    StraightEdge straight;
    if (!readStraightEdge(edge, straight))
        return false;
    foot = footOnLine(straight.line, point);
    return true;
}

} // namespace velto
