/*
 * Maps the segments of each placed view to sheet coordinates and sorts them into two sets.
 * Everything drawn goes into a grid that can count the lines meeting a text box; the visible model
 * lines alone go into the segment list and the bounds. Placements are handled independently, so
 * one that yields nothing does not affect the others.
 */
#include "drawing/layout/ViewInk.h"

#include "drawing/ProjectedView.h"
#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/sheet/SheetCenterlines.h"
#include "drawing/sheet/SheetLayout.h"
#include "drawing/sheet/ViewPlacementMapping.h"

namespace velto {

QHash<QString, ViewInk> buildViewInk(const SheetLayout& layout, const QList<ProjectedView>& projectedViews)
{
    QHash<QString, ViewInk> inks;
    const QRectF area = layout.sheetRects.innerRect.normalized();
    for (const DrawingViewPlacement& placement : layout.views) {
        const ProjectedView* projected = nullptr;
        for (const ProjectedView& view : projectedViews) {
            if (view.viewId == placement.id) {
                projected = &view;
                break;
            }
        }
        if (projected == nullptr) {
            continue;
        }
        ViewInk ink;
        QList<QPointF> points;
        QList<SheetSegment> drawn;
        QRectF reach = placement.sheetBoundsMm.normalized().adjusted(
            -kCenterlineOvershootMm, -kCenterlineOvershootMm, kCenterlineOvershootMm, kCenterlineOvershootMm);
        // With an empty inner rect the reach stays the view's grown box; intersecting would empty
        // it and switch off the cut below.
        if (!area.isEmpty()) {
            reach = reach.intersected(area);
        }
        for (const ProjectedSegment& segment : projected->segments) {
            QPointF start;
            QPointF end;
            if (!mapViewPointToSheet(segment.start, placement, start)
                || !mapViewPointToSheet(segment.end, placement, end)) {
                continue;
            }
            const bool centreLine = segment.role == ProjectedSegmentRole::Centerline;
            // The clip shortens start and end in place, so the cut ends are what gets stored; a
            // centre line reduced to a single point is dropped.
            if (centreLine && !reach.isEmpty() && (!clipSegmentToRect(start, end, reach) || start == end)) {
                continue;
            }
            drawn.append({ start, end, SheetSegmentKind::ModelLine });
            // Must come after the append above: hidden and centre lines count as drawn but stay
            // out of the bounds.
            if (segment.visibility != SegmentVisibility::Visible || centreLine) {
                continue;
            }
            ink.segments.append({ start, end, SheetSegmentKind::ModelLine });
            points.append(start);
            points.append(end);
        }
        // Also guarantees that points.front() below exists.
        if (points.isEmpty()) {
            continue;
        }
        ink.bounds = pointsBounds(points, points.front());
        ink.hasBounds = true;
        ink.drawn = SegmentGrid(std::move(drawn));
        inks.insert(placement.id, ink);
    }
    return inks;
}

} // namespace velto
