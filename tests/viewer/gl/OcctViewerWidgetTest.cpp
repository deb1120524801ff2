// The viewer widget on a real X11 window of a virtual X server (see
// CMakeLists.txt): start-up, model display, the console through the widget
// and the rendered view. VELTO_VIEWER_IMAGES=<dir> keeps the rendered views
// for a person to look at.
#include "viewer/OcctViewerWidget.h"

#include "console/CommandInterpreter.h"
#include "core/DocumentParts.h"
#include "core/StepReader.h"
#include "presentation/DimensionPresenter.h"
#include "viewer/SurfacePicking.h"

#include "tests/console/QStringPrinter.h"
#include "tests/presentation/PresentationFixtures.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/TestData.h"
#include "tests/viewer/gl/ShownValueBoxes.h"
#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Graphic3d_Camera.hxx>
#include <PrsMgr_PresentationManager.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using velto::test::settle;

void keepImage(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELTO_VIEWER_IMAGES");
    if (!dir.isEmpty())
        image.save(dir + "/" + name + ".png");
}

// Pixels that differ from the background gradient's colours by more than a
// few levels: the model (and the axes) drawn on it.
int drawnPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            // The background is dark blue-grey, never brighter than 0x3d.
            if (c.red() > 0x50 || c.green() > 0x50 || c.blue() > 0x50)
                ++count;
        }
    }
    return count;
}

void countParts(const std::vector<AssemblyTreeNode>& nodes, std::set<QString>& ids)
{
    for (const AssemblyTreeNode& node : nodes) {
        if (node.isPart)
            ids.insert(node.labelEntry);
        countParts(node.children, ids);
    }
}

class ViewerWidget : public ::testing::Test {
protected:
    QImage render(int width = 400, int height = 300)
    {
        const QString path = images.filePath("view.png");
        QString error;
        EXPECT_TRUE(widget->renderViewportImage(path, width, height, error)) << error.toStdString();
        return QImage(path).convertToFormat(QImage::Format_RGB888);
    }

    QTemporaryDir images;

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
        widget = std::make_unique<OcctViewerWidget>();
        widget->resize(400, 300);
    }

    std::unique_ptr<OcctViewerWidget> widget;
};

TEST_F(ViewerWidget, NothingStartsUntilShownAndShowingTwiceStartsOnce)
{
    EXPECT_FALSE(widget->isViewerReady());
    EXPECT_EQ(widget->runCommand("help"), QStringLiteral("Viewer is not ready"));
    EXPECT_TRUE(widget->interactiveContext().IsNull());

    widget->show();
    settle();
    ASSERT_TRUE(widget->isViewerReady());
    const Handle(AIS_InteractiveContext) first = widget->interactiveContext();
    widget->hide();
    widget->show();
    settle();
    EXPECT_EQ(widget->interactiveContext(), first);
}

TEST_F(ViewerWidget, AnImportErrorKeepsTheShownModel)
{
    widget->show();
    settle();
    QTemporaryDir dir;
    int count = -1;
    ASSERT_TRUE(velto::test::displayBlock(*widget, dir.filePath("block.step"), &count));
    EXPECT_EQ(count, 1);

    velto::StepImportResult failed;
    QString error;
    failed.error = "Cannot open x.step";
    EXPECT_FALSE(widget->displayModel(failed, error, count));
    EXPECT_EQ(error, QStringLiteral("Cannot open x.step"));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(widget->model().parts.size(), 1u);
    EXPECT_TRUE(widget->hasModel());
}

