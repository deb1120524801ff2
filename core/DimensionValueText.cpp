#include "core/DimensionValueText.h"

#include "core/DimensionStylePresets.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace velto {

namespace {

constexpr double kInchPerMillimetre = 0.03937007874015748; // 1 / 25.4
constexpr double kRadianPerDegree = 0.017453292519943295; // pi / 180
constexpr int kMaxPrecision = 8;
constexpr double kZeroDeviation = 1e-12;

const QChar kPlusMinus(0x00B1);
const QChar kDiameterSign(0x00D8);

int valuePower(DimensionValueClass valueClass)
{
    switch (valueClass) {
    case DimensionValueClass::Area:
        return 2;
    case DimensionValueClass::Volume:
        return 3;
    default:
        return 1;
    }
}

double lengthFactor(DimensionUnit unit)
{
    switch (unit) {
    case DimensionUnit::Centimetre:
        return 0.1;
    case DimensionUnit::Metre:
        return 0.001;
    case DimensionUnit::InchDecimal:
    case DimensionUnit::InchFractional:
        return kInchPerMillimetre;
    default:
        return 1.0;
    }
}

// Model units (mm, mm², mm³ or degrees) to `unit`.
double conversionFactor(DimensionValueClass valueClass, DimensionUnit unit)
{
    if (valueClass == DimensionValueClass::Angle)
        return unit == DimensionUnit::Radian ? kRadianPerDegree : 1.0;
    const double f = lengthFactor(unit);
    switch (valuePower(valueClass)) {
    case 2:
        return f * f;
    case 3:
        return f * f * f;
    default:
        return f;
    }
}

// The converted value of `record` as if its model value were `modelValue`,
// so that limits need no copy of the whole record.
double convertValue(const DimensionRecord& record, double modelValue, DimensionUnit unit)
{
    const DimensionValueClass valueClass = dimensionKindValueClass(record.type);
    if (valueClass == DimensionValueClass::Angle)
        return unit == DimensionUnit::Radian ? modelValue * kRadianPerDegree : modelValue;
    if (record.groupType == DimensionGroupType::Progressive)
        modelValue = std::abs(modelValue);
    return modelValue * conversionFactor(valueClass, unit);
}

QString formatConverted(double value, DimensionUnit unit, int precision, const DimensionStyle& style)
{
    if (unit == DimensionUnit::InchFractional)
        return formatFractionalInch(value, precision);
    return formatDecimal(value, precision, style.leadingZero, style.trailingZeros);
}

// A "-" followed by nothing but zeros and a point: the sign of a value that
// rounded to zero. "-inf" and "-nan" keep theirs.
bool isNegativeZeroText(const QString& text)
{
    if (text.size() < 2 || text.front() != u'-')
        return false;
    bool sawZero = false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'0')
            sawZero = true;
        else if (c != u'.')
            return false;
    }
    return sawZero;
}

bool printsAsZero(const QString& text)
{
    for (const QChar c : text) {
        if (c != u'0' && c != u'.')
            return false;
    }
    return true;
}

// ISO 286-1 standard tolerances IT5..IT11 in micrometres, per size range.
constexpr std::array<DeviationRow, 7> kStandardTolerances { {
    { 4, 5, 6, 8, 9, 11, 13, 15, 18, 20, 23, 25, 27 }, // IT5
    { 6, 8, 9, 11, 13, 16, 19, 22, 25, 29, 32, 36, 40 }, // IT6
    { 10, 12, 15, 18, 21, 25, 30, 35, 40, 46, 52, 57, 63 }, // IT7
    { 14, 18, 22, 27, 33, 39, 46, 54, 63, 72, 81, 89, 97 }, // IT8
    { 25, 30, 36, 43, 52, 62, 74, 87, 100, 115, 130, 140, 155 }, // IT9
    { 40, 48, 58, 70, 84, 100, 120, 140, 160, 185, 210, 230, 250 }, // IT10
    { 60, 75, 90, 110, 130, 160, 190, 220, 250, 290, 320, 360, 400 }, // IT11
} };
constexpr int kLowestGrade = 5;
constexpr int kHighestGrade = 11;

// Upper bounds of the size ranges in millimetres; each range includes its bound.
constexpr std::array<double, 13> kSizeRangeBounds { 3, 6, 10, 18, 30, 50, 80, 120, 180, 250, 315, 400, 500 };

