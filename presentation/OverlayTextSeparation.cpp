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

// The value texts placed so far, bucketed by the grid cells their bounds
// cover, so that a query looks only at its neighbours.
class PlacedTexts {
public:
    // The boxes of `except`'s record are left out.
    bool collides(const TextBox& box, double margin = kTouching, int except = -1)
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
};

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
    const QRectF rect = overlay::planarValueTextRect(makeDimensionTextParts(record), style, 0.5);
    if (rect.isEmpty())
        return false;
    const QTransform transform
        = overlay::planeTransform(project, layout.textAbove, layout.textDirection, layout.textNormal, style, rect);
    if (!makeBox(transform, rect, text.box))
        return false;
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
    measureAlong(text, screenLine / pixels);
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
    const QRectF rect = overlay::planarValueTextRect(parts, style, anchor);
    if (rect.isEmpty())
        return false;
    const QTransform transform
        = overlay::planeTransform(project, layout.knee, layout.textDirection, layout.textNormal, style, rect);
    if (!makeBox(transform, rect, text.box))
        return false;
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
// is found.
double freePlace(const MovableText& text, PlacedTexts& placed, const QRectF& view)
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
            const TextBox candidate = moved(text.box, s * u);
            if (!view.isEmpty() && !view.contains(candidate.bounds))
                continue;
            if (!placed.collides(candidate, -kClearance * text.height))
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

// One pass over the records in their order: a value that lands on a text
// placed before it moves to the nearest free place along its line inside the
// view, if any.
// The texts of records marked `kept` (those that never move, and values a
// pass before left stuck on another) are placed first, where their records
// put them. The answer is how far each value moved, in pixels along its
// line; `placed` ends with every text where it went.
std::vector<double> placeValueTexts(
    const std::vector<FrameTexts>& frame, const std::vector<char>& kept, const QRectF& view, PlacedTexts& placed)
{
    std::vector<double> steps(frame.size(), 0.0);
    for (std::size_t i = 0; i < frame.size(); ++i)
        if (kept[i])
            for (const TextBox& box : frame[i].home)
                placed.add(box, static_cast<int>(i));
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (kept[i])
            continue;
        const MovableText& text = frame[i].text;
        if (placed.collides(text.box, leastGap(text)))
            steps[i] = freePlace(text, placed, view);
        const QPointF by = alongLine(text, steps[i]);
        for (const TextBox& box : frame[i].home)
            placed.add(moved(box, by), static_cast<int>(i));
    }
    return steps;
}

// Marks the values that stayed where their records put them and still
// stand on another text (or within the least gap of one) as kept; true when
// it marked any.
bool keepStuckTexts(const std::vector<FrameTexts>& frame, const std::vector<double>& steps, PlacedTexts& placed,
    std::vector<char>& kept)
{
    bool marked = false;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (kept[i] || steps[i] != 0.0)
            continue;
        if (placed.collides(frame[i].text.box, leastGap(frame[i].text), static_cast<int>(i))) {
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
    std::vector<double> steps(records.size(), 0.0);
    for (int round = 0; round < kMostRounds; ++round) {
        PlacedTexts placed;
        steps = placeValueTexts(frame, kept, view, placed);
        if (!keepStuckTexts(frame, steps, placed, kept))
            break;
    }
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const MovableText& text = frame[i].text;
        const double pixelsPerUnit = std::hypot(text.screenAlong.x(), text.screenAlong.y());
        if (steps[i] != 0.0 && pixelsPerUnit > 0.0)
            shifts[i] = text.along * (steps[i] / pixelsPerUnit);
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
