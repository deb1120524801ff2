#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace velto {

struct ViewInk;

// Appends the point unless the list already holds one closer than 0.15 mm.
void appendCandidatePoint(QList<QPointF>& points, const QPointF& point);

// Candidate centres for the text of a leader note without a preferred
// direction, best guesses first: a ring of 24 points around the anchor at
// the distance, 1.6 and 2.3 times it; then points just beyond each side of the
// ink's bounds (the region's when there is no ink) and of every obstacle, at
// the clearance max(0.35 spacing, 2.5); then the four outer corners. Points
// beyond the sides are clamped to the region grown by 2 spacings.
QList<QPointF> leaderTextCandidates(const QPointF& anchor, const QRectF& region, const ViewInk* ink,
    const QList<QRectF>& obstacles, const QSizeF& textSize, double distance, double spacing);

// The current text position, then points along the direction from the anchor
// at h, h + step, ..., h + 5 step, max(1.35 h, 2.5 step) and max(1.75 h,
// 3.5 step), h being the larger of the present distance and the minimum.
// Empty for a direction of length 1e-9 or less.
QList<QPointF> leaderTextCandidatesAlong(
    const QPointF& anchor, const QPointF& currentText, const QPointF& direction, double minimumDistance, double step);

} // namespace velto
