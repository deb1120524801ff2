#include "drawing/projection/ViewCurve.h"

#include "drawing/DrawingViewSet.h"

#include "tests/support/FreeformFixtures.h"
#include "tests/support/NearestOnCurve.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>

namespace velto {

void PrintTo(ViewCurve::Kind kind, std::ostream* os)
{
    const char* names[] = { "Line", "Arc", "Ellipse", "Polyline" };
    *os << names[std::clamp(int(kind), 0, 3)];
}

namespace {

constexpr double kPi = std::numbers::pi;

// The top view about the origin: u = x, v = -y.
const DrawingView& top()
{
    static const DrawingViewSet views(gp_Pnt(-100, -100, -100), gp_Pnt(100, 100, 100));
    return *views.findView(QStringLiteral("top"));
}

// The spline through 121 points of radius(angle) from angle `from` to `to`
// in the plane z = 0, its parameter running from 0 to 1 with the angle (as
// some exporters write each half of a circle).
Handle(Geom_BSplineCurve)
    splineThrough(const std::function<double(double)>& radius, double from, double to, int points = 121)
{
    Handle(TColgp_HArray1OfPnt) through = new TColgp_HArray1OfPnt(1, points);
    Handle(TColStd_HArray1OfReal) parameters = new TColStd_HArray1OfReal(1, points);
    for (int i = 0; i < points; ++i) {
        const double s = double(i) / double(points - 1);
        const double angle = from + (to - from) * s;
        through->SetValue(i + 1, gp_Pnt(radius(angle) * std::cos(angle), radius(angle) * std::sin(angle), 0.0));
        parameters->SetValue(i + 1, s);
    }
    GeomAPI_Interpolate interpolate(through, parameters, false, 1e-9);
    interpolate.Perform();
    return interpolate.Curve();
}

TopoDS_Edge edgeWithTolerance(const Handle(Geom_Curve) & curve, double tolerance)
{
    TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(curve).Edge();
    BRep_Builder().UpdateEdge(edge, tolerance);
    return edge;
}

// How far the curve strays from the circle of radius 50 about the origin:
// at 20001 points along it.
double strayFromCircle(const Handle(Geom_Curve) & curve)
{
    double worst = 0.0;
    for (int i = 0; i <= 20000; ++i) {
        const gp_Pnt p
            = curve->Value(curve->FirstParameter() + (curve->LastParameter() - curve->FirstParameter()) * i / 20000.0);
        worst = std::max(worst, std::abs(std::hypot(p.X(), p.Y()) - 50.0));
    }
    return worst;
}

// A half circle of radius 50 stored as a spline with its parameter from 0 to
// 1, its radius waving by `amplitude` (a wave of six per turn, which leaves
// the fit's three points, at the ends and the thirds, on the circle), in an
// edge of the given tolerance: a circle within the edge's own tolerance of
// one is an arc, its stored curve kept beside it where it strays further
// than the chain's tolerance; anything else is a chain. A tolerance above
// 0.1 counts as 0.1.
TEST(ViewCurve, ASplineWithinItsOwnToleranceOfACircleIsAnArc)
{
    struct Case {
        std::string what;
        double amplitude;
        double edgeTolerance;
        bool arc;
    };
    const Case cases[] = {
        { "an exact half", 0.0, 1e-7, true },
        { "a half 0.03 off in an edge of 0.05, as some files hold them", 0.03, 0.05, true },
        { "a half 0.03 off in an edge of 0.02", 0.03, 0.02, false },
        { "a half 0.09 off in an edge of 0.095", 0.09, 0.095, true },
        { "a half 0.3 off in an edge of 0.5: no circle whatever the file says", 0.3, 0.5, false },
    };
    const double chainTolerance = 1e-3;
    for (const Case& row : cases) {
        for (const bool secondHalf : { false, true }) {
            SCOPED_TRACE(row.what + (secondHalf ? ", second half" : ", first half"));
            const double from = secondHalf ? kPi : 0.0;
            const Handle(Geom_BSplineCurve) spline
                = splineThrough([&](double a) { return 50.0 + row.amplitude * std::sin(6.0 * a); }, from, from + kPi);
            ASSERT_NEAR(spline->FirstParameter(), 0.0, 1e-12);
            ASSERT_NEAR(spline->LastParameter(), 1.0, 1e-12);
            const double stray = strayFromCircle(spline);
            ASSERT_NEAR(stray, row.amplitude, 0.002) << "the fixture strays as it says";

            ViewCurve curve;
            ASSERT_TRUE(
                projectEdgeCurve(edgeWithTolerance(spline, row.edgeTolerance), top(), 0.35, chainTolerance, curve));
            if (!row.arc) {
                EXPECT_EQ(curve.kind, ViewCurve::Kind::Polyline);
                continue;
            }
            ASSERT_EQ(curve.kind, ViewCurve::Kind::Arc);
            EXPECT_NEAR(curve.arc.radius, 50.0, 1e-6);
            EXPECT_NEAR(std::hypot(curve.arc.centre.x(), curve.arc.centre.y()), 0.0, 1e-6);
            EXPECT_NEAR(std::abs(curve.arc.sweep), kPi, 1e-6);
            // Seen from the top (v = -y) the half turns the other way.
            const QPointF start = curve.arc.pointAt(curve.arc.startAngle);
            EXPECT_NEAR(start.x(), 50.0 * std::cos(from), 1e-6);
            EXPECT_NEAR(start.y(), -50.0 * std::sin(from), 1e-6);
            EXPECT_LT(curve.arc.sweep, 0.0);
            EXPECT_NEAR(curve.fitDeviation, stray, 0.1 * stray + 1e-9);
            // The stored curve is kept where it strays further than a
            // chain: its points on it, from its start to its end.
            ASSERT_EQ(curve.points.isEmpty(), stray <= chainTolerance);
            for (const QPointF& p : curve.points) {
                const double angle = std::atan2(-p.y(), p.x());
                EXPECT_NEAR(std::hypot(p.x(), p.y()), 50.0 + row.amplitude * std::sin(6.0 * angle), 2e-3);
            }
        }
    }
}

// The parameter of the curve whose image in the top view passes nearest
// p, and how near, within [lo, hi].
std::pair<double, double> nearestOnImage(
    const Handle(Geom_Curve) & curve, const QPointF& p, double lo, double hi, int samples)
{
    auto d = [&](double t) {
        const gp_Pnt q = curve->Value(t);
        return std::hypot(q.X() - p.x(), -q.Y() - p.y());
    };
    return test::nearestParameter(d, lo, hi, samples);
}

// How far the chord from a to b strays from the curve's image: at 9 points
// along it, each against the stretch of the curve between the chord's ends
// (and as much again on either side).
double chordDeviation(const Handle(Geom_Curve) & curve, const QPointF& a, const QPointF& b)
{
    const double first = curve->FirstParameter();
    const double last = curve->LastParameter();
    double ta = nearestOnImage(curve, a, first, last, 2000).first;
    double tb = nearestOnImage(curve, b, first, last, 2000).first;
    if (ta > tb)
        std::swap(ta, tb);
    const double lo = std::max(first, ta - (tb - ta));
    const double hi = std::min(last, tb + (tb - ta));
    const int samples = std::max(32, int(2000 * (hi - lo) / (last - first)));
    double worst = 0.0;
    for (int k = 0; k <= 8; ++k)
        worst = std::max(worst, nearestOnImage(curve, a + (b - a) * (k / 8.0), lo, hi, samples).second);
    return worst;
}

TEST(ViewCurve, AFreeFormCurveIsAChainWithinItsToleranceAnchoredWhereItsPieceCountCutsIt)
{
    // A wave y = 20 sin(x / 8) for x from 0 to 100, its parameter 0 to 1:
    // the fixed rule cuts it into ceil(1 / 0.35) = 3 pieces, raised to 4.
    const Handle(Geom_BSplineCurve) wave = test::sineWave(20.0, 2.5, 40, 3.0);
    ASSERT_NEAR(wave->LastParameter() - wave->FirstParameter(), 1.0, 1e-9) << "the fixture's parameter runs 0 to 1";
    EXPECT_EQ(projectedPieceCount(GeomAbs_BSplineCurve, 1.0, 0.35), 4);

    for (const double tolerance : { 0.01, 0.001 }) {
        SCOPED_TRACE(tolerance);
        ViewCurve curve;
        ASSERT_TRUE(projectEdgeCurve(BRepBuilderAPI_MakeEdge(wave).Edge(), top(), 0.35, tolerance, curve));
        ASSERT_EQ(curve.kind, ViewCurve::Kind::Polyline);
        ASSERT_EQ(curve.anchors.size(), curve.points.size());
        ASSERT_EQ(curve.sagitta.size(), curve.points.size() - 1);
        QList<QPointF> anchors;
        for (qsizetype i = 0; i < curve.points.size(); ++i) {
            if (curve.anchors[i])
                anchors.append(curve.points[i]);
        }
        ASSERT_EQ(anchors.size(), 5);
        for (int i = 0; i <= 4; ++i) {
            const gp_Pnt p = wave->Value(wave->FirstParameter() + 0.25 * i);
            EXPECT_NEAR(anchors[i].x(), p.X(), 1e-9);
            EXPECT_NEAR(anchors[i].y(), -p.Y(), 1e-9);
        }
        double worst = 0.0;
        for (qsizetype i = 0; i + 1 < curve.points.size(); ++i)
            worst = std::max(worst, chordDeviation(wave, curve.points[i], curve.points[i + 1]));
        EXPECT_LE(worst, tolerance);
        // A chord over a step h of the wave strays about h² / (8 rho) with
        // rho at least 8² / 20 = 3.2: a point per sqrt(25.6 tolerance) of
        // its 200 mm or so (and its 40 knots) is plenty; halving steps may
        // take up to twice as many.
        EXPECT_LT(curve.points.size(), 2.0 * 200.0 / std::sqrt(25.6 * tolerance) + 80);
    }
}

// A circle seen at a slant, and an ellipse seen any way, is the image of the
// conic point for point: at every parameter of the edge the drawn ellipse
// passes through the image (x, -y) of the edge's own point.
TEST(ViewCurve, AConicSeenAtASlantIsItsImageParameterForParameter)
{
    struct Case {
        const char* what;
        TopoDS_Edge edge;
    };
    const gp_Ax2 tiltedAboutX(gp_Pnt(5, -3, 2), gp_Dir(0, std::sin(kPi / 4), std::cos(kPi / 4)));
    const gp_Ax2 tiltedAboutY(gp_Pnt(-7, 4, 1), gp_Dir(std::sin(kPi / 6), 0, std::cos(kPi / 6)), gp_Dir(0, 1, 0));
    const Case cases[] = {
        { "a circle at 45 degrees", BRepBuilderAPI_MakeEdge(gp_Circ(tiltedAboutX, 4)).Edge() },
        { "an ellipse 10 by 4 at 30 degrees, part of it",
            BRepBuilderAPI_MakeEdge(gp_Elips(tiltedAboutY, 10, 4), 0.3, 2.5).Edge() },
        { "an ellipse 10 by 4 face-on",
            BRepBuilderAPI_MakeEdge(gp_Elips(gp_Ax2(gp_Pnt(1, 1, 1), gp_Dir(0, 0, 1)), 10, 4)).Edge() },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        ViewCurve curve;
        ASSERT_TRUE(projectEdgeCurve(row.edge, top(), 0.35, 1e-3, curve));
        ASSERT_EQ(curve.kind, ViewCurve::Kind::Ellipse);
        const BRepAdaptor_Curve adaptor(row.edge);
        EXPECT_NEAR(curve.ellipse.start, adaptor.FirstParameter(), 1e-12);
        EXPECT_NEAR(curve.ellipse.start + curve.ellipse.sweep, adaptor.LastParameter(), 1e-12);
        for (int i = 0; i <= 16; ++i) {
            const double t = adaptor.FirstParameter() + (adaptor.LastParameter() - adaptor.FirstParameter()) * i / 16.0;
            const gp_Pnt p = adaptor.Value(t);
            const QPointF drawn = curve.ellipse.pointAt(t);
            EXPECT_NEAR(drawn.x(), p.X(), 1e-9) << i;
            EXPECT_NEAR(drawn.y(), -p.Y(), 1e-9) << i;
        }
    }
}

// A curve far larger than any paper (a file's numbers 1e12 mm, a chain
// asked for to a micron) stops at the chain's limit of points, every one of
// them a number.
TEST(ViewCurve, AHugeCurveGivesABoundedChain)
{
    Handle(TColgp_HArray1OfPnt) through = new TColgp_HArray1OfPnt(1, 9);
    for (int i = 0; i <= 8; ++i)
        through->SetValue(i + 1, gp_Pnt(1e12 * i, 1e12 * std::sin(i), 0.0));
    GeomAPI_Interpolate interpolate(through, false, 1e-9);
    interpolate.Perform();
    ViewCurve curve;
    ASSERT_TRUE(projectEdgeCurve(BRepBuilderAPI_MakeEdge(interpolate.Curve()).Edge(), top(), 0.35, 1e-3, curve));
    ASSERT_EQ(curve.kind, ViewCurve::Kind::Polyline);
    EXPECT_LE(curve.points.size(), 20000 + 200);
    for (const QPointF& p : curve.points)
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
}

} // namespace
} // namespace velto
