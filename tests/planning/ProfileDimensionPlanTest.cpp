#include "planning/profile/ProfileDimensionPlan.h"

#include "recognition/profile/ProfileRecognition.h"
#include "tests/planning/PlanningFixtures.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <cmath>

using namespace velto;

namespace {

const double kDeg = M_PI / 180.0;

// The part's profile with its faces and corners as the tests name them.
struct Profile {
    PartIndex part;
    ProfileRecognition recognition;

    // The wall whose edge touches both points (any order), or null.
    const ProfileWall* wallBetween(const gp_Pnt& a, const gp_Pnt& b) const
    {
        for (const ProfileWall& w : recognition.walls) {
            const bool forward = w.start.Distance(a) < 1e-6 && w.end.Distance(b) < 1e-6;
            const bool backward = w.start.Distance(b) < 1e-6 && w.end.Distance(a) < 1e-6;
            if (forward || backward)
                return &w;
        }
        return nullptr;
    }

    const ProfileWall* wallWithNormal(const gp_Dir& normal) const
    {
        for (const ProfileWall& w : recognition.walls) {
            if (w.normal.IsEqual(normal, 1e-9))
                return &w;
        }
        return nullptr;
    }
};

// Rounds the vertical edges (along Z) through the given XY points.
TopoDS_Shape filleted(const TopoDS_Shape& shape, const std::vector<gp_Pnt>& corners, double radius)
{
    BRepFilletAPI_MakeFillet fillet(shape);
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge));
        const gp_Pnt b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
        for (const gp_Pnt& c : corners) {
            if (std::hypot(a.X() - c.X(), a.Y() - c.Y()) < 1e-6 && std::hypot(b.X() - c.X(), b.Y() - c.Y()) < 1e-6)
                fillet.Add(radius, edge);
        }
    }
    return fillet.Shape();
}

Profile profileOf(const TopoDS_Shape& shape)
{
    Profile p { test::indexOnePart(shape), {} };
    p.recognition = recognizeProfile(p.part);
    return p;
}

// 100 x 60 plate, 10 thick, whose (100, 60) corner is cut by a straight wall
// from (100, 60 - 20 tan(angle)) to (80, 60): `angle` to the X axis.
std::vector<gp_Pnt> cutCornerOutline(double angleDegrees)
{
    const double a = 20.0 * std::tan(angleDegrees * kDeg);
    return { gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, 60 - a, 0), gp_Pnt(80, 60, 0), gp_Pnt(0, 60, 0) };
}

const ProfilePositionDimension* positionAt(const ProfileDimensionPlan& plan, const gp_Pnt& point, int axis)
{
    for (const ProfilePositionDimension& p : plan.positions) {
        if (p.axis == axis && p.point.Distance(point) < 1e-6)
            return &p;
    }
    return nullptr;
}

// "c0" when the point is the wall's start, "c1" when its end.
QString endKey(const ProfileWall& wall, const gp_Pnt& point, char axis)
{
    return QStringLiteral("c%1%2").arg(wall.start.Distance(point) < 1e-6 ? '0' : '1').arg(QLatin1Char(axis));
}

ProfileWall straightWall(const gp_Pnt& start, const gp_Pnt& end, const char* face, const gp_Dir& normal)
{
    ProfileWall w;
    w.faceId = QString::fromLatin1(face);
    w.edgeId = w.faceId + QStringLiteral("-edge");
    w.start = start;
    w.end = end;
    w.normal = normal;
    w.axisAligned = isAxisAlignedDirection(normal);
    w.length = start.Distance(end);
    return w;
}

} // namespace

