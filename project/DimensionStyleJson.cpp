/*
 * Converts a dimension style to and from its project-file object and describes the members that
 * could not be read. Three tables carry the work: the enumeration texts, the sizes with their
 * permitted ranges, and the list of known members with their JSON kinds. The writer swaps a value
 * outside its range for a usable one, while the reader refuses many such values and names the
 * first key at fault. A style passed to the reader should already hold its defaults, since several
 * missing keys keep what is there. The millimetre sizes can be derived from pixel sizes, so these
 * are read first.
 */
#include "project/DimensionStyleJson.h"

#include "core/DimensionLimits.h"
#include "project/JsonValues.h"

#include <array>
#include <cmath>
#include <utility>

namespace velto {

namespace {

// The fixed scale between the two size systems: 7 mm correspond to 64 pixels, so 3.5 mm give 32.
constexpr double kPixelsPerMm = 64.0 / 7.0;

// The position is the enumerator's number, as in the table below. The first entry also serves as
// the text for a code outside the table, so the order carries meaning twice.
constexpr std::array<const char*, 7> kUnitNames { "mm", "cm", "m", "inch_decimal", "inch_fractional", "degree",
    "radian" };
constexpr std::array<const char*, 6> kToleranceTypeNames { "none", "symmetrical", "deviation", "limits", "basic",
    "reference" };

// The bounds a size has to meet. The writer uses them to choose a replacement and the reader to
// refuse.
enum class Range { Finite, Positive, NonNegative };

// Sizes whose missing key keeps the style's value, with the range the reader
// requires of them. The millimetre text and arrow sizes come separately:
// when missing they derive from the pixel sizes.
struct SizeRow {
    const char* key;
    // A pointer to the member lets the reader and the writer walk one table, so key, field and
    // range cannot differ between them.
    double DimensionStyle::*field;
    Range range;
};

// Positive is for sizes that make no sense at zero, and NonNegative for gaps and offsets, where
// zero means none. A size added here is read, checked and written without further code, but it
// also needs a row in kStyleMembers.
constexpr std::array<SizeRow, 15> kKeptSizes { {
    { "textHeightPixels", &DimensionStyle::textHeightPixels, Range::Positive },
    { "arrowSizePixels", &DimensionStyle::arrowSizePixels, Range::Positive },
    { "extensionSizePixels", &DimensionStyle::extensionSizePixels, Range::Positive },
    { "progressiveOvershootPixels", &DimensionStyle::progressiveOvershootPixels, Range::NonNegative },
    { "leaderLandingBeforeTextPixels", &DimensionStyle::leaderLandingBeforeTextPixels, Range::NonNegative },
    { "leaderLandingAfterTextPaddingPixels", &DimensionStyle::leaderLandingAfterTextPaddingPixels, Range::NonNegative },
    { "textLineWeightMm", &DimensionStyle::textLineWeightMm, Range::Positive },
    { "dimensionLineWeightMm", &DimensionStyle::dimensionLineWeightMm, Range::Positive },
    { "visibleLineWeightMm", &DimensionStyle::visibleLineWeightMm, Range::Positive },
    { "hiddenLineWeightMm", &DimensionStyle::hiddenLineWeightMm, Range::Positive },
    { "dxfTextHeight", &DimensionStyle::dxfTextHeight, Range::Positive },
    { "dxfArrowSize", &DimensionStyle::dxfArrowSize, Range::Positive },
    { "dxfExtensionLineOffset", &DimensionStyle::dxfExtensionLineOffset, Range::NonNegative },
    { "dxfExtensionLineExtension", &DimensionStyle::dxfExtensionLineExtension, Range::NonNegative },
    { "dxfDimensionLineGap", &DimensionStyle::dxfDimensionLineGap, Range::NonNegative },
} };

// Finiteness is tested in each case because infinity would pass a plain comparison with 0. The
// last return catches a code that is none of the three.
bool inRange(double value, Range range)
{
    switch (range) {
    case Range::Finite:
        return std::isfinite(value);
    case Range::Positive:
        return std::isfinite(value) && value > 0.0;
    case Range::NonNegative:
        return std::isfinite(value) && value >= 0.0;
    }
    return false;
}

// A code without a name is written as the first entry, "mm" for units or "none" for tolerance
// types, so the text can always be read back.
template <std::size_t N> QString enumText(const std::array<const char*, N>& names, int code)
{
    if (code < 0 || code >= static_cast<int>(N))
        return QString::fromLatin1(names[0]);
    return QString::fromLatin1(names[static_cast<std::size_t>(code)]);
}

// Exact and case-sensitive. A missing key arrives as empty text, matches no entry and gives -1.
template <std::size_t N> int enumCode(const std::array<const char*, N>& names, const QString& text)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(names[i]))
            return static_cast<int>(i);
    }
    return -1;
}

