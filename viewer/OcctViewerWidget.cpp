#include "viewer/OcctViewerWidget.h"

#include "core/KernelGuard.h"
#include "core/MeasurementResult.h"
#include "presentation/AnnotationOverlay.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/OverlayDrawers.h"
#include "presentation/QtOverlayRenderer.h"
#include "presentation/SurfaceRoughnessPresenter.h"
#include "viewer/AnnotationOverlaySupport.h"
#include "viewer/CameraViewportProjection.h"
#include "viewer/DisplayMeshing.h"
#include "viewer/FaceNearestPoints.h"
#include "viewer/HoleCenterMarks.h"
#include "viewer/MeasureModeSelection.h"
#include "viewer/NativeSurface.h"
#include "viewer/PartPresentation.h"
#include "viewer/SeenPickFilter.h"
#include "viewer/SurfacePicking.h"

#include <QGuiApplication>
#include <QHash>
#include <QPlatformSurfaceEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <StdSelect_BRepOwner.hxx>
#include <TopoDS.hxx>

#include <AIS_Point.hxx>
#include <AIS_Shape.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <Geom_CartesianPoint.hxx>
#include <Graphic3d_Camera.hxx>
#include <Image_AlienPixMap.hxx>
#include <Precision.hxx>
#include <Prs3d_Drawer.hxx>
#include <Prs3d_LineAspect.hxx>
#include <TCollection_AsciiString.hxx>
#include <TopoDS_Compound.hxx>
#include <V3d_ImageDumpOptions.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <Xw_Window.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Hole centre lines: how far at least they reach past their hole, and how
// wide they are drawn, in pixels.
constexpr double kCenterlineReachPixels = 8.0;
constexpr double kCenterlineWidthPixels = 2.0;

// Records made for holes: by the hole dimensioning command ("holes/..."
// intents) or by a plan for a recognised hole group.
bool isHoleDimension(const velto::DimensionRecord& record)
{
    if (record.intentKey.startsWith(QLatin1String("holes/")))
        return true;
    const QString feature = record.featureId.mid(record.featureId.lastIndexOf(QLatin1Char('/')) + 1);
    return feature.startsWith(QLatin1String("hole-group-"));
}

Handle(AIS_Shape)
    auxiliaryLine(const gp_Pnt& from, const gp_Pnt& to, Quantity_NameOfColor colour, Aspect_TypeOfLine type)
{
    Handle(AIS_Shape) line = new AIS_Shape(BRepBuilderAPI_MakeEdge(from, to).Edge());
    Handle(Prs3d_LineAspect) aspect = new Prs3d_LineAspect(colour, type, 1.0);
    line->Attributes()->SetWireAspect(aspect);
    line->Attributes()->SetLineAspect(aspect);
    return line;
}

struct NamedView {
    const char* name;
    V3d_TypeOfOrientation orientation;
};

// The session's standard view names and the orientations that look along
// them: front looks from -Y.
const NamedView kNamedViews[] = {
    { "front", V3d_Yneg },
    { "back", V3d_Ypos },
    { "top", V3d_Zpos },
    { "bottom", V3d_Zneg },
    { "left", V3d_Xneg },
    { "right", V3d_Xpos },
    { "axo", V3d_XposYnegZpos },
    { "iso", V3d_XposYnegZpos },
};

QString orientationLabel(V3d_TypeOfOrientation orientation)
{
    switch (orientation) {
    case V3d_Yneg:
        return QWidget::tr("Front");
    case V3d_Ypos:
        return QWidget::tr("Back");
    case V3d_Zpos:
        return QWidget::tr("Top");
    case V3d_Zneg:
        return QWidget::tr("Bottom");
    case V3d_Xneg:
        return QWidget::tr("Left");
    case V3d_Xpos:
        return QWidget::tr("Right");
    case V3d_XposYnegZpos:
        return QWidget::tr("Axonometric");
    default:
        return QWidget::tr("Custom");
    }
}

} // namespace

// Releases the 3D view when the widget's native window is about to be
// destroyed: the GL context must not outlive the window it draws into, and
// a parent (the main window closing) may take the native windows away
// before the widget itself goes.
class OcctViewerWidget::SurfaceWatch : public QObject {
public:
    explicit SurfaceWatch(OcctViewerWidget* widget)
        : widget_(widget)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            widget_->releaseView();
        return QObject::eventFilter(watched, event);
    }

private:
    OcctViewerWidget* widget_;
};

OcctViewerWidget::OcctViewerWidget(QWidget* parent)
    : OcctViewerWidget(std::make_shared<velto::ModelSession>(), parent)
{
}

OcctViewerWidget::OcctViewerWidget(std::shared_ptr<velto::ModelSession> session, QWidget* parent)
    : QWidget(parent)
    , m_session(std::move(session))
{
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MouseTracking);
    setContextMenuPolicy(Qt::PreventContextMenu);
    m_session->setDisplay(this);
    if (hasDisplay())
        destroyWatch = std::make_unique<velto::NativeWindowDestroyWatch>(
            [this] { return static_cast<unsigned long>(internalWinId()); }, [this] { markSurfaceLost(); });
}

OcctViewerWidget::~OcctViewerWidget()
{
    // Nothing below may call back into a window that is going away.
    destroyWatch.reset();
    surfaceLostCallback = nullptr;
    statusCallback = nullptr;
    measureModeChangedCallback = nullptr;
    roughnessSelectionCallback = nullptr;
    roughnessEditor = nullptr;
    dimensionEditor = nullptr;
    m_session->setDimensionsChangedCallback(nullptr);
    m_session->setRoughnessChangedCallback(nullptr);
    m_session->setDatumsChangedCallback(nullptr);
    m_session->setDisplay(nullptr);
    releaseView();
    if (surfaceWatch) {
        if (QWindow* native = windowHandle())
            native->removeEventFilter(surfaceWatch.get());
        surfaceWatch.reset();
    }
}

