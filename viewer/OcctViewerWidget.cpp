#include "viewer/OcctViewerWidget.h"

#include "console/CommandInterpreter.h"
#include "core/DimensionProfile.h"
#include "core/DocumentParts.h"
#include "core/MeasurementResult.h"
#include "core/roughness/SurfaceRoughnessStore.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/SurfaceRoughnessPresenter.h"
#include "viewer/CameraViewportProjection.h"
#include "viewer/MeasureModeSelection.h"
#include "viewer/PartPresentation.h"
#include "viewer/SurfacePicking.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QSettings>
#include <QShowEvent>
#include <QTimer>

#include <StdSelect_BRepOwner.hxx>
#include <TopoDS.hxx>

#include <AIS_Point.hxx>
#include <AIS_Shape.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepTools.hxx>
#include <Bnd_Box.hxx>
#include <Geom_CartesianPoint.hxx>
#include <Graphic3d_Camera.hxx>
#include <Image_AlienPixMap.hxx>
#include <Prs3d_Drawer.hxx>
#include <Prs3d_LineAspect.hxx>
#include <TCollection_AsciiString.hxx>
#include <V3d_ImageDumpOptions.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <Xw_Window.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

struct Tessellation {
    double coefficient;
    double angleDegrees;
};

Tessellation tessellationFor(int quality)
{
    switch (quality) {
    case 0:
        return { 0.01, 30.0 };
    case 2:
        return { 0.0002, 12.0 };
    case 3:
        return { 0.00005, 8.0 };
    default:
        return { 0.001, 20.0 };
    }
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

// The viewer opens models in this axonometric view (eye direction).
const gp_Dir kAxonometric(1.0, -1.0, 1.0);

struct NamedView {
    const char* name;
    V3d_TypeOfOrientation orientation;
};

// Eye directions as the headless host names them: front looks from -Y.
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
    case V3d_Zpos:
        return QWidget::tr("Top");
    case V3d_Xpos:
        return QWidget::tr("Right");
    case V3d_XposYnegZpos:
        return QWidget::tr("Axonometric");
    default:
        return QWidget::tr("Custom");
    }
}

} // namespace

OcctViewerWidget::OcctViewerWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MouseTracking);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

OcctViewerWidget::~OcctViewerWidget()
{
    // Nothing below may call back into a window that is going away.
    statusCallback = nullptr;
    measureModeChangedCallback = nullptr;
    roughnessChangedCallback = nullptr;
    roughnessSelectionCallback = nullptr;
    roughnessEditor = nullptr;
    dimensionEditor = nullptr;
    clearModel();
    roughnessStore.reset();
    faceColoring.reset();
    roughnessPresenter.reset();
    setDrawingCache(nullptr);
    interpreter.reset();
    dimensionService.reset();
    dimensionPresenter.reset();
}

