/*
 * Turns pending dimension entries into first sheet geometry in three passes. The first sorts the
 * entries into groups by view and group id and marks those it has dealt with. The second lays out
 * each group on sheet scale, falling back to side slots when the layout throws, and then lines up
 * the values of the laid-out groups together. The last sends the unmarked entries to their side
 * slots. Results are written in place into the caller's dimension list, and pointers into that
 * list and into the pending entries are held between the passes, so neither may be resized
 * meanwhile.
 */
#include "drawing/layout/ProgressivePlacement.h"

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/GeometryTolerances.h"
#include "core/ProgressiveGroupLayout.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/arrangement/DimensionManualPlacement.h"
#include "drawing/dimensions/DimensionProjectionRules.h"
#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/layout/ProgressiveLabels.h"
#include "drawing/sheet/SheetLayout.h"

#include <algorithm>
#include <exception>

namespace velto {
namespace {

// Returns a reference into one of the two arguments, so the result must not outlive the record or
// the drawing style.
const DimensionStyle& effectiveStyle(const DimensionRecord& record, const DimensionStyle& drawingStyle)
{
    return record.styleOverride ? record.style : drawingStyle;
}

bool isComplete(const DimensionProjectionEntry& item)
{
    return item.record != nullptr && item.view != nullptr && item.placement != nullptr;
}

// An inverted projected rectangle counts as empty too, since isEmpty is asked before normalized,
// and then the model bounds are taken.
QRectF sourceRect(const DrawingViewPlacement& placement)
{
    return (placement.projectedBounds.isEmpty() ? placement.modelBounds : placement.projectedBounds).normalized();
}

// The items point into the caller's pending vector and are not owned.
struct ProgressiveGroup {
    QString key;
    std::vector<const DimensionProjectionEntry*> items;
};

// Items with a group order first, by that order; then the rest; ties and the
// rest by their position in the dimension list.
void sortGroupItems(std::vector<const DimensionProjectionEntry*>& items)
{
    // Orders 2, -1, 0 come out as 0, 2, -1: a negative order means none and goes last. The
    // comparison must stay a strict ordering, or the sort is undefined.
    std::stable_sort(
        items.begin(), items.end(), [](const DimensionProjectionEntry* a, const DimensionProjectionEntry* b) {
            const int oa = a->record->groupOrder;
            const int ob = b->record->groupOrder;
            if ((oa >= 0) != (ob >= 0)) {
                return oa >= 0;
            }
            if (oa >= 0 && oa != ob) {
                return oa < ob;
            }
            return a->dimensionIndex < b->dimensionIndex;
        });
}

// Lays out one group and returns the members drawn as its ticks; throws
// when the group layout cannot be made.
QList<ProjectedDimension*> layOutGroup(QList<ProjectedDimension>& dimensions,
    const std::vector<const DimensionProjectionEntry*>& items, const DrawingViewSet& viewSet,
    const DimensionStyle& style)
{
    // The copies keep the order of the items, because a tick's index is later used to look up its
    // item. The pointers to them are taken only once the vector is full, as growth would move the
    // records.
    std::vector<DimensionRecord> copies;
    copies.reserve(items.size());
    for (const DimensionProjectionEntry* item : items) {
        DimensionRecord copy = *item->record;
        // layoutProgressiveGroup receives no drawing style, so the style that holds for each
        // member is written into its copy and flagged as its own.
        copy.style = effectiveStyle(*item->record, style);
        copy.styleOverride = true;
        copies.push_back(copy);
    }
    std::vector<const DimensionRecord*> members;
    for (const DimensionRecord& copy : copies) {
        members.push_back(&copy);
    }

    // The first member's placement sets the scale for the whole group, which works because the
    // group key includes the view id. The list has at least one item, since a group is created
    // with its first.
    const DrawingViewPlacement& first = *items.front()->placement;
    const QRectF source = sourceRect(first);
    const QRectF sheet = first.sheetBoundsMm.normalized();
    // Sheet millimetres per source unit. A source 200 wide drawn 100 mm wide gives 0.5, and the
    // layout is handed 1 / 0.5 = 2 source units per millimetre. Rectangles without width count as
    // 1:1, which avoids a division by zero.
    const double scale = source.width() <= kCoincidentPointTolerance || sheet.width() <= kCoincidentPointTolerance
        ? 1.0
        : sheet.width() / source.width();
    const ProgressiveGroupLayout group
        = layoutProgressiveGroup(members, scale <= kCoincidentPointTolerance ? 1.0 : 1.0 / scale);

    // These pointers go into the dimension list itself, so nothing may append to, remove from or
    // detach it until the labels are lined up.
    QList<ProjectedDimension*> placed;
    for (const ProgressiveTick& tick : group.ticks) {
        if (tick.index >= items.size()) {
            continue;
        }
        const DimensionProjectionEntry& item = *items[std::size_t(tick.index)];
        ProjectedDimension& dimension = dimensions[item.dimensionIndex];
        const DimensionLineWork work = buildProgressiveLineWork(group, tick, *item.view, *item.placement);
        // A tick that yields no progressive line work is placed like a single dimension and left
        // out of the result, so that the label alignment does not move it.
        if (work.kind != LineWorkKind::Progressive) {
            placeDimensionAtSlot(dimension, item, viewSet, style);
            continue;
        }
        dimension.lineWork = work;
        dimension.textPoint = work.textAnchor;
        // Computed last, from the dimension with its new line work and text point.
        dimension.sheetBounds = projectedDimensionBounds(dimension);
        placed.append(&dimension);
    }
    return placed;
}

} // namespace

void placeProgressiveDimensions(QList<ProjectedDimension>& dimensions,
    const std::vector<DimensionProjectionEntry>& pending, const DrawingViewSet& viewSet, const DimensionStyle& style)
{
    std::vector<ProgressiveGroup> groups;
    // True for entries the last pass must leave alone: those in a group and those that cannot be
    // placed.
    std::vector<bool> grouped(pending.size(), false);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const DimensionProjectionEntry& item = pending[i];
        // The later passes index the dimension list without checking again, so a bad index has to
        // be caught here.
        if (!isComplete(item) || item.dimensionIndex < 0 || item.dimensionIndex >= dimensions.size()) {
            grouped[i] = true; // nothing to place it with
            continue;
        }
        const DimensionRecord& record = *item.record;
        if (record.groupType != DimensionGroupType::Progressive || record.groupId.isEmpty()) {
            continue;
        }
        // The view id is part of the key, so one group id used in two views makes two groups, each
        // with its own scale and baseline.
        const QString key = record.placement.viewId + QLatin1Char('|') + record.groupId;
        auto found
            = std::find_if(groups.begin(), groups.end(), [&key](const ProgressiveGroup& g) { return g.key == key; });
        if (found == groups.end()) {
            groups.push_back({ key, { &item } });
        } else {
            found->items.push_back(&item);
        }
        grouped[i] = true;
    }

