#pragma once

#include "core/LeaderNoteLayout.h"
#include "drawing/arrangement/DimensionSides.h"

#include <QLineF>
#include <QString>

#include <gp_Pnt.hxx>

#include <array>
#include <vector>

namespace velto {

struct DimensionRecord;
struct DimensionStyle;
class PlacedLayoutIndex;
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

// What a radial record's leader note takes from the record, its view and
// `value` (its formatDimensionValue), whatever its text position: the same for
// every lane and shift the record is tried on.
LeaderNoteFrame leaderFrameOfSlot(
    const DimensionLaneSlot& slot, const PlanarTextMetrics& metrics, const QString& value);

// The leader, landing and arrow lines in view coordinates that
// buildLaneSlotGeometry gives a radial record as it is placed now, without
// building its text, and the leader's attach point; `frame` is the slot's
// leaderFrameOfSlot. False when the record is not laid out as a leader note
// (not radial, no text position, or the note layout refuses).
bool leaderLinesOfSlot(
    const DimensionLaneSlot& slot, const LeaderNoteFrame& frame, std::array<QLineF, 3>& lines, gp_Pnt& attach);

// The progressive line work of the members in the first member's view; false
// when a member is missing or the layout refuses.
bool buildProgressiveGroupGeometry(const std::vector<const DimensionLaneSlot*>& members,
    const PlanarTextMetrics& metrics, DrawingDimensionGeometry& geometry);

// The geometry's texts (or bounds) touch those of a placed dimension of the
// same view, within the metrics' tolerance.
bool collidesWithPlaced(const DrawingDimensionGeometry& geometry, const std::vector<PlacedDimension>& placed,
    const PlanarTextMetrics& metrics);

// Extension lines of the outer of two dimensions on one side that would cut
// through the dimension line of the inner one.
int countSideCrossings(
    const ViewSidePlacement& placement, const QString& viewId, const std::vector<PlacedDimension>& placed);

// Writes the slot on `lane` shifted by `shift` and tests it against the
// placed dimensions of an index made with its Trials: it fits where it
// collides with none, finds its lane free (or has no direction) and its
// extension lines cut no placed dimension line. The slot and its record keep
// what the trial wrote, accepted or not.
bool tryDimensionLane(DimensionLaneSlot& slot, int lane, double shift, const DimensionStyle& style,
    const PlanarTextMetrics& metrics, const PlacedLayoutIndex& placed, DrawingDimensionGeometry& geometry);

// The same trial with the lane's offset already known (laneOffset of the slot
// on that lane), for searches that try many shifts on one lane.
bool tryDimensionLaneAtOffset(DimensionLaneSlot& slot, int lane, double offset, double shift,
    const PlanarTextMetrics& metrics, const PlacedLayoutIndex& placed, DrawingDimensionGeometry& geometry);

} // namespace velto
