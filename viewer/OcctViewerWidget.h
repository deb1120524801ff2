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
#include "viewer/AnnotationHitTest.h"
#include "viewer/MeasureMode.h"
#include "viewer/PickSequence.h"

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

#include <AIS_InteractiveContext.hxx>
#include <AIS_InteractiveObject.hxx>
#include <Aspect_DisplayConnection.hxx>
#include <Aspect_Window.hxx>
#include <OpenGl_GraphicDriver.hxx>
#include <SelectMgr_EntityOwner.hxx>
#include <TopoDS_Shape.hxx>
#include <V3d_View.hxx>
#include <V3d_Viewer.hxx>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class Bnd_Box;
class QTimer;

namespace velto {
class AnnotationOverlay;
class DimensionPresenter;
class FaceNearestPoints;
class QtOverlayRenderer;
class RoughnessFaceColoring;
class SurfaceRoughnessPresenter;
class SurfaceRoughnessStore;
class NativeWindowDestroyWatch;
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
    // What a held mouse button is doing.
    enum class DragState : std::int32_t { None, Rotate, Pan, MoveDimension, MoveGroupOrigin, MoveRoughness };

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
    // Runs once, on the GUI thread, when another program has destroyed the
    // view's window: the view has stopped drawing for good.
    void setSurfaceLostCallback(std::function<void()> callback) { surfaceLostCallback = std::move(callback); }
    bool isSurfaceLost() const { return surfaceLost; }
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
    // A command changed the frames, datums or hole datum regimes.
    void setDatumsChangedCallback(std::function<void()> callback);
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
    // The axis of Coordinate measurements and of point distances: 0 the true
    // 3D distance, 1 X, 2 Y, 3 Z; anything else is taken as 0. Switching to
    // any mode but Coordinate sets it back to 0.
    void setCoordinateAxis(int axis);
    int currentCoordinateAxis() const { return coordinateAxis; }

    // One left click of a measure mode at the last cursor position, after
    // the context has selected what lies under it.
    void handleMeasureClick();
    // The placing click: stores the pending measurement where it is shown;
    // true when it was stored and shown.
    bool commitPendingMeasurement();
    // The pending measurement's text under the cursor, shown as a preview.
    void updatePendingPlacement(const QPoint& cursor);
    // Where the mouse handlers last saw the cursor; clicks act there.
    void setLastCursor(const QPoint& cursor) { lastCursor = cursor; }
    const QPoint& lastCursorPosition() const { return lastCursor; }
    const velto::PickSequence& measurePicks() const { return pickSequence; }
    const velto::DimensionRecord& pendingMeasurementRecord() const { return pendingMeasurement; }
    bool hasFirstPick() const { return firstPicked; }
    const QString& firstPickedId() const { return firstPickId; }

