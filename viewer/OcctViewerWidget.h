#pragma once

#include "console/CommandHostBase.h"
#include "core/AssemblyTreeNode.h"
#include "core/DimensionService.h"
#include "core/MeasurementResult.h"
#include "core/PartIndex.h"
#include "core/SnapCandidates.h"
#include "core/StepReader.h"
#include "core/roughness/SurfaceRoughness.h"
#include "planning/DatumManager.h"
#include "presentation/ViewportProjection.h"
#include "recognition/cache/FeatureCache.h"
#include "viewer/MeasureMode.h"
#include "viewer/PickSequence.h"

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include <AIS_InteractiveContext.hxx>
#include <AIS_InteractiveObject.hxx>
#include <Aspect_DisplayConnection.hxx>
#include <Aspect_Window.hxx>
#include <OpenGl_GraphicDriver.hxx>
#include <TDocStd_Document.hxx>
#include <V3d_View.hxx>
#include <V3d_Viewer.hxx>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CommandInterpreter;

namespace velto {
class DimensionPresenter;
class RoughnessFaceColoring;
class SurfaceRoughnessPresenter;
class SurfaceRoughnessStore;
} // namespace velto

// The loaded model in an Open CASCADE 3D view on the widget's native X11
// window. Nothing of the graphics library exists until the widget is first
// shown (or an operation needs the view); the console language reaches the
// widget through its command-host operations.
class OcctViewerWidget : public QWidget, public velto::CommandHostBase, public velto::IViewportProjection {
public:
    using MeasureMode = velto::MeasureMode;

    explicit OcctViewerWidget(QWidget* parent = nullptr);
    ~OcctViewerWidget() override;

    OcctViewerWidget(const OcctViewerWidget&) = delete;
    OcctViewerWidget& operator=(const OcctViewerWidget&) = delete;

    QPaintEngine* paintEngine() const override { return nullptr; }

    // Start-up and state.
    void initializeViewer();
    bool isInitialized() const { return initialized; }
    // Headless: no annotation overlay or presentation refresh, and the model
    // and its commands work without a display (no 3D view then).
    void setHeadless(bool value) { headless = value; }
    bool isHeadless() const { return headless; }
    void queueResizeAndFit(bool fit);
    void resizeAndFit(bool fit);
    void setStatusCallback(std::function<void(const QString&)> callback) { statusCallback = std::move(callback); }
    void setDimensionsChangedCallback(std::function<void()> callback)
    {
        dimensionsChangedCallback = std::move(callback);
    }
    void setViewLabelChangedCallback(std::function<void(const QString&)> callback)
    {
        viewLabelChangedCallback = std::move(callback);
    }
    void setMeasureModeChangedCallback(std::function<void(MeasureMode)> callback)
    {
        measureModeChangedCallback = std::move(callback);
    }
    void setDimensionSelectionCallback(std::function<void(const std::vector<QString>&)> callback)
    {
        dimensionSelectionCallback = std::move(callback);
    }
    void setSurfaceRoughnessChangedCallback(std::function<void()> callback)
    {
        roughnessChangedCallback = std::move(callback);
    }
    void setRoughnessSelectionCallback(std::function<void(const std::vector<QString>&)> callback)
    {
        roughnessSelectionCallback = std::move(callback);
    }
    void setRoughnessEditor(std::function<bool(velto::SurfaceRoughnessRecord&)> editor)
    {
        roughnessEditor = std::move(editor);
    }
    void setNoteTextEditor(std::function<bool(QString&)> editor) { noteTextEditor = std::move(editor); }
    void setDimensionEditor(std::function<bool(velto::DimensionRecord&)> editor)
    {
        dimensionEditor = std::move(editor);
    }

    // Interaction mode: what a click on a part picks. Switching, even to the
    // mode already active, abandons whatever was being picked.
    void setMeasureMode(MeasureMode mode);
    MeasureMode currentMeasureMode() const { return measureMode; }

    // The console: one line in, the interpreter's reply out.
    QString runCommand(const QString& line);
    // Whether the reply of the last runCommand reported a failure; the reply
    // text cannot say so in every interface language.
    bool lastCommandFailed() const { return commandFailed; }
    velto::MeasurementResult measure(const QString& line);
    // Measure lines as one all-or-nothing change, and a dimension plan run
    // all or nothing (the reply is the plan result as JSON).
    bool runMeasureBatch(const QStringList& lines, QStringList& replies, QString& error);
    QString renderPlannedDimensions(const QJsonObject& plan);
    // A dimension moved elsewhere (the drawing sheet): one service update,
    // then refresh and notify as every edit does.
    bool updateDimension(const velto::DimensionRecord& record);

