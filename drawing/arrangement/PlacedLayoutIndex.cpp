/*
 * Answers, for one view, how a candidate dimension would conflict with those already placed,
 * without comparing it with each of them. The constructor gathers two independent parts: segments
 * and text boxes for weighted conflict counts, and lanes, bounds and side lines for quick
 * placement trials. Boxes, segments and lane extents are sorted by their lower edge with the
 * widest width kept beside them, so that a query can binary search its start and stop early. The
 * placed vector is borrowed and must outlive the index; after appending to it, growTrials must run
 * before the trial queries see the additions, while the conflict part stays as built.
 */
#include "drawing/arrangement/PlacedLayoutIndex.h"

#include "drawing/arrangement/DimensionLaneFit.h"
#include "drawing/layout/SheetGeometry.h"

#include <cmath>

namespace velto {

namespace {

// Whether the point is certainly farther than `reach` from the segment:
// squares compared with a margin far beyond their rounding, so that the
// distance itself would say so too.
bool clearlyFartherThan(const QPointF& point, const QLineF& segment, double reach)
{
    const QPointF offset = offsetFromSegment(point, segment.p1(), segment.p2(), 1e-18);
    return offset.x() * offset.x() + offset.y() * offset.y() > reach * reach * (1.0 + 1e-9);
}

// Closed-box clipping of a segment: whether any part of it lies in the box.
bool segmentPassesThroughBox(const QLineF& s, const Bounds2d& box)
{
    // The part of the segment still inside is the parameter range [t0, t1], narrowed by one axis
    // at a time. From (0, 0) to (10, 0) against x 4..6 and y -1..1, the x axis leaves 0.4..0.6 and
    // the y axis only checks that 0 lies in -1..1, so the answer is true.
    double t0 = 0.0;
    double t1 = 1.0;
    const double start[2] = { s.x1(), s.y1() };
    const double delta[2] = { s.x2() - s.x1(), s.y2() - s.y1() };
    const double low[2] = { box.minX, box.minY };
    const double high[2] = { box.maxX, box.maxY };
    for (int axis = 0; axis < 2; ++axis) {
        // A segment that does not move along this axis would divide by zero below; it is either
        // within the box's range on this axis throughout or misses the box.
        if (delta[axis] == 0.0) {
            if (start[axis] < low[axis] || start[axis] > high[axis])
                return false;
            continue;
        }
        double a = (low[axis] - start[axis]) / delta[axis];
        double b = (high[axis] - start[axis]) / delta[axis];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        // Equality passes, so a segment that only touches an edge or corner counts as passing
        // through.
        if (t0 > t1)
            return false;
    }
    return true;
}

// Sorts the items added after the first `sorted` (which stand by their key),
// widens `widest` by their widths and merges them in, so that all stand by
// their key again.
template <typename Item, typename Key, typename Width>
void sortAddedItems(std::vector<Item>& items, std::size_t& sorted, double& widest, Key key, Width width)
{
    // Only the tail is sorted, then merged with the ordered front, which is cheaper than sorting
    // everything after each small addition. `widest` never shrinks, which suits lists that are
    // only added to.
    const auto byKey = [&key](const Item& a, const Item& b) { return key(a) < key(b); };
    const auto from = items.begin() + std::ptrdiff_t(sorted);
    std::sort(from, items.end(), byKey);
    for (auto it = from; it != items.end(); ++it)
        widest = std::max(widest, width(*it));
    std::inplace_merge(items.begin(), from, items.end(), byKey);
    sorted = items.size();
}

// Used both when gathering and when counting, so label crowding is counted only between two
// labels.
bool isLabelGeometry(const DrawingDimensionGeometry& geometry)
{
    return geometry.kind == DrawingDimensionKind::Leader || geometry.kind == DrawingDimensionKind::Text;
}

} // namespace

PlacedLayoutIndex::PlacedLayoutIndex(
    const std::vector<PlacedDimension>& placed, const QString& viewId, const PlanarTextMetrics& metrics, Parts parts)
    : m_viewId(viewId)
    , m_metrics(metrics)
    , m_proximity(std::max(0.5, 4.0 * metrics.tolerance))
    , m_placed(&placed)
{
    if (parts & Conflicts)
        gatherConflicts(placed);
    if (parts & Trials)
        gatherTrials(placed);
}

void PlacedLayoutIndex::gatherConflicts(const std::vector<PlacedDimension>& placed)
{
    for (const PlacedDimension& other : placed) {
        if (other.geometry.viewId != m_viewId)
            continue;
        for (const DrawingDimensionSegment& existing : other.geometry.segments) {
            Entry entry;
            entry.line = QLineF(existing.start, existing.end);
            // Segments whose extent is not finite are kept apart in an unsorted list that queries
            // scan in full. In the sorted list they could break the order or make the widest width
            // useless as a bound.
            const Extent extent = extentOf(entry.line);
            entry.minX = extent.minX;
            entry.maxX = extent.maxX;
            entry.minY = extent.minY;
            entry.maxY = extent.maxY;
            entry.role = roleOf(existing.role);
            (extent.finite ? m_segments : m_unordered).push_back(entry);
        }
        for (const DrawingDimensionText& text : other.geometry.texts) {
            if (!text.box.valid)
                continue;
            const bool finite = std::isfinite(text.box.minX) && std::isfinite(text.box.maxX)
                && std::isfinite(text.box.minY) && std::isfinite(text.box.maxY);
            (finite ? m_texts : m_unorderedTexts).push_back(text.box);
        }
        // Label texts are also in the general text lists, so a line through one still counts as a
        // text crossing; this extra list serves only the crowding test.
        if (isLabelGeometry(other.geometry)) {
            for (const DrawingDimensionText& text : other.geometry.texts) {
                if (text.box.valid)
                    m_labelTexts.push_back(text.box);
            }
        }
    }
    // Blockers refer to segments and texts by their index in these sorted arrays, so the arrays
    // must not be reordered once queries have begun.
    std::sort(m_segments.begin(), m_segments.end(), [](const Entry& a, const Entry& b) { return a.minX < b.minX; });
    for (const Entry& entry : m_segments)
        m_widest = std::max(m_widest, entry.maxX - entry.minX);
    std::sort(m_texts.begin(), m_texts.end(), [](const Bounds2d& a, const Bounds2d& b) { return a.minX < b.minX; });
    for (const Bounds2d& box : m_texts)
        m_widestText = std::max(m_widestText, box.maxX - box.minX);
}

// Takes in the dimensions appended to the borrowed vector since the last gathering. Entries
// already taken are not read again, so changing or removing one of them goes unnoticed here.
void PlacedLayoutIndex::growTrials()
{
    gatherTrials(*m_placed);
}

void PlacedLayoutIndex::gatherTrials(const std::vector<PlacedDimension>& placed)
{
    for (; m_taken < placed.size(); ++m_taken) {
        const PlacedDimension& other = placed[m_taken];
        // A lane is held whatever the view of the dimension holding it. An
        // extent that is not a number holds nothing.
        if (other.laneBased && !std::isnan(other.extentMin) && !std::isnan(other.extentMax))
            m_lanes[{ int(other.side), other.lane }].extents.push_back({ other.extentMin, other.extentMax });
        if (other.geometry.viewId != m_viewId)
            continue;
        m_allBounds.add(other.geometry.bounds);
        if (other.geometry.texts.empty()) {
            m_textlessBounds.add(other.geometry.bounds);
        } else {
            for (const DrawingDimensionText& text : other.geometry.texts)
                m_textBoxes.add(text.box);
        }
        for (const ViewSidePlacement& line : other.sidePlacements) {
            if (line.pointOnly)
                continue;
            // The mask keeps the array index within 0..3; the four sides map to themselves.
            const std::size_t side = std::size_t(line.side) & 3u;
            m_sideLines[side].push_back({ line.offset, line.spanMin, line.spanMax, line.end1, line.end2 });
            if (std::isnan(line.offset))
                m_sideLineWithoutOffset[side] = true;
            else if (m_sideLines[side].size() == 1 || line.offset + 1e-6 > m_farthestRaisedSideLine[side])
                m_farthestRaisedSideLine[side] = line.offset + 1e-6;
        }
    }
    // The searches rely on sorted lists, so this must follow the whole batch. A lane that gained
    // nothing only has an empty tail to sort.
    m_allBounds.sort();
    m_textBoxes.sort();
    m_textlessBounds.sort();
    for (auto& [key, lane] : m_lanes)
        lane.sort();
}

void PlacedLayoutIndex::LaneExtents::sort()
{
    sortAddedItems(
        extents, sorted, widest, [](const LaneExtent& e) { return e.min; },
        [](const LaneExtent& e) { return e.max - e.min; });
}

void PlacedLayoutIndex::SortedBoxes::add(const Bounds2d& box)
{
    // A box with a coordinate that is not a number overlaps nothing.
    if (box.valid && !std::isnan(box.minX) && !std::isnan(box.maxX) && !std::isnan(box.minY) && !std::isnan(box.maxY))
        boxes.push_back(box);
}

void PlacedLayoutIndex::SortedBoxes::sort()
{
    sortAddedItems(
        boxes, sorted, widest, [](const Bounds2d& b) { return b.minX; },
        [](const Bounds2d& b) { return b.maxX - b.minX; });
}

// A box that reaches the query must start no farther left than the widest box allows. With a
// widest of 30, a margin of 1 and a query starting at 100, the scan begins at 69 less the slack; a
// box starting at 65 ends at 95 at the latest. The slack only admits more boxes to the exact test,
// so rounding cannot drop one.
bool PlacedLayoutIndex::SortedBoxes::anyOverlaps(const Bounds2d& box, double margin) const
{
    if (!box.valid)
        return false;
    const auto first = std::lower_bound(boxes.begin(), boxes.end(), box.minX - margin - widest - kSlack,
        [](const Bounds2d& other, double x) { return other.minX < x; });
    const double last = box.maxX + margin + kSlack;
    for (auto it = first; it != boxes.end() && !(it->minX > last); ++it) {
        if (box.overlaps(*it, margin))
            return true;
    }
    return false;
}

bool PlacedLayoutIndex::collides(const DrawingDimensionGeometry& geometry) const
{
    if (!geometry.bounds.valid)
        return false;
    // The gathered boxes belong to m_viewId alone, so a geometry of another view goes through the
    // plain scan over the placed dimensions.
    if (geometry.viewId != m_viewId)
        return collidesWithPlaced(geometry, *m_placed, m_metrics);
    const double t = m_metrics.tolerance;
    // A dimension without texts is known by its bounds, as is every placed
    // one without texts; texts meet texts.
    if (geometry.texts.empty())
        return m_allBounds.anyOverlaps(geometry.bounds, t);
    for (const DrawingDimensionText& text : geometry.texts) {
        if (m_textBoxes.anyOverlaps(text.box, t))
            return true;
    }
    return m_textlessBounds.anyOverlaps(geometry.bounds, t);
}

// Extents that merely touch can share a lane: with 0..10 held, asking for 10..20 finds 10 < 10 -
// 1e-6 false and the lane free. An overlap has to exceed 1e-6 to occupy it.
bool PlacedLayoutIndex::laneOccupied(DimensionSide side, double extentMin, double extentMax, int lane) const
{
    const auto found = m_lanes.find({ int(side), lane });
    if (found == m_lanes.end())
        return false;
    const LaneExtents& held = found->second;
    const auto first = std::lower_bound(held.extents.begin(), held.extents.end(), extentMin - held.widest - kSlack,
        [](const LaneExtent& extent, double x) { return extent.min < x; });
    const double last = extentMax + kSlack;
    for (auto it = first; it != held.extents.end() && !(it->min > last); ++it) {
        if (extentMin < it->max - 1e-6 && extentMax > it->min + 1e-6)
            return true;
    }
    return false;
}

namespace {

// Returns 0 or 1 so that results can be summed. A value on a span's end, or within 1e-6 of it, is
// not inside, so dimensions sharing an end point do not cross there.
int strictlyInside(double x, double lo, double hi)
{
    return x > lo + 1e-6 && x < hi - 1e-6 ? 1 : 0;
}

} // namespace

int PlacedLayoutIndex::sideCrossings(const ViewSidePlacement& placement, const QString& viewId) const
{
    if (viewId != m_viewId)
        return countSideCrossings(placement, viewId, *m_placed);
    if (placement.pointOnly)
        return 0;
    int count = 0;
    for (const SideLine& inner : m_sideLines[std::size_t(placement.side) & 3u]) {
        // The ends of the line farther out are tested against the span of the nearer one. With a
        // placed line at offset 10 spanning 0..50 and a placement at offset 20 with ends 30 and
        // 80, only 30 is inside, giving 1. Offsets within 1e-6 of each other count nothing.
        if (placement.offset > inner.offset + 1e-6) {
            count += strictlyInside(placement.end1, inner.spanMin, inner.spanMax);
            count += strictlyInside(placement.end2, inner.spanMin, inner.spanMax);
        } else if (inner.offset > placement.offset + 1e-6) {
            count += strictlyInside(inner.end1, placement.spanMin, placement.spanMax);
            count += strictlyInside(inner.end2, placement.spanMin, placement.spanMax);
        }
    }
    return count;
}

// Compares with the farthest offset alone instead of walking the lines. One line without a usable
// offset makes the answer false, since nothing can be shown to lie beyond it.
bool PlacedLayoutIndex::beyondEverySideLine(const ViewSidePlacement& placement) const
{
    const std::size_t side = std::size_t(placement.side) & 3u;
    if (m_sideLines[side].empty())
        return true;
    return !m_sideLineWithoutOffset[side] && placement.offset > m_farthestRaisedSideLine[side];
}

// Prepares the crossing counts of one placement for any offset. m_below[k] sums the crossings with
// the k nearest lines, as if the placement lay beyond them; m_above[k] sums those with the lines
// from k outward, as if they lay beyond it. Trying many offsets then costs two binary searches
// each instead of a full walk.
PlacedLayoutIndex::SideCrossings PlacedLayoutIndex::sideCrossingsFrom(const ViewSidePlacement& placement) const
{
    SideCrossings crossings;
    crossings.m_from = placement;
    // A line whose offset is not a number is neither inside nor outside.
    std::vector<const SideLine*> lines;
    for (const SideLine& line : m_sideLines[std::size_t(placement.side) & 3u]) {
        if (!std::isnan(line.offset))
            lines.push_back(&line);
    }
    std::sort(lines.begin(), lines.end(), [](const SideLine* a, const SideLine* b) { return a->offset < b->offset; });
    const std::size_t n = lines.size();
    crossings.m_raised.resize(n);
    crossings.m_offsets.resize(n);
    crossings.m_below.assign(n + 1, 0);
    crossings.m_above.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const SideLine& inner = *lines[i];
        crossings.m_offsets[i] = inner.offset;
        crossings.m_raised[i] = inner.offset + 1e-6;
        crossings.m_below[i + 1] = crossings.m_below[i] + strictlyInside(placement.end1, inner.spanMin, inner.spanMax)
            + strictlyInside(placement.end2, inner.spanMin, inner.spanMax);
    }
    for (std::size_t i = n; i-- > 0;) {
        const SideLine& inner = *lines[i];
        crossings.m_above[i] = crossings.m_above[i + 1]
            + strictlyInside(inner.end1, placement.spanMin, placement.spanMax)
            + strictlyInside(inner.end2, placement.spanMin, placement.spanMax);
    }
    return crossings;
}

