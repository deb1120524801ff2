/*
 * Places the leader notes of one view against everything already standing there. Dimensions that
 * may not move are collected as obstacles first; then the movable leaders are placed one by one,
 * bend-radius notes along their own direction where possible and the rest through
 * placeLeaderDimension. Further rounds place the latter again now that all have a position, and
 * the final entries feed the counters. The shared LeaderSearchContext carries the obstacles and
 * entries between these stages, so their order matters.
 */
#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/layout/DimensionSolverContext.h"
#include "drawing/layout/LeaderPlacement.h"
#include "drawing/layout/LeaderSharing.h"
#include "drawing/layout/SheetGeometry.h"
#include "drawing/sheet/SheetLayout.h"

#include <algorithm>
#include <cmath>

namespace velto {
namespace {

// A bend-radius note keeps its direction: the first distance from 3 text
// heights outward whose text stays on the sheet and clear of the ink, the
// obstacles and their texts, and whose leader runs on no other leader's
// line. False when none of the 61 distances is clear.
bool placeAlongFixedDirection(DimensionSolverContext& context, LeaderSearchContext& leaders, int index,
    const QPointF& direction, const ViewInk& ink)
{
    // The caller must have made sure that there is a witness point, since front() needs a
    // non-empty list.
    ProjectedDimension& d = (*context.dimensions)[index];
    const QPointF anchor = d.witnessPoints.front();
    const double h = context.textHeight;
    // Steps are 1 mm: at text height 3.5 the distances run from 10.5 to 70.5.
    for (int step = 0; step <= 60; ++step) {
        const QPointF candidate = anchor + direction * (3.0 * h + step);
        // Works on a copy, so a distance that fails any test leaves the real dimension untouched.
        ProjectedDimension trial = d;
        trial.lineWork = buildLeaderLineWork(anchor, candidate, 0.0, d.layoutText(), direction, h);
        const QRectF box = projectedTextBox(trial, h);
        if (!containsRect(context.innerRect, box)) {
            continue;
        }
        const QList<SheetSegment> own = lineWorkSegments(trial.lineWork);
        const bool inkInText = std::any_of(ink.segments.begin(), ink.segments.end(),
            [&box](const SheetSegment& s) { return segmentTouchesRect(s.start, s.end, box); });
        if (inkInText) {
            continue;
        }
        auto crossesAny = [&own](const QList<SheetSegment>& others) {
            return std::any_of(own.begin(), own.end(), [&others](const SheetSegment& s) {
                return std::any_of(others.begin(), others.end(),
                    [&s](const SheetSegment& q) { return segmentsCross(s.start, s.end, q.start, q.end); });
            });
        };
        if (crossesAny(ink.segments) || crossesAny(leaders.fixedSegments)
            || sharedLeaderHits(own, leaders.fixedSegments) > 0) {
            continue;
        }
        // Checks both ways of running into a settled text: the new text overlapping it, and the
        // new leader line passing through it.
        const bool touchesBox = std::any_of(
            leaders.fixedTextBoxes.begin(), leaders.fixedTextBoxes.end(), [&own, &box](const QRectF& other) {
                return textBoxesOverlap(box, other)
                    || std::any_of(own.begin(), own.end(),
                        [&other](const SheetSegment& s) { return segmentTouchesRect(s.start, s.end, other); });
            });
        if (touchesBox) {
            continue;
        }
        // Line work and text point are set before the bounds are computed from the dimension. The
        // note then joins the obstacles, so leaders placed later see it; having no leader entry,
        // it is not moved by the later rounds and adds nothing to the leader counters.
        d.lineWork = trial.lineWork;
        d.textPoint = candidate;
        d.sheetBounds = projectedDimensionBounds(d);
        leaders.fixedSegments.append(own);
        leaders.fixedTextBoxes.append(box);
        leaders.keepClearBoxes.append(box);
        return true;
    }
    return false;
}

} // namespace

void placeViewLeaders(DimensionSolverContext& context, const DimensionViewGroup& group, DimensionSolverStats& stats)
{
    const DrawingViewPlacement* placement = context.layout->findPlacement(group.viewId);
    if (placement == nullptr) {
        return;
    }
    QList<ProjectedDimension>& dims = *context.dimensions;
    const ViewInk* ink = context.inkOf(group.viewId);
    const QRectF viewRect = placement->sheetBoundsMm.normalized();

    LeaderSearchContext leaders;
    leaders.dimensions = &dims;
    leaders.textHeight = context.textHeight;
    leaders.spacing = context.laneSpacing;
    leaders.viewBox = viewRect;
    leaders.ink = ink;
    leaders.referencePoint = viewRect.center();
    leaders.drawingArea = context.innerRect;

    QList<int> movable;
    for (const int index : group.indices) {
        const ProjectedDimension& d = dims[index];
        // A leader with a preferred direction stays put when the view has no ink, and then counts
        // as an obstacle like the other fixed dimensions.
        if (d.isAdjustableLeader() && !(ink == nullptr && d.hasPreferredLeaderDirection)) {
            movable.append(index);
            continue;
        }
        leaders.fixedSegments.append(lineWorkSegments(d.lineWork));
        const QRectF box = context.textBox(index);
        leaders.fixedTextBoxes.append(box);
        // Texts of fixed leaders go into a second list as well, so the search can hold them apart
        // from the texts of other dimensions.
        if (d.lineWork.kind == LineWorkKind::Leader) {
            leaders.keepClearBoxes.append(box);
        }
    }

    for (const int index : movable) {
        const ProjectedDimension& d = dims[index];
        if (d.witnessPoints.isEmpty()) {
            continue;
        }
        const QPointF direction
            = d.hasPreferredLeaderDirection ? normalizedOrZero(d.preferredLeaderDirection) : QPointF();
        // The placing call stands last because it changes the dimension and needs valid ink. If it
        // finds no clear distance, or the direction has no length, the note falls through to the
        // general search.
        if (d.bendRadiusLeader && d.hasPreferredLeaderDirection && !isZeroVector(direction) && ink != nullptr
            && ink->hasBounds && placeAlongFixedDirection(context, leaders, index, direction, *ink)) {
            continue;
        }
        LeaderEntry entry;
        // The -1 says that this leader has no slot in leaderEntries yet; the rounds below pass its
        // slot instead.
        placeLeaderDimension(leaders, index, -1, entry);
        leaders.leaderEntries.append(entry);
    }

    // In the first pass a leader could meet only the entries placed before it, so with two or more
    // each is tried again against all the others.
    if (leaders.leaderEntries.size() > 1) {
        // The cap of four rounds ends the work even if leaders keep displacing one another.
        for (int iteration = 0; iteration < 4; ++iteration) {
            bool moved = false;
            for (int l = 0; l < leaders.leaderEntries.size(); ++l) {
                const int index = leaders.leaderEntries[l].dimensionIndex;
                const QPointF before = dims[index].textPoint;
                LeaderEntry entry;
                placeLeaderDimension(leaders, index, l, entry);
                // Stored at once, so the next leader in the same round works with the new position
                // rather than the old one.
                leaders.leaderEntries[l] = entry;
                const QPointF after = dims[index].textPoint;
                // Shifts of up to 0.05 mm count as standing still; a round without a larger one
                // ends the loop.
                moved = moved || std::hypot(after.x() - before.x(), after.y() - before.y()) > 0.05;
            }
            if (!moved) {
                break;
            }
        }
    }

    // Counted after the last round, so positions given up along the way leave no trace. The
    // counters add up across views.
    for (const LeaderEntry& entry : leaders.leaderEntries) {
        stats.leaderCrossings += entry.crossings;
        stats.leaderBaselineCrossings += entry.baselineHits;
        stats.leaderTextInsidePart += entry.insidePart;
        stats.leaderTextClearanceViolations += entry.clearanceHits;
        const QString& id = dims[entry.dimensionIndex].sourceDimensionId;
        // One finding per leader, however many crossings it has: three crossings raise the counter
        // by 3 but append a single collision.
        if (entry.crossings >= 1) {
            stats.collisions.append({ QStringLiteral("leaderCrossing"), id, QString(), group.viewId });
        }
        if (entry.insidePart > 0) {
            stats.collisions.append({ QStringLiteral("leaderTextInsidePart"), id, QString(), group.viewId });
        }
    }
}

} // namespace velto
