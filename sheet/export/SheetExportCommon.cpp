/*
 * Shared geometry and text for the sheet exporters. Arcs and ellipses of a view are carried to
 * sheet millimetres by the scales of the view's placement, and a false result tells the caller,
 * such as forEachViewInk, to draw the curve's line pieces instead. Arcs need equal scales in both
 * directions, while ellipses accept different ones. The remaining functions choose the ink, the
 * DXF lineweight, the placement and the title block rows, and none of them keeps state between
 * calls.
 */
#include "sheet/export/SheetExportCommon.h"

#include "core/GeometryTolerances.h"

#include <array>
#include <cmath>
#include <numbers>

namespace velto {

int dxfLineWeightForMm(double mm)
{
    static constexpr std::array<std::pair<double, int>, 15> table { { { 0.05, 5 }, { 0.09, 9 }, { 0.13, 13 },
        { 0.15, 15 }, { 0.18, 18 }, { 0.20, 20 }, { 0.25, 25 }, { 0.30, 30 }, { 0.35, 35 }, { 0.40, 40 }, { 0.50, 50 },
        { 0.70, 70 }, { 1.00, 100 }, { 1.40, 140 }, { 2.00, 200 } } };
    // Written as a negated test so that NaN, which fails each comparison, also lands here.
    if (!(mm > 0.0))
        return 25;
    // Infinity is at an infinite distance from each row, so the loop would never find a nearer one
    // and would return the thinnest weight.
    if (!std::isfinite(mm))
        return table.back().second;
    int best = table[0].second;
    double bestDistance = std::abs(mm - table[0].first);
    // For 0.6 mm the rows 0.50 and 0.70 are equally far, so 50 is kept; 0.65 mm is 0.05 from 0.70
    // and gives 70.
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

SheetLineInk sheetInkOf(SegmentVisibility visibility, ProjectedSegmentRole role)
{
    // The role is tested first, so a hidden centre line still gets the centre line ink.
    if (role == ProjectedSegmentRole::Centerline)
        return SheetLineInk::Centerline;
    return visibility == SegmentVisibility::Hidden ? SheetLineInk::Hidden : SheetLineInk::Visible;
}

bool SheetArc::isFullCircle() const
{
    // The sweep may be negative, and the slack accepts a full turn that rounding left slightly
    // short.
    return std::abs(sweep) >= 2.0 * std::numbers::pi - 1e-9;
}

QPointF SheetArc::pointAt(double angle) const
{
    return centre + radius * QPointF(std::cos(angle), std::sin(angle));
}

namespace {

// How the placement scales the view across and down; false when it does
// not map.
bool placementScales(const DrawingViewPlacement& placement, double& across, double& down)
{
    // Normalizing makes the source sizes non-negative; the sheet rectangle is left as it is, so a
    // flipped one gives a negative scale and is refused below.
    const QRectF source
        = (placement.projectedBounds.isEmpty() ? placement.modelBounds : placement.projectedBounds).normalized();
    const QRectF sheet = placement.sheetBoundsMm;
    if (source.width() <= kCoincidentPointTolerance || source.height() <= kCoincidentPointTolerance)
        return false;
    across = sheet.width() / source.width();
    down = sheet.height() / source.height();
    return across > 0.0 && down > 0.0 && std::isfinite(across) && std::isfinite(down);
}

} // namespace

bool mapArcToSheet(const ProjectedCurve& curve, const DrawingViewPlacement& placement, SheetArc& sheetArc)
{
    const ProjectedArc& arc = curve.arc;
    double across = 0.0;
    double down = 0.0;
    // The tolerance is relative: at a scale of 2 the two may differ by 2e-6. Equal positive scales
    // also keep angles, so start and sweep are copied unchanged.
    if (!placementScales(placement, across, down) || std::abs(across - down) > 1e-6 * std::max(across, down))
        return false;
    QPointF centre;
    if (!mapViewPointToSheet(arc.centre, placement, centre))
        return false;
    sheetArc.centre = centre;
    sheetArc.radius = arc.radius * across;
    sheetArc.startAngle = arc.startAngle;
    sheetArc.sweep = arc.sweep;
    sheetArc.ink = sheetInkOf(curve.visibility, curve.role);
    // The fields are already filled when this check fails, so a caller must not use the arc after
    // false.
    return std::isfinite(sheetArc.radius) && sheetArc.radius > 0.0;
}

bool mapEllipseToSheet(const ProjectedCurve& curve, const DrawingViewPlacement& placement, SheetEllipse& sheetEllipse)
{
    const ProjectedEllipse& ellipse = curve.ellipse;
    double across = 0.0;
    double down = 0.0;
    QPointF centre;
    if (!placementScales(placement, across, down) || !mapViewPointToSheet(ellipse.centre, placement, centre))
        return false;
    ProjectedEllipse onSheet = ellipse;
    onSheet.centre = centre;
    // Scaling x and y separately can leave the axes no longer perpendicular, yet centre + u cos t
    // + v sin t still describes the curve with the same start and sweep. With scales 2 and 0.5 the
    // axis (3, 4) becomes (6, 2).
    onSheet.axisU = QPointF(ellipse.axisU.x() * across, ellipse.axisU.y() * down);
    onSheet.axisV = QPointF(ellipse.axisV.x() * across, ellipse.axisV.y() * down);
    // The short radius of conjugate semi-axes u and v: the area |u x v|
    // over the long one.
    const double longest = onSheet.largestRadius();
    const double area = std::abs(onSheet.axisU.x() * onSheet.axisV.y() - onSheet.axisU.y() * onSheet.axisV.x());
    // With a long radius of 100 mm the short one must be at least 0.0001 mm. The negated
    // comparisons refuse NaN as well.
    if (!std::isfinite(longest) || !(longest > kCoincidentPointTolerance) || !(area / longest >= 1e-6 * longest)
        || !std::isfinite(ellipse.start) || !std::isfinite(ellipse.sweep))
        return false;
    // Only the base part is assigned, after all checks, so a refused ellipse leaves the output
    // untouched.
    static_cast<ProjectedEllipse&>(sheetEllipse) = onSheet;
    sheetEllipse.ink = sheetInkOf(curve.visibility, curve.role);
    return true;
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