// The sums depend on these fields but not on the offset, so they may be reused only while this
// holds. Comparison is exact; a placement moved along its side needs new sums.
bool PlacedLayoutIndex::SideCrossings::fits(const ViewSidePlacement& placement) const
{
    return placement.side == m_from.side && placement.pointOnly == m_from.pointOnly && placement.end1 == m_from.end1
        && placement.end2 == m_from.end2 && placement.spanMin == m_from.spanMin && placement.spanMax == m_from.spanMax;
}

int PlacedLayoutIndex::SideCrossings::at(double offset) const
{
    if (m_from.pointOnly || std::isnan(offset))
        return 0;
    // The lines this one lies beyond form a prefix of the offset order, those
    // beyond it a suffix: offset > line + 1e-6, and line > offset + 1e-6.
    const std::size_t inside
        = std::size_t(std::lower_bound(m_raised.begin(), m_raised.end(), offset) - m_raised.begin());
    // With lines at 10, 20 and 30 and an offset of 20, `inside` is 1 and `outside` is 2, so the
    // result is m_below[1] + m_above[2]. The line at 20 falls in neither part, as in
    // sideCrossings.
    const std::size_t outside
        = std::size_t(std::upper_bound(m_offsets.begin(), m_offsets.end(), offset + 1e-6) - m_offsets.begin());
    return m_below[inside] + m_above[outside];
}

