/*
 * Turns a dimension record into the text drawn for it, and a tolerance class into its limits in
 * millimetres. The model value is converted to the style's unit, written as a rounded decimal or
 * an inch fraction, and wrapped in symbols, tolerances and free texts. composeLabel does this for
 * both output forms, the joined string and the separate parts, so the two agree. The tolerance
 * class lookup stands apart: it reads constant tables by grade and size range and does not touch
 * the label code.
 */
#include "core/DimensionValueText.h"

#include "core/DimensionLimits.h"
#include "core/DimensionStylePresets.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velto {

namespace {

constexpr double kInchPerMillimetre = 0.03937007874015748; // 1 / 25.4
constexpr double kRadianPerDegree = 0.017453292519943295; // pi / 180
// Compared with the deviation after its conversion to the display unit; anything smaller prints as
// a bare 0 without a sign.
constexpr double kZeroDeviation = 1e-12;

constexpr char16_t kPlusMinus = u'\u00B1';
constexpr char16_t kDiameterSign = u'\u00D8';

// The power serves twice: it raises the length factor in conversionFactor and picks the "^2" or
// "^3" that appendUnit writes. Angles get 1 here, but conversionFactor handles them before it
// asks.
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
    // The length factor is raised to the power of the quantity: in centimetres an area takes 0.1 *
    // 0.1 = 0.01, so 250 mm² is 2.5 cm².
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
    // Progressive dimensions show their distance without a sign. Angles have already returned
    // above and keep theirs.
    if (record.groupType == DimensionGroupType::Progressive)
        modelValue = std::abs(modelValue);
    return modelValue * conversionFactor(valueClass, unit);
}

