/*
 * Turns a lane slot into flat geometry and decides whether it fits among the dimensions already
 * placed. A trial computes the offset of the lane, writes the slot into its record, builds the
 * geometry from that record and then tests lane, crossings and collisions. Building therefore
 * depends on the placement having been applied first. Exceptions from the layout code are caught
 * here, and callers see them as a false result or a simpler drawing.
 */
#include "drawing/arrangement/DimensionLaneFit.h"

#include "core/AnalyticFit.h"
#include "core/AnnotationGeometry.h"
#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/DimensionValueText.h"
#include "core/LeaderNoteLayout.h"
#include "core/LinearDimensionLayout.h"
#include "drawing/DrawingView.h"
#include "drawing/PlanarDimensionBuilders.h"
#include "drawing/PlanarTextMetrics.h"
#include "drawing/arrangement/PlacedLayoutIndex.h"

#include <Standard_Failure.hxx>
#include <TopoDS_Edge.hxx>

#include <exception>

namespace velto {

namespace {

// A record with a plane of its own is laid out in that plane; otherwise the text faces along the
// view direction.
gp_Dir layoutNormal(const DimensionRecord& record, const DrawingView& view)
{
    return record.placement.hasPlane ? record.placement.plane.Axis().Direction() : view.direction();
}

bool boxesCollide(const Bounds2d& a, const Bounds2d& b, double tolerance)
{
    return a.overlaps(b, tolerance);
}

// The leader note of a radial record at its text position; lets the layout's
// exceptions through.
LeaderNoteLayout leaderNoteOfSlot(const DimensionLaneSlot& slot, const LeaderNoteFrame& frame, gp_Pnt& attach)
{
    const gp_Pnt text = slot.record->placement.textPosition;
    // The attachment depends on the text position, so it has to be found again after every move of
    // the text.
    attach = leaderAttachPoint(*slot.record, text);
    return layoutLeaderNote(attach, text, frame);
}

// A label search asks for the circle of the same rim at every lane and shift
// it tries, and fitting a B-spline rim costs more than the rest of a trial:
// the last edge's circle is kept per thread. The edge is kept with it, so its
// shape cannot be freed and another take its address.
std::optional<EdgeCircle> rimCircle(const TopoDS_Edge& edge)
{
    struct Last {
        TopoDS_Edge edge;
        std::optional<EdgeCircle> circle;
    };
    thread_local Last last;
    // IsEqual also compares location and orientation, so a moved or reversed edge is fitted anew
    // although it shares the same shape.
    if (last.edge.IsNull() || !last.edge.IsEqual(edge)) {
        // The circle is set before the edge: if edgeCircle throws, both members keep their old
        // values and still belong together. An edge without a circle is remembered as well.
        last.circle = edgeCircle(edge);
        last.edge = edge;
    }
    return last.circle;
}

} // namespace

// For a radial record on an edge the leader ends on the arc, at a place chosen for `point`.
// Without such a reference, without a circle, or when the shape code throws, it ends at the
// record's anchor point.
gp_Pnt leaderAttachPoint(const DimensionRecord& record, const gp_Pnt& point)
{
    if (isRadialKind(record.type) && !record.references.empty()
        && record.references.front().type == ReferenceKind::Edge) {
        try {
            const TopoDS_Edge edge = referenceEdge(record, 0);
            if (!edge.IsNull()) {
                if (const std::optional<EdgeCircle> arc = rimCircle(edge))
                    return radialAttachPoint(arc->circle, arc->first, arc->last, point);
            }
        } catch (const Standard_Failure&) {
        }
    }
    return dimensionAnchorPoint(record);
}

// Radial records become a leader note, records with a plane and two measured ends a linear
// dimension, anything else a plain text label. The label also takes over when one of the first two
// throws. It does not when they merely yield invalid bounds; then the result is false.
bool buildLaneSlotGeometry(
    const DimensionLaneSlot& slot, const PlanarTextMetrics& metrics, DrawingDimensionGeometry& geometry)
{
    if (!slot.record || !slot.view || !slot.record->placement.hasTextPosition)
        return false;
    const DimensionRecord& record = *slot.record;
    const DrawingView& view = *slot.view;
    const gp_Pnt text = record.placement.textPosition;
    const gp_Dir normal = layoutNormal(record, view);

    if (isRadialKind(record.type)) {
        try {
            const QString value = formatDimensionValue(record);
            gp_Pnt attach;
            const LeaderNoteLayout note = leaderNoteOfSlot(slot, leaderFrameOfSlot(slot, metrics, value), attach);
            geometry = buildPlanarLeaderLayout(record, note, view, value, metrics);
            return geometry.bounds.valid;
        } catch (const std::exception&) {
        } catch (const Standard_Failure&) {
        }
    } else {
        gp_Pnt e1;
        gp_Pnt e2;
        if (record.placement.hasPlane && measuredEndPoints(record, e1, e2)) {
            gp_Vec direction = measuredDirection(record);
            // The limit applies to the squared length, so it stands for a length of 1e-7. Below
            // it, the line between the end points serves as direction.
            if (!(direction.SquareMagnitude() > 1e-14))
                direction = gp_Vec(e1, e2);
            // Coincident end points leave no direction at all, and Normalized would throw on a
            // zero vector; the record then gets a label.
            if (direction.SquareMagnitude() > 1e-14) {
                try {
                    LinearDimensionLayout layout = layoutLinearDimension(e1, e2, record.placement,
                        direction.Normalized(), text, view.direction(), record.style, metrics.unitsPerPixel);
                    if (record.hasCornerExtension) {
                        layout.hasCornerExtension = true;
                        layout.cornerApex = record.apex;
                        layout.cornerLeg0 = record.leg0;
                        layout.cornerLeg1 = record.leg1;
                    }
                    geometry = buildPlanarLinearLayout(record, layout, view, metrics);
                    return geometry.bounds.valid;
                } catch (const std::exception&) {
                } catch (const Standard_Failure&) {
                }
            }
        }
    }
    TextLabelPlacement label;
    label.position = text;
    label.normal = normal;
    label.xDirection = inPlaneDirection(normal, view.frame.XDirection());
    label.text = formatDimensionValue(record);
    geometry = buildPlanarTextLayout(record, label, view, metrics);
    return geometry.bounds.valid;
}

// Reads record and view without a null test, so callers must have checked both.
LeaderNoteFrame leaderFrameOfSlot(const DimensionLaneSlot& slot, const PlanarTextMetrics& metrics, const QString& value)
{
    const DimensionRecord& record = *slot.record;
    return leaderNoteFrame(
        layoutNormal(record, *slot.view), record.style, metrics.unitsPerPixel, value, record.placement.viewId, -1.0);
}

// Gives the three leader lines in view coordinates without building the whole drawing. When it
// returns false, `attach` may already have been changed, because it is set before the layout that
// can throw.
bool leaderLinesOfSlot(
    const DimensionLaneSlot& slot, const LeaderNoteFrame& frame, std::array<QLineF, 3>& lines, gp_Pnt& attach)
{
    if (!slot.record || !slot.view || !slot.record->placement.hasTextPosition || !isRadialKind(slot.record->type))
        return false;
    try {
        const std::array<LeaderNoteLine, 3> noteLines = leaderNoteLines(leaderNoteOfSlot(slot, frame, attach));
        for (std::size_t i = 0; i < noteLines.size(); ++i)
            lines[i] = QLineF(slot.view->toViewPlane(noteLines[i].start), slot.view->toViewPlane(noteLines[i].end));
        return true;
    } catch (const std::exception&) {
    } catch (const Standard_Failure&) {
    }
    return false;
}

// All members are drawn in the view of the first. One missing member or record rejects the whole
// group rather than drawing part of it.
bool buildProgressiveGroupGeometry(const std::vector<const DimensionLaneSlot*>& members,
    const PlanarTextMetrics& metrics, DrawingDimensionGeometry& geometry)
{
    if (members.empty())
        return false;
    std::vector<const DimensionRecord*> records;
    for (const DimensionLaneSlot* member : members) {
        if (!member || !member->record)
            return false;
        records.push_back(member->record);
    }
    if (!members.front()->view)
        return false;
    try {
        geometry = buildPlanarProgressiveLayout(records, *members.front()->view, metrics);
    } catch (const std::exception&) {
        return false;
    } catch (const Standard_Failure&) {
        return false;
    }
    return geometry.bounds.valid;
}

// When both dimensions have texts, only the text boxes are compared, so lines may overlap without
// counting as a collision. If either has no text, the full bounds are compared instead. Geometry
// without valid bounds collides with nothing.
bool collidesWithPlaced(const DrawingDimensionGeometry& geometry, const std::vector<PlacedDimension>& placed,
    const PlanarTextMetrics& metrics)
{
    if (!geometry.bounds.valid)
        return false;
    const double t = metrics.tolerance;
    for (const PlacedDimension& other : placed) {
        if (other.geometry.viewId != geometry.viewId)
            continue;
        if (geometry.texts.empty() || other.geometry.texts.empty()) {
            if (boxesCollide(geometry.bounds, other.geometry.bounds, t))
                return true;
            continue;
        }
        for (const DrawingDimensionText& a : geometry.texts) {
            for (const DrawingDimensionText& b : other.geometry.texts) {
                if (boxesCollide(a.box, b.box, t))
                    return true;
            }
        }
    }
    return false;
}

// Counts how often extension lines of the outer dimension cut through the inner one on the same
// side. An outer span of 5 to 30 over an inner one of 0 to 10 gives 1: the end at 5 lies inside,
// the end at 30 does not. Equal offsets give 0, as neither is the outer one.
int countSideCrossings(
    const ViewSidePlacement& placement, const QString& viewId, const std::vector<PlacedDimension>& placed)
{
    if (placement.pointOnly)
        return 0;
    // The margin keeps shared ends from counting: an end at 10 against a span of 0 to 10 merely
    // touches it.
    auto strictlyInside = [](double x, double lo, double hi) { return x > lo + 1e-6 && x < hi - 1e-6; };
    int count = 0;
    for (const PlacedDimension& other : placed) {
        if (other.geometry.viewId != viewId)
            continue;
        for (const ViewSidePlacement& inner : other.sidePlacements) {
            if (inner.pointOnly || inner.side != placement.side)
                continue;
            if (placement.offset > inner.offset + 1e-6) {
                count += strictlyInside(placement.end1, inner.spanMin, inner.spanMax) ? 1 : 0;
                count += strictlyInside(placement.end2, inner.spanMin, inner.spanMax) ? 1 : 0;
            } else if (inner.offset > placement.offset + 1e-6) {
                count += strictlyInside(inner.end1, placement.spanMin, placement.spanMax) ? 1 : 0;
                count += strictlyInside(inner.end2, placement.spanMin, placement.spanMax) ? 1 : 0;
            }
        }
    }
    return count;
}

// The offset is computed from the dimensions the index holds, so the same lane can lie at a
// different distance as more are placed.
bool tryDimensionLane(DimensionLaneSlot& slot, int lane, double shift, const DimensionStyle& style,
    const PlanarTextMetrics& metrics, const PlacedLayoutIndex& placed, DrawingDimensionGeometry& geometry)
{
    slot.lane = lane;
    return tryDimensionLaneAtOffset(
        slot, lane, laneOffset(lane, placed.placed(), slot, style), shift, metrics, placed, geometry);
}

// Slot and record keep the tried placement even when the result is false, so a caller that gives
// up must write another one. `geometry` changes only on success.
bool tryDimensionLaneAtOffset(DimensionLaneSlot& slot, int lane, double offset, double shift,
    const PlanarTextMetrics& metrics, const PlacedLayoutIndex& placed, DrawingDimensionGeometry& geometry)
{
    slot.lane = lane;
    applyDimensionLaneSlot(slot, offset, shift);
    DrawingDimensionGeometry built;
    if (!buildLaneSlotGeometry(slot, metrics, built))
        return false;
    // The side is read back from the record just written, so the crossings are counted for where
    // the dimension really ended up.
    ViewSidePlacement side;
    const bool crossing
        = viewSidePlacement(*slot.record, *slot.view, side) && placed.sideCrossings(side, built.viewId) > 0;
    // Slots without direction hold no stretch of a lane, so only crossings and collisions can
    // refuse them.
    const bool laneFree = slot.noDirection || !placed.laneOccupied(slot.side, slot.extentMin, slot.extentMax, lane);
    if (!laneFree || crossing || placed.collides(built))
        return false;
    geometry = std::move(built);
    return true;
}

} // namespace velto
