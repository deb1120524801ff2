/*
 * Measures distances, lengths and coordinates on edges, faces and points, and packs each into a
 * DimensionRecord with its references, value and placement. The build and measure functions check
 * their input first and return either a failure with a message or a success that owns the finished
 * record; they change no state of the service. The DimensionService methods at the end pass such a
 * result to commitIfOk. The geometry runs inside guardedMeasurement, either within the free
 * measure functions or in the service method that calls a build function.
 */
#include "core/LengthMeasurements.h"

#include "core/AnalyticFit.h"
#include "core/CircularShapeAxis.h"
#include "core/DimensionService.h"
#include "core/EdgeLength.h"
#include "core/GeometryHelpers.h"
#include "core/GeometryTolerances.h"
#include "core/MeasurementGuard.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin.hxx>

#include <cmath>

namespace velto {

namespace {

// The direction of a measuring axis: any value beyond Y measures along Z.
gp_Dir axisDirection(DistanceAxis axis)
{
    // Aligned names no world axis, so it must not reach this call; both callers deal with it
    // beforehand.
    return worldAxisDirection(static_cast<int>(axis), gp::DZ());
}

// Any axis value beyond Y measures along Z and is recorded as Z.
DistanceAxis normalizedAxis(DistanceAxis axis)
{
    // The default branch also takes in numbers cast to the enum that match no enumerator, so the
    // result is one of four known values.
    switch (axis) {
    case DistanceAxis::Aligned:
    case DistanceAxis::X:
    case DistanceAxis::Y:
        return axis;
    default:
        return DistanceAxis::Z;
    }
}

// The point at the middle of the parameter range, not at half the length: an arc from 0 to 90
// degrees is evaluated at 45 degrees, but on a spline with uneven parameters the point can sit off
// the middle. It is only used to place text, where that does no harm to the measured value.
gp_Pnt midCurvePoint(const TopoDS_Edge& edge)
{
    const BRepAdaptor_Curve curve(edge);
    return curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2.0);
}

MeasurementResult invalidShape()
{
    return MeasurementResult::failure(measurementText("Invalid shape"));
}

// Shortest distance between two shapes of any kind, taken from the extrema search. The two points
// it finds are kept in the references and as measurement points, so the dimension can be drawn
// where the gap was measured.
MeasurementResult buildMinimumDistance(const TopoDS_Shape& shape1, const QString& id1, const TopoDS_Shape& shape2,
    const QString& id2, const gp_Dir& viewDirection)
{
    if (shape1.IsNull() || shape2.IsNull())
        return invalidShape();
    BRepExtrema_DistShapeShape distance;
    distance.LoadS1(shape1);
    distance.LoadS2(shape2);
    distance.Perform();
    // Touching or overlapping shapes give a distance of about zero, which is refused here like a
    // search without a solution. NbSolution must be checked before point 1 is read below.
    if (!distance.IsDone() || distance.NbSolution() < 1 || distance.Value() < kMinimumMeasuredValue)
        return MeasurementResult::failure(measurementText("Shapes intersect or no minimum distance was found"));
    // Several pairs of points can share the shortest distance, as between two parallel faces; the
    // first pair stands for them, and the value is the same for the others.
    const gp_Pnt p1 = distance.PointOnShape1(1);
    const gp_Pnt p2 = distance.PointOnShape2(1);
    gp_Pln plane;
    // The view direction helps to choose the plane, since two points alone leave it free to turn
    // about the line between them.
    if (!planeThroughPoints(p1, p2, viewDirection, plane))
        return MeasurementResult::failure(measurementText("Minimum-distance points coincide"));

    DimensionRecord record;
    record.type = DimensionKind::MinimumDistance;
    record.references
        = { GeometryReference::fromShape(shape1, id1, p1), GeometryReference::fromShape(shape2, id2, p2) };
    record.measurementPoints = { p1, p2 };
    record.modelValue = distance.Value();
    record.placement.plane = plane;
    record.placement.hasPlane = true;
    return MeasurementResult::success(std::move(record));
}

MeasurementResult buildArcLength(const TopoDS_Edge& edge, const QString& id)
{
    // This check has to come first: isStraightEdge answers false for a null edge, which would then
    // go on to the length calculation.
    if (edge.IsNull())
        return invalidShape();
    if (isStraightEdge(edge))
        return MeasurementResult::failure(measurementText("Use Edge Length for a straight edge"));
    DimensionRecord record;
    record.type = DimensionKind::ArcLength;
    record.references = { GeometryReference::fromShape(edge, id) };
    record.modelValue = edgeCurveLength(edge);
    record.modelUnit = QStringLiteral("mm");
    record.placement.textPosition = midCurvePoint(edge);
    record.placement.hasTextPosition = true;
    return MeasurementResult::success(std::move(record));
}

// Sums the curve lengths of the given edges. They are taken one by one, without a test that they
// join, and an edge listed twice counts twice.
MeasurementResult buildWireLength(const std::vector<TopoDS_Edge>& edges, const QStringList& ids)
{
    // Edges and ids are paired by position, so equal counts are what keeps ids[i] in range in the
    // loop below. An empty list is refused as well, which also rules out a division by zero in the
    // text position.
    if (edges.empty() || edges.size() != static_cast<std::size_t>(ids.size()))
        return MeasurementResult::failure(measurementText("Wire length requires one or more edges"));
    DimensionRecord record;
    record.type = DimensionKind::WireLength;
    double total = 0.0;
    gp_XYZ middles;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const TopoDS_Edge& edge = edges[i];
        // One null edge fails the whole measurement; the partial sum and the references gathered
        // so far are dropped with the local record.
        if (edge.IsNull())
            return invalidShape();
        total += edgeCurveLength(edge);
        middles += midCurvePoint(edge).XYZ();
        record.references.push_back(GeometryReference::fromShape(edge, ids[static_cast<qsizetype>(i)]));
    }
    record.modelValue = total;
    // The text goes to the plain average of the edges' middle points, not weighted by length:
    // middles at (0, 0, 0) and (10, 0, 0) give (5, 0, 0). For a closed wire this usually lies
    // inside the loop rather than on it.
    record.placement.textPosition = gp_Pnt(middles / static_cast<double>(edges.size()));
    record.placement.hasTextPosition = true;
    return MeasurementResult::success(std::move(record));
}

