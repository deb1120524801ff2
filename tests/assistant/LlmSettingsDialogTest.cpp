// The assistant's settings dialog: its model list against a scripted gateway
// on 127.0.0.1, and its key handling both without any keyring and, in a
// process of its own, with a real keyring daemon on a private session bus
// (keyring_session.sh).
#include "assistant/LlmSettingsDialog.h"
#include "assistant/LlmSettings.h"

#include "tests/support/LoopbackChatServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using velto::test::LoopbackChatServer;
using velto::test::ScopedEnv;
namespace LlmSettings = velto::LlmSettings;

constexpr int kWaitMs = 20000;
constexpr char kInSession[] = "VELTO_DIALOG_IN_KEYRING_SESSION";

struct Dialog {
    LlmSettingsDialog dialog;

    Dialog() { dialog.show(); }
    QLineEdit* key() { return dialog.findChild<QLineEdit*>("keyField"); }
    QLineEdit* baseUrl() { return dialog.findChild<QLineEdit*>("baseUrlField"); }
    QComboBox* model() { return dialog.findChild<QComboBox*>("modelBox"); }
    QSpinBox* iterations() { return dialog.findChild<QSpinBox*>("iterations"); }
    QString keyStatus() { return dialog.findChild<QLabel*>("keyStatus")->text(); }
    QString fetchStatus() { return dialog.findChild<QLabel*>("fetchStatus")->text(); }
    QPushButton* button(const QString& text)
    {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text().remove('&') == text)
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    // Types as the user does, so the dialog hears the edit.
    void typeKey(const QString& text) { QTest::keyClicks(key(), text); }
    void ok() { button("OK")->click(); }
    void cancel() { button("Cancel")->click(); }
    bool accepted() const { return dialog.result() == QDialog::Accepted && !dialog.isVisible(); }
    bool fetch()
    {
        // A fetch that cannot start fails at once and leaves the button
        // enabled; one that goes out disables it until its answer.
        button("Fetch list")->click();
        return QTest::qWaitFor([&] { return button("Fetch list")->isEnabled(); }, kWaitMs);
    }
};

