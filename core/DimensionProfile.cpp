/*
 * Loads and saves the user's dimension defaults through QSettings. Loading starts from a default
 * style and overwrites a field when the store holds an acceptable value, so a missing or damaged
 * entry falls back rather than failing the load. Size fields are driven by tables that pair a key
 * with a style field and a test, and the same tables serve saving. The roughness values go through
 * SurfaceRoughnessSettings after the main store has been closed. The order inside loading matters,
 * because the millimetre sizes start from the pixel sizes.
 */
#include "core/DimensionProfile.h"

#include "core/DimensionLimits.h"
#include "core/DimensionStylePresets.h"
#include "core/roughness/SurfaceRoughnessSettings.h"

#include <QSettings>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace velto {

namespace {

// Keys used in more than one place are named here, so that reading and writing cannot drift apart.
const QString kNameKey = QStringLiteral("dimensionProfile/name");
const QString kHolePositionStyleKey = QStringLiteral("dimensions/holePositionStyle");
// The two fallback keys are consulted when the profile's own key is absent. Saving writes the
// profile keys, so from then on the fallbacks no longer count.
const QString kFallbackPrecisionKey = QStringLiteral("dimensions/decimalPrecision");
const QString kFallbackShowUnitSuffixKey = QStringLiteral("dimensions/showUnitSuffix");
const QString kPrecisionKey = QStringLiteral("dimensionProfile/format/precision");
const QString kShowUnitSuffixKey = QStringLiteral("dimensionProfile/format/showUnitSuffix");

// Loading and saving both open the store here and so reach the same one.
QSettings openSettings()
{
    return QSettings(QStringLiteral("Velto"), QStringLiteral("Velto"));
}

// Trimming serves the test alone; a text with some content is returned with its spaces.
QString blankToDefault(const QString& text, const QString& fallback)
{
    return text.trimmed().isEmpty() ? fallback : text;
}

// A stored text that is not a number counts as 0 and then meets the test.
double readNumber(const QSettings& settings, const QString& key, double fallback)
{
    // An absent key and an unreadable one differ: the first gives the fallback, the second 0. That
    // 0 fails `positive`, so such a size keeps its default, but it passes `nonNegative` and isUnit
    // and is then taken over as 0.
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : 0.0;
}

// The bounds are the lowest and highest number accepted for a DimensionUnit. NaN fails both
// comparisons.
bool isUnit(double value)
{
    return value >= 0.0 && value <= 6.0;
}

int clampPrecision(double value)
{
    // A NaN or an infinity from a corrupt store clamps like any other value.
    if (std::isnan(value))
        return 0;
    // The value is clamped while still a double, because converting one that does not fit into an
    // int is undefined. 12 gives 8, -3 gives 0, 2.9 is cut to 2 and positive infinity gives 8.
    return static_cast<int>(std::clamp(value, 0.0, 8.0));
}

// Sizes must be finite as well: an infinite spacing or weight would reach the
// layouts as infinite coordinates.
bool positive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

bool nonNegative(double value)
{
    return std::isfinite(value) && value >= 0.0;
}

// The field's present value doubles as the fallback, so a refused number leaves the unit as it
// was. A fraction is cut off: 2.7 selects unit 2.
void readUnit(const QSettings& settings, const QString& key, DimensionUnit& field)
{
    const double value = readNumber(settings, key, static_cast<double>(field));
    if (isUnit(value))
        field = static_cast<DimensionUnit>(static_cast<int>(value));
}

// The caller has to fill the field with its default beforehand, since that is what remains when
// the key is missing or the stored number fails the test.
void readSize(const QSettings& settings, const QString& key, double& field, bool (*accepted)(double))
{
    const double value = readNumber(settings, key, field);
    if (accepted(value))
        field = value;
}

void readBool(const QSettings& settings, const QString& key, bool& field)
{
    field = settings.value(key, field).toBool();
}

// The size keys with the test a stored value must pass; the order is the
// order of loading, and the millimetre text and arrow sizes come after the
// pixel sizes they fall back on.
struct SizeKey {
    // A plain literal keeps the table free of string construction; readSizes and writeSizes build
    // the QString when they need it.
    const char* key;
    double DimensionStyle::*field;
    // Either `positive` for sizes that cannot be zero, or `nonNegative` for gaps and overshoots
    // where zero means none. Upper bounds are left to dropUnusableStyleNumbers.
    bool (*accepted)(double);
};

// These have no tie to the other sizes. The kLeadingSizeKeys and the two tables below are separate
// so that loadStyle can place other steps between them.
const SizeKey kLeadingSizeKeys[] = {
    { "dimensionProfile/layout/firstLineOffset", &DimensionStyle::firstLineOffset, positive },
    { "dimensionProfile/layout/lineSpacing", &DimensionStyle::lineSpacing, positive },
};

// To be read before the millimetre sizes are derived, which divide these two by
// kPixelsPerMillimetre.
const SizeKey kPixelSizeKeys[] = {
    { "dimensionProfile/text/textHeightPixels", &DimensionStyle::textHeightPixels, positive },
    { "dimensionProfile/geometry/arrowSizePixels", &DimensionStyle::arrowSizePixels, positive },
};

const SizeKey kTrailingSizeKeys[] = {
    { "dimensionProfile/text/toleranceTextHeightMm", &DimensionStyle::toleranceTextHeightMm, positive },
    { "dimensionProfile/geometry/extensionSizePixels", &DimensionStyle::extensionSizePixels, positive },
    { "dimensionProfile/geometry/progressiveOvershootPixels", &DimensionStyle::progressiveOvershootPixels,
        nonNegative },
    { "dimensionProfile/leader/beforeTextPixels", &DimensionStyle::leaderLandingBeforeTextPixels, nonNegative },
    { "dimensionProfile/leader/afterTextPaddingPixels", &DimensionStyle::leaderLandingAfterTextPaddingPixels,
        nonNegative },
    { "dimensionProfile/lineWeights/text", &DimensionStyle::textLineWeightMm, positive },
    { "dimensionProfile/lineWeights/dimension", &DimensionStyle::dimensionLineWeightMm, positive },
    { "dimensionProfile/lineWeights/visible", &DimensionStyle::visibleLineWeightMm, positive },
    { "dimensionProfile/lineWeights/hidden", &DimensionStyle::hiddenLineWeightMm, positive },
    { "dimensionProfile/dxf/extensionOffset", &DimensionStyle::dxfExtensionLineOffset, nonNegative },
    { "dimensionProfile/dxf/extensionExtension", &DimensionStyle::dxfExtensionLineExtension, nonNegative },
    { "dimensionProfile/dxf/dimensionLineGap", &DimensionStyle::dxfDimensionLineGap, nonNegative },
};

// The range is half open: `end` points past the last entry and is not read.
void readSizes(const QSettings& settings, DimensionStyle& style, const SizeKey* begin, const SizeKey* end)
{
    for (const SizeKey* key = begin; key != end; ++key)
        readSize(settings, QString::fromLatin1(key->key), style.*(key->field), key->accepted);
}

// Writes the numbers untested; the tests are applied when they are read back.
void writeSizes(QSettings& settings, const DimensionStyle& style, const SizeKey* begin, const SizeKey* end)
{
    for (const SizeKey* key = begin; key != end; ++key)
        settings.setValue(QString::fromLatin1(key->key), style.*(key->field));
}

// Two stages guard the numbers: the tests in the tables catch signs, zeros and infinities, and the
// final range check catches what is too large. A stored line spacing of 5000 passes `positive` but
// exceeds 1000 and returns to the default. The sentences about such resets are not passed on, so
// loading does not report them.
DimensionStyle loadStyle(const QSettings& settings)
{
    DimensionStyle style;
    readUnit(settings, QStringLiteral("dimensionProfile/format/lengthUnit"), style.lengthUnit);
    readUnit(settings, QStringLiteral("dimensionProfile/format/angleUnit"), style.angleUnit);
    // The key is chosen by presence, not by validity: a damaged profile entry does not bring the
    // fallback key into play.
    const QString precisionKey = settings.contains(kPrecisionKey) ? kPrecisionKey : kFallbackPrecisionKey;
    style.precision = clampPrecision(readNumber(settings, precisionKey, style.precision));
    readBool(settings, QStringLiteral("dimensionProfile/format/leadingZero"), style.leadingZero);
    readBool(settings, QStringLiteral("dimensionProfile/format/trailingZeros"), style.trailingZeros);
    // With neither key stored the suffix is off, regardless of the default in DimensionStyle.
    style.showUnitSuffix = settings.contains(kShowUnitSuffixKey)
        ? settings.value(kShowUnitSuffixKey).toBool()
        : settings.value(kFallbackShowUnitSuffixKey, false).toBool();
    readBool(settings, QStringLiteral("dimensionProfile/format/dualDimensions"), style.dualDimensions);
    readUnit(settings, QStringLiteral("dimensionProfile/format/dualUnit"), style.dualUnit);
    style.dualPrecision = clampPrecision(
        readNumber(settings, QStringLiteral("dimensionProfile/format/dualPrecision"), style.dualPrecision));
    readSizes(settings, style, std::begin(kLeadingSizeKeys), std::end(kLeadingSizeKeys));
    // Covers a stored but blank family as well as a missing one whose default is blank.
    style.fontFamily = blankToDefault(
        settings.value(QStringLiteral("dimensionProfile/text/fontFamily"), style.fontFamily).toString(),
        QStringLiteral("Arial"));
    readSizes(settings, style, std::begin(kPixelSizeKeys), std::end(kPixelSizeKeys));
    // Without stored millimetre sizes the pixel sizes just read decide them.
    style.textHeightMm = style.textHeightPixels / kPixelsPerMillimetre;
    style.arrowSizeMm = style.arrowSizePixels / kPixelsPerMillimetre;
    // A stored size replaces the derived one if it is positive; otherwise the value computed from
    // the pixels stays.
    readSize(settings, QStringLiteral("dimensionProfile/text/textHeightMm"), style.textHeightMm, positive);
    readSize(settings, QStringLiteral("dimensionProfile/geometry/arrowSizeMm"), style.arrowSizeMm, positive);
    readSizes(settings, style, std::begin(kTrailingSizeKeys), std::end(kTrailingSizeKeys));
    // Has to follow the reads above, when the millimetre sizes are settled, whether stored or
    // derived.
    syncStyleSizesFromMm(style);
    // A size beyond what any sheet shows (a hand-edited store) counts as
    // unset, like a negative one.
    dropUnusableStyleNumbers(style);
    return style;
}

} // namespace

