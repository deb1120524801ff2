// The background STEP import: the reader on a worker thread, its progress
// and cancellation, and the hand-over of its result to the 3D view with the
// project's annotations re-attached.
#include "app/MainWindow.h"

#include "app/AssemblyTreePanel.h"
#include "core/DimensionService.h"
#include "core/DisplayText.h"
#include "core/KernelGuard.h"
#include "project/ProjectFile.h"
#include "project/Reassociation.h"
#include "viewer/DisplayMeshing.h"
#include "viewer/OcctViewerWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The bar's shares of a load with a display: the reader, the meshes, the
// parts' boxes, then the view making its pictures (the rest).
constexpr double kReadShare = 0.5;
constexpr double kMeshShare = 0.3;
constexpr double kBoundsShare = 0.1;
constexpr int kNoDisplayMeshes = -1;
// Import jobs on their threads, counted from the start of the job to its
// end: the window leaves behind those that never noticed their cancel.
std::atomic<int> importJobs { 0 };

class ImportJobCount {
public:
    ImportJobCount() { importJobs.fetch_add(1); }
    ~ImportJobCount() { importJobs.fetch_sub(1); }
    ImportJobCount(const ImportJobCount&) = delete;
    ImportJobCount& operator=(const ImportJobCount&) = delete;
};

} // namespace

int MainWindow::runningImportJobs()
{
    return importJobs.load();
}

void MainWindow::exitNowIfImportsRun(int status)
{
    if (runningImportJobs() == 0)
        return;
    std::fflush(nullptr);
    std::_Exit(status);
}

void MainWindow::startStepImport(const QString& path)
{
    const std::uint64_t generation = ++importGeneration;
    importClock.start();
    importCancelFlag = std::make_shared<std::atomic_bool>(false);
    auto payload = std::make_shared<AsyncImportPayload>();
    setImportBusy(true, QFileInfo(path).fileName());

    QPointer<MainWindow> self(this);
    std::shared_ptr<std::atomic_bool> cancel = importCancelFlag;
    // A view that shows the model gets its meshes made on the import thread;
    // a headless one never meshes.
    const int meshQuality
        = viewer->hasDisplay() && !viewer->isHeadless() ? viewer->tessellationQuality() : kNoDisplayMeshes;
    QThread* thread = QThread::create([self, path, generation, meshQuality, cancel, payload] {
        runStepImportThread(self, path, generation, meshQuality, cancel, payload);
    });
    importThread = thread;
    importThreadGeneration = generation;
    connect(thread, &QThread::finished, this,
        [this, thread, payload, path, generation] { onImportThreadFinished(thread, path, payload, generation); });
    thread->start(QThread::InheritPriority);
}

void MainWindow::runStepImportThread(QPointer<MainWindow> window, const QString& path, std::uint64_t generation,
    int meshQuality, std::shared_ptr<std::atomic_bool> cancel, std::shared_ptr<AsyncImportPayload> payload)
{
    const ImportJobCount counted;
    QElapsedTimer clock;
    clock.start();
    // The bar runs once over the whole load: reading, meshing, the parts'
    // boxes, then the view's pictures (shown by the GUI thread). A cancelled
    // job posts nothing more: it may be one left running while the program
    // ends.
    const bool meshing = meshQuality != kNoDisplayMeshes;
    const double readShare = meshing ? kReadShare : 1.0;
    const auto post = [window, generation, cancel](double fraction) {
        if (!cancel->load(std::memory_order_acquire))
            postImportProgress(window, generation, fraction);
    };
    velto::StepImportResult result
        = velto::readStepFile(path, cancel, [post, readShare](double fraction) { post(fraction * readShare); });
    const auto readOk = [&] { return !result.document.IsNull() && result.error.isEmpty() && !result.cancelled; };
    if (meshing && readOk()) {
        if (!cancel->load(std::memory_order_acquire))
            postDisplayPreparation(window, generation);
        const bool meshed = velto::meshDocumentForDisplay(result.document, result.freeShapes, meshQuality, cancel,
            [post](double fraction) { post(kReadShare + fraction * kMeshShare); });
        if (!meshed) {
            result.document.Nullify();
            result.cancelled = true;
        }
    }
    payload->error = result.error;
    payload->cancelled = result.cancelled;
    if (readOk()) {
        // The part index is built here too, and, for a view, the parts'
        // boxes it asks for: the window then only turns meshes into pictures.
        auto prepared = std::make_shared<velto::PreparedModel>();
        QString error;
        if (!velto::ModelSession::prepareModel(result, *prepared, error))
            payload->error = error;
        else if (meshing && !velto::computePartBoundsForDisplay(prepared->model, cancel, [post](double fraction) {
                     post(kReadShare + kMeshShare + fraction * kBoundsShare);
                 }))
            payload->cancelled = true;
        else
            payload->prepared = std::move(prepared);
    }
    if (payload->prepared)
        velto::captureStepSourceIdentity(path, payload->source, payload->sourceError);
    payload->elapsedMs = clock.nsecsElapsed() / 1000000;
}

