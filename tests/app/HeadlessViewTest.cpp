// The 3D view on a platform without a display (a tool server or an assistant
// run started in the background): no view and nothing meshed, but the model,
// its commands and measurements work through the widget's session, and
// what needs pixels says that there is no display.
#include "viewer/OcctViewerWidget.h"

#include "core/StepReader.h"

#include "tests/support/NamedStepFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

TEST(HeadlessView, MeasuresAModelWithoutADisplayAndMeshesNothing)
{
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    OcctViewerWidget widget;
    EXPECT_EQ(widget.runCommand("help"), QStringLiteral("Viewer is not ready"));
    EXPECT_FALSE(widget.hasDisplay());

    widget.initializeViewer();
    EXPECT_TRUE(widget.isViewerReady());
    const QString path = velto::test::tempPath("block.step");
    ASSERT_TRUE(velto::test::writeNamedPartsStep(path, { { "Block", BRepPrimAPI_MakeBox(20, 10, 5).Shape() } }));
    velto::StepImportResult read = velto::readStepFile(path, nullptr, {});
    QString error;
    int shown = -1;
    ASSERT_TRUE(widget.displayModel(read, error, shown)) << error.toStdString();
    EXPECT_EQ(shown, 1);
    // No graphics objects at all, so no part was meshed for display.
    EXPECT_TRUE(widget.interactiveContext().IsNull());
    EXPECT_TRUE(widget.view3d().IsNull());

    const QString part = widget.model().parts.at(0).id;
    const velto::MeasurementResult measured = widget.measure("measure edge " + part + "/E1");
    ASSERT_TRUE(measured.ok) << measured.error.toStdString();
    EXPECT_TRUE(
        measured.record.modelValue == 20.0 || measured.record.modelValue == 10.0 || measured.record.modelValue == 5.0)
        << measured.record.modelValue;
    EXPECT_EQ(widget.dimensionRecords().size(), 1);
    EXPECT_EQ(widget.runCommand("cs list").count(QLatin1Char('\n')), 1) << "the assembly frame and the part's";

    // A screenshot is refused with how to get a display, and writes nothing.
    const QString image = velto::test::tempPath("view.png");
    QString imageError;
    EXPECT_FALSE(widget.saveViewImage(image, imageError));
    EXPECT_TRUE(imageError.startsWith("No display")) << imageError.toStdString();
    EXPECT_TRUE(imageError.contains("xvfb-run")) << imageError.toStdString();
    EXPECT_FALSE(QFileInfo::exists(image));
}
