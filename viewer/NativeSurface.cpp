/*
 * Ties Open CASCADE's OpenGL drawing to the life of an X11 window that another program can
 * destroy. The driver gives each view it creates a copy of one predicate, and the view asks it
 * before passing an overridden call on to the base class. nativeWindowExists can back that
 * predicate with a fresh question to the X server over the toolkit's own connection. The destroy
 * watch works separately: it reads the toolkit's event stream and calls back when the watched
 * window is reported destroyed.
 */
#include "viewer/NativeSurface.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <Graphic3d_Layer.hxx>
#include <OpenGl_GraphicDriver.hxx>
#include <OpenGl_View.hxx>

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace velto {

namespace {

xcb_connection_t* toolkitConnection()
{
    // Null without an application object or on a platform other than X11, so callers must check
    // the result.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The view that asks before it touches the window's buffers.
class SurfaceGuardedView : public OpenGl_View {
    DEFINE_STANDARD_RTTI_INLINE(SurfaceGuardedView, OpenGl_View)

public:
    SurfaceGuardedView(const Handle(Graphic3d_StructureManager) & manager, const Handle(OpenGl_GraphicDriver) & driver,
        const Handle(OpenGl_Caps) & caps, OpenGl_StateCounter* counter, std::function<bool()> mayDraw)
        : OpenGl_View(manager, driver, caps, counter)
        , mayDraw_(std::move(mayDraw))
    {
    }

    void Redraw() override
    {
        if (mayDraw_())
            OpenGl_View::Redraw();
    }

    void RedrawImmediate() override
    {
        if (mayDraw_())
            OpenGl_View::RedrawImmediate();
    }

    void Resized() override
    {
        if (mayDraw_())
            OpenGl_View::Resized();
    }

    Standard_Boolean BufferDump(Image_PixMap& image, const Graphic3d_BufferType& type) override
    {
        // The predicate comes first, so on refusal the base class is not entered, image stays
        // untouched and the caller gets false.
        return mayDraw_() && OpenGl_View::BufferDump(image, type);
    }

    Handle(Standard_Transient) FBOCreate(const Standard_Integer width, const Standard_Integer height) override
    {
        if (!mayDraw_())
            return {};
        return OpenGl_View::FBOCreate(width, height);
    }

    void FBORelease(Handle(Standard_Transient) & fbo) override
    {
        // Released, a frame buffer makes its context current on the window;
        // one left over from a window that is gone is kept instead.
        if (mayDraw_()) {
            OpenGl_View::FBORelease(fbo);
            return;
        }
        static auto* kept = new std::vector<Handle(Standard_Transient)>;
        // The handle is copied before the caller's is cleared, so its reference count cannot fall
        // to zero here and run the buffer's destructor.
        kept->push_back(fbo);
        fbo.Nullify();
    }

private:
    // Runs in the middle of a kernel call on this view, so it must not destroy the view or its
    // driver itself; such teardown has to be deferred.
    std::function<bool()> mayDraw_;
};

class SurfaceGuardedDriver : public OpenGl_GraphicDriver {
    DEFINE_STANDARD_RTTI_INLINE(SurfaceGuardedDriver, OpenGl_GraphicDriver)

public:
    SurfaceGuardedDriver(const Handle(Aspect_DisplayConnection) & display, std::function<bool()> mayDraw)
        : OpenGl_GraphicDriver(display, Standard_True)
        , mayDraw_(std::move(mayDraw))
    {
    }

    // As the base class makes its views, with the guarded kind.
    Handle(Graphic3d_CView) CreateView(const Handle(Graphic3d_StructureManager) & manager) override
    {
        Handle(OpenGl_View) view = new SurfaceGuardedView(manager, this, myCaps, &myStateCounter, mayDraw_);
        myMapOfView.Add(view);
        // Layers may have been added to the driver before this view existed, so they are replayed
        // into it in list order.
        for (NCollection_List<Handle(Graphic3d_Layer)>::Iterator layer(myLayers); layer.More(); layer.Next())
            view->InsertLayerAfter(
                layer.Value()->LayerId(), layer.Value()->LayerSettings(), Graphic3d_ZLayerId_UNKNOWN);
        return view;
    }

private:
    std::function<bool()> mayDraw_;
};

} // namespace

bool nativeWindowExists(unsigned long window)
{
    xcb_connection_t* connection = toolkitConnection();
    if (!connection || window == 0)
        return false;
    // A checked request: its error comes back here instead of going to the
    // toolkit's error handler, and the round trip costs far less than the
    // frame it guards.
    xcb_generic_error_t* error = nullptr;
    // Blocks until the server answers. The reply is null on an error and also when the connection
    // itself has failed, so both count as the window being gone.
    xcb_get_geometry_reply_t* reply
        = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, static_cast<xcb_drawable_t>(window)), &error);
    const bool exists = reply != nullptr;
    std::free(reply);
    std::free(error);
    return exists;
}

Handle(OpenGl_GraphicDriver)
    makeSurfaceGuardedDriver(const Handle(Aspect_DisplayConnection) & display, std::function<bool()> mayDraw)
{
    return new SurfaceGuardedDriver(display, std::move(mayDraw));
}

NativeWindowDestroyWatch::NativeWindowDestroyWatch(
    std::function<unsigned long()> window, std::function<void()> destroyed)
    : window_(std::move(window))
    , destroyed_(std::move(destroyed))
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
}

NativeWindowDestroyWatch::~NativeWindowDestroyWatch()
{
    // Asked for again rather than stored, since the application may have been destroyed before the
    // watch.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool NativeWindowDestroyWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client and is masked off: 145 (0x91) becomes 17,
    // the destroy notification, just as a plain 17 does.
    if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY)
        return false;
    const auto* destroy = static_cast<const xcb_destroy_notify_event_t*>(message);
    const unsigned long watched = window_();
    // The window field names what was destroyed, while the structure's event field may name its
    // parent. Zero means there is no native window yet and matches nothing.
    if (watched != 0 && destroy->window == watched && destroyed_)
        destroyed_();
    // The toolkit sees the event too: it never acts on it, but others may.
    return false;
}

} // namespace velto
