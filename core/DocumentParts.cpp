#include "core/DocumentParts.h"

#include <QRegularExpression>

#include <Quantity_Color.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <TopLoc_Location.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_ColorType.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <memory>
#include <unordered_set>

namespace velto {

namespace {

// `parentLocation` places the definition that holds `label`; `parentPath` is
// the instance chain above it. Components of a nested assembly are stored
// once under its definition but placed once per instance of it, so both the
// placement and the id must carry the chain, or the parts of a repeated
// sub-assembly would all sit on the first one and share its ids.
void collect(const TDF_Label& label, const TopLoc_Location& parentLocation, const QString& parentPath, int depth,
    std::vector<DocumentLeafPart>& out, int& tooDeep, std::vector<AssemblyTreeNode>* siblings)
{
    // The walk recurses once per assembly level; a hostile document could
    // nest deep enough to overflow the stack.
    if (depth > kMaxAssemblyDepth) {
        ++tooDeep;
        return;
    }
    TDF_Label referred = label;
    if (XCAFDoc_ShapeTool::IsReference(label)) {
        TDF_Label target;
        if (XCAFDoc_ShapeTool::GetReferredShape(label, target))
            referred = target;
    }
    const QString entry = labelEntry(label);
    const QString path = depth <= 1 ? entry : parentPath + QLatin1Char('/') + entry;
    const QString name = instanceDisplayName(label, referred);
    AssemblyTreeNode* node = nullptr;
    if (siblings) {
        siblings->push_back(AssemblyTreeNode { name, path, false, {} });
        node = &siblings->back();
    }
    TDF_LabelSequence components;
    if (XCAFDoc_ShapeTool::GetComponents(referred, components, Standard_False) && components.Length() > 0) {
        const TopLoc_Location location = parentLocation * XCAFDoc_ShapeTool::GetLocation(label);
        for (const TDF_Label& component : components)
            collect(component, location, path, depth + 1, out, tooDeep, node ? &node->children : nullptr);
        return;
    }
    if (node)
        node->isPart = true;
    DocumentLeafPart leaf;
    leaf.entry = path;
    leaf.name = name;
    leaf.label = label;
    leaf.referred = referred;
    leaf.shape = XCAFDoc_ShapeTool::GetShape(label);
    if (!leaf.shape.IsNull() && !parentLocation.IsIdentity())
        leaf.shape.Move(parentLocation);
    out.push_back(std::move(leaf));
}

// The kernel names an instance without a name of its own after the label it
// refers to: "=>[0:1:1:2]".
bool isReferenceText(const QString& name)
{
    static const QRegularExpression kernelText(QStringLiteral("^=>\\[[0-9:]*\\]$"));
    return kernelText.match(name.trimmed()).hasMatch();
}

QString ownName(const TDF_Label& label)
{
    Handle(TDataStd_Name) nameAttribute;
    if (!label.FindAttribute(TDataStd_Name::GetID(), nameAttribute))
        return {};
    const TCollection_ExtendedString& text = nameAttribute->Get();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.ToExtString()), text.Length());
}

bool isBlankName(const QString& name)
{
    return name.trimmed().isEmpty() || isReferenceText(name);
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
    const QString name = ownName(label);
    return isBlankName(name) ? QStringLiteral("Shape %1").arg(labelEntry(label)) : name;
}

QString instanceDisplayName(const TDF_Label& instance, const TDF_Label& referred)
{
    const QString name = ownName(instance);
    if (!isBlankName(name) || instance == referred)
        return labelDisplayName(instance);
    const QString productName = ownName(referred);
    return isBlankName(productName) ? labelDisplayName(instance) : productName;
}

std::vector<DocumentLeafPart> collectLeafParts(const Handle(TDocStd_Document) & document,
    const TDF_LabelSequence& freeShapes, int* skippedTooDeep, std::vector<AssemblyTreeNode>* tree)
{
    if (tree)
        tree->clear();
    std::vector<DocumentLeafPart> leaves;
    int tooDeep = 0;
    if (!document.IsNull()) {
        for (const TDF_Label& label : freeShapes)
            collect(label, TopLoc_Location(), QString(), 0, leaves, tooDeep, tree);
    }
    if (skippedTooDeep)
        *skippedTooDeep = tooDeep;
    return leaves;
}

