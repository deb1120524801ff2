/*
 * Checks length measurements on shapes whose sizes can be worked out by hand: edges, arcs and
 * wires, point offsets, signed coordinates, and distances between edges, faces, axes and bodies. A
 * measurement returns a result with a success flag, an error text and a record holding the value,
 * references to the picked geometry and a placement. Some are free functions; others go through a
 * DimensionService, which keeps a record of each success and none of a refusal, so several tests
 * end by counting its records. The last test covers finding the axis of a circular edge or face.
 */
#include "core/LengthMeasurements.h"
#include "core/CircularShapeAxis.h"
#include "core/DimensionService.h"

#include "tests/core/MeasurementShapes.h"
#include "tests/support/FreeformFixtures.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velto {
namespace {

using test::edgeBetween;
using test::idOf;
using test::planeFace;

const gp_Dir front(0, -1, 0);

// Standard_True asks for copied geometry, so the moved shape does not share its curves and
// surfaces with the source. A translation is rigid, so lengths stay as they were.
TopoDS_Shape moved(const TopoDS_Shape& shape, const gp_Vec& by)
{
    gp_Trsf t;
    t.SetTranslation(by);
    return BRepBuilderAPI_Transform(shape, t, Standard_True).Shape();
}

// The base is the centre of the starting circle and the body grows along the axis from there. With
// base z = 40, axis -Z and height 10 it fills z = 30 to 40.
TopoDS_Shape cylinder(const gp_Pnt& base, const gp_Dir& axis, double radius, double height)
{
    return BRepPrimAPI_MakeCylinder(gp_Ax2(base, axis), radius, height).Shape();
}

double distanceToPlane(const gp_Pln& plane, const gp_Pnt& p)
{
    // The distance is unsigned, so a value near zero means the point lies in the plane whichever
    // way the normal points.
    return plane.Distance(p);
}

TEST(LengthMeasurements, StraightEdgeLengthOfEveryBoxEdge)
{
    const PartIndex box = test::indexPart(test::makeBox(10, 20, 30));
    std::vector<double> lengths;
    for (const EdgeRecord& edge : box.edges) {
        const MeasurementResult r = measureStraightEdgeLength(edge.edge, idOf(edge), front);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // The free function fills in the record but gives it no id.
        EXPECT_TRUE(r.record.id.isEmpty());
        EXPECT_EQ(r.record.type, DimensionKind::EdgeLength);
        EXPECT_EQ(r.record.modelUnit, "mm");
        ASSERT_EQ(r.record.references.size(), 1u);
        const GeometryReference& ref = r.record.references[0];
        EXPECT_EQ(ref.type, ReferenceKind::Edge);
        EXPECT_EQ(ref.id, idOf(edge));
        EXPECT_TRUE(ref.shape.IsSame(edge.edge));
        // The edge is measured as a whole, so its reference names no particular point on it.
        EXPECT_FALSE(ref.hasPoint);
        ASSERT_TRUE(r.record.placement.hasPlane);
        // Both ends in the plane put the whole edge in it. This must also hold for the four edges
        // along Y, which are parallel to the front direction and so leave it no help in choosing a
        // plane.
        EXPECT_LT(distanceToPlane(r.record.placement.plane, edge.firstPoint), 1e-9);
        EXPECT_LT(distanceToPlane(r.record.placement.plane, edge.lastPoint), 1e-9);
        EXPECT_TRUE(r.record.measurementPoints.empty());
        lengths.push_back(r.record.modelValue);
    }
    // Sorting makes the check independent of the order in which the index lists edges. A box has
    // four edges in each of its three directions, hence four of each length.
    std::sort(lengths.begin(), lengths.end());
    const std::vector<double> expected { 10, 10, 10, 10, 20, 20, 20, 20, 30, 30, 30, 30 };
    ASSERT_EQ(lengths.size(), expected.size());
    for (std::size_t i = 0; i < lengths.size(); ++i)
        EXPECT_NEAR(lengths[i], expected[i], 1e-9);

    const PartIndex cyl = test::indexPart(test::makeCylinder(10, 30));
    const MeasurementResult circle
        = measureStraightEdgeLength(test::circleAt(cyl, gp_Pnt(0, 0, 0), 10).edge, "E1", front);
    // A circle is refused rather than measured along its arc, and a null edge gets the same
    // message instead of failing inside the kernel.
    EXPECT_FALSE(circle.ok);
    EXPECT_EQ(circle.error, "Edge is not straight (use Radius/Diameter for circular edges)");
    EXPECT_EQ(measureStraightEdgeLength(TopoDS_Edge(), "E1", front).error,
        "Edge is not straight (use Radius/Diameter for circular edges)");
}

TEST(LengthMeasurements, PointOffsets)
{
    // The stored axis is separate from the requested one because an unknown axis value is recorded
    // as Z. An absent direction means the placement must have none, as for aligned offsets.
    struct Case {
        const char* name;
        gp_Pnt p1;
        gp_Pnt p2;
        DistanceAxis axis;
        std::optional<double> value; // absent: fails with `error`
        QString error;
        DistanceAxis storedAxis = DistanceAxis::Aligned;
        std::optional<gp_Dir> direction;
    };
    // Aligned takes the straight distance: the offset (3, 4, 0) gives 5. An axis takes the size of
    // one component: x from 1 to -4 gives 5, z from 3 to -2 gives 5. Points 5e-8 apart already
    // count as coincident, and nine units apart in x still fails along y when y is equal.
    const std::vector<Case> cases {
        { "aligned", { 1, 1, 1 }, { 4, 5, 1 }, DistanceAxis::Aligned, 5.0, {}, DistanceAxis::Aligned, {} },
        { "along x", { 1, 1, 1 }, { -4, 5, 1 }, DistanceAxis::X, 5.0, {}, DistanceAxis::X, gp_Dir(1, 0, 0) },
        { "along y", { 1, 1, 1 }, { 4, 5, 1 }, DistanceAxis::Y, 4.0, {}, DistanceAxis::Y, gp_Dir(0, 1, 0) },
        { "along z below", { 0, 0, 3 }, { 7, 7, -2 }, DistanceAxis::Z, 5.0, {}, DistanceAxis::Z, gp_Dir(0, 0, 1) },
        { "any other axis value is z", { 0, 0, 3 }, { 7, 7, -2 }, static_cast<DistanceAxis>(7), 5.0, {},
            DistanceAxis::Z, gp_Dir(0, 0, 1) },
        { "no offset along y", { 1, 2, 3 }, { 9, 2, 3 }, DistanceAxis::Y, {},
            "The points have no offset along the chosen axis", DistanceAxis::Aligned, {} },
        { "points coincide", { 1, 2, 3 }, { 1, 2, 3 + 5e-8 }, DistanceAxis::Aligned, {}, "The two points coincide",
            DistanceAxis::Aligned, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only points and id strings go in, so the reference kinds must come from the ids: "V1"
        // gives a vertex, and the id ending in "/e2" gives an edge even with its path in front.
        const MeasurementResult r = measurePointOffset(c.p1, "V1", c.p2, "0:1:1:1/e2", front, c.axis);
        if (!c.value) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, c.error);
            // A refused measurement must not leave half a record behind. The stored axis in the
            // failing rows is never compared, because the loop moves on here.
            EXPECT_TRUE(r.record.references.empty());
            continue;
        }
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.record.type, DimensionKind::PointDistance);
        EXPECT_NEAR(r.record.modelValue, *c.value, 1e-12);
        EXPECT_EQ(r.record.distanceAxis, c.storedAxis);
        EXPECT_FALSE(r.record.projectedAlongDirection);
        ASSERT_EQ(r.record.references.size(), 2u);
        EXPECT_EQ(r.record.references[0].type, ReferenceKind::Vertex);
        EXPECT_EQ(r.record.references[1].type, ReferenceKind::Edge);
        EXPECT_EQ(r.record.references[1].point.Distance(c.p2), 0.0);
        // No shape was passed, so the reference keeps just the id and the exact point.
        EXPECT_TRUE(r.record.references[1].shape.IsNull());
        ASSERT_TRUE(r.record.placement.hasPlane);
        EXPECT_LT(distanceToPlane(r.record.placement.plane, c.p1), 1e-9);
        EXPECT_EQ(r.record.placement.hasDirection, c.direction.has_value());
        if (c.direction) {
            EXPECT_TRUE(r.record.placement.direction.IsEqual(*c.direction, 1e-12));
            // The plane holds the measuring direction.
            EXPECT_NEAR(r.record.placement.plane.Axis().Direction().Dot(*c.direction), 0.0, 1e-12);
        } else {
            // Without a direction, the plane must hold both points and so the line between them.
            // With one, only the first point and the direction are required to lie in it; the
            // second point may be off the plane.
            EXPECT_LT(distanceToPlane(r.record.placement.plane, c.p2), 1e-9);
        }
    }
}

