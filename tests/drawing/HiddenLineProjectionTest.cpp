#include "drawing/projection/HiddenLineProjection.h"

#include "core/PartIndex.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/projection/ViewCenterlines.h"

#include "tests/support/FreeformFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/ThreadedScrewFixture.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <QJsonDocument>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace velto {
namespace {

constexpr double kEps = 1e-6;

// Principal views about the cube from (-10, -10, -10) to (10, 10, 10), so
// every view's origin is the model origin.
const DrawingViewSet& originViews()
{
    static const DrawingViewSet views(gp_Pnt(-10, -10, -10), gp_Pnt(10, 10, 10));
    return views;
}

const DrawingView& view(const char* id)
{
    const DrawingView* found = originViews().findView(QString::fromLatin1(id));
    EXPECT_NE(found, nullptr) << id;
    return *found;
}

PartIndex partOf(const TopoDS_Shape& shape, const char* id = "p")
{
    ModelIndex model;
    model.addPart(QString::fromLatin1(id), QStringLiteral("part"), shape);
    return model.parts.front();
}

int countIf(const ProjectedView& projected, SegmentVisibility visibility, ProjectedSegmentRole role)
{
    int n = 0;
    for (const ProjectedSegment& s : projected.segments)
        n += (s.visibility == visibility && s.role == role) ? 1 : 0;
    return n;
}

QList<ProjectedSegment> centrelinesOf(const ProjectedView& projected)
{
    QList<ProjectedSegment> out;
    for (const ProjectedSegment& s : projected.segments)
        if (s.role == ProjectedSegmentRole::Centerline)
            out.append(s);
    return out;
}

void expectPoint(const QPointF& actual, double u, double v, const char* what)
{
    EXPECT_NEAR(actual.x(), u, kEps) << what;
    EXPECT_NEAR(actual.y(), v, kEps) << what;
}

// The segment's end points in either order.
void expectSegment(const ProjectedSegment& s, QPointF a, QPointF b, const char* what)
{
    const bool forward = std::hypot(s.start.x() - a.x(), s.start.y() - a.y()) < kEps;
    if (!forward)
        std::swap(a, b);
    expectPoint(s.start, a.x(), a.y(), what);
    expectPoint(s.end, b.x(), b.y(), what);
}

TEST(ProjectedPieceCount, FollowsTheCurveTypeAndStep)
{
    struct Case {
        GeomAbs_CurveType type;
        double range;
        double step;
        int pieces;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        { GeomAbs_Line, 250.0, 0.35, 1 },
        { GeomAbs_Circle, 2 * pi, 0.35, 18 },
        { GeomAbs_Circle, pi / 2, 0.35, 8 }, // ceil(4.49) = 5, raised to 8
        { GeomAbs_Ellipse, pi, 0.35, 9 },
        { GeomAbs_BSplineCurve, 10.0, 0.35, 29 },
        { GeomAbs_BSplineCurve, 100.0, 0.35, 96 },
        { GeomAbs_BSplineCurve, 0.5, 0.35, 4 },
        { GeomAbs_BSplineCurve, 1.0, 0.01, 20 }, // a step below 0.05 acts as 0.05
        { GeomAbs_BSplineCurve, 1e13, 0.35, 96 }, // a range no int could count the pieces of
        { GeomAbs_Circle, 1e-10, 0.35, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(projectedPieceCount(c.type, c.range, c.step), c.pieces) << int(c.type) << " range " << c.range;
}

TEST(SampleProjectedEdges, CutsEdgesAndMapsThemWithVDownwards)
{
    const PartIndex part = partOf(test::makeBox(1, 1, 1), "p7");
    const ProjectionSettings settings;

    // Front: u = x, v = -z.
    ProjectedView straight;
    sampleProjectedEdges(BRepBuilderAPI_MakeEdge(gp_Pnt(1, 3, 2), gp_Pnt(6, 3, 5)).Edge(), SegmentVisibility::Hidden,
        ProjectedSegmentRole::Outline, part, settings, view("front"), straight);
    ASSERT_EQ(straight.segments.size(), 1);
    expectSegment(straight.segments[0], QPointF(1, -2), QPointF(6, -5), "straight edge");
    EXPECT_EQ(straight.segments[0].visibility, SegmentVisibility::Hidden);
    EXPECT_EQ(straight.segments[0].role, ProjectedSegmentRole::Outline);
    EXPECT_EQ(straight.segments[0].sourcePartId, QStringLiteral("p7"));

    // A full circle of radius 4 seen face-on from the top: 18 chords, each
    // end on the circle, joined end to end.
    ProjectedView circle;
    sampleProjectedEdges(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(2, 1, 7), gp_Dir(0, 0, 1)), 4)).Edge(),
        SegmentVisibility::Visible, ProjectedSegmentRole::Sharp, part, settings, view("top"), circle);
    ASSERT_EQ(circle.segments.size(), 18);
    for (qsizetype i = 0; i < circle.segments.size(); ++i) {
        const ProjectedSegment& s = circle.segments[i];
        // Top: u = x, v = -y; centre at (2, -1).
        EXPECT_NEAR(std::hypot(s.start.x() - 2, s.start.y() + 1), 4, kEps);
        EXPECT_NEAR(std::hypot(s.end.x() - 2, s.end.y() + 1), 4, kEps);
        EXPECT_NEAR(std::hypot(s.end.x() - s.start.x(), s.end.y() - s.start.y()),
            2 * 4 * std::sin(std::numbers::pi / 18), kEps);
        if (i > 0)
            expectPoint(s.start, circle.segments[i - 1].end.x(), circle.segments[i - 1].end.y(), "chain");
    }

    // The chords name the circle they stand for, which the view keeps whole.
    ASSERT_EQ(circle.curves.size(), 1);
    ASSERT_EQ(circle.curves[0].kind, ProjectedCurve::Kind::Arc);
    const ProjectedArc& whole = circle.curves[0].arc;
    EXPECT_NEAR(whole.centre.x(), 2, kEps);
    EXPECT_NEAR(whole.centre.y(), -1, kEps);
    EXPECT_NEAR(whole.radius, 4, kEps);
    EXPECT_TRUE(whole.isFullCircle());
    for (const ProjectedSegment& s : circle.segments)
        EXPECT_EQ(s.curve, 0);
    expectPoint(whole.pointAt(whole.startAngle), circle.segments[0].start.x(), circle.segments[0].start.y(),
        "the arc starts where its chords do");

