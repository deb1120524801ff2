// The 3D view when another program destroys its X window: the window's size
// as the GL driver asks for it afterwards, and the view that stops drawing
// and says why.
#include "viewer/NativeSurface.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <Aspect_DisplayConnection.hxx>
#include <Xw_Window.hxx>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

#include <gtest/gtest.h>

namespace {

using velto::test::settle;

// Destroys `window` as another program does: over a connection of its own,
// without asking the window's owner.
void destroyFromAnotherProgram(unsigned long window)
{
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, static_cast<Window>(window));
    XSync(other, False);
    XCloseDisplay(other);
}

Display* toolkitDisplay()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// Fills the stack below the caller with a byte no pointer holds, so that a
// callee reading memory it never wrote reads that byte, whatever ran before.
[[gnu::noinline]] void poisonStack()
{
    volatile unsigned char filler[64 * 1024];
    std::memset(const_cast<unsigned char*>(filler), 0xa5, sizeof filler);
}

// The software GL driver asks for its window's size at every frame and uses
// the answer without looking at the status; for a window that is gone the
// library leaves the answer as it found it, and the driver then drew a frame
// of the old size into buffers of whatever size that was.
TEST(NativeSurface, AWindowsSizeIsStillKnownAfterAnotherProgramDestroysIt)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    Display* display = toolkitDisplay();
    ASSERT_NE(display, nullptr);
    QWidget widget;
    widget.setAttribute(Qt::WA_NativeWindow);
    widget.resize(320, 200);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    const auto window = static_cast<unsigned long>(widget.winId());
    EXPECT_TRUE(velto::nativeWindowExists(window));
    velto::rememberNativeWindowGeometry(window);

    destroyFromAnotherProgram(window);
    EXPECT_FALSE(velto::nativeWindowExists(window));
    constexpr unsigned kUnset = 0xdeadbeefu;
    Window root = kUnset;
    int x = static_cast<int>(kUnset);
    int y = static_cast<int>(kUnset);
    unsigned width = kUnset;
    unsigned height = kUnset;
    unsigned border = kUnset;
    unsigned depth = kUnset;
    const Status status = XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
    EXPECT_EQ(status, 0) << "the window is gone, and the call still says so";
    const qreal ratio = widget.devicePixelRatioF();
    EXPECT_EQ(width, static_cast<unsigned>(320 * ratio));
    EXPECT_EQ(height, static_cast<unsigned>(200 * ratio));
    EXPECT_NE(depth, kUnset);
    EXPECT_NE(root, static_cast<Window>(kUnset));
}

// The graphics kernel's window asks for the X window's attributes and
// follows the visual pointer of the answer without looking at the status; a
// window destroyed while the view was being made (closed by force as it
// appeared, while the GL driver started) left that pointer as whatever the
// stack held, and the program died in the kernel's constructor.
TEST(NativeSurface, TheKernelsWindowIsMadeSafelyOnAWindowDestroyedMeanwhile)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    Display* display = toolkitDisplay();
    ASSERT_NE(display, nullptr);
    QWidget widget;
    widget.setAttribute(Qt::WA_NativeWindow);
    widget.resize(300, 180);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    const auto window = static_cast<unsigned long>(widget.winId());
    XWindowAttributes seen {};
    ASSERT_NE(XGetWindowAttributes(display, window, &seen), 0);
    ASSERT_TRUE(velto::rememberNativeWindow(window));

    destroyFromAnotherProgram(window);
    EXPECT_FALSE(velto::rememberNativeWindow(window)) << "a window that is gone is not taken for one that exists";

    XWindowAttributes answer;
    std::memset(&answer, 0xa5, sizeof answer);
    EXPECT_EQ(XGetWindowAttributes(display, window, &answer), 0) << "the window is gone, and the call still says so";
    ASSERT_NE(answer.visual, nullptr);
    EXPECT_EQ(XVisualIDFromVisual(answer.visual), XVisualIDFromVisual(seen.visual));
    EXPECT_EQ(answer.width, seen.width);
    EXPECT_EQ(answer.height, seen.height);
    EXPECT_EQ(answer.depth, seen.depth);
    EXPECT_EQ(answer.screen, seen.screen);
    EXPECT_EQ(answer.root, seen.root);
    EXPECT_EQ(answer.map_state, IsUnmapped) << "nothing of a window that is gone shows";

    // Asked over another connection, as the kernel asks over its own: the
    // pointers are that connection's.
    Handle(Aspect_DisplayConnection) kernelDisplay = new Aspect_DisplayConnection();
    // The kernel's header offers its Display only to code that includes
    // Xlib first.
    auto* kernelX = reinterpret_cast<Display*>(kernelDisplay->GetDisplayAspect());
    ASSERT_NE(kernelX, nullptr);
    std::memset(&answer, 0xa5, sizeof answer);
    EXPECT_EQ(XGetWindowAttributes(kernelX, window, &answer), 0);
    ASSERT_NE(answer.visual, nullptr);
    EXPECT_EQ(XVisualIDFromVisual(answer.visual), XVisualIDFromVisual(seen.visual));
    EXPECT_EQ(answer.screen, DefaultScreenOfDisplay(kernelX));

    // A window never seen before it went: the screen's defaults.
    std::memset(&answer, 0xa5, sizeof answer);
    const Window never = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XSync(display, False);
    destroyFromAnotherProgram(never);
    EXPECT_EQ(XGetWindowAttributes(display, never, &answer), 0);
    EXPECT_EQ(answer.visual, DefaultVisual(display, DefaultScreen(display)));
    EXPECT_EQ(answer.width, 0);

    // The kernel's constructor, on the window that is gone, with its stack
    // holding what no attribute is.
    poisonStack();
    Handle(Xw_Window) made = new Xw_Window(kernelDisplay, static_cast<Aspect_Drawable>(window));
    EXPECT_FALSE(made->IsMapped());
}

// A view whose window was destroyed says so once, stops drawing and lets go
// of its view; the calls that would draw then refuse or do nothing instead
// of writing into buffers of a window that is gone.
TEST(NativeSurface, AViewWhoseWindowIsDestroyedStopsDrawingAndSaysSo)
{
    auto widget = velto::test::shownViewer();
    QTemporaryDir dir;
    ASSERT_TRUE(velto::test::displayBlock(*widget, dir.filePath("block.step")));
    ASSERT_FALSE(widget->view3d().IsNull());
    int lost = 0;
    QString status;
    widget->setSurfaceLostCallback([&] { ++lost; });
    widget->setStatusCallback([&](const QString& text) { status = text; });

    destroyFromAnotherProgram(static_cast<unsigned long>(widget->winId()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lost > 0; }, 10000)) << "the destruction is noticed";
    EXPECT_TRUE(widget->isSurfaceLost());
    EXPECT_TRUE(widget->view3d().IsNull());
    EXPECT_TRUE(status.contains(QLatin1String("closed by another program"))) << status.toStdString();

    const QString part = widget->model().parts.at(0).id;
    const velto::MeasurementResult measured = widget->measure(QStringLiteral("measure edge %1/E1").arg(part));
    EXPECT_FALSE(measured.ok) << "nothing is drawn into a window that is gone";
    EXPECT_FALSE(measured.error.isEmpty());
    widget->fitAll(0.05);
    widget->repaint();
    settle();
    EXPECT_EQ(lost, 1);
}

} // namespace
