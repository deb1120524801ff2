// The point of a face nearest to a point, for faces whose nearest point is
// found inside, on a hole's rim, on an outer edge or at a corner. Expected
// points are worked out from the geometry.
#include "viewer/FaceNearestPoints.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace velto {
namespace {

// The top of a 100 x 100 x 10 block with a through hole of radius 10 at
// (50, 50): a ring whose middle is not on it.
TopoDS_Face holedTop()
{
    const TopoDS_Shape block = BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(100.0, 100.0, 10.0).Shape(),
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(50.0, 50.0, -1.0), gp::DZ()), 10.0, 12.0).Shape())
                                   .Shape();
    for (TopExp_Explorer it(block, TopAbs_FACE); it.More(); it.Next()) {
        const BRepAdaptor_Surface surface(TopoDS::Face(it.Current()));
        if (surface.GetType() == GeomAbs_Plane && std::abs(surface.Plane().Location().Z() - 10.0) < 1e-9
            && surface.Plane().Axis().Direction().IsParallel(gp::DZ(), 1e-9))
            return TopoDS::Face(it.Current());
    }
    return {};
}

// Half a cylinder of radius 10 about Z, from +X round through +Y to -X,
// 20 high.
TopoDS_Face halfCylinder()
{
    return BRepBuilderAPI_MakeFace(new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), 10.0), 0.0, M_PI, 0.0, 20.0, 1e-7)
        .Face();
}

// The same half cylinder stored as a B-spline surface.
TopoDS_Face splineHalfCylinder()
{
    const TopoDS_Shape converted = BRepBuilderAPI_NurbsConvert(halfCylinder()).Shape();
    return TopoDS::Face(TopExp_Explorer(converted, TopAbs_FACE).Current());
}

struct Case {
    std::string what;
    gp_Pnt from;
    gp_Pnt nearest;
};

void expectNearest(FaceNearestPoints& points, const TopoDS_Face& face, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        gp_Pnt found;
        ASSERT_TRUE(points.nearest(face, c.from, found)) << c.what;
        EXPECT_LT(found.Distance(c.nearest), 1e-6)
            << c.what << ": found (" << found.X() << ", " << found.Y() << ", " << found.Z() << ")";
    }
}

TEST(FaceNearestPoints, ARingFaceIsNearestInsideOnItsHolesRimOnAnEdgeOrAtACorner)
{
    const TopoDS_Face top = holedTop();
    ASSERT_FALSE(top.IsNull());
    FaceNearestPoints points;
    // Over the hole, 2 right of its axis: the rim point straight out that way.
    // Asked twice and in between others, as a project's many labels ask.
    const std::vector<Case> cases { { "over the hole", gp_Pnt(52.0, 50.0, 5.0), gp_Pnt(60.0, 50.0, 10.0) },
        { "over the ring", gp_Pnt(20.0, 30.0, 17.0), gp_Pnt(20.0, 30.0, 10.0) },
        { "beside an outer edge", gp_Pnt(50.0, -5.0, 12.0), gp_Pnt(50.0, 0.0, 10.0) },
        { "past a corner", gp_Pnt(-3.0, -4.0, 10.0), gp_Pnt(0.0, 0.0, 10.0) },
        { "below, under the ring", gp_Pnt(80.0, 90.0, -40.0), gp_Pnt(80.0, 90.0, 10.0) },
        { "over the hole again", gp_Pnt(50.0, 47.0, 30.0), gp_Pnt(50.0, 40.0, 10.0) } };
    expectNearest(points, top, cases);
}

TEST(FaceNearestPoints, ACurvedFaceIsNearestOnItsSurfaceOrAlongItsStraightEdges)
{
    // Outside the half cylinder the nearest point lies on the surface
    // straight towards the axis; behind it (y < 0) on the nearer straight
    // edge, x = +10 or -10, at the same height.
    const std::vector<Case> cases { { "outside, in front", gp_Pnt(0.0, 25.0, 5.0), gp_Pnt(0.0, 10.0, 5.0) },
        { "outside, at 45 degrees", gp_Pnt(20.0, 20.0, 12.0), gp_Pnt(10.0 * M_SQRT1_2, 10.0 * M_SQRT1_2, 12.0) },
        { "inside, near the axis", gp_Pnt(0.0, 4.0, 8.0), gp_Pnt(0.0, 10.0, 8.0) },
        { "behind, to the right", gp_Pnt(5.0, -30.0, 10.0), gp_Pnt(10.0, 0.0, 10.0) },
        { "behind, to the left", gp_Pnt(-4.0, -2.0, 3.0), gp_Pnt(-10.0, 0.0, 3.0) },
        { "above the top rim", gp_Pnt(0.0, 16.0, 28.0), gp_Pnt(0.0, 10.0, 20.0) } };
    for (const auto& [kind, face] :
        { std::pair { "analytic", halfCylinder() }, std::pair { "B-spline", splineHalfCylinder() } }) {
        SCOPED_TRACE(kind);
        FaceNearestPoints points;
        expectNearest(points, face, cases);
    }
}

TEST(FaceNearestPoints, ANullFaceOrAWildPointGivesNoPointOffTheFace)
{
    FaceNearestPoints points;
    gp_Pnt found;
    EXPECT_FALSE(points.nearest(TopoDS_Face(), gp_Pnt(1.0, 2.0, 3.0), found));
    // A damaged project's text positions: answered without a fault, and
    // never with a point off the face.
    const TopoDS_Face top = holedTop();
    for (const gp_Pnt& wild :
        { gp_Pnt(std::nan(""), 0.0, 0.0), gp_Pnt(1e300, 50.0, 10.0), gp_Pnt(-1e308, -1e308, 1e308) }) {
        if (points.nearest(top, wild, found)) {
            EXPECT_TRUE(found.X() >= 0.0 && found.X() <= 100.0 && found.Y() >= 0.0 && found.Y() <= 100.0)
                << found.X() << ", " << found.Y();
            EXPECT_NEAR(found.Z(), 10.0, 1e-9);
        }
    }
}

} // namespace
} // namespace velto
