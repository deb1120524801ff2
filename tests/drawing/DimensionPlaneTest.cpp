/*
 * Checks how a dimension record gets the plane it is drawn in and then the drawing view that faces
 * that plane. The helpers build a model from a simple solid, pick edges and faces by geometry, and
 * wrap their numbers as text ids in a record. resolveDimensionPlane turns such a record into a
 * coordinate system or refuses it, while assignDimensionView writes a view id and a plane into the
 * record's placement when a view of the set fits. Tests for point-based dimensions use an empty
 * model, because the points travel in the record itself. Refusals are tested beside successes,
 * since a record that finds no view must keep its view id empty and can be tried again later.
 */
#include "drawing/DimensionPlane.h"

#include "core/DimensionRecord.h"
#include "core/PartIndex.h"
#include "drawing/DrawingViewSet.h"

#include "tests/support/ShapeFixtures.h"

#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace velto {
namespace {

// Tolerance for values that should come out practically exact; matching of hole circles and
// cylinder axes uses the looser 1e-6 instead.
constexpr double kEps = 1e-9;

// True for opposite directions as well, because gp_Dir::IsParallel accepts an angle near 0 or near
// 180 degrees. Use it where the sign of a normal does not matter, and expectDir where it does.
bool sameLine(const gp_Dir& a, const gp_Dir& b)
{
    return a.IsParallel(b, 1e-9);
}

// Compares component by component, so a flipped direction fails: (0, 0, 1) against (0, 0, -1)
// differs by 2 in Z. The checks are non-fatal, and the label tells which direction was wrong.
void expectDir(const gp_Dir& actual, const gp_Dir& expected, const char* what)
{
    EXPECT_NEAR(actual.X(), expected.X(), kEps) << what;
    EXPECT_NEAR(actual.Y(), expected.Y(), kEps) << what;
    EXPECT_NEAR(actual.Z(), expected.Z(), kEps) << what;
}

// Sets the id alone, so the geometry has to be looked up in the model through that id.
GeometryReference ref(const QString& id)
{
    GeometryReference reference;
    reference.id = id;
    return reference;
}

// Carries the point inside the reference, which lets point distances be resolved against a model
// without parts.
GeometryReference pointRef(const QString& id, const gp_Pnt& point)
{
    return GeometryReference::fromPoint(point, id);
}

// Leaves axis, measurement points and placement at their defaults. Tests that expect a view to be
// assigned rely on the view id starting out empty, since a record that already has one is left
// alone.
DimensionRecord makeRecord(DimensionKind kind, std::vector<GeometryReference> references = {})
{
    DimensionRecord record;
    record.type = kind;
    record.references = std::move(references);
    return record;
}

// Returns the number of the first edge that matches, in the order of the part's list. Numbers
// start at 1, so 0 stands for no edge; the failure is recorded without ending the test.
int findEdge(const PartIndex& part, const std::function<bool(const EdgeRecord&)>& match)
{
    for (const EdgeRecord& edge : part.edges) {
        if (match(edge))
            return edge.index;
    }
    ADD_FAILURE() << "fixture edge not found";
    return 0;
}

// The counterpart of findEdge for faces, with the same 1-based numbers and the same 0 when nothing
// matches.
int findFace(const PartIndex& part, const std::function<bool(const FaceRecord&)>& match)
{
    for (const FaceRecord& face : part.faces) {
        if (match(face))
            return face.index;
    }
    ADD_FAILURE() << "fixture face not found";
    return 0;
}

// Edge ids are the letter E and the 1-based number, for example E3. This short form is enough only
// while the model holds a single part; with several, the part id has to come first, as in a/E3.
QString edgeId(int number)
{
    return QStringLiteral("E%1").arg(number);
}

QString faceId(int number)
{
    return QStringLiteral("F%1").arg(number);
}

// With just one part in the model, ids such as E3 or F1 need no part prefix.
ModelIndex singlePart(const TopoDS_Shape& shape)
{
    ModelIndex model;
    model.addPart("p", "part", shape);
    return model;
}

// A straight box edge parallel to the axis with the two other coordinates at 0.
bool boxEdgeAlong(const EdgeRecord& edge, int axis)
{
    if (edge.curveKind != CurveKind::Line)
        return false;
    // Coord counts from 1, so axis 1 is X, 2 is Y and 3 is Z. Checking the start point as well as
    // the direction singles out one of the four parallel box edges: for axis 1 the edge from the
    // origin to (10, 0, 0) passes, while the one at y = 20 has the right direction but the wrong
    // start.
    const gp_Vec along(edge.firstPoint, edge.lastPoint);
    for (int i = 1; i <= 3; ++i) {
        if (i == axis)
            continue;
        if (std::abs(along.Coord(i)) > 1e-9 || std::abs(edge.firstPoint.Coord(i)) > 1e-9)
            return false;
    }
    return true;
}

// Circle at height z about (x, y).
std::function<bool(const EdgeRecord&)> circleAt(double x, double y, double z)
{
    // The coordinates are captured by value because the returned function outlives this call. The
    // centre is compared only for circles, so other edges are turned away first.
    return [=](const EdgeRecord& edge) { return edge.isCircle && edge.circleCenter.Distance(gp_Pnt(x, y, z)) < 1e-6; };
}

// Pins the fallback for numbers outside 1 to 3: 4 and -1 give X rather than an error, so code that
// must reject a bad axis has to check the number itself.
TEST(AxisDirection, NumbersTwoAndThreeAreYAndZEverythingElseX)
{
    const std::pair<int, gp_Dir> cases[] = {
        // 0 is aligned, no axis: drawing and grouping read it as X, where
        // re-measuring reads it as Z.
        { 0, gp_Dir(1, 0, 0) },
        { 1, gp_Dir(1, 0, 0) },
        { 2, gp_Dir(0, 1, 0) },
        { 3, gp_Dir(0, 0, 1) },
        { 4, gp_Dir(1, 0, 0) },
        { -1, gp_Dir(1, 0, 0) },
    };
    // The temporary string behind c_str() lives until the end of the whole call, so the label
    // stays valid while expectDir uses it.
    for (const auto& [index, expected] : cases)
        expectDir(axisDirection(index), expected, std::to_string(index).c_str());
    expectDir(axisDirection(DistanceAxis::Z), gp_Dir(0, 0, 1), "enum");
}

TEST(DimensionPlane, EdgeLengthLiesInItsLargestPlanarFace)
{
    // 10 x 20 x 30: the X edge at the origin joins the faces y = 0 (10 x 30)
    // and z = 0 (10 x 20); the Z edge joins x = 0 (20 x 30) and y = 0.
    const ModelIndex model = singlePart(test::makeBox(10, 20, 30));
    const PartIndex& part = model.parts.front();
    struct Case {
        int axis;
        gp_Dir normalLine;
        const char* view;
    };
    // The larger neighbouring face decides. The X edge has 300 on y = 0 against 200 on z = 0, so
    // front; the Y edge has 600 on x = 0 against 200, so right; the Z edge has 600 against 300, so
    // right again.
    const Case cases[] = {
        { 1, gp_Dir(0, 1, 0), "front" },
        { 2, gp_Dir(1, 0, 0), "right" },
        { 3, gp_Dir(1, 0, 0), "right" },
    };
    // The view set is built from the part's bounding corners and holds the standard views before
    // any auxiliary one is added.
    const DrawingViewSet set(part.boundsMin(), part.boundsMax());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        const EdgeRecord& edge
            = part.edges[findEdge(part, [&](const EdgeRecord& e) { return boxEdgeAlong(e, c.axis); }) - 1];
        DimensionRecord record = makeRecord(DimensionKind::EdgeLength, { ref(edgeId(edge.index)) });
        gp_Ax3 plane;
        ASSERT_TRUE(resolveDimensionPlane(record, model, plane));
        // The origin must be the edge's first point and x must run towards its last point, so the
        // sign of x follows the stored direction of the edge.
        EXPECT_TRUE(plane.Location().IsEqual(edge.firstPoint, kEps));
        expectDir(plane.XDirection(), gp_Dir(gp_Vec(edge.firstPoint, edge.lastPoint)), "x along the edge");
        EXPECT_TRUE(sameLine(plane.Direction(), c.normalLine));
        // The face's outward normal, away from the box.
        EXPECT_LT(gp_Vec(plane.Direction()).Dot(gp_Vec(plane.Location(), gp_Pnt(5, 10, 15))), 0.0);

        // Succeeds because the record has no view yet. The view id and the plane are stored
        // together.
        ASSERT_TRUE(assignDimensionView(record, set, model));
        EXPECT_EQ(record.placement.viewId, c.view);
        ASSERT_TRUE(record.placement.hasPlane);
        // Coplanarity is looser than equality: an origin shifted within the plane or a reversed
        // normal would still pass.
        EXPECT_TRUE(record.placement.plane.Position().IsCoplanar(plane, kEps, kEps));
    }
}

