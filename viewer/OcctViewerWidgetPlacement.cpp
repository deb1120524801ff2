// Where a roughness symbol stands in the 3D view, and the drawing scale the
// annotations are sized for. A symbol sits on a straight edge of its face
// seen edge-on, the way a drawing puts it on the outline of the surface; on
// the leader of the dimension it is attached to; or, failing both or put in
// the plane of its own flat face, lies in a plane through its anchor.
#include "viewer/OcctViewerWidget.h"

#include "core/AnnotationGeometry.h"
#include "core/GeometryHelpers.h"
#include "core/KernelGuard.h"
#include "core/SubShapeId.h"
#include "drawing/DrawingOptions.h"
#include "drawing/fit/SheetFit.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/QtOverlayRenderer.h"
#include "presentation/SurfaceRoughnessPresenter.h"
#include "viewer/FaceNearestPoints.h"
#include "viewer/SurfacePicking.h"

#include <Standard_Failure.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// 5 degrees.
constexpr double kAngleTolerance = 0.08726646259971647;

// The face record the reference names, or null.
const velto::FaceRecord* referencedFace(const velto::ModelIndex& model, const velto::GeometryReference& reference)
{
    // A null result covers an empty id, an id that does not resolve, a sub-shape that is not a
    // face and an index outside the part's list, so callers need a single test.
    if (reference.id.isEmpty())
        return nullptr;
    velto::SubShapeRef ref;
    QString error;
    if (!velto::resolveSubShapeRef(model, reference.id, ref, error) || !ref.part
        || ref.kind != velto::SubShapeKind::Face || ref.index < 1
        || ref.index > static_cast<int>(ref.part->faces.size()))
        return nullptr;
    // Face indices count from 1: index 1 is element 0 of the list. The pointer goes into that list
    // and is good only while the list stays unchanged.
    return &ref.part->faces[static_cast<std::size_t>(ref.index - 1)];
}

// The outward normal, or the stored axis where the surface cannot give one.
gp_Dir normalOf(const velto::FaceRecord& face)
{
    try {
        return velto::faceNormal(face);
    } catch (const Standard_Failure&) {
        // The axis is returned without a look at hasAxis, so callers test that flag before they
        // ask for a normal.
        return face.axisDirection;
    }
}

// The angle between two directions runs from 0 to pi and has no sign. A target of pi/2 accepts 85
// to 95 degrees, a target of 0 accepts up to 5, and a target of pi accepts 175 and more.
bool withinAngle(const gp_Dir& a, const gp_Dir& b, double target)
{
    return std::abs(target - a.Angle(b)) <= kAngleTolerance;
}

bool isFlatFace(const velto::ModelIndex& model, const velto::SurfaceRoughnessRecord& record)
{
    const velto::FaceRecord* face = referencedFace(model, record.faceReference);
    return face && face->surfaceKind == velto::SurfaceKind::Plane;
}

// Projects p on the line through a and b and holds the result between the ends. With a = (0,0,0)
// and b = (10,0,0), p = (3,4,0) gives t = 0.3 and the point (3,0,0), while p = (13,4,0) gives 1.3,
// clamped to 1, which is b.
gp_Pnt nearestOnSegment(const gp_Pnt& p, const gp_Pnt& a, const gp_Pnt& b)
{
    const gp_Vec ab(a, b);
    const double length2 = ab.SquareMagnitude();
    // A segment without length would divide by zero below; both its ends are the same point
    // anyway.
    if (length2 <= 0.0)
        return a;
    const double t = std::clamp(gp_Vec(a, p).Dot(ab) / length2, 0.0, 1.0);
    return a.Translated(ab * t);
}

bool finitePoint(const gp_Pnt& p)
{
    return std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z());
}

