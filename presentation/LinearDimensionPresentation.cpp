/*
 * Builds a linear dimension as line work, two arrowheads, a value label and, when the style has
 * one, a label below the line. End points, direction and text position come from the record, with
 * fallbacks for what it leaves open, and go into one layout that the later steps read. A text
 * shift alters that layout before any geometry is made from it, and breaks are cut out as each
 * segment is added. The presenter supplies the view and drawing scales.
 */
#include "core/AnnotationGeometry.h"
#include "core/DimensionRecord.h"
#include "core/DimensionValueText.h"
#include "core/GeometryTolerances.h"
#include "core/LinearDimensionLayout.h"
#include "presentation/CachedFontTextLabel.h"
#include "presentation/DimensionBuilders.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/LineBreaks.h"
#include "presentation/OverlayDrawers.h"
#include "presentation/OverlayPainting.h"
#include "presentation/PresentationMessages.h"
#include "presentation/PresentationRules.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

namespace velto {

namespace {

// A segment shorter than the coincident-point tolerance draws nothing and
// the kernel refuses it as an edge, so it is left out of the line work (a
// dimension between coincident points still shows its arrows and value).
void addSegment(BRep_Builder& builder, TopoDS_Compound& compound, const gp_Pnt& from, const gp_Pnt& to)
{
    if (from.SquareDistance(to) <= kSquaredCoincidentPointTolerance)
        return;
    builder.Add(compound, BRepBuilderAPI_MakeEdge(from, to).Edge());
}

// The segment less the stretches left out of it where it would run through
// a value.
void addBrokenSegment(BRep_Builder& builder, TopoDS_Compound& compound, const gp_Pnt& from, const gp_Pnt& to,
    const std::vector<LineBreak>& breaks)
{
    if (breaks.empty()) {
        addSegment(builder, compound, from, to);
        return;
    }
    for (const auto& [a, b] : unbrokenPieces(from, to, breaks))
        addSegment(builder, compound, a, b);
}

// Centred on `position` along the text direction; `vertical` decides the side, with BOTTOM
// standing the text above the point and TOP hanging it below. Both labels share the layout's
// orientation, so they stay parallel.
Handle(AIS_TextLabel) makeLinearLabel(const DimensionRecord& record, const QString& text, const gp_Pnt& position,
    const LinearDimensionLayout& layout, Graphic3d_VerticalTextAlignment vertical, double height)
{
    Handle(AIS_TextLabel) label = new CachedFontTextLabel();
    applyLabelFont(label, record.style);
    label->SetText(labelText(text));
    label->SetPosition(position);
    orientLabel(label, position, layout.textNormal, layout.textDirection);
    label->SetHJustification(Graphic3d_HTA_CENTER);
    label->SetVJustification(vertical);
    label->SetColor(Quantity_Color(kDimensionColor));
    label->SetHeight(height);
    label->SetZoomable(false);
    return label;
}

} // namespace

// `label` and `objects` are written after the last failure return, so on false they are as the
// caller passed them.
bool buildLinearDimensionPresentation(const DimensionPresenter& presenter, const DimensionRecord& record,
    Handle(AIS_TextLabel) & label, std::vector<Handle(AIS_InteractiveObject)>& objects, QString& error,
    const gp_Vec& textShift, const std::vector<LineBreak>& lineBreaks)
{
    gp_Pnt p1;
    gp_Pnt p2;
    if (!dimensionEndPoints(record, p1, p2)) {
        error = presentationMessage("Linear dimension has no measured endpoints");
        return false;
    }
    const DimensionPlacement& placement = record.placement;
    // The X axis stands in when the record has no direction and its points coincide. The distance
    // test guards Normalized, which raises an exception for a vector of practically no length.
    gp_Vec direction(1.0, 0.0, 0.0);
    if (placement.hasDirection)
        direction = gp_Vec(placement.direction);
    else if (p1.Distance(p2) > std::numeric_limits<double>::min())
        direction = gp_Vec(p1, p2).Normalized();

    const double unitsPerPixel = presenter.worldUnitsPerPixel();
    gp_Pnt textPoint;
    if (placement.hasTextPosition) {
        textPoint = placement.textPosition;
    } else {
        // The record's flyout wins, then 25 pixels at the view scale (5 units at 0.2 units per
        // pixel). With no view scale it is a fifth of the value but at least 1: 10 for a value of
        // 50, 1 for a value of 3.
        double offset = 0.0;
        if (placement.hasFlyout)
            offset = placement.flyout;
        else if (unitsPerPixel > 0.0)
            offset = 25.0 * unitsPerPixel;
        else
            offset = std::max(1.0, 0.2 * record.modelValue);
        textPoint = defaultLinearTextPosition(record, p1, p2, direction, offset);
    }

    const double scale = presentationLayoutScale(record.style, unitsPerPixel, presenter.drawingScale());
    LinearDimensionLayout layout;
    try {
        layout = layoutLinearDimension(
            p1, p2, placement, direction, textPoint, dimensionViewNormal(record), record.style, scale);
    } catch (const std::exception&) {
        error = presentationMessage("Linear dimension geometry is degenerate");
        return false;
    } catch (const Standard_Failure&) {
        error = presentationMessage("Linear dimension geometry is degenerate");
        return false;
    }
    // Moved where the overlay would paint it, measured in the overlay's own
    // text box so that the line runs out exactly under it.
    if (textShift.SquareMagnitude() > 0.0) {
        const double width
            = overlay::planarValueTextRect(makeDimensionTextParts(record), overlayRecordStyle(record, scale), 0.5)
                  .width();
        // The box is measured in pixels and `scale` turns it into model units: 40 pixels at 0.5
        // make 20. A width that is not finite counts as 0, which keeps it out of the layout's
        // coordinates.
        moveLinearText(layout, textShift, std::isfinite(width) ? width * scale : 0.0);
    }

    std::vector<Handle(AIS_InteractiveObject)> lineWork;
    // Captures locals by reference, so it may be called only while this function runs. Each
    // segment is matched against all breaks, so one lying on two collinear segments cuts both.
    const auto addEdges = [&layout, &record, &lineBreaks](BRep_Builder& builder, TopoDS_Compound& lines) {
        const auto add
            = [&](const gp_Pnt& from, const gp_Pnt& to) { addBrokenSegment(builder, lines, from, to, lineBreaks); };
        add(layout.dimensionStart, layout.dimensionEnd);
        if (layout.hasAuxiliary1)
            add(layout.auxiliaryStart1, layout.auxiliaryEnd1);
        if (layout.hasAuxiliary2)
            add(layout.auxiliaryStart2, layout.auxiliaryEnd2);
        add(layout.extensionStart1, layout.extensionEnd1);
        add(layout.extensionStart2, layout.extensionEnd2);
        if (layout.hasTextRunout)
            add(layout.runoutStart, layout.runoutEnd);
        // These two lines join the apex to the leg points straight from the record, so neither the
        // layout nor a text shift moves them.
        if (record.hasCornerExtension) {
            add(record.apex, record.leg0);
            add(record.apex, record.leg1);
        }
    };
    // Both arrowheads share one size and lie in the plane given by the text normal, the same
    // normal that orients the labels.
    if (!buildDimensionLineWork(record.style, addEdges,
            { { layout.arrowBase1, layout.arrowDirection1 }, { layout.arrowBase2, layout.arrowDirection2 } },
            layout.textNormal, layout.arrowLength, layout.arrowHalfWidth, lineWork)) {
        error = presentationMessage("Cannot build the dimension line geometry");
        return false;
    }

    // One height for both labels, so the value and the text below it match in size.
    const double height = dimensionLabelHeight(record.style, unitsPerPixel, presenter.drawingScale());
    label = makeLinearLabel(
        record, formatDimensionMainText(record), layout.textAbove, layout, Graphic3d_VTA_BOTTOM, height);
    // Replaces whatever the vector held. The below-text label goes in last, behind the line work
    // and arrowheads, because Entry::linearObjects is read in that order; the value label is
    // returned apart as the selectable object.
    objects = std::move(lineWork);
    if (!record.style.belowText.isEmpty())
        objects.push_back(
            makeLinearLabel(record, record.style.belowText, layout.textBelow, layout, Graphic3d_VTA_TOP, height));
    return true;
}

} // namespace velto
