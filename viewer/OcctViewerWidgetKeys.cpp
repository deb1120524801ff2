// Keys of the 3D view: Escape steps back through the picks of a measure
// mode and then leaves it, Delete removes the selected annotations, Tab
// cycles the snap candidate. Everything else goes to the window.
#include "viewer/OcctViewerWidget.h"

#include "core/DimensionService.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/QtOverlayRenderer.h"
#include "presentation/SurfaceRoughnessPresenter.h"

#include <QKeyEvent>

#include <AIS_Point.hxx>
#include <Geom_CartesianPoint.hxx>

#include <algorithm>

namespace {

// Keeps the ids in order of first appearance. An empty id, taken as no annotation for an object,
// is dropped, and so is a repeat, since the context and the overlay's selection can name the same
// dimension.
void addOnce(std::vector<QString>& ids, const QString& id)
{
    if (!id.isEmpty() && std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

// What nothing pending looks like: a default point distance.
velto::DimensionRecord defaultMeasurementRecord()
{
    velto::DimensionRecord record;
    record.type = velto::DimensionKind::PointDistance;
    return record;
}

} // namespace

// Accepting the shortcut override makes Qt deliver the key as an ordinary key press instead of
// firing a window shortcut. The press then reaches keyPressEvent, so handlesKey must claim just
// the keys that will be handled there.
bool OcctViewerWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // A window shortcut on Escape or Delete must not take the key away
        // from a measurement or a selection in the view.
        if (handlesKey(static_cast<QKeyEvent*>(event)->key())) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        // Focus navigation would take Tab before keyPressEvent sees it.
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab is taken only while there are snap candidates to cycle. Otherwise it falls through
        // to the base class and moves the focus as usual.
        if (key->key() == Qt::Key_Tab && handlesKey(Qt::Key_Tab)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void OcctViewerWidget::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is consumed for the whole placement mode, even before a part is picked, so it does
        // not travel on to the window. The commit needs an active part.
        handled = measureMode == MeasureMode::AssemblyPlacement;
        if (handled && !activePartEntry.isEmpty())
            commitAssemblyPlacement();
        break;
    case Qt::Key_Escape:
        handled = cancelStep();
        break;
    case Qt::Key_Delete:
        handled = deleteSelectedAnnotations();
        break;
    case Qt::Key_Tab:
        handled = cycleSnapCandidate();
        break;
    default:
        break;
    }
    // A step that had nothing to do returns false, and the base class then lets the key pass on to
    // the parent.
    if (handled)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// Answers what keyPressEvent would handle, without changing anything. Its conditions mirror those
// of cancelStep, deleteSelectedAnnotations and cycleSnapCandidate; a change to one side needs the
// same change on the other, or a shortcut is blocked for a key that does nothing.
bool OcctViewerWidget::handlesKey(int key) const
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return measureMode == MeasureMode::AssemblyPlacement;
    case Qt::Key_Escape:
        return measureMode != MeasureMode::None;
    case Qt::Key_Delete: {
        std::vector<QString> dimensionIds;
        std::vector<QString> roughnessIds;
        collectSelectedAnnotations(dimensionIds, roughnessIds);
        return !dimensionIds.empty() || !roughnessIds.empty();
    }
    case Qt::Key_Tab:
        return measureMode != MeasureMode::None && !snapCandidates.empty() && !context.IsNull();
    default:
        return false;
    }
}

void OcctViewerWidget::collectSelectedAnnotations(
    std::vector<QString>& dimensionIds, std::vector<QString>& roughnessIds) const
{
    // In a measure mode the selected objects belong to the measurement, so neither list gets
    // anything and Delete is passed on.
    if (measureMode != MeasureMode::None || context.IsNull() || !dimensionPresenter)
        return;
    // The context holds the position of this walk itself, so the selection must not change inside
    // the loop.
    for (context->InitSelected(); context->MoreSelected(); context->NextSelected()) {
        const Handle(AIS_InteractiveObject) object = context->SelectedInteractive();
        addOnce(dimensionIds, dimensionPresenter->dimensionIdForObject(object));
        if (roughnessPresenter)
            addOnce(roughnessIds, roughnessPresenter->annotationIdForObject(object));
    }
    // What the overlay draws has no presentation in the context.
    if (overlayRenderer)
        for (const QString& id : selectedDimensionIds)
            addOnce(dimensionIds, id);
}

