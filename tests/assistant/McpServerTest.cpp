// The server on pipes with a small tool set of its own: framing, errors,
// ordering and the save before each answer. The real catalogue is driven
// through the `velto` program by an MCP client elsewhere.
#include "assistant/McpServer.h"
#include "assistant/McpLineReader.h"

#include "tests/support/PosixPipe.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace {

using velto::test::availableBytes;
using velto::test::PosixPipe;

void writeBytes(int fd, const QByteArray& bytes)
{
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
}

// A server on pipes with three tools: "echo" answers its arguments (as
// structured data when "structured" is true), "fail" fails, and "slow" keeps
// the event loop running for a while as opening a file does.
class Session {
public:
    Session()
    {
        velto::McpServerHost host;
        host.window = &window;
        host.inputFd = input.read;
        host.outputFd = output.write;
        host.toolList = [] {
            return QJsonArray {
                QJsonObject { { "name", "echo" }, { "description", "Echo." },
                    { "inputSchema", QJsonObject { { "type", "object" } } } },
                QJsonObject { { "name", "fail" }, { "description", "Fail." },
                    { "inputSchema", QJsonObject { { "type", "object" } } } },
            };
        };
        host.callTool = [this](const QString& name, const QJsonObject& arguments) {
            calls.append(name);
            velto::McpToolAnswer answer;
            answer.handled = name == "echo" || name == "fail" || name == "slow";
            if (name == "echo") {
                answer.text = QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
                if (arguments.value("structured").toBool())
                    answer.structured = QJsonObject { { "value", 12.5 }, { "unit", "mm" } };
                savePending = true;
            } else if (name == "fail") {
                answer.text = "Unknown edge E99";
                answer.isError = true;
            } else if (name == "slow") {
                QElapsedTimer clock;
                clock.start();
                while (clock.elapsed() < 300) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    QThread::msleep(5);
                }
                answer.text = "done";
            }
            return answer;
        };
        host.flushPendingSave = [this] {
            if (!savePending)
                return QString();
            savePending = false;
            // What the client could have read by the time the project was
            // written.
            raw += availableBytes(output.read);
            linesOutAtSave.append(raw.count('\n'));
            return saveError;
        };
        host.endOfInput = [this] { ++ends; };
        host.holdRequests = [this] { return hold; };
        server = std::make_unique<McpServer>(host);
    }

    // Sends the bytes, ends the input and waits until the server has seen
    // the end; returns every line written, parsed.
    QList<QJsonObject> run(const QByteArray& bytes)
    {
        writeBytes(input.write, bytes);
        input.closeWrite();
        const QDeadlineTimer deadline(60000);
        while (ends == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(ends, 1) << "the end of input never arrived";
        raw += availableBytes(output.read);
        QList<QJsonObject> messages;
        for (const QByteArray& line : raw.split('\n')) {
            if (line.isEmpty())
                continue;
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(line, &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
            messages.append(document.object());
        }
        return messages;
    }

    PosixPipe input;
    PosixPipe output;
    QObject window;
    std::unique_ptr<McpServer> server;
    QStringList calls;
    QList<qsizetype> linesOutAtSave;
    bool savePending = false;
    bool hold = false;
    QString saveError; // what every save answers
    int ends = 0;
    // Everything the server has written.
    QByteArray raw;
};

QJsonValue errorCode(const QJsonObject& message)
{
    return message.value("error").toObject().value("code");
}

QString errorMessage(const QJsonObject& message)
{
    return message.value("error").toObject().value("message").toString();
}

} // namespace

