#pragma once

#include "assistant/ToolContext.h"

#include <QJsonObject>
#include <QString>
#include <QWidget>

class ChatAgent;
class OpenRouterClient;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

// The chat panel: the user talks to the assistant about the open model. It
// owns the gateway client and the agent, shows the conversation as an HTML
// transcript and the running token and cost totals. The conversation lives
// in the agent, so it survives hiding and showing the panel; only New clears
// it.
class AssistantWidget : public QWidget {
    Q_OBJECT

public:
    explicit AssistantWidget(velto::ToolContext context, QWidget* parent = nullptr);

    // The prompt in force: the settings' override when not empty, else the
    // embedded default.
    static QString systemPrompt();

    // Re-reads the settings into the client and the agent; the window calls
    // it after the settings dialog was accepted.
    void applySettings();

    bool eventFilter(QObject* watched, QEvent* event) override;

    ChatAgent* agent() const { return m_agent; }

public Q_SLOTS:
    void sendMessage();
    void onStopClicked();
    void onNewConversation();

private Q_SLOTS:
    void onAssistantText(const QString& text);
    void onToolStarted(const QString& name, const QJsonObject& arguments);
    void onToolFinished(const QString& name, const QString& resultPreview, bool isError);
    void onUsageUpdated(qint64 sessionInputTokens, qint64 sessionOutputTokens, double sessionCost);
    void onErrorOccurred(const QString& message);
    void onTurnFinished(const QString& finalText);

private:
    void appendFragment(const QString& html);
    void appendNote(const QString& html);
    void appendError(const QString& html);
    void setBusy(bool busy);

    // The agent keeps a pointer to it, so it lives as long as the panel.
    velto::ToolContext m_context;
    OpenRouterClient* m_client = nullptr;
    ChatAgent* m_agent = nullptr;
    QTextBrowser* m_transcript = nullptr;
    QPlainTextEdit* m_input = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_newButton = nullptr;
    QLabel* m_modelLabel = nullptr;
    QLabel* m_usageLabel = nullptr;
    // Counts New; a tool end note is shown only in the conversation whose
    // tool start note it follows.
    quint64 m_conversation = 0;
    quint64 m_toolConversation = 0;
};