TEST(LengthMeasurements, OffsetAlongAGivenDirection)
{
    const gp_Dir d(1, 1, 0);
    // The unit direction is (0.707, 0.707, 0), so the offset (-2, 0, 5) projects to -1.414 and is
    // reported as the magnitude 1.414. Along Y the same points have no offset at all, so success
    // shows that the direction decides the value while the axis is merely stored.
    const MeasurementResult r
        = measurePointOffsetInView(gp_Pnt(0, 0, 0), "V1", gp_Pnt(-2, 0, 5), "V2", front, DistanceAxis::Y, d);
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.record.modelValue, std::sqrt(2.0), 1e-12);
    EXPECT_TRUE(r.record.projectedAlongDirection);
    EXPECT_EQ(r.record.distanceAxis, DistanceAxis::Y);
    EXPECT_TRUE(r.record.placement.hasDirection);
    EXPECT_TRUE(r.record.placement.direction.IsEqual(d, 1e-12));
    EXPECT_TRUE(r.record.placement.hasPlane);

    // The offset (1, -1, 7) is perpendicular to the direction: 1 - 1 + 0 = 0. It is refused
    // although the points are more than 7 apart.
    const MeasurementResult level
        = measurePointOffsetInView(gp_Pnt(0, 0, 0), "V1", gp_Pnt(1, -1, 7), "V2", front, DistanceAxis::Aligned, d);
    EXPECT_FALSE(level.ok);
    EXPECT_EQ(level.error, "The points have no offset along the chosen direction");
}