    // Model display.
    bool displayModel(velto::StepImportResult& result, QString& error, int& partCount);
    void clearModel();
    bool hasModel() const { return !document.IsNull(); }
    const std::vector<AssemblyTreeNode>& assemblyNodes() const { return assemblyTree; }
    const velto::ModelIndex& model() const { return modelIndex; }
    velto::DimensionService* dimensions() { return dimensionService.get(); }
    bool isLabelDisplayed(const QString& entry) const;
    void setLabelVisible(const QString& entry, bool visible);
    void selectLabel(const QString& entry);
    bool faceBoundariesVisible() const { return faceBoundaries; }
    void setFaceBoundariesVisible(bool visible);
    int tessellationQuality() const { return tessellation; }
    void setTessellationQuality(int quality);
    bool worldAxesVisible() const { return worldAxes; }
    void setWorldAxesVisible(bool visible);
    void fitAll(double margin);
    const Handle(AIS_InteractiveContext) & interactiveContext() const { return context; }
    const Handle(V3d_View) & view3d() const { return view; }
    int worldAxisCount() const { return static_cast<int>(axisObjects.size()); }

    // Camera.
    void setFrontView();
    void setBackView();
    void setBottomView();
    void setLeftView();
    void setAxonometricView();
    void setViewOrientation(V3d_TypeOfOrientation orientation);
    // Head-on along the direction, labels and focus untouched.
    void lookAtFace(const gp_Dir& direction);
    const QString& currentDrawingViewName() const { return currentViewName; }

    // The whole model fitted into a width x height image written to `path`
    // (format by suffix); the live camera is left as it was.
    bool renderViewportImage(const QString& path, int width, int height, QString& error);
    // At least 960 x 640, else the widget's size.
    bool saveViewImage(const QString& path, QString& error);

    // Viewport projection of the live view, in logical pixels.
    QPoint projectToPixel(const gp_Pnt& point) const override;
    QPointF projectToPixelF(const gp_Pnt& point) const override;
    QRect viewportRect() const override { return rect(); }

    // Command host.
    gp_Dir viewDirection() const override;
    bool isViewerReady() const override;
    void redraw() override;
    void updatePixelScale() override;
    void fitView() override;
    bool refreshDimensionPresentations(QString* error = nullptr) override;
    void notifyDimensionsChanged() override;
    bool showMeasurementResult(velto::MeasurementResult& result) override;
    void highlightShape(const TopoDS_Shape& shape, bool shaded) override;
    void clearHighlight() override;
    int setHoleCenterlinesVisible(bool visible) override;
    double worldUnitsPerPixel() const override;
    bool setStandardView(const QString& name) override;
    void viewAlongDirection(const gp_Dir& direction, const QString& label) override;
    void setViewFocus(bool focus) override;
    bool viewFocus() const override;

    const QString& currentViewLabel() const { return viewLabel; }

    // Records in the view.
    bool setDimensionRecords(
        std::vector<velto::DimensionRecord>&& records, const velto::DimensionStyle& style, QString* error = nullptr);
    void clearDimensions();
    bool setGlobalStyle(const velto::DimensionStyle& style, bool applyToRecords);
    bool setDecimalPrecision(int precision);
    void setDimensionsVisible(bool visible);
    void setDimensionEditAction(int action) { clickAction = action; }
    const velto::DimensionList& dimensionRecords() const;
    const velto::DimensionStyle& dimensionStyle() const;
    velto::DatumManager& datums() { return datumManager; }

    // Roughness records in the view. Every change refreshes the display and
    // then runs the roughness callback.
    bool setSurfaceRoughnessRecords(std::vector<velto::SurfaceRoughnessRecord>&& records, QString* error = nullptr);
    bool refreshSurfaceRoughness(QString* error = nullptr);
    bool refreshAnnotations() { return refreshSurfaceRoughness(nullptr); }
    void clearSurfaceRoughness();
    bool removeSurfaceRoughness(const std::vector<QString>& ids);
    bool setSurfaceRoughnessVisible(const QString& id, bool visible);
    bool undoSurfaceRoughnessEdit();
    bool redoSurfaceRoughnessEdit();
    bool updateSurfaceRoughness(const velto::SurfaceRoughnessRecord& record);
    // Back on its face: no leader attachment, the label at the anchor.
    bool resetSurfaceRoughnessPlacement(const QString& id);
    const std::vector<velto::SurfaceRoughnessRecord>& surfaceRoughnessRecords() const;
    const velto::SurfaceRoughnessPresenter* roughnessPresentations() const { return roughnessPresenter.get(); }
    const velto::RoughnessFaceColoring* roughnessFaceColors() const { return faceColoring.get(); }
    const velto::DimensionPresenter* presenter() const { return dimensionPresenter.get(); }

