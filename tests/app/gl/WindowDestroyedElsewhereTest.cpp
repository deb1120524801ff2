// The `velto` program when its window goes: another program destroys it
// instead of asking it to close (a tool that closes windows by force, a
// desktop that is going away), or the user closes it while the kernel holds
// an import. The program saves its project and ends, at whatever moment the
// window goes, instead of corrupting memory in the GL driver or running on
// with nothing on screen.
#include "tests/support/DamagedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using velto::test::tempPath;

namespace {

// The program's main window on the X server, once its title satisfies
// `titled` (and, when `mapped`, once it is mapped too); looked up as another
// program would, over a connection of its own.
std::optional<Window> findWindow(Display* display, const std::function<bool(const QString&)>& titled, bool mapped)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (!XFetchName(display, children[i], &name) || !name)
            continue;
        const QString title = QString::fromLatin1(name);
        XFree(name);
        XWindowAttributes attributes {};
        if (titled(title) && XGetWindowAttributes(display, children[i], &attributes)
            && (!mapped || attributes.map_state == IsViewable))
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

// The program on `model`, on the test's X server, with its settings in the
// test's folder.
bool startOnTheXServer(QProcess& program, const QString& model)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", velto::test::tempDir());
    environment.insert("XDG_CONFIG_HOME", tempPath("config"));
    environment.insert("XDG_RUNTIME_DIR", velto::test::tempDir());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    program.setProcessEnvironment(environment);
    program.start(VELTO_PROGRAM, { model });
    return program.waitForStarted();
}

TEST(WindowDestroyedElsewhere, TheProgramSavesAndEndsWheneverItsWindowIsDestroyed)
{
    struct Moment {
        const char* name;
        // The title the window has when it is destroyed, whether it must be
        // mapped already, and how long after.
        std::function<bool(const QString&)> titled;
        bool mapped;
        int afterMs;
        bool projectWritten;
    };
    const auto anyTitle = [](const QString& title) { return title.startsWith("Velto - "); };
    // Before it is mapped, the window is being shown: its 3D view starts
    // then, and the GL driver takes a while to start; a window closed by
    // force meanwhile was handed to the graphics kernel after it was gone.
    // Nothing was loaded yet at those moments, so there is nothing to save,
    // as for a close by the button then.
    const Moment moments[] = {
        { "as soon as the window exists", anyTitle, false, 0, false },
        { "while the view starts, 50 ms on", anyTitle, false, 50, false },
        { "while the view starts, 100 ms on", anyTitle, false, 100, false },
        { "while the view starts, 150 ms on", anyTitle, false, 150, false },
        { "while the view starts, 200 ms on", anyTitle, false, 200, false },
        { "while the view starts, 300 ms on", anyTitle, false, 300, false },
        { "as soon as the window shows", anyTitle, true, 0, false },
        { "with the model shown", [](const QString& title) { return title == QLatin1String("Velto - block.step"); },
            true, 1500, true },
    };
    const QString step = tempPath("block.step");
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), step));
    const QString project = tempPath("block.vlt");
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        QFile::remove(project);
        QProcess program;
        ASSERT_TRUE(startOnTheXServer(program, step));

        // Looked for often, so that "as soon as" is soon: the window is
        // shown a moment after it exists.
        std::optional<Window> window;
        const QDeadlineTimer shown(120000);
        while (!window && !shown.hasExpired() && program.state() == QProcess::Running) {
            window = findWindow(display, moment.titled, moment.mapped);
            if (!window)
                QThread::msleep(2);
        }
        ASSERT_TRUE(window) << program.readAllStandardError().toStdString();
        QThread::msleep(static_cast<unsigned long>(moment.afterMs));
        XDestroyWindow(display, *window);
        XSync(display, False);

        const bool ended = program.waitForFinished(60000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        const std::string errors = program.readAllStandardError().toStdString();
        EXPECT_TRUE(ended) << "the program ran on without its window";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(program.exitCode(), 0) << errors;
        if (moment.projectWritten) {
            QFile written(project);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the project was saved on the way out";
            EXPECT_TRUE(written.readAll().contains("block.step"));
        }
    }
    XCloseDisplay(display);
}

// The close button on a window whose import the kernel holds for hours
// (a box placed 2^40 times) without looking at the cancel flag: the window
// went, and the program ran on at full load, for ever.
TEST(WindowDestroyedElsewhere, ClosingTheWindowEndsTheProgramWhateverTheKernelDoes)
{
    const QString placed = velto::test::writeBoxPlacedTwiceOver(40, tempPath("placed.step"));
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    QProcess program;
    ASSERT_TRUE(startOnTheXServer(program, placed));

    std::optional<Window> window;
    const QDeadlineTimer shown(120000);
    while (!window && !shown.hasExpired() && program.state() == QProcess::Running) {
        window = findWindow(
            display, [](const QString& title) { return title.startsWith("Velto - "); }, true);
        if (!window)
            QThread::msleep(20);
    }
    ASSERT_TRUE(window) << program.readAllStandardError().toStdString();
    // Into the transfer's work on the placed shapes, which reports nothing
    // (waiting on the program reads what it writes meanwhile).
    program.waitForFinished(5000);
    ASSERT_EQ(program.state(), QProcess::Running);
    // What the close button sends.
    XEvent close {};
    close.xclient.type = ClientMessage;
    close.xclient.window = *window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, *window, False, NoEventMask, &close);
    XSync(display, False);
    XCloseDisplay(display);

    QElapsedTimer clock;
    clock.start();
    const bool ended = program.waitForFinished(60000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    const std::string errors = program.readAllStandardError().toStdString();
    ASSERT_TRUE(ended) << "the program ran on without its window";
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(program.exitCode(), 0) << errors;
}

} // namespace
