/*
 * Runs a ChatAgent through whole turns against a loopback chat server that is given its answers in
 * advance, and compares what the agent emits and what it sends back. An AgentRig ties the server,
 * the client, a window without a viewer and the tool context together. A test builds the rig, then
 * the agent, then an AgentLog, because the log must be connected before the first message goes
 * out. After sendUserMessage it waits for the number of finished turns, and then reads the log
 * lines, the recorded request bodies or the agent's history. Answers are queued in the order in
 * which the requests will ask for them.
 */
#include "assistant/ChatAgent.h"
#include "assistant/ToolContext.h"

#include "tests/support/LoopbackChatServer.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using velto::test::chatAnswer;
using velto::test::LoopbackChatServer;
using velto::test::toolCallMessage;

// Upper limit for one wait in milliseconds. A wait returns as soon as its condition holds, so the
// large value costs time only when a test fails.
constexpr int kWaitMs = 20000;

// The window as the tools see it, without a 3D view: tools that need the
// viewer answer that it is not ready, and an open "imports" for a set time
// while the event loop runs, as a real import does.
class ImportingWindow : public velto::ToolHost {
public:
    // The null viewer is what gives the "Viewer is not ready" results that the tests expect from
    // fit_view and clear_dimensions.
    OcctViewerWidget* toolViewer() const override { return nullptr; }
    void openFileForTool(const QString&) override
    {
        // Set before the timer starts, so the import already counts as running when this function
        // returns.
        m_importing = true;
        // The timer writes to this window when it fires, so the window must live at least importMs
        // longer than the open.
        QTimer::singleShot(importMs, [this] {
            m_importing = false;
            ++m_loads;
        });
        // Called after the import timer is armed, so delays that the hook starts run from nearly
        // the same moment. A stop at 50 ms therefore falls inside an import of 800 ms.
        if (onOpen)
            onOpen();
    }
    bool toolImportRunning() const override { return m_importing; }
    // Goes up when an import ends, not when it starts, so a changed count means that a load has
    // completed.
    std::uint64_t toolModelLoadCount() const override { return m_loads; }

    // Read at the moment of the open; a test has to set it before the agent runs open_step.
    int importMs = 10;
    std::function<void()> onOpen;

private:
    bool m_importing = false;
    std::uint64_t m_loads = 0;
};

// Everything the agent emits, in order, as text lines.
struct AgentLog {
    // The connected lambdas write to this object through its address, so a log must stay in place
    // while the agent can still emit.
    explicit AgentLog(ChatAgent& agent)
    {
        QObject::connect(&agent, &ChatAgent::assistantText, [this](const QString& t) { lines << "text: " + t; });
        QObject::connect(&agent, &ChatAgent::toolStarted, [this](const QString& n, const QJsonObject& a) {
            lines << "start: " + n + " " + QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
        });
        QObject::connect(&agent, &ChatAgent::toolFinished, [this](const QString& n, const QString& p, bool e) {
            // One arg call with three strings fills the places in a single pass, so a percent sign
            // inside a tool's result is not taken for a placeholder.
            lines << QString("%1: %2: %3").arg(e ? "error" : "done", n, p);
        });
        QObject::connect(&agent, &ChatAgent::usageUpdated,
            [this](qint64 i, qint64 o, double c) { lines << QString("usage: %1 %2 %3").arg(i).arg(o).arg(c); });
        QObject::connect(&agent, &ChatAgent::errorOccurred, [this](const QString& m) { lines << "failed: " + m; });
        QObject::connect(&agent, &ChatAgent::turnFinished, [this](const QString& t) {
            // The line is added before the count goes up, so a test that has waited for the turn
            // finds its "finished:" line in the log.
            lines << "finished: " + t;
            ++turnsFinished;
        });
    }
    // The count runs from the creation of the log, not from the last wait: the second turn of a
    // test is awaited with 2. Events are processed during the wait, which lets timers and network
    // replies arrive.
    bool waitForTurns(int count)
    {
        return QTest::qWaitFor([&] { return turnsFinished >= count; }, kWaitMs);
    }
    QStringList lines;
    int turnsFinished = 0;
};

