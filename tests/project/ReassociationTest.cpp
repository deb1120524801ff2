#include "project/Reassociation.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "project/GeometrySignature.h"
#include "project/ProjectFile.h"
#include "project/SourceIdentity.h"
#include "tests/support/ShapeFixtures.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <TopLoc_Location.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace velto;

namespace {

constexpr double kPi = 3.141592653589793;
const QString kOldDigest = QString(64, QLatin1Char('a'));
const QString kNewDigest = QString(64, QLatin1Char('b'));

// 100 x 60 x 20 block with a through hole of diameter 10 at (holeX, 30) and
// a blind hole of diameter 8, 10 deep from the top, at (75, 30).
TopoDS_Shape blockWithHoles(double holeX)
{
    TopoDS_Shape block = BRepPrimAPI_MakeBox(100.0, 60.0, 20.0).Shape();
    block = BRepAlgoAPI_Cut(
        block, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(holeX, 30.0, -1.0), gp::DZ()), 5.0, 22.0).Shape())
                .Shape();
    return BRepAlgoAPI_Cut(
        block, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(75.0, 30.0, 10.0), gp::DZ()), 4.0, 11.0).Shape())
        .Shape();
}

ModelIndex modelOf(
    const TopoDS_Shape& shape, const QString& id = QStringLiteral("P"), const QString& name = QStringLiteral("Block"))
{
    ModelIndex model;
    model.addPart(id, name, shape);
    return model;
}

// A reference as a saved project holds it: the id and the signature of what
// it named in the model it was made on.
GeometryReference stored(const ModelIndex& model, const QString& id, ReferenceKind kind)
{
    GeometryReference reference;
    reference.id = id;
    reference.type = kind;
    reference.signature = geometrySignature(model, id);
    return reference;
}

int findFace(const PartIndex& part, const std::function<bool(const FaceRecord&)>& match)
{
    for (const FaceRecord& face : part.faces) {
        if (match(face))
            return face.index;
    }
    return 0;
}

int findCircle(const PartIndex& part, double radius, double z)
{
    for (const EdgeRecord& edge : part.edges) {
        if (edge.isCircle && std::abs(edge.circleRadius - radius) < 1e-6 && std::abs(edge.circleCenter.Z() - z) < 1e-6)
            return edge.index;
    }
    return 0;
}

DimensionRecord dimension(DimensionKind kind, std::vector<GeometryReference> references, double value)
{
    DimensionRecord record;
    record.id = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    record.type = kind;
    record.references = std::move(references);
    record.modelValue = value;
    record.state = DimensionState::Invalid;
    return record;
}

ProjectData projectOn(const ModelIndex& model, double holeX)
{
    const PartIndex& part = model.parts.front();
    const int left = findFace(part,
        [](const FaceRecord& f) { return f.surfaceKind == SurfaceKind::Plane && std::abs(f.centroid().X()) < 1e-9; });
    const int right = findFace(part, [](const FaceRecord& f) {
        return f.surfaceKind == SurfaceKind::Plane && std::abs(f.centroid().X() - 100.0) < 1e-9;
    });
    const int top = findFace(part, [](const FaceRecord& f) {
        return f.surfaceKind == SurfaceKind::Plane && std::abs(f.centroid().Z() - 20.0) < 1e-9;
    });
    const int throughTop = findCircle(part, 5.0, 20.0);
    const int blindTop = findCircle(part, 4.0, 20.0);
    EXPECT_TRUE(left && right && top && throughTop && blindTop) << holeX;
    const auto id = [&](QChar letter, int n) { return scopedSubShapeId(part, letter, n); };

    ProjectData project;
    project.sourceSha256 = kOldDigest;
    project.dimensions.push_back(dimension(DimensionKind::ParallelFaceDistance,
        { stored(model, id(QLatin1Char('F'), left), ReferenceKind::Face),
            stored(model, id(QLatin1Char('F'), right), ReferenceKind::Face) },
        100.0));
    project.dimensions.push_back(dimension(
        DimensionKind::Diameter, { stored(model, id(QLatin1Char('E'), throughTop), ReferenceKind::Edge) }, 10.0));
    project.dimensions.push_back(dimension(
        DimensionKind::Diameter, { stored(model, id(QLatin1Char('E'), blindTop), ReferenceKind::Edge) }, 8.0));
    SurfaceRoughnessRecord roughness(stored(model, id(QLatin1Char('F'), top), ReferenceKind::Face), gp_Pnt(50, 10, 20));
    roughness.id = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    roughness.raValue = 3.2;
    project.surfaceRoughness.push_back(roughness);
    return project;
}

} // namespace