// A label is built in one stack buffer and copied into a QString once: the
// overlay formats every visible dimension on every repaint.
class TextBuffer {
public:
    void append(QStringView text) { m_chars.append(reinterpret_cast<const char16_t*>(text.utf16()), text.size()); }
    void append(char16_t c) { m_chars.append(c); }
    void appendAscii(const char* text, qsizetype size)
    {
        const qsizetype start = m_chars.size();
        m_chars.resize(start + size);
        // The step through unsigned char keeps a char above 127 from being sign-extended to a
        // wrong UTF-16 unit.
        for (qsizetype i = 0; i < size; ++i)
            m_chars[start + i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    }
    void append(const TextBuffer& other) { m_chars.append(other.m_chars.constData(), other.m_chars.size()); }
    bool isEmpty() const { return m_chars.isEmpty(); }
    QString toString() const
    {
        if (m_chars.isEmpty())
            return {};
        return QString(reinterpret_cast<const QChar*>(m_chars.constData()), m_chars.size());
    }

private:
    // The first 128 UTF-16 units live in the object itself; a longer label moves to the heap, so
    // this is no limit on the length.
    QVarLengthArray<char16_t, 128> m_chars;
};

// Room for the fixed notation of the largest double (309 digits) with sign,
// point, the decimals it is read on and one more digit from a carry.
constexpr int kNumberCapacity = 330;

// Model values carry noise from the binary arithmetic and the kernel's
// tolerances (1e-7) far below a micrometre: a hole of 6.35 may arrive as
// 6.3499999999. Up to kNoiseFreePrecision decimals the value is first read on
// kSignificantDecimals, where that noise is gone, and then rounded as the
// decimal number it stands for: a value within 5e-7 of a half is that half.
// Finer precisions, and values so large that a double holds no micrometres
// any more, read three more decimals, which keeps that window far inside the
// last printed digit.
constexpr int kSignificantDecimals = 6;
constexpr int kNoiseFreePrecision = 5;
constexpr double kMicrometreMagnitude = 1e9;

// Reads at least one digit beyond the printed ones, which writeDecimal needs to decide the
// rounding. At precision 2 an ordinary value is read on 6 decimals, at precision 6 on 9, and 2e9
// at precision 1 on 4.
int decimalsRead(double value, int precision)
{
    return precision <= kNoiseFreePrecision && std::abs(value) < kMicrometreMagnitude ? kSignificantDecimals
                                                                                      : precision + 3;
}

// Fixed notation of a finite value with the zero rules, into `out`; returns
// the length. The value is taken as its decimal (see kSignificantDecimals)
// and rounded to the precision with halves away from zero: 6.3499999999 is
// 6.35, which is 6.4 at one decimal; 0.125 at two decimals is 0.13.
int writeDecimal(char* out, double value, int precision, bool leadingZero, bool trailingZeros)
{
    // The clamp comes first because the precision is used below to index the buffer and to choose
    // how many decimals are read.
    precision = std::clamp(precision, kMinDimensionPrecision, kMaxDimensionPrecision);
    const int read = decimalsRead(value, precision);
    // to_chars ignores the locale, so the separator searched for next is a point on every system.
    // It writes no terminating zero; the length comes from the returned pointer. The value must be
    // finite, since "inf" and "nan" have no point to find.
    const auto result = std::to_chars(out, out + kNumberCapacity, value, std::chars_format::fixed, read);
    const int full = static_cast<int>(result.ptr - out);
    const int point = static_cast<int>(std::find(out, out + full, '.') - out);
    // At precision 0 the point itself is dropped too. In both cases the digit at point + 1 +
    // precision is the first one not printed, and it alone decides the rounding.
    int size = precision > 0 ? point + 1 + precision : point;
    const bool roundUp = out[point + 1 + precision] >= '5';
    if (roundUp) {
        // Carry one into the digits that stay.
        int i = size - 1;
        // Works on the digits after any sign, so negative values round away from zero as well. For
        // 9.96 at one decimal the kept "9.9" becomes "0.0" with a carry left over.
        for (; i >= 0 && out[i] != '-'; --i) {
            if (out[i] == '.')
                continue;
            if (out[i] != '9') {
                ++out[i];
                break;
            }
            out[i] = '0';
        }
        // The loop ran out of digits, so every kept one was a 9. The text moves right by one and a
        // 1 goes in front: "0.0" becomes "10.0". The move may overwrite the first dropped digit,
        // which has already been read.
        if (i < 0 || out[i] == '-') {
            const int first = i + 1; // after the sign
            std::memmove(out + first + 1, out + first, static_cast<std::size_t>(size - first));
            out[first] = '1';
            ++size;
        }
    }

    // -0.04 at one decimal would read "-0.0": a negative zero means nothing
    // on a drawing.
    if (size > 1 && out[0] == '-' && std::all_of(out + 1, out + size, [](char c) { return c == '0' || c == '.'; })) {
        // The size is not yet trimmed here, so "-0.00" becomes "0.00" and the zero rules below
        // then treat it like a positive zero.
        std::memmove(out, out + 1, static_cast<std::size_t>(size - 1));
        --size;
    }
    // Without the precision test the zeros of a whole number would go and 100 would print as 1.
    // With decimals the point stops the loop: "10.0" ends as "10".
    if (!trailingZeros && precision > 0) {
        while (out[size - 1] == '0')
            --size;
        if (out[size - 1] == '.')
            --size;
    }
    // "0.50" becomes ".50" and "-0.50" becomes "-.50". A lone "0" has no point after it and stays,
    // and a value just below 1 that rounded up to "1.0" does not match either pattern.
    if (!leadingZero && std::abs(value) < 1.0) {
        if (size >= 2 && out[0] == '0' && out[1] == '.') {
            std::memmove(out, out + 1, static_cast<std::size_t>(size - 1));
            --size;
        } else if (size >= 3 && out[0] == '-' && out[1] == '0' && out[2] == '.') {
            std::memmove(out + 1, out + 2, static_cast<std::size_t>(size - 2));
            --size;
        }
    }
    return size;
}

void appendDecimal(TextBuffer& text, double value, int precision, bool leadingZero, bool trailingZeros)
{
    // writeDecimal relies on finding a decimal point, so infinities and NaN are written by
    // QString::number instead.
    if (!std::isfinite(value)) {
        text.append(QString::number(value));
        return;
    }
    char digits[kNumberCapacity];
    text.appendAscii(digits, writeDecimal(digits, value, precision, leadingZero, trailingZeros));
}

// The whole inches stay a double, so a magnitude beyond the range of int still prints in full.
void appendWholeNumber(TextBuffer& text, double whole)
{
    char digits[kNumberCapacity];
    const auto result = std::to_chars(digits, digits + kNumberCapacity, whole, std::chars_format::fixed, 0);
    text.appendAscii(digits, result.ptr - digits);
}

void appendInteger(TextBuffer& text, int value)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.appendAscii(digits, result.ptr - digits);
}