TEST(McpServer, LinesThatAreNotJsonAreParseErrorsWithANullId)
{
    const QByteArray lines[] = {
        "{",
        "[{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}",
        "\"ping",
        "1,2",
        "{\"id\":1,\"method\":\"ping\"",
        QByteArray("{\"id\":1,\0\"method\":\"ping\"}", 25),
        "\xff\xfe{}",
        QByteArray(100000, '[') + QByteArray(100000, ']'),
    };
    for (const QByteArray& line : lines) {
        Session session;
        const QList<QJsonObject> out = session.run(line + "\n");
        const std::string label = line.left(40).toStdString();
        ASSERT_EQ(out.size(), 1) << label;
        EXPECT_EQ(out[0].value("jsonrpc"), "2.0") << label;
        EXPECT_TRUE(out[0].contains("id") && out[0].value("id").isNull()) << label;
        EXPECT_EQ(errorCode(out[0]), -32700) << label;
        EXPECT_TRUE(errorMessage(out[0]).startsWith("Parse error: ")) << label;
        EXPECT_GT(errorMessage(out[0]).size(), QString("Parse error: ").size()) << label;
    }
}

// Valid JSON that is no JSON-RPC 2.0 request is an invalid request: it is
// answered with -32600 (with its id where it has a usable one) and never
// served, whatever its method.
TEST(McpServer, InvalidRequestsAreAnsweredAndNotServed)
{
    struct Case {
        QByteArray line;
        QByteArray answer;
    };
    // A numeric id goes first, in its own text; the other members in order.
    const auto invalid = [](const QByteArray& id, const QByteArray& message) -> QByteArray {
        const QByteArray error = "\"error\":{\"code\":-32600,\"message\":\"Invalid Request: " + message + "\"}";
        if (id != "null" && !id.startsWith('"'))
            return "{\"id\":" + id + "," + error + ",\"jsonrpc\":\"2.0\"}";
        return "{" + error + ",\"id\":" + id + ",\"jsonrpc\":\"2.0\"}";
    };
    const QByteArray call = "\"method\":\"tools/call\",\"params\":{\"name\":\"echo\"}";
    const Case cases[] = {
        { "\"just a string\"", invalid("null", "a message must be a JSON object, not a string") },
        { "42", invalid("null", "a message must be a JSON object, not a number") },
        { " null ", invalid("null", "a message must be a JSON object, not null") },
        { "true", invalid("null", "a message must be a JSON object, not a boolean") },
        { "{\"jsonrpc\":\"2.0\",\"id\":{\"a\":1}," + call + "}",
            invalid("null", "the id must be a string, a number or null, not an object") },
        { "{\"jsonrpc\":\"2.0\",\"id\":[1]," + call + "}",
            invalid("null", "the id must be a string, a number or null, not an array") },
        { "{\"jsonrpc\":\"2.0\",\"id\":true," + call + "}",
            invalid("null", "the id must be a string, a number or null, not a boolean") },
        { "{\"jsonrpc\":\"1.0\",\"id\":5," + call + "}",
            invalid("5", "\\\"jsonrpc\\\" must be \\\"2.0\\\", not \\\"1.0\\\"") },
        { "{\"jsonrpc\":2,\"id\":\"x\"," + call + "}",
            invalid("\"x\"", "\\\"jsonrpc\\\" must be \\\"2.0\\\", not a number") },
        { "{\"id\":6," + call + "}", invalid("6", "the member \\\"jsonrpc\\\": \\\"2.0\\\" is missing") },
        // The id's own text comes back, as for any answer.
        { "{\"jsonrpc\":\"2.0\",\"id\":1E2,\"method\":5}",
            invalid("1E2", "\\\"method\\\" must be a string, not a number") },
        { "{\"jsonrpc\":\"2.0\",\"id\":8}", invalid("8", "the member \\\"method\\\" is missing") },
        // A notification that is no valid one is answered all the same: the
        // sender cannot be told apart from one that lost its id.
        { "{\"method\":\"notifications/initialized\"}",
            invalid("null", "the member \\\"jsonrpc\\\": \\\"2.0\\\" is missing") },
        // Batches belong to one protocol version, not agreed on here.
        { "[]", invalid("null", "protocol version 2025-06-18 has no batches; send one message per line") },
        { "[{\"jsonrpc\":\"2.0\",\"id\":1," + call + "}]",
            invalid("null", "protocol version 2025-06-18 has no batches; send one message per line") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        Session session;
        session.run(c.line + "\n");
        EXPECT_EQ(session.raw, c.answer + "\n");
        EXPECT_TRUE(session.calls.isEmpty());
    }
}

// Under the protocol version that has them, a batch is answered with one
// array of the answers, in order; its notifications get none, so a batch of
// notifications gets no line; an empty batch and initialize inside one are
// invalid. Answering initialize with another version ends batches.
TEST(McpServer, BatchesAreAnsweredUnderTheVersionThatHasThem)
{
    const QByteArray initialize = "{\"jsonrpc\":\"2.0\",\"id\":0,\"method\":\"initialize\",\"params\":{"
                                  "\"protocolVersion\":\"2025-03-26\"}}\n";
    Session session;
    session.run(initialize
        + "[{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"},"
          "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"},"
          " {\"jsonrpc\":\"2.0\",\"id\":2.50,\"method\":\"tools/"
          "call\",\"params\":{\"name\":\"echo\",\"arguments\":{\"a\":1}}},"
          "7,{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"initialize\"},"
          "{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"nope\"}]\n"
          "[{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}]\n"
          "[]\n"
          "{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"2025-06-18\"}}\n"
          "[{\"jsonrpc\":\"2.0\",\"id\":6,\"method\":\"ping\"}]\n");
    const QList<QByteArray> lines = session.raw.split('\n');
    ASSERT_EQ(lines.size(), 6) << session.raw.toStdString();
    EXPECT_TRUE(lines[0].contains("\"protocolVersion\":\"2025-03-26\"")) << lines[0].toStdString();
    EXPECT_EQ(lines[1],
        "[{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}},"
        "{\"id\":2.50,\"jsonrpc\":\"2.0\",\"result\":{\"content\":[{\"text\":\"{\\\"a\\\":1}\",\"type\":\"text\"}],"
        "\"isError\":false}},"
        "{\"error\":{\"code\":-32600,\"message\":\"Invalid Request: a message must be a JSON object, not a number\"},"
        "\"id\":null,\"jsonrpc\":\"2.0\"},"
        "{\"id\":3,\"error\":{\"code\":-32600,\"message\":\"Invalid Request: initialize may not be part of a "
        "batch\"},\"jsonrpc\":\"2.0\"},"
        "{\"id\":4,\"error\":{\"code\":-32601,\"message\":\"Method not found: nope\"},\"jsonrpc\":\"2.0\"}]");
    EXPECT_EQ(lines[2],
        "{\"error\":{\"code\":-32600,\"message\":\"Invalid Request: the batch is empty\"},\"id\":null,\"jsonrpc\":"
        "\"2.0\"}");
    EXPECT_TRUE(lines[3].contains("\"protocolVersion\":\"2025-06-18\"")) << lines[3].toStdString();
    EXPECT_EQ(lines[4],
        "{\"error\":{\"code\":-32600,\"message\":\"Invalid Request: protocol version 2025-06-18 has no batches; send "
        "one message per line\"},\"id\":null,\"jsonrpc\":\"2.0\"}");
    EXPECT_EQ(session.calls, QStringList({ "echo" }));
}

