/*
 * Holds the numbers of a dimension's placement and style to fixed ranges, and either words a
 * refusal or resets what lies outside. Placements go through one list of checks, styles through
 * one table of fields with their bounds, and the refusing and the resetting functions share these,
 * so both judge a number alike. The refusing functions leave their arguments untouched and hand
 * back a sentence; the dropping ones change theirs in place and return one sentence per problem.
 * An empty result means nothing was out of range. No state is kept between calls.
 */
#include "core/DimensionLimits.h"

#include "core/DimensionPlacement.h"
#include "core/DimensionStyle.h"

#include <QCoreApplication>

#include <array>
#include <cmath>

namespace velto {

namespace {

// Looks the text up at the time of the call. The context must stay the one used by the
// QT_TRANSLATE_NOOP marks in kStyleNumbers, or the field names would no longer find their
// translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("velto::DimensionLimits", text);
}

// Tests each coordinate on its own, so the accepted region is a cube around the origin, not a
// sphere: a point with all three coordinates at the limit still passes. One NaN or infinite
// coordinate refuses the whole point.
bool pointWithin(const gp_Pnt& point, double limit)
{
    return withinLimit(point.X(), limit) && withinLimit(point.Y(), limit) && withinLimit(point.Z(), limit);
}

QString pointText(const gp_Pnt& point)
{
    // The three texts go into one arg call, which fills the places in a single pass, so inserted
    // text is not searched for place markers again.
    return QStringLiteral("(%1, %2, %3)")
        .arg(limitNumberText(point.X()), limitNumberText(point.Y()), limitNumberText(point.Z()));
}

// "the <field> <value> lies outside the range from -<limit> to <limit> mm".
QString outside(const QString& field, const QString& value, double limit)
{
    return tr("the %1 %2 lies outside the range from %3 to %4 mm")
        .arg(field, value, limitNumberText(-limit), limitNumberText(limit));
}

// One problem per field, in the order the fields are checked.
QStringList placementProblems(const DimensionPlacement& placement)
{
    // The values are tested whether or not their has* flags are set. A default placement passes,
    // since its numbers are zero and its plane goes through the origin.
    QStringList problems;
    if (!pointWithin(placement.textPosition, kMaxModelCoordinate))
        problems << outside(tr("text position"), pointText(placement.textPosition), kMaxModelCoordinate);
    if (!withinLimit(placement.flyout, kMaxModelCoordinate))
        problems << outside(tr("flyout"), limitNumberText(placement.flyout), kMaxModelCoordinate);
    if (!pointWithin(placement.plane.Location(), kMaxModelCoordinate))
        problems << outside(tr("plane origin"), pointText(placement.plane.Location()), kMaxModelCoordinate);
    // The offset and the shift are distances from a view, so they meet the much tighter
    // kMaxViewDistance rather than the coordinate limit.
    if (!withinLimit(placement.manualOffset, kMaxViewDistance))
        problems << outside(tr("offset from the view"), limitNumberText(placement.manualOffset), kMaxViewDistance);
    if (!withinLimit(placement.manualShift, kMaxViewDistance))
        problems << outside(tr("shift along the view"), limitNumberText(placement.manualShift), kMaxViewDistance);
    return problems;
}

// One number of a style with its range: from `least` (left out of the range
// when `leastExcluded`) to `most`, in `unit`.
struct StyleNumber {
    // Untranslated source text; numberProblem passes it through tr when a message is built, so the
    // table does not fix a language when it is initialised.
    const char* name;
    // A pointer to member, so that one loop can read the field from a style and also write it
    // back.
    double DimensionStyle::*field;
    double least;
    bool leastExcluded;
    double most;
    const char* unit;
};

// The order here decides which problem styleRangeProblem and styleChangeProblem report first. A
// new entry needs the array size raised with it; a size larger than the list would leave entries
// with null pointers, which the loops would then follow.
const std::array<StyleNumber, 23> kStyleNumbers { {
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "upper tolerance"), &DimensionStyle::upperTolerance, -kMaxTolerance,
        false, kMaxTolerance, "mm" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "lower tolerance"), &DimensionStyle::lowerTolerance, -kMaxTolerance,
        false, kMaxTolerance, "mm" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "first line offset"), &DimensionStyle::firstLineOffset, 0.0, false,
        kMaxSheetGap, "mm" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "line spacing"), &DimensionStyle::lineSpacing, 0.0, false,
        kMaxSheetGap, "mm" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "text height"), &DimensionStyle::textHeightMm, 0.0, true,
        kMaxSheetTextSize, "mm" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "arrow size"), &DimensionStyle::arrowSizeMm, 0.0, true,
        kMaxSheetTextSize, "mm" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "tolerance text height"), &DimensionStyle::toleranceTextHeightMm, 0.0,
        true, kMaxSheetTextSize, "mm" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "tolerance text height in the 3D view"),
        &DimensionStyle::toleranceTextHeightPixels, 0.0, true, kMaxScreenSize, "px" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "text height in the 3D view"), &DimensionStyle::textHeightPixels, 0.0,
        true, kMaxScreenSize, "px" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "arrow size in the 3D view"), &DimensionStyle::arrowSizePixels, 0.0,
        true, kMaxScreenSize, "px" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "extension line size in the 3D view"),
        &DimensionStyle::extensionSizePixels, 0.0, true, kMaxScreenSize, "px" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "progressive overshoot in the 3D view"),
        &DimensionStyle::progressiveOvershootPixels, 0.0, false, kMaxScreenSize, "px" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "leader landing before the text in the 3D view"),
        &DimensionStyle::leaderLandingBeforeTextPixels, 0.0, false, kMaxScreenSize, "px" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "leader landing after the text in the 3D view"),
        &DimensionStyle::leaderLandingAfterTextPaddingPixels, 0.0, false, kMaxScreenSize, "px" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "text line weight"), &DimensionStyle::textLineWeightMm, 0.0, true,
        kMaxLineWeight, "mm" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "dimension line weight"), &DimensionStyle::dimensionLineWeightMm, 0.0,
        true, kMaxLineWeight, "mm" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "visible line weight"), &DimensionStyle::visibleLineWeightMm, 0.0,
        true, kMaxLineWeight, "mm" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "hidden line weight"), &DimensionStyle::hiddenLineWeightMm, 0.0, true,
        kMaxLineWeight, "mm" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "DXF text height"), &DimensionStyle::dxfTextHeight, 0.0, true,
        kMaxSheetTextSize, "mm" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "DXF arrow size"), &DimensionStyle::dxfArrowSize, 0.0, true,
        kMaxSheetTextSize, "mm" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "DXF extension line offset"), &DimensionStyle::dxfExtensionLineOffset,
        0.0, false, kMaxSheetGap, "mm" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "DXF extension line extension"),
        &DimensionStyle::dxfExtensionLineExtension, 0.0, false, kMaxSheetGap, "mm" },
    { QT_TRANSLATE_NOOP("velto::DimensionLimits", "DXF dimension line gap"), &DimensionStyle::dxfDimensionLineGap, 0.0,
        false, kMaxSheetGap, "mm" },
} };

