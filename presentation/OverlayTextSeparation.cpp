#include "presentation/OverlayTextSeparation.h"

#include "core/DimensionValueText.h"
#include "core/LinearDimensionLayout.h"
#include "presentation/NullPaintDevice.h"
#include "presentation/OverlayDrawers.h"
#include "presentation/OverlayPainting.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

namespace velto {

namespace {

// Texts that share less than this (pixels) are taken as touching, not
// overlapping.
constexpr double kTouching = 0.5;
// The gap a moved text keeps from the others, in its text heights, so that
// two values do not read as one.
constexpr double kClearance = 0.3;
// The gap a text must have from those painted before it to stay where it
// is: the same, since values in a row less than a word space apart read as
// one number.
constexpr double kLeastGap = kClearance;
// Grid cells in overlay pixels; a box spanning more cells than this in
// either direction is kept apart and compared with every query.
constexpr double kCellPixels = 64.0;
constexpr int kMostCellsAcross = 64;
// Places tried on each side of a text before it gives up and stays.
constexpr int kMostStepsPerSide = 80;
// Layouts of a frame, each keeping the texts the one before left stuck.
constexpr int kMostRounds = 4;
// How far out, in its text heights, a linear value is taken with its line
// when no place along its own line is free; and the lanes further out, a
// lane pitch apart, along whose lines a place is then looked for.
constexpr double kMostOut = 12.0;
constexpr int kMostLanes = 4;
// Another dimension's line keeps this much of a value's height from it: a
// line touching a value strikes it through, while the line a neighbour in
// one chain shares, a little below the value, stays clear.
constexpr double kLineGap = 0.075;
// Parallel dimension lines stand a text height plus the text gap apart, as
// on the sheet (5.8 at a text 3.5 high), so that a value clears the line of
// its neighbour: a value taken out keeps this much of its height between
// its box and another's line, and its own line as much from another's value
// (its box stands 0.15 of its height off its line and is about 1.1 high).
constexpr double kLanePitch = 5.8 / 3.5;
constexpr double kLaneLineGap = kLanePitch - 1.25;
// Where a view has no room for a stack of parallel lines at the lane pitch,
// they close up, a tenth of a text height at a time, to no less than a text
// height and the least gap apart: the values between them still clear the
// next line.
constexpr double kLeastPitch = 1.0 + kLeastGap;
constexpr double kPitchStep = 0.1;
// The clear band a line is broken over round a value it would run through,
// in the value's heights: as wide as the least gap between two values.
constexpr double kBand = kLeastGap;
// A line is broken at a value it comes nearer to than this many pixels as
// well, however small the value: a line a pixel wide covers the pixel it
// runs through, and a glyph's smoothed edge, and its ink where it reaches
// past its advance, half a pixel beyond its box.
constexpr double kGrazePixels = 1.5;

struct TextBox {
    std::array<QPointF, 4> corners;
    QRectF bounds;
    // Unit normals of its two pairs of sides; zero for a side of no length.
    std::array<QPointF, 2> normals;
};

bool finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// False for a box with a corner that is not a number.
bool makeBox(const std::array<QPointF, 4>& corners, TextBox& box)
{
    box.corners = corners;
    double minX = box.corners[0].x();
    double maxX = minX;
    double minY = box.corners[0].y();
    double maxY = minY;
    for (const QPointF& p : box.corners) {
        if (!finite(p))
            return false;
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    box.bounds = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
    for (int i = 0; i < 2; ++i) {
        const QPointF edge = box.corners[std::size_t(i) + 1] - box.corners[std::size_t(i)];
        const double length = std::sqrt(QPointF::dotProduct(edge, edge));
        box.normals[std::size_t(i)] = length > 1e-12 ? QPointF(-edge.y(), edge.x()) / length : QPointF();
    }
    return true;
}

bool makeBox(const QTransform& transform, const QRectF& rect, TextBox& box)
{
    return makeBox({ transform.map(rect.topLeft()), transform.map(rect.topRight()), transform.map(rect.bottomRight()),
                       transform.map(rect.bottomLeft()) },
        box);
}

TextBox moved(const TextBox& box, const QPointF& by)
{
    TextBox out = box;
    for (QPointF& p : out.corners)
        p += by;
    out.bounds.translate(by);
    return out;
}

// Whether `axis` separates the two boxes by at least the touching margin.
bool separatedAlong(const TextBox& a, const TextBox& b, const QPointF& n, double margin)
{
    if (n.isNull())
        return false;
    double aMin = QPointF::dotProduct(a.corners[0], n);
    double aMax = aMin;
    double bMin = QPointF::dotProduct(b.corners[0], n);
    double bMax = bMin;
    for (int i = 1; i < 4; ++i) {
        const double pa = QPointF::dotProduct(a.corners[i], n);
        const double pb = QPointF::dotProduct(b.corners[i], n);
        aMin = std::min(aMin, pa);
        aMax = std::max(aMax, pa);
        bMin = std::min(bMin, pb);
        bMax = std::max(bMax, pb);
    }
    return aMax - bMin <= margin || bMax - aMin <= margin;
}

// Two text boxes (parallelograms on screen) overlap unless an edge normal of
// one of them separates them: by more than -margin pixels (a negative margin
// asks for a gap, a positive one lets them share a sliver).
bool overlaps(const TextBox& a, const TextBox& b, double margin)
{
    if (a.bounds.right() - b.bounds.left() <= margin || b.bounds.right() - a.bounds.left() <= margin
        || a.bounds.bottom() - b.bounds.top() <= margin || b.bounds.bottom() - a.bounds.top() <= margin)
        return false;
    for (const TextBox* box : { &a, &b }) {
        for (const QPointF& normal : box->normals) {
            if (separatedAlong(a, b, normal, margin))
                return false;
        }
    }
    return true;
}

double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

bool segmentsMeet(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d)
{
    const double d1 = cross(b - a, c - a);
    const double d2 = cross(b - a, d - a);
    const double d3 = cross(d - c, a - c);
    const double d4 = cross(d - c, b - c);
    return ((d1 > 0.0) != (d2 > 0.0)) && ((d3 > 0.0) != (d4 > 0.0));
}

double pointSegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double length2 = QPointF::dotProduct(d, d);
    const double t = length2 > 0.0 ? std::clamp(QPointF::dotProduct(p - a, d) / length2, 0.0, 1.0) : 0.0;
    const QPointF q = a + t * d - p;
    return std::hypot(q.x(), q.y());
}

bool inside(const TextBox& box, const QPointF& p)
{
    bool positive = false;
    bool negative = false;
    for (std::size_t i = 0; i < 4; ++i) {
        const double side = cross(box.corners[(i + 1) % 4] - box.corners[i], p - box.corners[i]);
        positive = positive || side > 0.0;
        negative = negative || side < 0.0;
    }
    return !(positive && negative);
}

// Whether the segment runs through the box or comes within `gap` pixels of
// it.
bool lineNearBox(const QLineF& line, const TextBox& box, double gap)
{
    if (!box.bounds.adjusted(-gap, -gap, gap, gap)
             .intersects(QRectF(line.p1(), line.p2()).normalized().adjusted(-0.5, -0.5, 0.5, 0.5)))
        return false;
    if (inside(box, line.p1()) || inside(box, line.p2()))
        return true;
    for (std::size_t i = 0; i < 4; ++i) {
        const QPointF& a = box.corners[i];
        const QPointF& b = box.corners[(i + 1) % 4];
        if (segmentsMeet(line.p1(), line.p2(), a, b))
            return true;
        if (gap > 0.0
            && (pointSegmentDistance(a, line.p1(), line.p2()) < gap || pointSegmentDistance(line.p1(), a, b) < gap
                || pointSegmentDistance(line.p2(), a, b) < gap))
            return true;
    }
    return false;
}

// The lines a value is kept clear of: none, other records' arrowheads
// alone (which a value is never drawn through: an arrowhead is not broken,
// where a line is), their dimension lines and arrowheads, or every line of
// theirs (extension and leader lines, landings too).
enum class Lines { None, Arrowheads, Dimension, All };

// A line of a record as drawn for where its value stands.
struct DrawnLine {
    gp_Pnt from;
    gp_Pnt to;
    QLineF screen;
    bool dimension = false; // its dimension line, or that line run on to its text
    // A line its own value stands on or by (dimension line, run-on, leader
    // and landing): never broken for that value.
    bool underText = false;
    // A stroke of an arrowhead: kept clear of, never broken.
    bool arrowhead = false;
};

// The value texts placed so far, bucketed by the grid cells their bounds
// cover, so that a query looks only at its neighbours, and every record's
// lines: where it was placed, or where its record puts them while it has
// not been.
class PlacedTexts {
public:
    explicit PlacedTexts(std::size_t records)
        : lines(records)
    {
    }

