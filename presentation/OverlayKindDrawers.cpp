/*
 * Lays out and paints one annotation of each kind. Each drawer works out the model length of a
 * text pixel, builds a layout in model units, moves its text if a shift is given, and hands
 * layout, style and projection to the overlay painting functions. The layout functions for linear,
 * leader and angle records are callable on their own, so a caller can learn where a text will
 * stand before anything is painted. Radius and diameter records have no layout of their own: they
 * are rewritten as leader records and take that path. Layout and style must share one scale, or
 * the text would not fit the room laid out for it.
 */
#include "presentation/OverlayDrawers.h"

#include "core/AnalyticFit.h"
#include "core/AngleDimensionLayout.h"
#include "core/AnnotationGeometry.h"
#include "core/DimensionProfile.h"
#include "core/DimensionValueText.h"
#include "core/GeometryTolerances.h"
#include "core/LeaderNoteLayout.h"
#include "core/LinearDimensionLayout.h"
#include "core/ProgressiveGroupLayout.h"
#include "core/roughness/SurfaceRoughnessSettings.h"
#include "presentation/AngleDimensionPresentation.h"
#include "presentation/OverlayPainting.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace velto {

namespace {

const QColor kSelectedColor(0, 255, 255);

// A layout that cannot be built leaves its annotation undrawn; the kernel's
// own exceptions (a reference that is not the edge it claims to be) are not
// std::exceptions and must not end the whole paint either.
template <typename Draw> bool drawGuarded(Draw&& draw)
{
    // Output arguments of the guarded work may be partly written when this returns false, so
    // callers must not read them then. Strokes already painted before an exception stay on the
    // painter.
    try {
        return draw();
    } catch (const std::exception&) {
        return false;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// The record's own style comes first and the frame's values are set over it, the selection colour
// last so that it wins over the record's colour. The style only borrows `textBoxes` and
// `lineBreaks`; both must outlive it.
overlay::PainterStyle styleFor(const DimensionRecord& record, double scale, bool selected,
    overlay::TextBoxList* textBoxes = nullptr, const std::vector<LineBreak>* lineBreaks = nullptr)
{
    overlay::PainterStyle style = painterStyleFor(record);
    style.worldUnitsPerPixel = scale;
    style.textBoxes = textBoxes;
    style.lineBreaks = lineBreaks;
    if (selected)
        style.color = kSelectedColor;
    return style;
}

// Both the layout and the painter style take their scale from here, with the text height in
// millimetres and in pixels both read from the record's own style.
double recordScale(const DimensionRecord& record, double worldUnitsPerPixel, double drawingScale)
{
    return overlayDrawerScale(
        record.style.textHeightMm, record.style.textHeightPixels, worldUnitsPerPixel, drawingScale);
}

// The circle of a radial record's edge, stored as one or a curve that is one
// (as the presenter and the hit test read it: some systems write every arc
// as a B-spline); false for any other curve.
bool referenceCircle(const DimensionRecord& record, gp_Circ& circle, double& first, double& last)
{
    if (record.references.empty())
        return false;
    const TopoDS_Shape& shape = record.references.front().shape;
    // TopoDS::Edge throws on a shape of another type, so the type is settled before the cast, and
    // null before the type.
    if (shape.IsNull() || shape.ShapeType() != TopAbs_EDGE)
        return false;
    const std::optional<EdgeCircle> arc = edgeCircle(TopoDS::Edge(shape));
    if (!arc)
        return false;
    // The outputs are written only once a circle is found; on false the caller's values are
    // untouched.
    circle = arc->circle;
    first = arc->first;
    last = arc->last;
    return true;
}

} // namespace

bool overlayLinearLayout(const DimensionRecord& record, double worldUnitsPerPixel, double drawingScale,
    LinearDimensionLayout& layout, double& scale)
{
    return drawGuarded([&] {
        gp_Pnt p1;
        gp_Pnt p2;
        // Without two end points there is nothing to measure between, and the record stays
        // undrawn.
        if (!dimensionEndPoints(record, p1, p2))
            return false;
        const DimensionPlacement& placement = record.placement;
        // A placed direction wins, then the line from p1 to p2. Coincident points keep the X axis,
        // since normalizing a zero vector throws.
        gp_Vec direction(1.0, 0.0, 0.0);
        if (placement.hasDirection)
            direction = gp_Vec(placement.direction);
        else if (p1.Distance(p2) > 0.0)
            direction = gp_Vec(p1, p2).Normalized();

        gp_Pnt textPoint = placement.textPosition;
        if (!placement.hasTextPosition) {
            // Distance of the default text from the measured points: the stored flyout, or 25
            // pixels in model units, 2.5 at 0.1 units per pixel. With no usable view scale it is a
            // fifth of the value but at least 1, so a value of 100 gives 20 and a value of 3 gives
            // 1.
            const double offset = placement.hasFlyout
                ? placement.flyout
                : (worldUnitsPerPixel > 0.0 ? 25.0 * worldUnitsPerPixel : std::max(1.0, 0.2 * record.modelValue));
            textPoint = defaultLinearTextPosition(record, p1, p2, direction, offset);
        }
        scale = recordScale(record, worldUnitsPerPixel, drawingScale);
        layout = layoutLinearDimension(
            p1, p2, placement, direction, textPoint, dimensionViewNormal(record), record.style, scale);
        // layoutLinearDimension is not given the record itself, so the apex and legs of the corner
        // are copied over once its result is in place.
        if (record.hasCornerExtension) {
            layout.hasCornerExtension = true;
            layout.cornerApex = record.apex;
            layout.cornerLeg0 = record.leg0;
            layout.cornerLeg1 = record.leg1;
        }
        return true;
    });
}

overlay::PainterStyle overlayRecordStyle(const DimensionRecord& record, double scale)
{
    return styleFor(record, scale, false);
}

void moveLinearText(LinearDimensionLayout& layout, const gp_Vec& shift, double textWidth)
{
    if (shift.SquareMagnitude() <= 0.0)
        return;
    const gp_Vec line(layout.dimensionStart, layout.dimensionEnd);
    const double length = line.Magnitude();
    // A line without length has no direction to split the shift by, so the texts take it whole.
    // Dividing by the length would fill `e` with invalid numbers.
    if (!(length > 0.0)) {
        layout.textAbove.Translate(shift);
        layout.textBelow.Translate(shift);
        return;
    }
    const gp_Vec e = line / length;
    // What goes across the line takes the whole dimension line out to
    // another lane, its extension lines drawn on out to it; what is left
    // moves the texts along it.
    const gp_Vec across = shift - e * shift.Dot(e);
    // The subtraction leaves rounding noise even for a shift purely along the line. The limit is
    // 1e-12 of the shift's length, or 1e-12 units for shifts shorter than 1, so that noise does
    // not move the line.
    if (across.SquareMagnitude() > 1e-24 * std::max(1.0, shift.SquareMagnitude())) {
        for (gp_Pnt* p : { &layout.dimensionStart, &layout.dimensionEnd, &layout.extensionEnd1, &layout.extensionEnd2,
                 &layout.arrowBase1, &layout.arrowBase2 })
            p->Translate(across);
    }
    // The texts take the whole shift, across and along, so they stay at their distance from the
    // line that has just moved.
    layout.textAbove.Translate(shift);
    layout.textBelow.Translate(shift);
    const gp_Pnt middle((layout.dimensionStart.XYZ() + layout.dimensionEnd.XYZ()) * 0.5);
    const double centre = 0.5 * length + gp_Vec(middle, layout.textAbove).Dot(e);
    const double half = 0.5 * std::max(0.0, textWidth);
    // A text carried past an end stands on the line continued out to its far
    // side, as a short size's text does on a drawing.
    if (centre + half > length) {
        // With that centre at 12 and a text 4 wide, the far side is at 14, past the end at 10, so
        // the line runs on from 10 to 14. A centre at 1 instead reaches -1 and continues the line
        // from the start to -1.
        layout.hasTextRunout = true;
        layout.runoutStart = layout.dimensionEnd;
        layout.runoutEnd = layout.dimensionStart.Translated(e * (centre + half));
    } else if (centre - half < 0.0) {
        layout.hasTextRunout = true;
        layout.runoutStart = layout.dimensionStart;
        layout.runoutEnd = layout.dimensionStart.Translated(e * (centre - half));
    }
}

bool drawOverlayLinearDimension(QPainter& painter, const DimensionRecord& record,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    bool selected, const gp_Vec& textShift, overlay::TextBoxList* textBoxes, const std::vector<LineBreak>* lineBreaks)
{
    LinearDimensionLayout layout;
    double scale = 1.0;
    // overlayLinearLayout guards itself, so it can be called outside the guard below; `layout` and
    // `scale` are read only after it succeeds.
    if (!overlayLinearLayout(record, worldUnitsPerPixel, drawingScale, layout, scale))
        return false;
    return drawGuarded([&] {
        const DimensionTextParts parts = makeDimensionTextParts(record);
        const overlay::PainterStyle style = styleFor(record, scale, selected, textBoxes, lineBreaks);
        // moveLinearText wants the width in model units, while the text rectangle is in pixels: 40
        // pixels at a scale of 0.25 are 10 units. The style must exist first, as the text is
        // measured with it.
        if (textShift.SquareMagnitude() > 0.0)
            moveLinearText(layout, textShift, overlay::planarValueTextRect(parts, style, 0.5).width() * scale);
        overlay::drawLinearDimension(painter, layout, parts, style, makeProjection(projection));
        return true;
    });
}

namespace {

// A leader record's layout as the overlay draws it; throws what the layout
// throws.
bool leaderLayout(const DimensionRecord& record, double worldUnitsPerPixel, double drawingScale,
    LeaderNoteLayout& layout, DimensionTextParts& parts, double& scale)
{
    // The first measurement point becomes the tip of the leader and the text position its other
    // end, so both are required.
    if (record.measurementPoints.empty() || !record.placement.hasTextPosition)
        return false;
    scale = recordScale(record, worldUnitsPerPixel, drawingScale);
    parts = makeDimensionTextParts(record);
    const QString label = formatDimensionValue(record);
    // A width of -1 stands for "not measured" and is passed on as such when the label is empty or
    // no application object exists, since Qt needs one for its fonts.
    double width = -1.0;
    if (!label.isEmpty() && QCoreApplication::instance()) {
        const QString family = record.style.fontFamily.trimmed();
        QFont font(family.isEmpty() ? QStringLiteral("Arial") : family);
        // QFont takes whole pixel sizes above zero, hence the floor of 1 before rounding: 0.4
        // becomes 1 and 12.6 becomes 13.
        font.setPixelSize(static_cast<int>(std::lround(std::max(1.0, record.style.textHeightPixels))));
        width = QFontMetricsF(font).horizontalAdvance(label);
    }
    // A value with upper or lower parts is not as wide as its plain label, so the parts are
    // measured instead. The test on `width` keeps this from touching fonts where the first
    // measurement was skipped.
    if ((!parts.upper.isEmpty() || !parts.lower.isEmpty()) && width >= 0.0)
        width = overlay::textAdvance(parts, styleFor(record, scale, false));
    layout = layoutLeaderNote(record.measurementPoints.front(), record.placement.textPosition,
        dimensionPlaneNormal(record), record.style, scale, label, record.placement.viewId, width);
    return true;
}

// A radius or diameter record in the form of the leader it is drawn as.
bool radialAsLeader(const DimensionRecord& record, double worldUnitsPerPixel, DimensionRecord& copy)
{
    gp_Circ circle;
    double first = 0.0;
    double last = 0.0;
    if (!referenceCircle(record, circle, first, last))
        return false;
    // Changes go to a copy, so the text position and symbol chosen for this frame never reach the
    // stored record.
    copy = record;
    if (!copy.placement.hasTextPosition) {
        const double radius = circle.Radius();
        // How far beyond the circle the default text stands. A radius of 10 at 0.1 units per pixel
        // puts the text 10 + 6 = 16 from the centre; without a view scale the reach is 20 and the
        // text stands at 30.
        const double reach = worldUnitsPerPixel > 0.0 ? 60.0 * worldUnitsPerPixel : std::max(5.0, 2.0 * radius);
        const gp_Dir d = radialDefaultDirection(circle, first, last);
        copy.placement.textPosition = circle.Location().Translated(gp_Vec(d) * (radius + reach));
        copy.placement.hasTextPosition = true;
    }
    // The attach point depends on where the text is, so the text position must be settled before
    // this. It replaces the record's points, as leaderLayout reads the first one as the tip.
    copy.measurementPoints = { radialAttachPoint(circle, first, last, copy.placement.textPosition) };
    applyDefaultValueSymbol(copy);
    return true;
}

} // namespace

bool overlayLeaderLayout(const DimensionRecord& record, double worldUnitsPerPixel, double drawingScale,
    LeaderNoteLayout& layout, DimensionTextParts& parts, double& scale)
{
    return drawGuarded([&] {
        if (overlayKind(record) == OverlayKind::Leader)
            return leaderLayout(record, worldUnitsPerPixel, drawingScale, layout, parts, scale);
        DimensionRecord copy;
        // The order of the conditions matters: radialAsLeader fills `copy`, and leaderLayout may
        // read it only if that succeeded. Records of other kinds give false.
        return overlayKind(record) == OverlayKind::Radial && radialAsLeader(record, worldUnitsPerPixel, copy)
            && leaderLayout(copy, worldUnitsPerPixel, drawingScale, layout, parts, scale);
    });
}

void moveLeaderText(LeaderNoteLayout& layout, const gp_Vec& shift)
{
    // The landing runs on under the text to its new place.
    layout.knee.Translate(shift);
    // With a landing along X and a shift of (3, 2, 0), the knee and this end move by all of it,
    // while the landing's start moves by (0, 2, 0) only. A shift purely along the landing leaves
    // the start in place and returns below.
    layout.landingEnd.Translate(shift);
    // What goes across the landing takes the whole landing with it, and the
    // leader turns to reach it from its tip.
    const gp_Vec e(layout.landingDirection);
    const gp_Vec across = shift - e * shift.Dot(e);
    if (across.SquareMagnitude() <= 1e-24 * std::max(1.0, shift.SquareMagnitude()))
        return;
    layout.landingStart.Translate(across);
    const gp_Vec towardsTip(layout.knee, layout.tip);
    // gp_Dir throws on a zero vector. With the knee on the tip, the direction and arrow base stay
    // as they were.
    if (towardsTip.Magnitude() <= kCoincidentPointTolerance)
        return;
    layout.leaderDirection = gp_Dir(towardsTip);
    // leaderDirection points at the tip, so the arrow base lies one arrow length back from it,
    // against that direction.
    layout.arrowBase = layout.tip.Translated(gp_Vec(layout.leaderDirection) * -layout.arrowLength);
}

bool drawOverlayLeader(QPainter& painter, const DimensionRecord& record,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    bool selected, overlay::TextBoxList* textBoxes, const gp_Vec& textShift, const std::vector<LineBreak>* lineBreaks)
{
    return drawGuarded([&] {
        LeaderNoteLayout layout;
        DimensionTextParts parts;
        double scale = 1.0;
        // leaderLayout does not look at the record's kind, which lets the radial drawer pass its
        // rewritten copy through here as a leader.
        if (!leaderLayout(record, worldUnitsPerPixel, drawingScale, layout, parts, scale))
            return false;
        if (textShift.SquareMagnitude() > 0.0)
            moveLeaderText(layout, textShift);
        overlay::drawRadialLeader(painter, layout, parts, styleFor(record, scale, selected, textBoxes, lineBreaks),
            makeProjection(projection));
        return true;
    });
}

bool drawOverlayRadialDimension(QPainter& painter, const DimensionRecord& record,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    bool selected, overlay::TextBoxList* textBoxes, const gp_Vec& textShift, const std::vector<LineBreak>* lineBreaks)
{
    // The guard is needed although drawOverlayLeader has its own: reading the circle and choosing
    // the attach point happen before that call and can throw too.
    return drawGuarded([&] {
        DimensionRecord copy;
        if (!radialAsLeader(record, worldUnitsPerPixel, copy))
            return false;
        return drawOverlayLeader(
            painter, copy, projection, worldUnitsPerPixel, drawingScale, selected, textBoxes, textShift, lineBreaks);
    });
}

bool overlayAngleLayout(const DimensionRecord& record, double worldUnitsPerPixel, double drawingScale,
    AngleDimensionLayout& layout, double& scale)
{
    return drawGuarded([&] {
        // Set before the layout is tried, because layoutAngleRecord sizes the annotation with it;
        // the drawer then styles the text with the same value.
        scale = recordScale(record, worldUnitsPerPixel, drawingScale);
        return layoutAngleRecord(record, scale, layout);
    });
}

bool drawOverlayAngleDimension(QPainter& painter, const DimensionRecord& record,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    bool selected, overlay::TextBoxList* textBoxes, const std::vector<LineBreak>* lineBreaks)
{
    return drawGuarded([&] {
        double scale = 1.0;
        AngleDimensionLayout layout;
        if (!overlayAngleLayout(record, worldUnitsPerPixel, drawingScale, layout, scale))
            return false;
        overlay::drawAngleDimension(painter, layout, formatDimensionMainText(record),
            styleFor(record, scale, selected, textBoxes, lineBreaks), makeProjection(projection));
        return true;
    });
}

bool drawOverlayTextDimension(QPainter& painter, const DimensionRecord& record,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, bool selected,
    overlay::TextBoxList* textBoxes)
{
    return drawGuarded([&] {
        const TextLabelPlacement placement = makeTextLabelPlacement(record);
        // A record with no text to show reports false, so the caller knows that nothing was
        // painted.
        if (placement.text.isEmpty())
            return false;
        // The label takes the view's scale directly and not recordScale, so neither the drawing
        // scale nor the text height in millimetres affects it.
        const double scale = worldUnitsPerPixel > 0.0 ? worldUnitsPerPixel : 1.0;
        overlay::drawTextLabel(
            painter, placement, styleFor(record, scale, selected, textBoxes), makeProjection(projection));
        return true;
    });
}

void drawOverlayProgressiveGroup(QPainter& painter, const std::vector<DimensionRecord>& records, const QString& groupId,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    bool selected)
{
    const std::vector<const DimensionRecord*> members = progressiveGroupMembers(records, groupId);
    if (members.empty())
        return;
    // The first member by group order stands for the group: its text heights set the scale, and
    // its style and view normal serve for all ticks.
    const DimensionRecord& first = *members.front();
    const double scale = recordScale(first, worldUnitsPerPixel, drawingScale);
    drawGuarded([&] {
        ProgressiveGroupLayout layout = layoutProgressiveGroup(members, scale);
        // The normal is turned to the same side as the first member's view normal; a negative dot
        // product means that it points the other way.
        if (gp_Vec(layout.normal).Dot(gp_Vec(dimensionViewNormal(first))) < 0.0)
            layout.normal.Reverse();
        std::vector<QString> texts;
        texts.reserve(layout.ticks.size());
        // Texts are matched to ticks by index, so a hidden member gets an empty string rather than
        // being left out: with the second of three hidden, the third value still lands on the
        // third tick. The size test covers a layout with more ticks than members.
        for (std::size_t i = 0; i < layout.ticks.size(); ++i)
            texts.push_back(i < members.size() && members[i]->visible ? formatDimensionValue(*members[i]) : QString());
        overlay::drawProgressiveDimension(
            painter, layout, texts, styleFor(first, scale, selected), makeProjection(projection));
        return true;
    });
}

void drawOverlayRoughness(QPainter& painter, const SurfaceRoughnessRecord& record,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    int raDecimals, const std::vector<QString>& selectedIds, bool forceSelected)
{
    // Without a text position the symbol has no place to stand, and without a label below it has
    // nothing to say; both end before any layout work.
    if (!record.placement.hasTextPosition)
        return;
    const QString label = surfaceRoughnessLabel(record, raDecimals);
    if (label.isEmpty())
        return;
    const SurfaceRoughnessSettings settings;
    drawGuarded([&] {
        // A record without a plane is drawn in one through its anchor point that faces along Z.
        const gp_Pln plane
            = record.placement.hasPlane ? record.placement.plane : gp_Pln(record.anchorPoint, gp_Dir(0.0, 0.0, 1.0));
        const double textHeight = settings.textHeightPixels();
        // The pixel height comes from the roughness settings and the height in millimetres from
        // the dimension profile, so symbols scale with the drawing by the same rule as dimensions
        // do.
        const double scale = overlayDrawerScale(
            loadDimensionProfile().style.textHeightMm, textHeight, worldUnitsPerPixel, drawingScale);
        const RoughnessSymbolLayout geometry = roughnessSymbolGeometry(
            record.anchorPoint, record.placement.textPosition, plane, plane.Axis().Direction(), DimensionStyle());
        const bool selected
            = forceSelected || std::find(selectedIds.begin(), selectedIds.end(), record.id) != selectedIds.end();
        const QColor color = selected ? kSelectedColor : settings.faceColor(record);

        // Built from scratch, as no dimension record is at hand to take a style from. The arrow's
        // half width follows its length, 3.5 for a length of 10, so its shape holds when the
        // setting changes.
        overlay::PainterStyle style;
        style.lineWidth = 1.0;
        style.arrowLength = settings.arrowSizePixels();
        style.arrowHalfWidth = 0.35 * style.arrowLength;
        style.textHeight = textHeight;
        style.fontFamily = QStringLiteral("Arial");
        style.worldUnitsPerPixel = scale;
        overlay::drawRoughnessSymbol(painter, geometry, label, color, style, makeProjection(projection));
        return true;
    });
}

} // namespace velto
