// Annotations that go with their parts: a part the user hides takes along
// the dimensions, notes and roughness labels that stand on it alone, in the
// presentations and the overlay alike, and brings them back when shown.
#include "viewer/OcctViewerWidget.h"

#include "presentation/SurfaceRoughnessPresenter.h"
#include "viewer/HiddenPartAnnotations.h"

#include <QHash>

bool OcctViewerWidget::hiddenWithParts(const velto::DimensionRecord& record) const
{
    if (hiddenParts.empty())
        return false;
    return velto::liesOnHiddenParts(record.references, [this](const QString& part) { return isPartHidden(part); });
}

bool OcctViewerWidget::hiddenWithParts(const velto::SurfaceRoughnessRecord& record) const
{
    if (hiddenParts.empty() || record.faceReference.id.isEmpty())
        return false;
    return velto::referenceOnHiddenPart(
        record.faceReference.id, [this](const QString& part) { return isPartHidden(part); });
}

void OcctViewerWidget::annotationsFollowParts()
{
    // The dimension filter decides for the presenter and the overlay at once;
    // the part's own change redraws the view once for both.
    applyDimensionVisibility();
    withholdRoughnessOfHiddenParts();
}

void OcctViewerWidget::withholdRoughnessOfHiddenParts()
{
    if (!roughnessPresenter)
        return;
    QHash<QString, bool> withheld;
    for (const velto::SurfaceRoughnessRecord& record : surfaceRoughnessRecords())
        withheld.insert(record.id, hiddenWithParts(record));
    roughnessPresenter->setAnnotationsWithheld(withheld);
}
