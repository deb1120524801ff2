// The `velto --mcp` program on raw pipes, started as AI clients start it: in
// the background, without a display, with a bare environment. The cases here
// are lines that no client library sends.
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct McpRun {
    int exitCode = -1;
    bool finished = false;
    QList<QJsonObject> messages;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs the program on the given input until it ends by itself; every line on
// its standard output must be one JSON object.
McpRun runMcp(const QByteArray& input, const QStringList& extraArguments = {},
    const QList<std::pair<QString, QString>>& extraEnvironment = {})
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : extraEnvironment)
        environment.insert(name, value);
    environment.insert("HOME", velto::test::tempDir());
    environment.insert("XDG_CONFIG_HOME", velto::test::tempPath("config"));
    environment.insert("XDG_RUNTIME_DIR", velto::test::tempDir());
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(VELTO_PROGRAM, QStringList { "--mcp" } + extraArguments);
    McpRun run;
    if (!process.waitForStarted(30000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    run.finished = process.waitForFinished(300000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    for (const QByteArray& line : run.standardOutput.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_TRUE(error.error == QJsonParseError::NoError && document.isObject())
            << "not a protocol line: " << line.toStdString();
        run.messages.append(document.object());
    }
    return run;
}

QByteArray toolCall(int id, const QString& name, const QJsonObject& arguments)
{
    const QJsonObject params { { "name", name }, { "arguments", arguments } };
    return QJsonDocument(
               QJsonObject { { "jsonrpc", "2.0" }, { "id", id }, { "method", "tools/call" }, { "params", params } })
               .toJson(QJsonDocument::Compact)
        + "\n";
}

QJsonValue errorCode(const QJsonObject& message)
{
    return message.value("error").toObject().value("code");
}

} // namespace

TEST(McpProgram, AnswersRawLinesWithoutADisplayAndEndsWithItsInput)
{
    const McpRun run
        = runMcp("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{"
                 "\"protocolVersion\":\"2025-03-26\"}}\r\n"
                 "[1]\n"
                 "{\n"
                 "\n"
                 "  \r\n"
                 "{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"resources/list\"}\n"
                 "{\"jsonrpc\":\"2.0\",\"method\":\"resources/list\"}\n"
                 "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
                 "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"no_such_tool\"}}\n"
                 "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"ping\"}");
    ASSERT_TRUE(run.finished) << run.standardError.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 6) << run.standardOutput.toStdString();

    EXPECT_EQ(run.messages[0].value("id"), 1);
    EXPECT_EQ(run.messages[0].value("result").toObject().value("protocolVersion"), "2025-03-26");
    EXPECT_EQ(run.messages[0].value("result").toObject().value("serverInfo").toObject().value("version"), "0.1.0");
    for (int i : { 1, 2 }) {
        EXPECT_TRUE(run.messages[i].value("id").isNull()) << i;
        EXPECT_EQ(errorCode(run.messages[i]), -32700) << i;
    }
    EXPECT_EQ(run.messages[3].value("id"), 7);
    EXPECT_EQ(errorCode(run.messages[3]), -32601);
    EXPECT_EQ(run.messages[4].value("id"), 2);
    EXPECT_EQ(errorCode(run.messages[4]), -32602);
    EXPECT_EQ(run.messages[4].value("error").toObject().value("message"), "Unknown tool: no_such_tool");
    EXPECT_EQ(run.messages[5], QJsonObject({ { "jsonrpc", "2.0" }, { "id", 3 }, { "result", QJsonObject() } }));
    // Nothing but whole protocol lines, no carriage returns.
    EXPECT_FALSE(run.standardOutput.contains('\r'));
    EXPECT_TRUE(run.standardOutput.endsWith('\n'));
}

TEST(McpProgram, EndsAtOnceOnEmptyInput)
{
    const McpRun run = runMcp("");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardOutput.isEmpty());
}

TEST(McpProgram, APingSentDuringALongOpenIsAnsweredAfterIt)
{
    // Reading the part takes seconds; the ping arrives a moment after the
    // open request, while the import is still running.
    const QString step = velto::test::tempPath("anc101.stp");
    ASSERT_TRUE(QFile::copy(velto::test::realStepDir() + "/ANC101.stp", step));
    const McpRun run = runMcp(
        toolCall(1, "open_step", { { "path", step } }) + "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 2) << run.standardOutput.toStdString();
    EXPECT_EQ(run.messages[0].value("id"), 1);
    EXPECT_EQ(run.messages[0].value("result").toObject().value("isError"), false) << run.standardOutput.toStdString();
    EXPECT_EQ(run.messages[1], QJsonObject({ { "jsonrpc", "2.0" }, { "id", 2 }, { "result", QJsonObject() } }));
}

TEST(McpProgram, FailingToolsAreErrorsInAJapaneseInterfaceToo)
{
    const McpRun run = runMcp(toolCall(1, "query", { { "id", "E1" } }) + toolCall(2, "measure_edge", { { "id", "E1" } })
            + toolCall(3, "open_step", { { "path", "/nonexistent/part.step" } }),
        {}, { { "VELTO_UI_LANGUAGE", "ja" } });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 3) << run.standardOutput.toStdString();
    for (const QJsonObject& message : run.messages) {
        const QJsonObject result = message.value("result").toObject();
        EXPECT_EQ(result.value("isError"), true) << QJsonDocument(message).toJson().toStdString();
        EXPECT_FALSE(result.value("content").toArray().at(0).toObject().value("text").toString().isEmpty());
    }
}
