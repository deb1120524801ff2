// A dimension's value is read where it was put, in the view it was made in,
// with real events on the window under a virtual X server: an angle between
// two edges placed by clicks (its value light on the dark view and facing
// the viewer from every standard view, its arc where the placing click
// chose, and still drawn after other edits on a tinted face), lengths whose
// geometry lies in a face the view sees edge-on, made by clicks and typed in
// the command box, and a minimum distance whose line runs through the part.
// What is drawn is told from the view's own pixels with the dimensions shown
// and hidden.
#include "app/MainWindow.h"

#include "core/DimensionRecord.h"
#include "core/PartIndex.h"
#include "dialogs/DimensionTextDialog.h"
#include "dialogs/SurfaceRoughnessDialog.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/DimensionPixels.h"
#include "tests/app/gl/ViewerClicks.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include <V3d_TypeOfOrientation.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using velto::test::clickRibbon;
using velto::test::dimensionColourMask;
using velto::test::MaskCounts;
using velto::test::selectTab;
using velto::test::tempPath;
using velto::test::windowWith;

namespace {

gp_Pnt middle(const gp_Pnt& a, const gp_Pnt& b)
{
    return gp_Pnt((a.XYZ() + b.XYZ()) * 0.5);
}

// The straight edge of the only part from `a` to `b` (either way round).
const velto::EdgeRecord* edgeBetween(const OcctViewerWidget& viewer, const gp_Pnt& a, const gp_Pnt& b)
{
    for (const velto::EdgeRecord& edge : viewer.model().parts.front().edges) {
        if ((edge.firstPoint.IsEqual(a, 1e-6) && edge.lastPoint.IsEqual(b, 1e-6))
            || (edge.firstPoint.IsEqual(b, 1e-6) && edge.lastPoint.IsEqual(a, 1e-6)))
            return &edge;
    }
    return nullptr;
}

void runCommand(MainWindow& window, const QString& line)
{
    window.commandLineEdit()->setText(line);
    window.runCommandLine();
}

// Types the line into the command box and presses Return, as a user does.
void typeCommand(MainWindow& window, const QString& line)
{
    QLineEdit* box = window.commandLineEdit();
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, line);
    QTest::keyClick(box, Qt::Key_Return);
}

// A plate 20 high whose top outline has a 120 degree corner at (60, 0, 20)
// between the front top edge (to the origin) and a slanted top edge (to
// (80, 34.64, 20)), opened in a shown window in the axonometric view.
std::unique_ptr<MainWindow> anglePlateWindow(const QString& fileName)
{
    const double rise = 20.0 * std::sqrt(3.0);
    const QString path = tempPath(fileName);
    EXPECT_TRUE(velto::test::writeStep(
        velto::test::makeExtrudedPolygon(
            { gp_Pnt(0, 0, 0), gp_Pnt(60, 0, 0), gp_Pnt(80, rise, 0), gp_Pnt(0, rise, 0) }, gp_Vec(0, 0, 20)),
        path));
    auto window = windowWith(path);
    EXPECT_EQ(window->viewerWidget()->model().parts.size(), 1u);
    window->viewerWidget()->setAxonometricView();
    return window;
}

// DIMENSION > Angle between the plate's front top edge and its slanted top
// edge, a click on the middle of each, and the placing click where `place`
// is seen. The angle made, or nothing.
std::optional<velto::DimensionRecord> placeCornerAngle(MainWindow& window, const gp_Pnt& place)
{
    OcctViewerWidget* viewer = window.viewerWidget();
    const double rise = 20.0 * std::sqrt(3.0);
    const std::size_t before = viewer->dimensionRecords().size();
    selectTab(window, QStringLiteral("DIMENSION"));
    clickRibbon(window, "m-angle");
    for (const QPoint& click : { viewer->projectToPixel(gp_Pnt(30, 0, 20)),
             viewer->projectToPixel(gp_Pnt(70, 0.5 * rise, 20)), viewer->projectToPixel(place) }) {
        QTest::mouseMove(viewer, click);
        QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, click);
    }
    QTest::keyClick(viewer, Qt::Key_Escape);
    QTest::keyClick(viewer, Qt::Key_Escape);
    QTest::mouseMove(viewer, QPoint(5, 5));
    if (viewer->dimensionRecords().size() != before + 1)
        return std::nullopt;
    return viewer->dimensionRecords().back();
}

} // namespace