LayoutConflictCounts PlacedLayoutIndex::count(const DrawingDimensionGeometry& geometry) const
{
    LayoutConflictCounts counts;
    countWithin(geometry, nullptr, counts);
    return counts;
}

// Returns false once the counts pass the budget, leaving them partial, so they are a usable total
// only on true. Without a budget it counts to the end. A geometry of another view gets zero counts
// and true.
bool PlacedLayoutIndex::countWithin(
    const DrawingDimensionGeometry& geometry, const Budget* budget, LayoutConflictCounts& counts) const
{
    counts = LayoutConflictCounts();
    if (geometry.viewId != m_viewId)
        return true;

    // The heaviest conflicts first, so that a hopeless candidate stops soon.
    for (const DrawingDimensionSegment& candidate : geometry.segments) {
        if (addTextCrossings(QLineF(candidate.start, candidate.end), budget, counts))
            return false;
    }
    if (isLabelGeometry(geometry)) {
        // Labels are kept apart by a margin that also grows with the units per pixel: a tolerance
        // of 0.1 and 0.05 units per pixel give max(0.8, 0.9) = 0.9.
        const double margin = std::max(8.0 * m_metrics.tolerance, 18.0 * m_metrics.unitsPerPixel);
        for (const DrawingDimensionText& text : geometry.texts) {
            if (!text.box.valid)
                continue;
            for (const Bounds2d& other : m_labelTexts) {
                if (text.box.overlaps(other, margin))
                    ++counts.labelCrowding;
            }
        }
    }
    if (budget && beyondBudget(counts, *budget))
        return false;
    for (const DrawingDimensionSegment& candidate : geometry.segments) {
        if (addSegmentPairs(QLineF(candidate.start, candidate.end), budget, counts))
            return false;
    }
    return true;
}

