/*
 * Gives the dimensions that take part a side, a lane and an offset around their view, one view at
 * a time. The slots point at the records, so applying a slot changes the record itself, even
 * during a trial. Within a view the order is fixed: pinned records, then groups, then end-to-end
 * chains, then the remaining dimensions from short to long. What links these steps is the list of
 * placed dimensions: each step tests against what earlier steps put there and adds its own
 * results. When no lane fits, a step falls back to a lane without a collision test.
 */
#include "drawing/arrangement/DimensionArrangement.h"

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/DimensionValueText.h"
#include "drawing/DrawingView.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/PlanarTextMetrics.h"
#include "drawing/arrangement/DimensionLaneFit.h"
#include "drawing/arrangement/DimensionLaneSearch.h"
#include "drawing/arrangement/IntervalClustering.h"
#include "drawing/arrangement/PlacedLayoutIndex.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace velto {

namespace {

// On Top and Bottom, positions along the side are measured on the view's X direction, on the other
// sides on its Y direction.
bool isHorizontalSide(DimensionSide side)
{
    return side == DimensionSide::Top || side == DimensionSide::Bottom;
}

// Later code dereferences the result of findView for accepted records, so the null test here has
// to stay. An empty filter lets records of every view through.
bool takesPart(const DimensionRecord& record, const DrawingViewSet& views, const QString& filter)
{
    if (record.state != DimensionState::Valid || !record.visible || record.placement.viewId.isEmpty())
        return false;
    if (!filter.isEmpty() && record.placement.viewId != filter)
        return false;
    const DrawingView* view = views.findView(record.placement.viewId);
    return view && view->hasBounds;
}

// A pinned record without a stored side keeps its text where it is; its slot
// only says which lane and extent it holds.
bool slotOfPinnedText(
    DimensionRecord& record, const DrawingView& view, const DimensionStyle& style, DimensionLaneSlot& slot)
{
    ViewSidePlacement side;
    if (!viewSidePlacement(record, view, side))
        return false;
    // Text may stick out past the measured span, so the extent is widened by half the text width
    // at both ends: a span of 10 to 30 with a half width of 4 holds 6 to 34.
    const double half = halfTextWidthEstimate(record, style);
    const gp_Pnt anchor = dimensionAnchorPoint(record);
    slot = DimensionLaneSlot();
    slot.record = &record;
    slot.view = &view;
    slot.side = side.side;
    slot.spanMin = side.spanMin;
    slot.spanMax = side.spanMax;
    slot.extentMin = side.spanMin - half;
    slot.extentMax = side.spanMax + half;
    slot.anchorDepth = acrossCoordinate(side.side, viewU(view, anchor), viewV(view, anchor));
    slot.noDirection = side.pointOnly;
    slot.progressive = record.groupType == DimensionGroupType::Progressive;
    slot.laneGap = std::max(1.0, style.lineSpacing);
    slot.fixed = true;
    // The lane follows from the offset the text already has; the reverse of automatic slots, where
    // the lane is picked first and gives the offset.
    slot.lane = laneIndexForOffset(side.offset, style);
    return true;
}

// Writes the slot without any fit test, for the fallbacks. The offset depends on what is in
// `placed`, so members written one after another should be pushed there in between.
void writeOnLane(
    DimensionLaneSlot& slot, int lane, const std::vector<PlacedDimension>& placed, const DimensionStyle& style)
{
    slot.lane = lane;
    applyDimensionLaneSlot(slot, laneOffset(lane, placed, slot, style), 0.0);
}

// Tells whether a dimension can join an end-to-end chain. The measured direction is projected into
// the view and must lie within about 8 degrees of the side (cosine 0.99). A projected direction of
// (3, 4) on the top side gives 3 / 5 = 0.6 and is refused.
bool runsAlongItsSide(const DimensionLaneSlot& slot)
{
    if (slot.noDirection || slot.progressive || !slot.view || !slot.record)
        return false;
    const gp_Vec d = measuredDirection(*slot.record);
    const double du = d.Dot(gp_Vec(slot.view->frame.XDirection()));
    const double dv = d.Dot(gp_Vec(slot.view->frame.YDirection()));
    const double length = std::hypot(du, dv);
    // A direction that points straight into the view projects to almost nothing. The negated
    // comparison also turns away a length that is not a number, before it is used as a divisor.
    if (!(length >= 1e-9))
        return false;
    const double along = isHorizontalSide(slot.side) ? du : dv;
    return std::abs(along) / length >= 0.99;
}

// First lane from 0 up on which nothing with direction holds the extent.
int firstFreeLane(DimensionSide side, double extentMin, double extentMax, const PlacedLayoutIndex& placed)
{
    for (int lane = 0; lane <= kLastDimensionLane; ++lane) {
        if (!placed.laneOccupied(side, extentMin, extentMax, lane))
            return lane;
    }
    // With every lane held, the last one is returned although it is occupied.
    return kLastDimensionLane;
}

// Puts the members on neighbouring lanes, all or none: with the first on lane 2, a group of three
// needs lanes 2, 3 and 4. If one member fails, the whole group starts again one lane further out.
// Only the first member is bound by kLastDimensionLane; those after it may go beyond.
void placeConsecutiveGroup(std::vector<DimensionLaneSlot*>& members, const DimensionStyle& style,
    const PlanarTextMetrics& metrics, std::vector<PlacedDimension>& placed)
{
    // The first member meets the placed dimensions alone on every lane it
    // tries; the others meet the members placed before them as well.
    const QString viewId = members.front()->view ? members.front()->view->id : QString();
    const PlacedLayoutIndex alone(placed, viewId, metrics, PlacedLayoutIndex::Trials);
    for (int k = 0; k <= kLastDimensionLane; ++k) {
        DrawingDimensionGeometry first;
        if (!tryDimensionLane(*members.front(), k, 0.0, style, metrics, alone, first))
            continue;
        // The trial works on a copy, made only once the first member fits, so a failed attempt
        // leaves no half-placed group in `placed`.
        std::vector<PlacedDimension> working = placed;
        working.push_back(makePlacedDimension(first, *members.front(), k));
        PlacedLayoutIndex held(working, viewId, metrics, PlacedLayoutIndex::Trials);
        bool allFit = true;
        for (std::size_t l = 1; l < members.size(); ++l) {
            DrawingDimensionGeometry geometry;
            const int lane = k + int(l);
            if (!tryDimensionLane(*members[l], lane, 0.0, style, metrics, held, geometry)) {
                allFit = false;
                break;
            }
            working.push_back(makePlacedDimension(geometry, *members[l], lane));
            // Must follow each push, so that the next member is tested against the one just added.
            held.growTrials();
        }
        if (allFit) {
            placed = std::move(working);
            return;
        }
    }
    // No start lane worked: the members go on the last lane and those beyond it, untested. Each is
    // added to `placed` before the next is written, because the next offset is computed from that
    // list.
    for (std::size_t m = 0; m < members.size(); ++m) {
        const int lane = kLastDimensionLane + int(m);
        writeOnLane(*members[m], lane, placed, style);
        DrawingDimensionGeometry geometry;
        if (buildLaneSlotGeometry(*members[m], metrics, geometry))
            placed.push_back(makePlacedDimension(geometry, *members[m], lane));
    }
}

// Treats the group as one drawing: all members share a lane and an offset, their geometry is built
// together, and they enter `placed` as a single entry.
void placeProgressiveGroup(std::vector<DimensionLaneSlot*>& members, const DimensionStyle& style,
    const PlanarTextMetrics& metrics, std::vector<PlacedDimension>& placed)
{
    std::vector<const DimensionRecord*> records;
    for (const DimensionLaneSlot* member : members)
        records.push_back(member->record);
    // The gap has to be on the members before the first writeAll, since laneOffset is given the
    // front slot that carries it.
    const double gap = progressiveLaneGap(records, style);
    for (DimensionLaneSlot* member : members)
        member->laneGap = gap;
    std::vector<const DimensionLaneSlot*> slots(members.begin(), members.end());
    // The lane query below takes a single side and a single extent. The members' extents are
    // therefore merged (5 to 20 and 18 to 40 become 5 to 40), and the query is skipped when the
    // sides differ, leaving only the collision test.
    bool oneSide = true;
    double extentMin = members.front()->extentMin;
    double extentMax = members.front()->extentMax;
    for (const DimensionLaneSlot* member : members) {
        oneSide = oneSide && member->side == members.front()->side;
        extentMin = std::min(extentMin, member->extentMin);
        extentMax = std::max(extentMax, member->extentMax);
    }

    // The offset is computed once, from the front member, and given to all, which keeps the group
    // on one line.
    auto writeAll = [&](int lane) {
        for (DimensionLaneSlot* member : members)
            member->lane = lane;
        const double offset = laneOffset(lane, placed, *members.front(), style);
        for (DimensionLaneSlot* member : members)
            applyDimensionLaneSlot(*member, offset, 0.0);
    };
    DrawingDimensionGeometry geometry;
    int chosen = -1;
    const PlacedLayoutIndex index(
        placed, members.front()->view ? members.front()->view->id : QString(), metrics, PlacedLayoutIndex::Trials);
    // The loop ends as soon as a lane is chosen, so the records still hold the placement of
    // exactly that lane.
    for (int lane = 0; lane <= kLastDimensionLane && chosen < 0; ++lane) {
        writeAll(lane);
        geometry = DrawingDimensionGeometry();
        if (!buildProgressiveGroupGeometry(slots, metrics, geometry))
            continue;
        if (oneSide && index.laneOccupied(members.front()->side, extentMin, extentMax, lane))
            continue;
        if (index.collides(geometry))
            continue;
        chosen = lane;
    }
    // Every lane was refused: the group is written on the last one and its geometry built again,
    // whatever it overlaps.
    if (chosen < 0) {
        chosen = kLastDimensionLane;
        writeAll(chosen);
        geometry = DrawingDimensionGeometry();
        buildProgressiveGroupGeometry(slots, metrics, geometry);
    }
    placed.push_back(makePlacedGroup(geometry, slots, chosen));
}

// One entry of a chain list: an automatic slot by index, or a pinned slot.
struct ChainEntry {
    // Stays -1 for a pinned entry, so it may be used as an index only when fixedSlot is null.
    int automaticIndex = -1;
    const DimensionLaneSlot* fixedSlot = nullptr;
    // `automatic` must be the same vector the index was taken from; a pinned slot takes precedence
    // and leaves it unread.
    const DimensionLaneSlot& slot(const std::vector<DimensionLaneSlot>& automatic) const
    {
        return fixedSlot ? *fixedSlot : automatic[std::size_t(automaticIndex)];
    }
};

} // namespace