// ISO 286-2 fundamental deviations of shafts in micrometres: upper deviations
// es of d, e, f, g; lower deviations ei of k (grades 4 to 7), m, n, p.
constexpr DeviationRow kShaftD { -20, -30, -40, -50, -65, -80, -100, -120, -145, -170, -190, -210, -230 };
constexpr DeviationRow kShaftE { -14, -20, -25, -32, -40, -50, -60, -72, -85, -100, -110, -125, -135 };
constexpr DeviationRow kShaftF { -6, -10, -13, -16, -20, -25, -30, -36, -43, -50, -56, -62, -68 };
constexpr DeviationRow kShaftG { -2, -4, -5, -6, -7, -9, -10, -12, -14, -15, -17, -18, -20 };
constexpr DeviationRow kShaftK { 0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5 };
constexpr DeviationRow kShaftM { 2, 4, 6, 7, 8, 9, 11, 13, 15, 17, 20, 21, 23 };
constexpr DeviationRow kShaftN { 4, 8, 10, 12, 15, 17, 20, 23, 27, 31, 34, 37, 40 };
constexpr DeviationRow kShaftP { 6, 12, 15, 18, 22, 26, 32, 37, 43, 50, 56, 62, 68 };

// The grade digits after the letters; -1 unless they are all ASCII digits.
int parseGrade(QStringView digits)
{
    if (digits.isEmpty())
        return -1;
    int grade = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        grade = grade * 10 + (c.unicode() - u'0');
        if (grade > 1000) // far out of range already; stops overflow
            return -1;
    }
    return grade;
}

} // namespace

QString formatDecimal(double value, int precision, bool leadingZero, bool trailingZeros)
{
    precision = std::clamp(precision, 0, kMaxPrecision);
    QString text = QString::number(value, 'f', precision);
    // -0.04 at one decimal would read "-0.0": a negative zero means nothing
    // on a drawing.
    if (isNegativeZeroText(text))
        text.remove(0, 1);
    if (!trailingZeros && text.contains(u'.')) {
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == u'0')
            --end;
        if (end > 0 && text.at(end - 1) == u'.')
            --end;
        text.truncate(end);
    }
    if (!leadingZero && std::abs(value) < 1.0) {
        if (text.startsWith(QLatin1String("0.")))
            text.remove(0, 1);
        else if (text.startsWith(QLatin1String("-0.")))
            text.remove(1, 1);
    }
    return text;
}

QString formatFractionalInch(double inches, int precision)
{
    if (!std::isfinite(inches))
        return QString::number(inches);
    precision = std::clamp(precision, 0, kMaxPrecision);
    const int denominator = 1 << precision;
    const double magnitude = std::abs(inches);
    double whole = std::floor(magnitude);
    const int numerator = static_cast<int>(std::floor((magnitude - whole) * denominator + 0.5));
    const bool negative = inches < 0.0;
    if (numerator == 0 || numerator == denominator) {
        if (numerator == denominator)
            whole += 1.0;
        // A tiny negative value rounds to 0 and prints without a sign.
        const QString number = QString::number(whole, 'f', 0);
        return negative && whole != 0.0 ? QLatin1Char('-') + number : number;
    }
    const int divisor = greatestCommonDivisor(numerator, denominator);
    QString text;
    if (negative)
        text += u'-';
    if (whole != 0.0)
        text += QString::number(whole, 'f', 0) + u' ';
    text += QString::number(numerator / divisor) + u'/' + QString::number(denominator / divisor);
    return text;
}

int greatestCommonDivisor(int a, int b)
{
    // Unsigned so that the magnitude of INT_MIN is representable.
    unsigned u = a < 0 ? 0u - static_cast<unsigned>(a) : static_cast<unsigned>(a);
    unsigned v = b < 0 ? 0u - static_cast<unsigned>(b) : static_cast<unsigned>(b);
    if (u == 0)
        return static_cast<int>(v);
    if (v == 0)
        return static_cast<int>(u);
    const int shift = std::countr_zero(u | v);
    u >>= std::countr_zero(u);
    do {
        v >>= std::countr_zero(v);
        if (u > v)
            std::swap(u, v);
        v -= u;
    } while (v != 0);
    return static_cast<int>(u << shift);
}

