/*
 * Checks radius, diameter, angle, area and volume measurements on shapes whose sizes are known in
 * advance. Radius, diameter and edge-angle functions are called on their own, while the rest go
 * through a DimensionService that stores successful results; the tests using it count its records
 * at the end to show that refusals left none. Refusals come back as text in the result's error and
 * not as exceptions. Edges and faces are looked up by position in an index, which has to stay
 * alive while a reference into it is used.
 */
#include "core/RadiusAngleMeasurements.h"
#include "core/DimensionService.h"

#include "tests/core/MeasurementShapes.h"
#include "tests/support/ShapeFixtures.h"

#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace velto {
namespace {

using test::edgeBetween;
using test::idOf;
using test::planeFace;

TEST(RadiusMeasurements, FullCircleOfRadiusTen)
{
    const PartIndex cyl = test::indexPart(test::makeCylinder(10, 30));
    const EdgeRecord& top = test::circleAt(cyl, gp_Pnt(0, 0, 30), 10);
    // 1.5 radii out from the centre at 45 degrees: 15 / sqrt(2) along X and Y.
    const gp_Pnt expectedText(10.606601717798213, 10.606601717798213, 30);

    struct Case {
        const char* name;
        MeasurementResult result;
        DimensionKind kind;
        double value;
    };
    // All three kinds expect the text at 45 degrees, so a closed circle does not follow the
    // middle-of-arc rule that applies to arcs; for a circle starting at 0 that rule would give 180
    // degrees.
    const std::vector<Case> cases {
        { "radius", measureRadius(top.edge, idOf(top)), DimensionKind::Radius, 10.0 },
        { "diameter", measureDiameter(top.edge, idOf(top)), DimensionKind::Diameter, 20.0 },
        { "diameter leader", measureDiameterLeader(top.edge, idOf(top)), DimensionKind::DiameterLeader, 20.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DimensionRecord& r = c.result.record;
        ASSERT_TRUE(c.result.ok) << c.result.error.toStdString();
        EXPECT_EQ(r.type, c.kind);
        EXPECT_NEAR(r.modelValue, c.value, 1e-12);
        EXPECT_EQ(r.modelUnit, "mm");
        ASSERT_EQ(r.references.size(), 1u);
        EXPECT_EQ(r.references[0].type, ReferenceKind::Edge);
        EXPECT_FALSE(r.references[0].hasPoint);
        ASSERT_TRUE(r.placement.hasPlane);
        EXPECT_LT(r.placement.plane.Location().Distance(gp_Pnt(0, 0, 30)), 1e-12);
        // IsParallel also accepts the opposite direction, so the plane may face up or down.
        EXPECT_TRUE(r.placement.plane.Axis().Direction().IsParallel(gp_Dir(0, 0, 1), 1e-12));
        ASSERT_TRUE(r.placement.hasTextPosition);
        EXPECT_LT(r.placement.textPosition.Distance(expectedText), 1e-9);
    }

    EXPECT_EQ(measureRadius(edgeBetween(test::indexPart(test::makeBox()), { 0, 0, 0 }, { 10, 0, 0 }).edge, "E1").error,
        "Edge is not circular");
    // A null edge has no curve to inspect; it has to end in the same refusal and not in an
    // exception.
    EXPECT_EQ(measureDiameterLeader(TopoDS_Edge(), "E1").error, "Edge is not circular");
}

TEST(RadiusMeasurements, TextDirectionOfArcs)
{
    const gp_Pnt c(3, 4, 0);
    const double r = 8.0;
    // The text sits 1.5 radii (12) from the centre (3, 4): 12 / sqrt(2) =
    // 8.485281374238571 along X and Y at 45 and 225 degrees.
    const gp_Pnt at45(11.485281374238571, 12.485281374238571, 0);
    const gp_Pnt at225(-5.485281374238571, -4.485281374238571, 0);
    // Radius and diameter point at the middle of the arc; the leader always
    // sits at 45 degrees of the circle's frame.
    const TopoDS_Edge quarter = test::makeArc(c, r, 0, M_PI / 2);
    const TopoDS_Edge lowerLeft = test::makeArc(c, r, M_PI, 3 * M_PI / 2);
    EXPECT_LT(measureRadius(quarter, "E1").record.placement.textPosition.Distance(at45), 1e-9);
    EXPECT_LT(measureDiameter(lowerLeft, "E1").record.placement.textPosition.Distance(at225), 1e-9);
    // For this arc 45 degrees lies outside its own span, so the leader's text ends up opposite the
    // drawn part.
    EXPECT_LT(measureDiameterLeader(lowerLeft, "E1").record.placement.textPosition.Distance(at45), 1e-9);
    EXPECT_NEAR(measureDiameter(lowerLeft, "E1").record.modelValue, 16.0, 1e-12);
}

TEST(AngleMeasurements, EdgeAngles)
{
    const PartIndex box = test::indexPart(test::makeBox(10, 20, 30));
    const PartIndex plate = test::indexPart(test::makeCornerPlate());
    const EdgeRecord& boxX = edgeBetween(box, { 0, 0, 0 }, { 10, 0, 0 });
    const EdgeRecord& boxY = edgeBetween(box, { 0, 0, 0 }, { 0, 20, 0 });
    const EdgeRecord& boxYFar = edgeBetween(box, { 10, 0, 0 }, { 10, 20, 0 });
    const EdgeRecord& alongX = edgeBetween(plate, { 0, 0, 0 }, { 20, 0, 0 });
    // The edge rises at 45 degrees to X. Seen from the shared corner (20, 0, 0) the other edge
    // runs toward -X, so the angle between the two is 180 - 45 = 135.
    const EdgeRecord& slanted = edgeBetween(plate, { 20, 0, 0 }, { 30, 10, 0 });
    // Reversing changes the orientation but keeps the underlying shape, so the same-edge check has
    // to ignore orientation, as IsSame does; IsEqual would take these for two edges.
    const TopoDS_Edge reversed = TopoDS::Edge(alongX.edge.Reversed());
    const TopoDS_Edge arc = test::makeArc({}, 5, 0, 1);
    // This line runs along Y at z = 1 and passes the X edge of the box at a distance of 1, so the
    // two are neither parallel nor in one plane.
    const TopoDS_Edge skew = test::makeSegment({ 0, 5, 1 }, { 0, 9, 1 });

    struct Case {
        const char* name;
        TopoDS_Edge first;
        TopoDS_Edge second;
        // Empty for pairs that must be refused; the error text is then compared instead.
        std::optional<double> degrees;
        QString error;
    };
    const std::vector<Case> cases {
        { "box corner", boxX.edge, boxY.edge, 90.0, {} },
        { "135-degree corner", alongX.edge, slanted.edge, 135.0, {} },
        { "order does not matter", slanted.edge, alongX.edge, 135.0, {} },
        { "same edge", alongX.edge, alongX.edge, {}, "Pick two different edges" },
        { "same edge reversed", alongX.edge, reversed, {}, "Pick two different edges" },
        { "arc and line", arc, alongX.edge, {}, "Pick straight edges to measure an angle" },
        { "parallel edges", boxY.edge, boxYFar.edge, {},
            "The selected edges must be non-parallel and intersect in the same plane" },
        { "skew edges", boxX.edge, skew, {},
            "The selected edges must be non-parallel and intersect in the same plane" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeasurementResult r = measureEdgeAngle(c.first, "E1", c.second, "E2");
        if (!c.degrees) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, c.error);
            continue;
        }
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.record.type, DimensionKind::Angle);
        EXPECT_EQ(r.record.modelUnit, "deg");
        EXPECT_NEAR(r.record.modelValue, *c.degrees, 1e-9);
        ASSERT_EQ(r.record.references.size(), 2u);
        // References keep the order of the arguments, even though the angle is the same either way
        // round.
        EXPECT_EQ(r.record.references[1].id, "E2");
        EXPECT_TRUE(r.record.references[0].shape.IsSame(c.first));
        EXPECT_TRUE(r.record.placement.hasPlane);
        EXPECT_TRUE(r.record.placement.plane.Axis().Direction().IsParallel(gp_Dir(0, 0, 1), 1e-9));
        EXPECT_TRUE(r.record.measurementPoints.empty());
    }
}