// Tells whether three lines alone already exceed the budget. It first tries the texts and segments
// that stopped an earlier candidate, since a similar candidate is likely to hit them again, and
// only then makes the full count. The blockers hold indexes into this index's arrays, so they must
// not be carried over to another index.
bool PlacedLayoutIndex::linesBeyondBudget(
    const std::array<QLineF, 3>& lines, const Budget& budget, Blockers& blockers) const
{
    // The recent blockers' share of the counts is part of the full counts.
    if (!blockers.texts.empty() || !blockers.segments.empty()) {
        LayoutConflictCounts share;
        for (int index : blockers.texts) {
            for (const QLineF& line : lines) {
                if (segmentPassesThroughBox(line, m_texts[std::size_t(index)])) {
                    ++share.textCrossings;
                    if (beyondBudget(share, budget))
                        return true;
                }
            }
        }
        const double reach = m_proximity + kSlack;
        for (int index : blockers.segments) {
            const Entry& entry = m_segments[std::size_t(index)];
            for (const QLineF& line : lines) {
                const Extent extent = extentOf(line);
                // A cheap box test before the exact pair test, using the same reach as
                // addSegmentPairs. It is skipped for a line without a finite extent, for which the
                // comparisons would prove nothing.
                if (extent.finite
                    && (entry.minX > extent.maxX + reach || entry.maxX < extent.minX - reach
                        || entry.minY > extent.maxY + reach || entry.maxY < extent.minY - reach))
                    continue;
                if (countPair(line, entry, share) && beyondBudget(share, budget))
                    return true;
            }
        }
    }
    blockers.foundTexts.clear();
    blockers.foundSegments.clear();
    LayoutConflictCounts counts;
    bool beyond = false;
    for (const QLineF& line : lines) {
        // The assignment in the condition is intended: `beyond` also keeps the segment loop below
        // from running.
        if ((beyond = addTextCrossings(line, &budget, counts, &blockers.foundTexts)))
            break;
    }
    for (std::size_t i = 0; !beyond && i < lines.size(); ++i)
        beyond = addSegmentPairs(lines[i], &budget, counts, &blockers.foundSegments);
    // Only a rejected candidate replaces the remembered blockers; after one that fits, the earlier
    // ones stay for the next call. Swapping lets both lists keep their storage.
    if (beyond) {
        std::swap(blockers.texts, blockers.foundTexts);
        std::swap(blockers.segments, blockers.foundSegments);
    }
    return beyond;
}

