#include "core/CircularShapeAxis.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

namespace velto {

bool circularShapeAxis(const TopoDS_Shape& shape, gp_Ax1& axis)
{
    if (shape.IsNull())
        return false;
    try {
        if (shape.ShapeType() == TopAbs_EDGE) {
            const BRepAdaptor_Curve curve(TopoDS::Edge(shape));
            if (curve.GetType() != GeomAbs_Circle)
                return false;
            axis = curve.Circle().Axis();
            return true;
        }
        if (shape.ShapeType() == TopAbs_FACE) {
            const BRepAdaptor_Surface surface(TopoDS::Face(shape), Standard_True);
            switch (surface.GetType()) {
            case GeomAbs_Cylinder:
                axis = surface.Cylinder().Axis();
                return true;
            case GeomAbs_Cone:
                axis = surface.Cone().Axis();
                return true;
            default:
                return false;
            }
        }
    } catch (const Standard_Failure&) {
        // An edge or face without usable geometry has no axis.
    }
    return false;
}

} // namespace velto