// Writes inches as a whole part and a reduced fraction. The precision is the power of two of the
// finest denominator: at 3 the value is rounded to eighths, so 1.5 gives 4/8, is reduced by 4 and
// reads "1 1/2".
void appendFractionalInch(TextBuffer& text, double inches, int precision)
{
    if (!std::isfinite(inches)) {
        text.append(QString::number(inches));
        return;
    }
    // The clamp also bounds the shift below, which would be undefined for a negative count.
    precision = std::clamp(precision, kMinDimensionPrecision, kMaxDimensionPrecision);
    const int denominator = 1 << precision;
    const double magnitude = std::abs(inches);
    double whole = std::floor(magnitude);
    const int numerator = static_cast<int>(std::floor((magnitude - whole) * denominator + 0.5));
    const bool negative = inches < 0.0;
    // The fraction rounded to nothing or to a full inch. At eighths 1.97 gives floor(7.76 + 0.5) =
    // 8 of 8, so it prints as "2" and not as "1 8/8".
    if (numerator == 0 || numerator == denominator) {
        if (numerator == denominator)
            whole += 1.0;
        // A tiny negative value rounds to 0 and prints without a sign.
        if (negative && whole != 0.0)
            text.append(u'-');
        appendWholeNumber(text, whole);
        return;
    }
    const int divisor = greatestCommonDivisor(numerator, denominator);
    if (negative)
        text.append(u'-');
    // A value below one inch prints its fraction alone, "3/8" instead of "0 3/8".
    if (whole != 0.0) {
        appendWholeNumber(text, whole);
        text.append(u' ');
    }
    appendInteger(text, numerator / divisor);
    text.append(u'/');
    appendInteger(text, denominator / divisor);
}

// The zero rules of the style apply to decimals only; the fractional form has no use for them.
void appendConverted(TextBuffer& text, double value, DimensionUnit unit, int precision, const DimensionStyle& style)
{
    if (unit == DimensionUnit::InchFractional)
        appendFractionalInch(text, value, precision);
    else
        appendDecimal(text, value, precision, style.leadingZero, style.trailingZeros);
}

void appendUnit(TextBuffer& text, DimensionUnit unit, int power)
{
    text.append(u' ');
    text.append(unitAbbreviation(unit));
    if (power == 2)
        text.appendAscii("^2", 2);
    else if (power == 3)
        text.appendAscii("^3", 2);
}

// Writes one deviation with an explicit sign, or a bare "0" when it is zero or rounds to zero. The
// sign comes from the model deviation and the digits from the converted magnitude, which works
// because the conversion factors are positive.
void appendSignedDeviation(
    TextBuffer& text, double deviation, double factor, int tolerancePrecision, const DimensionStyle& style)
{
    const double magnitude = std::abs(deviation * factor);
    if (magnitude < kZeroDeviation) {
        text.append(u'0');
        return;
    }
    const char16_t sign = deviation < 0.0 ? u'-' : u'+';
    if (!std::isfinite(magnitude)) {
        text.append(sign);
        text.append(QString::number(magnitude));
        return;
    }
    char digits[kNumberCapacity];
    // The digits are written to a local buffer before the sign is appended, so that the test for
    // an all-zero result can still choose the bare "0".
    const int size = writeDecimal(digits, magnitude, tolerancePrecision, style.leadingZero, style.trailingZeros);
    // A deviation too small for the precision would otherwise read "+0.000"
    // or "-0"; it is shown as the zero deviation it rounds to.
    if (std::all_of(digits, digits + size, [](char c) { return c == '0' || c == '.'; })) {
        text.append(u'0');
        return;
    }
    text.append(sign);
    text.appendAscii(digits, size);
}