// A 20 high plate whose top outline has a 120 degree corner at (60, 0, 20)
// between the front top edge (to the origin) and a slanted top edge (to
// (80, 34.64, 20)). DIMENSION > Angle in the axonometric view, a click on
// each edge and a placing click inside the corner 25 mm along its bisector:
// the value is drawn there in the dimensions' light colour, and still where
// it was put, facing the viewer, from the top (its plane face-on, the
// drawing view it belongs to), the front and the right (its plane edge-on). Before, the value was a 3D text lit black
// on the dark view, and stood edge-on in the front and right views.
TEST(ReadableDimensionText, AnAngleValueIsLightWhereItWasPutInEveryStandardView)
{
    const double rise = 20.0 * std::sqrt(3.0);
    const QString path = tempPath(QStringLiteral("angle plate.step"));
    ASSERT_TRUE(velto::test::writeStep(
        velto::test::makeExtrudedPolygon(
            { gp_Pnt(0, 0, 0), gp_Pnt(60, 0, 0), gp_Pnt(80, rise, 0), gp_Pnt(0, rise, 0) }, gp_Vec(0, 0, 20)),
        path));
    auto window = windowWith(path);
    OcctViewerWidget* viewer = window->viewerWidget();
    ASSERT_EQ(viewer->model().parts.size(), 1u);
    viewer->setAxonometricView();

    const gp_Pnt corner(60, 0, 20);
    const velto::EdgeRecord* front = edgeBetween(*viewer, gp_Pnt(0, 0, 20), corner);
    const velto::EdgeRecord* slanted = edgeBetween(*viewer, corner, gp_Pnt(80, rise, 20));
    ASSERT_NE(front, nullptr);
    ASSERT_NE(slanted, nullptr);
    const QPoint onFront = viewer->projectToPixel(middle(front->firstPoint, front->lastPoint));
    const QPoint onSlanted = viewer->projectToPixel(middle(slanted->firstPoint, slanted->lastPoint));
    // Inside the corner on the bisector of (-1, 0) and (0.5, 0.866).
    const gp_Pnt inside = corner.Translated(gp_Vec(-0.5, 0.5 * std::sqrt(3.0), 0.0) * 25.0);
    const QPoint place = viewer->projectToPixel(inside);

    selectTab(*window, QStringLiteral("DIMENSION"));
    clickRibbon(*window, "m-angle");
    for (const QPoint& click : { onFront, onSlanted, place }) {
        QTest::mouseMove(viewer, click);
        QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, click);
    }
    ASSERT_EQ(viewer->dimensionRecords().size(), 1u) << window->statusBar()->currentMessage().toStdString();
    const velto::DimensionRecord angle = viewer->dimensionRecords().front();
    EXPECT_EQ(angle.type, velto::DimensionKind::Angle);
    EXPECT_NEAR(angle.modelValue, 120.0, 1e-6);
    ASSERT_TRUE(angle.placement.hasTextPosition);
    EXPECT_LT(angle.placement.textPosition.Distance(inside), 0.5) << "the value is where the click put it";
    EXPECT_EQ(angle.placement.viewId, QStringLiteral("top")) << "its plane faces the top view, which draws it";
    QTest::mouseMove(viewer, QPoint(5, 5));
    // View focus shows in the front and right views only their own
    // dimensions; with it off the angle reads there too.
    viewer->session().setViewFocus(false);

    const struct {
        const char* name;
        std::function<void()> turn;
    } views[] = {
        { "axonometric", [&] { viewer->setAxonometricView(); } },
        { "top", [&] { viewer->setViewOrientation(V3d_Zpos); } },
        { "front", [&] { viewer->setFrontView(); } },
        { "right", [&] { viewer->setViewOrientation(V3d_Xpos); } },
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        view.turn();
        const QPoint text = viewer->projectToPixel(angle.placement.textPosition);
        ASSERT_TRUE(viewer->rect().adjusted(40, 20, -40, -20).contains(text));
        const QImage mask = dimensionColourMask(*viewer, QStringLiteral("angle-%1.png").arg(view.name));
        EXPECT_GE(MaskCounts(mask).in(text, 40, 14), 150);
    }
}