    // Whether the box lands on a placed text (within `margin`, as
    // `overlaps` takes it) or another record's line of the kind `which`
    // comes within `lineGap` of it. The boxes and lines of `except`'s
    // record are left out.
    bool collides(const TextBox& box, double margin, int except, double lineGap, Lines which)
    {
        return collidesWithText(box, margin, except)
            || (which != Lines::None && crossedByLine(box, lineGap, except, which));
    }

    // Whether the line runs through a placed text of another record than
    // `except`, or within `gap` of one.
    bool lineCrossesText(const QLineF& line, double gap, int except)
    {
        if (!std::isfinite(line.x1()) || !std::isfinite(line.y1()) || !std::isfinite(line.x2())
            || !std::isfinite(line.y2()))
            return false;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (owners[i] != except && lineNearBox(line, boxes[i], gap))
                return true;
        return false;
    }

    // Whether another record than `except` has a dimension line parallel to
    // `line` (within about a degree), its span overlapping this one's by
    // more than a pixel, nearer to it than `apart`.
    bool nearParallelLine(const QLineF& line, double apart, int except) const
    {
        const double length = line.length();
        if (!(length >= 1.0) || !std::isfinite(length))
            return false;
        const QPointF u = (line.p2() - line.p1()) / length;
        const QPointF n(-u.y(), u.x());
        for (std::size_t owner = 0; owner < lines.size(); ++owner) {
            if (int(owner) == except)
                continue;
            for (const Line& other : lines[owner]) {
                if (!other.dimension)
                    continue;
                const QPointF d = other.screen.p2() - other.screen.p1();
                const double l = std::hypot(d.x(), d.y());
                if (!(l >= 1.0) || std::abs(cross(u, d)) > 0.02 * l)
                    continue;
                const double a = QPointF::dotProduct(other.screen.p1() - line.p1(), u);
                const double b = QPointF::dotProduct(other.screen.p2() - line.p1(), u);
                if (std::min(length, std::max(a, b)) - std::max(0.0, std::min(a, b)) <= 1.0)
                    continue;
                if (std::abs(QPointF::dotProduct(other.screen.p1() - line.p1(), n)) < apart)
                    return true;
            }
        }
        return false;
    }

    // The record's lines from now on.
    void setLines(int owner, const std::vector<DrawnLine>& drawn)
    {
        std::vector<Line>& kept = lines[std::size_t(owner)];
        kept.clear();
        for (const DrawnLine& d : drawn) {
            const QLineF& line = d.screen;
            if (std::isfinite(line.x1()) && std::isfinite(line.y1()) && std::isfinite(line.x2())
                && std::isfinite(line.y2()) && line.length() >= 1.0)
                kept.push_back(
                    { line, QRectF(line.p1(), line.p2()).normalized(), d.dimension, d.underText, d.arrowhead });
        }
    }

    // Whether a line of the kind `which` runs through the box or within
    // `gap` of it: another record's than `except`, or an extension line of
    // its own (one that runs through its own value as much as another's
    // would).
    bool crossedByLine(const TextBox& box, double gap, int except, Lines which)
    {
        const QRectF reach = box.bounds.adjusted(-gap - 0.5, -gap - 0.5, gap + 0.5, gap + 0.5);
        for (std::size_t owner = 0; owner < lines.size(); ++owner) {
            const bool own = int(owner) == except;
            if (own && which != Lines::All)
                continue;
            for (const Line& line : lines[owner])
                if ((line.arrowhead || (line.dimension && which != Lines::Arrowheads) || which == Lines::All)
                    && !(own && line.underText) && reach.intersects(line.bounds.adjusted(-0.5, -0.5, 0.5, 0.5))
                    && lineNearBox(line.screen, box, gap))
                    return true;
        }
        return false;
    }

    bool collidesWithText(const TextBox& box, double margin, int except)
    {
        ++round;
        const auto counts = [&](int i) { return owners[std::size_t(i)] != except; };
        for (int i : oversized)
            if (counts(i) && overlaps(box, boxes[std::size_t(i)], margin))
                return true;
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        const double reach = std::max(0.0, -margin);
        if (!cellSpan(box.bounds.adjusted(-reach, -reach, reach, reach), x0, y0, x1, y1)) {
            for (std::size_t i = 0; i < boxes.size(); ++i)
                if (counts(int(i)) && overlaps(box, boxes[i], margin))
                    return true;
            return false;
        }
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const auto it = cells.find(key(x, y));
                if (it == cells.end())
                    continue;
                for (int i : it->second) {
                    if (seen[std::size_t(i)] == round)
                        continue;
                    seen[std::size_t(i)] = round;
                    if (counts(i) && overlaps(box, boxes[std::size_t(i)], margin))
                        return true;
                }
            }
        }
        return false;
    }

