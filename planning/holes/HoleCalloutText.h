#pragma once

#include "planning/holes/HoleCalloutSettings.h"
#include "recognition/holes/HoleRecord.h"

#include <QString>

#include <functional>

// The texts of a hole callout after its count and diameter: counterbore,
// countersink and depth, in the words the user chose.

namespace velto {

// A fixed-notation number without the zeros after its last significant
// decimal, and without a bare point: "2.500" -> "2.5", "3.000" -> "3";
// a text without a point is returned as it is.
QString withoutTrailingZeros(QString text);

// Two decimals without trailing zeros: 5 -> "5", 6.6 -> "6.6", 0.001 -> "0".
QString formatCalloutNumber(double x);

// How a callout writes its lengths. The console passes the current
// dimension style's rule (formatLengthInStyle), so that a callout's numbers
// follow the same rule as the dimension values beside them on the sheet;
// empty means formatCalloutNumber.
using CalloutNumberText = std::function<QString(double)>;

// A word set between numbers. An ASCII word gets a space on each side
// (" cbore "); a word holding other characters (such as Japanese) is used as
// it is; a word with its own leading or trailing blanks is used exactly as
// stored; a blank word gives nothing.
QString calloutPrefix(const QString& word);

// " H7" from "H7" or " H7 "; nothing from a blank text.
QString spacedSuffix(const QString& text);

// What follows the main diameter: the counterbore (" cbore Ø11 depth 6.5"),
// the countersink (" csk Ø12 x 90°") and, for a blind hole, its depth
// (" depth 20"), in that order. Never the count or the main diameter.
QString formatHoleCallout(const HoleRecord& hole, const QString& holeDepthSymbol,
    const CounterboreSettings& counterbore, const CalloutNumberText& number = {});

// Decimals needed to show x exactly, 0 to 6; 3 when no such count exists.
int decimalPlaces(double x);

} // namespace velto