// Whether every point a placement wrote can be stored: a sum of huge
// coordinates overflows to infinity without the kernel objecting.
bool finitePlacement(const velto::SurfaceRoughnessRecord& record)
{
    // Directions are wrapped as points so that one test serves for all of them. The fallback
    // segment is optional and is tested only when it is there.
    const velto::DimensionPlacement& placement = record.placement;
    const gp_Ax1 axis = placement.plane.Axis();
    return finitePoint(record.anchorPoint) && finitePoint(placement.textPosition) && finitePoint(axis.Location())
        && finitePoint(gp_Pnt(axis.Direction().XYZ()))
        && finitePoint(gp_Pnt(placement.plane.Position().XDirection().XYZ()))
        && finitePoint(gp_Pnt(placement.direction.XYZ()))
        && (!record.attachment.fallbackSegment
            || (finitePoint(record.attachment.fallbackSegment->start)
                && finitePoint(record.attachment.fallbackSegment->end)))
        && std::isfinite(record.attachment.parameter);
}

} // namespace

// Tries the sources from the most to the least specific: the face itself, the plane stored in the
// record, then the direction of the current view. A face without an axis falls through to the
// stored plane.
bool OcctViewerWidget::roughnessNormal(const velto::SurfaceRoughnessRecord& record, gp_Dir& out) const
{
    if (const velto::FaceRecord* face = referencedFace(model(), record.faceReference); face && face->hasAxis) {
        // A curved face has no one normal (the one at the middle of its
        // parameters may face any way): the plane the label was placed in,
        // facing the view it was placed from, stays.
        if (face->surfaceKind != velto::SurfaceKind::Plane && record.placement.hasPlane) {
            out = record.placement.plane.Axis().Direction();
            return true;
        }
        // Flat faces come here, and so do curved ones whose label has no plane yet.
        out = normalOf(*face);
        return true;
    }
    if (record.placement.hasPlane) {
        out = record.placement.plane.Axis().Direction();
        return true;
    }
    // With neither a usable face nor a plane, the answer depends on how the camera stands at the
    // moment of the call.
    if (!view.IsNull()) {
        out = viewDirection();
        return true;
    }
    // The output is left untouched here; placeAnnotation then turns to the direction stored in the
    // record.
    return false;
}

