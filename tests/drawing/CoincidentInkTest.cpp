#include "drawing/projection/CoincidentInk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velto {
namespace {

constexpr double kTolerance = 0.005;
constexpr double kPi = std::numbers::pi;

ViewCurve line(QPointF a, QPointF b, SegmentVisibility visibility, const char* part = "p")
{
    ViewCurve curve = ViewCurve::line(a, b);
    curve.visibility = visibility;
    curve.sourcePartId = QString::fromLatin1(part);
    return curve;
}

ViewCurve arc(QPointF centre, double radius, double start, double sweep, SegmentVisibility visibility)
{
    ViewCurve curve;
    curve.kind = ViewCurve::Kind::Arc;
    curve.arc.centre = centre;
    curve.arc.radius = radius;
    curve.arc.startAngle = start;
    curve.arc.sweep = sweep;
    curve.visibility = visibility;
    return curve;
}

QList<ViewCurve> hiddenOf(const QList<ViewCurve>& curves)
{
    QList<ViewCurve> hidden;
    for (const ViewCurve& c : curves)
        if (c.visibility == SegmentVisibility::Hidden)
            hidden.append(c);
    return hidden;
}

// The hidden lines left, as (from, to) along u of lines on v = 0.
QList<std::pair<double, double>> hiddenSpansAlongU(const QList<ViewCurve>& curves)
{
    QList<std::pair<double, double>> spans;
    for (const ViewCurve& c : hiddenOf(curves)) {
        EXPECT_EQ(c.kind, ViewCurve::Kind::Line);
        spans.append({ std::min(c.points[0].x(), c.points[1].x()), std::max(c.points[0].x(), c.points[1].x()) });
    }
    return spans;
}

constexpr auto V = SegmentVisibility::Visible;
constexpr auto H = SegmentVisibility::Hidden;

TEST(CoincidentInk, HiddenLinesLoseWhatLiesOnVisibleOrEarlierHiddenInk)
{
    struct Case {
        const char* what;
        QList<ViewCurve> curves;
        QList<std::pair<double, double>> hiddenLeft;
    };
    const QList<Case> cases {
        { "wholly on a longer visible line", { line({ -5, 0 }, { 20, 0 }, V), line({ 0, 0 }, { 10, 0 }, H) }, {} },
        { "its middle under a visible line, drawn the other way",
            { line({ 7, 0 }, { 3, 0 }, V), line({ 0, 0 }, { 10, 0 }, H) }, { { 0, 3 }, { 7, 10 } } },
        { "under two visible lines that meet end to end",
            { line({ 0, 0 }, { 4, 0 }, V), line({ 4, 0 }, { 10, 0 }, V), line({ 0, 0 }, { 10, 0 }, H) }, {} },
        { "within the tolerance beside a visible line",
            { line({ 0, 0.004 }, { 10, 0.004 }, V), line({ 0, 0 }, { 10, 0 }, H) }, {} },
        { "twice the tolerance beside a visible line stays",
            { line({ 0, 0.01 }, { 10, 0.01 }, V), line({ 0, 0 }, { 10, 0 }, H) }, { { 0, 10 } } },
        { "crossed by a visible line stays", { line({ 5, -5 }, { 5, 5 }, V), line({ 0, 0 }, { 10, 0 }, H) },
            { { 0, 10 } } },
        { "a sliver of the tolerance left over is dropped",
            { line({ 0.004, 0 }, { 10, 0 }, V), line({ 0, 0 }, { 10, 0 }, H) }, {} },
        { "the same hidden edge twice is drawn once, by its first",
            { line({ 0, 0 }, { 10, 0 }, H), line({ 2, 0 }, { 12, 0 }, H) }, { { 0, 10 }, { 10, 12 } } },
        { "a visible chord of another part covers it as well",
            { line({ 0, 0 }, { 6, 0 }, V, "a"), line({ 0, 0 }, { 10, 0 }, H, "b") }, { { 6, 10 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<ViewCurve> curves = c.curves;
        const qsizetype visible = curves.size() - hiddenOf(curves).size();
        dropCoincidentInk(curves, kTolerance);
        const QList<std::pair<double, double>> spans = hiddenSpansAlongU(curves);
        ASSERT_EQ(spans.size(), c.hiddenLeft.size());
        for (qsizetype i = 0; i < spans.size(); ++i) {
            EXPECT_NEAR(spans[i].first, c.hiddenLeft[i].first, 1e-3);
            EXPECT_NEAR(spans[i].second, c.hiddenLeft[i].second, 1e-3);
        }
        EXPECT_EQ(curves.size() - hiddenOf(curves).size(), visible) << "visible ink stays as it was";
    }
}

TEST(CoincidentInk, VisibleInkIsDrawnOnceByItsFirstCurve)
{
    // A box's back edge reported visible on its front edge, and a part's
    // edge that half lies on another's.
    QList<ViewCurve> curves { line({ 0, 0 }, { 10, 0 }, V, "a"), line({ 10, 0 }, { 0, 0 }, V, "a"),
        line({ 5, 0 }, { 15, 0 }, V, "b"), line({ 0, 0 }, { 10, 0 }, H, "b") };
    dropCoincidentInk(curves, kTolerance);
    ASSERT_EQ(curves.size(), 2);
    EXPECT_EQ(curves[0].sourcePartId, "a");
    EXPECT_EQ(curves[1].sourcePartId, "b");
    EXPECT_EQ(curves[1].visibility, V);
    EXPECT_NEAR(std::min(curves[1].points[0].x(), curves[1].points[1].x()), 10, 1e-9);
    EXPECT_NEAR(std::max(curves[1].points[0].x(), curves[1].points[1].x()), 15, 1e-9);

    // The same circle twice, and an arc of it: one circle.
    QList<ViewCurve> circles { arc({ 0, 0 }, 3, 0, 2 * kPi, V), arc({ 0, 0 }, 3, 1, 2 * kPi, V),
        arc({ 0, 0 }, 3, 2, 1, V) };
    dropCoincidentInk(circles, kTolerance);
    EXPECT_EQ(circles.size(), 1);
}

TEST(CoincidentInk, AHiddenPieceKeepsItsPartRoleAndPlaceInTheList)
{
    ViewCurve hidden = line({ 0, 0 }, { 10, 0 }, H, "b");
    hidden.role = ProjectedSegmentRole::Outline;
    QList<ViewCurve> curves { line({ 0, 5 }, { 1, 5 }, V, "a"), hidden, line({ 4, 0 }, { 6, 0 }, V, "a"),
        line({ 0, 9 }, { 1, 9 }, H, "c") };
    dropCoincidentInk(curves, kTolerance);
    ASSERT_EQ(curves.size(), 5);
    const char* parts[] = { "a", "b", "b", "a", "c" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(curves[i].sourcePartId, QString::fromLatin1(parts[i])) << i;
    EXPECT_EQ(curves[1].role, ProjectedSegmentRole::Outline);
    EXPECT_NEAR(curves[1].points[1].x(), 4, 1e-9);
    EXPECT_NEAR(curves[2].points[0].x(), 6, 1e-9);
}

TEST(CoincidentInk, HiddenArcsLoseWhatLiesOnArcsOfTheSameCircle)
{
    // A hidden full circle of radius 5 about (1, 2).
    const QPointF c(1, 2);
    struct Case {
        const char* what;
        ViewCurve cover;
        double hiddenSweepLeft; // radians, summed over the pieces left
        int pieces;
    };
    const QList<Case> cases {
        { "under a visible circle", arc(c, 5, 0.3, 2 * kPi, V), 0, 0 },
        { "under a visible half, drawn clockwise", arc(c, 5, kPi, -kPi, V), kPi, 1 },
        { "under a visible quarter that wraps past the start", arc(c, 5, -0.25 * kPi, 0.5 * kPi, V), 1.5 * kPi, 1 },
        { "beside a circle of another radius", arc(c, 5.02, 0, 2 * kPi, V), 2 * kPi, 1 },
        { "beside a circle of another centre", arc(c + QPointF(0.02, 0), 5, 0, 2 * kPi, V), 2 * kPi, 1 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QList<ViewCurve> curves { k.cover, arc(c, 5, 0, 2 * kPi, H) };
        dropCoincidentInk(curves, kTolerance);
        const QList<ViewCurve> hidden = hiddenOf(curves);
        ASSERT_EQ(hidden.size(), k.pieces);
        double sweep = 0;
        for (const ViewCurve& piece : hidden) {
            EXPECT_EQ(piece.kind, ViewCurve::Kind::Arc);
            EXPECT_GT(piece.arc.sweep, 0.0);
            sweep += piece.arc.sweep;
        }
        EXPECT_NEAR(sweep, k.hiddenSweepLeft, 1e-6);
    }

    // What is left of a half covered from pi to 2 pi is the half from 0 to pi.
    QList<ViewCurve> curves { arc(c, 5, kPi, kPi, V), arc(c, 5, 0, 2 * kPi, H) };
    dropCoincidentInk(curves, kTolerance);
    const QList<ViewCurve> hidden = hiddenOf(curves);
    ASSERT_EQ(hidden.size(), 1);
    EXPECT_NEAR(std::remainder(hidden[0].arc.startAngle, 2 * kPi), 0.0, 1e-9);
    EXPECT_NEAR(hidden[0].arc.sweep, kPi, 1e-9);
}

TEST(CoincidentInk, HiddenChainChordsOnInkGoWithinTheirSagitta)
{
    // A hidden chain along v = 0 whose chords stray up to 0.02 from their
    // curve: a visible line 0.015 away covers it, one 0.05 away does not.
    ViewCurve chain;
    chain.kind = ViewCurve::Kind::Polyline;
    chain.visibility = H;
    chain.points = { { 0, 0 }, { 2, 0 }, { 4, 0 }, { 6, 0 } };
    chain.sagitta = { 0.02, 0.02, 0.02 };
    QList<ViewCurve> near { line({ 0, 0.015 }, { 4, 0.015 }, V), chain };
    dropCoincidentInk(near, kTolerance);
    const QList<ViewCurve> left = hiddenOf(near);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].points, (QList<QPointF> { { 4, 0 }, { 6, 0 } }));

    QList<ViewCurve> far { line({ 0, 0.05 }, { 6, 0.05 }, V), chain };
    dropCoincidentInk(far, kTolerance);
    ASSERT_EQ(hiddenOf(far).size(), 1);
    EXPECT_EQ(hiddenOf(far)[0].points.size(), 4);
}

ViewCurve ellipse(QPointF centre, QPointF u, QPointF v, double start, double sweep, SegmentVisibility visibility)
{
    ViewCurve curve;
    curve.kind = ViewCurve::Kind::Ellipse;
    curve.ellipse.centre = centre;
    curve.ellipse.axisU = u;
    curve.ellipse.axisV = v;
    curve.ellipse.start = start;
    curve.ellipse.sweep = sweep;
    curve.visibility = visibility;
    return curve;
}

// A hole's far rim seen at a slant lies under its near rim where the two
// ellipses coincide; a rim of another size stays.
TEST(CoincidentInk, HiddenEllipsesLoseWhatLiesOnVisibleInk)
{
    // The ellipse about (1, 2) with axes (8, 0) and (0, 3).
    const QPointF c(1, 2);
    struct Case {
        const char* what;
        ViewCurve cover;
        double hiddenSweepLeft; // of the parameter, summed over the pieces left
    };
    const QList<Case> cases {
        { "under the same ellipse", ellipse(c, { 8, 0 }, { 0, 3 }, 0.3, 2 * kPi, V), 0 },
        { "under its first half", ellipse(c, { 8, 0 }, { 0, 3 }, 0.0, kPi, V), kPi },
        { "under its second half run backwards", ellipse(c, { 8, 0 }, { 0, 3 }, 2 * kPi, -kPi, V), kPi },
        { "beside an ellipse 0.02 wider", ellipse(c, { 8.02, 0 }, { 0, 3.02 }, 0.0, 2 * kPi, V), 2 * kPi },
        { "beside a line across it", line({ -10, 2 }, { 10, 2 }, V), 2 * kPi },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QList<ViewCurve> curves { k.cover, ellipse(c, { 8, 0 }, { 0, 3 }, 0.0, 2 * kPi, H) };
        dropCoincidentInk(curves, kTolerance);
        double sweep = 0.0;
        for (const ViewCurve& piece : hiddenOf(curves)) {
            EXPECT_EQ(piece.kind, ViewCurve::Kind::Ellipse);
            sweep += std::abs(piece.ellipse.sweep);
            // Each piece lies on the hidden ellipse.
            for (int i = 0; i <= 8; ++i) {
                const QPointF p = piece.ellipse.pointAt(piece.ellipse.start + piece.ellipse.sweep * i / 8.0) - c;
                EXPECT_NEAR(std::pow(p.x() / 8, 2) + std::pow(p.y() / 3, 2), 1.0, 1e-9);
            }
        }
        // Tried in steps of 0.05 rad at most.
        EXPECT_NEAR(sweep, k.hiddenSweepLeft, 0.05);
    }

    // What is left of a hidden ellipse whose first half lies under a
    // visible one is its second half: from (1 - 8, 2) on through (1, 2 - 3).
    QList<ViewCurve> curves { ellipse(c, { 8, 0 }, { 0, 3 }, 0.0, kPi, V),
        ellipse(c, { 8, 0 }, { 0, 3 }, 0.0, 2 * kPi, H) };
    dropCoincidentInk(curves, kTolerance);
    const QList<ViewCurve> hidden = hiddenOf(curves);
    ASSERT_EQ(hidden.size(), 1);
    EXPECT_NEAR(hidden[0].ellipse.start, kPi, 0.05);
    EXPECT_NEAR(hidden[0].ellipse.start + hidden[0].ellipse.sweep, 2 * kPi, 1e-9);
}

// An arc fitted to a stored curve keeps, in each piece left, the stretch of
// the stored curve it stands for: its ends where the piece's ends are.
TEST(CoincidentInk, AFittedArcsStoredCurveIsCutWithIt)
{
    const QPointF c(0, 0);
    for (const bool backwards : { false, true }) {
        SCOPED_TRACE(backwards ? "stored clockwise" : "stored counter-clockwise");
        // A hidden full circle of radius 5 stored 0.01 outside it, a point
        // every degree, in the arc's own sense.
        ViewCurve hidden = arc(c, 5, 0, backwards ? -2 * kPi : 2 * kPi, H);
        for (int i = 0; i <= 360; ++i) {
            const double angle = (backwards ? -i : i) * kPi / 180.0;
            hidden.points.append(5.01 * QPointF(std::cos(angle), std::sin(angle)));
            hidden.anchors.append(i % 90 == 0);
            if (i > 0)
                hidden.sagitta.append(0.0002);
        }
        hidden.fitDeviation = 0.01;
        // A visible arc over the angles 0 to pi covers the upper half (v
        // downwards: y from 0 up to 5).
        QList<ViewCurve> curves { arc(c, 5, 0, kPi, V), hidden };
        dropCoincidentInk(curves, kTolerance);
        const QList<ViewCurve> left = hiddenOf(curves);
        ASSERT_EQ(left.size(), 1);
        const ViewCurve& piece = left[0];
        ASSERT_EQ(piece.kind, ViewCurve::Kind::Arc);
        EXPECT_NEAR(std::abs(piece.arc.sweep), kPi, 1e-6);
        // The stored stretch runs the arc's way from its start to its end,
        // every point in the lower half, its ends anchored.
        ASSERT_GE(piece.points.size(), 170);
        ASSERT_EQ(piece.anchors.size(), piece.points.size());
        ASSERT_EQ(piece.sagitta.size(), piece.points.size() - 1);
        EXPECT_TRUE(piece.anchors.front());
        EXPECT_TRUE(piece.anchors.back());
        const QPointF start = piece.arc.pointAt(piece.arc.startAngle);
        const QPointF end = piece.arc.pointAt(piece.arc.startAngle + piece.arc.sweep);
        EXPECT_LT(std::hypot(piece.points.front().x() - start.x(), piece.points.front().y() - start.y()), 0.011);
        EXPECT_LT(std::hypot(piece.points.back().x() - end.x(), piece.points.back().y() - end.y()), 0.011);
        for (const QPointF& p : piece.points) {
            EXPECT_LE(p.y(), 1e-9);
            EXPECT_NEAR(std::hypot(p.x(), p.y()), 5.01, 1e-3);
        }
    }
}

} // namespace
} // namespace velto