    // Snapping, in the widget's logical pixels.
    bool vertexSnapId(const QPoint& cursor, QString& id, gp_Pnt& point, double tolerance) const;
    void showSnapMarker(const QPoint& cursor);
    void removeSnapMarker();
    const QString& snappedVertexId() const { return snapVertexId; }
    const gp_Pnt& snappedVertexPoint() const { return snapVertexPoint; }
    // In a measure mode: the snap points of the sub-shape the context has
    // detected under the cursor, the one nearest the cursor first and marked.
    void updateHoverSnapMarker(const QPoint& cursor);
    const std::vector<velto::SnapCandidate>& hoverSnapCandidates() const { return snapCandidates; }
    bool hasSnapMarker() const { return !snapMarker.IsNull(); }
    // The point of a face under the cursor.
    bool pickSurfacePoint(const QPoint& cursor, const TopoDS_Shape& face, gp_Pnt& out) const;
    gp_Pnt pickPointOnPlane(const QPoint& cursor, const gp_Pln& plane) const;

protected:
    velto::DimensionService* hostDimensionService() const override { return dimensionService.get(); }
    const velto::ModelIndex* hostModel() const override { return &modelIndex; }
    const velto::SurfaceRoughnessStore* hostRoughnessStore() const override { return roughnessStore.get(); }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool hasNativeView() const;
    void applyTessellation();
    void rebuildWorldAxes();
    void removeWorldAxes();
    void rebuildHoleCenterlines();
    void removeHoleCenterlines();
    void rebuildDrawingViews();
    void setViewLabel(const QString& label);
    void applyViewFocusFilter();
    QString focusedViewId() const;
    QPoint toDevicePixels(const QPoint& logical) const;
    void displaySnapMarker(const gp_Pnt& point, double width);
    bool roughnessEdit(const std::function<bool(velto::SurfaceRoughnessStore&)>& operation);
    void notifyRoughnessChanged();
    // The annotation's own plane, else the plane through its anchor facing
    // the viewer.
    gp_Ax3 viewPlaneAt(const velto::SurfaceRoughnessRecord& record) const;
    bool hiddenByFocus(const velto::DimensionRecord& record, const QString& focusedId) const;

    // Declaration order is the reverse of destruction order: the services
    // go before the context they draw into, the context before the view.
    Handle(Aspect_DisplayConnection) displayConnection;
    Handle(OpenGl_GraphicDriver) graphicDriver;
    Handle(V3d_Viewer) viewer;
    Handle(V3d_View) view;
    Handle(Aspect_Window) window;
    Handle(AIS_InteractiveContext) context;
    Handle(TDocStd_Document) document;
    std::map<QString, Handle(AIS_InteractiveObject)> labelObjects;
    std::vector<AssemblyTreeNode> assemblyTree;
    velto::ModelIndex modelIndex;
    velto::FeatureCache featureCache;
    QString currentViewName;
    Handle(AIS_InteractiveObject) highlightObject;
    Handle(AIS_InteractiveObject) snapMarker;
    std::vector<Handle(AIS_InteractiveObject)> centerlineObjects;
    std::vector<Handle(AIS_InteractiveObject)> axisObjects;
    std::function<void()> dimensionsChangedCallback;
    std::function<void(const std::vector<QString>&)> dimensionSelectionCallback;
    std::function<void()> roughnessChangedCallback;
    std::function<void(const std::vector<QString>&)> roughnessSelectionCallback;
    std::function<bool(velto::SurfaceRoughnessRecord&)> roughnessEditor;
    std::function<bool(QString&)> noteTextEditor;
    std::function<bool(velto::DimensionRecord&)> dimensionEditor;
    std::unique_ptr<velto::DimensionPresenter> dimensionPresenter;
    std::unique_ptr<velto::DimensionService> dimensionService;
    std::unique_ptr<CommandInterpreter> interpreter;
    std::unique_ptr<velto::SurfaceRoughnessPresenter> roughnessPresenter;
    std::unique_ptr<velto::RoughnessFaceColoring> faceColoring;
    std::unique_ptr<velto::SurfaceRoughnessStore> roughnessStore;
    velto::DatumManager datumManager;
    velto::PickSequence pickSequence;
    std::vector<velto::SnapCandidate> snapCandidates;
    int snapIndex = 0;
    std::function<void(const QString&)> statusCallback;
    std::function<void(MeasureMode)> measureModeChangedCallback;
    std::function<void(const QString&)> viewLabelChangedCallback;
    QString viewLabel;
    MeasureMode measureMode = MeasureMode::None;
    QString snapVertexId;
    gp_Pnt snapVertexPoint;
    gp_Pnt firstPoint;
    bool firstPicked = false;
    int clickAction = 0;
    int tessellation = 1;
    bool faceBoundaries = true;
    bool holeCenterlines = false;
    bool worldAxes = true;
    bool focusOnView = true;
    bool initialized = false;
    bool headless = false;
    bool commandFailed = false;
};
