// What the executor decides before and after a tool runs, against a window
// without a 3D view: the required arguments, the write guard, the JSON form
// of a result and the verdict on an open.
#include "assistant/ToolExecutor.h"
#include "assistant/ToolDefinition.h"
#include "assistant/ToolResultText.h"

#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A window whose opens always finish with a model "shown", but which has no
// viewer to show it in.
class ViewerlessWindow : public velto::ToolHost {
public:
    OcctViewerWidget* toolViewer() const override { return nullptr; }
    void openFileForTool(const QString&) override { ++loads; }
    bool toolImportRunning() const override { return false; }
    std::uint64_t toolModelLoadCount() const override { return loads; }

    std::uint64_t loads = 0;
};

velto::ToolResult call(const QString& name, const QByteArray& json)
{
    static ViewerlessWindow window;
    velto::ToolContext context { &window };
    return velto::executeTool(context, name, QJsonDocument::fromJson(json).object());
}

TEST(ToolExecutor, AnArgumentThatIsMissingOrOfTheWrongTypeIsNamed)
{
    struct Case {
        const char* tool;
        QByteArray args;
        QString text;
    };
    const Case cases[] = {
        // What an outside client sent: the argument under another name.
        { "run_command", R"({"command": "measure volume"})", "run_command needs the argument 'line' (a string)" },
        { "run_command", R"({"line": ["list"]})", "run_command: the argument 'line' must be a string, not an array" },
        { "query", R"({"id": 7})", "query: the argument 'id' must be a string, not a number" },
        { "measure_distance", R"({"first": "V1"})", "measure_distance needs the argument 'second' (a string)" },
        { "measure_distance", R"({"first": "V1", "second": null})",
            "measure_distance: the argument 'second' must be a string, not null" },
        { "create_dimensions", R"({"commands": "measure edge E1"})",
            "create_dimensions: the argument 'commands' must be an array, not a string" },
        { "create_dimensions", R"({"commands": ["measure edge E1", 3]})",
            "create_dimensions: element 2 of the argument 'commands' must be a string, not a number" },
        { "apply_dimension_plan", R"({"intents": ["overall"]})",
            "apply_dimension_plan: element 1 of the argument 'intents' must be an object, not a string" },
        { "export_dimensions", R"({"format": "json"})", "export_dimensions needs the argument 'path' (a string)" },
        { "dimension_feature", R"({"feature": "step-1", "kind": true})",
            "dimension_feature: the argument 'kind' must be a string, not a boolean" },
        // An optional argument of another type would run the tool with its
        // default (the whole profile instead of one face, the default hole
        // style): it is refused like a required one.
        { "dimension_profile", R"({"part": "0:1:1:1", "faces": "F1"})",
            "dimension_profile: the argument 'faces' must be an array, not a string" },
        { "dimension_profile", R"({"part": "0:1:1:1", "faces": ["F1", null]})",
            "dimension_profile: element 2 of the argument 'faces' must be a string, not null" },
        { "dimension_holes", R"({"style": ["progressive"]})",
            "dimension_holes: the argument 'style' must be a string, not an array" },
        { "dimension_blends", R"({"part": 3})",
            "dimension_blends: the argument 'part' must be a string, not a number" },
        { "describe_model", R"({"format": {"json": true}})",
            "describe_model: the argument 'format' must be a string, not an object" },
        { "place_dimension", R"({"dimension": null, "feature": "step-1", "kind": "size", "delta": 1})",
            "place_dimension: the argument 'dimension' must be a string, not null" },
        { "apply_dimension_plan", R"({"intents": [{"feature": "step-1", "kind": "size", "axis": 1}]})",
            "apply_dimension_plan: the member 'axis' of element 1 of the argument 'intents' must be a string, not a "
            "number" },
        // A string is checked whole before anything runs, the viewer included.
        { "auto_arrange_dimensions", R"({"group": "all\n50"})",
            "auto_arrange_dimensions: the argument 'group' must be one word, without blanks or control characters, "
            "not \"all\\n50\"" },
        // A number given, required or not, is a number at or above the
        // schema's least, never a text read as 0.
        { "place_dimension", R"({"dimension": "a", "side": "top", "offset": "far"})",
            "place_dimension: the argument 'offset' must be a number, not a string" },
        { "auto_arrange_dimensions", R"({"spacing": null})",
            "auto_arrange_dimensions: the argument 'spacing' must be a number, not null" },
        { "auto_arrange_dimensions", R"({"spacing": 7.99})",
            "auto_arrange_dimensions: the argument 'spacing' must be at least 8, not 7.99" },
        { "auto_arrange_dimensions", R"({"spacing": -1e300})",
            "auto_arrange_dimensions: the argument 'spacing' must be at least 8, not -1e+300" },
        // An argument the tool does not take would be ignored: refused by
        // its name, with those it takes.
        { "fit_view", R"({"all": true})", "fit_view takes no argument 'all' (it takes none); nothing was run" },
        { "dimension_blends", R"({"part": "0:1:1:1", "parts": ["0:1:1:2"]})",
            "dimension_blends takes no argument 'parts' (it takes 'part'); nothing was run" },
        { "query", R"({"id": "E1", "\u001b[2J": 1})",
            "query takes no argument '\\x1b[2J' (it takes 'id'); nothing was run" },
        // The plan's frame, owner and datum a feature's dimension takes
        // unlisted are strings like the rest.
        { "dimension_feature", R"({"feature": "step-1", "kind": "size", "cs": 3})",
            "dimension_feature: the argument 'cs' must be a string, not a number" },
        { "dimension_feature", R"({"feature": "step-1", "kind": "size", "frame": "cs-1"})",
            "dimension_feature takes no argument 'frame' (it takes 'axis', 'feature', 'kind', 'part', 'rationale', "
            "'view'); nothing was run" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(QString::fromLatin1(c.tool), c.args).toStdString());
        const velto::ToolResult result = call(QString::fromLatin1(c.tool), c.args);
        EXPECT_TRUE(result.isError);
        EXPECT_TRUE(result.handled);
        EXPECT_EQ(result.text, c.text);
    }

    // Every tool of the catalogue with required arguments refuses an empty
    // call by naming the first of them; with its arguments in place the same
    // call gets past the check (and fails here only for want of a viewer).
    int checked = 0;
    for (const velto::ToolDefinition& tool : velto::toolDefinitions()) {
        const QJsonArray required = tool.inputSchema.value("required").toArray();
        if (required.isEmpty())
            continue;
        SCOPED_TRACE(tool.name.toStdString());
        const velto::ToolResult empty = call(tool.name, "{}");
        EXPECT_TRUE(empty.isError);
        EXPECT_TRUE(empty.text.startsWith(tool.name + " needs the argument '" + required[0].toString() + "' ("))
            << empty.text.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 21);
    EXPECT_EQ(call("query", R"({"id": "E1"})").text, "Viewer is not ready");
    EXPECT_EQ(call("create_dimensions", R"({"commands": []})").text, "Viewer is not ready");
    EXPECT_EQ(call("dimension_feature",
                  R"({"feature": "step-1", "kind": "size", "cs": "cs-1", "owner": "0:1:1:1", )"
                  R"("datum": "A"})")
                  .text,
        "Viewer is not ready");
}

// A tool that needs the 3D view says, as an error, that it did nothing, so
// that neither the model nor an outside client takes the call for done.
TEST(ToolExecutor, ToolsThatNeedTheViewFailWithoutOne)
{
    const std::pair<const char*, QByteArray> calls[] = {
        { "fit_view", "{}" },
        { "clear_dimensions", "{}" },
        { "list_parts", "{}" },
        { "dimension_holes", "{}" },
        { "run_command", R"({"line": "help"})" },
        { "measure_edge", R"({"id": "E1"})" },
        { "screenshot", "{}" },
    };
    for (const auto& [name, args] : calls) {
        const velto::ToolResult result = call(QString::fromLatin1(name), args);
        EXPECT_TRUE(result.handled) << name;
        EXPECT_TRUE(result.isError) << name;
        EXPECT_EQ(result.text.toStdString(), "Viewer is not ready") << name;
    }
}

TEST(ToolExecutor, AnOpenThatLeavesNothingUsableIsNoSuccess)
{
    const QString step = velto::test::tempPath("part.step");
    {
        QFile file(step);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ViewerlessWindow window;
    velto::ToolResult result = velto::openStepForTool(window, step);
    EXPECT_EQ(window.loads, 1u);
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.text, "Import of " + step + " finished, but the model cannot be used: Viewer is not ready");

    // The system would read the path only up to the NUL: another file.
    result = velto::openStepForTool(window, step + QChar(0) + ".step");
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.text, "Refused to open " + step + "\\0.step: the path contains a NUL character");
    EXPECT_EQ(window.loads, 1u);
}