    // The members of every group laid out, for lining up their values once
    // all are: groups stacked on one side of a view share their row.
    QList<QList<ProjectedDimension*>> laidOut;
    for (ProgressiveGroup& group : groups) {
        sortGroupItems(group.items);
        try {
            laidOut.append(layOutGroup(dimensions, group.items, viewSet, style));
        } catch (const std::exception&) {
            // A throw may come after some members already have their ticks; placing every member
            // again replaces that line work. The group was not appended to laidOut, so the
            // alignment passes it by.
            for (const DimensionProjectionEntry* item : group.items) {
                placeDimensionAtSlot(dimensions[item->dimensionIndex], *item, viewSet, style);
            }
        }
    }
    // Has to wait for all groups, since stacked ones share a row whose place depends on the
    // outermost baseline.
    alignProgressiveLabelRows(laidOut, style.textHeightMm);

    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (!grouped[i]) {
            placeDimensionAtSlot(dimensions[pending[i].dimensionIndex], pending[i], viewSet, style);
        }
    }
}

void placeDimensionAtSlot(ProjectedDimension& dimension, const DimensionProjectionEntry& item,
    const DrawingViewSet& viewSet, const DimensionStyle& style)
{
    if (!isComplete(item)) {
        return;
    }
    DimensionLaneInfo slot;
    QPointF point;
    // When the record has no slot or the slot does not map, the dimension keeps the text point it
    // came with.
    if (dimensionLaneInfo(*item.record, viewSet, effectiveStyle(*item.record, style), slot)
        && mapSideSlotToSheet(slot, *item.placement, point)) {
        dimension.textPoint = point;
    }
    // Built after the text point is set, because the dimension is passed in with it.
    dimension.lineWork = initialDimensionLineWork(dimension, *item.record, *item.view, *item.placement);
    dimension.sheetBounds = projectedDimensionBounds(dimension);
}

// Leaves the point untouched when it returns false.
bool mapSideSlotToSheet(const DimensionLaneInfo& slot, const DrawingViewPlacement& placement, QPointF& point)
{
    const QRectF source = sourceRect(placement);
    const QRectF sheet = placement.sheetBoundsMm.normalized();
    if (source.width() <= kCoincidentPointTolerance || source.height() <= kCoincidentPointTolerance
        || sheet.width() <= kCoincidentPointTolerance || sheet.height() <= kCoincidentPointTolerance) {
        return false;
    }
    const double sx = sheet.width() / source.width();
    const double sy = sheet.height() / source.height();
    // Middle of the measured span, shifted along it: a span from 10 to 50 with along 5 gives 35.
    const double b = (slot.spanMin + slot.spanMax) / 2.0 + slot.along;
    // Sheet y grows downwards while the view's v grows upwards: the along
    // position of a right or left slot enters reversed.
    if (slot.side == QLatin1String("top")) {
        // With source left 0, sheet left 20 and both scales 0.5, a b of 35 lands at x = 37.5; an
        // offset of 10 puts the point 5 mm above the sheet rectangle.
        point = QPointF(sheet.left() + sx * (b - source.left()), sheet.top() - sy * slot.offset);
    } else if (slot.side == QLatin1String("bottom")) {
        point = QPointF(sheet.left() + sx * (b - source.left()), sheet.bottom() + sy * slot.offset);
    } else if (slot.side == QLatin1String("right")) {
        // For a source top of -80, a b of 60 gives -60 + 80 = 20 source units below the top edge,
        // which is 10 mm at scale 0.5.
        point = QPointF(sheet.right() + sx * slot.offset, sheet.top() + sy * (-b - source.top()));
    } else if (slot.side == QLatin1String("left")) {
        point = QPointF(sheet.left() - sx * slot.offset, sheet.top() + sy * (-b - source.top()));
    } else {
        return false;
    }
    return true;
}

} // namespace velto
