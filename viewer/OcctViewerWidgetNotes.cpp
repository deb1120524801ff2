// Leader notes and roughness labels placed by picking: the first click (from
// the measure click dispatch) attaches them, the label then follows the
// cursor, and the placing click asks the editor and stores them.
#include "viewer/OcctViewerWidget.h"

#include "core/roughness/SurfaceRoughnessSettings.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/SurfaceRoughnessPresenter.h"
#include "viewer/SurfacePicking.h"

#include <BRepAdaptor_Surface.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <limits>

namespace {

velto::ReferenceKind referenceKindOf(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return velto::ReferenceKind::Vertex;
    switch (shape.ShapeType()) {
    case TopAbs_FACE:
        return velto::ReferenceKind::Face;
    case TopAbs_EDGE:
        return velto::ReferenceKind::Edge;
    default:
        return velto::ReferenceKind::Vertex;
    }
}

// cos 80 degrees: a plane turned further than that from the view shows as
// little more than a line.
constexpr double kEdgeOnCosine = 0.17364817766693041;

bool isFace(const TopoDS_Shape& shape)
{
    return !shape.IsNull() && shape.ShapeType() == TopAbs_FACE;
}

} // namespace

void OcctViewerWidget::report(const QString& text) const
{
    if (statusCallback)
        statusCallback(text);
}

// ---- Leader notes -----------------------------------------------------------

QString OcctViewerWidget::noteViewId() const
{
    if (!currentDrawingViewName().isEmpty())
        return currentDrawingViewName();
    const velto::DrawingViewSet& views = drawingViewSet();
    if (views.views.empty() || view.IsNull())
        return {};
    const gp_Dir direction = viewDirection();
    if (const velto::DrawingView* along = views.findViewByDirection(direction, 1.0))
        return along->id;
    const velto::DrawingView* best = nullptr;
    double bestDot = -1.0;
    for (const velto::DrawingView& candidate : views.views) {
        if (!candidate.principal)
            continue;
        const double dot = std::abs(candidate.frame.Direction().Dot(direction));
        if (dot > bestDot) {
            bestDot = dot;
            best = &candidate;
        }
    }
    return best ? best->id : QString();
}

void OcctViewerWidget::clickLeaderNote(const MeasurePick& pick)
{
    gp_Pnt anchor;
    bool anchored = false;
    if (pick.hasSnap) {
        anchor = pick.snapPoint;
        anchored = true;
    } else if (isFace(pick.shape)) {
        anchored = pickSurfacePoint(lastCursor, pick.shape, anchor);
    }
    if (!anchored) {
        endClick(QWidget::tr("Pick a point on the part to attach the note"), ClickEnding::Clear);
        return;
    }
    pendingNote = velto::DimensionRecord();
    pendingNote.type = velto::DimensionKind::Leader;
    pendingNote.measurementPoints = { anchor };
    pendingNote.style = dimensionStyle();
    velto::GeometryReference reference;
    reference.id = pick.id;
    reference.type = referenceKindOf(pick.shape);
    reference.shape = pick.shape;
    reference.point = anchor;
    reference.hasPoint = true;
    reference.resolved = true;
    pendingNote.references = { reference };
    pendingNote.placement.placementPinned = true;
    pendingNote.placement.viewId = noteViewId();
    notePlacing = true;
    updatePendingNotePlacement(lastCursor);
    endClick(QWidget::tr("Move the cursor to place the note text, then click"), ClickEnding::Clear);
}

void OcctViewerWidget::updatePendingNotePlacement(const QPoint& cursor)
{
    if (!notePlacing || !dimensionPresenter || pendingNote.measurementPoints.empty())
        return;
    const gp_Pnt anchor = pendingNote.measurementPoints.front();
    gp_Dir normal = viewDirection();
    // A note meant for a drawing view lies in that view's plane whatever the
    // camera does meanwhile.
    if (const velto::DrawingView* target = drawingViewSet().findView(pendingNote.placement.viewId))
        normal = target->frame.Direction();
    pendingNote.placement.plane = gp_Pln(anchor, normal);
    pendingNote.placement.hasPlane = true;
    pendingNote.placement.textPosition = pickPointOnPlane(cursor, pendingNote.placement.plane);
    pendingNote.placement.hasTextPosition = true;
    velto::DimensionRecord preview = pendingNote;
    if (preview.style.valueOverride.isEmpty())
        preview.style.valueOverride = QWidget::tr("Abc");
    QString ignored;
    dimensionPresenter->showPreview(preview, ignored);
}

