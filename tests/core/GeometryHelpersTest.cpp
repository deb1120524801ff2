/*
 * Checks the geometry helpers against hand-worked numbers: straight edges, arcs, lines and planes
 * go in, and points, directions and frames come out. The tests for the more varied helpers walk a
 * table of named rows, and SCOPED_TRACE adds the row's name to a failure. Where a helper can
 * refuse its input, an absent optional in the row means the call must return false, and the ASSERT
 * on that comes before the optional is read. Several outputs start at odd values, so that a
 * refused call can be seen to leave them alone. The builders and comparisons at the top serve all
 * these tests.
 */
#include "core/GeometryHelpers.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace velto {
namespace {

// Default tolerance for points and plane distances. It has to stay well below the tiny offsets in
// the tables: an apex expected at z = 2.5e-7 could not be told from z = 0 with a tolerance of
// 1e-6.
constexpr double kTol = 1e-9;

// Straight edge from a to b, which must be distinct points, or Edge() throws. Each call makes its
// own vertices, so two segments with a common end meet in space without sharing a topological
// vertex.
TopoDS_Edge segment(const gp_Pnt& a, const gp_Pnt& b)
{
    return BRepBuilderAPI_MakeEdge(a, b).Edge();
}

// Arc about the origin in the XY plane, between two angles in radians. Angle 0 lies on +X and
// angles grow toward +Y, as in onCircle.
TopoDS_Edge arcEdge(double radius, double first, double last)
{
    return BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), radius), first, last).Edge();
}

gp_Pnt onCircle(double radius, double angle)
{
    return gp_Pnt(radius * std::cos(angle), radius * std::sin(angle), 0.0);
}