TEST(ProfileDimensionPlan, RectangularPlateGivesFourMidPointPositions)
{
    const Profile p = profileOf(test::makeBox(100, 60, 10));
    ASSERT_EQ(p.recognition.walls.size(), 4u);
    const double z = p.recognition.walls.front().start.Z();
    const gp_Pnt origin(-10, -20, 3);
    const ProfileDimensionPlan plan = planProfileDimensions(p.recognition, {}, {}, origin, gp_Pnt(0, 0, 0));

    EXPECT_TRUE(plan.axes.empty());
    EXPECT_TRUE(plan.messages.isEmpty());
    EXPECT_TRUE(plan.normal.IsEqual(p.recognition.normal, 0.0));
    ASSERT_EQ(plan.positions.size(), 4u);
    // Each wall along its own normal's axis, at its mid-point, from the origin.
    const struct {
        gp_Pnt point;
        int axis;
        double distance;
    } expected[] = { { gp_Pnt(0, 30, z), 1, 10 }, { gp_Pnt(100, 30, z), 1, 110 }, { gp_Pnt(50, 0, z), 2, 20 },
        { gp_Pnt(50, 60, z), 2, 80 } };
    for (const auto& e : expected) {
        const ProfilePositionDimension* d = positionAt(plan, e.point, e.axis);
        ASSERT_NE(d, nullptr) << e.point.X() << ' ' << e.point.Y();
        EXPECT_NEAR(d->distance, e.distance, 1e-9);
        EXPECT_TRUE(d->direction.IsEqual(e.axis == 1 ? gp::DX() : gp::DY(), 0.0));
        EXPECT_TRUE(d->origin.IsEqual(origin, 0.0));
        EXPECT_TRUE(d->key.isEmpty());
        EXPECT_FALSE(d->hasCorner);
        const ProfileWall* wall = p.wallWithNormal(gp_Dir(e.point.X() == 50 ? 0 : (e.point.X() > 50 ? 1 : -1),
            e.point.X() == 50 ? (e.point.Y() > 30 ? 1 : -1) : 0, 0));
        ASSERT_NE(wall, nullptr);
        EXPECT_EQ(d->faceId, wall->faceId);
        EXPECT_EQ(d->edgeId, wall->edgeId);
    }
}

TEST(ProfileDimensionPlan, ProgressiveFacesBecomeSortedTicksOfTheirAxis)
{
    const Profile p = profileOf(test::makeBox(100, 60, 10));
    const ProfileWall* left = p.wallWithNormal(gp_Dir(-1, 0, 0));
    const ProfileWall* right = p.wallWithNormal(gp::DX());
    ASSERT_TRUE(left && right);
    const gp_Pnt tickOrigin(150, 0, 0);
    const ProfileDimensionPlan plan
        = planProfileDimensions(p.recognition, {}, { left->faceId, right->faceId }, gp_Pnt(0, 0, 0), tickOrigin);

    EXPECT_EQ(plan.positions.size(), 2u);
    for (const ProfilePositionDimension& d : plan.positions)
        EXPECT_EQ(d.axis, 2);
    ASSERT_EQ(plan.axes.size(), 1u);
    const ProfileAxisTicks& x = plan.axes.front();
    EXPECT_EQ(x.axis, 1);
    EXPECT_TRUE(x.direction.IsEqual(gp::DX(), 0.0));
    EXPECT_TRUE(x.origin.IsEqual(tickOrigin, 0.0));
    EXPECT_TRUE(x.normal.IsEqual(p.recognition.normal, 0.0));
    ASSERT_EQ(x.ticks.size(), 2u);
    // Nearest the origin first, whatever order the walls came in.
    EXPECT_EQ(x.ticks[0].faceId, right->faceId);
    EXPECT_NEAR(x.ticks[0].distance, 50.0, 1e-9);
    EXPECT_EQ(x.ticks[1].faceId, left->faceId);
    EXPECT_NEAR(x.ticks[1].distance, 150.0, 1e-9);
    EXPECT_TRUE(x.ticks[0].key.isEmpty());
}