TEST(Reassociation, UnchangedFileIsExact)
{
    const ModelIndex model = modelOf(blockWithHoles(25.0));
    ProjectData project = projectOn(model, 25.0);
    project.titleBlockTemplateId = QStringLiteral("company");
    project.titleBlockValues = QJsonObject { { QStringLiteral("title"), QStringLiteral("Bracket") } };
    project.activeCoordinateSystemId = QStringLiteral("cs-assembly");
    ReassociationResult result;
    reassociateAnnotations(project, StepSourceIdentity { {}, kOldDigest.toUpper() }, model, result);
    EXPECT_EQ(result.titleBlockTemplateId, project.titleBlockTemplateId);
    EXPECT_EQ(result.titleBlockValues, project.titleBlockValues);
    EXPECT_EQ(result.activeCoordinateSystemId, project.activeCoordinateSystemId);
    EXPECT_EQ(result.exactCount, 4);
    EXPECT_EQ(result.recoveredCount, 0);
    EXPECT_EQ(result.danglingCount, 0);
    ASSERT_EQ(result.dimensions.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(result.dimensions[i].state, DimensionState::Valid);
        EXPECT_EQ(result.dimensions[i].references[0].id, project.dimensions[i].references[0].id);
        EXPECT_FALSE(result.dimensions[i].references[0].shape.IsNull());
    }
    EXPECT_NEAR(result.dimensions[0].modelValue, 100.0, 1e-9);
    EXPECT_EQ(result.surfaceRoughness[0].state, DimensionState::Valid);
}

// A value the saved geometry does not measure (a hand-edited 1e308 for the
// 10 mm hole) gives way to the measured one on the file it was saved with,
// and the user is told both. (On the same model written out again the
// record is kept as saved and dangling, as every value that would change on
// a changed file is, and told as such.)
TEST(Reassociation, AValueTheSavedGeometryDoesNotMeasureIsToldAndMeasuredAgain)
{
    const ModelIndex model = modelOf(blockWithHoles(25.0));
    ProjectData project = projectOn(model, 25.0);
    project.dimensions[1].modelValue = 1e308;
    ReassociationResult result;
    reassociateAnnotations(project, StepSourceIdentity { {}, kOldDigest }, model, result);
    ASSERT_EQ(result.dimensions.size(), 3u);
    EXPECT_EQ(result.danglingCount, 0);
    EXPECT_EQ(result.dimensions[1].state, DimensionState::Valid);
    EXPECT_NEAR(result.dimensions[1].modelValue, 10.0, 1e-9);
    EXPECT_EQ(result.notes,
        QStringList { "Dimension 2 (diameter 0f8fad5b-d9cb-469f-a165-70867728950e) was saved with the value 1e+308 "
                      "but measures 10 on its geometry; 10 is used" });

    reassociateAnnotations(project, StepSourceIdentity { {}, kNewDigest }, model, result);
    EXPECT_EQ(result.danglingCount, 1);
    EXPECT_EQ(result.dimensions[1].modelValue, 1e308);
    ASSERT_EQ(result.notes.size(), 1);
    EXPECT_TRUE(result.notes[0].contains(QStringLiteral("would measure 10 instead of the saved 1e+308")))
        << result.notes[0].toStdString();
}

// On the same geometry a reference keeps the point it was saved with, also
// off the vertex or edge it names (a position taken beside a corner, a
// hole's centre on its rim circle): from the same file, and from the same
// model written out again, which changes the file's digest but no id.
TEST(Reassociation, SavedPointsStayWhereTheyWereOnTheSameGeometry)
{
    const ModelIndex model = modelOf(blockWithHoles(25.0));
    const PartIndex& part = model.parts.front();
    int corner = 0;
    for (const VertexRecord& vertex : part.vertices)
        if (vertex.point.Distance(gp_Pnt(0, 0, 0)) < 1e-9)
            corner = vertex.index;
    // The through hole's top circle: centre (25, 30, 20), radius 5.
    const int circle = findCircle(part, 5.0, 20.0);
    ASSERT_TRUE(corner && circle);
    GeometryReference atCorner = stored(model, scopedSubShapeId(part, QLatin1Char('V'), corner), ReferenceKind::Vertex);
    atCorner.point = gp_Pnt(0, 10, 0);
    atCorner.hasPoint = true;
    GeometryReference atCentre = stored(model, scopedSubShapeId(part, QLatin1Char('E'), circle), ReferenceKind::Edge);
    atCentre.point = gp_Pnt(25, 30, 20);
    atCentre.hasPoint = true;
    ProjectData project;
    project.sourceSha256 = kOldDigest;
    // From (0, 10, 0) to (25, 30, 20).
    project.dimensions.push_back(dimension(DimensionKind::PointDistance, { atCorner, atCentre }, std::sqrt(1425.0)));

    for (const QString& digest : { kOldDigest, kNewDigest }) {
        SCOPED_TRACE(digest.left(1).toStdString());
        ReassociationResult result;
        reassociateAnnotations(project, StepSourceIdentity { {}, digest }, model, result);
        ASSERT_EQ(result.dimensions.size(), 1u);
        EXPECT_EQ(result.danglingCount, 0);
        EXPECT_TRUE(result.notes.isEmpty()) << result.notes.join('\n').toStdString();
        const DimensionRecord& record = result.dimensions[0];
        EXPECT_EQ(record.state, DimensionState::Valid);
        EXPECT_EQ(record.modelValue, std::sqrt(1425.0));
        ASSERT_EQ(record.references.size(), 2u);
        EXPECT_EQ(record.references[0].id, atCorner.id);
        EXPECT_EQ(record.references[1].id, atCentre.id);
        EXPECT_LT(record.references[0].point.Distance(gp_Pnt(0, 10, 0)), 1e-12);
        EXPECT_LT(record.references[1].point.Distance(gp_Pnt(25, 30, 20)), 1e-12);
    }
}