// A length whose measured geometry lies in a face the view sees edge-on, made
// from the front view: Edge Length on the block's front top edge (whose
// larger face is the top) by clicks, and the distance between the centres of
// the block's two hole rims on the top face typed in the command box. Each
// value is read in the front view where it was put; the length also belongs
// to the front drawing view, which shows it at true length. Before, both were
// laid into the top face after the measurement, their texts edge-on there.
TEST(ReadableDimensionText, ALengthMadeWhereItsFaceIsEdgeOnKeepsAReadableText)
{
    auto window = velto::test::windowWithHoledBlock(QStringLiteral("edge on block.step"));
    OcctViewerWidget* viewer = window->viewerWidget();
    viewer->setFrontView();
    const velto::EdgeRecord* topFront = edgeBetween(*viewer, gp_Pnt(0, 0, 20), gp_Pnt(100, 0, 20));
    ASSERT_NE(topFront, nullptr);
    const QPoint onEdge = viewer->projectToPixel(gp_Pnt(50, 0, 20));
    const QPoint above = onEdge - QPoint(0, 60);
    ASSERT_TRUE(viewer->rect().adjusted(40, 20, -40, -20).contains(above));

    selectTab(*window, QStringLiteral("MEASURE"));
    clickRibbon(*window, "m-edge");
    QTest::mouseMove(viewer, onEdge);
    QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, onEdge);
    QTest::mouseMove(viewer, above);
    QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, above);
    ASSERT_EQ(viewer->dimensionRecords().size(), 1u) << window->statusBar()->currentMessage().toStdString();
    const velto::DimensionRecord length = viewer->dimensionRecords().front();
    EXPECT_NEAR(length.modelValue, 100.0, 1e-6);
    EXPECT_EQ(length.placement.viewId, QStringLiteral("front"));
    ASSERT_TRUE(length.placement.hasTextPosition);
    QTest::mouseMove(viewer, QPoint(5, 5));
    const QPoint lengthText = viewer->projectToPixel(length.placement.textPosition);
    EXPECT_GE(
        MaskCounts(dimensionColourMask(*viewer, QStringLiteral("edge-length-front.png"))).in(lengthText, 40, 14), 150);

    // The rims of the two holes on the top face: circles of radius 5 and 4.
    const velto::PartIndex& part = viewer->model().parts.front();
    std::optional<int> through;
    std::optional<int> blind;
    for (const velto::EdgeRecord& edge : part.edges) {
        if (!edge.isCircle || std::abs(edge.circleCenter.Z() - 20.0) > 1e-6)
            continue;
        if (std::abs(edge.circleRadius - 5.0) < 1e-6)
            through = edge.index;
        else if (std::abs(edge.circleRadius - 4.0) < 1e-6)
            blind = edge.index;
    }
    ASSERT_TRUE(through && blind);
    runCommand(*window, QStringLiteral("measure center E%1 E%2").arg(*through).arg(*blind));
    ASSERT_EQ(viewer->dimensionRecords().size(), 2u) << window->lastCommandReply().toStdString();
    const velto::DimensionRecord centres = viewer->dimensionRecords().back();
    EXPECT_NEAR(centres.modelValue, 50.0, 1e-6);
    // Placed by the layout without a text position: wherever it is, the view
    // shows a readable value (the length's alone lies elsewhere than in any
    // one box: that box is left out by hiding the length).
    velto::DimensionRecord hiddenLength = length;
    hiddenLength.visible = false;
    ASSERT_TRUE(viewer->session().updateDimension(hiddenLength));
    const int best = MaskCounts(dimensionColourMask(*viewer, QStringLiteral("centres-front.png"))).mostInABox(40, 14);
    EXPECT_GE(best, 150) << "no readable text above the centre distance";
}