bool OcctViewerWidget::hasNativeView() const
{
    // Only an X11 window can carry the GLX view; the window id of another
    // platform plugin (offscreen, wayland) would abort the X server call.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void OcctViewerWidget::initializeViewer()
{
    if (initialized)
        return;
    // A headless viewer without a display (a tool server started in the
    // background) still needs the model, its presentations and the command
    // interpreter; only the 3D view itself is left out. A graphic driver
    // without a display connection computes presentations and never draws.
    const bool nativeView = hasNativeView();
    if (!nativeView && !headless)
        return;
    const WId id = nativeView ? winId() : 0;
    if (nativeView && id == 0)
        return;
    if (nativeView)
        displayConnection = new Aspect_DisplayConnection();
    graphicDriver = new OpenGl_GraphicDriver(displayConnection, nativeView ? Standard_True : Standard_False);
    viewer = new V3d_Viewer(graphicDriver);
    viewer->SetDefaultLights();
    viewer->SetLightOn();
    context = new AIS_InteractiveContext(viewer);
    context->SetPixelTolerance(6);
    dimensionPresenter = std::make_unique<velto::DimensionPresenter>(context);
    dimensionService = std::make_unique<velto::DimensionService>();
    dimensionService->setCurrentStyle(velto::loadDimensionProfile().style, true);
    interpreter
        = std::make_unique<CommandInterpreter>(&modelIndex, &featureCache, dimensionService.get(), &datumManager, this);
    setDrawingCache(&interpreter->drawingCache());
    roughnessPresenter = std::make_unique<velto::SurfaceRoughnessPresenter>(context);
    faceColoring = std::make_unique<velto::RoughnessFaceColoring>(context);
    roughnessStore = std::make_unique<velto::SurfaceRoughnessStore>();
    applyTessellation();
    applyFaceBoundaryAspect(context->DefaultDrawer(), faceBoundaries);
    if (!nativeView) {
        initialized = true;
        return;
    }
    view = viewer->CreateView();
    window = new Xw_Window(displayConnection, static_cast<Aspect_Drawable>(id));
    view->SetWindow(window);
    if (!window->IsMapped())
        window->Map();
    view->SetBgGradientColors(Quantity_Color(0.173, 0.2, 0.239, Quantity_TOC_sRGB),
        Quantity_Color(0.086, 0.106, 0.129, Quantity_TOC_sRGB), Aspect_GradientFillMethod_Vertical, Standard_False);
    view->SetProj(V3d_XposYnegZpos, Standard_False);
    view->TriedronDisplay(Aspect_TOTP_LEFT_LOWER, static_cast<Quantity_NameOfColor>(508), 0.08, V3d_ZBUFFER);
    initialized = true;
    if (width() > 0 && height() > 0) {
        window->DoResize();
        view->MustBeResized();
        updatePixelScale();
        view->Redraw();
    }
    queueResizeAndFit(false);
}

void OcctViewerWidget::applyTessellation()
{
    if (context.IsNull())
        return;
    const Tessellation t = tessellationFor(tessellation);
    context->DefaultDrawer()->SetDeviationCoefficient(t.coefficient);
    context->DefaultDrawer()->SetDeviationAngle(t.angleDegrees * 0.017453292519943295);
}

void OcctViewerWidget::queueResizeAndFit(bool fit)
{
    QTimer::singleShot(0, this, [this, fit] { resizeAndFit(fit); });
}

void OcctViewerWidget::resizeAndFit(bool fit)
{
    if (view.IsNull() || window.IsNull() || width() <= 0 || height() <= 0)
        return;
    window->DoResize();
    view->MustBeResized();
    if (fit && hasModel()) {
        view->FitAll(0.01, Standard_False);
        view->ZFitAll(1.0);
    }
    updatePixelScale();
    view->Redraw();
}

void OcctViewerWidget::paintEvent(QPaintEvent*)
{
    initializeViewer();
    if (!view.IsNull())
        view->Redraw();
}

void OcctViewerWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (view.IsNull() || window.IsNull() || width() <= 0 || height() <= 0)
        return;
    window->DoResize();
    view->MustBeResized();
    updatePixelScale();
    view->Redraw();
}

void OcctViewerWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    initializeViewer();
    queueResizeAndFit(hasModel());
}

QString OcctViewerWidget::runCommand(const QString& line)
{
    commandFailed = true;
    if (!interpreter)
        return QWidget::tr("Viewer is not ready");
    const QString reply = interpreter->execute(line);
    commandFailed = interpreter->lastLineFailed();
    return reply;
}

velto::MeasurementResult OcctViewerWidget::measure(const QString& line)
{
    if (!interpreter)
        return velto::MeasurementResult::failure(QWidget::tr("Viewer is not ready"));
    return interpreter->measure(line);
}

bool OcctViewerWidget::runMeasureBatch(const QStringList& lines, QStringList& replies, QString& error)
{
    replies.clear();
    if (!interpreter) {
        error = QWidget::tr("Viewer is not ready");
        return false;
    }
    return interpreter->runMeasureBatch(lines, replies, error);
}

QString OcctViewerWidget::renderPlannedDimensions(const QJsonObject& plan)
{
    if (!interpreter)
        return QWidget::tr("Viewer is not ready");
    return interpreter->renderPlannedDimensions(plan);
}

bool OcctViewerWidget::updateDimension(const velto::DimensionRecord& record)
{
    return edit([&](velto::DimensionService& s) { return s.updateDimension(record); });
}

// ---- Model display --------------------------------------------------------

