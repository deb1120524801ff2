#pragma once

#include "drawing/DrawingReport.h"

#include <QString>
#include <QStringList>

namespace velto {

// The DXF lineweight (group 370, hundredths of a millimetre) nearest to a
// width in millimetres, from the 15 widths 0.05 to 2.00 mm; a tie takes the
// thinner one, and a width that is not above 0 (or not a number) gives 0.25.
int dxfLineWeightForMm(double mm);

// The placement of the report's layout whose id equals `viewId` exactly;
// null when the view is not placed.
const DrawingViewPlacement* findViewPlacement(const DrawingReport& report, const QString& viewId);

// The four rows of the standard title block, top to bottom: STANDARD, SCALE,
// SHEET, UNIT and their values.
void standardTitleBlockRows(const SheetLayout& layout, QStringList& labels, QStringList& values);

} // namespace velto
