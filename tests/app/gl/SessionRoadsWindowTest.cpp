// The roads into one model session with a display (a virtual X server): the
// window's command box typed into as a user types, and `velto --mcp` under
// the same display, give the reviewed replies of velto-headless; and the
// window lets go of its 3D view before its native windows go, whichever way
// they go.
#include "app/MainWindow.h"
#include "presentation/DimensionPresenter.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/gl/WindowSetup.h"
#include "tests/console/QStringPrinter.h"
#include "tests/support/McpPipe.h"
#include "tests/support/ScriptRoads.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/viewer/gl/ShownValueBoxes.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using velto::test::tempPath;

namespace {

// The assembly of the roads script is the largest model these tests open.
constexpr int kRoadsImportTimeoutMs = 300000;

TEST(SessionRoadsWindow, TheCommandBoxGivesTheReviewedReplies)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    qputenv("VELTO_EXACT_PROJECTION_BUDGET", "inf");
    const QString step = tempPath("trj3_as1-tc-214.stp");
    ASSERT_TRUE(QFile::copy(velto::test::roadsModelPath(), step));
    auto window = std::make_unique<MainWindow>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), velto::test::kEventTimeoutMs));
    window->openFile(step);
    ASSERT_TRUE(velto::test::waitForImport(*window, kRoadsImportTimeoutMs));
    ASSERT_EQ(window->viewerWidget()->model().parts.size(), 18u);
    ASSERT_FALSE(window->viewerWidget()->view3d().IsNull()) << "the window shows the model in a 3D view";

    QLineEdit* box = window->commandLineEdit();
    const QString transcript = velto::test::runRoadsScript([&](const QString& line) {
        QTest::keyClicks(box, line);
        QTest::keyClick(box, Qt::Key_Return);
        return window->lastCommandReply();
    });
    qunsetenv("VELTO_EXACT_PROJECTION_BUDGET");
    EXPECT_EQ(transcript.toStdString(), velto::test::expectedRoadsTranscript().toStdString());
    // Every measurement the window made is drawn in the view too, once.
    std::vector<QString> made;
    for (const velto::DimensionRecord& record : window->viewerWidget()->dimensionRecords())
        made.push_back(record.id);
    std::sort(made.begin(), made.end());
    EXPECT_EQ(velto::test::shownDimensionIds(*window->viewerWidget()), made);
}

TEST(SessionRoadsWindow, TheToolServerWithADisplayGivesTheReviewedReplies)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const QString step = tempPath("trj3_as1-tc-214.stp");
    ASSERT_TRUE(QFile::copy(velto::test::roadsModelPath(), step));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", velto::test::tempDir());
    environment.insert("XDG_CONFIG_HOME", tempPath("config"));
    environment.insert("XDG_RUNTIME_DIR", velto::test::tempDir());
    environment.insert("VELTO_EXACT_PROJECTION_BUDGET", "inf");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    ASSERT_TRUE(environment.contains("DISPLAY"));
    velto::test::McpPipe server(VELTO_PROGRAM, {}, environment);
    ASSERT_TRUE(server.isRunning());
    const QJsonObject opened = server.callTool("open_step", { { "path", step } });
    ASSERT_EQ(opened.value("isError"), false) << velto::test::McpPipe::resultText(opened).toStdString();
    const QString transcript = velto::test::runRoadsScript([&](const QString& line) {
        return velto::test::McpPipe::resultText(server.callTool("run_command", { { "line", line } }));
    });
    EXPECT_EQ(transcript.toStdString(), velto::test::expectedRoadsTranscript().toStdString());

    // With a display the screenshot is taken.
    const QString image = tempPath("view.png");
    const QJsonObject shot = server.callTool("screenshot", { { "path", image } });
    EXPECT_EQ(shot.value("isError"), false) << velto::test::McpPipe::resultText(shot).toStdString();
    const QImage taken(image);
    EXPECT_GE(taken.width(), 960);
    EXPECT_GE(taken.height(), 640);
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// Whether the 3D view was gone when the viewer's native window was about to
// be destroyed; installed before the viewer starts, so that it hears the
// event after the viewer's own watch.
struct SurfaceProbe : QObject {
    QPointer<QWidget> viewer;
    int destroyed = 0;
    int destroyedWithView = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
            ++destroyed;
            if (viewer && !static_cast<OcctViewerWidget*>(viewer.data())->view3d().IsNull())
                ++destroyedWithView;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The GL context of the 3D view must not outlive the X window it draws into
// (the optimised program aborted in Mesa when it did); the sanitizer build
// does not see that abort, so the order is checked here.
TEST(SessionRoadsWindow, TheViewGoesBeforeItsNativeWindow)
{
    const QString step = tempPath("block.step");
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100, 50, 20), step));
    for (const bool destroyWindow : { false, true }) {
        SCOPED_TRACE(destroyWindow ? "the window destroyed" : "the window's native window closed");
        auto window = std::make_unique<MainWindow>();
        OcctViewerWidget* viewer = window->viewerWidget();
        viewer->winId();
        SurfaceProbe probe;
        probe.viewer = viewer;
        ASSERT_NE(viewer->windowHandle(), nullptr);
        viewer->windowHandle()->installEventFilter(&probe);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), velto::test::kEventTimeoutMs));
        window->openFile(step);
        ASSERT_TRUE(velto::test::waitForImport(*window, kRoadsImportTimeoutMs));
        ASSERT_FALSE(viewer->view3d().IsNull());
        if (destroyWindow) {
            window.reset();
        } else {
            // Closing the top-level window destroys every native window
            // below it while the widgets stay.
            window->windowHandle()->close();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return probe.destroyed >= 1; }, velto::test::kEventTimeoutMs));
        EXPECT_EQ(probe.destroyedWithView, 0);
    }
}

} // namespace