bool OcctViewerWidget::deleteSelectedAnnotations()
{
    std::vector<QString> dimensionIds;
    std::vector<QString> roughnessIds;
    collectSelectedAnnotations(dimensionIds, roughnessIds);
    if (dimensionIds.empty() && roughnessIds.empty())
        return false;
    // The ids are already copied out, so the selection can be dropped before the records go. The
    // context is not null here, because without one the lists would have been empty.
    context->ClearSelected(Standard_False);
    selectedDimensionIds.clear();
    if (overlayRenderer)
        overlayRenderer->setSelectedDimensions({}, true);

    // Only what is really removed is reported: a stale selection may name
    // records that are already gone.
    QStringList removableDimensions;
    for (const QString& id : dimensionIds)
        if (dimensions()->findDimension(id))
            removableDimensions.append(id);
    // The count stays 0 when the deletion reports failure, and then no message claims it.
    int removedDimensions = 0;
    if (!removableDimensions.isEmpty() && deleteDimensions(removableDimensions))
        removedDimensions = static_cast<int>(removableDimensions.size());

    std::vector<QString> removableRoughness;
    for (const QString& id : roughnessIds)
        if (std::any_of(surfaceRoughnessRecords().begin(), surfaceRoughnessRecords().end(),
                [&id](const velto::SurfaceRoughnessRecord& record) { return record.id == id; }))
            removableRoughness.push_back(id);
    int removedRoughness = 0;
    if (!removableRoughness.empty() && removeSurfaceRoughness(removableRoughness))
        removedRoughness = static_cast<int>(removableRoughness.size());

    // The group stays selected while at least one of its members is left: deleting one of three
    // keeps it, deleting the last clears it.
    if (!selectedGroupId.isEmpty()
        && std::none_of(dimensionRecords().begin(), dimensionRecords().end(), [this](const velto::DimensionRecord& r) {
               return r.groupType == velto::DimensionGroupType::Progressive && r.groupId == selectedGroupId;
           }))
        selectedGroupId.clear();
    redrawView();

    if (!statusCallback)
        return true;
    // One message is shown, and dimensions come first: two dimensions and one roughness label
    // removed together read as two dimensions deleted.
    if (removedDimensions == 1)
        statusCallback(QWidget::tr("Dimension deleted"));
    else if (removedDimensions > 1)
        statusCallback(QWidget::tr("%1 dimensions deleted").arg(removedDimensions));
    else if (removedRoughness == 1)
        statusCallback(QWidget::tr("Surface roughness annotation deleted"));
    else if (removedRoughness > 1)
        statusCallback(QWidget::tr("%1 surface roughness annotations deleted").arg(removedRoughness));
    // The key counts as handled once something was selected, even if all of it turned out to be
    // gone already.
    return true;
}

bool OcctViewerWidget::cycleSnapCandidate()
{
    if (measureMode == MeasureMode::None || snapCandidates.empty() || context.IsNull())
        return false;
    // Wraps at the end: with three candidates, index 2 goes back to 0. The check above keeps the
    // size from being zero, which would make the remainder undefined.
    snapIndex = (snapIndex + 1) % static_cast<int>(snapCandidates.size());
    const velto::SnapCandidate& candidate = snapCandidates[static_cast<std::size_t>(snapIndex)];
    removeSnapMarker();
    displaySnapMarker(candidate.point, 5.0);
    context->UpdateCurrentViewer();
    if (statusCallback)
        statusCallback(QWidget::tr("Snap: %1").arg(velto::snapKindName(candidate.kind)));
    return true;
}

