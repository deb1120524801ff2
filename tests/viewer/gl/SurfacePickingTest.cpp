// Picking a point of a face beside it, in the view of a real X11 window of a
// virtual X server. The view finds faces by their mesh, which cuts across the
// rims of holes, so a click a pixel or two inside a hole still lights up the
// face around it; the point picked for it is the rim's, within the tolerance
// in the view's own pixels, whatever the size of the part.
#include "viewer/SurfacePicking.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QGuiApplication>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <V3d_TypeOfOrientation.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A square plate `size` across and size / 16 thick on z = 0, pierced in its
// middle by a hole of radius size / 8.
TopoDS_Shape piercedPlate(double size)
{
    const double half = size / 2.0;
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(size, size, size / 16.0).Shape();
    const gp_Ax2 axis(gp_Pnt(half, half, 0.0), gp::DZ());
    return BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(axis, size / 8.0, size / 16.0).Shape()).Shape();
}

TopoDS_Face topFace(const TopoDS_Shape& shape, double z)
{
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        const BRepAdaptor_Surface surface(TopoDS::Face(it.Current()));
        if (surface.GetType() == GeomAbs_Plane && surface.Plane().Axis().Direction().IsParallel(gp::DZ(), 1e-9)
            && std::abs(surface.Plane().Location().Z() - z) < 1e-9 * (1.0 + std::abs(z)))
            return TopoDS::Face(it.Current());
    }
    return {};
}

} // namespace

// The plate seen from the top, fitted into a 400 x 300 view: 160 mm across
// (some 0.5 mm a pixel) and 1.6 m across (some 5 mm a pixel). With a
// tolerance of 2 pixels (and the half pixel every pick has), a click 1 pixel
// inside the hole from its rim picks the rim's point of the top face; one 6
// pixels inside picks nothing. The pixels come from the view's own
// projection, so the integer pixel is within a pixel of the distance meant.
TEST(PickFacePointNear, TakesAClickWithinItsPixelToleranceOfAHolesRimOnAPartOfAnySize)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
    const auto widget = velto::test::shownViewer();
    const Handle(V3d_View)& view = widget->view3d();
    ASSERT_FALSE(view.IsNull());
    constexpr double kPixelTolerance = 2.0;

    for (const double size : { 160.0, 1600.0 }) {
        const TopoDS_Shape plate = piercedPlate(size);
        const double top = size / 16.0;
        const TopoDS_Face face = topFace(plate, top);
        ASSERT_FALSE(face.IsNull());
        Bnd_Box box;
        BRepBndLib::Add(plate, box);
        view->SetProj(V3d_Zpos);
        view->FitAll(box, 0.01, false);

        const gp_Pnt centre(size / 2.0, size / 2.0, top);
        const double radius = size / 8.0;
        int centreX = 0;
        int centreY = 0;
        int rimX = 0;
        int rimY = 0;
        view->Convert(centre.X(), centre.Y(), centre.Z(), centreX, centreY);
        view->Convert(centre.X() + radius, centre.Y(), centre.Z(), rimX, rimY);
        ASSERT_EQ(rimY, centreY);
        ASSERT_GT(rimX - centreX, 20) << "the hole is too small in the view to click into";

        for (const int inside : { 1, 6 }) {
            SCOPED_TRACE(std::to_string(size) + " mm, " + std::to_string(inside) + " pixels inside the hole");
            const QPoint click(rimX - inside, rimY);
            gp_Pnt picked;
            ASSERT_FALSE(velto::pickSurfacePoint(view, click, face, picked)) << "the ray passes through the hole";
            const bool found = velto::pickFacePointNear(view, click, face, kPixelTolerance, picked);
            if (inside == 1) {
                ASSERT_TRUE(found);
                // The rim's point at the click: on the circle of the hole in
                // the top face, on the side clicked.
                EXPECT_NEAR(picked.Z(), top, 1e-6 * size);
                EXPECT_NEAR(std::hypot(picked.X() - centre.X(), picked.Y() - centre.Y()), radius, 1e-6 * size);
                EXPECT_NEAR(picked.Y(), centre.Y(), 0.02 * size);
                EXPECT_GT(picked.X(), centre.X());
            } else {
                EXPECT_FALSE(found) << "picked " << picked.X() << ", " << picked.Y() << ", " << picked.Z();
            }
        }
    }
}