    void add(const TextBox& box, int owner)
    {
        const int index = static_cast<int>(boxes.size());
        boxes.push_back(box);
        owners.push_back(owner);
        seen.push_back(0);
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        if (!cellSpan(box.bounds, x0, y0, x1, y1)) {
            oversized.push_back(index);
            return;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                cells[key(x, y)].push_back(index);
    }

private:
    static std::uint64_t key(int x, int y) { return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(y); }

    // False for bounds too large (or too far out) to bucket.
    static bool cellSpan(const QRectF& bounds, int& x0, int& y0, int& x1, int& y1)
    {
        constexpr double limit = 1e6;
        if (!(std::abs(bounds.left()) < limit && std::abs(bounds.right()) < limit && std::abs(bounds.top()) < limit
                && std::abs(bounds.bottom()) < limit))
            return false;
        x0 = static_cast<int>(std::floor(bounds.left() / kCellPixels));
        x1 = static_cast<int>(std::floor(bounds.right() / kCellPixels));
        y0 = static_cast<int>(std::floor(bounds.top() / kCellPixels));
        y1 = static_cast<int>(std::floor(bounds.bottom() / kCellPixels));
        return x1 - x0 < kMostCellsAcross && y1 - y0 < kMostCellsAcross;
    }

    struct Line {
        QLineF screen;
        QRectF bounds;
        bool dimension = false;
        bool underText = false;
        bool arrowhead = false;
    };

    std::vector<TextBox> boxes;
    std::vector<int> owners;
    std::vector<std::vector<Line>> lines; // by owner
    std::vector<unsigned> seen;
    std::vector<int> oversized;
    std::unordered_map<std::uint64_t, std::vector<int>> cells;
    unsigned round = 0;
};

// A value text as it will be painted, and the line it can be moved along.
struct MovableText {
    TextBox box;
    gp_Vec along; // unit model direction it moves in
    QPointF screenAlong; // overlay pixels per model unit along it
    // A leader's text moves only away from its leader, along the landing;
    // a linear one either way along its dimension line.
    bool outwardOnly = false;
    double halfLine = 0.0; // pixels, of a linear record's dimension line
    double halfText = 0.0; // the text's half extent along the line, pixels
    double height = 0.0; // pixels
    // A linear record's dimension line on screen, and the way out from its
    // geometry to further lanes: a unit model direction and the overlay
    // pixels per model unit along it (zero where it has none).
    QLineF line;
    gp_Vec across;
    QPointF screenAcross;
    // A leader's text, which has no side its geometry lies on, goes across
    // its landing either way.
    bool acrossBothWays = false;
    // Where the overlay writes the text, when that differs from its box.
    QRectF written;
    // The strokes of a linear record's arrowheads on screen: taken out with
    // its line, they must not land on a value either, since an arrowhead is
    // never broken.
    std::vector<QLineF> arrows;
    // A leader's arrowhead, drawn from its landing's start to its tip, on
    // screen: a text taken across its landing takes the landing's start
    // along, and the arrowhead turns with the leader.
    bool leaderArrow = false;
    QPointF landingStart;
    QPointF tip;
    overlay::PainterStyle arrowStyle;
};

// Whether the text, moved by `by`, lies inside `view` (any place when it is
// empty), both where the kernel and where the overlay would write it.
bool insideView(const MovableText& text, const QPointF& by, const QRectF& view)
{
    return view.isEmpty()
        || (view.contains(moved(text.box, by).bounds)
            && (text.written.isNull() || view.contains(text.written.translated(by))));
}

// The text's extent along the screen direction `u` and its height.
void measureAlong(MovableText& text, const QPointF& u)
{
    double low = QPointF::dotProduct(text.box.corners[0], u);
    double high = low;
    for (const QPointF& p : text.box.corners) {
        low = std::min(low, QPointF::dotProduct(p, u));
        high = std::max(high, QPointF::dotProduct(p, u));
    }
    text.halfText = 0.5 * (high - low);
    const QPointF side = text.box.corners[3] - text.box.corners[0];
    text.height = std::hypot(side.x(), side.y());
}

// How far below its baseline the ink of the text reaches, in the text's
// own pixels: the tails of "p" or "(" in a note, nothing for digits.
double inkBelowBaseline(const QString& text, const overlay::PainterStyle& style)
{
    if (text.isEmpty())
        return 0.0;
    const double below = QFontMetricsF(overlay::makeTextFont(style)).tightBoundingRect(text).bottom();
    return std::isfinite(below) ? std::max(0.0, below) : 0.0;
}

// The box a value's text covers, in its own pixels, from the advance box
// `measured` of its text (baseline at y = 0): the kernel stands the whole
// line, its descent too, on the anchor, a little above the line; the
// overlay writes it from the same anchor, and its digits have no descent.
// The box both cover reaches no lower than the anchor, so that the line of
// a neighbour in one chain, level with the value's own, stays clear of it;
// but a glyph whose ink hangs below the baseline (the overlay draws it
// there) takes the box down with it.
QRectF valueBox(const QRectF& measured, const QString& text, const overlay::PainterStyle& style)
{
    QRectF rect = measured.translated(0.0, -measured.bottom());
    rect.setBottom(rect.bottom() + inkBelowBaseline(text, style));
    return rect;
}

bool linearText(const DimensionRecord& record, const overlay::ProjectionFunction& project, double worldUnitsPerPixel,
    double drawingScale, MovableText& text)
{
    LinearDimensionLayout layout;
    double scale = 1.0;
    if (!overlayLinearLayout(record, worldUnitsPerPixel, drawingScale, layout, scale))
        return false;
    const overlay::PainterStyle style = overlayRecordStyle(record, scale);
    const QRectF measured = overlay::planarValueTextRect(makeDimensionTextParts(record), style, 0.5);
    if (measured.isEmpty())
        return false;
    const QRectF rect = valueBox(measured, joinDimensionTextParts(makeDimensionTextParts(record)), style);
    const QTransform transform
        = overlay::planeTransform(project, layout.textAbove, layout.textDirection, layout.textNormal, style, rect);
    if (!makeBox(transform, rect, text.box))
        return false;
    TextBox written;
    if (makeBox(overlay::planeTransform(
                    project, layout.textAbove, layout.textDirection, layout.textNormal, style, measured),
            measured, written))
        text.written = written.bounds;
    const gp_Vec line(layout.dimensionStart, layout.dimensionEnd);
    const double length = line.Magnitude();
    if (!(length > 0.0) || !std::isfinite(length))
        return true;
    text.along = line / length;
    const QPointF screenLine = project(layout.dimensionEnd) - project(layout.dimensionStart);
    const double pixels = std::hypot(screenLine.x(), screenLine.y());
    if (!(pixels >= 1.0) || !std::isfinite(pixels))
        return true;
    text.screenAlong = screenLine / length;
    text.halfLine = 0.5 * pixels;
    text.line = QLineF(project(layout.dimensionStart), project(layout.dimensionEnd));
    measureAlong(text, screenLine / pixels);
    for (const auto& [base, tip] : { std::pair { layout.arrowBase1, layout.dimensionStart },
             std::pair { layout.arrowBase2, layout.dimensionEnd } })
        for (const QLineF& stroke : overlay::arrowheadStrokes(project(base), project(tip), style.arrowHalfWidth, style))
            text.arrows.push_back(stroke);
    // Out from the geometry, as the extension lines run; across the line.
    const gp_Vec e = line / length;
    gp_Vec out(layout.extensionStart1, layout.extensionEnd1);
    if (out.SquareMagnitude() <= 0.0)
        out = gp_Vec(layout.extensionStart2, layout.extensionEnd2);
    out -= e * out.Dot(e);
    const double outLength = out.Magnitude();
    if (outLength > 1e-9 * length && std::isfinite(outLength)) {
        text.across = out / outLength;
        const QPointF screenOut = project(layout.dimensionStart.Translated(text.across * length)) - text.line.p1();
        if (std::isfinite(screenOut.x()) && std::isfinite(screenOut.y())
            && std::hypot(screenOut.x(), screenOut.y()) >= 1.0)
            text.screenAcross = screenOut / length;
    }
    return true;
}

bool leaderText(const DimensionRecord& record, const overlay::ProjectionFunction& project, double worldUnitsPerPixel,
    double drawingScale, MovableText& text)
{
    LeaderNoteLayout layout;
    DimensionTextParts parts;
    double scale = 1.0;
    if (!overlayLeaderLayout(record, worldUnitsPerPixel, drawingScale, layout, parts, scale))
        return false;
    const overlay::PainterStyle style = overlayRecordStyle(record, scale);
    const double anchor = gp_Vec(layout.textDirection).Dot(gp_Vec(layout.landingDirection)) >= 0.0 ? 0.0 : 1.0;
    const QRectF measured = overlay::planarValueTextRect(parts, style, anchor);
    if (measured.isEmpty())
        return false;
    // Standing on its anchor, as a linear value's box does.
    const QRectF rect = valueBox(measured, joinDimensionTextParts(parts), style);
    const QTransform transform
        = overlay::planeTransform(project, layout.knee, layout.textDirection, layout.textNormal, style, rect);
    if (!makeBox(transform, rect, text.box))
        return false;
    TextBox written;
    if (makeBox(overlay::planeTransform(project, layout.knee, layout.textDirection, layout.textNormal, style, measured),
            measured, written))
        text.written = written.bounds;
    text.outwardOnly = true;
    text.along = gp_Vec(layout.landingDirection);
    text.leaderArrow = true;
    text.landingStart = project(layout.landingStart);
    text.tip = project(layout.tip);
    text.arrowStyle = style;
    const double probe = rect.width() * scale;
    if (!(probe > 0.0) || !std::isfinite(probe))
        return true;
    const QPointF screenLine = project(layout.knee.Translated(text.along * probe)) - project(layout.knee);
    const double pixels = std::hypot(screenLine.x(), screenLine.y());
    if (!(pixels >= 1.0) || !std::isfinite(pixels))
        return true;
    text.screenAlong = screenLine / probe;
    measureAlong(text, screenLine / pixels);
    // Across its landing, square to it in the text's plane.
    const gp_Vec up = gp_Vec(layout.textNormal).Crossed(gp_Vec(layout.landingDirection));
    if (up.Magnitude() > 1e-12) {
        text.across = up.Normalized();
        const QPointF screenUp = project(layout.knee.Translated(text.across * probe)) - project(layout.knee);
        if (std::isfinite(screenUp.x()) && std::isfinite(screenUp.y())
            && std::hypot(screenUp.x(), screenUp.y()) >= 1.0) {
            text.screenAcross = screenUp / probe;
            text.acrossBothWays = true;
        }
    }
    return true;
}

// Whether a linear value moved `s` pixels along its line (and by `lane`),
// standing past an end of it, has the line run on out to it along another
// record's parallel dimension line, nearer to it than a text height and the
// least gap.
bool runsAlongAnother(const MovableText& text, double s, const QPointF& lane, PlacedTexts& placed, int owner)
{
    if (text.line.isNull() || !(text.halfLine > 0.0))
        return false;
    const QPointF u = (text.line.p2() - text.line.p1()) / text.line.length();
    QPointF centre;
    for (const QPointF& corner : text.box.corners)
        centre += 0.25 * corner;
    const QPointF middle = text.line.center();
    const double at = QPointF::dotProduct(centre - middle, u) + s;
    double from = 0.0;
    double to = 0.0;
    if (at + text.halfText > text.halfLine) {
        from = text.halfLine;
        to = at + text.halfText;
    } else if (at - text.halfText < -text.halfLine) {
        from = -text.halfLine;
        to = at - text.halfText;
    } else {
        return false;
    }
    const QLineF runout(middle + from * u + lane, middle + to * u + lane);
    return placed.nearParallelLine(runout, kLeastPitch * text.height, owner);
}

// The nearest place along the line, in pixels from where the text is, that
// leaves it clear of the texts placed for other records than `owner` and
// inside `view` (when it is not empty): for a linear text wholly between
// the line's ends or wholly past one of them, for a leader's further out
// along its landing. Zero when none is found. The text is looked at `lane`
// (screen pixels) away from where it is, and kept clear of the other
// records' lines `which` names.
double freePlace(const MovableText& text, PlacedTexts& placed, const QRectF& view, int owner, Lines which,
    const QPointF& lane = QPointF())
{
    const double pixelsPerUnit = std::hypot(text.screenAlong.x(), text.screenAlong.y());
    if (!(text.height > 0.0) || !(pixelsPerUnit > 0.0) || !std::isfinite(pixelsPerUnit)
        || (!text.outwardOnly && !(text.halfLine > 0.0)))
        return 0.0;
    const double reach = text.outwardOnly ? 2.0 * text.halfText + 12.0 * text.height
                                          : text.halfLine + text.halfText + 6.0 * text.height;
    const double step = std::max({ 0.25 * text.height, reach / kMostStepsPerSide, 1.0 });
    const QPointF u = text.screenAlong / pixelsPerUnit;
    const double outsideFrom = text.halfLine + text.halfText + 0.25 * text.height;
    for (int k = 1; k <= kMostStepsPerSide && k * step <= reach; ++k) {
        for (const double sign : { 1.0, -1.0 }) {
            if (text.outwardOnly && sign < 0.0)
                continue;
            const double s = sign * k * step;
            const bool inside = std::abs(s) + text.halfText <= text.halfLine;
            const bool outside = std::abs(s) >= outsideFrom;
            if (!(text.outwardOnly || inside || outside))
                continue;
            // A value moved out of the view could not be read at all.
            const TextBox candidate = moved(text.box, s * u + lane);
            if (!insideView(text, s * u + lane, view))
                continue;
            // Past an end its line runs on out to it: not along another
            // dimension's line, where the two values would read as one
            // number and the arrowheads as one line's.
            if (!text.outwardOnly && runsAlongAnother(text, s, lane, placed, owner))
                continue;
            if (!placed.collides(candidate, -kClearance * text.height, owner, kLineGap * text.height, which))
                return s;
        }
    }
    return 0.0;
}

// The text of a record the frame may move; false for kinds it leaves where
// they are and records that cannot be laid out.
bool movableText(const DimensionRecord& record, const overlay::ProjectionFunction& project, double worldUnitsPerPixel,
    double drawingScale, MovableText& text)
{
    if (!isOverlayDrawable(record))
        return false;
    switch (overlayKind(record)) {
    case OverlayKind::Linear:
        return linearText(record, project, worldUnitsPerPixel, drawingScale, text);
    case OverlayKind::Leader:
    case OverlayKind::Radial:
        return leaderText(record, project, worldUnitsPerPixel, drawingScale, text);
    default:
        return false;
    }
}

// What the frame knows of a record's texts: where they stand where the
// record puts them and, for a value it may move, the line it moves along.
struct FrameTexts {
    bool movable = false;
    MovableText text;
    // Every text of the record where its record puts it: a movable value's
    // own box, or what its drawer reports it paints (for a text with a line
    // below it, and for records whose texts never move).
    std::vector<TextBox> home;
    // The lines of a linear record (its value `textWidth` model units wide)
    // or of a leader, radius or diameter, where its record puts them.
    enum class Shape { None, Linear, Leader, Angle } shape = Shape::None;
    LinearDimensionLayout linear;
    double textWidth = 0.0;
    LeaderNoteLayout leader;
    AngleDimensionLayout angle;
    // What its lines are drawn with (the arrowheads' pixel size).
    overlay::PainterStyle style;
    // Pixels out from its geometry its line is taken to stand clear of the
    // parallel lines inside it (stackParallelLines); `text` and `home`
    // stand there.
    double stackedOut = 0.0;
};

bool finitePoint(const gp_Pnt& p)
{
    return std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z());
}