// Searches the straight edges of the face for one shared with a flat neighbour at right angles to
// it. The symbol's plane is then the neighbour's, in which the face shows as a line. The plane and
// the point are written only when an edge qualifies, but the normal is set as soon as it is known,
// even if the search then fails.
bool OcctViewerWidget::placeOnAdjacentFaceEdge(
    const velto::SurfaceRoughnessRecord& record, const gp_Pnt& near, gp_Ax3& plane, gp_Pnt& point, gp_Dir& normal) const
{
    const velto::FaceRecord* face = referencedFace(model(), record.faceReference);
    if (!face || !roughnessNormal(record, normal))
        return false;
    velto::SubShapeRef ref;
    QString error;
    // The result is not tested because referencedFace has just resolved the same id, so the part
    // is set. It is resolved again to reach the part's edges and the neighbouring faces.
    velto::resolveSubShapeRef(model(), record.faceReference.id, ref, error);
    const velto::PartIndex& part = *ref.part;
    const int edgeCount = static_cast<int>(part.edges.size());
    const int faceCount = static_cast<int>(part.faces.size());

    const gp_Dir storedNormal = record.placement.plane.Axis().Direction();
    // The stored plane counts only if it stands at right angles to the face, as an edge-on plane
    // must. A label lying in the face itself gives no preference.
    const bool preferStored = record.placement.hasPlane && withinAngle(storedNormal, normal, M_PI / 2.0);
    bool seenParallel = false;
    bool found = false;
    double best = std::numeric_limits<double>::infinity();
    for (const int edgeIndex : face->adjacentEdges) {
        if (edgeIndex < 1 || edgeIndex > edgeCount)
            continue;
        const velto::EdgeRecord& edge = part.edges[static_cast<std::size_t>(edgeIndex - 1)];
        // Closed or degenerate edges have no direction from first to last point and cannot give
        // the plane an X axis.
        const gp_Vec d(edge.firstPoint, edge.lastPoint);
        if (edge.curveKind != velto::CurveKind::Line || d.SquareMagnitude() <= 0.0)
            continue;
        for (const int neighbourIndex : edge.adjacentFaces) {
            if (neighbourIndex == face->index || neighbourIndex < 1 || neighbourIndex > faceCount)
                continue;
            const velto::FaceRecord& neighbour = part.faces[static_cast<std::size_t>(neighbourIndex - 1)];
            if (neighbour.surfaceKind != velto::SurfaceKind::Plane || !neighbour.hasAxis)
                continue;
            const gp_Dir m = normalOf(neighbour);
            // A neighbour such as a 45 degree chamfer is refused: from its plane the face would
            // not be seen edge-on.
            if (!withinAngle(m, normal, M_PI / 2.0))
                continue;
            const gp_Vec mv(m);
            // Takes out the part of the edge direction that runs along the neighbour's normal, so
            // that X lies in the plane: (10,0,1) with the normal (0,0,1) becomes (10,0,0). If
            // nothing remains, no direction can be built from it.
            const gp_Vec x = d - mv * d.Dot(mv);
            if (x.SquareMagnitude() <= 0.0)
                continue;
            const double toStored = preferStored ? m.Angle(storedNormal) : 0.0;
            const bool parallelToStored
                = preferStored && (toStored <= kAngleTolerance || toStored >= M_PI - kAngleTolerance);
            // An edge in the plane the user already put the symbol in wins
            // over a nearer one in another plane.
            if (seenParallel && !parallelToStored)
                continue;
            // The first edge in the stored plane throws away the best found so far, whatever its
            // distance. If an edge 2 away in another plane was leading and this one is 30 away,
            // the reset to infinity lets 30 win, and from then on only parallel planes compete.
            if (parallelToStored && !seenParallel) {
                seenParallel = true;
                best = std::numeric_limits<double>::infinity();
                found = false;
            }
            const gp_Pnt q = nearestOnSegment(near, edge.firstPoint, edge.lastPoint);
            const double distance = near.Distance(q);
            // The comparison is strict, so of two edges equally far away the one listed first
            // stays.
            if (distance < best) {
                best = distance;
                point = q;
                plane = gp_Ax3(q, m, gp_Dir(x));
                found = true;
            }
        }
    }
    return found;
}

// Finds the piece of a dimension's leader that the symbol sits on. With a point given, the nearest
// piece wins; without one, the piece most like the remembered segment; with neither, the first
// piece. It fails for other attachment types, and when there is neither a live piece nor a
// remembered one.
bool OcctViewerWidget::resolveRoughnessAttachment(
    const velto::SurfaceRoughnessRecord& record, AttachmentTarget& target, const gp_Pnt* near) const
{
    target = AttachmentTarget();
    const velto::SurfaceRoughnessAttachment& attachment = record.attachment;
    if (attachment.type != velto::SurfaceRoughnessAttachmentType::LeaderLine)
        return false;
    const std::vector<AttachmentTarget> segments
        = attachment.dimensionId.isEmpty() ? std::vector<AttachmentTarget>() : leaderSegmentsOf(attachment.dimensionId);
    const AttachmentTarget* taken = nullptr;
    double cheapest = std::numeric_limits<double>::infinity();
    for (const AttachmentTarget& segment : segments) {
        double cost = 0.0;
        if (near) {
            cost = near->Distance(nearestOnSegment(*near, segment.start, segment.end));
        } else if (attachment.fallbackSegment) {
            const gp_Pnt& fs = attachment.fallbackSegment->start;
            const gp_Pnt& fe = attachment.fallbackSegment->end;
            // The ends are compared both ways round, so a leader now running the other way still
            // matches. For 0 to 10 against a remembered 10 to 0, the sums are 20 and 0, and the
            // cost is 0.
            cost = std::min(segment.start.Distance(fs) + segment.end.Distance(fe),
                segment.start.Distance(fe) + segment.end.Distance(fs));
        }
        if (cost < cheapest) {
            cheapest = cost;
            taken = &segment;
        }
    }
    if (taken) {
        target.found = true;
        target.dimensionId = taken->dimensionId;
        target.start = taken->start;
        target.end = taken->end;
        target.normal = taken->normal;
    } else if (attachment.fallbackSegment) {
        // The dimension is gone or cannot be drawn: the symbol stays where
        // its leader was.
        target.found = true;
        target.dimensionId = attachment.dimensionId;
        target.start = attachment.fallbackSegment->start;
        target.end = attachment.fallbackSegment->end;
        // The remembered segment holds no normal, so the one of the stored plane stands in, or Z
        // when there is no plane.
        target.normal = record.placement.hasPlane ? record.placement.plane.Axis().Direction() : gp::DZ();
    } else {
        return false;
    }
    // A given point sets a new position along the segment; otherwise the stored share of its
    // length is kept, so the symbol moves with a leader that changes length.
    target.parameter
        = near ? velto::segmentParameter(*near, target.start, target.end) : std::clamp(attachment.parameter, 0.0, 1.0);
    return true;
}

