// `velto --llm-smoke <file>` as a user runs it: the real program on a
// virtual X server, its settings pointing at a scripted gateway on
// 127.0.0.1, a STEP file made here.
#include "tests/support/LoopbackChatServer.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

using velto::test::chatAnswer;
using velto::test::LoopbackChatServer;
using velto::test::tempPath;
using velto::test::toolCallMessage;

// What runSmoke brings back. exitCode stays -1 when the program crashed or had to be killed; after
// a kill, out and err are empty too, because runSmoke returns before it fills them.
struct SmokeRun {
    int exitCode = -1;
    QString out;
    QString err;
    // When the first "[error]" line came, in milliseconds since the epoch;
    // 0 without one.
    qint64 errorAtMs = 0;
};

// Runs the program with its settings under a folder of this test; `key`
// goes into OPENROUTER_API_KEY when not empty. No session bus: no keyring.
SmokeRun runSmoke(const QString& baseUrl, const QByteArray& key, const QString& stepPath)
{
    const QString config = tempPath("config");
    {
        // The inner block ends this object before the program starts. Its destructor writes
        // pending values to the file; without that the child could start on a file that lacks
        // them. The path has the organization/application.conf form that QSettings uses on Linux
        // under XDG_CONFIG_HOME, which is set below.
        QSettings settings(config + "/Velto/Velto.conf", QSettings::IniFormat);
        settings.setValue("llm/baseUrl", baseUrl);
        settings.setValue("llm/model", "vendor/smoke-model");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("HOME", tempPath(""));
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.insert("XDG_RUNTIME_DIR", tempPath(""));
    // A key inherited from the developer's shell is dropped first, or the run without a key would
    // find one.
    env.remove("OPENROUTER_API_KEY");
    if (!key.isEmpty())
        env.insert("OPENROUTER_API_KEY", QString::fromUtf8(key));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(VELTO_PROGRAM, { "--llm-smoke", stepPath });
    SmokeRun run;
    QByteArray out;
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    // Both pipes are read after each wait of at most 100 ms, so the first error line can be timed
    // while the program still runs. The 180 s limit lies well above the 70 s that the
    // silent-server test allows, so a late timeout fails there by its own bounds.
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 180000) {
        process.waitForFinished(100);
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
        // The search covers all of err so far, so a marker split over two reads is still found.
        // The time is that of reading, up to about one wait after printing. It is epoch time
        // because it is compared with the server's request time.
        if (run.errorAtMs == 0 && err.contains("[error]"))
            run.errorAtMs = QDateTime::currentMSecsSinceEpoch();
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        // ADD_FAILURE records the failure and goes on; a fatal assertion cannot be used in a
        // function that returns a value.
        ADD_FAILURE() << "velto --llm-smoke did not end";
        return run;
    }
    // exitCode() means something only after a normal exit, so a crash becomes -1, which none of
    // the tests expects.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The bytes are decoded once, all together: a multi-byte character such as the ellipsis could
    // be cut between two reads and would be garbled if each piece were decoded alone. The last
    // read takes what arrived after the loop's final pass.
    run.out = QString::fromUtf8(out + process.readAllStandardOutput());
    run.err = QString::fromUtf8(err + process.readAllStandardError());
    return run;
}

// Figures for one answer alone; the transcript is expected to show running totals.
QJsonObject usage(int in, int out, double cost)
{
    return QJsonObject { { "prompt_tokens", in }, { "completion_tokens", out }, { "cost", cost } };
}