    // Annotations under the cursor, in the widget's logical pixels, laid out
    // as they are drawn.
    using DimensionSegment = velto::DimensionSegment;
    using DimensionSegmentHit = velto::DimensionSegmentHit;
    using ProgressiveGroupHit = velto::ProgressiveGroupHit;
    using PickedObject = velto::PickedObject;
    const velto::DimensionRecord* hitTestDimension(const QPoint& cursor) const;
    ProgressiveGroupHit hitTestProgressiveGroup(const QPoint& cursor) const;
    const velto::SurfaceRoughnessRecord* hitTestRoughness(const QPoint& cursor) const;
    DimensionSegmentHit nearestDimensionSegment(const QPoint& cursor) const;
    bool dimensionSegments(const velto::DimensionRecord& record, std::vector<DimensionSegment>& out) const;
    std::vector<QString> progressiveGroupMembers(const QString& groupId) const;
    // Selection of annotations: the presenters, the overlay and the main
    // window's annotation list follow it.
    void setSelectedDimensions(const std::vector<QString>& ids);
    void selectPickedDimension(const PickedObject& picked);
    void selectProgressiveGroup(const QString& groupId);
    void setSelectedRoughness(const std::vector<QString>& ids, bool clearFirst);
    const std::vector<QString>& selectedDimensions() const { return selectedDimensionIds; }
    const QString& selectedProgressiveGroup() const { return selectedGroupId; }
    // Whole-part picking on or off for every part.
    void activateSelectionMode(bool active);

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
    // A model prepared on the reading thread (ModelSession::prepareModel).
    // With a view, the call returns once the session holds the model, and
    // the parts are turned into pictures a slice per event-loop turn, so
    // that the window answers meanwhile; the view is drawn once, fitted,
    // when the last part is in. Progress (0..1) and the end are told
    // through the callbacks below; without a view the model is shown at once.
    bool displayPreparedModel(velto::PreparedModel& prepared, QString& error, int& partCount);
    bool isDisplayPending() const { return displayPending; }
    // Stops a display in slices where it is; the session keeps the model
    // (clearModel drops it) and the end is not told.
    void cancelDisplay();
    void setDisplayProgressCallback(std::function<void(double)> callback)
    {
        displayProgressCallback = std::move(callback);
    }
    void setDisplayFinishedCallback(std::function<void()> callback) { displayFinishedCallback = std::move(callback); }
    void clearModel();
    bool hasModel() const { return m_session->hasModel(); }
    const std::vector<AssemblyTreeNode>& assemblyNodes() const { return m_session->assemblyNodes(); }
    const velto::ModelIndex& model() const { return m_session->model(); }
    velto::DimensionService* dimensions() { return &m_session->dimensionService(); }
    void rebuildFeatureCache() { m_session->rebuildFeatureCache(); }
    bool isLabelDisplayed(const QString& entry) const;
    // Hiding a part hides the annotations that stand on it alone (their
    // references all lie on hidden parts); showing it brings them back. The
    // records themselves do not change.
    void setLabelVisible(const QString& entry, bool visible);
    // Whether the user hid the part (tree, components menu, Hide All).
    bool isPartHidden(const QString& partId) const { return hiddenParts.count(partId) != 0; }
    // Whether the annotation is not drawn because every part it stands on is
    // hidden.
    bool hiddenWithParts(const velto::DimensionRecord& record) const;
    bool hiddenWithParts(const velto::SurfaceRoughnessRecord& record) const;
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
    // Stores the label and tells the view-label callback when it changed.
    void setViewLabel(const QString& label);

    // Dragging annotations with the mouse.
    void beginDimensionDrag(const velto::DimensionRecord& record);
    DragState currentDragState() const { return dragState; }

    // Records in the view.
    bool setDimensionRecords(
        std::vector<velto::DimensionRecord>&& records, const velto::DimensionStyle& style, QString* error = nullptr);
    void clearDimensions();
    bool setGlobalStyle(const velto::DimensionStyle& style, bool applyToRecords);
    bool setDecimalPrecision(int precision);
    void setDimensionsVisible(bool visible);
    bool dimensionsVisible() const { return dimensionsShown; }
    // The hole callouts and hole positions only; the other records stay.
    void setHoleDimensionsVisible(bool visible);
    bool holeDimensionsVisible() const { return holeDimensionsShown; }
    // Whether the view draws the record now: valid, visible, and not left out
    // by Show Dimensions, the hole dimensions toggle or the view focus.
    bool isDimensionDrawn(const velto::DimensionRecord& record) const;
    void setDimensionEditAction(int action) { clickAction = action; }
    int dimensionEditAction() const { return clickAction; }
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
    // The overlay that paints the records it can draw over the view, and its
    // window; both null until the view is initialised with an overlay.
    velto::QtOverlayRenderer* annotationOverlay() const { return overlayRenderer.get(); }
    velto::AnnotationOverlay* overlayWindow() const { return overlay.get(); }
    // Creates the overlay on an initialised, not headless viewer whatever the
    // environment and the desktop say (initialisation asks both), and moves
    // the records it can draw onto it. False when it cannot exist.
    bool enableAnnotationOverlay();

