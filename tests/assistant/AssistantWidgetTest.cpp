// The assistant panel with its own gateway client and agent against a
// scripted gateway on 127.0.0.1; the tools run against a window without a 3D
// view, so they answer as failures.
#include "assistant/AssistantWidget.h"
#include "assistant/ChatAgent.h"

#include "tests/support/LoopbackChatServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using velto::test::chatAnswer;
using velto::test::LoopbackChatServer;
using velto::test::ScopedEnv;
using velto::test::toolCallMessage;

// An upper bound in milliseconds, not a delay: the waits that use it return as soon as their
// condition holds, so the full time is spent only by a test that fails.
constexpr int kWaitMs = 20000;
// Lower-case hex, because colourOf returns QColor::name(), which writes "#rrggbb" in lower case,
// and the two are compared as strings.
const QString kRed = QStringLiteral("#c0392b");
const QString kGrey = QStringLiteral("#7f8c8d");

// A window without a viewer whose open "imports" for a set time while the
// event loop runs, as a real import does.
class SlowOpenWindow : public velto::ToolHost {
public:
    OcctViewerWidget* toolViewer() const override { return nullptr; }
    void openFileForTool(const QString&) override
    {
        // Set before the hook runs and before this call returns, so a caller that polls
        // toolImportRunning straight afterwards already sees an import under way.
        m_importing = true;
        // 800 ms leaves room for a click timed at 50 ms to land in the middle of the import. The
        // timer holds a bare this, so the window has to live until it fires; the tests that open a
        // file wait for the import's end first. The flag and the count change in one callback, so
        // no other event sees one without the other.
        QTimer::singleShot(800, [this] {
            m_importing = false;
            ++m_loads;
        });
        // Runs inside the open call itself, so a hook that wants to act during the import
        // schedules a timer instead of clicking here.
        if (onOpen)
            onOpen();
    }
    bool toolImportRunning() const override { return m_importing; }
    std::uint64_t toolModelLoadCount() const override { return m_loads; }

    std::function<void()> onOpen;

private:
    bool m_importing = false;
    // Rises when an import ends, not when it starts, so a count of 1 means that the first open has
    // finished.
    std::uint64_t m_loads = 0;
};

// The panel on a scripted gateway, its key from the environment.
struct PanelRig {
    // The server comes first because its address is read below; the key, the settings and the
    // window are in place before the panel is built. A key of std::nullopt stands for a user who
    // has none.
    explicit PanelRig(const QJsonArray& answers, std::optional<QByteArray> key = QByteArray("sk-panel"))
        : server(answers)
        , envKey("OPENROUTER_API_KEY", key)
    {
        QSettings().setValue("llm/baseUrl", server.baseUrl());
        QSettings().setValue("llm/model", "vendor/panel-model");
        // The panel is handed the address of this rig's own window, so a rig has to stay where it
        // was built.
        panel.emplace(velto::ToolContext { &window });
        panel->resize(440, 520);
        panel->show();
    }

    // Plain text as rendered: a tag taken as markup would vanish from it, so finding "<b>" here
    // proves that the text was shown literally.
    QString transcript() const { return panel->findChild<QTextBrowser*>()->toPlainText(); }
    QPlainTextEdit* input() const { return panel->findChild<QPlainTextEdit*>(); }
    // Found by its visible caption, first match first. A missing button records a failure and
    // gives nullptr, which the callers here dereference unchecked.
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : panel->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    QString usage() const { return panel->findChild<QLabel*>("usageLabel")->text(); }
    bool idle() const
    {
        return input()->isEnabled() && button("Send")->isEnabled() && !button("Stop")->isEnabled()
            && button("New")->isEnabled();
    }
    // The colour of the transcript block that holds `text`; empty when no
    // block holds it.
    QString colourOf(const QString& text) const
    {
        const QTextDocument* document = panel->findChild<QTextBrowser*>()->document();
        // The search goes fragment by fragment, a fragment being a run of one format. Text that
        // spans a colour change is therefore not found; pass a piece that lies within one colour.
        // Text with no colour of its own reports the default brush's black, "#000000".
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().text().contains(text))
                    return it.fragment().charFormat().foreground().color().name();
            }
        }
        return {};
    }
    void type(const QString& text) { input()->setPlainText(text); }
    void ctrlReturn() { QTest::keyClick(input(), Qt::Key_Return, Qt::ControlModifier); }
    bool waitIdle() const
    {
        // Waits for the agent only, then checks the controls once, so controls that lag behind the
        // agent make this false. It is true at once if nothing was sent, so call it after a send.
        return QTest::qWaitFor([&] { return !panel->agent()->isRunning(); }, kWaitMs) && idle();
    }
    QJsonArray messagesOfRequest(int i) const
    {
        // The recorded body is a string holding JSON, hence the second parse. An index past the
        // last request ends as an empty array, which is why the tests assert the size before
        // indexing.
        const QJsonObject request = server.requests().at(i).toObject();
        return QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object().value("messages").toArray();
    }

    LoopbackChatServer server;
    ScopedEnv envKey;
    SlowOpenWindow window;
    // Declared last so that it is destroyed first, while the window, the key and the server it
    // uses still exist.
    std::optional<AssistantWidget> panel;
};

