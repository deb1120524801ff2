/*
 * Builds small solids from primitives, sweeps and booleans, and moves shapes to and from STEP
 * files. Blocks and cylinders are cut, fused or blended, while the profile parts take an outline
 * through wire and face into a prism or a revolution. Cutting tools overshoot the faces they
 * pierce, so that no tool cap coincides with a face of the part. The makers keep no state between
 * calls. Writing does touch shared state: the STEP parameters are process-wide, so they are set
 * for the length of one call and put back. Reading folds the reader's top-level shapes into one.
 */
#include "tests/support/ShapeFixtures.h"

#include "core/StepReader.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_BezierSurface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Writer.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt2d.hxx>

#include <QFile>

#include <cmath>
#include <string>

namespace velto::test {

namespace {

// (x, y, z) is the centre of the base and the height runs upwards from it, so a cutter that must
// clear a bottom face has to start below that face.
TopoDS_Shape cylinderAlongZ(double x, double y, double z, double radius, double height)
{
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z), gp_Dir(0, 0, 1)), radius, height).Shape();
}

// Edges of the block that lie wholly in the plane z = zValue (top edges) or
// are parallel to Z (vertical edges).
bool edgeOnPlaneZ(const TopoDS_Edge& edge, double zValue)
{
    // Only the two end points are compared, which settles it for the straight edges of a box but
    // not for a curve that leaves the plane between its ends.
    TopoDS_Vertex a;
    TopoDS_Vertex b;
    TopExp::Vertices(edge, a, b);
    const gp_Pnt pa = BRep_Tool::Pnt(a);
    const gp_Pnt pb = BRep_Tool::Pnt(b);
    return std::abs(pa.Z() - zValue) < 1e-9 && std::abs(pb.Z() - zValue) < 1e-9;
}

// Equal X and Y at both ends means vertical for a straight edge. A closed edge, whose ends
// coincide, would pass as well, so this is for plain blocks.
bool edgeAlongZ(const TopoDS_Edge& edge)
{
    TopoDS_Vertex a;
    TopoDS_Vertex b;
    TopExp::Vertices(edge, a, b);
    const gp_Pnt pa = BRep_Tool::Pnt(a);
    const gp_Pnt pb = BRep_Tool::Pnt(b);
    return std::abs(pa.X() - pb.X()) < 1e-9 && std::abs(pa.Y() - pb.Y()) < 1e-9;
}

// Sets one of the kernel's global string parameters for the length of a scope. The destructor puts
// the old value back on every way out, early returns included.
class StaticOverride {
public:
    StaticOverride(const char* name, const char* value)
        : m_name(name)
    {
        // The old value is copied into a string before SetCVal, because CVal returns a pointer to
        // storage that the parameter owns. An unknown parameter gives null, kept here as an empty
        // string.
        const char* previous = Interface_Static::CVal(name);
        m_previous = previous ? previous : "";
        Interface_Static::SetCVal(name, value);
    }
    ~StaticOverride() { Interface_Static::SetCVal(m_name, m_previous.c_str()); }
    // A copy would restore the parameter a second time, perhaps after someone else had set it.
    StaticOverride(const StaticOverride&) = delete;
    StaticOverride& operator=(const StaticOverride&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* m_name;
    std::string m_previous;
};

} // namespace

TopoDS_Shape makeBox(double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(dx, dy, dz).Shape();
}

TopoDS_Shape makeBoxWithHoles()
{
    const TopoDS_Shape block = makeBox(100.0, 60.0, 20.0);
    // Runs from z = -1 to 21, one beyond the block at each end.
    const TopoDS_Shape through = cylinderAlongZ(25.0, 30.0, -1.0, 5.0, 22.0);
    // The base at z = 10 is the floor of the hole; 11 high, the tool ends at 21, one above the top
    // face.
    const TopoDS_Shape blind = cylinderAlongZ(75.0, 30.0, 10.0, 4.0, 11.0);
    const TopoDS_Shape once = BRepAlgoAPI_Cut(block, through).Shape();
    return BRepAlgoAPI_Cut(once, blind).Shape();
}

TopoDS_Shape splitClosed(const TopoDS_Shape& shape)
{
    ShapeUpgrade_ShapeDivideClosed divide(shape);
    // One split point on a closed face or edge gives two pieces.
    divide.SetNbSplitPoints(1);
    divide.Perform();
    return divide.Result();
}

