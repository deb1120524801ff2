/*
 * Takes a dimension's value afresh from the shapes and points of its references.
 * recomputeDimensionValue sends point distances to pointDistance and the other measured kinds to
 * measureOther, and turns kernel errors into a plain false. Both write into the record as they go,
 * the value often before it is judged, so the result and not the stored number tells whether the
 * measurement holds. Lengths are in model units and angles in degrees.
 */
#include "project/DimensionRemeasure.h"

#include "core/AnalyticFit.h"
#include "core/CircularShapeAxis.h"
#include "core/EdgeLength.h"
#include "core/GeometryHelpers.h"
#include "core/GeometryTolerances.h"
#include "core/LazyPartValues.h"
#include "project/DimensionRecordJson.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <gp_Lin.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <exception>

namespace velto {

namespace {

constexpr double kPi = 3.141592653589793;

double degrees(double radians)
{
    return radians * 180.0 / kPi;
}

// Looks at the shape itself, since a reference's stored type may say edge while its shape is null
// or something else. The null test has to come first, because a null shape has no type to ask for.
bool isEdge(const GeometryReference& reference)
{
    return !reference.shape.IsNull() && reference.shape.ShapeType() == TopAbs_EDGE;
}

// The index is not checked here. measureOther tests the reference count against the kind's range
// before it calls this.
const TopoDS_Shape& shapeOf(const DimensionRecord& record, std::size_t n)
{
    return record.references[n].shape;
}

// Arcs count as well as full circles, as long as edgeCircle finds a circle for them. On false, the
// circle passed in is untouched.
bool circleOf(const TopoDS_Shape& shape, gp_Circ& circle)
{
    const std::optional<EdgeCircle> arc = edgeCircle(TopoDS::Edge(shape));
    if (!arc)
        return false;
    circle = arc->circle;
    return true;
}

// Goes by the kind of surface and not by its form: a face on a spline surface that happens to be
// flat is refused.
bool planeOf(const TopoDS_Shape& shape, gp_Pln& plane)
{
    const BRepAdaptor_Surface surface(TopoDS::Face(shape));
    if (surface.GetType() != GeomAbs_Plane)
        return false;
    plane = surface.Plane();
    return true;
}

// The direction a distance axis measures along: X, Y or Z, and Z for a
// code that is no axis (aligned among them).
gp_Dir axisDirection(DistanceAxis axis)
{
    return worldAxisDirection(static_cast<int>(axis), gp::DZ());
}

// Measures between the two reference points, with three ways to read the gap. A projection
// direction wins over a distance axis, and the straight distance is used when neither applies.
// From (0,0,0) to (3,4,0) the aligned value is 5, the X value 3 and the Y value 4. Magnitudes are
// taken, so the order of the references does not change the value.
bool pointDistance(DimensionRecord& record)
{
    if (record.references.size() != 2 || !record.references[0].hasPoint || !record.references[1].hasPoint)
        return false;
    GeometryReference& first = record.references[0];
    GeometryReference& second = record.references[1];
    // For two edges the stored points may lie anywhere along them, and the line between them could
    // run askew. When parallelEdgeDistance succeeds, its points replace those of the references
    // and its plane that of the placement; when it does not, the stored points are measured as
    // they are.
    if (record.distanceAxis == DistanceAxis::Aligned && first.type == ReferenceKind::Edge
        && second.type == ReferenceKind::Edge && isEdge(first) && isEdge(second)) {
        gp_Pnt p1;
        gp_Pnt p2;
        gp_Pln plane;
        if (parallelEdgeDistance(TopoDS::Edge(first.shape), TopoDS::Edge(second.shape), p1, p2, plane)) {
            first.point = p1;
            second.point = p2;
            record.placement.plane = plane;
            record.placement.hasPlane = true;
        }
    }
    const gp_Vec d(first.point, second.point);
    double value = 0.0;
    if (record.projectedAlongDirection && record.placement.hasDirection)
        value = std::abs(d.Dot(gp_Vec(record.placement.direction)));
    else if (record.distanceAxis != DistanceAxis::Aligned)
        value = std::abs(d.Dot(gp_Vec(axisDirection(record.distanceAxis))));
    else
        value = d.Magnitude();
    record.modelValue = value;
    return value > kMinimumMeasuredValue;
}

// The count test guards the indexing in the cases below. The first reference needs a shape for
// every kind, even for those that measure from points.
bool measureOther(DimensionRecord& record)
{
    const auto [least, most] = dimensionReferenceRange(record.type);
    const auto count = static_cast<int>(record.references.size());
    if (count < least || count > most || shapeOf(record, 0).IsNull())
        return false;
    // Kinds with two references need the second shape too. Wires are left out because their loop
    // tests each edge, and three-point angles because they read only points.
    if (most >= 2 && count >= 2 && record.type != DimensionKind::WireLength
        && record.type != DimensionKind::ThreePointAngle && shapeOf(record, 1).IsNull())
        return false;

    switch (record.type) {
    case DimensionKind::EdgeLength: {
        // This is the straight distance between the edge's ends, not the length along it: a half
        // circle of radius 10 gives 20. A closed edge starts and ends at the same point, gives 0
        // and is refused.
        const BRepAdaptor_Curve curve(TopoDS::Edge(shapeOf(record, 0)));
        record.modelValue = curve.Value(curve.FirstParameter()).Distance(curve.Value(curve.LastParameter()));
        return record.modelValue > kMinimumMeasuredValue;
    }
    case DimensionKind::Radius:
    case DimensionKind::Diameter:
    case DimensionKind::DiameterLeader: {
        gp_Circ circle;
        if (!circleOf(shapeOf(record, 0), circle))
            return false;
        record.modelValue = record.type == DimensionKind::Radius ? circle.Radius() : 2.0 * circle.Radius();
        return true;
    }
    case DimensionKind::Angle: {
        gp_Pnt p1;
        gp_Pnt apex;
        gp_Pnt p2;
        gp_Pln plane;
        if (!isEdge(record.references[0]) || !isEdge(record.references[1])
            || !edgeAngleApex(TopoDS::Edge(shapeOf(record, 0)), TopoDS::Edge(shapeOf(record, 1)), p1, apex, p2, plane))
            return false;
        // Both vectors start at the apex, so the result is the angle between the two legs, from 0
        // to 180 degrees.
        record.modelValue = degrees(gp_Vec(apex, p1).Angle(gp_Vec(apex, p2)));
        return true;
    }
    case DimensionKind::MinimumDistance: {
        // Several point pairs can share the smallest distance; the first is kept, and the kernel
        // counts them from 1. A value exactly equal to the minimum is accepted here.
        BRepExtrema_DistShapeShape distance(shapeOf(record, 0), shapeOf(record, 1));
        if (!distance.IsDone() || distance.NbSolution() < 1)
            return false;
        record.modelValue = distance.Value();
        record.measurementPoints = { distance.PointOnShape1(1), distance.PointOnShape2(1) };
        return record.modelValue >= kMinimumMeasuredValue;
    }
    case DimensionKind::FaceAngle: {
        gp_Pln a;
        gp_Pln b;
        if (!planeOf(shapeOf(record, 0), a) || !planeOf(shapeOf(record, 1), b))
            return false;
        // The absolute cosine makes the sense of the normals irrelevant and keeps the result from
        // 0 to 90 degrees: normals 120 degrees apart give |-0.5| and thus 60. Rounding can push
        // the product just above 1, where acos would return NaN, hence the clamp.
        const double c = std::clamp(std::abs(a.Axis().Direction().Dot(b.Axis().Direction())), 0.0, 1.0);
        record.modelValue = degrees(std::acos(c));
        return true;
    }
    case DimensionKind::EdgeFaceAngle: {
        const BRepAdaptor_Curve curve(TopoDS::Edge(shapeOf(record, 0)));
        gp_Pln plane;
        if (curve.GetType() != GeomAbs_Line || !planeOf(shapeOf(record, 1), plane))
            return false;
        // The cosine is taken against the face's normal, and asin turns it into the angle to the
        // face itself. An edge 30 degrees off the normal gives 0.866 and so 60 degrees; an edge
        // parallel to the face gives 0.
        const double c = std::clamp(std::abs(curve.Line().Direction().Dot(plane.Axis().Direction())), 0.0, 1.0);
        record.modelValue = degrees(std::asin(c));
        return true;
    }
    case DimensionKind::ThreePointAngle: {
        const gp_Pnt p0 = record.references[0].point;
        const gp_Pnt p1 = record.references[1].point;
        const gp_Pnt p2 = record.references[2].point;
        // The second reference is the vertex: with points (1,0,0), (0,0,0) and (0,1,0) the angle
        // is 90 degrees.
        record.modelValue = degrees(gp_Vec(p1, p0).Angle(gp_Vec(p1, p2)));
        record.measurementPoints = { p0, p1, p2 };
        return true;
    }
    case DimensionKind::ArcLength:
    case DimensionKind::WireLength: {
        double sum = 0.0;
        for (const GeometryReference& reference : record.references) {
            // One unusable edge fails the whole sum, so a wire is not reported short. ArcLength
            // passes through the same loop with its single edge.
            if (reference.type != ReferenceKind::Edge || !isEdge(reference))
                return false;
            sum += edgeCurveLength(TopoDS::Edge(reference.shape));
        }
        record.modelValue = sum;
        return sum > kMinimumMeasuredValue;
    }
    case DimensionKind::Coordinate: {
        if (record.measurementPoints.size() != 2)
            return false;
        const gp_Dir axis
            = record.placement.hasDirection ? record.placement.direction : axisDirection(record.distanceAxis);
        // The value is signed and runs from the first measurement point to the reference point:
        // with X as axis, from x = 10 to x = 4 gives -6, or 6 in a progressive group. The second
        // measurement point must exist but is neither read nor moved here.
        double value = gp_Vec(record.measurementPoints[0], record.references[0].point).Dot(gp_Vec(axis));
        if (record.groupType == DimensionGroupType::Progressive)
            value = std::abs(value);
        record.modelValue = value;
        return true;
    }
    case DimensionKind::FaceArea:
    case DimensionKind::PartVolume: {
        GProp_GProps props;
        if (record.type == DimensionKind::FaceArea)
            BRepGProp::SurfaceProperties(shapeOf(record, 0), props);
        else
            BRepGProp::VolumeProperties(shapeOf(record, 0), props);
        record.modelValue = props.Mass();
        // Tested before the text position is set, so a rejected area or volume leaves the old
        // position alone. An accepted one moves the text to the centre of mass, which need not lie
        // on the face or inside the part.
        if (record.modelValue <= kMinimumMeasuredValue)
            return false;
        record.placement.textPosition = props.CentreOfMass();
        record.placement.hasTextPosition = true;
        return true;
    }
    case DimensionKind::BoundingBox: {
        // The exact box, as the part index gives it: a display mesh on the
        // shape would widen a box taken from its triangles by the mesh's
        // deflection (a 10 mm cylinder read 10.05).
        const PartBounds box = optimalBounds(shapeOf(record, 0));
        if (!box.valid)
            return false;
        const double xmin = box.min.X(), ymin = box.min.Y(), zmin = box.min.Z();
        const double xmax = box.max.X(), ymax = box.max.Y(), zmax = box.max.Z();
        // Aligned falls to the default with Z: a box of 10 by 20 by 30 gives 10 for X, 20 for Y
        // and 30 otherwise. The measurement points are its opposite corners whichever axis is
        // chosen.
        switch (record.distanceAxis) {
        case DistanceAxis::X:
            record.modelValue = xmax - xmin;
            break;
        case DistanceAxis::Y:
            record.modelValue = ymax - ymin;
            break;
        default:
            record.modelValue = zmax - zmin;
            break;
        }
        record.measurementPoints = { gp_Pnt(xmin, ymin, zmin), gp_Pnt(xmax, ymax, zmax) };
        return true;
    }
    case DimensionKind::CenterDistance: {
        gp_Circ a;
        gp_Circ b;
        if (!circleOf(shapeOf(record, 0), a) || !circleOf(shapeOf(record, 1), b))
            return false;
        record.measurementPoints = { a.Location(), b.Location() };
        record.modelValue = a.Location().Distance(b.Location());
        return record.modelValue > kMinimumMeasuredValue;
    }
    case DimensionKind::AxisDistance: {
        gp_Ax1 first;
        gp_Ax1 second;
        if (!circularShapeAxis(shapeOf(record, 0), first) || !circularShapeAxis(shapeOf(record, 1), second)
            || !parallelEitherSense(first.Direction(), second.Direction(), kParallelAngleTolerance))
            return false;
        const gp_Pnt p = first.Location();
        const gp_Pnt q = second.Location();
        const gp_XYZ d = first.Direction().XYZ();
        record.modelValue = gp_Lin(first).Distance(q);
        // The second point is the other axis's location slid along the first direction until it is
        // level with p, so the two points lie exactly the measured distance apart. With p at the
        // origin, the direction Z and q at (30,40,25), the distance is 50 and the point (30,40,0).
        record.measurementPoints = { p, gp_Pnt(q.XYZ() - ((q.XYZ() - p.XYZ()).Dot(d)) * d) };
        return record.modelValue > kMinimumMeasuredValue;
    }
    case DimensionKind::ParallelFaceDistance: {
        gp_Pln a;
        gp_Pln b;
        if (!planeOf(shapeOf(record, 0), a) || !planeOf(shapeOf(record, 1), b))
            return false;
        // The angle runs from 0 to pi, and both ends mean parallel, so faces that look at each
        // other pass as well as faces turned the same way.
        const double angle = a.Axis().Direction().Angle(b.Axis().Direction());
        if (angle > kParallelAngleTolerance && angle < kPi - kParallelAngleTolerance)
            return false;
        // Projecting onto the normal removes any sideways offset between the plane origins: an
        // offset of (5,7,12) along a Z normal gives 12. Coplanar faces give 0, and that counts as
        // a result.
        record.modelValue = std::abs(gp_Vec(a.Axis().Direction()).Dot(gp_Vec(a.Location(), b.Location())));
        return true;
    }
    case DimensionKind::PointDistance:
    case DimensionKind::Leader:
        break;
    }
    return false;
}

} // namespace

bool recomputeDimensionValue(DimensionRecord& record)
{
    try {
        // A leader carries no measured value, so it succeeds without a look at its reference and
        // the stored value stays.
        if (record.type == DimensionKind::Leader)
            return true;
        if (record.type == DimensionKind::PointDistance)
            return pointDistance(record);
        return measureOther(record);
    } catch (const Standard_Failure&) {
        // A shape of the wrong type or degenerate geometry: the record is
        // left for its caller to mark dangling.
    } catch (const std::exception&) {
    }
    return false;
}

} // namespace velto