void MainWindow::postImportProgress(QPointer<MainWindow> window, std::uint64_t generation, double fraction)
{
    // The pointer is only read on the GUI thread, where the queued call runs
    // and a destroyed window is seen as null.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window, generation, fraction] {
            if (window)
                window->onImportProgress(generation, fraction);
        },
        Qt::QueuedConnection);
}

void MainWindow::postDisplayPreparation(QPointer<MainWindow> window, std::uint64_t generation)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window, generation] {
            if (window)
                window->showDisplayPreparation(generation);
        },
        Qt::QueuedConnection);
}

void MainWindow::showDisplayPreparation(std::uint64_t generation)
{
    if (generation == importGeneration)
        showStatus(tr("Preparing 3D display..."));
}

void MainWindow::onImportProgress(std::uint64_t generation, double fraction)
{
    if (generation != importGeneration || !progressBar)
        return;
    progressBar->setRange(0, 100);
    const double percent = std::isfinite(fraction) ? fraction * 100.0 : 0.0;
    progressBar->setValue(std::clamp(static_cast<int>(std::clamp(percent, -1.0, 101.0)), 0, 100));
}

void MainWindow::onImportThreadFinished(
    QThread* thread, const QString& path, std::shared_ptr<AsyncImportPayload> payload, std::uint64_t generation)
{
    thread->deleteLater();
    // One left running after its cancel ends at last: the window went on
    // without it long ago.
    if (thread != importThread)
        return;
    importThread = nullptr;
    onImportFinished(path, std::move(payload), generation);
}

bool MainWindow::isImportRunning() const
{
    return importThread != nullptr || viewer->isDisplayPending();
}

void MainWindow::setImportBusy(bool busy, const QString& fileName)
{
    progressBar->setVisible(busy);
    cancelButton->setVisible(busy);
    cancelButton->setEnabled(busy);
    if (!busy)
        return;
    progressBar->setRange(0, 0);
    progressBar->setValue(0);
    showStatus(tr("Loading %1...").arg(fileName));
    if (emptyState && viewer) {
        emptyState->hide();
        viewLabel->show();
        viewLabel->raise();
    }
}

void MainWindow::cancelImport()
{
    pendingOpenPath.clear();
    if (viewer->isDisplayPending()) {
        // The read is over and the model half shown: nothing of it stays.
        dropModel();
        showStatus(tr("STEP import canceled"), 5000);
        return;
    }
    if (!importThread || !importCancelFlag)
        return;
    stopImport();
    cancelButton->setEnabled(false);
    showStatus(tr("Canceling STEP import..."));
}

