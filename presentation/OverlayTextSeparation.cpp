#include "presentation/OverlayTextSeparation.h"

#include "core/DimensionValueText.h"
#include "core/LinearDimensionLayout.h"
#include "presentation/NullPaintDevice.h"
#include "presentation/OverlayDrawers.h"
#include "presentation/OverlayPainting.h"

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

namespace velto {

namespace {

// Texts that share less than this (pixels) are taken as touching, not
// overlapping.
constexpr double kTouching = 0.5;
// The gap a moved text keeps from the others, in its text heights, so that
// two values do not read as one.
constexpr double kClearance = 0.3;
// The gap a text must have from those painted before it to stay where it
// is: two texts touching read as one value, and the kernel's glyphs stand a
// little off the box the overlay measures.
constexpr double kLeastGap = 0.15;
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

// The value texts placed so far, and the dimension lines they stand on,
// bucketed by the grid cells their bounds cover, so that a query looks only
// at its neighbours.
class PlacedTexts {
public:
    // Whether the box lands on a placed text (within `margin`, as
    // `overlaps` takes it) or another record's dimension line comes within
    // `lineGap` of it (lines are not looked at for a negative `lineGap`).
    // The boxes and lines of `except`'s record are left out.
    bool collides(const TextBox& box, double margin, int except, double lineGap)
    {
        return collidesWithText(box, margin, except) || (lineGap >= 0.0 && crossedByLine(box, lineGap, except));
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

    void addLine(const QLineF& line, int owner)
    {
        if (std::isfinite(line.x1()) && std::isfinite(line.y1()) && std::isfinite(line.x2()) && std::isfinite(line.y2())
            && line.length() >= 1.0)
            lines.push_back({ line, owner });
    }

    bool crossedByLine(const TextBox& box, double gap, int except)
    {
        for (const auto& [line, owner] : lines)
            if (owner != except && lineNearBox(line, box, gap))
                return true;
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

    std::vector<TextBox> boxes;
    std::vector<int> owners;
    std::vector<std::pair<QLineF, int>> lines;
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
    // Where the overlay writes the text, when that differs from its box.
    QRectF written;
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
    // The kernel stands a value's whole line (its descent too) on its
    // anchor, a little above the line; the overlay writes the digits, which
    // have no descent, from the same anchor. The box both cover reaches no
    // lower than the anchor, so that the line of a neighbour in one chain,
    // level with the value's own, stays clear of it.
    const QRectF rect = measured.translated(0.0, -measured.bottom());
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
    const QRectF rect = measured.translated(0.0, -measured.bottom());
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
    const double probe = rect.width() * scale;
    if (!(probe > 0.0) || !std::isfinite(probe))
        return true;
    const QPointF screenLine = project(layout.knee.Translated(text.along * probe)) - project(layout.knee);
    const double pixels = std::hypot(screenLine.x(), screenLine.y());
    if (!(pixels >= 1.0) || !std::isfinite(pixels))
        return true;
    text.screenAlong = screenLine / probe;
    measureAlong(text, screenLine / pixels);
    return true;
}

// The nearest place along the line, in pixels from where the text is, that
// leaves it clear of the placed texts and inside `view` (when it is not
// empty): for a linear text wholly between the line's ends or wholly past
// one of them, for a leader's further out along its landing. Zero when none
// is found. The text is looked at `lane` (screen pixels) away from where it
// is, and kept clear of other dimensions' lines unless `clearOfLines` is
// false.
double freePlace(const MovableText& text, PlacedTexts& placed, const QRectF& view, const QPointF& lane = QPointF(),
    bool clearOfLines = true)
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
            if (!placed.collides(
                    candidate, -kClearance * text.height, -1, clearOfLines ? kLineGap * text.height : -1.0))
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
};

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
// clear, a text gap from every other line; else a place along the line of
// one of the lanes further out. Nowhere (zero) when none is.
Place freePlaceOrLane(const MovableText& text, PlacedTexts& placed, const QRectF& view, bool ownLineBlocked, int owner,
    bool clearOfLines = true)
{
    if (!ownLineBlocked) {
        const double along = freePlace(text, placed, view, QPointF(), clearOfLines);
        if (along != 0.0)
            return { along, 0.0 };
    }
    if (!(text.height > 0.0) || text.screenAcross.isNull())
        return {};
    const double clearance = kClearance * text.height;
    const double lineClearance = clearOfLines ? kLaneLineGap * text.height : -1.0;
    const auto lineFree
        = [&](double out) { return !clearOfLines || !lineBlocked(text, out, placed, lineClearance, owner); };
    const double step = std::max(1.0, 0.25 * text.height);
    for (double out = step; out <= kMostOut * text.height; out += step) {
        if (!lineFree(out))
            continue;
        const TextBox candidate = moved(text.box, outBy(text, out));
        if (insideView(text, outBy(text, out), view) && !placed.collides(candidate, -clearance, owner, lineClearance))
            return { 0.0, out };
    }
    for (int lane = 1; lane <= kMostLanes; ++lane) {
        const double out = lane * kLanePitch * text.height;
        if (!lineFree(out))
            continue;
        const double along = freePlace(text, placed, view, outBy(text, out), clearOfLines);
        if (along != 0.0)
            return { along, out };
    }
    return {};
}

// The screen vector a value moves by to its place.
QPointF screenMove(const MovableText& text, const Place& place)
{
    return alongLine(text, place.along) + outBy(text, place.out);
}

// Whether a value where its record puts it stands on a placed text, or
// within the least gap of one.
bool blockedAtHome(const MovableText& text, PlacedTexts& placed, int owner)
{
    return placed.collides(text.box, leastGap(text), owner, -1.0);
}

// One pass over the records in their order: a value that lands on a text
// placed before it, or on a line, moves to the nearest free place along its
// line or out from its geometry, inside the view, if any.
// The texts of records marked `kept` (those that never move, and values a
// pass before left stuck on another) are placed first, where their records
// put them. The answer is where each value went; `placed` ends with every
// text and dimension line where it went.
std::vector<Place> placeValueTexts(
    const std::vector<FrameTexts>& frame, const std::vector<char>& kept, const QRectF& view, PlacedTexts& placed)
{
    std::vector<Place> places(frame.size());
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (!kept[i])
            continue;
        for (const TextBox& box : frame[i].home)
            placed.add(box, static_cast<int>(i));
        placed.addLine(frame[i].text.line, static_cast<int>(i));
    }
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (kept[i])
            continue;
        const MovableText& text = frame[i].text;
        const int owner = static_cast<int>(i);
        const bool ownLine = lineBlocked(text, 0, placed, kLineGap * text.height, owner);
        const bool onText = blockedAtHome(text, placed, owner);
        if (ownLine || onText || placed.collides(text.box, leastGap(text), owner, kLineGap * text.height))
            places[i] = freePlaceOrLane(text, placed, view, ownLine, owner);
        // Where no place clear of every line is free, a value on another
        // still goes to the nearest place clear of the texts (along its
        // line, or out with it), as if no lines were about: a value struck
        // through reads better than two on one another.
        if (onText && !places[i].moved())
            places[i] = freePlaceOrLane(text, placed, view, false, owner, false);
        const QPointF by = screenMove(text, places[i]);
        for (const TextBox& box : frame[i].home)
            placed.add(moved(box, by), owner);
        placed.addLine(text.line.translated(outBy(text, places[i].out)), owner);
    }
    return places;
}

// Marks the values that stayed where their records put them and still
// stand on another text (or within the least gap of one) as kept; true when
// it marked any.
bool keepStuckTexts(const std::vector<FrameTexts>& frame, const std::vector<Place>& places, PlacedTexts& placed,
    std::vector<char>& kept)
{
    bool marked = false;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (kept[i] || places[i].moved())
            continue;
        if (blockedAtHome(frame[i].text, placed, static_cast<int>(i))) {
            kept[i] = 1;
            marked = true;
        }
    }
    return marked;
}