// A block 150 x 50 x 20 and Smart Measure in the axonometric view from its
// corner (0, 0, 20) to the opposite corner (150, 50, 0): their minimum
// distance is the block's diagonal, sqrt(150^2 + 50^2 + 20^2) = 159.37, whose
// line runs through the block. Its value reads in the view it was made in and
// in the top and front views. Before, the value stood inside the block in
// every view and showed nowhere.
TEST(ReadableDimensionText, AMinimumDistanceThroughThePartShowsItsValue)
{
    const QString path = tempPath(QStringLiteral("diagonal block.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(150, 50, 20), path));
    auto window = windowWith(path);
    OcctViewerWidget* viewer = window->viewerWidget();
    viewer->setAxonometricView();
    selectTab(*window, QStringLiteral("DIMENSION"));
    clickRibbon(*window, "m-smart");
    for (const gp_Pnt& corner : { gp_Pnt(0, 0, 20), gp_Pnt(150, 50, 0) }) {
        const QPoint click = viewer->projectToPixel(corner);
        QTest::mouseMove(viewer, click);
        QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, click);
    }
    ASSERT_EQ(viewer->dimensionRecords().size(), 1u) << window->statusBar()->currentMessage().toStdString();
    const velto::DimensionRecord made = viewer->dimensionRecords().front();
    EXPECT_EQ(made.type, velto::DimensionKind::MinimumDistance);
    EXPECT_NEAR(made.modelValue, std::sqrt(25400.0), 1e-6);
    QTest::keyClick(viewer, Qt::Key_Escape);
    QTest::mouseMove(viewer, QPoint(5, 5));

    const struct {
        const char* name;
        std::function<void()> turn;
    } views[] = {
        { "axonometric", [&] { viewer->setAxonometricView(); } },
        { "top", [&] { viewer->setViewOrientation(V3d_Zpos); } },
        { "front", [&] { viewer->setFrontView(); } },
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        view.turn();
        // "159.4" paints some 400 pixels in such a box; the line work
        // crossing one, up to about 140.
        const QImage mask = dimensionColourMask(*viewer, QStringLiteral("minimum-%1.png").arg(view.name));
        EXPECT_GE(MaskCounts(mask).mostInABox(40, 14), 250) << "no readable value";
    }
}

// Lengths typed in the command box while the view is Top: the upright edge
// of a 711 x 300 x 40 block, which the view sees end-on (40), and the
// slanted edge of a wedge's narrow front face from (100, 0, 0) to
// (80, 0, 40), in a face the view sees edge-on (sqrt(20^2 + 40^2) = 44.72).
// Each value reads in the top view. Before, each was laid into a plane
// through its edge that the top view sees edge-on: a thin stroke.
TEST(ReadableDimensionText, ALengthTypedInTheCommandBoxReadsInTheViewItWasTypedIn)
{
    const struct {
        const char* name;
        TopoDS_Shape shape;
        gp_Pnt from;
        gp_Pnt to;
        double length;
    } cases[] = {
        { "upright edge", velto::test::makeBox(711, 300, 40), gp_Pnt(711, 300, 0), gp_Pnt(711, 300, 40), 40.0 },
        { "slanted edge",
            velto::test::makeExtrudedPolygon(
                { gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(80, 0, 40), gp_Pnt(0, 0, 40) }, gp_Vec(0, 10, 0)),
            gp_Pnt(100, 0, 0), gp_Pnt(80, 0, 40), std::sqrt(2000.0) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tempPath(QStringLiteral("%1.step").arg(QString::fromLatin1(c.name)));
        ASSERT_TRUE(velto::test::writeStep(c.shape, path));
        auto window = windowWith(path);
        OcctViewerWidget* viewer = window->viewerWidget();
        viewer->setViewOrientation(V3d_Zpos);
        const velto::EdgeRecord* edge = edgeBetween(*viewer, c.from, c.to);
        ASSERT_NE(edge, nullptr);
        typeCommand(*window, QStringLiteral("measure edge E%1").arg(edge->index));
        ASSERT_EQ(viewer->dimensionRecords().size(), 1u) << window->lastCommandReply().toStdString();
        EXPECT_NEAR(viewer->dimensionRecords().front().modelValue, c.length, 1e-6);
        QTest::mouseMove(viewer, QPoint(5, 5));
        // Even "40" paints some 150 pixels in such a box; lines seen edge-on,
        // a few dozen.
        const QImage mask
            = dimensionColourMask(*viewer, QStringLiteral("typed-%1-top.png").arg(QString::fromLatin1(c.name)));
        EXPECT_GE(MaskCounts(mask).mostInABox(40, 14), 100) << "no readable value";
    }
}

// The plate's 120 degree corner, DIMENSION > Angle in the axonometric view
// and the placing click outside the corner, 25 mm beyond it in the opposite
// angle: the value stands at the click, and its arc and rays are drawn
// there, the rays running on from the edges through the corner; nothing of
// the dimension lies along the edges inside the corner. Before, the click
// still drew the arc inside the corner, its rays on the edges, and the value
// stood alone beyond the corner.
TEST(ReadableDimensionText, TheAngleArcFollowsThePlacingClick)
{
    auto window = anglePlateWindow(QStringLiteral("angle plate outside.step"));
    OcctViewerWidget* viewer = window->viewerWidget();
    const gp_Pnt corner(60, 0, 20);
    // The edges leave the corner along (-1, 0, 0) and (0.5, 0.866, 0); the
    // opposite angle lies around (0.5, -0.866, 0).
    const gp_Vec front(-1, 0, 0);
    const gp_Vec slanted(0.5, 0.5 * std::sqrt(3.0), 0);
    const gp_Pnt outside = corner.Translated(gp_Vec(0.5, -0.5 * std::sqrt(3.0), 0) * 25.0);
    const std::optional<velto::DimensionRecord> angle = placeCornerAngle(*window, outside);
    ASSERT_TRUE(angle) << window->statusBar()->currentMessage().toStdString();
    EXPECT_NEAR(angle->modelValue, 120.0, 1e-6);
    ASSERT_TRUE(angle->placement.hasTextPosition);
    EXPECT_LT(angle->placement.textPosition.Distance(outside), 0.5) << "the value is where the click put it";

    const QImage mask = dimensionColourMask(*viewer, QStringLiteral("angle-outside.png"));
    const QPointF at = viewer->projectToPixel(corner);
    const auto along = [&](const gp_Vec& direction) {
        // From 6 to 18 mm out: beyond the corner's own pixels, short of the
        // ray's end just past the arc.
        return velto::test::maskedAlong(
            mask, at, viewer->projectToPixel(corner.Translated(direction * 18.0)), 1.0 / 3.0, 1.0, 2.0);
    };
    EXPECT_GE(along(-front), 10) << "a ray beyond the corner, on from the front edge";
    EXPECT_GE(along(-slanted), 10) << "a ray beyond the corner, on from the slanted edge";
    EXPECT_EQ(along(front), 0) << "nothing along the front edge";
    EXPECT_EQ(along(slanted), 0) << "nothing along the slanted edge";
    const QPoint text = viewer->projectToPixel(angle->placement.textPosition);
    EXPECT_GE(MaskCounts(mask).in(text, 40, 14), 150) << "no value at the click";
}

// The plate with Surface Roughness on its top face (the face tinted in its
// roughness colour) and the angle placed inside the corner on that face;
// then Edge Length typed in the command box, its value edited with Edit
// Value (OK in the dialog), and the edit undone: after each, the angle's
// value still reads where it was put. Before, the tint, shown again after
// every change, was drawn over the value and washed it out until the view
// was turned.
TEST(ReadableDimensionText, AnAngleValueStaysDrawnWhenAnotherDimensionChanges)
{
    auto window = anglePlateWindow(QStringLiteral("angle plate tinted.step"));
    OcctViewerWidget* viewer = window->viewerWidget();
    window->onRibbonCommand(QStringLiteral("e-rough"), true);
    const QPoint onTop = viewer->projectToPixel(gp_Pnt(20, 20, 20));
    QTest::mouseMove(viewer, onTop);
    QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, onTop);
    ASSERT_TRUE(velto::test::answerDialog<SurfaceRoughnessDialog>(
        [&] { QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, onTop); },
        [](SurfaceRoughnessDialog* dialog) { dialog->accept(); }));
    QTest::keyClick(viewer, Qt::Key_Escape);
    ASSERT_EQ(viewer->surfaceRoughnessRecords().size(), 1u) << window->statusBar()->currentMessage().toStdString();

    const gp_Pnt inside = gp_Pnt(60, 0, 20).Translated(gp_Vec(-0.5, 0.5 * std::sqrt(3.0), 0.0) * 25.0);
    const std::optional<velto::DimensionRecord> angle = placeCornerAngle(*window, inside);
    ASSERT_TRUE(angle) << window->statusBar()->currentMessage().toStdString();
    const QPoint text = viewer->projectToPixel(angle->placement.textPosition);
    const auto readable
        = [&](const QString& keepAs) { return MaskCounts(dimensionColourMask(*viewer, keepAs)).in(text, 40, 14); };
    EXPECT_GE(readable(QStringLiteral("tinted-angle.png")), 150);

    typeCommand(*window, QStringLiteral("measure edge E1"));
    ASSERT_EQ(viewer->dimensionRecords().size(), 2u) << window->lastCommandReply().toStdString();
    const QString other = viewer->dimensionRecords().back().id;
    EXPECT_GE(readable(QStringLiteral("tinted-angle-measured.png")), 150) << "after another measurement";
    ASSERT_TRUE(velto::test::answerDialog<DimensionTextDialog>(
        [&] { viewer->editDimensionValue(other); }, [](DimensionTextDialog* dialog) { dialog->accept(); }));
    EXPECT_GE(readable(QStringLiteral("tinted-angle-edited.png")), 150) << "after another dimension's edit";
    window->undo();
    EXPECT_GE(readable(QStringLiteral("tinted-angle-undone.png")), 150) << "after an undo";
}