    // Annotation placement. Where a roughness symbol stands: edge-on on a
    // straight edge of its face in a neighbouring planar face's plane,
    // facing the viewer through its anchor, or on the leader of the
    // dimension it is attached to.
    struct AttachmentTarget {
        bool found = false;
        QString dimensionId;
        gp_Pnt start;
        gp_Pnt end;
        gp_Dir normal { 0.0, 0.0, 1.0 };
        double parameter = 0.0; // 0..1 along start-end
    };
    // False, leaving the record as it was, when it has neither a usable
    // normal nor a stored direction, or no face and no stored direction, or
    // when the kernel refuses its points.
    bool computeAnnotationPlacement(velto::SurfaceRoughnessRecord& record) const;
    // The placement itself; may throw the kernel's exceptions.
    bool placeAnnotation(velto::SurfaceRoughnessRecord& record) const;
    bool roughnessNormal(const velto::SurfaceRoughnessRecord& record, gp_Dir& out) const;
    bool placeOnAdjacentFaceEdge(const velto::SurfaceRoughnessRecord& record, const gp_Pnt& near, gp_Ax3& plane,
        gp_Pnt& point, gp_Dir& normal) const;
    bool resolveRoughnessAttachment(
        const velto::SurfaceRoughnessRecord& record, AttachmentTarget& target, const gp_Pnt* near) const;
    gp_Ax3 viewPlaneAt(const velto::SurfaceRoughnessRecord& record) const { return m_session->viewPlaneAt(record); }
    // The drawing scale texts and arrows are sized for; 0 or less asks for
    // the scale an automatic sheet fit of the model would pick.
    void setAnnotationScale(double scale);
    void updateAutomaticAnnotationScale();
    double currentAnnotationScale() const { return annotationScale; }

    // Picking annotations into place. The first clicks of a note and of a
    // roughness label come through handleMeasureClick; the placing clicks,
    // the cursor following and the assembly picks from the mouse handlers;
    // commitAssemblyPlacement from Enter.
    bool handleNoteClick();
    void updatePendingNotePlacement(const QPoint& cursor);
    bool handleRoughnessClick();
    void updatePendingRoughnessPlacement(const QPoint& cursor);
    // Where a roughness label goes for the cursor: on a nearby dimension
    // leader, on its face under the cursor, or pinned in the view plane.
    void placeRoughnessAtCursor(velto::SurfaceRoughnessRecord& record, const QPoint& cursor);
    void handlePlacementClick();
    bool commitAssemblyPlacement();
    void updatePlacementTransparency();
    bool isPlacingNote() const { return notePlacing; }
    bool isPlacingRoughness() const { return roughnessPlacing; }
    const velto::DimensionRecord& pendingNoteRecord() const { return pendingNote; }
    const velto::SurfaceRoughnessRecord& pendingRoughnessRecord() const { return pendingRoughness; }
    const std::vector<QString>& placedAssemblyParts() const { return placedParts; }
    // The presentation of a displayed part; null for another entry.
    Handle(AIS_InteractiveObject) labelObject(const QString& entry) const;

