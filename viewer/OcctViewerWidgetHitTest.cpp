// Annotations under the cursor and the annotation selection of the 3D view:
// the hit tests see the records laid out as the drawers draw them, and a
// selection is shown by the presenters and the overlay alike.
#include "viewer/OcctViewerWidget.h"

#include "presentation/DimensionPresenter.h"
#include "presentation/OverlayTextSeparation.h"
#include "presentation/QtOverlayRenderer.h"
#include "presentation/SurfaceRoughnessPresenter.h"

#include <QHash>

#include <algorithm>

// Turns a cursor position into the dimension, progressive group or roughness label drawn there,
// and keeps the annotation selection. The dimension tests hand the stored records, the widget as
// projection and the scales gathered here to functions of the same name in velto, so hits and
// segments share one set of scales. While an overlay draws, those functions can call back for the
// shifts of its value texts, which are computed once and reused until records, camera, size or
// scales change. Selection runs the other way: ids are stored in the widget, passed to presenter
// and overlay, and reported through callbacks when they come from a pick or a group.
velto::AnnotationScales OcctViewerWidget::annotationScales() const
{
    // The presenter and the overlay are given the same scales; the overlay
    // may hold the drawing scale alone.
    velto::AnnotationScales scales;
    if (dimensionPresenter) {
        scales.hasPresenter = true;
        scales.worldUnitsPerPixel = dimensionPresenter->worldUnitsPerPixel();
        scales.drawingScale = dimensionPresenter->drawingScale();
    }
    // Written as a negated comparison so that NaN counts as unset, like zero. A presenter at 0
    // with an overlay at 2.5 gives 2.5, while a presenter at 1 keeps its 1.
    if (overlayRenderer && !(scales.drawingScale > 0.0))
        scales.drawingScale = overlayRenderer->drawingScale();
    scales.overlayDraws = overlayRenderer != nullptr;
    if (scales.overlayDraws) {
        // Both scales are captured by value, so the layout uses the numbers these scales carry
        // even if the presenter is rescaled later. The widget is captured by pointer, so the
        // result must not outlive it.
        scales.overlayShifts
            = [this, units = scales.hasPresenter ? scales.worldUnitsPerPixel : 0.0, paper = scales.drawingScale](
                  const std::vector<const velto::DimensionRecord*>& shown) {
                  return overlayValueShifts(shown, units, paper);
              };
    }
    // What is not drawn is never hit.
    scales.isDrawn = [this](const velto::DimensionRecord& record) { return isDimensionDrawn(record); };
    // Without an overlay the presenter's own entries say where a value text was moved to. The map
    // is copied into the function, and an id it lacks gets a zero shift; when nothing moved, the
    // function stays unset.
    if (dimensionPresenter && !overlayRenderer) {
        QHash<QString, gp_Vec> moved;
        for (const velto::DimensionPresenter::Entry& entry : dimensionPresenter->entries())
            if (entry.textShift.SquareMagnitude() > 0.0)
                moved.insert(entry.id, entry.textShift);
        if (!moved.isEmpty()) {
            scales.presentedTextShift = [moved](const velto::DimensionRecord& record) {
                return moved.value(record.id, gp_Vec(0.0, 0.0, 0.0));
            };
        }
    }
    return scales;
}

std::vector<gp_Vec> OcctViewerWidget::overlayValueShifts(
    const std::vector<const velto::DimensionRecord*>& shown, double worldUnitsPerPixel, double drawingScale) const
{
    // The two matrices are flattened into 32 numbers that stand for the camera when compared with
    // the kept layout. Without a view or camera the list stays empty, and it then matches only a
    // layout made in that same state.
    std::vector<double> camera;
    if (!view.IsNull() && !view->Camera().IsNull()) {
        const Handle(Graphic3d_Camera)& current = view->Camera();
        for (const Graphic3d_Mat4d* matrix : { &current->ProjectionMatrix(), &current->OrientationMatrix() })
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    camera.push_back(matrix->GetValue(row, column));
    }
    const velto::DimensionList& list = dimensionRecords();
    const KeptValueLayout* kept = keptValueLayout ? &*keptValueLayout : nullptr;
    // The shown records are compared by pointer alone, so the check of the list's state has to
    // stand beside it. The numbers are compared exactly: the smallest camera move lays the texts
    // out again.
    if (kept && kept->list.isSameStateAs(list) && kept->shown == shown && kept->camera == camera && kept->size == size()
        && kept->worldUnitsPerPixel == worldUnitsPerPixel && kept->drawingScale == drawingScale)
        return kept->shifts;
    // This shared pointer has no owner behind it, so releasing it never deletes the widget. It is
    // valid only as long as the widget itself.
    const std::shared_ptr<velto::IViewportProjection> lent(
        std::shared_ptr<velto::IViewportProjection>(), const_cast<OcctViewerWidget*>(this));
    keptValueLayout = KeptValueLayout { list, shown, std::move(camera), size(), worldUnitsPerPixel, drawingScale,
        velto::separateOverlayValueTexts(shown, lent, worldUnitsPerPixel, drawingScale) };
    return keptValueLayout->shifts;
}