TEST(LengthMeasurements, DistanceBetweenParallelEdges)
{
    const PartIndex box = test::indexPart(test::makeBox(10, 20, 30));
    // Edges are picked by their end points, so the test does not depend on index numbering. The
    // first three run along Z at three corners of the base; the last is perpendicular to them.
    const EdgeRecord& a = edgeBetween(box, { 0, 0, 0 }, { 0, 0, 30 });
    const EdgeRecord& b = edgeBetween(box, { 10, 0, 0 }, { 10, 0, 30 });
    const EdgeRecord& diagonal = edgeBetween(box, { 10, 20, 0 }, { 10, 20, 30 });
    const EdgeRecord& across = edgeBetween(box, { 0, 0, 0 }, { 10, 0, 0 });

    const MeasurementResult r = measureParallelEdgeDistance(a.edge, idOf(a), b.edge, idOf(b));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.record.type, DimensionKind::PointDistance);
    EXPECT_EQ(r.record.distanceAxis, DistanceAxis::Aligned);
    EXPECT_NEAR(r.record.modelValue, 10.0, 1e-9);
    ASSERT_EQ(r.record.references.size(), 2u);
    const GeometryReference& r1 = r.record.references[0];
    const GeometryReference& r2 = r.record.references[1];
    EXPECT_EQ(r1.type, ReferenceKind::Edge);
    EXPECT_TRUE(r1.shape.IsSame(a.edge));
    EXPECT_TRUE(r1.hasPoint && r2.hasPoint);
    EXPECT_NEAR(r1.point.X(), 0.0, 1e-9);
    EXPECT_NEAR(r2.point.X(), 10.0, 1e-9);
    // Equal z along edges that run in Z makes the line between the two points perpendicular to
    // both, so its length is the distance itself.
    EXPECT_NEAR(r1.point.Z(), r2.point.Z(), 1e-9);
    EXPECT_TRUE(r.record.placement.hasDirection);
    // IsEqual respects the sense: the direction must run from the first edge to the second.
    EXPECT_TRUE(r.record.placement.direction.IsEqual(gp_Dir(1, 0, 0), 1e-12));
    EXPECT_LT(distanceToPlane(r.record.placement.plane, b.firstPoint), 1e-9);

    const MeasurementResult far = measureParallelEdgeDistance(a.edge, idOf(a), diagonal.edge, idOf(diagonal));
    ASSERT_TRUE(far.ok);
    // Opposite corners of the 10 by 20 base: the square root of 100 + 400, about 22.36.
    EXPECT_NEAR(far.record.modelValue, std::sqrt(500.0), 1e-9);

    // One message covers three refusals: the same edge twice, perpendicular edges, and an arc in
    // place of a straight edge.
    const QString refused = "Distance requires two distinct parallel straight edges";
    EXPECT_EQ(measureParallelEdgeDistance(a.edge, "E1", a.edge, "E1").error, refused);
    EXPECT_EQ(measureParallelEdgeDistance(a.edge, "E1", across.edge, "E2").error, refused);
    EXPECT_EQ(measureParallelEdgeDistance(a.edge, "E1", test::makeArc({}, 5, 0, 1), "E2").error, refused);
}

