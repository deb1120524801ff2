#pragma once

#include "console/CommandHost.h"
#include "core/AssemblyTreeNode.h"
#include "core/DimensionService.h"
#include "core/DocumentParts.h"
#include "core/MeasurementResult.h"
#include "core/OpenDocumentFiles.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"
#include "core/roughness/SurfaceRoughnessStore.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/ProjectedView.h"
#include "planning/DatumManager.h"
#include "recognition/cache/FeatureCache.h"
#include "recognition/holes/HoleRecord.h"

#include <QString>
#include <QStringList>

#include <TDocStd_Document.hxx>
#include <gp_Ax3.hxx>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CommandInterpreter;
class QJsonObject;

namespace velto {

class SessionDisplay;
struct ProjectData;
struct ReassociationResult;
struct StepSourceIdentity;

// A read document with its parts indexed, ready to be loaded: what the
// reading thread can do before the hand-over (ModelSession::prepareModel).
struct PreparedModel {
    Handle(TDocStd_Document) document;
    ModelIndex model;
    std::vector<DocumentLeafPart> leaves;
    std::vector<AssemblyTreeNode> assemblyNodes;
    QStringList warnings;
    QStringList notes; // what the reader left out that the model does not miss
    QStringList partFiles; // the part files it was read from (StepImportResult::partFiles)
};

// One loaded model and everything the console language works on: the
// document, its part index and assembly tree, the part frames and datums, the
// recognition cache, the dimension service, the roughness store, the drawing
// views and the command interpreter. Every road into the model (the 3D view,
// the tool server, velto-headless) loads through it and runs its commands
// through it, so that each gets the same reply to the same line. A display
// (SessionDisplay) may be attached to show the model; the session tells it
// what to show and answers by itself when there is none. Qt Core only; GUI
// thread only.
class ModelSession : public CommandHost {
public:
    ModelSession();
    ~ModelSession() override;

    ModelSession(const ModelSession&) = delete;
    ModelSession& operator=(const ModelSession&) = delete;

    // Null detaches. The display must detach before it goes.
    void setDisplay(SessionDisplay* display) { m_display = display; }
    SessionDisplay* display() const { return m_display; }

    // ---- Loading -----------------------------------------------------------
    // The load sequence: the previous model goes; the document's parts are
    // indexed with their assembly tree; the assembly frame, a frame per part
    // and the assembly datums are due; the recognition cache is emptied for
    // the new parts; the drawing views about the model's extent are due;
    // then the display shows the model. Frames, views and recognition
    // results are worked out on their first use (any command, the datums or
    // views read, a save), with the answers they would have had at once: a
    // model opened to be looked at or measured does not pay for face areas,
    // exact part boxes and recognition. A refused result (no document, or an error)
    // changes nothing and gives its error. `partCount` counts every leaf,
    // shapeless ones too; `warnings` what the reader or the index had to
    // leave out, `notes` what the reader left out that the model does not
    // miss (StepImportResult::notes).
    bool loadModel(StepImportResult& result, QString& error, int& partCount, QStringList* warnings = nullptr,
        QStringList* notes = nullptr);
    // The first half of loadModel, which touches no session and may run on
    // the reading thread: the document's parts indexed with their tree.
    // False, with the reader's error, for a refused result.
    static bool prepareModel(StepImportResult& result, PreparedModel& prepared, QString& error);
    // The second half: the prepared model in place of the current one, then
    // the rest of the load sequence as loadModel runs it.
    bool loadPreparedModel(PreparedModel& prepared, QString& error, int& partCount, QStringList* warnings = nullptr,
        QStringList* notes = nullptr);
    // Reads the file on the calling thread, then loadModel.
    bool openStepFile(const QString& path, QString& error, int* partCount = nullptr, QStringList* warnings = nullptr,
        QStringList* notes = nullptr);
    // A part index built elsewhere (shapes made in code, a real file read
    // once per test program) in place of a document, then the same sequence.
    void loadParts(ModelIndex model);
    // A project's annotations on the loaded model: its records re-attached
    // to the model's geometry, the dimensions installed (with this
    // workstation's display settings), then the project's frames, datums and
    // hole regimes, after which the automatic frames and datums are brought
    // up to date again. `restored` keeps what the caller holds on to (the
    // roughness annotations, the sheet, the counts). A record the view
    // cannot draw is installed all the same. False, with nothing of the
    // project installed, when the records cannot be re-attached.
    bool restoreProject(
        const ProjectData& project, const StepSourceIdentity& source, ReassociationResult& restored, QString& error);
    // Back to no model: records, frames, views, caches and the document.
    void clear();

