/*
 * Reads one environment variable and asks the X server who owns a selection, and from these and a
 * headless flag decides whether the overlay is created; the decision itself takes its inputs as
 * arguments.
 */
#include "viewer/AnnotationOverlaySupport.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

#include <string>

namespace velto {

bool annotationOverlayWanted(bool headless, const std::optional<QByteArray>& overlayDims, bool compositing)
{
    if (headless)
        return false;
    if (overlayDims && *overlayDims == "0")
        return false;
    return compositing;
}

std::optional<QByteArray> overlayDimsSetting()
{
    if (!qEnvironmentVariableIsSet("VELTO_OVERLAY_DIMS"))
        return std::nullopt;
    return qgetenv("VELTO_OVERLAY_DIMS");
}

bool hasCompositingManager()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    // There is one such selection per screen: screen 0 gives _NET_WM_CM_S0. Interning with False
    // creates a missing atom, so the owner is what tells.
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    return selection != None && XGetSelectionOwner(display, selection) != None;
}

} // namespace velto
