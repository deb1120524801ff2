#pragma once

#include "core/AssemblyTreeNode.h"
#include "core/PartIndex.h"

#include <QString>
#include <QStringList>

#include <TDF_Label.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

namespace velto {

// One leaf of a document's assembly structure: a label whose (referred)
// shape has no components. Two instances of one part are two leaves.
struct DocumentLeafPart {
    // The part id: the label's entry, such as "0:1:1:2"; below a nested
    // sub-assembly the entries of the instance chain joined by "/", since the
    // same component label then stands for one part per instance.
    QString entry;
    QString name; // the instance's name, else its product's, else "Shape <entry>"
    TDF_Label label; // the instance (or the free shape itself)
    TDF_Label referred; // the definition the instance refers to
    TopoDS_Shape shape; // placed in the model through every instance above it; may be null
};

// Deeper assembly levels are not walked: no real product structure comes
// near, and the walk recurses once per level.
constexpr int kMaxAssemblyDepth = 64;

// The leaves under the free-shape labels, depth first in document order.
// Branches below kMaxAssemblyDepth levels are left out and counted in
// `skippedTooDeep` (may be null). `tree` (may be null) receives the product
// structure of the same walk: one node per instance, keyed by the same ids
// as the leaves, so that the tree and the part index never disagree.
std::vector<DocumentLeafPart> collectLeafParts(const Handle(TDocStd_Document) & document,
    const TDF_LabelSequence& freeShapes, int* skippedTooDeep = nullptr, std::vector<AssemblyTreeNode>* tree = nullptr);

// The display name of a label: its name attribute, or "Shape <entry>" when the
// trimmed name is empty or only the kernel's "=>[<entry>]" text.
QString labelDisplayName(const TDF_Label& label);
// The name of an instance: its own, or, when it has none, the name of the
// product it refers to, or else "Shape <entry>" of the instance.
QString instanceDisplayName(const TDF_Label& instance, const TDF_Label& referred);
QString labelEntry(const TDF_Label& label);

// Face colours as the document gives them: the face's own colour, then its
// sub-shape label's under the definition, then the instance's, then the
// definition's; surface colour before generic colour at each step.
FaceColourFunction makeFaceColourFunction(const Handle(TDocStd_Document) & document, const DocumentLeafPart& leaf);

// Adds every leaf with a shape to the index, with its entry as part id.
// Returns warnings for the user about what could not be added. `leaves`
// (may be null) receives every leaf of the walk, shapeless ones too, and
// `tree` (may be null) its product structure, for a caller that shows them.
QStringList addDocumentParts(ModelIndex& model, const Handle(TDocStd_Document) & document,
    const TDF_LabelSequence& freeShapes, std::vector<DocumentLeafPart>* leaves = nullptr,
    std::vector<AssemblyTreeNode>* tree = nullptr);

} // namespace velto