void OcctViewerWidget::leaveMeasureMode()
{
    // The mode is changed before the callback runs, so a listener that asks the widget sees the
    // new state. The empty status text afterwards clears the last prompt.
    setMeasureMode(MeasureMode::None);
    if (measureModeChangedCallback)
        measureModeChangedCallback(MeasureMode::None);
    if (statusCallback)
        statusCallback(QString());
}

// One Escape undoes one stage. A case that returns has dropped a pending pick and stays in its
// mode; a case that breaks had nothing pending and goes on to leave the mode below. Outside a
// measure mode it returns false, so Escape reaches the window.
bool OcctViewerWidget::cancelStep()
{
    const auto say = [this](const QString& text) {
        if (statusCallback)
            statusCallback(text);
    };
    switch (measureMode) {
    case MeasureMode::None:
        return false;
    case MeasureMode::AssemblyPlacement:
        if (activePartEntry.isEmpty())
            break;
        if (dimensionPresenter)
            dimensionPresenter->clearPreview();
        // With both parts forgotten the mode is back at its start, so the next Escape finds no
        // active part and leaves the mode.
        activePartEntry.clear();
        referencePartEntry.clear();
        updatePlacementTransparency();
        redrawView();
        say(QWidget::tr("Skipped — pick a part to place."));
        return true;
    case MeasureMode::SurfaceRoughness:
        if (!roughnessPlacing)
            break;
        if (roughnessPresenter)
            roughnessPresenter->clearPreview();
        pendingRoughness = velto::SurfaceRoughnessRecord();
        roughnessPlacing = false;
        context->ClearSelected(Standard_True);
        say(QWidget::tr("Placement canceled - pick a face"));
        return true;
    case MeasureMode::LeaderNote:
        if (!notePlacing)
            break;
        if (dimensionPresenter)
            dimensionPresenter->clearPreview();
        pendingNote = defaultMeasurementRecord();
        notePlacing = false;
        context->ClearSelected(Standard_True);
        redrawView();
        say(QWidget::tr("Note canceled - pick a point"));
        return true;
    default:
        return cancelMeasureStep();
    }
    leaveMeasureMode();
    return true;
}

// Escape in the measure modes: one stage back per press.
bool OcctViewerWidget::cancelMeasureStep()
{
    // The state is read on both sides of the step because stepBack changes the sequence in place,
    // and what has to be cleaned up depends on where it came from as well as where it landed.
    const velto::PickSequence::State before = pickSequence.state();
    pickSequence.stepBack();
    const velto::PickSequence::State now = pickSequence.state();
    if (dimensionPresenter)
        dimensionPresenter->clearPreview();
    pendingMeasurement = defaultMeasurementRecord();
    removeSnapMarker();
    snapCandidates.clear();
    snapIndex = 0;
    const auto dropFirst = [this] {
        // stepBack has already set the sequence where it belongs.
        const velto::PickSequence sequence = pickSequence;
        dropFirstPick();
        pickSequence = sequence;
        if (!context.IsNull())
            context->ClearSelected(Standard_True);
    };
    // From Complete to NextPick the first pick stays valid and only the second is asked for again.
    // From Complete to FirstPick there is no earlier pick to return to, so the first one is
    // dropped as well.
    if (before == velto::PickSequence::State::Complete) {
        if (now == velto::PickSequence::State::FirstPick)
            dropFirst();
        else if (now == velto::PickSequence::State::NextPick && statusCallback)
            statusCallback(QWidget::tr("Placement canceled - pick the second reference"));
    } else if (before == velto::PickSequence::State::NextPick) {
        // A step back from waiting for the second reference drops the first one, along with its
        // highlight in the context, but keeps the mode active.
        dropFirst();
        if (statusCallback)
            statusCallback(QWidget::tr("Measurement canceled - pick the first element"));
    } else if (now == velto::PickSequence::State::Idle) {
        // Reached when no pick was held: the sequence has fallen back to Idle, so this press ends
        // the mode itself.
        leaveMeasureMode();
    }
    return true;
}
