/*
 * Turns the ratio of two stroke weights into a font weight; 0.30 mm against 0.25 mm is 1.2, so
 * Normal.
 */
#include "sheet/SheetTextWeight.h"

namespace velto {

QFont::Weight sheetTextWeight(double textLineWeightMm, double referenceLineWeightMm)
{
    if (!(textLineWeightMm > 0.0))
        return QFont::Light;
    const double ratio = textLineWeightMm / referenceLineWeightMm;
    if (ratio <= 1.05)
        return QFont::Light;
    if (ratio <= 1.4)
        return QFont::Normal;
    return QFont::DemiBold;
}

} // namespace velto
