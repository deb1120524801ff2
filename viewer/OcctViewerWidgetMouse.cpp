// The mouse in the 3D view: the camera follows the right (rotate) and
// middle (pan) buttons and the wheel (zoom); the left button picks for the
// measure modes and, with no mode, selects and drags annotations.
#include "viewer/OcctViewerWidget.h"

#include "console/CommandInterpreter.h"
#include "core/DimensionService.h"
#include "core/roughness/SurfaceRoughnessSettings.h"
#include "presentation/AnnotationOverlay.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/OverlayDrawers.h"
#include "presentation/QtOverlayRenderer.h"
#include "presentation/SurfaceRoughnessPresenter.h"

#include <QCursor>
#include <QMouseEvent>
#include <QWheelEvent>

#include <SelectMgr_EntityOwner.hxx>
#include <StdSelect_BRepOwner.hxx>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace {

// A press and release count as a click until the cursor has gone further
// than this from the press (x plus y, logical pixels).
constexpr int kClickSlack = 3;
// Zoom factor of one wheel notch; several notches in one event multiply, so two give 1.15 * 1.15 =
// 1.3225.
constexpr double kZoomPerNotch = 1.15;
// Together with kMaxZoomStep this bounds what one wheel event can do. The limits are reached at
// about 11.5 notches in either direction.
constexpr double kMinZoomStep = 0.2;
constexpr double kMaxZoomStep = 5.0;

// Casting a double outside the range of int is undefined in C++, so the value is clamped first:
// 3e9 becomes INT_MAX. NaN and infinities would not survive that either and become 0.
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

// The button that starts each kind of drag. Press, release and move handling use it to tell
// whether the drag's own button is meant; with no drag the answer is NoButton, which matches no
// real button.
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

} // namespace

// Zooms by the wheel's turn, then brings what depends on the scale up to date before the hover is
// worked out again.
void OcctViewerWidget::wheelEvent(QWheelEvent* event)
{
    if (view.IsNull()) {
        event->ignore();
        return;
    }
    // Qt reports 120 units for a notch of a common wheel. Finer devices send less: 30 units are a
    // quarter notch, a factor of about 1.036.
    const double notches = event->angleDelta().y() / 120.0;
    const double factor = std::clamp(std::pow(kZoomPerNotch, notches), kMinZoomStep, kMaxZoomStep);
    view->SetZoom(factor, Standard_True);
    updatePixelScale();
    syncOverlay();
    // What the pointer rests on has changed with the zoom.
    const QPoint position = roundedPosition(event->position());
    // A position outside the widget is passed on as no cursor, which clears the highlight.
    rehover(rect().contains(position) ? std::optional<QPoint>(position) : std::nullopt);
    event->accept();
}

void OcctViewerWidget::leaveEvent(QEvent* event)
{
    // A pointer that has left the view highlights nothing in it; a drag
    // keeps its own state until its button is released.
    if (dragState == DragState::None)
        rehover(std::nullopt);
    hoverOverlayValue(std::nullopt);
    QWidget::leaveEvent(event);
}

// Lights the dimension value under the cursor if the overlay draws it, and returns whether there
// is one. With no cursor, or where a click would not take a value, the id stays empty and the old
// highlight is removed.
bool OcctViewerWidget::hoverOverlayValue(const std::optional<QPoint>& cursor)
{
    if (!overlayRenderer)
        return false;
    QString id;
    // Only where a click would take the value: with no measuring under way
    // and nothing dragged.
    if (cursor && dragState == DragState::None && measureMode == MeasureMode::None && rect().contains(*cursor))
        if (const velto::DimensionRecord* hit = hitTestDimension(*cursor); hit && drawnByOverlay(*hit))
            id = hit->id;
    overlayRenderer->setHoveredDimension(id);
    return !id.isEmpty();
}

// Works out the highlight again without a mouse event, after a zoom or turn or when the pointer
// leaves. Either an overlay value or an object of the context is lit, not both.
void OcctViewerWidget::rehover(const std::optional<QPoint>& cursor)
{
    if (context.IsNull() || view.IsNull())
        return;
    const bool onValue = hoverOverlayValue(cursor);
    if (cursor)
        lastCursor = *cursor;
    if (cursor && !onValue) {
        const QPoint device = toDevicePixels(*cursor);
        // MoveTo is told not to redraw; RedrawImmediate at the end then draws only the immediate
        // layer, where the highlight lives, and not the whole scene.
        context->MoveTo(device.x(), device.y(), view, Standard_False);
    } else if (context->HasDetected()) {
        // Off the view, or on a value the overlay draws over the model,
        // which a click takes and which is lit alone.
        context->ClearDetected(Standard_False);
    } else {
        // Nothing was lit in the context and nothing is to be lit, so no redraw is needed.
        return;
    }
    view->RedrawImmediate();
}

