#pragma once

#include "assistant/OpenRouterClient.h"
#include "assistant/ToolContext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <vector>

namespace velto {
struct ToolDefinition;
// The catalogue in chat-completions form: {"type": "function", "function":
// {"name", "description", "parameters"}} per tool, in catalogue order.
QJsonArray toChatTools(const std::vector<ToolDefinition>& definitions);
} // namespace velto

// Runs the assistant's conversation: sends the history with the tool
// catalogue, runs the tool calls the model asks for against the window and
// returns their results, until the model answers without tools, the cap is
// reached, a request fails or the user stops. Lives on the GUI thread.
//
// The history stays a valid conversation whatever ends a turn: every tool
// call of an assistant message is answered by a tool message before anything
// else follows it, also for calls that the cap or a stop left unrun.
class ChatAgent : public QObject {
    Q_OBJECT

public:
    ChatAgent(OpenRouterClient* client, velto::ToolContext* context, QObject* parent = nullptr);

    void sendUserMessage(const QString& text);
    void stop();
    void reset();
    // Values of 0 and below leave the cap unchanged.
    void setMaxIterations(int iterations);
    void setSystemPrompt(const QString& prompt);
    bool isRunning() const { return m_running; }
    const QJsonArray& history() const { return m_history; }

Q_SIGNALS:
    void assistantText(const QString& text);
    void toolStarted(const QString& name, const QJsonObject& arguments);
    void toolFinished(const QString& name, const QString& resultPreview, bool isError);
    void turnFinished(const QString& finalText);
    void usageUpdated(qint64 sessionInputTokens, qint64 sessionOutputTokens, double sessionCost);
    void errorOccurred(const QString& message);

private Q_SLOTS:
    void onMessageReceived(const OpenRouterClient::Message& message, const OpenRouterClient::Usage& usage);
    void onRequestFailed(const QString& message, int httpStatus);

private:
    struct ToolOutcome {
        QString text;
        bool isError = false;
    };
    ToolOutcome runToolCall(const OpenRouterClient::ToolCall& call);
    void appendToolMessage(const QString& id, const QString& name, const QString& content);
    // Answers every call of the last assistant message that has no tool
    // message yet with `text`, so the next request is a valid conversation.
    void answerPendingCalls(const QString& text);

    OpenRouterClient* m_client = nullptr;
    velto::ToolContext* m_context = nullptr;
    QJsonArray m_history;
    QJsonArray m_tools;
    QString m_systemPrompt;
    int m_maxIterations = 25;
    int m_iterations = 0;
    bool m_running = false;
    // Counts turns and resets: a tool that returns after its turn was
    // stopped and a new one began (or the history was reset) must leave the
    // new turn alone.
    quint64 m_turn = 0;
    QList<OpenRouterClient::ToolCall> m_pendingCalls;
    qint64 m_sessionInputTokens = 0;
    qint64 m_sessionOutputTokens = 0;
    double m_sessionCost = 0.0;
};
