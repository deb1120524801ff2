/*
 * Keeps the accent and the density in one instance, built on first use. It holds the defaults
 * until load() reads the settings, and a setter stores an accepted change before emitting
 * changed(), so a receiver already sees the new value. The colour helpers derive lighter shades,
 * and the button height follows the density.
 */
#include "app/theme/ThemeManager.h"

#include "core/UiLanguage.h"

#include <QSettings>

#include <cmath>

namespace velto::theme {

namespace {

const QString kAccentKey = QStringLiteral("appearance/accent");
const QString kDensityKey = QStringLiteral("appearance/density");

int normalisedDensity(int density)
{
    return density == kCompact ? kCompact : kComfortable;
}

} // namespace

Manager::Manager()
    : m_accent(defaultAccent())
{
}

Manager& Manager::instance()
{
    static Manager manager;
    return manager;
}

void Manager::load()
{
    // A default-built QSettings looks under the application's organisation and name, so these must
    // be set before load() runs.
    QSettings settings;
    const QColor stored(settings.value(kAccentKey).toString());
    m_accent = stored.isValid() ? stored : defaultAccent();
    m_density = settings.value(kDensityKey).toString() == QLatin1String("compact") ? kCompact : kComfortable;
}

void Manager::setAccent(const QColor& accent)
{
    if (!accent.isValid() || accent == m_accent)
        return;
    m_accent = accent;
    QSettings().setValue(kAccentKey, m_accent.name());
    Q_EMIT changed();
}

void Manager::setDensity(int density)
{
    // Normalised before the comparison, so setDensity(7) while comfortable counts as no change and
    // emits nothing.
    const int value = normalisedDensity(density);
    if (value == m_density)
        return;
    m_density = value;
    QSettings().setValue(
        kDensityKey, m_density == kCompact ? QStringLiteral("compact") : QStringLiteral("comfortable"));
    Q_EMIT changed();
}

QColor defaultAccent()
{
    return QColor(0x2f, 0x6f, 0xed);
}

QColor blend(const QColor& a, const QColor& b, double t)
{
    // With t = 0.9 toward white, a red of 47 gives 47 * 0.1 + 255 * 0.9 = 234.2, so 234.
    const auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x * (1.0 - t) + y * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), 255);
}

QColor accentSoft(const QColor& accent)
{
    return blend(accent, QColor(255, 255, 255), 0.9);
}

QColor accentMid(const QColor& accent)
{
    return blend(accent, QColor(255, 255, 255), 0.45);
}

bool isJapaneseUi()
{
    return isJapaneseUiLanguage();
}

int ribbonButtonHeight()
{
    const bool compact = Manager::instance().density() == kCompact;
    if (isJapaneseUi())
        return compact ? 44 : 50;
    return compact ? 40 : 46;
}

} // namespace velto::theme