// The value piece and the two deviation pieces of a record's label.
struct LabelPieces {
    // The upper and lower pieces are filled for the Deviation tolerance type alone. Elsewhere, and
    // under a value override, they stay empty, and the joining code takes that to mean there is no
    // deviation to draw.
    TextBuffer value;
    TextBuffer upper;
    TextBuffer lower;
};

// Appends to the pieces, so they must arrive empty. The style's above, below and suffix texts are
// left to the callers, and so is the closing reference parenthesis: whoever uses the value piece
// has to add it after the suffix.
void composeLabel(const DimensionRecord& record, LabelPieces& pieces)
{
    const DimensionStyle& style = record.style;
    TextBuffer& text = pieces.value;
    if (style.referenceParentheses)
        text.append(u'(');
    text.append(style.prefix);
    // A quantity of 1 or less is not written; 4 with the symbol R gives "4-R" in front of the
    // value.
    if (style.quantity >= 2) {
        appendInteger(text, style.quantity);
        text.append(u'-');
    }
    text.append(style.valueSymbol);

    // An override replaces the number, its unit, the tolerance and the second unit, but the
    // opening parenthesis, prefix, quantity and symbol above still stand before it.
    if (!style.valueOverride.isEmpty()) {
        text.append(style.valueOverride);
        return;
    }

    const DimensionValueClass valueClass = dimensionKindValueClass(record.type);
    const bool angle = valueClass == DimensionValueClass::Angle;
    const DimensionUnit unit = angle ? style.angleUnit : style.lengthUnit;
    const int power = valuePower(valueClass);
    // The tolerances are in model units like the value, so they are scaled by this same factor,
    // squared or cubed for areas and volumes.
    const double factor = conversionFactor(valueClass, unit);
    const auto appendValue = [&](double modelValue) {
        appendConverted(text, convertValue(record, modelValue, unit), unit, style.precision, style);
        if (style.showUnitSuffix)
            appendUnit(text, unit, power);
    };
    // Tolerances get at least three decimals, since a length shown at one decimal would round a
    // tolerance of 0.02 away.
    const int tolerancePrecision = std::max(style.precision, 3);

    switch (style.toleranceType) {
    case ToleranceType::Limits:
        // The limits replace the value, tolerance class included.
        appendValue(record.modelValue + style.upperTolerance);
        text.appendAscii(" / ", 3);
        appendValue(record.modelValue - style.lowerTolerance);
        break;
    case ToleranceType::Basic:
    case ToleranceType::Reference:
        text.append(style.toleranceType == ToleranceType::Basic ? u'[' : u'(');
        appendValue(record.modelValue);
        text.append(style.toleranceClass);
        text.append(style.toleranceType == ToleranceType::Basic ? u']' : u')');
        break;
    default:
        appendValue(record.modelValue);
        text.append(style.toleranceClass);
        if (style.toleranceType == ToleranceType::Symmetrical) {
            // The tolerance is written as a decimal even when the value is a fraction of an inch.
            // With the Inspection preset a length of 25.4 reads "25.400 mm±0.050 [1.000 in]",
            // second unit included.
            text.append(kPlusMinus);
            appendDecimal(text, std::abs(factor * style.upperTolerance), tolerancePrecision, style.leadingZero,
                style.trailingZeros);
        } else if (style.toleranceType == ToleranceType::Deviation) {
            // The lower magnitude is negated to make it a signed deviation: 0.1 and 0.2 give
            // "+0.1" and "-0.2". A negative lower magnitude therefore prints with a plus, as a fit
            // wholly above the nominal size needs.
            appendSignedDeviation(pieces.upper, style.upperTolerance, factor, tolerancePrecision, style);
            appendSignedDeviation(pieces.lower, -style.lowerTolerance, factor, tolerancePrecision, style);
        }
        break;
    }

    // Angles have no second unit, as the dual unit is a length. The zero rules of the style are
    // shared with the main value, but the precision is the dual one, and the unit is written even
    // when the main suffix is off.
    if (style.dualDimensions && !angle) {
        text.appendAscii(" [", 2);
        appendConverted(
            text, convertValue(record, record.modelValue, style.dualUnit), style.dualUnit, style.dualPrecision, style);
        appendUnit(text, style.dualUnit, power);
        text.append(u']');
    }
}