    // Seen edge-on from the front (u = x, v = -z) the same circle is one
    // line over its whole width, not chords that miss its ends.
    ProjectedView edgeOn;
    sampleProjectedEdges(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(2, 1, 7), gp_Dir(0, 0, 1)), 4)).Edge(),
        SegmentVisibility::Visible, ProjectedSegmentRole::Sharp, part, settings, view("front"), edgeOn);
    ASSERT_EQ(edgeOn.segments.size(), 1);
    expectSegment(edgeOn.segments[0], QPointF(-2, -7), QPointF(6, -7), "circle edge-on");
    EXPECT_TRUE(edgeOn.curves.isEmpty());

    // A quarter from 10 to 100 degrees edge-on reaches x = 2 + 4 cos 10
    // one way and x = 2 + 4 cos 100 the other.
    const double deg = std::numbers::pi / 180;
    ProjectedView quarter;
    sampleProjectedEdges(
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(2, 1, 7), gp_Dir(0, 0, 1)), 4), 10 * deg, 100 * deg).Edge(),
        SegmentVisibility::Visible, ProjectedSegmentRole::Sharp, part, settings, view("front"), quarter);
    ASSERT_EQ(quarter.segments.size(), 1);
    expectSegment(quarter.segments[0], QPointF(2 + 4 * std::cos(100 * deg), -7),
        QPointF(2 + 4 * std::cos(10 * deg), -7), "quarter edge-on");

    // A circle stored as a B-spline, as some writers store every circle, is
    // still a circle face-on.
    Handle(Geom_Curve) spline
        = GeomConvert::CurveToBSplineCurve(new Geom_Circle(gp_Ax2(gp_Pnt(2, 1, 7), gp_Dir(0, 0, 1)), 4));
    ProjectedView splineCircle;
    sampleProjectedEdges(BRepBuilderAPI_MakeEdge(spline).Edge(), SegmentVisibility::Hidden, ProjectedSegmentRole::Sharp,
        part, settings, view("top"), splineCircle);
    ASSERT_EQ(splineCircle.curves.size(), 1);
    ASSERT_EQ(splineCircle.curves[0].kind, ProjectedCurve::Kind::Arc);
    EXPECT_NEAR(splineCircle.curves[0].arc.radius, 4, 1e-6);
    EXPECT_NEAR(splineCircle.curves[0].arc.centre.x(), 2, 1e-6);
    EXPECT_NEAR(splineCircle.curves[0].arc.centre.y(), -1, 1e-6);
    EXPECT_TRUE(splineCircle.curves[0].arc.isFullCircle());
    EXPECT_EQ(splineCircle.curves[0].visibility, SegmentVisibility::Hidden);

    // A spline arc from 10 to 100 degrees, run either way, is a quarter arc
    // that starts where the curve does: (2 + 4 cos a, -(1 + 4 sin a)).
    const Handle(Geom_Curve) splineArc = GeomConvert::CurveToBSplineCurve(
        new Geom_TrimmedCurve(new Geom_Circle(gp_Ax2(gp_Pnt(2, 1, 7), gp_Dir(0, 0, 1)), 4), 10 * deg, 100 * deg));
    for (const auto& [curve, startDegrees] :
        std::vector<std::pair<Handle(Geom_Curve), double>> { { splineArc, 10.0 }, { splineArc->Reversed(), 100.0 } }) {
        ProjectedView arc;
        sampleProjectedEdges(BRepBuilderAPI_MakeEdge(curve).Edge(), SegmentVisibility::Visible,
            ProjectedSegmentRole::Sharp, part, settings, view("top"), arc);
        ASSERT_EQ(arc.curves.size(), 1) << startDegrees;
        ASSERT_EQ(arc.curves[0].kind, ProjectedCurve::Kind::Arc);
        const ProjectedArc& quarterArc = arc.curves[0].arc;
        EXPECT_NEAR(quarterArc.radius, 4, 1e-6);
        expectPoint(quarterArc.centre, 2, -1, "spline arc centre");
        EXPECT_NEAR(std::abs(quarterArc.sweep), 90 * deg, 1e-6);
        expectPoint(quarterArc.pointAt(quarterArc.startAngle), 2 + 4 * std::cos(startDegrees * deg),
            -(1 + 4 * std::sin(startDegrees * deg)), "spline arc start");
    }

    // Seen at an angle a circle is an ellipse, cut into the circle's 18
    // pieces until a sheet cuts it for its scale. Its plane is tilted 45
    // degrees about x: from the top (u = x, v = -y) the circle's x stays,
    // its y shrinks by cos 45, so the long axis is 4 along u and the short
    // one 4 cos 45 along v.
    ProjectedView oblique;
    sampleProjectedEdges(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(2, 1, 7), gp_Dir(0, 1, 1)), 4)).Edge(),
        SegmentVisibility::Visible, ProjectedSegmentRole::Sharp, part, settings, view("top"), oblique);
    EXPECT_EQ(oblique.segments.size(), 18);
    ASSERT_EQ(oblique.curves.size(), 1);
    ASSERT_EQ(oblique.curves[0].kind, ProjectedCurve::Kind::Ellipse);
    const ProjectedEllipse& ellipse = oblique.curves[0].ellipse;
    expectPoint(ellipse.centre, 2, -1, "ellipse centre");
    EXPECT_NEAR(ellipse.largestRadius(), 4, kEps);
    for (int i = 0; i < 12; ++i) {
        const QPointF p = ellipse.pointAt(ellipse.start + ellipse.sweep * i / 12.0) - QPointF(2, -1);
        EXPECT_NEAR(std::pow(p.x() / 4, 2) + std::pow(p.y() / (4 * std::cos(std::numbers::pi / 4)), 2), 1, 1e-9);
    }

    // Seen end-on, an edge projects to a point and gives nothing.
    ProjectedView endOn;
    sampleProjectedEdges(BRepBuilderAPI_MakeEdge(gp_Pnt(3, 3, 0), gp_Pnt(3, 3, 9)).Edge(), SegmentVisibility::Visible,
        ProjectedSegmentRole::Sharp, part, settings, view("top"), endOn);
    EXPECT_TRUE(endOn.segments.isEmpty());
}

TEST(ProjectViewHiddenLines, BoxGivesItsSilhouetteAndHonoursTheSettings)
{
    // Box 10 x 20 x 30 from the origin, in views about the origin: the front
    // view sees x in [0, 10] and z in [0, 30], so v runs over [-30, 0].
    const PartIndex part = partOf(test::makeBox(10, 20, 30), "box");
    ProjectionSettings settings;
    const ProjectedView front = projectViewHiddenLines(part, view("front"), settings);
    EXPECT_EQ(front.viewId, QStringLiteral("front"));
    EXPECT_EQ(front.sourcePartId, QStringLiteral("box"));
    EXPECT_NEAR(front.bounds.left(), 0, kEps);
    EXPECT_NEAR(front.bounds.right(), 10, kEps);
    EXPECT_NEAR(front.bounds.top(), -30, kEps);
    EXPECT_NEAR(front.bounds.bottom(), 0, kEps);
    // Four visible sides, each a straight edge in one piece, all on the frame;
    // the hidden back edges lie on them and are not drawn again.
    EXPECT_EQ(countIf(front, SegmentVisibility::Visible, ProjectedSegmentRole::Sharp), 4);
    EXPECT_EQ(countIf(front, SegmentVisibility::Hidden, ProjectedSegmentRole::Sharp), 0);
    for (const ProjectedSegment& s : front.segments) {
        EXPECT_NE(s.role, ProjectedSegmentRole::Smooth);
        EXPECT_NE(s.role, ProjectedSegmentRole::Centerline);
        for (const QPointF& p : { s.start, s.end }) {
            const bool onFrame = std::abs(p.x()) < kEps || std::abs(p.x() - 10) < kEps || std::abs(p.y()) < kEps
                || std::abs(p.y() + 30) < kEps;
            EXPECT_TRUE(onFrame) << p.x() << ", " << p.y();
        }
    }

    // A through hole along Y shows in the top view as two hidden lines.
    const TopoDS_Shape drilled = BRepAlgoAPI_Cut(
        test::makeBox(10, 20, 30), BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, -1, 15), gp_Dir(0, 1, 0)), 2, 22).Shape())
                                     .Shape();
    const PartIndex drilledPart = partOf(drilled);
    const ProjectedView top = projectViewHiddenLines(drilledPart, view("top"), settings);
    EXPECT_GT(top.segments.size(), 4);
    bool leftSide = false;
    bool rightSide = false;
    for (const ProjectedSegment& s : top.segments) {
        if (s.visibility != SegmentVisibility::Hidden || std::abs(s.start.x() - s.end.x()) > kEps)
            continue;
        leftSide = leftSide || std::abs(s.start.x() - 3) < kEps;
        rightSide = rightSide || std::abs(s.start.x() - 7) < kEps;
    }
    EXPECT_TRUE(leftSide && rightSide);

    settings.hiddenLines = false;
    settings.centerlines = false;
    const ProjectedView noHidden = projectViewHiddenLines(drilledPart, view("top"), settings);
    ASSERT_FALSE(noHidden.segments.isEmpty());
    for (const ProjectedSegment& s : noHidden.segments) {
        EXPECT_EQ(s.visibility, SegmentVisibility::Visible);
        EXPECT_NE(s.role, ProjectedSegmentRole::Centerline);
    }

    const PartIndex empty = partOf(TopoDS_Shape());
    const ProjectedView nothing = projectViewHiddenLines(empty, view("front"), ProjectionSettings());
    EXPECT_TRUE(nothing.segments.isEmpty());
    EXPECT_TRUE(nothing.bounds.isNull());
}

