/*
 * Builds the line, arrowhead and text label of leader notes and diameter leaders. For a note, the
 * text is formatted and measured first, then one layout turns anchor, text position and width into
 * the points that both line work and label are made from. The diameter builder reduces its case to
 * a note: it puts an attach point on the circular edge, and a text position if there is none, into
 * a copy of the record and hands that on. The presenter is read for its scales; success hands back
 * the objects, failure a message.
 */
#include "core/AnalyticFit.h"
#include "core/AnnotationGeometry.h"
#include "core/DimensionRecord.h"
#include "core/DimensionValueText.h"
#include "core/LeaderNoteLayout.h"
#include "presentation/CachedFontTextLabel.h"
#include "presentation/DimensionBuilders.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/LineBreaks.h"
#include "presentation/OverlayDrawers.h"
#include "presentation/PresentationMessages.h"
#include "presentation/PresentationRules.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <cmath>
#include <exception>

namespace velto {

namespace {

// The text's width in pixels in the label's font, or -1 (the layout then
// estimates it) for an empty text or where no GUI application exists.
double leaderTextWidth(const DimensionStyle& style, const QString& text)
{
    if (text.isEmpty() || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return -1.0;
    // The family the label is drawn in, so that the landing runs under the
    // text as the user sees it.
    QFont font(QString::fromUtf8(installedFontFamily(dimensionFontFamily(style))));
    // Qt takes whole pixel sizes above zero, so the height is raised to at least 1 and rounded:
    // 12.6 is measured at 13, 0.3 at 1.
    font.setPixelSize(static_cast<int>(std::lround(std::max(1.0, style.textHeightPixels))));
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace

// The out handles are assigned in the last lines, so a false return leaves them as the caller
// passed them, with the reason in `error`. Only the first measurement point is read, as the
// anchor.
bool buildLeaderNotePresentation(const DimensionPresenter& presenter, const DimensionRecord& record,
    Handle(AIS_InteractiveObject) & leaderLine, Handle(AIS_InteractiveObject) & arrowhead,
    Handle(AIS_TextLabel) & label, QString& error, const gp_Vec& textShift, const std::vector<LineBreak>& lineBreaks)
{
    if (record.measurementPoints.empty() || !record.placement.hasTextPosition) {
        error = presentationMessage("Leader note has no anchor or text position");
        return false;
    }
    // One string serves both the measuring and the label, so the landing is laid out for the very
    // words that are drawn.
    const QString text = formatDimensionValue(record);
    const gp_Dir planeNormal = dimensionPlaneNormal(record);
    const double unitsPerPixel = presenter.worldUnitsPerPixel();
    const double scale = presentationLayoutScale(record.style, unitsPerPixel, presenter.drawingScale());
    LeaderNoteLayout layout;
    try {
        layout = layoutLeaderNote(record.measurementPoints.front(), record.placement.textPosition, planeNormal,
            record.style, scale, text, record.placement.viewId, leaderTextWidth(record.style, text));
    } catch (const std::exception&) {
        error = presentationMessage("Leader note is too short");
        return false;
    } catch (const Standard_Failure&) {
        error = presentationMessage("Leader note is too short");
        return false;
    }
    // Has to come before the edges and the label are made, since both read their points from the
    // layout.
    if (textShift.SquareMagnitude() > 0.0)
        moveLeaderText(layout, textShift);

    std::vector<Handle(AIS_InteractiveObject)> lineWork;
    // Two segments, arrowhead to landing and then along the landing, each cut by the breaks on its
    // own, so a break lying on one leaves the other whole.
    const auto addEdges = [&layout, &lineBreaks](BRep_Builder& builder, TopoDS_Compound& lines) {
        for (const auto& [from, to] : { std::pair { layout.arrowBase, layout.landingStart },
                 std::pair { layout.landingStart, layout.landingEnd } })
            for (const auto& [a, b] : unbrokenPieces(from, to, lineBreaks))
                builder.Add(lines, BRepBuilderAPI_MakeEdge(a, b).Edge());
    };
    if (!buildDimensionLineWork(record.style, addEdges, { { layout.arrowBase, layout.leaderDirection } }, planeNormal,
            layout.arrowLength, layout.arrowHalfWidth, lineWork)) {
        // Only a leader with nothing left between its arrowhead and its knee
        // gets here: to the user that is a leader too short to draw.
        error = presentationMessage("Leader note is too short");
        return false;
    }

    Handle(AIS_TextLabel) text3d = new CachedFontTextLabel();
    applyLabelFont(text3d, record.style);
    text3d->SetText(labelText(text));
    text3d->SetPosition(layout.knee);
    orientLabel(text3d, layout.knee, layout.textNormal, layout.textDirection);
    // The text starts or ends at the knee so that it runs over the landing either way. With the
    // landing towards -X and text reading towards +X the dot product is -1: the text is
    // right-aligned, ends at the knee and extends back over the landing. A right angle counts as
    // along.
    const bool alongText = layout.textDirection.Dot(layout.landingDirection) >= 0.0;
    text3d->SetHJustification(alongText ? Graphic3d_HTA_LEFT : Graphic3d_HTA_RIGHT);
    text3d->SetVJustification(Graphic3d_VTA_BOTTOM);
    text3d->SetColor(Quantity_Color(kDimensionColor));
    text3d->SetHeight(dimensionLabelHeight(record.style, unitsPerPixel, presenter.drawingScale()));
    // Keeps the label at its pixel height while the view zooms; a different size needs a new
    // SetHeight.
    text3d->SetZoomable(false);

    leaderLine = lineWork[0];
    arrowhead = lineWork[1];
    label = text3d;
    return true;
}

// `adjusted` receives the completed copy only on success; `record` itself is not changed. No text
// shift or line breaks are passed on to the note builder.
bool buildDiameterPresentation(const DimensionPresenter& presenter, const DimensionRecord& record,
    Handle(AIS_InteractiveObject) & leaderLine, Handle(AIS_InteractiveObject) & arrowhead,
    Handle(AIS_TextLabel) & label, DimensionRecord& adjusted, QString& error)
{
    try {
        // A record without references yields a null shape here, which the next test turns away
        // before its type is asked for.
        const TopoDS_Shape& shape = record.references.empty() ? TopoDS_Shape() : record.references.front().shape;
        if (shape.IsNull() || shape.ShapeType() != TopAbs_EDGE) {
            error = presentationMessage("Cannot build diameter leader from this geometry");
            return false;
        }
        const std::optional<EdgeCircle> arc = edgeCircle(TopoDS::Edge(shape));
        if (!arc) {
            error = presentationMessage("Diameter edge is not circular");
            return false;
        }
        const gp_Circ& circle = arc->circle;
        const double first = arc->first;
        const double last = arc->last;

        DimensionRecord copy = record;
        if (!copy.placement.hasTextPosition) {
            const gp_Dir direction = radialDefaultDirection(circle, first, last);
            const double unitsPerPixel = presenter.worldUnitsPerPixel();
            const double radius = circle.Radius();
            // Measured from the centre, so the text lands outside the circle. With radius 10 and
            // 0.1 units per pixel it is 10 + 6 = 16; with no view scale yet, 10 + 20 = 30, and for
            // radius 2 the minimum applies: 2 + 5 = 7.
            const double distance
                = unitsPerPixel > 0.0 ? radius + 60.0 * unitsPerPixel : radius + std::max(5.0, 2.0 * radius);
            copy.placement.textPosition = circle.Location().Translated(gp_Vec(direction) * distance);
            copy.placement.hasTextPosition = true;
        }
        // Depends on the text position, so that must be settled first. It replaces all measurement
        // points, as the note builder takes the front one for its anchor.
        copy.measurementPoints = { radialAttachPoint(circle, first, last, copy.placement.textPosition) };
        // Must precede the build, which formats the text from this copy.
        applyDefaultValueSymbol(copy);
        if (!buildLeaderNotePresentation(presenter, copy, leaderLine, arrowhead, label, error))
            return false;
        adjusted = std::move(copy);
        return true;
    } catch (const Standard_Failure&) {
        error = presentationMessage("Cannot build diameter leader from this geometry");
    }
    return false;
}

} // namespace velto
