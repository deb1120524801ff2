#include "drawing/arrangement/DimensionLaneSearch.h"

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/DimensionValueText.h"
#include "core/ParallelFor.h"
#include "drawing/DrawingView.h"
#include "drawing/PlanarTextMetrics.h"
#include "drawing/arrangement/DimensionLaneFit.h"
#include "drawing/arrangement/PlacedLayoutIndex.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>

namespace velto {

namespace {

void sortShifts(std::vector<double>& shifts)
{
    std::sort(shifts.begin(), shifts.end(), [](double a, double b) {
        const double ma = std::abs(a);
        const double mb = std::abs(b);
        if (ma != mb)
            return ma < mb;
        return a < b;
    });
}

bool isHorizontalSide(DimensionSide side)
{
    return side == DimensionSide::Top || side == DimensionSide::Bottom;
}

void viewAlongRange(const DrawingView& view, DimensionSide side, double& low, double& high)
{
    low = isHorizontalSide(side) ? view.uMin : view.vMin;
    high = isHorizontalSide(side) ? view.uMax : view.vMax;
}

bool extentsOverlap(double aMin, double aMax, double bMin, double bMax)
{
    return aMin < bMax - 1e-6 && aMax > bMin + 1e-6;
}

// The side crossings of the slot as it stands, through the index. A slot
// walking the lanes of one side keeps its ends and span: its crossings are
// counted from what `along` prepared for that side, made on first use.
int sideCrossingsOf(const DimensionLaneSlot& slot, const QString& viewId, const PlacedLayoutIndex& placed,
    std::array<std::optional<PlacedLayoutIndex::SideCrossings>, 4>& along)
{
    ViewSidePlacement side;
    if (!slot.record || !slot.view || !viewSidePlacement(*slot.record, *slot.view, side))
        return 0;
    if (viewId != placed.viewId() || side.pointOnly)
        return placed.sideCrossings(side, viewId);
    std::optional<PlacedLayoutIndex::SideCrossings>& prepared = along[std::size_t(side.side) & 3u];
    if (!prepared || !prepared->fits(side))
        prepared = placed.sideCrossingsFrom(side);
    return prepared->at(side.offset);
}

// Whether the slot, as it stands on its lane with no shift, has the same
// side crossings on every lane further out: its text already lies on its own
// side (farther lanes only move it farther that way, so the side stays) and
// outside every dimension line placed on that side, so the extension lines
// cross the same inner dimension lines wherever it goes. A text shifted
// along the side crosses those same lines or lands on another side, which
// the search refuses, so no lane beyond can fit.
bool crossingsFixedFromHere(const DimensionLaneSlot& slot, const PlacedLayoutIndex& placed)
{
    ViewSidePlacement here;
    if (!slot.record || !slot.view || !viewSidePlacement(*slot.record, *slot.view, here) || here.side != slot.side)
        return false;
    return placed.beyondEverySideLine(here);
}

bool textsClearOfView(const DrawingDimensionGeometry& geometry, const DrawingView& view, DimensionSide side,
    const PlanarTextMetrics& metrics)
{
    const double clearance = std::max(1e-6, metrics.unitsPerPixel) * std::max(0.0, metrics.paddingPixels);
    for (const DrawingDimensionText& text : geometry.texts) {
        if (!text.box.valid)
            continue;
        switch (side) {
        case DimensionSide::Top:
            if (!(text.box.minY >= view.vMax + clearance))
                return false;
            break;
        case DimensionSide::Bottom:
            if (!(text.box.maxY <= view.vMin - clearance))
                return false;
            break;
        case DimensionSide::Right:
            if (!(text.box.minX >= view.uMax + clearance))
                return false;
            break;
        case DimensionSide::Left:
            if (!(text.box.maxX <= view.uMin - clearance))
                return false;
            break;
        }
    }
    return true;
}

} // namespace

int lastSearchLane(DimensionSide side, const std::vector<PlacedDimension>& placed)
{
    std::vector<int> lanes;
    for (const PlacedDimension& other : placed) {
        if (other.side == side && other.lane >= 0)
            lanes.push_back(other.lane);
    }
    std::sort(lanes.begin(), lanes.end());
    // A dimension that fitted nowhere stands on the last lane or beyond, far
    // from the others: the lanes held count only as long as they follow one
    // another closely.
    int outermost = -1;
    for (int lane : lanes) {
        if (lane - outermost > kLanesBeyondPlaced)
            break;
        outermost = lane;
    }
    return std::min(kLastDimensionLane, outermost + kLanesBeyondPlaced);
}

std::vector<double> linearTextShiftCandidates(const DimensionLaneSlot& slot, const DimensionStyle& style)
{
    if (!slot.record || !slot.view)
        return {};
    const double a = halfTextWidthEstimate(*slot.record, style);
    const double b = style.arrowSizeMm;
    const double c = (slot.spanMax - slot.spanMin) / 2.0;
    const double limit = std::max(style.lineSpacing / 2.0, b) + a + 1e-9;
    std::vector<double> raw;
    for (double candidate : { a - c, c - a, a - c + b, c - a - b }) {
        if (std::isfinite(candidate) && std::abs(candidate) <= limit)
            raw.push_back(candidate);
    }
    sortShifts(raw);
    std::vector<double> shifts;
    double runStart = 0.0;
    for (double shift : raw) {
        if (!shifts.empty() && std::abs(shift - runStart) <= 1e-6)
            continue;
        shifts.push_back(shift);
        runStart = shift;
    }
    return shifts;
}

namespace {

bool searchLinearLane(DimensionLaneSlot& slot, const DimensionStyle& style, const PlanarTextMetrics& metrics,
    const std::vector<PlacedDimension>& placed, const PlacedLayoutIndex& index, int& lane,
    DrawingDimensionGeometry& geometry, int& fallbackLane, DrawingDimensionGeometry& fallbackGeometry,
    double& fallbackScore)
{
    lane = -1;
    fallbackLane = -1;
    fallbackScore = 0.0;
    const std::vector<double> shifts = linearTextShiftCandidates(slot, style);
    const int lastLane = lastSearchLane(slot.side, placed);
    const std::vector<double> offsets = laneOffsetsUpTo(lastLane, placed, slot, style);
    const QString viewId = slot.view ? slot.view->id : QString();
    std::array<std::optional<PlacedLayoutIndex::SideCrossings>, 4> crossingsAlong;
    // Set once the crossings can no longer change on further lanes: no lane
    // beyond can fit, and only the fallback score is still open.
    bool crossingsSettled = false;
    // A lane trial fails on an occupied lane or a crossing before its
    // geometry matters, and a lane's fallback score is at least its crossings'
    // share: the geometry is built only where it can still decide something.
    for (int b = 0; b <= lastLane; ++b) {
        const bool occupied = index.laneOccupied(slot.side, slot.extentMin, slot.extentMax, b);
        const double offset = offsets[std::size_t(b)];
        slot.lane = b;
        applyDimensionLaneSlot(slot, offset, 0.0);
        const int crossings = sideCrossingsOf(slot, viewId, index, crossingsAlong);
        DrawingDimensionGeometry standing;
        std::optional<bool> standingBuilt;
        const auto buildStanding = [&] {
            if (!standingBuilt)
                standingBuilt = buildLaneSlotGeometry(slot, metrics, standing);
            return *standingBuilt;
        };

        if (crossingsSettled) {
            if (occupied && !(crossings * 1000.0 + 1 + b * 0.001 < fallbackScore - 1e-9))
                continue;
            if (!buildStanding())
                continue;
            const int overlap = occupied || index.collides(standing) ? 1 : 0;
            const double score = crossings * 1000.0 + overlap + b * 0.001;
            if (score < fallbackScore - 1e-9) {
                fallbackLane = b;
                fallbackGeometry = std::move(standing);
                fallbackScore = score;
            }
            // Later lanes score higher than a free one with the same crossings.
            if (overlap == 0)
                break;
            continue;
        }

        if ((slot.noDirection || !occupied) && crossings == 0 && buildStanding() && !index.collides(standing)) {
            lane = b;
            geometry = std::move(standing);
            return true;
        }
        if (!occupied) {
            bool shifted = false;
            for (double shift : shifts) {
                if (std::abs(shift) < 1e-9)
                    continue;
                DimensionLaneSlot copy = slot;
                applyDimensionLaneSlot(copy, offset, shift);
                shifted = true;
                if (sideCrossingsOf(copy, viewId, index, crossingsAlong) > 0)
                    continue;
                DrawingDimensionGeometry built;
                if (!buildLaneSlotGeometry(copy, metrics, built) || index.collides(built))
                    continue;
                ViewSidePlacement side;
                if (viewSidePlacement(*copy.record, *copy.view, side) && side.side != copy.side)
                    continue;
                slot = copy;
                lane = b;
                geometry = std::move(built);
                return true;
            }
            // Score the lane as it stands without a shift.
            if (shifted)
                applyDimensionLaneSlot(slot, offset, 0.0);
        }
        const bool settles = crossings > 0 && crossingsFixedFromHere(slot, index);
        // The score without overlap; with it the score is never lower.
        const double lowest = crossings * 1000.0 + b * 0.001;
        if (!settles && fallbackLane >= 0 && !(lowest < fallbackScore - 1e-9))
            continue;
        if (!buildStanding())
            continue;
        const int overlap = occupied || index.collides(standing) ? 1 : 0;
        const double score = crossings * 1000.0 + overlap + b * 0.001;
        if (fallbackLane < 0 || score < fallbackScore - 1e-9) {
            fallbackLane = b;
            fallbackGeometry = std::move(standing);
            fallbackScore = score;
        }
        if (settles) {
            if (overlap == 0)
                break;
            crossingsSettled = true;
        }
    }
    return false;
}

} // namespace

bool searchLinearLane(DimensionLaneSlot& slot, const DimensionStyle& style, const PlanarTextMetrics& metrics,
    const std::vector<PlacedDimension>& placed, int& lane, DrawingDimensionGeometry& geometry, int& fallbackLane,
    DrawingDimensionGeometry& fallbackGeometry, double& fallbackScore)
{
    const PlacedLayoutIndex index(placed, slot.view ? slot.view->id : QString(), metrics, PlacedLayoutIndex::Trials);
    return searchLinearLane(
        slot, style, metrics, placed, index, lane, geometry, fallbackLane, fallbackGeometry, fallbackScore);
}

bool placeLinearDimension(DimensionLaneSlot& slot, const DimensionStyle& style, const PlanarTextMetrics& metrics,
    const std::vector<PlacedDimension>& placed, DrawingDimensionGeometry& geometry, int& lane)
{
    if (!slot.record || !slot.view || slot.noDirection)
        return false;
    // Both sides are of one view: one index serves them.
    const PlacedLayoutIndex index(placed, slot.view->id, metrics, PlacedLayoutIndex::Trials);
    int ownFallback = -1;
    DrawingDimensionGeometry ownFallbackGeometry;
    double ownScore = 0.0;
    if (searchLinearLane(
            slot, style, metrics, placed, index, lane, geometry, ownFallback, ownFallbackGeometry, ownScore))
        return true;

    DimensionLaneSlot opposite;
    makeDimensionLaneSlot(*slot.record, *slot.view, style, oppositeDimensionSide(slot.side), opposite);
    int oppositeFallback = -1;
    DrawingDimensionGeometry oppositeFallbackGeometry;
    double oppositeScore = 0.0;
    if (!opposite.noDirection) {
        int oppositeLane = -1;
        DrawingDimensionGeometry oppositeGeometry;
        if (searchLinearLane(opposite, style, metrics, placed, index, oppositeLane, oppositeGeometry, oppositeFallback,
                oppositeFallbackGeometry, oppositeScore)) {
            slot = opposite;
            lane = oppositeLane;
            geometry = std::move(oppositeGeometry);
            return true;
        }
    }

    if (oppositeFallback >= 0 && (ownFallback < 0 || oppositeScore < ownScore - 1e-9)) {
        slot = opposite;
        lane = oppositeFallback;
        geometry = std::move(oppositeFallbackGeometry);
    } else if (ownFallback >= 0) {
        lane = ownFallback;
        geometry = std::move(ownFallbackGeometry);
    } else {
        return false;
    }
    slot.lane = lane;
    applyDimensionLaneSlot(slot, laneOffset(lane, placed, slot, style), 0.0);
    return false;
}

std::vector<double> labelShiftCandidates(
    const DimensionLaneSlot& slot, const DimensionStyle& style, const std::vector<PlacedDimension>& placed)
{
    if (!slot.record || !slot.view)
        return { 0.0 };
    const DrawingView& view = *slot.view;
    const double c = std::max(1.0, style.lineSpacing);
    std::vector<double> raw = { 0.0, c, -c, 2 * c, -2 * c, 3 * c, -3 * c, 4 * c, -4 * c };
    double l = 0.0;
    double m = 0.0;
    viewAlongRange(view, slot.side, l, m);
    const double o = std::max(c, style.firstLineOffset);
    const double a = (slot.spanMin + slot.spanMax) / 2.0;
    for (double candidate : { (l - o) - a, l - a, m - a, (m + o) - a })
        raw.push_back(candidate);
    const double v = std::max(c / 2.0, style.firstLineOffset / 2.0);
    for (const PlacedDimension& other : placed) {
        const Bounds2d& bounds = other.geometry.bounds;
        if (other.geometry.viewId != view.id || !bounds.valid)
            continue;
        const bool horizontal = isHorizontalSide(slot.side);
        raw.push_back((horizontal ? bounds.minX : bounds.minY) - v - a);
        raw.push_back((horizontal ? bounds.maxX : bounds.maxY) + v - a);
    }
    const double limit = std::max(4.0 * c, 2.0 * style.firstLineOffset + (m - l));
    std::vector<double> shifts;
    for (double candidate : raw) {
        if (!std::isfinite(candidate) || !(std::abs(candidate) <= limit))
            continue;
        const bool duplicate = std::any_of(
            shifts.begin(), shifts.end(), [&](double kept) { return std::abs(kept - candidate) <= 1e-6; });
        if (!duplicate)
            shifts.push_back(candidate);
    }
    sortShifts(shifts);
    return shifts;
}

bool placeDimensionLabel(DimensionLaneSlot& slot, const DimensionStyle& style, const PlanarTextMetrics& metrics,
    const std::vector<PlacedDimension>& placed, DrawingDimensionGeometry& geometry, int& lane)
{
    if (!slot.record || !slot.view)
        return false;
    DimensionRecord& record = *slot.record;
    const DrawingView& view = *slot.view;
    const DimensionPlacement before = record.placement;
    std::vector<DimensionSide> sides = { slot.side };
    for (DimensionSide side :
        { DimensionSide::Top, DimensionSide::Bottom, DimensionSide::Right, DimensionSide::Left }) {
        if (side != slot.side)
            sides.push_back(side);
    }
    const double w = style.lineSpacing;

    // What one walk over a side scored, in walk order. A trial is left out
    // only when it scores above a trial kept before it in the order of one
    // walk (see keptBest below): it could not have been chosen either way.
    struct Scored {
        int lane = 0;
        int shiftIndex = 0;
        double score = 0.0;
        bool conflictFree = false;
    };
    struct SideWalk {
        DimensionLaneSlot slot;
        std::vector<double> shifts;
        int overlap = 0;
        std::vector<Scored> scored;
    };
    std::vector<SideWalk> walks;
    for (DimensionSide side : sides) {
        SideWalk walk;
        makeDimensionLaneSlot(record, view, style, side, walk.slot);
        if (!walk.slot.noDirection)
            continue;
        walk.shifts = labelShiftCandidates(walk.slot, style, placed);
        // The extent a label holds does not move with its lane or shift.
        for (const PlacedDimension& other : placed) {
            if (other.side == side && other.laneBased
                && extentsOverlap(walk.slot.extentMin, walk.slot.extentMax, other.extentMin, other.extentMax))
                walk.overlap = 1;
            for (const ViewSidePlacement& otherSide : other.sidePlacements) {
                if (otherSide.side == side
                    && extentsOverlap(walk.slot.extentMin, walk.slot.extentMax, otherSide.spanMin, otherSide.spanMax))
                    walk.overlap = 1;
            }
        }
        walks.push_back(std::move(walk));
    }

    // The sides are walked side by side, each on its own copy of the record;
    // the choice is then made over their trials in the order of one walk.
    // Every candidate geometry belongs to the slot's view.
    const PlacedLayoutIndex viewIndex(placed, view.id, metrics, PlacedLayoutIndex::All);
    const QString value = formatDimensionValue(record);
    // The best score each walk has kept so far. A trial scoring above one
    // kept by its own walk or a walk before it, by more than the 1e-6 a
    // choice needs, can never be chosen: the best at its turn is at most that
    // score plus 1e-6.
    std::vector<std::atomic<double>> keptBest(walks.size());
    for (std::atomic<double>& kept : keptBest)
        kept.store(std::numeric_limits<double>::infinity(), std::memory_order_relaxed);
    parallelFor(static_cast<int>(walks.size()), [&](int i) {
        SideWalk& walk = walks[static_cast<std::size_t>(i)];
        DimensionRecord walkRecord = record;
        DimensionLaneSlot copy = walk.slot;
        copy.record = &walkRecord;
        std::optional<double> sideBest;
        const auto limitSoFar = [&]() -> std::optional<double> {
            std::optional<double> limit = sideBest;
            for (int j = 0; j < i; ++j) {
                const double kept = keptBest[static_cast<std::size_t>(j)].load(std::memory_order_relaxed);
                if (kept < std::numeric_limits<double>::infinity() && (!limit || kept < *limit))
                    limit = kept;
            }
            return limit;
        };
        std::array<QLineF, 3> lines;
        PlacedLayoutIndex::Blockers blockers;
        std::array<std::optional<PlacedLayoutIndex::SideCrossings>, 4> crossingsAlong;
        const bool radial = isRadialKind(record.type);
        const LeaderNoteFrame frame = radial ? leaderFrameOfSlot(copy, metrics, value) : LeaderNoteFrame();
        const int lastLane = lastSearchLane(walk.slot.side, placed);
        const std::vector<double> offsets = laneOffsetsUpTo(lastLane, placed, walk.slot, style);
        for (int d = 0; d <= lastLane; ++d) {
            const double offset = offsets[std::size_t(d)];
            bool conflictFree = false;
            for (int k = 0; k < static_cast<int>(walk.shifts.size()); ++k) {
                const double shift = walk.shifts[static_cast<std::size_t>(k)];
                copy = walk.slot;
                copy.record = &walkRecord;
                copy.lane = d;
                applyDimensionLaneSlot(copy, offset, shift);
                const std::optional<double> limit = w > 0.0 ? limitSoFar() : std::nullopt;

                // A candidate whose conflicts already cost more than the best
                // one is neither chosen nor conflict free: stop counting it,
                // for a leader before its text is even built.
                PlacedLayoutIndex::Budget budget;
                budget.weight = w;
                if (limit)
                    budget.limit = *limit;
                gp_Pnt attach;
                if (limit && radial && leaderLinesOfSlot(copy, frame, lines, attach)) {
                    const int laneCrossings = sideCrossingsOf(copy, view.id, viewIndex, crossingsAlong);
                    const double leader = walkRecord.placement.textPosition.Distance(attach);
                    budget.base
                        = 100000.0 * w * (walk.overlap + laneCrossings) + leader + 0.01 * std::abs(shift) + 0.001 * d;
                    if (viewIndex.linesBeyondBudget(lines, budget, blockers))
                        continue;
                }

                DrawingDimensionGeometry candidate;
                if (!tryDimensionLaneAtOffset(copy, d, offset, shift, metrics, viewIndex, candidate))
                    continue;
                if (!textsClearOfView(candidate, view, copy.side, metrics))
                    continue;
                const int laneCrossings = sideCrossingsOf(copy, candidate.viewId, viewIndex, crossingsAlong);
                const gp_Pnt text = walkRecord.placement.textPosition;
                const double leader = text.Distance(leaderAttachPoint(walkRecord, text));
                budget.base
                    = 100000.0 * w * (walk.overlap + laneCrossings) + leader + 0.01 * std::abs(shift) + 0.001 * d;
                LayoutConflictCounts counts;
                if (!viewIndex.countWithin(candidate, limit ? &budget : nullptr, counts))
                    continue;
                Scored trial;
                trial.lane = d;
                trial.shiftIndex = k;
                trial.score = 1000000.0 * w * counts.textCrossings + 200000.0 * w * counts.labelCrowding
                    + 100000.0 * w * (walk.overlap + laneCrossings) + 10000.0 * w * counts.dimensionLineConflicts
                    + 1000.0 * w * counts.extensionCrossings + 500.0 * w * counts.otherCrossings + leader
                    + 0.01 * std::abs(shift) + 0.001 * d;
                trial.conflictFree = counts.textCrossings == 0 && counts.labelCrowding == 0
                    && counts.dimensionLineConflicts == 0 && counts.extensionCrossings == 0
                    && counts.otherCrossings == 0 && walk.overlap == 0 && laneCrossings == 0;
                if (!sideBest || trial.score < *sideBest - 1e-6) {
                    sideBest = trial.score;
                    keptBest[static_cast<std::size_t>(i)].store(trial.score, std::memory_order_relaxed);
                }
                conflictFree = conflictFree || trial.conflictFree;
                walk.scored.push_back(trial);
            }
            if (conflictFree)
                break;
        }
    });

    const SideWalk* bestWalk = nullptr;
    const Scored* best = nullptr;
    for (const SideWalk& walk : walks) {
        for (const Scored& trial : walk.scored) {
            if (!best || trial.score < best->score - 1e-6) {
                best = &trial;
                bestWalk = &walk;
            }
        }
    }
    if (!best) {
        record.placement = before;
        return false;
    }
    // Only the chosen trial's geometry is kept: build it again on the record.
    const double shift = bestWalk->shifts[static_cast<std::size_t>(best->shiftIndex)];
    DimensionLaneSlot chosen = bestWalk->slot;
    DrawingDimensionGeometry chosenGeometry;
    if (!tryDimensionLane(chosen, best->lane, shift, style, metrics, viewIndex, chosenGeometry)) {
        record.placement = before;
        return false;
    }
    slot = chosen;
    lane = best->lane;
    slot.lane = lane;
    applyDimensionLaneSlot(slot, laneOffset(lane, placed, slot, style), shift);
    geometry = std::move(chosenGeometry);
    return true;
}

} // namespace velto
