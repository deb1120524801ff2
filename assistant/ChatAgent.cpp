/*
 * Runs a chat turn as a chain of asynchronous requests. sendUserMessage posts the history;
 * onMessageReceived records the reply, runs the tools it asks for through runToolCall, appends
 * their results and posts the history again. m_running says whether replies still count, m_turn
 * whether a tool's result still belongs to the current turn, and m_pendingCalls holds the calls
 * that have no tool message yet. The slots check these because a stop, a reset or a new message
 * can come in while a request or a tool is under way.
 */
#include "assistant/ChatAgent.h"

#include "assistant/ToolDefinition.h"
#include "assistant/ToolExecutor.h"
#include "viewer/OcctViewerWidget.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace velto {

QJsonArray toChatTools(const std::vector<ToolDefinition>& definitions)
{
    QJsonArray tools;
    for (const ToolDefinition& definition : definitions) {
        tools.append(QJsonObject {
            { QStringLiteral("type"), QStringLiteral("function") },
            { QStringLiteral("function"),
                QJsonObject {
                    { QStringLiteral("name"), definition.name },
                    { QStringLiteral("description"), definition.description },
                    { QStringLiteral("parameters"), definition.inputSchema },
                } },
        });
    }
    return tools;
}

} // namespace velto

namespace {

constexpr qsizetype kPreviewLength = 200;
// Tool calls run from one reply. A model (or a server posing as one) that
// asks for a thousand at once would hold the window for minutes; batches of
// measurements have a tool of their own.
constexpr qsizetype kMaxCallsPerReply = 32;

QString previewOf(const QString& text)
{
    // Sizes count UTF-16 units: 200 pass unchanged, 201 become the first 200 plus an ellipsis. The
    // shortened text goes only into the toolFinished signal; the history gets the full result.
    if (text.size() <= kPreviewLength)
        return text;
    return text.left(kPreviewLength) + QChar(0x2026);
}

// Whether the window the tools run against has a display: without one, the
// tools that need pixels are offered as unavailable.
bool hasDisplay(const velto::ToolContext* context)
{
    // A missing context, window or viewer counts as having a display, so only a viewer that
    // reports none restricts the tools.
    const OcctViewerWidget* viewer = context && context->window ? context->window->toolViewer() : nullptr;
    return !viewer || viewer->hasDisplay();
}

} // namespace

