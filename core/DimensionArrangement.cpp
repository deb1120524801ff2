/*
 * Places dimension texts in rows away from the geometry they measure. The records that may move
 * are collected as pointers, sorted by group, order and value, and then given lanes one after
 * another. Each text goes from its record's anchor along a view-dependent direction, by a distance
 * that grows with the lane. The sort must come before the lanes, since a lane is simply the next
 * free number in its group.
 */
#include "core/DimensionArrangement.h"

#include "core/GeometryTolerances.h"

#include <QHash>

#include <gp_Vec.hxx>
#include <gp_XYZ.hxx>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

bool isRadial(DimensionKind kind)
{
    return kind == DimensionKind::Radius || kind == DimensionKind::Diameter || kind == DimensionKind::DiameterLeader;
}

gp_Pnt anchorOf(const DimensionRecord& record)
{
    // For a radial dimension the plane's location is preferred to the measured points as the place
    // to start from.
    if (isRadial(record.type) && record.placement.hasPlane)
        return record.placement.plane.Location();
    if (!record.measurementPoints.empty()) {
        gp_XYZ sum;
        for (const gp_Pnt& point : record.measurementPoints)
            sum += point.XYZ();
        return gp_Pnt(sum / static_cast<double>(record.measurementPoints.size()));
    }
    for (const GeometryReference& reference : record.references) {
        if (reference.hasPoint)
            return reference.point;
    }
    if (record.placement.hasTextPosition)
        return record.placement.textPosition;
    return gp_Pnt();
}

gp_Vec directionOf(const DimensionRecord& record, const DimensionViewFrame& view)
{
    const gp_Vec up(view.up);
    if (!isRadial(record.type))
        return up;
    // Radial texts go up and to the side, clear of the circle's own axis.
    const gp_Vec side = up.Crossed(gp_Vec(view.viewDirection));
    // Up and the view direction being parallel leaves no sideways direction to normalise. In the
    // default frame the side is -X, so radial texts go diagonally up and to the left.
    if (side.Magnitude() <= kCoincidentPointTolerance)
        return up;
    return (up + side.Normalized()).Normalized();
}

} // namespace

int arrangeDimensionsInView(
    std::vector<DimensionRecord>& records, const DimensionViewFrame& view, const QString& groupId, double spacingPixels)
{
    std::vector<DimensionRecord*> selected;
    for (DimensionRecord& record : records) {
        if (record.state != DimensionState::Valid || !record.visible || record.placement.placementPinned)
            continue;
        if (!groupId.isEmpty() && record.groupId != groupId)
            continue;
        selected.push_back(&record);
    }
    // A stable sort keeps records with equal keys in their input order, so their lanes do not
    // depend on the sort's internals.
    std::stable_sort(selected.begin(), selected.end(), [](const DimensionRecord* a, const DimensionRecord* b) {
        if (const int order = QString::compare(a->groupId, b->groupId, Qt::CaseSensitive); order != 0)
            return order < 0;
        if (a->groupOrder != b->groupOrder)
            return a->groupOrder < b->groupOrder;
        // NaN sorts last so the order stays strict.
        if (std::isnan(a->modelValue) || std::isnan(b->modelValue))
            return !std::isnan(a->modelValue) && std::isnan(b->modelValue);
        return a->modelValue < b->modelValue;
    });

    // std::max keeps its first argument against NaN, so a corrupt spacing or
    // scale counts as the floor.
    const double step = std::max(8.0, spacingPixels) * std::max(1e-6, view.worldPerPixel);
    QHash<QString, int> nextLane;
    for (DimensionRecord* record : selected) {
        const QString laneKey = record->groupId.isEmpty() ? QStringLiteral("ungrouped") : record->groupId;
        int lane = 0;
        if (record->groupType == DimensionGroupType::Progressive) {
            // Progressive members stay in lane 0; setting the counter to 1 makes any other member
            // sorted after them in the group start in the second lane.
            nextLane[laneKey] = 1;
        } else {
            lane = nextLane.value(laneKey, 0);
            nextLane[laneKey] = lane + 1;
        }
        const double distance = step * (lane + 1);
        DimensionPlacement& placement = record->placement;
        placement.textPosition = anchorOf(*record).Translated(directionOf(*record, view) * distance);
        placement.hasTextPosition = true;
        placement.hasFlyout = true;
        placement.flyout = distance;
    }
    return static_cast<int>(selected.size());
}

} // namespace velto
