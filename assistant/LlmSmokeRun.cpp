/*
 * Plays one fixed assistant turn on the console and ends the application with a code: 0 for a
 * finished turn, 1 for an error, 2 without a key, 3 on timeout. runLlmSmoke only sets up the
 * client, the agent and the handlers, then returns; the turn itself runs in the event loop. All
 * objects it creates are children of the owner, and the handlers share one flag that lets the
 * first outcome win.
 */
#include "assistant/LlmSmokeRun.h"

#include "assistant/ChatAgent.h"
#include "assistant/LlmSettings.h"
#include "assistant/OpenRouterClient.h"
#include "assistant/TerminalText.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace velto {

namespace {

// Five minutes for the whole run, tools included.
constexpr int kRunLimitMs = 300000;

const char kSystemPrompt[] = "You are the Velto assistant. You control a STEP viewer through tools. Be concise. "
                             "Sub-shapes use stable ids (F3 = face, E7 = edge, V12 = vertex) listed by "
                             "describe_model. Read units from tool results.";

void printLine(std::FILE* stream, const QByteArray& line)
{
    std::fputs(line.constData(), stream);
    // Output into a pipe or a file is buffered; the flush makes each line appear when it happens.
    std::fflush(stream);
}

// Whatever the server or the model file put into a text stays on its line
// and cannot drive the terminal.
QByteArray shown(const QString& text)
{
    return terminalSafe(text).toLocal8Bit();
}

// A context that lives as long as the window's children do.
class SmokeContext : public QObject {
public:
    SmokeContext(QObject* owner, ToolHost& window)
        : QObject(owner)
    {
        context.window = &window;
    }
    ToolContext context;
};

} // namespace

void runLlmSmoke(QObject* owner, ToolHost& window, const QString& stepFile)
{
    auto* client = new OpenRouterClient(owner);
    client->setBaseUrl(LlmSettings::baseUrl());
    const QString key = LlmSettings::apiKey();
    client->setApiKey(key);
    client->setModel(LlmSettings::model());
    if (key.isEmpty()) {
        printLine(stderr, "No API key: set OPENROUTER_API_KEY or store one in settings\n");
        // exit() has no effect before the event loop runs, so the call waits for its first round.
        QTimer::singleShot(0, owner, [] { QCoreApplication::exit(2); });
        return;
    }
    printLine(stderr, "[llm-smoke] model: " + shown(client->model()) + '\n');

    // The agent keeps the pointer to this context after the function has returned, so a local
    // variable would not do.
    auto* holder = new SmokeContext(owner, window);
    auto* agent = new ChatAgent(client, &holder->context, owner);
    agent->setMaxIterations(LlmSettings::maxIterations());
    agent->setSystemPrompt(QString::fromUtf8(kSystemPrompt));

    // Shared by the handlers: once an error or the end has set the outcome,
    // later signals print nothing more.
    auto ended = std::make_shared<bool>(false);
    const auto finish = [ended](int code) {
        *ended = true;
        QCoreApplication::exit(code);
    };

    QObject::connect(agent, &ChatAgent::assistantText, owner, [ended](const QString& text) {
        if (!*ended)
            printLine(stdout, "[assistant] " + shown(text) + '\n');
    });
    QObject::connect(agent, &ChatAgent::toolStarted, owner, [ended](const QString& name, const QJsonObject& arguments) {
        if (!*ended)
            printLine(stdout,
                "[tool] " + shown(name) + ' '
                    + terminalSafe(QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))).toUtf8()
                    + '\n');
    });
    QObject::connect(
        agent, &ChatAgent::toolFinished, owner, [ended](const QString& name, const QString& preview, bool isError) {
            if (!*ended)
                printLine(stdout,
                    QByteArray("[tool ") + (isError ? "error" : "done") + "] " + shown(name) + ": " + shown(preview)
                        + '\n');
        });
    QObject::connect(agent, &ChatAgent::usageUpdated, owner, [ended](qint64 input, qint64 output, double cost) {
        if (*ended)
            return;
        char line[160];
        // snprintf cuts a longer line to the buffer.
        std::snprintf(line, sizeof line, "[usage] in %lld / out %lld tokens, $%.6f\n", static_cast<long long>(input),
            static_cast<long long>(output), cost);
        printLine(stdout, line);
    });
    QObject::connect(agent, &ChatAgent::errorOccurred, owner, [ended, finish](const QString& message) {
        if (*ended)
            return;
        printLine(stderr, "[error] " + shown(message) + '\n');
        // ChatAgent emits turnFinished right after an error. The flag set here keeps that signal
        // from printing [done] and turning the code 1 into 0.
        finish(1);
    });
    QObject::connect(agent, &ChatAgent::turnFinished, owner, [ended, finish](const QString&) {
        if (*ended)
            return;
        printLine(stdout, "[done]\n");
        finish(0);
    });

    // The timer is not stopped when the run ends earlier; it then finds the flag set and does
    // nothing.
    QTimer::singleShot(kRunLimitMs, owner, [ended, finish] {
        if (*ended)
            return;
        printLine(stderr, "[error] timeout\n");
        finish(3);
    });
    const QString message = QStringLiteral("Open the STEP file at %1, describe the model in one short paragraph, then "
                                           "measure exactly one straight edge with measure_edge and report its length.")
                                .arg(stepFile);
    // Sent from the event loop, when all handlers are connected and a failure can already end the
    // application. With the agent as context, the call is dropped if the agent is gone by then.
    QTimer::singleShot(0, agent, [agent, message] { agent->sendUserMessage(message); });
}

} // namespace velto
