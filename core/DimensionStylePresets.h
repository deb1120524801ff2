#pragma once

#include "core/DimensionStyle.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velto {

// On-screen sizes follow sheet sizes at this many pixels per millimetre
// (3.5 mm text is 32 pixels, 1.75 mm arrows are 16 pixels).
inline constexpr double kPixelsPerMillimetre = 64.0 / 7.0;

// "ISO-mm", "ASME-inch-decimal", "Inspection", in that order.
QStringList dimensionStylePresetNames();

// The named preset, matched ignoring case; any other name (empty included)
// gives "ISO-mm", the default style.
DimensionStyle dimensionStylePreset(const QString& name);

// "mm", "cm", "m", "in" (both inch units), "deg", "rad"; empty for a value
// outside the enumeration.
QString unitAbbreviation(DimensionUnit unit);

// Lettering heights offered to the user, in millimetres, smallest first.
std::vector<double> standardTextHeights();

// Replaces non-positive millimetre sizes by the defaults and makes the pixel
// and DXF sizes follow the millimetre sizes.
void syncStyleSizesFromMm(DimensionStyle& style);

// Distance between stacked dimension lines for automatic arrangement: the
// request when positive, else the style's line spacing, else 10; never below
// 10 scaled by how much larger than the defaults the style draws its text,
// arrows and extensions.
double dimensionArrangeSpacing(const DimensionStyle& style, double requestedSpacing);

} // namespace velto
