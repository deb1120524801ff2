// Keeping the project file current: the debounced automatic save, Save and
// Save As, and the thumbnail stored with the project.
#include "app/MainWindow.h"

#include "dialogs/SaveFileDialog.h"
#include "project/ProjectFile.h"
#include "viewer/OcctViewerWidget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QTimer>

void MainWindow::requestAutoSave()
{
    // Something made or changed on the model makes it the project's.
    projectOnOtherModel = false;
    // In MCP mode the server saves before it answers each tool call, so the
    // file is current when the client reads the answer; a timer firing in
    // the middle of a call would write a half-done change.
    if (mcpMode)
        savePending = true;
    else
        scheduleAutoSave();
}

void MainWindow::scheduleAutoSave()
{
    projectOnOtherModel = false;
    if (autoSaveEnabled && projectWritable && !stepPath.isEmpty() && !projectPath.isEmpty())
        autoSaveTimer->start();
}

bool MainWindow::isAutoSaveScheduled() const
{
    return autoSaveTimer && autoSaveTimer->isActive();
}

void MainWindow::setAutoSaveEnabled(bool enabled)
{
    autoSaveEnabled = enabled;
    QSettings().setValue(QStringLiteral("persistence/autoSave"), enabled);
    if (!enabled)
        autoSaveTimer->stop();
}

void MainWindow::onAutoSaveTimeout()
{
    QString error;
    if (!saveProjectNow(&error) && !error.isEmpty())
        showStatus(tr("Failed to save .vlt project: %1").arg(error), 5000);
}

bool MainWindow::saveProjectNow(QString* error)
{
    autoSaveTimer->stop();
    if (stepPath.isEmpty() || projectPath.isEmpty())
        return true;
    // Written now, the project would take this model's digest and automatic
    // frames for its own, and the model it was made on would open to notes.
    if (projectOnOtherModel)
        return true;
    if (!projectWritable) {
        if (error)
            *error = tr("The current .vlt file is protected from overwrite");
        return false;
    }
    if (!velto::projectFileUnchangedSince(projectPath, projectStamp) && !divertChangedProject(error))
        return false;
    const bool ok = writeProjectFile(projectPath, error);
    if (ok) {
        savePending = false;
        projectStamp = velto::takeProjectFileStamp(projectPath);
    }
    return ok;
}

bool MainWindow::divertChangedProject(QString* error)
{
    // Another program (a second window, an MCP server) saved the project
    // after this one read or wrote it: writing now would throw its work
    // away, so this window's changes go beside it and both are kept.
    const QString kept = projectPath;
    const QString destination = velto::freeRecoveredProjectPath(kept);
    if (destination.isEmpty()) {
        projectWritable = false;
        if (error)
            *error = tr("The project file %1 was changed by another program; it is left as it is. Save the changes "
                        "under a new name (File > Save As).")
                         .arg(QDir::toNativeSeparators(kept));
        return false;
    }
    projectPath = destination;
    projectStamp = velto::takeProjectFileStamp(destination);
    saveNotice = QStringLiteral("The project file %1 was changed by another program since this one read or wrote "
                                "it. It is left as it is, and changes are saved to %2 instead.")
                     .arg(kept, destination);
    showStatus(tr("The project file %1 was changed by another program; it is left as it is, and changes are saved "
                  "to %2 instead.")
                   .arg(QDir::toNativeSeparators(kept), QDir::toNativeSeparators(destination)),
        10000);
    return true;
}

bool MainWindow::flushPendingAutoSave(QString* error)
{
    if (!savePending)
        return true;
    savePending = false;
    QString message;
    if (saveProjectNow(&message))
        return true;
    // Told to the user as an automatic save's failure is, and to the caller
    // (the MCP server puts it beside the tool's answer).
    if (!message.isEmpty())
        showStatus(tr("Failed to save .vlt project: %1").arg(message), 5000);
    if (error)
        *error = message;
    return false;
}