// The record's lines as drawn with its value moved by `shift` (model units).
std::vector<DrawnLine> drawnLines(
    const FrameTexts& texts, const gp_Vec& shift, const overlay::ProjectionFunction& project)
{
    std::vector<DrawnLine> lines;
    const auto add = [&](const gp_Pnt& from, const gp_Pnt& to, bool dimension, bool underText) {
        if (finitePoint(from) && finitePoint(to) && from.SquareDistance(to) > 0.0)
            lines.push_back({ from, to, QLineF(project(from), project(to)), dimension, underText, false });
    };
    // Arrowheads are drawn on screen at their pixel size, whatever plane
    // their line lies in: as seen, not as laid into the plane.
    const auto arrow = [&](const gp_Pnt& base, const gp_Pnt& tip) {
        if (!finitePoint(base) || !finitePoint(tip))
            return;
        for (const QLineF& stroke :
            overlay::arrowheadStrokes(project(base), project(tip), texts.style.arrowHalfWidth, texts.style))
            lines.push_back({ tip, tip, stroke, false, true, true });
    };
    if (texts.shape == FrameTexts::Shape::Linear) {
        LinearDimensionLayout layout = texts.linear;
        if (shift.SquareMagnitude() > 0.0)
            moveLinearText(layout, shift, texts.textWidth);
        add(layout.dimensionStart, layout.dimensionEnd, true, true);
        if (layout.hasTextRunout)
            add(layout.runoutStart, layout.runoutEnd, true, true);
        if (layout.hasAuxiliary1)
            add(layout.auxiliaryStart1, layout.auxiliaryEnd1, false, false);
        if (layout.hasAuxiliary2)
            add(layout.auxiliaryStart2, layout.auxiliaryEnd2, false, false);
        add(layout.extensionStart1, layout.extensionEnd1, false, false);
        add(layout.extensionStart2, layout.extensionEnd2, false, false);
        if (layout.hasCornerExtension) {
            add(layout.cornerApex, layout.cornerLeg0, false, false);
            add(layout.cornerApex, layout.cornerLeg1, false, false);
        }
        arrow(layout.arrowBase1, layout.dimensionStart);
        arrow(layout.arrowBase2, layout.dimensionEnd);
    } else if (texts.shape == FrameTexts::Shape::Leader) {
        LeaderNoteLayout layout = texts.leader;
        if (shift.SquareMagnitude() > 0.0)
            moveLeaderText(layout, shift);
        // The kernel draws the leader from the arrowhead's base, the
        // overlay from its tip: a little apart, and both are broken where
        // they run through a value.
        add(layout.arrowBase, layout.landingStart, false, true);
        add(layout.tip, layout.landingStart, false, true);
        add(layout.landingStart, layout.landingEnd, false, true);
        // The overlay points it from the landing's start.
        arrow(layout.landingStart, layout.tip);
    } else if (texts.shape == FrameTexts::Shape::Angle) {
        // An angle never moves its value; its rays and its arc, chord by
        // chord as drawn, are broken at the other values, and its value
        // stands on its own arc.
        const AngleDimensionLayout& layout = texts.angle;
        add(layout.vertex, layout.extensionEnd1, false, false);
        add(layout.vertex, layout.extensionEnd2, false, false);
        const double sweep = layout.drawnArcTo - layout.drawnArcFrom;
        const int n = overlay::arcSegmentCount(sweep);
        for (int i = 1; i <= n; ++i)
            add(arcPoint(layout, layout.drawnArcFrom + (i - 1) * sweep / n),
                arcPoint(layout, layout.drawnArcFrom + i * sweep / n), false, true);
        arrow(layout.arrowBase1, layout.arcStart);
        arrow(layout.arrowBase2, layout.arcEnd);
    }
    return lines;
}

