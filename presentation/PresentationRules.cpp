/*
 * Turns a dimension style and the scales of the view into the fonts, sizes, colours and line work
 * that dimension presentations are drawn with. Label fonts and the kernel aspect both go through
 * installedFontFamily, while custom dimensions get their edges and arrowheads from
 * buildDimensionLineWork, which uses makeLineShape for each of them. Two scales meet in the size
 * functions: model units per pixel of the view and the drawing scale, where zero or less means no
 * drawing scale. The font answers and the highlight drawers are function statics, shared by all
 * callers for the life of the program.
 */
#include "presentation/PresentationRules.h"

#include "core/AnnotationGeometry.h"
#include "core/DimensionRecord.h"
#include "presentation/DimensionLineShape.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <Font_FontMgr.hxx>
#include <Prs3d_ArrowAspect.hxx>
#include <Prs3d_Drawer.hxx>
#include <Prs3d_TextAspect.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velto {

QByteArray dimensionFontFamily(const DimensionStyle& style)
{
    const QString family = style.fontFamily.trimmed();
    return family.isEmpty() ? QByteArrayLiteral("Arial") : family.toUtf8();
}

QByteArray installedFontFamily(const QByteArray& family)
{
    // Presentations are built on the GUI thread only; the font manager's
    // lookup walks every installed face, so answers are kept.
    static QHash<QByteArray, QByteArray> known;
    // Answers are never dropped, so a font installed while the program runs is not noticed for a
    // family already asked for.
    const auto found = known.constFind(family);
    if (found != known.constEnd())
        return found.value();
    // The strict level accepts the exact name only. A looser search would answer with an alias or
    // a fallback, and the substitutes below would never be tried. The aspect is passed by
    // reference and may be changed by the search, so each call has its own.
    const auto has = [](const QByteArray& name) {
        Font_FontAspect aspect = Font_FontAspect_Regular;
        return !Font_FontMgr::GetInstance()
                    ->FindFont(TCollection_AsciiString(name.constData()), Font_StrictLevel_Strict, aspect, false)
                    .IsNull();
    };
    QByteArray result = family;
    if (!has(family)) {
        // The face the system draws for that name (fontconfig gives Liberation
        // Sans for Arial), so that the kernel's text is as wide as the text
        // the overlay paints and the layouts measure.
        QByteArray substitute;
        // QFont needs a GUI application. Without one the substitute stays empty and the fixed
        // fallback is tried next.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
            substitute = QFontInfo(QFont(QString::fromUtf8(family))).family().toUtf8();
        const QByteArray fallback = QByteArrayLiteral("DejaVu Sans");
        if (!substitute.isEmpty() && has(substitute))
            result = substitute;
        else if (has(fallback))
            result = fallback;
    }
    // Stored under the name asked for, also when no substitute was found, so that a missing font
    // is searched for only once.
    known.insert(family, result);
    return result;
}

double dimensionLineWidth(const DimensionStyle& style)
{
    // A weight of 0.25 mm gives 1 pixel and 0.5 mm gives 2, while 0.1 mm would give 0.4 and is
    // raised to 1. A NaN weight fails the comparison and counts as 0.25.
    const double weight = style.dimensionLineWeightMm > 0.0 ? style.dimensionLineWeightMm : 0.25;
    return std::max(1.0, 4.0 * weight);
}

double annotationLayoutScale(
    double textHeightMm, double textHeightPixels, double worldUnitsPerPixel, double drawingScale)
{
    // The negated comparisons also catch NaN, which would pass a plain test for "not positive" and
    // spoil every length of the layout.
    if (!(drawingScale > 0.0) || !(textHeightPixels > 1e-9) || !(textHeightMm > 1e-9))
        return worldUnitsPerPixel;
    // Text of 3.5 mm and 14 pixels at a drawing scale of 0.5 gives 3.5 / (0.5 * 14) = 0.5 model
    // units per pixel: the text is 7 units high and prints at 3.5 mm.
    const double paper = textHeightMm / (drawingScale * textHeightPixels);
    if (!(worldUnitsPerPixel > 0.0) || !std::isfinite(worldUnitsPerPixel))
        return paper;
    // With the same text and a view of 1 unit per pixel, the second value is 12 * 1 / 14, about
    // 0.857. It exceeds 0.5 and wins, which makes the text 12 pixels high.
    return std::max(paper, kLeastReadableTextPixels * worldUnitsPerPixel / textHeightPixels);
}

