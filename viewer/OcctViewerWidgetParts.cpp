// The parts of the shown model: clearing them, each part's visibility and
// selection, how their faces are drawn (boundaries, tessellation), and the
// highlight of a shape the session points at.
#include "viewer/OcctViewerWidget.h"

#include "core/KernelGuard.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/QtOverlayRenderer.h"
#include "presentation/SurfaceRoughnessPresenter.h"
#include "viewer/DisplayMeshing.h"
#include "viewer/MeasureModeSelection.h"
#include "viewer/PartPresentation.h"

#include <AIS_Shape.hxx>
#include <BRepTools.hxx>
#include <Prs3d_Drawer.hxx>

void OcctViewerWidget::clearModel()
{
    m_session->clear();
}

void OcctViewerWidget::modelCleared()
{
    cancelDisplay();
    removeHoleCenterlines();
    removeWorldAxes();
    if (dimensionPresenter)
        dimensionPresenter->removeAll();
    if (overlayRenderer)
        overlayRenderer->clearDimensions();
    if (faceColoring)
        faceColoring->clear();
    if (roughnessPresenter)
        roughnessPresenter->removeAll();
    firstPicked = false;
    snapCandidates.clear();
    snapIndex = 0;
    pickSequence.reset(0);
    if (measureMode != MeasureMode::None) {
        measureMode = MeasureMode::None;
        if (measureModeChangedCallback)
            measureModeChangedCallback(MeasureMode::None);
    }
    if (!context.IsNull())
        context->RemoveAll(Standard_False);
    snapMarker.Nullify();
    snapVertexId.clear();
    labelObjects.clear();
    hiddenParts.clear();
    highlightObject.Nullify();
    redrawView();
}

bool OcctViewerWidget::isLabelDisplayed(const QString& entry) const
{
    const auto it = labelObjects.find(entry);
    return !context.IsNull() && it != labelObjects.end() && context->IsDisplayed(it->second);
}

void OcctViewerWidget::setLabelVisible(const QString& entry, bool visible)
{
    const auto it = labelObjects.find(entry);
    if (context.IsNull())
        return;
    if (it == labelObjects.end() && !displayPending)
        return;
    const bool wasHidden = hiddenParts.count(entry) != 0;
    if (visible)
        hiddenParts.erase(entry);
    else
        hiddenParts.insert(entry);
    if (it == labelObjects.end()) {
        // A part whose picture a later slice makes: it is made as the user
        // asks now.
        if (visible)
            hiddenBeforeShown.erase(entry);
        else
            hiddenBeforeShown.insert(entry);
        if (wasHidden == visible)
            annotationsFollowParts();
        return;
    }
    if (visible) {
        context->Display(it->second, AIS_Shaded, 0, Standard_False);
        // Displaying again activates the whole-shape mode only: a measure
        // mode in progress must still pick edges, vertices or faces.
        velto::applyMeasureModeSelection(context, it->second, measureMode);
    } else {
        context->Erase(it->second, Standard_False);
    }
    // A hidden part's faces take their roughness colours with them, and its
    // annotations go with it.
    if (faceColoring)
        faceColoring->setPartShown(entry, visible);
    if (wasHidden == visible)
        annotationsFollowParts();
    if (!redrawsHeld)
        context->UpdateCurrentViewer();
}

void OcctViewerWidget::selectLabel(const QString& entry)
{
    if (context.IsNull())
        return;
    context->ClearSelected(Standard_False);
    const auto it = labelObjects.find(entry);
    if (it != labelObjects.end())
        context->SetSelected(it->second, Standard_False);
    if (!redrawsHeld)
        context->UpdateCurrentViewer();
}

void OcctViewerWidget::setFaceBoundariesVisible(bool visible)
{
    faceBoundaries = visible;
    if (context.IsNull())
        return;
    applyFaceBoundaryAspect(context->DefaultDrawer(), visible);
    for (const auto& [entry, object] : labelObjects) {
        const Handle(PartPresentation) part = Handle(PartPresentation)::DownCast(object);
        if (part.IsNull())
            applyFaceBoundaryAspect(object->Attributes(), visible);
        else
            part->setFaceBoundaries(visible);
        object->SetToUpdate();
        context->Redisplay(object, Standard_False);
    }
    redrawView();
}

void OcctViewerWidget::applyTessellation()
{
    if (context.IsNull())
        return;
    const velto::DisplayTessellation t = velto::displayTessellation(tessellation);
    context->DefaultDrawer()->SetDeviationCoefficient(t.coefficient);
    context->DefaultDrawer()->SetDeviationAngle(t.angleDegrees * 0.017453292519943295);
}

void OcctViewerWidget::setTessellationQuality(int quality)
{
    tessellation = quality;
    if (context.IsNull())
        return;
    applyTessellation();
    for (const auto& [entry, object] : labelObjects) {
        Handle(AIS_Shape) shape = Handle(AIS_Shape)::DownCast(object);
        if (shape.IsNull() || shape->Shape().IsNull())
            continue;
        // The triangulation is cached on the shape: drop it so that the next
        // display meshes with the new deflection. A part shown with the
        // meshes it came with is meshed here, as the import meshes it.
        BRepTools::Clean(shape->Shape());
        if (!shape->Attributes()->IsAutoTriangulation()) {
            QString ignored;
            velto::runGuarded([&] { velto::meshShapeForDisplay(shape->Shape(), quality); }, ignored);
        }
        shape->SetToUpdate();
        context->Redisplay(shape, Standard_False);
    }
    redrawView();
}

void OcctViewerWidget::presentHighlight(const TopoDS_Shape& shape, bool shaded)
{
    if (context.IsNull())
        return;
    removeHighlight();
    if (shape.IsNull())
        return;
    Handle(AIS_Shape) object = new AIS_Shape(shape);
    object->SetColor(static_cast<Quantity_NameOfColor>(356));
    object->SetWidth(4.0);
    context->Display(object, shaded ? AIS_Shaded : AIS_WireFrame, -1, Standard_False);
    highlightObject = object;
    redrawView();
}

void OcctViewerWidget::removeHighlight()
{
    if (!context.IsNull() && !highlightObject.IsNull())
        context->Remove(highlightObject, Standard_False);
    highlightObject.Nullify();
}
