/*
 * Reads and writes the roughness preferences, checking values on the way in and again on the way
 * out, because the settings store can hold anything. Colours for Ra values come from a list of
 * rules matched by near equality, not by range. A lookup can write: colorForRa adds a rule for a
 * value it does not know, and faceColor and addRecentRaValue reach it too. The recent list is kept
 * apart from the rules, so clearing it leaves the colours in place.
 */
#include "core/roughness/SurfaceRoughnessSettings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr int kDefaultRaPrecision = 1;
constexpr double kDefaultTextHeightPixels = 32.0;
constexpr double kDefaultArrowSizePixels = 10.0;
constexpr double kDefaultLeaderLandingPixels = 8.0;
constexpr std::size_t kMaxRecentValues = 10;

const QString kDefaultNotationKey = QStringLiteral("surfaceRoughness/defaultNotation");
const QString kRaPrecisionKey = QStringLiteral("surfaceRoughness/raPrecision");
const QString kTextHeightKey = QStringLiteral("surfaceRoughness/textHeightPixels");
const QString kArrowSizeKey = QStringLiteral("surfaceRoughness/arrowSizePixels");
const QString kLeaderLandingKey = QStringLiteral("surfaceRoughness/leaderLandingPixels");
const QString kFaceColoringKey = QStringLiteral("surfaceRoughness/faceColoringEnabled");
const QString kRecentKey = QStringLiteral("surfaceRoughness/recentRaValues");
const QString kRaRulesKey = QStringLiteral("surfaceRoughness/colors/raRules");

// Both names are given, so these settings do not depend on the names set on the application, as a
// plain QSettings() does. QSettings cannot be copied; returning it works because the object is
// built in place.
QSettings openSettings()
{
    return QSettings(QStringLiteral("Velto"), QStringLiteral("Velto"));
}

QString tr(const char* text)
{
    return QCoreApplication::translate("velto::SurfaceRoughnessSettings", text);
}

