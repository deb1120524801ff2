#pragma once

#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>

#include <optional>

namespace velto::test {

// How far a shape reaches along a direction, found without any box: the
// shortest distance from a wide plane standing square to the direction
// beyond the shape, taken off the plane's own level. The kernel's distance
// search reaches faces between their edges and vertices alike, so a bulge
// or a curved face's crest counts wherever it lies. An independent reference
// for the extents the product reports; empty when the kernel finds no
// distance.
std::optional<double> farPlaneLevel(const TopoDS_Shape& shape, const gp_Dir& direction);

// The shape's extent along the direction from the two far planes.
std::optional<double> farPlaneExtent(const TopoDS_Shape& shape, const gp_Dir& direction);

} // namespace velto::test