// On a changed model a saved point moves with what it was taken on: a
// hole's centre stays the centre of the moved hole, a point on the rim goes
// onto the rim, a point beside a corner keeps its offset. (Projecting the
// centre onto the circle put hole positions off by the radius.)
TEST(Reassociation, SavedPointsMoveWithWhatTheyWereTakenOn)
{
    const ModelIndex before = modelOf(blockWithHoles(25.0));
    // 2 micrometres along X: within what the signature search accepts.
    const ModelIndex after = modelOf(blockWithHoles(25.002));
    const PartIndex& part = before.parts.front();
    const QString circle = scopedSubShapeId(part, QLatin1Char('E'), findCircle(part, 5.0, 20.0));
    const QString movedCircle
        = scopedSubShapeId(after.parts.front(), QLatin1Char('E'), findCircle(after.parts.front(), 5.0, 20.0));
    struct Case {
        const char* name;
        gp_Pnt saved;
        gp_Pnt expected;
    };
    const Case cases[] = {
        { "centre", gp_Pnt(25, 30, 20), gp_Pnt(25.002, 30, 20) },
        { "on the rim", gp_Pnt(30, 30, 20), gp_Pnt(30.002, 30, 20) },
        { "beside the circle", gp_Pnt(25, 40, 20), gp_Pnt(25.002, 40, 20) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeometryReference reference = stored(before, circle, ReferenceKind::Edge);
        reference.point = c.saved;
        reference.hasPoint = true;
        bool moved = false;
        ASSERT_TRUE(reassociateReference(reference, false, after, moved, true));
        EXPECT_TRUE(moved);
        EXPECT_EQ(reference.id, movedCircle);
        EXPECT_LT(reference.point.Distance(c.expected), 1e-9)
            << reference.point.X() << " " << reference.point.Y() << " " << reference.point.Z();
    }

    // A straight edge moved by 0.2 micrometres along X: the block's top edge
    // from (0, 0, 5) to (0, 10, 5) moves to x = 0.0002, and a point taken
    // beside it moves along.
    const ModelIndex bar = modelOf(BRepPrimAPI_MakeBox(10.0, 10.0, 5.0).Shape());
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(0.0002, 0, 0));
    const ModelIndex shifted = modelOf(BRepPrimAPI_MakeBox(10.0, 10.0, 5.0).Shape().Moved(TopLoc_Location(shift)));
    QString edge;
    for (const EdgeRecord& record : bar.parts.front().edges) {
        if (record.curveKind == CurveKind::Line && record.firstPoint.X() == 0.0 && record.lastPoint.X() == 0.0
            && record.firstPoint.Z() == 5.0 && record.lastPoint.Z() == 5.0)
            edge = scopedSubShapeId(bar.parts.front(), QLatin1Char('E'), record.index);
    }
    ASSERT_FALSE(edge.isEmpty());
    GeometryReference beside = stored(bar, edge, ReferenceKind::Edge);
    beside.point = gp_Pnt(-1, 5, 5);
    beside.hasPoint = true;
    bool moved = false;
    ASSERT_TRUE(reassociateReference(beside, false, shifted, moved, true));
    EXPECT_LT(beside.point.Distance(gp_Pnt(-0.9998, 5, 5)), 1e-9) << beside.point.X();
}

