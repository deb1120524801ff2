/*
 * Indexes fixture shapes and real STEP files and checks the records against known geometry and
 * against Open CASCADE's own maps, boxes and mass properties. A shape goes through
 * ModelIndex::addPart, which numbers its faces, edges and vertices from 1, so record n sits at
 * position n - 1 of its list. Faces and edges refer to each other by these numbers, and the ids
 * built from them must not change between reads. The ModelIndex tests cover units, finding a part
 * by id and spelling the id of a sub-shape.
 */
#include "core/PartIndex.h"
#include "core/SubShapeId.h"

#include "tests/support/RealStepFiles.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include <gtest/gtest.h>

namespace velto {
namespace {

// Returns the part by value because the model is local and ends with the call. Without a colour
// function the faces get no colour.
PartIndex indexOf(const TopoDS_Shape& shape, const FaceColourFunction& colour = {})
{
    ModelIndex model;
    model.addPart(QStringLiteral("0:1:1:1"), QStringLiteral("part"), shape, colour);
    return model.parts.front();
}

// Bit for bit.
void expectSamePoint(const gp_Pnt& actual, const gp_Pnt& expected)
{
    EXPECT_EQ(actual.X(), expected.X());
    EXPECT_EQ(actual.Y(), expected.Y());
    EXPECT_EQ(actual.Z(), expected.Z());
}

// A box is a closed solid, so each edge borders exactly two faces and each face has four edges.
TEST(PartIndex, BoxHasSixFacesTwelveEdgesEightVerticesWithAdjacency)
{
    const PartIndex part = indexOf(test::makeBox(10, 20, 30));
    // Asserted rather than expected: the checks below use the recorded numbers as positions in
    // these lists.
    ASSERT_EQ(part.faces.size(), 6u);
    ASSERT_EQ(part.edges.size(), 12u);
    ASSERT_EQ(part.vertices.size(), 8u);
    for (const EdgeRecord& edge : part.edges) {
        EXPECT_EQ(edge.adjacentFaces.size(), 2u) << "E" << edge.index;
        EXPECT_EQ(edge.curveKind, CurveKind::Line);
        EXPECT_FALSE(edge.closed);
        // For a straight edge the length is the distance between its ends; a curved one would be
        // longer.
        EXPECT_NEAR(edge.length, edge.firstPoint.Distance(edge.lastPoint), 1e-9);
    }
    double totalArea = 0.0;
    for (std::size_t i = 0; i < part.faces.size(); ++i) {
        const FaceRecord& face = part.faces[i];
        EXPECT_EQ(face.index, static_cast<int>(i) + 1);
        EXPECT_EQ(face.surfaceKind, SurfaceKind::Plane);
        EXPECT_TRUE(face.hasAxis);
        EXPECT_FALSE(face.hasRadius);
        EXPECT_EQ(face.adjacentEdges.size(), 4u);
        EXPECT_TRUE(std::is_sorted(face.adjacentEdges.begin(), face.adjacentEdges.end()));
        // Each adjacency is recorded from both sides.
        for (int e : face.adjacentEdges) {
            // Edge number e is stored at position e - 1.
            const auto& faces = part.edges[static_cast<std::size_t>(e - 1)].adjacentFaces;
            EXPECT_NE(std::find(faces.begin(), faces.end(), face.index), faces.end());
        }
        totalArea += face.area();
    }
    // For 10 x 20 x 30 this is 2 * (200 + 600 + 300) = 2200.
    EXPECT_NEAR(totalArea, 2 * (10 * 20 + 20 * 30 + 10 * 30), 1e-9);
    ASSERT_TRUE(part.hasBounds());
    EXPECT_NEAR(part.boundsMin().Distance(gp_Pnt(0, 0, 0)), 0.0, 1e-6);
    EXPECT_NEAR(part.boundsMax().Distance(gp_Pnt(10, 20, 30)), 0.0, 1e-6);
}

TEST(PartIndex, FaceNormalPointsOutOfTheSolid)
{
    const PartIndex part = indexOf(test::makeBox(10, 20, 30));
    // A box is convex, so the vector from its middle to the centroid of a face points outward, and
    // an outward normal has a positive dot product with it.
    const gp_Pnt centre(5, 10, 15);
    for (const FaceRecord& face : part.faces) {
        const gp_Vec outward(centre, face.centroid());
        EXPECT_GT(gp_Vec(faceNormal(face)).Dot(outward), 0.0) << "F" << face.index;
    }
    // The hole of a drilled block: the outward normal of a hole wall points at
    // the hole's axis, whatever the surface's own orientation.
    const PartIndex drilled = indexOf(test::makeBoxWithHoles());
    int holeWalls = 0;
    for (const FaceRecord& face : drilled.faces) {
        if (face.surfaceKind != SurfaceKind::Cylinder)
            continue;
        ++holeWalls;
        const gp_Dir n = faceNormal(face);
        // The centroid of a full cylinder lies on its axis; use the point
        // where the normal is evaluated.
        const BRepAdaptor_Surface surface(face.face, Standard_True);
        // The adaptor was restricted to the face, so the first and last parameters are those of
        // the face and not of the unbounded cylinder. Their midpoint is on the wall, where the
        // normal can be compared with the way to the axis.
        const gp_Pnt at = surface.Value(0.5 * (surface.FirstUParameter() + surface.LastUParameter()),
            0.5 * (surface.FirstVParameter() + surface.LastVParameter()));
        // Taking the axis point at the same Z makes the vector purely radial, which holds because
        // the holes run along Z.
        const gp_Vec towardAxis(at, gp_Pnt(face.axisOrigin.X(), face.axisOrigin.Y(), at.Z()));
        EXPECT_GT(gp_Vec(n).Dot(towardAxis), 0.0) << "F" << face.index;
    }
    // Makes sure the loop met hole walls at all; with none it would check nothing and pass.
    EXPECT_GE(holeWalls, 2);
}

// The three faces are the side and two caps, the three edges two circles and the seam, and the two
// vertices are the ends of the seam, one on each circle.
TEST(PartIndex, CylinderRecordsAxisRadiusAndASeamNumberedOnce)
{
    const PartIndex part = indexOf(test::makeCylinder(10, 30));
    ASSERT_EQ(part.faces.size(), 3u);
    ASSERT_EQ(part.edges.size(), 3u);
    ASSERT_EQ(part.vertices.size(), 2u);

    // Looked up by kind, so the test does not depend on which number the side face gets.
    const auto lateral = std::find_if(part.faces.begin(), part.faces.end(),
        [](const FaceRecord& f) { return f.surfaceKind == SurfaceKind::Cylinder; });
    ASSERT_NE(lateral, part.faces.end());
    EXPECT_TRUE(lateral->hasRadius);
    EXPECT_DOUBLE_EQ(lateral->radius, 10.0);
    EXPECT_TRUE(lateral->axisDirection.IsParallel(gp_Dir(0, 0, 1), 1e-12));
    EXPECT_NEAR(lateral->area(), 2 * M_PI * 10 * 30, 1e-6);
    // The lateral face uses its seam twice and touches both circles.
    EXPECT_EQ(lateral->adjacentEdges, (std::vector<int> { 1, 2, 3 }));

    // Counting the circles shows that both branches ran: with three edges, two circles leave one
    // seam.
    int circles = 0;
    for (const EdgeRecord& edge : part.edges) {
        if (edge.isCircle) {
            ++circles;
            EXPECT_EQ(edge.curveKind, CurveKind::Circle);
            EXPECT_DOUBLE_EQ(edge.circleRadius, 10.0);
            EXPECT_TRUE(edge.closed);
            EXPECT_NEAR(edge.length, 2 * M_PI * 10, 1e-9);
            // A circle lies between the side face and one cap.
            EXPECT_EQ(edge.adjacentFaces.size(), 2u);
        } else {
            // The seam: one face, listed once.
            EXPECT_EQ(edge.adjacentFaces, (std::vector<int> { lateral->index }));
        }
    }
    EXPECT_EQ(circles, 2);
}

TEST(PartIndex, CurvedEdgeLengthsAreExact)
{
    // Ellipse with radii 10 and 5: circumference from the complete elliptic
    // integral, 48.44224110273838.
    const gp_Elips ellipse(gp_Ax2(gp_Pnt(), gp_Dir(0, 0, 1)), 10.0, 5.0);
    // The record is made straight from a loose edge, with no part around it. An ellipse's
    // perimeter has no elementary formula, and its tolerance is 1e-7 against 1e-9 for the arc
    // below.
    EdgeRecord record = makeEdgeRecord(BRepBuilderAPI_MakeEdge(ellipse).Edge(), 1);
    EXPECT_EQ(record.curveKind, CurveKind::Ellipse);
    EXPECT_NEAR(record.length, 48.44224110273838, 1e-7);
    EXPECT_TRUE(record.closed);

    // Half of a circle of radius 10 as an arc.
    record = makeEdgeRecord(
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(), gp_Dir(0, 0, 1)), 10.0), 0.0, M_PI).Edge(), 2);
    // Half the circumference, 10 * pi or about 31.416. The arc starts at (10, 0, 0) and ends
    // opposite, so it is not closed.
    EXPECT_NEAR(record.length, 10.0 * M_PI, 1e-9);
    EXPECT_FALSE(record.closed);
    EXPECT_NEAR(record.lastPoint.Distance(gp_Pnt(-10, 0, 0)), 0.0, 1e-12);
}