// Picks the principal view whose direction lies closest to the given one. The sign counts, so a
// view from the opposite side scores lowest. The result is null only when no candidate is
// principal, and callers must test for that.
const velto::DrawingView* OcctViewerWidget::bestPrincipalView(const gp_Dir& direction) const
{
    const velto::DrawingView* best = nullptr;
    double bestDot = -std::numeric_limits<double>::infinity();
    for (const velto::DrawingView& candidate : drawingViewSet().views) {
        if (!candidate.principal)
            continue;
        const double dot = candidate.frame.Direction().Dot(direction);
        if (dot > bestDot) {
            bestDot = dot;
            best = &candidate;
        }
    }
    return best;
}

bool OcctViewerWidget::computeAnnotationPlacement(velto::SurfaceRoughnessRecord& record) const
{
    // Points far outside any model (a damaged file's leader at 1e300) make
    // the kernel refuse a direction or a plane: the record then stays as it
    // was and is not shown, and nothing leaves through the event loop.
    velto::SurfaceRoughnessRecord placed = record;
    bool ok = false;
    QString failure;
    // The order matters: ok means something only if the guarded call ran through, and the finite
    // test catches overflows that raise nothing. The caller's record is replaced only after all
    // three.
    if (!velto::runGuarded([&] { ok = placeAnnotation(placed); }, failure) || !ok || !finitePlacement(placed))
        return false;
    record = std::move(placed);
    return true;
}