// Everything an agent needs for a test except the agent itself. Create the rig before the agent,
// which is given pointers to its client and context, so that the rig is destroyed after it.
struct AgentRig {
    explicit AgentRig(const QJsonArray& answers)
        : server(answers)
    {
        client.setBaseUrl(server.baseUrl());
        client.setApiKey("sk-agent");
        client.setModel("vendor/m");
        // The context points at the rig's own window, so a rig cannot be copied or moved without
        // leaving that pointer on the old one.
        context.window = &window;
    }
    // The index counts requests from 0 over the life of the rig, across turns. For a request that
    // never came, each lookup falls back to an empty value and the result is an empty array, so a
    // size check on it fails cleanly.
    QJsonArray messagesOfRequest(int i) const
    {
        const QJsonObject request = server.requests().at(i).toObject();
        return QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object().value("messages").toArray();
    }

    // Members are destroyed from the last to the first: the context goes before the window it
    // points to, and the client before the server.
    LoopbackChatServer server;
    OpenRouterClient client;
    ImportingWindow window;
    velto::ToolContext context;
};

// An assistant message without tool calls, which is what lets the agent's loop end with an answer.
QJsonObject text(const QString& content)
{
    return QJsonObject { { "role", "assistant" }, { "content", content } };
}

// Tool calls of assistant messages that no tool message answers before the
// next message of another role: the gateway refuses such a history.
QStringList unansweredCalls(const QJsonArray& messages)
{
    QStringList unanswered;
    // For each message, the inner loop collects the ids of the tool messages directly behind it
    // and stops at the first other role. With calls a and b, then a tool message for a, then a
    // user message, the result is "b", even if an answer to b follows later. Messages without
    // calls add nothing.
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QJsonArray calls = messages[i].toObject().value("tool_calls").toArray();
        QSet<QString> answered;
        for (qsizetype j = i + 1; j < messages.size() && messages[j].toObject().value("role") == "tool"; ++j)
            answered.insert(messages[j].toObject().value("tool_call_id").toString());
        for (const QJsonValue& call : calls)
            if (!answered.contains(call.toObject().value("id").toString()))
                unanswered << call.toObject().value("id").toString();
    }
    return unanswered;
}

// The rig's window has no 3D view: the view cannot be fitted, and the tool
// says so as an error, which the model receives like any other result.
TEST(ChatAgent, RunsOneToolCallReturnsItsResultAndEndsWithTheAnswer)
{
    // The first answer asks for a tool and the second is plain text, so the turn takes two
    // requests. The costs 0.25 and 0.5 are exact in binary, so their sum prints as 0.75.
    AgentRig rig({ chatAnswer(toolCallMessage("call-1", "fit_view", "{}", "Fitting the view."),
                       QJsonObject { { "prompt_tokens", 100 }, { "completion_tokens", 10 }, { "cost", 0.25 } }),
        chatAnswer(text("The view shows the whole part."),
            QJsonObject { { "prompt_tokens", 150 }, { "completion_tokens", 20 }, { "cost", 0.5 } }) });
    ChatAgent agent(&rig.client, &rig.context);
    agent.setSystemPrompt("Be brief.");
    AgentLog log(agent);
    agent.sendUserMessage("Fit the view");
    ASSERT_TRUE(log.waitForTurns(1));
    // The whole log is compared, so the order counts: usage comes before the text of the same
    // reply, and the text before its tool call. Usage is a running total: 100 + 150 gives 250, 10
    // + 20 gives 30.
    EXPECT_EQ(log.lines,
        QStringList({ "usage: 100 10 0.25", "text: Fitting the view.", "start: fit_view {}",
            "error: fit_view: Viewer is not ready", "usage: 250 30 0.75", "text: The view shows the whole part.",
            "finished: The view shows the whole part." }));
    EXPECT_FALSE(agent.isRunning());

    ASSERT_EQ(rig.server.requests().size(), 2);
    const QJsonObject firstBody
        = QJsonDocument::fromJson(rig.server.requests().at(0).toObject().value("body").toString().toUtf8()).object();
    const QJsonArray tools = firstBody.value("tools").toArray();
    // The exact number of tools offered to the model; adding or removing a tool means changing it
    // here.
    ASSERT_EQ(tools.size(), 32);
    const QJsonObject openStep = tools.at(0).toObject();
    EXPECT_EQ(openStep.value("type").toString(), "function");
    EXPECT_EQ(openStep.value("function").toObject().value("name").toString(), "open_step");
    EXPECT_EQ(openStep.value("function").toObject().value("parameters").toObject().value("required").toArray(),
        QJsonArray { "path" });
    EXPECT_FALSE(openStep.value("function").toObject().value("description").toString().isEmpty());

    const QJsonArray second = rig.messagesOfRequest(1);
    // System prompt, user message, the assistant message with its call, and the tool's result. The
    // assistant message must go back as it was received, since the result refers to its call id.
    ASSERT_EQ(second.size(), 4);
    EXPECT_EQ(second[0].toObject(), (QJsonObject { { "role", "system" }, { "content", "Be brief." } }));
    EXPECT_EQ(second[1].toObject(), (QJsonObject { { "role", "user" }, { "content", "Fit the view" } }));
    EXPECT_EQ(second[2].toObject(), toolCallMessage("call-1", "fit_view", "{}", "Fitting the view."));
    EXPECT_EQ(second[3].toObject(),
        (QJsonObject { { "role", "tool" }, { "tool_call_id", "call-1" }, { "name", "fit_view" },
            { "content", "Viewer is not ready" } }));

    // The conversation goes on with the same history; the system message is
    // not sent again.
    agent.sendUserMessage("Thanks");
    ASSERT_TRUE(log.waitForTurns(2));
    const QJsonArray third = rig.messagesOfRequest(2);
    // The four messages from before, the final answer of the first turn and the new user message.
    ASSERT_EQ(third.size(), 6);
    EXPECT_EQ(third[4].toObject().value("content").toString(), "The view shows the whole part.");
    EXPECT_EQ(third[5].toObject().value("content").toString(), "Thanks");
}

