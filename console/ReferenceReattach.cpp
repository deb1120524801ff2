/*
 * Swaps one geometry reference of a dimension for another sub-shape and works out the record that
 * results. The stored record is copied, the target id is resolved against the model, the new shape
 * goes into the copy, and a throwaway DimensionService measures it. The new geometry and value are
 * then merged with the settings the stored record had. The real service is only read, so a failure
 * leaves it as it was. A record that still has another unresolved reference skips the measurement
 * and comes back as Dangling.
 */
#include "console/ReferenceReattach.h"

#include "core/DimensionService.h"
#include "core/LengthMeasurements.h"
#include "core/OriginReference.h"
#include "core/PartIndex.h"
#include "core/RadiusAngleMeasurements.h"
#include "core/SubShapeId.h"

#include <BRepAdaptor_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

#include <QCoreApplication>

namespace velto {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("velto::ReferenceReattach", text);
}

// A Part reference matches no sub-shape kind, so it can never be reattached here.
bool sameKind(ReferenceKind reference, SubShapeKind target)
{
    switch (reference) {
    case ReferenceKind::Edge:
        return target == SubShapeKind::Edge;
    case ReferenceKind::Vertex:
        return target == SubShapeKind::Vertex;
    case ReferenceKind::Face:
        return target == SubShapeKind::Face;
    case ReferenceKind::Part:
        break;
    }
    return false;
}

// Takes the middle of the parameter range, not of the length: a range from 0 to 10 gives the point
// at 5. The two agree on lines and circles but can differ on a spline.
gp_Pnt midPoint(const TopoDS_Edge& edge)
{
    const BRepAdaptor_Curve curve(edge);
    return curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter()));
}

