/*
 * Tests the call that measures a stored dimension again from the shapes and points of its
 * references and writes the result back into the same record. Small helpers build references,
 * edges, faces and a record whose value starts at -1. The first test runs a table of records and
 * compares success and value, the second holds splines to known lengths, and the third looks at
 * what else is rewritten: reference points, plane, text position and measurement points. As the
 * call changes its argument, a record copied after a call carries its results along.
 */
#include "project/DimensionRemeasure.h"
#include "tests/support/FreeformFixtures.h"
#include "tests/support/GeometryAssertions.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <cmath>

using namespace velto;
using velto::test::samePoint;

namespace {

constexpr double kPi = 3.141592653589793;

GeometryReference ref(const TopoDS_Shape& shape, ReferenceKind kind)
{
    GeometryReference r;
    r.id = QStringLiteral("x");
    r.type = kind;
    r.shape = shape;
    return r;
}

// Without a shape the reference gets a vertex built at the point, so shape and stored point agree.
// With a shape the two may disagree on purpose: a later test passes an edge with a point far off
// it to see whether the point is replaced.
GeometryReference pointRef(
    const gp_Pnt& point, ReferenceKind kind = ReferenceKind::Vertex, const TopoDS_Shape& shape = {})
{
    GeometryReference r = ref(shape.IsNull() ? BRepBuilderAPI_MakeVertex(point).Shape() : shape, kind);
    r.point = point;
    r.hasPoint = true;
    return r;
}

TopoDS_Shape line(const gp_Pnt& a, const gp_Pnt& b)
{
    return BRepBuilderAPI_MakeEdge(a, b).Edge();
}

TopoDS_Shape circle(const gp_Pnt& centre, double radius, const gp_Dir& axis = gp::DZ())
{
    return BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(centre, axis), radius)).Edge();
}

// The face is cut to -5..5 in both surface parameters because a bare gp_Pln is unbounded. The face
// area row relies on the resulting square: 10 * 10 = 100.
TopoDS_Shape plane(const gp_Pnt& origin, const gp_Dir& normal)
{
    return BRepBuilderAPI_MakeFace(gp_Pln(origin, normal), -5.0, 5.0, -5.0, 5.0).Face();
}

DimensionRecord record(DimensionKind kind, std::vector<GeometryReference> references)
{
    DimensionRecord r;
    r.type = kind;
    r.references = std::move(references);
    // No successful re-measure below is expected to give -1, so a value that was never written
    // cannot pass for a measured one.
    r.modelValue = -1.0;
    return r;
}

} // namespace