// These texts are what the store holds. Changing "progressive" would make saved settings load as
// point distance, because isProgressiveHolePositionStyle looks for that word.
QString holePositionStyleName(HolePositionStyle style)
{
    return style == HolePositionStyle::Progressive ? QStringLiteral("progressive") : QStringLiteral("point-distance");
}

// Ignores case but not surrounding spaces. Loading treats a text that does not match as point
// distance.
bool isProgressiveHolePositionStyle(const QString& text)
{
    return text.compare(QLatin1String("progressive"), Qt::CaseInsensitive) == 0;
}

DimensionProfile loadDimensionProfile()
{
    DimensionProfile profile;
    {
        // Confined to this block, so the store is closed before the roughness settings are opened.
        const QSettings settings = openSettings();
        profile.name = blankToDefault(settings.value(kNameKey, profile.name).toString(), QStringLiteral("Default"));
        profile.style = loadStyle(settings);
        // The style's name is not stored on its own; it follows the profile's name, already
        // replaced by the default if blank.
        profile.style.name = profile.name;
        const QString holeStyle
            = settings.value(kHolePositionStyleKey, holePositionStyleName(profile.holePositionStyle)).toString();
        profile.holePositionStyle = isProgressiveHolePositionStyle(holeStyle) ? HolePositionStyle::Progressive
                                                                              : HolePositionStyle::PointDistance;
    }
    // These values are taken as SurfaceRoughnessSettings returns them, with no further test here.
    const SurfaceRoughnessSettings roughness;
    profile.roughnessNotation = roughness.defaultNotation();
    profile.raPrecision = roughness.raPrecision();
    profile.faceColoringEnabled = roughness.faceColoringEnabled();
    profile.roughnessTextHeightPixels = roughness.textHeightPixels();
    profile.roughnessArrowSizePixels = roughness.arrowSizePixels();
    profile.roughnessLeaderLandingPixels = roughness.leaderLandingPixels();
    return profile;
}