// Two named parts side by side: the parts, their names and ids, the tree,
// hiding one and the rendered picture in the standard views.
TEST_F(ViewerWidget, DisplaysPartsWithTheWalksIdsAndRendersEveryStandardView)
{
    widget->show();
    settle();
    QTemporaryDir dir;
    const QString path = dir.filePath("two.step");
    ASSERT_TRUE(velto::test::writeNamedPartsStep(path,
        { { "Plate", BRepPrimAPI_MakeBox(60, 40, 8).Shape() },
            { "Pin", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(80, 20, 0), gp::DZ()), 6, 30).Shape() } }));
    velto::StepImportResult read = velto::readStepFile(path, nullptr, {});
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    const std::vector<velto::DocumentLeafPart> leaves = velto::collectLeafParts(read.document, read.freeShapes);
    QString error;
    int count = 0;
    ASSERT_TRUE(widget->displayModel(read, error, count)) << error.toStdString();
    settle();
    ASSERT_EQ(count, 2);
    ASSERT_EQ(widget->model().parts.size(), leaves.size());
    std::set<QString> treeParts;
    countParts(widget->assemblyNodes(), treeParts);
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        EXPECT_EQ(widget->model().parts[i].id, leaves[i].entry);
        EXPECT_TRUE(treeParts.count(leaves[i].entry)) << leaves[i].entry.toStdString();
        EXPECT_TRUE(widget->isLabelDisplayed(leaves[i].entry));
    }
    EXPECT_EQ(widget->model().parts[0].name, QStringLiteral("Plate"));
    // Axes a tenth of the largest extent (86 along x): drawn, not counted here.
    EXPECT_EQ(widget->worldAxisCount(), 3);

    const QImage axo = render();
    ASSERT_FALSE(axo.isNull());
    EXPECT_EQ(axo.size(), QSize(400, 300));
    keepImage(axo, "two-parts-axo");
    const int axoDrawn = drawnPixels(axo);
    EXPECT_GT(axoDrawn, 2000) << "the parts are not on the picture";

    for (const char* name : { "front", "top", "right", "left", "back", "bottom", "iso" }) {
        ASSERT_TRUE(widget->setStandardView(name)) << name;
        const QImage image = render();
        keepImage(image, QString("two-parts-") + name);
        EXPECT_GT(drawnPixels(image), 1000) << name;
    }
    EXPECT_FALSE(widget->setStandardView("sideways"));
    // The view's eye direction for "top" is +Z, as the headless host has it.
    ASSERT_TRUE(widget->setStandardView("TOP"));
    EXPECT_NEAR(widget->viewDirection().Z(), 1.0, 1e-9);
    EXPECT_EQ(widget->currentViewLabel(), QStringLiteral("Top"));
    EXPECT_TRUE(widget->currentDrawingViewName().isEmpty());

    // Hiding both parts leaves only the background and the axes.
    ASSERT_TRUE(widget->setStandardView("axo"));
    for (const velto::DocumentLeafPart& leaf : leaves)
        widget->setLabelVisible(leaf.entry, false);
    EXPECT_FALSE(widget->isLabelDisplayed(leaves[0].entry));
    EXPECT_LT(drawnPixels(render()), axoDrawn / 4);

    widget->clearModel();
    EXPECT_FALSE(widget->hasModel());
    EXPECT_TRUE(widget->assemblyNodes().empty());
    EXPECT_TRUE(widget->model().parts.empty());
}

TEST_F(ViewerWidget, ViewImagesHaveTheirSizeAndLeaveTheCameraAlone)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(widget->saveViewImage(dir.filePath("never.png"), error));
    EXPECT_EQ(error, QStringLiteral("Viewer is not ready"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("never.png")));
    widget->show();
    settle();
    ASSERT_TRUE(widget->setStandardView("front"));
    const Handle(Graphic3d_Camera) camera = widget->view3d()->Camera();
    const gp_Pnt eye = camera->Eye();
    const double scale = camera->Scale();
    const double aspect = camera->Aspect();

    // The widget is 400 x 300: the saved view is at least 960 x 640.
    ASSERT_TRUE(widget->saveViewImage(dir.filePath("view.png"), error)) << error.toStdString();
    EXPECT_EQ(QImage(dir.filePath("view.png")).size(), QSize(960, 640));
    ASSERT_TRUE(widget->renderViewportImage(dir.filePath("thin.png"), 0, 50, error)) << error.toStdString();
    EXPECT_EQ(QImage(dir.filePath("thin.png")).size(), QSize(1, 50));
    EXPECT_TRUE(camera->Eye().IsEqual(eye, 1e-9));
    EXPECT_DOUBLE_EQ(camera->Scale(), scale);
    EXPECT_DOUBLE_EQ(camera->Aspect(), aspect);

    EXPECT_FALSE(widget->renderViewportImage(dir.filePath("missing/dir/view.png"), 100, 100, error));
    EXPECT_EQ(error, QString("Could not save the image to %1").arg(dir.filePath("missing/dir/view.png")));
}