// Despite its name this replaces and does not clamp: a precision of 12 becomes the fallback, not
// the upper limit.
int clampPrecision(int precision, int fallback)
{
    return precision >= kMinDimensionPrecision && precision <= kMaxDimensionPrecision ? precision : fallback;
}

double rangedOr(double value, Range range, double fallback)
{
    return inRange(value, range) ? value : fallback;
}

// The known keys with the JSON kind expected of each, the same 43 that dimensionStyleToJson
// writes. A key added to the reader and writer belongs here too, or unreadStyleMembers cannot
// judge its value. The count is part of the type: too many rows do not compile, while too few
// leave rows with a null key.
constexpr std::array<KnownMember, 43> kStyleMembers { {
    { "name", JsonKind::Text },
    { "lengthUnit", JsonKind::Text },
    { "angleUnit", JsonKind::Text },
    { "precision", JsonKind::WholeNumber },
    { "leadingZero", JsonKind::Boolean },
    { "trailingZeros", JsonKind::Boolean },
    { "showUnitSuffix", JsonKind::Boolean },
    { "prefix", JsonKind::Text },
    { "suffix", JsonKind::Text },
    { "aboveText", JsonKind::Text },
    { "belowText", JsonKind::Text },
    { "valueOverride", JsonKind::Text },
    { "dualDimensions", JsonKind::Boolean },
    { "dualUnit", JsonKind::Text },
    { "dualPrecision", JsonKind::WholeNumber },
    { "toleranceType", JsonKind::Text },
    { "upperTolerance", JsonKind::Number },
    { "lowerTolerance", JsonKind::Number },
    { "toleranceClass", JsonKind::Text },
    { "quantity", JsonKind::WholeNumber },
    { "valueSymbol", JsonKind::Text },
    { "referenceParentheses", JsonKind::Boolean },
    { "toleranceTextHeightMm", JsonKind::Number },
    { "firstLineOffset", JsonKind::Number },
    { "lineSpacing", JsonKind::Number },
    { "fontFamily", JsonKind::Text },
    { "textHeightMm", JsonKind::Number },
    { "arrowSizeMm", JsonKind::Number },
    { "textHeightPixels", JsonKind::Number },
    { "arrowSizePixels", JsonKind::Number },
    { "extensionSizePixels", JsonKind::Number },
    { "progressiveOvershootPixels", JsonKind::Number },
    { "leaderLandingBeforeTextPixels", JsonKind::Number },
    { "leaderLandingAfterTextPaddingPixels", JsonKind::Number },
    { "textLineWeightMm", JsonKind::Number },
    { "dimensionLineWeightMm", JsonKind::Number },
    { "visibleLineWeightMm", JsonKind::Number },
    { "hiddenLineWeightMm", JsonKind::Number },
    { "dxfTextHeight", JsonKind::Number },
    { "dxfArrowSize", JsonKind::Number },
    { "dxfExtensionLineOffset", JsonKind::Number },
    { "dxfExtensionLineExtension", JsonKind::Number },
    { "dxfDimensionLineGap", JsonKind::Number },
} };

} // namespace

// The view points at a table that lives as long as the program, so a caller may keep it.
std::span<const KnownMember> dimensionStyleMembers()
{
    return kStyleMembers;
}

// Expects the style that was filled from the same object, because each line pairs the unreadable
// value with the one in use instead. That second value comes from writing the style again, so it
// appears just as a project file would hold it. With nothing unreadable the list is empty and the
// style is not written at all.
QStringList unreadStyleMembers(const QJsonObject& object, const DimensionStyle& read)
{
    const UnreadMembers found = findUnreadMembers(object, kStyleMembers);
    if (found.unreadable.isEmpty())
        return {};
    const QJsonObject used = dimensionStyleToJson(read);
    QStringList described;
    // Both texts go into one arg call, which fills the places in a single pass. With two calls, a
    // "%2" inside a value from the file would be taken for a place to fill.
    for (auto it = found.unreadable.constBegin(); it != found.unreadable.constEnd(); ++it)
        described << QStringLiteral("%1, %2 is used")
                         .arg(describeUnreadable(it.key(), it.value(), memberKind(kStyleMembers, it.key())),
                             jsonValueText(used.value(it.key())));
    return described;
}

QString unitName(DimensionUnit unit)
{
    return enumText(kUnitNames, static_cast<int>(unit));
}

// The text is looked up before anything is assigned, so an unknown unit leaves the caller's value
// alone. parseToleranceType works the same way.
bool parseUnit(const QString& text, DimensionUnit& out)
{
    const int code = enumCode(kUnitNames, text);
    if (code < 0)
        return false;
    out = static_cast<DimensionUnit>(code);
    return true;
}