TEST(ChatAgent, IterationCapEndsTheTurnAndLeavesAHistoryTheGatewayAccepts)
{
    // With a cap of 2, the first two replies have their calls run and the third runs into the cap.
    // The fourth answer is left for the next turn.
    AgentRig rig({ chatAnswer(toolCallMessage("c1", "fit_view", "", "again")),
        chatAnswer(toolCallMessage("c2", "fit_view", "", "again")),
        chatAnswer(toolCallMessage("c3", "fit_view", "", "and again")), chatAnswer(text("fine")) });
    ChatAgent agent(&rig.client, &rig.context);
    agent.setMaxIterations(2);
    // Zero and negative limits are ignored: the error text below still speaks of 2 iterations.
    agent.setMaxIterations(0);
    agent.setMaxIterations(-4);
    AgentLog log(agent);
    agent.sendUserMessage("loop");
    ASSERT_TRUE(log.waitForTurns(1));
    EXPECT_EQ(log.lines.filter("error: fit_view").size(), 2);
    ASSERT_GE(log.lines.size(), 2);
    // The turn reports the failure first and still finishes, with the text of the reply that ran
    // into the cap.
    EXPECT_EQ(log.lines.mid(log.lines.size() - 2),
        QStringList({ "failed: Stopped after 2 tool iterations (safety cap)", "finished: and again" }));
    // Two iterations take two requests, and the third brought the reply whose call was not run.
    EXPECT_EQ(rig.server.requests().size(), 3);

    agent.sendUserMessage("stop looping");
    ASSERT_TRUE(log.waitForTurns(2));
    // The history is checked as the next request sends it, because that is where a call left open
    // by the cap would be refused.
    const QJsonArray next = rig.messagesOfRequest(3);
    EXPECT_TRUE(unansweredCalls(next).isEmpty()) << unansweredCalls(next).join(",").toStdString();
    // The call the cap left unrun is answered as such, not as a result.
    EXPECT_EQ(next[next.size() - 2].toObject().value("content").toString(),
        "Not run: Stopped after 2 tool iterations (safety cap)");
}

