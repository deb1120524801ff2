// The main window on an import that the kernel never lets go: a box placed
// 2^40 times, which its transfer works on for far longer than anyone waits
// without once looking at the cancel flag. Cancel, another open (from the
// window or a tool client) and the window's end each give the import up
// within a second or two; the window goes on, and the program ends. The
// kernel's work can only be stopped by ending the process, so each case
// runs in a child process of its own, which ends with the imports still
// running.
#include "app/MainWindow.h"

#include "assistant/ToolExecutor.h"

#include "tests/app/gl/WindowSetup.h"
#include "tests/support/DamagedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using velto::test::shownWindow;
using velto::test::waitForImport;

// Far beyond the window's own bound on a cancelled import (1.5 s), for a
// sanitizer build on a machine under load (3.9 s seen at a load of 20), and
// still far below the placed file's import, which runs for minutes: a
// window that waited for the import would not end within it.
constexpr qint64 kGivenUpWithinMs = 15000;
constexpr int kLevels = 40;

// In the child a failed check is told on standard error and counted; the
// child's exit status carries the count to the parent.
int failures = 0;

void check(bool ok, const std::string& what)
{
    if (ok)
        return;
    std::fprintf(stderr, "check failed: %s\n", what.c_str());
    ++failures;
}

// Waits until the import has got past the transfer's first steps, where
// the kernel still reports progress and would notice a cancel, into the
// work it does on the placed shapes, which reports nothing.
void waitUntilTheKernelHoldsTheImport(MainWindow& window)
{
    const QProgressBar* bar = window.findChild<QProgressBar*>();
    int last = -1;
    QElapsedTimer still;
    still.start();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < velto::test::kEventTimeoutMs) {
        QTest::qWait(50);
        const int value = bar ? bar->value() : 0;
        if (value != last) {
            last = value;
            still.restart();
        } else if (value > 0 && still.elapsed() > 1500) {
            return;
        }
    }
    check(false, "the transfer never started");
}

// Ends the child once it has run far too long: a hang fails the case
// instead of holding the suite.
void boundTheChild()
{
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::minutes(5));
        std::fprintf(stderr, "the child did not end\n");
        std::_Exit(3);
    }).detach();
}

// The child runs the case without the test's own folder and settings: it
// makes its own, and removes it before it ends.
class ChildFolder {
public:
    ChildFolder()
        : m_dir(QDir::tempPath() + QStringLiteral("/velto-test-XXXXXX"))
    {
        const QString settings = m_dir.path() + QStringLiteral("/settings");
        QDir().mkpath(settings);
        for (const QSettings::Format format : { QSettings::NativeFormat, QSettings::IniFormat }) {
            QSettings::setPath(format, QSettings::UserScope, settings);
            QSettings::setPath(format, QSettings::SystemScope, settings + QStringLiteral("/system"));
        }
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Before the child ends at once, without destructors.
    void remove() { m_dir.remove(); }

private:
    QTemporaryDir m_dir;
};

void cancelGivesTheImportUpAndTheWindowGoesOn()
{
    boundTheChild();
    ChildFolder folder;
    const QString placed = velto::test::writeBoxPlacedTwiceOver(kLevels, folder.path(QStringLiteral("placed.step")));
    const QString box = folder.path(QStringLiteral("box.step"));
    check(velto::test::writeStep(velto::test::makeBox(), box), "the box is written");
    {
        auto window = shownWindow();
        window->openFile(placed);
        waitUntilTheKernelHoldsTheImport(*window);
        check(window->isImportRunning(), "the import runs");
        QElapsedTimer clock;
        clock.start();
        window->cancelImport();
        check(
            window->statusBar()->currentMessage() == QStringLiteral("Canceling STEP import..."), "Cancel is under way");
        check(waitForImport(*window, velto::test::kEventTimeoutMs), "the import ends");
        check(clock.elapsed() <= kGivenUpWithinMs,
            "Cancel ended the import in " + std::to_string(clock.elapsed()) + " ms");
        check(window->statusBar()->currentMessage() == QStringLiteral("STEP import canceled"),
            "the status says the import was cancelled");
        check(window->emptyStateWidget()->isVisible(), "the empty window is back");
        check(MainWindow::runningImportJobs() == 1, "the kernel still holds the import given up");

        // Another file opens and shows while that import runs on.
        window->openFile(box);
        check(waitForImport(*window), "another file opens");
        check(window->currentStepPath() == box, "the other file is the model");
        check(window->viewerWidget()->model().parts.size() == 1
                && window->viewerWidget()->model().parts.front().faces.size() == 6,
            "the other file shows its six faces");
    }
    check(MainWindow::runningImportJobs() == 1, "the import given up still runs");
    std::fprintf(stderr, "%d failed checks\n", failures);
    folder.remove();
    MainWindow::exitNowIfImportsRun(failures);
    std::fprintf(stderr, "the import ended after all\n");
    std::_Exit(100);
}

void aToolClientsNextFileIsOpenedAndTheWindowEndsWithoutWaiting()
{
    boundTheChild();
    ChildFolder folder;
    const QString placed = velto::test::writeBoxPlacedTwiceOver(kLevels, folder.path(QStringLiteral("placed.step")));
    const QString box = folder.path(QStringLiteral("box.step"));
    check(velto::test::writeStep(velto::test::makeBox(), box), "the box is written");
    {
        auto window = shownWindow();
        window->setMcpMode(true);
        window->setProperty("suppressErrorDialogs", true);
        // The tool's wait ends first; the import runs on.
        const velto::ToolResult waited = velto::openStepForTool(*window, placed, 4000);
        check(waited.isError && waited.text.startsWith(QStringLiteral("Import is still running after ")),
            "the tool says the import still runs: " + waited.text.toStdString());
        waitUntilTheKernelHoldsTheImport(*window);
        // A later open_step of a good file gives the import up and loads.
        QElapsedTimer clock;
        clock.start();
        const velto::ToolResult opened = velto::openStepForTool(*window, box);
        check(!opened.isError && opened.text.startsWith(QStringLiteral("Loaded box.step\n")),
            "the next file loads: " + opened.text.toStdString());
        check(MainWindow::runningImportJobs() == 1, "the kernel still holds the import given up");

        // The window goes while the kernel holds another import: it waits
        // for it no longer than for a cancel.
        window->openFile(placed);
        waitUntilTheKernelHoldsTheImport(*window);
        clock.restart();
        window.reset();
        check(clock.elapsed() <= kGivenUpWithinMs, "the window went in " + std::to_string(clock.elapsed()) + " ms");
    }
    check(MainWindow::runningImportJobs() == 2, "both imports given up still run");
    std::fprintf(stderr, "%d failed checks\n", failures);
    folder.remove();
    MainWindow::exitNowIfImportsRun(failures);
    std::fprintf(stderr, "the imports ended after all\n");
    std::_Exit(100);
}

TEST(StuckImportWindowDeathTest, CancelGivesTheImportUpAndTheWindowGoesOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(cancelGivesTheImportUpAndTheWindowGoesOn(), ::testing::ExitedWithCode(0), "(^|\n)0 failed checks\n");
}

TEST(StuckImportWindowDeathTest, AToolClientsNextFileIsOpenedAndTheWindowEndsWithoutWaiting)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(aToolClientsNextFileIsOpenedAndTheWindowEndsWithoutWaiting(), ::testing::ExitedWithCode(0),
        "(^|\n)0 failed checks\n");
}

} // namespace
