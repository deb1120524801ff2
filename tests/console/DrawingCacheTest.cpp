// One drawing per state of the model: the report, the validation and both
// exports of an unchanged state share it; any change of what the drawing is
// made of draws it again.
#include "console/DrawingCache.h"
#include "console/CommandInterpreter.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "planning/DatumManager.h"

#include "tests/support/HeadlessCommandHost.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VertexIds.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Console {
    velto::ModelIndex model;
    velto::DimensionService service;
    velto::DatumManager datums;
    std::unique_ptr<velto::HeadlessCommandHost> host;
    std::unique_ptr<CommandInterpreter> interpreter;

    Console()
    {
        model.addPart("p", "p", velto::test::makeBox(100, 50, 20));
        host = std::make_unique<velto::HeadlessCommandHost>(&service, &model);
        host->rebuildDrawingViews();
        interpreter = std::make_unique<CommandInterpreter>(&model, nullptr, &service, &datums, host.get());
        host->setDrawingCache(&interpreter->drawingCache());
    }

    int drawings() { return interpreter->drawingCache().generations(); }
};

TEST(DrawingCache, OneStateIsDrawnOnceForReportValidationAndExports)
{
    Console console;
    // Two files: the PDF writer needs a GUI application, which this test
    // program has not; the export road is the same.
    const QString first = velto::test::tempPath("cached-1.dxf");
    const QString dxf = velto::test::tempPath("cached.dxf");
    const QString a = velto::test::vertexAt(console.model.parts[0], gp_Pnt(0, 0, 20));
    const QString b = velto::test::vertexAt(console.model.parts[0], gp_Pnt(100, 0, 20));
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
            [&] { console.interpreter->execute("dimension delete " + console.service.records().front().id); } },
        { "the removal undone", [&] { console.interpreter->execute("undo"); } },
        { "another style",
            [&] {
                velto::DimensionStyle style = console.service.currentStyle();
                style.textHeightMm = 5.0;
                console.host->setGlobalDimensionStyle(style);
            } },
        { "other projection settings",
            [&] {
                velto::ProjectionSettings settings;
                settings.hiddenLines = false;
                console.interpreter->setDrawingProjectionSettings(settings);
            } },
        { "another shape for the part", [&] { console.model.parts[0].shape = velto::test::makeBox(80, 50, 20); } },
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

    // A host without the cache draws each export itself, and still writes it.
    console.host->setDrawingCache(nullptr);
    EXPECT_EQ(console.interpreter->execute("drawing export dxf " + dxf), "Exported 2D drawing to " + dxf);
    EXPECT_EQ(console.drawings(), expected);
}

} // namespace
