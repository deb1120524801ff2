/*
 * Finds the annotation under the cursor by projecting laid-out geometry to pixels and measuring
 * distances there. For dimensions, hitTestDimension picks the shown records, gathers the shifts of
 * their value texts, and looks first for a text holding the cursor. Failing that, it gives each
 * shown record to the painted, linear, leader and angle tests in turn; the first that applies sets
 * the distance, and generalDistance serves records that all four decline. Progressive groups are
 * laid out as a whole and tested on their own, as are roughness symbols and leader segments.
 * Nothing is kept between calls, so the records, scales and projection passed in must describe the
 * same view.
 */
#include "viewer/AnnotationHitTest.h"

#include "core/AnalyticFit.h"
#include "core/AngleDimensionLayout.h"
#include "core/AnnotationGeometry.h"
#include "core/DimensionValueText.h"
#include "core/LeaderNoteLayout.h"
#include "core/LinearDimensionLayout.h"
#include "core/ProgressiveGroupLayout.h"
#include "presentation/AngleDimensionPresentation.h"
#include "presentation/NullPaintDevice.h"
#include "presentation/OverlayDrawers.h"
#include "presentation/OverlayPainting.h"
#include "presentation/OverlayTextSeparation.h"
#include "presentation/PresentationRules.h"
#include "viewer/SurfacePicking.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace velto {

namespace {

// The smallest normal positive double, so a comparison with it sorts out zero lengths and is no
// geometric tolerance: a length of 1e-12 still passes.
constexpr double kTiny = std::numeric_limits<double>::min();

double pixelDistance(const QPoint& a, const QPoint& b)
{
    return std::hypot(double(a.x() - b.x()), double(a.y() - b.y()));
}

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, so offsets to either side of a point stay
// symmetric.
int roundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

// Gates linearDistance. A kind missing from this list is declined there and, unless another test
// takes it, ends in the rougher generalDistance.
bool isLinearKind(DimensionKind kind)
{
    switch (kind) {
    case DimensionKind::EdgeLength:
    case DimensionKind::PointDistance:
    case DimensionKind::MinimumDistance:
    case DimensionKind::Coordinate:
    case DimensionKind::CenterDistance:
    case DimensionKind::AxisDistance:
    case DimensionKind::ParallelFaceDistance:
        return true;
    default:
        return false;
    }
}

// The kinds whose leader is rebuilt from a circular edge in leaderLayoutOf, rather than taken from
// stored points.
bool isRadialKind(DimensionKind kind)
{
    return kind == DimensionKind::Radius || kind == DimensionKind::Diameter || kind == DimensionKind::DiameterLeader;
}

// The isDrawn callback is optional: when it is empty, visibility and state alone decide. It is
// asked last, so it does not see hidden or invalid records.
bool isShown(const DimensionRecord& record, const AnnotationScales& scales)
{
    return record.visible && record.state == DimensionState::Valid && (!scales.isDrawn || scales.isDrawn(record));
}

// Distance in pixels from the cursor to the nearest pixel the overlay's
// drawer paints for the record, looked for within the hit tolerance; false
// when the overlay does not draw the record. A record drawn but nowhere near
// gets the largest distance.
bool paintedDistance(const DimensionRecord& record, const IViewportProjection& projection,
    const AnnotationScales& scales, const QPoint& cursor, const gp_Vec& textShift, double& d)
{
    if (!scales.overlayDraws || !isOverlayDrawable(record) || overlayKind(record) == OverlayKind::Progressive)
        return false;
    // The image is a window centred on the cursor, just large enough for the tolerance: 6.5 pixels
    // would give a reach of 7 and an image of 15 by 15.
    const int reach = static_cast<int>(std::ceil(kDimensionHitPixels));
    QImage image(2 * reach + 1, 2 * reach + 1, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill, leftover alpha would count as paint.
    image.fill(Qt::transparent);
    bool drawn = false;
    {
        // The inner block ends the painter before the pixels are read below.
        QPainter painter(&image);
        // Puts the cursor on the middle pixel (reach, reach); whatever is drawn outside the window
        // is clipped away.
        painter.translate(reach - cursor.x(), reach - cursor.y());
        // The drawers take shared ownership of their projection; this one
        // only lends the caller's for the length of the paint.
        const std::shared_ptr<IViewportProjection> lent(
            std::shared_ptr<IViewportProjection>(), const_cast<IViewportProjection*>(&projection));
        // Without a presenter the view scale is 0.0 here, as in valueUnderCursor and in the
        // separation of texts, so that those passes agree; the layout helpers below use 1.0
        // instead.
        const double viewScale = scales.hasPresenter ? scales.worldUnitsPerPixel : 0.0;
        drawn = drawOverlayDimension(painter, record, lent, viewScale, scales.drawingScale, false, textShift);
    }
    if (!drawn)
        return false;
    d = std::numeric_limits<double>::max();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // A faint antialiased pixel counts as paint too. One 3 right and 4 down of the middle
        // gives a distance of 5. Corner pixels may lie beyond the tolerance; the caller's
        // comparison drops them.
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > 0)
                d = std::min(d, std::hypot(double(x - reach), double(y - reach)));
    }
    // True even when no pixel was found: the record was drawn elsewhere, and the geometric tests
    // must not get a second try at it.
    return true;
}

