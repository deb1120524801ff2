#include "core/DocumentParts.h"

#include <Quantity_Color.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <TopLoc_Location.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_ColorType.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

namespace velto {

namespace {

// `parentLocation` places the definition that holds `label`; `parentPath` is
// the instance chain above it. Components of a nested assembly are stored
// once under its definition but placed once per instance of it, so both the
// placement and the id must carry the chain, or the parts of a repeated
// sub-assembly would all sit on the first one and share its ids.
void collect(const TDF_Label& label, const TopLoc_Location& parentLocation, const QString& parentPath, int depth,
    std::vector<DocumentLeafPart>& out)
{
    TDF_Label referred = label;
    if (XCAFDoc_ShapeTool::IsReference(label)) {
        TDF_Label target;
        if (XCAFDoc_ShapeTool::GetReferredShape(label, target))
            referred = target;
    }
    const QString entry = labelEntry(label);
    const QString path = depth <= 1 ? entry : parentPath + QLatin1Char('/') + entry;
    TDF_LabelSequence components;
    if (XCAFDoc_ShapeTool::GetComponents(referred, components, Standard_False) && components.Length() > 0) {
        const TopLoc_Location location = parentLocation * XCAFDoc_ShapeTool::GetLocation(label);
        for (const TDF_Label& component : components)
            collect(component, location, path, depth + 1, out);
        return;
    }
    DocumentLeafPart leaf;
    leaf.entry = path;
    leaf.name = labelDisplayName(label);
    leaf.label = label;
    leaf.referred = referred;
    leaf.shape = XCAFDoc_ShapeTool::GetShape(label);
    if (!leaf.shape.IsNull() && !parentLocation.IsIdentity())
        leaf.shape.Move(parentLocation);
    out.push_back(std::move(leaf));
}

std::optional<RgbColor> toRgb(const Quantity_Color& colour)
{
    // STEP and the UI speak sRGB; Open CASCADE stores linear RGB.
    Standard_Real r = 0.0;
    Standard_Real g = 0.0;
    Standard_Real b = 0.0;
    colour.Values(r, g, b, Quantity_TOC_sRGB);
    return RgbColor { r, g, b };
}

bool labelColour(const Handle(XCAFDoc_ColorTool) & colours, const TDF_Label& label, Quantity_Color& colour)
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

std::vector<DocumentLeafPart> collectLeafParts(
    const Handle(TDocStd_Document) & document, const TDF_LabelSequence& freeShapes)
{
    std::vector<DocumentLeafPart> leaves;
    if (document.IsNull())
        return leaves;
    for (const TDF_Label& label : freeShapes)
        collect(label, TopLoc_Location(), QString(), 0, leaves);
    return leaves;
}

FaceColourFunction makeFaceColourFunction(const Handle(TDocStd_Document) & document, const DocumentLeafPart& leaf)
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

void addDocumentParts(ModelIndex& model, const Handle(TDocStd_Document) & document, const TDF_LabelSequence& freeShapes)
{
    for (const DocumentLeafPart& leaf : collectLeafParts(document, freeShapes)) {
        if (!leaf.shape.IsNull())
            model.addPart(leaf.entry, leaf.name, leaf.shape, makeFaceColourFunction(document, leaf));
    }
}

} // namespace velto
