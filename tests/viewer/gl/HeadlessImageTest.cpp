// A headless 3D view (the tool server with a display but without --render)
// shows no dimension presentations, yet the images it renders carry the
// dimensions its screenshot says they carry. VELTO_VIEWER_IMAGES=<dir> keeps
// the images for a person to look at.
#include "viewer/OcctViewerWidget.h"

#include "presentation/DimensionPresenter.h"

#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using velto::test::yellowPixels;

TEST(HeadlessImage, TheImageCarriesTheRecordsThatTheViewDoesNotShow)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    OcctViewerWidget widget;
    widget.setHeadless(true);
    widget.resize(400, 300);
    widget.show();
    velto::test::settle();
    QTemporaryDir dir;
    ASSERT_TRUE(velto::test::displayBlock(widget, dir.filePath("block.step")));
    const QString part = widget.model().parts.at(0).id;
    for (const char* edge : { "E1", "E2", "E4" })
        ASSERT_TRUE(widget.measure(QStringLiteral("measure edge %1/%2").arg(part, edge)).ok);
    EXPECT_TRUE(widget.presenter()->entries().empty()) << "headless: the view shows no records";

    const QString path = dir.filePath("headless.png");
    QString error;
    ASSERT_TRUE(widget.saveViewImage(path, error)) << error.toStdString();
    const QImage annotated(path);
    EXPECT_EQ(annotated.size(), QSize(960, 640));
    const QString keep = qEnvironmentVariable("VELTO_VIEWER_IMAGES");
    if (!keep.isEmpty())
        annotated.save(keep + "/headless-annotated.png");
    EXPECT_GT(yellowPixels(annotated), 200);
    EXPECT_TRUE(widget.presenter()->entries().empty()) << "the records were shown for the image only";

    widget.clearDimensions();
    ASSERT_TRUE(widget.saveViewImage(path, error)) << error.toStdString();
    EXPECT_EQ(yellowPixels(QImage(path)), 0);
}

} // namespace
