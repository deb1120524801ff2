#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

namespace velto {

// Maps model points to pixels of one viewport: the live 3D view or a fixed
// camera over an off-screen image. Pixels are logical (device-independent),
// origin top left, y down.
class IViewportProjection {
public:
    virtual ~IViewportProjection() = default;

    // From the scene toward the eye.
    virtual gp_Dir viewDirection() const = 0;
    // The model length one viewport pixel covers.
    virtual double worldUnitsPerPixel() const = 0;
    // (-1, -1) when there is no view or camera.
    virtual QPoint projectToPixel(const gp_Pnt& point) const = 0;
    virtual QPointF projectToPixelF(const gp_Pnt& point) const = 0;
    virtual QRect viewportRect() const = 0;
};

} // namespace velto