DimensionRecord coordinateRecord(const gp_Pnt& point, const QString& id, DistanceAxis axisMode, const gp_Pnt& origin,
    const gp_Dir& direction, const gp_Dir& viewDirection)
{
    // The coordinate keeps its sign: it is negative when the point lies behind the origin as seen
    // along the direction. With origin (1, 0, 0), direction +X and point (3, 4, 5), g is 2 and the
    // foot is (3, 0, 0).
    const double g = gp_Vec(direction).Dot(gp_Vec(origin, point));
    const gp_Pnt foot = origin.Translated(gp_Vec(direction) * g);
    DimensionRecord record;
    record.type = DimensionKind::Coordinate;
    record.distanceAxis = axisMode;
    record.projectedAlongDirection = true;
    record.references = { GeometryReference::fromPoint(point, id) };
    // The measured span runs from the origin to the foot on the axis; the point itself is kept
    // only in the reference. A coordinate of 0, where both ends coincide, is a valid result and is
    // not refused here.
    record.measurementPoints = { origin, foot };
    record.modelValue = g;
    record.placement.plane = planeAlongDirection(origin, foot, direction, viewDirection);
    record.placement.direction = direction;
    record.placement.hasPlane = true;
    record.placement.hasDirection = true;
    return record;
}

MeasurementResult buildCoordinate(
    const gp_Pnt& point, const QString& id, DistanceAxis axis, const gp_Pnt& origin, const gp_Dir& viewDirection)
{
    if (axis == DistanceAxis::Aligned)
        return MeasurementResult::failure(measurementText("Coordinate axis must be X, Y or Z"));
    // The record's axis and the direction are derived from the same value and both fall back to Z,
    // so they cannot disagree.
    return MeasurementResult::success(
        coordinateRecord(point, id, normalizedAxis(axis), origin, axisDirection(axis), viewDirection));
}