// Not a number reads as 0, which every numeric read rule rejects or keeps as
// the documented zero.
double readNumber(const QString& key, double fallback)
{
    const QVariant value = openSettings().value(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : 0.0;
}

void writeValue(const QString& key, const QVariant& value)
{
    QSettings settings = openSettings();
    settings.setValue(key, value);
}

QString triangleKey(int count)
{
    return QStringLiteral("surfaceRoughness/colors/triangle%1").arg(count);
}

QColor builtInTriangleColor(int count)
{
    switch (count) {
    case 1:
        return QColor(QStringLiteral("#40B861"));
    case 2:
        return QColor(QStringLiteral("#EAB72E"));
    case 3:
        return QColor(QStringLiteral("#EA6124"));
    default:
        return {};
    }
}

std::vector<RaColorRule> builtInRaRules()
{
    return {
        { 1.6, QColor(QStringLiteral("#2EA6E0")) },
        { 3.2, QColor(QStringLiteral("#4CBF7A")) },
        { 6.3, QColor(QStringLiteral("#F2A62E")) },
        { 12.5, QColor(QStringLiteral("#E04038")) },
    };
}

bool positiveFinite(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// Both callers let only finite values through, which the comparison needs: a NaN would break the
// ordering that std::stable_sort requires.
void sortByValue(std::vector<RaColorRule>& rules)
{
    std::stable_sort(
        rules.begin(), rules.end(), [](const RaColorRule& a, const RaColorRule& b) { return a.value < b.value; });
}

} // namespace

bool nearlyEqualRa(double a, double b)
{
    // The tolerance is absolute up to 1 and grows with the larger value above it: 1e-12 for 0.4,
    // 1.25e-11 for 12.5. It absorbs rounding noise only, so 1.6 and 1.61 stay distinct.
    return std::abs(a - b) <= 1e-12 * std::max({ 1.0, std::abs(a), std::abs(b) });
}

SurfaceRoughnessNotation SurfaceRoughnessSettings::defaultNotation() const
{
    // The parser leaves its output alone on failure, so a missing or unknown text yields this
    // starting value.
    SurfaceRoughnessNotation notation = SurfaceRoughnessNotation::Ra;
    parseSurfaceRoughnessNotation(openSettings().value(kDefaultNotationKey).toString(), notation);
    return notation;
}

void SurfaceRoughnessSettings::setDefaultNotation(SurfaceRoughnessNotation notation) const
{
    QString name = surfaceRoughnessNotationName(notation);
    if (name.isEmpty())
        name = surfaceRoughnessNotationName(SurfaceRoughnessNotation::Ra);
    writeValue(kDefaultNotationKey, name);
}

int SurfaceRoughnessSettings::raPrecision() const
{
    const double stored = readNumber(kRaPrecisionKey, kDefaultRaPrecision);
    // The range is tested before the cast, because converting a double that does not fit an int is
    // undefined. The negated form also catches NaN. A stored 2.9 passes and is cut to 2.
    if (!(stored >= 0.0 && stored <= 8.0))
        return kDefaultRaPrecision;
    return static_cast<int>(stored);
}

void SurfaceRoughnessSettings::setRaPrecision(int precision) const
{
    writeValue(kRaPrecisionKey, std::clamp(precision, 0, 8));
}

double SurfaceRoughnessSettings::textHeightPixels() const
{
    const double stored = readNumber(kTextHeightKey, kDefaultTextHeightPixels);
    return positiveFinite(stored) ? stored : kDefaultTextHeightPixels;
}

void SurfaceRoughnessSettings::setTextHeightPixels(double pixels) const
{
    if (positiveFinite(pixels))
        writeValue(kTextHeightKey, pixels);
}

double SurfaceRoughnessSettings::arrowSizePixels() const
{
    const double stored = readNumber(kArrowSizeKey, kDefaultArrowSizePixels);
    return positiveFinite(stored) ? stored : kDefaultArrowSizePixels;
}

void SurfaceRoughnessSettings::setArrowSizePixels(double pixels) const
{
    if (positiveFinite(pixels))
        writeValue(kArrowSizeKey, pixels);
}

double SurfaceRoughnessSettings::leaderLandingPixels() const
{
    const double stored = readNumber(kLeaderLandingKey, kDefaultLeaderLandingPixels);
    return std::isfinite(stored) && stored >= 0.0 ? stored : kDefaultLeaderLandingPixels;
}

void SurfaceRoughnessSettings::setLeaderLandingPixels(double pixels) const
{
    if (std::isfinite(pixels) && pixels >= 0.0)
        writeValue(kLeaderLandingKey, pixels);
}

bool SurfaceRoughnessSettings::faceColoringEnabled() const
{
    return openSettings().value(kFaceColoringKey, true).toBool();
}

void SurfaceRoughnessSettings::setFaceColoringEnabled(bool enabled) const
{
    writeValue(kFaceColoringKey, enabled);
}

QColor SurfaceRoughnessSettings::triangleColor(int count) const
{
    const QColor builtIn = builtInTriangleColor(count);
    if (!builtIn.isValid())
        return {};
    const QVariant stored = openSettings().value(triangleKey(count));
    if (!stored.isValid())
        return builtIn;
    const QColor color = QColor::fromString(stored.toString());
    return color.isValid() ? color : builtIn;
}

void SurfaceRoughnessSettings::setTriangleColor(int count, const QColor& color) const
{
    if (count < 1 || count > 3 || !color.isValid())
        return;
    // The name has the form "#RRGGBB" without alpha, so a translucent colour comes back opaque.
    writeValue(triangleKey(count), color.name());
}

std::vector<RaColorRule> SurfaceRoughnessSettings::raColorRules() const
{
    const QSettings settings = openSettings();
    // The key's presence decides, not the number of rules: once a list is stored, one that is
    // empty or whose entries are all unusable gives no rules and does not bring the built-in ones
    // back.
    if (!settings.contains(kRaRulesKey))
        return builtInRaRules();
    std::vector<RaColorRule> rules;
    for (const QVariant& element : settings.value(kRaRulesKey).toList()) {
        const QVariantMap map = element.toMap();
        bool ok = false;
        const double value = map.value(QStringLiteral("value")).toDouble(&ok);
        if (!ok || !positiveFinite(value))
            continue;
        const QColor color = QColor::fromString(map.value(QStringLiteral("color")).toString());
        if (!color.isValid())
            continue;
        // Checked in stored order, before sorting, so of two entries for 3.2 the first keeps its
        // colour.
        const bool seen = std::any_of(
            rules.begin(), rules.end(), [value](const RaColorRule& rule) { return nearlyEqualRa(rule.value, value); });
        if (!seen)
            rules.push_back({ value, color });
    }
    sortByValue(rules);
    return rules;
}

bool SurfaceRoughnessSettings::setRaColorRules(const std::vector<RaColorRule>& rules, QString* error) const
{
    const auto fail = [error](const char* message) {
        if (error)
            *error = tr(message);
        return false;
    };
    // All rules must pass before anything is written, so a refusal leaves the stored list whole.
    // Each rule is compared with those before it, which covers every pair once.
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (!positiveFinite(rules[i].value) || !rules[i].color.isValid())
            return fail("Ra color rules require a positive value and valid color");
        for (std::size_t j = 0; j < i; ++j) {
            if (nearlyEqualRa(rules[j].value, rules[i].value))
                return fail("Ra color values must be unique");
        }
    }
    std::vector<RaColorRule> sorted = rules;
    sortByValue(sorted);
    QVariantList stored;
    for (const RaColorRule& rule : sorted) {
        QVariantMap map;
        map.insert(QStringLiteral("value"), rule.value);
        map.insert(QStringLiteral("color"), rule.color.name());
        stored.push_back(map);
    }
    writeValue(kRaRulesKey, stored);
    if (error)
        error->clear();
    return true;
}