bool OcctViewerWidget::hasDisplay() const
{
    // Only an X11 window can carry the GLX view; the window id of another
    // platform plugin (offscreen, wayland) would abort the X server call.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void OcctViewerWidget::initializeViewer()
{
    // A window another program destroyed never gets a view again.
    if (initialized || surfaceLost)
        return;
    if (!hasDisplay()) {
        // No view can exist here: the session answers every command by
        // itself and nothing is meshed for a display nobody sees.
        initialized = true;
        return;
    }
    const WId id = winId();
    if (id == 0)
        return;
    // A GL context made on a window that is already gone would corrupt the
    // driver's memory as drawing into it does. What the kernel and the driver
    // will read of the window is noted while it exists.
    if (!velto::nativeWindowExists(static_cast<unsigned long>(id))
        || !velto::rememberNativeWindow(static_cast<unsigned long>(id))) {
        markSurfaceLost();
        return;
    }
    surfaceWindow = static_cast<unsigned long>(id);
    displayConnection = new Aspect_DisplayConnection();
    graphicDriver = velto::makeSurfaceGuardedDriver(displayConnection, [this] { return surfaceUsable(); });
    viewer = new V3d_Viewer(graphicDriver);
    viewer->SetDefaultLights();
    viewer->SetLightOn();
    context = new AIS_InteractiveContext(viewer);
    context->SetPixelTolerance(6);
    // Hover and click take what is seen under the cursor, never an edge or
    // a vertex behind a face.
    context->AddFilter(new velto::SeenPickFilter(context->MainSelector(), [this] { return measureMode; }));
    dimensionPresenter = std::make_unique<velto::DimensionPresenter>(context);
    dimensionPresenter->setFailureReporter([this](const QString& message) {
        if (statusCallback)
            statusCallback(message);
    });
    dimensionPresenter->setMovedReporter([this] { refreshHoverHighlight(); });
    roughnessPresenter = std::make_unique<velto::SurfaceRoughnessPresenter>(context);
    // Through the widget, which holds frames while a model is put together.
    roughnessPresenter->setRedraw([this] { redrawView(); });
    faceColoring = std::make_unique<velto::RoughnessFaceColoring>(context);
    applyTessellation();
    applyFaceBoundaryAspect(context->DefaultDrawer(), faceBoundaries);
    view = viewer->CreateView();
    // The driver takes a while to start: a window closed by force as it
    // appeared is gone by now, and is not handed to the kernel.
    if (!velto::nativeWindowExists(surfaceWindow)) {
        markSurfaceLost();
        return;
    }
    window = new Xw_Window(displayConnection, static_cast<Aspect_Drawable>(id));
    view->SetWindow(window);
    if (!velto::nativeWindowExists(surfaceWindow)) {
        markSurfaceLost();
        return;
    }
    if (!window->IsMapped())
        window->Map();
    view->SetBgGradientColors(Quantity_Color(0.173, 0.2, 0.239, Quantity_TOC_sRGB),
        Quantity_Color(0.086, 0.106, 0.129, Quantity_TOC_sRGB), Aspect_GradientFillMethod_Vertical, Standard_False);
    view->SetProj(V3d_XposYnegZpos, Standard_False);
    view->TriedronDisplay(Aspect_TOTP_LEFT_LOWER, static_cast<Quantity_NameOfColor>(508), 0.08, V3d_ZBUFFER);
    if (QWindow* native = windowHandle()) {
        if (!surfaceWatch)
            surfaceWatch = std::make_unique<SurfaceWatch>(this);
        native->installEventFilter(surfaceWatch.get());
    }
    initialized = true;
    if (velto::annotationOverlayWanted(headless, velto::overlayDimsSetting(), velto::hasCompositingManager()))
        createAnnotationOverlay();
    // A session that already holds a model (loaded before the view existed,
    // or shown again after the native window came back) is shown now.
    if (m_session->hasModel()) {
        modelLoaded();
        presentDimensions(nullptr);
        presentRoughness(nullptr);
    }
    if (width() > 0 && height() > 0) {
        window->DoResize();
        view->MustBeResized();
        rescaleToPixels();
        view->Redraw();
    }
    queueResizeAndFit(false);
}

void OcctViewerWidget::releaseView()
{
    if (context.IsNull() && view.IsNull())
        return;
    // Presentations first, then the context that holds them, then the view
    // and its GL window, then the driver and its display connection; all
    // while the native window still exists.
    // Without a view the overlay has nothing to follow until the widget is
    // shown again (its show event brings the overlay back).
    if (overlay)
        overlay->hide();
    // Slices left would display into a context that is gone; shown again,
    // the widget shows the session's model at once.
    cancelDisplay();
    dimensionPresenter.reset();
    roughnessPresenter.reset();
    faceColoring.reset();
    labelObjects.clear();
    centerlineObjects.clear();
    axisObjects.clear();
    highlightObject.Nullify();
    snapMarker.Nullify();
    snapCandidates.clear();
    if (!context.IsNull())
        context->RemoveAll(Standard_False);
    context.Nullify();
    if (!view.IsNull())
        view->Remove();
    view.Nullify();
    window.Nullify();
    viewer.Nullify();
    graphicDriver.Nullify();
    displayConnection.Nullify();
    // Shown again, the widget builds a new view on its new native window.
    initialized = false;
}

bool OcctViewerWidget::surfaceUsable()
{
    if (surfaceLost)
        return false;
    if (velto::nativeWindowExists(surfaceWindow))
        return true;
    markSurfaceLost();
    return false;
}

void OcctViewerWidget::markSurfaceLost()
{
    if (surfaceLost)
        return;
    surfaceLost = true;
    // Found inside a redraw or an event filter: the view is let go of from
    // the event loop, outside the graphics library's own calls.
    QTimer::singleShot(0, this, [this] {
        abandonView();
        if (statusCallback)
            statusCallback(QWidget::tr("The 3D view's window was closed by another program"));
        if (surfaceLostCallback)
            surfaceLostCallback();
    });
}

namespace {

// The graphics objects of a view whose window another program destroyed.
// They are kept for the rest of the process on purpose: releasing GL
// resources makes their context current on the window, which is gone, and
// the software driver then writes into freed memory. The process ends soon
// after, or serves tool calls on without a view.
struct AbandonedGraphics {
    Handle(Aspect_DisplayConnection) displayConnection;
    Handle(OpenGl_GraphicDriver) graphicDriver;
    Handle(V3d_Viewer) viewer;
    Handle(V3d_View) view;
    Handle(Aspect_Window) window;
    Handle(AIS_InteractiveContext) context;
    std::unique_ptr<velto::DimensionPresenter> dimensionPresenter;
    std::unique_ptr<velto::SurfaceRoughnessPresenter> roughnessPresenter;
    std::unique_ptr<velto::RoughnessFaceColoring> faceColoring;
    std::vector<Handle(AIS_InteractiveObject)> objects;
};

} // namespace

void OcctViewerWidget::abandonView()
{
    if (overlay)
        overlay->hide();
    cancelDisplay();
    auto* kept = new AbandonedGraphics;
    kept->dimensionPresenter = std::move(dimensionPresenter);
    kept->roughnessPresenter = std::move(roughnessPresenter);
    // Kept only to be released: it has no view to draw on.
    if (kept->roughnessPresenter)
        kept->roughnessPresenter->setRedraw([] {});
    kept->faceColoring = std::move(faceColoring);
    for (const auto& [id, object] : labelObjects)
        kept->objects.push_back(object);
    labelObjects.clear();
    kept->objects.insert(kept->objects.end(), centerlineObjects.begin(), centerlineObjects.end());
    centerlineObjects.clear();
    kept->objects.insert(kept->objects.end(), axisObjects.begin(), axisObjects.end());
    axisObjects.clear();
    kept->objects.push_back(highlightObject);
    highlightObject.Nullify();
    kept->objects.push_back(snapMarker);
    snapMarker.Nullify();
    snapCandidates.clear();
    kept->context = context;
    context.Nullify();
    kept->view = view;
    view.Nullify();
    kept->window = window;
    window.Nullify();
    kept->viewer = viewer;
    viewer.Nullify();
    kept->graphicDriver = graphicDriver;
    graphicDriver.Nullify();
    kept->displayConnection = displayConnection;
    displayConnection.Nullify();
    initialized = false;
}

void OcctViewerWidget::applyTessellation()
{
    if (context.IsNull())
        return;
    const velto::DisplayTessellation t = velto::displayTessellation(tessellation);
    context->DefaultDrawer()->SetDeviationCoefficient(t.coefficient);
    context->DefaultDrawer()->SetDeviationAngle(t.angleDegrees * 0.017453292519943295);
}

void OcctViewerWidget::queueResizeAndFit(bool fit)
{
    QTimer::singleShot(0, this, [this, fit] {
        QString error;
        if (!velto::runGuarded([&] { resizeAndFit(fit); }, error) && statusCallback)
            statusCallback(QWidget::tr("The 3D view could not be updated: %1").arg(error));
    });
}

void OcctViewerWidget::resizeAndFit(bool fit)
{
    // A model being shown in slices is fitted and drawn by its last slice.
    if (view.IsNull() || window.IsNull() || width() <= 0 || height() <= 0 || redrawsHeld)
        return;
    window->DoResize();
    view->MustBeResized();
    if (fit && hasModel()) {
        view->FitAll(0.01, Standard_False);
        view->ZFitAll(1.0);
    }
    rescaleToPixels();
    view->Redraw();
}

void OcctViewerWidget::paintEvent(QPaintEvent*)
{
    QString error;
    const bool ok = velto::runGuarded(
        [&] {
            initializeViewer();
            if (redrawsHeld)
                return;
            if (!view.IsNull())
                view->Redraw();
            updateOverlay();
        },
        error);
    if (!ok && statusCallback)
        statusCallback(QWidget::tr("The 3D view could not be drawn: %1").arg(error));
}

void OcctViewerWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (view.IsNull() || window.IsNull() || width() <= 0 || height() <= 0)
        return;
    QString error;
    const bool ok = velto::runGuarded(
        [&] {
            window->DoResize();
            view->MustBeResized();
            rescaleToPixels();
            if (!redrawsHeld)
                view->Redraw();
        },
        error);
    if (!ok && statusCallback)
        statusCallback(QWidget::tr("The 3D view could not be updated: %1").arg(error));
}

void OcctViewerWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QString error;
    if (!velto::runGuarded([&] { initializeViewer(); }, error) && statusCallback)
        statusCallback(QWidget::tr("The 3D view could not be started: %1").arg(error));
    queueResizeAndFit(hasModel());
}

void OcctViewerWidget::setDimensionsChangedCallback(std::function<void()> callback)
{
    m_session->setDimensionsChangedCallback(std::move(callback));
}

void OcctViewerWidget::setSurfaceRoughnessChangedCallback(std::function<void()> callback)
{
    m_session->setRoughnessChangedCallback(std::move(callback));
}

void OcctViewerWidget::setDatumsChangedCallback(std::function<void()> callback)
{
    m_session->setDatumsChangedCallback(std::move(callback));
}

bool OcctViewerWidget::isViewerReady() const
{
    return initialized;
}

QString OcctViewerWidget::runCommand(const QString& line)
{
    commandFailed = true;
    if (!initialized)
        return QWidget::tr("Viewer is not ready");
    const QString reply = m_session->runCommand(line);
    commandFailed = m_session->lastCommandFailed();
    return reply;
}

velto::MeasurementResult OcctViewerWidget::measure(const QString& line)
{
    if (!initialized)
        return velto::MeasurementResult::failure(QWidget::tr("Viewer is not ready"));
    return m_session->measure(line);
}

