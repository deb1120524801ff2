/*
 * Connects the chat controls to the agent. A message goes from the input box through sendMessage()
 * to the agent, whose signals come back to slots that turn texts, tool calls and errors into
 * transcript lines and token counts into a label. setBusy() locks the input and Send while a turn
 * runs; onTurnFinished() and onNewConversation() release them. The append helpers take ready HTML,
 * so text from outside has to be escaped before it reaches them.
 */
#include "assistant/AssistantWidget.h"

#include "assistant/ChatAgent.h"
#include "assistant/LlmSettings.h"
#include "assistant/OpenRouterClient.h"

#include <QFile>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Arguments longer than this are cut in the transcript; the model still
// receives them whole.
constexpr qsizetype kArgumentPreviewLength = 120;

// Model, tool and user text is shown literally, never as markup.
QString escaped(const QString& text)
{
    // Escaping comes first; the other way round the inserted <br> would be escaped too and show as
    // text.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

QString argumentPreview(const QJsonObject& arguments)
{
    QString text = QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
    if (text.size() <= kArgumentPreviewLength)
        return text;
    qsizetype cut = kArgumentPreviewLength;
    // Half a character would show as a replacement mark.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace

AssistantWidget::AssistantWidget(velto::ToolContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    m_client = new OpenRouterClient(this);
    // The agent gets the address of the member, not of the constructor's parameter, which is gone
    // once the constructor returns.
    m_agent = new ChatAgent(m_client, &m_context, this);

    m_transcript = new QTextBrowser(this);
    // A clicked link would otherwise make the browser load its target in place of the transcript.
    m_transcript->setOpenLinks(false);
    m_transcript->setOpenExternalLinks(false);
    m_transcript->setMinimumHeight(80);
    m_transcript->setPlaceholderText(
        tr("Ask the assistant about the open model \u2014 e.g. \"dimension this part\" or \"measure the keyway\"."));

    m_input = new QPlainTextEdit(this);
    m_input->setPlaceholderText(tr("Ask about the open model\u2026"));
    m_input->setFixedHeight(72);
    m_input->setTabChangesFocus(false);

    m_sendButton = new QPushButton(tr("Send"), this);
    m_sendButton->setAutoDefault(false);
    m_sendButton->setDefault(false);
    m_stopButton = new QPushButton(tr("Stop"), this);
    m_stopButton->setAutoDefault(false);
    m_stopButton->setEnabled(false);
    m_newButton = new QPushButton(tr("New"), this);
    m_newButton->setAutoDefault(false);
    m_newButton->setToolTip(tr("Start a new conversation"));

    m_modelLabel = new QLabel(this);
    m_modelLabel->setObjectName(QStringLiteral("modelLabel"));
    m_usageLabel = new QLabel(tr("in %L1 / out %L2 tokens").arg(0).arg(0), this);
    m_usageLabel->setObjectName(QStringLiteral("usageLabel"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_transcript, 1);
    layout->addWidget(m_input);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_sendButton);
    buttons->addWidget(m_stopButton);
    buttons->addWidget(m_newButton);
    layout->addLayout(buttons);
    auto* status = new QHBoxLayout;
    status->addWidget(m_modelLabel, 1);
    status->addWidget(m_usageLabel);
    layout->addLayout(status);

    m_input->installEventFilter(this);
    connect(m_sendButton, &QPushButton::clicked, this, &AssistantWidget::sendMessage);
    connect(m_stopButton, &QPushButton::clicked, this, &AssistantWidget::onStopClicked);
    connect(m_newButton, &QPushButton::clicked, this, &AssistantWidget::onNewConversation);
    connect(m_agent, &ChatAgent::assistantText, this, &AssistantWidget::onAssistantText);
    connect(m_agent, &ChatAgent::toolStarted, this, &AssistantWidget::onToolStarted);
    connect(m_agent, &ChatAgent::toolFinished, this, &AssistantWidget::onToolFinished);
    connect(m_agent, &ChatAgent::usageUpdated, this, &AssistantWidget::onUsageUpdated);
    connect(m_agent, &ChatAgent::errorOccurred, this, &AssistantWidget::onErrorOccurred);
    connect(m_agent, &ChatAgent::turnFinished, this, &AssistantWidget::onTurnFinished);

    // Comes last because it writes to the client, the agent and the model label, which must exist
    // by then.
    applySettings();
}

// When the embedded file cannot be opened the prompt is empty, and no error is shown.
QString AssistantWidget::systemPrompt()
{
    const QString configured = velto::LlmSettings::systemPrompt();
    if (!configured.isEmpty())
        return configured;
    QFile resource(QStringLiteral(":/llm/system_prompt.md"));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(resource.readAll());
}

void AssistantWidget::applySettings()
{
    m_client->setBaseUrl(velto::LlmSettings::baseUrl());
    m_client->setApiKey(velto::LlmSettings::apiKey());
    const QString model = velto::LlmSettings::model();
    m_client->setModel(model);
    m_agent->setMaxIterations(velto::LlmSettings::maxIterations());
    m_agent->setSystemPrompt(systemPrompt());
    m_modelLabel->setText(model);
}

bool AssistantWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter stays a line break, as Return alone does.
        if (key->key() == Qt::Key_Return && (key->modifiers() & Qt::ControlModifier)) {
            // Returning true swallows the key press, so the input box does not also insert a line
            // break.
            sendMessage();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AssistantWidget::sendMessage()
{
    // The disabled Send button is not the only way in: the shortcut and outside callers reach this
    // public slot too.
    if (m_agent->isRunning())
        return;
    const QString text = m_input->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    // Read again for each message, so a settings change takes effect with the next one.
    applySettings();
    // Checked before the input is cleared, so the typed text is still there once a key has been
    // entered. The message below is passed as HTML, hence its &gt;.
    if (velto::LlmSettings::apiKey().isEmpty()) {
        appendError(tr("No API key configured \u2014 open Settings &gt; AI Assistant\u2026 first."));
        return;
    }
    m_input->clear();
    // The two-argument arg() fills both places in one pass, so a "%1" typed by the user stays as
    // typed.
    appendFragment(QStringLiteral("<div><b>%1</b> %2</div>").arg(tr("You:").toHtmlEscaped(), escaped(text)));
    // Set before the agent starts: should the turn end within the call below, onTurnFinished()
    // still has the last word and the panel does not stay locked.
    setBusy(true);
    m_agent->sendUserMessage(text);
}

void AssistantWidget::onStopClicked()
{
    // The controls are not released here; that is left to onTurnFinished().
    m_agent->stop();
    appendNote(QStringLiteral("<i>%1</i>").arg(tr("Stopped").toHtmlEscaped()));
}

void AssistantWidget::onNewConversation()
{
    // Reset comes before the clearing, so a line added during the reset is wiped with the rest.
    // The controls are released below without waiting for a turnFinished signal.
    m_agent->reset();
    ++m_conversation;
    m_transcript->clear();
    setBusy(false);
    m_input->setFocus();
}

void AssistantWidget::onAssistantText(const QString& text)
{
    appendFragment(QStringLiteral("<div>%1</div>").arg(escaped(text)));
}

void AssistantWidget::onToolStarted(const QString& name, const QJsonObject& arguments)
{
    // A tool started in conversation 0 records 0. If New raises m_conversation to 1 before the
    // tool ends, onToolFinished() sees 0 against 1 and drops the note.
    m_toolConversation = m_conversation;
    // The preview is cut first and escaped afterwards, so the cut cannot split an entity such as
    // &lt;.
    appendNote(
        QStringLiteral("&#9881; <b>%1</b> %2").arg(name.toHtmlEscaped(), argumentPreview(arguments).toHtmlEscaped()));
}

void AssistantWidget::onToolFinished(const QString& name, const QString& resultPreview, bool isError)
{
    // A tool that was still running when New emptied the transcript belongs
    // to the old conversation.
    if (m_toolConversation != m_conversation)
        return;
    QString note = QStringLiteral("%1 &#8594; %2").arg(name.toHtmlEscaped(), escaped(resultPreview));
    if (isError)
        note = QStringLiteral("<span style=\"color:#c0392b\">%1</span>").arg(note);
    appendNote(note);
}

void AssistantWidget::onUsageUpdated(qint64 sessionInputTokens, qint64 sessionOutputTokens, double sessionCost)
{
    // Without a positive cost the amount is left out instead of showing $0.0000. A cost of 0.01234
    // reads $0.0123; %L1 and %L2 add the locale's digit grouping.
    if (sessionCost > 0.0)
        m_usageLabel->setText(tr("in %L1 / out %L2 tokens \u00b7 $%3")
                                  .arg(sessionInputTokens)
                                  .arg(sessionOutputTokens)
                                  .arg(sessionCost, 0, 'f', 4));
    else
        m_usageLabel->setText(tr("in %L1 / out %L2 tokens").arg(sessionInputTokens).arg(sessionOutputTokens));
}

void AssistantWidget::onErrorOccurred(const QString& message)
{
    appendError(escaped(message));
}

void AssistantWidget::onTurnFinished(const QString&)
{
    setBusy(false);
    m_input->setFocus();
}

void AssistantWidget::appendFragment(const QString& html)
{
    m_transcript->append(html);
    QScrollBar* bar = m_transcript->verticalScrollBar();
    // The maximum is read after the append, since the new text extends the range. The view jumps
    // to the end even if the user had scrolled up.
    bar->setValue(bar->maximum());
}

void AssistantWidget::appendNote(const QString& html)
{
    appendFragment(QStringLiteral("<div style=\"color:#7f8c8d; font-size:90%\">%1</div>").arg(html));
}

void AssistantWidget::appendError(const QString& html)
{
    appendFragment(QStringLiteral("<div style=\"color:#c0392b\">%1</div>").arg(html));
}

void AssistantWidget::setBusy(bool busy)
{
    m_input->setEnabled(!busy);
    m_sendButton->setEnabled(!busy);
    m_stopButton->setEnabled(busy);
}