QByteArray settingsFileText()
{
    QSettings().sync();
    QFile file(velto::test::tempDir() + "/settings/Velto/Velto.conf");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// No session bus: the keyring cannot be reached.
struct NoKeyring {
    ScopedEnv bus { "DBUS_SESSION_BUS_ADDRESS", std::nullopt };
    ScopedEnv runtime { "XDG_RUNTIME_DIR", velto::test::tempDir().toUtf8() };
};

QString authorizationOf(const QJsonValue& request)
{
    return request.toObject()["headers"].toObject()["authorization"].toString();
}

TEST(LlmSettingsDialog, OpensWithTheStoredValuesAndStoresThemOnOkOnly)
{
    NoKeyring none;
    ScopedEnv envKey("OPENROUTER_API_KEY", std::nullopt);
    QSettings().setValue("llm/model", "vendor/stored");
    QSettings().setValue("llm/baseUrl", "https://gateway.example/api/v1");
    QSettings().setValue("llm/maxIterations", 0);
    {
        Dialog d;
        EXPECT_EQ(d.dialog.windowTitle(), "AI Assistant Settings");
        EXPECT_GE(d.dialog.minimumWidth(), 460);
        EXPECT_EQ(d.model()->currentText(), "vendor/stored");
        EXPECT_EQ(d.model()->count(), 0);
        EXPECT_EQ(d.baseUrl()->text(), "https://gateway.example/api/v1");
        EXPECT_EQ(d.iterations()->value(), 25);
        EXPECT_EQ(d.key()->echoMode(), QLineEdit::Password);
        // The cap cannot leave 1 to 200.
        d.iterations()->setValue(0);
        EXPECT_EQ(d.iterations()->value(), 1);
        d.iterations()->setValue(500);
        EXPECT_EQ(d.iterations()->value(), 200);
        d.model()->setEditText("  ");
        d.baseUrl()->setText("  ");
        d.iterations()->setValue(7);
        d.cancel();
    }
    // Cancel stored nothing.
    EXPECT_EQ(LlmSettings::baseUrl(), "https://gateway.example/api/v1");
    EXPECT_EQ(QSettings().value("llm/maxIterations").toInt(), 0);
    {
        Dialog d;
        d.model()->setEditText("  ");
        d.baseUrl()->setText("  ");
        d.iterations()->setValue(7);
        d.ok();
        EXPECT_TRUE(d.accepted());
    }
    // An empty box keeps the model; an empty base URL is the default.
    EXPECT_EQ(LlmSettings::model(), "vendor/stored");
    EXPECT_EQ(LlmSettings::baseUrl(), LlmSettings::defaultBaseUrl());
    EXPECT_EQ(LlmSettings::maxIterations(), 7);
    {
        Dialog d;
        d.model()->setEditText(" vendor/new ");
        d.baseUrl()->setText(" http://127.0.0.1:9/api/v1 ");
        d.ok();
    }
    EXPECT_EQ(LlmSettings::model(), "vendor/new");
    EXPECT_EQ(LlmSettings::baseUrl(), "http://127.0.0.1:9/api/v1");
}

TEST(LlmSettingsDialog, WithoutAKeyringTheKeyIsRefusedAndNothingIsSaved)
{
    NoKeyring none;
    ScopedEnv envKey("OPENROUTER_API_KEY", std::nullopt);
    Dialog d;
    const QString unavailable
        = QString::fromUtf8("Secure key storage is unavailable on this platform \u2014 the key will not be persisted.");
    EXPECT_TRUE(d.keyStatus().startsWith(unavailable)) << d.keyStatus().toStdString();
    EXPECT_TRUE(d.keyStatus().contains("OPENROUTER_API_KEY")) << d.keyStatus().toStdString();
    d.typeKey("sk-or-secret");
    d.model()->setEditText("vendor/typed");
    d.ok();
    EXPECT_FALSE(d.accepted());
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_TRUE(d.keyStatus().startsWith("The key could not be stored, so nothing was saved."))
        << d.keyStatus().toStdString();
    EXPECT_FALSE(LlmSettings::hasStoredApiKey());
    EXPECT_FALSE(QSettings().contains("llm/model"));
    EXPECT_FALSE(settingsFileText().contains("sk-or-secret"));
    // Without a key the other settings are stored.
    d.key()->clear();
    d.ok();
    EXPECT_TRUE(d.accepted());
    EXPECT_EQ(LlmSettings::model(), "vendor/typed");
}

TEST(LlmSettingsDialog, FetchListFillsTheBoxAndKeepsTheTypedModel)
{
    ScopedEnv envKey("OPENROUTER_API_KEY", std::nullopt);
    const QJsonObject models { { "status", 200 },
        { "body",
            QJsonObject { { "data",
                QJsonArray { QJsonObject { { "id", "b/two" } }, QJsonObject { { "id", "" } }, QJsonObject {},
                    QJsonObject { { "id", "a/one" } } } } } } };
    LoopbackChatServer server({ models,
        QJsonObject { { "status", 401 },
            { "body", QJsonObject { { "error", QJsonObject { { "message", "No auth credentials found" } } } } } } });
    QSettings().setValue("llm/baseUrl", server.baseUrl());
    Dialog d;
    d.model()->setEditText("my/typed-model");
    d.button("Fetch list")->click();
    EXPECT_FALSE(d.button("Fetch list")->isEnabled());
    EXPECT_EQ(d.fetchStatus(), QString::fromUtf8("Fetching model list\u2026"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.button("Fetch list")->isEnabled(); }, kWaitMs));
    EXPECT_EQ(d.fetchStatus(), "2 models loaded");
    ASSERT_EQ(d.model()->count(), 2);
    EXPECT_EQ(d.model()->itemText(0), "b/two");
    EXPECT_EQ(d.model()->itemText(1), "a/one");
    EXPECT_EQ(d.model()->currentText(), "my/typed-model");
    const QJsonObject request = server.requests()[0].toObject();
    EXPECT_EQ(request["method"].toString(), "GET");
    EXPECT_EQ(request["path"].toString(), "/api/v1/models");

    // Repeated, now answered 401: the box keeps what it has.
    ASSERT_TRUE(d.fetch());
    EXPECT_TRUE(d.fetchStatus().startsWith("Could not fetch models (HTTP 401): ")) << d.fetchStatus().toStdString();
    EXPECT_EQ(d.model()->count(), 2);
    EXPECT_EQ(d.model()->currentText(), "my/typed-model");

    // No HTTP answer at all: an empty base URL.
    d.baseUrl()->setText("  ");
    ASSERT_TRUE(d.fetch());
    EXPECT_EQ(d.fetchStatus(), "Could not fetch models: The API base URL must begin with https:// or http://: ");
    d.cancel();
    // Models fetched and chosen, but cancelled: nothing stored.
    EXPECT_FALSE(QSettings().contains("llm/model"));
}