bool OcctViewerWidget::handleNoteClick()
{
    if (!notePlacing || !pendingNote.placement.hasTextPosition)
        return false;
    if (dimensionPresenter)
        dimensionPresenter->clearPreview();
    QString text;
    const bool given = noteTextEditor && noteTextEditor(text) && !text.trimmed().isEmpty();
    const velto::DimensionRecord note = pendingNote;
    pendingNote = velto::DimensionRecord();
    notePlacing = false;
    if (!given) {
        redrawView();
        report(QWidget::tr("Note canceled - pick a point"));
        return false;
    }
    const QString firstId = note.references.empty() ? QString() : note.references.front().id;
    velto::DimensionService& service = *dimensions();
    // The text, the plane seen while placing and the pin complete the note
    // the service stores: one undo step takes all of it back.
    const velto::MeasurementResult stored
        = service.addLeader(note.measurementPoints.front(), firstId, note.placement.textPosition, text.trimmed());
    if (!stored.ok) {
        report(stored.error);
        return false;
    }
    velto::DimensionRecord record = *service.findDimension(stored.record.id);
    record.style.valueOverride = text.trimmed();
    record.style.name = QStringLiteral("Custom");
    record.styleName = QStringLiteral("Custom");
    record.styleOverride = true;
    record.placement.plane = note.placement.plane;
    record.placement.hasPlane = true;
    record.placement.placementPinned = true;
    if (!note.placement.viewId.isEmpty())
        record.placement.viewId = note.placement.viewId;
    service.amendDimension(record);
    refreshDimensionPresentations(nullptr);
    notifyDimensionsChanged();
    report(QWidget::tr("Note created - pick the next point or press Esc"));
    return true;
}

// ---- Roughness labels -------------------------------------------------------

void OcctViewerWidget::clickSurfaceRoughness(const MeasurePick& pick)
{
    if (!isFace(pick.shape)) {
        endClick(QWidget::tr("Pick a face for the surface roughness annotation"), ClickEnding::Clear);
        return;
    }
    // The view picks a face up to a few pixels beside it (near a hole of a
    // bolt circle, say): the label goes on that face, where the click is or
    // at the face's point nearest it.
    gp_Pnt surfacePoint;
    if (!pickDetectedFacePoint(lastCursor, pick.shape, surfacePoint)) {
        endClick(QWidget::tr("Could not determine a point on this face"), ClickEnding::Clear);
        return;
    }
    const velto::SurfaceRoughnessStore& store = m_session->roughnessStore();
    // A face carries one annotation: a click on it edits that one.
    if (const std::optional<velto::SurfaceRoughnessRecord> existing = store.findOtherOnFace(pick.id, QString())) {
        velto::SurfaceRoughnessRecord edited = *existing;
        QString text;
        if (roughnessEditor && roughnessEditor(edited)) {
            text = updateSurfaceRoughness(edited)
                ? QWidget::tr("Surface roughness updated - pick another face or press Esc")
                : QWidget::tr("Could not update the surface roughness annotation");
        } else {
            text = QWidget::tr("Surface roughness unchanged - pick another face or press Esc");
        }
        endClick(text, ClickEnding::Clear);
        return;
    }
    velto::GeometryReference face;
    face.id = pick.id;
    face.type = velto::ReferenceKind::Face;
    face.shape = pick.shape;
    face.point = surfacePoint;
    face.hasPoint = true;
    face.resolved = true;
    const velto::SurfaceRoughnessSettings settings;
    velto::SurfaceRoughnessResult prepared;
    if (settings.defaultNotation() == velto::SurfaceRoughnessNotation::CompanyTriangle) {
        prepared = store.prepareTriangle(face, surfacePoint, 1);
    } else {
        const std::vector<double> recent = settings.recentRaValues();
        prepared = store.prepareRa(face, surfacePoint, recent.empty() ? 3.2 : recent.front());
    }
    if (!prepared.ok) {
        endClick(prepared.error, ClickEnding::Clear);
        return;
    }
    pendingRoughness = prepared.record;
    // On a curved face the label lies in the plane of the view it is placed
    // from, so that it shows where the user puts it; a plane of the face's
    // own could be seen edge-on.
    if (BRepAdaptor_Surface(TopoDS::Face(pick.shape)).GetType() != GeomAbs_Plane && !view.IsNull()) {
        pendingRoughness.placement.plane = gp_Pln(surfacePoint, viewDirection());
        pendingRoughness.placement.hasPlane = true;
    }
    computeAnnotationPlacement(pendingRoughness);
    // A flat face seen face-on has its outline seen edge-on, and so would
    // the label standing on it: the label lies in the face's own plane
    // instead, where the user sees it and puts it.
    gp_Dir faceNormal;
    if (!view.IsNull() && BRepAdaptor_Surface(TopoDS::Face(pick.shape)).GetType() == GeomAbs_Plane
        && pendingRoughness.placement.hasPlane && roughnessNormal(pendingRoughness, faceNormal)
        && std::abs(pendingRoughness.placement.plane.Axis().Direction().Dot(viewDirection())) < kEdgeOnCosine
        && std::abs(faceNormal.Dot(viewDirection())) >= kEdgeOnCosine) {
        pendingRoughness.placement.plane = gp_Pln(surfacePoint, faceNormal);
        computeAnnotationPlacement(pendingRoughness);
    }
    roughnessPlacing = true;
    updatePendingRoughnessPlacement(lastCursor);
    endClick(QWidget::tr("Move the cursor to place the roughness label, then click"), ClickEnding::Clear);
}