// A block 40 x 40 x 20 from the origin with a hole of radius 5 along Z
// through (20, 20); with a counterbore of radius 8 from z = 15 up when asked.
TopoDS_Shape blockWithHole(bool counterbore)
{
    TopoDS_Shape shape = BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(40, 40, 20).Shape(),
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, 0), gp_Dir(0, 0, 1)), 5, 20).Shape())
                             .Shape();
    if (counterbore)
        shape = BRepAlgoAPI_Cut(
            shape, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, 15), gp_Dir(0, 0, 1)), 8, 5).Shape())
                    .Shape();
    return shape;
}

TEST(Centerlines, CrossFaceOnAxisLineSideOnNothingAtFortyFive)
{
    struct Case {
        bool counterbore;
        double crossHalf; // 1.3 times the largest radius
    };
    for (const Case c : { Case { false, 6.5 }, Case { true, 10.4 } }) {
        SCOPED_TRACE(c.counterbore ? "counterbored" : "plain hole");
        const PartIndex part = partOf(blockWithHole(c.counterbore), "h");
        const QList<CenterlineAxis> axes = collectCircleAxes(part);
        ASSERT_EQ(axes.size(), 1); // coaxial circles form one group
        EXPECT_EQ(axes[0].centres.size(), c.counterbore ? 4 : 2);

        // Views about the block's centre (20, 20, 10).
        DrawingViewSet views(gp_Pnt(0, 0, 0), gp_Pnt(40, 40, 20));
        const ProjectionSettings settings;

        const QList<ProjectedSegment> top
            = centrelinesOf(projectViewHiddenLines(part, *views.findView("top"), settings));
        ASSERT_EQ(top.size(), 2);
        expectSegment(top[0], QPointF(-c.crossHalf, 0), QPointF(c.crossHalf, 0), "horizontal arm");
        expectSegment(top[1], QPointF(0, -c.crossHalf), QPointF(0, c.crossHalf), "vertical arm");
        for (const ProjectedSegment& s : top) {
            EXPECT_EQ(s.visibility, SegmentVisibility::Visible);
            EXPECT_EQ(s.sourcePartId, QStringLiteral("h"));
        }

        // Front: the circles at z = 0 and 20 sit at v = 10 and -10; the line
        // runs 3 (15 % of 20) beyond each.
        const ProjectedView frontView = projectViewHiddenLines(part, *views.findView("front"), settings);
        const QList<ProjectedSegment> front = centrelinesOf(frontView);
        ASSERT_EQ(front.size(), 1);
        expectSegment(front[0], QPointF(0, 13), QPointF(0, -13), "axis line");
        EXPECT_NEAR(frontView.bounds.top(), -10, kEps); // centre lines stay out of the bounds
        EXPECT_NEAR(frontView.bounds.bottom(), 10, kEps);

        const DrawingView* oblique = views.addAuxiliaryView("aux-1", gp_Dir(0, -1, 1), "oblique");
        EXPECT_TRUE(centrelinesOf(projectViewHiddenLines(part, *oblique, settings)).isEmpty());

        ProjectionSettings off;
        off.centerlines = false;
        EXPECT_TRUE(addCenterlines(part, *views.findView("top"), off).isEmpty());
    }
}

// The block's hole with its rims stored as some exporters write them: each
// rim split into two half arcs (the hole wall in two half faces), and those
// halves again as B-spline curves and surfaces. Each form is the same hole
// and gets the same centre lines as the rims stored whole: a cross 6.5 each
// way seen along the axis, an axis line 3 past both rims seen side on.
TEST(Centerlines, HoleRimsStoredAsArcsOrSplinesGetTheCentreLinesOfWholeCircles)
{
    ShapeUpgrade_ShapeDivideClosed divide(blockWithHole(false));
    divide.SetNbSplitPoints(1);
    ASSERT_TRUE(divide.Perform());
    const TopoDS_Shape halves = divide.Result();
    const TopoDS_Shape splines = BRepBuilderAPI_NurbsConvert(halves).Shape();
    struct Case {
        const char* form;
        TopoDS_Shape shape;
        int arcs; // rim edges that are arcs, not closed circles
    };
    for (const Case& c :
        { Case { "whole", blockWithHole(false), 0 }, Case { "halves", halves, 4 }, Case { "splines", splines, 4 } }) {
        SCOPED_TRACE(c.form);
        const PartIndex part = partOf(c.shape, "h");
        int arcs = 0;
        for (const EdgeRecord& edge : part.edges)
            arcs += edge.isCircle && !edge.closed && std::abs(edge.circleRadius - 5) < 1e-4 ? 1 : 0;
        EXPECT_EQ(arcs, c.arcs) << "the fixture has the form it names";

        const QList<CenterlineAxis> axes = collectCircleAxes(part);
        ASSERT_EQ(axes.size(), 1);
        EXPECT_EQ(axes[0].centres.size(), 2);
        EXPECT_NEAR(axes[0].radius, 5, 1e-4);

        DrawingViewSet views(gp_Pnt(0, 0, 0), gp_Pnt(40, 40, 20));
        const QList<ProjectedSegment> top
            = centrelinesOf(projectViewHiddenLines(part, *views.findView("top"), ProjectionSettings()));
        ASSERT_EQ(top.size(), 2);
        constexpr double kLoose = 1e-3; // a fitted circle is the circle to its fit
        EXPECT_NEAR(top[0].start.x(), -6.5, kLoose);
        EXPECT_NEAR(top[0].end.x(), 6.5, kLoose);
        EXPECT_NEAR(top[0].start.y(), 0, kLoose);
        EXPECT_NEAR(top[1].start.y(), -6.5, kLoose);
        EXPECT_NEAR(top[1].end.y(), 6.5, kLoose);
        EXPECT_NEAR(top[1].start.x(), 0, kLoose);
        const QList<ProjectedSegment> front
            = centrelinesOf(projectViewHiddenLines(part, *views.findView("front"), ProjectionSettings()));
        ASSERT_EQ(front.size(), 1);
        EXPECT_NEAR(std::min(front[0].start.y(), front[0].end.y()), -13, kLoose);
        EXPECT_NEAR(std::max(front[0].start.y(), front[0].end.y()), 13, kLoose);
        EXPECT_NEAR(front[0].start.x(), 0, kLoose);
    }

    // Arcs of one circle that stop short of a full turn (three quarters)
    // are no hole.
    ModelIndex quarters;
    BRep_Builder builder;
    TopoDS_Compound threeQuarters;
    builder.MakeCompound(threeQuarters);
    const gp_Circ circle(gp_Ax2(gp_Pnt(), gp_Dir(0, 0, 1)), 5);
    for (int i = 0; i < 3; ++i)
        builder.Add(threeQuarters,
            BRepBuilderAPI_MakeEdge(circle, i * std::numbers::pi / 2, (i + 1) * std::numbers::pi / 2).Edge());
    quarters.addPart("q", "quarters", threeQuarters);
    EXPECT_TRUE(collectCircleAxes(quarters.parts.front()).isEmpty());
    // The fourth quarter closes the circle.
    builder.Add(threeQuarters, BRepBuilderAPI_MakeEdge(circle, 1.5 * std::numbers::pi, 2 * std::numbers::pi).Edge());
    ModelIndex full;
    full.addPart("f", "full", threeQuarters);
    const QList<CenterlineAxis> closed = collectCircleAxes(full.parts.front());
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0].centres.size(), 1);
}