// Measures the record again from its (all resolved) references in a scratch
// service, so that nothing reaches the real one.
MeasurementResult remeasure(const DimensionRecord& record, const gp_Dir& view)
{
    DimensionService scratch;
    const auto& refs = record.references;
    // These readers throw on a record that does not fit its kind: `at` throws std::out_of_range
    // when a reference is missing, and the TopoDS casts raise a Standard_Failure on a wrong shape
    // type. The caller turns both into an ordinary failed result, so the cases below need no
    // checks of their own.
    const auto edge = [&](std::size_t i) { return TopoDS::Edge(refs.at(i).shape); };
    const auto face = [&](std::size_t i) { return TopoDS::Face(refs.at(i).shape); };
    const auto id = [&](std::size_t i) { return refs.at(i).id; };
    const auto point = [&](std::size_t i) { return refs.at(i).point; };

    switch (record.type) {
    case DimensionKind::EdgeLength:
        return scratch.addStraightEdgeLength(edge(0), id(0), view);
    case DimensionKind::PointDistance:
        // Measured along an oblique frame axis: `distanceAxis` then names the
        // frame's axis, not a world axis, and the direction is the measure.
        if (record.projectedAlongDirection && record.placement.hasDirection)
            return scratch.measureDirectionalDistance(
                point(0), id(0), point(1), id(1), view, record.distanceAxis, record.placement.direction);
        // Two edges with an aligned distance are measured edge to edge. A world axis, or an end
        // that is not an edge, falls back to the two stored points, which is why the caller must
        // refresh a reference's point along with its shape.
        if (record.distanceAxis != DistanceAxis::Aligned || refs.at(0).type != ReferenceKind::Edge
            || refs.at(1).type != ReferenceKind::Edge)
            return scratch.addPointOffset(point(0), id(0), point(1), id(1), view, record.distanceAxis);
        return measureParallelEdgeDistance(edge(0), id(0), edge(1), id(1));
    case DimensionKind::Radius:
        return scratch.addRadius(edge(0), id(0));
    case DimensionKind::Diameter:
        return scratch.addDiameter(edge(0), id(0));
    case DimensionKind::Angle:
        return scratch.addEdgeAngle(edge(0), id(0), edge(1), id(1));
    case DimensionKind::MinimumDistance:
        return scratch.measureMinimumDistance(refs.at(0).shape, id(0), refs.at(1).shape, id(1), view);
    case DimensionKind::FaceAngle:
        return scratch.measureFaceAngle(face(0), id(0), face(1), id(1));
    case DimensionKind::EdgeFaceAngle:
        return scratch.measureEdgeFaceAngle(edge(0), id(0), face(1), id(1));
    case DimensionKind::ThreePointAngle:
        return scratch.measureThreePointAngle(point(0), id(0), point(1), id(1), point(2), id(2));
    case DimensionKind::ArcLength:
        return scratch.measureArcLength(edge(0), id(0));
    case DimensionKind::WireLength: {
        std::vector<TopoDS_Edge> edges;
        QStringList ids;
        for (std::size_t i = 0; i < refs.size(); ++i) {
            edges.push_back(edge(i));
            ids << id(i);
        }
        return scratch.measureWireLength(edges, ids);
    }
    case DimensionKind::Coordinate: {
        // The copy still holds the points of the old measurement; the first one is kept as the
        // origin, so only the measured point moves. Without points the origin is gp_Pnt(), which
        // is (0, 0, 0).
        const gp_Pnt origin = record.measurementPoints.empty() ? gp_Pnt() : record.measurementPoints.front();
        if (record.projectedAlongDirection && record.placement.hasDirection)
            return scratch.measureCoordinateInView(
                point(0), id(0), record.distanceAxis, origin, record.placement.direction, view);
        return scratch.measureCoordinate(point(0), id(0), record.distanceAxis, origin, view);
    }
    case DimensionKind::FaceArea:
        return scratch.measureFaceArea(refs.at(0).shape, id(0));
    case DimensionKind::PartVolume:
    case DimensionKind::BoundingBox:
        return MeasurementResult::failure(tr("Part-level measurements are recovered by part signature"));
    case DimensionKind::CenterDistance:
        return scratch.measureCenterDistance(edge(0), id(0), edge(1), id(1), view);
    case DimensionKind::AxisDistance:
        return scratch.measureAxisDistance(refs.at(0).shape, id(0), refs.at(1).shape, id(1), view);
    case DimensionKind::ParallelFaceDistance:
        return scratch.measureParallelFaceDistance(face(0), id(0), face(1), id(1), view);
    case DimensionKind::DiameterLeader:
        return measureDiameterLeader(edge(0), id(0));
    case DimensionKind::Leader:
        break;
    }
    return MeasurementResult::failure(QString());
}

} // namespace

