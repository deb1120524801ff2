// The VIEW toggles and the assembly tree as a user works them, with real
// clicks on the real window under a virtual X server: the hole centre lines
// show where the holes are and go when switched off, and a hidden part takes
// the annotations that stand on it alone along, and brings them back.
// VELTO_SCREENSHOT_DIR=<dir> keeps the pictures compared for a person.
#include "app/MainWindow.h"

#include "app/AssemblyTreePanel.h"
#include "app/RibbonButton.h"
#include "app/RibbonWidget.h"
#include "app/ViewToolbarWidget.h"
#include "core/DimensionService.h"
#include "presentation/SurfaceRoughnessPresenter.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/gl/ViewerClicks.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Graphic3d_Camera.hxx>
#include <V3d_View.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using velto::test::selectTab;
using velto::test::tempPath;
using velto::test::viewPixels;

namespace {

void keep(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELTO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
    return count;
}

// The share of points along the model segment from a to b where the two
// pictures differ within 2 pixels: a line drawn in one and not the other
// differs along its whole length but for its dashes' gaps.
double shareDrawnAlong(OcctViewerWidget& viewer, const QImage& with, const QImage& without, const gp_Pnt& a,
    const gp_Pnt& b, int samples = 24)
{
    int counted = 0;
    int differing = 0;
    for (int i = 0; i < samples; ++i) {
        const double t = (i + 0.5) / samples;
        const gp_Pnt p(a.XYZ() + (b.XYZ() - a.XYZ()) * t);
        const QPoint pixel = viewer.projectToPixelF(p).toPoint();
        if (!QRect(2, 2, with.width() - 4, with.height() - 4).contains(pixel))
            continue;
        ++counted;
        bool found = false;
        for (int dy = -2; dy <= 2 && !found; ++dy)
            for (int dx = -2; dx <= 2 && !found; ++dx)
                found = with.pixel(pixel + QPoint(dx, dy)) != without.pixel(pixel + QPoint(dx, dy));
        differing += found ? 1 : 0;
    }
    return counted == 0 ? 0.0 : double(differing) / counted;
}

void clickViewButton(MainWindow& window, const char* name)
{
    auto* bar = window.findChild<ViewToolbarWidget*>();
    ASSERT_NE(bar, nullptr);
    auto* button = bar->findChild<QToolButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

void clickRibbonButton(MainWindow& window, const char* id)
{
    RibbonButton* button = window.ribbonWidget()->button(QLatin1String(id));
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

// makeBoxWithHoles: a through hole of diameter 10 along Z at (25, 30) and a
// blind one of diameter 8, 10 deep from the top (z = 20), at (75, 30).
TEST(ViewToggles, HoleCenterlinesShowOnTheHolesAndGoWhenSwitchedOff)
{
    auto window = velto::test::windowWithHoledBlock(QStringLiteral("centerline block.step"));
    OcctViewerWidget* viewer = window->viewerWidget();
    selectTab(*window, QStringLiteral("VIEW"));

    // Seen from the front, both axes run inside the block: drawn over it.
    clickViewButton(*window, "front");
    const QImage frontOff = viewPixels(*viewer);
    clickRibbonButton(*window, "centerlines");
    EXPECT_EQ(velto::test::toastText(*window), QStringLiteral("Hole centerlines shown: 2 holes"));
    const QImage frontOn = viewPixels(*viewer);
    keep(frontOff, QStringLiteral("centerlines-front-off"));
    keep(frontOn, QStringLiteral("centerlines-front-on"));
    EXPECT_GT(shareDrawnAlong(*viewer, frontOn, frontOff, gp_Pnt(25, 30, 0.5), gp_Pnt(25, 30, 19.5)), 0.6)
        << "the through hole's axis";
    EXPECT_GT(shareDrawnAlong(*viewer, frontOn, frontOff, gp_Pnt(75, 30, 10.5), gp_Pnt(75, 30, 19.5)), 0.6)
        << "the blind hole's axis";
    // Beside the holes the block is as it was.
    EXPECT_LT(shareDrawnAlong(*viewer, frontOn, frontOff, gp_Pnt(45, 30, 2), gp_Pnt(55, 30, 18)), 0.1);

    // From above the holes are seen end on: a cross over each mouth, across
    // the hole and past it.
    clickViewButton(*window, "top");
    const QImage topOn = viewPixels(*viewer);
    clickRibbonButton(*window, "centerlines");
    EXPECT_EQ(velto::test::toastText(*window), QStringLiteral("Hole centerlines hidden"));
    const QImage topOff = viewPixels(*viewer);
    keep(topOn, QStringLiteral("centerlines-top-on"));
    keep(topOff, QStringLiteral("centerlines-top-off"));
    const struct {
        const char* name;
        gp_Pnt a;
        gp_Pnt b;
    } crosses[] = {
        { "through hole along X", gp_Pnt(19, 30, 20), gp_Pnt(31, 30, 20) },
        { "through hole along Y", gp_Pnt(25, 24, 20), gp_Pnt(25, 36, 20) },
        { "blind hole along X", gp_Pnt(70, 30, 20), gp_Pnt(80, 30, 20) },
        { "blind hole along Y", gp_Pnt(75, 25, 20), gp_Pnt(75, 35, 20) },
    };
    for (const auto& cross : crosses)
        EXPECT_GT(shareDrawnAlong(*viewer, topOn, topOff, cross.a, cross.b), 0.6) << cross.name;

    // Off leaves the view exactly as it was before they were shown.
    clickViewButton(*window, "front");
    EXPECT_EQ(differingPixels(viewPixels(*viewer), frontOff), 0);
}

// Two parts side by side, as a shaft beside a block.
struct TwoParts {
    std::unique_ptr<MainWindow> window;
    QString block;
    QString shaft;
};

TwoParts openBlockAndShaft()
{
    TwoParts parts;
    const TopoDS_Shape shaft = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(160, 30, 0), gp::DZ()), 15.0, 80.0).Shape();
    const QString path = tempPath(QStringLiteral("block and shaft.step"));
    EXPECT_TRUE(velto::test::writeNamedPartsStep(
        path, { { QStringLiteral("Block"), velto::test::makeBoxWithHoles() }, { QStringLiteral("Shaft_3"), shaft } }));
    parts.window = velto::test::windowWith(path);
    for (const velto::PartIndex& part : parts.window->viewerWidget()->model().parts)
        (part.name == QLatin1String("Shaft_3") ? parts.shaft : parts.block) = part.id;
    return parts;
}

// The id of the first edge of the part that `accepts`, as "<part>/E<n>".
QString edgeOf(
    OcctViewerWidget& viewer, const QString& part, const std::function<bool(const velto::EdgeRecord&)>& accepts)
{
    for (const velto::PartIndex& index : viewer.model().parts)
        if (index.id == part)
            for (const velto::EdgeRecord& edge : index.edges)
                if (accepts(edge))
                    return QStringLiteral("%1/E%2").arg(part).arg(edge.index);
    return {};
}

// A line typed into the command box and sent with Enter.
void typeCommand(MainWindow& window, const QString& line)
{
    QLineEdit* box = window.commandLineEdit();
    box->clear();
    QTest::keyClicks(box, line);
    QTest::keyClick(box, Qt::Key_Return);
}

// Whether the view draws the dimension: its picture changes when the record
// alone is hidden.
bool drawsDimension(OcctViewerWidget& viewer, const QString& id)
{
    const QImage with = viewPixels(viewer);
    viewer.session().setDimensionVisible(id, false);
    const QImage without = viewPixels(viewer);
    viewer.session().setDimensionVisible(id, true);
    return differingPixels(with, without) > 0;
}

// Whether the roughness label of the record is on the view.
bool showsRoughnessLabel(OcctViewerWidget& viewer, const QString& id)
{
    for (const auto& entry : viewer.roughnessPresentations()->entries())
        if (entry.id == id)
            return viewer.interactiveContext()->IsDisplayed(entry.label) == Standard_True;
    return false;
}

QRect checkBoxArea(QTreeWidget* tree, QTreeWidgetItem* item)
{
    const QRect cell = tree->visualItemRect(item);
    return QRect(cell.left() + 2, cell.top(), 22, cell.height());
}

// The badge in the view's corner names the view each button of the view bar
// gives, as the camera then looks along that standard direction; a camera
// turned by hand is no longer a standard view.
TEST(ViewToggles, TheBadgeNamesEveryViewTheBarGives)
{
    auto window = velto::test::windowWithHoledBlock(QStringLiteral("badge block.step"));
    OcctViewerWidget* viewer = window->viewerWidget();
    QLabel* badge = window->viewBadge();
    ASSERT_NE(badge, nullptr);
    // The camera's direction runs from the eye into the model: the front is
    // seen from -Y, so it looks along +Y.
    const double third = 1.0 / std::sqrt(3.0);
    const struct {
        const char* button;
        const char* badge;
        gp_Dir looking;
    } cases[] = {
        { "top", "Top", gp_Dir(0, 0, -1) },
        { "front", "Front", gp_Dir(0, 1, 0) },
        { "bottom", "Bottom", gp_Dir(0, 0, 1) },
        { "right", "Right", gp_Dir(-1, 0, 0) },
        { "left", "Left", gp_Dir(1, 0, 0) },
        { "back", "Back", gp_Dir(0, -1, 0) },
        { "axo", "Axonometric", gp_Dir(-third, third, -third) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        clickViewButton(*window, c.button);
        EXPECT_EQ(badge->text().toStdString(), c.badge);
        EXPECT_TRUE(viewer->view3d()->Camera()->Direction().IsEqual(c.looking, 1e-9));
    }

    // Turned with the right button from a standard view, then back to one.
    clickViewButton(*window, "left");
    const QPoint from(40, viewer->height() - 40);
    const QPoint to = from + QPoint(60, -30);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), viewer->mapToGlobal(QPointF(from)), Qt::RightButton,
        Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), viewer->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::RightButton,
        Qt::NoModifier);
    QApplication::sendEvent(viewer, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), viewer->mapToGlobal(QPointF(to)), Qt::RightButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &release);
    EXPECT_FALSE(viewer->view3d()->Camera()->Direction().IsEqual(gp_Dir(1, 0, 0), 1e-3)) << "the drag did not turn";
    EXPECT_EQ(badge->text().toStdString(), "Custom");
    clickViewButton(*window, "back");
    EXPECT_EQ(badge->text().toStdString(), "Back");
}

