// Where a callout's leader may end on its feature: the lines a view draws
// for a face, as the hidden-line removal draws them, and what a leader end
// read back from a project is checked against.
#include "drawing/dimensions/FeatureLeaderTargets.h"

#include "core/PartIndex.h"
#include "drawing/DrawingView.h"
#include "drawing/DrawingViewSet.h"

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

// A bar 40 long along X whose section (y, z) runs (0, 0), (25, 0), (30, 5),
// (30, 20), (5, 20), (0, 15): a 5 x 5 chamfer on its front top edge, facing
// (0, -1, 1), and one on its back bottom edge, facing (0, 1, -1). No
// principal view looks square at either.
TEST(FeatureLeaderTargets, AnAddedViewLooksFromTheSideWhereItsFeatureLies)
{
    ModelIndex model;
    model.addPart(QStringLiteral("p"), QStringLiteral("p"),
        test::makeExtrudedPolygon({ gp_Pnt(0, 0, 0), gp_Pnt(0, 25, 0), gp_Pnt(0, 30, 5), gp_Pnt(0, 30, 20),
                                      gp_Pnt(0, 5, 20), gp_Pnt(0, 0, 15) },
            gp_Vec(40, 0, 0)));
    const PartIndex& part = model.parts.front();
    auto faceAt = [&part](const gp_Pnt& middle) {
        for (const FaceRecord& face : part.faces) {
            if (face.centroid().Distance(middle) < 1e-6)
                return face.index;
        }
        return 0;
    };
    const gp_Dir frontTop(0, -1, 1);
    const gp_Pnt centre(20, 15, 10);
    const struct {
        const char* name;
        gp_Pnt middle; // of the chamfer face
        gp_Dir toward; // the side of the bar the chamfer lies on
        double across; // z - y on the chamfer's plane
    } cases[] = {
        { "front top chamfer", gp_Pnt(20, 2.5, 17.5), frontTop, 15.0 },
        { "back bottom chamfer", gp_Pnt(20, 27.5, 2.5), frontTop.Reversed(), -25.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int chamfer = faceAt(c.middle);
        ASSERT_GT(chamfer, 0);
        DrawingViewSet views(gp_Pnt(0, 0, 0), gp_Pnt(40, 30, 20));
        ASSERT_EQ(views.views.size(), 6u);
        ModelSightLines sight(model);
        // Asked along the front top chamfer's normal either way: the view
        // the set gains looks at the chamfer from its own side, where the
        // viewer sees it.
        const std::optional<FeatureCalloutView> placed
            = chooseFeatureCalloutView(views, part, { chamfer }, frontTop, centre, QStringLiteral("C5"), sight);
        ASSERT_TRUE(placed);
        ASSERT_EQ(views.views.size(), 7u);
        EXPECT_EQ(placed->viewId, views.views.back().id);
        EXPECT_GT(placed->toward.Dot(c.toward), 1.0 - 1e-9);
        EXPECT_GT(views.views.back().direction().Dot(c.toward), 1.0 - 1e-9);
        const gp_Pnt& p = placed->target.point;
        EXPECT_NEAR(p.Z() - p.Y(), c.across, 1e-6) << p.X() << ", " << p.Y() << ", " << p.Z();
        EXPECT_TRUE(sight.visible(p.Translated(gp_Vec(c.toward) * 1e-3), c.toward));
    }
}

} // namespace
} // namespace velto
