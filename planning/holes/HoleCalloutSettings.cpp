/*
 * Keeps the user's callout words and hole colour rules in QSettings and converts colours to and
 * from their stored text. Loads start from computed defaults and replace them key by key, so a
 * partly filled store still gives complete settings. Saves write through the same keys and end in
 * finishWriting, which reports whether the store accepted them. Each call opens its own QSettings
 * object, so loads and saves share no state but the store itself.
 */
#include "planning/holes/HoleCalloutSettings.h"

#include "core/UiLanguage.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

const QString kCounterboreName = QStringLiteral("dimensions/counterbore/name");
const QString kCounterboreDepthSymbol = QStringLiteral("dimensions/counterbore/depthSymbol");
const QString kCounterboreColorRecognition = QStringLiteral("dimensions/counterbore/colorRecognitionEnabled");
const QString kHoleDepthSymbol = QStringLiteral("dimensions/holeDepthSymbol");

// The store the dimension profile uses, so the "dimensions" group lives in one
// file whatever the application's own names are.
QSettings openSettings()
{
    // QSettings cannot be copied, so this has to stay a directly returned temporary, which is
    // built in the caller's variable.
    return QSettings(QStringLiteral("Velto"), QStringLiteral("Velto"));
}

bool finishWriting(QSettings& settings)
{
    // setValue alone may only change memory; sync pushes the values out, and only then does the
    // status tell whether writing worked.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

int channelByte(double channel)
{
    // Converting NaN to an integer is undefined, so non-finite channels become 0 first. Otherwise
    // 0.5 gives 127.5 and rounds to 128, while 1.2 gives 306 and is held at 255.
    if (!std::isfinite(channel))
        return 0;
    return static_cast<int>(std::clamp(std::round(channel * 255.0), 0.0, 255.0));
}

bool isHexDigit(QChar c)
{
    // Spelled out as ASCII ranges because QChar::isDigit would also accept digits of other
    // scripts.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

QString defaultHoleDepthSymbol()
{
    return isJapaneseUiLanguage() ? QStringLiteral("深さ") : QStringLiteral("depth");
}

CounterboreSettings defaultCounterboreSettings()
{
    CounterboreSettings settings;
    settings.name = isJapaneseUiLanguage() ? QStringLiteral("ザグリ") : QStringLiteral("cbore");
    settings.depthSymbol = defaultHoleDepthSymbol();
    settings.colorRecognitionEnabled = false;
    return settings;
}

QString holeColorRuleKey(const HoleColorRule& rule, const QString& field)
{
    // The two-argument form fills both places in one pass, so a "%2" inside the rule key would not
    // be replaced by the field.
    return QStringLiteral("dimensions/holeColorRules/%1/%2").arg(rule.key, field);
}

QString holeColorText(const RgbColor& color)
{
    // Width 2 with a "0" fill keeps small channels at two digits, which parseHoleColorText needs
    // for its fixed length of six. (1.0, 0.5, 0.0) gives "#FF8000".
    return QStringLiteral("#%1%2%3")
        .arg(channelByte(color.red), 2, 16, QLatin1Char('0'))
        .arg(channelByte(color.green), 2, 16, QLatin1Char('0'))
        .arg(channelByte(color.blue), 2, 16, QLatin1Char('0'))
        .toUpper();
}

bool parseHoleColorText(const QString& text, RgbColor& color)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    // Each character is checked: the number parser alone would take a sign or
    // a "0x" prefix.
    if (digits.size() != 6 || !std::all_of(digits.cbegin(), digits.cend(), isHexDigit))
        return false;
    // Six checked hex digits cannot fail or overflow, so the conversion flag is not needed. The
    // caller's colour is written only from here on and stays as it was on failure.
    const unsigned value = digits.toUInt(nullptr, 16);
    color.red = ((value >> 16) & 255U) / 255.0;
    // Text holds 8 bits a channel, so 0.5 saved as 80 returns as 128/255, about 0.502; saving that
    // again gives 80, so the value does not drift.
    color.green = ((value >> 8) & 255U) / 255.0;
    color.blue = (value & 255U) / 255.0;
    return true;
}

CounterboreSettings loadCounterboreSettings()
{
    const QSettings settings = openSettings();
    // Computed at each load, so a key never saved follows the current interface language, even
    // when the other keys are stored.
    const CounterboreSettings defaults = defaultCounterboreSettings();
    CounterboreSettings loaded;
    // The default stands in only for a missing key; a word stored as empty stays empty, and
    // calloutPrefix then leaves it out.
    loaded.name = settings.value(kCounterboreName, defaults.name).toString();
    loaded.depthSymbol = settings.value(kCounterboreDepthSymbol, defaults.depthSymbol).toString();
    loaded.colorRecognitionEnabled
        = settings.value(kCounterboreColorRecognition, defaults.colorRecognitionEnabled).toBool();
    return loaded;
}

QString loadHoleDepthSymbol()
{
    return openSettings().value(kHoleDepthSymbol, defaultHoleDepthSymbol()).toString();
}

std::vector<HoleColorRule> loadHoleColorRules()
{
    const QSettings settings = openSettings();
    // The defaults decide which rules exist and in what order. Store entries under other rule keys
    // are not read.
    std::vector<HoleColorRule> rules = defaultHoleColorRules();
    for (HoleColorRule& rule : rules) {
        RgbColor stored;
        // Parsing goes into a separate variable, so a malformed text leaves the default in place.
        // With no stored colour the default itself passes through text and is rounded to 8-bit
        // channels.
        if (parseHoleColorText(
                settings.value(holeColorRuleKey(rule, QStringLiteral("color")), holeColorText(rule.color)).toString(),
                stored))
            rule.color = stored;
        rule.diameterPrefix
            = settings.value(holeColorRuleKey(rule, QStringLiteral("diameterPrefix")), rule.diameterPrefix).toString();
        rule.diameterSuffix
            = settings.value(holeColorRuleKey(rule, QStringLiteral("diameterSuffix")), rule.diameterSuffix).toString();
        rule.positionToleranceEnabled = settings
                                            .value(holeColorRuleKey(rule, QStringLiteral("positionToleranceEnabled")),
                                                rule.positionToleranceEnabled)
                                            .toBool();
        bool ok = false;
        const double tolerance
            = settings.value(holeColorRuleKey(rule, QStringLiteral("positionTolerance")), rule.positionTolerance)
                  .toDouble(&ok);
        // Unreadable text clears ok and gives 0, as does -0.1. A missing key yields the default
        // tolerance, which passes the same test.
        rule.positionTolerance = ok && std::isfinite(tolerance) && tolerance >= 0.0 ? tolerance : 0.0;
    }
    return rules;
}

bool saveCounterboreSettings(const CounterboreSettings& counterbore)
{
    QSettings settings = openSettings();
    settings.setValue(kCounterboreName, counterbore.name);
    settings.setValue(kCounterboreDepthSymbol, counterbore.depthSymbol);
    settings.setValue(kCounterboreColorRecognition, counterbore.colorRecognitionEnabled);
    return finishWriting(settings);
}

bool saveHoleDepthSymbol(const QString& symbol)
{
    QSettings settings = openSettings();
    settings.setValue(kHoleDepthSymbol, symbol);
    return finishWriting(settings);
}

bool saveHoleColorRules(const std::vector<HoleColorRule>& rules)
{
    QSettings settings = openSettings();
    // Rules are stored by key, not by position, so their order in the vector is not kept. An empty
    // vector writes nothing and leaves earlier entries in place.
    for (const HoleColorRule& rule : rules) {
        settings.setValue(holeColorRuleKey(rule, QStringLiteral("color")), holeColorText(rule.color));
        settings.setValue(holeColorRuleKey(rule, QStringLiteral("diameterPrefix")), rule.diameterPrefix);
        settings.setValue(holeColorRuleKey(rule, QStringLiteral("diameterSuffix")), rule.diameterSuffix);
        settings.setValue(
            holeColorRuleKey(rule, QStringLiteral("positionToleranceEnabled")), rule.positionToleranceEnabled);
        settings.setValue(holeColorRuleKey(rule, QStringLiteral("positionTolerance")), rule.positionTolerance);
    }
    return finishWriting(settings);
}

} // namespace velto