// Only prepares: it notes where the press fell and what it hit, and sets the drag state. Whether
// it becomes a click or a drag is decided by later moves and the release.
void OcctViewerWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // A second button during a drag is ignored; a drag whose button is no
    // longer held (its release went elsewhere) ends here first.
    if (dragState != DragState::None) {
        // While the left button drags a dimension, pressing the right one does nothing. If the
        // left one is no longer held, or is itself pressed again, the old drag is finished first
        // and the new press is then handled as usual.
        if (event->buttons().testFlag(buttonOf(dragState)) && event->button() != buttonOf(dragState))
            return;
        finishDrag();
    }
    initializeViewer();
    const QPoint position = roundedPosition(event->position());
    lastCursor = position;
    pressPosition = position;
    moved = false;
    // The later code reads 0 as no hit on a progressive group. It must be reset with each press,
    // or clickAt would act on the group hit before.
    pressHitKind = 0;
    pressHitDimensionId.clear();

    switch (event->button()) {
    case Qt::RightButton:
        // pressRight gets the first say: on a dimension it opens the menu and returns true, and no
        // rotation starts.
        if (!view.IsNull() && !pressRight(position, event->globalPosition().toPoint())) {
            dragState = DragState::Rotate;
            const QPoint device = toDevicePixels(position);
            // The start point must be in device pixels, like the points later given to Rotation.
            // The threshold 0.0 leaves out turning about the screen's own axis.
            view->StartRotation(device.x(), device.y(), 0.0);
        }
        break;
    case Qt::MiddleButton:
        if (!view.IsNull()) {
            dragState = DragState::Pan;
            // The last argument marks the present camera as the start of the pan. The moves pass
            // Standard_False and are measured from this camera.
            view->Pan(0, 0, 1.0, Standard_True);
        }
        break;
    case Qt::LeftButton:
        leftPressTime = event->timestamp();
        if (!context.IsNull())
            pressLeft(position, event->modifiers());
        break;
    default:
        break;
    }
    setFocus(Qt::MouseFocusReason);
}

// Returns true if the press was on a dimension and has been dealt with. A tick of a progressive
// group is tried before the general hit test. In a measure mode it claims nothing, so the right
// button can still rotate there.
bool OcctViewerWidget::pressRight(const QPoint& position, const QPoint& global)
{
    if (measureMode != MeasureMode::None || context.IsNull())
        return false;
    const ProgressiveGroupHit hit = hitTestProgressiveGroup(position);
    QString target;
    if (hit.kind == ProgressiveGroupHit::Tick && !hit.dimensionId.isEmpty())
        target = hit.dimensionId;
    else if (const velto::DimensionRecord* record = hitTestDimension(position))
        target = record->id;
    if (target.isEmpty())
        return false;
    dragState = DragState::None;
    openOrSelectDimension(target, global, false);
    return true;
}