// An assistant message without tool calls, which ends the turn.
QJsonObject text(const QString& content)
{
    return QJsonObject { { "role", "assistant" }, { "content", content } };
}

QJsonObject usage(int in, int out, double cost)
{
    return QJsonObject { { "prompt_tokens", in }, { "completion_tokens", out }, { "cost", cost } };
}

// Digit grouping such as "2,500" depends on the process-wide default locale. Declare this before
// the rig so that it outlives the panel; the destructor sets the C locale, not whatever was set
// before.
struct EnglishLocale {
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(QLocale::c()); }
};

// One turn of two requests: the first answer calls a tool, the tool fails for want of a viewer,
// and the second request carries that failure back and gets the closing text.
TEST(AssistantWidget, AConversationWithAToolCallShowsEveryStepLiterally)
{
    EnglishLocale english;
    // 121 characters of compact JSON: the transcript shows 120 and "…".
    const QString id = "<b>&" + QString(108, QLatin1Char('x'));
    const QString arguments = QJsonDocument(QJsonObject { { "id", id } }).toJson(QJsonDocument::Compact);
    // Seven characters of {"id":" plus 4 + 108 of the id plus the closing quote and brace make
    // 121, one over the limit, so exactly the brace is cut.
    ASSERT_EQ(arguments.size(), 121);
    PanelRig rig({ chatAnswer(toolCallMessage("c1", "query", arguments, "Looking <i>&amp;"), usage(1200, 34, 0.00123)),
        chatAnswer(text("Done: <b>& 2"), usage(1300, 50, 0.001)) });
    EXPECT_EQ(rig.panel->findChild<QLabel*>("modelLabel")->text(), "vendor/panel-model");
    EXPECT_EQ(rig.usage(), "in 0 / out 0 tokens");

    // The outer blanks and the last line break are trimmed before sending, while the inner break
    // stays and yields two transcript lines.
    rig.type("  Hello <b>&\nthere \n");
    rig.ctrlReturn();
    // Checked before any wait, so the send itself has to clear and lock the input, not the arrival
    // of the answer.
    EXPECT_TRUE(rig.input()->toPlainText().isEmpty());
    EXPECT_FALSE(rig.input()->isEnabled());
    EXPECT_FALSE(rig.button("Send")->isEnabled());
    EXPECT_TRUE(rig.button("Stop")->isEnabled());
    ASSERT_TRUE(rig.waitIdle());

    const QString cut = "{\"id\":\"<b>&" + QString(108, QLatin1Char('x')) + "\"" + QChar(0x2026);
    EXPECT_EQ(rig.transcript(),
        QStringList({ "You: Hello <b>&", "there", "Looking <i>&amp;", QString(QChar(0x2699)) + " query " + cut,
                        QString("query ") + QChar(0x2192) + " Viewer is not ready", "Done: <b>& 2" })
            .join('\n'));
    // The tool's failure is red inside the grey note; user and model text
    // keep the default colour.
    EXPECT_EQ(rig.colourOf("Viewer is not ready"), kRed);
    EXPECT_EQ(rig.colourOf("{\"id\""), kGrey);
    EXPECT_NE(rig.colourOf("Done: "), kRed);
    // Totals of both requests: 1200 + 1300 = 2,500 in, 34 + 50 = 84 out, and 0.00123 + 0.001 =
    // 0.00223, shown to four decimals.
    EXPECT_EQ(rig.usage(), QString("in 2,500 / out 84 tokens ") + QChar(0x00b7) + " $0.0022");

    ASSERT_EQ(rig.server.requests().size(), 2);
    EXPECT_EQ(rig.server.requests()[0].toObject()["headers"].toObject()["authorization"].toString(), "Bearer sk-panel");
    const QJsonArray first = rig.messagesOfRequest(0);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].toObject()["role"].toString(), "system");
    EXPECT_FALSE(first[0].toObject()["content"].toString().isEmpty());
    EXPECT_EQ(first[1].toObject()["content"].toString(), "Hello <b>&\nthere");
    // The model hears the tool's answer to the whole argument, not the cut.
    const QJsonArray second = rig.messagesOfRequest(1);
    // The second request holds system, user, the assistant's tool call and the tool's result, at
    // indexes 0 to 3.
    EXPECT_EQ(
        second[2].toObject()["tool_calls"].toArray()[0].toObject()["function"].toObject()["arguments"], arguments);
    EXPECT_EQ(second[3].toObject()["content"].toString(), "Viewer is not ready");
}

