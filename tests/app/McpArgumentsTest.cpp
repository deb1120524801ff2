// A tool call through `velto --mcp` does exactly what its arguments say:
// every value is checked before anything runs, a string argument is one
// value, an argument of the wrong JSON type is refused, texts hold no
// control characters, a re-run names the edits it replaces, and a line that
// is no valid JSON-RPC request is refused by the rules. Every refusal leaves
// the dimensions, the datums and the drawing as they were.
#include "tests/support/McpPipe.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QRegularExpressionMatch>

#include <gtest/gtest.h>

namespace {

using velto::test::McpPipe;

std::string shown(const QJsonValue& value)
{
    return QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact).toStdString();
}

class McpArguments : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = velto::test::tempPath("work");
        ASSERT_TRUE(QDir().mkpath(dir));
        step = dir + "/block.step";
        ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), step));
    }

    QString run(McpPipe& server, const QString& line)
    {
        return McpPipe::resultText(server.callTool("run_command", { { "line", line } }));
    }

    // Everything a refused call could have changed, as the client reads it.
    QString state(McpPipe& server)
    {
        return run(server, "dimensions list") + "\n%%\n" + run(server, "datum list") + "\n%%\n"
            + run(server, "drawing report");
    }

    // The listed ids, in listing order.
    QStringList ids(McpPipe& server)
    {
        QStringList found;
        for (const QString& line : run(server, "dimensions list").split('\n'))
            found << line.section(' ', 0, 0);
        return found;
    }

    QString dir;
    QString step;
};