TEST(McpServer, EachAnswerIsOneCompactLineAndIdsComeBackAsSent)
{
    Session session;
    const QList<QJsonObject> out = session.run("{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"ping\"}\n"
                                               "{\"jsonrpc\":\"2.0\",\"id\":\"a b\",\"method\":\"ping\"}\r\n"
                                               "{\"jsonrpc\":\"2.0\",\"id\":-1.5,\"method\":\"ping\"}\n"
                                               "   \t \n"
                                               "\n"
                                               "\r\n"
                                               "{\"jsonrpc\":\"2.0\",\"id\":0,\"method\":\"ping\"}");
    EXPECT_EQ(session.raw,
        "{\"id\":7,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
        "{\"id\":\"a b\",\"jsonrpc\":\"2.0\",\"result\":{}}\n"
        "{\"id\":-1.5,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
        "{\"id\":0,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

TEST(McpServer, NumericIdsComeBackInTheFormTheyWereSent)
{
    // Beyond 2^53 a double would round the id, and beyond 64 bits print it
    // in exponent form; answers carry the id's own text, also for errors.
    Session session;
    session.run(
        "{\"jsonrpc\":\"2.0\",\"id\":123456789012345678901234567890,\"method\":\"ping\"}\n"
        "{\"id\" : 9007199254740993 ,\"jsonrpc\":\"2.0\",\"method\":\"tools/call\",\"params\":{\"name\":\"fail\"}}\n"
        "{\"jsonrpc\":\"2.0\",\"id\":1.50,\"method\":\"nope\"}\n"
        "{\"jsonrpc\":\"2.0\",\"id\":-0,\"method\":\"tools/call\",\"params\":{\"name\":\"nope\"}}\n"
        "{\"params\":{\"id\":5},\"id\":1E2,\"jsonrpc\":\"2.0\",\"method\":\"ping\"}\n");
    const QList<QByteArray> lines = session.raw.split('\n');
    ASSERT_EQ(lines.size(), 6) << session.raw.toStdString();
    EXPECT_EQ(lines[0], "{\"id\":123456789012345678901234567890,\"jsonrpc\":\"2.0\",\"result\":{}}");
    EXPECT_TRUE(lines[1].startsWith("{\"id\":9007199254740993,\"jsonrpc\":\"2.0\",\"result\":{\"content\":"))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2],
        "{\"id\":1.50,\"error\":{\"code\":-32601,\"message\":\"Method not found: nope\"},\"jsonrpc\":\"2.0\"}");
    EXPECT_EQ(
        lines[3], "{\"id\":-0,\"error\":{\"code\":-32602,\"message\":\"Unknown tool: nope\"},\"jsonrpc\":\"2.0\"}");
    EXPECT_EQ(lines[4], "{\"id\":1E2,\"jsonrpc\":\"2.0\",\"result\":{}}");
}

