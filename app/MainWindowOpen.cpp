// Opening files: a project or a STEP file, with the project that belongs to
// the model and whether it may be overwritten.
#include "app/MainWindow.h"

#include "project/ProjectFile.h"
#include "viewer/OcctViewerWidget.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

namespace {

// Both paths name one file: links followed where the file exists.
bool sameFile(const QString& a, const QString& b)
{
    const auto canonical = [](const QString& path) {
        const QFileInfo info(path);
        const QString resolved = info.canonicalFilePath();
        return resolved.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : resolved;
    };
    return canonical(a) == canonical(b);
}

} // namespace

void MainWindow::openFile(const QString& path)
{
    if (path.isEmpty())
        return;
    if (importThread) {
        pendingOpenPath = path;
        stopImport();
        cancelButton->setEnabled(false);
        showStatus(tr("Canceling current import before loading %1...").arg(QFileInfo(path).fileName()));
        return;
    }

    // Edits a failed save left unsaved are not thrown away unasked.
    if (!saveBeforeLeavingModel())
        return;
    // A model still being shown would finish over the new load.
    if (viewer->isDisplayPending())
        dropModel();
    pendingProject.reset();
    protectionReason.clear();
    projectProblem.clear();
    projectOpenPath.clear();
    openError.clear();
    projectRestore = velto::ToolProjectRestore();

    const QFileInfo info(path);
    const bool isProject = info.suffix().compare(QLatin1String("vlt"), Qt::CaseInsensitive) == 0;
    const QString projectFile = isProject ? info.absoluteFilePath() : velto::defaultProjectPath(path);
    // Taken before the read: a write in between makes the next save go
    // beside the file rather than over what was not read.
    openedProjectStamp = velto::takeProjectFileStamp(projectFile);

    if (!isProject && !QFileInfo::exists(projectFile)) {
        projectOpenPath = projectFile;
        startStepImport(path);
        return;
    }

    auto project = std::make_unique<velto::ProjectData>();
    QString error;
    if (velto::readProjectFile(projectFile, *project, error)) {
        const QString stepFile = velto::resolveSourcePath(*project);
        // The user asked for this STEP file: a sibling project made for
        // another model must neither swap the model nor be rebound to this
        // one by the next save.
        if (!isProject && !sameFile(stepFile, path)) {
            protectionReason = tr("The project %1 belongs to another STEP file (%2): it was not restored and will "
                                  "not be overwritten")
                                   .arg(QDir::toNativeSeparators(projectFile), QDir::toNativeSeparators(stepFile));
            projectProblem = QStringLiteral("names another STEP file, %1, so it was not restored").arg(stepFile);
            projectOpenPath = projectFile;
            startStepImport(path);
            return;
        }
        if (!QFileInfo::exists(stepFile)) {
            reportOpenFailure(
                tr("STEP file not found"), tr("The project references a missing STEP file:\n%1").arg(stepFile));
            return;
        }
        pendingProject = std::move(project);
        projectOpenPath = projectFile;
        startStepImport(stepFile);
        return;
    }
    if (!isProject) {
        protectionReason = tr("Existing .vlt file was not loaded and will not be overwritten: %1").arg(error);
        projectProblem = QStringLiteral("could not be read (%1)").arg(error);
        projectOpenPath = projectFile;
        startStepImport(path);
        return;
    }
    reportOpenFailure(tr("Cannot open Velto project"), error);
}

void MainWindow::openFileDialog()
{
    // The first filter is the one the dialog starts with: it lists the STEP
    // files a user comes to open, and the projects beside them, at once.
    const QString path = QFileDialog::getOpenFileName(this, tr("Open STEP or Velto project"), QString(),
        tr("STEP files and Velto projects (*.step *.stp *.vlt);;STEP files (*.step *.stp);;Velto projects "
           "(*.vlt);;All files (*.*)"));
    if (!path.isEmpty())
        openFile(path);
}

bool MainWindow::errorDialogsSuppressed() const
{
    return property("suppressErrorDialogs").toBool();
}

void MainWindow::reportOpenFailure(const QString& title, const QString& text)
{
    openError = text;
    if (errorDialogsSuppressed()) {
        showStatus(QStringLiteral("%1: %2").arg(title, text).simplified(), 10000);
        return;
    }
    QMessageBox::critical(this, title, text);
}