// The joined label: above, value, deviations and trailing text, and the below
// text when asked.
QString composeJoinedLabel(const DimensionRecord& record, bool withBelow)
{
    const DimensionStyle& style = record.style;
    LabelPieces pieces;
    TextBuffer text;
    if (!style.aboveText.isEmpty()) {
        text.append(style.aboveText);
        text.append(u'\n');
        composeLabel(record, pieces);
        text.append(pieces.value);
    } else {
        composeLabel(record, pieces);
        // With no text above, the value buffer itself becomes the label. The piece is left empty
        // by the swap and is not read again.
        std::swap(text, pieces.value);
    }
    // A zero deviation is the text "0" and not an empty piece, so this tests whether deviations
    // were written at all. The result reads like "20 +0.1/-0.2".
    if (!pieces.upper.isEmpty() || !pieces.lower.isEmpty()) {
        text.append(u' ');
        text.append(pieces.upper);
        text.append(u'/');
        text.append(pieces.lower);
    }
    // The suffix follows the deviations and stands inside the reference parenthesis that
    // composeLabel opened.
    text.append(style.suffix);
    if (style.referenceParentheses)
        text.append(u')');
    if (withBelow && !style.belowText.isEmpty()) {
        text.append(u'\n');
        text.append(style.belowText);
    }
    return text.toString();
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
// The tolerance table is indexed by the grade minus this value, so both bounds have to change
// together with the rows of the table.
constexpr int kLowestGrade = 5;
constexpr int kHighestGrade = 11;

// Upper bounds of the size ranges in millimetres; each range includes its bound.
constexpr std::array<double, 13> kSizeRangeBounds { 3, 6, 10, 18, 30, 50, 80, 120, 180, 250, 315, 400, 500 };

// ISO 286-2 fundamental deviations of shafts in micrometres: upper deviations
// es of d, e, f, g; lower deviations ei of k (grades 4 to 7), m, n, p.
constexpr DeviationRow kShaftD { -20, -30, -40, -50, -65, -80, -100, -120, -145, -170, -190, -210, -230 };
// Every deviation row has one column per size range, in the order of kSizeRangeBounds, so one
// range index serves all the tables.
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
    // The -1 lies below the lowest grade, so the range check in the caller rejects malformed
    // digits without a test of its own.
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

// Public form of the decimal writer. It shares writeDecimal with the labels, so a number formatted
// here rounds and drops zeros the same way as one on a drawing.
QString formatDecimal(double value, int precision, bool leadingZero, bool trailingZeros)
{
    if (!std::isfinite(value))
        return QString::number(value);
    char digits[kNumberCapacity];
    return QString::fromLatin1(digits, writeDecimal(digits, value, precision, leadingZero, trailingZeros));
}

QString formatFractionalInch(double inches, int precision)
{
    TextBuffer text;
    appendFractionalInch(text, inches, precision);
    return text.toString();
}

// Binary greatest common divisor: shifts and subtraction take the place of division. For 12 and 8
// the shared factor 4 is set aside, the odd parts 3 and 1 reduce to 1, and shifting back gives 4.
// Signs are ignored.
int greatestCommonDivisor(int a, int b)
{
    // Unsigned so that the magnitude of INT_MIN is representable.
    unsigned u = a < 0 ? 0u - static_cast<unsigned>(a) : static_cast<unsigned>(a);
    unsigned v = b < 0 ? 0u - static_cast<unsigned>(b) : static_cast<unsigned>(b);
    // Zero has to be handled before the loop, because counting the trailing zeros of 0 gives the
    // full width of the type and a shift by that much is undefined. The divisor of 0 and n is n.
    if (u == 0)
        return static_cast<int>(v);
    if (v == 0)
        return static_cast<int>(u);
    const int shift = std::countr_zero(u | v);
    u >>= std::countr_zero(u);
    do {
        // Both numbers are odd after this shift, so their difference is even and the next round
        // can shift again. v shrinks until it reaches 0 and u holds the odd part of the result.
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
    TextBuffer out;
    out.append(text);
    appendUnit(out, unit, power);
    return out.toString();
}

QString formatSignedDeviation(double deviation, double factor, int tolerancePrecision, const DimensionStyle& style)
{
    TextBuffer text;
    appendSignedDeviation(text, deviation, factor, tolerancePrecision, style);
    return text.toString();
}

double dimensionValueInUnit(const DimensionRecord& record, DimensionUnit unit)
{
    return convertValue(record, record.modelValue, unit);
}

// Gives the bare number in the asked unit, without suffix, symbol or tolerance. The zero rules
// still come from the record's own style.
QString formatValueInUnit(const DimensionRecord& record, DimensionUnit unit, int precision)
{
    TextBuffer text;
    appendConverted(text, dimensionValueInUnit(record, unit), unit, precision, record.style);
    return text.toString();
}

QString formatPrimaryValue(const DimensionRecord& record)
{
    const DimensionStyle& style = record.style;
    const bool angle = dimensionKindValueClass(record.type) == DimensionValueClass::Angle;
    return formatValueInUnit(record, angle ? style.angleUnit : style.lengthUnit, style.precision);
}

QString formatLengthInStyle(double modelLength, const DimensionStyle& style)
{
    // A temporary record of a length kind carries the value through the same conversion and
    // rounding as a real dimension. Symbols, tolerances and unit suffix of the style are not
    // written.
    DimensionRecord record;
    record.type = DimensionKind::PointDistance;
    record.modelValue = modelLength;
    record.style = style;
    return formatValueInUnit(record, style.lengthUnit, style.precision);
}

// Splits the label for callers that place the pieces themselves. The closing reference parenthesis
// goes into the trailing part because the value part holds the opening one; drawing one without
// the other leaves it unbalanced.
DimensionTextParts makeDimensionTextParts(const DimensionRecord& record)
{
    const DimensionStyle& style = record.style;
    LabelPieces pieces;
    composeLabel(record, pieces);
    DimensionTextParts parts;
    parts.above = style.aboveText;
    parts.value = pieces.value.toString();
    parts.upper = pieces.upper.toString();
    parts.lower = pieces.lower.toString();
    parts.trailing = style.referenceParentheses ? style.suffix + u')' : style.suffix;
    parts.below = style.belowText;
    return parts;
}

// Builds the same string as formatDimensionMainText for parts made by makeDimensionTextParts. The
// text below is left out here as well.
QString joinDimensionTextParts(const DimensionTextParts& parts)
{
    const bool tolerances = !parts.upper.isEmpty() || !parts.lower.isEmpty();
    // With nothing to add, the value string is returned as it is and no buffer is filled.
    if (!tolerances && parts.trailing.isEmpty() && parts.above.isEmpty())
        return parts.value;
    TextBuffer text;
    if (!parts.above.isEmpty()) {
        text.append(parts.above);
        text.append(u'\n');
    }
    text.append(parts.value);
    if (tolerances) {
        text.append(u' ');
        text.append(parts.upper);
        text.append(u'/');
        text.append(parts.lower);
    }
    text.append(parts.trailing);
    return text.toString();
}

QString formatDimensionMainText(const DimensionRecord& record)
{
    return composeJoinedLabel(record, false);
}

QString formatDimensionValue(const DimensionRecord& record)
{
    return composeJoinedLabel(record, true);
}

// Gives radius and diameter dimensions their sign unless the style already has a symbol or an
// override. A second call finds the symbol set and changes nothing.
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
    // A prefix that already ends in the sign would otherwise double it, as in "RR5".
    if (style.prefix.endsWith(symbol))
        return;
    style.valueSymbol = QString(symbol);
}

// Knows the lower-case letters whose row holds upper shaft deviations. For a hole the caller
// passes the letter in lower case and mirrors the row, so upper-case letters must get null here.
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

// Reads a class such as "H7" or "js6" and looks up its limits for a nominal size. Letter case
// matters: upper case means a hole, lower case a shaft. Whatever the tables do not cover returns
// with the valid flag not set here, so callers must check it before they use the numbers.
ToleranceLimits toleranceClassLimits(const QString& toleranceClass, double nominalSizeMm)
{
    ToleranceLimits limits;
    const QString text = toleranceClass.trimmed();
    const auto firstDigit
        = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }) - text.cbegin();
    // One or two letters must come before the grade. Text without a digit puts the index at the
    // end and is refused by the last test.
    if (firstDigit < 1 || firstDigit > 2 || firstDigit >= text.size())
        return limits;
    const QStringView letters = QStringView(text).first(firstDigit);
    const int grade = parseGrade(QStringView(text).sliced(firstDigit));
    if (grade < kLowestGrade || grade > kHighestGrade)
        return limits;
    // Written as a negated range test so that NaN is refused too. The upper bound also guarantees
    // that the search below finds a range.
    if (!(nominalSizeMm > 0.0 && nominalSizeMm <= kSizeRangeBounds.back()))
        return limits;
    // lower_bound finds the first bound not below the size, so a size equal to a bound belongs to
    // that range: 30 and 25 both land in the range ending at 30, index 4.
    const auto range = static_cast<std::size_t>(
        std::lower_bound(kSizeRangeBounds.begin(), kSizeRangeBounds.end(), nominalSizeMm) - kSizeRangeBounds.begin());
    const int it = kStandardTolerances[static_cast<std::size_t>(grade - kLowestGrade)][range];

    // Micrometres until the end, so that 21 µm becomes exactly 0.021.
    double upper = 0.0;
    double lower = 0.0;
    // The zone is split evenly about the nominal size: js7 at 25 mm has a width of 21 and gives
    // plus and minus 10.5 micrometres.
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
            // The row gives the upper deviation and the zone extends down from it: g6 at 25 mm is
            // -7 and -7 - 13 = -20 micrometres.
            upper = (*shaftRow)[range];
            lower = upper - it;
        } else if (holeRow) {
            // The hole deviation is the shaft one with its sign turned, and the zone extends
            // upward: F8 at 25 mm starts at 20 and ends at 20 + 33 = 53 micrometres.
            lower = -(*holeRow)[range];
            upper = lower + it;
        } else if (letter == u'k') {
            // The k deviation above grade 7 is zero.
            lower = grade > 7 ? 0 : kShaftK[range];
            upper = lower + it;
        } else if (lowerRow) {
            // For m, n and p the row gives the lower deviation, so the zone is added on top: p6 at
            // 25 mm runs from 22 to 22 + 13 = 35 micrometres.
            lower = (*lowerRow)[range];
            upper = lower + it;
        } else {
            return limits;
        }
    } else {
        return limits;
    }
    // The limits are stored as signed deviations in millimetres, both measured from the nominal
    // size: H7 at 25 mm gives 0.021 and 0.
    limits.upper = upper / 1000.0;
    limits.lower = lower / 1000.0;
    limits.valid = true;
    return limits;
}

} // namespace velto