// A dimension whose value would change on re-attachment is not passed off
// as recovered: it comes back as it was saved, dangling, and a note gives
// both values and the geometry it was found on, for the user to judge.
TEST(Reassociation, AValueThatWouldChangeIsKeptAsSavedAndTold)
{
    const ModelIndex before = modelOf(blockWithHoles(25.0));
    const ModelIndex after = modelOf(blockWithHoles(25.002));
    const PartIndex& part = before.parts.front();
    int corner = 0;
    for (const VertexRecord& vertex : part.vertices)
        if (vertex.point.Distance(gp_Pnt(0, 0, 20)) < 1e-9)
            corner = vertex.index;
    ASSERT_NE(corner, 0);
    // The hole's position along X from the left face, as hole dimensioning
    // makes it: from a point beside a corner to the hole's centre.
    GeometryReference datum = stored(before, scopedSubShapeId(part, QLatin1Char('V'), corner), ReferenceKind::Vertex);
    datum.point = gp_Pnt(0, 30, 20);
    datum.hasPoint = true;
    GeometryReference hole
        = stored(before, scopedSubShapeId(part, QLatin1Char('E'), findCircle(part, 5.0, 20.0)), ReferenceKind::Edge);
    hole.point = gp_Pnt(25, 30, 20);
    hole.hasPoint = true;
    DimensionRecord position = dimension(DimensionKind::PointDistance, { datum, hole }, 25.0);
    position.distanceAxis = DistanceAxis::X;
    ProjectData project;
    project.sourceSha256 = kOldDigest;
    project.dimensions.push_back(position);
    // The blind hole did not move: its diameter is recovered as it was.
    project.dimensions.push_back(dimension(DimensionKind::Diameter,
        { stored(before, scopedSubShapeId(part, QLatin1Char('E'), findCircle(part, 4.0, 20.0)), ReferenceKind::Edge) },
        8.0));

    ReassociationResult result;
    reassociateAnnotations(project, StepSourceIdentity { {}, kNewDigest }, after, result);
    EXPECT_EQ(result.exactCount, 0);
    EXPECT_EQ(result.recoveredCount, 1);
    EXPECT_EQ(result.danglingCount, 1);
    ASSERT_EQ(result.dimensions.size(), 2u);
    const DimensionRecord& kept = result.dimensions[0];
    EXPECT_EQ(kept.state, DimensionState::Dangling);
    EXPECT_EQ(kept.modelValue, 25.0);
    for (std::size_t i = 0; i < 2; ++i) {
        const GeometryReference& reference = kept.references[i];
        EXPECT_FALSE(reference.resolved);
        EXPECT_EQ(reference.id, position.references[i].id);
        EXPECT_EQ(reference.signature, position.references[i].signature);
        EXPECT_EQ(reference.point.Distance(position.references[i].point), 0.0);
    }
    EXPECT_EQ(result.dimensions[1].state, DimensionState::Valid);
    EXPECT_NEAR(result.dimensions[1].modelValue, 8.0, 1e-12);

    const PartIndex& moved = after.parts.front();
    int movedCorner = 0;
    for (const VertexRecord& vertex : moved.vertices)
        if (vertex.point.Distance(gp_Pnt(0, 0, 20)) < 1e-9)
            movedCorner = vertex.index;
    ASSERT_EQ(result.notes.size(), 1);
    EXPECT_EQ(result.notes[0],
        QStringLiteral("Dimension 1 (point_distance 0f8fad5b-d9cb-469f-a165-70867728950e) would measure 25.002 "
                       "instead of the saved 25 on the geometry found for it (%1, %2); it is kept as saved and "
                       "dangling until it is re-attached or deleted")
            .arg(scopedSubShapeId(moved, QLatin1Char('V'), movedCorner),
                scopedSubShapeId(moved, QLatin1Char('E'), findCircle(moved, 5.0, 20.0))));
}

// Real exporters split a hole's circles into two arcs with the same centre,
// radius and length, which the score cannot tell apart. When the ids name
// other geometry (the part renumbered, renamed in the id), the arc that is
// the stored one to its end points is still found.
TEST(Reassociation, TheTwoArcsOfASplitCircleAreToldApartByTheirEnds)
{
    ShapeUpgrade_ShapeDivideClosed divide(blockWithHoles(25.0));
    divide.SetNbSplitPoints(1);
    ASSERT_TRUE(divide.Perform());
    const TopoDS_Shape split = divide.Result();
    const ModelIndex before = modelOf(split);
    const ModelIndex after = modelOf(split, QStringLiteral("Q"));
    const PartIndex& part = before.parts.front();
    int arcs = 0;
    for (const EdgeRecord& edge : part.edges) {
        if (!edge.isCircle || std::abs(edge.circleRadius - 5.0) > 1e-9)
            continue;
        ++arcs;
        const QString id = scopedSubShapeId(part, QLatin1Char('E'), edge.index);
        GeometryReference reference = stored(before, id, ReferenceKind::Edge);
        // A point on the far side of the circle, off this arc.
        reference.point = edge.circleCenter.Translated(gp_Vec(edge.circleCenter, edge.firstPoint).Reversed());
        reference.hasPoint = true;
        const gp_Pnt saved = reference.point;
        bool moved = false;
        ASSERT_TRUE(reassociateReference(reference, false, after, moved, true)) << id.toStdString();
        EXPECT_EQ(reference.id, QStringLiteral("Q/E%1").arg(edge.index));
        EXPECT_EQ(reference.point.Distance(saved), 0.0);
    }
    EXPECT_EQ(arcs, 4); // two circles of the through hole, each in two arcs
}