// The lines of a record drawn by the frame: a linear one's, a leader's, a
// radius's or a diameter's.
void layOutLines(const DimensionRecord& record, double worldUnitsPerPixel, double drawingScale, FrameTexts& texts)
{
    switch (overlayKind(record)) {
    case OverlayKind::Linear: {
        double scale = 1.0;
        if (!overlayLinearLayout(record, worldUnitsPerPixel, drawingScale, texts.linear, scale))
            return;
        const double width
            = overlay::planarValueTextRect(makeDimensionTextParts(record), overlayRecordStyle(record, scale), 0.5)
                  .width();
        texts.textWidth = std::isfinite(width) ? width * scale : 0.0;
        texts.style = overlayRecordStyle(record, scale);
        texts.shape = FrameTexts::Shape::Linear;
        return;
    }
    case OverlayKind::Leader:
    case OverlayKind::Radial: {
        DimensionTextParts parts;
        double scale = 1.0;
        if (overlayLeaderLayout(record, worldUnitsPerPixel, drawingScale, texts.leader, parts, scale)) {
            texts.style = overlayRecordStyle(record, scale);
            texts.shape = FrameTexts::Shape::Leader;
        }
        return;
    }
    case OverlayKind::Angle: {
        double scale = 1.0;
        if (overlayAngleLayout(record, worldUnitsPerPixel, drawingScale, texts.angle, scale)) {
            texts.style = overlayRecordStyle(record, scale);
            texts.shape = FrameTexts::Shape::Angle;
        }
        return;
    }
    default:
        return;
    }
}

std::vector<FrameTexts> frameTexts(const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale)
{
    const overlay::ProjectionFunction project = makeProjection(projection);
    NullPaintDevice device;
    QPainter measuring(&device);
    overlay::TextBoxList painted;
    std::vector<FrameTexts> frame(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i] == nullptr)
            continue;
        const DimensionRecord& record = *records[i];
        FrameTexts& texts = frame[i];
        texts.movable = movableText(record, project, worldUnitsPerPixel, drawingScale, texts.text);
        if (isOverlayDrawable(record))
            layOutLines(record, worldUnitsPerPixel, drawingScale, texts);
        if (texts.movable && record.style.belowText.isEmpty()) {
            texts.home = { texts.text.box };
            continue;
        }
        // A text below the line moves with the value; the drawer says where
        // both stand.
        painted.clear();
        drawOverlayDimension(
            measuring, record, projection, worldUnitsPerPixel, drawingScale, false, gp_Vec(0.0, 0.0, 0.0), &painted);
        for (const std::array<QPointF, 4>& corners : painted) {
            TextBox box;
            if (makeBox(corners, box))
                texts.home.push_back(box);
        }
    }
    return frame;
}

double leastGap(const MovableText& text)
{
    return text.height > 0.0 ? -kLeastGap * text.height : kTouching;
}

// The screen vector of `steps` pixels along the text's line.
QPointF alongLine(const MovableText& text, double steps)
{
    const double pixelsPerUnit = std::hypot(text.screenAlong.x(), text.screenAlong.y());
    return steps != 0.0 && pixelsPerUnit > 0.0 ? text.screenAlong / pixelsPerUnit * steps : QPointF();
}

// Where a value goes: `along` pixels along its line, with the line taken
// `out` pixels further from its geometry.
struct Place {
    double along = 0.0;
    double out = 0.0;
    bool moved() const { return along != 0.0 || out != 0.0; }
};

// The screen vector of `pixels` out from the text's line.
QPointF outBy(const MovableText& text, double pixels)
{
    const double pixelsPerUnit = std::hypot(text.screenAcross.x(), text.screenAcross.y());
    return pixels != 0.0 && pixelsPerUnit > 0.0 ? text.screenAcross / pixelsPerUnit * pixels : QPointF();
}

// The strokes of the record's arrowheads with its value taken `out` pixels
// out: a linear record's go out with its line, a leader's turns to the
// landing's new start.
std::vector<QLineF> arrowsOut(const MovableText& text, double out)
{
    if (text.leaderArrow)
        return overlay::arrowheadStrokes(
            text.landingStart + outBy(text, out), text.tip, text.arrowStyle.arrowHalfWidth, text.arrowStyle);
    std::vector<QLineF> strokes;
    for (const QLineF& stroke : text.arrows)
        strokes.push_back(stroke.translated(outBy(text, out)));
    return strokes;
}

// Whether the record's dimension line, `out` pixels out, runs through a
// text placed for another record or within `gap` of one.
bool lineBlocked(const MovableText& text, double out, PlacedTexts& placed, double gap, int owner)
{
    if (text.line.isNull())
        return false;
    return placed.lineCrossesText(text.line.translated(outBy(text, out)), gap, owner);
}

