// The widget's roughness annotations: the session keeps and edits them, the
// widget shows them as symbols and coloured faces.
#include "viewer/OcctViewerWidget.h"

#include "core/KernelGuard.h"
#include "core/roughness/SurfaceRoughnessSettings.h"
#include "presentation/SurfaceRoughnessPresenter.h"
#include "viewer/FaceNearestPoints.h"

bool OcctViewerWidget::setSurfaceRoughnessRecords(std::vector<velto::SurfaceRoughnessRecord>&& records, QString* error)
{
    return m_session->setSurfaceRoughnessRecords(std::move(records), error);
}

bool OcctViewerWidget::refreshSurfaceRoughness(QString* error)
{
    return m_session->refreshSurfaceRoughness(error);
}

bool OcctViewerWidget::presentRoughness(QString* error)
{
    // While a model is put together its labels wait for the last step: the
    // drawing scale and the pixel size are known only then, and each would
    // otherwise rebuild every label once more.
    if (displayPending) {
        roughnessDeferred = true;
        if (error)
            error->clear();
        return true;
    }
    return showRoughness(error);
}

bool OcctViewerWidget::showRoughness(QString* error)
{
    roughnessDeferred = false;
    if (!roughnessPresenter)
        return true;
    roughnessPresenter->removeAll();
    const int raDecimals = velto::SurfaceRoughnessSettings().raPrecision();
    roughnessPresenter->holdLabelSettings(true);
    placementFaces = std::make_unique<velto::FaceNearestPoints>();
    // As with dimensions, one annotation that cannot be shown must not hide
    // the ones after it.
    QString first;
    for (const velto::SurfaceRoughnessRecord& record : surfaceRoughnessRecords()) {
        if (record.state != velto::DimensionState::Valid)
            continue;
        // Shown where it stands for the camera and drawing views of now; the
        // stored record keeps what was saved.
        velto::SurfaceRoughnessRecord shown = record;
        computeAnnotationPlacement(shown);
        QString message;
        bool displayed = false;
        if (!velto::runGuarded([&] { displayed = roughnessPresenter->display(shown, raDecimals, message); }, message))
            displayed = false;
        if (!displayed && first.isEmpty())
            first = message.isEmpty() ? QWidget::tr("Surface roughness %1 could not be shown").arg(record.id) : message;
    }
    roughnessPresenter->holdLabelSettings(false);
    placementFaces.reset();
    if (faceColoring)
        faceColoring->colorFaces(surfaceRoughnessRecords(), model(), [this](const QString& partId) {
            if (labelObjects.count(partId) != 0)
                return isLabelDisplayed(partId);
            return hiddenBeforeShown.count(partId) == 0;
        });
    if (!hiddenParts.empty())
        withholdRoughnessOfHiddenParts();
    redrawView();
    if (error)
        *error = first;
    return first.isEmpty();
}

void OcctViewerWidget::clearSurfaceRoughness()
{
    if (roughnessPresenter)
        roughnessPresenter->clearPreview();
    m_session->clearSurfaceRoughness();
}

bool OcctViewerWidget::removeSurfaceRoughness(const std::vector<QString>& ids)
{
    return m_session->removeSurfaceRoughness(ids);
}

bool OcctViewerWidget::setSurfaceRoughnessVisible(const QString& id, bool visible)
{
    return m_session->setSurfaceRoughnessVisible(id, visible);
}

bool OcctViewerWidget::undoSurfaceRoughnessEdit()
{
    return m_session->undoSurfaceRoughnessEdit();
}

bool OcctViewerWidget::redoSurfaceRoughnessEdit()
{
    return m_session->redoSurfaceRoughnessEdit();
}

bool OcctViewerWidget::updateSurfaceRoughness(const velto::SurfaceRoughnessRecord& record)
{
    return m_session->updateSurfaceRoughness(record);
}

bool OcctViewerWidget::resetSurfaceRoughnessPlacement(const QString& id)
{
    return m_session->resetSurfaceRoughnessPlacement(id);
}