// The through hole moved 2 mm: the faces it does not touch are found by
// signature with new ids, the hole's edge and the top face (whose centroid
// moved) are left dangling rather than bound to other geometry.
TEST(Reassociation, HoleMovedTwoMillimetres)
{
    const ModelIndex before = modelOf(blockWithHoles(25.0));
    const ModelIndex after = modelOf(blockWithHoles(27.0));
    const ProjectData project = projectOn(before, 25.0);
    ReassociationResult result;
    reassociateAnnotations(project, StepSourceIdentity { {}, kNewDigest }, after, result);
    EXPECT_EQ(result.exactCount, 0);
    EXPECT_EQ(result.recoveredCount, 2);
    EXPECT_EQ(result.danglingCount, 2);

    const DimensionRecord& faces = result.dimensions[0];
    EXPECT_EQ(faces.state, DimensionState::Valid);
    EXPECT_NEAR(faces.modelValue, 100.0, 1e-9);
    for (const GeometryReference& reference : faces.references) {
        SubShapeRef ref;
        QString error;
        ASSERT_TRUE(resolveSubShapeRef(after, reference.id, ref, error));
        const double x = after.parts[0].faces[static_cast<std::size_t>(ref.index - 1)].centroid().X();
        EXPECT_TRUE(std::abs(x) < 1e-9 || std::abs(x - 100.0) < 1e-9) << reference.id.toStdString();
    }

    const DimensionRecord& moved = result.dimensions[1];
    EXPECT_EQ(moved.state, DimensionState::Dangling);
    EXPECT_FALSE(moved.references[0].resolved);
    EXPECT_EQ(moved.references[0].id, project.dimensions[1].references[0].id);
    EXPECT_EQ(moved.references[0].signature, project.dimensions[1].references[0].signature);

    const DimensionRecord& blind = result.dimensions[2];
    EXPECT_EQ(blind.state, DimensionState::Valid);
    EXPECT_NEAR(blind.modelValue, 8.0, 1e-9);
    EXPECT_EQ(result.surfaceRoughness[0].state, DimensionState::Dangling);
    EXPECT_FALSE(result.surfaceRoughness[0].faceReference.resolved);
}

// The same part built another way numbers its faces, edges and vertices
// differently; every sub-shape is found again as the same geometry.
TEST(Reassociation, RenumberedTopologyFindsTheSameGeometry)
{
    const ModelIndex before = modelOf(BRepPrimAPI_MakeBox(100.0, 60.0, 20.0).Shape());
    const ModelIndex after = modelOf(test::makeExtrudedPolygon(
        { gp_Pnt(100, 60, 0), gp_Pnt(0, 60, 0), gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0) }, gp_Vec(0, 0, 20)));
    const PartIndex& a = before.parts[0];
    ASSERT_EQ(a.faces.size(), after.parts[0].faces.size());

    int renumbered = 0;
    for (const auto& [letter, kind, count] : { std::tuple { QLatin1Char('F'), ReferenceKind::Face, a.faces.size() },
             std::tuple { QLatin1Char('E'), ReferenceKind::Edge, a.edges.size() },
             std::tuple { QLatin1Char('V'), ReferenceKind::Vertex, a.vertices.size() } }) {
        for (std::size_t n = 1; n <= count; ++n) {
            GeometryReference reference = stored(before, scopedSubShapeId(a, letter, static_cast<int>(n)), kind);
            GeometryReference copy = reference;
            bool moved = false;
            ASSERT_TRUE(reassociateReference(copy, false, after, moved, true)) << reference.id.toStdString();
            EXPECT_TRUE(moved);
            // The geometry named now is the geometry named before.
            EXPECT_LT(signatureDistance(reference.signature, geometrySignature(after, copy.id)), 1e-6)
                << reference.id.toStdString() << " -> " << copy.id.toStdString();
            if (copy.id != reference.id)
                ++renumbered;
        }
    }
    EXPECT_GT(renumbered, 0); // the fixture does renumber
}

TEST(Reassociation, AcceptanceLimitAndMargin)
{
    // Vertices of a long bar: a stored vertex signature placed so that the
    // candidates score exactly as the rule needs.
    const ModelIndex model = modelOf(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1.0, 1.0, 1.0).Shape());
    // Without bounds the tolerance is 1e-5: a point 3.99e-5 from a corner
    // scores 3.99; the next corner is 1 away.
    const auto vertexAt = [](double x) {
        GeometryReference reference;
        reference.id = QStringLiteral("gone");
        reference.type = ReferenceKind::Vertex;
        reference.signature = QJsonObject { { QStringLiteral("kind"), QStringLiteral("vertex") },
            { QStringLiteral("partName"), QStringLiteral("Block") },
            { QStringLiteral("point"), QJsonArray { x, 0.0, 0.0 } } };
        return reference;
    };
    struct Case {
        double x;
        bool ok;
    };
    for (const Case c : { Case { 3.99e-5, true }, Case { 4.2e-5, false }, Case { 0.5, false } }) {
        GeometryReference reference = vertexAt(c.x);
        bool moved = false;
        EXPECT_EQ(reassociateReference(reference, false, model, moved, true), c.ok) << c.x;
        EXPECT_EQ(reference.resolved, c.ok) << c.x;
        EXPECT_EQ(moved, c.ok) << c.x;
    }

    // Two parts holding the same cube at the same place: equal best scores,
    // margin 0, dangling.
    ModelIndex twins = model;
    twins.addPart(QStringLiteral("Q"), QStringLiteral("Block"), model.parts[0].shape);
    GeometryReference twin = vertexAt(0.0);
    bool moved = false;
    EXPECT_FALSE(reassociateReference(twin, false, twins, moved, true));

    // A coordinate-system reference with a point is kept in either mode and
    // does not count as moved.
    GeometryReference frame;
    frame.id = QStringLiteral("cs-part-P");
    frame.hasPoint = true;
    frame.point = gp_Pnt(1, 2, 3);
    frame.resolved = false;
    EXPECT_TRUE(reassociateReference(frame, false, model, moved, true));
    EXPECT_TRUE(frame.resolved);
    EXPECT_FALSE(moved);
}