// The nearest free place of a value that cannot stay: along its own line;
// else the nearest place out from its geometry, in steps of a quarter of
// its height, where its line crosses no text placed and the value stands
// clear, a text gap from the other records' lines `which` names; else a
// place along the line of one of the lanes further out. Nowhere (zero) when
// none is.
Place freePlaceOrLane(
    const MovableText& text, PlacedTexts& placed, const QRectF& view, bool ownLineBlocked, int owner, Lines which)
{
    if (!ownLineBlocked) {
        const double along = freePlace(text, placed, view, owner, which);
        if (along != 0.0)
            return { along, 0.0 };
    }
    if (!(text.height > 0.0) || text.screenAcross.isNull())
        return {};
    const double clearance = kClearance * text.height;
    const double lineClearance = kLaneLineGap * text.height;
    // Its line, taken out, keeps clear of the texts placed and, as the lines
    // of a stack do, a text height and the least gap from the lines beside
    // it.
    const auto lineFree = [&](double out) {
        if (!text.line.isNull()
            && placed.nearParallelLine(text.line.translated(outBy(text, out)), kLeastPitch * text.height, owner))
            return false;
        // Its arrowheads go out with it, and are never broken at a value;
        // only a value that would stand on another goes where they touch one.
        if (which != Lines::None)
            for (const QLineF& stroke : arrowsOut(text, out))
                if (placed.lineCrossesText(stroke, kLineGap * text.height, owner))
                    return false;
        return which == Lines::None || which == Lines::Arrowheads
            || !lineBlocked(text, out, placed, lineClearance, owner);
    };
    const double step = std::max(1.0, 0.25 * text.height);
    const std::vector<double> senses
        = text.acrossBothWays ? std::vector<double> { 1.0, -1.0 } : std::vector<double> { 1.0 };
    for (double distance = step; distance <= kMostOut * text.height; distance += step) {
        for (const double sense : senses) {
            const double out = sense * distance;
            if (!lineFree(out))
                continue;
            const TextBox candidate = moved(text.box, outBy(text, out));
            if (insideView(text, outBy(text, out), view)
                && !placed.collides(candidate, -clearance, owner, lineClearance, which))
                return { 0.0, out };
        }
    }
    for (int lane = 1; lane <= kMostLanes; ++lane) {
        for (const double sense : senses) {
            const double out = sense * lane * kLanePitch * text.height;
            if (!lineFree(out))
                continue;
            const double along = freePlace(text, placed, view, owner, which, outBy(text, out));
            if (along != 0.0)
                return { along, out };
        }
    }
    return {};
}

// The screen vector a value moves by to its place.
QPointF screenMove(const MovableText& text, const Place& place)
{
    return alongLine(text, place.along) + outBy(text, place.out);
}

// A dimension line that may be taken out to stand clear of the parallel
// lines inside it, on screen.
struct StackedLine {
    std::size_t index = 0; // of its record
    QPointF along; // unit, one sense for all parallel lines
    QPointF normal; // unit, square to the line, out from its geometry
    double offset = 0.0; // pixels along the normal, where its record puts it
    double low = 0.0; // its span along `along`
    double high = 0.0;
    double height = 0.0; // of its value, pixels
    double perOut = 0.0; // pixels along the normal per pixel out
    // Pixels along `along` per pixel out: a line seen slanted (in an
    // axonometric or turned view) slides along itself as it goes out.
    double slide = 0.0;
};

// The span of the line along its direction with it taken out to `offset`.
std::pair<double, double> spanAt(const StackedLine& line, double offset)
{
    const double by = (offset - line.offset) / line.perOut * line.slide;
    return { line.low + by, line.high + by };
}

// The linear records' lines that can be stacked, nearest their geometry
// first, by side: parallel lines (within about a degree) with one outward
// normal.
std::vector<std::vector<StackedLine>> stackSides(const std::vector<FrameTexts>& frame)
{
    std::vector<StackedLine> lines;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const MovableText& text = frame[i].text;
        if (!frame[i].movable || frame[i].shape != FrameTexts::Shape::Linear || text.line.isNull()
            || text.screenAcross.isNull() || !(text.height > 0.0))
            continue;
        QPointF along = text.line.p2() - text.line.p1();
        const double length = std::hypot(along.x(), along.y());
        const double acrossLength = std::hypot(text.screenAcross.x(), text.screenAcross.y());
        if (!(length >= 1.0) || !(acrossLength > 0.0) || !std::isfinite(length) || !std::isfinite(acrossLength))
            continue;
        along /= length;
        if (along.x() < 0.0 || (along.x() == 0.0 && along.y() < 0.0))
            along = -along;
        const QPointF out = text.screenAcross / acrossLength;
        QPointF normal = out - along * QPointF::dotProduct(out, along);
        const double square = std::hypot(normal.x(), normal.y());
        // A line seen running out from its geometry has no side to stack on.
        if (!(square > 0.5))
            continue;
        normal /= square;
        const double a = QPointF::dotProduct(text.line.p1(), along);
        const double b = QPointF::dotProduct(text.line.p2(), along);
        lines.push_back({ i, along, normal, QPointF::dotProduct(text.line.p1(), normal), std::min(a, b), std::max(a, b),
            text.height, square, QPointF::dotProduct(out, along) });
    }
    std::stable_sort(
        lines.begin(), lines.end(), [](const StackedLine& a, const StackedLine& b) { return a.offset < b.offset; });
    constexpr double kParallel = 0.02;
    std::vector<std::vector<StackedLine>> sides;
    for (const StackedLine& line : lines) {
        const auto side = std::find_if(sides.begin(), sides.end(), [&](const std::vector<StackedLine>& lines) {
            const StackedLine& first = lines.front();
            return std::abs(cross(first.along, line.along)) <= kParallel
                && QPointF::dotProduct(first.normal, line.normal) >= std::cos(kParallel);
        });
        if (side == sides.end())
            sides.push_back({ line });
        else
            side->push_back(line);
    }
    return sides;
}

// Where the lines of one side go, `pitch` of the taller value's height
// apart: each, nearest the geometry first, to the nearest place out from
// where its record puts it that far from every line placed before whose
// span overlaps its own (sizes end to end, a chain, share a line), so that a
// stack is no deeper than the lines over one point of it. Lines `pinned`
// stay where their records put them, out of the stack: the others stack as
// if they were not there. Pixels along the normal, per line.
std::vector<double> stackedOffsets(const std::vector<StackedLine>& side, double pitch, const std::vector<char>& pinned)
{
    std::vector<double> offsets(side.size());
    std::vector<char> placed(side.size(), 0);
    for (std::size_t k = 0; k < side.size(); ++k)
        offsets[k] = side[k].offset;
    for (std::size_t k = 0; k < side.size(); ++k) {
        if (pinned[k])
            continue;
        const StackedLine& line = side[k];
        double wanted = line.offset;
        for (bool moved = true; moved;) {
            moved = false;
            for (std::size_t j = 0; j < side.size(); ++j) {
                const StackedLine& other = side[j];
                if (j == k || !placed[j])
                    continue;
                // Where both stand: a slanted line slides along as it goes
                // out, onto a span it did not share where it was.
                const auto [low, high] = spanAt(line, wanted);
                const auto [otherLow, otherHigh] = spanAt(other, offsets[j]);
                if (std::min(otherHigh, high) - std::max(otherLow, low) <= 1.0)
                    continue;
                const double apart = pitch * std::max(other.height, line.height);
                if (std::abs(offsets[j] - wanted) < apart - 1e-9) {
                    wanted = offsets[j] + apart;
                    moved = true;
                }
            }
        }
        offsets[k] = wanted;
        placed[k] = 1;
    }
    return offsets;
}

