#pragma once

#include "drawing/dimensions/DimensionProjection.h"
#include "drawing/dimensions/ProjectedDimension.h"

#include <QList>
#include <QPointF>

#include <vector>

namespace velto {

struct DimensionLaneInfo;
struct DimensionStyle;
struct DrawingViewPlacement;
class DrawingViewSet;

// Gives every projected dimension its first sheet geometry: the members of a
// progressive group (same view, same group id) together as one ordinate group
// on a common baseline, every other dimension at the side slot its record
// asks for. A group that cannot be laid out is placed member by member.
void placeProgressiveDimensions(QList<ProjectedDimension>& dimensions,
    const std::vector<DimensionProjectionEntry>& pending, const DrawingViewSet& viewSet, const DimensionStyle& style);

// Moves the text point to the record's side slot when it has one that maps
// onto the placement, then rebuilds the line work and sheet bounds.
void placeDimensionAtSlot(ProjectedDimension& dimension, const DimensionProjectionEntry& item,
    const DrawingViewSet& viewSet, const DimensionStyle& style);

// The sheet point of a side slot beside a placed view; false when the
// placement's rectangles have no extent or the side is not one of "top",
// "bottom", "right", "left".
bool mapSideSlotToSheet(const DimensionLaneInfo& slot, const DrawingViewPlacement& placement, QPointF& point);

} // namespace velto