TEST(ToolResultText, JsonRepliesGoOutCompactAndOtherTextsUnchanged)
{
    const std::pair<QString, QString> cases[] = {
        { "{\n    \"a\": [\n        1,\n        2\n    ],\n    \"b\": \"x y\"\n}\n", R"({"a":[1,2],"b":"x y"})" },
        { "  [\n  {\"k\": null}\n]", R"([{"k":null}])" },
        { "{ not json", "{ not json" },
        { "{\"a\": 1}\nDone", "{\"a\": 1}\nDone" },
        { "Length: 20 mm [dimension d1]", "Length: 20 mm [dimension d1]" },
        { "", "" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(velto::compactJsonText(text), expected) << text.toStdString();
}

TEST(ToolResultText, AnOversizedResultSaysHowLargeAndHowToAskForLess)
{
    const qint64 bytes = 17 * 1024 * 1024 + 300 * 1024;
    const QString report
        = velto::oversizedResultText("run_command", QJsonObject { { "line", "  Drawing  REPORT json" } }, bytes);
    EXPECT_EQ(report,
        "The result of run_command is 17.3 MB, more than the 4.0 MB that one message may carry, so it was not sent "
        "(the call itself ran). Use \"drawing report\" for the text summary, or write the drawing to a file with "
        "\"drawing export pdf <path>\" or \"drawing export dxf <path>\".");
    EXPECT_TRUE(velto::oversizedResultText("describe_model", QJsonObject { { "format", "json" } }, bytes)
                    .endsWith("Ask for one part with the 'part' argument, or use the format \"features\" or "
                              "\"prose\"."));
    EXPECT_TRUE(velto::oversizedResultText("validate_dimension_set", {}, bytes)
                    .endsWith("or write the data to a file with an export command."));
}

} // namespace
