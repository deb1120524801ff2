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

SheetLineInk sheetInkOf(SegmentVisibility visibility, ProjectedSegmentRole role);

// A view's arc on the sheet: sheet millimetres, angles as in the view
// (radians from +x toward +y, y downwards).
struct SheetArc {
    QPointF centre;
    double radius = 0.0;
    double startAngle = 0.0;
    double sweep = 0.0;
    SheetLineInk ink = SheetLineInk::Visible;

    bool isFullCircle() const;
    QPointF pointAt(double angle) const;
};

// The arc on the sheet when the placement scales the view alike across and
// down (so that a circle stays a circle); false otherwise, or when the arc
// does not map.
bool mapArcToSheet(const ProjectedArc& arc, const DrawingViewPlacement& placement, SheetArc& sheetArc);

// Calls `line(start, end, ink)` for every segment of the report's projected
// views and `arc(sheetArc)` for every arc, in sheet millimetres, in the
// order of the views' segments: an arc that maps onto the sheet stands for
// its chords, where the first of them would be; the chords of one that does
// not are lines. Views that are not placed, and segments with an end that
// does not map, are skipped.
template <typename Line, typename Arc> void forEachSheetInk(const DrawingReport& report, Line&& line, Arc&& arc)
{
    for (const ProjectedView& view : report.projectedViews) {
        const DrawingViewPlacement* placement = findViewPlacement(report, view.viewId);
        if (!placement)
            continue;
        QList<SheetArc> sheetArcs(view.arcs.size());
        QList<int> state(view.arcs.size(), 0); // 0 chords, 1 arc to write, 2 written
        for (qsizetype i = 0; i < view.arcs.size(); ++i)
            state[i] = mapArcToSheet(view.arcs[i], *placement, sheetArcs[i]) ? 1 : 0;
        for (const ProjectedSegment& segment : view.segments) {
            if (segment.arc >= 0 && segment.arc < view.arcs.size() && state[segment.arc] != 0) {
                if (state[segment.arc] == 1) {
                    arc(sheetArcs[segment.arc]);
                    state[segment.arc] = 2;
                }
                continue;
            }
            QPointF start;
            QPointF end;
            if (!mapViewPointToSheet(segment.start, *placement, start)
                || !mapViewPointToSheet(segment.end, *placement, end))
                continue;
            line(start, end, sheetInkOf(segment.visibility, segment.role));
        }
    }
}

} // namespace velto
