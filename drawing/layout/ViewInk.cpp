#include "drawing/layout/ViewInk.h"

#include "drawing/ProjectedView.h"
#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/sheet/SheetLayout.h"
#include "drawing/sheet/ViewPlacementMapping.h"

namespace velto {

QHash<QString, ViewInk> buildViewInk(const SheetLayout& layout, const QList<ProjectedView>& projectedViews)
{
    QHash<QString, ViewInk> inks;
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
        for (const ProjectedSegment& segment : projected->segments) {
            if (segment.visibility != SegmentVisibility::Visible || segment.role == ProjectedSegmentRole::Centerline) {
                continue;
            }
            QPointF start;
            QPointF end;
            if (!mapViewPointToSheet(segment.start, placement, start)
                || !mapViewPointToSheet(segment.end, placement, end)) {
                continue;
            }
            ink.segments.append({ start, end, SheetSegmentKind::ModelLine });
            points.append(start);
            points.append(end);
        }
        if (points.isEmpty()) {
            continue;
        }
        ink.bounds = pointsBounds(points, points.front());
        ink.hasBounds = true;
        inks.insert(placement.id, ink);
    }
    return inks;
}

} // namespace velto
