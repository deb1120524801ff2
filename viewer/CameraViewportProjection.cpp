/*
 * Maps model points to image pixels through the camera's normalised coordinates; the view height
 * is read once at construction, so a camera rescaled later changes the projected points but not
 * worldUnitsPerPixel.
 */
#include "viewer/CameraViewportProjection.h"

#include <algorithm>
#include <cmath>

namespace velto {

CameraViewportProjection::CameraViewportProjection(
    const gp_Dir& direction_, const Handle(Graphic3d_Camera) & camera_, const QRect& rect_)
    : direction(direction_)
    , camera(camera_)
    , rect(rect_)
    , scale(camera_.IsNull() ? 1.0 : std::max(camera_->Scale(), 1e-9))
{
}

double CameraViewportProjection::worldUnitsPerPixel() const
{
    const double height = rect.height() > 0 ? rect.height() : 1.0;
    return scale / height;
}

QPointF CameraViewportProjection::projectToPixelF(const gp_Pnt& point) const
{
    if (camera.IsNull())
        return QPointF(-1, -1);
    const gp_Pnt ndc = camera->Project(point);
    // Normalised y points up and pixel y down, hence the opposite signs: in a 200 by 100 image (0,
    // 0) lands on (100, 50) and (-1, 1) on (0, 0).
    return QPointF(rect.width() * (0.5 * ndc.X() + 0.5), rect.height() * (0.5 - 0.5 * ndc.Y()));
}

QPoint CameraViewportProjection::projectToPixel(const gp_Pnt& point) const
{
    if (camera.IsNull())
        return QPoint(-1, -1);
    const QPointF p = projectToPixelF(point);
    return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

} // namespace velto