QColor SurfaceRoughnessSettings::colorForRa(double value) const
{
    if (!positiveFinite(value))
        return {};
    std::vector<RaColorRule> rules = raColorRules();
    for (const RaColorRule& rule : rules) {
        if (nearlyEqualRa(rule.value, value))
            return rule.color;
    }
    // The hue depends on the number of rules: four give (4 * 67 + 275) % 360 = 183, five give 250.
    // As 67 and 360 share no factor, successive counts give different hues for 360 steps, and the
    // result stays within the 0..359 that fromHsv takes.
    const int hue = static_cast<int>((rules.size() * 67 + 275) % 360);
    // Round-tripped through its name so the answer equals every later read.
    const QColor color = QColor::fromString(QColor::fromHsv(hue, 170, 220).name());
    // The whole list is stored, so the first unknown value also writes the built-in rules out;
    // from then on raColorRules reads them from the store. Order does not matter here, as
    // setRaColorRules sorts its own copy.
    rules.push_back({ value, color });
    setRaColorRules(rules);
    return color;
}

QColor SurfaceRoughnessSettings::faceColor(const SurfaceRoughnessRecord& record) const
{
    // The answer is the same whether faceColoringEnabled is on or off; that preference is not read
    // here.
    if (record.notation == SurfaceRoughnessNotation::CompanyTriangle)
        return triangleColor(record.triangleCount);
    if (record.raValue)
        return colorForRa(*record.raValue);
    return {};
}

std::vector<double> SurfaceRoughnessSettings::recentRaValues() const
{
    std::vector<double> values;
    for (const QVariant& element : openSettings().value(kRecentKey).toList()) {
        bool ok = false;
        const double value = element.toDouble(&ok);
        if (!ok || !positiveFinite(value))
            continue;
        const bool seen
            = std::any_of(values.begin(), values.end(), [value](double kept) { return nearlyEqualRa(kept, value); });
        if (seen)
            continue;
        values.push_back(value);
        if (values.size() == kMaxRecentValues)
            break;
    }
    return values;
}

void SurfaceRoughnessSettings::addRecentRaValue(double value) const
{
    if (!positiveFinite(value))
        return;
    // Called for its effect, not its answer: the value gets a colour rule before it enters the
    // list.
    colorForRa(value);
    std::vector<double> values = recentRaValues();
    // Removing the old entry first moves a repeated value to the front and keeps it from pushing
    // another out: with 3.2, 1.6 stored, adding 1.6 gives 1.6, 3.2. An eleventh distinct value
    // drops the oldest.
    std::erase_if(values, [value](double kept) { return nearlyEqualRa(kept, value); });
    values.insert(values.begin(), value);
    if (values.size() > kMaxRecentValues)
        values.resize(kMaxRecentValues);
    QVariantList stored;
    for (double kept : values)
        stored.push_back(kept);
    writeValue(kRecentKey, stored);
}

void SurfaceRoughnessSettings::clearRecentRaValues() const
{
    QSettings settings = openSettings();
    settings.remove(kRecentKey);
}

} // namespace velto
