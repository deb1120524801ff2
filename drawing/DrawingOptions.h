#pragma once

#include "core/DimensionStyle.h"
#include "drawing/sheet/DrawingStandard.h"

#include <QHash>
#include <QMarginsF>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace velto {

class DrawingViewSet;

// What to draw and under which sheet rules. The viewer and the console use
// the defaults; the main window sets the overrides from its drawing state.
struct DrawingOptions {
    DrawingStandard standard;
    QStringList viewIds { QStringLiteral("front"), QStringLiteral("top"), QStringLiteral("right") };
    // For text estimates of records without a style of their own, and for the
    // density check.
    DimensionStyle dimensionStyle;
    // Not owned: the caller keeps the set alive while the options are used.
    const DrawingViewSet* viewSet = nullptr;
    // Extra room around a view (mm); the fit keeps the larger of this and its
    // own reserve per side. Written only by the drawing generator when it
    // re-fits.
    QHash<QString, QMarginsF> viewMargins;
    std::optional<PaperSize> paperOverride; // the only paper tried
    std::optional<SheetOrientation> orientationOverride; // the only orientation tried
    std::optional<QSizeF> titleBlockSizeMm; // in force only when both sides are above 0
    std::optional<double> titleBlockGapMm; // in force only when finite and not negative
    QHash<QString, QPointF> viewOffsets; // manual shift of a view on the sheet (mm)
};

} // namespace velto
