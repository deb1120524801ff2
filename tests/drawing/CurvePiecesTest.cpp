#include "drawing/projection/CurvePieces.h"

#include "tests/drawing/ProjectedArcs.h"
#include "tests/support/NearestOnCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>

namespace velto {

void PrintTo(ProjectedCurve::Kind kind, std::ostream* os)
{
    const char* names[] = { "Arc", "Ellipse", "Chain" };
    *os << names[std::clamp(int(kind), 0, 2)];
}

namespace {

constexpr double kPi = std::numbers::pi;

// The parameter in [lo, hi] where the curve passes nearest p, and how near.
template <typename Curve>
std::pair<double, double> nearest(const Curve& at, const QPointF& p, double lo, double hi, int samples)
{
    auto d = [&](double t) { return std::hypot(at(t).x() - p.x(), at(t).y() - p.y()); };
    return test::nearestParameter(d, lo, hi, samples);
}

// The conic centre + u cos t + v sin t over [start, start + sweep].
struct Conic {
    QPointF centre;
    QPointF u;
    QPointF v;
    double start = 0.0;
    double sweep = 0.0;

    QPointF at(double t) const { return centre + std::cos(t) * u + std::sin(t) * v; }
    double low() const { return std::min(start, start + sweep); }
    double high() const { return std::max(start, start + sweep); }

    double distance(const QPointF& p) const
    {
        return nearest([this](double t) { return at(t); }, p, low(), high(), 4000).second;
    }
};

ProjectedCurve ellipseCurve(const Conic& conic)
{
    ProjectedCurve curve;
    curve.kind = ProjectedCurve::Kind::Ellipse;
    curve.ellipse.centre = conic.centre;
    curve.ellipse.axisU = conic.u;
    curve.ellipse.axisV = conic.v;
    curve.ellipse.start = conic.start;
    curve.ellipse.sweep = conic.sweep;
    return curve;
}

// How far the piece from a to b strays from the conic: at 33 points along
// it, each against the stretch of the conic between the piece's ends (and
// as much again on either side).
double pieceDeviation(const QPointF& a, const QPointF& b, const Conic& conic)
{
    const auto at = [&conic](double t) { return conic.at(t); };
    double ta = nearest(at, a, conic.low(), conic.high(), 1500).first;
    double tb = nearest(at, b, conic.low(), conic.high(), 1500).first;
    if (ta > tb)
        std::swap(ta, tb);
    const double lo = std::max(conic.low(), ta - (tb - ta));
    const double hi = std::min(conic.high(), tb + (tb - ta));
    const int samples = std::max(32, int(1500 * (hi - lo) / (conic.high() - conic.low())));
    double worst = 0.0;
    for (int i = 0; i <= 32; ++i)
        worst = std::max(worst, nearest(at, a + (b - a) * (i / 32.0), lo, hi, samples).second);
    return worst;
}

TEST(CurvePieces, ConicPiecesStayWithinTheToleranceAndAreNoFinerThanThatTakes)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string what;
        Conic conic;
        bool circle;
        double tolerance;
        // The fixed count when it rules (one piece per 0.35 rad, at least
        // 8); 0 where the tolerance does.
        int fixedCount;
        // Where the tolerance rules, each piece strays by more than this
        // share of it: equal steps any longer would stray past it.
        double leastShare;
    };
    const QPointF c(3, -2);
    // r 10 at 0.01: a step of 2 acos(1 - 0.001) = 0.0894 rad, 70.2 of
    // them to a turn: 71 pieces, each straying 10 (1 - cos(pi / 71)) =
    // 0.0098.
    const std::vector<Case> cases {
        { "circle r 10 at 0.01", { c, { 10, 0 }, { 0, 10 }, 0.0, 2 * kPi }, true, 0.01, 0, 0.9 },
        { "circle r 10, no sheet yet", { c, { 10, 0 }, { 0, 10 }, 0.0, 2 * kPi }, true, inf, 18, 0.0 },
        // 17.6 steps of 0.0894 rad in a quarter: 18 pieces.
        { "quarter r 10 at 0.01", { c, { 10, 0 }, { 0, 10 }, 0.5, kPi / 2 }, true, 0.01, 0, 0.9 },
        // 7.85 steps: the fixed 8 rule.
        { "quarter r 10 at 0.05", { c, { 10, 0 }, { 0, 10 }, 0.5, kPi / 2 }, true, 0.05, 8, 0.0 },
        { "clockwise half r 10 at 0.01", { c, { 10, 0 }, { 0, 10 }, kPi / 3, -kPi }, true, 0.01, 0, 0.9 },
        // 15.7 steps to a turn: the fixed 18 rule.
        { "circle r 0.5 at 0.01", { c, { 0.5, 0 }, { 0, 0.5 }, 0.0, 2 * kPi }, true, 0.01, 18, 0.0 },
        // An ellipse's chords stray at most as far as those of its long
        // radius's circle, and less where it is flatter.
        { "ellipse 10 by 4 at 0.01", { c, { 10, 0 }, { 0, 4 }, 0.0, 2 * kPi }, false, 0.01, 0, 0.25 },
        { "slanted ellipse, oblique axes, part of it at 0.01", { c, { 10, 0 }, { 6, 8 }, 0.3, 2.0 }, false, 0.01, 0,
            0.25 },
        { "the same run backwards", { c, { 10, 0 }, { 6, 8 }, 2.3, -2.0 }, false, 0.01, 0, 0.25 },
        { "a thin ellipse at 0.005", { c, { 0, -20 }, { 0.3, 0 }, 1.0, 4.0 }, false, 0.005, 0, 0.25 },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const Conic& conic = row.conic;
        const ProjectedCurve curve = row.circle
            ? test::projectedArc(conic.centre, conic.u.x(), conic.start, conic.sweep)
            : ellipseCurve(conic);
        const QList<QPointF> points = cutCurvePoints(curve, row.tolerance);
        ASSERT_GE(points.size(), 9);
        EXPECT_LT(conic.distance(points.front()), 1e-9);
        EXPECT_LT(
            std::hypot(points.front().x() - conic.at(conic.start).x(), points.front().y() - conic.at(conic.start).y()),
            1e-9);
        EXPECT_LT(std::hypot(points.back().x() - conic.at(conic.start + conic.sweep).x(),
                      points.back().y() - conic.at(conic.start + conic.sweep).y()),
            1e-9);
        if (row.fixedCount > 0)
            EXPECT_EQ(points.size() - 1, row.fixedCount);
        double worst = 0.0;
        for (qsizetype i = 0; i + 1 < points.size(); ++i)
            worst = std::max(worst, pieceDeviation(points[i], points[i + 1], conic));
        if (std::isfinite(row.tolerance))
            EXPECT_LE(worst, row.tolerance + 1e-9);
        EXPECT_GT(worst, row.leastShare * (std::isfinite(row.tolerance) ? row.tolerance : 0.0));
    }
}