// A view's segments in a fixed order whatever way round their lines run:
// each by its class and its ends, the lower end first.
struct SegmentKey {
    int visibility = 0;
    int role = 0;
    QPointF a;
    QPointF b;
};

std::vector<SegmentKey> segmentKeys(const ProjectedView& projected)
{
    // Ordered on the ends rounded to a tenth of a micrometre, so that noise
    // in the last digits changes neither which end comes first nor the
    // order of the segments.
    const auto rounded
        = [](const QPointF& p) { return std::make_pair(std::round(p.x() * 1e4), std::round(p.y() * 1e4)); };
    const auto order
        = [&](const SegmentKey& k) { return std::make_tuple(k.visibility, k.role, rounded(k.a), rounded(k.b)); };
    std::vector<SegmentKey> keys;
    for (const ProjectedSegment& s : projected.segments) {
        SegmentKey key { int(s.visibility), int(s.role), s.start, s.end };
        if (rounded(key.b) < rounded(key.a))
            std::swap(key.a, key.b);
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end(), [&](const SegmentKey& x, const SegmentKey& y) { return order(x) < order(y); });
    return keys;
}

// The counterbored block as an exporter writes it with every cylinder and
// circle a spline: each view of it has the lines, arcs and centre lines of
// the block itself, seen along an axis, across it and at a slant.
TEST(ProjectViewHiddenLines, SplineCopyDrawsAsItsAnalyticOriginal)
{
    const PartIndex original = partOf(blockWithHole(true), "h");
    const PartIndex spline = partOf(test::splineCylindersAndCirclesCopy(blockWithHole(true)), "h");
    ASSERT_FALSE(spline.analyticShape().IsSame(spline.shape)) << "the fixture stores its cylinders as splines";
    DrawingViewSet views(gp_Pnt(0, 0, 0), gp_Pnt(40, 40, 20));
    views.addAuxiliaryView("aux-1", gp_Dir(1, -2, 1), "oblique");
    for (const char* id : { "front", "top", "right", "aux-1" }) {
        SCOPED_TRACE(id);
        const DrawingView& view = *views.findView(QString::fromLatin1(id));
        const ProjectedView expected = projectViewHiddenLines(original, view, ProjectionSettings());
        const ProjectedView actual = projectViewHiddenLines(spline, view, ProjectionSettings());
        ASSERT_FALSE(expected.segments.isEmpty());
        ASSERT_EQ(actual.curves.size(), expected.curves.size());
        for (qsizetype i = 0; i < actual.curves.size(); ++i)
            EXPECT_EQ(actual.curves[i].kind, expected.curves[i].kind) << i;
        const std::vector<SegmentKey> want = segmentKeys(expected);
        const std::vector<SegmentKey> got = segmentKeys(actual);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].visibility, want[i].visibility) << i;
            EXPECT_EQ(got[i].role, want[i].role) << i;
            EXPECT_NEAR(got[i].a.x(), want[i].a.x(), 1e-5) << i;
            EXPECT_NEAR(got[i].a.y(), want[i].a.y(), 1e-5) << i;
            EXPECT_NEAR(got[i].b.x(), want[i].b.x(), 1e-5) << i;
            EXPECT_NEAR(got[i].b.y(), want[i].b.y(), 1e-5) << i;
        }
        EXPECT_NEAR(actual.bounds.left(), expected.bounds.left(), 1e-5);
        EXPECT_NEAR(actual.bounds.right(), expected.bounds.right(), 1e-5);
        EXPECT_NEAR(actual.bounds.top(), expected.bounds.top(), 1e-5);
        EXPECT_NEAR(actual.bounds.bottom(), expected.bounds.bottom(), 1e-5);
    }
}

// Four equal fillets on the upright edges of a 40 x 40 x 20 block: eight
// quarter arcs of radius 5 whose turns add up to two full circles, but about
// four centres. Arcs lie on one circle only when their centres agree as
// well as their radii: no hole, no centre lines in any view.
TEST(Centerlines, EqualCornerFilletsAreNoHole)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(40, 40, 20).Shape();
    BRepFilletAPI_MakeFillet corners(box);
    for (TopExp_Explorer it(box, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(it.Current());
        BRepAdaptor_Curve curve(edge);
        const gp_Pnt a = curve.Value(curve.FirstParameter());
        const gp_Pnt b = curve.Value(curve.LastParameter());
        if (std::abs(a.X() - b.X()) < 1e-9 && std::abs(a.Y() - b.Y()) < 1e-9)
            corners.Add(5, edge);
    }
    corners.Build();
    ASSERT_TRUE(corners.IsDone());
    const PartIndex part = partOf(corners.Shape(), "f");
    int quarters = 0;
    for (const EdgeRecord& edge : part.edges)
        quarters += edge.isCircle && !edge.closed && std::abs(edge.circleRadius - 5) < 1e-6 ? 1 : 0;
    EXPECT_EQ(quarters, 8) << "the fixture has its eight quarter arcs";

    EXPECT_TRUE(collectCircleAxes(part).isEmpty());
    DrawingViewSet views(gp_Pnt(0, 0, 0), gp_Pnt(40, 40, 20));
    for (const char* id : { "top", "front", "right" }) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(centrelinesOf(projectViewHiddenLines(part, *views.findView(id), ProjectionSettings())).isEmpty());
    }
}