TEST(PartIndex, SharedVertexIsNumberedOnceAcrossOrientations)
{
    // Every box corner is shared by three edges and three faces in both
    // orientations; the index must still have exactly eight vertices, each at a
    // distinct corner.
    const PartIndex part = indexOf(test::makeBox(1, 2, 3));
    // Each point is compared with those before it and added afterwards, so it never meets itself.
    // Corners of a 1 x 2 x 3 box are at least 1 apart; 0.5 therefore separates real corners from a
    // repeated one.
    std::vector<gp_Pnt> points;
    for (const VertexRecord& v : part.vertices) {
        for (const gp_Pnt& p : points)
            EXPECT_GT(p.Distance(v.point), 0.5);
        points.push_back(v.point);
    }
    EXPECT_EQ(points.size(), 8u);
}

// The function answers with a colour on odd calls and with nothing on even ones. Finding a colour
// on the first face and none on the second shows that an absent colour is kept as absent, and that
// these two calls came in index order.
TEST(PartIndex, FaceColourFunctionIsStoredUnchanged)
{
    int calls = 0;
    const PartIndex part = indexOf(test::makeBox(), [&](const TopoDS_Face&) -> std::optional<RgbColor> {
        ++calls;
        if (calls % 2 == 0)
            return std::nullopt;
        return RgbColor { 0.25, 0.5, 1.0 };
    });
    // One call for each face of the box, with none repeated.
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(part.faces[0].colour, (RgbColor { 0.25, 0.5, 1.0 }));
    EXPECT_FALSE(part.faces[1].colour.has_value());
    EXPECT_FALSE(indexOf(test::makeBox()).faces[0].colour.has_value());
}

