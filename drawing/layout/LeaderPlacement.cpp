/*
 * Moves a leader note to the spot where it costs least among generated text points. The placing
 * function gathers everything the note must avoid into a search state, then feeds one candidate
 * after another to the scoring function, which holds the cheapest so far in that same state. The
 * present placement goes in first, so there is a score to beat. Where a note held to a direction
 * still lies on another leader's line, a second round tries turned directions against the same
 * best. The dimension is written to only after the last candidate, because scoring reads from it.
 */
#include "drawing/layout/LeaderPlacement.h"

#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/layout/LeaderCandidates.h"
#include "drawing/layout/LeaderSharing.h"
#include "drawing/layout/SheetGeometry.h"
#include "drawing/layout/ViewInk.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace velto {
namespace {

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// Boxes that merely touch along an edge do not overlap: with a ending at x = 10 and b starting
// there, w is 0 and the result is false.
bool overlapsWithArea(const QRectF& a, const QRectF& b)
{
    const double w = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return w > 0.0 && h > 0.0;
}

} // namespace

// Works in stages, cheapest counts first: `bound` collects the terms known so far, and the
// function returns as soon as they alone lose to the best. An early return leaves the best
// candidate untouched.
void scoreLeaderPlacement(
    LeaderSearch& search, const DimensionLineWork& lineWork, const QPointF& textPoint, double extraPenalty)
{
    const LeaderSearchContext& context = *search.context;
    const double h = context.textHeight;

    // Measured on the first call and kept for the rest of the search, since the text stays the
    // same from candidate to candidate.
    if (!search.hasTextSize) {
        search.textSize = estimateTextBox(search.dimension->layoutText(), h);
        // Measured on a copy without line work or text point, so the present angle and position of
        // the note do not enter into the size; the turn is applied per candidate below.
        ProjectedDimension upright = *search.dimension;
        upright.lineWork = DimensionLineWork();
        upright.textPoint = QPointF();
        search.drawnSize = projectedDrawnTextBox(upright, h).size();
        search.hasTextSize = true;
    }
    QSizeF size = search.textSize;
    QSizeF drawnSize = search.drawnSize;
    // Steep text is treated as standing upright, so the boxes stay parallel to the axes: 12 x 4 at
    // 90 degrees becomes 4 x 12. At exactly 45 degrees nothing is swapped.
    if (std::abs(lineWork.textAngleDeg) > 45.0) {
        size.transpose();
        drawnSize.transpose();
    }
    const QPointF centre = lineWork.kind == LineWorkKind::None ? textPoint : lineWork.textAnchor;
    const QRectF box(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(), size.height());
    // The characters themselves, half a millimetre clear all round.
    const QRectF characters(centre.x() - drawnSize.width() / 2.0 - 0.5, centre.y() - drawnSize.height() / 2.0 - 0.5,
        drawnSize.width() + 1.0, drawnSize.height() + 1.0);

    // Costs nothing while the text lies away from the reference point or square to that direction,
    // and rises to 4 when it points straight back: t = (1, 0) with o = (-1, 0) gives a dot product
    // of -1. If either direction is zero the term is left out.
    double directionPenalty = 0.0;
    const QPointF t = normalizedOrZero(textPoint - search.anchor);
    const QPointF o = normalizedOrZero(search.anchor - context.referencePoint);
    if (!isZeroVector(t) && !isZeroVector(o)) {
        directionPenalty = 4.0 * std::max(0.0, -dot(t, o));
    }
    const double distance = std::hypot(textPoint.x() - search.anchor.x(), textPoint.y() - search.anchor.y());

    // Every term of the score is at least 0 apart from the extra penalty, so
    // a candidate whose terms so far already lose to the best is dropped
    // before its costlier counts. The margin keeps a candidate that the full
    // sum, added in another order, might still let win by a rounding error.
    double bound = extraPenalty + directionPenalty + 0.04 * rectGap(box, context.viewBox) + 0.015 * distance;
    // `bound` is captured by reference, so each call sees the terms added since the last one.
    auto loses = [&search, &bound] { return bound > search.bestScore + 1e-6; };

    int insidePart = 0;
    // With usable ink the text may stand in an empty corner of the view's box; without it, overlap
    // with the whole view box counts as lying on the part.
    if (context.ink != nullptr && context.ink->hasBounds) {
        const bool touchesInk = context.ink->bounds.contains(box.center())
            || std::any_of(context.ink->segments.begin(), context.ink->segments.end(),
                [&box](const SheetSegment& q) { return segmentTouchesRect(q.start, q.end, box); });
        insidePart = touchesInk ? 1 : 0;
    } else {
        insidePart = overlapsWithArea(box, context.viewBox.normalized()) ? 1 : 0;
    }
    const int offArea = containsRect(context.drawingArea.normalized(), box) ? 0 : 1;
    // A leader through its own value strikes the value out: as bad as a
    // text on another.
    const int ownLeaderThroughText
        = lineWork.kind == LineWorkKind::Leader && segmentMeetsRect(lineWork.lineStart, lineWork.lineEnd, characters)
        ? 1
        : 0;
    // The weights add up and do not form strict ranks: five covered texts (5 x 20000) cost as much
    // as lying on the part once.
    bound += 100000.0 * insidePart + 50000.0 * offArea + 20000.0 * ownLeaderThroughText;
    if (loses()) {
        return;
    }

    int textOverlaps = 0;
    for (const QRectF& other : search.obstacleTextBoxes) {
        textOverlaps += textBoxesOverlap(box, other) ? 1 : 0;
    }
    bound += 20000.0 * textOverlaps;
    if (loses()) {
        return;
    }
    int segmentsThroughText = 0;
    int dimensionLinesThroughText = 0;
    // A dimension line counts in both totals, so one through the text costs 8000 + 6000 = 14000,
    // against 6000 for another kind of segment.
    for (const SheetSegment& q : search.obstacleSegments) {
        if (segmentTouchesRect(q.start, q.end, box)) {
            segmentsThroughText += 1;
            dimensionLinesThroughText += q.kind == SheetSegmentKind::DimensionLine ? 1 : 0;
        }
    }
    // The view's hidden and centre lines through the characters (a visible
    // one already puts the text on the part).
    const int viewLinesThroughText = context.ink == nullptr ? 0 : context.ink->drawn.countMeeting(characters);
    bound += 8000.0 * dimensionLinesThroughText + 6000.0 * segmentsThroughText + 6000.0 * viewLinesThroughText;
    if (loses()) {
        return;
    }

    const QList<SheetSegment> own = lineWorkSegments(lineWork);
    // A leader on another leader's line reads as that callout's: as bad as
    // a text on another text.
    const int sharedLines = sharedLeaderHits(own, search.obstacleSegments);
    bound += 20000.0 * sharedLines;
    if (loses()) {
        return;
    }
    // Counts the leader's own segments and not the texts they hit: one segment through three texts
    // adds 1.
    int ownThroughTexts = 0;
    for (const SheetSegment& s : own) {
        const bool touches = std::any_of(search.obstacleTextBoxes.begin(), search.obstacleTextBoxes.end(),
            [&s](const QRectF& other) { return segmentTouchesRect(s.start, s.end, other); });
        ownThroughTexts += touches ? 1 : 0;
    }
    int clearanceHits = 0;
    // At a text height of 3.5 this is 2.275; the floor of 1.5 takes over for heights below about
    // 2.3.
    const double clearance = std::max(0.65 * h, 1.5);
    // Other leaders' text boxes are in this list as well as among the obstacle texts, so covering
    // one costs 4000 here on top of the 20000 above.
    for (const QRectF& keep : search.keepClearBoxes) {
        if (textBoxesOverlap(box, keep) || rectGap(box, keep) < clearance) {
            clearanceHits += 1;
        }
    }
    bound += 6000.0 * ownThroughTexts + 4000.0 * clearanceHits;
    if (loses()) {
        return;
    }

    // `crossings` counts crossed segments of whatever kind and is only reported; the score uses
    // the counts by kind.
    int crossings = 0;
    int crossedDimensionLines = 0;
    int crossedExtensionLines = 0;
    int crossedLeaders = 0;
    int nearMisses = 0;
    for (const SheetSegment& s : own) {
        for (const SheetSegment& q : search.obstacleSegments) {
            if (segmentsCross(s.start, s.end, q.start, q.end)) {
                crossings += 1;
                if (q.kind == SheetSegmentKind::DimensionLine) {
                    crossedDimensionLines += 1;
                } else if (q.kind == SheetSegmentKind::Extension) {
                    crossedExtensionLines += 1;
                } else if (q.kind == SheetSegmentKind::Leader) {
                    crossedLeaders += 1;
                }
            } else if (q.kind == SheetSegmentKind::DimensionLine) {
                // Two segments that do not cross are closest at an end of one of them, so four end
                // distances are enough. Being in the else branch, a pair never counts as both a
                // crossing and a near miss.
                const double nearest
                    = std::min({ distanceToSegment(s.start, q.start, q.end), distanceToSegment(s.end, q.start, q.end),
                        distanceToSegment(q.start, s.start, s.end), distanceToSegment(q.end, s.start, s.end) });
                if (nearest < 0.8) {
                    nearMisses += 1;
                }
            }
        }
    }

    // The weights repeat those added to `bound` and must change together with them: a larger
    // weight in `bound` than here would drop candidates that should win. Only the crossing and
    // near miss terms are new at this point.
    const double score = 100000.0 * insidePart + 50000.0 * offArea + 20000.0 * ownLeaderThroughText
        + 20000.0 * textOverlaps + 20000.0 * sharedLines + 8000.0 * dimensionLinesThroughText
        + 6000.0 * segmentsThroughText + 6000.0 * viewLinesThroughText + 6000.0 * ownThroughTexts
        + 4000.0 * clearanceHits + 2500.0 * crossedDimensionLines + 1200.0 * nearMisses + 350.0 * crossedLeaders
        + 120.0 * crossedExtensionLines + directionPenalty + 0.04 * rectGap(box, context.viewBox) + 0.015 * distance
        + extraPenalty;

    // Strictly less, so on equal scores the candidate tried earlier stays.
    if (score < search.bestScore) {
        search.hasBest = true;
        search.bestScore = score;
        search.bestLineWork = lineWork;
        search.bestTextPoint = textPoint;
        search.crossings = crossings;
        search.baselineHits = crossedDimensionLines + nearMisses;
        search.insidePart = insidePart;
        search.clearanceHits = clearanceHits;
        // Read by placeLeaderDimension to decide whether the turned directions are tried.
        search.sharedLines = sharedLines;
    }
}

