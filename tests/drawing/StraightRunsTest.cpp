#include "drawing/projection/StraightRuns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto {
namespace {

constexpr double kTolerance = 1e-5;
constexpr auto V = SegmentVisibility::Visible;
constexpr auto H = SegmentVisibility::Hidden;

ViewCurve line(QPointF a, QPointF b, SegmentVisibility visibility = V, const char* part = "p",
    ProjectedSegmentRole role = ProjectedSegmentRole::Sharp)
{
    ViewCurve curve = ViewCurve::line(a, b);
    curve.visibility = visibility;
    curve.role = role;
    curve.sourcePartId = QString::fromLatin1(part);
    return curve;
}

// "<part> <V|H> (x0,y0)-(x1,y1)" per curve, in order; "arc" for an arc.
std::vector<std::string> described(const QList<ViewCurve>& curves)
{
    std::vector<std::string> out;
    for (const ViewCurve& c : curves) {
        if (c.kind != ViewCurve::Kind::Line) {
            out.push_back("arc");
            continue;
        }
        out.push_back(QStringLiteral("%1 %2 (%3,%4)-(%5,%6)")
                          .arg(c.sourcePartId, c.visibility == V ? "V" : "H")
                          .arg(c.points[0].x())
                          .arg(c.points[0].y())
                          .arg(c.points[1].x())
                          .arg(c.points[1].y())
                          .toStdString());
    }
    return out;
}

// Pieces that go on along one line from where the last ended become one
// line in the first one's place, whichever way each runs and in whatever
// order they come; ink of another visibility, role or part, a piece that
// turns off the line by more than the tolerance (and not by less), one that
// runs back over the line or merely crosses it, one that stops short of the
// joint and one that bends a run away by steps stay as they are.
TEST(StraightRuns, PiecesThatGoOnAlongOneLineAreOneLine)
{
    ViewCurve arc;
    arc.kind = ViewCurve::Kind::Arc;
    arc.arc.radius = 1.0;
    arc.arc.sweep = 1.0;
    struct Case {
        const char* what;
        QList<ViewCurve> curves;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "three pieces out of order, one reversed",
            { line({ 5, 0 }, { 10, 0 }), arc, line({ 0, 0 }, { 2, 0 }), line({ 5, 0 }, { 2, 0 }) },
            { "p V (0,0)-(10,0)", "arc" } },
        { "a slanted run", { line({ 0, 0 }, { 1, 1 }), line({ 1, 1 }, { 3, 3 }), line({ 3, 3 }, { 3.5, 3.5 }) },
            { "p V (0,0)-(3.5,3.5)" } },
        { "hidden and visible halves", { line({ 0, 0 }, { 5, 0 }, H), line({ 5, 0 }, { 10, 0 }) },
            { "p H (0,0)-(5,0)", "p V (5,0)-(10,0)" } },
        { "hidden pieces behind two faces", { line({ 0, 0 }, { 5, 0 }, H), line({ 5, 0 }, { 10, 0 }, H) },
            { "p H (0,0)-(10,0)" } },
        { "two parts", { line({ 0, 0 }, { 5, 0 }, V, "a"), line({ 5, 0 }, { 10, 0 }, V, "b") },
            { "a V (0,0)-(5,0)", "b V (5,0)-(10,0)" } },
        { "a joint 2e-5 off the line", { line({ 0, 0 }, { 5, 2e-5 }), line({ 5, 2e-5 }, { 10, 0 }) },
            { "p V (0,0)-(5,2e-05)", "p V (5,2e-05)-(10,0)" } },
        { "a joint 5e-6 off the line", { line({ 0, 0 }, { 5, 5e-6 }), line({ 5, 5e-6 }, { 10, 0 }) },
            { "p V (0,0)-(10,0)" } },
        { "a corner", { line({ 0, 0 }, { 5, 0 }), line({ 5, 0 }, { 5, 5 }) },
            { "p V (0,0)-(5,0)", "p V (5,0)-(5,5)" } },
        { "back over the line", { line({ 0, 0 }, { 5, 0 }), line({ 5, 0 }, { 2, 0 }) },
            { "p V (0,0)-(5,0)", "p V (5,0)-(2,0)" } },
        { "a gap of 1e-4", { line({ 0, 0 }, { 5, 0 }), line({ 5.0001, 0 }, { 10, 0 }) },
            { "p V (0,0)-(5,0)", "p V (5.0001,0)-(10,0)" } },
        { "a crossing line", { line({ 0, 0 }, { 10, 0 }), line({ 5, -5 }, { 5, 5 }) },
            { "p V (0,0)-(10,0)", "p V (5,-5)-(5,5)" } },
        // The second joint lies 6e-6 off the line from the run's start to
        // the third piece's end, the first 1.2e-5: every joint of a run is
        // held against its whole line.
        { "a bend by steps",
            { line({ 0, 0 }, { 10, 0 }), line({ 10, 0 }, { 20, 1.8e-5 }), line({ 20, 1.8e-5 }, { 30, 3.6e-5 }) },
            { "p V (0,0)-(20,1.8e-05)", "p V (20,1.8e-05)-(30,3.6e-05)" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<ViewCurve> curves = c.curves;
        joinStraightRuns(curves, kTolerance);
        EXPECT_EQ(described(curves), c.expected);
    }

    // An outline and a sharp edge are drawn alike but told apart.
    QList<ViewCurve> roles { line({ 0, 0 }, { 5, 0 }),
        line({ 5, 0 }, { 10, 0 }, V, "p", ProjectedSegmentRole::Outline) };
    joinStraightRuns(roles, kTolerance);
    EXPECT_EQ(roles.size(), 2);
}

} // namespace
} // namespace velto