bool OcctViewerWidget::displayModel(velto::StepImportResult& result, QString& error, int& partCount)
{
    initializeViewer();
    partCount = 0;
    if (result.document.IsNull() || !result.error.isEmpty()) {
        error = result.error;
        return false;
    }
    clearModel();
    document = std::move(result.document);
    result.document.Nullify();
    modelIndex.setUnits(result.lengthUnit);

    // One walk gives the parts, their ids and the tree; the view shows what
    // the part index holds, so a pick names the part the console knows.
    int tooDeep = 0;
    const std::vector<velto::DocumentLeafPart> leaves
        = velto::collectLeafParts(document, result.freeShapes, &tooDeep, &assemblyTree);
    for (const velto::DocumentLeafPart& leaf : leaves) {
        ++partCount;
        if (!context.IsNull() && !leaf.label.IsNull()) {
            Handle(PartPresentation) object = new PartPresentation(leaf.label, faceBoundaries);
            // The walk places a nested instance through every assembly above
            // it; the label itself only knows its place in its own parent.
            const TopoDS_Shape own = XCAFDoc_ShapeTool::GetShape(leaf.label);
            if (!leaf.shape.IsNull() && !own.IsNull()) {
                const TopLoc_Location above = leaf.shape.Location() * own.Location().Inverted();
                if (!above.IsIdentity())
                    object->SetLocalTransformation(above.Transformation());
            }
            context->Display(object, AIS_Shaded, 0, Standard_False);
            labelObjects[leaf.entry] = object;
        }
        if (!leaf.shape.IsNull())
            modelIndex.addPart(leaf.entry, leaf.name, leaf.shape, velto::makeFaceColourFunction(document, leaf));
    }
    if (tooDeep > 0 && statusCallback)
        statusCallback(QWidget::tr("Assembly branches nested more than %1 levels deep were left out: %2")
                           .arg(velto::kMaxAssemblyDepth)
                           .arg(tooDeep));
    featureCache.rebuild(modelIndex);
    rebuildDrawingViews();
    rebuildHoleCenterlines();
    rebuildWorldAxes();
    if (!context.IsNull())
        context->UpdateCurrentViewer();
    if (!view.IsNull()) {
        view->SetProj(V3d_XposYnegZpos, Standard_False);
        if (!window.IsNull() && width() > 0 && height() > 0) {
            window->DoResize();
            view->MustBeResized();
            view->FitAll(0.01, Standard_False);
            view->ZFitAll(1.0);
            updatePixelScale();
            view->Redraw();
        }
    }
    queueResizeAndFit(true);
    error.clear();
    return true;
}

void OcctViewerWidget::rebuildDrawingViews()
{
    rebuildDrawingViewSet();
    currentViewName.clear();
}

void OcctViewerWidget::clearModel()
{
    featureCache.clear();
    drawingViewSet = velto::DrawingViewSet();
    currentViewName.clear();
    removeHoleCenterlines();
    removeWorldAxes();
    if (dimensionPresenter)
        dimensionPresenter->removeAll();
    if (dimensionService)
        dimensionService->clear();
    if (faceColoring)
        faceColoring->clear();
    if (roughnessPresenter)
        roughnessPresenter->removeAll();
    if (roughnessStore)
        roughnessStore->reset();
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
    assemblyTree.clear();
    modelIndex.clear();
    datumManager.clear();
    highlightObject.Nullify();
    document.Nullify();
    if (!view.IsNull())
        view->Redraw();
}

bool OcctViewerWidget::isLabelDisplayed(const QString& entry) const
{
    const auto it = labelObjects.find(entry);
    return !context.IsNull() && it != labelObjects.end() && context->IsDisplayed(it->second);
}

void OcctViewerWidget::setLabelVisible(const QString& entry, bool visible)
{
    const auto it = labelObjects.find(entry);
    if (context.IsNull() || it == labelObjects.end())
        return;
    if (visible) {
        context->Display(it->second, AIS_Shaded, 0, Standard_False);
        // Displaying again activates the whole-shape mode only: a measure
        // mode in progress must still pick edges, vertices or faces.
        velto::applyMeasureModeSelection(context, it->second, measureMode);
    } else {
        context->Erase(it->second, Standard_False);
    }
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
    if (!view.IsNull())
        view->Redraw();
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
        // display meshes with the new deflection.
        BRepTools::Clean(shape->Shape());
        shape->SetToUpdate();
        context->Redisplay(shape, Standard_False);
    }
    if (!view.IsNull())
        view->Redraw();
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
        for (const velto::PartIndex& part : modelIndex.parts) {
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
    context->UpdateCurrentViewer();
}

void OcctViewerWidget::removeHoleCenterlines()
{
    if (!context.IsNull())
        for (const Handle(AIS_InteractiveObject) & object : centerlineObjects)
            context->Remove(object, Standard_False);
    centerlineObjects.clear();
}

