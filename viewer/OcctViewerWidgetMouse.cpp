// The mouse in the 3D view: the camera follows the right (rotate) and
// middle (pan) buttons and the wheel (zoom); the left button picks for the
// measure modes and, with no mode, selects and drags annotations.
#include "viewer/OcctViewerWidget.h"

#include "core/DimensionService.h"
#include "presentation/AnnotationOverlay.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/OverlayDrawers.h"
#include "presentation/QtOverlayRenderer.h"
#include "presentation/SurfaceRoughnessPresenter.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <SelectMgr_EntityOwner.hxx>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A press and release count as a click until the cursor has gone further
// than this from the press (x plus y, logical pixels).
constexpr int kClickSlack = 3;
constexpr double kZoomPerNotch = 1.15;
constexpr double kMinZoomStep = 0.2;
constexpr double kMaxZoomStep = 5.0;

int roundedCoordinate(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(std::round(value), double(INT_MIN), double(INT_MAX)));
}

QPoint roundedPosition(const QPointF& position)
{
    return QPoint(roundedCoordinate(position.x()), roundedCoordinate(position.y()));
}

Qt::MouseButton buttonOf(OcctViewerWidget::DragState state)
{
    switch (state) {
    case OcctViewerWidget::DragState::Rotate:
        return Qt::RightButton;
    case OcctViewerWidget::DragState::Pan:
        return Qt::MiddleButton;
    case OcctViewerWidget::DragState::MoveDimension:
    case OcctViewerWidget::DragState::MoveGroupOrigin:
    case OcctViewerWidget::DragState::MoveRoughness:
        return Qt::LeftButton;
    case OcctViewerWidget::DragState::None:
        break;
    }
    return Qt::NoButton;
}

// A console word must stay one word: the console splits its lines at blanks
// and has no quoting.
bool isOneWord(const QString& text)
{
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

void OcctViewerWidget::wheelEvent(QWheelEvent* event)
{
    if (view.IsNull()) {
        event->ignore();
        return;
    }
    const double notches = event->angleDelta().y() / 120.0;
    const double factor = std::clamp(std::pow(kZoomPerNotch, notches), kMinZoomStep, kMaxZoomStep);
    view->SetZoom(factor, Standard_True);
    updatePixelScale();
    syncOverlay();
    event->accept();
}

void OcctViewerWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // A second button during a drag is ignored; a drag whose button is no
    // longer held (its release went elsewhere) ends here first.
    if (dragState != DragState::None) {
        if (event->buttons().testFlag(buttonOf(dragState)) && event->button() != buttonOf(dragState))
            return;
        finishDrag();
    }
    initializeViewer();
    const QPoint position = roundedPosition(event->position());
    lastCursor = position;
    pressPosition = position;
    moved = false;
    pressHitKind = 0;
    pressHitDimensionId.clear();

    switch (event->button()) {
    case Qt::RightButton:
        if (!view.IsNull() && !pressRight(position, event->globalPosition().toPoint())) {
            dragState = DragState::Rotate;
            const QPoint device = toDevicePixels(position);
            view->StartRotation(device.x(), device.y(), 0.0);
        }
        break;
    case Qt::MiddleButton:
        if (!view.IsNull()) {
            dragState = DragState::Pan;
            view->Pan(0, 0, 1.0, Standard_True);
        }
        break;
    case Qt::LeftButton:
        if (measureMode == MeasureMode::None && !context.IsNull())
            pressLeftInNone(position, event->modifiers());
        break;
    default:
        break;
    }
    setFocus(Qt::MouseFocusReason);
}

bool OcctViewerWidget::pressRight(const QPoint&, const QPoint&)
{
    // No annotation under the cursor: the right button rotates.
    return false;
}

void OcctViewerWidget::pressLeftInNone(const QPoint& position, Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::ControlModifier) && !selectedGroupId.isEmpty()) {
        showSnapMarker(position);
        return;
    }
}

void OcctViewerWidget::beginDimensionDrag(const velto::DimensionRecord& record)
{
    draggedDimensionId = record.id;
    draggedDimension = record;
    draggedGroup.clear();
    dragDelta = gp_Vec(0, 0, 0);
    if (record.groupType == velto::DimensionGroupType::Progressive) {
        for (const velto::DimensionRecord& member : dimensions()->records())
            if (member.groupType == velto::DimensionGroupType::Progressive && member.groupId == record.groupId)
                draggedGroup.push_back(member);
    }
    dragState = DragState::MoveDimension;
}

void OcctViewerWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (view.IsNull()) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint position = roundedPosition(event->position());
    const QPoint offset = position - pressPosition;
    if (std::abs(offset.x()) + std::abs(offset.y()) > kClickSlack)
        moved = true;
    const Qt::MouseButtons held = event->buttons();

    if (dragState == DragState::Rotate && held.testFlag(Qt::RightButton)) {
        const QPoint device = toDevicePixels(position);
        view->Rotation(device.x(), device.y());
        view->Redraw();
        setViewLabel(QWidget::tr("Custom"));
        syncOverlay();
    } else if (dragState == DragState::Pan && held.testFlag(Qt::MiddleButton)) {
        // The view counts device pixels; the press's camera is the start.
        const QPoint from = toDevicePixels(pressPosition);
        const QPoint to = toDevicePixels(position);
        view->Pan(to.x() - from.x(), -(to.y() - from.y()), 1.0, Standard_False);
        syncOverlay();
    } else if (dragState == DragState::MoveGroupOrigin && held.testFlag(Qt::LeftButton) && !originGroupId.isEmpty()) {
        showSnapMarker(position);
        redrawView();
    } else if (dragState == DragState::MoveDimension && held.testFlag(Qt::LeftButton)
        && !draggedDimensionId.isEmpty()) {
        // Within the click slack the press may still become a click: nothing
        // is previewed that the release would have to take back.
        if (moved)
            moveDraggedDimension(position);
    } else if (dragState == DragState::MoveRoughness && held.testFlag(Qt::LeftButton)
        && !draggedRoughnessId.isEmpty()) {
    } else if (!context.IsNull()) {
        hoverAt(position, event->modifiers());
    }
    lastCursor = position;
}

void OcctViewerWidget::hoverAt(const QPoint& position, Qt::KeyboardModifiers modifiers)
{
    const QPoint device = toDevicePixels(position);
    context->MoveTo(device.x(), device.y(), view, Standard_True);
    if (measureMode == MeasureMode::None && modifiers.testFlag(Qt::ControlModifier) && !selectedGroupId.isEmpty()) {
        showSnapMarker(position);
        redrawView();
    } else if (!snapVertexId.isEmpty()) {
        removeSnapMarker();
        snapVertexId.clear();
    } else if (measureMode != MeasureMode::None) {
        updateHoverSnapMarker(position);
    }
}

void OcctViewerWidget::moveDraggedDimension(const QPoint& position)
{
    velto::DimensionPlacement& placement = draggedDimension.placement;
    gp_Pln plane;
    if (placement.hasPlane)
        plane = placement.plane;
    else
        plane = gp_Pln(placement.hasTextPosition ? placement.textPosition : gp_Pnt(0, 0, 0), viewDirection());
    const gp_Pnt picked = pickPointOnPlane(position, plane);
    gp_Pnt reference = placement.hasTextPosition ? placement.textPosition : picked;
    const auto self = std::find_if(draggedGroup.begin(), draggedGroup.end(),
        [this](const velto::DimensionRecord& member) { return member.id == draggedDimensionId; });
    if (self != draggedGroup.end() && self->placement.hasTextPosition)
        reference = self->placement.textPosition;
    dragDelta = gp_Vec(reference, picked);
    placement.textPosition = picked;
    placement.hasTextPosition = true;

    if (draggedGroup.empty()) {
        showDraggedRecord(draggedDimension);
    } else {
        for (const velto::DimensionRecord& member : draggedGroup) {
            velto::DimensionRecord shown = member;
            shown.placement.textPosition
                = member.placement.hasTextPosition ? member.placement.textPosition.Translated(dragDelta) : picked;
            shown.placement.hasTextPosition = true;
            showDraggedRecord(shown);
        }
    }
    redrawView();
}

void OcctViewerWidget::showDraggedRecord(const velto::DimensionRecord& record)
{
    // Whoever draws the record moves it, so that it is never shown twice;
    // the stored record changes only on release.
    if (overlayRenderer && velto::isOverlayDrawable(record)) {
        overlayRenderer->updateDimension(record);
        return;
    }
    QString ignored;
    if (dimensionPresenter)
        dimensionPresenter->update(record, ignored);
}

void OcctViewerWidget::syncOverlay()
{
    if (overlay)
        overlay->syncAndUpdate();
}

void OcctViewerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint position = roundedPosition(event->position());
    if (event->button() == Qt::LeftButton && !moved && !context.IsNull()
        && (dragState == DragState::None || buttonOf(dragState) == Qt::LeftButton)) {
        clickAt(position, event->globalPosition().toPoint(), event->modifiers());
        return;
    }
    if (dragState != DragState::None && event->button() == buttonOf(dragState))
        finishDrag();
}