velto::ProjectData MainWindow::projectContent() const
{
    velto::ProjectData content = carried;
    content.lengthUnit = viewer->model().sourceLengthUnit;
    content.globalStyle = viewer->dimensionStyle();
    content.dimensions = viewer->dimensionRecords().toVector();
    content.surfaceRoughness = viewer->surfaceRoughnessRecords();
    const velto::DatumManager& datums = viewer->datums();
    content.coordinateSystems = datums.coordinateSystems();
    content.activeCoordinateSystemId = datums.activeCoordinateSystemId();
    content.datums = datums.datums();
    // What the project held that could not be used goes back as it was read.
    content.coordinateSystems.insert(content.coordinateSystems.end(), datums.setAsideCoordinateSystems().begin(),
        datums.setAsideCoordinateSystems().end());
    content.datums.insert(content.datums.end(), datums.setAsideDatums().begin(), datums.setAsideDatums().end());
    content.assemblyPartRelations = datums.assemblyPartRelations();
    content.holeDatumOverrides = datums.holeDatumOverrides();
    storeDrawingState(content);
    return content;
}

bool MainWindow::writeProjectFile(const QString& path, QString* error)
{
    // The reader takes a model by its content, whatever its name, and the
    // writer follows a link: a save under the model's name, or one of its
    // part files', or through a link to either, would put the project in its
    // place. The project file itself is what every save writes.
    const QString refused = velto::refusedOverOpenModel(path);
    if (!refused.isEmpty()) {
        if (error)
            *error = refused;
        return false;
    }
    velto::ProjectData content = projectContent();
    QTemporaryFile thumbnail(QDir::tempPath() + QStringLiteral("/velto-thumbnail-XXXXXX.png"));
    // A hidden view (the window closed, the save in the destructor) has no
    // mapped window to render from, and the library's read-back can then
    // hang; the thumbnail is optional, the save is not.
    if (viewer->isVisible() && thumbnail.open()) {
        const QString thumbnailPath = thumbnail.fileName();
        thumbnail.close();
        QString renderError;
        // What the view shows now: every save, the automatic one after each
        // edit among them, comes here, and must neither move the user's
        // camera nor lay out every annotation again.
        if (viewer->renderThumbnailImage(thumbnailPath, 480, 320, renderError)) {
            QFile png(thumbnailPath);
            if (png.open(QIODevice::ReadOnly))
                content.thumbnailPng = png.readAll();
        }
    }
    // No picture now (the window is closing, or the view cannot render):
    // the project keeps the last one rather than losing it.
    if (content.thumbnailPng.isEmpty())
        content.thumbnailPng = lastThumbnailPng;
    else
        lastThumbnailPng = content.thumbnailPng;
    QString message;
    const bool ok = velto::writeProjectFile(path, stepSource, content, viewer->model(), message);
    if (ok)
        ++projectWrites;
    else if (error)
        *error = message;
    return ok;
}

void MainWindow::saveProject()
{
    if (stepPath.isEmpty()) {
        showStatus(tr("No STEP model is loaded"), 3000);
        return;
    }
    if (!projectWritable) {
        QMessageBox::warning(this, tr("Project is write-protected"),
            tr("The current .vlt file cannot be overwritten because it failed to load safely. Use Save As to write a "
               "new project file."));
        return;
    }
    // Saving by hand is making the model the project's.
    projectOnOtherModel = false;
    QString error;
    if (saveProjectNow(&error))
        showStatus(tr("Saved %1").arg(QFileInfo(projectPath).fileName()), 3000);
    else
        QMessageBox::critical(this, tr("Cannot save Velto project"), error);
}

void MainWindow::saveProjectAs()
{
    if (stepPath.isEmpty()) {
        showStatus(tr("No STEP model is loaded"), 3000);
        return;
    }
    const QString suggested = projectPath.isEmpty() ? velto::defaultProjectPath(stepPath) : projectPath;
    const QString name = SaveFileDialog::askPath(
        this, tr("Save Velto project as"), suggested, tr("Velto projects (*.vlt)"), QStringLiteral(".vlt"));
    if (name.isEmpty())
        return;
    QString error;
    if (!writeProjectFile(name, &error)) {
        QMessageBox::critical(this, tr("Cannot save Velto project"), error);
        return;
    }
    projectPath = QFileInfo(name).absoluteFilePath();
    projectStamp = velto::takeProjectFileStamp(projectPath);
    projectWritable = true;
    projectOnOtherModel = false;
    showStatus(tr("Saved as %1; automatic save now uses this file").arg(QFileInfo(name).fileName()), 5000);
}