// y = x² / 10 for x in [0, 20], a point every 0.01; anchors every 5.
ProjectedCurve parabolaChain(double chainTolerance)
{
    ProjectedCurve curve;
    curve.kind = ProjectedCurve::Kind::Chain;
    for (int i = 0; i <= 2000; ++i) {
        const double x = i * 0.01;
        curve.points.append(QPointF(x, x * x / 10.0));
        curve.anchors.append(i % 500 == 0);
    }
    curve.chainTolerance = chainTolerance;
    return curve;
}

// The parabola's distance from p: the nearest of its points, refined.
double parabolaDistance(const QPointF& p)
{
    auto d = [&](double x) { return std::hypot(x - p.x(), x * x / 10.0 - p.y()); };
    return test::narrowNearest(d, std::clamp(p.x() - 1.0, 0.0, 20.0), std::clamp(p.x() + 1.0, 0.0, 20.0), 200).second;
}

// A sheet's cut keeps what its tolerance needs and no more; the fixed count
// (no sheet yet) keeps the anchors alone.
TEST(CurvePieces, AChainIsCutForTheSheetLeavingRoomForItsOwnStraying)
{
    struct Case {
        const char* what;
        double tolerance;
        double chainTolerance;
        // What the pieces may stray from the points (which lie on the
        // parabola): the tolerance less the chain's own.
        double budget;
        // A chord over dx at x strays dx² / 40 up the y axis, less across a
        // slope of x / 5: pieces no longer than sqrt(40 b sqrt(1 + x² /
        // 25)) hold a budget b, which over [0, 20] takes at least 10 of
        // them for 0.05 and 23 for 0.01. Douglas-Peucker does not find the
        // fewest, but keeps within twice as many here.
        int leastPieces;
        int mostPieces;
    };
    const Case cases[] = {
        { "all of the tolerance", 0.05, 0.0, 0.05, 10, 20 },
        { "the chain strays 0.04 itself", 0.05, 0.04, 0.01, 23, 46 },
        // Neighbouring points stray 0.01² / 40 from the curve.
        { "no room left: every point", 0.03, 0.04, 2.5e-6, 2000, 2000 },
        { "no sheet yet: the anchors", std::numeric_limits<double>::infinity(), 0.0, 1e9, 4, 4 },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const QList<QPointF> kept = cutCurvePoints(parabolaChain(row.chainTolerance), row.tolerance);
        const int pieces = int(kept.size()) - 1;
        EXPECT_GE(pieces, row.leastPieces);
        EXPECT_LE(pieces, row.mostPieces);
        EXPECT_EQ(kept.front(), QPointF(0, 0));
        EXPECT_EQ(kept.back(), QPointF(20, 40));
        if (!std::isfinite(row.tolerance)) {
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(kept[i], QPointF(5.0 * i, 2.5 * i * i));
            continue;
        }
        double worst = 0.0;
        for (qsizetype i = 0; i + 1 < kept.size(); ++i) {
            for (int k = 0; k <= 16; ++k)
                worst = std::max(worst, parabolaDistance(kept[i] + (kept[i + 1] - kept[i]) * (k / 16.0)));
        }
        EXPECT_LE(worst, row.budget + 1e-9);
    }
}