MeasurementResult buildCenterDistance(const TopoDS_Edge& edge1, const QString& id1, const TopoDS_Edge& edge2,
    const QString& id2, const gp_Dir& viewDirection)
{
    const std::optional<EdgeCircle> circle1 = edgeCircle(edge1);
    const std::optional<EdgeCircle> circle2 = edgeCircle(edge2);
    // An edge that yields no circle leaves its optional empty; both must be filled before they are
    // dereferenced below.
    if (!circle1 || !circle2)
        return MeasurementResult::failure(measurementText("Center distance requires two circular edges"));
    const gp_Pnt c1 = circle1->circle.Location();
    const gp_Pnt c2 = circle2->circle.Location();
    gp_Pln plane;
    // Concentric circles in one plane end here, because they have no line between their centers to
    // dimension.
    if (!planeThroughPoints(c1, c2, viewDirection, plane))
        return MeasurementResult::failure(measurementText("Circle centers coincide"));
    DimensionRecord record;
    record.type = DimensionKind::CenterDistance;
    record.references = { GeometryReference::fromShape(edge1, id1, c1), GeometryReference::fromShape(edge2, id2, c2) };
    record.measurementPoints = { c1, c2 };
    // The distance is taken in space, not in the view: centers at (0, 0, 0) and (3, 4, 12) give
    // 13, including the offset between the circles' planes.
    record.modelValue = c1.Distance(c2);
    record.placement.plane = plane;
    record.placement.hasPlane = true;
    return MeasurementResult::success(std::move(record));
}

// Works on any mix of circular edges and cylindrical faces, since both are first reduced to an
// axis. Only the axes count; radii and the extent of the shapes play no part.
MeasurementResult buildAxisDistance(const TopoDS_Shape& shape1, const QString& id1, const TopoDS_Shape& shape2,
    const QString& id2, const gp_Dir& viewDirection)
{
    gp_Ax1 axis1;
    gp_Ax1 axis2;
    if (!circularShapeAxis(shape1, axis1) || !circularShapeAxis(shape2, axis2))
        return MeasurementResult::failure(
            measurementText("Axis distance requires circular edges or cylindrical faces"));
    // Axes pointing in opposite senses count as parallel, as the direction of a cylinder's axis
    // says nothing about the distance.
    if (!parallelEitherSense(axis1.Direction(), axis2.Direction(), kParallelAngleTolerance))
        return MeasurementResult::failure(measurementText("Axis distance currently requires parallel axes"));
    // The axes are parallel within the tolerance, so the distance is that of
    // the second axis's origin from the first line. The line-to-line distance
    // would treat axes a rounding error off parallel as skew and measure
    // along their near-degenerate common normal.
    const double distance = gp_Lin(axis1).Distance(axis2.Location());
    if (distance < kMinimumMeasuredValue)
        return MeasurementResult::failure(measurementText("Axes intersect or coincide"));

    const gp_Pnt p1 = axis1.Location();
    const gp_Vec a(axis1.Direction());
    const gp_Pnt l = axis2.Location();
    // Slides the second origin along the axis to the level of the first, so that the segment p1 to
    // p2 is perpendicular to the axis. With p1 at (0, 0, 0), axis +Z and l at (3, 4, 7), the dot
    // product is 7 and p2 is (3, 4, 0), 5 away.
    const gp_Pnt p2 = l.Translated(-a * a.Dot(gp_Vec(p1, l)));
    gp_Pln plane;
    // The distance has already passed its check, so a missing plane does not fail the measurement;
    // the plane facing the view through p1 is used instead.
    if (!planeThroughPoints(p1, p2, viewDirection, plane))
        plane = gp_Pln(p1, viewDirection);

    DimensionRecord record;
    record.type = DimensionKind::AxisDistance;
    record.references = { GeometryReference::fromShape(shape1, id1), GeometryReference::fromShape(shape2, id2) };
    record.measurementPoints = { p1, p2 };
    record.modelValue = distance;
    record.placement.plane = plane;
    record.placement.hasPlane = true;
    return MeasurementResult::success(std::move(record));
}

