#pragma once

#include <QFont>

namespace velto {

// The font weight that shows a text's stroke weight against the sheet's
// reference line: Light up to 5 % heavier (and for a text weight that is not
// above 0), Normal up to 40 % heavier, DemiBold beyond. The screen and the
// PDF draw texts with the same weights.
QFont::Weight sheetTextWeight(double textLineWeightMm, double referenceLineWeightMm);

} // namespace velto
