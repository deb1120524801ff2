/*
 * Measures a shape along a direction by its distance from a plane placed beyond it. farPlaneExtent
 * asks farPlaneLevel once each way, and an empty answer from either makes the extent empty.
 */
#include "tests/support/FarPlaneExtents.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

namespace velto::test {

std::optional<double> farPlaneLevel(const TopoDS_Shape& shape, const gp_Dir& direction)
{
    try {
        // The kernel's plain box only places the plane: it holds the shape,
        // however loosely.
        Bnd_Box enclosure;
        BRepBndLib::Add(shape, enclosure, Standard_False);
        if (enclosure.IsVoid())
            return std::nullopt;
        const gp_Pnt low = enclosure.CornerMin();
        const gp_Pnt high = enclosure.CornerMax();
        const gp_Pnt centre((low.XYZ() + high.XYZ()) / 2.0);
        // The box reaches at most half its diagonal from the centre, so a plane a full diagonal
        // and 1 away clears the shape, even one shrunk to a point.
        const double size = low.Distance(high) + 1.0;
        const gp_Pnt origin = centre.Translated(gp_Vec(direction) * size);
        const TopoDS_Face plane
            = BRepBuilderAPI_MakeFace(gp_Pln(origin, direction), -2.0 * size, 2.0 * size, -2.0 * size, 2.0 * size);
        BRepExtrema_DistShapeShape distance(shape, plane);
        if (!distance.IsDone() || distance.NbSolution() < 1)
            return std::nullopt;
        return gp_Vec(direction).Dot(gp_Vec(origin.XYZ())) - distance.Value();
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

std::optional<double> farPlaneExtent(const TopoDS_Shape& shape, const gp_Dir& direction)
{
    const std::optional<double> high = farPlaneLevel(shape, direction);
    const std::optional<double> low = farPlaneLevel(shape, direction.Reversed());
    if (!high || !low)
        return std::nullopt;
    // The reversed level is the low end negated, hence the sum: a shape from x = 2 to 12 gives 12
    // and -2, extent 10.
    return *high + *low;
}

} // namespace velto::test
