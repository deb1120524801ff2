#pragma once

#include <QByteArray>

#include <optional>

namespace velto {

// Whether the viewer creates its annotation overlay: never for a headless
// viewer, never when VELTO_OVERLAY_DIMS is exactly "0" (unset, empty, "00" or
// "false" still want one), and only where a compositing manager shows the
// translucent window: without one the window covers the 3D view in black, so
// the records are better shown as 3D presentations.
bool annotationOverlayWanted(bool headless, const std::optional<QByteArray>& overlayDims, bool compositing);

// The value of VELTO_OVERLAY_DIMS, nothing when unset.
std::optional<QByteArray> overlayDimsSetting();

// Whether a compositing manager runs for the application's X screen (the
// _NET_WM_CM_Sn selection has an owner); false on any other platform.
bool hasCompositingManager();

} // namespace velto