// The upper bound belongs to the range, the lower one depends on leastExcluded. A line spacing of
// 0 passes because its 0.0 is included, while an arrow size of 0 fails because its 0.0 is
// excluded; an arrow size of exactly 100 passes. NaN and infinities fail.
bool numberWithin(const StyleNumber& number, double value)
{
    return std::isfinite(value) && value <= number.most
        && (number.leastExcluded ? value > number.least : value >= number.least);
}

QString numberProblem(const StyleNumber& number, double value)
{
    const QString unit = QLatin1String(number.unit);
    // The wording follows leastExcluded, so that the message does not offer the lower bound as a
    // value when numberWithin would refuse it.
    if (number.leastExcluded)
        return tr("the %1 must be more than %2 and at most %3 %4, not %5")
            .arg(tr(number.name), limitNumberText(number.least), limitNumberText(number.most), unit,
                limitNumberText(value));
    return tr("the %1 must lie in the range from %2 to %3 %4, not %5")
        .arg(
            tr(number.name), limitNumberText(number.least), limitNumberText(number.most), unit, limitNumberText(value));
}

// NaN compares unequal to itself, so without the second test a NaN standing in both styles would
// look like a change and styleChangeProblem would refuse an edit of some other field.
bool sameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

QString limitNumberText(double value)
{
    // Micrometres at most: a bound computed from a view's box reads "-60",
    // not "-60.0000000001". Huge and non-finite numbers keep their exponent.
    if (!std::isfinite(value) || std::abs(value) >= 1e15)
        return QString::number(value, 'g', 12);
    // Six fixed decimals guarantee a decimal point, so the loop below strips fraction digits only:
    // 100 becomes "100.000000", then "100.", then "100", and its own zeros survive.
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative value rounds to a signed zero: -0.0000001 gives "-0.000000", is stripped to
    // "-0" and comes out as "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

bool withinLimit(double value, double limit)
{
    // Both ends belong to the range, so a value exactly at the limit passes.
    return std::isfinite(value) && std::abs(value) <= limit;
}

QString placementRangeProblem(const DimensionPlacement& placement)
{
    // Collects the full list and hands out its first entry, so with several fields out of range
    // the caller learns of the earliest one checked, the text position before the flyout and so
    // on.
    const QStringList problems = placementProblems(placement);
    return problems.isEmpty() ? QString() : problems.front();
}

QStringList dropUnusablePlacement(DimensionPlacement& placement)
{
    // The sentences must be built before anything is reset, because they quote the refused values.
    const QStringList problems = placementProblems(placement);
    if (problems.isEmpty())
        return problems;
    // The conditions repeat those of placementProblems and have to change together with them;
    // otherwise a problem would be reported without its field being reset. They are separate
    // tests, so one call can reset several fields.
    if (!pointWithin(placement.textPosition, kMaxModelCoordinate)) {
        placement.textPosition = gp_Pnt();
        // The flag goes down with the value, so the origin put in its place is not taken for a
        // chosen text position.
        placement.hasTextPosition = false;
    }
    if (!withinLimit(placement.flyout, kMaxModelCoordinate)) {
        placement.flyout = 0.0;
        placement.hasFlyout = false;
    }
    if (!pointWithin(placement.plane.Location(), kMaxModelCoordinate)) {
        placement.plane = gp_Pln();
        placement.hasPlane = false;
    }
    // Offset and shift stand or fall together: with an offset of 200000 and a shift of 5, the
    // offset alone is reported, yet both become 0 and the side is cleared.
    if (!withinLimit(placement.manualOffset, kMaxViewDistance)
        || !withinLimit(placement.manualShift, kMaxViewDistance)) {
        // A pin without its side placement would hold the dimension where
        // nothing puts it; the layout takes it over instead.
        placement.hasManualPlacement = false;
        placement.manualSide.clear();
        placement.manualOffset = 0.0;
        placement.manualShift = 0.0;
        placement.placementPinned = false;
    }
    return problems;
}

// Stops at the first table entry that fails. The empty string returned at the end means that the
// whole table passed.
QString styleRangeProblem(const DimensionStyle& style)
{
    for (const StyleNumber& number : kStyleNumbers) {
        const double value = style.*number.field;
        if (!numberWithin(number, value))
            return numberProblem(number, value);
    }
    return {};
}

// With a line weight of 50 in both styles the number is left alone although it exceeds 10.
// Changing it to 60 is refused, changing it to 5 is accepted.
QString styleChangeProblem(const DimensionStyle& before, const DimensionStyle& after)
{
    for (const StyleNumber& number : kStyleNumbers) {
        const double value = after.*number.field;
        if (!sameNumber(before.*number.field, value) && !numberWithin(number, value))
            return numberProblem(number, value);
    }
    return {};
}

QStringList dropUnusableStyleNumbers(DimensionStyle& style)
{
    // A freshly constructed style supplies the replacement values.
    const DimensionStyle defaults;
    QStringList problems;
    bool toleranceDropped = false;
    for (const StyleNumber& number : kStyleNumbers) {
        const double value = style.*number.field;
        if (numberWithin(number, value))
            continue;
        // The sentence is made from the copy in `value`, which still holds the refused number when
        // the field is overwritten next.
        problems << numberProblem(number, value);
        style.*number.field = defaults.*number.field;
        toleranceDropped = toleranceDropped || number.field == &DimensionStyle::upperTolerance
            || number.field == &DimensionStyle::lowerTolerance;
    }
    // A tolerance with one of its values gone would tell a tolerance nobody
    // gave; the style goes without one.
    if (toleranceDropped) {
        // Resets the partner that may have passed its own test. With an upper value of 5000 and a
        // lower one of -0.1, the loop resets the upper and this step the lower as well; the
        // returned list still names the upper alone.
        style.toleranceType = defaults.toleranceType;
        style.upperTolerance = defaults.upperTolerance;
        style.lowerTolerance = defaults.lowerTolerance;
    }
    return problems;
}

} // namespace velto
