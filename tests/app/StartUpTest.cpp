/*
 * Checks how the command line decides what the program does, at two levels. Two tests call
 * velto::chooseRunMode directly with argument lists, program name first, and compare the returned
 * kind, render flag and file. The last one runs the built program as a child process and judges
 * its exit and standard output.
 */
#include "app/StartUp.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using velto::RunMode;

TEST(StartUp, CommandLineChoosesTheRunMode)
{
    // One command line and the whole result expected for it, so a row also fixes the fields that
    // should stay at false or empty.
    struct Case {
        QStringList arguments;
        RunMode::Kind kind;
        bool render;
        QString file;
    };
    const Case cases[] = {
        { { "velto" }, RunMode::Window, false, "" },
        { { "velto", "part.step" }, RunMode::Window, false, "part.step" },
        { { "velto", "a.step", "b.step" }, RunMode::Window, false, "a.step" },
        // The server wins over everything and opens no file.
        { { "velto", "--mcp", "part.step" }, RunMode::Mcp, false, "" },
        { { "velto", "--llm-smoke", "part.step", "--mcp" }, RunMode::Mcp, false, "" },
        { { "velto", "--render", "--mcp" }, RunMode::Mcp, true, "" },
        { { "velto", "--llm-smoke", "part.step" }, RunMode::ConsoleAssistant, false, "part.step" },
        { { "velto", "x.step", "--llm-smoke", "part.step" }, RunMode::ConsoleAssistant, false, "part.step" },
        // Without its path the smoke option is just the first argument.
        { { "velto", "--llm-smoke" }, RunMode::Window, false, "--llm-smoke" },
        { { "velto", "a.step", "--llm-smoke" }, RunMode::Window, false, "a.step" },
        // Options are exact and case sensitive; anything else is a file.
        { { "velto", "--render" }, RunMode::Window, false, "--render" },
        { { "velto", "--MCP" }, RunMode::Window, false, "--MCP" },
    };
    for (const Case& c : cases) {
        const RunMode mode = velto::chooseRunMode(c.arguments);
        // The joined command line goes into each failure message, as the rows have no names of
        // their own.
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(mode.kind, c.kind) << label;
        EXPECT_EQ(mode.render, c.render) << label;
        EXPECT_EQ(mode.file, c.file) << label;
    }
}

TEST(StartUp, HelpAndVersionAreAskedForOnlyInFirstPlace)
{
    EXPECT_EQ(velto::chooseRunMode({ "velto", "--help" }).kind, RunMode::Help);
    EXPECT_EQ(velto::chooseRunMode({ "velto", "-h" }).kind, RunMode::Help);
    EXPECT_EQ(velto::chooseRunMode({ "velto", "--version" }).kind, RunMode::Version);
    // After a file they are not options of their own.
    const RunMode late = velto::chooseRunMode({ "velto", "part.step", "--help" });
    EXPECT_EQ(late.kind, RunMode::Window);
    EXPECT_EQ(late.file, "part.step");
}

// The program prints and ends without a display: no window, no file opened.
TEST(StartUp, ProgramPrintsUsageAndVersionAndExitsZero)
{
    // The child gets a copy of this process's environment. QT_QPA_PLATFORM goes as well as the
    // display variables, so a platform plugin chosen for the test run cannot stand in for the
    // missing display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    struct Case {
        const char* option;
        const char* expected;
    };
    const Case cases[] = {
        { "--help", "Usage: velto [FILE]\n" },
        { "--version", "velto 0.1.0\n" },
    };
    for (const Case& c : cases) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(VELTO_PROGRAM, { c.option });
        // This is false when the program fails to start or is still running after two minutes. The
        // assertion then ends the test, as there would be no exit code worth reading.
        ASSERT_TRUE(process.waitForFinished(120000)) << c.option;
        // An exit code means something only after a normal exit, so a crash is ruled out
        // separately.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.option;
        EXPECT_EQ(process.exitCode(), 0) << c.option;
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        // Only the beginning is compared, so more text may follow the first line.
        EXPECT_TRUE(out.startsWith(QLatin1String(c.expected))) << c.option << ": " << out.toStdString();
        EXPECT_FALSE(out.contains("Cannot open")) << c.option;
    }
}
