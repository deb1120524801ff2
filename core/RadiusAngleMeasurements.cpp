/*
 * Measures radii, diameters, angles, areas and volumes of kernel shapes and packs each into a
 * dimension record with its references, unit and placement hints. The build functions do the
 * geometry and report unsuitable input as a failure result with a text for the user. They run
 * inside guardedMeasurement, which deals with what the kernel throws. The free measure functions
 * hand the result back without storing it, while the DimensionService methods pass it on to
 * commitIfOk.
 */
#include "core/RadiusAngleMeasurements.h"

#include "core/AnalyticFit.h"
#include "core/DimensionService.h"
#include "core/GeometryHelpers.h"
#include "core/GeometryTolerances.h"
#include "core/LengthMeasurements.h"
#include "core/MeasurementGuard.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

double degrees(double radians)
{
    return radians * 180.0 / M_PI;
}

enum class RadialKind { Radius, Diameter, DiameterLeader };

// Serves all three radial kinds, which differ only in the record type, the value and the direction
// of the text hint. The value is the radius for Radius and twice that for the other two, so a
// circle of radius 10 gives 10 or 20. An edge that edgeCircle cannot read as a circle ends in a
// failure before anything else is built.
MeasurementResult buildRadial(const TopoDS_Edge& edge, const QString& id, RadialKind kind)
{
    const std::optional<EdgeCircle> arc = edgeCircle(edge);
    if (!arc)
        return MeasurementResult::failure(measurementText("Edge is not circular"));
    const gp_Circ& circle = arc->circle;
    const gp_Pnt centre = circle.Location();
    const double r = circle.Radius();

    gp_Dir textDirection;
    if (kind == RadialKind::DiameterLeader) {
        const gp_Vec x(circle.XAxis().Direction());
        const gp_Vec y(circle.YAxis().Direction());
        // Dividing both perpendicular unit axes by the root of 2 gives a unit vector halfway
        // between them. It depends on the circle's own axes and not on which part of the circle
        // the edge covers.
        textDirection = gp_Dir(x / std::sqrt(2.0) + y / std::sqrt(2.0));
    } else {
        textDirection = arcMidDirection(circle, arc->first, arc->last);
    }

    DimensionRecord record;
    switch (kind) {
    case RadialKind::Radius:
        record.type = DimensionKind::Radius;
        break;
    case RadialKind::Diameter:
        record.type = DimensionKind::Diameter;
        break;
    case RadialKind::DiameterLeader:
        record.type = DimensionKind::DiameterLeader;
        break;
    }
    record.references = { GeometryReference::fromShape(edge, id) };
    record.modelValue = kind == RadialKind::Radius ? r : 2.0 * r;
    // Built from a point and a direction alone, the gp_Ax3 picks its own X axis. The plane shares
    // the circle's centre and normal, but its X axis need not be the circle's.
    record.placement.plane = gp_Pln(gp_Ax3(centre, circle.Axis().Direction()));
    record.placement.hasPlane = true;
    // For a radius of 10 the text lies 15 from the centre, which is 5 outside the circle.
    record.placement.textPosition = centre.Translated(gp_Vec(textDirection) * (1.5 * r));
    record.placement.hasTextPosition = true;
    return MeasurementResult::success(std::move(record));
}

// Gets the angle between two planar faces from their plane normals. The result is the acute angle
// between the planes, from 0 to 90 degrees, whichever way the normals point.
MeasurementResult buildFaceAngle(
    const TopoDS_Face& face1, const QString& id1, const TopoDS_Face& face2, const QString& id2)
{
    gp_Pln plane1;
    gp_Pln plane2;
    if (!isPlanarFace(face1, plane1) || !isPlanarFace(face2, plane2))
        return MeasurementResult::failure(measurementText("Face angle currently requires two planar faces"));
    // The absolute value folds obtuse angles back: normals 120 degrees apart have a dot product of
    // -0.5, which becomes 0.5 and gives 60 degrees. The clamp matters for parallel faces, where
    // rounding can push the product just above 1 and acos would return NaN.
    const double c
        = std::clamp(std::abs(gp_Vec(plane1.Axis().Direction()).Dot(gp_Vec(plane2.Axis().Direction()))), 0.0, 1.0);
    DimensionRecord record;
    record.type = DimensionKind::FaceAngle;
    record.modelUnit = QStringLiteral("deg");
    record.references = { GeometryReference::fromShape(face1, id1), GeometryReference::fromShape(face2, id2) };
    record.modelValue = degrees(std::acos(c));
    // The hint is the midpoint between the origins of the two planes, which need not lie on the
    // faces themselves.
    record.placement.textPosition = gp_Pnt((plane1.Location().XYZ() + plane2.Location().XYZ()) / 2.0);
    record.placement.hasTextPosition = true;
    return MeasurementResult::success(std::move(record));
}

