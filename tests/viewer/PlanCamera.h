#pragma once

#include "viewer/CameraViewportProjection.h"

#include <QRect>
#include <QSize>

#include <Graphic3d_Camera.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <memory>

namespace velto::test {

// The part seen from above as a view of the given size shows it: the origin
// in the middle, +y up the screen, `scale` model units across the view's
// height (so 200 units on 400 pixels are 0.5 units a pixel).
inline std::shared_ptr<CameraViewportProjection> planCamera(QSize view = QSize(800, 400), double scale = 200.0)
{
    Handle(Graphic3d_Camera) camera = new Graphic3d_Camera();
    camera->SetProjectionType(Graphic3d_Camera::Projection_Orthographic);
    camera->SetCenter(gp_Pnt(0, 0, 0));
    camera->SetEye(gp_Pnt(0, 0, 500));
    camera->SetUp(gp_Dir(0, 1, 0));
    camera->SetZRange(1.0, 1000.0);
    camera->SetScale(scale);
    camera->SetAspect(double(view.width()) / view.height());
    return std::make_shared<CameraViewportProjection>(gp_Dir(0, 0, 1), camera, QRect(QPoint(0, 0), view));
}

} // namespace velto::test