void OcctViewerWidget::rebuildHoleCenterlines()
{
    removeHoleCenterlines();
    if (context.IsNull())
        return;
    if (holeCenterlines) {
        for (const velto::PartIndex& part : modelIndex.parts) {
            for (const velto::HoleRecord& hole : featureCache.holes(part).holes) {
                const velto::HoleCenterline ends = velto::holeCenterline(hole, hole.centerlineOverhang());
                if (ends.start.Distance(ends.end) <= 0.0)
                    continue;
                Handle(AIS_Shape) line = auxiliaryLine(ends.start, ends.end, Quantity_NOC_YELLOW, Aspect_TOL_DASH);
                context->Display(line, 0, -1, Standard_False);
                centerlineObjects.push_back(line);
            }
        }
    }
    context->UpdateCurrentViewer();
}

int OcctViewerWidget::setHoleCenterlinesVisible(bool visible)
{
    holeCenterlines = visible;
    rebuildHoleCenterlines();
    return static_cast<int>(centerlineObjects.size());
}

void OcctViewerWidget::fitAll(double margin)
{
    if (view.IsNull())
        return;
    Bnd_Box box;
    for (const velto::PartIndex& part : modelIndex.parts) {
        if (part.hasBounds()) {
            box.Add(part.boundsMin());
            box.Add(part.boundsMax());
        }
    }
    if (dimensionService) {
        for (const velto::DimensionRecord& record : dimensionService->records()) {
            if (!record.visible || record.state != velto::DimensionState::Valid)
                continue;
            for (const gp_Pnt& p : record.measurementPoints)
                box.Add(p);
            for (const velto::GeometryReference& reference : record.references)
                if (reference.hasPoint)
                    box.Add(reference.point);
            if (record.placement.hasTextPosition)
                box.Add(record.placement.textPosition);
        }
    }
    if (box.IsVoid())
        view->FitAll(margin, Standard_True);
    else
        view->FitAll(box, margin, Standard_True);
    view->ZFitAll(1.0);
}

// ---- Command host ---------------------------------------------------------

gp_Dir OcctViewerWidget::viewDirection() const
{
    if (view.IsNull())
        return kAxonometric;
    double x = 0, y = 0, z = 0;
    view->Proj(x, y, z);
    if (std::sqrt(x * x + y * y + z * z) <= 1e-12)
        return kAxonometric;
    return gp_Dir(x, y, z);
}

bool OcctViewerWidget::isViewerReady() const
{
    // Without a display a headless viewer takes commands with no view to
    // draw them on.
    return dimensionPresenter != nullptr && (!view.IsNull() || (headless && initialized));
}

void OcctViewerWidget::redraw()
{
    if (!view.IsNull())
        view->Redraw();
}

void OcctViewerWidget::updatePixelScale()
{
    if (view.IsNull() || !dimensionPresenter)
        return;
    const double unitsPerPixel = view->Convert(1000) / 1000.0;
    dimensionPresenter->setWorldUnitsPerPixel(unitsPerPixel);
    if (roughnessPresenter)
        roughnessPresenter->setWorldUnitsPerPixel(unitsPerPixel);
}

void OcctViewerWidget::fitView()
{
    initializeViewer();
    if (view.IsNull())
        return;
    fitAll(0.22);
    updatePixelScale();
}

bool OcctViewerWidget::refreshDimensionPresentations(QString* error)
{
    if (headless)
        return true;
    if (!dimensionPresenter || !dimensionService)
        return false;
    dimensionPresenter->removeAll();
    // One record that cannot be shown must not hide every later one: each
    // valid record is tried and the first failure is reported. Dangling and
    // invalid records are never shown.
    QString first;
    for (const velto::DimensionRecord& record : dimensionService->records()) {
        if (record.state != velto::DimensionState::Valid)
            continue;
        QString message;
        if (!dimensionPresenter->display(record, message) && first.isEmpty())
            first = message.isEmpty() ? QWidget::tr("Dimension %1 could not be shown").arg(record.id) : message;
    }
    if (focusOnView)
        applyViewFocusFilter();
    else
        redraw();
    if (roughnessStore && !roughnessStore->records().empty())
        refreshSurfaceRoughness(nullptr);
    if (error)
        *error = first;
    return first.isEmpty();
}

void OcctViewerWidget::notifyDimensionsChanged()
{
    if (dimensionsChangedCallback)
        dimensionsChangedCallback();
}

