#include "sheet/export/SheetExportCommon.h"

#include <array>
#include <cmath>

namespace velto {

int dxfLineWeightForMm(double mm)
{
    static constexpr std::array<std::pair<double, int>, 15> table { { { 0.05, 5 }, { 0.09, 9 }, { 0.13, 13 },
        { 0.15, 15 }, { 0.18, 18 }, { 0.20, 20 }, { 0.25, 25 }, { 0.30, 30 }, { 0.35, 35 }, { 0.40, 40 }, { 0.50, 50 },
        { 0.70, 70 }, { 1.00, 100 }, { 1.40, 140 }, { 2.00, 200 } } };
    if (!(mm > 0.0))
        return 25;
    if (!std::isfinite(mm))
        return table.back().second;
    int best = table[0].second;
    double bestDistance = std::abs(mm - table[0].first);
    for (const auto& [width, value] : table) {
        const double distance = std::abs(mm - width);
        // A small slack so that a width midway between two rows, which
        // rounding may put a hair nearer the thicker one, keeps the thinner.
        if (distance < bestDistance - 1e-12) {
            best = value;
            bestDistance = distance;
        }
    }
    return best;
}

const DrawingViewPlacement* findViewPlacement(const DrawingReport& report, const QString& viewId)
{
    return report.layout.sheetLayout.findPlacement(viewId);
}

void standardTitleBlockRows(const SheetLayout& layout, QStringList& labels, QStringList& values)
{
    const DrawingSheet& sheet = layout.sheetRects.sheet;
    labels = { QStringLiteral("STANDARD"), QStringLiteral("SCALE"), QStringLiteral("SHEET"), QStringLiteral("UNIT") };
    values = { layout.displayName, scaleLabel(layout.scale),
        QStringLiteral("%1 %2").arg(sheet.paperName(), orientationName(sheet.orientation)),
        layout.modelUnit.isEmpty() ? QStringLiteral("mm") : layout.modelUnit };
}

} // namespace velto