// Gets the angle between a straight edge and a planar face, from 0 when the edge runs parallel to
// the face to 90 when it stands square on it.
MeasurementResult buildEdgeFaceAngle(
    const TopoDS_Edge& edge, const QString& edgeId, const TopoDS_Face& face, const QString& faceId)
{
    gp_Pln plane;
    if (!isStraightEdge(edge) || !isPlanarFace(face, plane))
        return MeasurementResult::failure(measurementText("Edge-face angle requires a straight edge and planar face"));
    const BRepAdaptor_Curve curve(edge);
    const gp_Dir d = curve.Line().Direction();
    // The product with the normal is the cosine of the angle to the normal, and so the sine of the
    // angle to the plane. An edge 60 degrees off the normal gives 0.5, and asin turns that into 30
    // degrees. As with two faces, the clamp keeps rounding out of asin's undefined range.
    const double s = std::clamp(std::abs(gp_Vec(d).Dot(gp_Vec(plane.Axis().Direction()))), 0.0, 1.0);
    DimensionRecord record;
    record.type = DimensionKind::EdgeFaceAngle;
    record.modelUnit = QStringLiteral("deg");
    record.references = { GeometryReference::fromShape(edge, edgeId), GeometryReference::fromShape(face, faceId) };
    record.modelValue = degrees(std::asin(s));
    record.placement.textPosition = curve.Value(curve.FirstParameter());
    record.placement.hasTextPosition = true;
    return MeasurementResult::success(std::move(record));
}

// Measures the angle at the vertex between the directions to the two outer points, from 0 to 180
// degrees. All three points are stored in the order outer, vertex, outer, and the sheet drawing
// code reads them back in that order.
MeasurementResult buildThreePointAngle(const gp_Pnt& point1, const QString& id1, const gp_Pnt& vertex,
    const QString& vertexId, const gp_Pnt& point3, const QString& id3)
{
    // gp_Vec::Angle raises an exception for a vector of no length, so a point on the vertex is
    // turned away here with a message that names the cause. The two outer points may coincide,
    // which gives an angle of 0.
    if (point1.Distance(vertex) < kCoincidentPointTolerance || point3.Distance(vertex) < kCoincidentPointTolerance)
        return MeasurementResult::failure(measurementText("Angle points must be distinct"));
    DimensionRecord record;
    record.type = DimensionKind::ThreePointAngle;
    record.modelUnit = QStringLiteral("deg");
    record.references = { GeometryReference::fromPoint(point1, id1), GeometryReference::fromPoint(vertex, vertexId),
        GeometryReference::fromPoint(point3, id3) };
    record.measurementPoints = { point1, vertex, point3 };
    record.modelValue = degrees(gp_Vec(vertex, point1).Angle(gp_Vec(vertex, point3)));
    record.placement.textPosition = vertex;
    record.placement.hasTextPosition = true;
    return MeasurementResult::success(std::move(record));
}

// Integrates the area over the faces of the shape, so a shape with several faces gives their sum.
// A null shape skips the integration and leaves the mass at its initial 0.
MeasurementResult buildFaceArea(const TopoDS_Shape& shape, const QString& id)
{
    GProp_GProps props;
    // The last argument turns triangulation off, so the area comes from the exact surfaces and
    // does not change with the display mesh.
    if (!shape.IsNull())
        BRepGProp::SurfaceProperties(shape, props, Standard_False, Standard_False);
    DimensionRecord record;
    record.type = DimensionKind::FaceArea;
    record.modelUnit = QStringLiteral("mm2");
    record.references = { GeometryReference::fromShape(shape, id) };
    record.modelValue = props.Mass();
    record.placement.textPosition = props.CentreOfMass();
    record.placement.hasTextPosition = true;
    return MeasurementResult::success(std::move(record));
}

// Integrates the volume enclosed by the shape and accepts it only above kMinimumMeasuredValue.
MeasurementResult buildPartVolume(const TopoDS_Shape& shape, const QString& id)
{
    const MeasurementResult none = MeasurementResult::failure(measurementText("Part has no measurable solid volume"));
    GProp_GProps props;
    if (!shape.IsNull())
        BRepGProp::VolumeProperties(shape, props, Standard_False, Standard_False, Standard_False);
    // Written as a negated comparison so that NaN fails too. A null shape stays at 0 and a solid
    // turned inside out integrates to a negative volume, so both end here as well.
    if (!(props.Mass() > kMinimumMeasuredValue))
        return none;
    DimensionRecord record;
    record.type = DimensionKind::PartVolume;
    record.modelUnit = QStringLiteral("mm3");
    record.references = { GeometryReference::fromShape(shape, id) };
    record.modelValue = props.Mass();
    record.placement.textPosition = props.CentreOfMass();
    record.placement.hasTextPosition = true;
    return MeasurementResult::success(std::move(record));
}

} // namespace