bool OcctViewerWidget::showMeasurementResult(velto::MeasurementResult& result)
{
    if (!result.ok)
        return false;
    if (!headless && dimensionPresenter) {
        QString message;
        if (!dimensionPresenter->display(result.record, message)) {
            if (dimensionService)
                dimensionService->removeDimension(result.record.id);
            result.ok = false;
            result.error = message.isEmpty() ? QStringLiteral("The dimension could not be shown") : message;
            return false;
        }
        if (!context.IsNull())
            context->UpdateCurrentViewer();
    }
    notifyDimensionsChanged();
    return true;
}

void OcctViewerWidget::highlightShape(const TopoDS_Shape& shape, bool shaded)
{
    if (context.IsNull())
        return;
    clearHighlight();
    if (shape.IsNull())
        return;
    Handle(AIS_Shape) object = new AIS_Shape(shape);
    object->SetColor(static_cast<Quantity_NameOfColor>(356));
    object->SetWidth(4.0);
    context->Display(object, shaded ? AIS_Shaded : AIS_WireFrame, -1, Standard_False);
    highlightObject = object;
    redraw();
}

void OcctViewerWidget::clearHighlight()
{
    if (!context.IsNull() && !highlightObject.IsNull())
        context->Remove(highlightObject, Standard_False);
    highlightObject.Nullify();
}