// The projection of the live view agrees with where the view draws: the
// integer form (through the view's device pixels) and the camera form
// name the same logical pixel.
TEST_F(ViewerWidget, ProjectionsAgreeAndStayInsideTheWidget)
{
    EXPECT_EQ(widget->projectToPixel(gp::Origin()), QPoint(-1, -1));
    widget->show();
    settle();
    ASSERT_TRUE(widget->setStandardView("top"));
    for (const gp_Pnt& p : { gp_Pnt(0, 0, 0), gp_Pnt(7, 3, 0), gp_Pnt(-4, 9, 2) }) {
        const QPoint whole = widget->projectToPixel(p);
        const QPointF exact = widget->projectToPixelF(p);
        EXPECT_LE(std::abs(whole.x() - exact.x()), 1.01);
        EXPECT_LE(std::abs(whole.y() - exact.y()), 1.01);
        EXPECT_TRUE(widget->viewportRect().contains(whole));
    }
    // Looking down +Z: x grows to the right, y upward (so pixel y shrinks).
    const QPointF o = widget->projectToPixelF(gp::Origin());
    const QPointF px = widget->projectToPixelF(gp_Pnt(5, 0, 0));
    const QPointF py = widget->projectToPixelF(gp_Pnt(0, 5, 0));
    EXPECT_GT(px.x(), o.x());
    EXPECT_NEAR(px.y(), o.y(), 1e-6);
    EXPECT_LT(py.y(), o.y());
    EXPECT_NEAR(widget->worldUnitsPerPixel() * (px.x() - o.x()), 5.0, 0.05);
}

TEST_F(ViewerWidget, StandardViewsReportTheirLabelsOnce)
{
    widget->show();
    settle();
    QStringList reported;
    widget->setViewLabelChangedCallback([&](const QString& label) { reported << label; });
    widget->setFrontView();
    widget->setFrontView();
    EXPECT_TRUE(widget->setStandardView("ISO"));
    EXPECT_FALSE(widget->setStandardView("isometric"));
    widget->viewAlongDirection(gp_Dir(0, -1, 0), "front");
    EXPECT_FALSE(widget->currentDrawingViewName().isEmpty());
    EXPECT_TRUE(widget->setStandardView("back"));
    EXPECT_TRUE(widget->currentDrawingViewName().isEmpty());
    EXPECT_EQ(reported, QStringList({ "Front", "Axonometric", "Back" }));
}

TEST_F(ViewerWidget, DisplaysEveryRealFile)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    widget->show();
    settle();
    for (const velto::test::RealStepFile* file : velto::test::allRealStepFiles()) {
        SCOPED_TRACE(file->name.toStdString());
        ASSERT_TRUE(file->ok()) << file->read.error.toStdString();
        // The shared read stays untouched: the widget takes a copy's handle.
        velto::StepImportResult copy = file->read;
        QString error;
        int count = 0;
        ASSERT_TRUE(widget->displayModel(copy, error, count)) << error.toStdString();
        EXPECT_EQ(widget->model().parts.size(), file->model().parts.size());
        for (std::size_t i = 0; i < widget->model().parts.size(); ++i)
            EXPECT_EQ(widget->model().parts[i].id, file->model().parts[i].id);
        const QImage image = render();
        keepImage(image, QFileInfo(file->name).completeBaseName());
        EXPECT_GT(drawnPixels(image), 500);
    }
}