TEST(ChatAgent, OneReplyRunsAtMost32ToolCallsAndAnswersTheRest)
{
    // The helper makes a message with one call; its list is replaced below by 40 calls, eight more
    // than the limit.
    QJsonObject message = toolCallMessage("c1", "fit_view", "{}");
    QJsonArray calls;
    for (int i = 1; i <= 40; ++i)
        calls.append(QJsonObject { { "id", QString("c%1").arg(i) }, { "type", "function" },
            { "function", QJsonObject { { "name", "fit_view" }, { "arguments", "{}" } } } });
    message.insert("tool_calls", calls);
    // The gateway refuses a history whose calls are not all answered.
    AgentRig rig({ chatAnswer(message), chatAnswer(text("Fitted.")) });
    ChatAgent agent(&rig.client, &rig.context);
    AgentLog log(agent);
    agent.sendUserMessage("Fit, many times");
    ASSERT_TRUE(log.waitForTurns(1));
    // Without a 3D view each call that runs answers an error, counted the same.
    EXPECT_EQ(log.lines.filter("error: fit_view").size(), 32);
    // Going over the limit does not end the turn: the model gets all the results and can still
    // answer.
    EXPECT_EQ(log.lines.last(), "finished: Fitted.") << log.lines.join("\n").toStdString();
    const QJsonArray sent = rig.messagesOfRequest(1);
    // One user message, one assistant message and 40 results. There is no system message, as no
    // prompt was set. Result n sits at index n + 1, so index 33 is c32, the last call that ran,
    // and index 34 is c33, the first one refused.
    ASSERT_EQ(sent.size(), 42);
    EXPECT_EQ(sent[33].toObject().value("content").toString(), "Viewer is not ready");
    EXPECT_EQ(sent[34].toObject().value("tool_call_id").toString(), "c33");
    EXPECT_EQ(sent[34].toObject().value("content").toString(),
        "Not run: one reply may ask for at most 32 tool calls; use create_dimensions to make many measurements at "
        "once");
    EXPECT_EQ(sent[41].toObject().value("tool_call_id").toString(), "c40");
}

TEST(ChatAgent, GatewayFailuresGiveTheirTextsAndEndTheTurnWithoutText)
{
    const auto failing = [](int status, const QString& message) {
        return QJsonObject { { "status", status },
            { "body", QJsonObject { { "error", QJsonObject { { "message", message } } } } } };
    };
    // The 401, 402 and 429 answers get a text of their own with the gateway's message behind it,
    // while 500 passes that message on alone. The last case is a reply with status 200 that holds
    // no choice, which must fail as well.
    const std::pair<QJsonObject, QString> cases[] = {
        { failing(401, "No auth credentials found"),
            "Authentication failed (401) \u2014 check the API key in Settings. No auth credentials found" },
        { failing(402, "x"), "Out of credits (402). x" },
        { failing(429, "slow down"), "Rate limited (429) \u2014 try again shortly. slow down" },
        { failing(500, "Internal"), "Internal" },
        { QJsonObject { { "status", 200 }, { "body", QJsonObject { { "choices", QJsonArray {} } } } },
            "Malformed response: no choices" },
    };
    for (const auto& [answer, expected] : cases) {
        // A new rig and agent for each case, so no history or log line carries over from the one
        // before.
        AgentRig rig({ answer });
        ChatAgent agent(&rig.client, &rig.context);
        AgentLog log(agent);
        agent.sendUserMessage("hi");
        ASSERT_TRUE(log.waitForTurns(1));
        // Exactly one failure, then the end of the turn with empty text. Without that last line a
        // listener that waits for turnFinished would wait for good.
        EXPECT_EQ(log.lines, QStringList({ "failed: " + expected, "finished: " })) << expected.toStdString();
        EXPECT_FALSE(agent.isRunning());
    }
}

