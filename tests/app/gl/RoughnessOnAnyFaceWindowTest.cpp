// Surface Roughness on faces of every shape, with real clicks on the window
// under a virtual X server: a flat ring face pierced by a bolt circle, a
// C-shaped face whose middle lies outside it, and a curved face. A label is
// made on any face the view lights up under the click.
#include "app/MainWindow.h"

#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "dialogs/SurfaceRoughnessDialog.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/ViewerClicks.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QStatusBar>
#include <QTest>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <V3d_TypeOfOrientation.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

using velto::test::tempPath;
using velto::test::windowWith;

namespace {

// A hub: a disc of radius 40 and height 10 on z = 0 about Z, with a bore of
// radius 15 and a bolt circle of eight holes of radius 4 on radius 27 (at
// 0, 45, ... 315 degrees); its top face is a ring with eight holes whose
// middle lies in the bore. Beside it, a 10 high C-shaped plate from
// (60, -30) to (120, 30) open to +X between y = -15 and 15 from x = 75 on:
// the middle of its top face lies in the opening.
TopoDS_Shape makeHubAndCPlate()
{
    TopoDS_Shape hub = BRepPrimAPI_MakeCylinder(40.0, 10.0).Shape();
    hub = BRepAlgoAPI_Cut(hub, BRepPrimAPI_MakeCylinder(15.0, 10.0).Shape()).Shape();
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4.0;
        const gp_Ax2 axis(gp_Pnt(27.0 * std::cos(a), 27.0 * std::sin(a), 0.0), gp::DZ());
        hub = BRepAlgoAPI_Cut(hub, BRepPrimAPI_MakeCylinder(axis, 4.0, 10.0).Shape()).Shape();
    }
    const TopoDS_Shape plate = velto::test::makeExtrudedPolygon(
        { gp_Pnt(60, -30, 0), gp_Pnt(120, -30, 0), gp_Pnt(120, -15, 0), gp_Pnt(75, -15, 0), gp_Pnt(75, 15, 0),
            gp_Pnt(120, 15, 0), gp_Pnt(120, 30, 0), gp_Pnt(60, 30, 0) },
        gp_Vec(0, 0, 10));
    return velto::test::compoundOf({ hub, plate });
}

double distanceToShape(const TopoDS_Shape& shape, const gp_Pnt& point)
{
    BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(point).Vertex(), shape);
    return distance.IsDone() ? distance.Value() : 1e300;
}

// A click with Surface Roughness on a face, then one 50 pixels to the right
// and OK in the dialog: the label is made on the face clicked, anchored on
// it and drawn near the second click. False (with the reason) when the tool
// made none.
::testing::AssertionResult placeLabel(MainWindow& window, const QPoint& click, const TopoDS_Shape& face)
{
    OcctViewerWidget* viewer = window.viewerWidget();
    viewer->clearSurfaceRoughness();
    window.onRibbonCommand(QStringLiteral("e-rough"), true);
    const QString faceId = velto::subShapeId(viewer->model(), face);
    QTest::mouseMove(viewer, click);
    QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, click);
    if (!viewer->isPlacingRoughness())
        return ::testing::AssertionFailure() << window.statusBar()->currentMessage().toStdString();
    const QPoint beside = click + QPoint(50, 0);
    QTest::mouseMove(viewer, beside);
    if (!velto::test::answerDialog<SurfaceRoughnessDialog>(
            [&] { QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, beside); },
            [](SurfaceRoughnessDialog* dialog) { dialog->accept(); }))
        return ::testing::AssertionFailure() << "no roughness dialog";
    QTest::keyClick(viewer, Qt::Key_Escape);
    if (viewer->surfaceRoughnessRecords().size() != 1u)
        return ::testing::AssertionFailure() << window.statusBar()->currentMessage().toStdString();
    const velto::SurfaceRoughnessRecord& made = viewer->surfaceRoughnessRecords().front();
    if (made.faceReference.id != faceId)
        return ::testing::AssertionFailure()
            << "made on " << made.faceReference.id.toStdString() << ", not on " << faceId.toStdString();
    if (distanceToShape(face, made.anchorPoint) > 1e-6)
        return ::testing::AssertionFailure() << "anchored off its face";
    // Beside its face the label stands on the face's outline, in the plane
    // of the face next to it there: near the click, not always under it.
    const int off = (viewer->projectToPixel(made.placement.textPosition) - beside).manhattanLength();
    if (!made.placement.hasTextPosition || off > 30)
        return ::testing::AssertionFailure() << "the label is " << off << " pixels from the second click";
    return ::testing::AssertionSuccess();
}