::testing::AssertionResult samePoint(const gp_Pnt& actual, const gp_Pnt& expected, double tol = kTol)
{
    if (actual.Distance(expected) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.X() << ", " << actual.Y() << ", " << actual.Z()
                                         << "), expected (" << expected.X() << ", " << expected.Y() << ", "
                                         << expected.Z() << ")";
}

::testing::AssertionResult sameDir(const gp_Dir& actual, const gp_Dir& expected)
{
    // The tolerance is an angle in radians, and opposite directions do not match, so the sign of a
    // normal is tested too. gp_Dir normalises its input, so rows may give directions of any length
    // other than zero.
    if (actual.IsEqual(expected, 1e-9))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.X() << ", " << actual.Y() << ", " << actual.Z()
                                         << "), expected (" << expected.X() << ", " << expected.Y() << ", "
                                         << expected.Z() << ")";
}

// Unsigned angle at the apex, from 0 to 180 degrees. Both points must differ from the apex, since
// gp_Vec::Angle throws on a vector of zero length.
double angleDegrees(const gp_Pnt& a, const gp_Pnt& apex, const gp_Pnt& b)
{
    return gp_Vec(apex, a).Angle(gp_Vec(apex, b)) * 180.0 / M_PI;
}

// One row for edgeAngleApex. Rows that must fail leave the leg points and the angle at their
// defaults, and the test does not read them.
struct ApexCase {
    std::string name;
    TopoDS_Edge first;
    TopoDS_Edge second;
    std::optional<gp_Pnt> apex; // absent: must fail
    gp_Pnt firstLegPoint;
    gp_Pnt secondLegPoint;
    double angle = 0.0;
};

TEST(GeometryHelpers, EdgeAngleApex)
{
    const gp_Pnt o(0, 0, 0);
    const double s = std::sqrt(0.5);
    // A leg point is the middle of its edge: the edge from x = 2 to x = 4 gives x = 3, even though
    // the apex lies off the edge at x = 0. The short edge has its middle at 0.2, less than 1 from
    // the apex, so the expected point is x = 1. Lines that just miss each other put the apex
    // halfway between them: a gap of 5e-7 gives z = 2.5e-7, while a gap of 2e-6 is refused.
    const std::vector<ApexCase> cases = {
        { "right corner sharing a vertex", segment(o, { 10, 0, 0 }), segment(o, { 0, 5, 0 }), o, { 5, 0, 0 },
            { 0, 2.5, 0 }, 90.0 },
        // The measured angle is the corner's own, not its supplement.
        { "135-degree corner", segment(o, { 10, 0, 0 }), segment({ -4, 4, 0 }, o), o, { 5, 0, 0 }, { -2, 2, 0 },
            135.0 },
        { "lines meet beyond both edges", segment({ 2, 0, 3 }, { 4, 0, 3 }), segment({ 0, 3, 3 }, { 0, 5, 3 }),
            gp_Pnt(0, 0, 3), { 3, 0, 3 }, { 0, 4, 3 }, 90.0 },
        // A leg shorter than 1 is pushed out to 1 from the apex.
        { "short leg", segment(o, { 0.4, 0, 0 }), segment(o, { 0, 0, 7 }), o, { 1, 0, 0 }, { 0, 0, 3.5 }, 90.0 },
        // An edge centred on the apex uses its own direction as the leg.
        { "edge centred on the apex", segment({ -1, 0, 0 }, { 1, 0, 0 }), segment(o, { 0, 2, 0 }), o, { 1, 0, 0 },
            { 0, 1, 0 }, 90.0 },
        { "lines pass 5e-7 apart", segment(o, { 10, 0, 0 }), segment({ 0, 0, 5e-7 }, { 0, 10, 5e-7 }),
            gp_Pnt(0, 0, 2.5e-7), { 5, 0, 0 }, { 0, 5, 5e-7 }, 90.0 },
        { "45-degree corner in a tilted plane", segment(o, { 10, 0, 0 }), segment(o, { 10 * s, 0, 10 * s }), o,
            { 5, 0, 0 }, { 5 * s, 0, 5 * s }, 45.0 },
        { "collinear edges", segment(o, { 1, 0, 0 }), segment({ 2, 0, 0 }, { 3, 0, 0 }), std::nullopt, {}, {} },
        { "parallel edges", segment(o, { 1, 0, 0 }), segment({ 0, 1, 0 }, { 1, 1, 0 }), std::nullopt, {}, {} },
        { "skew lines 2e-6 apart", segment(o, { 10, 0, 0 }), segment({ 0, 0, 2e-6 }, { 0, 10, 2e-6 }), std::nullopt, {},
            {} },
        { "an arc is not straight", segment(o, { 10, 0, 0 }), arcEdge(5, 0, 1), std::nullopt, {}, {} },
        { "null edge", segment(o, { 10, 0, 0 }), TopoDS_Edge(), std::nullopt, {}, {} },
    };
    for (const ApexCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects this point, so a value left over from here cannot pass for a result.
        gp_Pnt a(-99, -99, -99);
        gp_Pnt apex(-99, -99, -99);
        gp_Pnt b(-99, -99, -99);
        gp_Pln plane;
        const bool ok = edgeAngleApex(c.first, c.second, a, apex, b, plane);
        // A mismatch ends the whole test, not just this row, because the code below dereferences
        // the optional.
        ASSERT_EQ(ok, c.apex.has_value());
        if (!ok) {
            EXPECT_TRUE(samePoint(apex, gp_Pnt(-99, -99, -99))) << "outputs untouched on failure";
            continue;
        }
        EXPECT_TRUE(samePoint(apex, *c.apex));
        EXPECT_TRUE(samePoint(a, c.firstLegPoint));
        EXPECT_TRUE(samePoint(b, c.secondLegPoint));
        // The angle is worked out from the three returned points, so it also checks that the legs
        // lie on the proper sides of the apex.
        EXPECT_NEAR(angleDegrees(a, apex, b), c.angle, 1e-9);
        for (const gp_Pnt& p : { a, apex, b })
            EXPECT_NEAR(plane.Distance(p), 0.0, 1e-9);
    }
}

// One row for parallelEdgeDistance. p2 counts only when p1 is present.
struct ParallelCase {
    std::string name;
    TopoDS_Edge first;
    TopoDS_Edge second;
    std::optional<gp_Pnt> p1; // absent: must fail
    gp_Pnt p2;
};

TEST(GeometryHelpers, ParallelEdgeDistance)
{
    const gp_Pnt o(0, 0, 0);
    // p1 lies on the first edge and p2 is its foot on the second line, which may be off the second
    // edge. Spans 0 to 10 and 6 to 16 share 6 to 10, so both points are at x = 10. Spans 0 to 10
    // and 15 to 20 share nothing, so p1 is the facing end, x = 10, and p2 is (10, 5, 0), before
    // the second edge begins. A rise of 1e-3 over a length of 10, about 1e-4 radians, is already
    // not parallel.
    const std::vector<ParallelCase> cases = {
        // Overlapping spans: the upper end of the shared part.
        { "second inside the first", segment(o, { 10, 0, 0 }), segment({ 2, 5, 0 }, { 8, 5, 0 }), gp_Pnt(8, 0, 0),
            { 8, 5, 0 } },
        { "second reversed", segment(o, { 10, 0, 0 }), segment({ 8, 5, 0 }, { 2, 5, 0 }), gp_Pnt(8, 0, 0),
            { 8, 5, 0 } },
        { "partial overlap", segment(o, { 10, 0, 0 }), segment({ 6, 0, 4 }, { 16, 0, 4 }), gp_Pnt(10, 0, 0),
            { 10, 0, 4 } },
        // Apart along the direction: the end of edge 1 that faces edge 2.
        { "second beyond the first", segment(o, { 10, 0, 0 }), segment({ 15, 5, 0 }, { 20, 5, 0 }), gp_Pnt(10, 0, 0),
            { 10, 5, 0 } },
        { "second before the first", segment({ 20, 0, 0 }, { 30, 0, 0 }), segment({ 0, 5, 0 }, { 10, 5, 0 }),
            gp_Pnt(20, 0, 0), { 20, 5, 0 } },
        { "collinear edges", segment(o, { 10, 0, 0 }), segment({ 12, 0, 0 }, { 20, 0, 0 }), std::nullopt, {} },
        { "not parallel", segment(o, { 10, 0, 0 }), segment({ 0, 5, 0 }, { 10, 5, 1e-3 }), std::nullopt, {} },
        { "an arc is not straight", segment(o, { 10, 0, 0 }), arcEdge(5, 0, 1), std::nullopt, {} },
        { "null edge", TopoDS_Edge(), segment(o, { 10, 0, 0 }), std::nullopt, {} },
    };
    for (const ParallelCase& c : cases) {
        SCOPED_TRACE(c.name);
        gp_Pnt p1;
        gp_Pnt p2;
        gp_Pln plane;
        const bool ok = parallelEdgeDistance(c.first, c.second, p1, p2, plane);
        ASSERT_EQ(ok, c.p1.has_value());
        if (!ok)
            continue;
        EXPECT_TRUE(samePoint(p1, *c.p1));
        EXPECT_TRUE(samePoint(p2, c.p2));
        // The plane holds both lines.
        EXPECT_TRUE(plane.Location().IsEqual(p1, kTol));
        EXPECT_NEAR(plane.Distance(p2), 0.0, kTol);
        // The edges in the rows that succeed all run along X. A normal square to X, with p1 and p2
        // in the plane, therefore puts both lines in it. A new row along another direction would
        // need a different check here.
        EXPECT_TRUE(plane.Axis().Direction().IsNormal(gp_Dir(1, 0, 0), 1e-12));
    }
}

TEST(GeometryHelpers, EdgeHelpersHonourTheEdgeLocation)
{
    // A located edge: its geometry is stored untransformed; reading the raw
    // curve without the location would put the line at z = 0.
    gp_Trsf lift;
    lift.SetTranslation(gp_Vec(0, 0, 7));
    const TopoDS_Edge moved = TopoDS::Edge(segment({ 0, 0, 0 }, { 10, 0, 0 }).Moved(TopLoc_Location(lift)));

    gp_Pnt foot;
    ASSERT_TRUE(projectPointOnStraightEdge(gp_Pnt(3, 3, 3), moved, foot));
    // The foot keeps x = 3 and takes y = 0 and z = 7 from the moved line.
    EXPECT_TRUE(samePoint(foot, gp_Pnt(3, 0, 7)));

    gp_Pnt a;
    gp_Pnt apex;
    gp_Pnt b;
    gp_Pln plane;
    // The second edge is built at z = 7 directly. If the location were ignored, the two lines
    // would be 7 apart and no apex would be found.
    ASSERT_TRUE(edgeAngleApex(moved, segment({ 0, 0, 7 }, { 0, 4, 7 }), a, apex, b, plane));
    EXPECT_TRUE(samePoint(apex, gp_Pnt(0, 0, 7)));
    EXPECT_TRUE(samePoint(a, gp_Pnt(5, 0, 7)));
}

TEST(GeometryHelpers, ProjectPointOnStraightEdge)
{
    const TopoDS_Edge edge = segment({ 0, 0, 0 }, { 10, 0, 0 });
    gp_Pnt foot;
    ASSERT_TRUE(projectPointOnStraightEdge(gp_Pnt(4, 3, -2), edge, foot));
    EXPECT_TRUE(samePoint(foot, gp_Pnt(4, 0, 0)));
    // The foot may lie beyond the edge's ends.
    ASSERT_TRUE(projectPointOnStraightEdge(gp_Pnt(15, 3, 4), edge, foot));
    EXPECT_TRUE(samePoint(foot, gp_Pnt(15, 0, 0)));

    // Reset first, because the calls above have already written a foot.
    foot = gp_Pnt(-1, -1, -1);
    EXPECT_FALSE(projectPointOnStraightEdge(gp_Pnt(1, 1, 1), arcEdge(5, 0, 1), foot));
    EXPECT_FALSE(projectPointOnStraightEdge(gp_Pnt(1, 1, 1), TopoDS_Edge(), foot));
    EXPECT_TRUE(samePoint(foot, gp_Pnt(-1, -1, -1)));
}

struct PlaneCase {
    std::string name;
    gp_Pnt p1;
    gp_Pnt p2;
    gp_Dir view;
    std::optional<gp_Dir> normal; // absent: must fail
};

TEST(GeometryHelpers, PlaneThroughPoints)
{
    const double s = std::sqrt(0.5);
    // The normal is the view direction less its part along the unit segment direction u. For u =
    // (1, 0, 0), the view (1, 0, 1) leaves (0, 0, 1). When nothing is left, the normal is u x Z,
    // here (0, -1, 0), and when u itself is along Z it is u x Y, here (-1, 0, 0). The last two
    // rows bracket the distance at which points count as coincident.
    const std::vector<PlaneCase> cases = {
        { "view across the segment", { 0, 0, 0 }, { 10, 0, 0 }, { 0, 0, 1 }, gp_Dir(0, 0, 1) },
        // Only the part of the view direction across the segment counts.
        { "oblique view", { 0, 0, 0 }, { 10, 0, 0 }, { 1, 0, 1 }, gp_Dir(0, 0, 1) },
        { "view at 45 degrees about the segment", { 1, 2, 3 }, { 1, 2, 13 }, { 0, s, s }, gp_Dir(0, 1, 0) },
        { "view along the segment falls back to u x Z", { 0, 0, 0 }, { 10, 0, 0 }, { 1, 0, 0 }, gp_Dir(0, -1, 0) },
        { "segment and view along Z fall back to u x Y", { 0, 0, 0 }, { 0, 0, 10 }, { 0, 0, -1 }, gp_Dir(-1, 0, 0) },
        { "points 2e-7 apart are distinct", { 0, 0, 0 }, { 2e-7, 0, 0 }, { 0, 0, 1 }, gp_Dir(0, 0, 1) },
        { "points 5e-8 apart coincide", { 0, 0, 0 }, { 5e-8, 0, 0 }, { 0, 0, 1 }, std::nullopt },
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        gp_Pln plane(gp_Pnt(-5, -5, -5), gp_Dir(1, 1, 1));
        const bool ok = planeThroughPoints(c.p1, c.p2, c.view, plane);
        ASSERT_EQ(ok, c.normal.has_value());
        if (!ok) {
            EXPECT_TRUE(samePoint(plane.Location(), gp_Pnt(-5, -5, -5)));
            continue;
        }
        const gp_Ax3& frame = plane.Position();
        EXPECT_TRUE(samePoint(frame.Location(), c.p1));
        EXPECT_TRUE(sameDir(frame.Direction(), *c.normal));
        EXPECT_TRUE(sameDir(frame.XDirection(), gp_Dir(gp_Vec(c.p1, c.p2))));
        // gp_Ax3 can also hold a left-handed frame, so handedness is checked apart from the two
        // axes.
        EXPECT_TRUE(frame.Direct());
    }
}

// One row for planeAlongDirection, which returns its plane directly. There is no failing outcome,
// so the normal is not optional.
struct AlongCase {
    std::string name;
    gp_Pnt p1;
    gp_Pnt p2;
    gp_Dir measuring;
    gp_Dir view;
    gp_Dir normal;
};

TEST(GeometryHelpers, PlaneAlongDirection)
{
    const double s = std::sqrt(0.5);
    // M is the measuring direction. If the segment is not along M, the normal is M x (p2 - p1):
    // (1, 0, 0) x (10, 0, 5) = (0, -5, 0), which gives (0, -1, 0). Otherwise the view less its
    // part along M decides, so (1, s, s) leaves (0, s, s).
    const std::vector<AlongCase> cases = {
        { "holds the segment", { 0, 0, 0 }, { 10, 5, 0 }, { 1, 0, 0 }, { 0, 0, 1 }, { 0, 0, 1 } },
        { "holds the segment whatever the view", { 0, 0, 0 }, { 10, 0, 5 }, { 1, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 } },
        { "points along M use the view", { 0, 0, 0 }, { 10, 0, 0 }, { 1, 0, 0 }, { 1, s, s }, { 0, s, s } },
        { "coincident points use the view", { 3, 3, 3 }, { 3, 3, 3 }, { 0, 1, 0 }, { 0, 0, 1 }, { 0, 0, 1 } },
        { "view along M falls back to M x Z", { 0, 0, 0 }, { 10, 0, 0 }, { 1, 0, 0 }, { -1, 0, 0 }, { 0, -1, 0 } },
        { "M along Z falls back to M x Y", { 0, 0, 0 }, { 0, 0, 4 }, { 0, 0, 1 }, { 0, 0, 1 }, { -1, 0, 0 } },
    };
    for (const AlongCase& c : cases) {
        SCOPED_TRACE(c.name);
        const gp_Ax3 frame = planeAlongDirection(c.p1, c.p2, c.measuring, c.view).Position();
        EXPECT_TRUE(samePoint(frame.Location(), c.p1));
        EXPECT_TRUE(sameDir(frame.Direction(), c.normal));
        EXPECT_TRUE(sameDir(frame.XDirection(), c.measuring));
        EXPECT_TRUE(sameDir(frame.YDirection(), frame.Direction().Crossed(frame.XDirection())));
    }
}

TEST(GeometryHelpers, ArcMidDirection)
{
    const gp_Circ flat(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1)), 10.0);
    // A frame whose X + Y differs from any arc middle tested below.
    const gp_Circ tilted(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0)), 10.0);
    const double s = std::sqrt(0.5);
    struct Case {
        const char* name;
        // Held by reference, so the circles must outlive the table.
        const gp_Circ& circle;
        double first;
        double last;
        gp_Dir expected;
    };
    // On the tilted circle angle 0 points along +Y and a quarter turn along +Z. The second quarter
    // has its middle at 135 degrees, hence (0, -s, s). Full, reversed and empty ranges do not use
    // the middle angle: they give the frame's X + Y, (0, s, s), where the middle of the full
    // circle would have been (0, -1, 0).
    const std::vector<Case> cases = {
        { "half arc", flat, 0.0, M_PI, { 0, 1, 0 } },
        { "arc across the seam", flat, 1.5 * M_PI, 2.5 * M_PI, { 1, 0, 0 } },
        { "negative start", flat, -M_PI, 0.0, { 0, -1, 0 } },
        { "tilted second quarter", tilted, 0.5 * M_PI, M_PI, { 0, -s, s } },
        { "tilted half", tilted, 0.0, M_PI, { 0, 0, 1 } },
        { "full circle", tilted, 0.0, 2.0 * M_PI, { 0, s, s } },
        { "reversed range", tilted, M_PI, 0.0, { 0, s, s } },
        { "empty range", tilted, 1.0, 1.0, { 0, s, s } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameDir(arcMidDirection(c.circle, c.first, c.last), c.expected));
    }
    // A circle of radius zero has no middle point apart from its centre.
    const gp_Circ point(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0.0);
    EXPECT_TRUE(sameDir(arcMidDirection(point, 0.0, M_PI), gp_Dir(s, s, 0)));
}