TEST(DimensionRemeasure, ValuesOfEveryKind)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape();
    // With its axis at x = 12 and a radius of 3 the cylinder reaches from x = 9 to x = 15 and so
    // overlaps the box, which ends at x = 10. The axis distance row measures from the same axis to
    // a circle centred at (12, 12, 40), 12 away.
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(12.0, 0.0, 0.0), gp::DZ()), 3.0, 5.0).Shape();
    TopoDS_Shape cylinderFace;
    // The solid has two flat caps besides its side. Asking each face for its surface type finds
    // the side without relying on the order in which the explorer visits them.
    for (TopExp_Explorer it(cylinder, TopAbs_FACE); it.More(); it.Next()) {
        if (BRepAdaptor_Surface(TopoDS::Face(it.Current())).GetType() == GeomAbs_Cylinder)
            cylinderFace = it.Current();
    }
    // The parameters 0 to pi give an edge from (10, 0, 0) to (-10, 0, 0): its chord is 20, its arc
    // 10 * pi. The edge length row expects the chord and the wire length row the arc, so a mix-up
    // of the two would show.
    const TopoDS_Shape semicircle
        = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp::Origin(), gp::DZ()), 10.0), 0.0, kPi).Edge();

    struct Case {
        const char* name;
        DimensionRecord record;
        bool ok;
        double value;
    };
    // The referenced point is at z = 2 and the first measurement point at z = 9, so the coordinate
    // is 2 - 9 = -7. The progressive group reports the size, 7; without a group the sign stays.
    DimensionRecord progressive = record(DimensionKind::Coordinate, { pointRef(gp_Pnt(0.0, 0.0, 2.0)) });
    progressive.measurementPoints = { gp_Pnt(0.0, 0.0, 9.0), gp_Pnt() };
    progressive.groupType = DimensionGroupType::Progressive;
    DimensionRecord signedCoordinate = progressive;
    signedCoordinate.groupType = DimensionGroupType::None;
    // The two points differ in z alone, so along X the coordinate is 0. Here 0 is a valid result,
    // unlike the distance of two coincident points, which fails.
    DimensionRecord alongDirection = signedCoordinate;
    alongDirection.placement.hasDirection = true;
    alongDirection.placement.direction = gp::DX();
    DimensionRecord threePoints = progressive;
    threePoints.measurementPoints.push_back(gp_Pnt());
    DimensionRecord boxX = record(DimensionKind::BoundingBox, { ref(box, ReferenceKind::Part) });
    boxX.distanceAxis = DistanceAxis::X;
    // A leader succeeds with a null shape and keeps its 42, because its value is not measured. A
    // null shape is a failure for a measured kind, as the row with the missing second shape shows.
    DimensionRecord leader = record(DimensionKind::Leader, { ref({}, ReferenceKind::Face) });
    leader.modelValue = 42.0;

    // Opposite directions count as parallel: normals Z and -Z give a face angle of 0 and a
    // parallel distance of 4, and a circle axis of -Z is parallel to the cylinder's Z. The
    // tolerance is tight, though: a tilt of 1e-6 rad already makes the parallel distance fail.
    const Case cases[] = {
        { "leader keeps its value", leader, true, 42.0 },
        { "edge length is the chord of a semicircle",
            record(DimensionKind::EdgeLength, { ref(semicircle, ReferenceKind::Edge) }), true, 20.0 },
        { "radius", record(DimensionKind::Radius, { ref(circle(gp::Origin(), 5.0), ReferenceKind::Edge) }), true, 5.0 },
        { "diameter", record(DimensionKind::Diameter, { ref(circle(gp::Origin(), 5.0), ReferenceKind::Edge) }), true,
            10.0 },
        { "diameter of a line",
            record(DimensionKind::Diameter, { ref(line(gp::Origin(), gp_Pnt(1, 0, 0)), ReferenceKind::Edge) }), false,
            -1.0 },
        { "radius of a face: wrong shape type",
            record(DimensionKind::Radius, { ref(plane(gp::Origin(), gp::DZ()), ReferenceKind::Edge) }), false, -1.0 },
        { "angle of two edges",
            record(DimensionKind::Angle,
                { ref(line(gp::Origin(), gp_Pnt(5, 0, 0)), ReferenceKind::Edge),
                    ref(line(gp::Origin(), gp_Pnt(5, 5, 0)), ReferenceKind::Edge) }),
            true, 45.0 },
        // The cylinder cuts into the box: 0 is no distance.
        { "minimum distance of touching shapes",
            record(
                DimensionKind::MinimumDistance, { ref(box, ReferenceKind::Part), ref(cylinder, ReferenceKind::Part) }),
            false, 0.0 },
        { "face angle parallel",
            record(DimensionKind::FaceAngle,
                { ref(plane(gp::Origin(), gp::DZ()), ReferenceKind::Face),
                    ref(plane(gp_Pnt(0, 0, 4), gp::DZ().Reversed()), ReferenceKind::Face) }),
            true, 0.0 },
        { "face angle perpendicular",
            record(DimensionKind::FaceAngle,
                { ref(plane(gp::Origin(), gp::DZ()), ReferenceKind::Face),
                    ref(plane(gp::Origin(), gp::DX()), ReferenceKind::Face) }),
            true, 90.0 },
        { "edge face angle",
            record(DimensionKind::EdgeFaceAngle,
                { ref(line(gp::Origin(), gp_Pnt(1, 0, 1)), ReferenceKind::Edge),
                    ref(plane(gp::Origin(), gp::DZ()), ReferenceKind::Face) }),
            true, 45.0 },
        { "three point angle",
            record(DimensionKind::ThreePointAngle,
                { pointRef(gp_Pnt(5, 0, 0)), pointRef(gp::Origin()), pointRef(gp_Pnt(0, 0, 7)) }),
            true, 90.0 },
        // The angle of a zero vector raises a kernel error: the record fails.
        { "three point angle of coincident points",
            record(DimensionKind::ThreePointAngle,
                { pointRef(gp::Origin()), pointRef(gp::Origin()), pointRef(gp_Pnt(0, 0, 7)) }),
            false, -1.0 },
        { "wire length",
            record(DimensionKind::WireLength,
                { ref(line(gp::Origin(), gp_Pnt(3, 0, 0)), ReferenceKind::Edge),
                    ref(semicircle, ReferenceKind::Edge) }),
            true, 3.0 + 10.0 * kPi },
        { "wire with a face",
            record(DimensionKind::WireLength,
                { ref(line(gp::Origin(), gp_Pnt(3, 0, 0)), ReferenceKind::Edge),
                    ref(plane(gp::Origin(), gp::DZ()), ReferenceKind::Face) }),
            false, -1.0 },
        { "coordinate, progressive", progressive, true, 7.0 },
        // Aligned is no axis: the re-measure takes Z for it, where drawing
        // and grouping take X (worldAxisDirection names the fall-back).
        { "coordinate, signed, aligned along Z", signedCoordinate, true, -7.0 },
        { "coordinate along a direction", alongDirection, true, 0.0 },
        { "coordinate with three points", threePoints, false, -1.0 },
        { "face area", record(DimensionKind::FaceArea, { ref(plane(gp::Origin(), gp::DZ()), ReferenceKind::Face) }),
            true, 100.0 },
        { "part volume", record(DimensionKind::PartVolume, { ref(box, ReferenceKind::Part) }), true, 6000.0 },
        { "bounding box aligned is Z", record(DimensionKind::BoundingBox, { ref(box, ReferenceKind::Part) }), true,
            30.0 },
        { "bounding box X", boxX, true, 10.0 },
        { "centre distance",
            record(DimensionKind::CenterDistance,
                { ref(circle(gp::Origin(), 2.0), ReferenceKind::Edge),
                    ref(circle(gp_Pnt(3, 4, 0), 1.0), ReferenceKind::Edge) }),
            true, 5.0 },
        { "axis distance",
            record(DimensionKind::AxisDistance,
                { ref(cylinderFace, ReferenceKind::Face),
                    ref(circle(gp_Pnt(12, 12, 40), 1.0, gp::DZ().Reversed()), ReferenceKind::Edge) }),
            true, 12.0 },
        { "axis distance, skew axes",
            record(DimensionKind::AxisDistance,
                { ref(cylinderFace, ReferenceKind::Face),
                    ref(circle(gp_Pnt(12, 12, 40), 1.0, gp::DX()), ReferenceKind::Edge) }),
            false, -1.0 },
        { "parallel faces",
            record(DimensionKind::ParallelFaceDistance,
                { ref(plane(gp_Pnt(1, 1, 0), gp::DZ()), ReferenceKind::Face),
                    ref(plane(gp_Pnt(7, 3, 4), gp::DZ().Reversed()), ReferenceKind::Face) }),
            true, 4.0 },
        { "faces 1e-6 rad apart",
            record(DimensionKind::ParallelFaceDistance,
                { ref(plane(gp::Origin(), gp::DZ()), ReferenceKind::Face),
                    ref(plane(gp_Pnt(0, 0, 4), gp_Dir(std::sin(1e-6), 0.0, std::cos(1e-6))), ReferenceKind::Face) }),
            false, -1.0 },
        { "missing second shape",
            record(DimensionKind::CenterDistance,
                { ref(circle(gp::Origin(), 2.0), ReferenceKind::Edge), ref({}, ReferenceKind::Edge) }),
            false, -1.0 },
        { "wrong reference count", record(DimensionKind::Radius, {}), false, -1.0 },
    };
    // The row is copied because the table is const and the call writes into the record.
    for (Case c : cases) {
        const bool ok = recomputeDimensionValue(c.record);
        EXPECT_EQ(ok, c.ok) << c.name;
        // In a failing row -1 means that the value is not compared. The overlapping shapes are the
        // exception: the call returns false but has stored 0, and that 0 is checked.
        if (c.ok || c.value != -1.0) {
            EXPECT_NEAR(c.record.modelValue, c.value, 1e-7) << c.name;
        }
    }
}

