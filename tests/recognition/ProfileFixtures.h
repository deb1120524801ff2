#pragma once

#include "core/PartIndex.h"

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <optional>
#include <vector>

// Steel profiles and bent sheets with known sizes, made as extruded profiles
// whose arcs become cylinders.

namespace velto::test {

struct ProfileStep {
    gp_Pnt to;
    std::optional<gp_Pnt> via; // an arc through this point; a straight line without it
};

// The closed outline from `start` through the steps, swept along `extrusion`.
TopoDS_Shape makeProfilePrism(const gp_Pnt& start, const std::vector<ProfileStep>& steps, const gp_Vec& extrusion);

// The shape indexed as part "P".
PartIndex indexPart(const TopoDS_Shape& shape);

// Bent L of thickness t, inner radius r, 20 wide along +Y, profile in XZ:
// the foot lies on z = 0..t and reaches x = 32, the upright on x = 0..t up to
// z = 42, bend axis through (t + r, y, t + r). For t = 2, r = 3 the inside
// flange lengths are 30 (foot, from the upright's inner face x = 2) and 40
// (upright, from z = 2), and the straight runs past the bend 27 and 37.
TopoDS_Shape makeBentL(double t = 2.0, double r = 3.0);

// A tube of radii 8 and 10 along +Z, 30 long, whose two cylinders are each
// split into two half faces (as many exporters write them); `halves` 1 gives
// only the half with y >= 0: a sheet bent through 180 degrees.
TopoDS_Shape makeSplitTube(int halves = 2);

// Bent U of thickness 2, inner radii 3: web on z = 0..2 from x = 0 to 60,
// flanges on x = 0..2 and x = 58..60 up to z = 30, 20 wide along +Y.
// Inside width between the flanges 56.
TopoDS_Shape makeBentU();

// Rectangular tube: outside 50 along X, 100 along Y, walls 4, along +Z from
// 0 to `length`.
TopoDS_Shape makeBoxTube(double length = 600.0);

// Equal angle 50 x 50 x 5 along +Z, 1000 long: legs on y = 0..5 and
// x = 0..5, root fillet radius 7 centred at (12, 12), toe roundings radius
// 3.5 on the inner corners of both leg ends.
TopoDS_Shape makeAngle50();

// Four 10 mm plates welded into a frame, 711 along X, 292 along Y and 813
// along +Z: the bottom and top plates run the full width, the side plates
// stand between them. Its walls pass a leg-pair test; it is no angle.
TopoDS_Shape makeFrameOfFourPlates();

// A block 100 along X, 31 along Y, with a web 31 thick (x = 34.5..65.5)
// standing 100 high on its middle (y = 31..131), both 200 long along +Z: a
// T whose base and web pass a leg-pair test; it is no angle.
TopoDS_Shape makeBlockWithWeb();

// The equal angle of makeAngle50 with a 13 mm bolt hole through each leg.
TopoDS_Shape makeAngle50WithBoltHoles();

} // namespace velto::test