// Finds what a left press has caught and starts the matching drag. In measure modes other than
// surface roughness it does nothing, since picking there waits for the release.
void OcctViewerWidget::pressLeft(const QPoint& position, Qt::KeyboardModifiers modifiers)
{
    if (measureMode == MeasureMode::SurfaceRoughness) {
        // While a new label follows the cursor, existing annotations cannot be grabbed; the
        // release places the label.
        if (roughnessPlacing)
            return;
        const ProgressiveGroupHit hit = hitTestProgressiveGroup(position);
        if (hit.kind != ProgressiveGroupHit::Nothing) {
            pressGroupHit(hit, false);
        } else if (const velto::DimensionRecord* record = hitTestDimension(position)) {
            beginDimensionDrag(velto::DimensionRecord(*record));
        } else if (const velto::SurfaceRoughnessRecord* label = hitTestRoughness(position)) {
            beginRoughnessDrag(velto::SurfaceRoughnessRecord(*label));
        }
        return;
    }
    if (measureMode != MeasureMode::None)
        return;

    // With this setting a press on a dimension edits its value right away, and no drag is started
    // from any annotation.
    if (clickAction == 1) {
        const ProgressiveGroupHit hit = hitTestProgressiveGroup(position);
        QString id = hit.kind == ProgressiveGroupHit::Tick ? hit.dimensionId : QString();
        if (id.isEmpty())
            if (const velto::DimensionRecord* record = hitTestDimension(position))
                id = record->id;
        if (!id.isEmpty())
            editDimensionValue(id);
        return;
    }
    // Ctrl with a selected group is about adding a vertex to it. The press only shows the vertex;
    // clickAt does the appending.
    if (modifiers.testFlag(Qt::ControlModifier) && !selectedGroupId.isEmpty()) {
        showSnapMarker(position);
        return;
    }
    // From here on the order is the priority where annotations overlap: group handles first, then
    // roughness labels, then dimensions.
    const ProgressiveGroupHit hit = hitTestProgressiveGroup(position);
    if (hit.kind != ProgressiveGroupHit::Nothing) {
        pressGroupHit(hit, true);
        return;
    }
    if (const velto::SurfaceRoughnessRecord* label = hitTestRoughness(position)) {
        beginRoughnessDrag(velto::SurfaceRoughnessRecord(*label));
    } else if (const velto::SurfaceRoughnessRecord* detected = detectedRoughness(position)) {
        beginRoughnessDrag(velto::SurfaceRoughnessRecord(*detected));
    }
    if (dragState != DragState::None || !draggedDimensionId.isEmpty() || !draggedRoughnessId.isEmpty())
        return;
    if (const velto::DimensionRecord* found = hitTestDimension(position)) {
        const velto::DimensionRecord record = *found;
        // A progressive member hit on its text is recorded as if its tick had been hit, so clickAt
        // treats both the same way.
        if (record.groupType == velto::DimensionGroupType::Progressive) {
            selectedGroupId = record.groupId;
            pressHitKind = ProgressiveGroupHit::Tick;
            pressHitDimensionId = record.id;
        }
        beginDimensionDrag(record);
    }
}

// Notes the group hit for clickAt and starts a drag: the origin handle moves the group's origin,
// while any other part moves the dimension it belongs to, and with it the whole group.
void OcctViewerWidget::pressGroupHit(const ProgressiveGroupHit& hit, bool selectGroupOnBaseline)
{
    selectedGroupId = hit.groupId;
    pressHitDimensionId = hit.dimensionId;
    pressHitKind = hit.kind;
    if (hit.kind == ProgressiveGroupHit::Origin) {
        originGroupId = hit.groupId;
        selectProgressiveGroup(hit.groupId);
        dragState = DragState::MoveGroupOrigin;
        return;
    }
    // The surface roughness mode passes false and leaves the group selection alone while still
    // allowing the drag.
    if (hit.kind == ProgressiveGroupHit::Baseline && selectGroupOnBaseline)
        selectProgressiveGroup(hit.groupId);
    // If no dimension has this id there is no drag, but the noted hit still lets a click select
    // the group.
    if (const velto::DimensionRecord* record = dimensions()->findDimension(hit.dimensionId))
        beginDimensionDrag(velto::DimensionRecord(*record));
}

// A label the roughness presenter shows under the cursor, found by the
// context with whole-part picking off so that the part does not hide it.
const velto::SurfaceRoughnessRecord* OcctViewerWidget::detectedRoughness(const QPoint& position)
{
    if (!roughnessPresenter)
        return nullptr;
    // Must be undone before returning; a return added between the two calls would leave the part
    // without whole-part picking.
    activateSelectionMode(false);
    const QPoint device = toDevicePixels(position);
    context->MoveTo(device.x(), device.y(), view, Standard_False);
    const velto::SurfaceRoughnessRecord* found = nullptr;
    // The detected object is translated into an annotation id; an empty id means it is no
    // roughness label, and nothing is found.
    if (context->HasDetected()) {
        const QString id = roughnessPresenter->annotationIdForObject(context->DetectedInteractive());
        for (const velto::SurfaceRoughnessRecord& record : surfaceRoughnessRecords())
            if (!id.isEmpty() && record.id == id)
                found = &record;
    }
    activateSelectionMode(true);
    return found;
}

