/*
 * Stateless helpers that measure text and compare points, segments and rectangles on the sheet.
 * Text has two measures: a roomy box estimated from the character count, and a close one summed
 * from character widths. The segment tests reject by bounding box before doing finer work, and the
 * crossing tests share one parametric solution. Margins are built into some tests and absent from
 * others, so similar functions are not interchangeable: segmentTouchesRect widens the rectangle,
 * segmentMeetsRect takes it as it is, and textBoxesOverlap shrinks both boxes.
 */
#include "drawing/layout/SheetGeometry.h"

#include "drawing/sheet/SheetCenterlines.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto {
namespace {

// Zero for parallel vectors; otherwise it grows with both lengths as well as with the angle.
double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

bool insideInclusive(const QPointF& p, const QRectF& r)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

} // namespace

// Five characters at 3.5 mm give 5 x 3.5 x 0.62 + 2 = 12.85 mm by 3.5 x 1.2 + 2 = 6.2 mm. Texts of
// up to two characters get the least width of 1.8 heights, and an empty text still counts as one
// line.
QSizeF estimateTextBox(const QString& text, double textHeight)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype longest = 1;
    for (const QString& line : lines) {
        longest = std::max(longest, line.size());
    }
    const double count = double(std::max<qsizetype>(lines.size(), 1));
    const double width = std::max(double(longest) * textHeight * 0.62, 1.8 * textHeight) + 2.0;
    return QSizeF(width, count * textHeight * 1.2 + 2.0);
}

namespace {

// Advance of one character in units of the character height, as the sheet's
// sans-serif face sets it; symbols from other faces are taken wide.
double characterAdvance(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return 0.556;
    }
    // Letters with unusual widths must be matched here, before the ranges below give all remaining
    // capitals 0.722 and small letters 0.556.
    switch (u) {
    case u'.':
    case u',':
    case u':':
    case u';':
    case u' ':
    case u'i':
    case u'l':
    case u'j':
    case u'f':
    case u't':
    case u'I':
        return 0.278;
    case u'-':
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'r':
        return 0.333;
    case u'+':
    case u'=':
    case u'\u00b1': // plus-minus
    case u'\u00d7': // multiplication sign
        return 0.584;
    case u'\u00b0': // degree
        return 0.4;
    case u'\u00d8': // diameter
    case u'\u00f8':
        return 0.778;
    case u'm':
    case u'M':
        return 0.833;
    case u'w':
        return 0.722;
    case u'W':
        return 0.944;
    default:
        break;
    }
    if (u >= u'A' && u <= u'Z') {
        return 0.722;
    }
    if (u >= u'a' && u <= u'z') {
        return 0.556;
    }
    return u < 0x80 ? 0.6 : 1.0;
}

bool hasDescender(QChar c)
{
    return QStringLiteral(",;()[]{}|gjpqyQ").contains(c);
}

} // namespace

QSizeF drawnTextSize(const QString& text, double textHeight)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    double widest = 0.556;
    bool descender = false;
    for (const QString& line : lines) {
        double width = 0.0;
        for (const QChar c : line) {
            width += characterAdvance(c);
            descender = descender || hasDescender(c);
        }
        widest = std::max(widest, width);
    }
    const double count = double(std::max<qsizetype>(lines.size(), 1));
    // Lines 1.15 h apart; the first line's capitals start 0.15 h below the
    // top of its line, and the last line's foot (without descenders) lies
    // 0.2 h above the bottom of its line.
    const double half = count * 0.575 - (descender ? 0.0 : 0.15);
    return QSizeF(widest * textHeight, 2.0 * half * textHeight);
}

// The box test settles most far-off segments cheaply; the rest are clipped, on copies because the
// endpoints passed in are const.
bool segmentMeetsRect(const QPointF& p1, const QPointF& p2, const QRectF& rect)
{
    const QRectF r = rect.normalized();
    if (std::max(p1.x(), p2.x()) < r.left() || std::min(p1.x(), p2.x()) > r.right()
        || std::max(p1.y(), p2.y()) < r.top() || std::min(p1.y(), p2.y()) > r.bottom()) {
        return false;
    }
    QPointF a = p1;
    QPointF b = p2;
    return clipSegmentToRect(a, b, r);
}

double estimateTextWidth(const QString& text, double textHeight)
{
    return estimateTextBox(text, textHeight).width();
}

// Zero when the rectangles touch or overlap. Apart in both directions, the distance is corner to
// corner: gaps of 3 and 4 give 5.
double rectGap(const QRectF& a, const QRectF& b)
{
    const QRectF p = a.normalized();
    const QRectF q = b.normalized();
    const double dx = std::max({ p.left() - q.right(), q.left() - p.right(), 0.0 });
    const double dy = std::max({ p.top() - q.bottom(), q.top() - p.bottom(), 0.0 });
    return std::hypot(dx, dy);
}