// A chain that runs straight on paper is one piece, however its anchors
// crowd: a spline's 30 equal parameter steps that slow down towards its
// end, each point off the line by up to 0.0004 (a part's chain is finer
// than any sheet, not straighter), cut at 0.001 or more. Cut finer than it
// bows, it keeps a point where it bows most.
TEST(CurvePieces, AChainStraightOnPaperIsOnePiece)
{
    ProjectedCurve chain;
    chain.kind = ProjectedCurve::Kind::Chain;
    for (int i = 0; i <= 30; ++i) {
        const double x = 20.0 * (1.0 - std::pow(1.0 - i / 30.0, 3.0));
        chain.points.append(QPointF(x, (i % 2 == 1 ? 0.0004 : 0.0) + 0.0001 * std::sin(x)));
        chain.anchors.append(true);
    }
    chain.chainTolerance = 1e-5;
    for (const double tolerance : { 0.001, 0.03, 0.15 }) {
        SCOPED_TRACE(tolerance);
        EXPECT_EQ(cutCurvePoints(chain, tolerance), (QList<QPointF> { chain.points.front(), chain.points.back() }));
    }
    EXPECT_GT(cutCurvePoints(chain, 0.0004).size(), 2);
    EXPECT_EQ(cutCurvePoints(chain, std::numeric_limits<double>::infinity()).size(), 31);
}

ProjectedSegment piece(QPointF a, QPointF b, int curve, ProjectedSegmentRole role = ProjectedSegmentRole::Sharp)
{
    ProjectedSegment segment;
    segment.start = a;
    segment.end = b;
    segment.curve = curve;
    segment.role = role;
    return segment;
}

TEST(CurvePieces, ARecutPutsEachCurvesNewPiecesWhereItsOldOnesStood)
{
    ProjectedView view;
    ProjectedCurve circle = test::projectedArc({ 0, 0 }, 10, 0.0, 2 * kPi);
    circle.visibility = SegmentVisibility::Hidden;
    view.curves.append(circle);
    view.curves.append(parabolaChain(0.0));
    view.segments.append(piece({ -20, 30 }, { 20, 30 }, -1));
    for (int i = 0; i < 18; ++i) {
        ProjectedSegment chord = piece(circle.arc.pointAt(i * kPi / 9), circle.arc.pointAt((i + 1) * kPi / 9), 0);
        chord.visibility = SegmentVisibility::Hidden;
        view.segments.append(chord);
    }
    view.segments.append(piece({ 0, -13 }, { 0, 13 }, -1, ProjectedSegmentRole::Centerline));
    for (int i = 0; i < 4; ++i)
        view.segments.append(piece({ 5.0 * i, 2.5 * i * i }, { 5.0 * (i + 1), 2.5 * (i + 1) * (i + 1) }, 1));

    auto runs = [](const ProjectedView& v) {
        // Each segment's curve, consecutive repeats folded: the order of
        // the line work.
        std::vector<int> order;
        for (const ProjectedSegment& s : v.segments) {
            const int key = s.curve >= 0 ? s.curve : (s.role == ProjectedSegmentRole::Centerline ? -2 : -1);
            if (order.empty() || order.back() != key)
                order.push_back(key);
        }
        return order;
    };
    auto count = [](const ProjectedView& v, int curve) {
        return std::count_if(
            v.segments.begin(), v.segments.end(), [curve](const ProjectedSegment& s) { return s.curve == curve; });
    };

    // At 0.01: the circle in 71 pieces (as worked out above), hidden as it
    // was; the line and the centre line as they were, in their places.
    recutCurves(view, 0.01);
    EXPECT_EQ(runs(view), (std::vector<int> { -1, 0, -2, 1 }));
    EXPECT_EQ(count(view, 0), 71);
    EXPECT_GT(count(view, 1), 15);
    EXPECT_EQ(view.segments.front().start, QPointF(-20, 30));
    EXPECT_EQ(view.segments.front().end, QPointF(20, 30));
    for (const ProjectedSegment& s : view.segments) {
        if (s.curve == 0)
            EXPECT_EQ(s.visibility, SegmentVisibility::Hidden);
    }
    // Cut again from the curves, not from the last cut: back to the fixed
    // counts.
    recutCurves(view, std::numeric_limits<double>::infinity());
    EXPECT_EQ(runs(view), (std::vector<int> { -1, 0, -2, 1 }));
    EXPECT_EQ(count(view, 0), 18);
    EXPECT_EQ(count(view, 1), 4);
}