// Tries the leader, then an edge of the face's outline, then a plane through the anchor. It
// changes the record as it goes and can fail or raise halfway, which is why
// computeAnnotationPlacement hands it a copy.
bool OcctViewerWidget::placeAnnotation(velto::SurfaceRoughnessRecord& record) const
{
    velto::DimensionPlacement& placement = record.placement;
    gp_Dir n = gp::DZ();
    if (!roughnessNormal(record, n)) {
        if (!placement.hasDirection)
            return false;
        n = placement.direction;
    }
    // A normal taken from the stored plane or the camera is not enough by itself: without a face
    // reference the record must also bring its own direction.
    if (record.faceReference.id.isEmpty() && !placement.hasDirection)
        return false;

    if (record.attachment.type == velto::SurfaceRoughnessAttachmentType::LeaderLine) {
        const gp_Pnt reference = placement.hasTextPosition ? placement.textPosition : record.anchorPoint;
        // Only a pinned text decides where on the leader the symbol goes. Otherwise the stored
        // parameter does, and the text follows the leader.
        const bool byText = placement.placementPinned && placement.hasTextPosition;
        AttachmentTarget target;
        if (resolveRoughnessAttachment(record, target, byText ? &reference : nullptr)) {
            const double t = std::clamp(target.parameter, 0.0, 1.0);
            const gp_Vec s(target.start, target.end);
            const gp_Vec m(target.normal);
            gp_Vec x = s - m * s.Dot(m);
            // A leader without length, or one running along the normal, leaves nothing in the
            // plane to serve as X, so another in-plane direction is derived from the global X
            // axis.
            if (x.SquareMagnitude() <= gp::Resolution() * gp::Resolution())
                x = gp_Vec(velto::inPlaneDirection(target.normal, gp::DX()));
            // The parameter is a share of the segment: from (0,0,0) to (20,0,0), 0.25 attaches at
            // (5,0,0).
            const gp_Pnt attach = target.start.Translated(s * t);
            const gp_Ax3 plane(attach, target.normal, gp_Dir(x));
            if (const velto::DrawingView* best = bestPrincipalView(target.normal))
                placement.viewId = best->id;
            // The direction keeps the normal of the surface, while the plane below faces along the
            // dimension's normal; the two usually differ.
            placement.direction = n;
            placement.hasDirection = true;
            placement.plane = gp_Pln(plane);
            placement.hasPlane = true;
            record.anchorPoint = attach;
            record.attachment.dimensionId = target.dimensionId;
            record.attachment.parameter = t;
            // Refreshed at each placement, so that the next one recognises the same piece of the
            // leader, and the symbol keeps its place if the dimension goes away.
            record.attachment.fallbackSegment = velto::SurfaceRoughnessSegment { target.start, target.end };
            if (byText) {
                placement.textPosition = velto::projectPointOnPlane(placement.textPosition, placement.plane);
            } else {
                placement.textPosition = attach;
                placement.hasTextPosition = true;
            }
            return true;
        }
        // Only a leader attachment with no live piece and no remembered segment gets here. It is
        // dropped, and the record is placed like an unattached one.
        record.attachment = velto::SurfaceRoughnessAttachment();
    }

    const gp_Pnt near = placement.hasTextPosition ? placement.textPosition : record.anchorPoint;
    gp_Ax3 plane;
    gp_Pnt point;
    // A label put in the plane of its own flat face, from a view that sees
    // the face's outline edge-on, stays there: on the outline it could not
    // be seen from where it was placed.
    const bool inItsFacePlane = placement.hasPlane && isFlatFace(model(), record)
        && (withinAngle(placement.plane.Axis().Direction(), n, 0.0)
            || withinAngle(placement.plane.Axis().Direction(), n, M_PI));
    const bool edgeFound = !inItsFacePlane && placeOnAdjacentFaceEdge(record, near, plane, point, n);
    if (!edgeFound) {
        gp_Dir x = gp::DX();
        if (const velto::DrawingView* best = bestPrincipalView(n))
            x = best->frame.XDirection();
        // An X axis within about 8 degrees of the normal cannot span the plane. The global X
        // replaces it, or the global Y where the normal itself runs along X.
        if (std::abs(x.Dot(n)) > 0.99)
            x = std::abs(gp::DX().Dot(n)) > 0.99 ? gp::DY() : gp::DX();
        plane = gp_Ax3(record.anchorPoint, n, x);
        point = record.anchorPoint;
    }
    // Chosen by the plane's normal, not the surface's: on an outline edge that is the neighbour's
    // normal, and the view is the one that shows the face edge-on.
    if (const velto::DrawingView* best = bestPrincipalView(plane.Direction()))
        placement.viewId = best->id;
    placement.direction = n;
    placement.hasDirection = true;
    placement.plane = gp_Pln(plane);
    placement.hasPlane = true;

    if (placement.hasTextPosition) {
        placement.textPosition = velto::projectPointOnPlane(placement.textPosition, placement.plane);
        // A label nobody pinned moves to the edge together with its anchor. A pinned one keeps its
        // place, projected into the plane, and only its anchor is looked up again.
        if (edgeFound && !placement.placementPinned) {
            placement.textPosition = point;
            record.anchorPoint = point;
        } else {
            TopoDS_Shape face = record.faceReference.shape;
            if (face.IsNull())
                if (const velto::FaceRecord* indexed = referencedFace(model(), record.faceReference))
                    face = indexed->face;
            gp_Pnt q;
            // This flag hides the point of the same name above. The found point q may be read only
            // when the flag is true; otherwise the anchor stays as it was.
            const bool near = !face.IsNull() && face.ShapeType() == TopAbs_FACE
                && (placementFaces ? placementFaces->nearest(TopoDS::Face(face), placement.textPosition, q)
                                   : velto::nearestPointOnShape(face, placement.textPosition, q));
            // Within 1e-5 the text counts as lying on the face, and the anchor takes exactly its
            // position, leaving no tiny gap between the two.
            if (near)
                record.anchorPoint = q.Distance(placement.textPosition) <= 1e-5 ? placement.textPosition : q;
        }
    } else if (edgeFound) {
        record.anchorPoint = point;
    }
    return true;
}