bool OcctViewerWidget::runMeasureBatch(const QStringList& lines, QStringList& replies, QString& error)
{
    replies.clear();
    if (!initialized) {
        error = QWidget::tr("Viewer is not ready");
        return false;
    }
    return m_session->runMeasureBatch(lines, replies, error);
}

QString OcctViewerWidget::renderPlannedDimensions(const QJsonObject& plan)
{
    if (!initialized)
        return QWidget::tr("Viewer is not ready");
    return m_session->renderPlannedDimensions(plan);
}

bool OcctViewerWidget::updateDimension(const velto::DimensionRecord& record)
{
    return m_session->updateDimension(record);
}

// ---- Model display --------------------------------------------------------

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

void OcctViewerWidget::setWorldAxesVisible(bool visible)
{
    worldAxes = visible;
    rebuildWorldAxes();
}

void OcctViewerWidget::removeWorldAxes()
{
    if (!context.IsNull())
        for (const Handle(AIS_InteractiveObject) & object : axisObjects)
            context->Remove(object, Standard_False);
    axisObjects.clear();
}

void OcctViewerWidget::rebuildWorldAxes()
{
    removeWorldAxes();
    if (context.IsNull())
        return;
    if (worldAxes) {
        Bnd_Box box;
        for (const velto::PartIndex& part : model().parts) {
            if (part.hasBounds()) {
                box.Add(part.boundsMin());
                box.Add(part.boundsMax());
            }
        }
        double length = 10.0;
        if (!box.IsVoid()) {
            const gp_Vec extent(box.CornerMin(), box.CornerMax());
            length = 0.1 * std::max({ extent.X(), extent.Y(), extent.Z() });
        }
        const struct {
            gp_Pnt end;
            int colour;
        } axes[] = { { gp_Pnt(length, 0, 0), 407 }, { gp_Pnt(0, length, 0), 230 }, { gp_Pnt(0, 0, length), 22 } };
        for (const auto& axis : axes) {
            if (axis.end.Distance(gp::Origin()) <= 0.0)
                continue;
            Handle(AIS_Shape) line = auxiliaryLine(
                gp::Origin(), axis.end, static_cast<Quantity_NameOfColor>(axis.colour), Aspect_TOL_SOLID);
            context->Display(line, 0, -1, Standard_False);
            axisObjects.push_back(line);
        }
    }
    if (!redrawsHeld)
        context->UpdateCurrentViewer();
}

void OcctViewerWidget::removeHoleCenterlines()
{
    if (!context.IsNull())
        for (const Handle(AIS_InteractiveObject) & object : centerlineObjects)
            context->Remove(object, Standard_False);
    centerlineObjects.clear();
}

void OcctViewerWidget::presentHoleCenterlines()
{
    removeHoleCenterlines();
    if (context.IsNull())
        return;
    centerlineUnitsPerPixel = view.IsNull() ? 0.0 : view->Convert(1000) / 1000.0;
    if (m_session->holeCenterlinesVisible()) {
        // A line that reached only its hole's own overhang past the hole was
        // a few pixels on a large part seen whole: each reaches at least
        // kCenterlineReachPixels past its hole at the view's scale.
        const double least = std::isfinite(centerlineUnitsPerPixel) && centerlineUnitsPerPixel > 0.0
            ? kCenterlineReachPixels * centerlineUnitsPerPixel
            : 0.0;
        TopoDS_Compound lines;
        BRep_Builder builder;
        builder.MakeCompound(lines);
        bool any = false;
        for (const velto::PartIndex& part : model().parts) {
            for (const velto::HoleRecord& hole : m_session->features().holes(part).holes) {
                const double reach = std::max(hole.centerlineOverhang(), least);
                for (const velto::HoleCenterline& ends : velto::holeCenterMarks(hole, reach)) {
                    if (!(ends.start.Distance(ends.end) > 1e-9))
                        continue;
                    builder.Add(lines, BRepBuilderAPI_MakeEdge(ends.start, ends.end).Edge());
                    any = true;
                }
            }
        }
        if (any) {
            // Drawn over the model: most of an axis runs inside the part,
            // where the hole's own walls hid it from every side but its ends.
            Handle(AIS_Shape) marks = new AIS_Shape(lines);
            Handle(Prs3d_LineAspect) aspect
                = new Prs3d_LineAspect(Quantity_NOC_YELLOW, Aspect_TOL_DASH, kCenterlineWidthPixels);
            marks->Attributes()->SetWireAspect(aspect);
            marks->Attributes()->SetLineAspect(aspect);
            marks->SetZLayer(Graphic3d_ZLayerId_Topmost);
            context->Display(marks, 0, -1, Standard_False);
            centerlineObjects.push_back(marks);
        }
    }
    if (!redrawsHeld)
        context->UpdateCurrentViewer();
}

