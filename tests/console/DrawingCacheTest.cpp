// One drawing per state of the model: the report, the validation and both
// exports of an unchanged state share it; any change of what the drawing is
// made of draws it again.
#include "console/DrawingCache.h"
#include "console/CommandInterpreter.h"
#include "console/ConsoleDrawing.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "session/ModelSession.h"

#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VertexIds.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

velto::ModelIndex boxModel(double length)
{
    velto::ModelIndex model;
    model.addPart("p", "p", velto::test::makeBox(length, 50, 20));
    return model;
}

struct Console {
    velto::ModelSession session;
    CommandInterpreter* interpreter = nullptr;

    Console()
    {
        session.loadParts(boxModel(100));
        interpreter = &session.interpreter();
    }

    const velto::ModelIndex& model() const { return session.model(); }
    int drawings() { return interpreter->drawingCache().generations(); }
};

TEST(DrawingCache, OneStateIsDrawnOnceForReportValidationAndExports)
{
    Console console;
    // Two files: the PDF writer needs a GUI application, which this test
    // program has not; the export road is the same.
    const QString first = velto::test::tempPath("cached-1.dxf");
    const QString dxf = velto::test::tempPath("cached.dxf");
    const QString a = velto::test::vertexAt(console.model().parts[0], gp_Pnt(0, 0, 20));
    const QString b = velto::test::vertexAt(console.model().parts[0], gp_Pnt(100, 0, 20));
    ASSERT_TRUE(console.interpreter->execute("measure distance " + a + " " + b + " x top").startsWith("Distance"));

    const QString report = console.interpreter->execute("drawing report");
    EXPECT_TRUE(report.startsWith("Drawing report: ")) << report.toStdString();
    EXPECT_EQ(console.drawings(), 1);
    console.interpreter->execute("drawing report json");
    console.interpreter->execute("dimension validate");
    EXPECT_EQ(console.interpreter->execute("drawing export dxf " + first), "Exported 2D drawing to " + first);
    EXPECT_EQ(console.interpreter->execute("drawing export dxf " + dxf), "Exported 2D drawing to " + dxf);
    EXPECT_TRUE(QFileInfo(first).size() > 0 && QFileInfo(dxf).size() > 0);
    EXPECT_EQ(console.drawings(), 1);
    EXPECT_EQ(console.interpreter->execute("drawing report"), report);

    // What the drawing is made of changes: each change draws it once more.
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        { "a dimension removed",
            [&] {
                console.interpreter->execute(
                    "dimension delete " + console.session.dimensionService().records().front().id);
            } },
        { "the removal undone", [&] { console.interpreter->execute("undo"); } },
        { "another style",
            [&] {
                velto::DimensionStyle style = console.session.dimensionStyle();
                style.textHeightMm = 5.0;
                console.session.setGlobalDimensionStyle(style);
            } },
        { "other projection settings",
            [&] {
                velto::ProjectionSettings settings;
                settings.hiddenLines = false;
                console.interpreter->setDrawingProjectionSettings(settings);
            } },
        { "another model", [&] { console.session.loadParts(boxModel(80)); } },
    };
    int expected = 1;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        console.interpreter->execute("drawing report");
        EXPECT_EQ(console.drawings(), ++expected);
        console.interpreter->execute("dimension validate");
        EXPECT_EQ(console.drawings(), expected) << "the same state again";
    }

    // An export without the cache draws the drawing itself, and still writes
    // it.
    QString error;
    EXPECT_TRUE(velto::exportConsoleDrawing(
        &console.model(), &console.session.dimensionService(), dxf, true, error, console.session.drawingProjection()))
        << error.toStdString();
    EXPECT_EQ(console.drawings(), expected);
}

} // namespace