// Goes by the group type and not the kind, since a record of a linear kind may belong to a
// progressive group; linearDistance and angleDistance therefore check both.
bool isProgressive(const DimensionRecord& record)
{
    return record.groupType == DimensionGroupType::Progressive;
}

// The label height in pixels the drawers give the style's text.
double drawnTextHeight(const DimensionStyle& style, const AnnotationScales& scales)
{
    return dimensionLabelHeight(style, scales.worldUnitsPerPixel, scales.drawingScale);
}

// The model length per pixel the drawers lay the record's line work out with.
double drawnLayoutScale(const DimensionStyle& style, const AnnotationScales& scales)
{
    const double viewScale = scales.hasPresenter ? scales.worldUnitsPerPixel : 1.0;
    const double scale = presentationLayoutScale(style, viewScale, scales.drawingScale);
    // A zero, negative, infinite or NaN scale becomes 1.0, so the layouts get a finite positive
    // number; NaN fails the first comparison.
    return scale > 0.0 && std::isfinite(scale) ? scale : 1.0;
}

// A count of characters in the formatted value, not a width. Callers turn it into pixels at about
// 0.55 text heights per character, or 0.275 for half the width.
double textLength(const DimensionRecord& record)
{
    return static_cast<double>(textCharacterCount(formatDimensionValue(record)));
}