void OcctViewerWidget::followCenterlineScale(double unitsPerPixel)
{
    if (centerlineObjects.empty() || !(unitsPerPixel > 0.0) || !(centerlineUnitsPerPixel > 0.0))
        return;
    // Rebuilt when the zoom changed their least reach by a quarter, not at
    // every wheel step.
    const double ratio = unitsPerPixel / centerlineUnitsPerPixel;
    if (ratio > 0.8 && ratio < 1.25)
        return;
    presentHoleCenterlines();
}

void OcctViewerWidget::fitAll(double margin)
{
    if (view.IsNull())
        return;
    Bnd_Box box;
    for (const velto::PartIndex& part : model().parts) {
        if (part.hasBounds()) {
            box.Add(part.boundsMin());
            box.Add(part.boundsMax());
        }
    }
    // Only what this view draws: the values a view focus leaves to other
    // views would shrink the part to make room for nothing.
    for (const velto::DimensionRecord& record : dimensionRecords()) {
        if (!isDimensionDrawn(record))
            continue;
        for (const gp_Pnt& p : record.measurementPoints)
            box.Add(p);
        for (const velto::GeometryReference& reference : record.references)
            if (reference.hasPoint)
                box.Add(reference.point);
        if (record.placement.hasTextPosition)
            box.Add(record.placement.textPosition);
    }
    // The caller draws the fitted view once, with its annotations restyled.
    if (box.IsVoid() || !fitCameraTo(box, margin))
        view->FitAll(margin, Standard_False);
    view->ZFitAll(1.0);
}

bool OcctViewerWidget::fitCameraTo(const Bnd_Box& box, double margin)
{
    // The view's own fit widens its frame for every zoom-persistent object
    // as the current camera shows it: the value labels, laid out and moved
    // apart for the view before. The same view fitted twice then came out at
    // two scales, and its values laid out two ways. The frame is the box's,
    // widened for the values where their records put them.
    if (view->View()->NumberOfDisplayedStructures() == 0)
        return true;
    const Handle(Graphic3d_Camera)& camera = view->Camera();
    if (!camera->FitMinMax(box, 10.0 * Precision::Confusion(), true))
        return false;
    const gp_XYZ size = camera->ViewDimensions() * (1.0 + margin);
    const double aspect = camera->Aspect();
    camera->SetScale(aspect > 1.0 ? std::max(size.X() / aspect, size.Y()) : std::max(size.X(), size.Y() * aspect));
    widenFrameForValues();
    view->Invalidate();
    return true;
}

// ---- What the widget shows of its session -------------------------------

std::optional<gp_Dir> OcctViewerWidget::cameraDirection() const
{
    if (view.IsNull())
        return std::nullopt;
    double x = 0, y = 0, z = 0;
    view->Proj(x, y, z);
    if (std::sqrt(x * x + y * y + z * z) <= 1e-12)
        return std::nullopt;
    return gp_Dir(x, y, z);
}

gp_Dir OcctViewerWidget::viewDirection() const
{
    return m_session->viewDirection();
}

double OcctViewerWidget::pixelSize() const
{
    return dimensionPresenter ? dimensionPresenter->worldUnitsPerPixel() : 1.0;
}

double OcctViewerWidget::worldUnitsPerPixel() const
{
    return pixelSize();
}

void OcctViewerWidget::redrawView()
{
    if (redrawsHeld)
        return;
    if (!view.IsNull())
        view->Redraw();
    updateOverlay();
}

void OcctViewerWidget::rescaleToPixels()
{
    if (view.IsNull())
        return;
    const double unitsPerPixel = view->Convert(1000) / 1000.0;
    followCenterlineScale(unitsPerPixel);
    if (!dimensionPresenter)
        return;
    // The camera may still be moving: presentations follow once it settles.
    dimensionPresenter->followViewScale(unitsPerPixel);
    // Labels in planes the view now sees edge-on turn to face it.
    const std::optional<gp_Dir> sight = cameraDirection();
    if (sight)
        dimensionPresenter->followViewDirection(*sight);
    if (roughnessPresenter) {
        roughnessPresenter->setWorldUnitsPerPixel(unitsPerPixel);
        if (sight)
            roughnessPresenter->setViewDirection(*sight);
    }
    if (overlayRenderer)
        overlayRenderer->setWorldUnitsPerPixel(unitsPerPixel);
    scheduleValueSeparation();
}

void OcctViewerWidget::fitCamera()
{
    initializeViewer();
    if (view.IsNull())
        return;
    fitAll(0.22);
    rescaleToPixels();
    redrawView();
}

void OcctViewerWidget::turnCamera(const QString& standardView)
{
    for (const NamedView& named : kNamedViews) {
        if (standardView == QLatin1String(named.name)) {
            setViewOrientation(named.orientation);
            return;
        }
    }
}

void OcctViewerWidget::lookAlong(const gp_Dir& direction)
{
    initializeViewer();
    if (view.IsNull())
        return;
    view->SetProj(direction.X(), direction.Y(), direction.Z());
    fitAll(0.22);
    rescaleToPixels();
    redrawView();
}

