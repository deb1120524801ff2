/*
 * Turns hand-built DimensionRecord values into OCCT dimension inputs and checks both outcomes: the
 * records that are refused, with the exact message, and the fields filled in for those accepted.
 * Each record starts as a bare kind from withKind and gets only the references, measured points
 * and placement its case needs. Values in the placement count only together with their has...
 * flag, so the tests set the two as a pair. Length, radius and angle kinds read shapes or points
 * from the references, while centre, axis and minimum distances read measurementPoints.
 */
#include "core/OcctDimensionGeometry.h"

#include "core/DimensionRecord.h"

#include "tests/support/GeometryAssertions.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Standard_TypeMismatch.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace velto {
namespace {

using test::samePoint;

// The two points must be apart: BRepBuilderAPI_MakeEdge builds no edge between coincident points,
// and Edge() then throws.
TopoDS_Edge segment(const gp_Pnt& a, const gp_Pnt& b)
{
    return BRepBuilderAPI_MakeEdge(a, b).Edge();
}

// A full circle of radius 5 about the origin. Each call builds a new edge, so two results are
// never IsSame; a test that compares identity has to keep one.
TopoDS_Edge circleEdge()
{
    return BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 5.0)).Edge();
}

// Sets the kind and leaves the rest at its defaults, so a case lacks exactly what it doesn't add.
DimensionRecord withKind(DimensionKind kind)
{
    DimensionRecord record;
    record.type = kind;
    return record;
}

// The plane lies at z = 1, not z = 0, so that it can be told from the XY plane a record without a
// plane ends up with.
void setPlane(DimensionRecord& record)
{
    record.placement.plane = gp_Pln(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1));
    record.placement.hasPlane = true;
}

TEST(OcctDimensionGeometry, RefusesRecordsThatDoNotFitTheirKind)
{
    // The record comes from a function, so it is built only when its row is run.
    struct Case {
        const char* name;
        std::function<DimensionRecord()> make;
        const char* message;
    };
    const std::vector<Case> cases = {
        { "edge length without a plane",
            [] {
                DimensionRecord r = withKind(DimensionKind::EdgeLength);
                // The single edge is a valid reference; the plane is all that is missing.
                r.references = { GeometryReference::fromShape(segment({ 0, 0, 0 }, { 1, 0, 0 }), "p/E1") };
                return r;
            },
            "edge length record is incomplete" },
        { "point distance whose second reference has no point",
            [] {
                DimensionRecord r = withKind(DimensionKind::PointDistance);
                setPlane(r);
                // Two references and a plane are present, but the second holds an edge and no
                // point, so counting references is not enough to accept the record.
                r.references = { GeometryReference::fromPoint({ 0, 0, 0 }, "p/V1"),
                    GeometryReference::fromShape(segment({ 0, 0, 0 }, { 1, 0, 0 }), "p/E1") };
                return r;
            },
            "point distance record is incomplete" },
        { "point distance without a plane",
            [] {
                DimensionRecord r = withKind(DimensionKind::PointDistance);
                r.references = { GeometryReference::fromPoint({ 0, 0, 0 }, "p/V1"),
                    GeometryReference::fromPoint({ 1, 0, 0 }, "p/V2") };
                return r;
            },
            "point distance record is incomplete" },
        { "radius with two references",
            [] {
                DimensionRecord r = withKind(DimensionKind::Radius);
                // Either circle would do alone. The record is refused because a radius takes one
                // reference, not two.
                r.references = { GeometryReference::fromShape(circleEdge(), "p/E1"),
                    GeometryReference::fromShape(circleEdge(), "p/E2") };
                return r;
            },
            "radius record is incomplete" },
        { "diameter leader without a reference", [] { return withKind(DimensionKind::DiameterLeader); },
            "diameter record is incomplete" },
        { "angle with one edge",
            [] {
                DimensionRecord r = withKind(DimensionKind::Angle);
                r.references = { GeometryReference::fromShape(segment({ 0, 0, 0 }, { 1, 0, 0 }), "p/E1") };
                return r;
            },
            "angle record is incomplete" },
        { "angle between parallel edges",
            [] {
                DimensionRecord r = withKind(DimensionKind::Angle);
                // The lines y = 0 and y = 1 share the plane z = 0 but never meet, so there is no
                // apex to measure from.
                r.references = { GeometryReference::fromShape(segment({ 0, 0, 0 }, { 1, 0, 0 }), "p/E1"),
                    GeometryReference::fromShape(segment({ 0, 1, 0 }, { 1, 1, 0 }), "p/E2") };
                return r;
            },
            "angle edges must intersect in the same plane" },
        { "minimum distance with three points",
            [] {
                DimensionRecord r = withKind(DimensionKind::MinimumDistance);
                setPlane(r);
                // The plane is set, so the refusal comes from the number of points: three instead
                // of two.
                r.measurementPoints = { { 0, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 } };
                return r;
            },
            "distance record is incomplete" },
        { "axis distance without a plane",
            [] {
                DimensionRecord r = withKind(DimensionKind::AxisDistance);
                // Here the number of points is right and the plane is missing.
                r.measurementPoints = { { 0, 0, 0 }, { 1, 0, 0 } };
                return r;
            },
            "distance record is incomplete" },
        { "face angle", [] { return withKind(DimensionKind::FaceAngle); }, "dimension type is not an OCCT dimension" },
        { "three-point angle", [] { return withKind(DimensionKind::ThreePointAngle); },
            "dimension type is not an OCCT dimension" },
        { "leader note", [] { return withKind(DimensionKind::Leader); }, "dimension type is not an OCCT dimension" },
        { "kind outside the enumeration", [] { return withKind(static_cast<DimensionKind>(20)); },
            "dimension type is not an OCCT dimension" },
    };
    // Only std::invalid_argument is caught. A missing exception is recorded and the loop goes on,
    // but one of another type leaves the loop and fails the test at once.
    for (const Case& c : cases) {
        try {
            makeOcctDimensionGeometry(c.make());
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message) << c.name;
        }
    }

    // One reference is the right number for a radius, so this record passes the completeness
    // check. The reference is a face where an edge is needed, and the error is OCCT's own type
    // mismatch, which the table's catch would not take.
    DimensionRecord faceRadius = withKind(DimensionKind::Radius);
    faceRadius.references
        = { GeometryReference::fromShape(BRepBuilderAPI_MakeFace(gp_Pln(), 0, 1, 0, 1).Face(), "p/F1") };
    EXPECT_THROW(makeOcctDimensionGeometry(faceRadius), Standard_TypeMismatch);
}