TEST(AngleMeasurements, FaceAndEdgeFaceAngles)
{
    const PartIndex plate = test::indexPart(test::makeCornerPlate());
    const FaceRecord& front = planeFace(plate, { 10, 0, 2 }, gp_Dir(0, 1, 0));
    const FaceRecord& slantedFace = planeFace(plate, { 25, 5, 2 }, gp_Dir(1, -1, 0));
    const FaceRecord& back = planeFace(plate, { 10, 10, 2 }, gp_Dir(0, 1, 0));
    const FaceRecord& left = planeFace(plate, { 0, 5, 2 }, gp_Dir(1, 0, 0));
    const FaceRecord& bottom = planeFace(plate, { 5, 5, 0 }, gp_Dir(0, 0, 1));
    const EdgeRecord& alongX = edgeBetween(plate, { 0, 0, 0 }, { 20, 0, 0 });
    const EdgeRecord& slanted = edgeBetween(plate, { 20, 0, 0 }, { 30, 10, 0 });
    const EdgeRecord& vertical = edgeBetween(plate, { 20, 0, 0 }, { 20, 0, 5 });
    // The face is copied out of a temporary index. The copy shares its geometry by handle and
    // stays usable after the index is gone.
    const TopoDS_Face cylinderSide
        = test::firstFaceOfKind(test::indexPart(test::makeCylinder()), SurfaceKind::Cylinder).face;
    DimensionService service;

    struct FaceCase {
        const char* name;
        TopoDS_Face first;
        TopoDS_Face second;
        double degrees;
    };
    // The normals (0, 1, 0) and (1, -1, 0) are 135 degrees apart, but the expected value is the
    // acute angle between the planes, 180 - 135 = 45, and not the 135 degrees of the corner.
    for (const FaceCase& c : std::vector<FaceCase> { { "135-degree corner", front.face, slantedFace.face, 45.0 },
             { "parallel faces", front.face, back.face, 0.0 },
             { "perpendicular faces", front.face, left.face, 90.0 } }) {
        SCOPED_TRACE(c.name);
        const MeasurementResult r = service.measureFaceAngle(c.first, "F1", c.second, "F2");
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.record.type, DimensionKind::FaceAngle);
        EXPECT_EQ(r.record.modelUnit, "deg");
        EXPECT_NEAR(r.record.modelValue, c.degrees, 1e-9);
        EXPECT_EQ(r.record.references.size(), 2u);
        EXPECT_TRUE(r.record.placement.hasTextPosition);
    }
    EXPECT_EQ(service.measureFaceAngle(front.face, "F1", cylinderSide, "F2").error,
        "Face angle currently requires two planar faces");

    struct EdgeFaceCase {
        const char* name;
        TopoDS_Edge edge;
        TopoDS_Face face;
        double degrees;
    };
    // The angle is taken to the face and not to its normal, so an edge along the normal gives 90.
    // The slanted edge (1, 1, 0) is 45 degrees off the normal (0, 1, 0), which leaves 90 - 45 =
    // 45.
    for (const EdgeFaceCase& c : std::vector<EdgeFaceCase> { { "edge in the face", alongX.edge, front.face, 0.0 },
             { "edge along the normal", vertical.edge, bottom.face, 90.0 },
             { "slanted edge", slanted.edge, front.face, 45.0 } }) {
        SCOPED_TRACE(c.name);
        const MeasurementResult r = service.measureEdgeFaceAngle(c.edge, "E1", c.face, "F1");
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.record.type, DimensionKind::EdgeFaceAngle);
        EXPECT_NEAR(r.record.modelValue, c.degrees, 1e-9);
        ASSERT_EQ(r.record.references.size(), 2u);
        EXPECT_EQ(r.record.references[0].type, ReferenceKind::Edge);
        EXPECT_EQ(r.record.references[1].type, ReferenceKind::Face);
        // The text sits at the curve's first parameter, whichever way the edge is oriented.
        const BRepAdaptor_Curve curve(c.edge);
        EXPECT_LT(r.record.placement.textPosition.Distance(curve.Value(curve.FirstParameter())), 1e-12);
    }
    const QString refused = "Edge-face angle requires a straight edge and planar face";
    EXPECT_EQ(service.measureEdgeFaceAngle(test::makeArc({}, 5, 0, 1), "E1", front.face, "F1").error, refused);
    EXPECT_EQ(service.measureEdgeFaceAngle(alongX.edge, "E1", cylinderSide, "F1").error, refused);
    // Three face angles and three edge-face angles are stored; the three refused calls add
    // nothing.
    EXPECT_EQ(service.records().size(), 6u);
}