    // The object context menu of a dimension.
    struct ContextMenuItem {
        int action = 0; // 0 Edit Position, 1 Edit Value, 2 Delete
        QString text;
        bool separatorBefore = false;
        bool destructive = false;
    };
    std::vector<ContextMenuItem> objectContextMenuItems(const PickedObject& picked) const;
    // Selects the dimension, then runs the menu modally at the global
    // position and the chosen action.
    // `byLeftClick`: the menu answers a left click, and a second press on the
    // same spot within the double-click time is that click's double click.
    void showObjectContextMenu(const PickedObject& picked, const QPoint& globalPosition, bool byLeftClick = false);
    bool runObjectContextAction(const PickedObject& picked, int action);
    // The dimension editor on a copy of the record; an accepted edit stores
    // its style as the record's own ("Custom") in one undo step. True when
    // it was stored.
    bool editDimensionValue(const QString& id);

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
    // The point of a face the view detects under the cursor, which it does up
    // to its pick tolerance beside the face: under the cursor, else the point
    // of the face nearest there.
    bool pickDetectedFacePoint(const QPoint& cursor, const TopoDS_Shape& face, gp_Pnt& out) const;
    gp_Pnt pickPointOnPlane(const QPoint& cursor, const gp_Pln& plane) const;

protected:
    velto::ModelSession& hostSession() const override { return *m_session; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class SurfaceWatch;
    // Whether the view may touch its window's buffers now; a window found
    // gone marks the surface lost.
    bool surfaceUsable();
    void markSurfaceLost();
    // Lets go of every graphics object without releasing it: releasing GL
    // resources needs the window that is gone.
    void abandonView();

    // What one click of a measure mode picked.
    struct MeasurePick {
        Handle(SelectMgr_EntityOwner) owner;
        TopoDS_Shape shape; // with its location and orientation
        QString id; // empty when the shape is not indexed
        gp_Dir viewDirection;
        gp_Pnt snapPoint;
        bool hasSnap = false;
    };
    // How a click handler ends: what it says and what stays selected.
    enum class ClickEnding { Clear, Keep, Rehighlight, ReportOnly };
    void endClick(const QString& text, ClickEnding ending);
    void storeFirstPick(const MeasurePick& pick, bool asEdge);
    void dropFirstPick();
    void pendMeasurement(const velto::DimensionRecord& record);
    void resetInteractionState();
    void clickEdgeLength(const MeasurePick& pick);
    void clickPointDistance(const MeasurePick& pick);
    void clickRadius(const MeasurePick& pick, bool diameter);
    void clickAngle(const MeasurePick& pick);
    void clickSmartMeasure(const MeasurePick& pick);
    void clickCoordinate(const MeasurePick& pick);
    void clickCircleCenterDistance(const MeasurePick& pick);
    void clickViewFace(const MeasurePick& pick);
    // The drawers' scales, so that hit tests lay annotations out as drawn.
    velto::AnnotationScales annotationScales() const;
    // Where the overlay moves the values of `shown` (records of
    // dimensionRecords()) for the camera as it is: laid out once per camera,
    // scales and records, and kept for the pointer moves that follow.
    std::vector<gp_Vec> overlayValueShifts(
        const std::vector<const velto::DimensionRecord*>& shown, double worldUnitsPerPixel, double drawingScale) const;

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
    bool showRoughness(QString* error);
    void placeRoughness(velto::SurfaceRoughnessRecord& record) const override { computeAnnotationPlacement(record); }
    void presentHighlight(const TopoDS_Shape& shape, bool shaded) override;
    void removeHighlight() override;
    void presentHoleCenterlines() override;
    void dimensionsCleared() override;
    void modelCleared() override;
    void modelLoaded() override;

    void presentLeaf(const velto::DocumentLeafPart& leaf);
    // The annotations shown or hidden anew after a part was hidden or shown.
    void annotationsFollowParts();
    void withholdRoughnessOfHiddenParts();
    void presentNextSlice(std::uint64_t generation);
    // One step of what follows the parts' pictures (the annotations that
    // depend on the model's size, the camera, the fit, the one draw);
    // returns the next step, or -1 after the last.
    int finishModelDisplay(int step);
    void applyTessellation();
    void rebuildWorldAxes();
    void removeWorldAxes();
    void removeHoleCenterlines();
    // The centre lines rebuilt for a new view scale when it changed enough
    // to matter to their length.
    void followCenterlineScale(double unitsPerPixel);
    QString focusedViewId() const;
    // Each record shown or hidden as the view focus, the hole dimensions
    // toggle and the hidden parts decide; the caller redraws.
    void applyDimensionVisibility();
    QPoint toDevicePixels(const QPoint& logical) const;
    void displaySnapMarker(const gp_Pnt& point, double width);
    // The records for an image of a headless view, shown only while it is
    // rendered.
    bool presentRecordsForImage(QString& error);
    bool renderImage(const QString& path, int width, int height, QString& error);
    // Frames `box` with `margin` around it, whatever else the view shows;
    // false when the box cannot frame the camera (the caller fits what is
    // shown instead).
    bool fitCameraTo(const Bnd_Box& box, double margin);
    // Zooms the camera out about the view's centre until the value texts of
    // the records drawn, where the records put them (their stacked lines
    // taken a lane apart, velto::stackedLineShifts), lie inside the view, by
    // kMostFrameWidening at most: the model stays large enough to be seen,
    // and the outermost lines of a stack too deep for the view stay where
    // they are.
    void widenFrameForValues();
    static constexpr double kMostFrameWidening = 4.0;
    bool createAnnotationOverlay();
    // Whether the overlay, not the dimension presenter, shows the record.
    bool drawnByOverlay(const velto::DimensionRecord& record) const;
    // The overlay follows the camera: repainted after every redraw.
    void updateOverlay();
    // Values the presenter draws are moved clear of one another as the
    // overlay moves its own, once the camera and the records have not
    // changed for kValueSeparationSettleMs: the camera decides where texts
    // meet, and moving them costs a rebuild of each moved presentation. It
    // comes before the presenter's own restyle after a zoom
    // (DimensionPresenter::kRestyleSettleMs), which then builds each moved
    // value once, with its new place.
    void scheduleValueSeparation();
    // Through the view's own camera when `through` is empty.
    void separatePresentedValues(const std::shared_ptr<velto::IViewportProjection>& through = {});
    static constexpr int kValueSeparationSettleMs = 120;
    // The records the overlay draws, painted into the saved image at `path`
    // through the camera it was rendered with.
    bool annotateImage(const QString& path, const Handle(Graphic3d_Camera) & camera, QString& error);
    // The same records painted over `image` (false when there were none).
    bool annotatePixels(QImage& image, const Handle(Graphic3d_Camera) & camera);
    void applyAnnotationScale(double scale);
    void clickLeaderNote(const MeasurePick& pick);
    void clickSurfaceRoughness(const MeasurePick& pick);
    // The drawing view a new note belongs to.
    QString noteViewId() const;
    bool isPlaced(const QString& entry) const;
    bool deletePickedDimension(const QString& id);
    void report(const QString& text) const;
    // The principal drawing view looking most nearly along `direction`.
    const velto::DrawingView* bestPrincipalView(const gp_Dir& direction) const;
    // The leader segments of the dimension, as the hit tests see them.
    std::vector<AttachmentTarget> leaderSegmentsOf(const QString& dimensionId) const;

    // Mouse (OcctViewerWidgetMouse.cpp).
    // The hover highlight of a value the presenter has moved since, made
    // again where the value is drawn now.
    void refreshHoverHighlight();
    // The hover highlight made again of what lies under `cursor` once the
    // view moved under a resting pointer, or taken away when the pointer is
    // not over the view (null `cursor`).
    void rehover(const std::optional<QPoint>& cursor);
    // The value the overlay draws under `cursor` (none for a null one) lit
    // as hovered, as the context lights the presentation under the pointer;
    // true when there is one.
    bool hoverOverlayValue(const std::optional<QPoint>& cursor);
    bool pressRight(const QPoint& position, const QPoint& global);
    void pressLeft(const QPoint& position, Qt::KeyboardModifiers modifiers);
    void pressGroupHit(const ProgressiveGroupHit& hit, bool selectGroupOnBaseline);
    void beginRoughnessDrag(const velto::SurfaceRoughnessRecord& record);
    const velto::SurfaceRoughnessRecord* detectedRoughness(const QPoint& position);
    void openOrSelectDimension(const QString& id, const QPoint& global, bool byLeftClick);
    void selectDimensionAlone(const QString& id);
    void clearPressAndDrag();
    void moveDraggedDimension(const QPoint& position);
    void showDraggedRecord(const velto::DimensionRecord& record);
    void syncOverlay();
    void hoverAt(const QPoint& position, Qt::KeyboardModifiers modifiers);
    void clickAt(const QPoint& position, const QPoint& global, Qt::KeyboardModifiers modifiers);
    void finishDrag();
    void storeDraggedDimension();
    bool runGroupCommand(const QString& verb, const QString& groupId, const QString& vertexId);
    void moveDraggedRoughness(const QPoint& position);
    void selectIdsAtClick(const QPoint& position);
    bool snapsBelongToDetected() const;
    // Keys (OcctViewerWidgetKeys.cpp).
    bool handlesKey(int key) const;
    bool cycleSnapCandidate();
    bool cancelStep();
    bool cancelMeasureStep();
    bool deleteSelectedAnnotations();
    void collectSelectedAnnotations(std::vector<QString>& dimensionIds, std::vector<QString>& roughnessIds) const;
    void leaveMeasureMode();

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
    std::unique_ptr<velto::NativeWindowDestroyWatch> destroyWatch;
    std::function<void()> surfaceLostCallback;
    // The X window the view draws into, and whether another program
    // destroyed it.
    unsigned long surfaceWindow = 0;
    bool surfaceLost = false;
    std::map<QString, Handle(AIS_InteractiveObject)> labelObjects;
    Handle(AIS_InteractiveObject) highlightObject;
    Handle(AIS_InteractiveObject) snapMarker;
    std::vector<Handle(AIS_InteractiveObject)> centerlineObjects;
    // The view scale the centre lines were built for.
    double centerlineUnitsPerPixel = 0.0;
    std::vector<Handle(AIS_InteractiveObject)> axisObjects;
    std::function<void(const std::vector<QString>&)> dimensionSelectionCallback;
    std::function<void(const std::vector<QString>&)> roughnessSelectionCallback;
    std::function<bool(velto::SurfaceRoughnessRecord&)> roughnessEditor;
    std::function<bool(QString&)> noteTextEditor;
    std::function<bool(velto::DimensionRecord&)> dimensionEditor;
    std::unique_ptr<velto::DimensionPresenter> dimensionPresenter;
    QTimer* valueSeparationTimer = nullptr; // a child of the widget
    // The renderer holds the last reference to the overlay but one: the
    // widget's own goes first.
    std::unique_ptr<velto::QtOverlayRenderer> overlayRenderer;
    std::shared_ptr<velto::AnnotationOverlay> overlay;
    std::unique_ptr<velto::SurfaceRoughnessPresenter> roughnessPresenter;
    std::unique_ptr<velto::RoughnessFaceColoring> faceColoring;
    // While every roughness label is placed at once: each face's nearest
    // points prepared once for all its labels.
    mutable std::unique_ptr<velto::FaceNearestPoints> placementFaces;
    // The overlay's layout of the values as the hit test last asked for it
    // (overlayValueShifts): the records it was made of (the list holds them,
    // so that no other record can take their place in memory), the camera
    // (projection and orientation matrices), the view's size and the scales.
    struct KeptValueLayout {
        velto::DimensionList list;
        std::vector<const velto::DimensionRecord*> shown;
        std::vector<double> camera;
        QSize size;
        double worldUnitsPerPixel = 0.0;
        double drawingScale = 0.0;
        std::vector<gp_Vec> shifts;
    };
    mutable std::optional<KeptValueLayout> keptValueLayout;
    velto::PickSequence pickSequence;
    std::vector<velto::SnapCandidate> snapCandidates;
    int snapIndex = 0;
    std::function<void(const QString&)> statusCallback;
    std::function<void(MeasureMode)> measureModeChangedCallback;
    std::function<void(const QString&)> viewLabelChangedCallback;
    std::function<void(double)> displayProgressCallback;
    std::function<void()> displayFinishedCallback;
    // A model shown in slices: the next leaf, which load the slices belong
    // to, and the parts the user hid before their picture was made. No
    // redraw happens meanwhile: the model appears once, fitted.
    bool slicedDisplayWanted = false;
    bool displayPending = false;
    bool redrawsHeld = false;
    // Roughness labels asked for while the model was being put together.
    bool roughnessDeferred = false;
    std::size_t nextLeaf = 0;
    int finishStep = 0;
    std::uint64_t displayGeneration = 0;
    std::set<QString> hiddenBeforeShown;
    // The parts the user hid, shown or still to be shown.
    std::set<QString> hiddenParts;
    QString viewLabel;
    MeasureMode measureMode = MeasureMode::None;
    QString snapVertexId;
    gp_Pnt snapVertexPoint;
    gp_Pnt firstPoint;
    bool firstPicked = false;
    // Interaction state shared by the click, mouse and key handlers.
    velto::DimensionRecord pendingMeasurement;
    velto::DimensionRecord pendingNote;
    velto::SurfaceRoughnessRecord pendingRoughness;
    bool roughnessPlacing = false;
    bool notePlacing = false;
    TopoDS_Shape firstShape;
    TopoDS_Shape firstEdge;
    Handle(SelectMgr_EntityOwner) firstOwner;
    QString firstPickId;
    int coordinateAxis = 0;
    std::vector<QString> placedParts;
    QString activePartEntry;
    QString referencePartEntry;
    QPoint lastCursor;
    QString selectedGroupId;
    std::vector<QString> selectedDimensionIds;
    int clickAction = 0;
    bool dimensionsShown = true;
    bool holeDimensionsShown = true;
    // Sheet millimetres per model millimetre; 0 while none is known.
    double annotationScale = 0.0;
    int tessellation = 1;
    bool faceBoundaries = true;
    bool worldAxes = true;
    bool initialized = false;
    bool headless = false;
    bool commandFailed = false;

    // Mouse drags; the working copies reach the records only on release.
    QPoint pressPosition;
    DragState dragState = DragState::None;
    bool moved = false;
    QString draggedDimensionId;
    velto::DimensionRecord draggedDimension;
    std::vector<velto::DimensionRecord> draggedGroup;
    gp_Vec dragDelta;
    QString originGroupId;
    int pressHitKind = 0;
    QString pressHitDimensionId;
    // The last left press, by the window system's clock (milliseconds), for
    // telling a double click from two clicks; and the time of a second press
    // the menu of the first click took as the double click, whose double-click
    // event then has nothing left to do.
    quint64 leftPressTime = 0;
    quint64 doubleClickTakenTime = 0;
    QString draggedRoughnessId;
    velto::SurfaceRoughnessRecord draggedRoughness;
};