TEST(McpServer, AResultOverTheMessageLimitBecomesAnErrorAndTheSessionGoesOn)
{
    // An echo of 5 MB: over the 4 MB that clients are sure to read.
    const QString big(5 * 1024 * 1024, QLatin1Char('x'));
    const QByteArray call = QJsonDocument(
        QJsonObject { { "jsonrpc", "2.0" }, { "id", 1 }, { "method", "tools/call" },
            { "params", QJsonObject { { "name", "echo" }, { "arguments", QJsonObject { { "text", big } } } } } })
                                .toJson(QJsonDocument::Compact);
    Session session;
    const QList<QJsonObject> out = session.run(call + "\n{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
    ASSERT_EQ(out.size(), 2);
    for (const QByteArray& line : session.raw.split('\n'))
        EXPECT_LT(line.size(), 4 * 1024 * 1024);
    const QJsonObject result = out[0].value("result").toObject();
    EXPECT_EQ(result.value("isError"), true);
    EXPECT_EQ(result.value("content").toArray()[0].toObject().value("text").toString(),
        "The result of echo is 5.0 MB, more than the 4.0 MB that one message may carry, so it was not sent (the "
        "call itself ran). Ask for less at a time (one part, a text summary instead of JSON), or write the data to "
        "a file with an export command.");
    EXPECT_EQ(session.calls, QStringList({ "echo" }));
    EXPECT_EQ(out[1], QJsonObject({ { "jsonrpc", "2.0" }, { "id", 2 }, { "result", QJsonObject() } }));
}

TEST(McpServer, InitializeAnswersAKnownVersionOrTheLatest)
{
    struct Case {
        QByteArray params;
        QString answered;
    };
    const Case cases[] = {
        { "{\"protocolVersion\":\"2024-11-05\"}", "2024-11-05" },
        { "{\"protocolVersion\":\"2025-03-26\"}", "2025-03-26" },
        { "{\"protocolVersion\":\"2025-06-18\"}", "2025-06-18" },
        { "{\"protocolVersion\":\"2099-01-01\"}", "2025-06-18" },
        { "{\"protocolVersion\":20241105}", "2025-06-18" },
        { "{}", "2025-06-18" },
        { "[]", "2025-06-18" },
    };
    QCoreApplication::setApplicationVersion("0.1.0");
    for (const Case& c : cases) {
        Session session;
        const QList<QJsonObject> out
            = session.run("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":" + c.params + "}\n");
        ASSERT_EQ(out.size(), 1) << c.params.toStdString();
        const QJsonObject result = out[0].value("result").toObject();
        EXPECT_EQ(result.value("protocolVersion").toString(), c.answered) << c.params.toStdString();
        EXPECT_EQ(result.value("capabilities"), QJsonObject({ { "tools", QJsonObject() } }));
        EXPECT_EQ(result.value("serverInfo"),
            QJsonObject({ { "name", "velto" }, { "title", "Velto STEP viewer" }, { "version", "0.1.0" } }));
        EXPECT_TRUE(result.value("instructions").toString().startsWith("Velto displays one STEP model"));
    }
}

TEST(McpServer, UnknownMethodsAreErrorsOnlyWhenTheyCarryAnId)
{
    Session session;
    const QList<QJsonObject> out = session.run("{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"resources/list\"}\n"
                                               "{\"jsonrpc\":\"2.0\",\"method\":\"resources/list\"}\n"
                                               "{\"jsonrpc\":\"2.0\",\"id\":null,\"method\":\"resources/list\"}\n"
                                               "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
                                               "{\"jsonrpc\":\"2.0\",\"id\":8,\"method\":\"notifications/cancelled\"}\n"
                                               "{\"jsonrpc\":\"2.0\",\"id\":9,\"method\":\"Ping\"}\n"
                                               "{\"jsonrpc\":\"2.0\",\"id\":10}\n");
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].value("id"), 7);
    EXPECT_EQ(errorCode(out[0]), -32601);
    EXPECT_EQ(errorMessage(out[0]), "Method not found: resources/list");
    EXPECT_EQ(out[1].value("id"), 9);
    EXPECT_EQ(errorMessage(out[1]), "Method not found: Ping");
    EXPECT_EQ(out[2].value("id"), 10);
    EXPECT_EQ(errorCode(out[2]), -32600);
    EXPECT_EQ(errorMessage(out[2]), "Invalid Request: the member \"method\" is missing");
}