TEST(Centerlines, OneCircleSideOnAndArcsWithoutAFullCircle)
{
    CenterlineAxis axis;
    axis.direction = gp_Dir(0, 0, 1);
    axis.origin = gp_Pnt(2, 0, 4);
    axis.radius = 4;
    axis.centres = { axis.origin };
    // Seen from the right (u = y, v = -z), the circle is a line; the radius
    // vector Z x X = Y lies in the view plane, so r = 4 and e = 6.
    const double r = axis.projectedRadius(axis.origin, view("right"));
    EXPECT_NEAR(r, 4, kEps);
    QList<ProjectedSegment> segments;
    addAxisCenterline(segments, axis, view("right"), r, "q");
    ASSERT_EQ(segments.size(), 1);
    expectSegment(segments[0], QPointF(0, -10), QPointF(0, 2), "single circle");

    // Seen along the axis there is no direction to draw.
    segments.clear();
    addAxisCenterline(segments, axis, view("top"), r, "q");
    EXPECT_TRUE(segments.isEmpty());

    // A lone arc of a circle (a rounded corner) is no full circle.
    const PartIndex cylinder = partOf(test::makeCylinder(5, 10));
    EXPECT_EQ(collectCircleAxes(cylinder).size(), 1);
    ModelIndex arcs;
    arcs.addPart("a", "arcs", BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(), gp_Dir(0, 0, 1)), 5), 0, 3).Edge());
    EXPECT_TRUE(collectCircleAxes(arcs.parts.front()).isEmpty());
}

TEST(ProjectDrawingViews, BoundsReachTheArcsNotTheirChords)
{
    // Cylinder R5 about Z seen from the top: a circle from its seam on +X, in
    // chords of 20 degrees that end at 80 and 100 degrees and miss the top
    // and bottom of the circle by 5 (1 - sin 80°) = 0.076. The view's extent
    // is the cylinder's: 10 each way. A half cylinder (x >= 0) reaches only
    // the turning points its arc runs through: u over [0, 5], v over [-5, 5].
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 4).Shape();
    const TopoDS_Shape half
        = BRepAlgoAPI_Cut(cylinder, BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, -1), 10, 20, 6).Shape()).Shape();
    ProjectionSettings settings;
    settings.centerlines = false;
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        double left;
    };
    for (const Case& c : { Case { "whole", cylinder, -5.0 }, Case { "half", half, 0.0 } }) {
        SCOPED_TRACE(c.name);
        const ProjectedView top = projectViewHiddenLines(partOf(c.shape), view("top"), settings);
        ASSERT_FALSE(top.curves.isEmpty());
        EXPECT_NEAR(top.bounds.left(), c.left, kEps);
        EXPECT_NEAR(top.bounds.right(), 5, kEps);
        EXPECT_NEAR(top.bounds.top(), -5, kEps);
        EXPECT_NEAR(top.bounds.bottom(), 5, kEps);
    }
}

TEST(ProjectDrawingViews, AHoleSeenAlongItsAxisIsOneCircleWithoutHiddenLines)
{
    // The hole's far rim lies under its near rim from the top; from the
    // front the rims are edge-on on the block's faces and only the hole's
    // sides are hidden.
    const PartIndex part = partOf(blockWithHole(false), "h");
    DrawingViewSet views(gp_Pnt(0, 0, 0), gp_Pnt(40, 40, 20));
    ProjectionSettings settings;
    settings.centerlines = false;
    const ProjectedView top = projectViewHiddenLines(part, *views.findView("top"), settings);
    EXPECT_EQ(countIf(top, SegmentVisibility::Hidden, ProjectedSegmentRole::Sharp), 0);
    ASSERT_EQ(top.curves.size(), 1);
    ASSERT_EQ(top.curves[0].kind, ProjectedCurve::Kind::Arc);
    EXPECT_TRUE(top.curves[0].arc.isFullCircle());
    EXPECT_NEAR(top.curves[0].arc.radius, 5, kEps);
    EXPECT_NEAR(std::hypot(top.curves[0].arc.centre.x(), top.curves[0].arc.centre.y()), 0, kEps);
    EXPECT_EQ(top.curves[0].visibility, SegmentVisibility::Visible);

    const ProjectedView front = projectViewHiddenLines(part, *views.findView("front"), settings);
    QList<ProjectedSegment> hidden;
    for (const ProjectedSegment& s : front.segments)
        if (s.visibility == SegmentVisibility::Hidden)
            hidden.append(s);
    ASSERT_EQ(hidden.size(), 2);
    if (hidden[0].start.x() > hidden[1].start.x())
        std::swap(hidden[0], hidden[1]);
    expectSegment(hidden[0], QPointF(-5, -10), QPointF(-5, 10), "left side");
    expectSegment(hidden[1], QPointF(5, -10), QPointF(5, 10), "right side");
}

// Box "a" 10 x 10 x 10 at the origin stands before box "b" (x 5..15, y
// 20..30, z 2..8), hiding the left half of b's face as seen from the front.
// Views about (7.5, 15, 5): front u = x - 7.5, v = 5 - z. Worked out by hand:
// b's face edges z = 2 and z = 8 are hidden for x in [5, 10] and visible for
// x in [10, 15]; its side x = 5 is hidden, x = 15 visible; everything at the
// back lies on these and is not drawn again; a keeps its four sides, each
// drawn once.
ModelIndex twoBoxes()
{
    ModelIndex model;
    model.addPart("a", "front box", BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape());
    model.addPart("b", "back box", BRepPrimAPI_MakeBox(gp_Pnt(5, 20, 2), 10, 10, 6).Shape());
    return model;
}

double hiddenLengthOf(const ProjectedView& view, const char* part)
{
    double length = 0;
    for (const ProjectedSegment& s : view.segments)
        if (s.visibility == SegmentVisibility::Hidden && s.sourcePartId == part)
            length += std::hypot(s.end.x() - s.start.x(), s.end.y() - s.start.y());
    return length;
}