void OcctViewerWidget::clickAt(const QPoint& position, const QPoint&, Qt::KeyboardModifiers modifiers)
{
    lastCursor = position;
    if (measureMode == MeasureMode::None && modifiers.testFlag(Qt::ControlModifier) && !selectedGroupId.isEmpty()) {
        showSnapMarker(position);
        if (!snapVertexId.isEmpty())
            runGroupCommand(QStringLiteral("append"), selectedGroupId, snapVertexId);
        removeSnapMarker();
        snapVertexId.clear();
        dragState = DragState::None;
        redrawView();
        return;
    }

    const QPoint device = toDevicePixels(position);
    context->MoveTo(device.x(), device.y(), view, Standard_False);
    if (snapCandidates.empty())
        updateHoverSnapMarker(position);
    context->SelectDetected(AIS_SelectionScheme_Replace);
    if (measureMode == MeasureMode::None) {
        redrawView();
        selectIdsAtClick(position);
    }
    // A press that began a drag and ended as a click leaves nothing behind.
    if (dragState != DragState::None)
        finishDrag();
}

void OcctViewerWidget::selectIdsAtClick(const QPoint&)
{
    std::vector<QString> dimensionIds;
    std::vector<QString> roughnessIds;
    for (context->InitSelected(); context->MoreSelected(); context->NextSelected()) {
        const Handle(AIS_InteractiveObject) object = context->SelectedInteractive();
        if (dimensionPresenter) {
            const QString id = dimensionPresenter->dimensionIdForObject(object);
            if (!id.isEmpty() && std::find(dimensionIds.begin(), dimensionIds.end(), id) == dimensionIds.end())
                dimensionIds.push_back(id);
        }
        if (roughnessPresenter) {
            const QString id = roughnessPresenter->annotationIdForObject(object);
            if (!id.isEmpty() && std::find(roughnessIds.begin(), roughnessIds.end(), id) == roughnessIds.end())
                roughnessIds.push_back(id);
        }
    }
    if (overlayRenderer)
        overlayRenderer->setSelectedDimensions(dimensionIds, true);
    if (roughnessSelectionCallback)
        roughnessSelectionCallback(roughnessIds);
    if (dimensionSelectionCallback)
        dimensionSelectionCallback(dimensionIds);
}

void OcctViewerWidget::runGroupCommand(const QString& verb, const QString& groupId, const QString& vertexId)
{
    QString reply;
    if (!isOneWord(groupId) || !isOneWord(vertexId))
        reply = QWidget::tr("The progressive group %1 cannot be edited: its id holds blanks").arg(groupId);
    else
        reply = runCommand(QStringLiteral("dimension group %1 %2 %3").arg(verb, groupId, vertexId));
    if (!reply.isEmpty() && statusCallback)
        statusCallback(reply);
}

void OcctViewerWidget::finishDrag()
{
    const DragState finished = dragState;
    if (finished == DragState::MoveDimension && moved && !draggedDimensionId.isEmpty())
        storeDraggedDimension();
    else if (finished == DragState::MoveGroupOrigin && moved && !originGroupId.isEmpty() && !snapVertexId.isEmpty())
        runGroupCommand(QStringLiteral("set-origin"), originGroupId, snapVertexId);
    draggedDimensionId.clear();
    draggedDimension = velto::DimensionRecord();
    draggedGroup.clear();
    dragDelta = gp_Vec(0, 0, 0);
    draggedRoughnessId.clear();
    draggedRoughness = velto::SurfaceRoughnessRecord();
    originGroupId.clear();
    removeSnapMarker();
    snapVertexId.clear();
    pressHitKind = 0;
    pressHitDimensionId.clear();
    dragState = DragState::None;
}

void OcctViewerWidget::storeDraggedDimension()
{
    bool stored = false;
    if (draggedGroup.empty()) {
        velto::DimensionRecord record = draggedDimension;
        record.placement.placementPinned = true;
        // The session refreshes the presentations and notifies.
        stored = updateDimension(record);
    } else {
        std::vector<velto::DimensionRecord> all(dimensions()->records().begin(), dimensions()->records().end());
        for (velto::DimensionRecord& record : all) {
            const auto member = std::find_if(draggedGroup.begin(), draggedGroup.end(),
                [&record](const velto::DimensionRecord& m) { return m.id == record.id; });
            if (member == draggedGroup.end())
                continue;
            // A member without a text position stays where its preview showed
            // it: at the cursor.
            record.placement.textPosition = member->placement.hasTextPosition
                ? member->placement.textPosition.Translated(dragDelta)
                : draggedDimension.placement.textPosition;
            record.placement.hasTextPosition = true;
            record.placement.placementPinned = true;
        }
        stored = dimensions()->replaceAllDimensions(std::move(all));
        if (stored) {
            refreshDimensionPresentations(nullptr);
            notifyDimensionsChanged();
        }
    }
    // A refused store must not leave the moved preview standing.
    if (!stored)
        refreshDimensionPresentations(nullptr);
}

void OcctViewerWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    dragState = DragState::None;
    draggedDimensionId.clear();
    QWidget::mouseDoubleClickEvent(event);
}
