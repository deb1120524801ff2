// Where a callout's leader may end on its feature: the lines a view draws
// for a face, as the hidden-line removal draws them, and what a leader end
// read back from a project is checked against.
#include "drawing/dimensions/FeatureLeaderTargets.h"

#include "core/PartIndex.h"

#include "tests/support/ShapeFixtures.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Tool.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace velto {
namespace {

// A disc of radius 10 and height 6 about Z with a boss of radius 5 up to
// z = 9, turned from a profile: the disc's side meets its top at a crease,
// its side has a seam, and the disc hides the boss from below.
ModelIndex disc()
{
    BRepBuilderAPI_MakePolygon profile;
    for (const gp_Pnt& p :
        { gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 0, 6), gp_Pnt(5, 0, 6), gp_Pnt(5, 0, 9), gp_Pnt(0, 0, 9) })
        profile.Add(p);
    profile.Close();
    ModelIndex model;
    model.addPart(QStringLiteral("p"), QStringLiteral("p"),
        BRepPrimAPI_MakeRevol(BRepBuilderAPI_MakeFace(profile.Wire()).Face(), gp::OZ()).Shape());
    return model;
}

QString edgeWhere(const ModelIndex& model, const std::function<bool(const EdgeRecord&)>& wanted)
{
    for (const EdgeRecord& edge : model.parts.front().edges) {
        if (wanted(edge))
            return QStringLiteral("p/E%1").arg(edge.index);
    }
    return {};
}

TEST(FeatureLeaderTargets, LeaderEndsOnlyWhereTheViewDrawsTheLine)
{
    const ModelIndex model = disc();
    ModelSightLines sight(model);
    auto rim = [&model](double radius, double z) {
        return edgeWhere(model, [radius, z](const EdgeRecord& e) {
            return e.isCircle && std::abs(e.circleRadius - radius) < 1e-9 && std::abs(e.circleCenter.Z() - z) < 1e-9;
        });
    };
    const QString topRim = rim(10, 6);
    const QString bossRim = rim(5, 9);
    const QString seam = edgeWhere(model, [](const EdgeRecord& e) {
        return !e.isCircle && std::abs(e.firstPoint.X() - 10) < 1e-9 && std::abs(e.lastPoint.X() - 10) < 1e-9;
    });
    ASSERT_FALSE(topRim.isEmpty());
    ASSERT_FALSE(bossRim.isEmpty());
    ASSERT_FALSE(seam.isEmpty());

    const gp_Dir fromAbove(0, 0, 1);
    const gp_Dir fromBelow(0, 0, -1);
    const gp_Dir fromFront(0, -1, 0);
    // The disc's top rim seen from above is a circle of radius 10; from the
    // front it is the top line, seen at its front half. The boss's rim lies
    // behind the disc seen from below.
    EXPECT_TRUE(leaderEndsOnDrawnLine(model, topRim, gp_Pnt(0, 10, 6), fromAbove, sight));
    EXPECT_TRUE(leaderEndsOnDrawnLine(model, topRim, gp_Pnt(-10, 0, 6), fromAbove, sight));
    EXPECT_TRUE(leaderEndsOnDrawnLine(model, bossRim, gp_Pnt(0, 5, 9), fromAbove, sight));
    EXPECT_FALSE(leaderEndsOnDrawnLine(model, bossRim, gp_Pnt(0, 5, 9), fromBelow, sight));
    EXPECT_TRUE(leaderEndsOnDrawnLine(model, topRim, gp_Pnt(3, -std::sqrt(91.0), 6), fromFront, sight));
    // Where the rim is drawn matters, not where along the view's depth the
    // end was stored: a point above the middle of the top face, seen from
    // the front, lies on the drawn rim line.
    EXPECT_TRUE(leaderEndsOnDrawnLine(model, topRim, gp_Pnt(3, 0, 6), fromFront, sight));
    // Beside the rim, on nothing.
    EXPECT_FALSE(leaderEndsOnDrawnLine(model, topRim, gp_Pnt(0, 9, 6), fromAbove, sight));
    // The seam is no line of the drawing, though the point lies on it.
    EXPECT_FALSE(leaderEndsOnDrawnLine(model, seam, gp_Pnt(10, 0, 3), fromFront, sight));

    // What a damaged project may carry: no id, an id of nothing, a vertex,
    // a point that is not a number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(leaderEndsOnDrawnLine(model, QString(), gp_Pnt(0, 10, 6), fromAbove, sight));
    EXPECT_FALSE(leaderEndsOnDrawnLine(model, QStringLiteral("p/E999"), gp_Pnt(0, 10, 6), fromAbove, sight));
    EXPECT_FALSE(leaderEndsOnDrawnLine(model, QStringLiteral("p/V1"), gp_Pnt(0, 10, 6), fromAbove, sight));
    EXPECT_FALSE(leaderEndsOnDrawnLine(model, topRim, gp_Pnt(nan, 10, 6), fromAbove, sight));
}

// The side of the disc, a round face, is pointed at on a rim seen round from
// above (its two rims are drawn as one circle there); from the front it has
// no arc of its radius, and its outline is the straight line at its far left
// or right.
TEST(FeatureLeaderTargets, RoundFaceTargetsItsRadiusFirst)
{
    const ModelIndex model = disc();
    const PartIndex& part = model.parts.front();
    int side = 0;
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind == SurfaceKind::Cylinder && std::abs(face.radius - 10) < 1e-9)
            side = face.index;
    }
    ASSERT_GT(side, 0);
    ModelSightLines sight(model);

    const std::optional<FeatureLeaderTarget> above
        = findFeatureLeaderTarget(part, { side }, gp_Dir(0, 0, 1), sight, 0, FeatureLines::TrueRadius);
    ASSERT_TRUE(above);
    EXPECT_NEAR(std::hypot(above->point.X(), above->point.Y()), 10.0, 1e-9);
    EXPECT_EQ(above->face, side);

    EXPECT_FALSE(findFeatureLeaderTarget(part, { side }, gp_Dir(0, -1, 0), sight, 0, FeatureLines::TrueRadius));
    const std::optional<FeatureLeaderTarget> front
        = findFeatureLeaderTarget(part, { side }, gp_Dir(0, -1, 0), sight, 0, FeatureLines::Any);
    ASSERT_TRUE(front);
    // On a line the front view draws: a rim (the top or the bottom line) or
    // the outline at x = ±10.
    const gp_Pnt& p = front->point;
    EXPECT_TRUE(std::abs(p.Z()) < 1e-9 || std::abs(p.Z() - 6) < 1e-9 || std::abs(std::abs(p.X()) - 10) < 1e-9)
        << p.X() << ", " << p.Y() << ", " << p.Z();
}

} // namespace
} // namespace velto
