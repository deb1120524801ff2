// The main window as a new user meets it on a virtual X server: the load of
// a real assembly with the window answering throughout, Cancel while the
// display is prepared, the empty view after Close, and the project's
// picture kept when the closing save cannot render one. With
// VELTO_SCREENSHOT_DIR=<dir> it also writes pictures of the empty window,
// the loaded assembly, a long command reply and the Japanese interface for
// a person to look at.
#include "app/MainWindow.h"

#include "app/AssemblyTreePanel.h"
#include "app/ToastWidget.h"
#include "app/TsTranslator.h"
#include "project/ProjectFile.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/gl/WindowSetup.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using velto::test::screenshot;
using velto::test::shownWindow;
using velto::test::tempPath;

namespace {

constexpr int kLoadTimeoutMs = 180000;

bool waitForLoad(MainWindow& window)
{
    return QTest::qWaitFor([&] { return !window.isImportRunning(); }, kLoadTimeoutMs);
}

QString as1Path()
{
    // A copy: the window writes its project beside the model.
    const QString copy = tempPath(QStringLiteral("as1-oc-214.stp"));
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(QDir(velto::test::realStepExtraDir()).filePath(QStringLiteral("as1-oc-214.stp")), copy));
    return copy;
}

} // namespace

// Whenever a part is shown, the tree is there; the load ends fitted, with
// the time to a usable window in the status bar. VELTO_CHECK_DISPLAY_STALL
// also holds the event loop to 200 ms from the end of the read.
TEST(WindowFirstUse, TheAs1AssemblyLoadsWithTheTreeFilledWhenTheModelShows)
{
    VELTO_REQUIRE_REAL_STEP_EXTRA_FILES();
    auto window = shownWindow();
    screenshot(*window, QStringLiteral("empty-window.png"));
    const QString path = as1Path();

    bool readDone = false;
    bool modelBeforeTree = false;
    bool tickedWhileShowing = false;
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(window->statusBar(), &QStatusBar::messageChanged, [&](const QString& message) {
        if (message == QLatin1String("Preparing 3D display...") && !readDone) {
            readDone = true;
            sinceTick.start();
        }
    });
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (readDone)
            longestGap = std::max(longestGap, sinceTick.restart());
        // The window answers while the view makes the parts' pictures.
        if (window->viewerWidget()->isDisplayPending())
            tickedWhileShowing = true;
        const auto& leaves = window->viewerWidget()->session().leaves();
        if (!leaves.empty() && window->viewerWidget()->isLabelDisplayed(leaves.front().entry)
            && window->assemblyTreePanel()->tree()->topLevelItemCount() == 0)
            modelBeforeTree = true;
    });
    ticker.start();
    window->openFile(path);
    ASSERT_TRUE(waitForLoad(*window));
    QCoreApplication::processEvents();
    ticker.stop();

    ASSERT_EQ(window->currentStepPath(), path) << window->statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(readDone);
    EXPECT_TRUE(tickedWhileShowing);
    // A time bound depends on the machine's load; the benchmark
    // (bench/app/window_load_bench) measures it, and this check holds it
    // where asked.
    if (qEnvironmentVariableIsSet("VELTO_CHECK_DISPLAY_STALL"))
        EXPECT_LE(longestGap, 200);
    EXPECT_FALSE(modelBeforeTree);
    EXPECT_GT(window->assemblyTreePanel()->tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(
        window->statusBar()->currentMessage().startsWith(QLatin1String("as1-oc-214.stp | 18 part(s) | loaded in ")))
        << window->statusBar()->currentMessage().toStdString();
    EXPECT_FALSE(window->emptyStateWidget()->isVisible());
    EXPECT_TRUE(window->viewBadge()->isVisible());
    screenshot(*window, QStringLiteral("as1-loaded.png"));

    window->commandLineEdit()->setText(QStringLiteral("help"));
    QTest::keyClick(window->commandLineEdit(), Qt::Key_Return);
    EXPECT_TRUE(window->rect().contains(window->toastWidget()->geometry()));
    screenshot(*window, QStringLiteral("help-toast.png"));
}