TEST(LengthMeasurements, MinimumDistance)
{
    DimensionService service;
    const TopoDS_Shape left = test::makeBox(10, 10, 10);
    // The second box starts at x = 15 while the first ends at x = 10, which leaves a gap of 5. The
    // boxes overlap in y from 3 to 10, so many point pairs are equally near; just the x of the
    // first point and the separation are checked.
    const TopoDS_Shape right = moved(test::makeBox(10, 10, 10), gp_Vec(15, 3, 0));
    const MeasurementResult r = service.measureMinimumDistance(left, "a", right, "b", front);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.record.type, DimensionKind::MinimumDistance);
    EXPECT_NEAR(r.record.modelValue, 5.0, 1e-7);
    ASSERT_EQ(r.record.measurementPoints.size(), 2u);
    EXPECT_NEAR(r.record.measurementPoints[0].Distance(r.record.measurementPoints[1]), 5.0, 1e-7);
    EXPECT_NEAR(r.record.measurementPoints[0].X(), 10.0, 1e-7);
    ASSERT_EQ(r.record.references.size(), 2u);
    EXPECT_EQ(r.record.references[0].type, ReferenceKind::Part);
    EXPECT_TRUE(r.record.references[1].hasPoint);
    EXPECT_EQ(r.record.references[1].point.Distance(r.record.measurementPoints[1]), 0.0);

    // Sharing the face at x = 10 makes the distance zero, which is reported as an error rather
    // than as a dimension of length 0.
    const TopoDS_Shape touching = moved(test::makeBox(10, 10, 10), gp_Vec(10, 0, 0));
    EXPECT_EQ(service.measureMinimumDistance(left, "a", touching, "b", front).error,
        "Shapes intersect or no minimum distance was found");
    EXPECT_EQ(service.measureMinimumDistance(left, "a", TopoDS_Shape(), "b", front).error, "Invalid shape");
    // Only the first call succeeded; the touching and null shapes added nothing.
    EXPECT_EQ(service.records().size(), 1u);
}

TEST(LengthMeasurements, ArcAndWireLengths)
{
    DimensionService service;
    const PartIndex cyl = test::indexPart(test::makeCylinder(10, 30));
    // A full circle of radius 10 has length 2 x pi x 10.
    const MeasurementResult full = service.measureArcLength(test::circleAt(cyl, gp_Pnt(0, 0, 30), 10).edge, "E2");
    ASSERT_TRUE(full.ok) << full.error.toStdString();
    EXPECT_EQ(full.record.type, DimensionKind::ArcLength);
    EXPECT_NEAR(full.record.modelValue, 20.0 * M_PI, 1e-9);

    const MeasurementResult quarter = service.measureArcLength(test::makeArc({ 1, 1, 0 }, 10, 0, M_PI / 2), "E9");
    ASSERT_TRUE(quarter.ok);
    EXPECT_NEAR(quarter.record.modelValue, 5.0 * M_PI, 1e-9);
    EXPECT_TRUE(quarter.record.placement.hasTextPosition);
    // The text sits at the middle of the arc, not at its centre. At 45 degrees on radius 10 that
    // is 7.07 in x and y from the centre (1, 1, 0).
    const double s = 10.0 / std::sqrt(2.0);
    EXPECT_LT(quarter.record.placement.textPosition.Distance(gp_Pnt(1 + s, 1 + s, 0)), 1e-9);
    EXPECT_FALSE(quarter.record.references[0].hasPoint);

    EXPECT_EQ(service.measureArcLength(test::makeSegment({}, { 1, 0, 0 }), "E1").error,
        "Use Edge Length for a straight edge");

    // Three edges joined end to end, one along each axis: 10 + 20 + 30 = 60.
    const PartIndex box = test::indexPart(test::makeBox(10, 20, 30));
    const EdgeRecord& e1 = edgeBetween(box, { 0, 0, 0 }, { 10, 0, 0 });
    const EdgeRecord& e2 = edgeBetween(box, { 10, 0, 0 }, { 10, 20, 0 });
    const EdgeRecord& e3 = edgeBetween(box, { 10, 20, 0 }, { 10, 20, 30 });
    const MeasurementResult wire
        = service.measureWireLength({ e1.edge, e2.edge, e3.edge }, { idOf(e1), idOf(e2), idOf(e3) });
    ASSERT_TRUE(wire.ok);
    EXPECT_EQ(wire.record.type, DimensionKind::WireLength);
    EXPECT_NEAR(wire.record.modelValue, 60.0, 1e-9);
    ASSERT_EQ(wire.record.references.size(), 3u);
    EXPECT_EQ(wire.record.references[2].id, idOf(e3));
    // Average of the middles (5,0,0), (10,10,0) and (10,20,15).
    EXPECT_LT(wire.record.placement.textPosition.Distance(gp_Pnt(25.0 / 3, 10, 5)), 1e-9);

    const QString refused = "Wire length requires one or more edges";
    // Edges and ids are paired by position, so two ids for three edges are refused, just like an
    // empty list.
    EXPECT_EQ(service.measureWireLength({ e1.edge, e2.edge, e3.edge }, { "E1", "E2" }).error, refused);
    EXPECT_EQ(service.measureWireLength({}, {}).error, refused);
    // The full circle, the quarter arc and the wire.
    EXPECT_EQ(service.records().size(), 3u);
}

