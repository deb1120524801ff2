#pragma once

#include "drawing/arrangement/DimensionSides.h"

#include <gp_Pnt.hxx>
#include <vector>

namespace velto {

struct DimensionRecord;
struct DimensionStyle;
struct PlanarTextMetrics;

// Lays the record out in the slot's view as it is placed now: a leader for the
// radial kinds, a linear dimension for records with a plane and two measured
// ends, a text label otherwise (and whenever a layout refuses). False, and no
// geometry, without a record, a view or a text position.
bool buildLaneSlotGeometry(
    const DimensionLaneSlot& slot, const PlanarTextMetrics& metrics, DrawingDimensionGeometry& geometry);

// Where a leader toward `point` starts: on the measured arc for a radial
// record on a circular edge, else at the record's anchor point.
gp_Pnt leaderAttachPoint(const DimensionRecord& record, const gp_Pnt& point);

// The progressive line work of the members in the first member's view; false
// when a member is missing or the layout refuses.
bool buildProgressiveGroupGeometry(const std::vector<const DimensionLaneSlot*>& members,
    const PlanarTextMetrics& metrics, DrawingDimensionGeometry& geometry);

// A dimension with direction already holds this lane over this extent.
bool isLaneOccupied(
    DimensionSide side, double extentMin, double extentMax, int lane, const std::vector<PlacedDimension>& placed);

// The geometry's texts (or bounds) touch those of a placed dimension of the
// same view, within the metrics' tolerance.
bool collidesWithPlaced(const DrawingDimensionGeometry& geometry, const std::vector<PlacedDimension>& placed,
    const PlanarTextMetrics& metrics);

// Extension lines of the outer of two dimensions on one side that would cut
// through the dimension line of the inner one.
int countSideCrossings(
    const ViewSidePlacement& placement, const QString& viewId, const std::vector<PlacedDimension>& placed);

// Writes the slot on `lane` shifted by `shift` and tests it against the
// placed dimensions. The slot and its record keep what the trial wrote,
// accepted or not.
bool tryDimensionLane(DimensionLaneSlot& slot, int lane, double shift, const DimensionStyle& style,
    const PlanarTextMetrics& metrics, const std::vector<PlacedDimension>& placed, DrawingDimensionGeometry& geometry);

} // namespace velto