// Works on a copy: the stored label changes only in finishDrag, and a press that never moves is
// discarded with the copy.
void OcctViewerWidget::beginRoughnessDrag(const velto::SurfaceRoughnessRecord& record)
{
    draggedRoughnessId = record.id;
    draggedRoughness = record;
    draggedRoughness.placement.placementPinned = true;
    dragState = DragState::MoveRoughness;
}

// Keeps copies of the dimension and, for a progressive one, of all members of its group as they
// stood at the press. Each move is worked out from these, so small steps do not add up to an
// error.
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

// Follows the drag under way as long as its button is held; otherwise the move is a hover.
void OcctViewerWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (view.IsNull()) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint position = roundedPosition(event->position());
    const QPoint offset = position - pressPosition;
    // An offset of (2, 1) sums to 3 and is still a click, (2, 2) sums to 4 and is a drag. Once
    // set, moved stays set until the next press, so returning to the start does not turn a drag
    // back into a click.
    if (std::abs(offset.x()) + std::abs(offset.y()) > kClickSlack)
        moved = true;
    const Qt::MouseButtons held = event->buttons();

    if (dragState == DragState::Rotate && held.testFlag(Qt::RightButton)) {
        const QPoint device = toDevicePixels(position);
        view->Rotation(device.x(), device.y());
        view->Redraw();
        // A turned view no longer matches any named one.
        setViewLabel(QWidget::tr("Custom"));
        syncOverlay();
    } else if (dragState == DragState::Pan && held.testFlag(Qt::MiddleButton)) {
        // The view counts device pixels; the press's camera is the start.
        const QPoint from = toDevicePixels(pressPosition);
        const QPoint to = toDevicePixels(position);
        // The offset counts from the press, not from the last move: with the press at x = 100 and
        // the cursor at 130 the pan is 30 in all. The y offset is negated because widget
        // coordinates grow downward and the view's grow upward.
        view->Pan(to.x() - from.x(), -(to.y() - from.y()), 1.0, Standard_False);
        syncOverlay();
    } else if (dragState == DragState::MoveGroupOrigin && held.testFlag(Qt::LeftButton) && !originGroupId.isEmpty()) {
        // The marker shows the vertex that would become the new origin; the group changes only on
        // release.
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
        if (moved)
            moveDraggedRoughness(position);
    } else if (!context.IsNull()) {
        hoverAt(position, event->modifiers());
    }
    lastCursor = position;
}

// Updates the highlight, then does the one thing the state calls for. The order matters: a label
// or note being placed comes before a pending dimension, and snapping comes last.
void OcctViewerWidget::hoverAt(const QPoint& position, Qt::KeyboardModifiers modifiers)
{
    if (hoverOverlayValue(position)) {
        // The value the overlay draws over the model is what a click takes:
        // it is lit alone, not the face behind it.
        if (context->HasDetected()) {
            context->ClearDetected(Standard_False);
            view->RedrawImmediate();
        }
    } else {
        const QPoint device = toDevicePixels(position);
        context->MoveTo(device.x(), device.y(), view, Standard_True);
    }
    // With Ctrl held and a group selected, the vertex that a click would append is marked.
    if (measureMode == MeasureMode::None && modifiers.testFlag(Qt::ControlModifier) && !selectedGroupId.isEmpty()) {
        showSnapMarker(position);
        redrawView();
    } else if (!snapVertexId.isEmpty()) {
        // Reached when a marked vertex is left over, for instance after Ctrl has been let go; it
        // must not linger as a target for a later group command.
        removeSnapMarker();
        snapVertexId.clear();
    } else if (roughnessPlacing) {
        removeSnapMarker();
        updatePendingRoughnessPlacement(position);
    } else if (notePlacing) {
        removeSnapMarker();
        updatePendingNotePlacement(position);
    } else if (pickSequence.state() == velto::PickSequence::State::Complete) {
        // All references are picked, so the cursor now places the dimension and snap points would
        // only mislead.
        removeSnapMarker();
        updatePendingPlacement(position);
    } else if (measureMode != MeasureMode::None) {
        updateHoverSnapMarker(position);
    }
}