// A spline edge measures its length to the precision the geometry gives, in
// its arc length, in a wire with a straight edge, and in the part's edge
// listing that queries and descriptions show; a located copy measures the
// same.
TEST(LengthMeasurements, ASplineEdgeMeasuresItsExactLengthWherever)
{
    DimensionService service;
    // The segment is 5 long, so the wire must measure the spline's length plus 5.
    const TopoDS_Edge segment = test::makeSegment({ 0, 0, -5 }, { 0, 0, 0 });
    for (const test::SplineOfKnownLength& spline : test::splinesOfKnownLength()) {
        SCOPED_TRACE(spline.name);
        const MeasurementResult arc = service.measureArcLength(spline.edge, "E1");
        ASSERT_TRUE(arc.ok) << arc.error.toStdString();
        EXPECT_NEAR(arc.record.modelValue, spline.length, 1e-9);

        const MeasurementResult wire = service.measureWireLength({ segment, spline.edge }, { "E2", "E1" });
        ASSERT_TRUE(wire.ok) << wire.error.toStdString();
        EXPECT_NEAR(wire.record.modelValue, 5.0 + spline.length, 1e-9);

        // The moved edge is indexed as a part of its own, so the index computes the length itself
        // and takes nothing from the service.
        const PartIndex part = test::indexPart(moved(spline.edge, gp_Vec(3, -7, 11)));
        ASSERT_EQ(part.edges.size(), 1u);
        EXPECT_NEAR(part.edges.front().length, spline.length, 1e-9);
    }
}