TEST(Reassociation, UnresolvedReferencesAreNotTrustedById)
{
    const ModelIndex model = modelOf(blockWithHoles(25.0));
    // The id still names a face of the model, but the reference was saved
    // unresolved with the signature of a face that no longer exists.
    GeometryReference reference = stored(model, QStringLiteral("P/F1"), ReferenceKind::Face);
    reference.signature.insert(QStringLiteral("area"), 12345.0);
    reference.resolved = false;
    bool moved = false;
    EXPECT_FALSE(reassociateReference(reference, true, model, moved, true));
    EXPECT_FALSE(reference.resolved);
    EXPECT_TRUE(reference.shape.IsNull());
}

TEST(Reassociation, PartReferencesAndDanglingSiblings)
{
    const ModelIndex model = modelOf(blockWithHoles(25.0));
    ProjectData project;
    project.sourceSha256 = kOldDigest;
    // Part level: a volume in exact mode is re-attached by part id.
    project.dimensions.push_back(
        dimension(DimensionKind::PartVolume, { stored(model, QStringLiteral("P"), ReferenceKind::Part) }, 0.0));
    // Three references of which the second names nothing: the record is
    // dangling, the first and third still re-attach.
    GeometryReference missing;
    missing.id = QStringLiteral("P/V999");
    missing.type = ReferenceKind::Vertex;
    missing.hasPoint = true;
    project.dimensions.push_back(dimension(DimensionKind::ThreePointAngle,
        { stored(model, QStringLiteral("P/V1"), ReferenceKind::Vertex), missing,
            stored(model, QStringLiteral("P/V2"), ReferenceKind::Vertex) },
        90.0));
    // A roughness record on a part goes through the signature search and is
    // dangling when it lands on a part.
    SurfaceRoughnessRecord onPart(stored(model, QStringLiteral("P"), ReferenceKind::Part), gp_Pnt());
    project.surfaceRoughness.push_back(onPart);

    ReassociationResult result;
    reassociateAnnotations(project, StepSourceIdentity { {}, kOldDigest }, model, result);
    EXPECT_EQ(result.dimensions[0].state, DimensionState::Valid);
    const double volume = 100.0 * 60.0 * 20.0 - kPi * 25.0 * 20.0 - kPi * 16.0 * 10.0;
    EXPECT_NEAR(result.dimensions[0].modelValue, volume, 1e-6);
    const DimensionRecord& angle = result.dimensions[1];
    EXPECT_EQ(angle.state, DimensionState::Dangling);
    EXPECT_TRUE(angle.references[0].resolved);
    EXPECT_FALSE(angle.references[1].resolved);
    EXPECT_TRUE(angle.references[2].resolved);
    EXPECT_FALSE(angle.references[2].shape.IsNull());
    EXPECT_EQ(result.surfaceRoughness[0].state, DimensionState::Dangling);
    EXPECT_EQ(result.exactCount, 1);
    EXPECT_EQ(result.recoveredCount, 0);
    EXPECT_EQ(result.danglingCount, 2);
}