// On a cube both neighbouring faces measure 100, so area cannot decide. The tie goes to the face
// listed first at the edge, which keeps the result repeatable.
TEST(DimensionPlane, EdgeLengthOnEqualFacesTakesTheFirstFace)
{
    const ModelIndex model = singlePart(test::makeBox(10, 10, 10));
    const PartIndex& part = model.parts.front();
    const EdgeRecord& edge = part.edges[findEdge(part, [](const EdgeRecord& e) { return boxEdgeAlong(e, 1); }) - 1];
    ASSERT_EQ(edge.adjacentFaces.size(), 2u);
    // Neighbouring faces are stored as 1-based numbers, hence the minus one when indexing the
    // list.
    const FaceRecord& first = part.faces[static_cast<std::size_t>(edge.adjacentFaces.front() - 1)];
    gp_Ax3 plane;
    ASSERT_TRUE(
        resolveDimensionPlane(makeRecord(DimensionKind::EdgeLength, { ref(edgeId(edge.index)) }), model, plane));
    // Checked with its sign, because the two candidate normals belong to different faces and the
    // chosen one must point out of the first.
    expectDir(plane.Direction(), faceNormal(first), "first face's normal");
}

TEST(DimensionPlane, CircleKindsLieInTheCirclePlane)
{
    const ModelIndex model = singlePart(test::makeCylinder(10, 30));
    const PartIndex& part = model.parts.front();
    const int top = findEdge(part, circleAt(0, 0, 30));
    const DrawingViewSet set(part.boundsMin(), part.boundsMax());
    for (DimensionKind kind :
        { DimensionKind::Radius, DimensionKind::Diameter, DimensionKind::ArcLength, DimensionKind::DiameterLeader }) {
        SCOPED_TRACE(dimensionKindId(kind).toStdString());
        // The reference carries a point on the rim, (10, 0, 30), yet the plane's origin is
        // expected at the circle's centre, (0, 0, 30). The picked point must therefore not be used
        // as the origin.
        DimensionRecord record = makeRecord(kind, { pointRef(edgeId(top), gp_Pnt(10, 0, 30)) });
        gp_Ax3 plane;
        ASSERT_TRUE(resolveDimensionPlane(record, model, plane));
        EXPECT_TRUE(plane.Location().IsEqual(gp_Pnt(0, 0, 30), 1e-9));
        EXPECT_TRUE(sameLine(plane.Direction(), gp_Dir(0, 0, 1)));
        ASSERT_TRUE(assignDimensionView(record, set, model));
        EXPECT_EQ(record.placement.viewId, "top");
    }
}