// The pixel on the way from `from` to `to` where the view first finds `face`
// under the cursor, as the face lights up under a cursor moved onto it.
std::optional<QPoint> firstPixelOf(
    OcctViewerWidget& viewer, const QPoint& from, const QPoint& to, const TopoDS_Shape& face)
{
    const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    for (int i = 0; i <= steps; ++i) {
        const QPoint p(from.x() + (to.x() - from.x()) * i / std::max(1, steps),
            from.y() + (to.y() - from.y()) * i / std::max(1, steps));
        if (velto::test::faceUnder(viewer, p).IsSame(face))
            return p;
    }
    return std::nullopt;
}

} // namespace

// Surface Roughness in the axonometric view on the hub's ring face (pierced
// by a bolt circle, its middle in the bore), on the C-plate's top face (its
// middle in the opening) and on the hub's outer cylinder, and in the top view
// on the ring face: a click where the face first lights up under a cursor
// coming from outside it (from the bore's and a bolt hole's middle, from the
// C's opening, from beside the cylinder), a few pixels short of its rim; and,
// for contrast, a click well inside the ring face. Every click makes its
// label on that face. Before, the clicks where a face lights up but the
// cursor's ray passes beside it (through a hole, past its rim) answered
// "Could not determine a point on this face" and made nothing.
TEST(RoughnessOnAnyFace, ALabelIsMadeWhereverTheClickedFaceLightsUp)
{
    const QString path = tempPath(QStringLiteral("hub and c plate.step"));
    ASSERT_TRUE(velto::test::writeStep(makeHubAndCPlate(), path));
    auto window = windowWith(path);
    OcctViewerWidget* viewer = window->viewerWidget();
    ASSERT_EQ(viewer->model().parts.size(), 2u) << "the hub and the plate";
    // The roughness tool picks faces only: the highlights looked for are
    // those the tool shows.
    window->onRibbonCommand(QStringLiteral("e-rough"), true);

    const double between = M_PI / 8.0; // between the bolt holes at 0 and 45 degrees
    const struct {
        const char* name;
        gp_Pnt inside; // well inside the face
        gp_Pnt outside; // where the cursor comes from
        bool inTopView; // clicked in the top view too, where the face is seen face-on
        bool wellInside; // clicked well inside too (in the axonometric view)
    } cases[] = {
        { "ring face from the bore", gp_Pnt(21.0 * std::cos(between), 21.0 * std::sin(between), 10.0), gp_Pnt(0, 0, 10),
            true, true },
        { "ring face from a bolt hole", gp_Pnt(27.0 * std::cos(between), 27.0 * std::sin(between), 10.0),
            gp_Pnt(27, 0, 10), false, false },
        { "C-plate top from its opening", gp_Pnt(66, 0, 10), gp_Pnt(97.5, 0, 10), false, false },
        { "hub cylinder from beside it", gp_Pnt(40.0 * std::cos(-M_PI / 4.0), 40.0 * std::sin(-M_PI / 4.0), 5.0),
            gp_Pnt(60.0 * std::cos(-M_PI / 4.0), 60.0 * std::sin(-M_PI / 4.0), 5.0), false, false },
    };
    const struct {
        const char* name;
        std::function<void()> turn;
        bool top;
    } views[] = {
        { "axonometric", [&] { viewer->setAxonometricView(); }, false },
        { "top", [&] { viewer->setViewOrientation(V3d_Zpos); }, true },
    };
    for (const auto& view : views) {
        view.turn();
        for (const auto& c : cases) {
            if (view.top && !c.inTopView)
                continue;
            SCOPED_TRACE(std::string(view.name) + ": " + c.name);
            window->onRibbonCommand(QStringLiteral("e-rough"), true);
            const QPoint inside = viewer->projectToPixel(c.inside);
            const TopoDS_Shape face = velto::test::faceUnder(*viewer, inside);
            ASSERT_FALSE(face.IsNull());
            ASSERT_LT(distanceToShape(face, c.inside), 1e-6) << "the click meets the face meant";
            // A click well inside, the face's own point under it.
            if (!view.top && c.wellInside) {
                EXPECT_TRUE(placeLabel(*window, inside, face));
                window->onRibbonCommand(QStringLiteral("e-rough"), true);
            }
            const std::optional<QPoint> rim = firstPixelOf(*viewer, viewer->projectToPixel(c.outside), inside, face);
            ASSERT_TRUE(rim.has_value());
            EXPECT_TRUE(placeLabel(*window, *rim, face)) << "at " << rim->x() << "," << rim->y();
        }
    }
}