// Solves p1 + t r = q1 + u s and wants both parameters strictly inside their segments, so meeting
// at an endpoint is no crossing. For (0,0)-(10,0) and (5,-5)-(5,5), d is 100 and t and u are both
// 0.5. Parallel segments return false even where they lie on each other. The parallelCross limit
// is compared with an unnormalized product, so it depends on the segment lengths.
bool segmentsCrossProperly(
    const QPointF& p1, const QPointF& p2, const QPointF& q1, const QPointF& q2, double parallelCross)
{
    const QPointF r = p2 - p1;
    const QPointF s = q2 - q1;
    const double d = cross(r, s);
    if (std::abs(d) < parallelCross) {
        return false;
    }
    const QPointF w = q1 - p1;
    const double t = cross(w, s) / d;
    const double u = cross(w, r) / d;
    constexpr double lo = 1e-6;
    constexpr double hi = 0.999999;
    return t > lo && t < hi && u > lo && u < hi;
}

bool segmentsCross(const QPointF& p1, const QPointF& p2, const QPointF& q1, const QPointF& q2)
{
    return segmentsCrossProperly(p1, p2, q1, q2, 1e-9);
}

bool segmentTouchesRect(const QPointF& p1, const QPointF& p2, const QRectF& rect)
{
    // Widened by 0.2 on each side, so a near miss counts as a touch.
    const QRectF r = rect.normalized().adjusted(-0.2, -0.2, 0.2, 0.2);
    // A segment whose box misses the rectangle can neither end in it nor
    // cross an edge; the layout asks this of thousands of lines per text.
    if (std::max(p1.x(), p2.x()) < r.left() || std::min(p1.x(), p2.x()) > r.right()
        || std::max(p1.y(), p2.y()) < r.top() || std::min(p1.y(), p2.y()) > r.bottom()) {
        return false;
    }
    // A segment wholly inside crosses no edge, so its endpoints have to be checked first.
    if (insideInclusive(p1, r) || insideInclusive(p2, r)) {
        return true;
    }
    return segmentsCross(p1, p2, r.topLeft(), r.topRight()) || segmentsCross(p1, p2, r.topRight(), r.bottomRight())
        || segmentsCross(p1, p2, r.bottomRight(), r.bottomLeft()) || segmentsCross(p1, p2, r.bottomLeft(), r.topLeft());
}

// Vectors no longer than 1e-9 become exactly zero, which isZeroVector can then recognise.
QPointF normalizedOrZero(const QPointF& v)
{
    const double length = std::hypot(v.x(), v.y());
    return length > 1e-9 ? v / length : QPointF();
}

// Each box loses 0.3 per side, so boxes may run up to 0.6 into each other: 0 to 10 and 9.5 to 20
// shrink to 9.7 and 9.8 at the facing edges and do not overlap. A box 0.6 or less across never
// overlaps anything.
bool textBoxesOverlap(const QRectF& a, const QRectF& b)
{
    const QRectF p = a.normalized().adjusted(0.3, 0.3, -0.3, -0.3);
    const QRectF q = b.normalized().adjusted(0.3, 0.3, -0.3, -0.3);
    const double w = std::min(p.right(), q.right()) - std::max(p.left(), q.left());
    const double h = std::min(p.bottom(), q.bottom()) - std::max(p.top(), q.top());
    return w > 0.0 && h > 0.0 && p.width() > 0.0 && p.height() > 0.0 && q.width() > 0.0 && q.height() > 0.0;
}

// Shared edges count as contained. Neither rectangle is normalized here, so both must come in that
// way.
bool containsRect(const QRectF& outer, const QRectF& inner)
{
    return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top()
        && inner.bottom() <= outer.bottom();
}

// The farthest point of a rectangle in a direction is one of its corners. The result is a distance
// from the origin only if the direction has unit length: for 0 to 10 across, (1,0) gives 10 and
// (-1,0) gives 0.
double rectExtentAlong(const QRectF& rect, const QPointF& direction)
{
    const QPointF corners[] = { rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight() };
    double best = -std::numeric_limits<double>::infinity();
    for (const QPointF& c : corners) {
        best = std::max(best, c.x() * direction.x() + c.y() * direction.y());
    }
    return best;
}

// Gives the vector from the nearest point of the segment to p. On (0,0)-(10,0), p = (3,4) has t =
// 0.3 and offset (0,4); for (13,4), t is held at 1 and the offset is (3,4). Below
// degenerateSquared, a squared length, the segment is taken as the point a, which avoids dividing
// by zero.
QPointF offsetFromSegment(const QPointF& p, const QPointF& a, const QPointF& b, double degenerateSquared)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared < degenerateSquared) {
        return QPointF(p.x() - a.x(), p.y() - a.y());
    }
    const double t = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / lengthSquared, 0.0, 1.0);
    return QPointF(p.x() - (a.x() + t * dx), p.y() - (a.y() + t * dy));
}

// The limit of 1e-12 treats segments shorter than 1e-6 as points.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF offset = offsetFromSegment(p, a, b, 1e-12);
    return std::hypot(offset.x(), offset.y());
}

// Compares exactly, without a tolerance: a tiny vector that has not been through normalizedOrZero
// is not zero here.
bool isZeroVector(const QPointF& v)
{
    return v.x() == 0.0 && v.y() == 0.0;
}

} // namespace velto
