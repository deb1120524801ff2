#pragma once

// A screw-like solid whose thread is a triangular profile swept along a helix:
// the kind of part on which exact hidden-line removal runs for minutes. Kept
// header-only and free of test frameworks so that benchmarks build it too.

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Lin2d.hxx>

#include <cmath>

namespace velto::test {

// A core cylinder of `coreRadius` along +Z from z = 0 and a thread of `turns`
// turns at `pitch`, its profile a triangle 0.6 x pitch high radially, rooted
// 0.1 inside the core. The two solids are put in one compound, not fused:
// fusing a helical sweep is slow and not what is under test. A null shape
// when the sweep fails.
inline TopoDS_Shape makeThreadedScrew(double coreRadius = 2.5, double pitch = 1.0, int turns = 8)
{
    const double twoPi = 2.0 * M_PI;
    const double depth = 0.6 * pitch;
    const double root = coreRadius - 0.1;

    // The helix as a line on the unrolled cylinder the thread's root sits on.
    Handle(Geom_CylindricalSurface) surface = new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), root);
    const gp_Lin2d line(gp_Pnt2d(0.0, 0.0), gp_Dir2d(twoPi, pitch));
    const double length = turns * std::hypot(twoPi, pitch);
    TopoDS_Edge helix = BRepBuilderAPI_MakeEdge(new Geom2d_Line(line), surface, 0.0, length);
    BRepLib::BuildCurves3d(helix, 1e-6, GeomAbs_C1, 14, 500);
    const TopoDS_Wire spine = BRepBuilderAPI_MakeWire(helix);

    // The profile in the XZ plane at the helix start, pointing outwards.
    BRepBuilderAPI_MakePolygon profile;
    profile.Add(gp_Pnt(root, 0.0, -0.4 * pitch));
    profile.Add(gp_Pnt(root + depth, 0.0, 0.0));
    profile.Add(gp_Pnt(root, 0.0, 0.4 * pitch));
    profile.Close();

    BRepOffsetAPI_MakePipeShell sweep(spine);
    sweep.SetMode(gp_Dir(0.0, 0.0, 1.0)); // keeps the profile in planes through the axis
    sweep.Add(profile.Wire());
    sweep.Build();
    if (!sweep.IsDone() || !sweep.MakeSolid()) {
        return {};
    }

    const double height = (turns + 1) * pitch;
    const TopoDS_Shape core
        = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.0, 0.0, -0.5 * pitch), gp::DZ()), coreRadius, height).Shape();

    TopoDS_Compound screw;
    BRep_Builder builder;
    builder.MakeCompound(screw);
    builder.Add(screw, core);
    builder.Add(screw, sweep.Shape());
    return screw;
}

} // namespace velto::test