// The smaller angle the wall makes with the in-plane axes decides: from 43
// degrees on it is a chamfer for the blends command; below, both of its ends
// are placed, each only along the axis the neighbouring wall leaves open.
TEST(ProfileDimensionPlan, InclinedWallsChamferOrCornerPositions)
{
    const double angles[] = { 30.0, 42.9, 43.0, 44.0, 45.0 };
    for (const double angle : angles) {
        SCOPED_TRACE(angle);
        const Profile p = profileOf(test::makeExtrudedPolygon(cutCornerOutline(angle), gp_Vec(0, 0, 10)));
        ASSERT_EQ(p.recognition.walls.size(), 5u);
        const double z = p.recognition.walls.front().start.Z();
        const gp_Pnt onRight(100, 60 - 20 * std::tan(angle * kDeg), z);
        const gp_Pnt onTop(80, 60, z);
        const ProfileWall* cut = p.wallBetween(onRight, onTop);
        ASSERT_NE(cut, nullptr);
        EXPECT_FALSE(cut->axisAligned);

        const ProfileDimensionPlan plan = planProfileDimensions(p.recognition, {}, {}, gp_Pnt(0, 0, 0), gp_Pnt());
        int midPoints = 0;
        for (const ProfilePositionDimension& d : plan.positions)
            midPoints += d.key.isEmpty() ? 1 : 0;
        EXPECT_EQ(midPoints, 4);
        if (angle >= 43.0) {
            EXPECT_EQ(plan.messages,
                QStringList {
                    QStringLiteral("Wall %1 is a 45-degree chamfer: use blends dimension").arg(cut->faceId) });
            EXPECT_EQ(plan.positions.size(), 4u);
            continue;
        }
        EXPECT_TRUE(plan.messages.isEmpty());
        ASSERT_EQ(plan.positions.size(), 6u);
        // The end on the x = 100 wall is fixed in X by it: only its Y.
        const ProfilePositionDimension* y = positionAt(plan, onRight, 2);
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(y->key, endKey(*cut, onRight, 'y'));
        EXPECT_NEAR(y->distance, onRight.Y(), 1e-9);
        EXPECT_FALSE(y->hasCorner);
        EXPECT_EQ(y->faceId, cut->faceId);
        EXPECT_EQ(y->edgeId, cut->edgeId);
        const ProfilePositionDimension* x = positionAt(plan, onTop, 1);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->key, endKey(*cut, onTop, 'x'));
        EXPECT_NEAR(x->distance, 80.0, 1e-9);
    }
}

