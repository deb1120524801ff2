#pragma once

#include <QString>
#include <QStringList>

// What a dimension's numbers may be: the decimals its value can show, how far
// its line may stand from a view, how far from the model a stored position
// may lie, and the spacing of the automatic arrangement. The console, the
// tools and the dimension service all check against these, so a number
// refused on one road is refused on every road, with the same range named.

namespace velto {

struct DimensionPlacement;
struct DimensionStyle;

// Decimal places the value text can show.
inline constexpr int kMinDimensionPrecision = 0;
inline constexpr int kMaxDimensionPrecision = 8;

// How far a dimension line may stand out from its view's outline, and be
// shifted along it, in model millimetres: the largest sheet (A0, 1189 mm
// long) at the smallest standard scale (1:100) spans 118.9 m of model, so a
// line any farther out lies on no sheet.
inline constexpr double kMaxViewDistance = 118900.0;

// How far from the model's origin a stored position may lie, in model
// millimetres (1000 km). No part or assembly reaches that far, and the 3D
// view, which draws in single precision, resolves nothing finer than 64 mm
// out there; a position beyond it can only be a mistaken number.
inline constexpr double kMaxModelCoordinate = 1e9;

// The widest spacing of automatically arranged dimension lines. The
// arrangement stacks up to 129 lanes on a side of a view, so the outermost
// stands 128 spacings beyond the first; wider than this it would leave the
// largest sheet. In the 3D view it is about a screen's height.
inline constexpr double kMaxArrangeSpacing = 900.0;
static_assert(128 * kMaxArrangeSpacing <= kMaxViewDistance, "the outermost lane must stay on the largest sheet");

// The largest tolerance, as a deviation from the measured value in model
// millimetres: the coarsest grade of the ISO fits (IT18) allows 48 mm at the
// largest size they cover (3150 mm); a metre is no tolerance any more, and
// a sheet could not show the digits of one far beyond it.
inline constexpr double kMaxTolerance = 1000.0;

// The largest text height and arrow size on a sheet, in millimetres (a
// tenth of the largest sheet's height; drawing lettering stops at 20 mm).
inline constexpr double kMaxSheetTextSize = 100.0;

// The widest gap, offset or line spacing a style may set on a sheet, in
// millimetres: the short side of the largest sheet is 841 mm.
inline constexpr double kMaxSheetGap = 1000.0;

// The heaviest line weight, in millimetres (drawing pens stop at 2 mm).
inline constexpr double kMaxLineWeight = 10.0;

// The largest size the 3D view draws a style's texts, arrows and leader
// landings with, in its pixels: about a screen's height.
inline constexpr double kMaxScreenSize = 1000.0;

// A number as the refusals write it: to the micrometre without trailing
// zeros, an exponent only from 1e15 on, "nan" and "inf" as such.
QString limitNumberText(double value);

// Whether the value is a finite number within [-limit, limit].
bool withinLimit(double value, double limit);

// Why the placement cannot be stored: the field, its value and the range it
// must lie in (text position and plane origin within kMaxModelCoordinate of
// the origin, flyout likewise, the manual offset and shift within
// kMaxViewDistance). Empty when it can be stored.
QString placementRangeProblem(const DimensionPlacement& placement);

// Forgets whatever placementRangeProblem would refuse, so that the automatic
// layout places the dimension again: the text position, the flyout, the
// plane, or the manual side placement together with its pin. Returns one
// sentence per field forgotten, naming its value and its range; empty when
// the placement was kept whole.
QStringList dropUnusablePlacement(DimensionPlacement& placement);

// Why the style cannot be stored: its first number (tolerances, text
// heights, arrow sizes, gaps, offsets, line spacings, line weights) that is
// not a finite number within its range, named with the range. Empty when
// every number lies within.
QString styleRangeProblem(const DimensionStyle& style);

// The same for the numbers in which `after` differs from `before` (the
// style the record had): a number kept from an older file never blocks an
// edit of another field.
QString styleChangeProblem(const DimensionStyle& before, const DimensionStyle& after);

// Resets every number that styleRangeProblem would refuse to the default
// style's value (both tolerances and the tolerance type together). Returns
// one sentence per number reset, naming its value and its range; empty when
// the style was kept whole.
QStringList dropUnusableStyleNumbers(DimensionStyle& style);

} // namespace velto