void MainWindow::stopImport()
{
    if (!importThread)
        return;
    ++importGeneration;
    if (importCancelFlag)
        importCancelFlag->store(true);
    const std::uint64_t started = importThreadGeneration;
    QTimer::singleShot(kImportStopMs, this, [this, started] { leaveImportRunning(started); });
}

void MainWindow::leaveImportRunning(std::uint64_t startedGeneration)
{
    // Ended meanwhile (its completion is on its way), or already left.
    if (!importThread || importThreadGeneration != startedGeneration || importThread->isFinished())
        return;
    // The thread runs on until the kernel returns, or until the process
    // ends (exitNowIfImportsRun); its completion is dropped then, and it
    // posts nothing more. The window goes on as after any cancel: a file
    // that waits is opened, else the controls go.
    importThread = nullptr;
    auto cancelled = std::make_shared<AsyncImportPayload>();
    cancelled->cancelled = true;
    onImportFinished(QString(), std::move(cancelled), startedGeneration);
}

void MainWindow::onImportFinished(
    const QString& path, std::shared_ptr<AsyncImportPayload> payload, std::uint64_t generation)
{
    if (generation != importGeneration || payload->cancelled) {
        payload->prepared.reset();
        if (!pendingOpenPath.isEmpty()) {
            const QString next = std::exchange(pendingOpenPath, QString());
            openFile(next);
            return;
        }
        setImportBusy(false, QString());
        setEmptyStateVisible(stepPath.isEmpty());
        showStatus(tr("STEP import canceled"), 5000);
        return;
    }

    showStatus(tr("Preparing 3D display..."));
    viewer->setDisplayProgressCallback([this](double fraction) {
        onImportProgress(importGeneration,
            kReadShare + kMeshShare + kBoundsShare + fraction * (1.0 - kReadShare - kMeshShare - kBoundsShare));
    });
    viewer->setDisplayFinishedCallback([this] { finishModelLoad(); });
    QString error = payload->error;
    const QStringList warnings = payload->prepared ? payload->prepared->warnings : QStringList();
    const QStringList notes = payload->prepared ? payload->prepared->notes : QStringList();
    const QStringList partFiles = payload->prepared ? payload->prepared->partFiles : QStringList();
    int partCount = 0;
    const bool shown = payload->prepared && viewer->displayPreparedModel(*payload->prepared, error, partCount);
    payload->prepared.reset();
    if (!shown) {
        setImportBusy(false, QString());
        setEmptyStateVisible(stepPath.isEmpty());
        showStatus(tr("Failed to load STEP file"), 5000);
        openError = error;
        if (!errorDialogsSuppressed())
            QMessageBox::critical(this, tr("STEP import failed"),
                tr("%1\n\n%2").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), error));
        return;
    }

    // The project is the new model's from here on, while the view may still
    // be making its pictures: a save meanwhile writes the right project.
    stepPath = path;
    stepPartFiles = partFiles;
    projectPath = projectOpenPath.isEmpty() ? velto::defaultProjectPath(path) : projectOpenPath;
    projectWritable = protectionReason.isEmpty();
    projectStamp = openedProjectStamp;
    stepSource = payload->source;
    if (!payload->sourceError.isEmpty() && protectionReason.isEmpty()) {
        // Without the digest a save could not say which file the annotations
        // belong to; keep whatever project is there.
        projectWritable = false;
        protectionReason = tr("The STEP file could not be read for its checksum; the .vlt file is protected: %1")
                               .arg(payload->sourceError);
        projectProblem = QStringLiteral("cannot be matched to the STEP file, which could not be read for its "
                                        "checksum (%1)")
                             .arg(payload->sourceError);
    }
    carried = velto::ProjectData();

    lastThumbnailPng = pendingProject ? pendingProject->thumbnailPng : QByteArray();
    QString summary;
    bool otherModel = false;
    if (pendingProject)
        summary = restorePendingProject(otherModel);
    pendingProject.reset();
    restoreDrawingState();
    // Opened while the sheet was shown, the window would stay on the sheet
    // just cleared ("No 2D drawing"): a new model is shown in 3D first.
    showModelPage();
    projectOpenPath.clear();
    settleProjectProtection();
    // Installing the project's records is no edit: nothing is due for a
    // save, and a protected project's reason is not replaced by a save's.
    savePending = false;
    autoSaveTimer->stop();
    projectOnOtherModel = otherModel;

    // The tree is there before the first part is drawn.
    assemblyTree->setNodes(viewer->assemblyNodes());
    rebuildAnnotationTree();
    updateFileChip();
    loadingFileName = QFileInfo(path).fileName();
    loadingPartCount = partCount;
    loadingSummary = summary;
    loadingWarnings = warnings;
    loadingNotes = notes;
    setWindowTitle(tr("Velto - %1").arg(loadingFileName));
    if (viewer->isDisplayPending()) {
        // Cancel still takes the whole load back.
        cancelButton->setEnabled(true);
        return;
    }
    finishModelLoad();
}