TEST(ChatAgent, UnusableCallsBecomeErrorResultsAndTheLoopGoesOn)
{
    // Valid JSON, but an array: arguments have to be an object.
    QJsonObject message = toolCallMessage("a", "query", "[1]");
    QJsonArray calls = message.value("tool_calls").toArray();
    const auto call = [](const char* id, const char* name, const char* arguments) {
        return QJsonObject { { "id", id }, { "type", "function" },
            { "function", QJsonObject { { "name", name }, { "arguments", arguments } } } };
    };
    calls.append(call("b", "List_Parts", ""));
    // Arguments of nothing but white space count as an empty object, so this call reaches the tool
    // and fails there for lack of a viewer, not for its arguments.
    calls.append(call("c", "clear_dimensions", "  \n "));
    calls.append(call("d", "fit_view", "{broken"));
    // A long missing path: the result is longer than the preview.
    const QString longPath = "/no/such/" + QString(176, 'x');
    // The temporary byte array lives until the end of the statement, and by then call has copied
    // its text into the JSON object.
    calls.append(call("e", "open_step", QJsonDocument(QJsonObject { { "path", longPath } }).toJson().constData()));
    message.insert("tool_calls", calls);
    AgentRig rig({ chatAnswer(message), chatAnswer(text("ok")) });
    ChatAgent agent(&rig.client, &rig.context);
    AgentLog log(agent);
    agent.sendUserMessage("go");
    ASSERT_TRUE(log.waitForTurns(1));
    const QString missing = "File not found: " + longPath;
    // 16 characters of message and 185 of path, one more than the 200 that the preview keeps. If
    // either text changes, this check shows that the case no longer tests the cut.
    ASSERT_EQ(missing.size(), 201);
    // Each call logs its start and its result before the next one begins. Arguments that cannot be
    // used show as {} in the start line, and their raw text appears in the error. The long result
    // is cut to 200 characters plus an ellipsis here.
    EXPECT_EQ(log.lines,
        QStringList({ "start: query {}", "error: query: Invalid tool arguments (not a JSON object): [1]",
            "start: List_Parts {}", "error: List_Parts: Unknown tool: List_Parts", "start: clear_dimensions {}",
            "error: clear_dimensions: Viewer is not ready", "start: fit_view {}",
            "error: fit_view: Invalid tool arguments (not a JSON object): {broken",
            "start: open_step {\"path\":\"" + longPath + "\"}",
            "error: open_step: " + missing.left(200) + QChar(0x2026), "text: ok", "finished: ok" }));
    const QJsonArray sent = rig.messagesOfRequest(1);
    ASSERT_EQ(sent.size(), 7);
    // The model receives all 201 characters; the cut applies to the emitted preview alone.
    EXPECT_EQ(sent[6].toObject().value("content").toString(), missing);
}

TEST(ChatAgent, WritesOfTheWrongKindAreRefusedAsToolErrors)
{
    // The file exists with known content before the call, so reading it back at the end shows
    // whether the refused export touched it.
    const QString notes = velto::test::tempPath("notes.txt");
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const QString line = "dimension export json " + notes;
    AgentRig rig({ chatAnswer(toolCallMessage("w", "run_command",
                       QJsonDocument(QJsonObject { { "line", line } }).toJson(QJsonDocument::Compact))),
        chatAnswer(text("could not")) });
    ChatAgent agent(&rig.client, &rig.context);
    AgentLog log(agent);
    agent.sendUserMessage("export");
    ASSERT_TRUE(log.waitForTurns(1));
    ASSERT_GE(log.lines.size(), 2);
    EXPECT_EQ(log.lines[1], "error: run_command: Refused to write " + notes + ": a JSON file must end in .json");
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep me");
}

TEST(ChatAgent, StopDuringAToolAndANewMessageKeepTheTurnsApart)
{
    const QString step = velto::test::tempPath("part.step");
    {
        QFile file(step);
        // Opening for writing creates an empty file. That is enough, because the tool needs an
        // existing path and the window never reads it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QJsonObject message = toolCallMessage("open", "open_step",
        QJsonDocument(QJsonObject { { "path", step } }).toJson(QJsonDocument::Compact), "Opening.");
    QJsonArray calls = message.value("tool_calls").toArray();
    calls.append(QJsonObject { { "id", "fit" }, { "type", "function" },
        { "function", QJsonObject { { "name", "fit_view" }, { "arguments", "{}" } } } });
    message.insert("tool_calls", calls);
    AgentRig rig({ chatAnswer(message), chatAnswer(text("Second answer.")) });
    // Long enough for the stop at 50 ms and the new message at 100 ms to arrive while open_step is
    // still waiting for the import.
    rig.window.importMs = 800;
    ChatAgent agent(&rig.client, &rig.context);
    AgentLog log(agent);
    // Set after the agent exists, because the hook captures it. The delays are started from inside
    // the open, so they are measured from the tool's own start and not from the slower request
    // before it.
    rig.window.onOpen = [&agent] {
        QTimer::singleShot(50, [&agent] { agent.stop(); });
        QTimer::singleShot(100, [&agent] { agent.sendUserMessage("Something else"); });
    };
    agent.sendUserMessage("Open it");
    ASSERT_TRUE(log.waitForTurns(2));
    // The stopped turn's tool still reports when it returns (as a failure:
    // this window has no viewer to show the model); its second call never
    // runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.lines.filter(" open_step: ").size() == 1; }, kWaitMs));
    EXPECT_TRUE(log.lines.filter("fit_view").isEmpty()) << log.lines.join("\n").toStdString();
    EXPECT_TRUE(log.lines.filter("failed:").isEmpty()) << log.lines.join("\n").toStdString();
    // The stopped turn finishes first and without text, although its reply had said "Opening.";
    // the second turn then ends with its own answer.
    EXPECT_EQ(log.lines.filter("finished:"), QStringList({ "finished: ", "finished: Second answer." }));

    // One request for each turn: the stopped turn does not send its tool results on.
    ASSERT_EQ(rig.server.requests().size(), 2);
    const QJsonArray second = rig.messagesOfRequest(1);
    EXPECT_TRUE(unansweredCalls(second).isEmpty()) << unansweredCalls(second).join(",").toStdString();
    // User message, assistant message, one answer for each of its two calls, and the new user
    // message. Both calls had to be answered before the new message was added, while the import
    // was still running.
    ASSERT_EQ(second.size(), 5);
    EXPECT_EQ(second[4].toObject().value("content").toString(), "Something else");
    // The late result stays out of the new turn.
    const QJsonArray history = agent.history();
    EXPECT_EQ(history.last().toObject().value("content").toString(), "Second answer.");
    EXPECT_TRUE(unansweredCalls(history).isEmpty());
}