TopoDS_Shape makeHoledPlate(double bigHoleX, bool split)
{
    TopoDS_Shape plate = makeBox(160.0, 90.0, 12.0);
    // The z of these centres is not used: each tool starts at -1 and, 14 high, ends at 13, clear
    // of both faces of the 12 thick plate.
    const std::pair<gp_Pnt, double> holes[]
        = { { gp_Pnt(20, 20, 0), 5.0 }, { gp_Pnt(140, 20, 0), 5.0 }, { gp_Pnt(31, 70, 0), 5.0 },
              { gp_Pnt(bigHoleX, 45, 0), 8.0 } };
    for (const auto& [at, radius] : holes)
        plate = BRepAlgoAPI_Cut(plate, cylinderAlongZ(at.X(), at.Y(), -1.0, radius, 14.0)).Shape();
    // Splitting comes last because the cuts are what create the closed hole walls.
    return split ? splitClosed(plate) : plate;
}

TopoDS_Shape makeTieRod()
{
    constexpr double kHalfPitch = 57.15;
    constexpr double kRadius = 6.35;
    // The cylinder spans only the sphere centres; the spheres add 6.35 at each end, so the rod
    // reaches 57.15 + 6.35 = 63.5 either way.
    const TopoDS_Shape body
        = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-kHalfPitch, 0, 0), gp_Dir(1, 0, 0)), kRadius, 2.0 * kHalfPitch)
              .Shape();
    const TopoDS_Shape left = BRepPrimAPI_MakeSphere(gp_Pnt(-kHalfPitch, 0, 0), kRadius).Shape();
    const TopoDS_Shape right = BRepPrimAPI_MakeSphere(gp_Pnt(kHalfPitch, 0, 0), kRadius).Shape();
    TopoDS_Shape rod = BRepAlgoAPI_Fuse(BRepAlgoAPI_Fuse(body, left).Shape(), right).Shape();
    // The sphere poles lie at z = +-6.35 on the hole axes, so these cuts remove them. The tools
    // run from z = -10 to 10, past the rod on both sides.
    for (const double x : { -kHalfPitch, kHalfPitch })
        rod = BRepAlgoAPI_Cut(rod, cylinderAlongZ(x, 0.0, -10.0, 3.175, 20.0)).Shape();
    return rod;
}

TopoDS_Shape makeBlockWithLooseGeometry()
{
    TopoDS_Compound compound;
    BRep_Builder builder;
    // A default-constructed compound is null and cannot take children until MakeCompound has given
    // it a body; the same goes for the shell below.
    builder.MakeCompound(compound);
    builder.Add(compound, makeBoxWithHoles());
    BRepBuilderAPI_MakePolygon frame(
        gp_Pnt(-190, -70, 0), gp_Pnt(110, -70, 0), gp_Pnt(110, 130, 0), gp_Pnt(-190, 130, 0), Standard_True);
    // The edges go in one by one, without their wire, so each is a direct child of the compound.
    for (TopExp_Explorer it(frame.Wire(), TopAbs_EDGE); it.More(); it.Next())
        builder.Add(compound, it.Current());
    BRepBuilderAPI_MakePolygon square(
        gp_Pnt(200, 200, 50), gp_Pnt(210, 200, 50), gp_Pnt(210, 210, 50), gp_Pnt(200, 210, 50), Standard_True);
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    builder.Add(shell, BRepBuilderAPI_MakeFace(square.Wire()).Face());
    builder.Add(compound, shell);
    return compound;
}

TopoDS_Shape makeJigPlate()
{
    // One prism per pocket and a single cut of all five: booleans are what
    // such a fixture costs.
    TopTools_ListOfShape pockets;
    for (int i = 0; i < 5; ++i) {
        // Centres run from 20.5 to 140.5, which leaves the same 20.5 to the plate's end at 161.
        const double x = 20.5 + 30.0 * i;
        const gp_Pnt a(x - 6.0, 9.0, 11.0);
        const gp_Pnt b(x + 6.0, 9.0, 11.0);
        const gp_Pnt c(x + 6.0, 17.0, 11.0);
        const gp_Pnt d(x - 6.0, 17.0, 11.0);
        // Each edge must touch the wire built so far, hence the order a-b, b-c, c-d, d-a.
        BRepBuilderAPI_MakeWire outline;
        outline.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
        // The arc passes through its middle point at x + 10 and so has its centre at (x + 6, 13)
        // and radius 4. Pocket length is 12 + 2 x 4 = 20.
        outline.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(b, gp_Pnt(x + 10.0, 13.0, 11.0), c).Value()).Edge());
        outline.Add(BRepBuilderAPI_MakeEdge(c, d).Edge());
        outline.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(d, gp_Pnt(x - 10.0, 13.0, 11.0), a).Value()).Edge());
        // The outline lies on the pocket floor, z = 21 - 10 = 11, and the prism rises to 22, one
        // above the top face.
        pockets.Append(
            BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline.Wire()).Face(), gp_Vec(0.0, 0.0, 11.0)).Shape());
    }
    TopTools_ListOfShape plate;
    plate.Append(makeBox(161.0, 26.0, 21.0));
    // The default constructor computes nothing, so arguments and tools must both be set before
    // Build.
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(plate);
    cut.SetTools(pockets);
    cut.Build();
    return cut.Shape();
}