// The choice rests on the summed cost, not on its rounded text: a total of 0 shows no cost, while
// 0.00004 shows one although it prints as $0.0000.
TEST(AssistantWidget, UsageShowsACostOnlyWhenThereIsOne)
{
    EnglishLocale english;
    PanelRig rig({ chatAnswer(text("a"), usage(10, 5, 0)), chatAnswer(text("b"), usage(990, 5, 0.00004)) });
    rig.type("one");
    rig.ctrlReturn();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.usage(), "in 10 / out 5 tokens");
    rig.type("two");
    rig.ctrlReturn();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.usage(), QString("in 1,000 / out 10 tokens ") + QChar(0x00b7) + " $0.0000");
}

TEST(AssistantWidget, KeysAndBlankInputSendNothing)
{
    PanelRig rig({ chatAnswer(text("never")) });
    // Return alone adds a line; the keypad's Enter does not send, even with
    // Control.
    rig.type("a");
    // setPlainText leaves the cursor at the start; without this move the line break would land
    // before the "a".
    rig.input()->moveCursor(QTextCursor::End);
    QTest::keyClick(rig.input(), Qt::Key_Return);
    QTest::keyClick(rig.input(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    // Tab types a tab rather than leaving the field.
    QTest::keyClick(rig.input(), Qt::Key_Tab);
    EXPECT_EQ(rig.input()->toPlainText(), "a\n\t");
    EXPECT_EQ(rig.transcript(), "");

    // Each blank text is tried through the shortcut and through a direct call, so the refusal
    // cannot depend on the key handling alone.
    for (const QString& blank : { QString(), QString(" \n\t ") }) {
        rig.type(blank);
        rig.ctrlReturn();
        rig.panel->sendMessage();
    }
    // Gives a request sent by mistake time to reach the server before its absence is checked.
    QTest::qWait(200);
    EXPECT_EQ(rig.transcript(), "");
    EXPECT_TRUE(rig.server.requests().isEmpty());
    EXPECT_TRUE(rig.idle());
}

// The refusal is read without waiting, so it has to come from the send call itself. The typed text
// stays in the input, ready to be sent once a key is set.
TEST(AssistantWidget, WithoutAKeyItSaysWhereToSetOneAndSendsNothing)
{
    PanelRig rig({ chatAnswer(text("never")) }, std::nullopt);
    rig.type("Measure the keyway");
    rig.ctrlReturn();
    const QString message = QString::fromUtf8("No API key configured \u2014 open Settings > AI Assistant\u2026 first.");
    EXPECT_EQ(rig.transcript(), message);
    EXPECT_EQ(rig.colourOf("No API key"), kRed);
    EXPECT_EQ(rig.input()->toPlainText(), "Measure the keyway");
    EXPECT_TRUE(rig.idle());
    QTest::qWait(200);
    EXPECT_TRUE(rig.server.requests().isEmpty());
}

TEST(AssistantWidget, AFailedTurnIsRedAndTheSecondSendWhileBusyIsIgnored)
{
    PanelRig rig({ QJsonObject {
        { "status", 401 }, { "body", QJsonObject { { "error", QJsonObject { { "message", "bad <key>" } } } } } } });
    rig.type("first");
    rig.ctrlReturn();
    // Busy: the panel takes nothing more, and the typed text stays.
    rig.input()->setPlainText("second");
    // Called directly because the input is disabled during a turn and would take no key press.
    rig.panel->sendMessage();
    EXPECT_EQ(rig.input()->toPlainText(), "second");
    ASSERT_TRUE(rig.waitIdle());
    const QString error
        = QString::fromUtf8("Authentication failed (401) \u2014 check the API key in Settings. bad <key>");
    EXPECT_EQ(rig.transcript(), "You: first\n" + error);
    EXPECT_EQ(rig.colourOf("Authentication failed"), kRed);
    // One request covers two rules: the ignored second send did not go out later, and a 401 is not
    // tried again.
    EXPECT_EQ(rig.server.requests().size(), 1);
}

// The import starts, Stop is clicked about 50 ms later, and the import ends at about 800 ms. The
// panel has to be idle from the click on, although the tool is still waiting.
TEST(AssistantWidget, StopDuringAToolReturnsToIdleAndNewKeepsTheTotals)
{
    EnglishLocale english;
    const QString step = velto::test::tempPath("part.step");
    {
        // An empty file is enough, since the window in this rig ignores the path and reads
        // nothing.
        QFile file(step);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString openArgs = QJsonDocument(QJsonObject { { "path", step } }).toJson(QJsonDocument::Compact);
    PanelRig rig({ chatAnswer(toolCallMessage("open", "open_step", openArgs), usage(100, 7, 0.5)),
        chatAnswer(text("Fresh answer."), usage(1, 1, 0)) });
    bool idleAfterStop = false;
    rig.window.onOpen = [&] {
        QTimer::singleShot(50, [&] {
            rig.button("Stop")->click();
            // Taken within the click's own callback, so it shows that Stop frees the controls at
            // once and not when the tool ends.
            idleAfterStop = rig.idle();
        });
    };
    rig.type("Open it");
    rig.ctrlReturn();
    ASSERT_TRUE(rig.waitIdle());
    // The window's import runs on; its end reports the tool's result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.transcript().contains(QChar(0x2192)); }, kWaitMs));
    EXPECT_TRUE(idleAfterStop);
    const QStringList lines = rig.transcript().split('\n');
    ASSERT_EQ(lines.size(), 4) << rig.transcript().toStdString();
    EXPECT_EQ(lines[0], "You: Open it");
    EXPECT_TRUE(lines[1].startsWith(QString(QChar(0x2699)) + " open_step {\"path\":"));
    // "Stopped" precedes the tool's end note because the click comes long before the import is
    // over.
    EXPECT_EQ(lines[2], "Stopped");
    EXPECT_TRUE(lines[3].startsWith("open_step " + QString(QChar(0x2192))));
    QTest::qWait(300);
    // The stopped turn asks nothing more.
    EXPECT_EQ(rig.server.requests().size(), 1);
    EXPECT_EQ(rig.usage(), QString("in 100 / out 7 tokens ") + QChar(0x00b7) + " $0.5000");

    rig.button("New")->click();
    EXPECT_EQ(rig.transcript(), "");
    EXPECT_TRUE(rig.idle());
    EXPECT_EQ(rig.usage(), QString("in 100 / out 7 tokens ") + QChar(0x00b7) + " $0.5000");
    rig.type("Again");
    rig.ctrlReturn();
    ASSERT_TRUE(rig.waitIdle());
    // The next conversation starts with the system prompt; the totals go on.
    const QJsonArray next = rig.messagesOfRequest(1);
    // Only the system prompt and the new question: the stopped turn's messages went with New.
    ASSERT_EQ(next.size(), 2);
    EXPECT_EQ(next[0].toObject()["role"].toString(), "system");
    EXPECT_EQ(next[1].toObject()["content"].toString(), "Again");
    // 100 + 1 in and 7 + 1 out; the second answer cost nothing, so the sum stays at 0.5.
    EXPECT_EQ(rig.usage(), QString("in 101 / out 8 tokens ") + QChar(0x00b7) + " $0.5000");
}

// Unlike after Stop, the note that the tool reports at its end belongs to a conversation already
// cleared, so the transcript has to stay empty. The scripted "late" answer would show up there if
// the dropped turn went on to ask again.
TEST(AssistantWidget, NewDuringAToolDropsTheOldToolsEndNote)
{
    const QString step = velto::test::tempPath("part.step");
    {
        QFile file(step);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString openArgs = QJsonDocument(QJsonObject { { "path", step } }).toJson(QJsonDocument::Compact);
    PanelRig rig({ chatAnswer(toolCallMessage("open", "open_step", openArgs)), chatAnswer(text("late")) });
    rig.window.onOpen = [&] { QTimer::singleShot(50, [&] { rig.button("New")->click(); }); };
    rig.type("Open it");
    rig.ctrlReturn();
    // The tool runs inside the event loop, so only its end can be seen here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.window.toolModelLoadCount() == 1; }, kWaitMs));
    // The count rises when the import ends, which may be before the tool notices; this wait lets a
    // stray note or request appear first.
    QTest::qWait(300);
    EXPECT_EQ(rig.transcript(), "");
    EXPECT_TRUE(rig.idle());
}

TEST(AssistantWidget, SettingsTakeEffectOnTheNextSendAndTheDefaultPromptIsEmbedded)
{
    PanelRig rig({ chatAnswer(text("ok")) });
    EXPECT_TRUE(AssistantWidget::systemPrompt().contains("Manufacturing dimensioning"));
    // Changed after the panel was built, so the label and the request body can show the new values
    // only if the panel reads the settings again for the send.
    QSettings().setValue("llm/model", "vendor/other");
    QSettings().setValue("llm/systemPrompt", "Be brief.");
    EXPECT_EQ(AssistantWidget::systemPrompt(), "Be brief.");
    rig.type("hi");
    rig.ctrlReturn();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.panel->findChild<QLabel*>("modelLabel")->text(), "vendor/other");
    const QJsonObject body
        = QJsonDocument::fromJson(rig.server.requests()[0].toObject()["body"].toString().toUtf8()).object();
    EXPECT_EQ(body["model"].toString(), "vendor/other");
    EXPECT_EQ(body["messages"].toArray()[0].toObject()["content"].toString(), "Be brief.");
}

} // namespace