PlacedLayoutIndex::Extent PlacedLayoutIndex::extentOf(const QLineF& s)
{
    Extent extent;
    extent.minX = std::min(s.x1(), s.x2());
    extent.maxX = std::max(s.x1(), s.x2());
    extent.minY = std::min(s.y1(), s.y2());
    extent.maxY = std::max(s.y1(), s.y2());
    extent.finite = std::isfinite(extent.minX) && std::isfinite(extent.maxX) && std::isfinite(extent.minY)
        && std::isfinite(extent.maxY);
    return extent;
}

// Turns the role text into an enum once, when gathering, so that pair tests compare no strings.
// The dimension line roles are matched exactly and first; the substring test after them takes in
// every other role containing "extension".
PlacedLayoutIndex::Role PlacedLayoutIndex::roleOf(const QString& role)
{
    if (role == kSegmentRoleDimension || role == kSegmentRoleProgressiveBaseline)
        return Role::DimensionLine;
    if (role.contains(QLatin1String("extension")) || role == kSegmentRoleAuxiliary
        || role == kSegmentRoleProgressiveOrigin || role == kSegmentRoleProgressiveFeature)
        return Role::Extension;
    return Role::Other;
}

// Without a conflict the answer is false even when the base alone exceeds the limit. With base 0,
// weight 1 and limit 15000, one dimension line conflict costs 10000 and stays within, while two
// cost 20000 and go beyond. The room makes near ties continue to the full count rather than be
// rejected on rounding.
bool PlacedLayoutIndex::beyondBudget(const LayoutConflictCounts& counts, const Budget& budget)
{
    const int any = counts.textCrossings + counts.labelCrowding + counts.dimensionLineConflicts
        + counts.extensionCrossings + counts.otherCrossings;
    const double penalty = budget.weight
        * (1000000.0 * counts.textCrossings + 200000.0 * counts.labelCrowding + 10000.0 * counts.dimensionLineConflicts
            + 1000.0 * counts.extensionCrossings + 500.0 * counts.otherCrossings);
    // Far more room than the rounding of the full score's sum.
    const double room = 1e-9 * std::max(1.0, std::abs(budget.limit)) + 1e-6;
    return any > 0 && budget.base + penalty >= budget.limit + room;
}

