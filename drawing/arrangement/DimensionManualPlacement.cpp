/*
 * Puts a dimension at a requested side, offset and shift of its view, and reads such a placement
 * back from a record. Both placing functions find the view, check the numbers, build a lane slot
 * and apply it; a dropped point is first turned into side, offset and shift and then takes the
 * same path. The two readers prefer the stored manual values and otherwise measure the text
 * position against the view bounds. The crossing count works from text positions alone.
 */
#include "drawing/arrangement/DimensionManualPlacement.h"

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "drawing/DrawingView.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/arrangement/DimensionSides.h"

#include <cmath>

namespace velto {

namespace {

// Sets error only when it returns null, with one message for a record that has no view id and
// another for a view that is absent or has no bounds.
const DrawingView* viewToPlaceAgainst(const DimensionRecord& record, const DrawingViewSet& views, QString& error)
{
    if (record.placement.viewId.isEmpty()) {
        error = QStringLiteral("dimension is not assigned to a view; auto-arrange it first");
        return nullptr;
    }
    const DrawingView* view = views.findView(record.placement.viewId);
    if (!view || !view->hasBounds) {
        error = QStringLiteral("view '%1' has no outline to place against").arg(record.placement.viewId);
        return nullptr;
    }
    return view;
}

// Applies the same test as viewToPlaceAgainst but without a message, for readers that simply
// report false or skip the record.
const DrawingView* viewWithBounds(const DimensionRecord& record, const DrawingViewSet& views)
{
    if (record.placement.viewId.isEmpty())
        return nullptr;
    const DrawingView* view = views.findView(record.placement.viewId);
    return view && view->hasBounds ? view : nullptr;
}

// The coordinate is v for top and bottom, u for left and right. Offsets count outward, so they are
// subtracted at the minimum bounds: with uMin 10, an offset of 8 on the left gives 2.
double laneCoordinate(const DrawingView& view, DimensionSide side, double offset)
{
    switch (side) {
    case DimensionSide::Top:
        return view.vMax + offset;
    case DimensionSide::Bottom:
        return view.vMin - offset;
    case DimensionSide::Right:
        return view.uMax + offset;
    case DimensionSide::Left:
        return view.uMin - offset;
    }
    return 0.0;
}

} // namespace

bool placeDimensionOnViewSide(DimensionRecord& record, const DrawingViewSet& views, const DimensionStyle& style,
    const QString& sideText, double offset, double shift, QString& error)
{
    const DrawingView* view = viewToPlaceAgainst(record, views, error);
    if (!view)
        return false;
    DimensionSide side = DimensionSide::Top;
    if (!parseDimensionSide(sideText, side)) {
        error = QStringLiteral("side must be top, bottom, left or right");
        return false;
    }
    // Offsets and shifts come from commands and project files.
    if (!std::isfinite(offset) || !std::isfinite(shift)) {
        error = QStringLiteral("offset and shift must be finite numbers");
        return false;
    }
    DimensionLaneSlot slot;
    if (!makeDimensionLaneSlot(record, *view, style, side, slot)) {
        error = QStringLiteral("could not build a layout for this dimension");
        return false;
    }
    // The slot points at the caller's record, so this call writes into it. It has to stay after
    // the last check that can fail, or a rejected request would leave a half-moved dimension.
    applyDimensionLaneSlot(slot, offset, shift);
    // Storing the request lets dimensionSidePlacement hand back exactly this offset and shift
    // instead of measuring the text. The side is saved as its lower-case name, even if sideText
    // was "TOP".
    record.placement.hasManualPlacement = true;
    record.placement.manualSide = dimensionSideName(side);
    record.placement.manualOffset = offset;
    record.placement.manualShift = shift;
    record.placement.placementPinned = true;
    return true;
}

bool placeDimensionAtViewPoint(DimensionRecord& record, const DrawingViewSet& views, const DimensionStyle& style,
    double u, double v, QString& error)
{
    const DrawingView* view = viewToPlaceAgainst(record, views, error);
    if (!view)
        return false;
    if (!std::isfinite(u) || !std::isfinite(v)) {
        error = QStringLiteral("offset and shift must be finite numbers");
        return false;
    }
    // Signed distance beyond each bound, negative on the inner side. The order must match the
    // numbering of DimensionSide, because the index is cast to it. With u from 0 to 100 and v from
    // 0 to 50, point (120, 55) gives 5, -55, 20, -120, so index 2, right, wins; a tie keeps the
    // earlier entry.
    const double distances[4] = { v - view->vMax, view->vMin - v, u - view->uMax, view->uMin - u };
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        if (distances[i] > distances[best])
            best = i;
    }
    const DimensionSide side = DimensionSide(best);
    DimensionLaneSlot slot;
    // This slot serves only to find the span centre; placeDimensionOnViewSide builds its own
    // before it writes anything.
    if (!makeDimensionLaneSlot(record, *view, style, side, slot)) {
        error = QStringLiteral("could not build a layout for this dimension");
        return false;
    }
    // A point inside the view has no positive distance, so the nearest bound wins and the offset
    // becomes 0.
    const double offset = std::max(0.0, distances[best]);
    // Shifts are relative to the span centre: a drop at v = 30 on the right, with a span from 10
    // to 40, gives 30 - 25 = 5.
    const double along = alongCoordinate(side, u, v) - (slot.spanMin + slot.spanMax) / 2.0;
    return placeDimensionOnViewSide(record, views, style, dimensionSideName(side), offset, along, error);
}