// The linear test; false when it does not apply or its layout throws.
bool linearDistance(const DimensionRecord& record, const IViewportProjection& projection,
    const AnnotationScales& scales, const QPoint& cursor, const gp_Vec& textShift, double& d)
{
    if (!isLinearKind(record.type) || isProgressive(record) || !record.placement.hasPlane)
        return false;
    gp_Pnt p1;
    gp_Pnt p2;
    if (!dimensionEndPoints(record, p1, p2))
        return false;
    const double viewScale = scales.hasPresenter ? scales.worldUnitsPerPixel : 1.0;
    gp_Vec dir;
    // The stored direction comes first, then the span between the end points. Coincident points
    // have no direction to normalise, so the X axis stands in; this runs before the try block,
    // where a throw would not be caught.
    if (record.placement.hasDirection) {
        dir = gp_Vec(record.placement.direction);
    } else {
        const gp_Vec span(p1, p2);
        dir = span.Magnitude() > kTiny ? span.Normalized() : gp_Vec(1.0, 0.0, 0.0);
    }
    try {
        gp_Pnt textPoint;
        if (record.placement.hasTextPosition) {
            textPoint = record.placement.textPosition;
        } else {
            // Without a stored flyout the line stands 25 pixels off, which is 2.5 model units at
            // 0.1 units per pixel. The last case needs a presenter whose scale is not positive,
            // since without a presenter the scale is 1.0; it gives 8 for a value of 40 and 1 for a
            // value of 3.
            const double offset = record.placement.hasFlyout ? record.placement.flyout
                : viewScale > 0.0                            ? 25.0 * viewScale
                                                             : std::max(1.0, 0.2 * record.modelValue);
            textPoint = defaultLinearTextPosition(record, p1, p2, dir, offset);
        }
        LinearDimensionLayout layout = layoutLinearDimension(p1, p2, record.placement, dir, textPoint,
            dimensionViewNormal(record), record.style, drawnLayoutScale(record.style, scales));
        // Where the presenter moved the text, its line run out to it is what
        // a click finds.
        moveLinearText(layout, textShift, 0.0);
        const QPoint lineStart = projection.projectToPixel(layout.dimensionStart);
        const QPoint lineEnd = projection.projectToPixel(layout.dimensionEnd);
        // From here d is the smallest distance to the parts of the drawing: dimension line, both
        // extension lines, the run-out if there is one, and the text.
        d = pixelSegmentDistance(cursor, lineStart, lineEnd);
        d = std::min(d,
            pixelSegmentDistance(cursor, projection.projectToPixel(layout.extensionStart1),
                projection.projectToPixel(layout.extensionEnd1)));
        d = std::min(d,
            pixelSegmentDistance(cursor, projection.projectToPixel(layout.extensionStart2),
                projection.projectToPixel(layout.extensionEnd2)));
        if (layout.hasTextRunout)
            d = std::min(d,
                pixelSegmentDistance(cursor, projection.projectToPixel(layout.runoutStart),
                    projection.projectToPixel(layout.runoutEnd)));

        const QPoint text = projection.projectToPixel(layout.textAbove);
        const double h = drawnTextHeight(record.style, scales);
        // Half the estimated text width, but at least half its height so that short values stay
        // easy to hit. With h = 12, eight characters give 26.4 pixels, while one character gives 6
        // instead of 3.3.
        const double half = std::max(0.5 * h, 0.275 * textLength(record) * h);
        const double ux = lineEnd.x() - lineStart.x();
        const double uy = lineEnd.y() - lineStart.y();
        const double len = std::hypot(ux, uy);
        double textDistance = 0.0;
        // A dimension line seen end on, one pixel long or less, has no usable screen direction, so
        // the text shrinks to its point.
        if (len <= 1.0) {
            textDistance = pixelDistance(cursor, text);
        } else {
            // The text is taken as a segment parallel to the dimension line on screen and centred
            // on the text point, so it follows the line's slope.
            const double sx = ux / len * half;
            const double sy = uy / len * half;
            const QPoint from(roundHalfAway(text.x() - sx), roundHalfAway(text.y() - sy));
            const QPoint to(roundHalfAway(text.x() + sx), roundHalfAway(text.y() + sy));
            textDistance = pixelSegmentDistance(cursor, from, to);
        }
        d = std::min(d, textDistance);
        return true;
    } catch (const std::invalid_argument&) {
        // A failed layout declines this one record instead of ending the whole hit test. d may
        // hold a partial value by now, and the caller must set it anew.
        return false;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// An angle as the presenter draws it: the rays past the arc, the arc, and
// the value centred level on its point. False for other records or when it
// cannot be laid out.
bool angleDistance(const DimensionRecord& record, const IViewportProjection& projection, const AnnotationScales& scales,
    const QPoint& cursor, double& d)
{
    // Progressive members are left out because their drawing depends on the whole group, not on
    // the single record.
    if (record.type != DimensionKind::Angle || isProgressive(record))
        return false;
    AngleDimensionLayout layout;
    try {
        if (!layoutAngleRecord(record, drawnLayoutScale(record.style, scales), layout))
            return false;
    } catch (const std::invalid_argument&) {
        return false;
    } catch (const Standard_Failure&) {
        return false;
    }
    const QPoint vertex = projection.projectToPixel(layout.vertex);
    // Both rays are measured from the vertex outwards, as one segment each.
    d = std::min(pixelSegmentDistance(cursor, vertex, projection.projectToPixel(layout.extensionEnd1)),
        pixelSegmentDistance(cursor, vertex, projection.projectToPixel(layout.extensionEnd2)));
    const double sweep = layout.drawnArcTo - layout.drawnArcFrom;
    const int segments = overlay::arcSegmentCount(sweep);
    QPoint previous = projection.projectToPixel(arcPoint(layout, layout.drawnArcFrom));
    // The arc is measured as a chain of chords, the end of one being the start of the next. A
    // sweep of 1.2 in four segments puts points 0.3, 0.6, 0.9 and 1.2 past drawnArcFrom.
    for (int i = 1; i <= segments; ++i) {
        const QPoint next = projection.projectToPixel(arcPoint(layout, layout.drawnArcFrom + i * sweep / segments));
        d = std::min(d, pixelSegmentDistance(cursor, previous, next));
        previous = next;
    }
    const QPoint text = projection.projectToPixel(layout.textPoint);
    const double h = drawnTextHeight(record.style, scales);
    const double halfWidth = std::max(0.5 * h, 0.275 * textLength(record) * h);
    // Distance to a level box around the text, zero inside it. With h = 12 and four characters the
    // half width is 13.2, so a cursor 20 right and 9 below is 6.8 and 3 outside, about 7.4 pixels
    // away.
    const double outsideX = std::max(0.0, std::abs(double(cursor.x() - text.x())) - halfWidth);
    const double outsideY = std::max(0.0, std::abs(double(cursor.y() - text.y())) - 0.5 * h);
    d = std::min(d, std::hypot(outsideX, outsideY));
    return true;
}

// The last resort, which needs no layout and so does not decline. It approximates a dimension from
// its anchor points and text position; with no text position and fewer than two anchors it returns
// the largest double, which cannot win.
double generalDistance(const DimensionRecord& record, const IViewportProjection& projection,
    const AnnotationScales& scales, const QPoint& cursor)
{
    double d = std::numeric_limits<double>::max();
    std::vector<QPoint> points;
    for (const gp_Pnt& p : dimensionAnchorPoints(record))
        points.push_back(projection.projectToPixel(p));
    // The bare chain of anchor points; a single anchor makes no segment.
    for (std::size_t i = 1; i < points.size(); ++i)
        d = std::min(d, pixelSegmentDistance(cursor, points[i - 1], points[i]));
    if (!record.placement.hasTextPosition)
        return d;
    const QPoint text = projection.projectToPixel(record.placement.textPosition);
    if (points.size() >= 2) {
        double cx = 0.0;
        double cy = 0.0;
        for (const QPoint& p : points) {
            cx += p.x();
            cy += p.y();
        }
        const QPoint c(roundHalfAway(cx / double(points.size())), roundHalfAway(cy / double(points.size())));
        QPoint o = text - c;
        const QPoint w = points.back() - points.front();
        const double ww = double(w.x()) * w.x() + double(w.y()) * w.y();
        // Takes out the part of the offset that runs along the line from first to last point,
        // leaving a sideways offset. For points (0,0) and (100,0) with text at (70,-30), the
        // offset from the centre is (20,-30) and along is 0.2, which leaves (0,-30). When first
        // and last coincide the full offset stays.
        if (ww > 1.0) {
            const double along = (double(o.x()) * w.x() + double(o.y()) * w.y()) / ww;
            o = QPoint(roundHalfAway(o.x() - w.x() * along), roundHalfAway(o.y() - w.y() * along));
        }
        // The chain moved out to the text stands for the dimension line; the links from the
        // anchors to their moved copies stand for the extension lines.
        for (std::size_t i = 1; i < points.size(); ++i)
            d = std::min(d, pixelSegmentDistance(cursor, points[i - 1] + o, points[i] + o));
        for (const QPoint& p : points)
            d = std::min(d, pixelSegmentDistance(cursor, p, p + o));
        d = std::min(d, pixelSegmentDistance(cursor, c, text));
    }
    d = std::min(d, pixelDistance(cursor, text));
    // Here the text is taken to start at its position and run to the right, not to be centred on
    // it: six characters at height 10 reach 33 pixels.
    const int width = roundHalfAway(textLength(record) * drawnTextHeight(record.style, scales) * 0.55);
    d = std::min(d, pixelSegmentDistance(cursor, text, text + QPoint(width, 0)));
    return d;
}

// The leader of a radius, diameter or leader record laid out as its
// drawers lay it out; false for other records or when it cannot be built.
bool leaderLayoutOf(
    const DimensionRecord& source, const AnnotationScales& scales, LeaderNoteLayout& layout, double& scale, QString& id)
{
    if (!isRadialKind(source.type) && source.type != DimensionKind::Leader)
        return false;
    // Works on a copy, because the text position, the attachment point and the value symbol may be
    // filled in below while the caller's record must stay as it is.
    DimensionRecord record = source;
    if (isRadialKind(record.type)) {
        try {
            // The null check comes before ShapeType, and the type check before the cast to an
            // edge, since either step would throw on the wrong shape.
            if (record.references.empty() || record.references.front().shape.IsNull()
                || record.references.front().shape.ShapeType() != TopAbs_EDGE)
                return false;
            const std::optional<EdgeCircle> arc = edgeCircle(TopoDS::Edge(record.references.front().shape));
            if (!arc)
                return false;
            const gp_Circ& circle = arc->circle;
            // A missing text position is set outside the circle, 60 pixels past the rim. With
            // radius 10 and 0.2 units per pixel the margin is 12 and the text lies 22 from the
            // centre. Without a presenter the margin is 60 model units; with a presenter but no
            // positive scale it is twice the radius, at least 5.
            if (!record.placement.hasTextPosition) {
                const double radius = circle.Radius();
                double margin = 60.0;
                if (scales.hasPresenter)
                    margin = scales.worldUnitsPerPixel > 0.0 ? 60.0 * scales.worldUnitsPerPixel
                                                             : std::max(5.0, 2.0 * radius);
                const gp_Dir out = radialDefaultDirection(circle, arc->first, arc->last);
                record.placement.textPosition = circle.Location().Translated(gp_Vec(out) * (radius + margin));
                record.placement.hasTextPosition = true;
            }
            // Replaces the stored points by one attachment point. It depends on where the text
            // stands, so it must follow the default position above.
            record.measurementPoints
                = { radialAttachPoint(circle, arc->first, arc->last, record.placement.textPosition) };
            applyDefaultValueSymbol(record);
        } catch (const Standard_Failure&) {
            return false;
        }
    }
    // Also covers plain leader records, which skip the block above and must bring their own tip
    // and text position.
    if (record.measurementPoints.empty() || !record.placement.hasTextPosition)
        return false;
    const gp_Dir normal = record.placement.hasPlane ? record.placement.plane.Axis().Direction() : gp_Dir(0, 0, 1);
    scale = 1.0;
    const DimensionStyle& style = record.style;
    // A drawing scale wins over the view scale, provided both text heights are usable as factors:
    // 3.5 mm against 14 pixels at a drawing scale of 0.5 gives 0.5. If neither scale applies, 1.0
    // stays.
    if (scales.drawingScale > 0.0 && style.textHeightPixels > 1e-9 && style.textHeightMm > 1e-9)
        scale = style.textHeightMm / (style.textHeightPixels * scales.drawingScale);
    else if (scales.hasPresenter && scales.worldUnitsPerPixel > 0.0)
        scale = scales.worldUnitsPerPixel;
    try {
        layout = layoutLeaderNote(record.measurementPoints.front(), record.placement.textPosition, normal, style, scale,
            formatDimensionValue(record), record.placement.viewId, -1.0);
    } catch (const std::invalid_argument&) {
        return false;
    } catch (const Standard_Failure&) {
        return false;
    }
    id = record.id;
    return true;
}

// A leader as drawn: the leader and the landing, and the text standing on
// the landing (measured along the line through the middle of its height, so
// that a click anywhere on the text is near). The text runs from the knee
// away from the tip, to the left of the text point when the leader comes
// from the right.
bool leaderDistance(const DimensionRecord& record, const IViewportProjection& projection,
    const AnnotationScales& scales, const QPoint& cursor, const gp_Vec& textShift, double& d)
{
    LeaderNoteLayout layout;
    double scale = 1.0;
    QString id;
    if (!leaderLayoutOf(record, scales, layout, scale, id))
        return false;
    // Must come before the projections below, so that landing and text are measured where the
    // shift put them.
    moveLeaderText(layout, textShift);
    const QPoint tip = projection.projectToPixel(layout.tip);
    const QPoint start = projection.projectToPixel(layout.landingStart);
    const QPoint end = projection.projectToPixel(layout.landingEnd);
    d = std::min(pixelSegmentDistance(cursor, tip, start), pixelSegmentDistance(cursor, start, end));
    // The text stands on the baseline 0.35 text heights below the knee and
    // runs from the knee to the landing's end.
    const gp_Vec up = gp_Vec(layout.textNormal).Crossed(gp_Vec(layout.textDirection));
    // With the text normal and direction parallel there is no upward direction; the text is then
    // left out and the leader lines alone count.
    if (up.Magnitude() > kTiny) {
        const gp_Vec unit = up.Normalized() * (layout.textHeight * scale);
        // Both ends aim at the middle of the text height. The knee is 0.35 heights above the
        // baseline, so 0.15 more makes 0.5; the landing's end is taken to lie on the baseline and
        // is raised by the full 0.5.
        const gp_Pnt from = layout.knee.Translated(unit * 0.15);
        const gp_Pnt to = layout.landingEnd.Translated(unit * 0.5);
        d = std::min(d, pixelSegmentDistance(cursor, projection.projectToPixel(from), projection.projectToPixel(to)));
    }
    return true;
}

// The value whose text, as drawn (moved by `shifts`), holds the cursor;
// where texts are drawn over one another, the one painted last, on top of
// the others. Null when the cursor is in no text.
const DimensionRecord* valueUnderCursor(const std::vector<const DimensionRecord*>& shown,
    const std::vector<gp_Vec>& shifts, const IViewportProjection& projection, const AnnotationScales& scales,
    const QPoint& cursor)
{
    // Texts are measured in fonts, and fonts need an application.
    if (qGuiApp == nullptr)
        return nullptr;
    // Shares an empty owner, so nothing is deleted when it goes; it must not outlive the caller's
    // projection.
    const std::shared_ptr<IViewportProjection> lent(
        std::shared_ptr<IViewportProjection>(), const_cast<IViewportProjection*>(&projection));
    const double viewScale = scales.hasPresenter ? scales.worldUnitsPerPixel : 0.0;
    // The drawing below is run for the text boxes it reports, not for its pixels.
    NullPaintDevice device;
    QPainter painter(&device);
    const QPointF at(cursor);
    overlay::TextBoxList boxes;
    // Goes from the last record to the first, so the first text found is the topmost one. The
    // decrement inside the condition keeps the unsigned index from wrapping and copes with an
    // empty list.
    for (std::size_t i = shown.size(); i-- > 0;) {
        const DimensionRecord& record = *shown[i];
        if (!isOverlayDrawable(record) || overlayKind(record) == OverlayKind::Progressive)
            continue;
        // Boxes left from the record before would otherwise be credited to this one.
        boxes.clear();
        drawOverlayDimension(painter, record, lent, viewScale, scales.drawingScale, false, shifts[i], &boxes);
        // The box is tested as a polygon of its four corners, so slanted text is hit by its real
        // outline.
        for (const std::array<QPointF, 4>& box : boxes)
            if (QPolygonF({ box[0], box[1], box[2], box[3] }).containsPoint(at, Qt::OddEvenFill))
                return &record;
    }
    return nullptr;
}

} // namespace

// The nearest point is found by projecting p onto the line and clamping to the ends. For p (13,4)
// and a segment from (0,0) to (10,0), t is 1.3, clamped to 1, and the distance to the end is 5.
double pixelSegmentDistance(const QPoint& p, const QPoint& a, const QPoint& b)
{
    const double bx = double(b.x()) - a.x();
    const double by = double(b.y()) - a.y();
    const double ll = bx * bx + by * by;
    // A segment of no length is a point; returning here also avoids dividing by zero.
    if (ll <= 0.0)
        return pixelDistance(p, a);
    const double t = std::clamp(((double(p.x()) - a.x()) * bx + (double(p.y()) - a.y()) * by) / ll, 0.0, 1.0);
    return std::hypot(a.x() + t * bx - p.x(), a.y() + t * by - p.y());
}

// The result points into the given list and is valid while that list is unchanged; null means
// nothing was near enough.
const DimensionRecord* hitTestDimension(const DimensionList& records, const IViewportProjection& projection,
    const AnnotationScales& scales, const QPoint& cursor)
{
    // Starts at the tolerance and is compared strictly: a distance equal to the tolerance misses,
    // and of two equally near records the earlier one in the list wins.
    double best = kDimensionHitPixels;
    const DimensionRecord* answer = nullptr;
    std::vector<const DimensionRecord*> shown;
    for (const DimensionRecord& record : records) {
        if (isShown(record, scales))
            shown.push_back(&record);
    }
    // The overlay moves value texts apart as it paints the whole frame; a
    // value is found where it was painted, not where its record puts it.
    std::vector<gp_Vec> shifts(shown.size(), gp_Vec(0.0, 0.0, 0.0));
    // Shifts come from the overlay's own callback if it has one, otherwise they are worked out
    // here for the same set of shown records; when the overlay does not draw, the presenter's
    // shift is asked for per record.
    if (scales.overlayDraws && scales.overlayShifts) {
        shifts = scales.overlayShifts(shown);
        // Shifts are matched to records by index, so a callback result of the wrong length is cut
        // or padded with zero shifts: three shifts for five records gain two.
        shifts.resize(shown.size(), gp_Vec(0.0, 0.0, 0.0));
    } else if (scales.overlayDraws) {
        const std::shared_ptr<IViewportProjection> lent(
            std::shared_ptr<IViewportProjection>(), const_cast<IViewportProjection*>(&projection));
        shifts = separateOverlayValueTexts(
            shown, lent, scales.hasPresenter ? scales.worldUnitsPerPixel : 0.0, scales.drawingScale);
    } else if (scales.presentedTextShift) {
        for (std::size_t i = 0; i < shown.size(); ++i)
            shifts[i] = scales.presentedTextShift(*shown[i]);
    }
    // A click in a value's text takes that value, not the nearer line work
    // or text middle of another drawn across it.
    if (const DimensionRecord* value = valueUnderCursor(shown, shifts, projection, scales, cursor))
        return value;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const DimensionRecord& record = *shown[i];
        double d = std::numeric_limits<double>::max();
        // The order matters: painted pixels are the most exact answer, and the chain stops at the
        // first test that returns true, even when its distance is large.
        if (!paintedDistance(record, projection, scales, cursor, shifts[i], d)
            && !linearDistance(record, projection, scales, cursor, shifts[i], d)
            && !leaderDistance(record, projection, scales, cursor, shifts[i], d)
            && !angleDistance(record, projection, scales, cursor, d))
            d = generalDistance(record, projection, scales, cursor);
        if (d < best) {
            best = d;
            answer = &record;
        }
    }
    return answer;
}