// The expected normal is the offset across the axis, crossed with the axis. In the first row the
// points differ by (10, 5, 0); without the X part that leaves (0, 5, 0), and Y cross X gives (0,
// 0, -1). When nothing is left across the axis, the axis is crossed with a world axis instead: X
// cross Y gives (0, 0, 1), Z cross X gives (0, 1, 0).
TEST(DimensionPlane, AxisProjectedDistancePlaneContainsTheAxis)
{
    struct Case {
        DimensionKind kind;
        DistanceAxis axis;
        gp_Pnt p1;
        gp_Pnt p2;
        gp_Dir normal;
    };
    const Case cases[] = {
        { DimensionKind::PointDistance, DistanceAxis::X, gp_Pnt(0, 0, 0), gp_Pnt(10, 5, 0), gp_Dir(0, 0, -1) },
        { DimensionKind::PointDistance, DistanceAxis::Z, gp_Pnt(1, 2, 3), gp_Pnt(1, 7, 9), gp_Dir(1, 0, 0) },
        // Points along the axis: the plane turns to the least aligned world
        // axis (Y for X, X for Z).
        { DimensionKind::PointDistance, DistanceAxis::X, gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Dir(0, 0, 1) },
        { DimensionKind::PointDistance, DistanceAxis::Z, gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 5), gp_Dir(0, 1, 0) },
        { DimensionKind::Coordinate, DistanceAxis::Y, gp_Pnt(0, 0, 0), gp_Pnt(0, 7, 3), gp_Dir(-1, 0, 0) },
    };
    const ModelIndex model;
    for (const Case& c : cases) {
        DimensionRecord record = makeRecord(c.kind);
        record.distanceAxis = c.axis;
        // The two kinds keep their points in different places: a point distance in its references,
        // a coordinate in its measurement points.
        if (c.kind == DimensionKind::PointDistance)
            record.references = { pointRef("V1", c.p1), pointRef("V2", c.p2) };
        else
            record.measurementPoints = { c.p1, c.p2 };
        gp_Ax3 plane;
        ASSERT_TRUE(resolveDimensionPlane(record, model, plane)) << dimensionKindId(c.kind).toStdString();
        EXPECT_TRUE(plane.Location().IsEqual(c.p1, kEps));
        expectDir(plane.Direction(), c.normal, "normal");
        expectDir(plane.XDirection(), axisDirection(c.axis), "x is the axis");
        // A zero dot product means the line between the points has no part along the normal, so
        // both lie in the plane, whose origin is the first of them.
        EXPECT_NEAR(gp_Vec(c.p1, c.p2).Dot(gp_Vec(plane.Direction())), 0.0, kEps) << "both points in the plane";
    }
}