TEST(McpServer, ToolsAreListedWholeAndCalledWithTheirResults)
{
    Session session;
    const QList<QJsonObject> out = session.run(
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/list\",\"params\":{\"cursor\":\"x\"}}\n"
        "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/"
        "call\",\"params\":{\"name\":\"echo\",\"arguments\":{\"a\":1}}}\n"
        "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"tools/call\",\"params\":{\"name\":\"echo\",\"arguments\":{"
        "\"structured\":true}}}\n"
        "{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"tools/call\",\"params\":{\"name\":\"fail\",\"arguments\":[1]}}\n"
        "{\"jsonrpc\":\"2.0\",\"id\":\"a\",\"method\":\"tools/call\",\"params\":{\"name\":\"nope\"}}\n"
        "{\"jsonrpc\":\"2.0\",\"id\":6,\"method\":\"tools/call\"}\n");
    ASSERT_EQ(out.size(), 6);

    const QJsonArray tools = out[0].value("result").toObject().value("tools").toArray();
    ASSERT_EQ(tools.size(), 2);
    EXPECT_EQ(tools[0].toObject().value("name"), "echo");
    EXPECT_EQ(tools[1].toObject().value("name"), "fail");

    EXPECT_EQ(out[1].value("result"),
        QJsonObject({ { "content", QJsonArray { QJsonObject { { "type", "text" }, { "text", "{\"a\":1}" } } } },
            { "isError", false } }));
    const QJsonObject structured = out[2].value("result").toObject();
    EXPECT_EQ(structured.value("structuredContent"), QJsonObject({ { "value", 12.5 }, { "unit", "mm" } }));
    EXPECT_EQ(structured.value("content").toArray().size(), 1);

    // Arguments that are no object would run the tool with its defaults:
    // the call is an error result and the tool never runs.
    const QJsonObject failed = out[3].value("result").toObject();
    EXPECT_EQ(failed.value("isError"), true);
    EXPECT_EQ(failed.value("content").toArray()[0].toObject().value("text"),
        "fail: the arguments must be a JSON object, not an array; nothing was run");
    EXPECT_FALSE(failed.contains("structuredContent"));
    EXPECT_EQ(session.calls, QStringList({ "echo", "echo", "nope", "" }));

    EXPECT_EQ(out[4].value("id"), "a");
    EXPECT_EQ(errorCode(out[4]), -32602);
    EXPECT_EQ(errorMessage(out[4]), "Unknown tool: nope");
    EXPECT_EQ(out[5].value("id"), 6);
    EXPECT_EQ(errorMessage(out[5]), "Unknown tool: ");
}

