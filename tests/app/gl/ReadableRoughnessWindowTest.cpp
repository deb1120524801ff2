// Surface roughness labels read where they were made, with real clicks on
// the window under a virtual X server: on a cylinder, on a flat face with a
// hole seen from the view it was made in and from the top, and on a face
// tinted in its roughness colour seen straight on. What is drawn is told from
// the view's own pixels with the labels shown and hidden.
#include "app/MainWindow.h"

#include "core/roughness/SurfaceRoughnessSettings.h"
#include "dialogs/SurfaceRoughnessDialog.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/DimensionPixels.h"
#include "tests/app/gl/ViewerClicks.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QColor>
#include <QImage>
#include <QStatusBar>
#include <QTest>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <V3d_TypeOfOrientation.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using velto::test::MaskCounts;
using velto::test::tempPath;
using velto::test::windowWith;

namespace {

// A plate 100 x 60 x 10 with a hole of radius 12 through its middle, and
// beside it a shaft: a cylinder of radius 15 about the line y = 120, z = 20,
// from x = 0 to 100. Opened in a shown window in the axonometric view.
std::unique_ptr<MainWindow> plateAndShaftWindow(const QString& fileName)
{
    TopoDS_Shape plate = velto::test::makeBox(100, 60, 10);
    plate
        = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(50, 30, 0), gp::DZ()), 12, 10).Shape()).Shape();
    const TopoDS_Shape shaft = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 120, 20), gp::DX()), 15, 100).Shape();
    const QString path = tempPath(fileName);
    EXPECT_TRUE(velto::test::writeStep(velto::test::compoundOf({ plate, shaft }), path));
    auto window = windowWith(path);
    EXPECT_EQ(window->viewerWidget()->model().parts.size(), 2u);
    window->viewerWidget()->setAxonometricView();
    return window;
}

// Surface Roughness: a click on the face where `onFace` is seen, then the
// placing click `offset` from it and OK in the dialog. False when no label
// was made.
bool makeLabel(MainWindow& window, const gp_Pnt& onFace, const QPoint& offset)
{
    OcctViewerWidget* viewer = window.viewerWidget();
    const std::size_t before = viewer->surfaceRoughnessRecords().size();
    window.onRibbonCommand(QStringLiteral("e-rough"), true);
    const QPoint click = viewer->projectToPixel(onFace);
    QTest::mouseMove(viewer, click);
    QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, click);
    const QPoint place = click + offset;
    QTest::mouseMove(viewer, place);
    const bool answered = velto::test::answerDialog<SurfaceRoughnessDialog>(
        [&] { QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, place); },
        [](SurfaceRoughnessDialog* dialog) { dialog->accept(); });
    QTest::keyClick(viewer, Qt::Key_Escape);
    QTest::mouseMove(viewer, QPoint(5, 5));
    return answered && viewer->surfaceRoughnessRecords().size() == before + 1;
}

// The pixels the roughness labels paint in their light colour: those that
// change when the annotations are hidden. The view as shown is kept as
// `keepAs` (see keptViewPixels) and returned in `shown`, the view without
// the annotations in `hidden`.
QImage labelMask(OcctViewerWidget& viewer, const QString& keepAs, QImage* shown = nullptr, QImage* hidden = nullptr)
{
    const QImage with = velto::test::keptViewPixels(viewer, keepAs);
    std::vector<QString> ids;
    for (const velto::SurfaceRoughnessRecord& record : viewer.surfaceRoughnessRecords())
        ids.push_back(record.id);
    for (const QString& id : ids)
        viewer.setSurfaceRoughnessVisible(id, false);
    const QImage without = velto::test::viewPixels(viewer);
    for (const QString& id : ids)
        viewer.setSurfaceRoughnessVisible(id, true);
    if (shown)
        *shown = with;
    if (hidden)
        *hidden = without;
    return velto::test::labelColourMask(with, without);
}

