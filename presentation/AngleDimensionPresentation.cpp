#include "presentation/AngleDimensionPresentation.h"

#include "core/AngleDimensionLayout.h"
#include "core/AnnotationGeometry.h"
#include "core/DimensionRecord.h"
#include "core/DimensionValueText.h"
#include "core/OcctDimensionGeometry.h"
#include "presentation/DimensionBuilders.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/PresentationMessages.h"
#include "presentation/PresentationRules.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <Graphic3d_AspectText3d.hxx>
#include <Prs3d_TextAspect.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace velto {

namespace {

// The value's width in pixels in the label's font; estimated from its length
// where no GUI application can measure it.
double valueWidthPixels(const DimensionRecord& record, double height)
{
    const QString text = formatDimensionMainText(record);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return 0.6 * height * static_cast<double>(text.size());
    QFont font(QString::fromUtf8(installedFontFamily(dimensionFontFamily(record.style))));
    font.setPixelSize(static_cast<int>(std::lround(height)));
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace

bool layoutAngleRecord(const DimensionRecord& record, double scale, AngleDimensionLayout& layout)
{
    const OcctDimensionGeometry geometry = makeOcctDimensionGeometry(record);
    if (geometry.kind != OcctDimensionKind::EdgeAngle)
        return false;
    const gp_Pnt& p1 = geometry.firstPoint;
    const gp_Pnt& c = geometry.apex;
    const gp_Pnt& p2 = geometry.secondPoint;
    gp_Pnt textPoint = record.placement.textPosition;
    if (!record.placement.hasTextPosition) {
        const gp_Vec leg1(c, p1);
        const gp_Vec leg2(c, p2);
        if (leg1.Crossed(leg2).Magnitude() <= 0.0)
            return false;
        const gp_Vec bisector = (leg1.Normalized() + leg2.Normalized()).Normalized();
        const double reach = (0.5 * std::max(1.0, record.style.textHeightPixels) + 4.0) * scale
            + std::max(20.0 * scale, 0.4 * std::min(leg1.Magnitude(), leg2.Magnitude()));
        textPoint = c.Translated(bisector * reach);
    }
    // The value stands level on screen, so from the arc it reaches out by up
    // to half its width rather than half its height: the arc keeps the
    // layout's gap from that edge, whichever way the text point lies.
    const double height = std::max(1.0, record.style.textHeightPixels);
    const double extra = std::max(0.0, 0.5 * (valueWidthPixels(record, height) - height)) * layoutScale(scale);
    gp_Vec reach(c, textPoint);
    const gp_Vec normal = gp_Vec(c, p1).Crossed(gp_Vec(c, p2));
    if (normal.SquareMagnitude() > 0.0)
        reach -= normal.Normalized() * normal.Normalized().Dot(reach);
    const double distance = reach.Magnitude();
    gp_Pnt arcPoint = textPoint;
    if (extra > 0.0 && distance > extra)
        arcPoint = textPoint.Translated(reach * (-extra / distance));
    layout = layoutAngleDimension(p1, c, p2, arcPoint, record.style, scale);
    if (arcPoint.Distance(textPoint) > 0.0)
        layout.textPoint = layout.textPoint.Translated(reach * (extra / distance));
    return true;
}

bool buildAngleDimensionPresentation(const DimensionPresenter& presenter, const DimensionRecord& record,
    Handle(AIS_TextLabel) & label, std::vector<Handle(AIS_InteractiveObject)>& objects, QString& error)
{
    const double unitsPerPixel = presenter.worldUnitsPerPixel();
    const double scale = presentationLayoutScale(record.style, unitsPerPixel, presenter.drawingScale());
    AngleDimensionLayout layout;
    try {
        if (!layoutAngleRecord(record, scale, layout)) {
            error = presentationMessage("Cannot build a dimension from this geometry");
            return false;
        }
    } catch (const std::invalid_argument&) {
        // The record's references give no angle between two edges in a
        // plane, or its rays are collinear.
        error = presentationMessage("Dimension record is incomplete");
        return false;
    } catch (const Standard_Failure&) {
        error = presentationMessage("Cannot build a dimension from this geometry");
        return false;
    }

    std::vector<Handle(AIS_InteractiveObject)> lineWork;
    const auto addEdges = [&layout](BRep_Builder& builder, TopoDS_Compound& lines) {
        builder.Add(lines, BRepBuilderAPI_MakeEdge(layout.vertex, layout.extensionEnd1).Edge());
        builder.Add(lines, BRepBuilderAPI_MakeEdge(layout.vertex, layout.extensionEnd2).Edge());
        // The circle starts where the drawn arc does: carried on beyond the
        // first ray, it starts before it.
        const gp_Dir start(gp_Vec(layout.vertex, arcPoint(layout, layout.drawnArcFrom)));
        const gp_Circ circle(gp_Ax2(layout.vertex, layout.normal, start), layout.radius);
        builder.Add(lines, BRepBuilderAPI_MakeEdge(circle, 0.0, layout.drawnArcTo - layout.drawnArcFrom).Edge());
    };
    if (!buildDimensionLineWork(record.style, addEdges,
            { { layout.arrowBase1, layout.arrowDirection1 }, { layout.arrowBase2, layout.arrowDirection2 } },
            layout.normal, layout.arrowLength, layout.arrowHalfWidth, lineWork)) {
        error = presentationMessage("Cannot build the dimension line geometry");
        return false;
    }

    // The value faces the viewer from wherever the angle is seen: its arc
    // lies in the plane of the two edges, which the view that made it may
    // see edge-on, and that plane mostly cuts through the part, so the text
    // is drawn over the part rather than hidden inside it.
    label = new AIS_TextLabel();
    applyLabelFont(label, record.style);
    label->SetText(labelText(formatDimensionMainText(record)));
    label->SetPosition(layout.textPoint);
    label->SetHJustification(Graphic3d_HTA_CENTER);
    label->SetVJustification(Graphic3d_VTA_CENTER);
    label->SetColor(Quantity_Color(kDimensionColor));
    label->SetHeight(dimensionLabelHeight(record.style, unitsPerPixel, presenter.drawingScale()));
    label->SetZoomable(false);
    label->Attributes()->TextAspect()->Aspect()->SetStyle(Aspect_TOST_ANNOTATION);
    drawOverModel(label);

    objects = std::move(lineWork);
    return true;
}

bool usesCustomAnglePresentation(const DimensionRecord& record)
{
    return record.type == DimensionKind::Angle && record.groupType != DimensionGroupType::Progressive;
}

} // namespace velto
