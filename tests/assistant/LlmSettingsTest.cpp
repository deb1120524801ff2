#include "assistant/LlmSettings.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

using velto::test::ScopedEnv;
namespace LlmSettings = velto::LlmSettings;

TEST(LlmSettings, ValuesComeBackAsStoredOrWithTheirDefaults)
{
    EXPECT_EQ(LlmSettings::baseUrl(), "https://openrouter.ai/api/v1");
    EXPECT_EQ(LlmSettings::model(), "anthropic/claude-sonnet-4.5");
    EXPECT_EQ(LlmSettings::maxIterations(), 25);
    EXPECT_EQ(LlmSettings::systemPrompt(), "");

    LlmSettings::setBaseUrl("http://127.0.0.1:9/api/v1/");
    LlmSettings::setModel(" vendor/m ");
    EXPECT_EQ(LlmSettings::baseUrl(), "http://127.0.0.1:9/api/v1/");
    EXPECT_EQ(LlmSettings::model(), " vendor/m ");
    LlmSettings::setBaseUrl("");
    EXPECT_EQ(LlmSettings::baseUrl(), "");

    // Only an edit of the store sets the prompt; a single blank is a prompt.
    QSettings().setValue("llm/systemPrompt", " ");
    EXPECT_EQ(LlmSettings::systemPrompt(), " ");
}

TEST(LlmSettings, IterationCapFallsBackTo25ForValuesThatAreNotAPositiveNumber)
{
    const std::pair<QVariant, int> cases[] = {
        { 0, 25 },
        { -5, 25 },
        { "abc", 25 },
        { "", 25 },
        { 200, 200 },
        { "7", 7 },
        { 1, 1 },
    };
    for (const auto& [stored, expected] : cases) {
        QSettings().setValue("llm/maxIterations", stored);
        EXPECT_EQ(LlmSettings::maxIterations(), expected) << stored.toString().toStdString();
    }
    LlmSettings::setMaxIterations(-3);
    EXPECT_EQ(QSettings().value("llm/maxIterations").toInt(), -3);
    EXPECT_EQ(LlmSettings::maxIterations(), 25);
}

TEST(LlmSettings, KeyFallsBackToTheEnvironmentWhenNothingUsableIsStored)
{
    {
        ScopedEnv env("OPENROUTER_API_KEY", std::nullopt);
        EXPECT_EQ(LlmSettings::apiKey(), "");
        EXPECT_FALSE(LlmSettings::hasStoredApiKey());
    }
    ScopedEnv env("OPENROUTER_API_KEY", QByteArray("sk-env"));
    EXPECT_EQ(LlmSettings::apiKey(), "sk-env");
    // Data that is no protected key at all (a hand edit, a key pasted into
    // the file): still "stored", but only the environment's key is used.
    for (const QByteArray& stored : { QByteArray("sk-plain-text"), QByteArray("c2stcGxhaW4="), QByteArray("!!") }) {
        QSettings().setValue("llm/apiKey", stored);
        EXPECT_TRUE(LlmSettings::hasStoredApiKey());
        EXPECT_EQ(LlmSettings::apiKey(), "sk-env") << stored.constData();
    }
    LlmSettings::setApiKey("");
    EXPECT_FALSE(LlmSettings::hasStoredApiKey());
    EXPECT_FALSE(QSettings().contains("llm/apiKey"));
}