double dimensionLabelHeight(const DimensionStyle& style, double worldUnitsPerPixel, double drawingScale)
{
    // At a drawing scale of 0.5 and 0.25 units per pixel, 3.5 mm gives 3.5 / 0.5 / 0.25 = 28
    // pixels. At 1 unit per pixel it gives 7, raised to 12.
    double height = 0.0;
    if (drawingScale > 0.0 && worldUnitsPerPixel > 0.0)
        height = std::max(style.textHeightMm / drawingScale / worldUnitsPerPixel, kLeastReadableTextPixels);
    else
        height = std::max(1.0, style.textHeightPixels);
    // NaN from a broken style would otherwise pass max() unchanged.
    return std::isfinite(height) ? std::max(1.0, height) : 1.0;
}

double presentationLayoutScale(const DimensionStyle& style, double worldUnitsPerPixel, double drawingScale)
{
    // Under a drawing scale this agrees with dimensionLabelHeight: 14 pixels at 0.5 units are 7
    // units, as are 28 screen pixels at 0.25. A change to one formula must be made in the other
    // too, or the gaps no longer fit the text.
    return annotationLayoutScale(style.textHeightMm, style.textHeightPixels, worldUnitsPerPixel, drawingScale);
}

void applyLabelFont(const Handle(AIS_TextLabel) & label, const DimensionStyle& style)
{
    label->SetFont(installedFontFamily(dimensionFontFamily(style)).constData());
    label->SetFontAspect(Font_FontAspect_Regular);
    label->SetDisplayType(Aspect_TODT_NORMAL);
    label->SetZoomable(false);
}

TCollection_ExtendedString labelText(const QString& text)
{
    return TCollection_ExtendedString(text.toUtf8().constData(), Standard_True);
}

void drawOverModel(const Handle(AIS_InteractiveObject) & object)
{
    // A text that merely skips the depth test is still painted over by
    // whatever the view draws after it (a face tint shown again after an
    // edit, say); the topmost layer is drawn last.
    object->SetZLayer(Graphic3d_ZLayerId_Topmost);
    // The context draws a hover highlight in the layer under the topmost,
    // where the object itself would cover it: the highlight of a value was
    // seen only when it stood elsewhere. It goes over the object instead.
    static const Handle(Prs3d_Drawer) hover = [] {
        Handle(Prs3d_Drawer) drawer = new Prs3d_Drawer();
        drawer->SetMethod(Aspect_TOHM_COLOR);
        drawer->SetColor(Quantity_NOC_CYAN1);
        drawer->SetZLayer(Graphic3d_ZLayerId_Topmost);
        return drawer;
    }();
    // One drawer serves all objects passed here, so changing it through one of them changes the
    // hover highlight of all.
    object->SetDynamicHilightAttributes(hover);
    // The context's own selection colour is a light grey that vanishes on a
    // grey face; a selected value is cyan, as a hovered one is.
    static const Handle(Prs3d_Drawer) selected = [] {
        Handle(Prs3d_Drawer) drawer = new Prs3d_Drawer();
        drawer->SetMethod(Aspect_TOHM_COLOR);
        drawer->SetColor(Quantity_NOC_CYAN1);
        drawer->SetZLayer(Graphic3d_ZLayerId_Topmost);
        return drawer;
    }();
    object->SetHilightAttributes(selected);
}

void orientLabel(
    const Handle(AIS_TextLabel) & label, const gp_Pnt& position, const gp_Dir& normal, const gp_Dir& textDirection)
{
    // gp_Ax2 throws when its two directions are parallel, so the text direction is first brought
    // into the plane.
    label->SetOrientation3D(gp_Ax2(position, normal, inPlaneDirection(normal, textDirection)));
    label->SetFlipping(true);
    drawOverModel(label);
}