void OcctViewerWidget::refreshHoverHighlight()
{
    if (context.IsNull() || view.IsNull() || !dimensionPresenter)
        return;
    // The context draws its hover highlight as a copy placed where the
    // presentation stood when the copy was made, and makes no new one while
    // the cursor stays on the same object: a value moved since would keep a
    // second, highlighted copy at its old place. The highlight is made anew,
    // of whatever is under the cursor now.
    const bool stale
        = context->HasDetected() && !dimensionPresenter->dimensionIdForObject(context->DetectedInteractive()).isEmpty();
    // No highlight is made during a drag or for a pointer outside the view; a stale one is still
    // removed.
    const bool hovering = dragState == DragState::None && underMouse() && rect().contains(lastCursor);
    if (!stale && !hovering)
        return;
    if (stale)
        context->ClearDetected(Standard_False);
    if (hovering) {
        const QPoint device = toDevicePixels(lastCursor);
        context->MoveTo(device.x(), device.y(), view, Standard_False);
    }
    view->RedrawImmediate();
}

// Previews the dragged dimension at the cursor and carries a progressive group along by the same
// offset. Nothing is stored here.
void OcctViewerWidget::moveDraggedDimension(const QPoint& position)
{
    velto::DimensionPlacement& placement = draggedDimension.placement;
    gp_Pln plane;
    // A dimension without a plane of its own moves in the plane through its text that faces the
    // viewer.
    if (placement.hasPlane)
        plane = placement.plane;
    else
        plane = gp_Pln(placement.hasTextPosition ? placement.textPosition : gp_Pnt(0, 0, 0), viewDirection());
    const gp_Pnt picked = pickPointOnPlane(position, plane);
    gp_Pnt reference = placement.hasTextPosition ? placement.textPosition : picked;
    const auto self = std::find_if(draggedGroup.begin(), draggedGroup.end(),
        [this](const velto::DimensionRecord& member) { return member.id == draggedDimensionId; });
    // For a group the offset counts from the text position at the press. draggedDimension cannot
    // supply it, because its position is overwritten on each move and would give only the last
    // step.
    if (self != draggedGroup.end() && self->placement.hasTextPosition)
        reference = self->placement.textPosition;
    // With the grabbed text at (10, 0, 0) and the cursor at (12, 5, 0) the offset is (2, 5, 0),
    // and a member at (30, 0, 0) is shown at (32, 5, 0). storeDraggedDimension applies the same
    // offset on release.
    dragDelta = gp_Vec(reference, picked);
    placement.textPosition = picked;
    placement.hasTextPosition = true;

    if (draggedGroup.empty()) {
        showDraggedRecord(draggedDimension);
    } else {
        for (const velto::DimensionRecord& member : draggedGroup) {
            velto::DimensionRecord shown = member;
            // The offset is applied to the member as copied at the press; a member without a text
            // position has nothing to shift and is shown at the cursor.
            shown.placement.textPosition
                = member.placement.hasTextPosition ? member.placement.textPosition.Translated(dragDelta) : picked;
            shown.placement.hasTextPosition = true;
            showDraggedRecord(shown);
        }
    }
    redrawView();
}