TopoDS_Shape makeHousingBlank()
{
    // The bore runs from y = -1 to 14 through a blank 13 deep.
    const TopoDS_Shape bore
        = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(19.5, -1.0, 10.0), gp_Dir(0, 1, 0)), 4.0, 15.0).Shape();
    return BRepAlgoAPI_Cut(makeBox(39.0, 13.0, 20.0), bore).Shape();
}

TopoDS_Shape makeCylinder(double radius, double height)
{
    return cylinderAlongZ(0.0, 0.0, 0.0, radius, height);
}

TopoDS_Shape makeSteppedShaft()
{
    const TopoDS_Shape a = cylinderAlongZ(0.0, 0.0, 0.0, 20.0, 30.0);
    const TopoDS_Shape b = cylinderAlongZ(0.0, 0.0, 30.0, 15.0, 40.0);
    const TopoDS_Shape c = cylinderAlongZ(0.0, 0.0, 70.0, 10.0, 20.0);
    BRepAlgoAPI_Fuse ab(a, b);
    BRepAlgoAPI_Fuse abc(ab.Shape(), c);
    // Works on the fused result, so it must come before Shape(); it merges faces and edges that
    // the fuse left split on the same geometry.
    abc.SimplifyResult();
    return abc.Shape();
}

TopoDS_Shape makeChamferedBlock()
{
    const TopoDS_Shape block = makeBox(50.0, 40.0, 30.0);
    BRepFilletAPI_MakeChamfer chamfer(block);
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(block, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    // The map holds each edge once and counts from 1.
    for (int i = 1; i <= edgeFaces.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(i));
        // Add wants a face next to the edge to measure the first distance on. With equal distances
        // either neighbour will do, so the first is taken.
        if (edgeOnPlaneZ(edge, 30.0))
            chamfer.Add(2.0, 2.0, edge, TopoDS::Face(edgeFaces.FindFromIndex(i).First()));
    }
    return chamfer.Shape();
}

TopoDS_Shape makeFilletedBlock()
{
    const TopoDS_Shape block = makeBox(50.0, 40.0, 30.0);
    BRepFilletAPI_MakeFillet fillet(block);
    // The explorer meets an edge once for each face that uses it, so a vertical edge comes up
    // twice; the second Add finds it already in a contour and changes nothing.
    for (TopExp_Explorer it(block, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        if (edgeAlongZ(edge))
            fillet.Add(3.0, edge);
    }
    return fillet.Shape();
}

TopoDS_Shape makeBezierPatch(const gp_Pnt& p00, const gp_Pnt& p10, const gp_Pnt& p01, const gp_Pnt& p11)
{
    // Indexed from 0: with 1-based rows the array keeps a row table shifted
    // below its allocation, and GCC's optimised builds then warn of
    // out-of-bounds writes into the kernel's header. The surface copies the
    // poles into its own 1-based array.
    TColgp_Array2OfPnt poles(0, 1, 0, 1);
    // The first index runs along u, the second along v. Two poles each way make the surface degree
    // 1 in both.
    poles.SetValue(0, 0, p00);
    poles.SetValue(1, 0, p10);
    poles.SetValue(0, 1, p01);
    poles.SetValue(1, 1, p11);
    return BRepBuilderAPI_MakeFace(new Geom_BezierSurface(poles), 1e-7).Face();
}

// An empty list gives an empty compound, not a null shape.
TopoDS_Shape compoundOf(const std::vector<TopoDS_Shape>& shapes)
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const TopoDS_Shape& shape : shapes)
        builder.Add(compound, shape);
    return compound;
}

// The outline must be planar, since the face is built for planes only and Face() throws if that
// failed. The first point need not be repeated, as Close joins the last to it. The extrusion must
// leave the outline's plane to give a solid.
TopoDS_Shape makeExtrudedPolygon(const std::vector<gp_Pnt>& outline, const gp_Vec& extrusion)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& point : outline)
        polygon.Add(point);
    polygon.Close();
    const TopoDS_Face profile = BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face();
    return BRepPrimAPI_MakePrism(profile, extrusion).Shape();
}

TopoDS_Shape makeLBracket()
{
    return makeExtrudedPolygon(
        { gp_Pnt(0, 0, 0), gp_Pnt(60, 0, 0), gp_Pnt(60, 0, 8), gp_Pnt(8, 0, 8), gp_Pnt(8, 0, 50), gp_Pnt(0, 0, 50) },
        gp_Vec(0, 40, 0));
}

