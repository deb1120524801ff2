/*
 * Supplies the built-in dimension styles and the size rules that go with them. A preset starts
 * from a default-constructed style and overwrites what differs, so its millimetre and pixel sizes
 * already agree. Once a millimetre size is edited, syncStyleSizesFromMm has to run before
 * dimensionArrangeSpacing is asked, because the spacing is worked out from the pixel sizes.
 */
#include "core/DimensionStylePresets.h"

#include <algorithm>

namespace velto {

namespace {

// The three names serve as list entries, as match keys and as the name stored in the style, so a
// style carries this spelling whatever case was asked for.
const QString kIsoName = QStringLiteral("ISO-mm");
const QString kAsmeName = QStringLiteral("ASME-inch-decimal");
const QString kInspectionName = QStringLiteral("Inspection");

// The default style's line spacing and the pixel sizes its spacing is made for.
constexpr double kDefaultLineSpacing = 10.0;
constexpr double kDefaultTextHeightPixels = 32.0;
constexpr double kDefaultArrowSizePixels = 16.0;
constexpr double kDefaultExtensionSizePixels = 16.0;

} // namespace

QStringList dimensionStylePresetNames()
{
    return { kIsoName, kAsmeName, kInspectionName };
}

DimensionStyle dimensionStylePreset(const QString& name)
{
    // Fields a branch leaves alone keep the ISO-mm defaults: Inspection stays in millimetres and
    // takes its second unit, decimal inches at 3 decimals, from here.
    DimensionStyle style;
    if (name.compare(kAsmeName, Qt::CaseInsensitive) == 0) {
        style.name = kAsmeName;
        style.lengthUnit = DimensionUnit::InchDecimal;
        style.precision = 3;
        style.leadingZero = false;
        style.trailingZeros = true;
        style.showUnitSuffix = true;
    } else if (name.compare(kInspectionName, Qt::CaseInsensitive) == 0) {
        style.name = kInspectionName;
        style.precision = 3;
        style.trailingZeros = true;
        style.showUnitSuffix = true;
        style.toleranceType = ToleranceType::Symmetrical;
        style.upperTolerance = 0.05;
        style.dualDimensions = true;
    } else {
        style.name = kIsoName;
    }
    return style;
}

QString unitAbbreviation(DimensionUnit unit)
{
    switch (unit) {
    case DimensionUnit::Millimetre:
        return QStringLiteral("mm");
    case DimensionUnit::Centimetre:
        return QStringLiteral("cm");
    case DimensionUnit::Metre:
        return QStringLiteral("m");
    case DimensionUnit::InchDecimal:
    case DimensionUnit::InchFractional:
        return QStringLiteral("in");
    case DimensionUnit::Degree:
        return QStringLiteral("deg");
    case DimensionUnit::Radian:
        return QStringLiteral("rad");
    }
    return {};
}

std::vector<double> standardTextHeights()
{
    return { 2.5, 3.5, 5.0, 7.0, 10.0, 14.0, 20.0 };
}

void syncStyleSizesFromMm(DimensionStyle& style)
{
    // "> 0" is false for NaN too, so a corrupt size falls back as well.
    if (!(style.textHeightMm > 0.0))
        style.textHeightMm = 3.5;
    if (!(style.arrowSizeMm > 0.0))
        style.arrowSizeMm = 1.75;
    if (!(style.toleranceTextHeightMm > 0.0))
        style.toleranceTextHeightMm = 1.75;
    // 3.5 mm gives 3.5 * 64 / 7 = 32 pixels. This must follow the fallbacks above, or a corrupt
    // size would spread to the derived fields.
    style.textHeightPixels = style.textHeightMm * kPixelsPerMillimetre;
    style.arrowSizePixels = style.arrowSizeMm * kPixelsPerMillimetre;
    style.toleranceTextHeightPixels = style.toleranceTextHeightMm * kPixelsPerMillimetre;
    style.dxfTextHeight = style.textHeightMm;
    style.dxfArrowSize = style.arrowSizeMm;
}

double dimensionArrangeSpacing(const DimensionStyle& style, double requestedSpacing)
{
    double spacing = kDefaultLineSpacing;
    if (requestedSpacing > 0.0)
        spacing = requestedSpacing;
    else if (style.lineSpacing > 0.0)
        spacing = style.lineSpacing;

    // std::max keeps its first argument when the second is NaN, so a corrupt
    // size counts as the default.
    const double growth = std::max({ 1.0, std::max(1.0, style.textHeightPixels) / kDefaultTextHeightPixels,
        std::max(1.0, style.arrowSizePixels) / kDefaultArrowSizePixels,
        std::max(1.0, style.extensionSizePixels) / kDefaultExtensionSizePixels });
    // With 64-pixel text and default arrows and extensions the growth is 2, so a request of 15 is
    // raised to 20 while one of 25 stands.
    return std::max(spacing, kDefaultLineSpacing * growth);
}

} // namespace velto
