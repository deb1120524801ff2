/*
 * Covers the path from a measured model value to the text on a dimension label. The lowest tests
 * fix number formatting, fractions, unit suffixes and unit conversion; the middle ones run whole
 * styles through the formatter, with units, tolerances, dual values and decorations. Each of those
 * cases also builds the separate text parts and joins them, so the single string and the pieces
 * cannot drift apart. The last tests cover the automatic radius and diameter symbols, and the
 * tolerance classes whose limits come from tables by size and grade.
 */
#include "core/DimensionValueText.h"

#include "core/DimensionStylePresets.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <limits>
#include <random>
#include <string>

namespace velto {
namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The tables compare standard strings so that a failure prints the text.
std::string str(const QString& text)
{
    // The conversion gives UTF-8, so signs such as Ø and ± compare equal to the literals only
    // while this source is compiled as UTF-8.
    return text.toStdString();
}

// Leaves the style and the group type at their defaults. The model value is in millimetres, square
// or cubic millimetres, or degrees, depending on the kind.
DimensionRecord makeRecord(DimensionKind kind, double modelValue)
{
    DimensionRecord record;
    record.type = kind;
    record.modelValue = modelValue;
    return record;
}

TEST(FormatDecimal, PrecisionsAndZeroRules)
{
    const struct {
        // Worked example for the rounding rows: 6.3499999999 lies 1e-10 below 6.35, which is
        // noise, so at one decimal it counts as the half and gives 6.4. In contrast 6.349996 lies
        // 4e-6 below, which is a real difference, and gives 6.3.
        double value;
        int precision;
        // Turning this off drops the zero only if digits remain after the point. So 0.25 becomes
        // .25, but 0.0 at one decimal first loses its trailing zero and the point, and must then
        // stay "0" or nothing would be left.
        bool leadingZero;
        bool trailingZeros;
        const char* text;
    } rows[] = {
        { 12.5, 1, true, false, "12.5" },
        { 12.5, 3, true, false, "12.5" },
        { 12.5, 3, true, true, "12.500" },
        { 12.5, 0, true, false, "13" }, // exact halves round away from zero
        { 0.125, 2, true, false, "0.13" },
        { 0.375, 2, true, false, "0.38" },
        { 9.5, 0, true, false, "10" },
        { -99.5, 0, true, false, "-100" },
        { 0.5, 0, false, false, "1" },
        { -0.5, 0, true, false, "-1" },
        { -0.125, 2, true, false, "-0.13" },
        { 1.0625, 3, true, false, "1.063" },
        // Rounding acts on the decimal the value stands for, not on the
        // binary double a hair below it: 2.675, 6.35 measured as 6.3499999999
        // (kernel noise) and 134.655 are halves.
        { 2.675, 2, true, false, "2.68" },
        { 6.3499999999, 2, true, false, "6.35" },
        { 6.3499999999, 1, true, false, "6.4" },
        { 6.3500000001, 1, true, false, "6.4" },
        { -6.3499999999, 1, true, false, "-6.4" },
        { 134.655, 2, true, false, "134.66" },
        { 134.655, 1, true, false, "134.7" },
        { 120.65, 1, true, false, "120.7" },
        { 0.0499999999, 1, true, false, "0.1" },
        // A difference the model can hold (a micrometre and more) still counts.
        { 6.349996, 1, true, false, "6.3" },
        { 6.349, 2, true, false, "6.35" },
        { 6.3449, 2, true, false, "6.34" },
        { 0.1234565, 6, true, false, "0.123457" },
        { 0.12345649, 7, true, false, "0.1234565" },
        { 9.9999999999, 2, true, true, "10.00" },
        { -2.5, 0, true, false, "-3" },
        { 3.14159265, 0, true, false, "3" },
        { 3.14159265, 1, true, false, "3.1" },
        { 3.14159265, 2, true, false, "3.14" },
        { 3.14159265, 3, true, false, "3.142" },
        { 3.14159265, 4, true, false, "3.1416" },
        { 3.14159265, 5, true, false, "3.14159" },
        { 3.14159265, 6, true, false, "3.141593" },
        { 3.14159265, 7, true, false, "3.1415927" },
        { 3.14159265, 8, true, false, "3.14159265" },
        { 3.14159265, 12, true, false, "3.14159265" }, // clamped to 8
        { 3.14159265, -1, true, false, "3" }, // clamped to 0
        { 2.0, 8, true, true, "2.00000000" },
        { 100.0, 2, true, false, "100" }, // only zeros after the point go
        { 100.0, 0, true, false, "100" },
        { 10.05, 3, true, false, "10.05" },
        { 0.25, 2, false, false, ".25" },
        { -0.25, 2, false, false, "-.25" },
        { 0.25, 2, true, false, "0.25" },
        { 0.5, 3, false, true, ".500" },
        { 1.25, 2, false, false, "1.25" }, // a whole part stays
        { 0.999, 2, false, true, "1.00" }, // rounds up past the point: nothing to drop
        { 0.0, 1, true, false, "0" },
        { 0.0, 1, false, false, "0" },
        { 0.0, 2, true, true, "0.00" },
        { 0.0, 2, false, true, ".00" },
        { -0.0, 1, true, true, "0.0" },
        // Values that round to zero never show a minus sign.
        { -0.04, 1, true, false, "0" },
        { -0.04, 1, true, true, "0.0" },
        { -0.04, 1, false, true, ".0" },
        { -0.4, 0, true, false, "0" },
        { -1e-9, 3, true, true, "0.000" },
        { -0.05, 1, true, false, "-0.1" },
        { -0.06, 1, false, false, "-.1" },
        { 1234567.891, 2, true, false, "1234567.89" },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(str(formatDecimal(row.value, row.precision, row.leadingZero, row.trailingZeros)), row.text)
            << row.value << " p" << row.precision << " lead " << row.leadingZero << " trail " << row.trailingZeros;
    }
}

// Rounding must agree digit for digit with the platform's fixed notation
// (exact halves away from zero), which the rest of the application and the
// exports use for numbers outside dimension labels.
// Away from halves the text is the platform's correctly rounded one; exact
// halves, and values within the noise window of a half (5e-7 up to five
// decimals, 5e-(p+3) beyond), round away from zero.
TEST(FormatDecimal, RoundsLikeThePlatformFixedNotationAwayFromHalves)
{
    // The fixed seed repeats the same engine output on every run. The distributions on top are
    // left to the standard library, so the values may differ between platforms.
    std::mt19937_64 random(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> precisionOf(0, 8);
    // The limit of 2^40 keeps the odd number built below under 2^42, well inside the 53 bits a
    // double holds exactly.
    std::uniform_int_distribution<std::int64_t> oddOf(0, std::int64_t(1) << 40);
    const double scales[] = { 1e-6, 1e-3, 0.1, 1, 25.4, 1000, 1e6, 1e12 };
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        const int precision = precisionOf(random);
        double value = 0;
        if (i % 2 == 0) {
            // Only even i arrive here, so i is halved before it picks a scale; i itself would
            // reach just every second entry.
            value = unit(random) * scales[i / 2 % std::size(scales)];
        } else {
            // An exact half at this precision: an odd multiple of 2^-(p+1).
            value = std::ldexp(static_cast<double>(2 * (oddOf(random) >> (i % 30)) + 1), -(precision + 1));
        }
        // A step of three does not line up with the step of two above, so both the random values
        // and the exact halves get negative members.
        if (i % 3 == 0)
            value = -value;
        const QString platform = QString::number(value, 'f', precision);
        // True if everything after the minus is a zero or the point. "-0.00" has three zeros and
        // one point, four characters out of five. The platform prints the minus there and
        // formatDecimal does not.
        if (platform.startsWith(u'-') && platform.count(u'0') + platform.count(u'.') == platform.size() - 1)
            continue; // negative zeros are deliberately different
        // The distance to the nearest half, in units of the last digit; a
        // value too large for that to be worked out in doubles is skipped.
        if (i % 2 == 0) {
            // Example: 2.675 at two decimals scales to about 267.5, whose fraction is at the half,
            // so the distance is close to zero.
            const double scaled = std::abs(value) * std::pow(10.0, precision);
            if (scaled > 1e12)
                continue;
            const double fromHalf = std::abs(scaled - std::floor(scaled) - 0.5);
            // The window is converted to units of the last digit, to match the scaled distance. At
            // two decimals 5e-7 becomes 5e-5; beyond five decimals, or from 1e9 upwards, it is a
            // constant 5e-3 of a digit.
            const double window = precision <= 5 && std::abs(value) < 1e9 ? 5e-7 * std::pow(10.0, precision) : 5e-3;
            // Skipping twice the window keeps out values at its very edge, where the rounding
            // error of the scaling done here could decide on which side they fall.
            if (fromHalf <= 2.0 * window)
                continue; // a near half rounds as the half
        }
        // Stops at the first mismatch instead of reporting thousands. Seventeen significant digits
        // are enough to recover the exact double from the message.
        ASSERT_EQ(str(formatDecimal(value, precision, true, true)), str(platform))
            << std::setprecision(17) << value << " p" << precision;
        ++checked;
    }
    // The skips above must not hollow out the test: if a change to them dropped too many of the
    // 200000 values, the comparisons would still pass, but this count would not.
    EXPECT_GT(checked, 170000);
}

TEST(FormatDecimal, DefaultsKeepTheLeadingZeroAndDropTrailingZeros)
{
    EXPECT_EQ(formatDecimal(0.50, 2), "0.5");
    // With the default flags -0.04 rounds to 0.0, loses the trailing zero and the point, and shows
    // no minus.
    EXPECT_EQ(formatDecimal(-0.04, 1), "0");
}

TEST(FormatDecimal, NonFiniteValuesKeepTheirSign)
{
    EXPECT_EQ(formatDecimal(-kInf, 2), "-inf");
    EXPECT_EQ(formatDecimal(kInf, 2), "inf");
    EXPECT_EQ(formatDecimal(kNan, 2), "nan");
}

TEST(FormatFractionalInch, ReducedPowerOfTwoFractions)
{
    const struct {
        double inches;
        // The precision is the power of two in the denominator, so 4 means sixteenths. For 0.6
        // that is 9.6 sixteenths, rounded to 10/16 and reduced to 5/8. At 7 it is 76.8, giving
        // 77/128, and at 8 it is 154/256, which reduces to the same fraction. If the fraction
        // rounds up to a full step it carries into the whole part: 2.99 is 47.84 sixteenths, so
        // 48, which is 3.
        int precision;
        const char* text;
    } rows[] = {
        { 1.5, 4, "1 1/2" },
        { 0.0625, 4, "1/16" },
        { 2.99, 4, "3" },
        { -0.5, 4, "-1/2" },
        { -1.25, 4, "-1 1/4" },
        { 0.75, 4, "3/4" },
        { 0.001, 4, "0" },
        { 12.0, 4, "12" },
        { 2.03125, 5, "2 1/32" },
        { 1.0 / 256, 8, "1/256" },
        { 3.999, 8, "4" },
        { 0.6, 0, "1" },
        { 0.6, 1, "1/2" },
        { 0.6, 2, "1/2" },
        { 0.6, 3, "5/8" },
        { 0.6, 4, "5/8" },
        { 0.6, 5, "19/32" },
        { 0.6, 6, "19/32" },
        { 0.6, 7, "77/128" },
        { 0.6, 8, "77/128" },
        { 0.6, 12, "77/128" }, // clamped to 8
        { 0.6, -1, "1" }, // clamped to 0
        { 0.5, 0, "1" }, // half a step rounds up
        { 0.03125, 4, "1/16" },
        { 0.0, 4, "0" },
        // Values that round to zero never show a minus sign.
        { -0.001, 4, "0" },
        { -0.01, 0, "0" },
        { -0.999, 4, "-1" },
        { 1e12 + 0.5, 1, "1000000000000 1/2" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(str(formatFractionalInch(row.inches, row.precision)), row.text)
            << row.inches << " p" << row.precision;
}

TEST(FormatFractionalInch, NonFiniteValuesDoNotCrash)
{
    // Converting an infinity or NaN to an integer is undefined in C++, so these values must be
    // answered before the number is split into a whole part and a fraction.
    EXPECT_EQ(formatFractionalInch(kInf, 4), "inf");
    EXPECT_EQ(formatFractionalInch(-kInf, 4), "-inf");
    EXPECT_EQ(formatFractionalInch(kNan, 4), "nan");
}

TEST(GreatestCommonDivisor, OfAbsoluteValues)
{
    // The result is never negative, and with one zero argument it is the magnitude of the other.
    // INT_MIN is listed because its absolute value does not fit in an int, so the magnitude has to
    // be taken in a wider or unsigned type. Two zeros give 0, which a caller must not divide by.
    const struct {
        int a;
        int b;
        int gcd;
    } rows[] = {
        { 12, 16, 4 },
        { 16, 12, 4 },
        { 7, 256, 1 },
        { 256, 256, 256 },
        { -12, 18, 6 },
        { 12, -18, 6 },
        { -12, -18, 6 },
        { 0, 5, 5 },
        { 5, 0, 5 },
        { 0, -5, 5 },
        { 0, 0, 0 },
        { INT_MIN, 2, 2 },
        { INT_MAX, INT_MAX - 1, 1 },
        { 1 << 30, 3 << 20, 1 << 20 },
    };
    for (const auto& row : rows)
        EXPECT_EQ(greatestCommonDivisor(row.a, row.b), row.gcd) << row.a << ", " << row.b;
}

TEST(AppendUnitSuffix, SpaceAbbreviationAndPower)
{
    // The last argument is the power of the unit: 1 for lengths and angles, 2 for areas, 3 for
    // volumes. A power of 1 is not written out, and the text of the number itself is never
    // touched.
    EXPECT_EQ(appendUnitSuffix("12.5", DimensionUnit::Millimetre, false, 1), "12.5");
    EXPECT_EQ(appendUnitSuffix("12.5", DimensionUnit::Millimetre, true, 1), "12.5 mm");
    EXPECT_EQ(appendUnitSuffix("1", DimensionUnit::InchFractional, true, 2), "1 in^2");
    EXPECT_EQ(appendUnitSuffix("1", DimensionUnit::Centimetre, true, 3), "1 cm^3");
    EXPECT_EQ(appendUnitSuffix("90", DimensionUnit::Degree, true, 1), "90 deg");
}

TEST(DimensionValueInUnit, ConvertsByValueClass)
{
    const double pi = 3.141592653589793;
    const struct {
        DimensionKind kind;
        // Matters only for the sign. In a progressive group a distance of -25.4 mm becomes 1 inch
        // without its minus, while an angle of -30 degrees keeps it.
        DimensionGroupType group;
        double modelValue;
        DimensionUnit unit;
        // The length factor is applied once for lengths, squared for areas and cubed for volumes:
        // 645.16 is 25.4 squared and 16387.064 is 25.4 cubed. A unit of the wrong class leaves the
        // value as it is, such as a length asked for in degrees or an angle asked for in inches.
        double expected;
    } rows[] = {
        { DimensionKind::EdgeLength, DimensionGroupType::None, 25.4, DimensionUnit::Millimetre, 25.4 },
        { DimensionKind::EdgeLength, DimensionGroupType::None, 25.4, DimensionUnit::Centimetre, 2.54 },
        { DimensionKind::EdgeLength, DimensionGroupType::None, 25.4, DimensionUnit::Metre, 0.0254 },
        { DimensionKind::EdgeLength, DimensionGroupType::None, 25.4, DimensionUnit::InchDecimal, 1.0 },
        { DimensionKind::Radius, DimensionGroupType::None, 38.1, DimensionUnit::InchFractional, 1.5 },
        { DimensionKind::EdgeLength, DimensionGroupType::None, 25.4, DimensionUnit::Degree, 25.4 },
        { DimensionKind::FaceArea, DimensionGroupType::None, 645.16, DimensionUnit::InchDecimal, 1.0 },
        { DimensionKind::FaceArea, DimensionGroupType::None, 100.0, DimensionUnit::Centimetre, 1.0 },
        { DimensionKind::FaceArea, DimensionGroupType::None, 1e6, DimensionUnit::Metre, 1.0 },
        { DimensionKind::PartVolume, DimensionGroupType::None, 16387.064, DimensionUnit::InchDecimal, 1.0 },
        { DimensionKind::PartVolume, DimensionGroupType::None, 1000.0, DimensionUnit::Centimetre, 1.0 },
        { DimensionKind::Angle, DimensionGroupType::None, 180.0, DimensionUnit::Radian, pi },
        { DimensionKind::FaceAngle, DimensionGroupType::None, 90.0, DimensionUnit::Degree, 90.0 },
        { DimensionKind::EdgeFaceAngle, DimensionGroupType::None, 90.0, DimensionUnit::InchDecimal, 90.0 },
        { DimensionKind::ThreePointAngle, DimensionGroupType::None, 45.0, DimensionUnit::Millimetre, 45.0 },
        { DimensionKind::PointDistance, DimensionGroupType::None, -12.5, DimensionUnit::Millimetre, -12.5 },
        { DimensionKind::PointDistance, DimensionGroupType::Progressive, -12.5, DimensionUnit::Millimetre, 12.5 },
        { DimensionKind::PointDistance, DimensionGroupType::Progressive, -25.4, DimensionUnit::InchDecimal, 1.0 },
        { DimensionKind::Angle, DimensionGroupType::Progressive, -30.0, DimensionUnit::Degree, -30.0 },
    };
    for (const auto& row : rows) {
        DimensionRecord record = makeRecord(row.kind, row.modelValue);
        record.groupType = row.group;
        // The allowed error grows with the expected value but never drops below 1e-12, so the
        // small results, such as 0.0254, do not demand more than the conversion can deliver.
        EXPECT_NEAR(dimensionValueInUnit(record, row.unit), row.expected, 1e-12 * std::max(1.0, std::abs(row.expected)))
            << static_cast<int>(row.kind) << " " << row.modelValue << " unit " << static_cast<int>(row.unit);
    }
}

TEST(FormatPrimaryValue, UsesTheLengthOrAngleUnitWithoutDecoration)
{
    DimensionRecord length = makeRecord(DimensionKind::Diameter, 38.1);
    length.style.lengthUnit = DimensionUnit::InchFractional;
    length.style.precision = 4;
    // The suffix, symbol and tolerance are set only to show that none of them reaches the bare
    // value: 38.1 mm is 1.5 inches and nothing else is printed.
    length.style.showUnitSuffix = true;
    length.style.valueSymbol = QStringLiteral("Ø");
    length.style.toleranceType = ToleranceType::Symmetrical;
    length.style.upperTolerance = 0.1;
    EXPECT_EQ(formatPrimaryValue(length), "1 1/2");

    DimensionRecord angle = makeRecord(DimensionKind::Angle, 90.0);
    // A decoy: an angle must take its unit from the angle field. Ninety degrees is 1.570796
    // radians, shown as 1.5708 at four decimals.
    angle.style.lengthUnit = DimensionUnit::InchDecimal;
    angle.style.angleUnit = DimensionUnit::Radian;
    angle.style.precision = 4;
    EXPECT_EQ(formatPrimaryValue(angle), "1.5708");
    // Here the unit and the precision come from the arguments, so the style's radians and four
    // decimals have no effect.
    EXPECT_EQ(formatValueInUnit(angle, DimensionUnit::Degree, 0), "90");
}

// One row per behaviour of the assembled text: kind, model value, the style
// changes and the full display text.
struct TextCase {
    const char* what;
    DimensionKind kind;
    double modelValue;
    // May be empty, which leaves the default style. It sees only the style, so a case that needs
    // another field of the record, such as the group type, has to be tested outside the tables.
    std::function<void(DimensionStyle&)> edit;
    QString text;
};

// Builds a fresh record for each case, so the edits of one cannot leak into the next, and checks
// every text along two routes: the finished string and the joined parts.
void runTextCases(const std::vector<TextCase>& cases)
{
    for (const TextCase& c : cases) {
        DimensionRecord record = makeRecord(c.kind, c.modelValue);
        // Calling an empty std::function throws, so cases given with nullptr must be skipped here.
        if (c.edit)
            c.edit(record.style);
        EXPECT_EQ(str(formatDimensionValue(record)), str(c.text)) << c.what;
        // The pieces the overlay lays out itself must join to the same text.
        const DimensionTextParts parts = makeDimensionTextParts(record);
        const QString joined = joinDimensionTextParts(parts);
        EXPECT_EQ(str(formatDimensionMainText(record)), str(joined)) << c.what;
        // The text below is not part of the join. It is added on its own line, and only when
        // present, so that no empty last line appears.
        EXPECT_EQ(str(parts.below.isEmpty() ? joined : joined + u'\n' + parts.below), str(c.text)) << c.what;
    }
}

TEST(FormatDimensionValue, UnitsAndSuffixes)
{
    // The suffix follows the class of the value: plain for lengths and angles, ^2 for areas, ^3
    // for volumes. A volume of 2500 cubic millimetres is 2.5 cm^3, because the factor of ten for
    // centimetres is applied three times.
    runTextCases({
        { "default style", DimensionKind::EdgeLength, 12.5, nullptr, "12.5" },
        { "default rounds to one decimal", DimensionKind::EdgeLength, 12.46, nullptr, "12.5" },
        { "mm suffix", DimensionKind::EdgeLength, 12.5, [](DimensionStyle& s) { s.showUnitSuffix = true; }, "12.5 mm" },
        { "cm", DimensionKind::EdgeLength, 15.0,
            [](DimensionStyle& s) {
                s.lengthUnit = DimensionUnit::Centimetre;
                s.showUnitSuffix = true;
            },
            "1.5 cm" },
        { "m at 3", DimensionKind::EdgeLength, 1500.0,
            [](DimensionStyle& s) {
                s.lengthUnit = DimensionUnit::Metre;
                s.precision = 3;
                s.trailingZeros = true;
                s.showUnitSuffix = true;
            },
            "1.500 m" },
        { "inch decimal", DimensionKind::EdgeLength, 25.4,
            [](DimensionStyle& s) {
                s.lengthUnit = DimensionUnit::InchDecimal;
                s.precision = 3;
                s.showUnitSuffix = true;
            },
            "1 in" },
        { "inch fraction", DimensionKind::EdgeLength, 38.1,
            [](DimensionStyle& s) {
                s.lengthUnit = DimensionUnit::InchFractional;
                s.precision = 4;
                s.showUnitSuffix = true;
            },
            "1 1/2 in" },
        { "inch fraction without suffix", DimensionKind::EdgeLength, 1.5875,
            [](DimensionStyle& s) {
                s.lengthUnit = DimensionUnit::InchFractional;
                s.precision = 4;
            },
            "1/16" },
        { "area in inches", DimensionKind::FaceArea, 645.16,
            [](DimensionStyle& s) {
                s.lengthUnit = DimensionUnit::InchDecimal;
                s.precision = 3;
                s.showUnitSuffix = true;
            },
            "1 in^2" },
        { "area in mm", DimensionKind::FaceArea, 1234.5, [](DimensionStyle& s) { s.showUnitSuffix = true; },
            "1234.5 mm^2" },
        { "volume in cm", DimensionKind::PartVolume, 2500.0,
            [](DimensionStyle& s) {
                s.lengthUnit = DimensionUnit::Centimetre;
                s.showUnitSuffix = true;
            },
            "2.5 cm^3" },
        { "angle in degrees ignores the length unit", DimensionKind::Angle, 45.0,
            [](DimensionStyle& s) {
                s.lengthUnit = DimensionUnit::InchDecimal;
                s.showUnitSuffix = true;
            },
            "45 deg" },
        { "angle in radians", DimensionKind::ThreePointAngle, 90.0,
            [](DimensionStyle& s) {
                s.angleUnit = DimensionUnit::Radian;
                s.precision = 4;
                s.showUnitSuffix = true;
            },
            "1.5708 rad" },
        { "a negative distance outside a progressive group keeps its sign", DimensionKind::PointDistance, -40.0,
            nullptr, "-40" },
        { "leading zero off", DimensionKind::EdgeLength, 6.35,
            [](DimensionStyle& s) {
                s.lengthUnit = DimensionUnit::InchDecimal;
                s.precision = 3;
                s.leadingZero = false;
                s.trailingZeros = true;
            },
            ".250" },
        { "a length that rounds to zero", DimensionKind::PointDistance, -0.04, nullptr, "0" },
    });

    // Tested apart because the group type belongs to the record, not the style. The same -40 keeps
    // its minus in the table above, where no group is set.
    DimensionRecord progressive = makeRecord(DimensionKind::PointDistance, -40.0);
    progressive.groupType = DimensionGroupType::Progressive;
    EXPECT_EQ(formatDimensionValue(progressive), "40");
}

TEST(FormatDimensionValue, Presets)
{
    // Replaces the whole style, so an edit combined with a preset would have to come after it. The
    // inner function keeps only the pointer to the name, which is fine for string literals because
    // they live as long as the program.
    const auto preset = [](const char* name) { return [name](DimensionStyle& s) { s = dimensionStylePreset(name); }; };
    // The Inspection text shows the order of the pieces: value with suffix, tolerance, then the
    // dual value in brackets. On an angle the dual part falls away, and the tolerance of 0.05 is
    // printed without any conversion.
    runTextCases({
        { "ISO-mm", DimensionKind::EdgeLength, 25.4, preset("ISO-mm"), "25.4" },
        { "ASME", DimensionKind::EdgeLength, 6.35, preset("ASME-inch-decimal"), ".250 in" },
        { "ASME above an inch", DimensionKind::EdgeLength, 50.8, preset("ASME-inch-decimal"), "2.000 in" },
        { "Inspection", DimensionKind::EdgeLength, 25.4, preset("Inspection"), "25.400 mm±0.050 [1.000 in]" },
        { "Inspection on an angle: no dual", DimensionKind::Angle, 30.0, preset("Inspection"), "30.000 deg±0.050" },
    });
}

TEST(FormatDimensionValue, Tolerances)
{
    // Makes a style edit from the numbers. They are captured by copy because the edit runs after
    // this call has returned, when its parameters no longer exist.
    const auto deviation = [](double upper, double lower, int precision, bool trailing) {
        return [=](DimensionStyle& s) {
            s.toleranceType = ToleranceType::Deviation;
            s.upperTolerance = upper;
            // The lower tolerance is stored as a distance downwards, so 0.05 prints as -0.05. A
            // deviation above the nominal size therefore needs a negative entry: -0.002 prints as
            // +0.002.
            s.lowerTolerance = lower;
            s.precision = precision;
            s.trailingZeros = trailing;
        };
    };
    // Tolerances use the precision of the value but at least three decimals, as their numbers are
    // usually finer. A value at one decimal thus reads 10.0 while 0.0125 beside it becomes 0.013.
    // A deviation that rounds to zero is a bare 0 without sign or decimals, even with trailing
    // zeros on.
    runTextCases({
        { "none ignores tolerance values", DimensionKind::EdgeLength, 10.0,
            [](DimensionStyle& s) { s.upperTolerance = 0.1; }, "10" },
        { "symmetrical", DimensionKind::EdgeLength, 10.0,
            [](DimensionStyle& s) {
                s.toleranceType = ToleranceType::Symmetrical;
                s.upperTolerance = 0.05;
            },
            "10±0.05" },
        { "symmetrical of a negative entry", DimensionKind::EdgeLength, 10.0,
            [](DimensionStyle& s) {
                s.toleranceType = ToleranceType::Symmetrical;
                // The ± already stands for both directions, so only the magnitude of the entry is
                // shown.
                s.upperTolerance = -0.05;
            },
            "10±0.05" },
        { "symmetrical takes at least three decimals", DimensionKind::EdgeLength, 10.0,
            [](DimensionStyle& s) {
                s.toleranceType = ToleranceType::Symmetrical;
                s.upperTolerance = 0.0125;
                s.trailingZeros = true;
            },
            "10.0±0.013" },
        { "symmetrical after the suffix", DimensionKind::EdgeLength, 10.0,
            [](DimensionStyle& s) {
                s.toleranceType = ToleranceType::Symmetrical;
                s.upperTolerance = 0.1;
                s.showUnitSuffix = true;
            },
            "10 mm±0.1" },
        { "symmetrical converted to inches", DimensionKind::EdgeLength, 25.4,
            [](DimensionStyle& s) {
                s.toleranceType = ToleranceType::Symmetrical;
                // Tolerances are held in millimetres and converted together with the value: 0.254
                // / 25.4 gives 0.010 inch.
                s.upperTolerance = 0.254;
                s.lengthUnit = DimensionUnit::InchDecimal;
                s.precision = 3;
                s.trailingZeros = true;
            },
            "1.000±0.010" },
        { "symmetrical at precision 5", DimensionKind::EdgeLength, 10.0,
            [](DimensionStyle& s) {
                s.toleranceType = ToleranceType::Symmetrical;
                s.upperTolerance = 0.00125;
                s.precision = 5;
            },
            "10±0.00125" },
        { "deviation", DimensionKind::EdgeLength, 10.0, deviation(0.1, 0.05, 1, false), "10 +0.1/-0.05" },
        { "deviation with trailing zeros", DimensionKind::EdgeLength, 10.0, deviation(0.1, 0.05, 1, true),
            "10.0 +0.100/-0.050" },
        { "deviation of zero", DimensionKind::EdgeLength, 10.0, deviation(0.1, 0.0, 1, true), "10.0 +0.100/0" },
        { "both deviations below", DimensionKind::EdgeLength, 25.0, deviation(-0.007, 0.020, 0, true),
            "25 -0.007/-0.020" },
        { "both deviations above", DimensionKind::EdgeLength, 25.0, deviation(0.015, -0.002, 0, false),
            "25 +0.015/+0.002" },
        { "deviation too small to show is zero", DimensionKind::EdgeLength, 25.0, deviation(0.0004, 0.0004, 1, true),
            "25.0 0/0" },
        { "deviation in inches", DimensionKind::EdgeLength, 25.4,
            [&](DimensionStyle& s) {
                // Applies the shared edit first and then the unit. In inches 0.127 and 0.0254 mm
                // become .005 and .001, and the leading zero setting holds for deviations too.
                deviation(0.127, 0.0254, 3, true)(s);
                s.lengthUnit = DimensionUnit::InchDecimal;
                s.leadingZero = false;
            },
            "1.000 +.005/-.001" },
        { "class and deviations", DimensionKind::Diameter, 25.0,
            [&](DimensionStyle& s) {
                // The class stands directly after the number and the deviations follow after a
                // space, so both can be shown together.
                deviation(0.021, 0.0, 0, true)(s);
                s.toleranceClass = QStringLiteral("H7");
                s.valueSymbol = QStringLiteral("Ø");
            },
            "Ø25H7 +0.021/0" },
        { "class alone", DimensionKind::Diameter, 25.0, [](DimensionStyle& s) { s.toleranceClass = "g6"; }, "25g6" },
        { "class after the suffix", DimensionKind::Diameter, 25.0,
            [](DimensionStyle& s) {
                s.toleranceClass = "g6";
                s.showUnitSuffix = true;
            },
            "25 mmg6" },
        { "limits", DimensionKind::EdgeLength, 10.0,
            [](DimensionStyle& s) {
                s.toleranceType = ToleranceType::Limits;
                s.upperTolerance = 0.1;
                s.lowerTolerance = 0.1;
                // Limits are sizes, not tolerances, so they use the value's own two decimals
                // without the minimum of three. The upper one is 10 + 0.1 and the lower one 10 -
                // 0.1.
                s.precision = 2;
                s.trailingZeros = true;
            },
            "10.10 / 9.90" },
        { "limits with suffix drop the class", DimensionKind::EdgeLength, 10.0,
            [](DimensionStyle& s) {
                s.toleranceType = ToleranceType::Limits;
                s.upperTolerance = 0.021;
                s.lowerTolerance = 0.0;
                s.precision = 3;
                s.showUnitSuffix = true;
                // Set to show that it is left out: the limits already state what the class would.
                // The suffix, on the other hand, is repeated after each limit.
                s.toleranceClass = "H7";
            },
            "10.021 mm / 10 mm" },
        { "limits in fractional inches", DimensionKind::EdgeLength, 25.4,
            [](DimensionStyle& s) {
                s.toleranceType = ToleranceType::Limits;
                s.lengthUnit = DimensionUnit::InchFractional;
                s.precision = 4;
                // 1.5875 mm is a sixteenth of an inch, so the limits are 1.0625 and 0.9375 inches,
                // written as 1 1/16 and 15/16.
                s.upperTolerance = 1.5875;
                s.lowerTolerance = 1.5875;
            },
            "1 1/16 / 15/16" },
        { "limits near zero show no negative zero", DimensionKind::PointDistance, 0.04,
            [](DimensionStyle& s) {
                s.toleranceType = ToleranceType::Limits;
                s.upperTolerance = 0.08;
                // The lower limit is 0.04 - 0.08 = -0.04, which rounds to zero at one decimal and
                // must lose its minus.
                s.lowerTolerance = 0.08;
            },
            "0.1 / 0" },
        { "basic", DimensionKind::EdgeLength, 25.0,
            [](DimensionStyle& s) {
                s.toleranceType = ToleranceType::Basic;
                s.showUnitSuffix = true;
            },
            "[25 mm]" },
        { "reference", DimensionKind::EdgeLength, 25.0,
            [](DimensionStyle& s) { s.toleranceType = ToleranceType::Reference; }, "(25)" },
        { "basic with a class", DimensionKind::EdgeLength, 25.0,
            [](DimensionStyle& s) {
                // The frame goes around the class as well as the number.
                s.toleranceType = ToleranceType::Basic;
                s.toleranceClass = "h6";
            },
            "[25h6]" },
        { "unknown tolerance type is none", DimensionKind::EdgeLength, 25.0,
            [](DimensionStyle& s) {
                s.toleranceType = static_cast<ToleranceType>(9);
                // Gives a wrong branch something to print: if the unknown type fell through to
                // another one, the tolerance would appear in the text.
                s.upperTolerance = 0.1;
            },
            "25" },
    });
}

TEST(FormatDimensionValue, DualUnitsSymbolsAndDecorations)
{
    // The dual value has its own unit and precision, by default decimal inches at three decimals,
    // and shows its unit even when the suffix of the main value is off. The setting for trailing
    // zeros is shared by both.
    runTextCases({
        { "dual inches", DimensionKind::EdgeLength, 25.4, [](DimensionStyle& s) { s.dualDimensions = true; },
            "25.4 [1 in]" },
        { "dual keeps trailing zeros", DimensionKind::EdgeLength, 25.4,
            [](DimensionStyle& s) {
                s.dualDimensions = true;
                s.trailingZeros = true;
            },
            "25.4 [1.000 in]" },
        { "dual after the suffix and tolerance", DimensionKind::EdgeLength, 25.4,
            [](DimensionStyle& s) {
                s.dualDimensions = true;
                s.showUnitSuffix = true;
                s.toleranceType = ToleranceType::Symmetrical;
                s.upperTolerance = 0.1;
            },
            "25.4 mm±0.1 [1 in]" },
        { "dual fraction", DimensionKind::EdgeLength, 38.1,
            [](DimensionStyle& s) {
                s.dualDimensions = true;
                s.dualUnit = DimensionUnit::InchFractional;
                s.dualPrecision = 4;
            },
            "38.1 [1 1/2 in]" },
        { "dual millimetres of an inch dimension", DimensionKind::EdgeLength, 25.4,
            [](DimensionStyle& s) {
                s.lengthUnit = DimensionUnit::InchDecimal;
                s.precision = 3;
                s.dualDimensions = true;
                s.dualUnit = DimensionUnit::Millimetre;
                // Both precisions apply side by side: the main value has three decimals available
                // and the dual value one, so 25.4 keeps its decimal while the inches reduce to 1.
                s.dualPrecision = 1;
            },
            "1 [25.4 mm]" },
        { "dual area", DimensionKind::FaceArea, 645.16,
            [](DimensionStyle& s) {
                s.dualDimensions = true;
                // The dual unit is squared as well: 645.16 divided by 25.4 twice is 1 in^2.
                s.precision = 2;
            },
            "645.16 [1 in^2]" },
        { "dual after limits", DimensionKind::EdgeLength, 25.4,
            [](DimensionStyle& s) {
                // With limits the dual part still converts the nominal value, so 25.4 mm gives 1
                // inch and there is no second pair of limits.
                s.dualDimensions = true;
                s.toleranceType = ToleranceType::Limits;
                s.upperTolerance = 0.1;
                s.lowerTolerance = 0.1;
            },
            "25.5 / 25.3 [1 in]" },
        { "no dual on angles", DimensionKind::FaceAngle, 30.0, [](DimensionStyle& s) { s.dualDimensions = true; },
            "30" },
        { "quantity and symbol", DimensionKind::Diameter, 6.0,
            [](DimensionStyle& s) {
                // The count is joined to the symbol by a hyphen, and a count of 1 is not written.
                // A prefix goes in front of the count, as in TYP 2-R3.
                s.quantity = 4;
                s.valueSymbol = QStringLiteral("Ø");
            },
            "4-Ø6" },
        { "quantity 1 shows no count", DimensionKind::Diameter, 6.0,
            [](DimensionStyle& s) { s.valueSymbol = QStringLiteral("Ø"); }, "Ø6" },
        { "prefix before quantity", DimensionKind::Radius, 3.0,
            [](DimensionStyle& s) {
                s.prefix = "TYP ";
                s.quantity = 2;
                s.valueSymbol = "R";
            },
            "TYP 2-R3" },
        { "suffix after tolerances", DimensionKind::EdgeLength, 10.0,
            [](DimensionStyle& s) {
                // The suffix text brings its own space, since nothing is inserted before it. The
                // lower tolerance is left at its default and therefore prints as 0.
                s.suffix = " THRU";
                s.toleranceType = ToleranceType::Deviation;
                s.upperTolerance = 0.1;
            },
            "10 +0.1/0 THRU" },
        { "reference parentheses", DimensionKind::EdgeLength, 10.0,
            [](DimensionStyle& s) {
                // These parentheses are outermost and take in the prefix and the suffix text.
                s.referenceParentheses = true;
                s.prefix = "M";
                s.suffix = " DEEP";
            },
            "(M10 DEEP)" },
        { "above and below", DimensionKind::EdgeLength, 8.0,
            [](DimensionStyle& s) {
                s.aboveText = "2X";
                s.belowText = "TYP";
            },
            "2X\n8\nTYP" },
        { "override replaces value, tolerance and dual", DimensionKind::EdgeLength, 8.0,
            [](DimensionStyle& s) {
                // The override stands in for everything computed: number, unit, class, tolerance
                // and dual value. The prefix and suffix texts remain, and here they are what
                // supplies the parentheses.
                s.valueOverride = "SEE NOTE 3";
                s.prefix = "(";
                s.suffix = ")";
                s.toleranceType = ToleranceType::Deviation;
                s.upperTolerance = 0.1;
                s.dualDimensions = true;
                s.showUnitSuffix = true;
                s.toleranceClass = "H7";
            },
            "(SEE NOTE 3)" },
    });
}

TEST(DimensionTextParts, PiecesAndJoining)
{
    // Fills nearly every piece at once so that the split between them is visible. The lower
    // tolerance is not set, yet its part is "0" and not empty, because a deviation shows both of
    // its sides.
    DimensionRecord record = makeRecord(DimensionKind::Diameter, 25.0);
    DimensionStyle& s = record.style;
    s.aboveText = "4 HOLES";
    s.belowText = "EQ SP";
    s.referenceParentheses = true;
    s.prefix = "CB ";
    s.quantity = 4;
    s.valueSymbol = QStringLiteral("Ø");
    s.toleranceClass = "H7";
    s.toleranceType = ToleranceType::Deviation;
    s.upperTolerance = 0.021;
    s.suffix = " THRU";

    const DimensionTextParts parts = makeDimensionTextParts(record);
    EXPECT_EQ(parts.above, "4 HOLES");
    // The opening parenthesis travels with the value and the closing one with the trailing text.
    // The two deviations sit between them, so a caller that stacks them can draw each part as it
    // is.
    EXPECT_EQ(parts.value, QStringLiteral("(CB 4-Ø25H7"));
    EXPECT_EQ(parts.upper, "+0.021");
    EXPECT_EQ(parts.lower, "0");
    EXPECT_EQ(parts.trailing, " THRU)");
    EXPECT_EQ(parts.below, "EQ SP");

    // Joining puts the text above on its own line, a space before the deviations and a slash
    // between them. The text below appears only in the full value.
    const QString main = QStringLiteral("4 HOLES\n(CB 4-Ø25H7 +0.021/0 THRU)");
    EXPECT_EQ(joinDimensionTextParts(parts), main);
    EXPECT_EQ(formatDimensionMainText(record), main);
    EXPECT_EQ(formatDimensionValue(record), main + "\nEQ SP");
}

TEST(DimensionTextParts, JoiningWithOneDeviationOrNothing)
{
    DimensionTextParts parts;
    EXPECT_EQ(joinDimensionTextParts(parts), "");
    parts.value = "10";
    parts.lower = "-0.1";
    // The slash stays even without an upper deviation, which keeps a lone lower one from being
    // read as the upper.
    EXPECT_EQ(joinDimensionTextParts(parts), "10 /-0.1");
    parts.lower.clear();
    parts.below = "never joined";
    EXPECT_EQ(joinDimensionTextParts(parts), "10");
}

TEST(ApplyDefaultValueSymbol, RadiusAndDiameterKinds)
{
    const struct {
        DimensionKind kind;
        const char* prefix;
        const char* symbol;
        const char* override;
        // The symbol expected in the style after the call. It stays empty if the kind has no
        // symbol, if the prefix already ends with it, or if an override replaces the value.
        const char* expected;
    } rows[] = {
        { DimensionKind::Radius, "", "", "", "R" }, { DimensionKind::Diameter, "", "", "", "Ø" },
        { DimensionKind::DiameterLeader, "", "", "", "Ø" }, { DimensionKind::EdgeLength, "", "", "", "" },
        { DimensionKind::Angle, "", "", "", "" },
        { DimensionKind::Radius, "TYP R", "", "", "" }, // the prefix already ends with it
        { DimensionKind::Radius, "TYP r", "", "", "R" }, // case-sensitive
        { DimensionKind::Radius, "R ", "", "", "R" }, // must end with it, not contain it
        { DimensionKind::Diameter, "2x Ø", "", "", "" },
        { DimensionKind::Diameter, "", "", "SEE NOTE", "" }, // an override gets none
        { DimensionKind::Diameter, "", "M", "", "M" }, // a chosen symbol stays
    };
    for (const auto& row : rows) {
        DimensionRecord record = makeRecord(row.kind, 5.0);
        // Must be read as UTF-8: Ø takes two bytes there, and a Latin-1 conversion would turn it
        // into two characters.
        record.style.prefix = QString::fromUtf8(row.prefix);
        record.style.valueSymbol = QString::fromUtf8(row.symbol);
        record.style.valueOverride = QString::fromUtf8(row.override);
        applyDefaultValueSymbol(record);
        EXPECT_EQ(str(record.style.valueSymbol), row.expected)
            << static_cast<int>(row.kind) << " prefix '" << row.prefix << "'";
    }

    DimensionRecord twice = makeRecord(DimensionKind::Radius, 5.0);
    applyDefaultValueSymbol(twice);
    // The second call finds the R from the first and treats it as a chosen symbol, so applying the
    // default repeatedly does not change the label.
    applyDefaultValueSymbol(twice);
    EXPECT_EQ(formatDimensionValue(twice), "R5");
}

TEST(ToleranceClassLimits, PublishedDeviations)
{
    const struct {
        // The letter's case tells holes from shafts: H7 reaches upwards from zero and h7
        // downwards. The digits are the grade, which sets the width of the zone. Spaces around the
        // class are ignored.
        const char* cls;
        // The nominal size in millimetres selects a range whose upper end is included, so 3 still
        // gives 0.010 for H7 while 3.0001 already gives 0.012.
        double size;
        double upper;
        // Both limits are signed offsets from the size, unlike the lower tolerance of a style,
        // which counts downwards. The -0.020 of g6 corresponds to a style entry of 0.020, so
        // copying it over needs a change of sign.
        double lower;
    } rows[] = {
        { "H7", 25, 0.021, 0 }, { "g6", 25, -0.007, -0.020 }, { "h6", 25, 0, -0.013 }, { "js6", 25, 0.0065, -0.0065 },
        { "JS7", 25, 0.0105, -0.0105 }, { "js9", 10, 0.018, -0.018 }, { "k6", 25, 0.015, 0.002 },
        { "k7", 25, 0.023, 0.002 }, { "k8", 25, 0.033, 0 }, // no k deviation above grade 7
        { "m6", 25, 0.021, 0.008 }, { "n6", 25, 0.028, 0.015 }, { "p6", 25, 0.035, 0.022 },
        { "f7", 25, -0.020, -0.041 }, { "e8", 25, -0.040, -0.073 }, { "d9", 25, -0.065, -0.117 },
        { "F8", 25, 0.053, 0.020 }, { "D9", 25, 0.117, 0.065 }, { "G7", 10, 0.020, 0.005 }, { "E9", 150, 0.185, 0.085 },
        { "H7", 3, 0.010, 0 }, // 3 mm is in the first range
        { "H7", 3.0001, 0.012, 0 }, { "H7", 0.5, 0.010, 0 }, { "H7", 50, 0.025, 0 }, { "H8", 100, 0.054, 0 },
        { "h9", 10, 0, -0.036 }, { "g6", 10, -0.005, -0.014 }, { "f7", 60, -0.030, -0.060 },
        { "e8", 120, -0.072, -0.126 }, { "p6", 200, 0.079, 0.050 }, { "n6", 40, 0.033, 0.017 },
        { "m6", 400, 0.057, 0.021 }, { "k6", 450, 0.045, 0.005 }, { "k6", 2, 0.006, 0 }, { "js11", 2, 0.030, -0.030 },
        { "d10", 300, -0.190, -0.400 }, { "h5", 500, 0, -0.027 }, { "d11", 500, -0.230, -0.630 },
        { " h7 ", 25, 0, -0.021 }, // trimmed
    };
    for (const auto& row : rows) {
        const ToleranceLimits limits = toleranceClassLimits(QString::fromUtf8(row.cls), row.size);
        // The limits of a refused class mean nothing, so the test stops here before comparing
        // them. For an accepted one the numbers add up: k6 at 25 starts at 0.002 and is 0.013
        // wide, giving 0.015, while js6 splits the same width into 0.0065 on either side.
        ASSERT_TRUE(limits.valid) << row.cls << " at " << row.size;
        EXPECT_DOUBLE_EQ(limits.upper, row.upper) << row.cls << " at " << row.size;
        EXPECT_DOUBLE_EQ(limits.lower, row.lower) << row.cls << " at " << row.size;
    }
}

TEST(ToleranceClassLimits, RefusedClassesAndSizes)
{
    // The rows cover holes K to P, a two-letter JS in mixed case, grades outside 5 to 11, sizes
    // not above 0 or beyond 500, unknown letters, and anything but digits after the letters. The
    // very long grade would overflow an int, so it has to be refused and not wrapped into a valid
    // one.
    const struct {
        const char* cls;
        double size;
    } rows[] = {
        { "K7", 25 },
        { "M7", 25 },
        { "N7", 25 },
        { "P7", 25 },
        { "Js7", 25 },
        { "jS7", 25 },
        { "h4", 25 },
        { "h12", 25 },
        { "H7", 0 },
        { "H7", -25 },
        { "H7", 501 },
        { "H7", 500.0001 },
        { "H7", kNan },
        { "H7", kInf },
        { "", 25 },
        { "   ", 25 },
        { "H", 25 },
        { "7", 25 },
        { "hh7", 25 },
        { "Hh7", 25 },
        { "jsx7", 25 },
        { "H7.5", 25 },
        { "H7a", 25 },
        { "H 7", 25 },
        { "x7", 25 },
        { "a7", 25 },
        { "z7", 25 },
        { "H99999999999", 25 },
        { "H-7", 25 },
    };
    for (const auto& row : rows)
        EXPECT_FALSE(toleranceClassLimits(QString::fromUtf8(row.cls), row.size).valid) << row.cls << " at " << row.size;
}

TEST(ToleranceClassLimits, ShaftRowsOnlyForDToG)
{
    for (const char letter : { 'd', 'e', 'f', 'g' }) {
        const DeviationRow* row = fundamentalDeviationRow(QLatin1Char(letter));
        // Letters without a row give a null pointer, so this has to stop the test before the loop
        // follows it.
        ASSERT_NE(row, nullptr) << letter;
        // Fundamental upper deviations of these shafts lie below zero and
        // grow in magnitude with every size range.
        for (std::size_t i = 0; i < row->size(); ++i) {
            EXPECT_LT((*row)[i], 0) << letter << i;
            if (i > 0) {
                EXPECT_LT((*row)[i], (*row)[i - 1]) << letter << i;
            }
        }
    }
    // Rows are in micrometres, one entry per size range. Entry 4 covers sizes above 18 up to 30
    // mm, so -65 here is the -0.065 that d9 has at 25 mm.
    EXPECT_EQ((*fundamentalDeviationRow(u'd'))[4], -65);
    EXPECT_EQ((*fundamentalDeviationRow(u'e'))[4], -40);
    EXPECT_EQ((*fundamentalDeviationRow(u'f'))[4], -20);
    EXPECT_EQ((*fundamentalDeviationRow(u'g'))[4], -7);
    // The lookup is case-sensitive: D has no row of its own, because holes are worked out from the
    // shaft of the same letter. The others listed do not take an upper deviation from these rows.
    for (const char letter : { 'D', 'h', 'k', 'm', 'n', 'p', 'x' })
        EXPECT_EQ(fundamentalDeviationRow(QLatin1Char(letter)), nullptr) << letter;
}

// Guards the tables against a mistyped entry: tolerances widen with every
// grade and with every size range; holes mirror their shafts.
TEST(ToleranceClassLimits, TablesAreConsistent)
{
    // The upper end of each size range. Since the end belongs to its range, adding 0.5 always
    // lands in the next one.
    const double sizes[] = { 3, 6, 10, 18, 30, 50, 80, 120, 180, 250, 315, 400, 500 };
    for (double size : sizes) {
        double previousWidth = 0;
        for (int grade = 5; grade <= 11; ++grade) {
            const ToleranceLimits h = toleranceClassLimits(QStringLiteral("h%1").arg(grade), size);
            ASSERT_TRUE(h.valid);
            // An h shaft has its upper limit at zero, so the negated lower limit is the whole
            // width of the grade. At 30 mm that is 0.013 for grade 6 and 0.021 for grade 7.
            const double width = -h.lower;
            EXPECT_GT(width, previousWidth) << "IT" << grade << " at " << size;
            previousWidth = width;
            const ToleranceLimits larger = toleranceClassLimits(QStringLiteral("h%1").arg(grade), size + 0.5);
            // Above 500 there is no further range and the class is refused, so the last size has
            // nothing to be compared with.
            if (size < 500) {
                EXPECT_GT(-larger.lower, width) << "IT" << grade << " above " << size;
            }
            for (const char* shaft : { "d", "e", "f", "g" }) {
                const QString grade_ = QString::number(grade);
                const ToleranceLimits s = toleranceClassLimits(QLatin1String(shaft) + grade_, size);
                const ToleranceLimits hole
                    = toleranceClassLimits(QString(QLatin1String(shaft)).toUpper() + grade_, size);
                ASSERT_TRUE(s.valid && hole.valid);
                // A hole is its shaft mirrored at the nominal size: f begins 0.020 below at 25 mm
                // and F begins 0.020 above. The widths checked next must then both equal that of h
                // in the same grade.
                EXPECT_DOUBLE_EQ(hole.lower, -s.upper) << shaft << grade << " at " << size;
                // Subtracting two decimal fractions leaves a tiny binary error, hence the small
                // allowance instead of equality.
                EXPECT_NEAR(hole.upper - hole.lower, width, 1e-12);
                EXPECT_NEAR(s.upper - s.lower, width, 1e-12);
            }
            // Starts below zero because k has a lower limit of exactly 0 above grade 7, and the
            // strict comparison would reject that against a start of 0. From k to p each letter
            // must then lie higher than the one before.
            double previousLower = -1;
            for (const char* shaft : { "k", "m", "n", "p" }) {
                const ToleranceLimits s = toleranceClassLimits(QLatin1String(shaft) + QString::number(grade), size);
                ASSERT_TRUE(s.valid);
                EXPECT_GT(s.lower, previousLower) << shaft << grade << " at " << size;
                previousLower = s.lower;
            }
        }
    }
}

TEST(FormatSignedDeviation, SignPrecisionAndZero)
{
    // The style supplies only the rules for leading and trailing zeros; the conversion factor and
    // the precision are passed in.
    DimensionStyle style;
    EXPECT_EQ(formatSignedDeviation(0.1, 1.0, 3, style), "+0.1");
    EXPECT_EQ(formatSignedDeviation(-0.05, 1.0, 3, style), "-0.05");
    EXPECT_EQ(formatSignedDeviation(0.0, 1.0, 3, style), "0");
    EXPECT_EQ(formatSignedDeviation(-1e-13, 1.0, 3, style), "0");
    // The sign is decided after rounding: at three decimals this is zero, and zero carries neither
    // plus nor minus.
    EXPECT_EQ(formatSignedDeviation(-0.0004, 1.0, 3, style), "0");
    // The factor is applied before rounding: 0.254 mm divided by 25.4 is 0.01 inch.
    EXPECT_EQ(formatSignedDeviation(0.254, 1.0 / 25.4, 3, style), "+0.01");
    style.trailingZeros = true;
    style.leadingZero = false;
    EXPECT_EQ(formatSignedDeviation(-0.05, 1.0, 3, style), "-.050");
    // Trailing zeros are on, yet a deviation of zero stays a bare "0" and does not become ".000".
    // One more decimal makes the same value visible as +.0004.
    EXPECT_EQ(formatSignedDeviation(0.0004, 1.0, 3, style), "0");
    EXPECT_EQ(formatSignedDeviation(0.0004, 1.0, 4, style), "+.0004");
    EXPECT_EQ(formatSignedDeviation(1.5, 1.0, 3, style), "+1.500");
}

} // namespace
} // namespace velto