TEST(GeometryHelpers, NearestPointOnArc)
{
    const double r = 10.0;
    const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), r);
    const double quarter = 0.5 * M_PI;
    struct Case {
        const char* name;
        double first;
        double last;
        gp_Pnt point;
        gp_Pnt expected;
    };
    // The order of choice is the point's own angle, then the opposite angle, then the nearer end.
    // On the quarter from 0 to 90 degrees, a point at 180 degrees gives angle 0, because its
    // opposite lies on the arc, although the end at 90 is closer in angle. A point at 90 degrees
    // plus 0.3 radians has neither angle on the arc, so it gets the end at 90.
    const std::vector<Case> cases = {
        { "toward the point", 0, quarter, onCircle(25, 0.3), onCircle(r, 0.3) },
        { "opposite point on the arc", 0, quarter, onCircle(25, M_PI), onCircle(r, 0) },
        { "nearer end is the start", 0, quarter, onCircle(25, 1.5 * M_PI + 0.1), onCircle(r, 0) },
        { "nearer end is the last", 0, quarter, onCircle(25, quarter + 0.3), onCircle(r, quarter) },
        { "arc across the seam", 1.5 * M_PI, 2.5 * M_PI, onCircle(25, 0.1), onCircle(r, 0.1) },
        { "across the seam, opposite", 1.5 * M_PI, 2.5 * M_PI, onCircle(25, M_PI - 0.2), onCircle(r, -0.2) },
        { "point out of plane is pulled into it", 0, quarter, gp_Pnt(20, 0, 20), onCircle(r, 0) },
        { "point at the centre uses the X axis", 0.0, quarter, gp_Pnt(0, 0, 0), onCircle(r, 0) },
        // A full circle: the point toward `point`, left out of plane.
        { "full circle", 0, 2 * M_PI, gp_Pnt(20, 0, 20), gp_Pnt(r * std::sqrt(0.5), 0, r * std::sqrt(0.5)) },
        { "full circle, point at the centre", 0, 2 * M_PI, gp_Pnt(0, 0, 0), onCircle(r, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(samePoint(nearestPointOnArc(circle, c.first, c.last, c.point), c.expected));
    }
}

TEST(GeometryHelpers, IntersectLinePlane)
{
    const gp_Pln plane(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1));
    gp_Pnt hit;
    ASSERT_TRUE(intersectLinePlane(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 1), plane, hit));
    EXPECT_TRUE(samePoint(hit, gp_Pnt(5, 5, 5)));
    // The line extends both ways from its point.
    ASSERT_TRUE(intersectLinePlane(gp_Pnt(1, 2, 9), gp_Dir(0, 0, 1), plane, hit));
    EXPECT_TRUE(samePoint(hit, gp_Pnt(1, 2, 5)));

    // |N.d| = 2e-7 still meets the plane, far away; 5e-8 counts as parallel.
    ASSERT_TRUE(intersectLinePlane(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 2e-7), plane, hit));
    // The hit is about 2.5e7 away along X, since 5 / 2e-7 = 2.5e7, so only Z is compared, and more
    // loosely than by kTol.
    EXPECT_NEAR(hit.Z(), 5.0, 1e-6);
    hit = gp_Pnt(-1, -1, -1);
    EXPECT_FALSE(intersectLinePlane(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 5e-8), plane, hit));
    EXPECT_FALSE(intersectLinePlane(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), plane, hit));
    EXPECT_TRUE(samePoint(hit, gp_Pnt(-1, -1, -1)));
}

TEST(GeometryHelpers, ProjectPointOnPlane)
{
    // The normal points down here, and the foot must not depend on its sense.
    EXPECT_TRUE(
        samePoint(projectPointOnPlane(gp_Pnt(1, 2, 9), gp_Pln(gp_Pnt(0, 0, 5), gp_Dir(0, 0, -1))), gp_Pnt(1, 2, 5)));
    const gp_Pln tilted(gp_Pnt(1, 1, 1), gp_Dir(1, 1, 0));
    const gp_Pnt p(4, 0, 2);
    const gp_Pnt q = projectPointOnPlane(p, tilted);
    EXPECT_NEAR(tilted.Distance(q), 0.0, kTol);
    // Lying in the plane and being offset from p along the normal together fix the foot, here (3,
    // -1, 2). p must stay off the plane, as IsParallel throws on a zero vector.
    EXPECT_TRUE(gp_Vec(q, p).IsParallel(gp_Vec(1, 1, 0), 1e-12));
    // A point already in the plane projects to itself.
    EXPECT_TRUE(samePoint(projectPointOnPlane(q, tilted), q));
}

} // namespace
} // namespace velto