namespace {

// The underlying shapes of every assembly component of the document.
using ComponentShapes = std::unordered_set<const TopoDS_TShape*>;

std::shared_ptr<const ComponentShapes> collectComponentShapes(const Handle(XCAFDoc_ShapeTool) & shapes)
{
    auto found = std::make_shared<ComponentShapes>();
    TDF_LabelSequence shapeLabels;
    shapes->GetShapes(shapeLabels);
    for (const TDF_Label& shapeLabel : shapeLabels) {
        if (!XCAFDoc_ShapeTool::IsAssembly(shapeLabel))
            continue;
        TDF_LabelSequence components;
        XCAFDoc_ShapeTool::GetComponents(shapeLabel, components);
        for (const TDF_Label& component : components)
            found->insert(XCAFDoc_ShapeTool::GetShape(component).TShape().get());
    }
    return found;
}

FaceColourFunction faceColourFunction(const Handle(TDocStd_Document) & document, const DocumentLeafPart& leaf,
    std::shared_ptr<const ComponentShapes> componentShapes)
{
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    const Handle(XCAFDoc_ColorTool) colours = XCAFDoc_DocumentTool::ColorTool(document->Main());
    const TDF_Label label = leaf.label;
    const TDF_Label referred = leaf.referred;
    return [shapes, colours, label, referred, componentShapes](const TopoDS_Face& face) -> std::optional<RgbColor> {
        Quantity_Color colour;
        // What GetColor(face, type) does for each type: search the face's
        // label, then read the colour there; one search serves both types.
        // For a placed face the search first compares it with every component
        // of every assembly, building each one's shape: most of the time of
        // indexing an assembly. A component can only be the face if it has
        // the face's underlying shape, so that step is left out when no
        // component has it, and the search finds what it would have found.
        const bool mayBeComponent = componentShapes->count(face.TShape().get()) > 0;
        TDF_Label own;
        if (shapes->Search(face, own, Standard_True, mayBeComponent, Standard_True)
            && labelColour(colours, own, colour))
            return toRgb(colour);
        TDF_Label sub;
        if (shapes->FindSubShape(referred, face, sub) && labelColour(colours, sub, colour))
            return toRgb(colour);
        if (labelColour(colours, label, colour) || labelColour(colours, referred, colour))
            return toRgb(colour);
        return std::nullopt;
    };
}

} // namespace

FaceColourFunction makeFaceColourFunction(const Handle(TDocStd_Document) & document, const DocumentLeafPart& leaf)
{
    if (document.IsNull())
        return {};
    return faceColourFunction(
        document, leaf, collectComponentShapes(XCAFDoc_DocumentTool::ShapeTool(document->Main())));
}

QStringList addDocumentParts(ModelIndex& model, const Handle(TDocStd_Document) & document,
    const TDF_LabelSequence& freeShapes, std::vector<DocumentLeafPart>* leavesOut, std::vector<AssemblyTreeNode>* tree)
{
    int tooDeep = 0;
    std::vector<DocumentLeafPart> leaves = collectLeafParts(document, freeShapes, &tooDeep, tree);
    const auto componentShapes = leaves.empty()
        ? std::make_shared<const ComponentShapes>()
        : collectComponentShapes(XCAFDoc_DocumentTool::ShapeTool(document->Main()));
    for (const DocumentLeafPart& leaf : leaves) {
        if (!leaf.shape.IsNull())
            model.addPart(leaf.entry, leaf.name, leaf.shape, faceColourFunction(document, leaf, componentShapes));
    }
    QStringList warnings;
    if (tooDeep > 0) {
        warnings << QStringLiteral("Assembly branches nested more than %1 levels deep were left out: %2")
                        .arg(kMaxAssemblyDepth)
                        .arg(tooDeep);
    }
    if (leavesOut)
        *leavesOut = std::move(leaves);
    return warnings;
}

} // namespace velto