QString appendUnitSuffix(const QString& text, DimensionUnit unit, bool show, int power)
{
    if (!show)
        return text;
    const QString abbreviation = unitAbbreviation(unit);
    if (power == 2)
        return text + u' ' + abbreviation + QLatin1String("^2");
    if (power == 3)
        return text + u' ' + abbreviation + QLatin1String("^3");
    return text + u' ' + abbreviation;
}

QString formatSignedDeviation(double deviation, double factor, int tolerancePrecision, const DimensionStyle& style)
{
    const double magnitude = std::abs(deviation * factor);
    if (magnitude < kZeroDeviation)
        return QStringLiteral("0");
    const QString digits = formatDecimal(magnitude, tolerancePrecision, style.leadingZero, style.trailingZeros);
    // A deviation too small for the precision would otherwise read "+0.000"
    // or "-0"; it is shown as the zero deviation it rounds to.
    if (printsAsZero(digits))
        return QStringLiteral("0");
    return (deviation < 0.0 ? QLatin1Char('-') : QLatin1Char('+')) + digits;
}

double dimensionValueInUnit(const DimensionRecord& record, DimensionUnit unit)
{
    return convertValue(record, record.modelValue, unit);
}

QString formatValueInUnit(const DimensionRecord& record, DimensionUnit unit, int precision)
{
    return formatConverted(dimensionValueInUnit(record, unit), unit, precision, record.style);
}

QString formatPrimaryValue(const DimensionRecord& record)
{
    const DimensionStyle& style = record.style;
    const bool angle = dimensionKindValueClass(record.type) == DimensionValueClass::Angle;
    return formatValueInUnit(record, angle ? style.angleUnit : style.lengthUnit, style.precision);
}

DimensionTextParts makeDimensionTextParts(const DimensionRecord& record)
{
    const DimensionStyle& style = record.style;
    DimensionTextParts parts;
    parts.above = style.aboveText;
    parts.below = style.belowText;

    QString value;
    if (!style.valueOverride.isEmpty()) {
        value = style.valueOverride;
    } else {
        const DimensionValueClass valueClass = dimensionKindValueClass(record.type);
        const bool angle = valueClass == DimensionValueClass::Angle;
        const DimensionUnit unit = angle ? style.angleUnit : style.lengthUnit;
        const int power = valuePower(valueClass);
        const double factor = conversionFactor(valueClass, unit);
        const auto valueText = [&](double modelValue) {
            return appendUnitSuffix(
                formatConverted(convertValue(record, modelValue, unit), unit, style.precision, style), unit,
                style.showUnitSuffix, power);
        };

        value = valueText(record.modelValue);
        if (!style.toleranceClass.isEmpty())
            value += style.toleranceClass;
        const int tolerancePrecision = std::max(style.precision, 3);
        switch (style.toleranceType) {
        case ToleranceType::Symmetrical:
            value += kPlusMinus
                + formatDecimal(std::abs(factor * style.upperTolerance), tolerancePrecision, style.leadingZero,
                    style.trailingZeros);
            break;
        case ToleranceType::Deviation:
            parts.upper = formatSignedDeviation(style.upperTolerance, factor, tolerancePrecision, style);
            parts.lower = formatSignedDeviation(-style.lowerTolerance, factor, tolerancePrecision, style);
            break;
        case ToleranceType::Limits:
            // The limits replace the value, tolerance class included.
            value = valueText(record.modelValue + style.upperTolerance) + QLatin1String(" / ")
                + valueText(record.modelValue - style.lowerTolerance);
            break;
        case ToleranceType::Basic:
            value = u'[' + value + u']';
            break;
        case ToleranceType::Reference:
            value = u'(' + value + u')';
            break;
        case ToleranceType::None:
            break;
        }

        if (style.dualDimensions && !angle) {
            const QString dual = formatConverted(
                convertValue(record, record.modelValue, style.dualUnit), style.dualUnit, style.dualPrecision, style);
            value += QLatin1String(" [") + appendUnitSuffix(dual, style.dualUnit, true, power) + u']';
        }
    }

    const bool plain
        = !style.referenceParentheses && style.prefix.isEmpty() && style.quantity < 2 && style.valueSymbol.isEmpty();
    if (plain) {
        parts.value = value;
    } else {
        if (style.referenceParentheses)
            parts.value += u'(';
        parts.value += style.prefix;
        if (style.quantity >= 2)
            parts.value += QString::number(style.quantity) + u'-';
        parts.value += style.valueSymbol + value;
    }

    if (style.referenceParentheses)
        parts.trailing = style.suffix + u')';
    else
        parts.trailing = style.suffix;
    return parts;
}