std::optional<DimensionRecord> reattachDimensionReference(const DimensionService& service, const ModelIndex& model,
    const QString& dimensionId, int referenceIndex, const QString& targetId, const gp_Dir& viewDirection,
    QString& error)
{
    // The pointer is read until the end of the function for the old ids, signatures and placement
    // flags, so nothing here may change the service's records in between.
    const DimensionRecord* stored = service.findDimension(dimensionId);
    if (!stored || referenceIndex < 0 || referenceIndex >= static_cast<int>(stored->references.size())) {
        error = tr("Unknown dimension or reference index");
        return std::nullopt;
    }
    SubShapeRef target;
    if (!resolveSubShapeRef(model, targetId, target, error))
        return std::nullopt;

    DimensionRecord copy = *stored;
    GeometryReference& ref = copy.references[static_cast<std::size_t>(referenceIndex)];
    if (!sameKind(ref.type, target.kind)) {
        error = tr("Reference must be reattached to the same geometry type");
        return std::nullopt;
    }

    const PartIndex& part = *target.part;
    // Sub-shape indices count from 1 and the part's lists from 0, so index 12 reads slot 11.
    const auto slot = static_cast<std::size_t>(target.index - 1);
    // Built from the resolved target instead of copying `targetId`, so the record gets the scoped
    // form of the id.
    ref.id = scopedSubShapeId(part, target.kind, target.index);
    ref.resolved = true;
    try {
        switch (target.kind) {
        case SubShapeKind::Vertex:
            ref.shape = part.vertices[slot].vertex;
            ref.point = part.vertices[slot].point;
            ref.hasPoint = true;
            break;
        case SubShapeKind::Edge:
            ref.shape = part.edges[slot].edge;
            // The point is refreshed only when the reference carried one; left alone it would
            // still lie on the old edge. A vertex gets its point in either case.
            if (ref.hasPoint)
                ref.point = midPoint(part.edges[slot].edge);
            break;
        case SubShapeKind::Face:
            ref.shape = part.faces[slot].face;
            if (ref.hasPoint)
                ref.point = part.faces[slot].centroid();
            break;
        }
    } catch (const Standard_Failure& failure) {
        error = QString::fromUtf8(failure.GetMessageString());
        return std::nullopt;
    }

    // A frame origin has no shape to resolve; its point is all it needs.
    const bool allResolved = std::all_of(copy.references.begin(), copy.references.end(),
        [](const GeometryReference& r) { return r.resolved || isOriginReference(r); });
    // Returning the unmeasured copy lets a dimension with several lost references be repaired one
    // at a time: with two lost, the first call gives a Dangling record with its old value, and the
    // second one measures.
    if (!allResolved) {
        copy.state = DimensionState::Dangling;
        return copy;
    }

    MeasurementResult measured;
    try {
        measured = remeasure(copy, viewDirection);
    } catch (const Standard_Failure& failure) {
        // A reference of the wrong kind among several (a wire with a vertex)
        // surfaces as the kernel's type check.
        measured = MeasurementResult::failure(QString::fromUtf8(failure.GetMessageString()));
    } catch (const std::exception& failure) {
        measured = MeasurementResult::failure(QString::fromUtf8(failure.what()));
    }
    if (!measured.ok) {
        error = measured.error;
        return std::nullopt;
    }

    // Only what the measurement derives from the references changes; the
    // record's identity, style, grouping, intent, ownership, view, pin and
    // manual placement are the user's and stay.
    const DimensionRecord& fresh = measured.record;
    // `copy` is moved from here on, so the comparisons below read `stored`, which still has the
    // values from before the swap.
    DimensionRecord result = std::move(copy);
    result.type = fresh.type;
    result.measurementPoints = fresh.measurementPoints;
    result.hasCornerExtension = fresh.hasCornerExtension;
    result.apex = fresh.apex;
    result.leg0 = fresh.leg0;
    result.leg1 = fresh.leg1;
    result.modelValue = fresh.modelValue;
    result.modelUnit = fresh.modelUnit;
    result.distanceAxis = fresh.distanceAxis;
    result.projectedAlongDirection = fresh.projectedAlongDirection;
    // Stopping at the shorter list keeps both index reads in range.
    for (std::size_t i = 0; i < result.references.size() && i < fresh.references.size(); ++i) {
        GeometryReference reference = fresh.references[i];
        // A reference left alone keeps the signature that finds it again
        // after the model changes.
        if (static_cast<int>(i) != referenceIndex && reference.id == stored->references[i].id)
            reference.signature = stored->references[i].signature;
        result.references[i] = std::move(reference);
    }
    DimensionPlacement& placement = result.placement;
    placement.plane = fresh.placement.plane;
    placement.hasPlane = fresh.placement.hasPlane;
    placement.direction = fresh.placement.direction;
    placement.hasDirection = fresh.placement.hasDirection;
    // A text position the record already had stays, even though the geometry moved; the new one
    // only fills a gap. The flyout follows the same rule.
    if (!stored->placement.hasTextPosition) {
        placement.textPosition = fresh.placement.textPosition;
        placement.hasTextPosition = fresh.placement.hasTextPosition;
    }
    if (!stored->placement.hasFlyout) {
        placement.flyout = fresh.placement.flyout;
        placement.hasFlyout = fresh.placement.hasFlyout;
    }
    // Side end points from before the new measurement do not carry over to it.
    placement.hasSideEndPoints = false;
    result.state = DimensionState::Valid;
    return result;
}

} // namespace velto