// The box is that of Open CASCADE's own optimal box of the whole shape, to
// the last bit, also for edges and vertices that belong to no face, for
// curved faces inside the planes' box (the filleted block), for a torus
// standing proud of a plate's planes and for a torus with no plane at all.
TEST(PartIndex, BoundsAreTheKernelsOptimalBoxOfTheWholeShape)
{
    // The axis is tilted against all three world axes, so the torus touches its box at points that
    // are on no edge or vertex of a plate.
    const TopoDS_Shape torus = BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(20, 10, 10), gp_Dir(1, 1, 1)), 12.0, 3.0).Shape();
    const TopoDS_Shape ringOnPlate = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(40, 20, 10).Shape(), torus).Shape();
    TopoDS_Compound mixed;
    BRep_Builder builder;
    // A compound has to be made by the builder before anything can be added to it.
    builder.MakeCompound(mixed);
    builder.Add(mixed, test::makeBoxWithHoles());
    builder.Add(mixed, BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 80), gp_Dir(1, 0, 0)), 15.0)).Edge());
    builder.Add(mixed, BRepBuilderAPI_MakeVertex(gp_Pnt(-40, 5, 5)).Vertex());
    const TopoDS_Shape cases[]
        = { test::makeBoxWithHoles(), test::makeSteppedShaft(), test::makeFilletedBlock(), mixed, ringOnPlate, torus };
    for (const TopoDS_Shape& shape : cases) {
        Bnd_Box box;
        // The two false arguments turn off triangulation and shape tolerance, so the box comes
        // from the exact geometry with no margin. An index that used either would miss the
        // bit-for-bit comparison.
        BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
        const PartIndex part = indexOf(shape);
        ASSERT_TRUE(part.hasBounds());
        expectSamePoint(part.boundsMin(), box.CornerMin());
        expectSamePoint(part.boundsMax(), box.CornerMax());
    }
    // The loose circle and point reach past the block: -40 in X, 80 + 15 in Z.
    const PartIndex part = indexOf(mixed);
    EXPECT_DOUBLE_EQ(part.boundsMin().X(), -40.0);
    EXPECT_DOUBLE_EQ(part.boundsMax().Z(), 95.0);
}

