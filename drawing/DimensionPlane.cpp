#include "drawing/DimensionPlane.h"

#include "core/DimensionRecord.h"
#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "drawing/DrawingViewSet.h"

#include <Standard_Failure.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <optional>

namespace velto {

namespace {

constexpr double kParallelAxes = 1e-4; // radians
constexpr double kFacingToleranceDeg = 1.0;

const EdgeRecord* resolveEdge(const ModelIndex& model, const GeometryReference& reference, const PartIndex** part)
{
    SubShapeRef ref;
    QString error;
    if (!resolveSubShapeRef(model, reference.id, ref, error) || ref.kind != SubShapeKind::Edge)
        return nullptr;
    if (part)
        *part = ref.part;
    return &ref.part->edges[static_cast<std::size_t>(ref.index - 1)];
}

const EdgeRecord* resolveCircle(const ModelIndex& model, const GeometryReference& reference)
{
    const EdgeRecord* edge = resolveEdge(model, reference, nullptr);
    return edge && edge->isCircle ? edge : nullptr;
}

// A circular edge's axis, or the axis of a face that turns about one
// (cylinder, cone, sphere, torus); a plane's normal is no axis here.
std::optional<gp_Ax1> resolveAxis(const ModelIndex& model, const GeometryReference& reference)
{
    SubShapeRef ref;
    QString error;
    if (!resolveSubShapeRef(model, reference.id, ref, error))
        return std::nullopt;
    const auto index = static_cast<std::size_t>(ref.index - 1);
    if (ref.kind == SubShapeKind::Edge) {
        const EdgeRecord& edge = ref.part->edges[index];
        if (edge.isCircle)
            return edge.circleAxis;
    } else if (ref.kind == SubShapeKind::Face) {
        const FaceRecord& face = ref.part->faces[index];
        if (face.surfaceKind != SurfaceKind::Plane && face.hasAxis)
            return gp_Ax1(face.axisOrigin, face.axisDirection);
    }
    return std::nullopt;
}

// The direction an axis-projected distance or coordinate was measured along:
// the stored direction when the record was measured along it (an oblique
// frame axis, whose number is not a world axis), else the world axis.
std::optional<gp_Dir> measuredAxis(const DimensionRecord& record)
{
    if (record.projectedAlongDirection && record.placement.hasDirection)
        return record.placement.direction;
    if (record.distanceAxis == DistanceAxis::X || record.distanceAxis == DistanceAxis::Y
        || record.distanceAxis == DistanceAxis::Z)
        return axisDirection(record.distanceAxis);
    return std::nullopt;
}

// The plane through both points in which the axis lies, so that the offset
// along the axis shows at true length.
bool planeContainingAxis(const gp_Pnt& p1, const gp_Pnt& p2, const gp_Dir& axis, gp_Ax3& plane)
{
    gp_Vec normal = gp_Vec(p1, p2).Crossed(gp_Vec(axis));
    if (normal.Magnitude() < kCoincidentPointTolerance)
        normal = gp_Vec(axis).Crossed(gp_Vec(leastAlignedWorldAxis(axis)));
    if (normal.Magnitude() < kCoincidentPointTolerance)
        return false;
    plane = gp_Ax3(p1, gp_Dir(normal), axis);
    return true;
}

// The plane through both points whose normal is the axis made perpendicular
// to the line between them: the plane seen when looking along the axes.
bool planeAcrossAxis(const gp_Pnt& p1, const gp_Pnt& p2, const gp_Dir& axis, gp_Ax3& plane)
{
    gp_Vec along(p1, p2);
    if (along.Magnitude() < kCoincidentPointTolerance)
        return false;
    along.Normalize();
    gp_Vec normal = gp_Vec(axis) - along * gp_Vec(axis).Dot(along);
    if (normal.Magnitude() < kCoincidentPointTolerance)
        return false;
    plane = gp_Ax3(p1, gp_Dir(normal), gp_Dir(along));
    return true;
}

bool edgeLengthPlane(const DimensionRecord& record, const ModelIndex& model, gp_Ax3& plane)
{
    if (record.references.empty())
        return false;
    const PartIndex* part = nullptr;
    const EdgeRecord* edge = resolveEdge(model, record.references.front(), &part);
    if (!edge || edge->curveKind != CurveKind::Line)
        return false;
    const gp_Vec along(edge->firstPoint, edge->lastPoint);
    if (along.Magnitude() < kCoincidentPointTolerance)
        return false;
    const FaceRecord* largest = nullptr;
    for (int number : edge->adjacentFaces) {
        if (number < 1 || static_cast<std::size_t>(number) > part->faces.size())
            continue;
        const FaceRecord& face = part->faces[static_cast<std::size_t>(number - 1)];
        if (face.surfaceKind != SurfaceKind::Plane || !face.hasAxis)
            continue;
        if (!largest || face.area() > largest->area())
            largest = &face;
    }
    if (!largest)
        return false;
    plane = gp_Ax3(edge->firstPoint, faceNormal(*largest), gp_Dir(along));
    return true;
}

bool circlePlane(const DimensionRecord& record, const ModelIndex& model, gp_Ax3& plane)
{
    if (record.references.empty())
        return false;
    const EdgeRecord* circle = resolveCircle(model, record.references.front());
    if (!circle)
        return false;
    plane = gp_Ax3(circle->circleCenter, circle->circleAxis.Direction());
    return true;
}

bool centerDistancePlane(const DimensionRecord& record, const ModelIndex& model, gp_Ax3& plane)
{
    if (record.references.size() != 2)
        return false;
    const EdgeRecord* first = resolveCircle(model, record.references[0]);
    const EdgeRecord* second = resolveCircle(model, record.references[1]);
    if (!first || !second
        || !parallelEitherSense(first->circleAxis.Direction(), second->circleAxis.Direction(), kParallelAxes))
        return false;
    return planeAcrossAxis(first->circleCenter, second->circleCenter, first->circleAxis.Direction(), plane);
}

bool axisDistancePlane(const DimensionRecord& record, const ModelIndex& model, gp_Ax3& plane)
{
    if (record.references.size() != 2)
        return false;
    const std::optional<gp_Ax1> first = resolveAxis(model, record.references[0]);
    const std::optional<gp_Ax1> second = resolveAxis(model, record.references[1]);
    if (!first || !second || !parallelEitherSense(first->Direction(), second->Direction(), kParallelAxes))
        return false;
    if (record.measurementPoints.size() == 2)
        return planeAcrossAxis(record.measurementPoints[0], record.measurementPoints[1], first->Direction(), plane);
    // The axes' own locations may lie at different heights along them (two
    // holes of different depth); the line between them would tilt the plane
    // away from the one across the axes, so the second location is first
    // moved along its axis level with the first.
    const gp_Vec axis(first->Direction());
    const gp_Vec offset(first->Location(), second->Location());
    const gp_Pnt level = second->Location().Translated(-axis * offset.Dot(axis));
    return planeAcrossAxis(first->Location(), level, first->Direction(), plane);
}

// The plane of a three-point angle: through its vertex, spanned by its two
// arms; false when they lie on one line.
bool threePointPlane(const DimensionRecord& record, gp_Ax3& plane)
{
    if (record.measurementPoints.size() != 3)
        return false;
    const gp_Pnt& vertex = record.measurementPoints[1];
    const gp_Vec first(vertex, record.measurementPoints[0]);
    const gp_Vec second(vertex, record.measurementPoints[2]);
    if (first.Magnitude() < kCoincidentPointTolerance || second.Magnitude() < kCoincidentPointTolerance)
        return false;
    // The sine of the angle between the arms: a straight angle spans no plane.
    const gp_Vec normal = first.Crossed(second);
    const double sine = normal.Magnitude() / (first.Magnitude() * second.Magnitude());
    if (!std::isfinite(sine) || sine < 1e-9)
        return false;
    plane = gp_Ax3(vertex, gp_Dir(normal), gp_Dir(first));
    return true;
}

// The record is drawn in the view looking along the plane's normal, in that
// plane; a plane no drawing view faces leaves it unassigned.
bool placeInFacingView(DimensionPlacement& placement, const DrawingViewSet& viewSet, const gp_Ax3& plane)
{
    const DrawingView* view = viewSet.findViewByDirection(plane.Direction(), kFacingToleranceDeg);
    if (!view)
        return false;
    placement.plane = gp_Pln(plane);
    placement.hasPlane = true;
    placement.viewId = view->id;
    return true;
}

} // namespace

gp_Dir axisDirection(int index)
{
    // Drawing and grouping read a code that is no axis (aligned among them)
    // as X; measuring reads it as Z.
    return worldAxisDirection(index, gp::DX());
}

gp_Dir axisDirection(DistanceAxis axis)
{
    return axisDirection(static_cast<int>(axis));
}

bool resolveDimensionPlane(const DimensionRecord& record, const ModelIndex& model, gp_Ax3& plane)
{
    try {
        switch (record.type) {
        case DimensionKind::EdgeLength:
            return edgeLengthPlane(record, model, plane);
        case DimensionKind::Radius:
        case DimensionKind::Diameter:
        case DimensionKind::ArcLength:
        case DimensionKind::DiameterLeader:
            return circlePlane(record, model, plane);
        case DimensionKind::PointDistance: {
            const std::optional<gp_Dir> axis = measuredAxis(record);
            if (!axis || record.references.size() != 2 || !record.references[0].hasPoint
                || !record.references[1].hasPoint)
                return false;
            return planeContainingAxis(record.references[0].point, record.references[1].point, *axis, plane);
        }
        case DimensionKind::Coordinate: {
            const std::optional<gp_Dir> axis = measuredAxis(record);
            if (!axis || record.measurementPoints.size() != 2)
                return false;
            return planeContainingAxis(record.measurementPoints[0], record.measurementPoints[1], *axis, plane);
        }
        case DimensionKind::CenterDistance:
            return centerDistancePlane(record, model, plane);
        case DimensionKind::AxisDistance:
            return axisDistancePlane(record, model, plane);
        default:
            return false;
        }
    } catch (const Standard_Failure&) {
        // A broken edge or face of a real file, or an edge direction that
        // coincides with its face's normal: no plane, not a crash.
        return false;
    }
}

bool assignDimensionView(DimensionRecord& record, const DrawingViewSet& viewSet, const ModelIndex& model)
{
    DimensionPlacement& placement = record.placement;
    if (!placement.viewId.isEmpty())
        return false;
    switch (record.type) {
    case DimensionKind::EdgeLength:
    case DimensionKind::Radius:
    case DimensionKind::Diameter:
    case DimensionKind::ArcLength:
    case DimensionKind::CenterDistance:
    case DimensionKind::AxisDistance:
    case DimensionKind::DiameterLeader: {
        gp_Ax3 plane;
        return resolveDimensionPlane(record, model, plane) && placeInFacingView(placement, viewSet, plane);
    }
    case DimensionKind::Angle:
    case DimensionKind::ThreePointAngle: {
        // An angle between two straight edges keeps the plane they span; one
        // through three points lies in the plane of those points.
        gp_Ax3 plane;
        if (placement.hasPlane)
            plane = placement.plane.Position();
        else if (!threePointPlane(record, plane))
            return false;
        return placeInFacingView(placement, viewSet, plane);
    }
    case DimensionKind::PointDistance: {
        if (record.distanceAxis != DistanceAxis::Aligned || !placement.hasPlane)
            return false;
        const DrawingView* view = viewSet.findViewByDirection(placement.plane.Axis().Direction(), kFacingToleranceDeg);
        if (!view)
            return false;
        placement.viewId = view->id;
        return true;
    }
    default:
        return false;
    }
}

} // namespace velto