bool OcctViewerWidget::presentDimensions(QString* error)
{
    // Headless, records are drawn only into rendered images; without a
    // view there is nothing to draw them on.
    if (headless || !dimensionPresenter)
        return true;
    dimensionPresenter->removeAll();
    // One record that cannot be shown must not hide every later one: each
    // valid record is tried and the first failure is reported. Dangling and
    // invalid records are never shown.
    QString first;
    std::vector<velto::DimensionRecord> overlayRecords;
    for (const velto::DimensionRecord& record : dimensionRecords()) {
        if (record.state != velto::DimensionState::Valid)
            continue;
        if (drawnByOverlay(record)) {
            overlayRecords.push_back(record);
            continue;
        }
        QString message;
        if (!dimensionPresenter->display(record, message) && first.isEmpty())
            first = message.isEmpty() ? QWidget::tr("Dimension %1 could not be shown").arg(record.id) : message;
    }
    if (overlayRenderer)
        overlayRenderer->setDimensions(std::move(overlayRecords));
    // The presentations are new objects the context never selected: what is
    // selected (a value edited from its menu, its row still selected in the
    // list) is drawn selected again.
    if (!selectedGroupId.isEmpty())
        dimensionPresenter->selectProgressiveGroup(selectedGroupId, true);
    else if (!selectedDimensionIds.empty())
        dimensionPresenter->setSelectedDimensions(selectedDimensionIds, true);
    scheduleValueSeparation();
    if (m_session->viewFocus() || !holeDimensionsShown || !hiddenParts.empty())
        filterByViewFocus();
    else
        redrawView();
    if (!surfaceRoughnessRecords().empty())
        presentRoughness(nullptr);
    if (error)
        *error = first;
    return first.isEmpty();
}