// Keeps the best origin, tick and baseline hit apart over the groups and chooses between the three
// at the end. Origin and baseline hits carry the id of the group's first member, a tick hit that
// of its own record.
ProgressiveGroupHit hitTestProgressiveGroup(const DimensionList& records, const IViewportProjection& projection,
    const AnnotationScales& scales, const QPoint& cursor)
{
    std::vector<QString> groups;
    for (const DimensionRecord& record : records)
        if (isProgressive(record) && !record.groupId.isEmpty()
            && std::find(groups.begin(), groups.end(), record.groupId) == groups.end())
            groups.push_back(record.groupId);

    ProgressiveGroupHit originHit;
    ProgressiveGroupHit tickHit;
    ProgressiveGroupHit baselineHit;
    double bestOrigin = std::numeric_limits<double>::max();
    double bestTick = kProgressiveTickHitPixels;
    double bestBaseline = kProgressiveBaselineHitPixels;
    for (const QString& group : groups) {
        std::vector<const DimensionRecord*> members;
        for (const DimensionRecord& record : records)
            if (isProgressive(record) && record.groupId == group)
                members.push_back(&record);
        // One shown member is enough to keep the group. Hidden members still go into the layout,
        // since the group is laid out as a whole.
        if (std::none_of(
                members.begin(), members.end(), [&scales](const DimensionRecord* r) { return isShown(*r, scales); }))
            continue;
        // Members with equal order keep their order in the list, so the first one, which supplies
        // the style and the id, is well defined.
        std::stable_sort(members.begin(), members.end(),
            [](const DimensionRecord* a, const DimensionRecord* b) { return a->groupOrder < b->groupOrder; });
        ProgressiveGroupLayout layout;
        try {
            layout = layoutProgressiveGroup(members, drawnLayoutScale(members.front()->style, scales));
        } catch (const std::invalid_argument&) {
            continue;
        } catch (const Standard_Failure&) {
            continue;
        }
        const QString firstId = members.front()->id;

        const QPoint origin = projection.projectToPixel(layout.baselineOrigin);
        const double dOrigin = pixelDistance(cursor, origin);
        // Projecting a point on the marker's rim gives its radius in pixels at the present zoom.
        const QPoint rim = projection.projectToPixel(
            layout.baselineOrigin.Translated(gp_Vec(layout.offsetDirection) * layout.originMarkerRadius));
        double radius = pixelDistance(origin, rim) + kOriginMarkerHitMarginPixels;
        double nearestTick = std::numeric_limits<double>::max();
        // A tick at position zero lies on the origin itself and would shrink the origin's radius
        // to nothing, so it is left out.
        for (const ProgressiveTick& tick : layout.ticks)
            if (std::abs(tick.position) > kTiny)
                nearestTick
                    = std::min(nearestTick, pixelDistance(origin, projection.projectToPixel(tick.baselinePoint)));
        // Holds the origin's area to less than half way to the nearest tick, so that it does not
        // swallow clicks meant for the tick. A radius of 9 with a tick 14 pixels away becomes 5;
        // with a tick 4 pixels away it becomes 0, leaving the origin pixel alone.
        if (nearestTick < std::numeric_limits<double>::max())
            radius = std::min(radius, std::max(0.0, 0.5 * nearestTick - 2.0));
        if (dOrigin <= radius && dOrigin < bestOrigin) {
            bestOrigin = dOrigin;
            originHit = { ProgressiveGroupHit::Origin, group, firstId };
        }

        // The baseline is stretched to take in the origin: positions 5 to 30 are tested from 0 to
        // 30, while -10 to 30 stay as they are.
        const gp_Vec along(layout.direction);
        const QPoint low
            = projection.projectToPixel(layout.baselineOrigin.Translated(along * std::min(layout.minPosition, 0.0)));
        const QPoint high
            = projection.projectToPixel(layout.baselineOrigin.Translated(along * std::max(layout.maxPosition, 0.0)));
        const double dBaseline = pixelSegmentDistance(cursor, low, high);
        if (dBaseline < bestBaseline) {
            bestBaseline = dBaseline;
            baselineHit = { ProgressiveGroupHit::Baseline, group, firstId };
        }

        for (const ProgressiveTick& tick : layout.ticks) {
            if (tick.record == nullptr || !isShown(*tick.record, scales))
                continue;
            // The tick's line in drawing order, from the feature to the text anchor; the loop
            // below measures its three pieces.
            const QPoint chain[]
                = { projection.projectToPixel(tick.featurePoint), projection.projectToPixel(tick.projectedFeaturePoint),
                      projection.projectToPixel(tick.extensionEnd), projection.projectToPixel(tick.textAnchor) };
            double d = pixelDistance(cursor, chain[3]);
            for (int i = 1; i < 4; ++i)
                d = std::min(d, pixelSegmentDistance(cursor, chain[i - 1], chain[i]));
            if (d < bestTick) {
                bestTick = d;
                tickHit = { ProgressiveGroupHit::Tick, group, tick.record->id };
            }
        }
    }
    // A fixed order, not the smallest distance, decides. The origin lies on the baseline and ticks
    // start from it, so the baseline would otherwise take clicks meant for them.
    if (originHit.kind != ProgressiveGroupHit::Nothing)
        return originHit;
    if (tickHit.kind != ProgressiveGroupHit::Nothing)
        return tickHit;
    return baselineHit;
}

