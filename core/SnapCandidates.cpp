/*
 * Gathers the points on a single vertex, edge or planar face that a pick may snap to.
 * snapCandidates branches on the shape type, and the edge and face helpers work the geometry out
 * in the shape's own placement. Their points go through addSnapCandidate, which drops one that
 * coincides with an earlier one. The order of the calls is therefore a ranking: moving one changes
 * which kind is reported where two fall together.
 */
#include "core/SnapCandidates.h"

#include "core/AnalyticFit.h"
#include "core/GeometryTolerances.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <ElSLib.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <limits>

namespace velto {

namespace {

// Counts intervals, so 65 points are evaluated, both ends included.
constexpr int kNearestSamples = 64;

void addEdgeCandidates(std::vector<SnapCandidate>& candidates, const TopoDS_Shape& shape, const gp_Pnt& pickPoint)
{
    const TopoDS_Edge& edge = TopoDS::Edge(shape);
    TopoDS_Vertex first;
    TopoDS_Vertex last;
    TopExp::Vertices(edge, first, last);
    // On a closed edge both are the same vertex, and the second is dropped as a duplicate.
    for (const TopoDS_Vertex& vertex : { first, last }) {
        if (!vertex.IsNull())
            addSnapCandidate(candidates, SnapKind::Endpoint, BRep_Tool::Pnt(vertex), shape);
    }

    // An edge without a curve (a degenerated edge) offers only its vertices.
    if (!BRep_Tool::IsGeometric(edge))
        return;
    const BRepAdaptor_Curve curve(edge);
    const double start = curve.FirstParameter();
    const double end = curve.LastParameter();
    const bool bounded = !Precision::IsInfinite(start) && !Precision::IsInfinite(end);
    // The middle of the parameter range, which need not be the middle of the length on a curve
    // such as a spline.
    if (bounded)
        addSnapCandidate(candidates, SnapKind::Midpoint, curve.Value((start + end) / 2.0), shape);

    if (const std::optional<EdgeCircle> arc = edgeCircle(edge)) {
        const gp_Circ& circle = arc->circle;
        addSnapCandidate(candidates, SnapKind::Center, circle.Location(), shape);
        // Angles run from the circle's X axis over the full circle, so a quadrant can lie off a
        // partial arc. On a full circle starting at that axis, the endpoint holds 0 degrees and
        // the midpoint 180, leaving only 90 and 270 as quadrants.
        for (int quarter = 0; quarter < 4; ++quarter)
            addSnapCandidate(candidates, SnapKind::Quadrant, ElCLib::Value(quarter * M_PI / 2.0, circle), shape);
    }

    // Unbounded edges are not read from STEP files; sampling them would
    // evaluate the curve at infinite parameters.
    if (!bounded)
        return;
    gp_Pnt nearest;
    double nearestSquared = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= kNearestSamples; ++i) {
        // The result is the closest sample, not an exact projection: on a straight edge 64 long
        // the samples are 1 apart, so it can be 0.5 off along the edge. Samples 0, 32 and 64
        // repeat the ends and the midpoint and add nothing if chosen.
        const gp_Pnt sample = curve.Value(start + (end - start) * i / kNearestSamples);
        const double squared = sample.SquareDistance(pickPoint);
        if (squared < nearestSquared) {
            nearestSquared = squared;
            nearest = sample;
        }
    }
    // Still infinite when no sample had a finite distance; `nearest` is then unset and must not be
    // offered.
    if (std::isfinite(nearestSquared))
        addSnapCandidate(candidates, SnapKind::Nearest, nearest, shape);
}

void addFaceCandidate(std::vector<SnapCandidate>& candidates, const TopoDS_Shape& shape, const gp_Pnt& point)
{
    const BRepAdaptor_Surface surface(TopoDS::Face(shape), Standard_True);
    if (surface.GetType() != GeomAbs_Plane)
        return;
    const gp_Pln plane = surface.Plane();
    double u = 0.0;
    double v = 0.0;
    // The parameters are those of the perpendicular foot: on the XY plane (3, 4, 7) gives u = 3, v
    // = 4, hence (3, 4, 0).
    ElSLib::Parameters(plane, point, u, v);
    addSnapCandidate(candidates, SnapKind::Face, ElSLib::Value(u, v, plane), shape);
}

} // namespace

QString snapKindName(SnapKind kind)
{
    switch (kind) {
    case SnapKind::Vertex:
        return QStringLiteral("vertex");
    case SnapKind::Endpoint:
        return QStringLiteral("endpoint");
    case SnapKind::Midpoint:
        return QStringLiteral("midpoint");
    case SnapKind::Center:
        return QStringLiteral("center");
    case SnapKind::Quadrant:
        return QStringLiteral("quadrant");
    case SnapKind::Nearest:
        return QStringLiteral("nearest");
    case SnapKind::Face:
        return QStringLiteral("face");
    }
    return QStringLiteral("snap");
}

void addSnapCandidate(
    std::vector<SnapCandidate>& candidates, SnapKind kind, const gp_Pnt& point, const TopoDS_Shape& shape)
{
    for (const SnapCandidate& candidate : candidates) {
        if (candidate.point.SquareDistance(point) < kSquaredCoincidentPointTolerance)
            return;
    }
    candidates.push_back({ kind, point, shape });
}

std::vector<SnapCandidate> snapCandidates(
    const TopoDS_Shape& shape, const gp_Pnt& pickPoint, const std::optional<gp_Pnt>& referencePoint)
{
    std::vector<SnapCandidate> candidates;
    // ShapeType() throws on a null shape.
    if (shape.IsNull())
        return candidates;
    switch (shape.ShapeType()) {
    case TopAbs_VERTEX:
        addSnapCandidate(candidates, SnapKind::Vertex, BRep_Tool::Pnt(TopoDS::Vertex(shape)), shape);
        break;
    case TopAbs_EDGE:
        addEdgeCandidates(candidates, shape, pickPoint);
        break;
    case TopAbs_FACE:
        addFaceCandidate(candidates, shape, referencePoint.value_or(pickPoint));
        break;
    default:
        break;
    }
    return candidates;
}

} // namespace velto
