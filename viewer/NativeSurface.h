#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <Standard_Handle.hxx>

#include <functional>

class Aspect_DisplayConnection;
class OpenGl_GraphicDriver;

namespace velto {

// Whether the X server still holds `window`. Another program can destroy the
// window under the 3D view at any moment (a desktop that is closing, a tool
// that closes windows by force); the software GL driver, asked to draw into
// a window that is gone, writes past its buffers and corrupts the heap.
bool nativeWindowExists(unsigned long window);

// Notes the window's size as the GL driver will ask for it, so that a
// driver asking after the window is gone gets that size rather than none
// (see NativeSurfaceGeometry.cpp).
void rememberNativeWindowGeometry(unsigned long window);

// Notes the window's size and attributes as the graphics kernel and the GL
// driver will ask for them, so that what they read of a window destroyed
// meanwhile is what was last seen of it rather than whatever their memory
// held (see NativeSurfaceGeometry.cpp). False when the window is gone
// already.
bool rememberNativeWindow(unsigned long window);

// An Open CASCADE graphic driver whose views draw, resize and read pixels
// back only while `mayDraw` answers true. Every redraw of the view, from the
// widget or from a presenter deep inside a long display, passes through
// the view it makes, so the check cannot be forgotten at a call site.
Handle(OpenGl_GraphicDriver)
    makeSurfaceGuardedDriver(const Handle(Aspect_DisplayConnection) & display, std::function<bool()> mayDraw);

// Tells when the X server reports the destruction of one window, which the
// toolkit itself does not notice: it would keep the window "shown" and the
// program running with nothing on screen.
class NativeWindowDestroyWatch : public QAbstractNativeEventFilter {
public:
    // `window` is asked at each event, since the widget's native window may
    // be made after the watch; `destroyed` runs on the GUI thread.
    NativeWindowDestroyWatch(std::function<unsigned long()> window, std::function<void()> destroyed);
    ~NativeWindowDestroyWatch() override;
    NativeWindowDestroyWatch(const NativeWindowDestroyWatch&) = delete;
    NativeWindowDestroyWatch& operator=(const NativeWindowDestroyWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<unsigned long()> window_;
    std::function<void()> destroyed_;
};

} // namespace velto