bool dimensionSidePlacement(
    const DimensionRecord& record, const DrawingViewSet& views, QString& sideName, double& offset, double& along)
{
    // Stored values are returned without looking up the view, so this answer does not depend on
    // the view having bounds.
    if (record.placement.hasManualPlacement) {
        sideName = record.placement.manualSide;
        offset = record.placement.manualOffset;
        along = record.placement.manualShift;
        return true;
    }
    const DrawingView* view = viewWithBounds(record, views);
    ViewSidePlacement placement;
    if (!view || !viewSidePlacement(record, *view, placement))
        return false;
    sideName = dimensionSideName(placement.side);
    offset = placement.offset;
    along = placement.along - (placement.spanMin + placement.spanMax) / 2.0;
    return true;
}

bool dimensionLaneInfo(
    const DimensionRecord& record, const DrawingViewSet& views, const DimensionStyle& style, DimensionLaneInfo& info)
{
    // Resetting first means a false return leaves defaults, not the values of an earlier call.
    info = DimensionLaneInfo();
    const DrawingView* view = viewWithBounds(record, views);
    if (!view)
        return false;
    const DimensionPlacement& placement = record.placement;
    // A text position pinned without manual side values is not reported as standing on a lane.
    if (placement.placementPinned && placement.hasTextPosition && !placement.hasManualPlacement)
        return false;
    if (!placement.hasManualPlacement) {
        ViewSidePlacement side;
        if (!viewSidePlacement(record, *view, side))
            return false;
        info.viewId = placement.viewId;
        info.side = dimensionSideName(side.side);
        info.offset = side.offset;
        info.along = side.along - (side.spanMin + side.spanMax) / 2.0;
        info.spanMin = side.spanMin;
        info.spanMax = side.spanMax;
        info.end1 = side.end1;
        info.end2 = side.end2;
        info.pointOnly = side.pointOnly;
        info.manual = false;
        info.lane = laneIndexForOffset(side.offset, style);
        return true;
    }
    DimensionSide side = DimensionSide::Top;
    if (!parseDimensionSide(placement.manualSide, side))
        return false;
    // makeDimensionLaneSlot needs a non-const record and keeps a pointer to it. The copy satisfies
    // that for a const input, and the slot must not outlive this function.
    DimensionRecord copy = record;
    DimensionLaneSlot slot;
    makeDimensionLaneSlot(copy, *view, style, side, slot);
    double along = placement.manualShift;
    if (slot.noDirection)
        along += std::abs(laneCoordinate(*view, side, placement.manualOffset) - slot.anchorDepth);
    info.viewId = placement.viewId;
    info.side = dimensionSideName(slot.side);
    info.offset = placement.manualOffset;
    info.along = along;
    // The ends are the sorted span here, whereas the branch above keeps them in the order of the
    // measured points.
    info.spanMin = info.end1 = slot.spanMin;
    info.spanMax = info.end2 = slot.spanMax;
    info.pointOnly = slot.noDirection;
    info.manual = true;
    info.lane = laneIndexForOffset(placement.manualOffset, style);
    return true;
}

int countDimensionLaneCrossings(const std::vector<DimensionRecord>& records, const DrawingViewSet& views)
{
    struct Contribution {
        QString viewId;
        ViewSidePlacement placement;
    };
    std::vector<Contribution> contributions;
    for (const DimensionRecord& record : records) {
        if (record.state != DimensionState::Valid || !record.visible || !record.placement.hasTextPosition)
            continue;
        const DrawingView* view = viewWithBounds(record, views);
        ViewSidePlacement placement;
        if (view && viewSidePlacement(record, *view, placement))
            contributions.push_back({ record.placement.viewId, placement });
    }
    int count = 0;
    for (const Contribution& inner : contributions) {
        for (const Contribution& outer : contributions) {
            // Both orders of a pair are visited, but the strict offset test admits only the one
            // with the nearer dimension as inner. Two dimensions at equal offsets therefore never
            // count.
            if (&inner == &outer || inner.viewId != outer.viewId || inner.placement.side != outer.placement.side
                || inner.placement.pointOnly || outer.placement.pointOnly
                || !(inner.placement.offset < outer.placement.offset))
                continue;
            for (double end : { outer.placement.end1, outer.placement.end2 }) {
                // Ends that merely touch the span limits do not count. An inner span from 0 to 10
                // and outer ends at 5 and 20 give one crossing; outer ends at 10 and 20 give none.
                if (end > inner.placement.spanMin + 1e-6 && end < inner.placement.spanMax - 1e-6)
                    ++count;
            }
        }
    }
    return count;
}

} // namespace velto