// The list is empty when the id is unknown or the dimension yields no segments;
// resolveRoughnessAttachment then falls back to the remembered segment.
std::vector<OcctViewerWidget::AttachmentTarget> OcctViewerWidget::leaderSegmentsOf(const QString& dimensionId) const
{
    std::vector<AttachmentTarget> targets;
    const velto::DimensionRecord* record = m_session->dimensionService().findDimension(dimensionId);
    std::vector<DimensionSegment> segments;
    if (!record || !dimensionSegments(*record, segments))
        return targets;
    for (const DimensionSegment& segment : segments) {
        AttachmentTarget target;
        target.found = true;
        target.dimensionId = segment.dimensionId;
        target.start = segment.start;
        target.end = segment.end;
        target.normal = segment.normal;
        targets.push_back(target);
    }
    return targets;
}

// A positive scale is used as given; zero, a negative value or not-a-number asks for the automatic
// one.
void OcctViewerWidget::setAnnotationScale(double scale)
{
    // Not-a-number is not greater than 0 either.
    if (!(scale > 0.0)) {
        updateAutomaticAnnotationScale();
        return;
    }
    applyAnnotationScale(scale);
}

// The one place that hands out the scale, so that dimensions, roughness symbols and overlay agree
// on it. Each of the three may be absent. The automatic path passes 0.0 when it has no scale to
// offer.
void OcctViewerWidget::applyAnnotationScale(double scale)
{
    annotationScale = scale;
    if (dimensionPresenter)
        dimensionPresenter->setDrawingScale(scale);
    if (roughnessPresenter)
        roughnessPresenter->setDrawingScale(scale);
    if (overlayRenderer)
        overlayRenderer->setDrawingScale(scale);
    // Values of another size meet elsewhere.
    scheduleValueSeparation();
}

// Joins the bounds of the parts into one box, plans a drawing sheet for it with default options,
// and takes over the scale of that sheet.
void OcctViewerWidget::updateAutomaticAnnotationScale()
{
    if (!dimensionPresenter && !overlayRenderer)
        return;
    bool hasBox = false;
    gp_Pnt low;
    gp_Pnt high;
    for (const velto::PartIndex& part : model().parts) {
        if (!part.hasBounds())
            continue;
        const gp_Pnt a = part.boundsMin();
        const gp_Pnt b = part.boundsMax();
        // The first box is copied rather than merged: the corners start at the origin, and a model
        // from 100 to 120 would otherwise come out as 0 to 120.
        if (!hasBox) {
            low = a;
            high = b;
            hasBox = true;
            continue;
        }
        low.SetCoord(std::min(low.X(), a.X()), std::min(low.Y(), a.Y()), std::min(low.Z(), a.Z()));
        high.SetCoord(std::max(high.X(), b.X()), std::max(high.Y(), b.Y()), std::max(high.Z(), b.Z()));
    }
    if (!hasBox) {
        applyAnnotationScale(0.0);
        return;
    }
    const std::vector<velto::DimensionRecord> records = dimensionRecords();
    const velto::DrawingLayout layout
        = velto::planDrawingLayout(low, high, model().units, records, velto::DrawingOptions());
    const velto::DrawingScale& sheetScale = layout.sheetLayout.scale;
    // A failed plan or an invalid scale gives 0.0, the same as a model without bounds.
    applyAnnotationScale(layout.success && sheetScale.isValid() ? sheetScale.factor() : 0.0);
}