const SurfaceRoughnessRecord* hitTestRoughness(
    const std::vector<SurfaceRoughnessRecord>& records, const IViewportProjection& projection, const QPoint& cursor)
{
    double best = kRoughnessHitPixels;
    const SurfaceRoughnessRecord* answer = nullptr;
    for (const SurfaceRoughnessRecord& record : records) {
        // The text position is where the symbol is looked for, so a record without one cannot be
        // hit.
        if (!record.visible || record.state != DimensionState::Valid || !record.placement.hasTextPosition)
            continue;
        const QPoint text = projection.projectToPixel(record.placement.textPosition);
        double d = pixelDistance(cursor, text);
        // The line from anchor to symbol counts only when the two are apart; otherwise the
        // symbol's point alone is tested.
        if (record.placement.textPosition.Distance(record.anchorPoint) > kTiny)
            d = std::min(d, pixelSegmentDistance(cursor, projection.projectToPixel(record.anchorPoint), text));
        if (d < best) {
            best = d;
            answer = &record;
        }
    }
    return answer;
}

// Gives the leader and landing lines in model space, for records that leaderLayoutOf can lay out.
// On false the vector is empty, because it is cleared before the first check, so a caller may
// reuse one vector for many records.
bool dimensionSegments(
    const DimensionRecord& source, const AnnotationScales& scales, std::vector<DimensionSegment>& out)
{
    out.clear();
    if (!isShown(source, scales))
        return false;
    LeaderNoteLayout layout;
    double scale = 1.0;
    QString id;
    if (!leaderLayoutOf(source, scales, layout, scale, id))
        return false;
    // Pieces of no length are dropped, so a true result means at least one segment with a real
    // extent in model space.
    const auto append = [&](const gp_Pnt& a, const gp_Pnt& b) {
        if (a.Distance(b) > kTiny)
            out.push_back({ id, a, b, layout.textNormal });
    };
    append(layout.tip, layout.landingStart);
    append(layout.landingStart, layout.landingEnd);
    return !out.empty();
}