TEST(ProjectDrawingViews, PartsOfAViewHideOneAnotherAndReportProgress)
{
    const ModelIndex model = twoBoxes();
    const DrawingViewSet views(gp_Pnt(0, 0, 0), gp_Pnt(15, 30, 10));
    const ProjectionSettings settings;

    QList<std::pair<int, int>> progress;
    QStringList fellBack;
    ProjectionControl control;
    control.progress = [&](int done, int total) { progress.append({ done, total }); };
    control.fellBackViewIds = &fellBack;
    const QList<ProjectedView> projected
        = projectDrawingViews(model, views, { "front", "no-such-view", "Top" }, settings, control);
    ASSERT_EQ(projected.size(), 1); // ids match exactly
    const ProjectedView& front = projected[0];
    EXPECT_EQ(front.viewId, QStringLiteral("front"));
    EXPECT_EQ(front.sourcePartId, QStringLiteral("all"));
    EXPECT_EQ(progress, (QList<std::pair<int, int>> { { 1, 3 }, { 2, 3 }, { 3, 3 } }));
    EXPECT_TRUE(fellBack.isEmpty());

    QList<ProjectedSegment> hidden;
    int visibleA = 0;
    int visibleB = 0;
    bool bStarted = false;
    for (const ProjectedSegment& s : front.segments) {
        bStarted = bStarted || s.sourcePartId == "b";
        EXPECT_FALSE(bStarted && s.sourcePartId == "a") << "each part's segments stay together, in model order";
        if (s.visibility == SegmentVisibility::Hidden)
            hidden.append(s);
        else
            (s.sourcePartId == "a" ? visibleA : visibleB)++;
    }
    EXPECT_EQ(visibleA, 4);
    EXPECT_EQ(visibleB, 3);
    ASSERT_EQ(hidden.size(), 3);
    for (const ProjectedSegment& s : hidden)
        EXPECT_EQ(s.sourcePartId, QStringLiteral("b"));
    bool top = false;
    bool bottom = false;
    bool side = false;
    for (const ProjectedSegment& s : hidden) {
        const bool horizontal = std::abs(s.start.y() - s.end.y()) < kEps;
        if (horizontal && std::abs(s.start.y() + 3) < kEps) {
            expectSegment(s, QPointF(-2.5, -3), QPointF(2.5, -3), "top edge, hidden half");
            top = true;
        } else if (horizontal && std::abs(s.start.y() - 3) < kEps) {
            expectSegment(s, QPointF(-2.5, 3), QPointF(2.5, 3), "bottom edge, hidden half");
            bottom = true;
        } else {
            expectSegment(s, QPointF(-2.5, -3), QPointF(-2.5, 3), "left side");
            side = true;
        }
    }
    EXPECT_TRUE(top && bottom && side);

    // Union of both: x over [0, 15], z over [0, 10].
    EXPECT_NEAR(front.bounds.left(), -7.5, kEps);
    EXPECT_NEAR(front.bounds.right(), 7.5, kEps);
    EXPECT_NEAR(front.bounds.top(), -5, kEps);
    EXPECT_NEAR(front.bounds.bottom(), 5, kEps);

    // The mesh stand-in hides across parts as well: the same 16 mm of b's
    // edges are hidden, however the mesh cuts them.
    ProjectionSettings meshOnly;
    meshOnly.exactTimeBudgetSeconds = 0.0;
    const QList<ProjectedView> mesh = projectDrawingViews(model, views, { "front" }, meshOnly);
    ASSERT_EQ(mesh.size(), 1);
    EXPECT_NEAR(hiddenLengthOf(mesh[0], "b"), 16.0, 1e-3);
    EXPECT_NEAR(hiddenLengthOf(mesh[0], "a"), 0.0, 1e-3);

    std::atomic<bool> cancel { true };
    ProjectionControl cancelled;
    cancelled.cancel = &cancel;
    EXPECT_TRUE(projectDrawingViews(model, views, { "front", "top" }, settings, cancelled).isEmpty());
    // Cancelled runs under way finish on their own; a test program has no
    // exit that leaves them be, so it must not end under them.
    EXPECT_TRUE(waitForExactProjections(600.0));

    // A model without shapes leaves every view out.
    ModelIndex hollow;
    hollow.addPart("x", "nothing", TopoDS_Shape());
    EXPECT_TRUE(projectDrawingViews(hollow, views, { "front" }, settings).isEmpty());
}

TEST(ProjectionFallback, MeshStandsInWhenTheBudgetIsSpent)
{
    // Box 10 x 20 x 30 off the views' origin: its straight edges are exact on any
    // mesh, so the polygonal view must have the exact view's frame, in the
    // same (u, v) orientation.
    const PartIndex part = partOf(BRepPrimAPI_MakeBox(gp_Pnt(-2, 3, 4), 10, 20, 30).Shape(), "box");
    ProjectionSettings meshOnly;
    meshOnly.exactTimeBudgetSeconds = 0.0;
    for (const char* id : { "front", "top", "right" }) {
        SCOPED_TRACE(id);
        bool exactFellBack = true;
        const ProjectedView exact = projectViewHiddenLines(part, view(id), ProjectionSettings(), &exactFellBack);
        EXPECT_FALSE(exactFellBack);
        bool fellBack = false;
        const ProjectedView mesh = projectViewHiddenLines(part, view(id), meshOnly, &fellBack);
        EXPECT_TRUE(fellBack);
        EXPECT_GE(countIf(mesh, SegmentVisibility::Visible, ProjectedSegmentRole::Sharp), 4);
        EXPECT_NEAR(mesh.bounds.left(), exact.bounds.left(), kEps);
        EXPECT_NEAR(mesh.bounds.right(), exact.bounds.right(), kEps);
        EXPECT_NEAR(mesh.bounds.top(), exact.bounds.top(), kEps);
        EXPECT_NEAR(mesh.bounds.bottom(), exact.bounds.bottom(), kEps);
    }

    // A mesh view still gets its centre lines, and the hole's hidden sides
    // within the mesh's chord error of x = 15 and x = 25.
    const PartIndex holed = partOf(blockWithHole(false), "h");
    DrawingViewSet views(gp_Pnt(0, 0, 0), gp_Pnt(40, 40, 20));
    const ProjectedView front = projectViewHiddenLines(holed, *views.findView("front"), meshOnly);
    EXPECT_EQ(centrelinesOf(front).size(), 1);
    int hiddenNearSides = 0;
    for (const ProjectedSegment& s : front.segments)
        if (s.visibility == SegmentVisibility::Hidden && std::abs(std::abs(s.start.x()) - 5) < 0.1)
            ++hiddenNearSides;
    EXPECT_GE(hiddenNearSides, 2);
}

// A part of edges alone, as a STEP file's wireframe geometry comes: the
// mesh removal has no faces to work on and gives nothing, so the view is
// removed exactly after all rather than left off the sheet. The rectangle
// from (0, 0, 0) to (100, 0, 20) in the x-z plane, seen from the front, is
// 100 wide and 20 high, all of it visible.
TEST(ProjectionFallback, AViewWhoseMeshGivesNothingIsDrawnExactly)
{
    const TopoDS_Shape frame
        = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, 0, 20), gp_Pnt(0, 0, 20), true)
              .Shape();
    ModelIndex model;
    model.addPart("w", "wireframe", frame);
    const DrawingViewSet views(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 20));
    ProjectionSettings meshOnly;
    meshOnly.exactTimeBudgetSeconds = 0.0;

    QStringList fellBack;
    QStringList warnings;
    ProjectionControl control;
    control.fellBackViewIds = &fellBack;
    control.warnings = &warnings;
    const QList<ProjectedView> projected = projectDrawingViews(model, views, { "front" }, meshOnly, control);
    ASSERT_EQ(projected.size(), 1);
    const ProjectedView& front = projected.front();
    EXPECT_EQ(front.viewId, QStringLiteral("front"));
    EXPECT_NEAR(front.bounds.width(), 100.0, kEps);
    EXPECT_NEAR(front.bounds.height(), 20.0, kEps);
    EXPECT_EQ(countIf(front, SegmentVisibility::Visible, ProjectedSegmentRole::Sharp), 4);
    EXPECT_EQ(countIf(front, SegmentVisibility::Hidden, ProjectedSegmentRole::Sharp), 0);
    // Drawn exactly, so neither named nor warned about as a mesh view.
    EXPECT_TRUE(fellBack.isEmpty()) << fellBack.join(",").toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();

    // One part's view the same way.
    bool partFellBack = true;
    const ProjectedView alone
        = projectViewHiddenLines(model.parts.front(), *views.findView("front"), meshOnly, &partFellBack);
    EXPECT_FALSE(partFellBack);
    EXPECT_NEAR(alone.bounds.width(), 100.0, kEps);
    EXPECT_NEAR(alone.bounds.height(), 20.0, kEps);
}

