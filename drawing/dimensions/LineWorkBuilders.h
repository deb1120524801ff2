#pragma once

#include "drawing/dimensions/DimensionLineWork.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <array>

namespace velto {

struct DrawingView;
struct DrawingViewPlacement;
struct ProgressiveGroupLayout;
struct ProgressiveTick;

// Line work of dimensions on the sheet, in sheet mm with y downwards. Text
// sizes here are estimates for a fixed 2.5 mm character height, whatever the
// style: they only decide where texts and line ends go. A builder handed a
// non-finite number returns an empty line work rather than NaN geometry.

// How far a linear dimension's text centre stands off its dimension line,
// across the text's reading direction.
constexpr double kLinearTextLift = 2.2;

// The text height a leader's landing is sized for when the caller has no
// style at hand: the style's default.
constexpr double kDefaultNoteTextHeight = 3.5;

// Which end a linear dimension's text goes beyond when its arrows must go
// outside; Automatic takes the end nearer the text position.
enum class LinearTextSide : int { Automatic = 0, BeyondStart = 1, BeyondEnd = 2 };

// A linear dimension measuring from p0 to p1 along `direction` (normalised
// here; a zero direction measures along p0 -> p1). The dimension line runs
// through the text position but at least 8 mm from p0. Arrows point outward
// from inside; when they would touch the centred text they flip outside and
// the text moves beyond one end. Empty when there is no direction to measure
// along.
DimensionLineWork buildLinearLineWork(const QPointF& p0, const QPointF& p1, const QPointF& textPosition,
    const QPointF& direction, const QString& text, LinearTextSide textSide);

// A leader from `anchor` (its arrow moved `offset` along the leader) to a
// knee, then a landing under the text. With a preferred direction the leader
// runs along it at least 4.4 mm and the text follows the knee; without one the
// text stays at `textPosition` and the knee comes to it. The text starts
// 2.2 mm past the knee and the landing runs 1.2 mm past its end, the text
// as wide as its characters are drawn at `textHeight` (drawnTextSize, at
// least 4.5 mm), so that the leader meets the landing at its end and
// clears the first character.
DimensionLineWork buildLeaderLineWork(const QPointF& anchor, const QPointF& textPosition, double offset,
    const QString& text, const QPointF& preferredDirection, double textHeight = kDefaultNoteTextHeight);

// One member of a progressive group, mapped from the group's model layout
// into a placed view: the baseline with the origin mark, the origin's and the
// feature's extensions where they show in this view, the tick to 2 mm past
// the baseline, the arrow on the baseline and the text past the tick, raised
// 14 mm per stagger level. Empty when a point does not map or the tick is
// seen end-on.
DimensionLineWork buildProgressiveLineWork(const ProgressiveGroupLayout& group, const ProgressiveTick& tick,
    const DrawingView& view, const DrawingViewPlacement& placement);

// Estimated width of a one-line note text: 1.375 mm per UTF-16 unit, at
// least 4.5 mm.
double noteTextWidth(const QString& text);

// Tip and the two base corners of an open arrowhead `size` long (1.75 when not
// above 0) at 15 degrees to each side; all three at the tip when the
// direction has no length.
std::array<QPointF, 3> arrowheadTriangle(const QPointF& tip, const QPointF& direction, double size);

// Whether any 1.75 mm arrowhead, grown by 0.4 mm, overlaps the rectangle with
// positive area.
bool arrowsIntersectRect(const QList<DimensionArrow>& arrows, const QRectF& rect);

// The extension lines (or leader landing) in pairs, then the dimension,
// leader or baseline line unless the kind is none. Arrows and circles are not
// segments.
QList<SheetSegment> lineWorkSegments(const DimensionLineWork& lineWork);
// The end points of the same segments, in the same order.
QList<QPointF> lineWorkPoints(const DimensionLineWork& lineWork);

// The normalised bounding rectangle of the points and the extra point, at
// least 1 mm wide and high (widened about its middle).
QRectF pointsBounds(const QList<QPointF>& points, const QPointF& extraPoint);

// The sheet point of a model point in a placed view; false when the placement
// cannot map (see mapViewPointToSheet).
bool mapModelPointToSheet(
    const gp_Pnt& modelPoint, const DrawingView& view, const DrawingViewPlacement& placement, QPointF& sheetPoint);

// The unit sheet direction of a model direction in a view; (0, 0) when the
// direction is seen end-on.
QPointF viewDirection2D(const gp_Vec& direction, const DrawingView& view);

// The angle of the vector in degrees, turned by half a turn into [-90, 90) so
// that text along it never reads upside down.
double readableTextAngle(const QPointF& vector);

} // namespace velto
