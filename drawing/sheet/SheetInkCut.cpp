/*
 * Recuts each placed view's curves to a tolerance derived from its scale on the sheet, then
 * recounts the segments into the placement. It changes both arguments: the views get new segments
 * and the layout new counts. Placements must already have their bounds, since the scale is read
 * from them.
 */
#include "drawing/sheet/SheetInkCut.h"

#include "core/GeometryTolerances.h"
#include "drawing/projection/CurvePieces.h"

#include <algorithm>
#include <cmath>

namespace velto {
namespace {

// Sheet mm per view mm, the larger of across and down; 0 when the
// placement maps nothing.
double placementScale(const DrawingViewPlacement& placement)
{
    // Model bounds stand in when the projected bounds are empty.
    const QRectF source
        = (placement.projectedBounds.isEmpty() ? placement.modelBounds : placement.projectedBounds).normalized();
    const QRectF sheet = placement.sheetBoundsMm.normalized();
    if (source.width() <= kCoincidentPointTolerance || source.height() <= kCoincidentPointTolerance)
        return 0.0;
    // The larger ratio gives the smaller tolerance in view mm, so neither direction exceeds the
    // limit on paper.
    const double scale = std::max(sheet.width() / source.width(), sheet.height() / source.height());
    return std::isfinite(scale) && scale > 0.0 ? scale : 0.0;
}

} // namespace

void cutViewInkForSheet(QList<ProjectedView>& views, SheetLayout& layout)
{
    for (DrawingViewPlacement& placement : layout.views) {
        const auto view = std::find_if(
            views.begin(), views.end(), [&placement](const ProjectedView& v) { return v.viewId == placement.id; });
        if (view == views.end())
            continue;
        const double scale = placementScale(placement);
        // At half size, 0.03 mm on paper allows 0.06 mm in the view.
        if (scale > 0.0)
            recutCurves(*view, kSheetInkToleranceMm / scale);
        placement.projectedSegmentCount = int(view->segments.size());
        // Counted from zero, even when nothing was recut, so repeated calls do not add up.
        placement.visibleSegmentCount = 0;
        placement.hiddenSegmentCount = 0;
        for (const ProjectedSegment& segment : view->segments) {
            (segment.visibility == SegmentVisibility::Visible ? placement.visibleSegmentCount
                                                              : placement.hiddenSegmentCount)
                += 1;
        }
    }
}

} // namespace velto
