// The widget's roughness records: installing a project's list, the edits
// the main window makes, and the display rebuilt after each of them.
#include "viewer/OcctViewerWidget.h"

#include "core/roughness/SurfaceRoughnessSettings.h"
#include "core/roughness/SurfaceRoughnessStore.h"
#include "presentation/SurfaceRoughnessPresenter.h"

#include <cmath>

bool OcctViewerWidget::setSurfaceRoughnessRecords(std::vector<velto::SurfaceRoughnessRecord>&& records, QString* error)
{
    if (!roughnessStore) {
        if (error)
            *error = QWidget::tr("Surface roughness service is not initialized");
        return false;
    }
    // A project's annotations are what was saved, not an edit: undo right
    // after opening must not take them away again.
    if (!roughnessStore->load(std::move(records))) {
        if (error)
            *error = QWidget::tr("Surface roughness records are invalid");
        return false;
    }
    const bool shown = refreshSurfaceRoughness(error);
    notifyRoughnessChanged();
    return shown;
}

bool OcctViewerWidget::refreshSurfaceRoughness(QString* error)
{
    if (!roughnessPresenter || !roughnessStore)
        return false;
    roughnessPresenter->removeAll();
    const int raDecimals = velto::SurfaceRoughnessSettings().raPrecision();
    // As with dimensions, one annotation that cannot be shown must not hide
    // the ones after it.
    QString first;
    for (const velto::SurfaceRoughnessRecord& record : roughnessStore->records()) {
        if (record.state != velto::DimensionState::Valid)
            continue;
        QString message;
        if (!roughnessPresenter->display(record, raDecimals, message) && first.isEmpty())
            first = message.isEmpty() ? QWidget::tr("Surface roughness %1 could not be shown").arg(record.id) : message;
    }
    if (faceColoring)
        faceColoring->colorFaces(roughnessStore->records(), modelIndex);
    redraw();
    if (error)
        *error = first;
    return first.isEmpty();
}

void OcctViewerWidget::notifyRoughnessChanged()
{
    if (roughnessChangedCallback)
        roughnessChangedCallback();
}

bool OcctViewerWidget::roughnessEdit(const std::function<bool(velto::SurfaceRoughnessStore&)>& operation)
{
    if (!roughnessStore || !operation(*roughnessStore))
        return false;
    refreshSurfaceRoughness(nullptr);
    notifyRoughnessChanged();
    return true;
}

void OcctViewerWidget::clearSurfaceRoughness()
{
    if (!roughnessStore)
        return;
    const bool hadRecords = !roughnessStore->records().empty();
    roughnessStore->clear();
    if (roughnessPresenter)
        roughnessPresenter->clearPreview();
    refreshSurfaceRoughness(nullptr);
    if (hadRecords)
        notifyRoughnessChanged();
}

bool OcctViewerWidget::removeSurfaceRoughness(const std::vector<QString>& ids)
{
    return roughnessEdit([&](velto::SurfaceRoughnessStore& store) { return store.remove(ids); });
}

bool OcctViewerWidget::setSurfaceRoughnessVisible(const QString& id, bool visible)
{
    return roughnessEdit([&](velto::SurfaceRoughnessStore& store) { return store.setVisible(id, visible); });
}

bool OcctViewerWidget::undoSurfaceRoughnessEdit()
{
    return roughnessEdit([](velto::SurfaceRoughnessStore& store) { return store.undo(); });
}

bool OcctViewerWidget::redoSurfaceRoughnessEdit()
{
    return roughnessEdit([](velto::SurfaceRoughnessStore& store) { return store.redo(); });
}

bool OcctViewerWidget::updateSurfaceRoughness(const velto::SurfaceRoughnessRecord& record)
{
    if (!roughnessStore || !roughnessStore->update(record))
        return false;
    if (record.notation == velto::SurfaceRoughnessNotation::Ra && record.raValue)
        velto::SurfaceRoughnessSettings().addRecentRaValue(*record.raValue);
    refreshSurfaceRoughness(nullptr);
    notifyRoughnessChanged();
    return true;
}

gp_Ax3 OcctViewerWidget::viewPlaneAt(const velto::SurfaceRoughnessRecord& record) const
{
    if (record.placement.hasPlane)
        return record.placement.plane.Position();
    gp_Dir normal = gp::DZ();
    if (!view.IsNull()) {
        double x = 0, y = 0, z = 1;
        view->Proj(x, y, z);
        if (std::sqrt(x * x + y * y + z * z) > 1e-12)
            normal = gp_Dir(x, y, z);
    }
    return gp_Pln(record.anchorPoint, normal).Position();
}

bool OcctViewerWidget::resetSurfaceRoughnessPlacement(const QString& id)
{
    if (!roughnessStore)
        return false;
    const std::optional<velto::SurfaceRoughnessRecord> found = roughnessStore->find(id);
    if (!found)
        return false;
    velto::SurfaceRoughnessRecord copy = *found;
    copy.attachment = velto::SurfaceRoughnessAttachment();
    copy.placement.plane = gp_Pln(viewPlaneAt(copy));
    copy.placement.hasPlane = true;
    copy.placement.textPosition = copy.anchorPoint;
    copy.placement.hasTextPosition = true;
    copy.placement.placementPinned = false;
    return updateSurfaceRoughness(copy);
}

const std::vector<velto::SurfaceRoughnessRecord>& OcctViewerWidget::surfaceRoughnessRecords() const
{
    static const std::vector<velto::SurfaceRoughnessRecord> empty;
    return roughnessStore ? roughnessStore->records() : empty;
}