// The key storage in a process of its own (velto-key-probe) under
// keyring_session.sh: a private session bus with a real gnome-keyring daemon.
class KeyStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = velto::test::tempPath("home");
        QDir().mkpath(m_home);
    }

    // The probe's output lines, run in a keyring session ("unlocked" or
    // "bare") or, with an empty mode, without any session bus.
    QStringList probe(const QString& mode, const QStringList& steps, const QByteArray& envKey = {}) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.remove("DISPLAY");
        env.remove("OPENROUTER_API_KEY");
        if (!envKey.isEmpty())
            env.insert("OPENROUTER_API_KEY", QString::fromUtf8(envKey));
        if (mode.isEmpty()) {
            env.insert("HOME", m_home);
            env.insert("XDG_CONFIG_HOME", m_home + "/config");
            env.insert("XDG_RUNTIME_DIR", m_home); // no bus socket there
            process.setProcessEnvironment(env);
            process.start(VELTO_KEY_PROBE, steps);
        } else {
            process.setProcessEnvironment(env);
            process.start(velto::test::sourceDir() + "/tests/assistant/keyring_session.sh",
                QStringList { m_home, mode, VELTO_KEY_PROBE } + steps);
        }
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished(5000);
            ADD_FAILURE() << "the key probe did not finish";
            return {};
        }
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    QByteArray settingsFileText() const
    {
        QFile file(m_home + "/config/Velto/Velto.conf");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString m_home;
};

TEST_F(KeyStorage, KeyringKeepsTheTrimmedKeyAcrossSessionsAndTheSettingsNeverSeeIt)
{
    const QString key = "sk-or-v1-0123456789abcdef";
    EXPECT_EQ(probe("unlocked", { "status", "store=  " + key + "\n", "has", "key" }),
        QStringList({ "available", "stored", "has", "key=" + key }));
    const QByteArray settings = settingsFileText();
    ASSERT_TRUE(settings.contains("apiKey")) << settings.constData();
    EXPECT_FALSE(settings.contains(key.toUtf8()));
    EXPECT_FALSE(settings.contains(key.toUtf8().toBase64()));
    EXPECT_FALSE(settings.contains("0123456789abcdef"));

    // A new login: the daemon reopens the keyring file, and the stored key
    // still wins over the environment's.
    EXPECT_EQ(probe("unlocked", { "key" }, "sk-env"), QStringList({ "key=" + key }));

    // Replacing and then removing it leaves nothing behind.
    EXPECT_EQ(probe("unlocked", { "store=sk-second", "key", "clear", "has", "key" }, "sk-env"),
        QStringList({ "stored", "key=sk-second", "cleared", "none", "key=sk-env" }));
    EXPECT_FALSE(settingsFileText().contains("sk-second"));
}

TEST_F(KeyStorage, SettingsWhoseKeyringItemIsGoneGiveWayToTheEnvironment)
{
    ASSERT_EQ(probe("unlocked", { "store=sk-here" }), QStringList({ "stored" }));
    // The same settings under another user's keyring, which holds no such item.
    QDir(m_home + "/data").removeRecursively();
    EXPECT_EQ(probe("unlocked", { "has", "key" }, "sk-env"), QStringList({ "has", "key=sk-env" }));
}

TEST_F(KeyStorage, WithoutSessionBusOrUsableKeyringNothingIsStoredAndNothingPrompts)
{
    const QStringList noBus = probe("", { "status", "store=sk-x", "has", "key" }, "sk-env");
    ASSERT_EQ(noBus.size(), 4);
    EXPECT_TRUE(noBus[0].startsWith("unavailable: No desktop keyring is reachable (no session bus)"))
        << noBus[0].toStdString();
    EXPECT_TRUE(noBus[0].contains("OPENROUTER_API_KEY"));
    EXPECT_EQ(noBus.mid(1), QStringList({ "not stored", "none", "key=sk-env" }));
    EXPECT_FALSE(settingsFileText().contains("sk-x"));

    // A daemon with no keyring at all: creating one would prompt for a
    // password, so storage counts as unavailable instead.
    const QStringList bare = probe("bare", { "status", "store=sk-y", "has" });
    ASSERT_EQ(bare.size(), 3);
    EXPECT_TRUE(bare[0].startsWith("unavailable: ")) << bare[0].toStdString();
    EXPECT_EQ(bare.mid(1), QStringList({ "not stored", "none" }));
}

} // namespace
