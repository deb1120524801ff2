#pragma once

#include "app/RibbonItem.h"
#include "assistant/ToolContext.h"
#include "core/OpenDocumentFiles.h"
#include "core/StepReader.h"
#include "project/ProjectData.h"
#include "project/ProjectFileGuard.h"
#include "project/SourceIdentity.h"
#include "sheet/DrawingDimensionPlacementRequest.h"
#include "sheet/SketchEntity.h"
#include "sheet/TitleBlockState.h"
#include "viewer/MeasureMode.h"

#include <QHash>
#include <QPointF>
#include <QSizeF>
#include <QStringList>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AssemblyTreePanel;
class AssistantWidget;
class QComboBox;
class QFrame;
class QHBoxLayout;
class LeftSidebarWidget;
class MenuBarWidget;
class OcctViewerWidget;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QThread;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class RibbonWidget;
class TabStripWidget;
class TitleBarWidget;
class ToastWidget;
class TweaksPanel;
class ViewToolbarWidget;
struct RibbonMenuEntry;

namespace velto {
class DrawingViewWidget;
class FrameTemplateLibrary;
struct DimensionRecord;
struct DrawingReport;
struct SurfaceRoughnessRecord;
struct PreparedModel;
enum class PaperSize : int;
} // namespace velto

// What the frame-template library found for one sheet: the folder in use,
// the template file (absolute), whether entities came from it, and its
// messages.
struct FrameLoadInfo {
    QString folder;
    QString path;
    bool loaded = false;
    QStringList messages;
};

// The result of one background import, shared by the import thread (which
// fills it before the thread finishes) and the GUI thread (which reads it
// only after the thread's queued finished notification).
struct AsyncImportPayload {
    // The document with its parts indexed (null when the read failed or was
    // cancelled).
    std::shared_ptr<velto::PreparedModel> prepared;
    QString error;
    bool cancelled = false;
    qint64 elapsedMs = 0;
    // The digest of the STEP file, taken on the import thread so that a
    // large file does not stall the window; it stands for the model on every
    // save (see StepSourceIdentity).
    velto::StepSourceIdentity source;
    QString sourceError;
};