bool OcctViewerWidget::presentMeasurement(const velto::DimensionRecord& record, QString& error)
{
    if (headless)
        return true;
    // A record is shown by the overlay or by the presenter, never both.
    if (overlayRenderer && velto::isOverlayDrawable(record)) {
        overlayRenderer->upsertDimension(record);
        if ((!holeDimensionsShown && isHoleDimension(record)) || hiddenWithParts(record))
            filterByViewFocus();
        return true;
    }
    if (!dimensionPresenter)
        return true;
    if (drawnByOverlay(record)) {
        overlayRenderer->upsertDimension(record);
        return true;
    }
    QString message;
    if (!dimensionPresenter->display(record, message)) {
        error = message;
        return false;
    }
    if ((!holeDimensionsShown && isHoleDimension(record)) || hiddenWithParts(record))
        filterByViewFocus();
    scheduleValueSeparation();
    if (!context.IsNull())
        context->UpdateCurrentViewer();
    return true;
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

void OcctViewerWidget::dimensionsCleared()
{
    if (dimensionPresenter)
        dimensionPresenter->removeAll();
    if (overlayRenderer)
        overlayRenderer->clearDimensions();
    snapVertexId.clear();
    removeSnapMarker();
}

void OcctViewerWidget::setViewLabel(const QString& label)
{
    if (label == viewLabel)
        return;
    viewLabel = label;
    if (viewLabelChangedCallback)
        viewLabelChangedCallback(viewLabel);
}

void OcctViewerWidget::setViewOrientation(V3d_TypeOfOrientation orientation)
{
    initializeViewer();
    if (!view.IsNull()) {
        view->SetProj(orientation, Standard_False);
        fitAll(0.22);
        rescaleToPixels();
        filterByViewFocus();
    }
    setViewLabel(orientationLabel(orientation));
}

void OcctViewerWidget::setFrontView()
{
    setViewOrientation(V3d_Yneg);
}

void OcctViewerWidget::setBackView()
{
    setViewOrientation(V3d_Ypos);
}

void OcctViewerWidget::setBottomView()
{
    setViewOrientation(V3d_Zneg);
}

void OcctViewerWidget::setLeftView()
{
    setViewOrientation(V3d_Xneg);
}

void OcctViewerWidget::setAxonometricView()
{
    setViewOrientation(V3d_XposYnegZpos);
}

void OcctViewerWidget::lookAtFace(const gp_Dir& direction)
{
    lookAlong(direction);
}

QString OcctViewerWidget::focusedViewId() const
{
    if (view.IsNull())
        return {};
    return m_session->focusedViewId(viewDirection());
}

void OcctViewerWidget::filterByViewFocus()
{
    if (!dimensionPresenter)
        return;
    applyDimensionVisibility();
    redrawView();
}

void OcctViewerWidget::applyDimensionVisibility()
{
    if (!dimensionPresenter)
        return;
    const QString focusedId = focusedViewId();
    // Set in one batch each: a thousand records set one by one cost a
    // redraw, or a copy of every overlay record, apiece.
    QHash<QString, bool> presented;
    QHash<QString, bool> overlaid;
    for (const velto::DimensionRecord& record : dimensionRecords()) {
        const bool shown = record.visible && !m_session->hiddenByFocus(record, focusedId)
            && (holeDimensionsShown || !isHoleDimension(record)) && !hiddenWithParts(record);
        (drawnByOverlay(record) ? overlaid : presented).insert(record.id, shown);
    }
    if (overlayRenderer && !overlaid.isEmpty())
        overlayRenderer->setDimensionsVisibility(overlaid);
    if (!presented.isEmpty())
        dimensionPresenter->setDimensionsVisibility(presented);
    // What is hidden no longer stands in another value's way.
    scheduleValueSeparation();
}

// ---- Viewport image -------------------------------------------------------

QPoint OcctViewerWidget::projectToPixel(const gp_Pnt& point) const
{
    if (view.IsNull())
        return QPoint(-1, -1);
    double xv = 0, yv = 0, zv = 0;
    view->Project(point.X(), point.Y(), point.Z(), xv, yv, zv);
    Standard_Integer xp = 0;
    Standard_Integer yp = 0;
    view->Convert(xv, yv, xp, yp);
    // The view counts device pixels; callers work in the widget's logical
    // ones, which differ on a scaled display.
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    return QPoint(static_cast<int>(xp / ratio), static_cast<int>(yp / ratio));
}

QPointF OcctViewerWidget::projectToPixelF(const gp_Pnt& point) const
{
    if (view.IsNull())
        return QPointF(-1, -1);
    const Handle(Graphic3d_Camera)& camera = view->Camera();
    if (camera.IsNull() || width() <= 0 || height() <= 0)
        return QPointF(projectToPixel(point));
    return velto::CameraViewportProjection(camera->Direction(), camera, rect()).projectToPixelF(point);
}

bool OcctViewerWidget::renderViewportImage(const QString& path, int w, int h, QString& error)
{
    if (!hasDisplay()) {
        error
            = QWidget::tr("No display: the 3D view cannot render an image here. Start Velto with an X display (DISPLAY "
                          "set, or under xvfb-run) to take screenshots.");
        return false;
    }
    bool rendered = false;
    QString failure;
    const bool ran = velto::runGuarded([&] { rendered = renderImage(path, w, h, error); }, failure);
    if (!ran) {
        error = QWidget::tr("Could not render the viewport image: %1").arg(failure);
        return false;
    }
    return rendered;
}

bool OcctViewerWidget::presentRecordsForImage(QString& error)
{
    if (!dimensionPresenter)
        return true;
    dimensionPresenter->removeAll();
    for (const velto::DimensionRecord& record : dimensionRecords()) {
        // The overlay's drawers paint the others over the rendered pixels.
        if (record.state != velto::DimensionState::Valid || velto::isOverlayDrawable(record))
            continue;
        QString message;
        if (!dimensionPresenter->display(record, message) && error.isEmpty())
            error = message;
    }
    filterByViewFocus();
    return error.isEmpty();
}

bool OcctViewerWidget::renderImage(const QString& path, int w, int h, QString& error)
{
    if (view.IsNull()) {
        error = QWidget::tr("Viewer is not ready");
        return false;
    }
    if (!window.IsNull() && width() > 0 && height() > 0) {
        window->DoResize();
        view->MustBeResized();
    }
    // The image is fitted on its own aspect; the user's camera comes back
    // whatever happens below.
    const Handle(Graphic3d_Camera)& live = view->Camera();
    Handle(Graphic3d_Camera) saved = new Graphic3d_Camera();
    saved->Copy(live);
    // A headless view draws its records for the image only.
    const bool composite = headless && !dimensionRecords().empty();
    const auto restore = [&] {
        if (composite && dimensionPresenter)
            dimensionPresenter->removeAll();
        live->Copy(saved);
        rescaleToPixels();
        // The values stand apart for the user's camera again at once.
        if (!headless && !overlayRenderer)
            separatePresentedValues();
        view->Redraw();
    };
    w = std::max(1, w);
    h = std::max(1, h);
    live->SetAspect(static_cast<double>(w) / static_cast<double>(h));
    fitAll(0.45);
    rescaleToPixels();
    if (composite) {
        QString ignored;
        presentRecordsForImage(ignored);
    }
    // Dimensions that a zoom leaves to compute later are computed for the
    // image now.
    if (dimensionPresenter)
        dimensionPresenter->finishRestyle();
    // The values the kernel draws stand apart as the image's camera sees
    // them.
    if (!headless && !overlayRenderer)
        separatePresentedValues(std::make_shared<velto::CameraViewportProjection>(
            cameraDirection().value_or(gp_Dir(0.0, 0.0, 1.0)), live, QRect(0, 0, w, h)));
    view->Redraw();
    Image_AlienPixMap pixels;
    V3d_ImageDumpOptions options;
    options.Width = w;
    options.Height = h;
    options.BufferType = Graphic3d_BT_RGB;
    options.StereoOptions = V3d_SDO_MONO;
    options.TileSize = 0;
    options.ToAdjustAspect = Standard_True;
    if (!view->ToPixMap(pixels, options)) {
        restore();
        error = QWidget::tr("Could not render the viewport image");
        return false;
    }
    const QByteArray utf8 = path.toUtf8();
    if (!pixels.Save(TCollection_AsciiString(utf8.constData()))) {
        restore();
        error = QWidget::tr("Could not save the image to %1").arg(path);
        return false;
    }
    // Records of the presenter are already in the pixels; the overlay's (or,
    // headless, those the drawers can paint) go on top.
    const bool annotate = (headless || overlayRenderer) && !dimensionRecords().empty();
    if (annotate && !annotateImage(path, live, error)) {
        restore();
        return false;
    }
    restore();
    error.clear();
    return true;
}

bool OcctViewerWidget::saveViewImage(const QString& path, QString& error)
{
    return renderViewportImage(path, std::max(width(), 960), std::max(height(), 640), error);
}

// ---- Records in the view --------------------------------------------------

bool OcctViewerWidget::setDimensionRecords(
    std::vector<velto::DimensionRecord>&& records, const velto::DimensionStyle& style, QString* error)
{
    return m_session->setDimensionRecords(std::move(records), style, error);
}

void OcctViewerWidget::clearDimensions()
{
    m_session->clearDimensions();
}

bool OcctViewerWidget::setGlobalStyle(const velto::DimensionStyle& style, bool applyToRecords)
{
    return m_session->setGlobalStyle(style, applyToRecords);
}

bool OcctViewerWidget::setDecimalPrecision(int precision)
{
    return m_session->setDecimalPrecision(precision);
}

bool OcctViewerWidget::isDimensionDrawn(const velto::DimensionRecord& record) const
{
    if (!dimensionsShown || !record.visible || record.state != velto::DimensionState::Valid)
        return false;
    if (!holeDimensionsShown && isHoleDimension(record))
        return false;
    if (hiddenWithParts(record))
        return false;
    return !m_session->viewFocus() || view.IsNull() || !m_session->hiddenByFocus(record, focusedViewId());
}

void OcctViewerWidget::setHoleDimensionsVisible(bool visible)
{
    if (holeDimensionsShown == visible)
        return;
    holeDimensionsShown = visible;
    filterByViewFocus();
}

void OcctViewerWidget::setDimensionsVisible(bool visible)
{
    dimensionsShown = visible;
    if (dimensionPresenter)
        dimensionPresenter->setVisible(visible);
    // The overlay draws most records: "Show Dimensions" off must reach it too.
    if (overlayRenderer)
        overlayRenderer->setDimensionsVisible(visible);
    if (visible)
        scheduleValueSeparation();
    redrawView();
}

// ---- Snapping and picking -------------------------------------------------

QPoint OcctViewerWidget::toDevicePixels(const QPoint& logical) const
{
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    return QPoint(
        static_cast<int>(std::lround(logical.x() * ratio)), static_cast<int>(std::lround(logical.y() * ratio)));
}

bool OcctViewerWidget::vertexSnapId(const QPoint& cursor, QString& id, gp_Pnt& point, double tolerance) const
{
    // Cursor and projected vertices are both logical pixels.
    double best = tolerance;
    bool found = false;
    for (const velto::PartIndex& part : model().parts) {
        for (const velto::VertexRecord& vertex : part.vertices) {
            const QPoint pixel = projectToPixel(vertex.point);
            const double d = std::hypot(double(pixel.x() - cursor.x()), double(pixel.y() - cursor.y()));
            if (d <= best) {
                id = QStringLiteral("%1/V%2").arg(part.id).arg(vertex.index);
                point = vertex.point;
                best = d;
                found = true;
            }
        }
    }
    return found;
}

void OcctViewerWidget::removeSnapMarker()
{
    if (!snapMarker.IsNull() && !context.IsNull())
        context->Remove(snapMarker, Standard_False);
    snapMarker.Nullify();
}

void OcctViewerWidget::showSnapMarker(const QPoint& cursor)
{
    removeSnapMarker();
    snapVertexId.clear();
    if (context.IsNull())
        return;
    QString id;
    gp_Pnt point;
    if (!vertexSnapId(cursor, id, point, 18.0))
        return;
    snapVertexId = id;
    snapVertexPoint = point;
    displaySnapMarker(point, 6.0);
}

void OcctViewerWidget::displaySnapMarker(const gp_Pnt& point, double width)
{
    Handle(AIS_Point) marker = new AIS_Point(new Geom_CartesianPoint(point));
    marker->SetColor(static_cast<Quantity_NameOfColor>(313));
    marker->SetWidth(width);
    context->Display(marker, 0, -1, Standard_False);
    snapMarker = marker;
}

void OcctViewerWidget::updateHoverSnapMarker(const QPoint& cursor)
{
    removeSnapMarker();
    snapCandidates.clear();
    snapIndex = 0;
    if (measureMode == MeasureMode::None || context.IsNull() || view.IsNull())
        return;
    const Handle(StdSelect_BRepOwner) owner = Handle(StdSelect_BRepOwner)::DownCast(context->DetectedOwner());
    if (owner.IsNull() || !owner->HasShape())
        return;
    // The owner holds the sub-shape as the part's presentation has it; a
    // part placed inside an assembly carries its placement on the owner.
    TopoDS_Shape shape = owner->Shape();
    if (shape.IsNull())
        return;
    if (owner->HasLocation())
        shape = shape.Moved(owner->Location());
    const QPoint device = toDevicePixels(cursor);
    double x = 0, y = 0, z = 0;
    view->Convert(device.x(), device.y(), x, y, z);
    std::optional<gp_Pnt> reference;
    if (measureMode == MeasureMode::PointDistance && firstPicked)
        reference = firstPoint;
    snapCandidates = velto::snapCandidates(shape, gp_Pnt(x, y, z), reference);
    if (measureMode == MeasureMode::LeaderNote && shape.ShapeType() == TopAbs_FACE) {
        // A note lands where the cursor meets the face, nowhere else.
        snapCandidates.clear();
        gp_Pnt hit;
        if (pickSurfacePoint(cursor, shape, hit))
            snapCandidates.push_back({ velto::SnapKind::Face, hit, shape });
    }
    if (snapCandidates.empty())
        return;
    std::size_t nearest = 0;
    int best = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < snapCandidates.size(); ++i) {
        const gp_Pnt& p = snapCandidates[i].point;
        Standard_Integer px = 0;
        Standard_Integer py = 0;
        view->Convert(p.X(), p.Y(), p.Z(), px, py);
        const int distance = std::abs(px - device.x()) + std::abs(py - device.y());
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    std::rotate(
        snapCandidates.begin(), snapCandidates.begin() + static_cast<std::ptrdiff_t>(nearest), snapCandidates.end());
    displaySnapMarker(snapCandidates.front().point, 5.0);
}

bool OcctViewerWidget::pickSurfacePoint(const QPoint& cursor, const TopoDS_Shape& face, gp_Pnt& out) const
{
    return velto::pickSurfacePoint(view, toDevicePixels(cursor), face, out);
}

bool OcctViewerWidget::pickDetectedFacePoint(const QPoint& cursor, const TopoDS_Shape& face, gp_Pnt& out) const
{
    const double tolerance = context.IsNull() ? 0.0 : static_cast<double>(context->PixelTolerance());
    return velto::pickFacePointNear(view, toDevicePixels(cursor), face, tolerance, out);
}

gp_Pnt OcctViewerWidget::pickPointOnPlane(const QPoint& cursor, const gp_Pln& plane) const
{
    return velto::pickPointOnPlane(view, toDevicePixels(cursor), plane);
}
