#pragma once

#include "drawing/dimensions/DimensionLineWork.h"

#include <QList>
#include <QRectF>

namespace velto {

// Leaders a reader could take for one another. Two callouts whose leaders lie
// on one line (the leader of one feature running on past another feature's
// arrow, as fillets or radii lined up along their common direction do) leave
// no telling which value belongs to which feature.

// How close across, in sheet mm, one leader line lies on another.
constexpr double kSharedLeaderTolerance = 0.5;

// Whether segment `a` runs along segment `b`: nearly parallel (within about
// 6 degrees) and within kSharedLeaderTolerance of it over more than 1 mm of
// its length.
bool segmentRunsAlong(const SheetSegment& a, const SheetSegment& b);

// How many of `own` segments run along a leader segment of `others` (either
// way) or pass within kSharedLeaderTolerance of one of its ends (an arrow's
// tip, a knee, a landing's end). Segments of `others` that are not leaders
// do not count.
int sharedLeaderHits(const QList<SheetSegment>& own, const QList<SheetSegment>& others);

// Whether two callouts' leaders share a line: a segment of either runs along
// or passes over an end of the other's leader, or runs through the other's
// text box.
bool leadersShareALine(
    const QList<SheetSegment>& a, const QRectF& aText, const QList<SheetSegment>& b, const QRectF& bText);

} // namespace velto