// Moves only the presenter's label, using the working copy; the stored record follows in
// finishDrag.
void OcctViewerWidget::moveDraggedRoughness(const QPoint& position)
{
    placeRoughnessAtCursor(draggedRoughness, position);
    if (roughnessPresenter) {
        QString ignored;
        roughnessPresenter->update(draggedRoughness, velto::SurfaceRoughnessSettings().raPrecision(), ignored);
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

// Decides between click and drag. A left release within the slack is a click even if the press had
// armed a left-button drag; any other release ends a drag only if it is that drag's own button.
void OcctViewerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint position = roundedPosition(event->position());
    // A left release while the right or middle button is turning or panning the view is not a
    // click, so the camera drag goes on.
    if (event->button() == Qt::LeftButton && !moved && !context.IsNull()
        && (dragState == DragState::None || buttonOf(dragState) == Qt::LeftButton)) {
        clickAt(position, event->globalPosition().toPoint(), event->modifiers());
        return;
    }
    if (dragState != DragState::None && event->button() == buttonOf(dragState))
        finishDrag();
}

// Gives an unmoved left click to the first taker: group editing, a pressed annotation, an
// annotation or dimension being placed, and only then a pick of the geometry. The last branches
// detect afresh, because selection acts on what the context has detected.
void OcctViewerWidget::clickAt(const QPoint& position, const QPoint& global, Qt::KeyboardModifiers modifiers)
{
    lastCursor = position;
    if (measureMode == MeasureMode::None) {
        if (modifiers.testFlag(Qt::ControlModifier) && !selectedGroupId.isEmpty()) {
            // The vertex is looked up again at the release position, so the append uses what lies
            // under the click. The group is selected anew only if the command succeeded.
            showSnapMarker(position);
            if (!snapVertexId.isEmpty() && runGroupCommand(QStringLiteral("append"), selectedGroupId, snapVertexId))
                selectProgressiveGroup(selectedGroupId);
            removeSnapMarker();
            snapVertexId.clear();
            dragState = DragState::None;
            redrawView();
            return;
        }
        if (pressHitKind == 0 && dragState == DragState::MoveDimension && !draggedDimensionId.isEmpty()) {
            // The id is copied because clearPressAndDrag empties the member. The drag is cleared
            // first, so no drag is pending while the menu is open.
            const QString id = draggedDimensionId;
            clearPressAndDrag();
            openOrSelectDimension(id, global, true);
            return;
        }
        if (pressHitKind != 0) {
            // A click on a tick opens the dimension behind it. A click on the baseline or origin,
            // or on a tick without an id, selects the group as a whole.
            const QString id = pressHitKind == ProgressiveGroupHit::Tick ? pressHitDimensionId : QString();
            if (id.isEmpty() && !selectedGroupId.isEmpty())
                selectProgressiveGroup(selectedGroupId);
            clearPressAndDrag();
            if (!id.isEmpty())
                openOrSelectDimension(id, global, true);
            else
                redrawView();
            return;
        }
    }
    if (dragState == DragState::MoveRoughness && !draggedRoughnessId.isEmpty()
        && (measureMode == MeasureMode::None || measureMode == MeasureMode::SurfaceRoughness)) {
        const QString id = draggedRoughnessId;
        clearPressAndDrag();
        // The clicked label becomes the only selection, so dimensions are deselected in the
        // presentations and the overlay alike, and listeners hear of both changes.
        setSelectedDimensions({});
        if (overlayRenderer)
            overlayRenderer->setSelectedDimensions({}, true);
        setSelectedRoughness({ id }, true);
        if (dimensionSelectionCallback)
            dimensionSelectionCallback({});
        if (roughnessSelectionCallback)
            roughnessSelectionCallback({ id });
        redrawView();
        return;
    }
    // A press that began a drag in a measure mode and ended as a click
    // leaves nothing behind.
    if (dragState != DragState::None)
        clearPressAndDrag();

    // The placement is taken once more at the release point, so the label lands where the click
    // was made and not at the last mouse move.
    if (measureMode == MeasureMode::SurfaceRoughness && roughnessPlacing) {
        updatePendingRoughnessPlacement(position);
        handleRoughnessClick();
        redrawView();
        return;
    }
    if (measureMode == MeasureMode::LeaderNote && notePlacing) {
        updatePendingNotePlacement(position);
        handleNoteClick();
        redrawView();
        return;
    }
    if (measureMode == MeasureMode::AssemblyPlacement) {
        const QPoint device = toDevicePixels(position);
        context->MoveTo(device.x(), device.y(), view, Standard_False);
        // The replace scheme drops earlier selections, so the handler finds just the part that was
        // clicked.
        context->SelectDetected(AIS_SelectionScheme_Replace);
        handlePlacementClick();
        redrawView();
        return;
    }
    // All picks are made, so this click places the dimension instead of picking another shape.
    if (measureMode != MeasureMode::None && pickSequence.state() == velto::PickSequence::State::Complete) {
        updatePendingPlacement(position);
        commitPendingMeasurement();
        redrawView();
        return;
    }

    const QPoint device = toDevicePixels(position);
    context->MoveTo(device.x(), device.y(), view, Standard_False);
    // The candidates of the last hover are kept (Tab may have chosen one)
    // only while they belong to what the click hits.
    if (!snapsBelongToDetected())
        updateHoverSnapMarker(position);
    context->SelectDetected(AIS_SelectionScheme_Replace);
    if (measureMode == MeasureMode::None) {
        redrawView();
        selectIdsAtClick(position);
        return;
    }
    context->InitSelected();
    if (!context->MoreSelected()) {
        // The click selected nothing in the context but lies on a dimension: it is selected and
        // does not count as a pick.
        if (const velto::DimensionRecord* record = hitTestDimension(position)) {
            selectDimensionAlone(record->id);
            return;
        }
    }
    handleMeasureClick();
    redrawView();
}

// Tells whether the stored snap points lie on the shape now detected; the first candidate stands
// for the whole list.
bool OcctViewerWidget::snapsBelongToDetected() const
{
    if (snapCandidates.empty())
        return false;
    const Handle(StdSelect_BRepOwner) owner = Handle(StdSelect_BRepOwner)::DownCast(context->DetectedOwner());
    if (owner.IsNull() || !owner->HasShape())
        return false;
    // IsSame also compares locations, so the owner's placement has to be applied first, just as
    // handleMeasureClick does; otherwise a part placed in an assembly would never match.
    const TopoDS_Shape shape = owner->HasLocation() ? owner->Shape().Moved(owner->Location()) : owner->Shape();
    return snapCandidates.front().shape.IsSame(shape);
}

// Translates the context's selection into annotation ids and reports them. A click on nothing, or
// on the part alone, reports empty lists, which clears the selection everywhere.
void OcctViewerWidget::selectIdsAtClick(const QPoint& position)
{
    std::vector<QString> dimensionIds;
    std::vector<QString> roughnessIds;
    // An object that is no annotation yields an empty id and is skipped, and an id selected more
    // than once is listed once.
    const auto addOnce = [](std::vector<QString>& ids, const QString& id) {
        if (!id.isEmpty() && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    for (context->InitSelected(); context->MoreSelected(); context->NextSelected()) {
        const Handle(AIS_InteractiveObject) object = context->SelectedInteractive();
        if (dimensionPresenter)
            addOnce(dimensionIds, dimensionPresenter->dimensionIdForObject(object));
        if (roughnessPresenter)
            addOnce(roughnessIds, roughnessPresenter->annotationIdForObject(object));
    }
    // What the overlay draws has no presentation the context could select.
    if (overlayRenderer && dimensionIds.empty())
        if (const velto::DimensionRecord* record = hitTestDimension(position))
            dimensionIds.push_back(record->id);
    setSelectedDimensions(dimensionIds);
    if (overlayRenderer)
        overlayRenderer->setSelectedDimensions(dimensionIds, true);
    if (roughnessSelectionCallback)
        roughnessSelectionCallback(roughnessIds);
    if (dimensionSelectionCallback)
        dimensionSelectionCallback(dimensionIds);
}

// Opens the menu for a stored dimension. An id that the dimension store does not know has nothing
// to edit, so it is only selected.
void OcctViewerWidget::openOrSelectDimension(const QString& id, const QPoint& global, bool byLeftClick)
{
    if (!dimensions()->findDimension(id)) {
        selectDimensionAlone(id);
        return;
    }
    showObjectContextMenu(PickedObject { 1, id }, global, byLeftClick);
}

// Selects one dimension in the presentations and the overlay. The empty roughness list tells
// listeners that no label is selected beside it.
void OcctViewerWidget::selectDimensionAlone(const QString& id)
{
    setSelectedDimensions({ id });
    if (overlayRenderer)
        overlayRenderer->setSelectedDimensions({ id }, true);
    if (roughnessSelectionCallback)
        roughnessSelectionCallback({});
    if (dimensionSelectionCallback)
        dimensionSelectionCallback({ id });
    redrawView();
}

// Forgets the press and every kind of drag in one place. selectedGroupId is left out on purpose of
// use: a later Ctrl click still needs it to append to the group.
void OcctViewerWidget::clearPressAndDrag()
{
    draggedDimensionId.clear();
    draggedDimension = velto::DimensionRecord();
    draggedGroup.clear();
    dragDelta = gp_Vec(0, 0, 0);
    draggedRoughnessId.clear();
    draggedRoughness = velto::SurfaceRoughnessRecord();
    originGroupId.clear();
    pressHitKind = 0;
    pressHitDimensionId.clear();
    dragState = DragState::None;
}

// Runs a group edit as a console command and returns whether it succeeded. The reply goes to the
// status line in either case.
bool OcctViewerWidget::runGroupCommand(const QString& verb, const QString& groupId, const QString& vertexId)
{
    QString reply;
    bool ok = false;
    // The command is one line split at blanks, so an id holding a blank would be read as two
    // arguments and shift the rest.
    if (!CommandInterpreter::isOneWord(groupId) || !CommandInterpreter::isOneWord(vertexId)) {
        reply = QWidget::tr("The progressive group %1 cannot be edited: its id holds blanks").arg(groupId);
    } else {
        reply = runCommand(QStringLiteral("dimension group %1 %2 %3").arg(verb, groupId, vertexId));
        // The failure flag belongs to the last command run, so it is read before anything else can
        // run one.
        ok = !lastCommandFailed();
    }
    if (!reply.isEmpty() && statusCallback)
        statusCallback(reply);
    return ok;
}

// Stores the result of a drag that really moved and drops the state of any other. Besides the
// release, mousePressEvent calls it for a drag whose release never arrived.
void OcctViewerWidget::finishDrag()
{
    const DragState finished = dragState;
    if (finished == DragState::Rotate && moved) {
        // The labels follow the turned view once it stops, and so does the
        // highlight of what the pointer rests on, if it is still here.
        rescaleToPixels();
        // The mouse may have gone on since the last event, so its position is asked for anew;
        // outside the widget nothing is highlighted.
        redrawView();
        const QPoint cursor = mapFromGlobal(QCursor::pos());
        rehover(rect().contains(cursor) ? std::optional<QPoint>(cursor) : std::nullopt);
    } else if (finished == DragState::MoveDimension && moved && !draggedDimensionId.isEmpty()) {
        storeDraggedDimension();
    } else if (finished == DragState::MoveGroupOrigin && moved && !originGroupId.isEmpty() && !snapVertexId.isEmpty()) {
        const QString group = originGroupId;
        // A new origin needs a vertex under the cursor; released anywhere else, the group stays as
        // it is.
        if (runGroupCommand(QStringLiteral("set-origin"), group, snapVertexId))
            selectProgressiveGroup(group);
    } else if (finished == DragState::MoveRoughness && moved && !draggedRoughnessId.isEmpty()) {
        velto::SurfaceRoughnessRecord record = draggedRoughness;
        record.placement.placementPinned = true;
        // The session places, stores, refreshes and notifies; a refused
        // store leaves the labels as stored.
        if (!updateSurfaceRoughness(record))
            refreshSurfaceRoughness(nullptr);
    }
    // Cleared only now, because the branches above still read the dragged copies and the marked
    // vertex.
    clearPressAndDrag();
    removeSnapMarker();
    snapVertexId.clear();
}

// Writes the previewed positions back and marks them as pinned. A single dimension goes through
// updateDimension; a group is handed over together with all other records in one call.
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
            // Records outside the dragged group pass through unchanged, so the full list can
            // replace the stored one.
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
        // Unlike updateDimension, this way of storing leaves the refresh and the notification to
        // be done here.
        if (stored) {
            refreshDimensionPresentations(nullptr);
            notifyDimensionsChanged();
        }
    }
    // A refused store must not leave the moved preview standing.
    if (!stored)
        refreshDimensionPresentations(nullptr);
}

// Edits the value of the dimension under the cursor when no measure mode is active.
void OcctViewerWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press arrives as this event and not as a press, so a drag left from before is
    // dropped here.
    dragState = DragState::None;
    draggedDimensionId.clear();
    // An equal, nonzero timestamp marks this very double click as already handled, so it is
    // accepted and goes no further.
    if (event->button() == Qt::LeftButton && doubleClickTakenTime != 0 && event->timestamp() == doubleClickTakenTime) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && measureMode == MeasureMode::None && !context.IsNull() && !view.IsNull()
        && dimensionEditor) {
        const QPoint position = roundedPosition(event->position());
        // Found as a click finds it, so that what the overlay draws (most
        // records) can be edited too; a presentation the context detects
        // is the fallback.
        QString id;
        if (const velto::DimensionRecord* record = hitTestDimension(position))
            id = record->id;
        // The context's detection is refreshed at this point first, since what it last detected
        // may belong to another position.
        if (id.isEmpty() && dimensionPresenter) {
            const QPoint device = toDevicePixels(position);
            context->MoveTo(device.x(), device.y(), view, Standard_False);
            if (context->HasDetected())
                id = dimensionPresenter->dimensionIdForObject(context->DetectedInteractive());
        }
        if (!id.isEmpty())
            editDimensionValue(id);
        event->accept();
        return;
    }
    // QWidget's default passes a double click on to mousePressEvent, so in a measure mode two
    // quick clicks still count as two presses.
    QWidget::mouseDoubleClickEvent(event);
}
