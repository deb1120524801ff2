/*
 * Checks which snap points a shape offers for a picked point, and in which order. Each test builds
 * a small shape, asks snapCandidates for its list and hands that to expectCandidates, which
 * compares kind, place and source shape entry by entry. The order matters because a later
 * candidate that falls on an earlier one is dropped, so the expected lists also show which kind
 * wins. The last test drives that merging directly through addSnapCandidate.
 */
#include "core/SnapCandidates.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace velto;

namespace {

struct Expected {
    SnapKind kind;
    gp_Pnt point;
};

// Compares by position, so a right set in a wrong order fails. The size assertion comes first and
// leaves this function on a mismatch, which keeps the loop from indexing past the end of the
// shorter list; the calling test still goes on.
void expectCandidates(
    const std::vector<SnapCandidate>& actual, const std::vector<Expected>& expected, const TopoDS_Shape& shape)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string where = "candidate " + std::to_string(i) + " " + snapKindName(actual[i].kind).toStdString();
        EXPECT_EQ(actual[i].kind, expected[i].kind) << where;
        EXPECT_LT(actual[i].point.Distance(expected[i].point), 1e-9) << where;
        // IsSame ignores orientation but needs the same underlying shape and location, so an equal
        // copy of the shape would fail.
        EXPECT_TRUE(actual[i].shape.IsSame(shape)) << where;
    }
}

const double kHalfRoot2 = std::sqrt(0.5);

} // namespace

TEST(SnapCandidates, StraightEdgeGivesEndsMiddleAndNearest)
{
    const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(64, 0, 0)).Edge();
    // Samples lie 1 mm apart; the pick is nearest the one at x = 10.
    expectCandidates(snapCandidates(edge, gp_Pnt(10.2, 5, 0)),
        { { SnapKind::Endpoint, gp_Pnt(0, 0, 0) }, { SnapKind::Endpoint, gp_Pnt(64, 0, 0) },
            { SnapKind::Midpoint, gp_Pnt(32, 0, 0) }, { SnapKind::Nearest, gp_Pnt(10, 0, 0) } },
        edge);
    // A nearest point on the midpoint or an end is not offered twice.
    expectCandidates(snapCandidates(edge, gp_Pnt(32, -3, 0)),
        { { SnapKind::Endpoint, gp_Pnt(0, 0, 0) }, { SnapKind::Endpoint, gp_Pnt(64, 0, 0) },
            { SnapKind::Midpoint, gp_Pnt(32, 0, 0) } },
        edge);
    // The pick lies before the start, so the closest sample is the one at x = 0, where an end
    // point already stands.
    expectCandidates(snapCandidates(edge, gp_Pnt(-50, 0, 0)),
        { { SnapKind::Endpoint, gp_Pnt(0, 0, 0) }, { SnapKind::Endpoint, gp_Pnt(64, 0, 0) },
            { SnapKind::Midpoint, gp_Pnt(32, 0, 0) } },
        edge);
}

TEST(SnapCandidates, FullCircleDropsPointsThatCoincide)
{
    const gp_Circ circle(gp_Ax2(gp_Pnt(5, 5, 0), gp_Dir(0, 0, 1)), 10.0);
    const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(circle).Edge();
    // Seam at (15, 5): one end point; the midpoint at pi is the quarter point
    // there; nearest to a pick just past 3pi/2 of 64 samples is sample 49
    // (angle 49/64 * 2pi).
    const double angle = 49.0 / 64.0 * 2.0 * M_PI;
    // The quarter points at 0 and 180 degrees fall on the seam and the midpoint, which come
    // earlier in the list, so two of the four remain. The pick is 20 from the axis and 3 above the
    // plane, yet the nearest point lies on the circle itself.
    expectCandidates(snapCandidates(edge, gp_Pnt(5 + 20 * std::cos(angle), 5 + 20 * std::sin(angle), 3)),
        { { SnapKind::Endpoint, gp_Pnt(15, 5, 0) }, { SnapKind::Midpoint, gp_Pnt(-5, 5, 0) },
            { SnapKind::Center, gp_Pnt(5, 5, 0) }, { SnapKind::Quadrant, gp_Pnt(5, 15, 0) },
            { SnapKind::Quadrant, gp_Pnt(5, -5, 0) },
            { SnapKind::Nearest, gp_Pnt(5 + 10 * std::cos(angle), 5 + 10 * std::sin(angle), 0) } },
        edge);
}