bool seenEdgeOn(const gp_Dir& normal, const std::optional<gp_Dir>& sight)
{
    // The dot product is the cosine of the angle between normal and sight: 1 seen straight on, 0
    // seen edge-on. The absolute value treats both sides of the plane alike.
    return sight && std::abs(normal.Dot(*sight)) < kLeastTextFacing;
}

bool faceViewerWhereEdgeOn(const Handle(AIS_TextLabel) & label, const gp_Ax2& plane, const std::optional<gp_Dir>& sight)
{
    // Having an orientation is the label's only record of its state: with one it lies in the
    // plane, without one it faces the viewer. When the two values differ, the label already stands
    // as it should, and no new compute is asked for.
    const bool facing = seenEdgeOn(plane.Direction(), sight);
    if (facing != label->HasOrientation3D())
        return false;
    if (facing) {
        label->UnsetOrientation3D();
        // Computing a label in a plane marks its text zoomable (which keeps
        // a flipping text its size); facing the viewer that would scale it
        // with the zoom.
        label->SetZoomable(false);
    } else {
        label->SetOrientation3D(plane);
    }
    return true;
}

bool usesCustomLinearPresentation(const DimensionRecord& record)
{
    // A kind not listed here is left to the kernel's dimension, so a new linear kind must be added
    // to get custom line work.
    switch (record.type) {
    case DimensionKind::EdgeLength:
    case DimensionKind::PointDistance:
    case DimensionKind::MinimumDistance:
    case DimensionKind::Coordinate:
    case DimensionKind::CenterDistance:
    case DimensionKind::AxisDistance:
    case DimensionKind::ParallelFaceDistance:
        return record.groupType != DimensionGroupType::Progressive && record.placement.hasPlane;
    default:
        return false;
    }
}

Handle(AIS_Shape) makeLineShape(const TopoDS_Shape& shape, double lineWidth)
{
    // The concrete type matters although the handle is an AIS_Shape: keepRestyledObject changes
    // only a DimensionLineShape in place and would replace a plain shape at every restyle.
    Handle(AIS_Shape) lines = new DimensionLineShape(shape);
    lines->SetColor(Quantity_Color(kDimensionColor));
    lines->SetWidth(lineWidth);
    return lines;
}

Handle(AIS_Shape) makeArrowheadShape(const gp_Pnt& base, const gp_Dir& direction, const gp_Dir& normal, double length,
    double halfWidth, double lineWidth)
{
    const gp_Pnt tip = base.Translated(gp_Vec(direction) * length);
    // With the base at the origin, direction X, normal Z, length 3 and half width 1, the side is
    // -Y, the tip (3, 0, 0), and the strokes end at (0, -1, 0) and (0, 1, 0).
    gp_Vec side = gp_Vec(direction).Crossed(gp_Vec(normal));
    // A direction along the normal gives a zero side, from which gp_Dir would throw. Z is tried
    // next, then X; no direction is parallel to both, so the last attempt succeeds.
    if (side.Magnitude() <= gp::Resolution())
        side = gp_Vec(direction).Crossed(gp_Vec(0.0, 0.0, 1.0));
    if (side.Magnitude() <= gp::Resolution())
        side = gp_Vec(direction).Crossed(gp_Vec(1.0, 0.0, 0.0));
    const gp_Vec offset = gp_Dir(side).XYZ() * halfWidth;

    BRep_Builder builder;
    TopoDS_Compound strokes;
    builder.MakeCompound(strokes);
    builder.Add(strokes, BRepBuilderAPI_MakeEdge(tip, base.Translated(offset)).Edge());
    builder.Add(strokes, BRepBuilderAPI_MakeEdge(tip, base.Translated(-offset)).Edge());

    return makeLineShape(strokes, lineWidth);
}

