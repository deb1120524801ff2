/*
 * Scores, moves and audits linear dimensions that already have their line work. Each check works
 * on a structure filled by the caller: the text side score rebuilds the dimension in place, the
 * push moves whole chains or nothing, and the order check splits its entries into comparable
 * groups and leaves the comparison to findLayoutOrderViolations. Findings go into the caller's
 * stats, added to what is already there.
 */
#include "drawing/layout/LayoutChecks.h"

#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/layout/LaneOrder.h"
#include "drawing/layout/SheetGeometry.h"
#include "drawing/sheet/SheetLayout.h"

#include <algorithm>
#include <cmath>

namespace velto {
namespace {

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

} // namespace

// The dimension is left built for the side passed last, so a caller that compares both sides must
// rebuild it with the winner afterwards.
void scoreLinearTextSide(LinearTextSideCheck& check, int side, int& conflicts, double& distance)
{
    ProjectedDimension& dimension = *check.dimension;
    dimension.rebuildLinearLineWork(check.p0, check.p1, check.direction, side);
    const QRectF box = projectedTextBox(dimension, check.textHeight);

    conflicts = 0;
    for (const QRectF& other : check.obstacleTextBoxes) {
        conflicts += textBoxesOverlap(box, other) ? 1 : 0;
    }
    // The points are read in pairs; an odd one at the end is ignored.
    for (qsizetype i = 0; i + 1 < check.obstacleSegmentPoints.size(); i += 2) {
        conflicts
            += segmentTouchesRect(check.obstacleSegmentPoints[i], check.obstacleSegmentPoints[i + 1], box) ? 1 : 0;
    }
    const QList<SheetSegment> own = lineWorkSegments(dimension.lineWork);
    // Counts texts, not segments: several own lines through one text add 1. A text that is both
    // overlapped and touched by these lines adds 2 in total.
    for (const QRectF& other : check.obstacleTextBoxes) {
        const bool touched = std::any_of(own.begin(), own.end(),
            [&other](const SheetSegment& s) { return segmentTouchesRect(s.start, s.end, other); });
        conflicts += touched ? 1 : 0;
    }
    distance = check.referenceBox.isEmpty() ? 0.0 : rectGap(box, check.referenceBox);
}

bool pushLinearDimensionOut(LinearPush& push, int entryIndex)
{
    if (push.dimensions == nullptr || entryIndex < 0 || entryIndex >= int(push.entries.size())) {
        return false;
    }
    const LinearPushEntry& entry = push.entries[std::size_t(entryIndex)];
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < push.entries.size(); ++i) {
        const bool member
            = entry.chainGroup >= 0 ? push.entries[i].chainGroup == entry.chainGroup : i == std::size_t(entryIndex);
        if (member) {
            members.push_back(i);
        }
    }
    // All new offsets are worked out and checked before anything moves, so a chain is never left
    // half pushed. With step 6 and limit 40, members at 30 and 35 both stay, because 35 + 6 passes
    // the limit.
    std::vector<double> offsets;
    for (const std::size_t i : members) {
        const LinearPushEntry& m = push.entries[i];
        if (m.dimensionIndex < 0 || m.dimensionIndex >= push.dimensions->size()) {
            return false;
        }
        // The present offset is the text anchor projected on the outward normal, so the normal
        // must have unit length for the step to be in sheet mm.
        const double offset = dot((*push.dimensions)[m.dimensionIndex].lineWork.textAnchor, m.normal) + push.step;
        if (offset > m.offsetLimit) {
            return false;
        }
        offsets.push_back(offset);
    }
    for (std::size_t k = 0; k < members.size(); ++k) {
        const LinearPushEntry& m = push.entries[members[k]];
        (*push.dimensions)[m.dimensionIndex].placeLinearAtOffset(m.p0, m.p1, m.direction, m.normal, offsets[k]);
    }
    return true;
}

void countLayoutOrderViolations(LayoutOrderCheck& check, bool chainCheck)
{
    if (check.stats == nullptr) {
        return;
    }
    // Groups by orientation, and for containment also by side.
    struct Group {
        bool horizontal;
        int sign;
        std::vector<std::size_t> members;
    };
    std::vector<Group> groups;
    for (std::size_t i = 0; i < check.entries.size(); ++i) {
        const LayoutOrderEntry& e = check.entries[i];
        // Chain checks ignore the side and put all entries of one orientation together;
        // containment keeps the two sides of the view apart.
        const int sign = chainCheck ? 0 : e.outwardSign;
        auto found = std::find_if(groups.begin(), groups.end(),
            [&](const Group& g) { return g.horizontal == e.horizontal && g.sign == sign; });
        if (found == groups.end()) {
            groups.push_back({ e.horizontal, sign, { i } });
        } else {
            found->members.push_back(i);
        }
    }

    // Gives an empty id when the dimension cannot be looked up, so the violation is still counted
    // and reported.
    auto idOf = [&check](std::size_t entry) {
        const int index = check.entries[entry].dimensionIndex;
        return check.dimensions != nullptr && index >= 0 && index < check.dimensions->size()
            ? (*check.dimensions)[index].sourceDimensionId
            : QString();
    };
    for (const Group& group : groups) {
        std::vector<LayoutOrderItem> items;
        for (const std::size_t i : group.members) {
            const LayoutOrderEntry& e = check.entries[i];
            // Containment needs a value that grows outward on either side: lines at -20 and -30
            // with sign -1 become 20 and 30, so the second counts as further out. Chains compare
            // the plain position, where only the difference matters.
            items.push_back({ e.interval, chainCheck ? e.across : e.signedAcross, e.exempt });
        }
        for (const LayoutOrderViolation& v : findLayoutOrderViolations(items, 0.05, 0.3)) {
            // The search reports both kinds at once; keeping just the requested kind stops a
            // finding from being counted by both checks.
            if (v.chainBreak != chainCheck) {
                continue;
            }
            (chainCheck ? check.stats->chainViolations : check.stats->containmentViolations) += 1;
            // The violation's indices are positions within this group, so they go back through
            // members to reach the entries.
            check.stats->collisions.append({ chainCheck ? QStringLiteral("chainBreak")
                                                        : QStringLiteral("containmentOrder"),
                idOf(group.members[std::size_t(v.first)]), idOf(group.members[std::size_t(v.second)]), check.viewId });
        }
    }
}

const DrawingViewPlacement* findViewPlacement(const SheetLayout& layout, const QString& viewId)
{
    return layout.findPlacement(viewId);
}

} // namespace velto