// Cancel once the reader is done and the display is being prepared: the
// window goes back to its empty state, nothing of the model left.
TEST(WindowFirstUse, CancelWhileTheDisplayIsPreparedReturnsToTheEmptyState)
{
    const QString path = tempPath(QStringLiteral("cancelled-display.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), path));
    auto window = shownWindow();
    bool cancelled = false;
    QObject::connect(window->statusBar(), &QStatusBar::messageChanged, [&](const QString& message) {
        if (message == QLatin1String("Preparing 3D display...") && !cancelled) {
            cancelled = true;
            window->cancelImport();
        }
    });
    window->openFile(path);
    ASSERT_TRUE(waitForLoad(*window));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("STEP import canceled"));
    EXPECT_TRUE(window->currentStepPath().isEmpty());
    EXPECT_FALSE(window->viewerWidget()->session().hasModel());
    EXPECT_TRUE(window->emptyStateWidget()->isVisible());
    EXPECT_FALSE(window->viewBadge()->isVisible());
}

// Cancel once the parts are being drawn: the model, its tree and its
// project go, and nothing is written for a load that never finished.
TEST(WindowFirstUse, CancelWhileThePartsAreDrawnReturnsToTheEmptyState)
{
    const QString path = tempPath(QStringLiteral("cancelled-drawing.step"));
    const QString project = tempPath(QStringLiteral("cancelled-drawing.vlt"));
    QFile::remove(project);
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), path));
    auto window = shownWindow();
    bool cancelled = false;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!cancelled && window->viewerWidget()->isDisplayPending()) {
            cancelled = true;
            EXPECT_GT(window->assemblyTreePanel()->tree()->topLevelItemCount(), 0);
            window->cancelImport();
        }
    });
    ticker.start();
    window->openFile(path);
    ASSERT_TRUE(waitForLoad(*window));
    ticker.stop();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("STEP import canceled"));
    EXPECT_TRUE(window->currentStepPath().isEmpty());
    EXPECT_FALSE(window->viewerWidget()->session().hasModel());
    EXPECT_EQ(window->assemblyTreePanel()->tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(window->emptyStateWidget()->isVisible());
    window->close();
    EXPECT_FALSE(QFile::exists(project));

    // The next load runs to its end as usual.
    auto next = shownWindow();
    next->openFile(path);
    ASSERT_TRUE(waitForLoad(*next));
    EXPECT_EQ(next->currentStepPath(), path);
    EXPECT_TRUE(next->statusBar()->currentMessage().contains(QLatin1String("loaded in")));
}

// File > Close and a failed open leave the empty view without the badge.
TEST(WindowFirstUse, EmptyStateHidesTheViewBadge)
{
    const QString path = tempPath(QStringLiteral("badge.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(), path));
    auto window = shownWindow();
    window->openFile(path);
    ASSERT_TRUE(waitForLoad(*window));
    ASSERT_TRUE(window->viewBadge()->isVisible());

    window->resetToEmptyState();
    EXPECT_TRUE(window->emptyStateWidget()->isVisible());
    EXPECT_FALSE(window->viewBadge()->isVisible());
    EXPECT_EQ(window->emptyStateWidget()->geometry(), window->viewerWidget()->rect());

    window->setProperty("suppressErrorDialogs", true);
    window->openFile(tempPath(QStringLiteral("no-such-file.step")));
    ASSERT_TRUE(waitForLoad(*window));
    EXPECT_TRUE(window->emptyStateWidget()->isVisible());
    EXPECT_FALSE(window->viewBadge()->isVisible());
    window->resize(1300, 800);
    // The new size reaches the view through the window system's answer.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return window->size() == QSize(1300, 800)
                && window->emptyStateWidget()->geometry() == window->viewerWidget()->rect();
        },
        velto::test::kEventTimeoutMs));
    EXPECT_EQ(window->emptyStateWidget()->geometry(), window->viewerWidget()->rect());
}

// The save at shutdown has no view to render from; the project keeps the
// picture an earlier save made.
TEST(WindowFirstUse, ASaveWithoutAPictureKeepsTheLastOne)
{
    const QString path = tempPath(QStringLiteral("thumb.step"));
    const QString project = tempPath(QStringLiteral("thumb.vlt"));
    QFile::remove(project);
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100, 50, 20), path));
    auto window = shownWindow();
    window->openFile(path);
    ASSERT_TRUE(waitForLoad(*window));
    ASSERT_TRUE(window->viewerWidget()->runCommand(QStringLiteral("measure edge E1")).startsWith("Length: "));
    QString error;
    ASSERT_TRUE(window->saveProjectNow(&error)) << error.toStdString();
    velto::ProjectData first;
    ASSERT_TRUE(velto::readProjectFile(project, first, error)) << error.toStdString();
    ASSERT_FALSE(first.thumbnailPng.isEmpty()) << "the shown view renders a picture";

    // Closing saves once more, with the view already gone.
    const int writes = window->projectWriteCount();
    ASSERT_TRUE(window->close());
    ASSERT_FALSE(window->viewerWidget()->isVisible());
    ASSERT_EQ(window->projectWriteCount(), writes + 1);
    velto::ProjectData second;
    ASSERT_TRUE(velto::readProjectFile(project, second, error)) << error.toStdString();
    EXPECT_EQ(second.dimensions.size(), 1u);
    EXPECT_EQ(second.thumbnailPng, first.thumbnailPng);
}

// Pictures only: the Japanese window with the assembly loaded.
TEST(WindowFirstUse, JapaneseWindowScreenshot)
{
    if (qEnvironmentVariableIsEmpty("VELTO_SCREENSHOT_DIR"))
        GTEST_SKIP() << "VELTO_SCREENSHOT_DIR is not set";
    VELTO_REQUIRE_REAL_STEP_EXTRA_FILES();
    velto::test::ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("ja"));
    TsTranslator translator;
    ASSERT_TRUE(installTsTranslation(*QCoreApplication::instance(), translator));
    {
        auto window = shownWindow();
        screenshot(*window, QStringLiteral("japanese-empty.png"));
        window->openFile(as1Path());
        ASSERT_TRUE(waitForLoad(*window));
        screenshot(*window, QStringLiteral("japanese-as1.png"));
    }
    QCoreApplication::removeTranslator(&translator);
}