bool buildDimensionLineWork(const DimensionStyle& style, const DimensionLineEdges& addEdges,
    const std::vector<DimensionArrowhead>& arrowheads, const gp_Dir& normal, double arrowLength, double arrowHalfWidth,
    std::vector<Handle(AIS_InteractiveObject)>& shapes)
{
    const double lineWidth = dimensionLineWidth(style);
    // Everything is built aside and handed over only at the end, so a failure halfway leaves
    // `shapes` untouched.
    std::vector<Handle(AIS_InteractiveObject)> built;
    built.reserve(arrowheads.size() + 1);
    try {
        BRep_Builder builder;
        TopoDS_Compound lines;
        builder.MakeCompound(lines);
        addEdges(builder, lines);
        built.push_back(makeLineShape(lines, lineWidth));
        for (const DimensionArrowhead& arrowhead : arrowheads)
            built.push_back(makeArrowheadShape(
                arrowhead.base, arrowhead.direction, normal, arrowLength, arrowHalfWidth, lineWidth));
    } catch (const Standard_Failure&) {
        // Edge() throws a Standard_Failure when an edge could not be made, for example between two
        // equal points. Other exceptions from `addEdges` pass on to the caller.
        return false;
    }
    // Replaces what `shapes` held rather than adding to it.
    shapes = std::move(built);
    return true;
}

Handle(Prs3d_DimensionAspect) makeDimensionAspect(double arrowLength, const DimensionStyle& style, int precision,
    DimensionArrowMode arrowMode, bool preview, double drawingScale, double worldUnitsPerPixel)
{
    Handle(Prs3d_DimensionAspect) aspect = new Prs3d_DimensionAspect();
    aspect->MakeArrows3d(false);
    aspect->MakeText3d(true);
    aspect->MakeTextShaded(true);
    aspect->TextAspect()->SetFont(installedFontFamily(dimensionFontFamily(style)).constData());
    aspect->TextAspect()->Aspect()->SetTextFontAspect(Font_FontAspect_Regular);
    aspect->TextAspect()->Aspect()->SetDisplayType(Aspect_TODT_NORMAL);

    // An unknown view scale gives a floor of zero, which leaves the paper height as it is.
    const double readable = worldUnitsPerPixel > 0.0 && std::isfinite(worldUnitsPerPixel)
        ? kLeastReadableTextPixels * worldUnitsPerPixel
        : 0.0;
    // 3D text is measured in model units. Without a drawing scale, arrow length over arrow pixels
    // serves as the units per pixel: an arrow of 5 units for 10 pixels makes 14-pixel text 14 * 5
    // / 10 = 7 units high.
    const double textHeight = drawingScale > 0.0
        ? std::max(style.textHeightMm / drawingScale, readable)
        : std::max(1.0, style.textHeightPixels) * arrowLength / std::max(1.0, style.arrowSizePixels);
    aspect->TextAspect()->SetHeight(std::max(0.001, textHeight));

    aspect->MakeUnitsDisplayed(false);
    // A negative precision would make the format invalid.
    const QByteArray format = QByteArray("%.").append(QByteArray::number(std::max(0, precision))).append('f');
    aspect->SetValueStringFormat(TCollection_AsciiString(format.constData()));

    switch (arrowMode) {
    case DimensionArrowMode::Internal:
        aspect->SetArrowOrientation(Prs3d_DAO_Internal);
        break;
    case DimensionArrowMode::External:
        aspect->SetArrowOrientation(Prs3d_DAO_External);
        break;
    default:
        aspect->SetArrowOrientation(Prs3d_DAO_Fit);
        break;
    }
    aspect->SetTextHorizontalPosition(Prs3d_DTHP_Center);
    aspect->SetTextVerticalPosition(Prs3d_DTVP_Above);
    aspect->SetCommonColor(Quantity_Color(preview ? kDimensionPreviewColor : kDimensionColor));
    aspect->ArrowAspect()->SetLength(arrowLength);
    // Uses the same ratio as the text height, so extensions keep their proportion to the arrows: 8
    // pixels become 4 units in that example.
    aspect->SetExtensionSize(
        std::max(1.0, style.extensionSizePixels) * arrowLength / std::max(1.0, style.arrowSizePixels));
    aspect->SetArrowTailSize(arrowLength);
    return aspect;
}

} // namespace velto