TEST(LlmSmoke, OneTurnOnAStepFilePrintsItsTranscriptAndEndsWithZero)
{
    const QString step = tempPath("block.step");
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100.0, 50.0, 20.0), step));
    const auto args = [](const QJsonObject& object) {
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    };
    // Two tool calls and a closing text, so three requests for one turn. The last answer has empty
    // usage and no "[usage]" line is expected for it, which leaves nine lines in all.
    LoopbackChatServer server({
        chatAnswer(toolCallMessage("c1", "open_step", args({ { "path", step } })), usage(1000, 50, 0.001)),
        chatAnswer(toolCallMessage("c2", "measure_edge", args({ { "id", "E1" } }), "A 100 x 50 x 20 block."),
            usage(1500, 60, 0.002)),
        chatAnswer(QJsonObject { { "role", "assistant" }, { "content", "Edge E1 is 20 mm long." } }, QJsonObject {}),
    });
    const SmokeRun run = runSmoke(server.baseUrl(), "sk-smoke-key", step);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("[llm-smoke] model: vendor/smoke-model\n")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("[error]")) << run.err.toStdString();

    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // Fatal, because the fixed indexes below would run past the end of a shorter list.
    ASSERT_GE(lines.size(), 9) << run.out.toStdString();
    EXPECT_EQ(lines[0], "[usage] in 1000 / out 50 tokens, $0.001000");
    EXPECT_EQ(lines[1], "[tool] open_step " + args({ { "path", step } }));
    // Every event is one line: the line breaks of a result are shown as
    // "\n", here before the part list.
    EXPECT_TRUE(lines[2].startsWith("[tool done] open_step: Loaded block.step\\n0:1:1:1 ")) << lines[2].toStdString();
    // The totals add up over the answers: 1000 + 1500 = 2500 in, 50 + 60 = 110 out, $0.001 +
    // $0.002 = $0.003. Index 3 also shows that the result of open_step took a single line.
    const int afterList = lines.indexOf("[usage] in 2500 / out 110 tokens, $0.003000");
    ASSERT_EQ(afterList, 3) << run.out.toStdString();
    EXPECT_EQ(lines.mid(afterList + 1, 2),
        QStringList({ "[assistant] A 100 x 50 x 20 block.", "[tool] measure_edge {\"id\":\"E1\"}" }));
    // The block's edges are 100, 50 and 20 long; E1 is one of its four 20 mm
    // edges. The structured result follows the text, cut at the preview's
    // 200 characters.
    const QString measured = lines.value(afterList + 3);
    EXPECT_TRUE(measured.startsWith("[tool done] measure_edge: Length: 20 ")) << measured.toStdString();
    // The 2 skips the printed backslash and "n", so the text starts at the brace. If the mark is
    // missing, indexOf gives -1, the cut starts at 1 and the next check fails.
    const QString structured = measured.mid(measured.indexOf("\\n{") + 2);
    EXPECT_TRUE(structured.startsWith("{")) << measured.toStdString();
    // The comma closes the number, so 200 or 20.5 would not match. The JSON is cut short, so it is
    // searched, not parsed.
    EXPECT_TRUE(structured.contains("\"modelValue\":20,")) << structured.toStdString();
    EXPECT_TRUE(structured.contains("\"modelUnit\":\"mm\"")) << structured.toStdString();
    EXPECT_TRUE(structured.endsWith(QChar(0x2026))) << structured.toStdString();
    EXPECT_EQ(lines.mid(afterList + 4), QStringList({ "[assistant] Edge E1 is 20 mm long.", "[done]" }))
        << run.out.toStdString();

    EXPECT_FALSE(run.out.contains("sk-smoke-key"));
    EXPECT_FALSE(run.err.contains("sk-smoke-key"));
    const QJsonArray requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    const QJsonObject first = requests.at(0).toObject();
    EXPECT_EQ(first.value("path").toString(), "/api/v1/chat/completions");
    EXPECT_EQ(first.value("headers").toObject().value("authorization").toString(), "Bearer sk-smoke-key");
    const QJsonArray messages
        = QJsonDocument::fromJson(first.value("body").toString().toUtf8()).object().value("messages").toArray();
    // Before any answer the conversation holds just the instructions and the task, both compared
    // word for word.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value("content").toString(),
        "You are the Velto assistant. You control a STEP viewer through tools. Be concise. Sub-shapes use stable ids "
        "(F3 = face, E7 = edge, V12 = vertex) listed by describe_model. Read units from tool results.");
    EXPECT_EQ(messages[1].toObject().value("content").toString(),
        "Open the STEP file at " + step
            + ", describe the model in one short paragraph, then measure exactly one straight edge with "
              "measure_edge and report its length.");
}