TEST(SnapCandidates, ArcOffersTheQuarterPointsOfItsWholeCircle)
{
    // The quarter arc from 45 to 135 degrees covers only the top quarter
    // point, which is its midpoint.
    const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2.0);
    const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(circle, M_PI / 4, 3 * M_PI / 4).Edge();
    const gp_Pnt start(2 * kHalfRoot2, 2 * kHalfRoot2, 0);
    const gp_Pnt end(-2 * kHalfRoot2, 2 * kHalfRoot2, 0);
    // The pick lies in the 45 degree direction, so its nearest point is the arc's start and no
    // Nearest entry follows. The other three quarter points are offered although the arc does not
    // reach them.
    expectCandidates(snapCandidates(edge, gp_Pnt(3, 3, 0)),
        { { SnapKind::Endpoint, start }, { SnapKind::Endpoint, end }, { SnapKind::Midpoint, gp_Pnt(0, 2, 0) },
            { SnapKind::Center, gp_Pnt(0, 0, 0) }, { SnapKind::Quadrant, gp_Pnt(2, 0, 0) },
            { SnapKind::Quadrant, gp_Pnt(-2, 0, 0) }, { SnapKind::Quadrant, gp_Pnt(0, -2, 0) } },
        edge);
}

TEST(SnapCandidates, VertexAndFaces)
{
    const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Vertex();
    expectCandidates(snapCandidates(vertex, gp_Pnt(9, 9, 9)), { { SnapKind::Vertex, gp_Pnt(1, 2, 3) } }, vertex);

    // The 10 x 10 square in the plane z = 4.
    const TopoDS_Shape face = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 4), gp_Dir(0, 0, 1)), 0, 10, 0, 10).Face();
    // The pick is dropped square onto the plane: z goes from 4.5 to 4 while x and y stay.
    expectCandidates(snapCandidates(face, gp_Pnt(3, 7, 4.5)), { { SnapKind::Face, gp_Pnt(3, 7, 4) } }, face);
    // The reference point wins over the pick, even far outside the face.
    expectCandidates(
        snapCandidates(face, gp_Pnt(3, 7, 4.5), gp_Pnt(-40, 25, -8)), { { SnapKind::Face, gp_Pnt(-40, 25, 4) } }, face);

    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5.0, 10.0).Shape();
    int cylindrical = 0;
    for (TopExp_Explorer it(cylinder, TopAbs_FACE); it.More(); it.Next()) {
        if (BRepAdaptor_Surface(TopoDS::Face(it.Current())).GetType() != GeomAbs_Cylinder)
            continue;
        ++cylindrical;
        // A curved face offers nothing, even when a reference point is given.
        EXPECT_TRUE(snapCandidates(it.Current(), gp_Pnt(5, 0, 5), gp_Pnt(0, 0, 0)).empty());
    }
    // Without this count the loop could pass without having tested a curved face.
    EXPECT_EQ(cylindrical, 1);

    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    // A solid, a shell and a null shape each give an empty list.
    EXPECT_TRUE(snapCandidates(box, gp_Pnt(0, 0, 0)).empty());
    TopExp_Explorer shell(box, TopAbs_SHELL);
    EXPECT_TRUE(snapCandidates(shell.Current(), gp_Pnt(0, 0, 0)).empty());
    EXPECT_TRUE(snapCandidates(TopoDS_Shape(), gp_Pnt(0, 0, 0)).empty());
}

TEST(SnapCandidates, KindNamesAndFirstCandidateAtAPlaceWins)
{
    // The last two values, 7 and -1, lie outside the named kinds and must fall back to "snap".
    const std::pair<SnapKind, const char*> names[] = {
        { SnapKind::Vertex, "vertex" },
        { SnapKind::Endpoint, "endpoint" },
        { SnapKind::Midpoint, "midpoint" },
        { SnapKind::Center, "center" },
        { SnapKind::Quadrant, "quadrant" },
        { SnapKind::Nearest, "nearest" },
        { SnapKind::Face, "face" },
        { static_cast<SnapKind>(7), "snap" },
        { static_cast<SnapKind>(-1), "snap" },
    };
    for (const auto& [kind, name] : names)
        EXPECT_EQ(snapKindName(kind), QString::fromLatin1(name));

    std::vector<SnapCandidate> list;
    addSnapCandidate(list, SnapKind::Midpoint, gp_Pnt(1, 0, 0), TopoDS_Shape());
    // The merge distance lies between 0.9e-7 and 1.1e-7: this point counts as the midpoint's place
    // and is dropped although its kind differs, while the next one is kept.
    addSnapCandidate(list, SnapKind::Center, gp_Pnt(1 + 0.9e-7, 0, 0), TopoDS_Shape());
    addSnapCandidate(list, SnapKind::Center, gp_Pnt(1 + 1.1e-7, 0, 0), TopoDS_Shape());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].kind, SnapKind::Midpoint);
    EXPECT_EQ(list[1].kind, SnapKind::Center);
}