// Distance between the infinite planes of two faces, measured along the first face's normal; the
// faces need not overlap when seen along it.
MeasurementResult buildParallelFaceDistance(const TopoDS_Face& face1, const QString& id1, const TopoDS_Face& face2,
    const QString& id2, const gp_Dir& viewDirection)
{
    gp_Pln plane1;
    gp_Pln plane2;
    if (!isPlanarFace(face1, plane1) || !isPlanarFace(face2, plane2))
        return MeasurementResult::failure(measurementText("Plane distance requires two planar faces"));
    const gp_Dir u = plane1.Axis().Direction();
    if (!parallelEitherSense(u, plane2.Axis().Direction(), kParallelAngleTolerance))
        return MeasurementResult::failure(measurementText("Faces are not parallel"));
    const gp_Pnt p1 = plane1.Location();
    // Signed, so that the foot ends up on the second plane whichever way the first normal points.
    // With u = +Z, p1 at the origin and the other plane at z = -10, b is -10, the foot is (0, 0,
    // -10) and the recorded value is 10.
    const double b = gp_Vec(u).Dot(gp_Vec(p1, plane2.Location()));
    if (std::abs(b) < kCoincidentPointTolerance)
        return MeasurementResult::failure(measurementText("Faces are coplanar"));
    const gp_Pnt foot = p1.Translated(gp_Vec(u) * b);

    DimensionRecord record;
    record.type = DimensionKind::ParallelFaceDistance;
    record.references
        = { GeometryReference::fromShape(face1, id1, p1), GeometryReference::fromShape(face2, id2, foot) };
    record.measurementPoints = { p1, foot };
    record.modelValue = std::abs(b);
    record.placement.plane = planeAlongDirection(p1, foot, u, viewDirection);
    record.placement.hasPlane = true;
    return MeasurementResult::success(std::move(record));
}

} // namespace

// Goes by the stored surface type, so a flat face held as a B-spline surface does not count. The
// plane is written only when the result is true; callers must not read it otherwise.
bool isPlanarFace(const TopoDS_Face& face, gp_Pln& plane)
{
    if (face.IsNull())
        return false;
    const BRepAdaptor_Surface surface(face, Standard_True);
    if (surface.GetType() != GeomAbs_Plane)
        return false;
    plane = surface.Plane();
    return true;
}

// Tests the curve type, not the shape: a B-spline that happens to be straight gives false. Null
// edges and edges without a curve also give false, so a false result does not prove that the edge
// is curved.
bool isStraightEdge(const TopoDS_Edge& edge)
{
    if (edge.IsNull())
        return false;
    try {
        return BRepAdaptor_Curve(edge).GetType() == GeomAbs_Line;
    } catch (const Standard_Failure&) {
        return false; // no curve to read
    }
}

bool isCircularEdge(const TopoDS_Edge& edge)
{
    return edgeCircle(edge).has_value();
}

MeasurementResult measureStraightEdgeLength(const TopoDS_Edge& edge, const QString& id, const gp_Dir& viewDirection)
{
    return guardedMeasurement([&] {
        if (!isStraightEdge(edge))
            return MeasurementResult::failure(
                measurementText("Edge is not straight (use Radius/Diameter for circular edges)"));
        TopoDS_Vertex first;
        TopoDS_Vertex last;
        TopExp::Vertices(edge, first, last);
        // An edge unbounded at an end has no vertex there, and reading its point would fail.
        if (first.IsNull() || last.IsNull())
            return MeasurementResult::failure(measurementText("Edge has no end vertices"));
        const gp_Pnt p1 = BRep_Tool::Pnt(first);
        const gp_Pnt p2 = BRep_Tool::Pnt(last);
        gp_Pln plane;
        if (!planeThroughPoints(p1, p2, viewDirection, plane))
            return MeasurementResult::failure(measurementText("Edge end points coincide"));

        DimensionRecord record;
        record.type = DimensionKind::EdgeLength;
        record.references = { GeometryReference::fromShape(edge, id) };
        // The value is the distance between the end vertices, which equals the length only because
        // the edge was found to be straight above.
        record.modelValue = p1.Distance(p2);
        record.placement.plane = plane;
        record.placement.hasPlane = true;
        return MeasurementResult::success(std::move(record));
    });
}

