/*
 * The UI language comes from the environment variable, then the stored setting, then the system
 * locale, trimmed and in lower case. The first test sets both sources for each row and reads the
 * result; the second passes codes straight to the Japanese check, which expects lower case.
 */
#include "core/UiLanguage.h"

#include "tests/support/ScopedEnv.h"

#include <QLocale>
#include <QSettings>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct LanguageCase {
    const char* name;
    // Unset and empty are separate inputs here, though both fall through to the setting.
    std::optional<QByteArray> environment;
    std::optional<QString> stored;
    QString expected; // "<system>" stands for the system locale
    bool japanese;
};

TEST(UiLanguage, EnvironmentThenSettingThenSystemLocale)
{
    const QString system = QLocale::system().name().toLower();
    // "system" depends on its source: from the environment it is kept as a code, from the setting
    // it means the locale.
    const LanguageCase cases[] = {
        { "environment in capitals with blanks", QByteArray("  JA-JP "), QString("en"), "ja-jp", true },
        { "environment wins over the setting", QByteArray("en"), QString("ja"), "en", false },
        { "system in the environment is a language of its own", QByteArray("system"), QString("ja"), "system", false },
        { "empty environment falls through", QByteArray(""), QString(" JA_jp "), "ja_jp", true },
        { "japanese word", QByteArray("Japanese"), std::nullopt, "japanese", true },
        { "ja followed by a letter", QByteArray("jax"), std::nullopt, "jax", false },
        { "java is not Japanese", QByteArray("java"), std::nullopt, "java", false },
        { "stored system means the locale", std::nullopt, QString("System"), "<system>", false },
        { "blank setting means the locale", std::nullopt, QString("   "), "<system>", false },
        { "nothing at all", std::nullopt, std::nullopt, "<system>", false },
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.name);
        velto::test::ScopedEnv env("VELTO_UI_LANGUAGE", c.environment);
        QSettings settings;
        if (c.stored)
            settings.setValue("ui/language", *c.stored);
        else
            settings.remove("ui/language");
        settings.sync();
        const QString expected = c.expected == "<system>" ? system : c.expected;
        EXPECT_EQ(velto::uiLanguage().toStdString(), expected.toStdString());
        // The system locale may or may not be Japanese on a given machine, so those rows leave the
        // flag unchecked.
        if (c.expected != "<system>") {
            EXPECT_EQ(velto::isJapaneseUiLanguage(), c.japanese);
        }
    }
}

TEST(UiLanguage, JapaneseCodes)
{
    // Accepts "ja" alone, "ja" followed by a hyphen or underscore, and the whole word "japanese".
    for (const char* code : { "ja", "japanese", "ja_jp", "ja-jp", "ja_" })
        EXPECT_TRUE(velto::isJapaneseLanguage(QString::fromLatin1(code))) << code;
    // A blank does not count as a separator.
    for (const char* code : { "", "j", "jp", "jav", "en_ja", "JA", "ja jp" })
        EXPECT_FALSE(velto::isJapaneseLanguage(QString::fromLatin1(code))) << code;
}

} // namespace
