/*
 * Checks which file writes are turned down before a command runs. refusedConsoleWrite judges a
 * console line and refusedToolWrite a tool call with its arguments; both return an empty string to
 * let it pass, or the sentence that explains the refusal. The first test runs console lines
 * against a folder of files and links, and the second checks that tool calls which carry a path or
 * whole console lines get the same judgement. The answer depends on what is on disk, so each test
 * makes its files and links first.
 */
#include "assistant/ToolWriteGuard.h"
#include "assistant/ToolLines.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Writes a single x whatever the extension. That old.json may still be replaced shows that a
// file's kind is judged by its name and not by its content.
void writeFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// The path must end in the extension of the format, in any case, so sheet.PDF passes. If something
// is already there, it must be a file of the same kind.
TEST(ToolWriteGuard, ExportsMustCarryTheirFormatsExtensionAndReplaceOnlyTheirOwnKind)
{
    const QString dir = velto::test::tempDir();
    writeFile(dir + "/old.json");
    writeFile(dir + "/notes.txt");
    writeFile(dir + "/model.step");
    QDir().mkpath(dir + "/folder.dxf");
    // Carries the right extension itself but leads to a text file. Writing through a link changes
    // its target, so the target's name has to count; alias.json leads to a JSON file and passes.
    ASSERT_TRUE(QFile::link(dir + "/notes.txt", dir + "/sneaky.csv"));
    ASSERT_TRUE(QFile::link(dir + "/old.json", dir + "/alias.json"));
    // Writing through a link whose target is missing would create that target, here a .txt file.
    ASSERT_TRUE(QFile::link(dir + "/missing.txt", dir + "/dangling.pdf"));
    // Judged with its blanks folded, this name would be a new file.
    ASSERT_TRUE(QFile::link(dir + "/notes.txt", dir + "/two  blanks.pdf"));

    struct Case {
        QString line;
        QString refusal; // empty: allowed
    };
    // Command words and format match in any case. The path is the rest of the line: blanks at its
    // end go, and blanks inside it stay as they are.
    const Case cases[] = {
        { "dimension export json " + dir + "/new.json", "" },
        { "DIMENSIONS Export JSON " + dir + "/old.json", "" },
        { "dimension export json " + dir + "/alias.json", "" },
        { "drawing export pdf " + dir + "/sheet.PDF", "" },
        { "drawing export dxf " + dir + "/sheet with  spaces.dxf", "" },
        { "dimension export json " + dir + "/notes.txt",
            "Refused to write " + dir + "/notes.txt: a JSON file must end in .json" },
        { "dimension export csv " + dir + "/model.step",
            "Refused to write " + dir + "/model.step: a CSV file must end in .csv" },
        { "drawing export pdf " + dir + "/sheet", "Refused to write " + dir + "/sheet: a PDF file must end in .pdf" },
        { "dimension export csv " + dir + "/sneaky.csv",
            "Refused to write " + dir + "/sneaky.csv: it would replace " + dir
                + "/notes.txt, which is not a CSV file" },
        { "dimension export dxf " + dir + "/folder.dxf",
            "Refused to write " + dir + "/folder.dxf: it would replace " + dir
                + "/folder.dxf, which is not a DXF file" },
        { "drawing export pdf " + dir + "/dangling.pdf",
            "Refused to write " + dir + "/dangling.pdf: it is a link to a missing file" },
        { "drawing export pdf " + dir + "/two  blanks.pdf  ",
            "Refused to write " + dir + "/two  blanks.pdf: it would replace " + dir
                + "/notes.txt, which is not a PDF file" },
        // Lines that write nothing, or that the command refuses by itself.
        { "dimension export xml " + dir + "/notes.txt", "" },
        { "dimension export json", "" },
        { "dimension list", "" },
        { "measure edge E1", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(velto::refusedConsoleWrite(c.line), c.refusal) << c.line.toStdString();
}

TEST(ToolWriteGuard, CoversTheToolsThatWrite)
{
    const QString dir = velto::test::tempDir();
    writeFile(dir + "/notes.txt");
    const QString bad = dir + "/notes.txt";
    // A screenshot may be one of several image kinds, and the refusal lists them all. A blank path
    // names no file, so there is nothing to judge.
    EXPECT_EQ(velto::refusedToolWrite("screenshot", { { "path", bad } }),
        "Refused to write " + bad + ": a screenshot file must end in .png, .jpg, .jpeg, .bmp");
    EXPECT_EQ(velto::refusedToolWrite("screenshot", { { "path", "  " } }), "");
    EXPECT_EQ(velto::refusedToolWrite("screenshot", { { "path", QString(dir + "/view.png") } }), "");
    EXPECT_FALSE(velto::refusedToolWrite("export_dimensions", { { "format", "json" }, { "path", bad } }).isEmpty());
    EXPECT_EQ(
        velto::refusedToolWrite("export_dimensions", { { "format", "c s v" }, { "path", QString(dir + "/d.csv") } }),
        "");
    // Tools that carry console lines are judged by those lines. In the batch below the first line
    // writes nothing and the second is the bad one, so looking at the first alone would miss it.
    EXPECT_FALSE(velto::refusedToolWrite("update_dimension", { { "command", QString("dimension export csv " + bad) } })
                     .isEmpty());
    EXPECT_FALSE(velto::refusedToolWrite(
        "create_dimensions", { { "commands", QJsonArray { "measure edge E1", QString("drawing export dxf " + bad) } } })
                     .isEmpty());
    EXPECT_EQ(velto::refusedToolWrite("measure_edge", { { "id", "E1" } }), "");

    // The path as the command will write it, a tab in it kept. A path
    // argument holds no control character, so that call builds no line to
    // guard: the executor refuses it on building.
    const QString tabbed = dir + "/tab\tname.csv";
    ASSERT_TRUE(QFile::link(bad, tabbed));
    EXPECT_EQ(velto::refusedToolWrite("export_dimensions", { { "format", "csv" }, { "path", tabbed } }), "");
    EXPECT_FALSE(
        velto::buildToolLine("export_dimensions", { { "format", "csv" }, { "path", tabbed } }).error.isEmpty());
    // The refusal shows the tab, as every reply shows a control character.
    EXPECT_EQ(velto::refusedToolWrite("run_command", { { "line", QString("dimension export csv " + tabbed) } }),
        "Refused to write " + dir + "/tab\\tname.csv: it would replace " + bad + ", which is not a CSV file");
}

} // namespace