// A block seen along a slanted direction, so that no two corners share a
// pixel: a corner within 18 px snaps with its id, the middle of a face is
// out of reach of every corner.
TEST_F(ViewerWidget, SnapsToAVertexWithinReachAndToNothingElse)
{
    widget->show();
    settle();
    QTemporaryDir dir;
    ASSERT_TRUE(velto::test::displayBlock(*widget, dir.filePath("block.step")));
    widget->viewAlongDirection(gp_Dir(0.3, -0.5, 0.8), "slanted");
    const velto::PartIndex& part = widget->model().parts.at(0);
    const gp_Pnt corner(20, 10, 5);
    int cornerNumber = 0;
    for (const velto::VertexRecord& vertex : part.vertices)
        if (vertex.point.IsEqual(corner, 1e-9))
            cornerNumber = vertex.index;
    ASSERT_GT(cornerNumber, 0);

    const QPoint at = widget->projectToPixel(corner);
    widget->showSnapMarker(at + QPoint(9, 9)); // 12.7 px away
    EXPECT_EQ(widget->snappedVertexId(), QString("%1/V%2").arg(part.id).arg(cornerNumber));
    EXPECT_TRUE(widget->snappedVertexPoint().IsEqual(corner, 1e-9));
    EXPECT_TRUE(widget->hasSnapMarker());

    widget->showSnapMarker(at + QPoint(13, 13)); // 18.4 px away
    EXPECT_TRUE(widget->snappedVertexId().isEmpty());
    EXPECT_FALSE(widget->hasSnapMarker());

    // The eye ray through the pixel of a point of the top face hits the face
    // there, to within the pixel's size.
    const gp_Pnt onTop(8, 4, 5);
    TopoDS_Shape top;
    for (const auto& face : part.faces) {
        gp_Pln plane;
        if (velto::facePlane(face.face, plane) && std::abs(plane.Location().Z() - 5.0) < 1e-9
            && plane.Axis().Direction().IsParallel(gp::DZ(), 1e-9))
            top = face.face;
    }
    ASSERT_FALSE(top.IsNull());
    gp_Pnt hit;
    ASSERT_TRUE(widget->pickSurfacePoint(widget->projectToPixel(onTop), top, hit));
    EXPECT_LT(hit.Distance(onTop), 3.0 * widget->worldUnitsPerPixel());
    EXPECT_NEAR(hit.Z(), 5.0, 1e-6);
    const gp_Pnt onPlane = widget->pickPointOnPlane(widget->projectToPixel(onTop), gp_Pln(gp_Pnt(0, 0, 5), gp::DZ()));
    EXPECT_LT(onPlane.Distance(onTop), 3.0 * widget->worldUnitsPerPixel());
}

// One record that cannot be shown is reported and skipped; the records
// after it are still shown, dangling ones never. Settings this workstation
// does not have leave the project's style as it was.
TEST_F(ViewerWidget, RefreshShowsEveryRecordItCanAndReportsTheFirstFailure)
{
    widget->show();
    settle();
    velto::DimensionRecord bad = velto::test::linearRecord("b", gp_Pnt(0, 0, 0), gp_Pnt(0, 10, 0));
    bad.placement.hasPlane = false;
    velto::DimensionRecord dangling = velto::test::linearRecord("d", gp_Pnt(0, 0, 0), gp_Pnt(5, 0, 0));
    dangling.state = velto::DimensionState::Dangling;
    std::vector<velto::DimensionRecord> records { velto::test::linearRecord("a", gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)),
        bad, dangling, velto::test::linearRecord("c", gp_Pnt(0, 0, 5), gp_Pnt(10, 0, 5)) };
    records[0].style.trailingZeros = true;
    velto::DimensionStyle style;
    style.trailingZeros = true;
    style.showUnitSuffix = true;
    int changes = 0;
    widget->setDimensionsChangedCallback([&] { ++changes; });
    QString error;
    EXPECT_FALSE(widget->setDimensionRecords(std::move(records), style, &error));
    EXPECT_EQ(error, QStringLiteral("Dimension record is incomplete"));
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(widget->dimensionRecords().size(), 4u);
    EXPECT_EQ(velto::test::shownDimensionIds(*widget), (std::vector<QString> { "a", "c" }));
    EXPECT_TRUE(widget->dimensionStyle().trailingZeros);
    EXPECT_TRUE(widget->dimensionStyle().showUnitSuffix);
    EXPECT_TRUE(widget->dimensionRecords()[0].style.trailingZeros);

    // A precision out of range is held to 0-8.
    EXPECT_TRUE(widget->setDecimalPrecision(12));
    EXPECT_EQ(widget->dimensionStyle().precision, 8);
    EXPECT_EQ(widget->dimensionRecords()[0].style.precision, 8);
}

