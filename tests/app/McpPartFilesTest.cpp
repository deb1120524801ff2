// An assembly whose parts are in part files beside it, opened by the
// programs a user or a tool client starts: a part file that is there but
// cannot be read is named with why in the open's reply and on standard
// error, and the rest of the assembly is there to work on; a part's native
// file is no missing part.
#include "tests/support/HeadlessConsole.h"
#include "tests/support/McpPipe.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using velto::test::McpPipe;

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// "frame.stp": a block placed twice and a pin, each in a part file beside
// it; the pin's part file empty.
QString frameWithAnEmptyPartFile(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + "/frame.stp";
    EXPECT_TRUE(velto::test::writeAssemblyWithPartFiles(path, "frame",
        { { "block", velto::test::makeBox(10, 20, 30), { gp_Vec(0, 0, 0), gp_Vec(50, 0, 0) } },
            { "pin", velto::test::makeCylinder(2, 20), { gp_Vec(100, 0, 0) } } }));
    writeAll(folder + "/pin.stp", QByteArray());
    return path;
}

const QString kEmptyPin = QStringLiteral("Parts are missing from the model: part files the STEP file refers to are "
                                         "beside it but cannot be read (\"pin.stp\" is empty).");

TEST(PartFilesInThePrograms, AnEmptyPartFileIsNamedAndTheRestOfTheAssemblyIsThere)
{
    const QString frame = frameWithAnEmptyPartFile(velto::test::tempPath("part_files_mcp"));
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    const QJsonObject opened = server.callTool("open_step", { { "path", frame } });
    EXPECT_EQ(opened.value("isError"), false);
    const QString reply = McpPipe::resultText(opened);
    EXPECT_TRUE(reply.endsWith("\nWarning: " + kEmptyPin)) << reply.toStdString();
    // The two blocks are there to measure; the pin's place is empty.
    const QString parts = McpPipe::resultText(server.callTool("run_command", { { "line", "list" } }));
    EXPECT_EQ(parts.count("block"), 2) << parts.toStdString();
    EXPECT_EQ(server.finish(), 0);
    EXPECT_TRUE(server.standardError().contains("velto: warning: frame.stp: " + kEmptyPin + "\n"))
        << server.standardError().toStdString();

    const velto::test::HeadlessRun headless = velto::test::runHeadless(frame, { "list" });
    EXPECT_EQ(headless.exitCode, 0) << headless.standardError.toStdString();
    EXPECT_TRUE(headless.standardError.contains("velto-headless: warning: " + kEmptyPin + "\n"))
        << headless.standardError.toStdString();
    ASSERT_EQ(headless.replies.size(), 1);
    EXPECT_EQ(headless.replies[0], parts);
}

} // namespace
