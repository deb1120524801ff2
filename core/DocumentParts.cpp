#include "core/DocumentParts.h"

#include <Quantity_Color.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <TCollection_AsciiString.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_ColorType.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

namespace velto {

namespace {

void collect(const Handle(XCAFDoc_ShapeTool)& shapes, const TDF_Label& label, std::vector<DocumentLeafPart>& out)
{
    TDF_Label referred = label;
    if (XCAFDoc_ShapeTool::IsReference(label)) {
        TDF_Label target;
        if (XCAFDoc_ShapeTool::GetReferredShape(label, target))
            referred = target;
    }
    TDF_LabelSequence components;
    if (XCAFDoc_ShapeTool::GetComponents(referred, components, Standard_False) && components.Length() > 0) {
        for (const TDF_Label& component : components)
            collect(shapes, component, out);
        return;
    }
    DocumentLeafPart leaf;
    leaf.entry = labelEntry(label);
    leaf.name = labelDisplayName(label);
    leaf.label = label;
    leaf.referred = referred;
    leaf.shape = XCAFDoc_ShapeTool::GetShape(label);
    out.push_back(std::move(leaf));
}

std::optional<RgbColor> toRgb(const Quantity_Color& colour)
{
    // STEP and the UI speak sRGB; Open CASCADE stores linear RGB.
    Standard_Real r = 0.0;
    Standard_Real g = 0.0;
    Standard_Real b = 0.0;
    colour.Values(r, g, b, Quantity_TOC_sRGB);
    return RgbColor{r, g, b};
}

bool labelColour(const Handle(XCAFDoc_ColorTool)& colours, const TDF_Label& label, Quantity_Color& colour)
{
    return colours->GetColor(label, XCAFDoc_ColorSurf, colour) || colours->GetColor(label, XCAFDoc_ColorGen, colour);
}

} // namespace

QString labelEntry(const TDF_Label& label)
{
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return QString::fromLatin1(entry.ToCString());
}

QString labelDisplayName(const TDF_Label& label)
{
    Handle(TDataStd_Name) nameAttribute;
    QString name;
    if (label.FindAttribute(TDataStd_Name::GetID(), nameAttribute)) {
        const TCollection_ExtendedString& text = nameAttribute->Get();
        name = QString::fromUtf16(reinterpret_cast<const char16_t*>(text.ToExtString()), text.Length());
    }
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Shape %1").arg(labelEntry(label));
    return name;
}

std::vector<DocumentLeafPart> collectLeafParts(const Handle(TDocStd_Document)& document,
                                               const TDF_LabelSequence& freeShapes)
{
    std::vector<DocumentLeafPart> leaves;
    if (document.IsNull())
        return leaves;
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    for (const TDF_Label& label : freeShapes)
        collect(shapes, label, leaves);
    return leaves;
}

FaceColourFunction makeFaceColourFunction(const Handle(TDocStd_Document)& document, const DocumentLeafPart& leaf)
{
    if (document.IsNull())
        return {};
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    const Handle(XCAFDoc_ColorTool) colours = XCAFDoc_DocumentTool::ColorTool(document->Main());
    const TDF_Label label = leaf.label;
    const TDF_Label referred = leaf.referred;
    return [shapes, colours, label, referred](const TopoDS_Face& face) -> std::optional<RgbColor> {
        Quantity_Color colour;
        if (colours->GetColor(face, XCAFDoc_ColorSurf, colour) || colours->GetColor(face, XCAFDoc_ColorGen, colour))
            return toRgb(colour);
        TDF_Label sub;
        if (shapes->FindSubShape(referred, face, sub) && labelColour(colours, sub, colour))
            return toRgb(colour);
        if (labelColour(colours, label, colour) || labelColour(colours, referred, colour))
            return toRgb(colour);
        return std::nullopt;
    };
}

void addDocumentParts(ModelIndex& model, const Handle(TDocStd_Document)& document,
                      const TDF_LabelSequence& freeShapes)
{
    for (const DocumentLeafPart& leaf : collectLeafParts(document, freeShapes)) {
        if (!leaf.shape.IsNull())
            model.addPart(leaf.entry, leaf.name, leaf.shape, makeFaceColourFunction(document, leaf));
    }
}

} // namespace velto