// Adds line spacing, estimated text length, room for arrows and one text height. With spacing 8,
// text height 4, arrow size 2 and a longest line of 5 characters: 8 + 5 * 4 * 0.55 + max(4, 6) + 4
// = 8 + 11 + 6 + 4 = 29.
double progressiveLaneGap(const std::vector<const DimensionRecord*>& members, const DimensionStyle& style)
{
    const double h = std::max(1.0, style.textHeightMm);
    const double a = std::max(1.0, style.arrowSizeMm);
    // Starting at 1 leaves room for one character when there are no members or their texts are
    // empty.
    qsizetype longest = 1;
    for (const DimensionRecord* member : members) {
        if (!member)
            continue;
        // Lines are measured one by one, since a text of several lines is only as long as its
        // longest line.
        for (const QString& line : formatDimensionValue(*member).split(QLatin1Char('\n')))
            longest = std::max(longest, line.size());
    }
    return std::max(1.0, style.lineSpacing) + double(longest) * h * 0.55 + std::max(2.0 * a, 1.5 * h) + h;
}

// Tries the primary side first and then the opposite one, on each side the lanes from the inside
// out, and accepts the first lane that takes every member. If neither side has such a lane, the
// chain is put together on the primary side without testing the single members for collisions.
int placeDimensionChain(std::vector<DimensionLaneSlot*>& members, const DimensionStyle& style,
    const PlanarTextMetrics& metrics, std::vector<PlacedDimension>& placed)
{
    if (members.empty())
        return 0;
    std::size_t primary = 0;
    for (std::size_t i = 1; i < members.size(); ++i) {
        // The strict comparison lets the earliest of equally long members decide the side, so the
        // result does not waver between equals.
        if (members[i]->spanMax - members[i]->spanMin > members[primary]->spanMax - members[primary]->spanMin)
            primary = i;
    }
    const DimensionSide primarySide = members[primary]->side;
    const int count = int(members.size());
    const QString viewId = members.front()->view ? members.front()->view->id : QString();
    const PlacedLayoutIndex alone(placed, viewId, metrics, PlacedLayoutIndex::Trials);

    for (DimensionSide side : { primarySide, oppositeDimensionSide(primarySide) }) {
        // Fresh slots are made for the forced side, because the members may have come in with
        // different sides. All lane trials start from copies of these.
        std::vector<DimensionLaneSlot> forced(members.size());
        bool usable = true;
        for (std::size_t i = 0; i < members.size(); ++i) {
            makeDimensionLaneSlot(*members[i]->record, *members[i]->view, style, side, forced[i]);
            usable = usable && !forced[i].noDirection;
        }
        if (!usable)
            continue;
        std::vector<std::size_t> order(members.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Members are tried along the side by where their span starts, so each meets its neighbour
        // already placed. Starts of 40, 0 and 20 give the order 1, 2, 0; the results go back by
        // index, so the caller's order is kept.
        std::stable_sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return forced[a].spanMin < forced[b].spanMin; });

        for (int lane = 0; lane <= kLastDimensionLane; ++lane) {
            // The first member meets the placed dimensions alone; once it is
            // placed, the others meet a copy with the members placed so far.
            std::vector<PlacedDimension> working;
            std::optional<PlacedLayoutIndex> held;
            std::vector<DimensionLaneSlot> trial = forced;
            bool allFit = true;
            for (std::size_t index : order) {
                const PlacedLayoutIndex& against = held ? *held : alone;
                DimensionLaneSlot candidate = forced[index];
                DrawingDimensionGeometry geometry;
                bool fits = tryDimensionLane(candidate, lane, 0.0, style, metrics, against, geometry);
                if (!fits) {
                    // The text may still fit when moved along the dimension line. Each shift
                    // starts again from the untouched forced slot, and zero is skipped because it
                    // has just been tried.
                    for (double shift : linearTextShiftCandidates(forced[index], style)) {
                        if (std::abs(shift) < 1e-9)
                            continue;
                        DimensionLaneSlot shifted = forced[index];
                        if (!tryDimensionLane(shifted, lane, shift, style, metrics, against, geometry))
                            continue;
                        // A shifted text can make the record read as lying on another side of the
                        // view. Such a shift is refused, since it would take the member out of the
                        // common line.
                        ViewSidePlacement placement;
                        if (viewSidePlacement(*shifted.record, *shifted.view, placement)
                            && placement.side != shifted.side)
                            continue;
                        candidate = shifted;
                        fits = true;
                        break;
                    }
                }
                if (!fits) {
                    allFit = false;
                    break;
                }
                if (held) {
                    working.push_back(makePlacedDimension(geometry, candidate, lane));
                    held->growTrials();
                } else {
                    // `placed` is copied only when a first member fits, which spares the copy on
                    // lanes that fail at once. The index is then built on that copy and extended
                    // with each further member.
                    working = placed;
                    working.push_back(makePlacedDimension(geometry, candidate, lane));
                    held.emplace(working, viewId, metrics, PlacedLayoutIndex::Trials);
                }
                trial[index] = candidate;
            }
            if (allFit) {
                // Writing through the pointers updates the caller's slots. The records need no
                // extra write: the accepted trial was the last one applied to each of them.
                for (std::size_t i = 0; i < members.size(); ++i)
                    *members[i] = trial[i];
                placed = std::move(working);
                return count;
            }
        }
    }

    std::vector<DimensionLaneSlot> forced(members.size());
    double extentMin = 0.0;
    double extentMax = 0.0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        makeDimensionLaneSlot(*members[i]->record, *members[i]->view, style, primarySide, forced[i]);
        if (forced[i].noDirection)
            return 0;
        // The first member sets the bounds; starting from 0.0 would stretch the extent to the
        // origin for a chain lying wholly to one side of it.
        extentMin = i == 0 ? forced[i].extentMin : std::min(extentMin, forced[i].extentMin);
        extentMax = i == 0 ? forced[i].extentMax : std::max(extentMax, forced[i].extentMax);
    }
    // The lane must be free over the whole chain, not just under single members. It is looked up
    // before the loop starts pushing, while `alone` still matches `placed`.
    const int lane = firstFreeLane(primarySide, extentMin, extentMax, alone);
    for (std::size_t i = 0; i < members.size(); ++i) {
        writeOnLane(forced[i], lane, placed, style);
        DrawingDimensionGeometry geometry;
        if (buildLaneSlotGeometry(forced[i], metrics, geometry))
            placed.push_back(makePlacedDimension(geometry, forced[i], lane));
        *members[i] = forced[i];
    }
    return count;
}

