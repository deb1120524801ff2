// The size and attributes of the window the 3D view draws into, as the
// graphics kernel and the software GL driver ask for them.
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
//
// The kernel's X window (Xw_Window) and its GL window ask for the window's
// attributes (XGetWindowAttributes) and read the visual through the pointer
// the answer holds, again without looking at the status. A window destroyed
// while the view is being made (a window closed by force as it appears: the
// GL driver takes a while to start) left that pointer as whatever the stack
// held, and the program died in the kernel's constructor. The attributes are
// answered the same way as the size: a failed call still fails, but fills in
// what was last seen of the window, with the visual, screen and root of the
// caller's own connection, so every pointer in the answer is one the caller
// may follow.

#include "viewer/NativeSurface.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

// What the attributes held, without the pointers, which belong to the
// connection that asked.
struct Attributes {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int borderWidth = 0;
    int depth = 0;
    VisualID visual = 0;
    int screen = 0;
    int windowClass = InputOutput;
    int bitGravity = ForgetGravity;
    int winGravity = NorthWestGravity;
    int backingStore = NotUseful;
    unsigned long backingPlanes = 0;
    unsigned long backingPixel = 0;
    Bool saveUnder = False;
    Colormap colormap = 0;
    Bool mapInstalled = False;
    long allEventMasks = 0;
    long yourEventMask = 0;
    long doNotPropagateMask = 0;
    Bool overrideRedirect = False;
};

using GetGeometry = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
using GetWindowAttributes = Status (*)(Display*, Window, XWindowAttributes*);

GetGeometry libraryGetGeometry()
{
    static const auto function = reinterpret_cast<GetGeometry>(dlsym(RTLD_NEXT, "XGetGeometry"));
    return function;
}

GetWindowAttributes libraryGetWindowAttributes()
{
    static const auto function = reinterpret_cast<GetWindowAttributes>(dlsym(RTLD_NEXT, "XGetWindowAttributes"));
    return function;
}

// Only the few drawables that are asked about (the view's window, the
// kernel's own hidden window) are kept; the map is cleared should a program
// ever ask about many.
struct Remembered {
    std::mutex mutex;
    std::unordered_map<Drawable, Geometry> geometry;
    std::unordered_map<Window, Attributes> attributes;
};

Remembered& remembered()
{
    // Never destroyed: the driver may ask from its threads during exit.
    static auto* instance = new Remembered;
    return *instance;
}

constexpr std::size_t kMostRemembered = 256;

int screenNumberOf(Display* display, const Screen* screen)
{
    for (int i = 0; i < ScreenCount(display); ++i)
        if (ScreenOfDisplay(display, i) == screen)
            return i;
    return DefaultScreen(display);
}

// The visual with the id on the caller's connection; the screen's default
// visual when the connection has none with it.
Visual* visualOf(Display* display, int screen, VisualID id)
{
    XVisualInfo wanted {};
    wanted.visualid = id;
    int count = 0;
    XVisualInfo* found = id != 0 ? XGetVisualInfo(display, VisualIDMask, &wanted, &count) : nullptr;
    Visual* visual = found && count > 0 ? found->visual : DefaultVisual(display, screen);
    if (found)
        XFree(found);
    return visual;
}

Attributes attributesOf(Display* display, const XWindowAttributes& given)
{
    Attributes kept;
    kept.x = given.x;
    kept.y = given.y;
    kept.width = given.width;
    kept.height = given.height;
    kept.borderWidth = given.border_width;
    kept.depth = given.depth;
    kept.visual = given.visual ? XVisualIDFromVisual(given.visual) : 0;
    kept.screen = screenNumberOf(display, given.screen);
    kept.windowClass = given.c_class;
    kept.bitGravity = given.bit_gravity;
    kept.winGravity = given.win_gravity;
    kept.backingStore = given.backing_store;
    kept.backingPlanes = given.backing_planes;
    kept.backingPixel = given.backing_pixel;
    kept.saveUnder = given.save_under;
    kept.colormap = given.colormap;
    kept.mapInstalled = given.map_installed;
    kept.allEventMasks = given.all_event_masks;
    kept.yourEventMask = given.your_event_mask;
    kept.doNotPropagateMask = given.do_not_propagate_mask;
    kept.overrideRedirect = given.override_redirect;
    return kept;
}

// The answer for a window that is gone: as last seen, or the screen's
// defaults for one never seen; never mapped, since nothing of it shows.
void fillAttributes(Display* display, const Attributes& kept, bool seen, XWindowAttributes* out)
{
    const int screen
        = seen && kept.screen >= 0 && kept.screen < ScreenCount(display) ? kept.screen : DefaultScreen(display);
    *out = XWindowAttributes {};
    out->x = kept.x;
    out->y = kept.y;
    out->width = kept.width;
    out->height = kept.height;
    out->border_width = kept.borderWidth;
    out->depth = seen ? kept.depth : DefaultDepth(display, screen);
    out->visual = visualOf(display, screen, seen ? kept.visual : 0);
    out->root = RootWindow(display, screen);
    out->c_class = kept.windowClass;
    out->bit_gravity = kept.bitGravity;
    out->win_gravity = kept.winGravity;
    out->backing_store = kept.backingStore;
    out->backing_planes = kept.backingPlanes;
    out->backing_pixel = kept.backingPixel;
    out->save_under = kept.saveUnder;
    out->colormap = seen ? kept.colormap : DefaultColormap(display, screen);
    out->map_installed = kept.mapInstalled;
    out->map_state = IsUnmapped;
    out->all_event_masks = kept.allEventMasks;
    out->your_event_mask = kept.yourEventMask;
    out->do_not_propagate_mask = kept.doNotPropagateMask;
    out->override_redirect = kept.overrideRedirect;
    out->screen = ScreenOfDisplay(display, screen);
}

Display* toolkitDisplay()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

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

extern "C" Status XGetWindowAttributes(Display* display, Window window, XWindowAttributes* attributes)
{
    const GetWindowAttributes library = libraryGetWindowAttributes();
    const Status status = library ? library(display, window, attributes) : 0;
    if (!attributes)
        return status;
    if (status) {
        const Attributes kept = attributesOf(display, *attributes);
        Remembered& memory = remembered();
        const std::lock_guard<std::mutex> lock(memory.mutex);
        if (memory.attributes.size() >= kMostRemembered)
            memory.attributes.clear();
        memory.attributes[window] = kept;
        return status;
    }
    Attributes last;
    bool seen = false;
    {
        Remembered& memory = remembered();
        const std::lock_guard<std::mutex> lock(memory.mutex);
        const auto known = memory.attributes.find(window);
        seen = known != memory.attributes.end();
        if (seen)
            last = known->second;
    }
    // Filled outside the lock: the visual is looked up on the caller's
    // connection.
    fillAttributes(display, last, seen, attributes);
    return status;
}

namespace velto {

bool rememberNativeWindow(unsigned long window)
{
    Display* display = toolkitDisplay();
    if (!display || window == 0)
        return false;
    rememberNativeWindowGeometry(window);
    XWindowAttributes attributes {};
    return XGetWindowAttributes(display, static_cast<Window>(window), &attributes) != 0;
}

void rememberNativeWindowGeometry(unsigned long window)
{
    Display* display = toolkitDisplay();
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
