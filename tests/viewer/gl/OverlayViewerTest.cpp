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

#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int yellowPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() > 180 && c.blue() < 90)
                ++count;
        }
    }
    return count;
}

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

    widget.clearDimensions();
    EXPECT_EQ(renderer->dimensionCount(), 0);
    ASSERT_TRUE(widget.saveViewImage(path, error)) << error.toStdString();
    EXPECT_EQ(yellowPixels(QImage(path)), 0);
}

} // namespace