TEST(AngleMeasurements, ThreePointAngle)
{
    DimensionService service;
    struct Case {
        const char* name;
        gp_Pnt p1;
        gp_Pnt vertex;
        gp_Pnt p3;
        std::optional<double> degrees;
    };
    // For 135 degrees the arms from the vertex are (10, 0, 0) and (-3, 3, 0), with a cosine of -3
    // / sqrt(18) = -0.7071. Points 5e-8 apart count as the same, so the distinctness check needs a
    // tolerance.
    const std::vector<Case> cases {
        { "right angle", { 5, 0, 0 }, { 0, 0, 0 }, { 0, 0, 7 }, 90.0 },
        { "vertex in the middle of a line", { -1, 2, 3 }, { 1, 2, 3 }, { 4, 2, 3 }, 180.0 },
        { "135 degrees", { 10, 0, 0 }, { 0, 0, 0 }, { -3, 3, 0 }, 135.0 },
        { "first point on the vertex", { 1, 1, 1 }, { 1, 1, 1 + 5e-8 }, { 4, 2, 3 }, {} },
        { "third point on the vertex", { 0, 0, 0 }, { 1, 1, 1 }, { 1, 1, 1 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The vertex is the middle argument. No shapes are passed, so the kind of a reference has
        // to come from its id: 0:1/F3 yields a face.
        const MeasurementResult r = service.measureThreePointAngle(c.p1, "V1", c.vertex, "V2", c.p3, "0:1/F3");
        if (!c.degrees) {
            EXPECT_EQ(r.error, "Angle points must be distinct");
            continue;
        }
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.record.type, DimensionKind::ThreePointAngle);
        EXPECT_EQ(r.record.modelUnit, "deg");
        EXPECT_NEAR(r.record.modelValue, *c.degrees, 1e-9);
        ASSERT_EQ(r.record.references.size(), 3u);
        EXPECT_EQ(r.record.references[2].type, ReferenceKind::Face);
        ASSERT_EQ(r.record.measurementPoints.size(), 3u);
        // A distance of exactly 0 means the point is stored as given, without rounding or
        // projection.
        EXPECT_EQ(r.record.measurementPoints[1].Distance(c.vertex), 0.0);
        EXPECT_EQ(r.record.placement.textPosition.Distance(c.vertex), 0.0);
    }
    // Three of the five cases are stored; the two with coincident points are not.
    EXPECT_EQ(service.records().size(), 3u);
}

TEST(AreaVolumeMeasurements, BoxAreaAndVolume)
{
    DimensionService service;
    const TopoDS_Shape box = test::makeBox(10, 20, 30);
    const PartIndex part = test::indexPart(box);
    const FaceRecord& bottom = planeFace(part, { 5, 5, 0 }, gp_Dir(0, 0, 1));

    const MeasurementResult face = service.measureFaceArea(bottom.face, idOf(bottom));
    ASSERT_TRUE(face.ok);
    EXPECT_EQ(face.record.type, DimensionKind::FaceArea);
    EXPECT_EQ(face.record.modelUnit, "mm2");
    // The bottom measures 10 x 20 = 200, and the text goes to its centroid (5, 10, 0).
    EXPECT_NEAR(face.record.modelValue, 200.0, 1e-9);
    EXPECT_LT(face.record.placement.textPosition.Distance(gp_Pnt(5, 10, 0)), 1e-9);
    EXPECT_EQ(face.record.references[0].type, ReferenceKind::Face);
    // For a solid the areas of its faces add up: 2 x (200 + 300 + 600) = 2200.
    EXPECT_NEAR(service.measureFaceArea(box, "0:1:1:1").record.modelValue, 2200.0, 1e-9);
    // Any shape is measured; one without faces has no area.
    const MeasurementResult edge = service.measureFaceArea(part.edges.front().edge, "E1");
    ASSERT_TRUE(edge.ok);
    EXPECT_EQ(edge.record.modelValue, 0.0);

    const MeasurementResult volume = service.measurePartVolume(box, "0:1:1:1");
    ASSERT_TRUE(volume.ok);
    EXPECT_EQ(volume.record.type, DimensionKind::PartVolume);
    EXPECT_EQ(volume.record.modelUnit, "mm3");
    EXPECT_NEAR(volume.record.modelValue, 6000.0, 1e-9);
    EXPECT_LT(volume.record.placement.textPosition.Distance(gp_Pnt(5, 10, 15)), 1e-9);
    ASSERT_EQ(volume.record.references.size(), 1u);
    EXPECT_EQ(volume.record.references[0].type, ReferenceKind::Part);
    EXPECT_EQ(volume.record.references[0].id, "0:1:1:1");
    EXPECT_FALSE(volume.record.references[0].hasPoint);

    // A face encloses no volume and a null shape has nothing to measure; both get the same refusal
    // and not a volume of 0.
    for (const FaceRecord& f : part.faces)
        EXPECT_EQ(service.measurePartVolume(f.face, idOf(f)).error, "Part has no measurable solid volume");
    EXPECT_EQ(service.measurePartVolume(TopoDS_Shape(), "x").error, "Part has no measurable solid volume");
    // Three areas, with the zero area of the edge among them, and one volume; the refused shapes
    // add nothing.
    EXPECT_EQ(service.records().size(), 4u);
}

} // namespace
} // namespace velto