// With an axis, measures the offset along it; with Aligned, the straight distance. Points (0, 0,
// 0) and (3, 4, 0) give 3 along X, 4 along Y and 5 when aligned, while Z fails because there is no
// offset.
MeasurementResult measurePointOffset(const gp_Pnt& point1, const QString& id1, const gp_Pnt& point2, const QString& id2,
    const gp_Dir& viewDirection, DistanceAxis axis)
{
    return guardedMeasurement([&] {
        DimensionRecord record;
        record.type = DimensionKind::PointDistance;
        record.distanceAxis = normalizedAxis(axis);
        record.references = { GeometryReference::fromPoint(point1, id1), GeometryReference::fromPoint(point2, id2) };
        if (axis != DistanceAxis::Aligned) {
            const gp_Dir d = axisDirection(axis);
            // The absolute value makes the result independent of the order in which the points
            // were picked.
            const double offset = std::abs(gp_Vec(d).Dot(gp_Vec(point1, point2)));
            if (offset < kCoincidentPointTolerance)
                return MeasurementResult::failure(measurementText("The points have no offset along the chosen axis"));
            record.modelValue = offset;
            record.placement.plane = planeAlongDirection(point1, point2, d, viewDirection);
            record.placement.direction = d;
            record.placement.hasPlane = true;
            record.placement.hasDirection = true;
            return MeasurementResult::success(std::move(record));
        }
        gp_Pln plane;
        if (!planeThroughPoints(point1, point2, viewDirection, plane))
            return MeasurementResult::failure(measurementText("The two points coincide"));
        record.modelValue = point1.Distance(point2);
        record.placement.plane = plane;
        record.placement.hasPlane = true;
        return MeasurementResult::success(std::move(record));
    });
}

MeasurementResult measurePointOffsetInView(const gp_Pnt& point1, const QString& id1, const gp_Pnt& point2,
    const QString& id2, const gp_Dir& viewDirection, DistanceAxis axisMode, const gp_Dir& measuringDirection)
{
    return guardedMeasurement([&] {
        // The value comes from measuringDirection alone, which may be any direction and has unit
        // length as a gp_Dir, so the dot product is a true length. axisMode is only recorded, as
        // given, and does not affect the number.
        const double offset = std::abs(gp_Vec(measuringDirection).Dot(gp_Vec(point1, point2)));
        if (offset < kCoincidentPointTolerance)
            return MeasurementResult::failure(measurementText("The points have no offset along the chosen direction"));
        DimensionRecord record;
        record.type = DimensionKind::PointDistance;
        record.distanceAxis = axisMode;
        record.projectedAlongDirection = true;
        record.references = { GeometryReference::fromPoint(point1, id1), GeometryReference::fromPoint(point2, id2) };
        record.modelValue = offset;
        record.placement.plane = planeAlongDirection(point1, point2, measuringDirection, viewDirection);
        record.placement.direction = measuringDirection;
        record.placement.hasPlane = true;
        record.placement.hasDirection = true;
        return MeasurementResult::success(std::move(record));
    });
}

MeasurementResult measureParallelEdgeDistance(
    const TopoDS_Edge& edge1, const QString& id1, const TopoDS_Edge& edge2, const QString& id2)
{
    return guardedMeasurement([&] {
        gp_Pnt p1;
        gp_Pnt p2;
        gp_Pln plane;
        // Besides the yes or no, this call supplies the two points and the plane, which is why no
        // view direction is needed here.
        if (!parallelEdgeDistance(edge1, edge2, p1, p2, plane))
            return MeasurementResult::failure(
                measurementText("Distance requires two distinct parallel straight edges"));
        DimensionRecord record;
        record.type = DimensionKind::PointDistance;
        record.distanceAxis = DistanceAxis::Aligned;
        record.references
            = { GeometryReference::fromShape(edge1, id1, p1), GeometryReference::fromShape(edge2, id2, p2) };
        record.modelValue = p1.Distance(p2);
        record.placement.plane = plane;
        // Building a gp_Dir from a zero vector raises an exception, so this line relies on the two
        // points being distinct.
        record.placement.direction = gp_Dir(gp_Vec(p1, p2));
        record.placement.hasPlane = true;
        record.placement.hasDirection = true;
        return MeasurementResult::success(std::move(record));
    });
}

