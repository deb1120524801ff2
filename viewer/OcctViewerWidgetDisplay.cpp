// Showing a loaded model: one picture per leaf part, made at once or a slice
// per event-loop turn, then the camera fitted and the view drawn once.
#include "viewer/OcctViewerWidget.h"

#include "core/KernelGuard.h"
#include "viewer/DisplayMeshing.h"
#include "viewer/PartPresentation.h"

#include <QElapsedTimer>
#include <QTimer>

#include <XCAFDoc_ShapeTool.hxx>

namespace {

// The time one slice may take before the event loop gets its turn; the
// meshes are ready, so a part's picture takes milliseconds.
constexpr qint64 kSliceMs = 30;
// The steps after the pictures (finishModelDisplay), and the end.
constexpr int kFinishSteps = 4;
constexpr int kFinished = -1;

} // namespace

bool OcctViewerWidget::displayModel(velto::StepImportResult& result, QString& error, int& partCount)
{
    initializeViewer();
    QStringList warnings;
    if (!m_session->loadModel(result, error, partCount, &warnings))
        return false;
    if (!warnings.isEmpty() && statusCallback)
        statusCallback(warnings.join(QLatin1Char('\n')));
    return true;
}

bool OcctViewerWidget::displayPreparedModel(velto::PreparedModel& prepared, QString& error, int& partCount)
{
    initializeViewer();
    QStringList warnings;
    // The previous model's removal is not drawn either: the next frame is
    // the new model, fitted.
    slicedDisplayWanted = true;
    redrawsHeld = !context.IsNull();
    const bool loaded = m_session->loadPreparedModel(prepared, error, partCount, &warnings);
    slicedDisplayWanted = false;
    if (!displayPending && redrawsHeld) {
        redrawsHeld = false;
        redrawView();
    }
    if (!loaded)
        return false;
    if (!warnings.isEmpty() && statusCallback)
        statusCallback(warnings.join(QLatin1Char('\n')));
    return true;
}

void OcctViewerWidget::cancelDisplay()
{
    if (!displayPending)
        return;
    displayPending = false;
    redrawsHeld = false;
    // Whoever takes the load back shows what the session then holds.
    roughnessDeferred = false;
    ++displayGeneration;
    hiddenBeforeShown.clear();
}

void OcctViewerWidget::modelLoaded()
{
    cancelDisplay();
    hiddenParts.clear();
    if (slicedDisplayWanted && !context.IsNull()) {
        displayPending = true;
        redrawsHeld = true;
        nextLeaf = 0;
        finishStep = 0;
        const std::uint64_t generation = ++displayGeneration;
        QTimer::singleShot(0, this, [this, generation] { presentNextSlice(generation); });
        return;
    }
    if (!context.IsNull())
        for (const velto::DocumentLeafPart& leaf : m_session->leaves())
            presentLeaf(leaf);
    redrawsHeld = true;
    for (int step = 0; step != kFinished;)
        step = finishModelDisplay(step);
    redrawsHeld = false;
}

void OcctViewerWidget::presentLeaf(const velto::DocumentLeafPart& leaf)
{
    // One presentation per leaf of the session's walk, so that a pick names
    // the part the console knows.
    if (leaf.label.IsNull())
        return;
    Handle(PartPresentation) object = new PartPresentation(leaf.label, faceBoundaries);
    // The walk places a nested instance through every assembly above it; the
    // label itself only knows its place in its own parent.
    const TopoDS_Shape own = XCAFDoc_ShapeTool::GetShape(leaf.label);
    // A part meshed for display on the import thread is shown with the
    // meshes it has. A face the mesher could not mesh there (the edges of a
    // damaged file's face miss it) would be meshed again here, for the
    // shading and again for picking, which can keep this thread for minutes.
    if (velto::hasDisplayMesh(own))
        object->Attributes()->SetAutoTriangulation(Standard_False);
    if (!leaf.shape.IsNull() && !own.IsNull()) {
        const TopLoc_Location above = leaf.shape.Location() * own.Location().Inverted();
        if (!above.IsIdentity())
            object->SetLocalTransformation(above.Transformation());
    }
    labelObjects[leaf.entry] = object;
    if (hiddenBeforeShown.count(leaf.entry) == 0)
        context->Display(object, AIS_Shaded, 0, Standard_False);
}

void OcctViewerWidget::presentNextSlice(std::uint64_t generation)
{
    if (!displayPending || generation != displayGeneration)
        return;
    const std::vector<velto::DocumentLeafPart>& leaves = m_session->leaves();
    if (nextLeaf < leaves.size()) {
        QElapsedTimer clock;
        clock.start();
        while (nextLeaf < leaves.size() && !context.IsNull() && clock.elapsed() < kSliceMs) {
            const velto::DocumentLeafPart& leaf = leaves[nextLeaf++];
            QString error;
            // One part the kernel cannot show leaves the others shown.
            if (!velto::runGuarded([&] { presentLeaf(leaf); }, error) && statusCallback)
                statusCallback(QWidget::tr("Part %1 could not be shown: %2").arg(leaf.name, error));
        }
        if (displayProgressCallback)
            displayProgressCallback(static_cast<double>(nextLeaf) / static_cast<double>(leaves.size() + kFinishSteps));
    } else {
        // Each step after the pictures takes its own turn as well.
        QString error;
        int step = kFinished;
        if (!velto::runGuarded([&] { step = finishModelDisplay(finishStep); }, error) && statusCallback)
            statusCallback(QWidget::tr("The 3D view could not be updated: %1").arg(error));
        finishStep = step;
        if (step == kFinished) {
            displayPending = false;
            redrawsHeld = false;
            hiddenBeforeShown.clear();
            if (displayProgressCallback)
                displayProgressCallback(1.0);
            if (displayFinishedCallback)
                displayFinishedCallback();
            return;
        }
        if (displayProgressCallback)
            displayProgressCallback(
                static_cast<double>(leaves.size() + step) / static_cast<double>(leaves.size() + kFinishSteps));
    }
    QTimer::singleShot(0, this, [this, generation] { presentNextSlice(generation); });
}

int OcctViewerWidget::finishModelDisplay(int step)
{
    // The model is first drawn fitted, in one frame: a draw before the fit
    // would show it small and off-centre for a moment.
    const bool laidOut = !view.IsNull() && !window.IsNull() && width() > 0 && height() > 0;
    if (step > 0 && !laidOut) {
        // Not laid out (or no longer): fitted once it has its size.
        if (roughnessDeferred)
            showRoughness(nullptr);
        redrawsHeld = false;
        if (!view.IsNull())
            queueResizeAndFit(true);
        return kFinished;
    }
    switch (step) {
    case 0:
        presentHoleCenterlines();
        rebuildWorldAxes();
        updateAutomaticAnnotationScale();
        if (view.IsNull())
            return kFinished;
        view->SetProj(V3d_XposYnegZpos, Standard_False);
        return 1;
    case 1:
        // The view follows every resize of the widget already; telling it
        // again would draw the model before the fit.
        if (window->DoResize() != Aspect_TOR_NO_BORDER)
            view->MustBeResized();
        return 2;
    case 2:
        view->FitAll(0.01, Standard_False);
        view->ZFitAll(1.0);
        rescaleToPixels();
        return 3;
    default:
        // At the scale and pixel size now set, drawn in the one frame below.
        if (roughnessDeferred)
            showRoughness(nullptr);
        redrawsHeld = false;
        view->Redraw();
        return kFinished;
    }
}