double OcctViewerWidget::worldUnitsPerPixel() const
{
    return dimensionPresenter ? dimensionPresenter->worldUnitsPerPixel() : 1.0;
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
        updatePixelScale();
        applyViewFocusFilter();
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

bool OcctViewerWidget::setStandardView(const QString& name)
{
    const QString wanted = name.toLower();
    for (const NamedView& named : kNamedViews) {
        if (wanted != QLatin1String(named.name))
            continue;
        setViewOrientation(named.orientation);
        currentViewName.clear();
        return true;
    }
    return false;
}

void OcctViewerWidget::viewAlongDirection(const gp_Dir& direction, const QString& label)
{
    currentViewName = drawingViewSet.ensureViewForDirection(direction, label)->id;
    initializeViewer();
    if (!view.IsNull()) {
        view->SetProj(direction.X(), direction.Y(), direction.Z());
        fitAll(0.22);
        updatePixelScale();
    }
    applyViewFocusFilter();
}

void OcctViewerWidget::lookAtFace(const gp_Dir& direction)
{
    initializeViewer();
    if (view.IsNull())
        return;
    view->SetProj(direction.X(), direction.Y(), direction.Z());
    fitAll(0.22);
    updatePixelScale();
}

void OcctViewerWidget::setViewFocus(bool focus)
{
    if (focus == focusOnView)
        return;
    focusOnView = focus;
    applyViewFocusFilter();
}

bool OcctViewerWidget::viewFocus() const
{
    return focusOnView;
}

QString OcctViewerWidget::focusedViewId() const
{
    if (!focusOnView || view.IsNull() || drawingViewSet.views.empty())
        return {};
    const velto::DrawingView* found = drawingViewSet.findViewByDirection(viewDirection(), 1.0);
    return found ? found->id : QString();
}

bool OcctViewerWidget::hiddenByFocus(const velto::DimensionRecord& record, const QString& focusedId) const
{
    return focusOnView && !focusedId.isEmpty() && !record.placement.viewId.isEmpty()
        && record.placement.viewId != focusedId;
}

void OcctViewerWidget::applyViewFocusFilter()
{
    if (!dimensionPresenter || !dimensionService)
        return;
    const QString focusedId = focusedViewId();
    // Without the overlay every record is a presentation of the presenter.
    for (const velto::DimensionRecord& record : dimensionService->records())
        dimensionPresenter->setDimensionVisible(record.id, record.visible && !hiddenByFocus(record, focusedId));
    redraw();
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
    const auto restore = [&] {
        live->Copy(saved);
        updatePixelScale();
        view->Redraw();
    };
    w = std::max(1, w);
    h = std::max(1, h);
    live->SetAspect(static_cast<double>(w) / static_cast<double>(h));
    fitAll(0.45);
    updatePixelScale();
    // Dimensions that a zoom leaves to compute later are computed for the
    // image now.
    if (dimensionPresenter)
        dimensionPresenter->finishRestyle();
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
    // Records are presentations of the presenter and so already in the
    // pixels; nothing is painted over them a second time.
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
    if (!dimensionService) {
        if (error)
            *error = QWidget::tr("Dimension service is not initialized");
        return false;
    }
    // This workstation's display settings win over what the project stored,
    // but only those it actually has: an absent key keeps the project's own
    // value, so opening and autosaving never rewrites it.
    const QSettings settings;
    const auto present = [&](const char* key) { return settings.contains(QLatin1String(key)); };
    velto::DimensionStyle installed = style;
    const auto adjust = [&](velto::DimensionStyle& target) {
        if (present("dimensions/showUnitSuffix"))
            target.showUnitSuffix = settings.value(QStringLiteral("dimensions/showUnitSuffix")).toBool();
        if (present("dimensionProfile/format/trailingZeros"))
            target.trailingZeros = settings.value(QStringLiteral("dimensionProfile/format/trailingZeros")).toBool();
        if (present("dimensions/decimalPrecision"))
            target.precision = std::clamp(
                settings.value(QStringLiteral("dimensions/decimalPrecision"), style.precision).toInt(), 0, 8);
    };
    adjust(installed);
    for (velto::DimensionRecord& record : records)
        adjust(record.style);
    dimensionService->loadDimensions(std::move(records), installed);
    const bool shown = refreshDimensionPresentations(error);
    notifyDimensionsChanged();
    return shown;
}

void OcctViewerWidget::clearDimensions()
{
    if (dimensionPresenter)
        dimensionPresenter->removeAll();
    if (dimensionService)
        dimensionService->clearDimensions();
    snapVertexId.clear();
    removeSnapMarker();
    redraw();
    notifyDimensionsChanged();
}

bool OcctViewerWidget::setGlobalStyle(const velto::DimensionStyle& style, bool applyToRecords)
{
    return edit([&](velto::DimensionService& s) { return s.setCurrentStyle(style, applyToRecords); });
}

bool OcctViewerWidget::setDecimalPrecision(int precision)
{
    if (!dimensionService)
        return false;
    // Every other path keeps precisions within 0-8; a stored setting or a
    // caller must not push a record outside what the text formatter allows.
    precision = std::clamp(precision, 0, 8);
    velto::DimensionStyle style = dimensionService->currentStyle();
    style.precision = precision;
    dimensionService->setCurrentStyle(style, true);
    const std::vector<velto::DimensionRecord> records = dimensionService->records().toVector();
    for (velto::DimensionRecord record : records) {
        if (record.style.precision == precision)
            continue;
        record.style.precision = precision;
        dimensionService->updateDimension(record);
    }
    refreshDimensionPresentations(nullptr);
    notifyDimensionsChanged();
    return true;
}

void OcctViewerWidget::setDimensionsVisible(bool visible)
{
    if (dimensionPresenter)
        dimensionPresenter->setVisible(visible);
    redraw();
}

const velto::DimensionList& OcctViewerWidget::dimensionRecords() const
{
    static const velto::DimensionList empty;
    return dimensionService ? dimensionService->records() : empty;
}

const velto::DimensionStyle& OcctViewerWidget::dimensionStyle() const
{
    static const velto::DimensionStyle fallback;
    return dimensionService ? dimensionService->currentStyle() : fallback;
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
    for (const velto::PartIndex& part : modelIndex.parts) {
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

void OcctViewerWidget::setMeasureMode(MeasureMode mode)
{
    initializeViewer();
    if (dimensionPresenter)
        dimensionPresenter->clearPreview();
    if (roughnessPresenter)
        roughnessPresenter->clearPreview();
    removeSnapMarker();
    snapCandidates.clear();
    snapIndex = 0;
    measureMode = mode;
    firstPicked = false;
    const velto::MeasureModeTraits traits = velto::measureModeTraits(mode);
    pickSequence.reset(static_cast<std::uint64_t>(traits.picks));
    if (context.IsNull())
        return;
    context->ClearSelected(Standard_False);
    for (const auto& [entry, object] : labelObjects)
        velto::applyMeasureModeSelection(context, object, mode);
    if (dimensionPresenter)
        dimensionPresenter->setSelectionEnabled(mode == MeasureMode::None);
    if (roughnessPresenter)
        roughnessPresenter->setSelectionEnabled(mode == MeasureMode::None);
    context->UpdateCurrentViewer();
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

gp_Pnt OcctViewerWidget::pickPointOnPlane(const QPoint& cursor, const gp_Pln& plane) const
{
    return velto::pickPointOnPlane(view, toDevicePixels(cursor), plane);
}
