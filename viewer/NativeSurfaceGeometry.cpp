// The size of the window the 3D view draws into, as the software GL driver
// asks for it.
//
// Mesa's software rasteriser asks the X server for its window's size at
// every frame (XGetGeometry) and does not look at the answer's status: for
// a window another program has just destroyed, the size it then uses is
// whatever the stack held, and its rasteriser threads write frames of the
// old size into buffers of that garbage size, corrupting the heap. No check
// before a frame closes this, since the window can go while a frame is
// being drawn. Defined here, in the program, XGetGeometry takes precedence
// over the library's for every caller: it asks the library, and when the
// drawable is gone it still fails as before but fills in the size last seen,
// so the driver finishes its frame into buffers that fit it and the frame is
// lost harmlessly on the server.

#include "viewer/NativeSurface.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <mutex>
#include <unordered_map>

namespace {

struct Geometry {
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
};

using GetGeometry = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);

GetGeometry libraryGetGeometry()
{
    static const auto function = reinterpret_cast<GetGeometry>(dlsym(RTLD_NEXT, "XGetGeometry"));
    return function;
}

// Only the few drawables that are asked about (the view's window, the
// kernel's own hidden window) are kept; the map is cleared should a program
// ever ask about many.
struct Remembered {
    std::mutex mutex;
    std::unordered_map<Drawable, Geometry> geometry;
};

Remembered& remembered()
{
    // Never destroyed: the driver may ask from its threads during exit.
    static auto* instance = new Remembered;
    return *instance;
}

constexpr std::size_t kMostRemembered = 256;

} // namespace

extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y, unsigned* width,
    unsigned* height, unsigned* border, unsigned* depth)
{
    const GetGeometry library = libraryGetGeometry();
    const Status status = library ? library(display, drawable, root, x, y, width, height, border, depth) : 0;
    Remembered& memory = remembered();
    const std::lock_guard<std::mutex> lock(memory.mutex);
    if (status) {
        if (memory.geometry.size() >= kMostRemembered)
            memory.geometry.clear();
        memory.geometry[drawable] = Geometry { *root, *x, *y, *width, *height, *border, *depth };
        return status;
    }
    const auto known = memory.geometry.find(drawable);
    const Geometry last = known != memory.geometry.end() ? known->second : Geometry {};
    *root = last.root;
    *x = last.x;
    *y = last.y;
    *width = last.width;
    *height = last.height;
    *border = last.border;
    *depth = last.depth;
    return status;
}

namespace velto {

void rememberNativeWindowGeometry(unsigned long window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (display && window != 0)
        XGetGeometry(display, static_cast<Drawable>(window), &root, &x, &y, &width, &height, &border, &depth);
}

} // namespace velto
