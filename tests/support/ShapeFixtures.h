#pragma once

#include <QString>

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <vector>

namespace velto {
struct StepImportResult;
}

namespace velto::test {

// Small parts with known answers, in millimetres. Each comment gives the
// numbers tests rely on.

// Corner at the origin, extents dx, dy, dz.
TopoDS_Shape makeBox(double dx = 10.0, double dy = 20.0, double dz = 30.0);

// 100 x 60 x 20 block; a through hole of diameter 10 along Z at (25, 30) and a
// blind hole of diameter 8, 10 deep from the top face (z = 20), at (75, 30).
TopoDS_Shape makeBoxWithHoles();

// The shape with its closed faces and edges cut in two, as most exporters
// write them: a hole's circle becomes two arcs with the same centre, radius
// and length.
TopoDS_Shape splitClosed(const TopoDS_Shape& shape);

// A 160 x 90 x 12 plate with four through holes: diameters 10 at (20, 20),
// (140, 20) and (31, 70), and 16 at (bigHoleX, 45); closed faces split
// (splitClosed) when `split`.
TopoDS_Shape makeHoledPlate(double bigHoleX = 80.0, bool split = true);

// A turned tie rod along X, 127 long (x from -63.5 to 63.5), diameter 12.7,
// both ends rounded to the full radius (spheres centred at x = +-57.15 whose
// poles point along Z), with two cross holes of diameter 6.35 along Z through
// the sphere centres, 114.3 apart. No vertex lies on either end: the extreme
// vertices are seam vertices on the hole walls.
TopoDS_Shape makeTieRod();

// A 100 x 60 x 20 block (makeBoxWithHoles) and, in the same compound, a loose
// wireframe: the four edges of a 300 x 200 rectangle on z = 0 from (-190, -70)
// to (110, 130), and a stray one-face shell (a 10 x 10 square on z = 50 at
// x, y from 200 to 210). Files carry such construction geometry beside the
// solid.
TopoDS_Shape makeBlockWithLooseGeometry();

// Axis +Z through the origin, base on z = 0.
TopoDS_Shape makeCylinder(double radius = 10.0, double height = 30.0);

// Along +Z from z = 0: diameter 40 for 30, diameter 30 for 40, diameter 20 for
// 20 (total length 90).
TopoDS_Shape makeSteppedShaft();

// 50 x 40 x 30 block with a 2 mm equal chamfer on the four top edges.
TopoDS_Shape makeChamferedBlock();

// 50 x 40 x 30 block with radius 3 fillets on the four vertical edges.
TopoDS_Shape makeFilletedBlock();

// A jig plate 161 along X, 26 along Y, 21 along Z (corner at the origin) with
// five blind obround pockets 10 deep from the top face (z = 21), each 20 long
// along X and 8 wide with round ends of radius 4, centred at y = 13 and
// x = 20.5, 50.5, 80.5, 110.5, 140.5. The bottom face (z = 0) is the largest
// face.
TopoDS_Shape makeJigPlate();

// A housing blank 39 along X, 13 along Y, 20 along Z (corner at the origin)
// with a through bore of diameter 8 along Y centred at x = 19.5, z = 10.
TopoDS_Shape makeHousingBlank();

// L profile in the XZ plane extruded 40 along +Y: a 60 x 8 foot on z = 0 and
// an 8 x 50 upright at x = 0 (legs 60 and 50, thickness 8).
TopoDS_Shape makeLBracket();

// An equal-angle bar L 40 x 40 x 4, 50 long along +Z: legs along +X and +Y
// from the heel edge on the Z axis, the root (the inside corner at x = y = 4)
// rounded with radius 6 and both toes (the leg ends' inside edges) with
// radius 3, as a rolled section is.
TopoDS_Shape makeAngleBar();

// A tube along +Z from z = 0: bore diameter 16, outside diameter 40, with
// `grooves` grooves 1.5 deep on a 3 mm pitch. Each pitch runs 1 at full
// diameter, tapers down over 0.5, runs 1 at diameter 37 and tapers up over
// 0.5; a last 1 at full diameter ends the tube (length 3 x grooves + 1). Every
// face is a plane, cylinder or cone bounded by two circles: 4 x grooves + 4
// faces, so a large part stays quick to build, write and read.
TopoDS_Shape makeGroovedTube(int grooves);

// A face on the bilinear Bezier surface through four corner poles: p00 at
// (u, v) = (0, 0), p10 at (1, 0), p01 at (0, 1), p11 at (1, 1).
TopoDS_Shape makeBezierPatch(const gp_Pnt& p00, const gp_Pnt& p10, const gp_Pnt& p01, const gp_Pnt& p11);

// The closed polygon through the points, as a face, swept along `extrusion`.
TopoDS_Shape makeExtrudedPolygon(const std::vector<gp_Pnt>& outline, const gp_Vec& extrusion);

// The shapes side by side in one compound, as a file of several parts holds
// them.
TopoDS_Shape compoundOf(const std::vector<TopoDS_Shape>& shapes);

// Writes the shape to an AP214 STEP file in the given length unit ("MM",
// "INCH", "M", ...). Returns false when the writer fails.
bool writeStep(const TopoDS_Shape& shape, const QString& path, const char* unit = "MM");

// Reads a STEP file with the application's reader into one shape: the single
// top-level shape, or a compound of all of them; a null shape on failure.
// Real files are read once per program through realStepFile()
// (RealStepFiles.h); this reads again on every call.
TopoDS_Shape readStepShape(const QString& path);

// The reader's top-level shapes as one shape, as readStepShape gives it.
TopoDS_Shape freeShapesAsOne(const StepImportResult& result);

} // namespace velto::test