// Where each record's value text goes. A value that finds no free place
// stays where its record puts it, on another; values moved before it might
// have landed there, on it, and they must not: the frame is laid out again
// with such values placed first, where they are, until no further one is
// left (a few rounds at most). Texts that never move (angles, text labels)
// are placed first from the start. Same records, scales and camera, same
// places.
std::vector<gp_Vec> separatedShifts(const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale)
{
    std::vector<gp_Vec> shifts(records.size(), gp_Vec(0.0, 0.0, 0.0));
    // Texts need fonts, and fonts an application with a display.
    if (!projection || !qGuiApp)
        return shifts;
    const std::vector<FrameTexts> frame = frameTexts(records, projection, worldUnitsPerPixel, drawingScale);
    std::vector<char> kept(records.size(), 0);
    for (std::size_t i = 0; i < frame.size(); ++i)
        kept[i] = frame[i].movable ? 0 : 1;
    const QRectF view(projection->viewportRect());
    std::vector<Place> places(records.size());
    for (int round = 0; round < kMostRounds; ++round) {
        PlacedTexts placed;
        places = placeValueTexts(frame, kept, view, placed);
        if (!keepStuckTexts(frame, places, placed, kept))
            break;
    }
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const MovableText& text = frame[i].text;
        const double alongPixels = std::hypot(text.screenAlong.x(), text.screenAlong.y());
        if (places[i].along != 0.0 && alongPixels > 0.0)
            shifts[i] += text.along * (places[i].along / alongPixels);
        const double acrossPixels = std::hypot(text.screenAcross.x(), text.screenAcross.y());
        if (places[i].out != 0.0 && acrossPixels > 0.0)
            shifts[i] += text.across * (places[i].out / acrossPixels);
    }
    return shifts;
}

} // namespace

std::vector<gp_Vec> paintSeparatedOverlayRecords(QPainter& painter, const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    const std::vector<QString>& selectedIds)
{
    const std::vector<gp_Vec> shifts = separatedShifts(records, projection, worldUnitsPerPixel, drawingScale);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i] == nullptr)
            continue;
        const bool selected = std::find(selectedIds.begin(), selectedIds.end(), records[i]->id) != selectedIds.end();
        drawOverlayDimension(painter, *records[i], projection, worldUnitsPerPixel, drawingScale, selected, shifts[i]);
    }
    return shifts;
}

std::vector<gp_Vec> separateOverlayValueTexts(const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale)
{
    return separatedShifts(records, projection, worldUnitsPerPixel, drawingScale);
}

} // namespace velto