TEST(LengthMeasurements, CoordinatesKeepTheirSign)
{
    DimensionService service;
    const gp_Pnt origin(1, 1, 1);
    const gp_Pnt below(4, 6, -4);
    // The coordinate is the point minus the origin along the axis, with its sign: -4 - 1 = -5.
    const MeasurementResult z = service.measureCoordinate(below, "V3", DistanceAxis::Z, origin, front);
    ASSERT_TRUE(z.ok);
    EXPECT_EQ(z.record.type, DimensionKind::Coordinate);
    EXPECT_NEAR(z.record.modelValue, -5.0, 1e-12);
    EXPECT_EQ(z.record.distanceAxis, DistanceAxis::Z);
    EXPECT_TRUE(z.record.projectedAlongDirection);
    ASSERT_EQ(z.record.measurementPoints.size(), 2u);
    EXPECT_LT(z.record.measurementPoints[0].Distance(origin), 1e-12);
    // The second measuring point is the origin carried -5 along Z, so it drops the x and y
    // offsets. The reference below still holds the picked point (4, 6, -4).
    EXPECT_LT(z.record.measurementPoints[1].Distance(gp_Pnt(1, 1, -4)), 1e-12);
    EXPECT_TRUE(z.record.placement.direction.IsEqual(gp_Dir(0, 0, 1), 1e-12));
    ASSERT_EQ(z.record.references.size(), 1u);
    EXPECT_EQ(z.record.references[0].point.Distance(below), 0.0);

    // The same two points as an offset along z: a magnitude.
    EXPECT_NEAR(measurePointOffset(origin, "V1", below, "V3", front, DistanceAxis::Z).record.modelValue, 5.0, 1e-12);

    EXPECT_NEAR(service.measureCoordinate(below, "V3", DistanceAxis::X, origin, front).record.modelValue, 3.0, 1e-12);
    // Aligned names no axis to measure along, so it is refused here; with an explicit direction,
    // as in the next call, it is accepted.
    EXPECT_EQ(service.measureCoordinate(below, "V3", DistanceAxis::Aligned, origin, front).error,
        "Coordinate axis must be X, Y or Z");

    // Along -Y the y offset of 6 - 1 = 5 becomes -5, and -5 steps along -Y from the origin lead to
    // (1, 6, 1).
    const MeasurementResult inView
        = service.measureCoordinateInView(below, "V3", DistanceAxis::Aligned, origin, gp_Dir(0, -1, 0), front);
    ASSERT_TRUE(inView.ok);
    EXPECT_NEAR(inView.record.modelValue, -5.0, 1e-12);
    EXPECT_EQ(inView.record.distanceAxis, DistanceAxis::Aligned);
    EXPECT_LT(inView.record.measurementPoints[1].Distance(gp_Pnt(1, 6, 1)), 1e-12);
    // A coordinate of zero is a valid result, whereas an offset of zero between two points is
    // refused.
    const MeasurementResult level
        = service.measureCoordinateInView(origin, "V1", DistanceAxis::Z, origin, gp_Dir(0, 0, 1), front);
    ASSERT_TRUE(level.ok);
    EXPECT_EQ(level.record.modelValue, 0.0);
    // Z, X and the two in-view coordinates. The free offset call never reaches the service and the
    // aligned one was refused.
    EXPECT_EQ(service.records().size(), 4u);
}

TEST(LengthMeasurements, CenterDistance)
{
    DimensionService service;
    const PartIndex cyl = test::indexPart(test::makeCylinder(10, 30));
    const EdgeRecord& bottom = test::circleAt(cyl, gp_Pnt(0, 0, 0), 10);
    const EdgeRecord& top = test::circleAt(cyl, gp_Pnt(0, 0, 30), 10);
    // The circles lie at z = 0 and z = 30 on one axis, so their centres are 30 apart.
    const MeasurementResult r = service.measureCenterDistance(bottom.edge, idOf(bottom), top.edge, idOf(top), front);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.record.type, DimensionKind::CenterDistance);
    EXPECT_NEAR(r.record.modelValue, 30.0, 1e-9);
    ASSERT_EQ(r.record.measurementPoints.size(), 2u);
    EXPECT_LT(r.record.measurementPoints[1].Distance(gp_Pnt(0, 0, 30)), 1e-9);
    EXPECT_LT(r.record.references[0].point.Distance(gp_Pnt(0, 0, 0)), 1e-9);

    // Picking the same circle twice gives two equal centres, with no line between them to
    // dimension.
    EXPECT_EQ(
        service.measureCenterDistance(bottom.edge, "E1", bottom.edge, "E1", front).error, "Circle centers coincide");
    EXPECT_EQ(service.measureCenterDistance(bottom.edge, "E1", test::makeSegment({}, { 1, 0, 0 }), "E2", front).error,
        "Center distance requires two circular edges");
}

