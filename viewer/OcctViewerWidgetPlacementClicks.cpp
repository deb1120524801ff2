// Assembly placement by picking: a base part, then each further part, placed
// on the placed part it touches by planar contact.
#include "viewer/OcctViewerWidget.h"

#include "console/CommandInterpreter.h"
#include "core/SubShapeId.h"
#include "planning/contact/PlanarContact.h"
#include "presentation/DimensionPresenter.h"

#include <algorithm>

bool OcctViewerWidget::isPlaced(const QString& entry) const
{
    return std::find(placedParts.begin(), placedParts.end(), entry) != placedParts.end();
}

// One click moves the placement on by one step. The first picked part goes straight into
// placedParts as the base; a later one only becomes activePartEntry and waits there until
// commitAssemblyPlacement adds it.
void OcctViewerWidget::handlePlacementClick()
{
    if (context.IsNull())
        return;
    QString entry;
    context->InitSelected();
    // The picked object is turned back into its entry by comparing handles with labelObjects; an
    // object that is not in that map leaves entry empty, and the click ends below.
    if (context->MoreSelected()) {
        const Handle(AIS_InteractiveObject) picked = context->SelectedInteractive();
        for (const auto& [candidate, object] : labelObjects)
            if (object == picked)
                entry = candidate;
    }
    context->ClearSelected(Standard_False);
    if (entry.isEmpty())
        return;
    if (placedParts.empty()) {
        placedParts.push_back(entry);
        updatePlacementTransparency();
        report(QWidget::tr("Base part set — pick the next part to place."));
        return;
    }
    if (isPlaced(entry)) {
        report(QWidget::tr("Part already placed — pick an unplaced part."));
        return;
    }
    if (dimensionPresenter)
        dimensionPresenter->clearPreview();
    // Picking another unplaced part before the commit simply replaces the waiting one, whose
    // preview was cleared just above; placedParts is still unchanged.
    activePartEntry = entry;
    referencePartEntry.clear();
    if (const velto::PartIndex* active = velto::findPart(model(), entry)) {
        // Starting below zero lets a touching contact with zero overlap area still count. The
        // strict comparison keeps the earlier placed part on a tie: areas 40, 90 and 90 choose the
        // second part.
        double largest = -1.0;
        for (const QString& placed : placedParts) {
            const velto::PartIndex* reference = velto::findPart(model(), placed);
            if (!reference)
                continue;
            const velto::PlanarContact contact = velto::findPlanarContact(*active, *reference, 0.0, 0.0, 0.0);
            if (contact.kind == velto::PlanarContactKind::Touching && contact.overlapArea > largest) {
                largest = contact.overlapArea;
                referencePartEntry = placed;
            }
        }
    }
    updatePlacementTransparency();
    if (referencePartEntry.isEmpty()) {
        report(QWidget::tr("No planar contact with placed parts — Enter places it as a new base, Esc skips."));
        return;
    }
    QString message;
    const std::vector<velto::DimensionRecord> planned
        = m_session->interpreter().planAssemblyContact(activePartEntry, referencePartEntry, message);
    if (!planned.empty() && dimensionPresenter) {
        QString ignored;
        dimensionPresenter->showPreviews(planned, ignored);
    }
    const velto::PartIndex* reference = velto::findPart(model(), referencePartEntry);
    report(QWidget::tr("Contact with \"%1\" — Enter places %2 dimension(s), Esc skips.")
               .arg(reference ? reference->name : referencePartEntry)
               .arg(planned.size()));
}

// Returns false when no part is waiting, so nothing changes without a preceding pick.
bool OcctViewerWidget::commitAssemblyPlacement()
{
    if (activePartEntry.isEmpty())
        return false;
    if (dimensionPresenter)
        dimensionPresenter->clearPreview();
    QString reply;
    // The command is built from both entries, so it has to run before they are cleared below.
    if (!referencePartEntry.isEmpty())
        reply = runCommand(QStringLiteral("dimension assembly %1 %2").arg(activePartEntry, referencePartEntry));
    // Without contact the part joins the placed ones as a further base.
    placedParts.push_back(activePartEntry);
    activePartEntry.clear();
    referencePartEntry.clear();
    updatePlacementTransparency();
    redrawView();
    if (!reply.isEmpty())
        report(reply);
    return true;
}

// Fades the parts still to be picked. In any other mode every object goes back to opaque, so a
// call after leaving the placement mode restores the view.
void OcctViewerWidget::updatePlacementTransparency()
{
    if (context.IsNull())
        return;
    const bool placing = measureMode == MeasureMode::AssemblyPlacement;
    for (const auto& [entry, object] : labelObjects) {
        const bool faded = placing && !isPlaced(entry) && entry != activePartEntry;
        context->SetTransparency(object, faded ? 0.78 : 0.0, Standard_False);
    }
    // The loop changes each object without a redraw; this single update shows them all at once.
    context->UpdateCurrentViewer();
}

// Gives a null handle for an unknown entry, so the result needs an IsNull check before use.
Handle(AIS_InteractiveObject) OcctViewerWidget::labelObject(const QString& entry) const
{
    const auto it = labelObjects.find(entry);
    return it == labelObjects.end() ? Handle(AIS_InteractiveObject)() : it->second;
}