QString joinDimensionTextParts(const DimensionTextParts& parts)
{
    const bool tolerances = !parts.upper.isEmpty() || !parts.lower.isEmpty();
    if (!tolerances && parts.trailing.isEmpty() && parts.above.isEmpty())
        return parts.value;
    QString text;
    if (!parts.above.isEmpty())
        text += parts.above + u'\n';
    text += parts.value;
    if (tolerances)
        text += u' ' + parts.upper + u'/' + parts.lower;
    text += parts.trailing;
    return text;
}

QString formatDimensionMainText(const DimensionRecord& record)
{
    return joinDimensionTextParts(makeDimensionTextParts(record));
}

QString formatDimensionValue(const DimensionRecord& record)
{
    QString text = formatDimensionMainText(record);
    if (!record.style.belowText.isEmpty())
        text += u'\n' + record.style.belowText;
    return text;
}

void applyDefaultValueSymbol(DimensionRecord& record)
{
    DimensionStyle& style = record.style;
    if (!style.valueOverride.isEmpty() || !style.valueSymbol.isEmpty())
        return;
    QChar symbol;
    switch (record.type) {
    case DimensionKind::Radius:
        symbol = u'R';
        break;
    case DimensionKind::Diameter:
    case DimensionKind::DiameterLeader:
        symbol = kDiameterSign;
        break;
    default:
        return;
    }
    if (style.prefix.endsWith(symbol))
        return;
    style.valueSymbol = QString(symbol);
}

const DeviationRow* fundamentalDeviationRow(QChar letter)
{
    switch (letter.unicode()) {
    case u'd':
        return &kShaftD;
    case u'e':
        return &kShaftE;
    case u'f':
        return &kShaftF;
    case u'g':
        return &kShaftG;
    default:
        return nullptr;
    }
}

ToleranceLimits toleranceClassLimits(const QString& toleranceClass, double nominalSizeMm)
{
    ToleranceLimits limits;
    const QString text = toleranceClass.trimmed();
    const auto firstDigit
        = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }) - text.cbegin();
    if (firstDigit < 1 || firstDigit > 2 || firstDigit >= text.size())
        return limits;
    const QStringView letters = QStringView(text).first(firstDigit);
    const int grade = parseGrade(QStringView(text).sliced(firstDigit));
    if (grade < kLowestGrade || grade > kHighestGrade)
        return limits;
    if (!(nominalSizeMm > 0.0 && nominalSizeMm <= kSizeRangeBounds.back()))
        return limits;
    const auto range = static_cast<std::size_t>(
        std::lower_bound(kSizeRangeBounds.begin(), kSizeRangeBounds.end(), nominalSizeMm) - kSizeRangeBounds.begin());
    const int it = kStandardTolerances[static_cast<std::size_t>(grade - kLowestGrade)][range];

    // Micrometres until the end, so that 21 µm becomes exactly 0.021.
    double upper = 0.0;
    double lower = 0.0;
    if (letters == u"js" || letters == u"JS") {
        upper = it / 2.0;
        lower = -it / 2.0;
    } else if (letters.size() == 1) {
        const QChar letter = letters.front();
        const DeviationRow* shaftRow = fundamentalDeviationRow(letter);
        const DeviationRow* holeRow = letter.isUpper() ? fundamentalDeviationRow(letter.toLower()) : nullptr;
        const DeviationRow* lowerRow = letter == u'm' ? &kShaftM
            : letter == u'n'                          ? &kShaftN
            : letter == u'p'                          ? &kShaftP
                                                      : nullptr;
        if (letter == u'h') {
            lower = -it;
        } else if (letter == u'H') {
            upper = it;
        } else if (shaftRow) {
            upper = (*shaftRow)[range];
            lower = upper - it;
        } else if (holeRow) {
            lower = -(*holeRow)[range];
            upper = lower + it;
        } else if (letter == u'k') {
            // The k deviation above grade 7 is zero.
            lower = grade > 7 ? 0 : kShaftK[range];
            upper = lower + it;
        } else if (lowerRow) {
            lower = (*lowerRow)[range];
            upper = lower + it;
        } else {
            return limits;
        }
    } else {
        return limits;
    }
    limits.upper = upper / 1000.0;
    limits.lower = lower / 1000.0;
    limits.valid = true;
    return limits;
}

} // namespace velto