// A null shape and a compound without content are different inputs, but both still add a part, so
// the list of parts stays in step with the calls.
TEST(PartIndex, EmptyShapeGivesAnEmptyPartWithoutBounds)
{
    ModelIndex model;
    model.addPart("a", "null", TopoDS_Shape());
    TopoDS_Compound empty;
    // Without this call the compound would itself be null and repeat the case above.
    BRep_Builder().MakeCompound(empty);
    model.addPart("b", "empty", empty);
    ASSERT_EQ(model.parts.size(), 2u);
    for (const PartIndex& part : model.parts) {
        EXPECT_FALSE(part.hasBounds());
        EXPECT_TRUE(part.faces.empty() && part.edges.empty() && part.vertices.empty());
    }
}

// The unit of the source is kept apart from the model's own: setting "in" changes
// sourceLengthUnit, while units stays "mm".
TEST(ModelIndex, UnitsAndClear)
{
    ModelIndex model;
    EXPECT_EQ(model.units, "mm");
    EXPECT_EQ(model.sourceLengthUnit, "mm");
    // Surrounding blanks are trimmed, so "  in " is stored as "in".
    model.setUnits(QStringLiteral("  in "));
    EXPECT_EQ(model.sourceLengthUnit, "in");
    EXPECT_EQ(model.units, "mm");
    // A blank name is ignored and the earlier unit stays.
    model.setUnits(QStringLiteral("   "));
    EXPECT_EQ(model.sourceLengthUnit, "in");
    model.addPart("p", "p", test::makeBox());
    // The source unit is still "in" at this point, so the check below sees clear() put it back to
    // "mm".
    model.clear();
    EXPECT_TRUE(model.parts.empty());
    EXPECT_EQ(model.sourceLengthUnit, "mm");
    EXPECT_EQ(model.units, "mm");
}

TEST(ModelIndex, FindPartIsExact)
{
    ModelIndex model;
    model.addPart("0:1:1:2", "a", test::makeBox());
    model.addPart("0:1:1:3", "b", test::makeCylinder());
    // Repeats the first id. Both parts are kept, and a search gives the one added first.
    model.addPart("0:1:1:2", "repeat", test::makeBox());
    EXPECT_EQ(findPart(model, "0:1:1:3"), &model.parts[1]);
    EXPECT_EQ(findPart(model, "0:1:1:2"), &model.parts[0]);
    // The id is compared whole: a leading blank or a mere prefix finds nothing.
    EXPECT_EQ(findPart(model, " 0:1:1:3"), nullptr);
    EXPECT_EQ(findPart(model, "0:1:1"), nullptr);
}

TEST(ModelIndex, SubShapeIdFindsPartFaceEdgeAndVertex)
{
    ModelIndex model;
    model.addPart("0:1:1:2", "a", test::makeBox());
    model.addPart("0:1:1:3", "b", test::makeCylinder());
    const PartIndex& cyl = model.parts[1];
    // The shape of a whole part gives the bare part id; a sub-shape adds its letter and number, so
    // position 1 of the faces becomes F2.
    EXPECT_EQ(subShapeId(model, cyl.shape), "0:1:1:3");
    EXPECT_EQ(subShapeId(model, cyl.faces[1].face), "0:1:1:3/F2");
    EXPECT_EQ(subShapeId(model, cyl.edges[2].edge), "0:1:1:3/E3");
    EXPECT_EQ(subShapeId(model, cyl.vertices[0].vertex), "0:1:1:3/V1");
    // Orientation does not matter.
    EXPECT_EQ(subShapeId(model, cyl.faces[1].face.Reversed()), "0:1:1:3/F2");
    // A null shape gives an empty id rather than an error.
    EXPECT_EQ(subShapeId(model, TopoDS_Shape()), "");
    // This box has the same dimensions as the first part but is a separate shape. The search goes
    // by shape identity, not by equal geometry, so it finds nothing.
    EXPECT_EQ(subShapeId(model, test::makeBox()), "");
}