TEST(DimensionPlane, AxisProjectedDistanceNeedsAxisAndTwoPoints)
{
    const ModelIndex model;
    DimensionRecord good = makeRecord(
        DimensionKind::PointDistance, { pointRef("V1", gp_Pnt(0, 0, 0)), pointRef("V2", gp_Pnt(1, 1, 0)) });
    good.distanceAxis = DistanceAxis::X;
    gp_Ax3 plane;
    // The unchanged record must resolve first; otherwise the refusals below could come from
    // something other than the one thing each copy changes.
    ASSERT_TRUE(resolveDimensionPlane(good, model, plane));

    DimensionRecord aligned = good;
    aligned.distanceAxis = DistanceAxis::Aligned;
    DimensionRecord oneReference = good;
    oneReference.references.pop_back();
    DimensionRecord noPoint = good;
    // The coordinates are still in the reference, but the flag says they do not count, and the
    // resolver has to respect the flag.
    noPoint.references[1].hasPoint = false;
    DimensionRecord coordinate = makeRecord(DimensionKind::Coordinate);
    coordinate.distanceAxis = DistanceAxis::Z;
    coordinate.measurementPoints = { gp_Pnt(0, 0, 0) };
    DimensionRecord badAxis = good;
    // The number 7 names no axis. axisDirection answers X for unknown numbers, so the refusal has
    // to come from a check made on the axis itself.
    badAxis.distanceAxis = static_cast<DistanceAxis>(7);
    for (const DimensionRecord& record : { aligned, oneReference, noPoint, coordinate, badAxis })
        EXPECT_FALSE(resolveDimensionPlane(record, model, plane));
}

// Gives each test a fresh block with two parallel vertical holes, 50 apart along X, whose walls
// begin at different heights.
class HoledBlock : public ::testing::Test {
protected:
    // 100 x 60 x 20 with a through hole at (25, 30) and a blind hole at
    // (75, 30) from z = 10 up; the hole cylinders start at z = -1 and z = 10.
    ModelIndex model = singlePart(test::makeBoxWithHoles());
    // Members are initialised in the order they are declared: the part refers into the model and
    // the view set reads the part's bounds, so this order must stay.
    const PartIndex& part = model.parts.front();
    DrawingViewSet set { part.boundsMin(), part.boundsMax() };

    // Finds a hole's cylindrical wall by the X coordinate of its axis, 25 for the through hole and
    // 75 for the blind one.
    int holeWall(double x)
    {
        return findFace(part, [x](const FaceRecord& face) {
            return face.surfaceKind == SurfaceKind::Cylinder && std::abs(face.axisOrigin.X() - x) < 1e-6;
        });
    }
    // Requires a plane with its centroid at z = 20, which leaves out the sides, the underside and
    // the blind hole's floor.
    int topPlane()
    {
        return findFace(part, [](const FaceRecord& face) {
            return face.surfaceKind == SurfaceKind::Plane && std::abs(face.centroid().Z() - 20) < 1e-6;
        });
    }
};

