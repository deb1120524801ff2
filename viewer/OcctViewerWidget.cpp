// The 3D view widget itself: its construction and teardown, the Open CASCADE
// view on its native window (made, released, or abandoned when another
// program destroys the window), the paint, resize and show events, and the
// session calls it passes on.
#include "viewer/OcctViewerWidget.h"

#include "core/KernelGuard.h"
#include "core/MeasurementResult.h"
#include "presentation/AnnotationOverlay.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/QtOverlayRenderer.h"
#include "presentation/SurfaceRoughnessPresenter.h"
#include "viewer/AnnotationOverlaySupport.h"
#include "viewer/FaceNearestPoints.h"
#include "viewer/NativeSurface.h"
#include "viewer/PartPresentation.h"
#include "viewer/SeenPickFilter.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <Prs3d_Drawer.hxx>
#include <Xw_Window.hxx>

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