TEST(ProjectionFallback, WarnsPerViewAndHonoursCancelBetweenViews)
{
    ModelIndex model;
    model.addPart("a", "box", BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape());
    const DrawingViewSet views(gp_Pnt(0, 0, 0), gp_Pnt(10, 10, 10));

    ProjectionSettings meshOnly;
    meshOnly.exactTimeBudgetSeconds = 0.0;
    QStringList fellBack;
    QStringList warnings;
    ProjectionControl control;
    control.fellBackViewIds = &fellBack;
    control.warnings = &warnings;
    EXPECT_EQ(projectDrawingViews(model, views, { "front", "top" }, meshOnly, control).size(), 2);
    EXPECT_EQ(fellBack, (QStringList { "front", "top" }));
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[1], projectionFallbackWarning("top"));
    EXPECT_TRUE(warnings[1].startsWith("View top: ")) << warnings[1].toStdString();

    // Exact removal on a watched worker gives what the caller's thread gives.
    std::atomic<bool> cancel { false };
    ProjectionSettings unbounded;
    unbounded.exactTimeBudgetSeconds = std::numeric_limits<double>::infinity();
    ProjectionControl watched;
    watched.cancel = &cancel;
    watched.fellBackViewIds = &fellBack;
    fellBack.clear();
    const QList<ProjectedView> onWorker = projectDrawingViews(model, views, { "front" }, unbounded, watched);
    const QList<ProjectedView> onCaller = projectDrawingViews(model, views, { "front" }, unbounded);
    ASSERT_EQ(onWorker.size(), 1);
    ASSERT_EQ(onCaller.size(), 1);
    EXPECT_EQ(onWorker[0].toJson(), onCaller[0].toJson());
    EXPECT_TRUE(fellBack.isEmpty());

    // Cancelling after the first view keeps that view and stops.
    watched.progress = [&](int done, int) {
        if (done == 1)
            cancel = true;
    };
    const QList<ProjectedView> partial
        = projectDrawingViews(model, views, { "front", "top", "right" }, unbounded, watched);
    ASSERT_EQ(partial.size(), 1);
    EXPECT_EQ(partial[0].viewId, QStringLiteral("front"));
}

TEST(ProjectionFallback, TheBudgetIsHeldAgainstAnEstimateFromTheShapes)
{
    // A box seen from the front: 12 straight edges (weight 1) and 6 planar
    // faces (weight 1). Each edge along y (a point in the view) meets both
    // y faces, one x face and one z face: 4; each edge along x meets both y
    // faces, both x faces (at its ends) and one z face: 5; each along z
    // likewise 5. 4 * 4 + 4 * 5 + 4 * 5 pairs plus the 12 edges themselves.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-2, 3, 4), 10, 20, 30).Shape();
    const DrawingViewSet boxViews(gp_Pnt(-2, 3, 4), gp_Pnt(8, 23, 34));
    EXPECT_DOUBLE_EQ(exactRemovalWork({ box }, *boxViews.findView("front")), 68.0);
    EXPECT_DOUBLE_EQ(exactRemovalWork({ box }, *boxViews.findView("top")), 68.0);
    // Two boxes side by side along x, 5 apart: nothing of one meets
    // anything of the other in the front view, so the work adds up.
    const TopoDS_Shape beside = BRepPrimAPI_MakeBox(gp_Pnt(13, 3, 4), 10, 20, 30).Shape();
    EXPECT_DOUBLE_EQ(exactRemovalWork({ box, beside }, *boxViews.findView("front")), 136.0);

    // A threaded screw: its helical faces weigh far more than the box. A
    // budget between the two draws the box exactly and the screw from a
    // mesh, the same way every time, however busy the machine.
    ModelIndex model;
    model.addPart("screw", "screw", test::makeThreadedScrew(2.5, 1.0, 2));
    ASSERT_FALSE(model.parts.front().shape.IsNull());
    DrawingViewSet views(gp_Pnt(-3.1, -3.1, -0.5), gp_Pnt(3.1, 3.1, 2.5));
    const double screwSeconds = estimatedExactRemovalSeconds({ model.parts.front().shape }, *views.findView("front"));
    const double boxSeconds = estimatedExactRemovalSeconds({ box }, *boxViews.findView("front"));
    ASSERT_GT(screwSeconds, 10.0 * boxSeconds);
    ProjectionSettings settings;
    settings.exactTimeBudgetSeconds = std::sqrt(screwSeconds * boxSeconds);

    bool boxFellBack = true;
    projectViewHiddenLines(partOf(box, "box"), *boxViews.findView("front"), settings, &boxFellBack);
    EXPECT_FALSE(boxFellBack);

    const QStringList ids { "front", "right" };
    QString first;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        QStringList fellBack;
        QStringList warnings;
        ProjectionControl control;
        control.fellBackViewIds = &fellBack;
        control.warnings = &warnings;
        const QList<ProjectedView> projected = projectDrawingViews(model, views, ids, settings, control);
        ASSERT_EQ(projected.size(), 2);
        EXPECT_EQ(fellBack, ids);
        EXPECT_EQ(warnings, (QStringList { projectionFallbackWarning("front"), projectionFallbackWarning("right") }));
        QString text;
        for (const ProjectedView& view : projected) {
            int visible = 0;
            int hidden = 0;
            for (const ProjectedSegment& s : view.segments)
                (s.visibility == SegmentVisibility::Visible ? visible : hidden)++;
            EXPECT_GT(visible, 0) << view.viewId.toStdString();
            EXPECT_GT(hidden, 0) << view.viewId.toStdString();
            // The thread's crest radius is 2.4 + 0.6: across the axis
            // nothing lies beyond it.
            EXPECT_LE(std::max(std::abs(view.bounds.left()), std::abs(view.bounds.right())), 3.0 + 1e-3);
            text += QString::fromUtf8(QJsonDocument(view.toJson()).toJson(QJsonDocument::Compact));
        }
        if (run == 0)
            first = text;
        else
            EXPECT_TRUE(text == first) << "the same views every time";
    }
    // Nothing was started that could outlive the test.
    EXPECT_EQ(runningExactProjections(), 0);
}

// Every point of the result edges, sampled along each edge, to the last
// digit: two removals agree only when they give the very same lines.
std::string removalFingerprint(const RemovalEdges& edges)
{
    std::string text;
    for (const std::vector<TopoDS_Shape>& part : edges.compounds) {
        for (const TopoDS_Shape& compound : part) {
            text += "|";
            if (compound.IsNull())
                continue;
            for (TopExp_Explorer it(compound, TopAbs_EDGE); it.More(); it.Next()) {
                const BRepAdaptor_Curve curve(TopoDS::Edge(it.Current()));
                for (int k = 0; k <= 4; ++k) {
                    const double t
                        = curve.FirstParameter() + (curve.LastParameter() - curve.FirstParameter()) * k / 4.0;
                    const gp_Pnt p = curve.Value(t);
                    char point[96];
                    std::snprintf(point, sizeof point, "%.17g %.17g %.17g;", p.X(), p.Y(), p.Z());
                    text += point;
                }
            }
        }
    }
    return text;
}