// The application's only top-level window: the chrome, the 3D page, the
// command box and the status bar; the open STEP model with its project file,
// the background import, and the automatic save that keeps the project
// current.
class MainWindow : public QMainWindow, public velto::ToolHost {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Opening: a project file (".vlt", any case) or a STEP file (any other
    // name). While an import runs, the request waits and the import is
    // cancelled.
    void openFile(const QString& path);
    void openFileDialog();
    void cancelImport();
    // From Open until the model is shown: the read, then the display.
    bool isImportRunning() const;
    // Import jobs still running on their threads, those left behind after a
    // cancel they never noticed included.
    static int runningImportJobs();
    // Ends the process at once, with `status`, when an import job still
    // runs: the kernel holds it in a loop that no cancel reaches, and the
    // exit's static destructors must not run under it. Call once the window
    // is gone (it has saved the project).
    static void exitNowIfImportsRun(int status);

    // Saving.
    void requestAutoSave();
    void scheduleAutoSave();
    bool saveProjectNow(QString* error);
    bool writeProjectFile(const QString& path, QString* error);
    // Writes a save deferred in MCP mode; a failure shows in the status bar
    // and its reason goes to `error` (may be null).
    bool flushPendingAutoSave(QString* error = nullptr);
    void saveProject();
    void saveProjectAs();
    void setAutoSaveEnabled(bool enabled);
    bool isAutoSaveEnabled() const { return autoSaveEnabled; }
    void setMcpMode(bool enabled) { mcpMode = enabled; }
    bool isMcpMode() const { return mcpMode; }
    bool isSavePending() const { return savePending; }
    // Whether the autosave timer runs: a write is due once it fires.
    bool isAutoSaveScheduled() const;

    // Window state.
    void resetToEmptyState();
    void runCommandLine();

    // The ribbon's, the menus' and the title bar's commands.
    void onRibbonCommand(const QString& id, bool checked);
    void onRibbonMenuRequested(const QString& id, const QPoint& globalPos);
    void activateMeasureTool(const QString& id, velto::MeasureMode mode);
    // Arms one tool of the MEASURE or EDIT tab and ends the one before it:
    // the viewer's mode and click action, the check marks of both tool
    // groups and the status bar's tool name follow.
    void armTool(const QString& id, velto::MeasureMode mode, int editAction);
    // The marks and the status bar's name only, for a tool the viewer ended.
    void showArmedTool(const QString& id);
    QString armedTool() const { return armedToolId; }
    // The status bar's tool name: the armed sheet tool while the sheet is
    // shown (nothing when none is), else the armed 3D tool.
    QString armedToolText() const;
    void refreshArmedToolLabel();
    void setDetailLevel(int level);
    void runHoleDimensioning();
    void runOverallDimension();
    // Dimensions the whole model in one go (holes, placement, profile,
    // blends, arrangement) behind a progress card, then shows every reply.
    void runAutoDimension();
    void showAutoDimensionProgress();
    bool isAutoDimensionRunning() const { return autoDimensionRunning; }
    void onComponentToggled(const QString& labelEntry, bool visible);
    void setDecimalPrecision(int digits);
    void setLanguage(const QString& code);
    void showAppearancePanel();
    void showAssistantSettings();
    void editDimensionProfile();
    void editSurfaceRoughnessSettings();
    void showAssistant();
    void undo();
    void redo();
    void showHelp();
    void showSourcePath();
    void applyTheme();
    // The separate window of the assistant panel; null until first shown.
    QWidget* assistantWindowWidget() const { return assistantWindow; }
    // The drawing page: a sheet generated afresh from the window's drawing
    // state on every route to it (page, paper, drags, export).
    velto::DrawingReport buildDrawingReport();
    std::vector<velto::SketchEntity> loadFrameTemplate(
        const velto::DrawingReport& report, velto::TitleBlockState& state, FrameLoadInfo* info);
    bool regenerateDrawing();
    void showDrawingPage();
    void showModelPage();
    void toggleDrawingPage();
    bool isDrawingPageShown() const;
    void onPaperSizeChanged();
    void onDrawingScaleChanged();
    void moveDrawingView(const QString& viewId, const QPointF& deltaMm);
    bool moveDrawingDimension(const velto::DrawingDimensionPlacementRequest& request);
    void setUseFrameTemplate(bool enabled);
    bool isFrameTemplateUsed() const { return useFrameTemplate; }
    // The 2D DRAWING tab's commands; false for an id that is not one of them.
    bool runDrawingRibbonCommand(const QString& id);
    // The ribbon id of a sheet tool; empty for the sheet's pan (no tool).
    static QString sheetToolId(int tool);
    void showLineStyleMenu(const QPoint& globalPos);

    // Frame templates and title blocks.
    void openFrameFolder();
    void reloadFrameTemplates();
    void unlockFrame();
    void resetFrame();
    void editTitleBlockSize();
    void chooseTitleBlockTemplate();
    void editTitleBlockValues();
    void onTemplateFieldActivated(int fieldIndex);
    void toggleTemplateEditMode();
    void addTitleBlockField();
    void deleteTitleBlockField();
    void saveTitleBlockTemplate();

    // The sheet as DXF (true) or PDF (false), asked for a file name.
    void exportDrawing(bool dxf);

    // The annotation list: one row per dimension and roughness record, its
    // selection kept in step with the 3D view's, and the editors and the
    // context menu it opens. The selections are full ids in list order.
    void rebuildAnnotationTree();
    std::vector<QString> selectedDimensionIds() const;
    std::vector<QString> selectedRoughnessIds() const;
    // `pos` in the list's viewport coordinates.
    void showDimensionContextMenu(const QPoint& pos);
    void editDimensionProperties();
    void editSelectedRoughness();
    // While the sheet is shown, the rows of the dimensions it left off say
    // so, with the reason in their tooltips; on the 3D page they read as
    // before.
    void markSheetOmissions();
    // The dimension's row brought up and selected (the 3D view follows).
    void showAnnotationRow(const QString& id);
    QTreeWidget* annotationTree() const { return annotationList; }
    // The editors the 3D view and the sheet ask for one annotation: each runs
    // its dialog modally and, only when the user accepted, writes the result
    // into the argument and returns true.
    bool editDimensionText(velto::DimensionRecord& record);
    bool editSurfaceRoughness(velto::SurfaceRoughnessRecord& record);
    bool editNoteText(QString& text);
    // The "2D Text" dialog. The colour is written whether or not the user
    // accepted (a picked colour stays picked); callers ignore it on false.
    bool showTextDialog(QString& text, velto::DrawingTextProps& props);
    // Gives the sheet's text tools the "2D Text" dialog, once.
    void ensureTextPropsEditor();

    velto::DrawingViewWidget* drawingViewWidget() const { return drawingView; }
    QComboBox* paperSizeBox() const { return paperBox; }
    QComboBox* drawingScaleBox() const { return scaleBox; }
    QPushButton* drawingPageButton() const { return drawingToggleButton; }
    velto::FrameTemplateLibrary* frameTemplateLibrary() const { return frameTemplates.get(); }
    const QHash<QString, QPointF>& drawingViewOffsets() const { return viewOffsets; }
    const std::optional<velto::PaperSize>& drawingPaperOverride() const { return paperOverride; }
    const std::optional<QSizeF>& drawingTitleBlockSizeOverride() const { return titleBlockSizeOverride; }
    const std::optional<double>& drawingTitleBlockGapOverride() const { return titleBlockGapOverride; }
    // The scale last handed to the 3D view's annotations (0: automatic).
    double annotationScaleChoice() const { return annotationScale; }

    // What the window shows and holds, for the tool executor and for tests.
    OcctViewerWidget* viewerWidget() const { return viewer; }
    QLineEdit* commandLineEdit() const { return commandLine; }
    ToastWidget* toastWidget() const { return toast; }
    QWidget* emptyStateWidget() const { return emptyState; }
    QLabel* viewBadge() const { return viewLabel; }
    AssemblyTreePanel* assemblyTreePanel() const { return assemblyTree; }
    RibbonWidget* ribbonWidget() const { return ribbon; }
    MenuBarWidget* menuBarWidget() const { return menuBar; }
    TitleBarWidget* titleBarWidget() const { return titleBar; }
    TabStripWidget* tabStripWidget() const { return tabStrip; }
    QMenu* profileDimensionMenu() const { return profileDimsMenu; }
    QMenu* frameTemplateMenu() const { return frameMenu; }
    QMenu* titleBlockMenu() const { return titleBlockPopup; }
    const QString& currentStepPath() const { return stepPath; }
    const QString& currentProjectPath() const { return projectPath; }
    bool isProjectWritable() const { return projectWritable; }
    // Project files written since the window was built (every road: timer,
    // Save, Save As, open, close).
    int projectWriteCount() const { return projectWrites; }
    // The whole reply to the last line of the command box; the status bar
    // and the toast show it shortened.
    const QString& lastCommandReply() const { return commandReply; }
    // The last failure of an open operation that was reported without a
    // message box (suppressErrorDialogs set); empty after a successful start.
    const QString& lastOpenError() const { return openError; }

    // The window as the tools see it.
    OcctViewerWidget* toolViewer() const override { return viewer; }
    void openFileForTool(const QString& path) override { openFile(path); }
    bool toolImportRunning() const override { return isImportRunning(); }
    std::uint64_t toolModelLoadCount() const override { return modelLoads; }
    QString toolProjectWarning() const override { return projectWarning; }
    QString toolOpenError() const override { return openError; }
    // Why the last save wrote beside the project rather than over it, once.
    QString takeSaveNotice() { return std::exchange(saveNotice, QString()); }
    velto::ToolProjectRestore toolProjectRestore() const override { return projectRestore; }
    QStringList toolLoadWarnings() const override { return loadWarnings; }
    QStringList toolLoadNotes() const override { return loadNotes; }

Q_SIGNALS:
    // The auto-dimension sequence has ended; work held back while it ran
    // (tool calls) may go on.
    void autoDimensionFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Construction.
    void buildEmptyState();
    void buildMenus();
    void installMenuShortcuts();
    void buildRibbon();
    void showRibbonTab(const QString& title);
    void installViewerCallbacks();
    // The list's own signals and the 3D view's two selection callbacks.
    void installAnnotationListCallbacks();
    void onAnnotationSelectionChanged();
    void onAnnotationItemActivated(QTreeWidgetItem* item, int column);
    void onAnnotationContextMenu(const QPoint& pos);
    // Selects the rows of one kind ("dimension" or "roughness") whose ids
    // are given and clears the others of that kind, without telling the view.
    void selectAnnotationRows(const QString& kind, const std::vector<QString>& ids);
    void runAnnotationGroupCommand(const QString& line);
    void installAnnotationEditors();
    void connectCommandSignals();
    void buildCommandMenus();
    void populateEditMenu(QMenu* menu);
    void populateViewMenu(QMenu* menu);
    void populateMeasureMenu(QMenu* menu);
    void populateSettingsMenu(QMenu* menu);
    QMenu* makeRibbonMenu(const QColor& tint, const QList<RibbonMenuEntry>& entries);

    // Ribbon dispatch.
    void onRibbonMenuCommand(QMenu* menu, const QString& id, bool checked);
    void chooseDetailLevel(const QString& id, int level);
    void promptProgressiveDimension();
    void refreshRecognition();
    void exportDimensions(const QString& filter, const QString& format);
    void setAllPartsVisible(bool visible);
    // The hole centre lines on or off, saying how many holes they mark.
    void setHoleCenterlinesShown(bool on);
    void showComponentsMenu(const QPoint& globalPos);
    void editHoleRules();
    void editBentSheetCatalog();
    void editBoxSectionCatalog();
    void showToast(const QString& text);
    QString runConsoleLine(const QString& line);
    // Check Errors: the dimension check as sentences in a toast.
    void showDimensionCheck();
    // The console line that dimensions the holes in the stored position
    // style.
    static QString holeDimensionLine();
    void buildDrawingControls(QHBoxLayout* row, QWidget* parent);
    void buildDrawingPage();
    void installDrawingHandlers();
    // The drawing state and the project: restored after each import (Auto and
    // empty without a project) and written with every save.
    void restoreDrawingState();
    void storeDrawingState(velto::ProjectData& content) const;
    // The values dialog on the current template; true when accepted.
    bool runTitleBlockValuesDialog();

    // Import.
    void startStepImport(const QString& path);
    static void runStepImportThread(QPointer<MainWindow> window, const QString& path, std::uint64_t generation,
        int meshQuality, std::shared_ptr<std::atomic_bool> cancel, std::shared_ptr<AsyncImportPayload> payload);
    static void postImportProgress(QPointer<MainWindow> window, std::uint64_t generation, double fraction);
    // The reader is done; the model's meshes are being made.
    static void postDisplayPreparation(QPointer<MainWindow> window, std::uint64_t generation);
    void onImportProgress(std::uint64_t generation, double fraction);
    void showDisplayPreparation(std::uint64_t generation);
    void onImportThreadFinished(
        QThread* thread, const QString& path, std::shared_ptr<AsyncImportPayload> payload, std::uint64_t generation);
    void onImportFinished(const QString& path, std::shared_ptr<AsyncImportPayload> payload, std::uint64_t generation);
    // Cancels the running import (it becomes stale) and, should the kernel
    // not let go of it within kImportStopMs, leaves it running unwatched:
    // the window goes on as after a cancel.
    void stopImport();
    void leaveImportRunning(std::uint64_t startedGeneration);
    // The load's end once the view has drawn the model: the status with
    // the time from Open.
    void finishModelLoad();
    // The model and its project gone without a save: File > Close after its
    // save, and a load cancelled while the model was being shown.
    void dropModel();
    // Saves the project before its model goes (close, another file); when
    // the save fails, asks whether to go on without it. False: stay.
    bool saveBeforeLeavingModel();
    // Another program destroyed the window: save what there is and end.
    void windowDestroyedElsewhere();
    // The load status text of the restore; `otherModel` tells whether the
    // model is not the one the project was made on.
    QString restorePendingProject(bool& otherModel);
    // After a restore that could not complete: the project's records in the
    // session as read, marked dangling.
    void keepUnrestoredRecords();
    void settleProjectProtection();
    // The project changed on disk since this window read or wrote it: later
    // saves go to a free name beside it. False when there is none.
    bool divertChangedProject(QString* error);
    void setImportBusy(bool busy, const QString& fileName);

    // Saving.
    void onAutoSaveTimeout();
    velto::ProjectData projectContent() const;

    // Window state.
    void setEmptyStateVisible(bool visible);
    void placeEmptyState();
    void updateFileChip();
    void showStatus(const QString& text, int milliseconds = 0);
    // A critical or warning box, or, with suppressErrorDialogs set, the text
    // in the status bar and lastOpenError() so that an unattended caller
    // gets it back instead of a box nobody can close.
    void reportOpenFailure(const QString& title, const QString& text);
    bool errorDialogsSuppressed() const;

    OcctViewerWidget* viewer = nullptr;
    QStackedWidget* pages = nullptr;
    TitleBarWidget* titleBar = nullptr;
    MenuBarWidget* menuBar = nullptr;
    RibbonWidget* ribbon = nullptr;
    TabStripWidget* tabStrip = nullptr;
    AssemblyTreePanel* assemblyTree = nullptr;
    LeftSidebarWidget* sidebar = nullptr;
    ViewToolbarWidget* viewToolbar = nullptr;
    ToastWidget* toast = nullptr;
    QWidget* emptyState = nullptr;
    QLabel* viewLabel = nullptr;
    QTreeWidget* annotationList = nullptr;
    QLineEdit* commandLine = nullptr;
    std::unique_ptr<velto::FrameTemplateLibrary> frameTemplates;
    velto::DrawingViewWidget* drawingView = nullptr;
    QComboBox* paperBox = nullptr;
    QComboBox* scaleBox = nullptr;
    QPushButton* drawingToggleButton = nullptr;
    std::optional<velto::PaperSize> paperOverride;
    QHash<QString, QPointF> viewOffsets;
    std::optional<QSizeF> titleBlockSizeOverride;
    std::optional<double> titleBlockGapOverride;
    double annotationScale = 0.0;
    QProgressBar* progressBar = nullptr;
    QPushButton* cancelButton = nullptr;
    // How long a cancelled import may take to end before the window stops
    // waiting for it: the reader polls the flag many times a second, but
    // some of the kernel's work (a shape placed a million times, say) polls
    // nothing for hours.
    static constexpr int kImportStopMs = 1500;
    QThread* importThread = nullptr;
    std::shared_ptr<std::atomic_bool> importCancelFlag;
    std::uint64_t importGeneration = 0;
    // The generation importThread was started with.
    std::uint64_t importThreadGeneration = 0;
    // From the start of the running import: the load time the user sees.
    QElapsedTimer importClock;
    // Imports that ended with their model shown.
    std::uint64_t modelLoads = 0;
    // The load whose model the view is showing in slices: its status line.
    QString loadingFileName;
    int loadingPartCount = 0;
    QString loadingSummary;
    QStringList loadingWarnings;
    QStringList loadingNotes;
    // What the reader left out of the model shown (a damaged file), for the
    // status line and the tools; empty when the whole file was read.
    QStringList loadWarnings;
    // What the reader left out that the model does not miss (its GD&T, the
    // drawing entities it could not read), for the same.
    QStringList loadNotes;
    QString pendingOpenPath;
    QString stepPath;
    // The part files the model shown was read from besides stepPath.
    QStringList stepPartFiles;
    QString projectPath;
    // No export of the window (nor of its tools) writes over the model shown,
    // its part files or its project, whatever their names.
    velto::DocumentFilesHold documentFiles { [this] {
        return velto::DocumentFiles { stepPath, projectPath, stepPartFiles };
    } };
    QString projectOpenPath;
    QString protectionReason;
    // The same reason in the tool texts' English, as it completes "The
    // project file <path> ...".
    QString projectProblem;
    // For the tools: what happened to the project of the last model shown
    // and where its changes go; empty when it is saved as usual.
    QString projectWarning;
    // What `projectPath` held when this window last read or wrote it, and
    // the same for the project an open is reading; a save finding other
    // content there goes beside it instead.
    velto::ProjectFileStamp projectStamp;
    velto::ProjectFileStamp openedProjectStamp;
    // In the tool texts' English: the last save went to another file than
    // the project (which had changed on disk); empty once taken.
    QString saveNotice;
    // For the tools: what the last load restored from its project.
    velto::ToolProjectRestore projectRestore;
    QString openError;
    QString commandReply;
    std::unique_ptr<velto::ProjectData> pendingProject;
    // The loaded STEP file as the project names it on every save.
    velto::StepSourceIdentity stepSource;
    // What the project holds beside the view's records (the drawing state
    // as it was opened): the drawing page starts from it, and a save starts
    // from it so that nothing the window does not hold is dropped.
    velto::ProjectData carried;
    // The model's last picture: rendered by a save, or read with its
    // project; a save that cannot render one (at shutdown) writes this.
    QByteArray lastThumbnailPng;
    QTimer* autoSaveTimer = nullptr;
    int projectWrites = 0;
    bool projectWritable = false;
    bool autoSaveEnabled = true;
    bool mcpMode = false;
    bool savePending = false;
    // The project was opened on a model it was not made on, and nothing has
    // been made or changed on that model since: the project file is left as
    // it was read, so that opening the right model again finds it whole.
    bool projectOnOtherModel = false;
    bool useFrameTemplate = true;
    bool textPropsEditorInstalled = false;
    QString currentRibbonTab;
    QString armedToolId = QStringLiteral("e-position");
    QLabel* armedToolLabel = nullptr;
    // Tab title to its groups, filled once by buildRibbon. The window's own,
    // not the process's: its items point at this window's pop-up menus.
    QMap<QString, std::vector<RibbonGroup>> ribbonTabs;
    QMenu* profileDimsMenu = nullptr;
    QMenu* frameMenu = nullptr;
    QMenu* titleBlockPopup = nullptr;
    TweaksPanel* tweaksPanel = nullptr;
    QPointer<QWidget> assistantWindow;
    QPointer<AssistantWidget> assistantPanel;

    // The auto-dimension sequence and its card, built on first use.
    bool autoDimensionRunning = false;
    QFrame* autoDimensionCard = nullptr;
    QLabel* autoDimensionStepLabel = nullptr;
    QProgressBar* autoDimensionProgress = nullptr;
};