TEST_F(HoledBlock, CenterDistancePlaneRunsThroughBothCentresAcrossTheAxes)
{
    // Both circles are taken at the top face, z = 20, so the line between their centres is already
    // square to the axes: from (25, 30, 20) to (75, 30, 20) is (50, 0, 0).
    const int through = findEdge(part, circleAt(25, 30, 20));
    const int blind = findEdge(part, circleAt(75, 30, 20));
    DimensionRecord record = makeRecord(DimensionKind::CenterDistance, { ref(edgeId(through)), ref(edgeId(blind)) });
    gp_Ax3 plane;
    ASSERT_TRUE(resolveDimensionPlane(record, model, plane));
    EXPECT_TRUE(plane.Location().IsEqual(gp_Pnt(25, 30, 20), 1e-6));
    expectDir(plane.XDirection(), gp_Dir(1, 0, 0), "x from the first centre to the second");
    EXPECT_TRUE(sameLine(plane.Direction(), gp_Dir(0, 0, 1)));
    ASSERT_TRUE(assignDimensionView(record, set, model));
    EXPECT_EQ(record.placement.viewId, "top");

    // The same circle twice has no line between its centres.
    EXPECT_FALSE(resolveDimensionPlane(
        makeRecord(DimensionKind::CenterDistance, { ref(edgeId(through)), ref(edgeId(through)) }), model, plane));
    // A straight edge is no circle.
    const int straight = findEdge(part, [](const EdgeRecord& e) { return e.curveKind == CurveKind::Line; });
    // Passing the circle first and the straight edge second shows that the second reference is
    // checked too.
    EXPECT_FALSE(resolveDimensionPlane(
        makeRecord(DimensionKind::CenterDistance, { ref(edgeId(through)), ref(edgeId(straight)) }), model, plane));
    // One circle gives only one centre, so there is no direction for x.
    EXPECT_FALSE(
        resolveDimensionPlane(makeRecord(DimensionKind::CenterDistance, { ref(edgeId(through)) }), model, plane));
}

TEST_F(HoledBlock, AxisDistancePlaneLiesAcrossTheAxes)
{
    const int throughWall = holeWall(25);
    const int blindWall = holeWall(75);
    DimensionRecord record
        = makeRecord(DimensionKind::AxisDistance, { ref(faceId(throughWall)), ref(faceId(blindWall)) });
    // Stored points take precedence over the axes' own locations: the origin is expected at z = 5,
    // a height at which neither hole wall starts.
    record.measurementPoints = { gp_Pnt(25, 30, 5), gp_Pnt(75, 30, 5) };
    gp_Ax3 plane;
    ASSERT_TRUE(resolveDimensionPlane(record, model, plane));
    EXPECT_TRUE(plane.Location().IsEqual(gp_Pnt(25, 30, 5), kEps));
    EXPECT_TRUE(sameLine(plane.Direction(), gp_Dir(0, 0, 1)));

    // Without stored points the axes' own locations are used; the holes start
    // at different heights, and the plane must still lie across the axes, or
    // no view would face it.
    record.measurementPoints.clear();
    // The walls start at z = -1 and z = 10, so the raw offset between the axes is (50, 0, 11).
    // Only after its part along the axis is removed does (50, 0, 0) remain, which gives x = (1, 0,
    // 0) and a vertical normal that the top view can face.
    ASSERT_TRUE(resolveDimensionPlane(record, model, plane));
    EXPECT_TRUE(sameLine(plane.Direction(), gp_Dir(0, 0, 1)));
    expectDir(plane.XDirection(), gp_Dir(1, 0, 0), "x between the axes");
    ASSERT_TRUE(assignDimensionView(record, set, model));
    EXPECT_EQ(record.placement.viewId, "top");

    // A circular edge gives an axis as well as a turned face does.
    const int blindCircle = findEdge(part, circleAt(75, 30, 20));
    EXPECT_TRUE(resolveDimensionPlane(
        makeRecord(DimensionKind::AxisDistance, { ref(faceId(throughWall)), ref(edgeId(blindCircle)) }), model, plane));
    // A plane's normal is not an axis; a vertex has none.
    EXPECT_FALSE(resolveDimensionPlane(
        makeRecord(DimensionKind::AxisDistance, { ref(faceId(throughWall)), ref(faceId(topPlane())) }), model, plane));
    EXPECT_FALSE(resolveDimensionPlane(
        makeRecord(DimensionKind::AxisDistance, { ref(faceId(throughWall)), ref("V1") }), model, plane));
    // Coaxial: no line between the axes to lie across.
    EXPECT_FALSE(resolveDimensionPlane(
        makeRecord(DimensionKind::AxisDistance, { ref(faceId(throughWall)), ref(faceId(throughWall)) }), model, plane));
}