void OcctViewerWidget::updatePendingRoughnessPlacement(const QPoint& cursor)
{
    if (!roughnessPlacing || !roughnessPresenter)
        return;
    placeRoughnessAtCursor(pendingRoughness, cursor);
    QString error;
    if (!roughnessPresenter->showPreview(pendingRoughness, velto::SurfaceRoughnessSettings().raPrecision(), error))
        report(error);
}

void OcctViewerWidget::placeRoughnessAtCursor(velto::SurfaceRoughnessRecord& record, const QPoint& cursor)
{
    computeAnnotationPlacement(record);
    velto::DimensionPlacement& placement = record.placement;
    velto::SurfaceRoughnessAttachment& attachment = record.attachment;
    const bool onLeader = attachment.type == velto::SurfaceRoughnessAttachmentType::LeaderLine;
    const DimensionSegmentHit segment = record.id.isEmpty() || !placement.placementPinned || onLeader
        ? nearestDimensionSegment(cursor)
        : DimensionSegmentHit();
    if (segment.found) {
        attachment.type = velto::SurfaceRoughnessAttachmentType::LeaderLine;
        attachment.dimensionId = segment.dimensionId;
        attachment.parameter = segment.parameter;
        attachment.fallbackSegment = velto::SurfaceRoughnessSegment { segment.start, segment.end };
        const gp_Vec along(segment.start, segment.end);
        record.anchorPoint = segment.start.Translated(along * std::clamp(segment.parameter, 0.0, 1.0));
        placement.textPosition = record.anchorPoint;
        placement.hasTextPosition = true;
    } else if (onLeader && placement.placementPinned) {
        placement.textPosition = pickPointOnPlane(cursor, gp_Pln(viewPlaneAt(record)));
        placement.hasTextPosition = true;
    } else {
        if (onLeader)
            attachment = velto::SurfaceRoughnessAttachment();
        gp_Pnt onFace;
        if (!placement.placementPinned && !view.IsNull()
            && pickSurfacePoint(cursor, record.faceReference.shape, onFace)) {
            record.anchorPoint = onFace;
            placement.textPosition = onFace;
            placement.hasTextPosition = true;
        } else {
            // Off its face the label stays where it is put, its leader to
            // the nearest point of the face.
            placement.placementPinned = true;
            placement.textPosition = pickPointOnPlane(cursor, gp_Pln(viewPlaneAt(record)));
            placement.hasTextPosition = true;
            gp_Pnt nearest;
            if (velto::nearestPointOnShape(record.faceReference.shape, placement.textPosition, nearest))
                record.anchorPoint = nearest;
        }
    }
    computeAnnotationPlacement(record);
}

bool OcctViewerWidget::handleRoughnessClick()
{
    if (!roughnessPlacing || !pendingRoughness.placement.hasTextPosition)
        return false;
    if (roughnessPresenter)
        roughnessPresenter->clearPreview();
    velto::SurfaceRoughnessRecord copy = pendingRoughness;
    if (roughnessEditor && !roughnessEditor(copy)) {
        pendingRoughness = velto::SurfaceRoughnessRecord();
        roughnessPlacing = false;
        report(QWidget::tr("Surface roughness canceled - pick a face"));
        return false;
    }
    computeAnnotationPlacement(copy);
    const velto::SurfaceRoughnessResult added = m_session->addSurfaceRoughness(copy);
    if (!added.ok) {
        // The label keeps following the cursor: the user may put it
        // elsewhere or cancel.
        report(added.error);
        return false;
    }
    if (added.record.notation == velto::SurfaceRoughnessNotation::Ra && added.record.raValue)
        velto::SurfaceRoughnessSettings().addRecentRaValue(*added.record.raValue);
    pendingRoughness = velto::SurfaceRoughnessRecord();
    roughnessPlacing = false;
    // A label in a plane this view sees edge-on is there but cannot be seen:
    // say so instead of leaving the user to look for it.
    if (!view.IsNull() && added.record.placement.hasPlane
        && std::abs(added.record.placement.plane.Axis().Direction().Dot(viewDirection())) < kEdgeOnCosine) {
        report(QWidget::tr("Surface roughness created; this view sees its label edge-on: turn the view to see it"));
        return true;
    }
    report(QWidget::tr("Surface roughness created - pick the next face or press Esc"));
    return true;
}