TEST(McpServer, RequestsWithoutAnIdAreNeitherAnsweredNorRun)
{
    Session session;
    const QList<QJsonObject> out
        = session.run("{\"jsonrpc\":\"2.0\",\"method\":\"tools/call\",\"params\":{\"name\":\"echo\"}}\n"
                      "{\"jsonrpc\":\"2.0\",\"id\":null,\"method\":\"ping\"}\n"
                      "{\"jsonrpc\":\"2.0\",\"method\":\"initialize\"}\n");
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(session.calls.isEmpty());
}

TEST(McpServer, TheProjectIsSavedBeforeTheAnswerIsWritten)
{
    Session session;
    const QList<QJsonObject> out
        = session.run("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"echo\"}}\n"
                      "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"fail\"}}\n"
                      "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"tools/call\",\"params\":{\"name\":\"echo\"}}\n");
    ASSERT_EQ(out.size(), 3);
    // Saved while the answers of calls 1 and 3 had not been written yet.
    EXPECT_EQ(session.linesOutAtSave, QList<qsizetype>({ 0, 2 }));
}

TEST(McpServer, AFailedSaveIsToldBesideTheToolsOwnAnswer)
{
    Session session;
    session.saveError = "No space left on device";
    const QList<QJsonObject> out
        = session.run("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"echo\","
                      "\"arguments\":{\"structured\":true}}}\n"
                      "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"fail\"}}\n");
    ASSERT_EQ(out.size(), 2);
    const QJsonObject saved = out[0].value("result").toObject();
    EXPECT_EQ(saved.value("content").toArray(),
        QJsonArray({ QJsonObject { { "type", "text" }, { "text", "{\"structured\":true}" } },
            QJsonObject { { "type", "text" }, { "text", "Failed to save .vlt project: No space left on device" } } }));
    // The tool itself succeeded; its result stands.
    EXPECT_EQ(saved.value("isError"), false);
    EXPECT_EQ(saved.value("structuredContent"), QJsonObject({ { "value", 12.5 }, { "unit", "mm" } }));
    // A call that made no save due says nothing of saving.
    EXPECT_EQ(out[1].value("result").toObject().value("content").toArray().size(), 1);
}

TEST(McpServer, ALineArrivingDuringALongCallIsAnsweredAfterIt)
{
    Session session;
    const QList<QJsonObject> out
        = session.run("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"slow\"}}\n"
                      "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n"
                      "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"tools/call\",\"params\":{\"name\":\"echo\"}}\n");
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].value("id"), 1);
    EXPECT_EQ(out[0].value("result").toObject().value("content").toArray()[0].toObject().value("text"), "done");
    EXPECT_EQ(out[1].value("id"), 2);
    EXPECT_EQ(out[2].value("id"), 3);
    EXPECT_EQ(session.calls, QStringList({ "slow", "echo" }));
}