// Parallel dimension lines on one side of the part whose spans overlap on
// screen stand a lane pitch apart (of the taller value's height), as on the
// sheet: otherwise the values between them have no room and read as one
// stack (stackedOffsets). Where the view (when not empty) has no room for a
// side's stack at that pitch, its lines close up evenly, down to a text
// height and the least gap apart; a line the view has no room for even then
// stays where its record puts it, its value parted from the others as any
// value is. Each line taken out takes its value, extension lines and the
// texts under it along (FrameTexts::stackedOut).
void stackParallelLines(std::vector<FrameTexts>& frame, const QRectF& view, double widestPitch = kLanePitch)
{
    for (const std::vector<StackedLine>& side : stackSides(frame)) {
        const auto outOf = [&](const StackedLine& line, double offset) { return (offset - line.offset) / line.perOut; };
        const auto fits = [&](const StackedLine& line, double offset) {
            const double out = outOf(line, offset);
            return !(out > 0.5) || insideView(frame[line.index].text, outBy(frame[line.index].text, out), view);
        };
        std::vector<double> offsets;
        for (double pitch = widestPitch;; pitch = std::max(kLeastPitch, pitch - kPitchStep)) {
            // Lines with no room out are pinned where they are, one round
            // at a time, until the rest fit.
            std::vector<char> pinned(side.size(), 0);
            bool pinnedAny = false;
            for (std::size_t round = 0; round <= side.size(); ++round) {
                offsets = stackedOffsets(side, pitch, pinned);
                bool more = false;
                for (std::size_t k = 0; k < side.size(); ++k)
                    if (!pinned[k] && !fits(side[k], offsets[k]))
                        pinned[k] = more = true;
                pinnedAny = pinnedAny || more;
                if (!more)
                    break;
            }
            if (!pinnedAny || pitch <= kLeastPitch)
                break;
        }
        for (std::size_t k = 0; k < side.size(); ++k) {
            const StackedLine& line = side[k];
            const double out = outOf(line, offsets[k]);
            if (!(out > 0.5) || !fits(line, offsets[k]))
                continue;
            FrameTexts& texts = frame[line.index];
            const QPointF by = outBy(texts.text, out);
            texts.stackedOut = out;
            texts.text.box = moved(texts.text.box, by);
            texts.text.line.translate(by);
            if (!texts.text.written.isNull())
                texts.text.written.translate(by);
            for (TextBox& box : texts.home)
                box = moved(box, by);
        }
    }
}

// Whether a value where its record puts it stands on a placed text, or
// within the least gap of one.
bool blockedAtHome(const MovableText& text, PlacedTexts& placed, int owner)
{
    return placed.collides(text.box, leastGap(text), owner, 0.0, Lines::None);
}

// The model vector a value moves by to its place.
gp_Vec modelShift(const MovableText& text, const Place& place)
{
    gp_Vec shift(0.0, 0.0, 0.0);
    const double alongPixels = std::hypot(text.screenAlong.x(), text.screenAlong.y());
    if (place.along != 0.0 && alongPixels > 0.0)
        shift += text.along * (place.along / alongPixels);
    const double acrossPixels = std::hypot(text.screenAcross.x(), text.screenAcross.y());
    if (place.out != 0.0 && acrossPixels > 0.0)
        shift += text.across * (place.out / acrossPixels);
    return shift;
}

// The place of a value whose line was taken out to stand clear of the
// parallel lines inside it (stackParallelLines), counted from where its
// record puts it.
Place stacked(const FrameTexts& texts, const Place& place)
{
    return { place.along, place.out + texts.stackedOut };
}

// Where a value that cannot stay goes: along its line or landing, clear of
// every text and line, where it can. One that stands on another value, or
// that its own line or another's dimension line strikes, is then taken out
// with its line to a free lane: clear of every line, else of dimension
// lines only (the extension lines it stands in are broken at it); and one
// on another value, or touched by an arrowhead, where none is free, to a
// place clear of the texts and the arrowheads alone, its lines broken where
// they cross; one on another value where even that is not free, clear of
// the texts alone, as if no lines were about: a value struck through reads
// better than two on one another. Nowhere (zero) when none is free: it
// stays, and whatever line still runs through it is broken there.
Place placeOf(const MovableText& text, PlacedTexts& placed, const QRectF& view, int owner, bool ownLine, bool onText,
    bool struck, bool arrowed)
{
    Place place;
    if (!ownLine)
        place.along = freePlace(text, placed, view, owner, Lines::All);
    if (!place.moved() && (ownLine || onText || struck))
        place = freePlaceOrLane(text, placed, view, ownLine, owner, Lines::All);
    if (!place.moved() && (ownLine || onText || struck))
        place = freePlaceOrLane(text, placed, view, ownLine, owner, Lines::Dimension);
    if (!place.moved() && (onText || arrowed))
        place = freePlaceOrLane(text, placed, view, false, owner, Lines::Arrowheads);
    if (!place.moved() && onText)
        place = freePlaceOrLane(text, placed, view, false, owner, Lines::None);
    return place;
}

// One pass over the records in their order: a value that lands on a text
// placed before it, or on a line, moves to the nearest free place along its
// line or out from its geometry, inside the view, if any (placeOf).
// The texts of records marked `kept` (those that never move, and values a
// pass before left stuck on another) are placed first, where their records
// put them. Every record's lines stand where its record puts them until its
// value is placed. The answer is where each value went; `placed` ends with
// every text and line where it went.
std::vector<Place> placeValueTexts(const std::vector<FrameTexts>& frame, const std::vector<char>& kept,
    const QRectF& view, const overlay::ProjectionFunction& project, PlacedTexts& placed, std::vector<char>& stuck)
{
    std::vector<Place> places(frame.size());
    stuck.assign(frame.size(), 0);
    for (std::size_t i = 0; i < frame.size(); ++i)
        placed.setLines(int(i), drawnLines(frame[i], modelShift(frame[i].text, stacked(frame[i], {})), project));
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (!kept[i])
            continue;
        for (const TextBox& box : frame[i].home)
            placed.add(box, static_cast<int>(i));
    }
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (kept[i])
            continue;
        const MovableText& text = frame[i].text;
        const int owner = static_cast<int>(i);
        const double lineGap = kLineGap * text.height;
        const bool ownLine = lineBlocked(text, 0, placed, lineGap, owner);
        const bool onText = blockedAtHome(text, placed, owner);
        const bool struck = placed.crossedByLine(text.box, lineGap, owner, Lines::Dimension);
        const bool arrowed = struck && placed.crossedByLine(text.box, lineGap, owner, Lines::Arrowheads);
        if (ownLine || onText || struck || placed.crossedByLine(text.box, lineGap, owner, Lines::All))
            places[i] = placeOf(text, placed, view, owner, ownLine, onText, struck, arrowed);
        stuck[i] = onText && !places[i].moved() ? 1 : 0;
        const QPointF by = screenMove(text, places[i]);
        for (const TextBox& box : frame[i].home)
            placed.add(moved(box, by), owner);
        if (places[i].moved())
            placed.setLines(owner, drawnLines(frame[i], modelShift(text, stacked(frame[i], places[i])), project));
    }
    return places;
}

// Marks the values that found no place when their turn came (`stuck`),
// stayed where their records put them and still stand on another text (or
// within the least gap of one) as kept; true when it marked any.
bool keepStuckTexts(const std::vector<FrameTexts>& frame, const std::vector<Place>& places, PlacedTexts& placed,
    const std::vector<char>& stuck, std::vector<char>& kept)
{
    bool marked = false;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // Only a value that stood on another when its turn came and found no
        // place: one that another, unable to move, landed on later moves
        // aside from it in the next round instead of staying there too.
        if (kept[i] || places[i].moved() || !stuck[i])
            continue;
        if (blockedAtHome(frame[i].text, placed, static_cast<int>(i))) {
            kept[i] = 1;
            marked = true;
        }
    }
    return marked;
}