TEST(Reassociation, UnreadableStepFileLeavesTheResultUntouched)
{
    ReassociationResult result;
    result.exactCount = 7;
    QString error;
    EXPECT_FALSE(
        reassociateAnnotations(ProjectData {}, QStringLiteral("/nonexistent/x.step"), ModelIndex {}, result, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(result.exactCount, 7);
}

// A reference left dangling is saved unresolved with its last good
// signature. Reopened on the same file (exact mode), its old id may name some
// other edge of the new model: it must stay dangling, not be bound to that.
TEST(Reassociation, DanglingReferenceStaysDanglingAfterSaveAndReopen)
{
    const ModelIndex before = modelOf(blockWithHoles(25.0));
    const ModelIndex after = modelOf(blockWithHoles(27.0));
    const ProjectData project = projectOn(before, 25.0);
    ReassociationResult first;
    reassociateAnnotations(project, StepSourceIdentity { {}, kNewDigest }, after, first);
    ASSERT_EQ(first.dimensions[1].state, DimensionState::Dangling);
    const GeometryReference lost = project.dimensions[1].references[0];
    SubShapeRef ignored;
    QString error;
    ASSERT_TRUE(resolveSubShapeRef(after, lost.id, ignored, error)) << "the old id names an edge of the new model";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("block.vlt"));
    ProjectData content;
    content.dimensions = first.dimensions;
    content.surfaceRoughness = first.surfaceRoughness;
    const StepSourceIdentity source { dir.filePath(QStringLiteral("block.step")), kNewDigest };
    ASSERT_TRUE(writeProjectFile(path, source, content, after, error)) << error.toStdString();
    ProjectData reopened;
    ASSERT_TRUE(readProjectFile(path, reopened, error)) << error.toStdString();

    ReassociationResult second;
    reassociateAnnotations(reopened, source, after, second);
    EXPECT_EQ(second.exactCount, 2);
    EXPECT_EQ(second.recoveredCount, 0);
    EXPECT_EQ(second.danglingCount, 2);
    const GeometryReference& kept = second.dimensions[1].references[0];
    EXPECT_EQ(second.dimensions[1].state, DimensionState::Dangling);
    EXPECT_FALSE(kept.resolved);
    EXPECT_TRUE(kept.shape.IsNull());
    EXPECT_EQ(kept.id, lost.id);
    EXPECT_EQ(kept.signature, lost.signature);
}

// A label on a dimension's line is told when the project holds no dimension
// of that id; one on a dimension it holds, and one on its face, are not.
TEST(Reassociation, ALabelOnADimensionTheProjectDoesNotHoldIsTold)
{
    const ModelIndex model = modelOf(blockWithHoles(25.0));
    ProjectData project = projectOn(model, 25.0);
    project.dimensions[0].id = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    SurfaceRoughnessRecord onHeld = project.surfaceRoughness[0];
    onHeld.id = QStringLiteral("1c9e6679-7425-40de-944b-e07fc1f90ae7");
    onHeld.attachment.type = SurfaceRoughnessAttachmentType::LeaderLine;
    onHeld.attachment.dimensionId = project.dimensions[0].id;
    SurfaceRoughnessRecord onGone = onHeld;
    onGone.id = QStringLiteral("2c9e6679-7425-40de-944b-e07fc1f90ae7");
    onGone.attachment.dimensionId = QStringLiteral("9f8fad5b-d9cb-469f-a165-70867728950e");
    project.surfaceRoughness.push_back(onHeld);
    project.surfaceRoughness.push_back(onGone);
    ReassociationResult result;
    reassociateAnnotations(project, StepSourceIdentity { {}, kOldDigest }, model, result);
    EXPECT_EQ(result.notes,
        QStringList { "Surface roughness 3 (2c9e6679-7425-40de-944b-e07fc1f90ae7) is attached to the dimension "
                      "\"9f8fad5b-d9cb-469f-a165-70867728950e\", which the project does not hold; it is kept as "
                      "saved" });
    EXPECT_EQ(result.surfaceRoughness.size(), 3u);
}

// A design change lengthens the plate from 100 to 120 mm and renumbers the
// parts: a frame owned by the plate is found by no part's box, and follows
// the part of the plate's name only when one part alone has it. In an
// assembly that uses the plate twice the name names two parts: the frame
// dangles, where it was, rather than moving onto either.
TEST(Reassociation, AFrameOnAPartUsedTwiceIsNotGuessedByItsName)
{
    const auto plate = [](double length, double z) {
        TopoDS_Shape shape = BRepPrimAPI_MakeBox(length, 60.0, 8.0).Shape();
        gp_Trsf up;
        up.SetTranslation(gp_Vec(0.0, 0.0, z));
        return shape.Moved(TopLoc_Location(up));
    };
    const TopoDS_Shape bracket = BRepPrimAPI_MakeBox(gp_Pnt(200.0, 0.0, 0.0), 40.0, 40.0, 40.0).Shape();
    const struct {
        const char* name;
        bool twice;
        const char* owner; // empty: dangling
    } rows[] = {
        { "one plate", false, "P2" },
        { "the plate used twice", true, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ModelIndex before;
        before.addPart(QStringLiteral("P1"), QStringLiteral("Plate"), plate(100.0, 0.0));
        before.addPart(QStringLiteral("P2"), QStringLiteral("Bracket"), bracket);
        ModelIndex after;
        after.addPart(QStringLiteral("P1"), QStringLiteral("Bracket"), bracket);
        after.addPart(QStringLiteral("P2"), QStringLiteral("Plate"), plate(120.0, 0.0));
        if (row.twice) {
            before.addPart(QStringLiteral("P3"), QStringLiteral("Plate"), plate(100.0, 50.0));
            after.addPart(QStringLiteral("P3"), QStringLiteral("Plate"), plate(120.0, 50.0));
        }

        CoordinateSystemRecord frame;
        frame.id = QStringLiteral("plate-frame");
        frame.ownerId = QStringLiteral("P1");
        frame.origin = gp_Pnt(100.0, 0.0, 8.0);
        frame.signatures.insert(QStringLiteral("owner"), partSignature(before.parts.front()));
        ProjectData project;
        project.sourceSha256 = kOldDigest;
        project.coordinateSystems.push_back(frame);

        ReassociationResult result;
        reassociateAnnotations(project, StepSourceIdentity { {}, kNewDigest }, after, result);
        ASSERT_EQ(result.coordinateSystems.size(), 1u);
        const CoordinateSystemRecord& found = result.coordinateSystems.front();
        EXPECT_EQ(found.origin.Distance(frame.origin), 0.0);
        if (*row.owner) {
            EXPECT_FALSE(found.dangling);
            EXPECT_EQ(found.ownerId.toStdString(), row.owner);
            EXPECT_EQ(result.notes.join('\n').toStdString(), "");
        } else {
            EXPECT_TRUE(found.dangling);
            EXPECT_EQ(found.ownerId.toStdString(), "P1");
            // P1 is in the model, as the bracket: the note names the part
            // the frame was made on, not the id.
            EXPECT_EQ(result.notes.join('\n').toStdString(),
                "Coordinate system 1 (\"plate-frame\"): the part it was made on is not in the model; it keeps its "
                "saved origin and axes and is dangling");
        }
    }
}

// Whether the model is the one the project was made on, by what of the
// user's is found in it. Made on the block: the two holes' diameters, and an
// automatic datum on its face x = 0, which the automatic pass makes on any
// model. A plain block of the same name has that face but neither hole: nothing of the user's is found, and it is
// another model whatever its name. The block with its through hole moved keeps the blind hole: the same model, changed.
// A part of another name and size is another model by that.
TEST(Reassociation, AModelOnWhichNothingOfTheUsersIsFoundIsAnotherOneWhateverItsName)
{
    const ModelIndex before = modelOf(blockWithHoles(25.0));
    const PartIndex& part = before.parts.front();
    const int throughTop = findCircle(part, 5.0, 20.0);
    const int blindTop = findCircle(part, 4.0, 20.0);
    const int left = findFace(part,
        [](const FaceRecord& f) { return f.surfaceKind == SurfaceKind::Plane && std::abs(f.centroid().X()) < 1e-9; });
    ASSERT_TRUE(throughTop && blindTop && left);
    ProjectData project;
    project.sourceSha256 = kOldDigest;
    project.dimensions.push_back(dimension(DimensionKind::Diameter,
        { stored(before, scopedSubShapeId(part, QLatin1Char('E'), throughTop), ReferenceKind::Edge) }, 10.0));
    project.dimensions.push_back(dimension(DimensionKind::Diameter,
        { stored(before, scopedSubShapeId(part, QLatin1Char('E'), blindTop), ReferenceKind::Edge) }, 8.0));
    DatumRecord automatic;
    automatic.id = QStringLiteral("datum-assembly-x");
    automatic.type = DatumReferenceType::Face;
    automatic.referenceId = scopedSubShapeId(part, QLatin1Char('F'), left);
    automatic.referenceSignature = geometrySignature(before, automatic.referenceId);
    automatic.source = QStringLiteral("auto");
    project.datums.push_back(automatic);

    const struct {
        const char* name;
        ModelIndex model;
        bool otherModel;
        const char* note; // the first note's start; empty: none of this kind
    } rows[] = {
        { "a plain block of the same name", modelOf(BRepPrimAPI_MakeBox(100.0, 60.0, 20.0).Shape()), true,
            "The model is not the one the project was made on: none of the geometry the project's annotations were "
            "made on is in it, though a part of it has the name or the size of one they were made on (\"Block\")" },
        { "the block with its through hole moved", modelOf(blockWithHoles(27.0)), false, "" },
        // From the block's origin: only its far corner tells its box apart.
        { "a plate", modelOf(BRepPrimAPI_MakeBox(200.0, 150.0, 8.0).Shape(), QStringLiteral("P"), "Plate"), true,
            "The model is not the one the project was made on: none of its parts has the name or the size of a part "
            "the project's annotations were made on (\"Block\")" },
        // To the block's far corner: only its near corner tells it apart.
        { "a strip",
            modelOf(BRepPrimAPI_MakeBox(gp_Pnt(50.0, 0.0, 0.0), gp_Pnt(100.0, 60.0, 20.0)).Shape(), QStringLiteral("S"),
                "Strip"),
            true,
            "The model is not the one the project was made on: none of its parts has the name or the size of a part "
            "the project's annotations were made on (\"Block\")" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ReassociationResult result;
        reassociateAnnotations(project, StepSourceIdentity { {}, kNewDigest }, row.model, result);
        EXPECT_EQ(result.otherModel, row.otherModel);
        const QString notes = result.notes.join('\n');
        if (*row.note)
            EXPECT_TRUE(notes.startsWith(QLatin1String(row.note))) << notes.toStdString();
        else
            EXPECT_EQ(notes.indexOf("not the one the project was made on"), -1) << notes.toStdString();
    }
    // The face x = 0 is found on the plain block: only the user's work tells
    // the model.
    ReassociationResult plain;
    reassociateAnnotations(project, StepSourceIdentity { {}, kNewDigest }, rows[0].model, plain);
    ASSERT_EQ(plain.datums.size(), 1u);
    EXPECT_FALSE(plain.datums.front().dangling);
    EXPECT_EQ(plain.danglingCount, 2);
}