// A tie rod: a shank between two thicker ends, the shoulders rounded (the
// rounds are tori, whose outlines the kernel searches by sampling).
TopoDS_Shape tieRod()
{
    TopoDS_Shape rod = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -9), gp_Dir(0, 0, 1)), 3.81, 18.0).Shape();
    for (const double z : { -9.0, 9.0 }) {
        const double from = z < 0 ? z - 3.0 : z;
        rod = BRepAlgoAPI_Fuse(
            rod, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, from), gp_Dir(0, 0, 1)), 4.445, 3.0).Shape())
                  .Shape();
    }
    BRepFilletAPI_MakeFillet round(rod);
    for (TopExp_Explorer it(rod, TopAbs_EDGE); it.More(); it.Next()) {
        const BRepAdaptor_Curve edge(TopoDS::Edge(it.Current()));
        if (edge.GetType() == GeomAbs_Circle && std::abs(edge.Circle().Radius() - 3.81) < 1e-6)
            round.Add(0.5, TopoDS::Edge(it.Current()));
    }
    return round.Shape();
}

TEST(ExactRemovalRun, RemovalsStartedTogetherGiveWhatEachGivesAlone)
{
    // On a real rod of this kind the silhouette of a round came out 0.02 mm
    // short, or moved in its last digits, now and then when the views'
    // removals searched their outlines at once: the kernel keeps the box of
    // the surface it samples in process-wide variables. The searches take
    // turns; the rest of each removal runs alongside the others.
    const std::vector<TopoDS_Shape> shapes { tieRod() };
    const QList<CompoundRequest> requests = requestedCompounds(ProjectionSettings());
    const QStringList ids { "front", "top", "right" };

    std::map<QString, std::string> alone;
    for (const QString& id : ids) {
        alone[id] = removalFingerprint(removeHiddenLinesExactly(shapes, *originViews().findView(id), requests));
        ASSERT_GT(alone[id].size(), 100u) << id.toStdString();
    }
    EXPECT_NE(alone["front"], alone["top"]);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::pair<QString, std::shared_ptr<ExactRemovalRun>>> runs;
        for (int copy = 0; copy < 2; ++copy) {
            for (const QString& id : ids)
                runs.emplace_back(id, ExactRemovalRun::start(shapes, *originViews().findView(id), requests));
        }
        // A mesh removal on this thread meanwhile, as a drawing does for a
        // view beyond the budget, and an exact one as for a lone view.
        EXPECT_NO_THROW(removeHiddenLinesOnMesh(shapes, view("front"), requests));
        EXPECT_TRUE(removalFingerprint(removeHiddenLinesExactly(shapes, view("right"), requests)) == alone["right"]);
        for (auto& [id, run] : runs) {
            ASSERT_NE(run, nullptr);
            ASSERT_EQ(run->wait(nullptr), ExactRemovalRun::Outcome::Done);
            EXPECT_TRUE(removalFingerprint(run->takeEdges()) == alone[id]) << id.toStdString();
        }
    }
    EXPECT_TRUE(waitForExactProjections(600.0));
    // Seven exact removals were started together; the kernel never had two
    // outline searches under way.
    EXPECT_EQ(mostOutlineSearchesAtOnce(), 1);
}

TEST(ExactRemovalRun, AQuickRemovalDoesNotWaitForASlowOneToHide)
{
    // Three rods side by side with every face a B-spline, as some systems
    // write round parts, seen along their axes: hiding them takes far longer
    // than searching their outlines, and far longer than the whole removal
    // of a box.
    const TopoDS_Shape rod = BRepBuilderAPI_NurbsConvert(tieRod(), true).Shape();
    std::vector<TopoDS_Shape> slow;
    for (const double x : { -12.0, 0.0, 12.0 }) {
        gp_Trsf shift;
        shift.SetTranslation(gp_Vec(x, 0, 0));
        slow.push_back(BRepBuilderAPI_Transform(rod, shift, true).Shape());
    }
    const std::vector<TopoDS_Shape> quick { BRepPrimAPI_MakeBox(gp_Pnt(-5, -5, -5), 10, 10, 10).Shape() };
    const QList<CompoundRequest> requests = requestedCompounds(ProjectionSettings());
    const std::string slowAlone = removalFingerprint(removeHiddenLinesExactly(slow, view("top"), requests));
    const std::string quickAlone = removalFingerprint(removeHiddenLinesExactly(quick, view("front"), requests));

    const std::shared_ptr<ExactRemovalRun> slowRun = ExactRemovalRun::start(slow, view("top"), requests);
    ASSERT_NE(slowRun, nullptr);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (!slowRun->hiding() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(slowRun->hiding());
    const std::shared_ptr<ExactRemovalRun> quickRun = ExactRemovalRun::start(quick, view("front"), requests);
    ASSERT_NE(quickRun, nullptr);
    ASSERT_EQ(quickRun->wait(nullptr), ExactRemovalRun::Outcome::Done);
    // A raised flag only looks: the slow run is still hiding.
    const std::atomic<bool> look { true };
    EXPECT_EQ(slowRun->wait(&look), ExactRemovalRun::Outcome::Cancelled);
    ASSERT_EQ(slowRun->wait(nullptr), ExactRemovalRun::Outcome::Done);
    EXPECT_TRUE(removalFingerprint(quickRun->takeEdges()) == quickAlone);
    EXPECT_TRUE(removalFingerprint(slowRun->takeEdges()) == slowAlone);
    EXPECT_TRUE(waitForExactProjections(600.0));
}

TEST(ProjectedViewJson, WritesSegmentsCountsAndBounds)
{
    ProjectedSegment hidden;
    hidden.start = QPointF(0, 0);
    hidden.end = QPointF(3, 4);
    hidden.visibility = SegmentVisibility::Hidden;
    hidden.role = ProjectedSegmentRole::Outline;
    hidden.sourcePartId = "p";
    EXPECT_EQ(QJsonDocument(hidden.toJson()).toJson(QJsonDocument::Compact),
        R"({"end":{"x":3,"y":4},"length":5,"role":"outline","sourcePartId":"p","start":{"x":0,"y":0},"visibility":"hidden"})");

    ProjectedSegment odd = hidden;
    odd.visibility = static_cast<SegmentVisibility>(7);
    odd.role = static_cast<ProjectedSegmentRole>(9);
    const QJsonObject oddJson = odd.toJson();
    EXPECT_EQ(oddJson.value("visibility").toString(), QStringLiteral("visible"));
    EXPECT_EQ(oddJson.value("role").toString(), QStringLiteral("sharp"));

    ProjectedSegment centre;
    centre.start = QPointF(1, 1);
    centre.end = QPointF(1, 1.5);
    centre.role = ProjectedSegmentRole::Centerline;
    centre.sourcePartId = "p";
    ProjectedView projected;
    projected.viewId = "front";
    projected.sourcePartId = "all";
    projected.bounds = QRectF(0, 0, 3, 4);
    projected.segments = { hidden, centre };
    const QByteArray text = QJsonDocument(projected.toJson()).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(text.startsWith(
        R"({"bounds":{"height":4,"width":3,"x":0,"y":0},"centerlineSegmentCount":1,"hiddenSegmentCount":1,)"
        R"("outlineSegmentCount":1,"segmentCount":2,"segments":[{)"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(R"(],"sourcePartId":"all","viewId":"front","visibleSegmentCount":1})"))
        << text.toStdString();
}

} // namespace
} // namespace velto