// An image of the view is fitted at its own scale: a kernel dimension is
// computed for that scale before the image is taken, not left for when the
// zoom would settle. The angle has no plane of its own, which the overlay
// needs: the kernel draws it on every display, with a compositing manager
// or without.
TEST_F(ViewerWidget, ImagesShowKernelDimensionsComputedAtTheirScale)
{
    widget->show();
    settle();
    velto::DimensionRecord planeless = velto::test::angleRecord("angle", 90);
    planeless.placement.hasPlane = false;
    QString error;
    ASSERT_TRUE(widget->setDimensionRecords({ planeless }, velto::DimensionStyle(), &error)) << error.toStdString();
    ASSERT_EQ(widget->presenter()->entries().size(), 1u);
    const Handle(AIS_InteractiveObject) angle = widget->presenter()->entries().front().object;
    const auto computedExtent = [&] {
        const Handle(PrsMgr_Presentation) prs = widget->interactiveContext()->MainPrsMgr()->Presentation(angle, 0);
        const Bnd_Box box = prs.IsNull() ? Bnd_Box() : prs->MinMaxValues();
        return box.IsVoid() ? 0.0 : box.CornerMin().Distance(box.CornerMax());
    };
    const double shown = computedExtent();
    ASSERT_GT(shown, 0.0);
    // The image is fitted to the dimension at a size of its own, so its
    // scale is not the view's: its arrows and text are sized anew.
    render(100, 75);
    EXPECT_GT(std::abs(computedExtent() - shown), 0.05 * shown);
}

// The same script through the widget and through a session without a
// display over the same file gives the same replies, record ids aside (each
// run makes its own).
TEST_F(ViewerWidget, ConsoleRepliesAsASessionWithoutADisplayDoes)
{
    widget->show();
    settle();
    QTemporaryDir dir;
    const QString path = dir.filePath("block.step");
    ASSERT_TRUE(velto::test::writeNamedPartsStep(path, { { "Block", BRepPrimAPI_MakeBox(20, 10, 5).Shape() } }));
    velto::StepImportResult forWidget = velto::readStepFile(path, nullptr, {});
    QString error;
    int count = 0;
    ASSERT_TRUE(widget->displayModel(forWidget, error, count)) << error.toStdString();

    velto::ModelSession bare;
    ASSERT_TRUE(bare.openStepFile(path, error)) << error.toStdString();

    const QString p = bare.model().parts.at(0).id;
    const QStringList script {
        "view top",
        "measure edge " + p + "/E1",
        "measure distance " + p + "/V1 " + p + "/V7",
        "dimensions list",
        "view front",
        "undo",
        "dimensions list",
        "redo",
        "cs list",
        "describe " + p,
        "drawing report",
    };
    // Full ids, and the short form lists print.
    const QRegularExpression uuid("\\b[0-9a-fA-F]{8}((-[0-9a-fA-F]{4}){3}-[0-9a-fA-F]{12})?\\b");
    for (const QString& line : script) {
        SCOPED_TRACE(line.toStdString());
        QString viaWidget = widget->runCommand(line);
        QString viaSession = bare.runCommand(line);
        EXPECT_FALSE(viaWidget.contains("not ready"));
        EXPECT_EQ(viaWidget.replace(uuid, "<id>").toStdString(), viaSession.replace(uuid, "<id>").toStdString());
    }
    EXPECT_EQ(widget->dimensionRecords().size(), bare.dimensionRecords().size());
    EXPECT_EQ(velto::test::shownDimensionIds(*widget).size(), bare.dimensionRecords().size());
}

} // namespace
