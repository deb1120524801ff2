#include "app/StartUp.h"

#include <gtest/gtest.h>

using velto::RunMode;

TEST(StartUp, CommandLineChoosesTheRunMode)
{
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
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(mode.kind, c.kind) << label;
        EXPECT_EQ(mode.render, c.render) << label;
        EXPECT_EQ(mode.file, c.file) << label;
    }
}