DimensionSegmentHit nearestDimensionSegment(const DimensionList& records, const IViewportProjection& projection,
    const AnnotationScales& scales, const QPoint& cursor)
{
    DimensionSegmentHit hit;
    // The distance doubles as the best so far. On a miss it still holds the tolerance, so callers
    // must look at found before using the rest.
    hit.distance = kSegmentHitPixels;
    std::vector<DimensionSegment> segments;
    for (const DimensionRecord& record : records) {
        if (!dimensionSegments(record, scales, segments))
            continue;
        for (const DimensionSegment& segment : segments) {
            const QPoint a = projection.projectToPixel(segment.start);
            const QPoint b = projection.projectToPixel(segment.end);
            const double d = pixelSegmentDistance(cursor, a, b);
            if (d >= hit.distance)
                continue;
            const double bx = double(b.x()) - a.x();
            const double by = double(b.y()) - a.y();
            const double ll = bx * bx + by * by;
            hit.found = true;
            hit.dimensionId = segment.dimensionId;
            hit.start = segment.start;
            hit.end = segment.end;
            hit.normal = segment.normal;
            hit.distance = d;
            // The fraction along the segment as seen on screen, from start to end: a cursor at
            // (25,3) beside a line from (0,0) to (100,0) gives 0.25. A segment seen end on gives
            // 0.
            hit.parameter = ll <= 1e-9
                ? 0.0
                : std::clamp(((double(cursor.x()) - a.x()) * bx + (double(cursor.y()) - a.y()) * by) / ll, 0.0, 1.0);
        }
    }
    return hit;
}

// The ids come in list order, not by groupOrder, and hidden members are included. An empty group
// id returns nothing, so that progressive records without a group are not taken for one.
std::vector<QString> progressiveGroupMembers(const DimensionList& records, const QString& groupId)
{
    std::vector<QString> ids;
    if (groupId.isEmpty())
        return ids;
    for (const DimensionRecord& record : records)
        if (isProgressive(record) && record.groupId == groupId)
            ids.push_back(record.id);
    return ids;
}

} // namespace velto