// The values a client can send wrong, one row each: absurd numbers, strings
// that would split or change on their way into the console line, arguments
// of the wrong JSON type, control characters in stored texts. Each is an
// error that says what was wrong, and nothing changes.
TEST_F(McpArguments, EveryRefusedCallSaysWhyAndChangesNothing)
{
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    const QJsonObject holes = server.callTool("dimension_holes", {});
    ASSERT_EQ(holes.value("isError"), false) << shown(holes);
    const QStringList listed = ids(server);
    ASSERT_GE(listed.size(), 2) << listed.join('\n').toStdString();
    const QString id = listed[0];
    const QString other = listed[1];
    const QString before = state(server);

    const QString tolerance = "The %1 tolerance must lie in the range from -1000 to 1000 mm, not %2; the dimension "
                              "was not changed";
    const QString word = "%1: %2 must be one word, without blanks or control characters, not %3";
    const QString control = "The %1 holds the control character U+%2; a stored text may hold none; the dimension "
                            "was not changed";
    const auto set = [&](const QString& rest) {
        return QJsonObject { { "command", QString("dimension set " + id + " " + rest) } };
    };
    struct Row {
        const char* tool;
        QJsonValue arguments;
        QString text;
    };
    const Row rows[] = {
        // Numbers no sheet can show.
        { "update_dimension", set("tolerance limits 1e308 -1e308"), tolerance.arg("upper", "1e+308") },
        { "update_dimension", set("tolerance sym 1000.5"), tolerance.arg("upper", "1000.5") },
        { "update_dimension", set("tolerance dev 0.1 -2000"), tolerance.arg("lower", "-2000") },
        // A string is one value: never split into words, never changed.
        { "auto_arrange_dimensions", QJsonObject { { "group", "all\n50" } },
            word.arg("auto_arrange_dimensions", "the argument 'group'", "\"all\\n50\"") },
        { "auto_arrange_dimensions", QJsonObject { { "group", "all\u001b[2J" } },
            word.arg("auto_arrange_dimensions", "the argument 'group'", "\"all\\x1b[2J\"") },
        { "dimension_profile", QJsonObject { { "part", "0:1:1:1" }, { "faces", QJsonArray { "F1 F2" } } },
            word.arg("dimension_profile", "element 1 of the argument 'faces'", "\"F1 F2\"") },
        { "delete_dimensions", QJsonObject { { "ids", QJsonArray { QString(id + " " + other) } } },
            word.arg("delete_dimensions", "element 1 of the argument 'ids'", "\"" + id + " " + other + "\"") },
        { "place_dimension", QJsonObject { { "dimension", QString(id + "\n" + other) }, { "delta", 5 } },
            word.arg("place_dimension", "the argument 'dimension'", "\"" + id + "\\n" + other + "\"") },
        { "run_command", QJsonObject { { "line", QString("dimensions list\ndimension delete " + id) } },
            "run_command: the argument 'line' must be one console line, without line breaks, not \"dimensions "
            "list\\ndimension delete "
                + id + "\"; send each line in a call of its own" },
        // Arguments of the wrong JSON type never run the tool with defaults.
        { "dimension_holes", QJsonArray { "progressive" },
            "dimension_holes: the arguments must be a JSON object, not an array; nothing was run" },
        { "dimension_holes", QJsonValue("progressive"),
            "dimension_holes: the arguments must be a JSON object, not a string; nothing was run" },
        { "dimension_profile", QJsonObject { { "part", "0:1:1:1" }, { "faces", "F1" } },
            "dimension_profile: the argument 'faces' must be an array, not a string" },
        { "dimension_holes", QJsonObject { { "style", 5 } },
            "dimension_holes: the argument 'style' must be a string, not a number" },
        { "auto_arrange_dimensions", QJsonObject { { "group", QJsonArray { "all" } } },
            "auto_arrange_dimensions: the argument 'group' must be a string, not an array" },
        { "place_dimension", QJsonObject { { "dimension", id }, { "side", "top" }, { "offset", QJsonValue::Null } },
            "place_dimension: the argument 'offset' must be a number, not null" },
        // Stored texts hold no control characters.
        { "update_dimension", set(QString("prefix \u0007\u001b[31mX")), control.arg("prefix", "0007") },
        { "update_dimension", set(QString("suffix A\u001b[0m")), control.arg("suffix", "001B") },
        { "update_dimension", set(QString("above A") + QChar(0) + "B"), control.arg("above text", "0000") },
        { "update_dimension", set(QString("tolclass H7\u007f")), control.arg("fit", "007F") },
        { "apply_dimension_plan",
            QJsonObject { { "intents",
                QJsonArray { QJsonObject { { "feature", "overall" }, { "kind", "length" }, { "axis", "x" },
                    { "rationale", "checked\u001b[31m" } } } } },
            "{\"error\":\"plan rejected: one or more intents could not be resolved; nothing was written\",\"items\":[{"
            "\"error\":\"the rationale holds the control character U+001B; a stored text may hold none but line "
            "feeds\",\"feature\":\"overall\",\"kind\":\"length\",\"success\":false}],\"success\":false}" },
        { "run_command", QJsonObject { { "line", QString("datum create D1 V1 name:A\u009bB") } },
            "The datum name holds the control character U+009B; a stored text may hold none; no datum was "
            "created" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool + shown(row.arguments));
        const QJsonObject result
            = server.request("tools/call", { { "name", row.tool }, { "arguments", row.arguments } });
        EXPECT_EQ(result.value("isError"), true) << shown(result);
        EXPECT_EQ(McpPipe::resultText(result).toStdString(), row.text.toStdString());
        EXPECT_EQ(state(server), before);
    }

    // The same lines through the console are refused alike, and what is in
    // range is kept.
    EXPECT_EQ(run(server, "dimension set " + id + " tolerance limits 1000 -1000"), "Dimension " + id + " updated");
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// An argument the tool does not take, a value that is no valid text, an
// axis that is no axis, a view that does not exist, an empty path: each is
// refused as an error that names what was wrong, before anything runs, and
// the model and its dimensions stay as they were.
TEST_F(McpArguments, ArgumentsTheToolCannotUseAreRefusedByTheirName)
{
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    const QJsonObject opened = server.callTool("open_step", { { "path", step } });
    ASSERT_EQ(opened.value("isError"), false) << shown(opened);
    ASSERT_EQ(server.callTool("dimension_holes", {}).value("isError"), false);
    const QString model = McpPipe::resultText(opened).section('\n', 1);
    const QString before = state(server);
    const QString project = dir + "/block.vlt";
    const auto projectBytes = [&project] {
        QFile file(project);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray saved = projectBytes();
    ASSERT_FALSE(saved.isEmpty());

    // Two corners of the block one above the other: no offset along x.
    QStringList above;
    const QRegularExpression at("^V\\d+ \\([^)]*\\): \\((-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\\)");
    for (int i = 1; i <= 40 && above.size() < 2; ++i) {
        const QString vertex = "V" + QString::number(i);
        const QRegularExpressionMatch point = at.match(run(server, "query " + vertex));
        if (point.hasMatch() && point.captured(1).toDouble() == 0.0 && point.captured(2).toDouble() == 0.0)
            above << vertex;
    }
    ASSERT_EQ(above.size(), 2);

    struct Row {
        const char* tool;
        QJsonObject arguments;
        QString text;
    };
    const Row rows[] = {
        // Read as if it were not there, "dryRun" would run the tool for real.
        { "dimension_holes", { { "style", "progressive" }, { "dryRun", true } },
            "dimension_holes takes no argument 'dryRun' (it takes 'part', 'style'); nothing was run" },
        { "list_parts", { { "verbose", true } },
            "list_parts takes no argument 'verbose' (it takes none); nothing was run" },
        { "place_dimension", { { "dimension", "hole-group-A/size" }, { "side", "top" }, { "ofset", 20 } },
            "place_dimension takes no argument 'ofset' (it takes 'axis', 'delta', 'dimension', 'feature', 'kind', "
            "'offset', 'part', 'shift', 'side'); nothing was run" },
        { "run_command", { { "line", "dimensions list" }, { "line\n2", "x" } },
            "run_command takes no argument 'line\\n2' (it takes 'line'); nothing was run" },
        // An axis that is no axis is not taken for a view.
        { "measure_distance", { { "first", above[0] }, { "second", above[1] }, { "axis", "w" } },
            "measure_distance: the argument 'axis' must be \"aligned\", \"x\", \"y\" or \"z\", not \"w\"" },
        // The view is what is wrong, whatever the vertices give along x.
        { "measure_distance", { { "first", above[0] }, { "second", above[1] }, { "axis", "x" }, { "view", "w" } },
            "Unknown view \"w\"" },
        { "open_step", { { "path", "" } },
            "open_step needs the path of a STEP or project file in 'path'; it is empty" },
        { "open_step", { { "path", "  " } },
            "open_step needs the path of a STEP or project file in 'path'; it is empty" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool + shown(row.arguments));
        const QJsonObject result = server.callTool(row.tool, row.arguments);
        EXPECT_EQ(result.value("isError"), true) << shown(result);
        EXPECT_EQ(McpPipe::resultText(result).toStdString(), row.text.toStdString());
        EXPECT_EQ(state(server), before);
        EXPECT_EQ(run(server, "list"), model);
        EXPECT_EQ(projectBytes(), saved);
    }

    // Bytes that are no UTF-8, as a client that sends them raw writes them.
    const struct {
        QByteArray arguments;
        QString text;
    } raw[] = {
        { "{\"id\":\"F\xff\xfe"
          "1\"}",
            "query: the argument 'id' is not valid text (it holds bytes that are no UTF-8); nothing was run" },
        { "{\"line\":\"dimension hide \xc3\"}",
            "run_command: the argument 'line' is not valid text (it holds bytes that are no UTF-8); nothing was run" },
    };
    const char* tools[] = { "query", "run_command" };
    for (std::size_t i = 0; i < std::size(raw); ++i) {
        SCOPED_TRACE(i);
        const QList<QByteArray> answers
            = server.exchange("{\"jsonrpc\":\"2.0\",\"id\":900,\"method\":\"tools/call\",\"params\":{\"name\":\""
                + QByteArray(tools[i]) + "\",\"arguments\":" + raw[i].arguments + "}}");
        ASSERT_EQ(answers.size(), 1);
        const QJsonObject result = QJsonDocument::fromJson(answers[0]).object().value("result").toObject();
        EXPECT_EQ(result.value("isError"), true) << answers[0].toStdString();
        EXPECT_EQ(McpPipe::resultText(result).toStdString(), raw[i].text.toStdString());
        EXPECT_EQ(state(server), before);
        EXPECT_EQ(projectBytes(), saved);
    }

    // The same calls without the fault run.
    EXPECT_EQ(server.callTool("list_parts", {}).value("isError"), false);
    const QJsonObject measured = server.callTool("measure_distance", { { "first", above[0] }, { "second", above[1] } });
    EXPECT_EQ(measured.value("isError"), false) << shown(measured);
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// A second hole dimensioning replaces the first run's dimensions; the reply
// names each one the client had edited or pinned, with its replacement, and
// undo brings the edited ones back.
TEST_F(McpArguments, ARerunOfHoleDimensioningNamesTheEditsItReplaces)
{
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    const QString made = "Created 2 size callout(s) and 4 position dimension(s)";
    ASSERT_EQ(McpPipe::resultText(server.callTool("dimension_holes", {})), made);
    // The two diameter callouts, then the positions: x 25 and y 30 of the
    // through hole, x 75 and y 30 of the blind one.
    const QStringList first = ids(server);
    ASSERT_EQ(first.size(), 6);
    const QJsonObject toleranced = server.callTool(
        "update_dimension", { { "command", QString("dimension set " + first[2] + " tolerance sym 0.05") } });
    ASSERT_EQ(toleranced.value("isError"), false) << shown(toleranced);
    const QJsonObject pinned
        = server.callTool("place_dimension", { { "dimension", first[3] }, { "side", "left" }, { "offset", 20 } });
    ASSERT_EQ(pinned.value("isError"), false) << shown(pinned);
    const QString edited = run(server, "dimensions list");

    const QString again = McpPipe::resultText(server.callTool("dimension_holes", {}));
    const QStringList second = ids(server);
    ASSERT_EQ(second.size(), 6);
    const QRegularExpression reply("^" + QRegularExpression::escape(made)
        + "\nReplaced 2 edited or pinned hole dimension\\(s\\) made by an earlier run; the new ones do not keep "
          "those edits \\(undoing the run brings them back\\):\n"
        + first[2] + " -> " + second[2] + " holes/0:1:1:1/E\\d+/pos/x: tolerance\n" + first[3] + " -> " + second[3]
        + " holes/0:1:1:1/E\\d+/pos/y: pinned$");
    EXPECT_TRUE(reply.match(again).hasMatch()) << again.toStdString();
    for (const QString& id : first)
        EXPECT_FALSE(second.contains(id)) << id.toStdString();

    // The run is one step: undo brings the edited dimensions back.
    EXPECT_EQ(run(server, "undo"), "Dimension edit undone");
    EXPECT_EQ(run(server, "dimensions list"), edited);
    const QString rerun = McpPipe::resultText(server.callTool("dimension_holes", {}));
    EXPECT_TRUE(rerun.startsWith(made + "\nReplaced 2 ")) << rerun.toStdString();
    // A run that replaces nothing of the user's names nothing.
    EXPECT_EQ(McpPipe::resultText(server.callTool("dimension_holes", {})), made);
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// Lines that are valid JSON but no valid request are refused with -32600 and
// never served; batches are answered only under the protocol version that
// has them, as one array.
TEST_F(McpArguments, InvalidRequestsAreRefusedAndBatchesFollowTheAgreedVersion)
{
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    ASSERT_EQ(server.callTool("dimension_holes", {}).value("isError"), false);
    const QStringList listed = ids(server);
    ASSERT_GE(listed.size(), 2);
    const QString before = state(server);
    // A request that, served, would delete a dimension.
    const auto removeOf = [](const QString& id) -> QByteArray {
        return "\"method\":\"tools/call\",\"params\":{\"name\":\"run_command\",\"arguments\":{\"line\":\"dimension "
               "delete "
            + id.toUtf8() + "\"}}";
    };
    const QByteArray remove = removeOf(listed[0]);
    const auto invalid = [](const QByteArray& id, const QByteArray& message) -> QByteArray {
        const QByteArray error = "\"error\":{\"code\":-32600,\"message\":\"Invalid Request: " + message + "\"}";
        if (id != "null" && !id.startsWith('"'))
            return "{\"id\":" + id + "," + error + ",\"jsonrpc\":\"2.0\"}";
        return "{" + error + ",\"id\":" + id + ",\"jsonrpc\":\"2.0\"}";
    };
    struct Row {
        QByteArray line;
        QByteArray answer;
    };
    const Row rows[] = {
        { "\"just a string\"", invalid("null", "a message must be a JSON object, not a string") },
        { "42", invalid("null", "a message must be a JSON object, not a number") },
        { "null", invalid("null", "a message must be a JSON object, not null") },
        { "{\"jsonrpc\":\"2.0\",\"id\":{\"n\":1}," + remove + "}",
            invalid("null", "the id must be a string, a number or null, not an object") },
        { "{\"jsonrpc\":\"2.0\",\"id\":[1]," + remove + "}",
            invalid("null", "the id must be a string, a number or null, not an array") },
        { "{\"jsonrpc\":\"1.0\",\"id\":5," + remove + "}",
            invalid("5", "\\\"jsonrpc\\\" must be \\\"2.0\\\", not \\\"1.0\\\"") },
        { "{\"id\":\"x\"," + remove + "}", invalid("\"x\"", "the member \\\"jsonrpc\\\": \\\"2.0\\\" is missing") },
        { "{\"jsonrpc\":\"2.0\",\"id\":6,\"method\":5}",
            invalid("6", "\\\"method\\\" must be a string, not a number") },
        // The server has agreed on no version with batches.
        { "[]", invalid("null", "protocol version 2025-06-18 has no batches; send one message per line") },
        { "[{\"jsonrpc\":\"2.0\",\"id\":7," + remove + "}]",
            invalid("null", "protocol version 2025-06-18 has no batches; send one message per line") },
        { "{\"jsonrpc\":\"2.0\",\"id\":8,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"2025-06-18\"}}",
            {} },
        { "[{\"jsonrpc\":\"2.0\",\"id\":9," + remove + "}]",
            invalid("null", "protocol version 2025-06-18 has no batches; send one message per line") },
        // Invalid JSON stays a parse error.
        { "{\"jsonrpc\":\"2.0\",",
            "{\"error\":{\"code\":-32700,\"message\":\"Parse error: unterminated object\"},\"id\":null,\"jsonrpc\":"
            "\"2.0\"}" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        const QList<QByteArray> answers = server.exchange(row.line);
        ASSERT_EQ(answers.size(), 1);
        if (!row.answer.isEmpty())
            EXPECT_EQ(answers[0].toStdString(), row.answer.toStdString());
        EXPECT_EQ(state(server), before);
    }

    // Under 2025-03-26 a batch is served, its answers in one array in order;
    // an empty one is invalid, and one of notifications gets no line.
    const QList<QByteArray> agreed = server.exchange(
        "{\"jsonrpc\":\"2.0\",\"id\":10,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"2025-03-26\"}}");
    ASSERT_EQ(agreed.size(), 1);
    EXPECT_TRUE(agreed[0].contains("\"protocolVersion\":\"2025-03-26\"")) << agreed[0].toStdString();
    EXPECT_EQ(server.exchange("[]"), QList<QByteArray>({ invalid("null", "the batch is empty") }));
    EXPECT_EQ(server.exchange("[{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}]"), QList<QByteArray>());
    const QList<QByteArray> batch = server.exchange("[{\"jsonrpc\":\"2.0\",\"id\":11," + remove
        + "},{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"},{\"jsonrpc\":\"1.0\",\"id\":12,"
        + removeOf(listed[1]) + "},{\"jsonrpc\":\"2.0\",\"id\":13,\"method\":\"ping\"}]");
    ASSERT_EQ(batch.size(), 1);
    const QJsonArray answers = QJsonDocument::fromJson(batch[0]).array();
    ASSERT_EQ(answers.size(), 3) << batch[0].toStdString();
    EXPECT_EQ(answers[0].toObject().value("id"), 11);
    EXPECT_EQ(McpPipe::resultText(answers[0].toObject().value("result").toObject()), "Deleted 1 dimension");
    EXPECT_EQ(answers[1].toObject().value("id"), 12);
    EXPECT_EQ(answers[1].toObject().value("error").toObject().value("code"), -32600);
    EXPECT_EQ(answers[2].toObject(), QJsonObject({ { "jsonrpc", "2.0" }, { "id", 13 }, { "result", QJsonObject() } }));
    // Only the valid request ran.
    EXPECT_EQ(ids(server), listed.mid(1));
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

} // namespace