TopoDS_Shape makeAngleBar()
{
    const TopoDS_Shape sharp = makeExtrudedPolygon(
        { gp_Pnt(0, 0, 0), gp_Pnt(40, 0, 0), gp_Pnt(40, 4, 0), gp_Pnt(4, 4, 0), gp_Pnt(4, 40, 0), gp_Pnt(0, 40, 0) },
        gp_Vec(0, 0, 50));
    BRepFilletAPI_MakeFillet fillet(sharp);
    for (TopExp_Explorer it(sharp, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        TopoDS_Vertex first;
        TopoDS_Vertex last;
        TopExp::Vertices(edge, first, last);
        const gp_Pnt a = BRep_Tool::Pnt(first);
        const gp_Pnt b = BRep_Tool::Pnt(last);
        // Skips the edges of the two end caps, leaving the six that run along Z. Both ends of
        // those share X and Y, so one end identifies the corner.
        if (std::abs(a.X() - b.X()) > 1e-9 || std::abs(a.Y() - b.Y()) > 1e-9)
            continue;
        const gp_Pnt2d corner(a.X(), a.Y());
        // The root and two toes are picked by position, and the other three corners stay sharp. A
        // toe radius of 3 leaves 1 of the 4 thick leg end flat.
        if (corner.Distance(gp_Pnt2d(4, 4)) < 1e-9)
            fillet.Add(6.0, edge);
        else if (corner.Distance(gp_Pnt2d(40, 4)) < 1e-9 || corner.Distance(gp_Pnt2d(4, 40)) < 1e-9)
            fillet.Add(3.0, edge);
    }
    return fillet.Shape();
}

TopoDS_Shape makeGroovedTube(int grooves)
{
    const double bore = 8.0;
    const double outside = 20.0;
    const double groove = outside - 1.5;
    // The half profile in the XZ plane, revolved about Z.
    BRepBuilderAPI_MakePolygon profile;
    profile.Add(gp_Pnt(bore, 0, 0));
    profile.Add(gp_Pnt(outside, 0, 0));
    double z = 0.0;
    // z is where the current pitch starts, and the previous point already lies there at full
    // diameter. With two grooves z goes 0, 3, 6 and the tube ends at 7; with none it is a plain
    // tube 1 long.
    for (int i = 0; i < grooves; ++i, z += 3.0) {
        profile.Add(gp_Pnt(outside, 0, z + 1.0));
        profile.Add(gp_Pnt(groove, 0, z + 1.5));
        profile.Add(gp_Pnt(groove, 0, z + 2.5));
        profile.Add(gp_Pnt(outside, 0, z + 3.0));
    }
    profile.Add(gp_Pnt(outside, 0, z + 1.0));
    profile.Add(gp_Pnt(bore, 0, z + 1.0));
    profile.Close();
    const TopoDS_Face section = BRepBuilderAPI_MakeFace(profile.Wire(), Standard_True).Face();
    // Each of the 4 x grooves + 4 profile edges sweeps out one face.
    return BRepPrimAPI_MakeRevol(section, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))).Shape();
}

bool writeStep(const TopoDS_Shape& shape, const QString& path, const char* unit)
{
    // Registers the STEP parameters; before that there would be nothing for the overrides to save
    // or set.
    STEPControl_Controller::Init();
    // Both overrides must precede the writer, which takes up the schema when it is made, and must
    // last until Write has returned.
    const StaticOverride schema("write.step.schema", "AP214IS");
    const StaticOverride lengthUnit("write.step.unit", unit);
    STEPControl_Writer writer;
    if (writer.Transfer(shape, STEPControl_AsIs) != IFSelect_RetDone)
        return false;
    return writer.Write(QFile::encodeName(path).constData()) == IFSelect_RetDone;
}

TopoDS_Shape readStepShape(const QString& path)
{
    return freeShapesAsOne(readStepFile(path, nullptr, {}));
}

// A null document gives a null shape, while a document without free shapes gives an empty
// compound. A single shape is returned as it is, without a compound around it.
TopoDS_Shape freeShapesAsOne(const StepImportResult& result)
{
    if (result.document.IsNull())
        return {};
    if (result.freeShapes.Length() == 1)
        return XCAFDoc_ShapeTool::GetShape(result.freeShapes.First());
    TopoDS_Compound all;
    BRep_Builder builder;
    builder.MakeCompound(all);
    for (TDF_LabelSequence::Iterator it(result.freeShapes); it.More(); it.Next())
        builder.Add(all, XCAFDoc_ShapeTool::GetShape(it.Value()));
    return all;
}

} // namespace velto::test