MeasurementResult measureRadius(const TopoDS_Edge& edge, const QString& id)
{
    return guardedMeasurement([&] { return buildRadial(edge, id, RadialKind::Radius); });
}

MeasurementResult measureDiameter(const TopoDS_Edge& edge, const QString& id)
{
    return guardedMeasurement([&] { return buildRadial(edge, id, RadialKind::Diameter); });
}

MeasurementResult measureDiameterLeader(const TopoDS_Edge& edge, const QString& id)
{
    return guardedMeasurement([&] { return buildRadial(edge, id, RadialKind::DiameterLeader); });
}

// Measures the corner between two straight edges from the apex and leg points that edgeAngleApex
// works out. The record gets a plane but no text position, so a drawer has to choose a place for
// the text itself.
MeasurementResult measureEdgeAngle(
    const TopoDS_Edge& edge1, const QString& id1, const TopoDS_Edge& edge2, const QString& id2)
{
    return guardedMeasurement([&] {
        if (!isStraightEdge(edge1) || !isStraightEdge(edge2))
            return MeasurementResult::failure(measurementText("Pick straight edges to measure an angle"));
        // IsSame ignores orientation, so an edge and its reversed twin count as one edge.
        if (edge1.IsSame(edge2))
            return MeasurementResult::failure(measurementText("Pick two different edges"));
        gp_Pnt a;
        gp_Pnt apex;
        gp_Pnt b;
        gp_Pln plane;
        if (!edgeAngleApex(edge1, edge2, a, apex, b, plane))
            return MeasurementResult::failure(
                measurementText("The selected edges must be non-parallel and intersect in the same plane"));
        DimensionRecord record;
        record.type = DimensionKind::Angle;
        record.modelUnit = QStringLiteral("deg");
        record.references = { GeometryReference::fromShape(edge1, id1), GeometryReference::fromShape(edge2, id2) };
        record.modelValue = degrees(gp_Vec(apex, a).Angle(gp_Vec(apex, b)));
        record.placement.plane = plane;
        record.placement.hasPlane = true;
        return MeasurementResult::success(std::move(record));
    });
}

// This and the next three methods reuse the free functions above, so a preview and a stored
// dimension get the same value and the same failure texts.
MeasurementResult DimensionService::addRadius(const TopoDS_Edge& edge, const QString& id)
{
    return commitIfOk(measureRadius(edge, id));
}

MeasurementResult DimensionService::addDiameter(const TopoDS_Edge& edge, const QString& id)
{
    return commitIfOk(measureDiameter(edge, id));
}

MeasurementResult DimensionService::addDiameterLeader(const TopoDS_Edge& edge, const QString& id)
{
    return commitIfOk(measureDiameterLeader(edge, id));
}

MeasurementResult DimensionService::addEdgeAngle(
    const TopoDS_Edge& edge1, const QString& id1, const TopoDS_Edge& edge2, const QString& id2)
{
    return commitIfOk(measureEdgeAngle(edge1, id1, edge2, id2));
}

// Despite its prefix, this method and the measure methods after it hand their result to
// commitIfOk, unlike the free measureRadius and its siblings.
MeasurementResult DimensionService::measureFaceAngle(
    const TopoDS_Face& face1, const QString& id1, const TopoDS_Face& face2, const QString& id2)
{
    return commitIfOk(guardedMeasurement([&] { return buildFaceAngle(face1, id1, face2, id2); }));
}

MeasurementResult DimensionService::measureEdgeFaceAngle(
    const TopoDS_Edge& edge, const QString& edgeId, const TopoDS_Face& face, const QString& faceId)
{
    return commitIfOk(guardedMeasurement([&] { return buildEdgeFaceAngle(edge, edgeId, face, faceId); }));
}

MeasurementResult DimensionService::measureThreePointAngle(const gp_Pnt& point1, const QString& id1,
    const gp_Pnt& vertex, const QString& vertexId, const gp_Pnt& point3, const QString& id3)
{
    return commitIfOk(
        guardedMeasurement([&] { return buildThreePointAngle(point1, id1, vertex, vertexId, point3, id3); }));
}

MeasurementResult DimensionService::measureFaceArea(const TopoDS_Shape& shape, const QString& id)
{
    return commitIfOk(guardedMeasurement([&] { return buildFaceArea(shape, id); }));
}

MeasurementResult DimensionService::measurePartVolume(const TopoDS_Shape& shape, const QString& id)
{
    return commitIfOk(guardedMeasurement([&] { return buildPartVolume(shape, id); }));
}

} // namespace velto
