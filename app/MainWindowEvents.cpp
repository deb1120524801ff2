// Window-level events: closing and destruction, dropped files, the empty
// state over the viewer, the file chip and the command box.
#include "app/MainWindow.h"

#include "app/AssemblyTreePanel.h"
#include "app/TitleBarWidget.h"
#include "app/ToastWidget.h"
#include "app/ViewToolbarWidget.h"
#include "sheet/frames/FrameTemplateLibrary.h"
#include "viewer/OcctViewerWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <cstdio>

MainWindow::~MainWindow()
{
    saveProjectNow(nullptr);
    if (importCancelFlag)
        importCancelFlag->store(true);
    if (importThread) {
        // Its completion must not run against a window being destroyed.
        importThread->disconnect(this);
        // An import the kernel holds in a loop that polls no cancel is left
        // running; the program then ends without waiting for it
        // (exitNowIfImportsRun), the project saved above.
        if (importThread->wait(QDeadlineTimer(kImportStopMs)))
            delete importThread;
        importThread = nullptr;
    }
    // The base class destroys the native windows before it deletes the child
    // widgets; the 3D view's GL context must be gone by then.
    viewer->releaseView();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (saveBeforeLeavingModel())
        QMainWindow::closeEvent(event);
    else
        event->ignore();
}

bool MainWindow::saveBeforeLeavingModel()
{
    QString error;
    if (saveProjectNow(&error))
        return true;
    // Nobody is there to answer (a tool client, an unattended caller): the
    // reason is shown and the caller goes on, as before the question.
    if (mcpMode || errorDialogsSuppressed()) {
        if (!error.isEmpty())
            showStatus(tr("Failed to save .vlt project: %1").arg(error), 5000);
        return true;
    }
    QMessageBox box(QMessageBox::Warning, tr("Cannot save Velto project"),
        tr("The .vlt project could not be saved:\n%1\n\nClose anyway?").arg(error), QMessageBox::NoButton, this);
    QPushButton* close = box.addButton(tr("Close"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == close;
}

void MainWindow::windowDestroyedElsewhere()
{
    // A desktop that is closing, or a tool that closes windows by force,
    // took the window away without asking it to close. Nobody can answer a
    // question now and nothing can be drawn: the project is saved as a close
    // saves it, and the program ends instead of running on unseen. A tool
    // server ends too: its view, which its replies need, is gone.
    QString error;
    const bool saved = saveProjectNow(&error);
    if (!saved && !error.isEmpty())
        std::fprintf(stderr, "%s\n", qUtf8Printable(tr("Failed to save .vlt project: %1").arg(error)));
    QCoreApplication::exit(saved ? 0 : 1);
}

void MainWindow::resetToEmptyState()
{
    if (!saveBeforeLeavingModel())
        return;
    pendingOpenPath.clear();
    stopImport();
    dropModel();
    showStatus(tr("No file loaded"));
}

void MainWindow::dropModel()
{
    progressBar->hide();
    cancelButton->hide();
    cancelButton->setEnabled(false);
    viewer->clearModel();
    assemblyTree->setNodes({});
    rebuildAnnotationTree();
    // Closed from the sheet: the 3D page comes back with its view buttons,
    // which the sheet had hidden.
    pages->setCurrentWidget(viewer);
    if (viewToolbar)
        viewToolbar->show();
    setEmptyStateVisible(true);
    stepPath.clear();
    stepPartFiles.clear();
    projectPath.clear();
    projectWritable = false;
    stepSource = velto::StepSourceIdentity();
    carried = velto::ProjectData();
    lastThumbnailPng.clear();
    restoreDrawingState();
    protectionReason.clear();
    projectProblem.clear();
    setWindowTitle(tr("Velto - STEP Viewer"));
    updateFileChip();
}

namespace {

QString firstLocalFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return QString();
    return data->urls().first().toLocalFile();
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QString suffix = QFileInfo(firstLocalFile(event->mimeData())).suffix().toLower();
    if (suffix == QLatin1String("step") || suffix == QLatin1String("stp") || suffix == QLatin1String("vlt"))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // The drop is checked again: a drop can arrive without the enter event
    // having accepted it (a synthetic event, another window's drag).
    const QString path = firstLocalFile(event->mimeData());
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("step") && suffix != QLatin1String("stp") && suffix != QLatin1String("vlt"))
        return;
    event->acceptProposedAction();
    openFile(path);
}

void MainWindow::setEmptyStateVisible(bool visible)
{
    if (visible) {
        emptyState->setGeometry(viewer->rect());
        emptyState->raise();
        emptyState->show();
        viewLabel->hide();
    } else {
        emptyState->hide();
        viewLabel->show();
        viewLabel->raise();
    }
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeEmptyState();
}

void MainWindow::placeEmptyState()
{
    if (emptyState && viewer && emptyState->isVisible())
        emptyState->setGeometry(viewer->rect());
}

void MainWindow::updateFileChip()
{
    titleBar->setFileName(stepPath.isEmpty() ? QString() : QFileInfo(stepPath).fileName());
}

void MainWindow::showStatus(const QString& text, int milliseconds)
{
    statusBar()->showMessage(text, milliseconds);
}

void MainWindow::runCommandLine()
{
    const QString line = commandLine->text().trimmed();
    if (line.isEmpty())
        return;
    commandLine->clear();
    // A drawing report or an export runs for seconds on the GUI thread; say
    // so before the window stops answering, and show the busy cursor.
    showStatus(tr("Running: %1").arg(line));
    statusBar()->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString reply = viewer->runCommand(line);
    QApplication::restoreOverrideCursor();
    commandReply = reply;
    if (reply.isEmpty())
        statusBar()->clearMessage();
    if (reply.isEmpty())
        return;
    const QString trimmed = reply.trimmed();
    if (trimmed.contains(QLatin1Char('\n'))) {
        // A reply of many lines (help, a listing) cannot be read squeezed
        // into the status bar's one line: the toast keeps its lines and
        // wraps them, for long enough to read, and the status bar names the
        // first.
        showStatus(trimmed.section(QLatin1Char('\n'), 0, 0).simplified().left(240), 8000);
        toast->showMessage(trimmed, 15000);
        return;
    }
    const QString shown = reply.simplified().left(240);
    showStatus(shown, 8000);
    toast->showMessage(shown, 2200);
}
