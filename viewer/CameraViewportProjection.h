#pragma once

#include "presentation/ViewportProjection.h"

#include <Graphic3d_Camera.hxx>

namespace velto {

// A fixed camera over an image of a fixed size: what the annotations of a
// rendered view image are drawn through.
class CameraViewportProjection : public IViewportProjection {
public:
    // `scale` is the view height in model units; a camera's own scale (at
    // least 1e-9) when one is given, else 1.
    CameraViewportProjection(const gp_Dir& direction, const Handle(Graphic3d_Camera) & camera, const QRect& rect);

    gp_Dir viewDirection() const override { return direction; }
    double worldUnitsPerPixel() const override;
    QPoint projectToPixel(const gp_Pnt& point) const override;
    QPointF projectToPixelF(const gp_Pnt& point) const override;
    QRect viewportRect() const override { return rect; }

    gp_Dir direction;
    Handle(Graphic3d_Camera) camera;
    QRect rect;
    double scale = 1.0;
};

} // namespace velto