// The parameters along the segment from `a` to `b` between which it runs
// inside the convex polygon `corners` (in order round it); false when it
// does not.
bool clipToPolygon(const QPointF& a, const QPointF& b, const std::array<QPointF, 4>& corners, double& t0, double& t1)
{
    t0 = 0.0;
    t1 = 1.0;
    const QPointF d = b - a;
    // Which side is inside: the corners may run either way round.
    double area = 0.0;
    for (std::size_t i = 0; i < 4; ++i)
        area += cross(corners[i], corners[(i + 1) % 4]);
    const double sense = area >= 0.0 ? 1.0 : -1.0;
    for (std::size_t i = 0; i < 4; ++i) {
        const QPointF edge = corners[(i + 1) % 4] - corners[i];
        // Positive inside.
        const double at = sense * cross(edge, a - corners[i]);
        const double rate = sense * cross(edge, d);
        if (std::abs(rate) < 1e-12) {
            if (at < 0.0)
                return false;
            continue;
        }
        const double t = -at / rate;
        if (rate > 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 >= t1)
            return false;
    }
    return true;
}

// The box grown by `band` pixels on every side, along its own sides.
std::array<QPointF, 4> grown(const TextBox& box, double band)
{
    const auto unit = [](const QPointF& v) {
        const double length = std::hypot(v.x(), v.y());
        return length > 1e-12 ? v / length : QPointF();
    };
    const QPointF u = unit(box.corners[1] - box.corners[0]) * band;
    const QPointF v = unit(box.corners[3] - box.corners[0]) * band;
    return { box.corners[0] - u - v, box.corners[1] + u - v, box.corners[2] + u + v, box.corners[3] - u + v };
}

// The stretches of each record's lines, where everything stands, that run
// through a value or touch it: each left out over the value and a clear
// band round it, as a drawing breaks an extension line at a value. A
// record's own dimension line and landing under its own value stay whole.
std::vector<std::vector<LineBreak>> lineBreaks(const std::vector<FrameTexts>& frame, const std::vector<gp_Vec>& shifts,
    const std::vector<QPointF>& moves, const overlay::ProjectionFunction& project)
{
    struct Value {
        TextBox box;
        double height = 0.0;
        int owner = 0;
    };
    std::vector<Value> values;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        for (const TextBox& box : frame[i].home) {
            const QPointF side = box.corners[3] - box.corners[0];
            values.push_back({ moved(box, moves[i]), std::hypot(side.x(), side.y()), int(i) });
        }
    }
    std::vector<std::vector<LineBreak>> breaks(frame.size());
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (frame[i].shape == FrameTexts::Shape::None)
            continue;
        for (const DrawnLine& line : drawnLines(frame[i], shifts[i], project)) {
            if (line.arrowhead || !std::isfinite(line.screen.length()))
                continue;
            for (const Value& value : values) {
                if ((value.owner == int(i) && line.underText) || !(value.height > 0.0)
                    || !lineNearBox(line.screen, value.box, std::max(kLineGap * value.height, kGrazePixels)))
                    continue;
                double t0 = 0.0;
                double t1 = 0.0;
                if (!clipToPolygon(line.screen.p1(), line.screen.p2(), grown(value.box, kBand * value.height), t0, t1))
                    continue;
                const gp_Vec d(line.from, line.to);
                breaks[i].push_back({ line.from.Translated(d * t0), line.from.Translated(d * t1) });
            }
        }
    }
    return breaks;
}

// Where each record's value text goes, and what of its lines is left out.
// A value that finds no free place stays where its record puts it, on
// another; values moved before it might have landed there, on it, and they
// must not: the frame is laid out again with such values placed first,
// where they are, until no further one is left (a few rounds at most).
// Texts that never move (angles, text labels) are placed first from the
// start. Same records, scales and camera, same places.
std::vector<ValuePlace> layOut(const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale)
{
    std::vector<ValuePlace> answer(records.size());
    // Texts need fonts, and fonts an application with a display.
    if (!projection || !qGuiApp)
        return answer;
    std::vector<FrameTexts> frame = frameTexts(records, projection, worldUnitsPerPixel, drawingScale);
    const overlay::ProjectionFunction project = makeProjection(projection);
    std::vector<char> kept(records.size(), 0);
    for (std::size_t i = 0; i < frame.size(); ++i)
        kept[i] = frame[i].movable ? 0 : 1;
    const QRectF view(projection->viewportRect());
    stackParallelLines(frame, view);
    std::vector<Place> places(records.size());
    for (int round = 0; round < kMostRounds; ++round) {
        PlacedTexts placed(frame.size());
        std::vector<char> stuck;
        places = placeValueTexts(frame, kept, view, project, placed, stuck);
        if (!keepStuckTexts(frame, places, placed, stuck, kept))
            break;
    }
    std::vector<gp_Vec> shifts(records.size(), gp_Vec(0.0, 0.0, 0.0));
    std::vector<QPointF> moves(records.size());
    for (std::size_t i = 0; i < frame.size(); ++i) {
        shifts[i] = modelShift(frame[i].text, stacked(frame[i], places[i]));
        // The texts in `frame` stand where their lines were stacked.
        moves[i] = screenMove(frame[i].text, places[i]);
    }
    const std::vector<std::vector<LineBreak>> breaks = lineBreaks(frame, shifts, moves, project);
    for (std::size_t i = 0; i < frame.size(); ++i)
        answer[i] = { shifts[i], breaks[i] };
    return answer;
}

} // namespace

std::vector<ValuePlace> layOutOverlayValues(const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale)
{
    return layOut(records, projection, worldUnitsPerPixel, drawingScale);
}

std::vector<gp_Vec> stackedLineShifts(const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale)
{
    std::vector<gp_Vec> shifts(records.size(), gp_Vec(0.0, 0.0, 0.0));
    if (!projection || !qGuiApp)
        return shifts;
    std::vector<FrameTexts> frame = frameTexts(records, projection, worldUnitsPerPixel, drawingScale);
    stackParallelLines(frame, QRectF(), kLeastPitch);
    for (std::size_t i = 0; i < frame.size(); ++i)
        shifts[i] = modelShift(frame[i].text, stacked(frame[i], {}));
    return shifts;
}

std::vector<gp_Vec> paintSeparatedOverlayRecords(QPainter& painter, const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    const std::vector<QString>& selectedIds)
{
    const std::vector<ValuePlace> places = layOut(records, projection, worldUnitsPerPixel, drawingScale);
    std::vector<gp_Vec> shifts(records.size(), gp_Vec(0.0, 0.0, 0.0));
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i] == nullptr)
            continue;
        shifts[i] = places[i].shift;
        const bool selected = std::find(selectedIds.begin(), selectedIds.end(), records[i]->id) != selectedIds.end();
        drawOverlayDimension(painter, *records[i], projection, worldUnitsPerPixel, drawingScale, selected,
            places[i].shift, nullptr, &places[i].breaks);
    }
    return shifts;
}

std::vector<gp_Vec> separateOverlayValueTexts(const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale)
{
    std::vector<gp_Vec> shifts;
    for (const ValuePlace& place : layOut(records, projection, worldUnitsPerPixel, drawingScale))
        shifts.push_back(place.shift);
    return shifts;
}

} // namespace velto
