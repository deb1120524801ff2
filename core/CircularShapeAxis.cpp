/*
 * Finds the axis of a circular edge or a round face by trying the recognisers in turn, writing the
 * result only on success.
 */
#include "core/CircularShapeAxis.h"

#include "core/AnalyticFit.h"

#include <BRepAdaptor_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

namespace velto {

bool circularShapeAxis(const TopoDS_Shape& shape, gp_Ax1& axis)
{
    if (shape.IsNull())
        return false;
    if (shape.ShapeType() == TopAbs_EDGE) {
        const std::optional<EdgeCircle> circle = edgeCircle(TopoDS::Edge(shape));
        if (!circle)
            return false;
        axis = circle->circle.Axis();
        return true;
    }
    if (shape.ShapeType() != TopAbs_FACE)
        return false;
    const TopoDS_Face& face = TopoDS::Face(shape);
    // Cylinders are tried first, through the fit that also knows free-form surfaces; cones are
    // recognised only by their stored surface type.
    if (const std::optional<FaceCylinder> cylinder = faceCylinder(face)) {
        axis = cylinder->position.Axis();
        return true;
    }
    try {
        // Standard_False skips working out the face's bounds, as only the underlying surface
        // matters.
        const BRepAdaptor_Surface surface(face, Standard_False);
        if (surface.GetType() == GeomAbs_Cone) {
            axis = surface.Cone().Axis();
            return true;
        }
    } catch (const Standard_Failure&) {
        // A face without usable geometry has no axis.
    }
    return false;
}

} // namespace velto
