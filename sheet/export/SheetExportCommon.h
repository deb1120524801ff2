#pragma once

#include "drawing/DrawingReport.h"
#include "drawing/sheet/ViewPlacementMapping.h"

#include <QPointF>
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

enum class SheetLineInk { Visible, Hidden, Centerline };

// Calls `visit(start, end, ink)` for every segment of the report's projected
// views, in sheet millimetres; segments of views that are not placed, or with
// an end that does not map onto the sheet, are skipped.
template <typename Visit> void forEachSheetSegment(const DrawingReport& report, Visit&& visit)
{
    for (const ProjectedView& view : report.projectedViews) {
        const DrawingViewPlacement* placement = findViewPlacement(report, view.viewId);
        if (!placement)
            continue;
        for (const ProjectedSegment& segment : view.segments) {
            QPointF start;
            QPointF end;
            if (!mapViewPointToSheet(segment.start, *placement, start)
                || !mapViewPointToSheet(segment.end, *placement, end))
                continue;
            visit(start, end,
                segment.role == ProjectedSegmentRole::Centerline      ? SheetLineInk::Centerline
                    : segment.visibility == SegmentVisibility::Hidden ? SheetLineInk::Hidden
                                                                      : SheetLineInk::Visible);
        }
    }
}

// Calls `visit(placement, tail, tip)` for every folded view of the report's
// layout whose parent is placed and whose viewing-direction arrow exists.
template <typename Visit> void forEachFoldArrow(const DrawingReport& report, Visit&& visit)
{
    for (const DrawingViewPlacement& placement : report.layout.sheetLayout.views) {
        if (placement.foldParentId.isEmpty())
            continue;
        const DrawingViewPlacement* parent = findViewPlacement(report, placement.foldParentId);
        QPointF tail;
        QPointF tip;
        if (!parent || !viewDirectionArrow(*parent, placement, tail, tip))
            continue;
        visit(placement, tail, tip);
    }
}

} // namespace velto