// The 30-degree wall with both its corners rounded (radius 3): the fillets
// go to the blends command, and the wall's ends are dimensioned at the sharp
// corners where its line meets the neighbouring walls' lines.
TEST(ProfileDimensionPlan, RoundedCornersAreReplacedByTheSharpCorner)
{
    const std::vector<gp_Pnt> outline = cutCornerOutline(30.0);
    const Profile p
        = profileOf(filleted(test::makeExtrudedPolygon(outline, gp_Vec(0, 0, 10)), { outline[2], outline[3] }, 3.0));
    ASSERT_TRUE(p.recognition.ok) << p.recognition.messages.join(';').toStdString();
    ASSERT_EQ(p.recognition.walls.size(), 7u);
    const double z = p.recognition.walls.front().start.Z();
    const gp_Pnt sharpRight(outline[2].X(), outline[2].Y(), z);
    const gp_Pnt sharpTop(outline[3].X(), outline[3].Y(), z);

    QStringList arcFaces;
    const ProfileWall* cut = nullptr;
    for (const ProfileWall& w : p.recognition.walls) {
        if (w.curveKind != 0)
            arcFaces << w.faceId;
        else if (!w.axisAligned)
            cut = &w;
    }
    ASSERT_EQ(arcFaces.size(), 2);
    ASSERT_NE(cut, nullptr);

    const ProfileDimensionPlan plan = planProfileDimensions(p.recognition, {}, {}, gp_Pnt(0, 0, 0), gp_Pnt());
    EXPECT_EQ(plan.messages,
        (QStringList { QStringLiteral("Wall %1 is a rounded (fillet) edge: use blends dimension").arg(arcFaces[0]),
            QStringLiteral("Wall %1 is a rounded (fillet) edge: use blends dimension").arg(arcFaces[1]) }));
    EXPECT_EQ(plan.positions.size(), 6u);
    for (const auto& [sharp, axis] : { std::pair { sharpRight, 2 }, std::pair { sharpTop, 1 } }) {
        const ProfilePositionDimension* d = positionAt(plan, sharp, axis);
        ASSERT_NE(d, nullptr) << axis;
        EXPECT_TRUE(d->hasCorner);
        EXPECT_EQ(d->faceId, cut->faceId);
        EXPECT_NEAR(d->distance, axis == 2 ? sharp.Y() : sharp.X(), 1e-6);
        // The corner's ends are those of the arc that rounds it: 3 tan(30 or
        // 60 degrees / 2) from the sharp point along each wall.
        const double half = axis == 2 ? 60.0 : 30.0;
        const double setback = 3.0 * std::tan(half / 2.0 * kDeg);
        EXPECT_NEAR(d->cornerStart.Distance(sharp), setback, 1e-6);
        EXPECT_NEAR(d->cornerEnd.Distance(sharp), setback, 1e-6);
        EXPECT_TRUE(p.wallBetween(d->cornerStart, d->cornerEnd)) << "an arc wall";
    }
    EXPECT_EQ(positionAt(plan, sharpRight, 1), nullptr) << "closed in X by the x = 100 wall";
    EXPECT_EQ(positionAt(plan, sharpTop, 2), nullptr) << "closed in Y by the y = 60 wall";

    // Only the cut wall: no fillet messages, but its corners still come from
    // the arcs.
    const ProfileDimensionPlan only = planProfileDimensions(p.recognition, { cut->faceId }, {}, gp_Pnt(), gp_Pnt());
    EXPECT_TRUE(only.messages.isEmpty());
    ASSERT_EQ(only.positions.size(), 2u);
    EXPECT_TRUE(only.positions[0].hasCorner);
    EXPECT_TRUE(only.positions[1].hasCorner);
}

// A roof: walls at 26.6 and 18.4 degrees meet at an apex rounded to radius 4
// (askew, so that the arc's normal is not a world axis). Both walls reach the
// same sharp corner, which is dimensioned once per axis.
TEST(ProfileDimensionPlan, ASharedSharpCornerIsDimensionedOncePerAxis)
{
    const std::vector<gp_Pnt> outline
        = { gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, 20, 0), gp_Pnt(60, 40, 0), gp_Pnt(0, 20, 0) };
    const Profile p = profileOf(filleted(test::makeExtrudedPolygon(outline, gp_Vec(0, 0, 5)), { outline[3] }, 4.0));
    ASSERT_EQ(p.recognition.walls.size(), 6u);
    const double z = p.recognition.walls.front().start.Z();
    const gp_Pnt apex(60, 40, z);

    const ProfileDimensionPlan plan = planProfileDimensions(p.recognition, {}, {}, gp_Pnt(), gp_Pnt());
    EXPECT_EQ(plan.messages.size(), 1);
    // Three mid-points (y = 0, x = 0, x = 100), one Y position at each eave,
    // and the apex once along X and once along Y.
    EXPECT_EQ(plan.positions.size(), 7u);
    int atApex = 0;
    for (const ProfilePositionDimension& d : plan.positions)
        atApex += d.point.Distance(apex) < 1e-6 ? 1 : 0;
    EXPECT_EQ(atApex, 2);
    ASSERT_NE(positionAt(plan, apex, 1), nullptr);
    ASSERT_NE(positionAt(plan, apex, 2), nullptr);
    EXPECT_NE(positionAt(plan, gp_Pnt(100, 20, z), 2), nullptr);
    EXPECT_NE(positionAt(plan, gp_Pnt(0, 20, z), 2), nullptr);
}

