// Opening files: a project or a STEP file, with the project that belongs to
// the model and whether it may be overwritten.
#include "app/MainWindow.h"

#include "project/ProjectFile.h"
#include "viewer/OcctViewerWidget.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

void MainWindow::openFile(const QString& path)
{
    if (path.isEmpty())
        return;
    if (importThread) {
        pendingOpenPath = path;
        ++importGeneration;
        if (importCancelFlag)
            importCancelFlag->store(true);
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

    const QFileInfo info(path);
    const bool isProject = info.suffix().compare(QLatin1String("vlt"), Qt::CaseInsensitive) == 0;
    const QString projectFile = isProject ? info.absoluteFilePath() : velto::defaultProjectPath(path);

    if (!isProject && !QFileInfo::exists(projectFile)) {
        projectOpenPath = projectFile;
        startStepImport(path);
        return;
    }

    auto project = std::make_unique<velto::ProjectData>();
    QString error;
    if (velto::readProjectFile(projectFile, *project, error)) {
        const QString stepFile = velto::resolveSourcePath(*project);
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
    const QString path = QFileDialog::getOpenFileName(this, tr("Open STEP or Velto project"), QString(),
        tr("Velto projects (*.vlt);;STEP files (*.step *.stp);;All files (*.*)"));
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
