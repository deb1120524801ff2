#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace velto {

// Small pieces of sheet geometry shared by the dimension layout, all in sheet
// mm with y downwards. Rectangles are normalised before use.

// Estimated box of a text at character height h: lines split at line feeds
// (empty ones kept); width max(longest line x h x 0.62, 1.8 h) + 2, height
// lines x h x 1.2 + 2, counting at least one line of one character.
QSizeF estimateTextBox(const QString& text, double textHeight);
double estimateTextWidth(const QString& text, double textHeight);

// The box the characters of a text take where the sheet draws it at
// character height h, without the room the layout keeps around it: each
// line as wide as its characters' advances in the sheet's sans-serif face
// (a digit 0.556 h, a point 0.278 h, "Ø" 0.778 h), lines 1.15 h apart, from
// the tops of the capitals of the first line to the foot of the last (its
// descenders when a character has one), taken as high below the centre as
// above it. At least one character of one line.
QSizeF drawnTextSize(const QString& text, double textHeight);

// Whether any point of the segment lies in the rectangle, edges included:
// a line that passes beside it, however near, does not meet it.
bool segmentMeetsRect(const QPointF& p1, const QPointF& p2, const QRectF& rect);

// The distance between two rectangles; 0 when they touch or overlap.
double rectGap(const QRectF& a, const QRectF& b);

// A proper crossing: both segment parameters strictly inside (1e-6, 0.999999);
// segments whose directions' cross product is below `parallelCross` in
// magnitude (parallel or degenerate), touching ends and collinear overlaps do
// not cross. The layout solver asks with 1e-9 (segmentsCross), the lane
// search with 1e-12.
bool segmentsCrossProperly(
    const QPointF& p1, const QPointF& p2, const QPointF& q1, const QPointF& q2, double parallelCross);
bool segmentsCross(const QPointF& p1, const QPointF& p2, const QPointF& q1, const QPointF& q2);

// Either end inside the rectangle grown by 0.2 (edges included), or a crossing
// of one of its edges.
bool segmentTouchesRect(const QPointF& p1, const QPointF& p2, const QRectF& rect);

// v / |v|, or (0, 0) when |v| <= 1e-9.
QPointF normalizedOrZero(const QPointF& v);

// Whether two text boxes overlap with positive area once each is shrunk by
// 0.3 on every side: boxes that only touch, or overlap by a hair, do not.
bool textBoxesOverlap(const QRectF& a, const QRectF& b);

// Whether `inner` lies wholly within `outer` (edges included); neither is
// normalised first.
bool containsRect(const QRectF& outer, const QRectF& inner);

// The largest projection of the rectangle's corners on the direction (not
// normalised).
double rectExtentAlong(const QRectF& rect, const QPointF& direction);

// p minus the nearest point of the segment a-b, its parameter clamped to
// [0, 1]; p minus a when the squared length of a-b is below
// `degenerateSquared`.
QPointF offsetFromSegment(const QPointF& p, const QPointF& a, const QPointF& b, double degenerateSquared);
// The distance from p to the segment a-b; to a when the segment is shorter
// than 1e-6.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b);

// Both components exactly zero.
bool isZeroVector(const QPointF& v);

} // namespace velto