// Shaft_3 unticked in the tree takes its Ø30 and its "Ra 3.2" along; the
// block's own edge length and the distance from the block to the shaft stay.
// Ticked again, they come back. Hide All takes every annotation, Show All
// brings them all back; the records never change.
TEST(ViewToggles, AHiddenPartTakesTheAnnotationsThatStandOnItAlong)
{
    TwoParts parts = openBlockAndShaft();
    MainWindow& window = *parts.window;
    OcctViewerWidget* viewer = window.viewerWidget();
    ASSERT_FALSE(parts.shaft.isEmpty());
    ASSERT_FALSE(parts.block.isEmpty());

    const QString rim = edgeOf(*viewer, parts.shaft, [](const velto::EdgeRecord& e) { return e.isCircle; });
    const QString blockEdge
        = edgeOf(*viewer, parts.block, [](const velto::EdgeRecord& e) { return std::abs(e.length - 100.0) < 1e-6; });
    ASSERT_FALSE(rim.isEmpty());
    ASSERT_FALSE(blockEdge.isEmpty());
    typeCommand(window, QStringLiteral("measure diameter %1").arg(rim));
    typeCommand(window, QStringLiteral("measure edge %1").arg(blockEdge));
    typeCommand(window, QStringLiteral("measure distance %1/V1 %2/V1").arg(parts.block, parts.shaft));
    const velto::DimensionList& records = viewer->dimensionRecords();
    ASSERT_EQ(records.size(), 3u) << window.lastCommandReply().toStdString();
    const QString diameter = records[0].id;
    const QString length = records[1].id;
    const QString between = records[2].id;

    velto::GeometryReference face;
    face.id = parts.shaft + QStringLiteral("/F1");
    face.type = velto::ReferenceKind::Face;
    velto::SurfaceRoughnessRecord roughness(face, gp_Pnt(160, 15, 40));
    roughness.id = QStringLiteral("3c9d2f64-1b7e-4a0c-8e55-6d2a9f0b7c31");
    roughness.raValue = 3.2;
    roughness.placement.hasPlane = true;
    roughness.placement.plane = gp_Pln(gp_Pnt(160, 15, 40), gp::DY());
    roughness.placement.textPosition = gp_Pnt(160, 15, 50);
    roughness.placement.hasTextPosition = true;
    QString error;
    ASSERT_TRUE(viewer->setSurfaceRoughnessRecords({ roughness }, &error)) << error.toStdString();
    viewer->fitView();

    ASSERT_TRUE(drawsDimension(*viewer, diameter));
    ASSERT_TRUE(showsRoughnessLabel(*viewer, roughness.id));
    keep(viewPixels(*viewer), QStringLiteral("hidden-parts-all-shown"));

    // Unticked in the tree, with a click on its check box.
    QTreeWidget* tree = window.assemblyTreePanel()->tree();
    QTreeWidgetItem* shaftItem = window.assemblyTreePanel()->itemForLabel(parts.shaft);
    ASSERT_NE(shaftItem, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, checkBoxArea(tree, shaftItem).center());
    ASSERT_FALSE(viewer->isLabelDisplayed(parts.shaft));
    keep(viewPixels(*viewer), QStringLiteral("hidden-parts-shaft-unticked"));
    EXPECT_FALSE(drawsDimension(*viewer, diameter)) << "the shaft's diameter is drawn, pointing at nothing";
    EXPECT_FALSE(showsRoughnessLabel(*viewer, roughness.id)) << "the shaft's roughness label is drawn";
    EXPECT_TRUE(drawsDimension(*viewer, length)) << "the block's own dimension went too";
    EXPECT_TRUE(drawsDimension(*viewer, between)) << "a dimension with an end on the shown block went";
    // What is not drawn takes no click.
    EXPECT_EQ(viewer->hitTestRoughness(viewer->projectToPixel(roughness.placement.textPosition)), nullptr);

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, checkBoxArea(tree, shaftItem).center());
    ASSERT_TRUE(viewer->isLabelDisplayed(parts.shaft));
    EXPECT_TRUE(drawsDimension(*viewer, diameter));
    EXPECT_TRUE(showsRoughnessLabel(*viewer, roughness.id));

    selectTab(window, QStringLiteral("VIEW"));
    clickRibbonButton(window, "v-hideall");
    keep(viewPixels(*viewer), QStringLiteral("hidden-parts-hide-all"));
    for (const QString& id : { diameter, length, between })
        EXPECT_FALSE(drawsDimension(*viewer, id)) << id.toStdString();
    EXPECT_FALSE(showsRoughnessLabel(*viewer, roughness.id));
    // Shown anew while hidden (an edit, a project read), they stay away.
    ASSERT_TRUE(viewer->refreshDimensionPresentations(&error)) << error.toStdString();
    ASSERT_TRUE(viewer->setSurfaceRoughnessRecords({ roughness }, &error)) << error.toStdString();
    EXPECT_FALSE(drawsDimension(*viewer, diameter));
    EXPECT_FALSE(showsRoughnessLabel(*viewer, roughness.id));

    clickRibbonButton(window, "v-showall");
    for (const QString& id : { diameter, length, between })
        EXPECT_TRUE(drawsDimension(*viewer, id)) << id.toStdString();
    EXPECT_TRUE(showsRoughnessLabel(*viewer, roughness.id));
    keep(viewPixels(*viewer), QStringLiteral("hidden-parts-show-all"));

    // With the overlay drawing the dimensions, as on a desktop with a
    // compositing manager, they go and come back just the same.
    ASSERT_TRUE(viewer->enableAnnotationOverlay());
    ASSERT_TRUE(drawsDimension(*viewer, between)) << "the overlay does not draw the distance";
    clickRibbonButton(window, "v-hideall");
    EXPECT_FALSE(drawsDimension(*viewer, between));
    clickRibbonButton(window, "v-showall");
    EXPECT_TRUE(drawsDimension(*viewer, between));

    // Nothing of the records changed: hiding a part is no edit.
    ASSERT_EQ(viewer->dimensionRecords().size(), 3u);
    for (const velto::DimensionRecord& record : viewer->dimensionRecords())
        EXPECT_TRUE(record.visible);
    ASSERT_EQ(viewer->surfaceRoughnessRecords().size(), 1u);
    EXPECT_TRUE(viewer->surfaceRoughnessRecords().front().visible);
}

} // namespace