TEST(ChatAgent, StopDuringAToolKeepsItsResultAndAnswersTheCallsLeft)
{
    const QString step = velto::test::tempPath("part.step");
    {
        QFile file(step);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QJsonObject message = toolCallMessage(
        "open", "open_step", QJsonDocument(QJsonObject { { "path", step } }).toJson(QJsonDocument::Compact));
    QJsonArray calls = message.value("tool_calls").toArray();
    calls.append(QJsonObject { { "id", "fit" }, { "type", "function" },
        { "function", QJsonObject { { "name", "fit_view" }, { "arguments", "{}" } } } });
    message.insert("tool_calls", calls);
    AgentRig rig({ chatAnswer(message), chatAnswer(text("late")) });
    // The stop at 50 ms again falls inside the import, but no new message follows, so the tool
    // returns to a history that still ends with its own turn.
    rig.window.importMs = 300;
    ChatAgent agent(&rig.client, &rig.context);
    AgentLog log(agent);
    rig.window.onOpen = [&agent] { QTimer::singleShot(50, [&agent] { agent.stop(); }); };
    agent.sendUserMessage("Open it");
    // The space before the name and the colon after it match the result line, "done: open_step:
    // ..." or "error: open_step: ...", but not the start line, where the arguments follow the
    // name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.lines.filter(" open_step: ").size() == 1; }, kWaitMs));
    // Gives a second finish or an unwanted request time to show up; the two checks below would
    // otherwise pass too early.
    QTest::qWait(200);
    EXPECT_EQ(log.lines.filter("finished:"), QStringList({ "finished: " }));
    // The answer "late" has not been asked for and is still there for the next turn.
    EXPECT_EQ(rig.server.requests().size(), 1);
    const QJsonArray history = agent.history();
    // User message, assistant message, the result of open_step and the refusal of fit_view. Unlike
    // in the test before, the late result is kept as the answer to its call.
    ASSERT_EQ(history.size(), 4);
    EXPECT_TRUE(history[2].toObject().value("content").toString().startsWith("Import of " + step + " finished"));
    EXPECT_EQ(history[3].toObject().value("tool_call_id").toString(), "fit");
    EXPECT_EQ(history[3].toObject().value("content").toString(), "Not run: the user stopped the turn");

    // The next turn continues from there; a send while it runs is refused
    // without touching it.
    agent.sendUserMessage("again");
    agent.sendUserMessage("and again");
    ASSERT_TRUE(log.waitForTurns(2));
    EXPECT_EQ(log.lines.filter("failed:"), QStringList({ "failed: A turn is already running" }));
    // The four messages from before, "again" and its answer. The refused "and again" leaves no
    // trace in the history.
    EXPECT_EQ(agent.history().size(), 6);
}

} // namespace