// Three cylinders share a model: a and c stand upright, b lies along X. Pairing a with b must fail
// and a with c must work, for circle centres as well as for axes, so the parallel check has to
// hold between parts too.
TEST(DimensionPlane, AxesMustBeParallelAcrossParts)
{
    ModelIndex model;
    model.addPart("a", "upright", test::makeCylinder(5, 10));
    model.addPart("b", "lying", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(50, 0, 0), gp_Dir(1, 0, 0)), 5, 10).Shape());
    model.addPart(
        "c", "upright too", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(50, 0, 0), gp_Dir(0, 0, 1)), 5, 10).Shape());
    // Builds a full id from part id and edge number, in the form a/E1, using the first circular
    // edge of the part.
    auto circleOf = [&](int part) {
        return QStringLiteral("%1/E%2").arg(model.parts[part].id,
            QString::number(findEdge(model.parts[part], [](const EdgeRecord& e) { return e.isCircle; })));
    };
    gp_Ax3 plane;
    for (DimensionKind kind : { DimensionKind::CenterDistance, DimensionKind::AxisDistance }) {
        SCOPED_TRACE(dimensionKindId(kind).toStdString());
        EXPECT_FALSE(resolveDimensionPlane(makeRecord(kind, { ref(circleOf(0)), ref(circleOf(1)) }), model, plane));
        // The accepted pair comes after the refused one so that the normal checked next is the one
        // this call wrote into the shared plane.
        EXPECT_TRUE(resolveDimensionPlane(makeRecord(kind, { ref(circleOf(0)), ref(circleOf(2)) }), model, plane));
        EXPECT_TRUE(sameLine(plane.Direction(), gp_Dir(0, 0, 1)));
    }
    // Without the part prefix the id is ambiguous among several parts.
    const int edge = findEdge(model.parts[0], [](const EdgeRecord& e) { return e.isCircle; });
    EXPECT_FALSE(resolveDimensionPlane(makeRecord(DimensionKind::Radius, { ref(edgeId(edge)) }), model, plane));
}

TEST(DimensionPlane, KindsAndReferencesWithoutAPlaneAreRefused)
{
    const ModelIndex model = singlePart(test::makeCylinder(10, 30));
    const PartIndex& part = model.parts.front();
    const int circle = findEdge(part, [](const EdgeRecord& e) { return e.isCircle; });
    // The only straight edge of a plain cylinder is the seam where its side face closes on itself.
    // It is a line, so it is no circle for a radius, and it touches no planar face.
    const int seam = findEdge(part, [](const EdgeRecord& e) { return e.curveKind == CurveKind::Line; });
    // Each record breaks one condition: a circle or a face where a straight edge is needed, no
    // reference at all, a line where a circle is needed, an unknown number, an id that cannot be
    // read, or a kind that gets no plane from its references. The cast to 42 covers a value
    // outside the named kinds.
    const std::vector<DimensionRecord> records = {
        makeRecord(DimensionKind::EdgeLength, { ref(edgeId(circle)) }),
        makeRecord(DimensionKind::EdgeLength, { ref(faceId(1)) }),
        makeRecord(DimensionKind::EdgeLength, {}),
        makeRecord(DimensionKind::Radius, { ref(edgeId(seam)) }),
        makeRecord(DimensionKind::Diameter, { ref("E999") }),
        makeRecord(DimensionKind::ArcLength, { ref("nonsense") }),
        makeRecord(DimensionKind::Angle, { ref(edgeId(circle)) }),
        makeRecord(DimensionKind::FaceArea, { ref(faceId(1)) }),
        makeRecord(DimensionKind::MinimumDistance, { ref(edgeId(circle)), ref(edgeId(seam)) }),
        makeRecord(DimensionKind::Leader, { ref(edgeId(circle)) }),
        makeRecord(static_cast<DimensionKind>(42), { ref(edgeId(circle)) }),
    };
    gp_Ax3 plane;
    for (const DimensionRecord& record : records)
        EXPECT_FALSE(resolveDimensionPlane(record, model, plane)) << dimensionKindId(record.type).toStdString();
    // An edge length on the seam: the only faces at it are cylindrical.
    EXPECT_FALSE(resolveDimensionPlane(makeRecord(DimensionKind::EdgeLength, { ref(edgeId(seam)) }), model, plane));
}

