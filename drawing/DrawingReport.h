#pragma once

#include "drawing/ProjectedView.h"
#include "drawing/dimensions/DimensionLayoutResult.h"
#include "drawing/sheet/SheetLayout.h"

#include <QList>
#include <QString>

namespace velto {

// The complete result of one drawing generation. The sizes, line weights and
// font are what the sheet view and the exports draw with.
struct DrawingReport {
    bool success = false;
    QString error; // the generator's message when it failed
    DrawingLayout layout;
    QList<ProjectedView> projectedViews;
    DimensionLayoutResult projectedDimensions;
    double textHeightMm = 3.5;
    double toleranceTextHeightMm = 1.75;
    double arrowSizeMm = 1.75;
    double textLineWeightMm = 0.25;
    double dimensionLineWeightMm = 0.25;
    double visibleLineWeightMm = 0.25;
    double hiddenLineWeightMm = 0.25;
    QString fontFamily = QStringLiteral("Arial");
};

} // namespace velto