TEST(LengthMeasurements, AxisDistance)
{
    const TopoDS_Shape a = cylinder({ 0, 0, 0 }, { 0, 0, 1 }, 5, 20);
    const TopoDS_Shape parallelUp = cylinder({ 12, 0, 3 }, { 0, 0, 1 }, 2, 10);
    const TopoDS_Shape parallelDown = cylinder({ 0, 12, 40 }, { 0, 0, -1 }, 3, 10);
    // Axes of placed parts often differ from parallel by rounding alone.
    const TopoDS_Shape roundingTilt = cylinder({ 12, 0, 3 }, { 1e-15, 0, 1 }, 2, 10);
    const TopoDS_Shape coaxial = cylinder({ 0, 0, 50 }, { 0, 0, 1 }, 8, 5);
    // This axis runs along X and passes the Z axis 30 away without meeting it. It has a shortest
    // distance, yet is refused because the axes are not parallel.
    const TopoDS_Shape across = cylinder({ 0, 30, 10 }, { 1, 0, 0 }, 2, 10);
    const TopoDS_Shape cone = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(-7, 0, 0), gp_Dir(0, 0, 1)), 4, 2, 6).Shape();
    // The index is a temporary, so the face is copied into a shape before the statement ends; the
    // copy keeps its geometry alive through its handles.
    const auto side = [](const TopoDS_Shape& s) {
        return TopoDS_Shape(test::firstFaceOfKind(test::indexPart(s), SurfaceKind::Cylinder).face);
    };
    const TopoDS_Shape aFace = side(a);
    const PartIndex upPart = test::indexPart(parallelUp);
    const TopoDS_Shape upCircle = test::circleAt(upPart, gp_Pnt(12, 0, 3), 2).edge;
    const TopoDS_Shape coneFace = test::firstFaceOfKind(test::indexPart(cone), SurfaceKind::Cone).face;

    struct Case {
        const char* name;
        TopoDS_Shape second;
        std::optional<double> value;
        QString error;
    };
    // The value runs between the axes, not the surfaces: radii 5 and 2 with axes 12 apart give 12,
    // not the gap of 5. Opposed axis senses and a tilt of 1e-15 must still count as parallel,
    // while coaxial cylinders have no distance to show even though their radii differ.
    const std::vector<Case> cases {
        { "cylinder faces", side(parallelUp), 12.0, {} },
        { "face and circular edge", upCircle, 12.0, {} },
        { "opposed parallel axes", side(parallelDown), 12.0, {} },
        { "axes parallel up to rounding", side(roundingTilt), 12.0, {} },
        { "cone face", coneFace, 7.0, {} },
        { "coaxial cylinders", side(coaxial), {}, "Axes intersect or coincide" },
        { "crossing axes", side(across), {}, "Axis distance currently requires parallel axes" },
        { "planar face", test::indexPart(a).faces.back().face, {},
            "Axis distance requires circular edges or cylindrical faces" },
        { "whole solid", parallelUp, {}, "Axis distance requires circular edges or cylindrical faces" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh service for each case lets the failing rows check that it stays empty.
        DimensionService service;
        const MeasurementResult r = service.measureAxisDistance(aFace, "F1", c.second, "F2", front);
        if (!c.value) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, c.error);
            EXPECT_TRUE(service.records().empty());
            continue;
        }
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.record.type, DimensionKind::AxisDistance);
        EXPECT_NEAR(r.record.modelValue, *c.value, 1e-9);
        ASSERT_EQ(r.record.measurementPoints.size(), 2u);
        const gp_Pnt& p1 = r.record.measurementPoints[0];
        const gp_Pnt& p2 = r.record.measurementPoints[1];
        // The bodies start at different heights, so the measuring points cannot just be the axis
        // origins. They must be level for their separation to equal the axis distance.
        EXPECT_NEAR(p1.Distance(p2), *c.value, 1e-9);
        EXPECT_NEAR(p1.Z(), p2.Z(), 1e-9); // level with each other along the axes
        EXPECT_FALSE(r.record.references[1].hasPoint);
        EXPECT_TRUE(r.record.placement.hasPlane);
    }
}