TEST(AssignDimensionView, KeepsAnExistingViewAndCreatesNone)
{
    const ModelIndex model = singlePart(test::makeCylinder(10, 30));
    const PartIndex& part = model.parts.front();
    const int circle = findEdge(part, [](const EdgeRecord& e) { return e.isCircle; });
    const DrawingViewSet set(part.boundsMin(), part.boundsMax());

    // Without the preset view this radius would belong to the top view, since the circle is
    // horizontal. The preset front must survive, and the false result means nothing was assigned,
    // not that the plane could not be found.
    DimensionRecord assigned = makeRecord(DimensionKind::Radius, { ref(edgeId(circle)) });
    assigned.placement.viewId = "front";
    EXPECT_FALSE(assignDimensionView(assigned, set, model));
    EXPECT_EQ(assigned.placement.viewId, "front");
    EXPECT_FALSE(assigned.placement.hasPlane);

    // Coordinates have a plane but are not given a view here.
    DimensionRecord coordinate = makeRecord(DimensionKind::Coordinate);
    coordinate.distanceAxis = DistanceAxis::X;
    coordinate.measurementPoints = { gp_Pnt(0, 0, 0), gp_Pnt(5, 5, 0) };
    gp_Ax3 plane;
    // Shows first that the plane exists, so the refusal that follows is due to the kind of
    // dimension and not to missing geometry.
    ASSERT_TRUE(resolveDimensionPlane(coordinate, model, plane));
    EXPECT_FALSE(assignDimensionView(coordinate, set, model));
    EXPECT_TRUE(coordinate.placement.viewId.isEmpty());
    EXPECT_FALSE(coordinate.placement.hasPlane);
}

TEST(AssignDimensionView, ObliquePlaneWaitsForAMatchingView)
{
    // The axis lies halfway between X and Y, so the circle's plane faces none of the six standard
    // views.
    const gp_Dir axis(1, 1, 0);
    const ModelIndex model = singlePart(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), axis), 10, 30).Shape());
    const PartIndex& part = model.parts.front();
    const int circle = findEdge(part, [](const EdgeRecord& e) { return e.isCircle; });
    // Not const, unlike the sets in the other tests, because a view is added to it further down.
    DrawingViewSet set(part.boundsMin(), part.boundsMax());

    DimensionRecord record = makeRecord(DimensionKind::Diameter, { ref(edgeId(circle)) });
    EXPECT_FALSE(assignDimensionView(record, set, model));
    EXPECT_TRUE(record.placement.viewId.isEmpty());
    EXPECT_FALSE(record.placement.hasPlane) << "no plane is stored without a view";
    // The failed attempt must not add a view of its own; the count stays at six until one is
    // requested.
    EXPECT_EQ(set.views.size(), 6u);

    // Once a view looks along the axis (from either side), the circle is in it.
    set.ensureViewForDirection(axis.Reversed(), "E1");
    // The same record can be tried again because the first attempt left its view id empty.
    ASSERT_TRUE(assignDimensionView(record, set, model));
    EXPECT_EQ(record.placement.viewId, "aux-1");
    EXPECT_TRUE(record.placement.hasPlane);
}