// A whole label "Ra 3.2" in the 32 pixel labels paints 500 to 800 pixels of
// its colour in a box of 161 x 61 around it; its "Ra" alone, some 150.
constexpr int kReadableLabel = 400;

} // namespace

// Surface Roughness on the shaft in the axonometric view, clicked where the
// cylinder faces the viewer (the way out (0, -1, 1) from its axis) and placed
// a little up and to the right: the whole label reads there. Before, the
// label lay in a plane through the clicked point facing the view, which cuts
// the cylinder: "Ra" showed and "3.2" was buried in it.
TEST(ReadableRoughness, ALabelOnACylinderStandsClearOfIt)
{
    auto window = plateAndShaftWindow(QStringLiteral("shaft.step"));
    OcctViewerWidget* viewer = window->viewerWidget();
    const double r = 15.0 * std::sqrt(0.5);
    ASSERT_TRUE(makeLabel(*window, gp_Pnt(50, 120 - r, 20 + r), QPoint(40, -20)))
        << window->statusBar()->currentMessage().toStdString();
    EXPECT_GE(
        MaskCounts(labelMask(*viewer, QStringLiteral("roughness-cylinder.png"))).mostInABox(80, 30), kReadableLabel);
}

// Surface Roughness on the plate's top face (pierced by its hole) in the
// axonometric view, near its front edge: the label stands on that edge in
// the plane of the front face, the way a drawing puts it. It reads there and
// from the top, where the face is seen straight on and its front face
// edge-on; the tint there is the roughness colour the settings show (not
// lit pale), and the label stands on a dark box that sets it off the tint.
// Before, the label was invisible from the top (edge-on), and the tint
// there was near white under the pale label.
TEST(ReadableRoughness, ALabelOnAFlatFaceReadsFromTheTopAgainstItsTint)
{
    auto window = plateAndShaftWindow(QStringLiteral("plate.step"));
    OcctViewerWidget* viewer = window->viewerWidget();
    ASSERT_TRUE(makeLabel(*window, gp_Pnt(20, 15, 10), QPoint(0, 0)))
        << window->statusBar()->currentMessage().toStdString();
    const velto::SurfaceRoughnessRecord made = viewer->surfaceRoughnessRecords().front();
    ASSERT_TRUE(made.raValue.has_value());
    EXPECT_GE(MaskCounts(labelMask(*viewer, QStringLiteral("roughness-plate-axonometric.png"))).mostInABox(80, 30),
        kReadableLabel);

    viewer->setViewOrientation(V3d_Zpos);
    QImage shown;
    QImage hidden;
    const QImage mask = labelMask(*viewer, QStringLiteral("roughness-plate-top.png"), &shown, &hidden);
    EXPECT_GE(MaskCounts(mask).mostInABox(80, 30), kReadableLabel) << "the label from the top";

    // The tint halfway between the hole and the back edge, well away from
    // the label: the hue of the settings' colour, as saturated.
    const QColor wanted = velto::SurfaceRoughnessSettings().colorForRa(*made.raValue);
    const QColor tint = QColor(shown.pixel(viewer->projectToPixel(gp_Pnt(80, 50, 10))));
    EXPECT_NEAR(tint.hsvHueF(), wanted.hsvHueF(), 0.05) << tint.name().toStdString();
    EXPECT_GT(tint.hsvSaturationF(), 0.5 * wanted.hsvSaturationF()) << tint.name().toStdString();

    // Around the label, where the face would show without it, a box darker
    // than the tint sets the label off.
    const QPoint text = viewer->projectToPixel(made.placement.textPosition);
    int dark = 0;
    for (int y = text.y() - 30; y <= text.y() + 30; ++y)
        for (int x = text.x() - 80; x <= text.x() + 80; ++x)
            if (shown.rect().contains(x, y) && qGray(hidden.pixel(x, y)) > 80 && qGray(shown.pixel(x, y)) < 50)
                ++dark;
    EXPECT_GE(dark, 1000) << "no dark box behind the label";
}