TEST(LengthMeasurements, DistanceBetweenParallelPlanarFaces)
{
    const PartIndex box = test::indexPart(test::makeBox(10, 20, 30));
    // Opposite sides of the box are looked up with the same normal; the point alone tells x = 0
    // from x = 10.
    const FaceRecord& x0 = planeFace(box, { 0, 5, 5 }, gp_Dir(1, 0, 0));
    const FaceRecord& x10 = planeFace(box, { 10, 5, 5 }, gp_Dir(1, 0, 0));
    const FaceRecord& y0 = planeFace(box, { 5, 0, 5 }, gp_Dir(0, 1, 0));
    const FaceRecord& y20 = planeFace(box, { 5, 20, 5 }, gp_Dir(0, 1, 0));
    DimensionService service;

    const MeasurementResult r = service.measureParallelFaceDistance(x0.face, idOf(x0), x10.face, idOf(x10), front);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.record.type, DimensionKind::ParallelFaceDistance);
    EXPECT_NEAR(r.record.modelValue, 10.0, 1e-9);
    ASSERT_EQ(r.record.measurementPoints.size(), 2u);
    // The measuring points follow the order of the arguments: first face, then second.
    EXPECT_NEAR(r.record.measurementPoints[0].X(), 0.0, 1e-9);
    EXPECT_NEAR(r.record.measurementPoints[1].X(), 10.0, 1e-9);
    EXPECT_LT(r.record.references[1].point.Distance(r.record.measurementPoints[1]), 1e-12);
    EXPECT_TRUE(r.record.placement.hasPlane);
    EXPECT_FALSE(r.record.placement.hasDirection);

    // Starting from the far face still gives +20, so swapping the faces does not change the sign.
    EXPECT_NEAR(
        service.measureParallelFaceDistance(y20.face, "F4", y0.face, "F3", front).record.modelValue, 20.0, 1e-9);
    EXPECT_EQ(service.measureParallelFaceDistance(x0.face, "F1", y0.face, "F3", front).error, "Faces are not parallel");

    const TopoDS_Face side = test::firstFaceOfKind(test::indexPart(test::makeCylinder()), SurfaceKind::Cylinder).face;
    EXPECT_EQ(service.measureParallelFaceDistance(x0.face, "F1", side, "F2", front).error,
        "Plane distance requires two planar faces");

    // The second box spans x = 20 to 25, clear of the first, but both tops lie at z = 30. Parallel
    // faces in one plane are refused even when they do not touch.
    const PartIndex other = test::indexPart(moved(test::makeBox(5, 5, 30), gp_Vec(20, 0, 0)));
    const FaceRecord& otherTop = planeFace(other, { 22, 2, 30 }, gp_Dir(0, 0, 1));
    const FaceRecord& top = planeFace(box, { 5, 5, 30 }, gp_Dir(0, 0, 1));
    EXPECT_EQ(
        service.measureParallelFaceDistance(top.face, "F6", otherTop.face, "F6", front).error, "Faces are coplanar");
    // The distances of 10 and 20; the three refusals left no record.
    EXPECT_EQ(service.records().size(), 2u);
}

TEST(CircularShapeAxis, EdgesAndFacesWithAnAxis)
{
    // The base is (1, 2, 3) and the height 10 along Y, so the far circle is centred at (1, 12, 3).
    const PartIndex cyl = test::indexPart(cylinder({ 1, 2, 3 }, { 0, 1, 0 }, 4, 10));
    const TopoDS_Shape cone = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(5, 0, 0), gp_Dir(1, 0, 0)), 4, 2, 6).Shape();
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(3).Shape();

    // An absent axis means the lookup must return false.
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        std::optional<gp_Ax1> axis;
    };
    const std::vector<Case> cases {
        { "circular edge", test::circleAt(cyl, gp_Pnt(1, 12, 3), 4).edge, gp_Ax1({ 1, 12, 3 }, gp_Dir(0, 1, 0)) },
        { "cylinder face", test::firstFaceOfKind(cyl, SurfaceKind::Cylinder).face,
            gp_Ax1({ 1, 2, 3 }, gp_Dir(0, 1, 0)) },
        { "cone face", test::firstFaceOfKind(test::indexPart(cone), SurfaceKind::Cone).face,
            gp_Ax1({ 5, 0, 0 }, gp_Dir(1, 0, 0)) },
        { "straight edge", test::makeSegment({}, { 1, 0, 0 }), {} },
        { "planar face", test::firstFaceOfKind(cyl, SurfaceKind::Plane).face, {} },
        { "sphere face", test::firstFaceOfKind(test::indexPart(sphere), SurfaceKind::Sphere).face, {} },
        { "solid", cyl.shape, {} },
        { "null shape", TopoDS_Shape(), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This start value matches no expected axis, so a lookup that reports success without
        // writing the axis would be caught.
        const gp_Ax1 untouched(gp_Pnt(-9, -9, -9), gp_Dir(0, 0, -1));
        gp_Ax1 axis = untouched;
        EXPECT_EQ(circularShapeAxis(c.shape, axis), c.axis.has_value());
        if (c.axis) {
            // The axis counts as a line: either sense is accepted, and its location may be
            // anywhere along it. A cone's axis, for example, may be placed at the base or the
            // apex.
            EXPECT_TRUE(axis.Direction().IsParallel(c.axis->Direction(), 1e-12));
            EXPECT_LT(gp_Lin(*c.axis).Distance(axis.Location()), 1e-9);
        } else {
            // On failure the output argument must keep its old value exactly, so callers may go on
            // using what they passed in.
            EXPECT_EQ(axis.Location().Distance(untouched.Location()), 0.0);
            EXPECT_TRUE(axis.Direction().IsEqual(untouched.Direction(), 0.0));
        }
    }
}

} // namespace
} // namespace velto
