/*
 * Builds the solids that tests classify, and wraps a shape as an indexed part. Bent sheets, tube
 * halves and the angle are drawn as a closed outline of lines and arcs, which makeProfilePrism
 * turns into a face and extrudes. The tube, frame and web shapes are combined from boxes by
 * cutting and fusing instead. Sizes are in the code as plain numbers, and tests may rely on the
 * areas and ratios that follow from them.
 */
#include "tests/recognition/ProfileFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <cmath>

namespace velto::test {

namespace {

// Sine and cosine of 45 degrees: the middle of a quarter arc of radius r lies r * kDiag from its
// centre along both axes.
const double kDiag = std::sqrt(0.5);

// A point of the XZ plane.
gp_Pnt xz(double x, double z)
{
    return gp_Pnt(x, 0.0, z);
}

gp_Pnt xy(double x, double y)
{
    return gp_Pnt(x, y, 0.0);
}

} // namespace

// Each step runs from the end of the one before, as a line or, if it has a via point, as an arc
// through that point. The last step must return to the start and the outline must be flat, since
// the face is made from the wire alone.
TopoDS_Shape makeProfilePrism(const gp_Pnt& start, const std::vector<ProfileStep>& steps, const gp_Vec& extrusion)
{
    BRepBuilderAPI_MakeWire wire;
    gp_Pnt from = start;
    for (const ProfileStep& step : steps) {
        if (step.via) {
            GC_MakeArcOfCircle arc(from, *step.via, step.to);
            wire.Add(BRepBuilderAPI_MakeEdge(arc.Value()).Edge());
        } else {
            wire.Add(BRepBuilderAPI_MakeEdge(from, step.to).Edge());
        }
        from = step.to;
    }
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
    return BRepPrimAPI_MakePrism(face, extrusion).Shape();
}

PartIndex indexPart(const TopoDS_Shape& shape)
{
    ModelIndex model;
    model.addPart(QStringLiteral("P"), QStringLiteral("P"), shape);
    // Returns a copy, because the model ends with this function.
    return model.parts.front();
}

TopoDS_Shape makeBentL(double t, double r)
{
    // Both bend arcs share the centre (c, c), which keeps the sheet t thick through the bend. For
    // t = 2 and r = 3 the centre is (5, 5), the radii are 5 and 3, and the upright keeps 42 - 5 =
    // 37 of flat height.
    const double c = t + r;
    const double outer = r + t;
    return makeProfilePrism(xz(32, 0),
        {
            { xz(c, 0), {} },
            { xz(0, c), xz(c - outer * kDiag, c - outer * kDiag) },
            { xz(0, 42), {} },
            { xz(t, 42), {} },
            { xz(t, c), {} },
            { xz(c, t), xz(c - r * kDiag, c - r * kDiag) },
            { xz(32, t), {} },
            { xz(32, 0), {} },
        },
        gp_Vec(0, 20, 0));
}

TopoDS_Shape makeSplitTube(int halves)
{
    // Half a ring of radii 10 and 8; the sign of side puts its arcs above or below the X axis.
    auto half = [](double side) {
        return makeProfilePrism(xy(8, 0),
            {
                { xy(10, 0), {} },
                { xy(-10, 0), xy(0, 10 * side) },
                { xy(-8, 0), {} },
                { xy(8, 0), xy(0, 8 * side) },
            },
            gp_Vec(0, 0, 30));
    };
    // A count of 1 gives an open half; other values give both halves fused along their flat ends.
    if (halves == 1)
        return half(1.0);
    return BRepAlgoAPI_Fuse(half(1.0), half(-1.0)).Shape();
}

TopoDS_Shape makeBentU()
{
    // A sheet 2 thick, with outer radius 5 and inner radius 3 about (55, 5) and (5, 5).
    return makeProfilePrism(xz(5, 0),
        {
            { xz(55, 0), {} },
            { xz(60, 5), xz(55 + 5 * kDiag, 5 - 5 * kDiag) },
            { xz(60, 30), {} },
            { xz(58, 30), {} },
            { xz(58, 5), {} },
            { xz(55, 2), xz(55 + 3 * kDiag, 5 - 3 * kDiag) },
            { xz(5, 2), {} },
            { xz(2, 5), xz(5 - 3 * kDiag, 5 - 3 * kDiag) },
            { xz(2, 30), {} },
            { xz(0, 30), {} },
            { xz(0, 5), {} },
            { xz(5, 0), xz(5 - 5 * kDiag, 5 - 5 * kDiag) },
        },
        gp_Vec(0, 20, 0));
}

TopoDS_Shape makeBoxTube(double length)
{
    const TopoDS_Shape outer = BRepPrimAPI_MakeBox(50.0, 100.0, length).Shape();
    // The walls are (50 - 42) / 2 = 4 thick. The inner box sticks out by 1 at both ends, so the
    // cut goes right through without faces that coincide.
    const TopoDS_Shape inner = BRepPrimAPI_MakeBox(gp_Pnt(4, 4, -1), 42.0, 92.0, length + 2.0).Shape();
    return BRepAlgoAPI_Cut(outer, inner).Shape();
}

TopoDS_Shape makeAngle50()
{
    // The legs are 5 thick, with a root radius of 7 about (12, 12) and toe radii of 3.5, hence 5 -
    // 3.5 = 1.5.
    return makeProfilePrism(xy(0, 0),
        {
            { xy(50, 0), {} },
            { xy(50, 1.5), {} },
            { xy(46.5, 5), xy(46.5 + 3.5 * kDiag, 1.5 + 3.5 * kDiag) },
            { xy(12, 5), {} },
            { xy(5, 12), xy(12 - 7 * kDiag, 12 - 7 * kDiag) },
            { xy(5, 46.5), {} },
            { xy(1.5, 50), xy(1.5 + 3.5 * kDiag, 46.5 + 3.5 * kDiag) },
            { xy(0, 50), {} },
            { xy(0, 0), {} },
        },
        gp_Vec(0, 0, 1000));
}

TopoDS_Shape makeFrameOfFourPlates()
{
    const TopoDS_Shape bottom = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 711.0, 10.0, 813.0).Shape();
    const TopoDS_Shape top = BRepPrimAPI_MakeBox(gp_Pnt(0, 282, 0), 711.0, 10.0, 813.0).Shape();
    // The sides fill the gap from y = 10 to 282 and touch the plates without overlapping.
    const TopoDS_Shape left = BRepPrimAPI_MakeBox(gp_Pnt(0, 10, 0), 10.0, 272.0, 813.0).Shape();
    const TopoDS_Shape right = BRepPrimAPI_MakeBox(gp_Pnt(701, 10, 0), 10.0, 272.0, 813.0).Shape();
    const TopoDS_Shape sides = BRepAlgoAPI_Fuse(left, right).Shape();
    return BRepAlgoAPI_Fuse(BRepAlgoAPI_Fuse(bottom, top).Shape(), sides).Shape();
}

TopoDS_Shape makeBlockWithWeb()
{
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 100.0, 31.0, 200.0).Shape();
    // Centred on the block: (100 - 31) / 2 = 34.5.
    const TopoDS_Shape web = BRepPrimAPI_MakeBox(gp_Pnt(34.5, 31, 0), 31.0, 100.0, 200.0).Shape();
    return BRepAlgoAPI_Fuse(block, web).Shape();
}

TopoDS_Shape makeAngle50WithBoltHoles()
{
    // The drill runs from -1 to 6 and so passes fully through the leg of 5.
    const TopoDS_Shape throughLegOnY
        = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30, -1, 300), gp_Dir(0, 1, 0)), 6.5, 7.0).Shape();
    const TopoDS_Shape throughLegOnX
        = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-1, 30, 700), gp_Dir(1, 0, 0)), 6.5, 7.0).Shape();
    return BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(makeAngle50(), throughLegOnY).Shape(), throughLegOnX).Shape();
}

} // namespace velto::test
