// An assembly whose parts are in part files beside it, opened by the
// programs a user or a tool client starts: a part file that is there but
// cannot be read is named with why in the open's reply and on standard
// error, and the rest of the assembly is there to work on; a part's native
// file is no missing part.
#include "tests/support/DamagedStepFixtures.h"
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

// A part file that lost a face from its closed shell is warned of by name,
// as the same file opened alone is; an assembly that names itself as a part
// file is refused, and the server goes on.
TEST(PartFilesInThePrograms, ADamagedPartFileIsNamedAndAnAssemblyNamingItselfRefused)
{
    const QString folder = velto::test::tempPath("damaged_part_file_mcp");
    const QString frame = frameWithAnEmptyPartFile(folder);
    const velto::test::DamagedBox faceLost = velto::test::damagedBox(velto::test::BoxDamage::ShellLostAFace);
    writeAll(folder + "/block.stp", faceLost.text);
    writeAll(folder + "/pin.stp", velto::test::damagedBox(velto::test::BoxDamage::None).text);
    const QString looped = folder + "/looped.stp";
    {
        QFile file(frame);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        writeAll(looped, file.readAll().replace("'pin.stp'", "'looped.stp'"));
    }
    const QString warning = "The part file \"block.stp\" is damaged: the shell of part \"box\" is open along 4 edges ("
        + faceLost.edgeIds.join(", ") + ").";

    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    const QJsonObject opened = server.callTool("open_step", { { "path", frame } });
    EXPECT_EQ(opened.value("isError"), false);
    const QString reply = McpPipe::resultText(opened);
    EXPECT_TRUE(reply.endsWith("\nWarning: " + warning)) << reply.toStdString();
    const QJsonObject refused = server.callTool("open_step", { { "path", looped } });
    EXPECT_EQ(refused.value("isError"), true);
    EXPECT_EQ(McpPipe::resultText(refused),
        "Import failed for " + looped
            + ": The STEP file cannot be read: it refers to itself as a part file (\"looped.stp\").");
    EXPECT_EQ(server.finish(), 0);
    EXPECT_TRUE(server.standardError().contains("velto: warning: frame.stp: " + warning + "\n"))
        << server.standardError().toStdString();

    const velto::test::HeadlessRun headless = velto::test::runHeadless(frame, { "list" });
    EXPECT_EQ(headless.exitCode, 0) << headless.standardError.toStdString();
    EXPECT_TRUE(headless.standardError.contains("velto-headless: warning: " + warning + "\n"))
        << headless.standardError.toStdString();
}

} // namespace