// A project reopened measures a spline edge's arc and wire lengths to the
// precision the geometry gives, as the measurement that made them did: no
// note of a changed value.
TEST(DimensionRemeasure, ASplineEdgeMeasuresItsExactLength)
{
    for (const test::SplineOfKnownLength& spline : test::splinesOfKnownLength()) {
        SCOPED_TRACE(spline.name);
        DimensionRecord arc = record(DimensionKind::ArcLength, { ref(spline.edge, ReferenceKind::Edge) });
        ASSERT_TRUE(recomputeDimensionValue(arc));
        EXPECT_NEAR(arc.modelValue, spline.length, 1e-9);
        // The straight edge adds exactly 3, so the sum is held to the same 1e-9 as the arc length
        // alone.
        DimensionRecord wire = record(DimensionKind::WireLength,
            { ref(line(gp::Origin(), gp_Pnt(3, 0, 0)), ReferenceKind::Edge), ref(spline.edge, ReferenceKind::Edge) });
        ASSERT_TRUE(recomputeDimensionValue(wire));
        EXPECT_NEAR(wire.modelValue, 3.0 + spline.length, 1e-9);
    }
}

TEST(DimensionRemeasure, ReplacedPointsPlanesAndTextPositions)
{
    // Two parallel edges 4 apart, aligned: both points and the plane follow
    // the edges.
    DimensionRecord distance = record(DimensionKind::PointDistance,
        { pointRef(gp_Pnt(99, 99, 99), ReferenceKind::Edge, line(gp::Origin(), gp_Pnt(10, 0, 0))),
            pointRef(gp_Pnt(-9, -9, -9), ReferenceKind::Edge, line(gp_Pnt(2, 4, 0), gp_Pnt(6, 4, 0))) });
    // The edges run along y = 0 and y = 4, both in the plane z = 0, so they are 4 apart. The
    // stored points, had they been kept, would give about 187.
    ASSERT_TRUE(recomputeDimensionValue(distance));
    EXPECT_NEAR(distance.modelValue, 4.0, 1e-12);
    EXPECT_TRUE(distance.placement.hasPlane);
    EXPECT_NEAR(distance.references[0].point.Distance(distance.references[1].point), 4.0, 1e-12);
    // The normal may point either way, hence the absolute value.
    EXPECT_NEAR(std::abs(distance.placement.plane.Axis().Direction().Z()), 1.0, 1e-12);

    // Along X the edges are not used: the stored points give |dx|.
    DimensionRecord alongX = record(DimensionKind::PointDistance,
        { pointRef(gp_Pnt(1, 0, 0), ReferenceKind::Edge, line(gp::Origin(), gp_Pnt(10, 0, 0))),
            pointRef(gp_Pnt(-2, 4, 0), ReferenceKind::Edge, line(gp_Pnt(2, 4, 0), gp_Pnt(6, 4, 0))) });
    alongX.distanceAxis = DistanceAxis::X;
    ASSERT_TRUE(recomputeDimensionValue(alongX));
    // The value is |-2 - 1| = 3. The points must stay as they were, since the next record is
    // copied from this one and measures between them.
    EXPECT_EQ(alongX.modelValue, 3.0);
    EXPECT_FALSE(alongX.placement.hasPlane);
    EXPECT_TRUE(samePoint(alongX.references[0].point, gp_Pnt(1, 0, 0)));

    // The copy still has its axis set to X, so this also shows that the projection direction wins
    // over the axis: the stored points are 4 apart along Y but 3 along X.
    DimensionRecord projected = alongX;
    projected.projectedAlongDirection = true;
    projected.placement.hasDirection = true;
    projected.placement.direction = gp::DY();
    ASSERT_TRUE(recomputeDimensionValue(projected));
    EXPECT_EQ(projected.modelValue, 4.0);

    DimensionRecord same
        = record(DimensionKind::PointDistance, { pointRef(gp_Pnt(1, 1, 1)), pointRef(gp_Pnt(1, 1, 1)) });
    EXPECT_FALSE(recomputeDimensionValue(same));

    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape();
    DimensionRecord volume = record(DimensionKind::PartVolume, { ref(box, ReferenceKind::Part) });
    ASSERT_TRUE(recomputeDimensionValue(volume));
    EXPECT_TRUE(volume.placement.hasTextPosition);
    EXPECT_TRUE(samePoint(volume.placement.textPosition, gp_Pnt(5, 10, 15), 1e-9));

    DimensionRecord bounds = record(DimensionKind::BoundingBox, { ref(box, ReferenceKind::Part) });
    ASSERT_TRUE(recomputeDimensionValue(bounds));
    ASSERT_EQ(bounds.measurementPoints.size(), 2u);
    EXPECT_TRUE(samePoint(bounds.measurementPoints[1], gp_Pnt(10, 20, 30), 1e-6));

    // A part meshed for display (as the window meshes every part) keeps
    // its true box: a cylinder of radius 5 standing 10 high on the origin,
    // its seam turned away from the axes so that no mesh node lies on an
    // extreme.
    const TopoDS_Shape meshed
        = BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ(), gp_Dir(1, 1, 0)), 5.0, 10.0).Shape();
    // The constructor does the meshing and stores the triangles with the shape. At 0.5 rad per
    // step a chord can lie 5 * (1 - cos 0.25), about 0.16, inside the circle, so a box taken from
    // the mesh would miss the 1e-9 tolerance below.
    BRepMesh_IncrementalMesh(meshed, 0.5, false, 0.5, false);
    // Diameter and height are both 10, so one expected value serves the three axes. The
    // measurement points are the low and high corners of the whole box, whichever axis is
    // measured.
    for (const DistanceAxis axis : { DistanceAxis::X, DistanceAxis::Y, DistanceAxis::Z }) {
        DimensionRecord extent = record(DimensionKind::BoundingBox, { ref(meshed, ReferenceKind::Part) });
        extent.distanceAxis = axis;
        ASSERT_TRUE(recomputeDimensionValue(extent));
        EXPECT_NEAR(extent.modelValue, 10.0, 1e-9) << static_cast<int>(axis);
        ASSERT_EQ(extent.measurementPoints.size(), 2u);
        EXPECT_TRUE(samePoint(extent.measurementPoints[0], gp_Pnt(-5, -5, 0), 1e-9));
        EXPECT_TRUE(samePoint(extent.measurementPoints[1], gp_Pnt(5, 5, 10), 1e-9));
    }

    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 3.0, 5.0).Shape();
    TopoDS_Shape side;
    for (TopExp_Explorer it(cylinder, TopAbs_FACE); it.More(); it.Next()) {
        if (BRepAdaptor_Surface(TopoDS::Face(it.Current())).GetType() == GeomAbs_Cylinder)
            side = it.Current();
    }
    // The axes run along Z through (0, 0) and (12, 0), so the measuring line could sit at any
    // height. The test leaves that height open and asks only that the second point lies on the
    // circle's axis, level with the first.
    DimensionRecord axes = record(DimensionKind::AxisDistance,
        { ref(side, ReferenceKind::Face), ref(circle(gp_Pnt(12, 0, 40), 1.0), ReferenceKind::Edge) });
    ASSERT_TRUE(recomputeDimensionValue(axes));
    ASSERT_EQ(axes.measurementPoints.size(), 2u);
    EXPECT_NEAR(axes.measurementPoints[0].Distance(axes.measurementPoints[1]), 12.0, 1e-9);
    EXPECT_TRUE(samePoint(axes.measurementPoints[1], gp_Pnt(12, 0, axes.measurementPoints[0].Z())));

    // The facing sides at x = 10 and x = 13 are parallel, so many pairs of points are 3 apart and
    // y and z are not compared. The x values also fix the order: the first point belongs to the
    // first reference.
    DimensionRecord gap = record(DimensionKind::MinimumDistance,
        { ref(box, ReferenceKind::Part),
            ref(BRepPrimAPI_MakeBox(gp_Pnt(13, 0, 0), 1.0, 1.0, 1.0).Shape(), ReferenceKind::Part) });
    ASSERT_TRUE(recomputeDimensionValue(gap));
    EXPECT_NEAR(gap.modelValue, 3.0, 1e-9);
    ASSERT_EQ(gap.measurementPoints.size(), 2u);
    EXPECT_NEAR(gap.measurementPoints[0].X(), 10.0, 1e-9);
    EXPECT_NEAR(gap.measurementPoints[1].X(), 13.0, 1e-9);
}