QString toleranceTypeName(ToleranceType type)
{
    return enumText(kToleranceTypeNames, static_cast<int>(type));
}

bool parseToleranceType(const QString& text, ToleranceType& out)
{
    const int code = enumCode(kToleranceTypeNames, text);
    if (code < 0)
        return false;
    out = static_cast<ToleranceType>(code);
    return true;
}

// Values are tested one by one, and a bad one is replaced, mostly from a default-constructed
// style, without touching its neighbours. The tolerance height in pixels is not written, since the
// reader works it out from the millimetres.
QJsonObject dimensionStyleToJson(const DimensionStyle& style)
{
    const DimensionStyle defaults;
    QJsonObject o;
    o.insert(QStringLiteral("name"), style.name.isEmpty() ? defaults.name : style.name);
    o.insert(QStringLiteral("lengthUnit"), unitName(style.lengthUnit));
    o.insert(QStringLiteral("angleUnit"), unitName(style.angleUnit));
    o.insert(QStringLiteral("precision"), clampPrecision(style.precision, defaults.precision));
    o.insert(QStringLiteral("leadingZero"), style.leadingZero);
    o.insert(QStringLiteral("trailingZeros"), style.trailingZeros);
    o.insert(QStringLiteral("showUnitSuffix"), style.showUnitSuffix);
    o.insert(QStringLiteral("prefix"), style.prefix);
    o.insert(QStringLiteral("suffix"), style.suffix);
    o.insert(QStringLiteral("aboveText"), style.aboveText);
    o.insert(QStringLiteral("belowText"), style.belowText);
    o.insert(QStringLiteral("valueOverride"), style.valueOverride);
    o.insert(QStringLiteral("dualDimensions"), style.dualDimensions);
    o.insert(QStringLiteral("dualUnit"), unitName(style.dualUnit));
    o.insert(QStringLiteral("dualPrecision"), clampPrecision(style.dualPrecision, defaults.dualPrecision));
    o.insert(QStringLiteral("toleranceType"), toleranceTypeName(style.toleranceType));
    o.insert(QStringLiteral("upperTolerance"), rangedOr(style.upperTolerance, Range::Finite, 0.0));
    o.insert(QStringLiteral("lowerTolerance"), rangedOr(style.lowerTolerance, Range::Finite, 0.0));
    o.insert(QStringLiteral("toleranceClass"), style.toleranceClass);
    // Anything below 2 means a single feature and is stored as 1, the same rule the reader
    // applies: 0 and -3 become 1, while 4 stays 4.
    o.insert(QStringLiteral("quantity"), style.quantity < 2 ? 1 : style.quantity);
    o.insert(QStringLiteral("valueSymbol"), style.valueSymbol);
    o.insert(QStringLiteral("referenceParentheses"), style.referenceParentheses);
    o.insert(QStringLiteral("toleranceTextHeightMm"),
        rangedOr(style.toleranceTextHeightMm, Range::Positive, defaults.toleranceTextHeightMm));
    o.insert(
        QStringLiteral("firstLineOffset"), rangedOr(style.firstLineOffset, Range::Finite, defaults.firstLineOffset));
    o.insert(QStringLiteral("lineSpacing"), rangedOr(style.lineSpacing, Range::Finite, defaults.lineSpacing));
    o.insert(QStringLiteral("fontFamily"), style.fontFamily);
    o.insert(QStringLiteral("textHeightMm"), rangedOr(style.textHeightMm, Range::Finite, defaults.textHeightMm));
    o.insert(QStringLiteral("arrowSizeMm"), rangedOr(style.arrowSizeMm, Range::Finite, defaults.arrowSizeMm));
    for (const SizeRow& row : kKeptSizes)
        o.insert(QLatin1String(row.key), rangedOr(style.*row.field, row.range, defaults.*row.field));
    return o;
}