// One inclined wall without neighbours is placed at both ends along the two
// world axes of the profile plane; a diagonal normal counts as X.
TEST(ProfileDimensionPlan, InPlaneAxesFollowTheNormal)
{
    struct Case {
        gp_Dir normal;
        gp_Pnt end;
        QStringList keys;
    };
    const Case cases[] = {
        { gp::DZ(), gp_Pnt(10, 3, 0), { "c0x", "c0y", "c1x", "c1y" } },
        { gp::DX(), gp_Pnt(0, 10, 3), { "c0y", "c0z", "c1y", "c1z" } },
        { gp_Dir(1, 1, 0), gp_Pnt(0, 10, 3), { "c0y", "c0z", "c1y", "c1z" } },
        { gp_Dir(0, -1, 0), gp_Pnt(3, 0, 10), { "c0x", "c0z", "c1x", "c1z" } },
    };
    for (const Case& c : cases) {
        ProfileRecognition r;
        r.normal = c.normal;
        r.walls.push_back(straightWall(gp_Pnt(0, 0, 0), c.end, "P/F1", gp_Dir(1, -1, 1)));
        const ProfileDimensionPlan plan = planProfileDimensions(r, {}, {}, gp_Pnt(0, 0, 0), gp_Pnt());
        QStringList keys;
        for (const ProfilePositionDimension& d : plan.positions)
            keys << d.key;
        EXPECT_EQ(keys, c.keys) << c.normal.X() << ' ' << c.normal.Y() << ' ' << c.normal.Z();
    }

    ProfileRecognition empty;
    empty.normal = gp_Dir(0, 1, 0);
    const ProfileDimensionPlan plan = planProfileDimensions(empty, {}, {}, gp_Pnt(), gp_Pnt());
    EXPECT_TRUE(plan.positions.empty() && plan.axes.empty() && plan.messages.isEmpty());
    EXPECT_TRUE(plan.normal.IsEqual(gp_Dir(0, 1, 0), 0.0));
}

// A wall running square to an in-plane axis that is still not axis-aligned
// (a bevel leaning out of the profile plane along a straight side) has both
// ends at one offset along that axis: it is dimensioned there once, at the
// first end that is not fixed by a neighbour.
TEST(ProfileDimensionPlan, AWallSquareToAnAxisIsPlacedOnceAlongIt)
{
    ProfileRecognition alone;
    alone.normal = gp::DZ();
    alone.walls.push_back(straightWall(gp_Pnt(0, 5, 0), gp_Pnt(100, 5, 0), "P/F1", gp_Dir(0, -1, 1)));
    QStringList keys;
    for (const ProfilePositionDimension& d : planProfileDimensions(alone, {}, {}, gp_Pnt(), gp_Pnt()).positions)
        keys << d.key;
    EXPECT_EQ(keys, (QStringList { "c0x", "c0y", "c1x" }));

    // A 100 long bar whose 60 x 20 section has 5 and 10 mm bevels on its
    // front edges: the top (55 wide) is the largest face, and its outline
    // runs along the back, the two ends and the upper bevel at y = 5, whose
    // ends the end walls fix in X.
    const std::vector<gp_Pnt> section = { gp_Pnt(0, 10, 0), gp_Pnt(0, 60, 0), gp_Pnt(0, 60, 20), gp_Pnt(0, 5, 20),
        gp_Pnt(0, 0, 15), gp_Pnt(0, 0, 10) };
    const Profile p = profileOf(test::makeExtrudedPolygon(section, gp_Vec(100, 0, 0)));
    ASSERT_TRUE(p.recognition.ok) << p.recognition.messages.join(';').toStdString();
    const ProfileWall* bevel = p.wallWithNormal(gp_Dir(0, -1, 1));
    ASSERT_NE(bevel, nullptr);
    const ProfileDimensionPlan plan = planProfileDimensions(p.recognition, {}, {}, gp_Pnt(0, 0, 0), gp_Pnt());
    std::vector<const ProfilePositionDimension*> onBevel;
    for (const ProfilePositionDimension& d : plan.positions) {
        if (d.faceId == bevel->faceId)
            onBevel.push_back(&d);
    }
    ASSERT_EQ(onBevel.size(), 1u);
    EXPECT_EQ(onBevel[0]->axis, 2);
    EXPECT_NEAR(onBevel[0]->distance, 5.0, 1e-9);
    EXPECT_EQ(plan.positions.size(), 4u) << "three mid-points and the bevel";
}