// Adds the placed texts that the line passes through to `counts`. True means that the budget is
// exceeded and counting stopped, not that a crossing was found; without a budget it is never true.
bool PlacedLayoutIndex::addTextCrossings(
    const QLineF& s, const Budget* budget, LayoutConflictCounts& counts, std::vector<int>* found) const
{
    const auto add = [&](const Bounds2d& box) {
        if (!segmentPassesThroughBox(s, box))
            return false;
        ++counts.textCrossings;
        note(found, &box, m_texts);
        return budget && beyondBudget(counts, *budget);
    };
    const Extent extent = extentOf(s);
    if (extent.finite) {
        const auto first = std::lower_bound(m_texts.begin(), m_texts.end(), extent.minX - kSlack - m_widestText,
            [](const Bounds2d& box, double x) { return box.minX < x; });
        for (auto it = first; it != m_texts.end() && !(it->minX > extent.maxX + kSlack); ++it) {
            if (it->maxX < extent.minX - kSlack || it->minY > extent.maxY + kSlack || it->maxY < extent.minY - kSlack)
                continue;
            if (add(*it))
                return true;
        }
    } else {
        // Without a finite extent there is no search range, so the line is tested against the
        // whole list.
        for (const Bounds2d& box : m_texts) {
            if (add(box))
                return true;
        }
    }
    for (const Bounds2d& box : m_unorderedTexts) {
        if (add(box))
            return true;
    }
    return false;
}