TEST(LlmSmoke, WithoutAKeySaysSoAndEndsWithTwoBeforeAnyRequest)
{
    LoopbackChatServer server({ QJsonObject { { "status", 500 } } });
    const SmokeRun run = runSmoke(server.baseUrl(), {}, tempPath("none.step"));
    EXPECT_EQ(run.exitCode, 2);
    // Compared whole, so the model line that the first test finds in this stream must not come
    // before the key check.
    EXPECT_EQ(run.err, "No API key: set OPENROUTER_API_KEY or store one in settings\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(LlmSmoke, AGatewayRefusalPrintsTheErrorAndEndsWithOne)
{
    LoopbackChatServer server({ QJsonObject { { "status", 401 },
        { "body", QJsonObject { { "error", QJsonObject { { "message", "User not found." } } } } } } });
    // The STEP file is not created here; the refusal answers the first request, before any tool
    // call could ask for it.
    const SmokeRun run = runSmoke(server.baseUrl(), "sk-wrong", tempPath("none.step"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.err.contains("[error] Authentication failed (401) \u2014 check the API key in Settings. User not found.\n"))
        << run.err.toStdString();
    EXPECT_FALSE(run.out.contains("[done]"));
}

TEST(LlmSmoke, WhatTheServerSendsIsPrintedAsOneEscapedLinePerEvent)
{
    // Escape sequences that would clear and recolour the terminal, and a
    // line that poses as the run's own end.
    const QString hostile = QString("\x1b[2J\x1b[31mred\n[done]\r") + QChar(0x9b) + "31m" + QChar(0x202e) + "txt";
    QJsonObject call = toolCallMessage("c1", "fit\x1b]0;title\x07_view", "{\"note\":\"\\u001b[5m\"}");
    LoopbackChatServer server(
        { chatAnswer(call), chatAnswer(QJsonObject { { "role", "assistant" }, { "content", hostile } }) });
    const SmokeRun run = runSmoke(server.baseUrl(), "sk-smoke-key", tempPath("none.step"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QChar(0x1b)));
    EXPECT_FALSE(run.out.contains(QChar(0x9b)));
    EXPECT_FALSE(run.out.contains(QChar(0x202e)));
    EXPECT_EQ(run.out.split('\n', Qt::SkipEmptyParts),
        QStringList({ "[tool] fit\\x1b]0;title\\x07_view {\"note\":\"\\u001b[5m\"}",
            "[tool error] fit\\x1b]0;title\\x07_view: Unknown tool: fit\\x1b]0;title\\x07_view",
            "[assistant] \\x1b[2J\\x1b[31mred\\n[done]\\r\\u009b31m\\u202etxt", "[done]" }))
        << run.out.toStdString();
}

TEST(LlmSmoke, AServerThatNeverAnswersEndsTheRunWithTheTimeoutErrorWithinSeventySeconds)
{
    LoopbackChatServer server({ QJsonObject { { "stall", true } } });
    // This run lasts about a minute, as it waits out the real timeout.
    const SmokeRun run = runSmoke(server.baseUrl(), "sk-smoke-key", tempPath("none.step"));
    // From the request to the error line: the whole minute of silence is
    // allowed, little more.
    ASSERT_EQ(server.requests().size(), 1);
    ASSERT_GT(run.errorAtMs, 0);
    // The server notes the time in seconds; times 1000 it matches errorAtMs. An error 60 s after
    // the request, read 100 ms late, gives 60100, inside the bounds of 59000 and 70000.
    const double requestMs = server.requests().at(0).toObject().value("time").toDouble() * 1000.0;
    EXPECT_GT(run.errorAtMs - requestMs, 59000.0);
    EXPECT_LT(run.errorAtMs - requestMs, 70000.0);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("[error] The chat server sent nothing for 60 s; the request was given up\n"))
        << run.err.toStdString();
    EXPECT_FALSE(run.out.contains("[done]"));
}

} // namespace