TEST(CurvePieces, AFittedArcIsDrawnAsItsStoredCurveWhereTheSheetWouldShowTheFitOff)
{
    // An arc fitted to a stored curve that runs 0.02 outside it (radius
    // 10.02): drawn whole while the sheet's tolerance takes 0.02, as the
    // stored curve's pieces once it does not.
    ProjectedView view;
    ProjectedCurve arc = test::projectedArc({ 0, 0 }, 10, 0.0, kPi);
    for (int i = 0; i <= 400; ++i) {
        arc.points.append(10.02 * QPointF(std::cos(i * kPi / 400), std::sin(i * kPi / 400)));
        arc.anchors.append(i % 100 == 0);
    }
    arc.fitDeviation = 0.02;
    view.curves.append(arc);
    view.segments.append(piece({ 10, 0 }, { -10, 0 }, 0));
    struct Case {
        double tolerance;
        bool asChain;
        double radius;
    };
    for (const Case& row : { Case { 0.021, false, 10.0 }, Case { 0.019, true, 10.02 } }) {
        SCOPED_TRACE(row.tolerance);
        recutCurves(view, row.tolerance);
        EXPECT_EQ(view.curves[0].drawnAsChain, row.asChain);
        EXPECT_EQ(view.curves[0].drawnWhole(), !row.asChain);
        ASSERT_GT(view.segments.size(), 8);
        for (const ProjectedSegment& s : view.segments)
            EXPECT_NEAR(std::hypot(s.start.x(), s.start.y()), row.radius, 1e-9);
    }
}

TEST(CurvePieces, BoundsReachWhereTheCurvesTurn)
{
    const double r = 4.0;
    const double h = r * std::sqrt(0.5);
    struct Case {
        const char* what;
        ProjectedCurve curve;
        QRectF bounds;
    };
    ProjectedCurve chain;
    chain.points = { { 1, 5 }, { -2, 7 }, { 3, 6 } };
    // Axes (3, 4) and (-2, 1.5): x = 3 cos t - 2 sin t reaches sqrt(13),
    // y = 4 cos t + 1.5 sin t reaches sqrt(18.25).
    const Conic turned { { 1, 1 }, { 3, 4 }, { -2, 1.5 }, 0.0, 2 * kPi };
    // From t = 0 (1 + 3, 1 + 4) a quarter on to (1 - 2, 1 + 1.5), passing
    // the top of y (at t = atan(1.5 / 4)) but no turn of x.
    const Conic quarter { { 1, 1 }, { 3, 4 }, { -2, 1.5 }, 0.0, kPi / 2 };
    const double yTop = 1 + std::sqrt(18.25);
    const std::vector<Case> cases {
        { "a quarter that turns nowhere", test::projectedArc({ 0, 0 }, r, 0.0, kPi / 2), QRectF(0, 0, r, r) },
        { "a quarter about the bottom", test::projectedArc({ 0, 0 }, r, kPi / 4, kPi / 2),
            QRectF(-h, h, 2 * h, r - h) },
        { "the same quarter run backwards", test::projectedArc({ 0, 0 }, r, 3 * kPi / 4, -kPi / 2),
            QRectF(-h, h, 2 * h, r - h) },
        { "a whole turned ellipse", ellipseCurve(turned),
            QRectF(1 - std::sqrt(13.0), 1 - std::sqrt(18.25), 2 * std::sqrt(13.0), 2 * std::sqrt(18.25)) },
        { "a quarter of it", ellipseCurve(quarter), QRectF(QPointF(-1, 2.5), QPointF(4, yTop)) },
        { "a chain", chain, QRectF(QPointF(-2, 5), QPointF(3, 7)) },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const QRectF bounds = curveBounds(row.curve);
        EXPECT_NEAR(bounds.left(), row.bounds.left(), 1e-9);
        EXPECT_NEAR(bounds.right(), row.bounds.right(), 1e-9);
        EXPECT_NEAR(bounds.top(), row.bounds.top(), 1e-9);
        EXPECT_NEAR(bounds.bottom(), row.bounds.bottom(), 1e-9);
    }
}

} // namespace
} // namespace velto
