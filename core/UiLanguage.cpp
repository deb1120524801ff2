/*
 * Picks the interface language code from the environment, the settings or the system locale, in
 * that order, and tests a code for Japanese.
 */
#include "core/UiLanguage.h"

#include <QLocale>
#include <QSettings>

namespace velto {

QString uiLanguage()
{
    const QString fromEnvironment = QString::fromUtf8(qgetenv("VELTO_UI_LANGUAGE")).trimmed().toLower();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;

    const QString stored
        = QSettings().value(QStringLiteral("ui/language"), QStringLiteral("system")).toString().trimmed().toLower();
    if (!stored.isEmpty() && stored != QLatin1String("system"))
        return stored;

    // QLocale names a locale like "ja_JP", so this gives "ja_jp", which isJapaneseLanguage matches
    // by its "ja_" prefix.
    return QLocale::system().name().replace(QLatin1Char('-'), QLatin1Char('_')).toLower();
}

bool isJapaneseLanguage(const QString& code)
{
    return code == QLatin1String("ja") || code == QLatin1String("japanese") || code.startsWith(QLatin1String("ja_"))
        || code.startsWith(QLatin1String("ja-"));
}

bool isJapaneseUiLanguage()
{
    return isJapaneseLanguage(uiLanguage());
}

} // namespace velto
