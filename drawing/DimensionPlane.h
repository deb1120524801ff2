#pragma once

#include "core/DimensionEnums.h"

#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>

namespace velto {

class DrawingViewSet;
struct DimensionRecord;
struct ModelIndex;

// The unit direction of a distance-axis number: 2 is +Y, 3 is +Z, anything
// else +X.
gp_Dir axisDirection(int index);
gp_Dir axisDirection(DistanceAxis axis);

// The plane a dimension is measured in, found from its kind and its resolved
// references: an edge length lies in the largest planar face at its edge, a
// radius, diameter or arc length in its circle's plane, an axis-projected
// point distance or coordinate in a plane containing that axis, a centre or
// axis distance in the plane across the (parallel) axes. False when the kind
// has no such plane or the references do not give one.
bool resolveDimensionPlane(const DimensionRecord& record, const ModelIndex& model, gp_Ax3& plane);

// Gives a record that has no view the existing view facing its measuring
// plane (within 1 degree), storing that plane in its placement. Creates no
// view; false, with the record unchanged, when none applies.
bool assignDimensionView(DimensionRecord& record, const DrawingViewSet& viewSet, const ModelIndex& model);

} // namespace velto
