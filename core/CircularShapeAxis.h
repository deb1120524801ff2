#pragma once

#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>

namespace velto {

// The axis of a circular edge (its centre and the normal of its plane) or of
// a cylindrical or conical face (a point of the surface's axis and its
// direction); circles and cylinders stored as free-form geometry count
// (core/AnalyticFit.h). False for any other shape, curve or surface, and then `axis`
// is left as it was.
bool circularShapeAxis(const TopoDS_Shape& shape, gp_Ax1& axis);

} // namespace velto