TEST(OcctDimensionGeometry, GathersThePresentationInputs)
{
    // A radius without a plane keeps the XY plane; its text is the full text.
    DimensionRecord radius = withKind(DimensionKind::Radius);
    // Kept in a variable because the result must refer to this very edge, and the diameter at the
    // end uses it again.
    const TopoDS_Edge circle = circleEdge();
    radius.references = { GeometryReference::fromShape(circle, "p/E1") };
    // The text is put together as symbol, value without trailing zeros, then the lower text on its
    // own line: R, 5 and TYP give "R5\nTYP".
    radius.modelValue = 5.0;
    radius.style.valueSymbol = QStringLiteral("R");
    radius.style.belowText = QStringLiteral("TYP");
    // The sign has to survive, so the flyout is negative.
    radius.placement.flyout = -3.0;
    radius.placement.hasFlyout = true;
    OcctDimensionGeometry geometry = makeOcctDimensionGeometry(radius);
    EXPECT_EQ(geometry.kind, OcctDimensionKind::Radius);
    EXPECT_TRUE(geometry.shape.IsSame(circle));
    EXPECT_TRUE(geometry.secondShape.IsNull());
    EXPECT_TRUE(samePoint(geometry.plane.Location(), gp_Pnt(0, 0, 0)));
    EXPECT_TRUE(geometry.plane.Axis().Direction().IsEqual(gp_Dir(0, 0, 1), 1e-12));
    EXPECT_EQ(geometry.text, QStringLiteral("R5\nTYP"));
    EXPECT_TRUE(geometry.hasFlyout);
    EXPECT_DOUBLE_EQ(geometry.flyout, -3.0);
    EXPECT_FALSE(geometry.hasTextPosition);
    EXPECT_FALSE(geometry.hasDirection);

    // An angle between two edges meeting beyond their ends.
    DimensionRecord angle = withKind(DimensionKind::Angle);
    // The first edge runs along y = 0 from x = 2 to 4, the second along x = 0 from y = 3 to 5.
    // Extended, they meet at the apex (0, 0, 3), and the two points are the edges' midpoints, (3,
    // 0, 3) and (0, 4, 3).
    angle.references = { GeometryReference::fromShape(segment({ 2, 0, 3 }, { 4, 0, 3 }), "p/E1"),
        GeometryReference::fromShape(segment({ 0, 3, 3 }, { 0, 5, 3 }), "p/E2") };
    angle.placement.textPosition = gp_Pnt(1, 1, 3);
    angle.placement.hasTextPosition = true;
    geometry = makeOcctDimensionGeometry(angle);
    EXPECT_EQ(geometry.kind, OcctDimensionKind::EdgeAngle);
    EXPECT_TRUE(geometry.hasAnglePlane);
    EXPECT_TRUE(samePoint(geometry.apex, gp_Pnt(0, 0, 3)));
    EXPECT_TRUE(samePoint(geometry.firstPoint, gp_Pnt(3, 0, 3)));
    EXPECT_TRUE(samePoint(geometry.secondPoint, gp_Pnt(0, 4, 3)));
    // No plane was set on the record, so it is derived from the edges. This point is on neither
    // edge; distance 0 shows that the plane is z = 3.
    EXPECT_NEAR(geometry.plane.Distance(gp_Pnt(7, -2, 3)), 0.0, 1e-9);
    EXPECT_TRUE(geometry.hasTextPosition);
    EXPECT_TRUE(samePoint(geometry.textPosition, gp_Pnt(1, 1, 3)));

    // Distances between measured points carry the plane and the direction.
    DimensionRecord centres = withKind(DimensionKind::CenterDistance);
    setPlane(centres);
    // The points are 10 apart directly but 6 along Y, so losing the direction would change what is
    // measured.
    centres.measurementPoints = { { 0, 0, 1 }, { 8, 6, 1 } };
    centres.placement.direction = gp_Dir(0, 1, 0);
    centres.placement.hasDirection = true;
    geometry = makeOcctDimensionGeometry(centres);
    EXPECT_EQ(geometry.kind, OcctDimensionKind::MeasuredPoints);
    EXPECT_TRUE(samePoint(geometry.firstPoint, gp_Pnt(0, 0, 1)));
    EXPECT_TRUE(samePoint(geometry.secondPoint, gp_Pnt(8, 6, 1)));
    EXPECT_TRUE(samePoint(geometry.plane.Location(), gp_Pnt(0, 0, 1)));
    EXPECT_TRUE(geometry.hasDirection);
    EXPECT_TRUE(geometry.direction.IsEqual(gp_Dir(0, 1, 0), 1e-12));

    DimensionRecord points = withKind(DimensionKind::PointDistance);
    setPlane(points);
    // Neither point lies on the plane z = 1; the second must come back as given, not projected.
    points.references
        = { GeometryReference::fromPoint({ 1, 2, 3 }, "p/V1"), GeometryReference::fromPoint({ 4, 5, 6 }, "p/V2") };
    geometry = makeOcctDimensionGeometry(points);
    EXPECT_EQ(geometry.kind, OcctDimensionKind::PointToPoint);
    EXPECT_TRUE(samePoint(geometry.secondPoint, gp_Pnt(4, 5, 6)));
    EXPECT_FALSE(geometry.hasDirection);

    DimensionRecord edgeLength = withKind(DimensionKind::EdgeLength);
    setPlane(edgeLength);
    const TopoDS_Edge edge = segment({ 0, 0, 1 }, { 9, 0, 1 });
    edgeLength.references = { GeometryReference::fromShape(edge, "p/E4") };
    geometry = makeOcctDimensionGeometry(edgeLength);
    EXPECT_EQ(geometry.kind, OcctDimensionKind::EdgeLength);
    EXPECT_TRUE(geometry.shape.IsSame(edge));

    // Like the radius, a diameter is accepted with one circle and no plane.
    DimensionRecord diameter = withKind(DimensionKind::DiameterLeader);
    diameter.references = { GeometryReference::fromShape(circle, "p/E1") };
    EXPECT_EQ(makeOcctDimensionGeometry(diameter).kind, OcctDimensionKind::Diameter);
}

} // namespace
} // namespace velto
