// The viewer with its annotation overlay: which records the overlay draws
// instead of the dimension presenter, the switch of Show Dimensions, and the
// viewport image painted with the overlay's drawers. Plain Xvfb has no
// compositing manager, so the viewer creates no overlay by itself; the tests
// turn it on. VELTO_VIEWER_IMAGES=<dir> keeps the image for a person to look at.
#include "viewer/OcctViewerWidget.h"

#include "presentation/AnnotationOverlay.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/QtOverlayRenderer.h"
#include "viewer/AnnotationOverlaySupport.h"

#include "core/StepReader.h"

#include "tests/support/TestData.h"
#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using velto::test::yellowPixels;

TEST(OverlayViewer, TheOverlayDrawsItsRecordsInTheViewAndInImages)
{
    OcctViewerWidget widget;
    widget.resize(400, 300);
    widget.show();
    velto::test::settle();
    ASSERT_TRUE(widget.isInitialized());
    EXPECT_EQ(widget.annotationOverlay() != nullptr, velto::hasCompositingManager())
        << "without a compositing manager the translucent window would cover the view in black";

    ASSERT_TRUE(widget.enableAnnotationOverlay());
    velto::QtOverlayRenderer* renderer = widget.annotationOverlay();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(widget.overlayWindow(), nullptr);
    EXPECT_TRUE(widget.overlayWindow()->isVisible());
    EXPECT_EQ(widget.overlayWindow()->geometry(), QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()));

    QTemporaryDir dir;
    ASSERT_TRUE(velto::test::displayBlock(widget, dir.filePath("block.step")));
    const QString part = widget.model().parts.at(0).id;
    for (const char* edge : { "E1", "E2", "E4" })
        ASSERT_TRUE(widget.measure(QStringLiteral("measure edge %1/%2").arg(part, edge)).ok);
    EXPECT_EQ(renderer->dimensionCount(), 3) << "every edge length has a plane: the overlay draws it";
    EXPECT_TRUE(widget.presenter()->entries().empty()) << "never both";
    EXPECT_GT(widget.worldUnitsPerPixel(), 0.0);

    widget.setDimensionsVisible(false);
    EXPECT_FALSE(renderer->dimensionsVisible());
    widget.setDimensionsVisible(true);
    EXPECT_TRUE(renderer->dimensionsVisible());

    const QString path = dir.filePath("overlay.png");
    QString error;
    ASSERT_TRUE(widget.saveViewImage(path, error)) << error.toStdString();
    const QImage annotated(path);
    EXPECT_EQ(annotated.size(), QSize(960, 640));
    const QString keep = qEnvironmentVariable("VELTO_VIEWER_IMAGES");
    if (!keep.isEmpty())
        annotated.save(keep + "/overlay-annotated.png");
    EXPECT_GT(yellowPixels(annotated), 200);
    // The thumbnail of a save is the view as shown, its overlay included,
    // and leaves the user's camera where it was.
    const Handle(Graphic3d_Camera) camera = widget.view3d()->Camera();
    const gp_Pnt eye = camera->Eye();
    const double scale = camera->Scale();
    const double aspect = camera->Aspect();
    const QString thumbnail = dir.filePath("thumbnail.png");
    ASSERT_TRUE(widget.renderThumbnailImage(thumbnail, 480, 320, error)) << error.toStdString();
    EXPECT_EQ(QImage(thumbnail).size(), QSize(480, 320));
    if (!keep.isEmpty())
        QImage(thumbnail).save(keep + "/overlay-thumbnail.png");
    EXPECT_GT(yellowPixels(QImage(thumbnail)), 50);
    EXPECT_TRUE(camera->Eye().IsEqual(eye, 1e-9));
    EXPECT_DOUBLE_EQ(camera->Scale(), scale);
    EXPECT_DOUBLE_EQ(camera->Aspect(), aspect);

    widget.clearDimensions();
    EXPECT_EQ(renderer->dimensionCount(), 0);
    ASSERT_TRUE(widget.saveViewImage(path, error)) << error.toStdString();
    EXPECT_EQ(yellowPixels(QImage(path)), 0);
    ASSERT_TRUE(widget.renderThumbnailImage(thumbnail, 480, 320, error)) << error.toStdString();
    EXPECT_EQ(yellowPixels(QImage(thumbnail)), 0);
}

void settleFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        velto::test::settle();
        QThread::msleep(20);
    }
}

// For a person to look at, not for CI: ANC101 in a live window with its
// overlay, screenshots of the whole screen after a rotate and after a resize.
// Run under xvfb-run with xcompmgr started first (the overlay needs a
// compositing manager to show the view through it), with
// VELTO_OVERLAY_SCREENSHOTS=<dir>.
TEST(OverlayViewer, LiveWindowScreenshotsForTheEye)
{
    const QString dir = qEnvironmentVariable("VELTO_OVERLAY_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set VELTO_OVERLAY_SCREENSHOTS to a folder to take the screenshots";
    VELTO_REQUIRE_REAL_STEP_FILES();
    QWidget window;
    window.setGeometry(40, 40, 900, 600);
    auto* widget = new OcctViewerWidget(&window);
    widget->setGeometry(0, 0, 900, 600);
    window.show();
    settleFor(500);
    ASSERT_TRUE(widget->isInitialized());
    ASSERT_NE(widget->annotationOverlay(), nullptr) << "no compositing manager: start xcompmgr first";

    velto::StepImportResult read = velto::readStepFile(velto::test::realStepDir() + "/ANC101.stp", nullptr, {});
    QString error;
    int parts = 0;
    ASSERT_TRUE(widget->displayModel(read, error, parts)) << error.toStdString();
    for (const char* line : { "dimension overall", "holes dimension progressive", "blends dimension" })
        widget->runCommand(QString::fromLatin1(line));
    widget->setAxonometricView();
    settleFor(800);
    window.screen()->grabWindow(0).save(dir + "/live-axonometric.png");

    widget->view3d()->Rotate(0.0, 0.0, 0.5, Standard_True);
    widget->update();
    settleFor(800);
    window.screen()->grabWindow(0).save(dir + "/live-rotated.png");

    window.resize(700, 450);
    widget->resize(700, 450);
    settleFor(800);
    window.screen()->grabWindow(0).save(dir + "/live-resized.png");
    EXPECT_EQ(widget->overlayWindow()->size(), QSize(700, 450));

    ASSERT_TRUE(widget->saveViewImage(dir + "/viewport-image.png", error)) << error.toStdString();
}

} // namespace