const velto::DimensionRecord* OcctViewerWidget::hitTestDimension(const QPoint& cursor) const
{
    return velto::hitTestDimension(dimensionRecords(), *this, annotationScales(), cursor);
}

velto::ProgressiveGroupHit OcctViewerWidget::hitTestProgressiveGroup(const QPoint& cursor) const
{
    return velto::hitTestProgressiveGroup(dimensionRecords(), *this, annotationScales(), cursor);
}

const velto::SurfaceRoughnessRecord* OcctViewerWidget::hitTestRoughness(const QPoint& cursor) const
{
    const std::vector<velto::SurfaceRoughnessRecord>& records = surfaceRoughnessRecords();
    // With no part hidden, the stored records are tested directly and nothing is copied.
    if (hiddenParts.empty())
        return velto::hitTestRoughness(records, *this, cursor);
    // A label gone with its part takes no click.
    std::vector<velto::SurfaceRoughnessRecord> drawn;
    for (const velto::SurfaceRoughnessRecord& record : records)
        if (!hiddenWithParts(record))
            drawn.push_back(record);
    const velto::SurfaceRoughnessRecord* hit = velto::hitTestRoughness(drawn, *this, cursor);
    if (!hit)
        return nullptr;
    // The hit points into the local copy, which ends with this call. The stored record with the
    // same id is looked up so that the caller gets an address in the widget's own list, good until
    // that list changes.
    const auto stored = std::find_if(
        records.begin(), records.end(), [&](const velto::SurfaceRoughnessRecord& r) { return r.id == hit->id; });
    return stored == records.end() ? nullptr : &*stored;
}

velto::DimensionSegmentHit OcctViewerWidget::nearestDimensionSegment(const QPoint& cursor) const
{
    return velto::nearestDimensionSegment(dimensionRecords(), *this, annotationScales(), cursor);
}

bool OcctViewerWidget::dimensionSegments(const velto::DimensionRecord& record, std::vector<DimensionSegment>& out) const
{
    return velto::dimensionSegments(record, annotationScales(), out);
}

std::vector<QString> OcctViewerWidget::progressiveGroupMembers(const QString& groupId) const
{
    return velto::progressiveGroupMembers(dimensionRecords(), groupId);
}

void OcctViewerWidget::setSelectedDimensions(const std::vector<QString>& ids)
{
    selectedDimensionIds = ids;
    selectedGroupId.clear();
    // The first progressive record among the ids names the selected group. Ids without a record
    // are passed over, and with no progressive record the group stays empty.
    for (const QString& id : ids) {
        const velto::DimensionRecord* record = m_session->dimensionService().findDimension(id);
        if (record && record->groupType == velto::DimensionGroupType::Progressive) {
            selectedGroupId = record->groupId;
            break;
        }
    }
    if (dimensionPresenter)
        dimensionPresenter->setSelectedDimensions(ids, true);
    if (overlayRenderer)
        overlayRenderer->setSelectedDimensions(ids, true);
}

void OcctViewerWidget::selectPickedDimension(const PickedObject& picked)
{
    // Picks of another kind leave the selection and the callbacks untouched.
    if (picked.kind != 1)
        return;
    setSelectedDimensions({ picked.id });
    // The roughness selection is reported empty before the dimension is reported, so a listener to
    // both ends on the dimension.
    if (roughnessSelectionCallback)
        roughnessSelectionCallback({});
    if (dimensionSelectionCallback)
        dimensionSelectionCallback({ picked.id });
    redrawView();
}

void OcctViewerWidget::selectProgressiveGroup(const QString& groupId)
{
    selectedGroupId = groupId;
    const std::vector<QString> members = progressiveGroupMembers(groupId);
    // The whole group counts as selected: every member id is stored here and reported below, not
    // just the one that was clicked.
    selectedDimensionIds = members;
    if (dimensionPresenter)
        dimensionPresenter->selectProgressiveGroup(groupId, true);
    if (overlayRenderer)
        overlayRenderer->selectProgressiveGroup(groupId, true);
    if (roughnessSelectionCallback)
        roughnessSelectionCallback({});
    if (dimensionSelectionCallback)
        dimensionSelectionCallback(members);
}

void OcctViewerWidget::setSelectedRoughness(const std::vector<QString>& ids, bool clearFirst)
{
    if (roughnessPresenter)
        roughnessPresenter->setSelectedAnnotations(ids, clearFirst);
}

void OcctViewerWidget::activateSelectionMode(bool active)
{
    if (context.IsNull())
        return;
    // Selection mode 0 takes an object as a whole. Multiple concurrency leaves other active modes
    // of the object in place, and the viewer is updated once after the loop.
    for (const auto& [entry, object] : labelObjects)
        context->SetSelectionModeActive(object, 0, active, AIS_SelectionModesConcurrency_Multiple, Standard_False);
    context->UpdateCurrentViewer();
}