// No guard is needed around the call, as the free function already runs its work inside one; the
// same holds for the next three methods.
MeasurementResult DimensionService::addStraightEdgeLength(
    const TopoDS_Edge& edge, const QString& id, const gp_Dir& viewDirection)
{
    return commitIfOk(measureStraightEdgeLength(edge, id, viewDirection));
}

MeasurementResult DimensionService::addPointOffset(const gp_Pnt& point1, const QString& id1, const gp_Pnt& point2,
    const QString& id2, const gp_Dir& viewDirection, DistanceAxis axis)
{
    return commitIfOk(measurePointOffset(point1, id1, point2, id2, viewDirection, axis));
}

MeasurementResult DimensionService::measureDirectionalDistance(const gp_Pnt& point1, const QString& id1,
    const gp_Pnt& point2, const QString& id2, const gp_Dir& viewDirection, DistanceAxis axisMode,
    const gp_Dir& measuringDirection)
{
    return commitIfOk(measurePointOffsetInView(point1, id1, point2, id2, viewDirection, axisMode, measuringDirection));
}

MeasurementResult DimensionService::addParallelEdgeDistance(
    const TopoDS_Edge& edge1, const QString& id1, const TopoDS_Edge& edge2, const QString& id2)
{
    return commitIfOk(measureParallelEdgeDistance(edge1, id1, edge2, id2));
}

MeasurementResult DimensionService::measureMinimumDistance(const TopoDS_Shape& shape1, const QString& id1,
    const TopoDS_Shape& shape2, const QString& id2, const gp_Dir& viewDirection)
{
    // The guard covers the building only; commitIfOk runs after it has returned, outside the
    // guard.
    return commitIfOk(
        guardedMeasurement([&] { return buildMinimumDistance(shape1, id1, shape2, id2, viewDirection); }));
}

MeasurementResult DimensionService::measureArcLength(const TopoDS_Edge& edge, const QString& id)
{
    return commitIfOk(guardedMeasurement([&] { return buildArcLength(edge, id); }));
}

MeasurementResult DimensionService::measureWireLength(const std::vector<TopoDS_Edge>& edges, const QStringList& ids)
{
    return commitIfOk(guardedMeasurement([&] { return buildWireLength(edges, ids); }));
}

MeasurementResult DimensionService::measureCoordinate(
    const gp_Pnt& point, const QString& id, DistanceAxis axis, const gp_Pnt& origin, const gp_Dir& viewDirection)
{
    return commitIfOk(guardedMeasurement([&] { return buildCoordinate(point, id, axis, origin, viewDirection); }));
}

// Unlike measureCoordinate, this takes the direction from the caller, so Aligned is not refused
// and the axis mode is stored without being normalized.
MeasurementResult DimensionService::measureCoordinateInView(const gp_Pnt& point, const QString& id,
    DistanceAxis axisMode, const gp_Pnt& origin, const gp_Dir& measuringDirection, const gp_Dir& viewDirection)
{
    return commitIfOk(guardedMeasurement([&] {
        return MeasurementResult::success(
            coordinateRecord(point, id, axisMode, origin, measuringDirection, viewDirection));
    }));
}

MeasurementResult DimensionService::measureCenterDistance(const TopoDS_Edge& edge1, const QString& id1,
    const TopoDS_Edge& edge2, const QString& id2, const gp_Dir& viewDirection)
{
    return commitIfOk(guardedMeasurement([&] { return buildCenterDistance(edge1, id1, edge2, id2, viewDirection); }));
}

MeasurementResult DimensionService::measureAxisDistance(const TopoDS_Shape& shape1, const QString& id1,
    const TopoDS_Shape& shape2, const QString& id2, const gp_Dir& viewDirection)
{
    return commitIfOk(guardedMeasurement([&] { return buildAxisDistance(shape1, id1, shape2, id2, viewDirection); }));
}

MeasurementResult DimensionService::measureParallelFaceDistance(const TopoDS_Face& face1, const QString& id1,
    const TopoDS_Face& face2, const QString& id2, const gp_Dir& viewDirection)
{
    return commitIfOk(
        guardedMeasurement([&] { return buildParallelFaceDistance(face1, id1, face2, id2, viewDirection); }));
}

} // namespace velto