TEST(ProfileDimensionPlan, AxisEntriesShareTheZSlot)
{
    ProfileDimensionPlan plan;
    plan.tickOrigin = gp_Pnt(1, 2, 3);
    plan.progressiveFaceIds = { QStringLiteral("P/F1") };
    plan.addWallDimension(QStringLiteral("P/F1"), QStringLiteral("P/E1"), gp_Pnt(5, 5, 8), 3, {});
    plan.addWallDimension(QStringLiteral("P/F1"), QStringLiteral("P/E2"), gp_Pnt(5, 5, 13), 7, {});
    plan.addWallDimension(QStringLiteral("P/F2"), QStringLiteral("P/E3"), gp_Pnt(5, -4, 0), 2, QStringLiteral("c1y"));
    ASSERT_EQ(plan.axes.size(), 1u);
    EXPECT_EQ(plan.axes[0].axis, 3);
    ASSERT_EQ(plan.axes[0].ticks.size(), 2u);
    EXPECT_NEAR(plan.axes[0].ticks[1].distance, 10.0, 1e-12);
    ASSERT_EQ(plan.positions.size(), 1u);
    EXPECT_NEAR(plan.positions[0].distance, 4.0, 1e-12);
    EXPECT_EQ(plan.positions[0].key, QStringLiteral("c1y"));
}

TEST(ProfileDimensionPlanHelpers, DominantAxisAndLineCrossing)
{
    const std::pair<gp_Dir, int> dominant[] = { { gp_Dir(1, 1, 0), 1 }, { gp_Dir(0, -1, 1), 2 }, { gp_Dir(1, 1, 1), 1 },
        { gp_Dir(0.1, 0.2, -1), 3 }, { gp_Dir(-0.5, 0.2, 0.1), 1 } };
    for (const auto& [direction, code] : dominant) {
        const DominantAxis axis = dominantAxisCode(direction);
        EXPECT_EQ(axis.code, code);
        EXPECT_TRUE(axis.direction.IsEqual(code == 1 ? gp::DX() : code == 2 ? gp::DY() : gp::DZ(), 0.0));
    }

    const gp_Dir n = gp::DZ();
    const ProfileWall a = straightWall(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), "A", n);
    const ProfileWall b = straightWall(gp_Pnt(20, 5, 0), gp_Pnt(20, 15, 0), "B", n);
    const std::optional<gp_Pnt> crossing = closestPointOnLine(a, b);
    ASSERT_TRUE(crossing);
    EXPECT_LT(crossing->Distance(gp_Pnt(20, 0, 0)), 1e-12);
    // Skew lines: the point of A's line nearest B's.
    const ProfileWall skew = straightWall(gp_Pnt(4, -3, 7), gp_Pnt(4, 3, 7), "S", n);
    ASSERT_TRUE(closestPointOnLine(a, skew));
    EXPECT_LT(closestPointOnLine(a, skew)->Distance(gp_Pnt(4, 0, 0)), 1e-12);
    EXPECT_FALSE(closestPointOnLine(a, straightWall(gp_Pnt(0, 5, 0), gp_Pnt(-10, 5, 0), "P", n)));
    EXPECT_FALSE(closestPointOnLine(a, straightWall(gp_Pnt(3, 3, 0), gp_Pnt(3, 3, 5e-8), "D", n)));
}