TEST(AssignDimensionView, AlignedPointDistanceUsesItsStoredPlane)
{
    const ModelIndex model;
    const DrawingViewSet set(gp_Pnt(0, 0, 0), gp_Pnt(10, 10, 10));
    // The points stay the same in every record; only the axis and the stored plane vary. The
    // plane's origin, (1, 2, 3), lies away from both points, so a plane worked out anew from them
    // would show.
    auto distance = [](DistanceAxis axis, std::optional<gp_Dir> normal) {
        DimensionRecord record = makeRecord(
            DimensionKind::PointDistance, { pointRef("V1", gp_Pnt(0, 0, 0)), pointRef("V2", gp_Pnt(10, 5, 0)) });
        record.distanceAxis = axis;
        if (normal) {
            record.placement.plane = gp_Pln(gp_Pnt(1, 2, 3), *normal);
            record.placement.hasPlane = true;
        }
        return record;
    };

    // The normal points down, yet the view is still top: a plane matches its view from either
    // side.
    DimensionRecord onTop = distance(DistanceAxis::Aligned, gp_Dir(0, 0, -1));
    ASSERT_TRUE(assignDimensionView(onTop, set, model));
    EXPECT_EQ(onTop.placement.viewId, "top");
    EXPECT_TRUE(onTop.placement.plane.Location().IsEqual(gp_Pnt(1, 2, 3), kEps)) << "stored plane kept";

    // The normal (1, 1, 1) leans equally towards all three axes, so no standard view faces it.
    DimensionRecord oblique = distance(DistanceAxis::Aligned, gp_Dir(1, 1, 1));
    DimensionRecord noPlane = distance(DistanceAxis::Aligned, std::nullopt);
    // Axis-projected distances get their view from the measure command.
    DimensionRecord withAxis = distance(DistanceAxis::X, gp_Dir(0, 0, 1));
    // Pointers are used because assignDimensionView changes the record it is given, and the check
    // must look at that same record afterwards.
    for (DimensionRecord* record : { &oblique, &noPlane, &withAxis }) {
        EXPECT_FALSE(assignDimensionView(*record, set, model));
        EXPECT_TRUE(record->placement.viewId.isEmpty());
    }
}

// An angle between two straight edges keeps the plane the edges span; a
// three-point angle lies in the plane of its points. Either belongs to the
// view facing that plane, as a radius belongs to the view facing its circle.
TEST(AssignDimensionView, AnglesBelongToTheViewFacingTheirPlane)
{
    const ModelIndex model;
    const DrawingViewSet set(gp_Pnt(0, 0, 0), gp_Pnt(10, 10, 10));
    // Has no references, so the stored plane is the only thing a view can be chosen from.
    auto edgeAngle = [](const gp_Dir& normal) {
        DimensionRecord record = makeRecord(DimensionKind::Angle);
        record.placement.plane = gp_Pln(gp_Pnt(1, 2, 3), normal);
        record.placement.hasPlane = true;
        return record;
    };
    // The vertex goes in the middle; the plane is spanned by the two arms that start there.
    auto threePoint = [](const gp_Pnt& a, const gp_Pnt& vertex, const gp_Pnt& b) {
        DimensionRecord record = makeRecord(DimensionKind::ThreePointAngle);
        record.measurementPoints = { a, vertex, b };
        return record;
    };
    struct Case {
        const char* what;
        DimensionRecord record;
        const char* view; // empty: none
    };
    // For the right view the arms from (5, 0, 0) are (0, 0, 4) and (0, 3, 0); their cross product
    // (-12, 0, 0) lies along X. Points on one line give a zero product, and so does an end point
    // that coincides with the vertex. With arms of 1e308 the product exceeds the range of a
    // double, so no usable normal comes out.
    const Case cases[] = {
        { "edges in the front plane", edgeAngle(gp_Dir(0, 1, 0)), "front" },
        { "edges in the top plane, normal down", edgeAngle(gp_Dir(0, 0, -1)), "top" },
        { "edges in a slanted plane", edgeAngle(gp_Dir(0, 1, 1)), "" },
        { "points in the right plane", threePoint(gp_Pnt(5, 0, 4), gp_Pnt(5, 0, 0), gp_Pnt(5, 3, 0)), "right" },
        { "points on one line", threePoint(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(2, 0, 0)), "" },
        { "points at one place", threePoint(gp_Pnt(1, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(2, 0, 0)), "" },
        { "points too far apart to span a plane", threePoint(gp_Pnt(1e308, 0, 0), gp_Pnt(0, 0, 0), gp_Pnt(0, 1e308, 0)),
            "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Works on a copy because the table is const and the original placement is needed again
        // for the last check.
        DimensionRecord record = c.record;
        EXPECT_EQ(assignDimensionView(record, set, model), *c.view != '\0');
        // QString treats null and empty as equal, so the expected empty text matches a view id
        // that was never set.
        EXPECT_EQ(record.placement.viewId, QString::fromLatin1(c.view));
        // Success leaves a plane in the record. On refusal the flag must be as it was: the slanted
        // edge angle keeps its stored plane, while a refused three-point angle still has none.
        EXPECT_EQ(record.placement.hasPlane, *c.view != '\0' || c.record.placement.hasPlane);
    }
}

} // namespace
} // namespace velto