// Missing keys are treated in three ways: some refuse the style, some take a fixed value and some
// keep what the style came with. The plain texts such as prefix belong to the second group and
// become empty. A false result can leave the style half changed.
bool dimensionStyleFromJson(const QJsonObject& object, DimensionStyle& style, QString& error)
{
    // A style member that is absent or no object reaches this point as an empty object, so this
    // one test covers both.
    if (object.isEmpty()) {
        error = QStringLiteral("Dimension style is missing");
        return false;
    }
    const auto string = [&](const char* key) { return object.value(QLatin1String(key)).toString(); };
    const auto boolean
        = [&](const char* key, bool fallback) { return object.value(QLatin1String(key)).toBool(fallback); };
    // The kind is checked first, so a number held as text, such as "3.5", counts as missing and
    // gives the fallback.
    const auto number = [&](const char* key, double fallback) {
        const QJsonValue value = object.value(QLatin1String(key));
        return value.isDouble() ? value.toDouble() : fallback;
    };

    style.name = string("name");
    // The three units and the tolerance type are required, since missing text matches no name. The
    // chain stops at the first unknown one, and an empty style name is refused with the same
    // message.
    const bool unitsKnown = parseUnit(string("lengthUnit"), style.lengthUnit)
        && parseUnit(string("angleUnit"), style.angleUnit) && parseUnit(string("dualUnit"), style.dualUnit)
        && parseToleranceType(string("toleranceType"), style.toleranceType);
    if (style.name.isEmpty() || !unitsKnown) {
        error = QStringLiteral("Dimension style contains an invalid enum value");
        return false;
    }
    // -1 marks a missing or non-integer precision and lies outside the range, so both precisions
    // are required, unlike the other numbers of a style.
    style.precision = jsonInteger(object, QLatin1String("precision")).value_or(-1);
    style.dualPrecision = jsonInteger(object, QLatin1String("dualPrecision")).value_or(-1);
    if (style.precision < kMinDimensionPrecision || style.precision > kMaxDimensionPrecision
        || style.dualPrecision < kMinDimensionPrecision || style.dualPrecision > kMaxDimensionPrecision) {
        error = QStringLiteral("Dimension style precision is out of range");
        return false;
    }

    // A missing leadingZero turns the zero on whatever the style held before, whereas the next two
    // switches keep their earlier setting.
    style.leadingZero = boolean("leadingZero", true);
    style.trailingZeros = boolean("trailingZeros", style.trailingZeros);
    style.showUnitSuffix = boolean("showUnitSuffix", style.showUnitSuffix);
    style.prefix = string("prefix");
    style.suffix = string("suffix");
    style.aboveText = string("aboveText");
    style.belowText = string("belowText");
    style.valueOverride = string("valueOverride");
    style.dualDimensions = boolean("dualDimensions", false);
    style.upperTolerance = number("upperTolerance", 0.0);
    style.lowerTolerance = number("lowerTolerance", 0.0);
    style.toleranceClass = string("toleranceClass");
    const int quantity = jsonInteger(object, QLatin1String("quantity")).value_or(1);
    style.quantity = quantity < 2 ? 1 : quantity;
    style.valueSymbol = string("valueSymbol");
    style.referenceParentheses = boolean("referenceParentheses", false);
    const double toleranceHeight = number("toleranceTextHeightMm", style.toleranceTextHeightMm);
    // A height of zero or less is replaced and not refused. The pixel height then follows from the
    // result, so the two agree: 1.75 mm give 16 pixels.
    style.toleranceTextHeightMm = toleranceHeight > 0.0 ? toleranceHeight : 1.75;
    style.toleranceTextHeightPixels = style.toleranceTextHeightMm * kPixelsPerMm;
    style.firstLineOffset = number("firstLineOffset", 10.0);
    style.lineSpacing = number("lineSpacing", 7.0);
    const QJsonValue font = object.value(QLatin1String("fontFamily"));
    // A missing font, or one that is no text, keeps the style's own. A blank name becomes Arial;
    // trimming serves only that test, so another name keeps its outer spaces.
    if (font.isString())
        style.fontFamily = font.toString().trimmed().isEmpty() ? QStringLiteral("Arial") : font.toString();
    // This loop has to run before the millimetre sizes below, whose fallbacks use the pixel sizes
    // just read: 32 pixels without a textHeightMm give 3.5 mm. Nothing is checked yet; the ranges
    // are tested once all sizes are in.
    for (const SizeRow& row : kKeptSizes)
        style.*row.field = number(row.key, style.*row.field);
    style.textHeightMm = number("textHeightMm", style.textHeightPixels / kPixelsPerMm);
    style.arrowSizeMm = number("arrowSizeMm", style.arrowSizePixels / kPixelsPerMm);

    // Each refusal names its key: a reader of the message has a file to mend.
    const std::pair<const char*, double> finiteValues[]
        = { { "upperTolerance", style.upperTolerance }, { "lowerTolerance", style.lowerTolerance },
              { "firstLineOffset", style.firstLineOffset }, { "lineSpacing", style.lineSpacing } };
    for (const auto& [key, value] : finiteValues) {
        if (!std::isfinite(value)) {
            error = QStringLiteral("Dimension style %1 is not a finite number").arg(QLatin1String(key));
            return false;
        }
    }
    // Goes through the same rows again, so a size kept from the incoming style is tested as well
    // as one from the file. The first row out of range decides which key the message names.
    for (const SizeRow& row : kKeptSizes) {
        if (!inRange(style.*row.field, row.range)) {
            error = QStringLiteral("Dimension style %1 is out of range").arg(QLatin1String(row.key));
            return false;
        }
    }
    return true;
}

} // namespace velto
