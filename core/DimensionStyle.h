#pragma once

#include "core/DimensionEnums.h"

#include <QString>

namespace velto {

// How a dimension's text is formatted and sized. Default-constructed it is the
// "ISO-mm" preset. Pixel sizes are the millimetre sizes times 64/7.
struct DimensionStyle {
    QString name = QStringLiteral("ISO-mm");
    DimensionUnit lengthUnit = DimensionUnit::Millimetre;
    DimensionUnit angleUnit = DimensionUnit::Degree;
    int precision = 1;
    bool leadingZero = true;
    bool trailingZeros = false;
    bool showUnitSuffix = false;
    QString prefix;
    QString suffix;
    QString aboveText;
    QString belowText;
    QString valueOverride;
    bool dualDimensions = false;
    DimensionUnit dualUnit = DimensionUnit::InchDecimal;
    int dualPrecision = 3;
    ToleranceType toleranceType = ToleranceType::None;
    double upperTolerance = 0.0;
    double lowerTolerance = 0.0; // a magnitude: the lower deviation is minus this
    QString toleranceClass;
    int quantity = 1;
    QString valueSymbol;
    bool referenceParentheses = false;
    double firstLineOffset = 15.0;
    double lineSpacing = 10.0;
    double textHeightMm = 3.5;
    double arrowSizeMm = 1.75;
    double toleranceTextHeightMm = 1.75;
    double toleranceTextHeightPixels = 16.0; // not saved: toleranceTextHeightMm * 64/7
    QString fontFamily = QStringLiteral("Arial");
    double textHeightPixels = 32.0;
    double arrowSizePixels = 16.0;
    double extensionSizePixels = 16.0;
    double progressiveOvershootPixels = 10.0;
    double leaderLandingBeforeTextPixels = 35.0;
    double leaderLandingAfterTextPaddingPixels = 11.0;
    double textLineWeightMm = 0.25;
    double dimensionLineWeightMm = 0.25;
    double visibleLineWeightMm = 0.25;
    double hiddenLineWeightMm = 0.25;
    double dxfTextHeight = 2.5;
    double dxfArrowSize = 2.0;
    double dxfExtensionLineOffset = 1.0;
    double dxfExtensionLineExtension = 1.5;
    double dxfDimensionLineGap = 0.5;

    // Field by field: an edit that leaves every field as it was is no change.
    bool operator==(const DimensionStyle&) const = default;
};

} // namespace velto