// The tool list is built once here, so a later change of display does not alter it. The client and
// the context are kept as bare pointers and must outlive the agent.
ChatAgent::ChatAgent(OpenRouterClient* client, velto::ToolContext* context, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_context(context)
    , m_tools(velto::toChatTools(velto::toolDefinitions(hasDisplay(context))))
{
    connect(m_client, &OpenRouterClient::messageReceived, this, &ChatAgent::onMessageReceived);
    connect(m_client, &OpenRouterClient::requestFailed, this, &ChatAgent::onRequestFailed);
}

void ChatAgent::setMaxIterations(int iterations)
{
    if (iterations > 0)
        m_maxIterations = iterations;
}

void ChatAgent::setSystemPrompt(const QString& prompt)
{
    // Takes effect only when a message is sent with an empty history, so a change in
    // mid-conversation waits for reset().
    m_systemPrompt = prompt;
}

void ChatAgent::sendUserMessage(const QString& text)
{
    if (m_running) {
        Q_EMIT errorOccurred(QStringLiteral("A turn is already running"));
        return;
    }
    // A stopped turn whose tool still runs: its calls are closed here, so the
    // new message follows a complete exchange; the tool's late result then
    // stays out of this turn.
    answerPendingCalls(QStringLiteral("Not run: the user stopped the turn before this tool finished"));
    // The tool loop in onMessageReceived holds the old number and returns when it sees the
    // difference.
    ++m_turn;
    if (m_history.isEmpty() && !m_systemPrompt.isEmpty())
        m_history.append(QJsonObject {
            { QStringLiteral("role"), QStringLiteral("system") }, { QStringLiteral("content"), m_systemPrompt } });
    m_history.append(
        QJsonObject { { QStringLiteral("role"), QStringLiteral("user") }, { QStringLiteral("content"), text } });
    // The cap applies per user message, not per session.
    m_iterations = 0;
    // Set before sending, because onRequestFailed ignores a failure while no turn is running.
    m_running = true;
    m_client->sendChat(m_history, m_tools);
}

void ChatAgent::stop()
{
    if (!m_running)
        return;
    // Cleared before the cancel, so a signal that the cancel might cause is ignored. Pending calls
    // and m_turn stay as they are: a tool still running then records its result and closes the
    // rest itself.
    m_running = false;
    m_client->cancel();
    Q_EMIT turnFinished(QString());
}

void ChatAgent::reset()
{
    stop();
    m_history = QJsonArray();
    m_pendingCalls.clear();
    // Makes the loop of a tool still running return without writing its result into the emptied
    // history. The session's token and cost totals are kept.
    ++m_turn;
}

void ChatAgent::appendToolMessage(const QString& id, const QString& name, const QString& content)
{
    m_history.append(QJsonObject {
        { QStringLiteral("role"), QStringLiteral("tool") },
        { QStringLiteral("tool_call_id"), id },
        { QStringLiteral("name"), name },
        { QStringLiteral("content"), content },
    });
}

void ChatAgent::answerPendingCalls(const QString& text)
{
    // Answers go out in the order of the calls; with nothing pending this does nothing, so callers
    // need no check.
    for (const OpenRouterClient::ToolCall& call : std::as_const(m_pendingCalls))
        appendToolMessage(call.id, call.name, text);
    m_pendingCalls.clear();
}

void ChatAgent::onMessageReceived(const OpenRouterClient::Message& message, const OpenRouterClient::Usage& usage)
{
    // A reply that comes after a stop is dropped before it reaches the history, so it leaves no
    // unanswered calls there.
    if (!m_running)
        return;
    m_history.append(message.raw);
    // The totals run on across turns; a reply without usage neither changes them nor emits the
    // signal.
    if (usage.present) {
        m_sessionInputTokens += usage.promptTokens;
        m_sessionOutputTokens += usage.completionTokens;
        m_sessionCost += usage.cost;
        Q_EMIT usageUpdated(m_sessionInputTokens, m_sessionOutputTokens, m_sessionCost);
    }
    if (!message.content.isEmpty())
        Q_EMIT assistantText(message.content);
    if (message.toolCalls.isEmpty()) {
        // Cleared before the signal, so a slot may start the next turn from turnFinished.
        m_running = false;
        Q_EMIT turnFinished(message.content);
        return;
    }
    m_pendingCalls = message.toolCalls;
    ++m_iterations;
    // With a cap of 25, the tool calls of replies 1 to 25 run; those of reply 26 are closed unrun
    // and the turn ends.
    if (m_iterations > m_maxIterations) {
        m_running = false;
        const QString capText = QStringLiteral("Stopped after %1 tool iterations (safety cap)").arg(m_maxIterations);
        answerPendingCalls(QStringLiteral("Not run: ") + capText);
        Q_EMIT errorOccurred(capText);
        Q_EMIT turnFinished(message.content);
        return;
    }
    const quint64 turn = m_turn;
    // The loop works on its own list because m_pendingCalls shrinks as it runs. That one keeps the
    // calls past the limit too: of 40 calls, 32 run and 8 stay pending for the answer after the
    // loop.
    const QList<OpenRouterClient::ToolCall> calls = message.toolCalls.mid(0, kMaxCallsPerReply);
    for (const OpenRouterClient::ToolCall& call : calls) {
        const ToolOutcome outcome = runToolCall(call);
        Q_EMIT toolFinished(call.name, previewOf(outcome.text), outcome.isError);
        // A new turn or a reset arrived while the tool ran: the calls were
        // answered (or dropped) then, and this result belongs to no turn.
        if (turn != m_turn)
            return;
        // Calls run in list order, so the first pending one is the call that just ran. Left in, it
        // would be answered a second time.
        if (!m_pendingCalls.isEmpty())
            m_pendingCalls.removeFirst();
        appendToolMessage(call.id, call.name, outcome.text);
        // Stopped while the second of three tools ran: its real result is kept, and only the third
        // is marked as not run.
        if (!m_running) {
            answerPendingCalls(QStringLiteral("Not run: the user stopped the turn"));
            return;
        }
    }
    answerPendingCalls(QStringLiteral("Not run: one reply may ask for at most %1 tool calls; use create_dimensions "
                                      "to make many measurements at once")
                           .arg(kMaxCallsPerReply));
    m_client->sendChat(m_history, m_tools);
}

ChatAgent::ToolOutcome ChatAgent::runToolCall(const OpenRouterClient::ToolCall& call)
{
    QJsonObject arguments;
    // Blank arguments count as an empty object, so a tool without parameters can be called with no
    // text.
    if (!call.arguments.trimmed().isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(call.arguments.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            // Emitted here as well, so that each toolFinished follows a toolStarted. Valid JSON
            // such as [1] also ends here, as it is no object.
            Q_EMIT toolStarted(call.name, QJsonObject());
            return { QStringLiteral("Invalid tool arguments (not a JSON object): %1").arg(call.arguments), true };
        }
        arguments = document.object();
    }
    Q_EMIT toolStarted(call.name, arguments);
    const velto::ToolResult result = velto::executeTool(*m_context, call.name, arguments);
    if (!result.handled)
        return { QStringLiteral("Unknown tool: %1").arg(call.name), true };
    QString text = result.text;
    // The model sees the structured data as one line of compact JSON below the text. The error
    // flag goes only to the signal, so the text itself has to tell the model of a failure.
    if (!result.structured.isEmpty())
        text += QLatin1Char('\n') + QString::fromUtf8(QJsonDocument(result.structured).toJson(QJsonDocument::Compact));
    return { text, result.isError };
}

void ChatAgent::onRequestFailed(const QString& message, int httpStatus)
{
    // Failures that arrive after a stop are not reported.
    if (!m_running)
        return;
    m_running = false;
    QString text;
    switch (httpStatus) {
    case 401:
        text = QStringLiteral("Authentication failed (401) \u2014 check the API key in Settings. %1").arg(message);
        break;
    case 402:
        text = QStringLiteral("Out of credits (402). %1").arg(message);
        break;
    case 429:
        text = QStringLiteral("Rate limited (429) \u2014 try again shortly. %1").arg(message);
        break;
    default:
        text = message;
        break;
    }
    // The error comes before turnFinished, and listeners may rely on that order. The history keeps
    // the user's message, so the next one continues from there.
    Q_EMIT errorOccurred(text);
    Q_EMIT turnFinished(QString());
}