// For spans 0 to 50 and 10 to 20 the second comes first, 10 being less than 50. Equal lengths
// compare false both ways, as a sort requires, and the stable sort then keeps their list order.
bool orderRemainingDimensions(const DimensionLaneSlot& a, const DimensionLaneSlot& b)
{
    if (a.noDirection != b.noDirection)
        return !a.noDirection;
    return a.spanMax - a.spanMin < b.spanMax - b.spanMin;
}

// The slots keep pointers to the records and views, so neither may be moved or resized during the
// run. Pointers into `automatic` are likewise taken only after it has been filled completely.
int arrangeDrawingDimensions(std::vector<DimensionRecord>& records, const DrawingViewSet& views,
    const DimensionStyle& style, const QString& filter)
{
    const PlanarTextMetrics metrics = makePlanarTextMetrics(style);
    std::vector<DimensionLaneSlot> fixedSlots;
    std::vector<DimensionLaneSlot> automatic;
    for (DimensionRecord& record : records) {
        if (!takesPart(record, views, filter))
            continue;
        // takesPart has already made sure that this view exists and has bounds.
        const DrawingView& view = *views.findView(record.placement.viewId);
        const DimensionPlacement& placement = record.placement;
        DimensionLaneSlot slot;
        if (placement.placementPinned) {
            DimensionSide side = DimensionSide::Top;
            // A stored offset or shift that is not a number cannot be
            // re-derived; such a record keeps its text like any other pin.
            if (placement.hasManualPlacement && parseDimensionSide(placement.manualSide, side)
                && std::isfinite(placement.manualOffset) && std::isfinite(placement.manualShift)) {
                makeDimensionLaneSlot(record, view, style, side, slot);
                applyDimensionLaneSlot(slot, placement.manualOffset, placement.manualShift);
                slot.fixed = true;
                slot.lane = laneIndexForOffset(placement.manualOffset, style);
            } else if (!slotOfPinnedText(record, view, style, slot)) {
                // A pinned record for which no side can be derived gets no slot: it stays
                // untouched, and other dimensions are placed without regard to it.
                continue;
            }
            fixedSlots.push_back(slot);
        } else {
            // Without a given side, makeDimensionLaneSlot settles it.
            makeDimensionLaneSlot(record, view, style, std::nullopt, slot);
            automatic.push_back(slot);
        }
    }
    // Views are arranged independently, in the order of their ids. Only unpinned records open an
    // entry; a view holding just pinned ones has nothing left to place, its stored placements
    // having been applied above.
    std::map<QString, std::vector<int>> byView;
    for (std::size_t i = 0; i < automatic.size(); ++i)
        byView[automatic[i].record->placement.viewId].push_back(int(i));

    int count = 0;
    for (const auto& [viewId, indices] : byView) {
        std::vector<PlacedDimension> placed;
        std::vector<const DimensionLaneSlot*> fixedHere;
        // Pinned dimensions go in first, so that everything placed afterwards has to keep clear of
        // them.
        for (const DimensionLaneSlot& slot : fixedSlots) {
            if (slot.record->placement.viewId != viewId)
                continue;
            fixedHere.push_back(&slot);
            DrawingDimensionGeometry geometry;
            if (buildLaneSlotGeometry(slot, metrics, geometry))
                placed.push_back(makePlacedDimension(geometry, slot, slot.lane));
        }

        // Groups in the order their first member comes in the list: group
        // ids are drawn at random, and a group placed earlier takes the lanes
        // nearer the view, so ordering by id would move them from run to run.
        std::vector<std::pair<QString, std::vector<int>>> groups;
        std::vector<int> remaining;
        for (int index : indices) {
            const DimensionRecord& record = *automatic[std::size_t(index)].record;
            // A record needs both an id and a group type to be grouped; with only one of them it
            // is placed like a single dimension.
            if (!record.groupId.isEmpty() && record.groupType != DimensionGroupType::None) {
                auto group = std::find_if(groups.begin(), groups.end(),
                    [&](const std::pair<QString, std::vector<int>>& g) { return g.first == record.groupId; });
                if (group == groups.end())
                    groups.push_back({ record.groupId, { index } });
                else
                    group->second.push_back(index);
            } else {
                remaining.push_back(index);
            }
        }

        for (auto& [groupId, memberIndices] : groups) {
            // groupOrder decides which member gets the innermost lane. Equal values keep the order
            // of the record list.
            std::stable_sort(memberIndices.begin(), memberIndices.end(), [&](int a, int b) {
                return automatic[std::size_t(a)].record->groupOrder < automatic[std::size_t(b)].record->groupOrder;
            });
            std::vector<DimensionLaneSlot*> members;
            for (int index : memberIndices)
                members.push_back(&automatic[std::size_t(index)]);
            // The first member after sorting speaks for the whole group; the types of the others
            // are not looked at.
            if (members.front()->record->groupType == DimensionGroupType::Progressive)
                placeProgressiveGroup(members, style, metrics, placed);
            else
                placeConsecutiveGroup(members, style, metrics, placed);
            count += int(members.size());
        }

        // One list for Top and Bottom, one for the two other sides. Dimensions on opposite sides
        // can thus form one chain, which is then brought to a common side.
        std::vector<ChainEntry> chainLists[2];
        auto listOf = [](DimensionSide side) { return isHorizontalSide(side) ? 0 : 1; };
        for (int index : remaining) {
            const DimensionLaneSlot& slot = automatic[std::size_t(index)];
            if (runsAlongItsSide(slot))
                chainLists[listOf(slot.side)].push_back({ index, nullptr });
        }
        // Pinned dimensions take part in the clustering so that automatic ones touching them can
        // line up with them.
        for (const DimensionLaneSlot* slot : fixedHere) {
            if (runsAlongItsSide(*slot))
                chainLists[listOf(slot->side)].push_back({ -1, slot });
        }

        std::set<int> chained;
        for (const std::vector<ChainEntry>& list : chainLists) {
            std::vector<LayoutInterval> intervals;
            for (const ChainEntry& entry : list) {
                const DimensionLaneSlot& slot = entry.slot(automatic);
                intervals.push_back({ slot.spanMin, slot.spanMax, 0.0, 0.0, true });
            }
            const std::vector<int> clusters = clusterIntervals(intervals, 0.001);
            // The cluster numbers count from 0, so labels 0, 1, 1, 0 mean two clusters. The empty
            // case is split off because max_element would return the end iterator, which must not
            // be dereferenced.
            const int clusterCount = clusters.empty() ? 0 : *std::max_element(clusters.begin(), clusters.end()) + 1;
            for (int cluster = 0; cluster < clusterCount; ++cluster) {
                std::vector<int> members;
                const DimensionLaneSlot* pinned = nullptr;
                for (std::size_t i = 0; i < list.size(); ++i) {
                    if (clusters[i] != cluster)
                        continue;
                    if (list[i].fixedSlot) {
                        // With several pinned dimensions in one cluster, the first in the list
                        // sets the line.
                        if (!pinned)
                            pinned = list[i].fixedSlot;
                    } else {
                        members.push_back(list[i].automaticIndex);
                    }
                }
                // A pinned member dictates side and offset: the automatic ones join its line with
                // no shift, and neither lanes nor collisions are tested.
                if (pinned) {
                    ViewSidePlacement line;
                    // If the pinned line cannot be read, the members are not marked as chained and
                    // are placed singly further down.
                    if (!viewSidePlacement(*pinned->record, *pinned->view, line))
                        continue;
                    for (int index : members) {
                        DimensionLaneSlot& slot = automatic[std::size_t(index)];
                        DimensionLaneSlot forced;
                        makeDimensionLaneSlot(*slot.record, *slot.view, style, pinned->side, forced);
                        if (forced.noDirection)
                            continue;
                        forced.lane = laneIndexForOffset(line.offset, style);
                        applyDimensionLaneSlot(forced, line.offset, 0.0);
                        DrawingDimensionGeometry geometry;
                        if (buildLaneSlotGeometry(forced, metrics, geometry))
                            placed.push_back(makePlacedDimension(geometry, forced, forced.lane));
                        slot = forced;
                        chained.insert(index);
                        ++count;
                    }
                } else if (members.size() >= 2) {
                    // A cluster with one automatic member and no pinned one is no chain; its
                    // member is placed with the rest.
                    std::vector<DimensionLaneSlot*> slots;
                    for (int index : members)
                        slots.push_back(&automatic[std::size_t(index)]);
                    count += placeDimensionChain(slots, style, metrics, placed);
                    // Marks the members as handled so that the loop over the rest does not place
                    // them a second time.
                    chained.insert(members.begin(), members.end());
                }
            }
        }

        std::vector<int> rest;
        for (int index : remaining) {
            if (!chained.count(index))
                rest.push_back(index);
        }
        std::stable_sort(rest.begin(), rest.end(), [&](int a, int b) {
            return orderRemainingDimensions(automatic[std::size_t(a)], automatic[std::size_t(b)]);
        });
        for (int index : rest) {
            DimensionLaneSlot& slot = automatic[std::size_t(index)];
            DrawingDimensionGeometry geometry;
            int lane = -1;
            bool done = false;
            if (slot.noDirection) {
                done = placeDimensionLabel(slot, style, metrics, placed, geometry, lane);
            } else {
                done = placeLinearDimension(slot, style, metrics, placed, geometry, lane);
                // A linear placement that reports failure is still accepted if it handed back
                // geometry with valid bounds. Only without such geometry does the last lane serve
                // as the way out.
                done = done || geometry.bounds.valid;
            }
            if (!done) {
                writeOnLane(slot, kLastDimensionLane, placed, style);
                geometry = DrawingDimensionGeometry();
                buildLaneSlotGeometry(slot, metrics, geometry);
            } else {
                slot.lane = lane;
            }
            placed.push_back(makePlacedDimension(geometry, slot, slot.lane));
            ++count;
        }
    }
    return count;
}

} // namespace velto