void MainWindow::finishModelLoad()
{
    setImportBusy(false, QString());
    setEmptyStateVisible(false);
    loadWarnings = std::exchange(loadingWarnings, QStringList());
    loadNotes = std::exchange(loadingNotes, QStringList());
    ++modelLoads;
    QString status = tr("%1 | %2 part(s) | loaded in %3 ms%4")
                         .arg(loadingFileName)
                         .arg(loadingPartCount)
                         .arg(importClock.elapsed())
                         .arg(loadingSummary);
    // A model with parts left out must not pass for the whole file: the
    // warning stays on the status line, a project's protection notice
    // included, and goes to standard error for a log or a tool client.
    QString warnings;
    for (const QString& warning : std::as_const(loadWarnings)) {
        warnings += QStringLiteral(" | ") + warning;
        std::fprintf(stderr, "velto: warning: %s: %s\n",
            qUtf8Printable(velto::escapeControlCharacters(loadingFileName)), qUtf8Printable(warning));
    }
    // A note (what was left out that the model does not miss) follows the
    // warnings, the same way.
    for (const QString& note : std::as_const(loadNotes)) {
        warnings += QStringLiteral(" | ") + note;
        std::fprintf(stderr, "velto: note: %s: %s\n", qUtf8Printable(velto::escapeControlCharacters(loadingFileName)),
            qUtf8Printable(note));
    }
    if (protectionReason.isEmpty())
        showStatus(status + warnings);
    else
        showStatus(protectionReason + warnings, 10000);
    protectionReason.clear();
    projectProblem.clear();
    openError.clear();
}

void MainWindow::settleProjectProtection()
{
    projectWarning.clear();
    if (projectWritable || projectProblem.isEmpty())
        return;
    // A project that was not loaded safely is never written over. A user at
    // the window is told and can save under a new name; a tool client cannot,
    // so in MCP mode the changes go to a new file beside it instead of being
    // lost when the process ends.
    const QString kept = projectPath;
    QString destination;
    if (mcpMode) {
        destination = velto::freeRecoveredProjectPath(kept);
        if (!destination.isEmpty()) {
            projectPath = destination;
            projectStamp = velto::takeProjectFileStamp(destination);
            projectWritable = true;
        }
    }
    const QString where = destination.isEmpty()
        ? QStringLiteral("Changes are not saved until the project is saved under a new name (File > Save As).")
        : QStringLiteral("Changes are saved to %1 instead.").arg(destination);
    projectWarning = QStringLiteral("The project file %1 %2. It is left as it is, and changes will not be saved "
                                    "over it. %3")
                         .arg(kept, projectProblem, where);
}