// Works as addTextCrossings does, but widens the search by the proximity, because a placed
// dimension line can count without being crossed.
bool PlacedLayoutIndex::addSegmentPairs(
    const QLineF& s, const Budget* budget, LayoutConflictCounts& counts, std::vector<int>* found) const
{
    const auto add = [&](const Entry& entry) {
        if (!countPair(s, entry, counts))
            return false;
        note(found, &entry, m_segments);
        return budget && beyondBudget(counts, *budget);
    };
    // The reach within which a pair may count, with room for rounding.
    const double reach = m_proximity + kSlack;
    const Extent extent = extentOf(s);
    if (extent.finite) {
        const auto first = std::lower_bound(m_segments.begin(), m_segments.end(), extent.minX - reach - m_widest,
            [](const Entry& entry, double x) { return entry.minX < x; });
        for (auto it = first; it != m_segments.end() && !(it->minX > extent.maxX + reach); ++it) {
            if (it->maxX < extent.minX - reach || it->minY > extent.maxY + reach || it->maxY < extent.minY - reach)
                continue;
            if (add(*it))
                return true;
        }
    } else {
        for (const Entry& entry : m_segments) {
            if (add(entry))
                return true;
        }
    }
    for (const Entry& entry : m_unordered) {
        if (add(entry))
            return true;
    }
    return false;
}

// Adds at most one conflict for the pair, chosen by the placed segment's role; the candidate's own
// role plays no part. A dimension line conflicts when crossed or merely near, the other roles only
// when crossed.
bool PlacedLayoutIndex::countPair(const QLineF& s, const Entry& entry, LayoutConflictCounts& counts) const
{
    const QLineF& r = entry.line;
    const bool crossing = segmentsCross(s, r);
    if (entry.role == Role::DimensionLine) {
        if (crossing) {
            ++counts.dimensionLineConflicts;
            return true;
        }
        // The squared test spares most distant pairs the exact distances. For segments that do not
        // cross, the shortest distance is reached at an end point of one of them, so the four end
        // point distances are enough.
        if (clearlyFartherThan(s.p1(), r, m_proximity) && clearlyFartherThan(s.p2(), r, m_proximity)
            && clearlyFartherThan(r.p1(), s, m_proximity) && clearlyFartherThan(r.p2(), s, m_proximity))
            return false;
        const double distance = std::min({ pointSegmentDistance(s.p1(), r), pointSegmentDistance(s.p2(), r),
            pointSegmentDistance(r.p1(), s), pointSegmentDistance(r.p2(), s) });
        // Written as a negation so that a distance that is not a number counts as no conflict.
        if (!(distance <= m_proximity))
            return false;
        ++counts.dimensionLineConflicts;
        return true;
    }
    if (!crossing)
        return false;
    if (entry.role == Role::Extension)
        ++counts.extensionCrossings;
    else
        ++counts.otherCrossings;
    return true;
}

// Builds a whole index for a single query. For several candidates against the same placed
// dimensions, keeping one PlacedLayoutIndex avoids gathering and sorting again.
LayoutConflictCounts countLayoutConflicts(const DrawingDimensionGeometry& geometry,
    const std::vector<PlacedDimension>& placed, const PlanarTextMetrics& metrics)
{
    return PlacedLayoutIndex(placed, geometry.viewId, metrics).count(geometry);
}

bool segmentsCross(const QLineF& a, const QLineF& b)
{
    return segmentsCrossProperly(a.p1(), a.p2(), b.p1(), b.p2(), 1e-12);
}

// Uses the same offset and threshold as clearlyFartherThan, which must agree with this distance
// for its early rejection to leave the counts unchanged.
double pointSegmentDistance(const QPointF& point, const QLineF& segment)
{
    const QPointF offset = offsetFromSegment(point, segment.p1(), segment.p2(), 1e-18);
    return std::hypot(offset.x(), offset.y());
}

} // namespace velto
