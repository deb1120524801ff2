// The 3D view in the tool server's headless mode on a platform without a
// display: no view is drawn, but the model, its commands and measurements
// work, since that is all a client started in the background has.
#include "viewer/OcctViewerWidget.h"

#include "core/StepReader.h"

#include "tests/support/NamedStepFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QGuiApplication>

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

TEST(HeadlessView, MeasuresAModelWithoutADisplay)
{
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    OcctViewerWidget widget;
    widget.initializeViewer();
    EXPECT_EQ(widget.runCommand("help"), QStringLiteral("Viewer is not ready"));

    widget.setHeadless(true);
    widget.initializeViewer();
    const QString path = velto::test::tempPath("block.step");
    ASSERT_TRUE(velto::test::writeNamedPartsStep(path, { { "Block", BRepPrimAPI_MakeBox(20, 10, 5).Shape() } }));
    velto::StepImportResult read = velto::readStepFile(path, nullptr, {});
    QString error;
    int shown = -1;
    ASSERT_TRUE(widget.displayModel(read, error, shown)) << error.toStdString();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(widget.isViewerReady());
    QString imageError;
    EXPECT_FALSE(widget.saveViewImage(velto::test::tempPath("view.png"), imageError));

    const QString part = widget.model().parts.at(0).id;
    velto::MeasurementResult measured = widget.measure("measure edge " + part + "/E1");
    ASSERT_TRUE(measured.ok) << measured.error.toStdString();
    EXPECT_TRUE(
        measured.record.modelValue == 20.0 || measured.record.modelValue == 10.0 || measured.record.modelValue == 5.0)
        << measured.record.modelValue;
    EXPECT_TRUE(widget.showMeasurementResult(measured));
    EXPECT_EQ(widget.dimensionRecords().size(), 1);
    EXPECT_FALSE(widget.runCommand("describe " + part).contains("not ready"));
}