QString MainWindow::restorePendingProject(bool& otherModel)
{
    otherModel = false;
    // What the view does not hold is carried before anything can fail, so
    // that a restore stopped half-way still keeps the sheet of the project.
    const velto::ProjectData& project = *pendingProject;
    carried.drawingSketch = project.drawingSketch;
    carried.unreadSketchEntities = project.unreadSketchEntities;
    carried.titleBlockTemplate = project.titleBlockTemplate;
    carried.titleBlockValues = project.titleBlockValues;
    carried.titleBlockTemplateId = project.titleBlockTemplateId;
    carried.paperOverride = project.paperOverride >= 0 ? project.paperOverride : -1;
    carried.viewOffsets = project.viewOffsets;
    carried.titleBlockSizeMm = project.titleBlockSizeMm;
    carried.titleBlockGapMm = project.titleBlockGapMm;
    carried.keptMembers = project.keptMembers;

    velto::ReassociationResult restored;
    QString error;
    bool attached = false;
    // A kernel exception here must end as a reason, never end the program.
    if (!velto::runGuarded(
            [&] { attached = viewer->session().restoreProject(project, stepSource, restored, error); }, error)
        || !attached) {
        keepUnrestoredRecords();
        projectWritable = false;
        protectionReason = tr("Project annotations were not restored; the .vlt file is protected: %1").arg(error);
        projectProblem = QStringLiteral("was read, but its annotations could not be restored (%1)").arg(error);
        return QString();
    }

    // The roughness labels go to the view, which every save reads them
    // from; labels the view refuses would be dropped by the next save, so
    // the project is then kept as it is. One that cannot be shown is kept.
    const std::size_t roughnessCount = restored.surfaceRoughness.size();
    QString roughnessError;
    QString failure;
    if (!velto::runGuarded(
            [&] { viewer->setSurfaceRoughnessRecords(std::move(restored.surfaceRoughness), &roughnessError); },
            failure))
        roughnessError = failure;
    // What the reader changed to load the file (repeated ids given new
    // ones), then what re-attaching left for the user to judge.
    const QStringList notes = project.loadNotes + restored.notes;
    projectRestore = velto::ToolProjectRestore { pendingProject->projectPath,
        static_cast<int>(viewer->session().dimensionService().records().size()),
        static_cast<int>(viewer->surfaceRoughnessRecords().size()), restored.exactCount, restored.recoveredCount,
        restored.danglingCount, notes };
    if (viewer->surfaceRoughnessRecords().size() != roughnessCount) {
        projectWritable = false;
        protectionReason
            = tr("Project annotations were not restored; the .vlt file is protected: %1").arg(roughnessError);
        projectProblem = QStringLiteral("was read, but its surface roughness annotations could not be restored (%1)")
                             .arg(roughnessError);
    }

    // A project kept from being written is only held while it could be
    // written at all.
    otherModel = restored.otherModel && projectWritable;
    QString summary = tr(" | annotations: %1 exact, %2 recovered, %3 dangling")
                          .arg(restored.exactCount)
                          .arg(restored.recoveredCount)
                          .arg(restored.danglingCount);
    for (const QString& note : notes)
        summary += QStringLiteral(" | ") + note;
    return summary;
}

void MainWindow::keepUnrestoredRecords()
{
    // The records stay in the session as they were read, none attached to
    // the model, so that a save under a new name still holds them.
    const velto::ProjectData& project = *pendingProject;
    std::vector<velto::DimensionRecord> dimensions = project.dimensions;
    for (velto::DimensionRecord& record : dimensions)
        record.state = velto::DimensionState::Dangling;
    std::vector<velto::SurfaceRoughnessRecord> roughness = project.surfaceRoughness;
    for (velto::SurfaceRoughnessRecord& record : roughness) {
        record.state = velto::DimensionState::Dangling;
        record.faceReference.resolved = false;
    }
    QString ignored;
    velto::runGuarded(
        [&] {
            viewer->session().setDimensionRecords(std::move(dimensions), project.globalStyle, nullptr);
            viewer->session().setSurfaceRoughnessRecords(std::move(roughness), nullptr);
        },
        ignored);
}
