#pragma once

#include "core/DimensionRecord.h"

#include <QChar>
#include <QString>

#include <array>

namespace velto {

// The pieces of a dimension label. Callers that stack tolerances in a smaller
// font lay these out themselves; everyone else uses the joined text.
struct DimensionTextParts {
    QString above; // the style's text above the line
    QString value; // "(", prefix, quantity, symbol, value, class, tolerance, dual value
    QString upper; // upper deviation text (deviation tolerances only)
    QString lower; // lower deviation text (deviation tolerances only)
    QString trailing; // the style's suffix and ")"
    QString below; // the style's text below the line
};

// Limit deviations of an ISO 286 tolerance class, signed, in millimetres.
// `upper` and `lower` are meaningful only when `valid`.
struct ToleranceLimits {
    double upper = 0.0;
    double lower = 0.0;
    bool valid = false;
};

// Full display text: the main text, then a line feed and the below text when
// the style has one.
QString formatDimensionValue(const DimensionRecord& record);
// The joined pieces without the below text.
QString formatDimensionMainText(const DimensionRecord& record);
DimensionTextParts makeDimensionTextParts(const DimensionRecord& record);
QString joinDimensionTextParts(const DimensionTextParts& parts);

// The bare value in the style's length unit (angle unit for angle kinds) at
// the style's precision: no suffix, symbol or tolerance.
QString formatPrimaryValue(const DimensionRecord& record);
QString formatValueInUnit(const DimensionRecord& record, DimensionUnit unit, int precision);
// Angle kinds stay in degrees unless the unit is radian; areas and volumes
// convert with the squared and cubed length factor; members of a progressive
// group use the absolute value.
double dimensionValueInUnit(const DimensionRecord& record, DimensionUnit unit);

// A model length (mm) as the style prints a length value: in its length
// unit, at its precision, with its zero rules; no suffix. Numbers written
// into callout texts use it, so that a sheet follows one rule.
QString formatLengthInStyle(double modelLength, const DimensionStyle& style);

// Fixed notation with 0..8 decimals (clamped). The value is rounded as the
// decimal it stands for (kernel noise below 5e-7 gone: 6.3499999999 is 6.35)
// with halves away from zero (0.125 gives "0.13", 2.675 gives "2.68"). Without
// trailing zeros the zeros and a bare point after the last significant digit
// go; without the leading zero 0.5 prints as ".5". A value that rounds to
// zero never carries a minus sign.
QString formatDecimal(double value, int precision, bool leadingZero = true, bool trailingZeros = false);
// Inches as a whole number and a reduced fraction of 2^precision (precision
// clamped to 0..8): 1.5 at 4 gives "1 1/2". A value that rounds to zero never
// carries a minus sign.
QString formatFractionalInch(double inches, int precision);
// Of the absolute values; when one is 0 the result is the other.
int greatestCommonDivisor(int a, int b);
// `text`, a space and the unit's abbreviation with "^2" or "^3" for powers 2
// and 3; `text` unchanged when `show` is false.
QString appendUnitSuffix(const QString& text, DimensionUnit unit, bool show, int power);
// "+0.1", "-0.05", or "0" for a deviation that shows as zero. `factor`
// converts model units to the display unit.
QString formatSignedDeviation(double deviation, double factor, int tolerancePrecision, const DimensionStyle& style);

// Gives radius records "R" and diameter records "Ø" as their value symbol,
// unless the style already has a symbol or an override, or its prefix ends
// with that symbol.
void applyDefaultValueSymbol(DimensionRecord& record);

// Deviations of an ISO 286 class such as "H7", "g6" or "js9" at a nominal
// size in millimetres. Supported: grades 5 to 11, sizes above 0 up to 500 mm,
// holes H, D, E, F, G, shafts h, d, e, f, g, k, m, n, p, and js/JS.
ToleranceLimits toleranceClassLimits(const QString& toleranceClass, double nominalSizeMm);

// Fundamental deviations in micrometres for the 13 size ranges up to 3, 6,
// 10, 18, 30, 50, 80, 120, 180, 250, 315, 400 and 500 mm.
using DeviationRow = std::array<int, 13>;
// The upper deviations (es) of the shafts d, e, f and g; nullptr for any other
// letter.
const DeviationRow* fundamentalDeviationRow(QChar letter);

} // namespace velto