    bool hasModel() const { return !m_document.IsNull() || !m_model.parts.empty(); }
    const Handle(TDocStd_Document) & document() const { return m_document; }
    // The leaves of the loaded document, in part-index order (shapeless
    // leaves included); empty for loadParts.
    const std::vector<DocumentLeafPart>& leaves() const { return m_leaves; }
    const std::vector<AssemblyTreeNode>& assemblyNodes() const { return m_assemblyNodes; }
    const ModelIndex& model() const { return m_model; }
    FeatureCache& features() { return m_features; }
    DatumManager& datums();
    const DatumManager& datums() const;
    DimensionService& dimensionService() { return *m_service; }
    const DimensionService& dimensionService() const { return *m_service; }
    const SurfaceRoughnessStore& roughnessStore() const { return *m_roughness; }
    CommandInterpreter& interpreter();
    // Forgets every recognition result (a catalogue changed); they are
    // computed again on their next use.
    void rebuildFeatureCache();

    // ---- Commands ----------------------------------------------------------
    QString runCommand(const QString& line);
    // Whether the reply of the last runCommand reported a failure.
    bool lastCommandFailed() const { return m_commandFailed; }
    MeasurementResult measure(const QString& line);
    bool runMeasureBatch(const QStringList& lines, QStringList& replies, QString& error);
    QString renderPlannedDimensions(const QJsonObject& plan);
    // How drawings are projected ("drawing report", "drawing export"): the
    // application's settings unless VELTO_EXACT_PROJECTION_BUDGET gives the
    // time exact hidden-line removal may take per view (see below).
    void setDrawingProjection(const ProjectionSettings& settings);
    const ProjectionSettings& drawingProjection() const { return m_projection; }

    // ---- Records -----------------------------------------------------------
    // A whole list in place of the current one, without an undo step; this
    // workstation's unit-suffix, trailing-zero and precision settings win
    // over the stored ones where it has them.
    bool setDimensionRecords(
        std::vector<DimensionRecord>&& records, const DimensionStyle& style, QString* error = nullptr);
    // Every dimension removed as one undo step.
    void clearDimensions();
    bool setGlobalStyle(const DimensionStyle& style, bool applyToRecords);
    // The current style and every record get the precision (0-8).
    bool setDecimalPrecision(int precision);
    // One record replaced (a dimension moved on the drawing sheet).
    bool updateDimension(const DimensionRecord& record);
    const DimensionList& dimensionRecords() const { return m_service->records(); }
    const DimensionStyle& dimensionStyle() const { return m_service->currentStyle(); }

    // Roughness records: each change is shown, then announced.
    bool setSurfaceRoughnessRecords(std::vector<SurfaceRoughnessRecord>&& records, QString* error = nullptr);
    bool refreshSurfaceRoughness(QString* error = nullptr);
    // A new annotation on a face that has none (one undo step).
    SurfaceRoughnessResult addSurfaceRoughness(SurfaceRoughnessRecord record);
    void clearSurfaceRoughness();
    bool removeSurfaceRoughness(const std::vector<QString>& ids);
    bool setSurfaceRoughnessVisible(const QString& id, bool visible);
    bool undoSurfaceRoughnessEdit();
    bool redoSurfaceRoughnessEdit();
    bool updateSurfaceRoughness(const SurfaceRoughnessRecord& record);
    // Back on its face, facing the viewer: no leader, the label at the anchor.
    bool resetSurfaceRoughnessPlacement(const QString& id);
    const std::vector<SurfaceRoughnessRecord>& surfaceRoughnessRecords() const { return m_roughness->records(); }

    // Run after every change of the dimension records, and of the roughness
    // records.
    void setDimensionsChangedCallback(std::function<void()> callback) { m_dimensionsChanged = std::move(callback); }
    void setRoughnessChangedCallback(std::function<void()> callback) { m_roughnessChanged = std::move(callback); }
    // Run once a command has changed the frames, datums or hole datum
    // regimes (not when a load or the automatic frames change them).
    void setDatumsChangedCallback(std::function<void()> callback) { m_datumsChanged = std::move(callback); }

    // ---- View state --------------------------------------------------------
    // The drawing view the camera was last turned along ("view face",
    // measurements along a direction); empty after a standard view or a load.
    const QString& currentViewName() const { return m_currentViewName; }
    // The drawing view within 1 degree of `direction` while the view focus is
    // on; empty otherwise.
    QString focusedViewId(const gp_Dir& direction) const;
    // Whether the view focus hides the record: it belongs to another view
    // than the focused one.
    bool hiddenByFocus(const DimensionRecord& record, const QString& focusedId) const;
    bool holeCenterlinesVisible() const { return m_holeCenterlines; }
    // The centerline of every recognised hole while they are on, over every
    // part in model order.
    std::vector<HoleCenterline> holeCenterlines();
    // The plane an annotation lies in: its own, else the plane through its
    // anchor facing the viewer.
    gp_Ax3 viewPlaneAt(const SurfaceRoughnessRecord& record) const;
    // Gives a measurement without a view the view it belongs to: the current
    // named view, else the view facing the plane its geometry defines (which
    // then replaces its plane) unless the camera sees that plane nearly
    // edge-on, in which case the view facing the plane it was measured in.
    // False when nothing was assigned.
    bool assignMeasurementView(DimensionRecord& record);