TEST(ModelIndex, ScopedSubShapeIdSpellsPartSlashLetterNumber)
{
    // Only the id is filled in. The number is not checked against the part, so F999 is spelled out
    // although the part has no faces.
    PartIndex part;
    part.id = QStringLiteral("0:1:1:7");
    EXPECT_EQ(scopedSubShapeId(part, QLatin1Char('E'), 12), "0:1:1:7/E12");
    EXPECT_EQ(scopedSubShapeId(part, SubShapeKind::Vertex, 3), "0:1:1:7/V3");
    EXPECT_EQ(scopedSubShapeId(part, SubShapeKind::Face, 999), "0:1:1:7/F999");
}

// Real files: the index must agree with Open CASCADE's own maps and give the
// same ids on every run.
TEST(PartIndexRealFiles, CountsMatchTopologyMapsAndAreStable)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const std::vector<const test::RealStepFile*> files = test::allRealStepFiles();
    ASSERT_FALSE(files.empty());
    for (const test::RealStepFile* file : files) {
        SCOPED_TRACE(file->name.toStdString());
        ASSERT_TRUE(file->ok()) << file->read.error.toStdString();
        const TopoDS_Shape& shape = file->shape;
        // These maps number distinct sub-shapes from 1 and ignore orientation, so a shape used
        // twice counts once, as in the index.
        TopTools_IndexedMapOfShape faces, edges, vertices;
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        TopExp::MapShapes(shape, TopAbs_EDGE, edges);
        TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);

        const PartIndex& first = file->wholePart();
        EXPECT_EQ(first.faces.size(), static_cast<std::size_t>(faces.Extent()));
        EXPECT_EQ(first.edges.size(), static_cast<std::size_t>(edges.Extent()));
        EXPECT_EQ(first.vertices.size(), static_cast<std::size_t>(vertices.Extent()));
        ASSERT_TRUE(first.hasBounds());
        Bnd_Box box;
        BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
        expectSamePoint(first.boundsMin(), box.CornerMin());
        expectSamePoint(first.boundsMax(), box.CornerMax());
        // Stronger than equal counts: a face's own number must lead to the same face in the
        // kernel's map.
        for (const FaceRecord& face : first.faces)
            EXPECT_TRUE(face.face.IsSame(faces(face.index)));

        // A second, independent read numbers everything the same way.
        const PartIndex second = indexOf(test::readStepShape(file->path));
        // The sizes of the face and edge lists are asserted first because the loops over them read
        // both results at the same position.
        ASSERT_EQ(second.faces.size(), first.faces.size());
        ASSERT_EQ(second.edges.size(), first.edges.size());
        for (std::size_t i = 0; i < first.faces.size(); ++i) {
            // The shapes of two reads are never the same objects, so faces are matched by kind,
            // area and neighbours instead of identity.
            EXPECT_EQ(second.faces[i].surfaceKind, first.faces[i].surfaceKind);
            EXPECT_DOUBLE_EQ(second.faces[i].area(), first.faces[i].area());
            EXPECT_EQ(second.faces[i].adjacentEdges, first.faces[i].adjacentEdges);
        }
        for (std::size_t i = 0; i < first.edges.size(); ++i) {
            EXPECT_DOUBLE_EQ(second.edges[i].length, first.edges[i].length);
            EXPECT_EQ(second.edges[i].adjacentFaces, first.edges[i].adjacentFaces);
        }
        for (std::size_t i = 0; i < first.vertices.size(); ++i)
            EXPECT_EQ(second.vertices[i].point.Distance(first.vertices[i].point), 0.0);
    }
}

// Adds up the area of each indexed face and compares it with the area computed over the whole
// shape in one go, which would show a face that was missed or counted twice.
TEST(PartIndexRealFiles, AreasAgreeWithMassPropertiesOfTheWholeShape)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    for (const test::RealStepFile* file : test::allRealStepFiles()) {
        SCOPED_TRACE(file->name.toStdString());
        ASSERT_TRUE(file->ok()) << file->read.error.toStdString();
        double sum = 0.0;
        for (const FaceRecord& face : file->wholePart().faces)
            sum += face.area();
        GProp_GProps props;
        // The last argument skips shared faces, so a face used by two solids counts once, just as
        // it has one record in the index.
        BRepGProp::SurfaceProperties(file->shape, props, Standard_True);
        // For surface properties the mass is the area. The tolerance is relative: an area of 50000
        // may differ by 0.05.
        EXPECT_NEAR(sum, props.Mass(), 1e-6 * props.Mass());
    }
}

} // namespace
} // namespace velto