// Writes the current values even where they equal the defaults, so a later change of a built-in
// default does not reach a profile that was saved once.
void DimensionProfile::save() const
{
    {
        QSettings settings = openSettings();
        // Trimmed on the way out, and a blank name is stored as "Default", so the stored name is
        // not blank.
        settings.setValue(kNameKey, blankToDefault(name.trimmed(), QStringLiteral("Default")));
        // Units are stored as their enum numbers. Reordering DimensionUnit would therefore change
        // the meaning of saved profiles, and a number above 6 would be refused on loading.
        settings.setValue(QStringLiteral("dimensionProfile/format/lengthUnit"), static_cast<int>(style.lengthUnit));
        settings.setValue(QStringLiteral("dimensionProfile/format/angleUnit"), static_cast<int>(style.angleUnit));
        // The same range that clampPrecision applies on loading, so a clamped precision comes back
        // unchanged.
        settings.setValue(kPrecisionKey, std::clamp(style.precision, 0, 8));
        settings.setValue(QStringLiteral("dimensionProfile/format/leadingZero"), style.leadingZero);
        settings.setValue(QStringLiteral("dimensionProfile/format/trailingZeros"), style.trailingZeros);
        settings.setValue(kShowUnitSuffixKey, style.showUnitSuffix);
        settings.setValue(QStringLiteral("dimensionProfile/format/dualDimensions"), style.dualDimensions);
        settings.setValue(QStringLiteral("dimensionProfile/format/dualUnit"), static_cast<int>(style.dualUnit));
        settings.setValue(
            QStringLiteral("dimensionProfile/format/dualPrecision"), std::clamp(style.dualPrecision, 0, 8));
        writeSizes(settings, style, std::begin(kLeadingSizeKeys), std::end(kLeadingSizeKeys));
        settings.setValue(QStringLiteral("dimensionProfile/text/fontFamily"), style.fontFamily);
        writeSizes(settings, style, std::begin(kPixelSizeKeys), std::end(kPixelSizeKeys));
        // Stored beside the pixel sizes, because on the next load a positive millimetre size takes
        // precedence over the one derived from pixels.
        settings.setValue(QStringLiteral("dimensionProfile/text/textHeightMm"), style.textHeightMm);
        settings.setValue(QStringLiteral("dimensionProfile/geometry/arrowSizeMm"), style.arrowSizeMm);
        writeSizes(settings, style, std::begin(kTrailingSizeKeys), std::end(kTrailingSizeKeys));
        settings.setValue(QStringLiteral("dimensionProfile/dxf/textHeight"), style.dxfTextHeight);
        settings.setValue(QStringLiteral("dimensionProfile/dxf/arrowSize"), style.dxfArrowSize);
        settings.setValue(kHolePositionStyleKey, holePositionStyleName(holePositionStyle));
    }
    // Opened after the block above has ended and its QSettings object is gone. The object can be
    // const because the setters used here are const members.
    const SurfaceRoughnessSettings roughness;
    roughness.setDefaultNotation(roughnessNotation);
    roughness.setRaPrecision(raPrecision);
    roughness.setFaceColoringEnabled(faceColoringEnabled);
    roughness.setTextHeightPixels(roughnessTextHeightPixels);
    roughness.setArrowSizePixels(roughnessArrowSizePixels);
    roughness.setLeaderLandingPixels(roughnessLeaderLandingPixels);
}

} // namespace velto
