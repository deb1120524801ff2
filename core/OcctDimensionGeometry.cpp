/*
 * Turns a dimension record into the inputs of a kernel presentation. The switch checks what the
 * record's kind needs, then fills in the shape or points and, for some kinds, the plane; the value
 * text, text position and flyout are added afterwards for every accepted kind. A failed check
 * throws, so the caller gets no half-filled geometry.
 */
#include "core/OcctDimensionGeometry.h"

#include "core/AnnotationGeometry.h"
#include "core/DimensionRecord.h"
#include "core/DimensionValueText.h"
#include "core/GeometryHelpers.h"

#include <stdexcept>

namespace velto {

namespace {

void require(bool condition, const char* message)
{
    if (!condition)
        throw std::invalid_argument(message);
}

// Without a recorded direction the geometry keeps its default X, which counts for nothing while
// hasDirection is false.
void copyPlaneAndDirection(const DimensionRecord& record, OcctDimensionGeometry& geometry)
{
    geometry.plane = record.placement.plane;
    if (record.placement.hasDirection) {
        geometry.direction = record.placement.direction;
        geometry.hasDirection = true;
    }
}

} // namespace

OcctDimensionGeometry makeOcctDimensionGeometry(const DimensionRecord& record)
{
    OcctDimensionGeometry geometry;
    const DimensionPlacement& placement = record.placement;
    switch (record.type) {
    case DimensionKind::EdgeLength:
        require(record.references.size() == 1 && placement.hasPlane, "edge length record is incomplete");
        geometry.kind = OcctDimensionKind::EdgeLength;
        geometry.shape = referenceEdge(record, 0);
        geometry.plane = placement.plane;
        break;
    case DimensionKind::PointDistance:
        // The size test must stay first: && stops there, so references[0] and [1] are not read
        // from a shorter list.
        require(record.references.size() == 2 && record.references[0].hasPoint && record.references[1].hasPoint
                && placement.hasPlane,
            "point distance record is incomplete");
        geometry.kind = OcctDimensionKind::PointToPoint;
        geometry.firstPoint = record.references[0].point;
        geometry.secondPoint = record.references[1].point;
        copyPlaneAndDirection(record, geometry);
        break;
    case DimensionKind::Radius:
        // No plane is required or copied for radius and diameter, so the geometry keeps its
        // default plane even if the placement has one.
        require(record.references.size() == 1, "radius record is incomplete");
        geometry.kind = OcctDimensionKind::Radius;
        geometry.shape = referenceEdge(record, 0);
        break;
    case DimensionKind::Diameter:
    case DimensionKind::DiameterLeader:
        require(record.references.size() == 1, "diameter record is incomplete");
        geometry.kind = OcctDimensionKind::Diameter;
        geometry.shape = referenceEdge(record, 0);
        break;
    case DimensionKind::Angle: {
        require(record.references.size() == 2, "angle record is incomplete");
        const TopoDS_Edge first = referenceEdge(record, 0);
        const TopoDS_Edge second = referenceEdge(record, 1);
        // The call is both test and result: it fills the apex, a point for each edge and the
        // plane, so the record's own plane is not consulted here.
        require(edgeAngleApex(first, second, geometry.firstPoint, geometry.apex, geometry.secondPoint, geometry.plane),
            "angle edges must intersect in the same plane");
        geometry.kind = OcctDimensionKind::EdgeAngle;
        geometry.hasAnglePlane = true;
        break;
    }
    // These kinds take their ends from measurementPoints, not from the references, so the number
    // of references is not checked.
    case DimensionKind::MinimumDistance:
    case DimensionKind::Coordinate:
    case DimensionKind::CenterDistance:
    case DimensionKind::AxisDistance:
    case DimensionKind::ParallelFaceDistance:
        require(record.measurementPoints.size() == 2 && placement.hasPlane, "distance record is incomplete");
        geometry.kind = OcctDimensionKind::MeasuredPoints;
        geometry.firstPoint = record.measurementPoints[0];
        geometry.secondPoint = record.measurementPoints[1];
        copyPlaneAndDirection(record, geometry);
        break;
    default:
        throw std::invalid_argument("dimension type is not an OCCT dimension");
    }

    // Runs after the switch, so a record that failed its check has thrown before its value is
    // formatted.
    geometry.text = formatDimensionValue(record);
    // Position and flyout are copied only together with their flags; otherwise the defaults stay
    // and the flags tell readers to ignore them.
    if (placement.hasTextPosition) {
        geometry.textPosition = placement.textPosition;
        geometry.hasTextPosition = true;
    }
    if (placement.hasFlyout) {
        geometry.flyout = placement.flyout;
        geometry.hasFlyout = true;
    }
    return geometry;
}

} // namespace velto