    // ---- CommandHost -------------------------------------------------------
    gp_Dir viewDirection() const override;
    bool isViewerReady() const override { return true; }
    void redraw() override;
    void updatePixelScale() override;
    void fitView() override;
    bool refreshDimensionPresentations(QString* error = nullptr) override;
    void notifyDimensionsChanged() override;
    bool showMeasurementResult(MeasurementResult& result) override;
    void highlightShape(const TopoDS_Shape& shape, bool shaded) override;
    void clearHighlight() override;
    int setHoleCenterlinesVisible(bool visible) override;
    double worldUnitsPerPixel() const override;
    DrawingViewSet& drawingViews() override;
    QString viewNameForDirection(const gp_Dir& direction, const QString& label) override;
    QStringList roughnessFaceIds() const override;
    bool setStandardView(const QString& name) override;
    void viewAlongDirection(const gp_Dir& direction, const QString& label) override;
    void setViewFocus(bool focus) override;
    bool viewFocus() const override { return m_viewFocus; }
    bool undoDimensionEdit() override;
    bool redoDimensionEdit() override;
    bool deleteDimensions(const QStringList& ids) override;
    bool setGlobalDimensionStyle(const DimensionStyle& style) override;
    bool setDimensionVisible(const QString& id, bool visible) override;
    bool setDimensionPrecision(const QString& id, int precision) override;
    bool setDimensionStylePreset(const QString& id, const QString& preset) override;
    bool setDimensionStyleOverride(const QString& id, const DimensionStyle& style) override;
    bool convertDimension(const QString& id, int targetKind) override;
    bool resetDimensionPlacement(const QString& id) override;
    // All records at once, one undo step.
    bool resetAllDimensionPlacements();
    bool flipDimensionArrows(const QString& id) override;
    bool reattachReference(
        const QString& dimensionId, int referenceIndex, const QString& targetId, QString& error) override;
    bool exportDrawing(const QString& path, bool dxf, QString& error) override;

    const DrawingViewSet& drawingViewSet() const;

private:
    // After the part index is built: frames, cache, views, display.
    void finishLoad();
    // The automatic frames and datums of the loaded model, when they are
    // still due.
    void makeDueFrames() const;
    void ensureAutomaticFrames();
    // The drawing views of the loaded model, built when they are still due.
    DrawingViewSet& views() const;
    void rebuildDrawingViews() const;
    // One dimension-service operation; on success the records are shown
    // again and the change announced.
    bool edit(const std::function<bool(DimensionService&)>& operation);
    bool roughnessEdit(const std::function<bool(SurfaceRoughnessStore&)>& operation);
    void notifyRoughnessChanged();
    // Announces a change of the datum manager made since the last notice.
    void noticeDatumChanges();
    // What the datum manager holds now counts as announced.
    void settleDatumChanges() const { m_datumsSeen = m_datums.revision(); }

    SessionDisplay* m_display = nullptr;
    Handle(TDocStd_Document) m_document;
    std::vector<DocumentLeafPart> m_leaves;
    std::vector<AssemblyTreeNode> m_assemblyNodes;
    ModelIndex m_model;
    FeatureCache m_features;
    // Filled on demand by makeDueFrames, also through const accessors.
    mutable DatumManager m_datums;
    mutable bool m_framesDue = false;
    // Built on demand by views(): their extent needs every part's box.
    mutable DrawingViewSet m_views;
    mutable bool m_viewsDue = false;
    std::unique_ptr<DimensionService> m_service;
    std::unique_ptr<SurfaceRoughnessStore> m_roughness;
    std::unique_ptr<CommandInterpreter> m_interpreter;
    ProjectionSettings m_projection;
    std::function<void()> m_dimensionsChanged;
    // While a batch runs, the listeners hear of its changes once, at its end.
    bool m_holdDimensionNotices = false;
    bool m_dimensionNoticeHeld = false;
    std::function<void()> m_roughnessChanged;
    std::function<void()> m_datumsChanged;
    mutable unsigned long long m_datumsSeen = 0;
    // The camera as the session keeps it when no display has one: the
    // axonometric start view, turned by the standard views and "view face".
    gp_Dir m_direction;
    QString m_currentViewName;
    bool m_viewFocus = true;
    bool m_holeCenterlines = false;
    bool m_commandFailed = false;
    // The file openStepFile read, with the part files it read beside it, and
    // the project restoreProject installed: no export of this process writes
    // over them while they are open.
    QString m_modelFile;
    QStringList m_modelPartFiles;
    QString m_projectFile;
    DocumentFilesHold m_documentFiles { [this] {
        return DocumentFiles { m_modelFile, m_projectFile, m_modelPartFiles };
    } };
};

// The time exact hidden-line removal may be estimated to take per drawing
// view, from VELTO_EXACT_PROJECTION_BUDGET (seconds, "inf" for no limit,
// 0 for meshes only) when it is set. False with a message when the variable
// holds no number.
bool projectionBudgetFromEnvironment(ProjectionSettings& settings, QString& error);

} // namespace velto