void placeLeaderDimension(LeaderSearchContext& context, int dimensionIndex, int ownEntry, LeaderEntry& entry)
{
    // On a bad index, or a dimension without witness points, both the dimension and `entry` stay
    // as they were.
    if (context.dimensions == nullptr || dimensionIndex < 0 || dimensionIndex >= context.dimensions->size()) {
        return;
    }
    ProjectedDimension& dimension = (*context.dimensions)[dimensionIndex];
    if (dimension.witnessPoints.isEmpty()) {
        return;
    }
    const QPointF anchor = dimension.witnessPoints.front();
    const QPointF current = dimension.textPoint;
    const double h = context.textHeight;
    // The gap between the anchor and the start of the present line is handed to each rebuilt
    // leader, so moving the text keeps it.
    const double startOffset
        = std::hypot(dimension.lineWork.lineStart.x() - anchor.x(), dimension.lineWork.lineStart.y() - anchor.y());
    const double present = std::hypot(current.x() - anchor.x(), current.y() - anchor.y());
    const QSizeF textSize = estimateTextBox(dimension.layoutText(), h);

    // Stays the zero vector when no direction is set, which is what the checks below take to mean
    // a free leader.
    QPointF preferred;
    if (dimension.hasPreferredLeaderDirection) {
        preferred = normalizedOrZero(dimension.preferredLeaderDirection);
    }

    LeaderSearch search;
    search.context = &context;
    search.dimension = &dimension;
    search.anchor = anchor;
    search.obstacleSegments = context.fixedSegments;
    search.obstacleTextBoxes = context.fixedTextBoxes;
    search.keepClearBoxes = context.keepClearBoxes;
    // The note's own old leader has to be skipped, or it would be charged for its present place.
    // With `ownEntry` at -1 no index matches and every entry becomes an obstacle.
    for (int i = 0; i < context.leaderEntries.size(); ++i) {
        if (i == ownEntry) {
            continue;
        }
        const LeaderEntry& other = context.leaderEntries[i];
        search.obstacleSegments.append(other.segments);
        search.obstacleTextBoxes.append(other.textBox);
        search.keepClearBoxes.append(other.textBox);
    }

    // At least four text heights past the start gap, but never nearer than the text is now: h =
    // 3.5 without a gap gives 14, and a text at 20 keeps 20.
    const double radius = std::max(4.0 * h + startOffset, present);
    QList<QPointF> candidates = !isZeroVector(preferred)
        ? leaderTextCandidatesAlong(anchor, current, preferred, radius, context.spacing)
        : leaderTextCandidates(
            anchor, context.viewBox, context.ink, search.obstacleTextBoxes, textSize, radius, context.spacing);
    // The present text point is also tried with freshly built line work, unless a candidate
    // already lies within 0.15 of it.
    const bool hasCurrent = std::any_of(candidates.begin(), candidates.end(),
        [&current](const QPointF& p) { return std::hypot(p.x() - current.x(), p.y() - current.y()) <= 0.15; });
    if (!hasCurrent) {
        candidates.append(current);
    }

    // Scored first, with the line work as it stands and a small bonus, so a candidate that is
    // merely as good does not move the note.
    scoreLeaderPlacement(search, dimension.lineWork, current, -0.01);
    for (int i = 0; i < candidates.size(); ++i) {
        const DimensionLineWork work
            = buildLeaderLineWork(anchor, candidates[i], startOffset, dimension.layoutText(), preferred, h);
        // Later candidates pay slightly more, so the generator's order settles near ties: the
        // tenth pays 0.09, as much as 6 mm of extra distance at 0.015 per mm.
        scoreLeaderPlacement(search, work, candidates[i], i * 0.01);
    }
    // Held to its direction, the leader may only run on along another one
    // (fillets lined up along their common normal): it turns off it, the
    // least turn first, rather than hang on the other callout's line.
    if (!isZeroVector(preferred) && search.sharedLines > 0) {
        // All eight turns are tried, with no stop at the first free line. Their penalties of 1 to
        // 4 are tiny beside the 20000 for a shared line, so they mainly choose between turns that
        // are otherwise equally good.
        const double angles[] = { 15.0, -15.0, 30.0, -30.0, 45.0, -45.0, 60.0, -60.0 };
        for (int k = 0; k < int(std::size(angles)); ++k) {
            const double a = angles[k] * std::numbers::pi / 180.0;
            const QPointF turned(preferred.x() * std::cos(a) - preferred.y() * std::sin(a),
                preferred.x() * std::sin(a) + preferred.y() * std::cos(a));
            // The present text point lies off the turned direction, so a point at the search
            // radius along that direction takes its place.
            const QList<QPointF> along
                = leaderTextCandidatesAlong(anchor, anchor + turned * radius, turned, radius, context.spacing);
            // 1 for the turns by 15 degrees, 2 for those by 30, ...
            const double turnPenalty = 1.0 + double(k / 2);
            for (int i = 0; i < along.size(); ++i) {
                const DimensionLineWork work
                    = buildLeaderLineWork(anchor, along[i], startOffset, dimension.layoutText(), turned, h);
                scoreLeaderPlacement(search, work, along[i], turnPenalty + i * 0.01);
            }
        }
    }

    // Line work and text point must be set before the bounds and the text box below, which are
    // computed from the updated dimension.
    dimension.lineWork = search.bestLineWork;
    dimension.textPoint = search.bestTextPoint;
    dimension.sheetBounds = projectedDimensionBounds(dimension);
    // Only `entry` is filled; nothing is appended to `context.leaderEntries` here, and later
    // searches avoid this leader only if its entry is in that list.
    entry.dimensionIndex = dimensionIndex;
    entry.segments = lineWorkSegments(search.bestLineWork);
    entry.textBox = projectedTextBox(dimension, h);
    entry.crossings = search.crossings;
    entry.baselineHits = search.baselineHits;
    entry.insidePart = search.insidePart;
    entry.clearanceHits = search.clearanceHits;
}

} // namespace velto
