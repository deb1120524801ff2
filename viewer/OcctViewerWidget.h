#pragma once

#include "core/AssemblyTreeNode.h"
#include "core/MeasurementResult.h"
#include "core/PartIndex.h"
#include "core/SnapCandidates.h"
#include "core/StepReader.h"
#include "core/roughness/SurfaceRoughness.h"
#include "planning/DatumManager.h"
#include "presentation/ViewportProjection.h"
#include "session/ModelSession.h"
#include "session/SessionCommandHost.h"
#include "session/SessionDisplay.h"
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
#include <V3d_View.hxx>
#include <V3d_Viewer.hxx>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace velto {
class DimensionPresenter;
class RoughnessFaceColoring;
class SurfaceRoughnessPresenter;
class SurfaceRoughnessStore;
} // namespace velto

// Shows a model session in an Open CASCADE 3D view on the widget's native
// X11 window, and edits it through mouse, keys and console lines. The model
// (document, index, caches, frames, records) lives in the session; the
// widget adds the camera, picking and the presentations. Nothing of the
// graphics library exists until the widget is first shown, and nothing at
// all on a platform without X (a tool server without a display): the
// session then answers every command by itself and nothing is meshed.
class OcctViewerWidget : public QWidget,
                         public velto::SessionCommandHost,
                         public velto::IViewportProjection,
                         private velto::SessionDisplay {
public:
    using MeasureMode = velto::MeasureMode;

    // A widget with a session of its own, or one showing `session`.
    explicit OcctViewerWidget(QWidget* parent = nullptr);
    explicit OcctViewerWidget(std::shared_ptr<velto::ModelSession> session, QWidget* parent = nullptr);
    ~OcctViewerWidget() override;

    OcctViewerWidget(const OcctViewerWidget&) = delete;
    OcctViewerWidget& operator=(const OcctViewerWidget&) = delete;

    QPaintEngine* paintEngine() const override { return nullptr; }

    velto::ModelSession& session() const { return *m_session; }

    // Start-up and state.
    void initializeViewer();
    bool isInitialized() const { return initialized; }
    // Whether this platform gives the widget a 3D view at all (X11).
    bool hasDisplay() const;
    // Headless (a tool server): no presentation of the records, which are
    // drawn only into rendered images.
    void setHeadless(bool value) { headless = value; }
    bool isHeadless() const { return headless; }
    void queueResizeAndFit(bool fit);
    void resizeAndFit(bool fit);
    // The 3D view, its context, window and presentations go, while the
    // native window and the display connection still exist; the model stays
    // in the session. Runs by itself before the native window is destroyed.
    void releaseView();
    void setStatusCallback(std::function<void(const QString&)> callback) { statusCallback = std::move(callback); }
    void setDimensionsChangedCallback(std::function<void()> callback);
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
    void setSurfaceRoughnessChangedCallback(std::function<void()> callback);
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

    // The console: one line in, the session's reply out; "Viewer is not
    // ready" until the viewer has been initialised.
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
    bool hasModel() const { return m_session->hasModel(); }
    const std::vector<AssemblyTreeNode>& assemblyNodes() const { return m_session->assemblyNodes(); }
    const velto::ModelIndex& model() const { return m_session->model(); }
    velto::DimensionService* dimensions() { return &m_session->dimensionService(); }
    void rebuildFeatureCache() { m_session->rebuildFeatureCache(); }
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
    const QString& currentDrawingViewName() const { return m_session->currentViewName(); }
    const velto::DrawingViewSet& drawingViewSet() const { return m_session->drawingViewSet(); }

    // The whole model fitted into a width x height image written to `path`
    // (format by suffix), with the records the view focus shows; the live
    // camera is left as it was. Without a display: refused, saying how to
    // get one.
    bool renderViewportImage(const QString& path, int width, int height, QString& error);
    // At least 960 x 640, else the widget's size.
    bool saveViewImage(const QString& path, QString& error);
    // The view as the user sees it now, fitted into a width x height image
    // written to `path`: no refit, no restyle, nothing drawn on screen, so an
    // automatic save never moves the camera or stalls on the annotations. A
    // headless view, which shows nothing, renders as renderViewportImage.
    bool renderThumbnailImage(const QString& path, int width, int height, QString& error);

    // Viewport projection of the live view, in logical pixels.
    gp_Dir viewDirection() const override;
    double worldUnitsPerPixel() const override;
    QPoint projectToPixel(const gp_Pnt& point) const override;
    QPointF projectToPixelF(const gp_Pnt& point) const override;
    QRect viewportRect() const override { return rect(); }

    // The viewer is ready once initialised, with or without a display.
    bool isViewerReady() const override;

    const QString& currentViewLabel() const { return viewLabel; }

    // Records in the view.
    bool setDimensionRecords(
        std::vector<velto::DimensionRecord>&& records, const velto::DimensionStyle& style, QString* error = nullptr);
    void clearDimensions();
    bool setGlobalStyle(const velto::DimensionStyle& style, bool applyToRecords);
    bool setDecimalPrecision(int precision);
    void setDimensionsVisible(bool visible);
    void setDimensionEditAction(int action) { clickAction = action; }
    const velto::DimensionList& dimensionRecords() const { return m_session->dimensionRecords(); }
    const velto::DimensionStyle& dimensionStyle() const { return m_session->dimensionStyle(); }
    velto::DatumManager& datums() { return m_session->datums(); }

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
    const std::vector<velto::SurfaceRoughnessRecord>& surfaceRoughnessRecords() const
    {
        return m_session->surfaceRoughnessRecords();
    }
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
    velto::ModelSession& hostSession() const override { return *m_session; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class SurfaceWatch;

    // What the widget shows of its session (velto::SessionDisplay).
    std::optional<gp_Dir> cameraDirection() const override;
    double pixelSize() const override;
    void redrawView() override;
    void rescaleToPixels() override;
    void fitCamera() override;
    void turnCamera(const QString& standardView) override;
    void lookAlong(const gp_Dir& direction) override;
    void filterByViewFocus() override;
    bool presentDimensions(QString* error) override;
    bool presentMeasurement(const velto::DimensionRecord& record, QString& error) override;
    bool presentRoughness(QString* error) override;
    void presentHighlight(const TopoDS_Shape& shape, bool shaded) override;
    void removeHighlight() override;
    void presentHoleCenterlines() override;
    void dimensionsCleared() override;
    void modelCleared() override;
    void modelLoaded() override;

    void applyTessellation();
    void rebuildWorldAxes();
    void removeWorldAxes();
    void removeHoleCenterlines();
    void setViewLabel(const QString& label);
    QString focusedViewId() const;
    QPoint toDevicePixels(const QPoint& logical) const;
    void displaySnapMarker(const gp_Pnt& point, double width);
    // The records for an image of a headless view, shown only while it is
    // rendered.
    bool presentRecordsForImage(QString& error);
    bool renderImage(const QString& path, int width, int height, QString& error);

    // Declaration order is the reverse of destruction order: the services
    // go before the context they draw into, the context before the view.
    Handle(Aspect_DisplayConnection) displayConnection;
    Handle(OpenGl_GraphicDriver) graphicDriver;
    Handle(V3d_Viewer) viewer;
    Handle(V3d_View) view;
    Handle(Aspect_Window) window;
    Handle(AIS_InteractiveContext) context;
    std::shared_ptr<velto::ModelSession> m_session;
    std::unique_ptr<SurfaceWatch> surfaceWatch;
    std::map<QString, Handle(AIS_InteractiveObject)> labelObjects;
    Handle(AIS_InteractiveObject) highlightObject;
    Handle(AIS_InteractiveObject) snapMarker;
    std::vector<Handle(AIS_InteractiveObject)> centerlineObjects;
    std::vector<Handle(AIS_InteractiveObject)> axisObjects;
    std::function<void(const std::vector<QString>&)> dimensionSelectionCallback;
    std::function<void(const std::vector<QString>&)> roughnessSelectionCallback;
    std::function<bool(velto::SurfaceRoughnessRecord&)> roughnessEditor;
    std::function<bool(QString&)> noteTextEditor;
    std::function<bool(velto::DimensionRecord&)> dimensionEditor;
    std::unique_ptr<velto::DimensionPresenter> dimensionPresenter;
    std::unique_ptr<velto::SurfaceRoughnessPresenter> roughnessPresenter;
    std::unique_ptr<velto::RoughnessFaceColoring> faceColoring;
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
    bool worldAxes = true;
    bool initialized = false;
    bool headless = false;
    bool commandFailed = false;
};