TEST(LlmSettingsDialog, FetchListSendsTheStoredKeyOnlyToTheStoredBaseUrl)
{
    const QJsonObject models { { "status", 200 }, { "body", QJsonObject { { "data", QJsonArray {} } } } };
    LoopbackChatServer stored({ models });
    LoopbackChatServer typed({ models });
    ScopedEnv envKey("OPENROUTER_API_KEY", QByteArray("sk-env-key"));
    QSettings().setValue("llm/baseUrl", stored.baseUrl());
    Dialog d;
    ASSERT_TRUE(d.fetch());
    EXPECT_EQ(d.fetchStatus(), "0 models loaded");
    // Differences of spelling only still name the stored gateway.
    d.baseUrl()->setText(" " + stored.baseUrl() + "/ ");
    ASSERT_TRUE(d.fetch());
    ASSERT_EQ(stored.requests().size(), 2);
    EXPECT_EQ(authorizationOf(stored.requests()[0]), "Bearer sk-env-key");
    EXPECT_EQ(authorizationOf(stored.requests()[1]), "Bearer sk-env-key");

    // A base URL typed here and not yet confirmed gets no key...
    d.baseUrl()->setText(typed.baseUrl());
    ASSERT_TRUE(d.fetch());
    // ...unless the user typed a key here too; it travels trimmed.
    d.typeKey(" sk-typed ");
    ASSERT_TRUE(d.fetch());
    ASSERT_EQ(typed.requests().size(), 2);
    EXPECT_EQ(authorizationOf(typed.requests()[0]), "");
    EXPECT_EQ(authorizationOf(typed.requests()[1]), "Bearer sk-typed");
    d.cancel();
    EXPECT_EQ(LlmSettings::baseUrl(), stored.baseUrl());
}

// For a person to look at: the dialog after a fetch, with a key typed.
TEST(LlmSettingsDialog, Screenshot)
{
    const QString dir = qEnvironmentVariable("VELTO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set VELTO_SCREENSHOT_DIR to write the screenshot";
    NoKeyring none;
    const QJsonObject models { { "status", 200 },
        { "body", QJsonObject { { "data", QJsonArray { QJsonObject { { "id", "vendor/a" } } } } } } };
    LoopbackChatServer server({ models });
    QSettings().setValue("llm/baseUrl", server.baseUrl());
    Dialog d;
    ASSERT_TRUE(d.fetch());
    d.typeKey("sk-or-v1-typed");
    QDir().mkpath(dir);
    EXPECT_TRUE(d.dialog.grab().save(dir + "/llm-settings-dialog.png"));
}

// The key cases run in a process of their own on a private session bus with
// a real keyring daemon; this case starts that process and checks that all
// of them ran and passed.
TEST(LlmSettingsDialog, KeyHandlingInAPrivateKeyringSession)
{
    if (qEnvironmentVariableIsSet(kInSession))
        GTEST_SKIP() << "this is the session's own run";
    const QString home = velto::test::tempPath("home");
    QDir().mkpath(home);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.remove("OPENROUTER_API_KEY");
    env.insert(kInSession, "1");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(velto::test::sourceDir() + "/tests/assistant/keyring_session.sh",
        { home, "unlocked", QCoreApplication::applicationFilePath(), "--gtest_filter=LlmSettingsDialogInKeyring.*" });
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished(5000);
        FAIL() << "the keyring session did not finish";
    }
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 3 tests.")) << output.toStdString();
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
}