// The window holds requests while it runs a sequence of its own: lines read
// meanwhile, and the end of input behind them, wait; once resumed they are
// answered in their order and only then does the server end.
TEST(McpServer, HeldLinesWaitAndAreAnsweredInOrderOnResume)
{
    Session session;
    session.hold = true;
    writeBytes(session.input.write,
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"echo\"}}\n"
        "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
    session.input.closeWrite();
    // The reader thread lets go of its link only after it has posted the end
    // of input, behind the lines; from then on the server holds it alone.
    const std::weak_ptr<const velto::McpReaderLink> reader = session.server->readerLink();
    const QDeadlineTimer deadline(velto::test::kEventTimeoutMs);
    while ((session.server->waitingLineCount() < 2 || reader.use_count() > 1) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    ASSERT_EQ(session.server->waitingLineCount(), 2);
    ASSERT_EQ(reader.use_count(), 1) << "the reader never reached the end of input";
    // Posted before the reader returned, the end of input arrives now.
    QCoreApplication::processEvents();
    EXPECT_TRUE(session.calls.isEmpty());
    EXPECT_TRUE(availableBytes(session.output.read).isEmpty());
    EXPECT_EQ(session.ends, 0);

    // Resuming while the hold still stands changes nothing.
    session.server->resumeHeldRequests();
    EXPECT_TRUE(session.calls.isEmpty());

    session.hold = false;
    session.server->resumeHeldRequests();
    EXPECT_EQ(session.calls, QStringList({ "echo" }));
    EXPECT_EQ(session.server->waitingLineCount(), 0);
    EXPECT_EQ(session.ends, 1);
    const QList<QByteArray> lines = availableBytes(session.output.read).split('\n');
    ASSERT_EQ(lines.size(), 3); // two answers and what follows the last line feed
    EXPECT_EQ(QJsonDocument::fromJson(lines[0]).object().value("id"), 1);
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object().value("id"), 2);
}

TEST(McpServer, TheWindowIsToldToKeepErrorBoxesClosed)
{
    Session session;
    EXPECT_TRUE(session.window.property("suppressErrorDialogs").toBool());
    session.run("");
}

TEST(McpServer, TheReaderNeverReachesAServerThatIsGone)
{
    auto session = std::make_unique<Session>();
    const std::weak_ptr<const velto::McpReaderLink> reader = session->server->readerLink();
    const int input = ::dup(session->input.write);
    session->server.reset();
    QCoreApplication::processEvents();
    // The reader wakes up with a line for nobody and returns without
    // reading on.
    writeBytes(input, "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n");
    ::close(input);
    session->input.closeWrite();
    QDeadlineTimer deadline(velto::test::kEventTimeoutMs);
    while (!reader.expired() && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(reader.expired());
    QCoreApplication::processEvents();
    EXPECT_EQ(session->ends, 0);
    EXPECT_TRUE(availableBytes(session->output.read).isEmpty());
}

velto::McpInputLine read(const QByteArray& bytes)
{
    return velto::McpInputLine { bytes, 0 };
}

velto::McpInputLine skipped(qint64 length)
{
    return velto::McpInputLine { QByteArray(), length };
}

TEST(McpLineSplitter, CutsAtLineFeedsAndDropsOneCarriageReturn)
{
    velto::McpLineSplitter splitter;
    using Lines = QList<velto::McpInputLine>;
    EXPECT_EQ(splitter.append("ab"), Lines());
    EXPECT_EQ(splitter.append("c\r\n\n\r\r\nd"), Lines({ read("abc"), read(""), read("\r") }));
    EXPECT_EQ(splitter.append("\r"), Lines());
    EXPECT_EQ(splitter.finish(), std::optional(read("d")));
    EXPECT_EQ(splitter.finish(), std::nullopt);
}

TEST(McpLineSplitter, ALineOverTheLimitIsCountedNotKept)
{
    // A limit of 8 bytes: a line of exactly 8 is read; longer ones, arriving
    // in pieces or at the end of input, give their length only, and the
    // lines around them are read as usual.
    velto::McpLineSplitter splitter(8);
    using Lines = QList<velto::McpInputLine>;
    EXPECT_EQ(splitter.append("12345678\n12345"), Lines({ read("12345678") }));
    EXPECT_EQ(splitter.append("6789"), Lines());
    EXPECT_EQ(splitter.append("0123\nok\n"), Lines({ skipped(13), read("ok") }));
    EXPECT_EQ(splitter.append(QByteArray(20, 'x') + "\n\n"), Lines({ skipped(20), read("") }));
    EXPECT_EQ(splitter.append(QByteArray(9, 'y')), Lines());
    EXPECT_EQ(splitter.finish(), std::optional(skipped(9)));
    EXPECT_EQ(splitter.finish(), std::nullopt);
}