class LlmSettingsDialogInKeyring : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kInSession))
            GTEST_SKIP() << "runs inside LlmSettingsDialog.KeyHandlingInAPrivateKeyringSession";
    }
};

TEST_F(LlmSettingsDialogInKeyring, TheStoredKeyIsNeverShownAndOnlyOkWithANewKeyOrClearChangesIt)
{
    const QString key = "sk-or-v1-stored-0123";
    {
        Dialog d;
        EXPECT_EQ(d.keyStatus(), QString("No key configured. Create one at ") + LlmSettingsDialog::keysPageUrl() + ".");
        // A pasted key with its line break: stored without it.
        d.key()->setFocus();
        d.typeKey(key);
        d.key()->insert("\n");
        EXPECT_EQ(d.keyStatus(),
            "The new key will be stored in the desktop keyring (Secret Service, this user account only).");
        d.ok();
        ASSERT_TRUE(d.accepted());
    }
    EXPECT_EQ(LlmSettings::apiKey(), key);
    const QByteArray file = settingsFileText();
    EXPECT_TRUE(file.contains("apiKey")) << file.constData();
    EXPECT_FALSE(file.contains(key.toUtf8())) << file.constData();
    EXPECT_FALSE(file.contains("0123")) << file.constData();

    // Opened again: the field is empty; OK with it empty, or holding only
    // blanks, keeps the key.
    for (const QString& typed : { QString(), QString("   ") }) {
        Dialog d;
        EXPECT_EQ(d.key()->text(), "");
        EXPECT_EQ(d.keyStatus(), "A key is stored in the desktop keyring. Leave empty to keep it.");
        d.typeKey(typed);
        d.ok();
        ASSERT_TRUE(d.accepted());
        EXPECT_EQ(LlmSettings::apiKey(), key);
    }
    // Clear, then Cancel: kept.
    {
        Dialog d;
        d.button("Clear")->click();
        EXPECT_EQ(d.keyStatus(), "The stored key will be removed on OK.");
        d.cancel();
    }
    EXPECT_EQ(LlmSettings::apiKey(), key);
    // Clear, then a new key: the new key.
    {
        Dialog d;
        d.button("Clear")->click();
        d.typeKey("sk-second");
        EXPECT_NE(d.keyStatus(), "The stored key will be removed on OK.");
        d.ok();
    }
    EXPECT_EQ(LlmSettings::apiKey(), "sk-second");
    // Clear, then OK: removed.
    {
        Dialog d;
        d.button("Clear")->click();
        d.ok();
        ASSERT_TRUE(d.accepted());
    }
    EXPECT_FALSE(LlmSettings::hasStoredApiKey());
    EXPECT_EQ(LlmSettings::apiKey(), "");
}

TEST_F(LlmSettingsDialogInKeyring, WithoutAStoredKeyTheEnvironmentKeyIsNamed)
{
    ScopedEnv envKey("OPENROUTER_API_KEY", QByteArray("sk-env"));
    Dialog d;
    EXPECT_EQ(
        d.keyStatus(), QString::fromUtf8("No key stored \u2014 using the OPENROUTER_API_KEY environment variable."));
}

TEST_F(LlmSettingsDialogInKeyring, FetchListAfterClearUsesNoStoredKey)
{
    const QJsonObject models { { "status", 200 }, { "body", QJsonObject { { "data", QJsonArray {} } } } };
    LoopbackChatServer server({ models });
    ScopedEnv envKey("OPENROUTER_API_KEY", std::nullopt);
    QSettings().setValue("llm/baseUrl", server.baseUrl());
    ASSERT_TRUE(LlmSettings::setApiKey("sk-stored"));
    Dialog d;
    ASSERT_TRUE(d.fetch());
    d.button("Clear")->click();
    ASSERT_TRUE(d.fetch());
    d.cancel();
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(authorizationOf(server.requests()[0]), "Bearer sk-stored");
    EXPECT_EQ(authorizationOf(server.requests()[1]), "");
    EXPECT_EQ(LlmSettings::apiKey(), "sk-stored");
}

} // namespace
