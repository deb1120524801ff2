#include "core/StepExternalParts.h"

#include "core/DisplayText.h"
#include "core/StepParserFault.h"
#include "core/StepStructureCheck.h"
#include "core/StepTransferCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Check.hxx>
#include <Interface_InterfaceModel.hxx>
#include <STEPConstruct_ExternRefs.hxx>
#include <STEPControl_Reader.hxx>
#include <StepAP214_AppliedDocumentReference.hxx>
#include <StepAP214_DocumentReferenceItem.hxx>
#include <StepAP214_HArray1OfDocumentReferenceItem.hxx>
#include <StepBasic_DocumentFile.hxx>
#include <StepBasic_HArray1OfDocument.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepBasic_ProductDefinitionContext.hxx>
#include <StepBasic_ProductDefinitionWithAssociatedDocuments.hxx>
#include <StepGeom_Placement.hxx>
#include <StepRepr_CharacterizedDefinition.hxx>
#include <StepRepr_HArray1OfRepresentationItem.hxx>
#include <StepRepr_NextAssemblyUsageOccurrence.hxx>
#include <StepRepr_PropertyDefinition.hxx>
#include <StepRepr_Representation.hxx>
#include <StepRepr_RepresentationRelationshipWithTransformation.hxx>
#include <StepRepr_RepresentedDefinition.hxx>
#include <StepRepr_ShapeRepresentationRelationship.hxx>
#include <StepShape_ShapeDefinitionRepresentation.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Iterator.hxx>
#include <TransferBRep.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_TransferReader.hxx>

#include <algorithm>
#include <fstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velto {

namespace {

// Deeper nesting of part files than any assembly holds; the kernel follows
// them by recursion.
constexpr int kDeepestPartFile = 32;
// The start every refusal of the structure check shares, which the message
// on a part file replaces.
const QLatin1String kRefusal("The STEP file cannot be read: ");

QString quoted(const QString& name)
{
    return QStringLiteral("\"%1\"").arg(escapeControlCharacters(name));
}

// Whether a representation holds more than placements: faces, curves,
// points, or the shapes of other representations it maps.
bool holdsGeometry(const Handle(StepRepr_Representation) & representation)
{
    if (representation.IsNull() || representation->Items().IsNull())
        return false;
    const Handle(StepRepr_HArray1OfRepresentationItem) items = representation->Items();
    for (Standard_Integer i = items->Lower(); i <= items->Upper(); ++i) {
        if (!items->Value(i).IsNull() && !items->Value(i)->IsKind(STANDARD_TYPE(StepGeom_Placement)))
            return true;
    }
    return false;
}

// Which product definitions the file itself builds a shape for, gathered in
// one walk over its entities. A document attached to such a product (the
// native file it came from, a drawing, a specification) is no part file:
// the part is here. The kernel too takes the shape in the file and sets the
// document aside.
class ShapesInFile {
public:
    explicit ShapesInFile(const Handle(Interface_InterfaceModel) & model)
    {
        if (model.IsNull())
            return;
        for (Standard_Integer n = 1; n <= model->NbEntities(); ++n) {
            const Handle(Standard_Transient) entity = model->Value(n);
            if (const Handle(StepShape_ShapeDefinitionRepresentation) definition
                = Handle(StepShape_ShapeDefinitionRepresentation)::DownCast(entity)) {
                const Handle(StepRepr_PropertyDefinition) property = definition->Definition().PropertyDefinition();
                if (property.IsNull() || definition->UsedRepresentation().IsNull())
                    continue;
                const Handle(StepBasic_ProductDefinition) part = property->Definition().ProductDefinition();
                if (!part.IsNull())
                    m_representations[part.get()].push_back(definition->UsedRepresentation());
            } else if (const Handle(StepRepr_ShapeRepresentationRelationship) relation
                = Handle(StepRepr_ShapeRepresentationRelationship)::DownCast(entity)) {
                // A relation with a transformation places a component, another
                // product.
                if (!relation->IsKind(STANDARD_TYPE(StepRepr_RepresentationRelationshipWithTransformation))
                    && !relation->Rep1().IsNull() && !relation->Rep2().IsNull()) {
                    m_related.emplace(relation->Rep1().get(), relation->Rep2());
                    m_related.emplace(relation->Rep2().get(), relation->Rep1());
                }
            } else if (const Handle(StepRepr_NextAssemblyUsageOccurrence) usage
                = Handle(StepRepr_NextAssemblyUsageOccurrence)::DownCast(entity)) {
                if (!usage->RelatingProductDefinition().IsNull() && !usage->RelatedProductDefinition().IsNull())
                    m_assemblies.insert(usage->RelatingProductDefinition().get());
            }
        }
    }

    // Whether the file holds the shape of `part`: one of its shape
    // representations, or a representation one of those is related to (a
    // writer often puts the solid in a representation of its own), holds
    // geometry; or the part is an assembly whose components the file
    // places, its shape built of theirs (a part among them that is in a
    // part file has a document of its own).
    bool holds(const Handle(StepBasic_ProductDefinition) & part) const
    {
        if (part.IsNull())
            return false;
        if (m_assemblies.count(part.get()))
            return true;
        const auto own = m_representations.find(part.get());
        if (own == m_representations.end())
            return false;
        for (const Handle(StepRepr_Representation) & representation : own->second) {
            if (holdsGeometry(representation))
                return true;
            const auto [first, last] = m_related.equal_range(representation.get());
            for (auto related = first; related != last; ++related) {
                if (holdsGeometry(related->second))
                    return true;
            }
        }
        return false;
    }

private:
    std::unordered_map<const Standard_Transient*, std::vector<Handle(StepRepr_Representation)>> m_representations;
    std::unordered_multimap<const Standard_Transient*, Handle(StepRepr_Representation)> m_related;
    std::unordered_set<const Standard_Transient*> m_assemblies;
};

// Whether the kernel's transfer takes the document for a part file at all:
// it sets aside one whose format is given as other than STEP.
bool readAsStep(const STEPConstruct_ExternRefs& references, Standard_Integer n)
{
    const Handle(TCollection_HAsciiString) format = references.Format(n);
    if (format.IsNull())
        return true;
    const QString text = QString::fromLatin1(format->ToCString()).trimmed();
    return text.compare(QLatin1String("STEP AP203"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("STEP AP214"), Qt::CaseInsensitive) == 0;
}

// Whether the regular file at `path` holds STEP text: its first bytes,
// after a byte-order mark and blanks, start the exchange structure.
bool holdsStepText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray start = file.read(256);
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    return start.trimmed().startsWith("ISO-10303-21");
}

// How surely a document the kernel would read is a STEP file, the product's
// part file: 2 when its format is given (the kernel reads only STEP's, see
// readAsStep) or the file beside holds STEP text, 1 when its name is a STEP
// file's (the part file, not there or broken), 0 otherwise: the native file
// of another CAD system, a drawing.
int stepRank(const STEPConstruct_ExternRefs& references, Standard_Integer n, const QString& name, const QString& folder)
{
    if (!references.Format(n).IsNull())
        return 2;
    const QFileInfo file(QDir(folder).filePath(name));
    // Only a regular file is opened: a FIFO would hold the thread.
    if (file.isFile() && holdsStepText(file.absoluteFilePath()))
        return 2;
    const QString suffix = file.suffix().toLower();
    return suffix == QLatin1String("stp") || suffix == QLatin1String("step") || suffix == QLatin1String("p21") ? 1 : 0;
}

// Takes the document of reference `n` away from its product in the
// session's model, so that the kernel's transfer does not take it for the
// product's part file. The kernel finds what a reference names from the
// reference itself, not from the graph the session keeps.
void setAsideDocument(const std::vector<Handle(StepAP214_AppliedDocumentReference)>& documentReferences,
    const STEPConstruct_ExternRefs& references, Standard_Integer n)
{
    const Handle(StepBasic_ProductDefinition) part = references.ProdDef(n);
    const Handle(StepBasic_DocumentFile) document = references.DocFile(n);
    // A definition with its documents listed (no document file) gives the
    // kernel its first named document.
    if (document.IsNull()) {
        if (const Handle(StepBasic_ProductDefinitionWithAssociatedDocuments) documented
            = Handle(StepBasic_ProductDefinitionWithAssociatedDocuments)::DownCast(part))
            documented->SetDocIds(Handle(StepBasic_HArray1OfDocument)());
        return;
    }
    if (part.IsNull() || part->FrameOfReference().IsNull())
        return;
    // A document reference names the products it applies to: this one gives
    // way to its context, an item such a reference may name that the kernel
    // takes for no product.
    for (const Handle(StepAP214_AppliedDocumentReference) & reference : documentReferences) {
        if (reference->AssignedDocument() != document || reference->Items().IsNull())
            continue;
        const Handle(StepAP214_HArray1OfDocumentReferenceItem) items = reference->Items();
        for (Standard_Integer i = items->Lower(); i <= items->Upper(); ++i) {
            if (items->Value(i).Value() != part)
                continue;
            StepAP214_DocumentReferenceItem context;
            context.SetValue(part->FrameOfReference());
            items->SetValue(i, context);
        }
    }
}

// The part files the file refers to: of each product whose shape the file
// does not hold, the document the kernel's transfer takes for its part
// file. Where the product carries several documents, the part file is the
// one that is STEP (stepRank; of equals, the last, as the kernel takes
// it), and with `setAside` the others are taken out of the session's
// model. Without, the kernel takes the last one it reads, and that one is
// named. Names are looked at beside `folder`.
QStringList referencedNames(const Handle(XSControl_WorkSession) & session, const QString& folder, bool setAside)
{
    QStringList names;
    STEPConstruct_ExternRefs references(session);
    if (!references.LoadExternRefs() || references.NbExternRefs() == 0)
        return names;
    const ShapesInFile shapes(session->Model());
    // The documents of each product whose shape is elsewhere, in the
    // kernel's order.
    std::vector<std::pair<const Standard_Transient*, std::vector<Standard_Integer>>> documents;
    std::unordered_map<const Standard_Transient*, std::size_t> productIndex;
    std::unordered_map<const Standard_Transient*, bool> held;
    for (Standard_Integer n = 1; n <= references.NbExternRefs(); ++n) {
        const Handle(StepBasic_ProductDefinition) part = references.ProdDef(n);
        if (part.IsNull())
            continue;
        // The guard: a document of another format is none the kernel reads.
        if (!readAsStep(references, n))
            continue;
        const char* name = references.FileName(n);
        if (!name || !*name)
            continue;
        const auto known = held.find(part.get());
        const bool holds = known != held.end() ? known->second : (held[part.get()] = shapes.holds(part));
        if (holds)
            continue;
        const auto [at, added] = productIndex.emplace(part.get(), documents.size());
        if (added)
            documents.emplace_back(part.get(), std::vector<Standard_Integer>());
        documents[at->second].second.push_back(n);
    }
    // The file's document references, gathered at the first document set
    // aside.
    std::vector<Handle(StepAP214_AppliedDocumentReference)> documentReferences;
    bool gathered = false;
    for (const auto& [part, refs] : documents) {
        std::size_t chosen = refs.size() - 1;
        if (setAside && refs.size() > 1) {
            int best = -1;
            for (std::size_t i = 0; i < refs.size(); ++i) {
                const int rank = stepRank(references, refs[i], QString::fromUtf8(references.FileName(refs[i])), folder);
                if (rank >= best) {
                    best = rank;
                    chosen = i;
                }
            }
            const Handle(Interface_InterfaceModel) model = session->Model();
            if (!gathered && !model.IsNull()) {
                gathered = true;
                for (Standard_Integer e = 1; e <= model->NbEntities(); ++e) {
                    if (const Handle(StepAP214_AppliedDocumentReference) reference
                        = Handle(StepAP214_AppliedDocumentReference)::DownCast(model->Value(e)))
                        documentReferences.push_back(reference);
                }
            }
            // The kernel reads each document it meets: one before the part
            // file that is a STEP file too would put its shapes beside the
            // assembly. (A definition that lists its documents gives the
            // kernel one reference, so setting those aside never takes the
            // part file.)
            for (std::size_t i = 0; i < refs.size(); ++i) {
                if (i != chosen)
                    setAsideDocument(documentReferences, references, refs[i]);
            }
        }
        const QString name = QString::fromUtf8(references.FileName(refs[chosen]));
        if (!names.contains(name))
            names << name;
    }
    return names;
}

// Adds `entry` under `referrer`, once.
void addName(std::vector<PartFileNames>& groups, const QString& referrer, const QString& entry)
{
    auto group = std::find_if(
        groups.begin(), groups.end(), [&referrer](const PartFileNames& g) { return g.referrer == referrer; });
    if (group == groups.end())
        group = groups.insert(groups.end(), PartFileNames { referrer, {} });
    if (!group->names.contains(entry))
        group->names << entry;
}

// What a refusal of the structure check or the parser says of a file,
// without its start and its full stop: what the refusal of an assembly
// says of its part file.
QString refusalDetail(QString error)
{
    if (error.startsWith(kRefusal))
        error.remove(0, kRefusal.size());
    while (error.endsWith(QLatin1Char('.')))
        error.chop(1);
    return error;
}

class PartFileWalk {
public:
    PartFileWalk(StepExternalParts& parts, const std::atomic_bool* cancel)
        : m_parts(parts)
        , m_cancel(cancel)
    {
    }

    // The part files `file` refers to (`names`), each looked at before the
    // files it refers to in turn. `fileName` is the name `file` goes by,
    // empty for the STEP file opened; `chain` holds the files from the main
    // file down to `file`.
    bool walk(const QString& file, const QString& fileName, const QStringList& names, QStringList& chain)
    {
        const QString folder = QFileInfo(file).absolutePath();
        for (const QString& name : names) {
            if (m_cancel && m_cancel->load(std::memory_order_acquire)) {
                m_parts.cancelled = true;
                return false;
            }
            // The kernel looks beside the file that refers to the part (the
            // reader names the main file by its absolute path), and nowhere
            // else.
            const QFileInfo part(QDir(folder).filePath(name));
            if (!part.exists()) {
                // A link is there, to nothing: no missing file, a broken one.
                if (part.isSymLink())
                    unreadable(fileName, name,
                        QStringLiteral("is a symbolic link to %1, which is not there")
                            .arg(quoted(part.symLinkTarget())));
                else
                    addName(m_parts.missing, fileName, name);
                continue;
            }
            if (!part.isFile())
                return refuse(QStringLiteral("the part file %1 it refers to is not a regular file").arg(quoted(name)));
            const QString canonical = part.canonicalFilePath();
            // The kernel skips a file that names itself, and the part is
            // lost from the model.
            if (canonical == chain.back())
                return refuse(fileName.isEmpty()
                        ? QStringLiteral("it refers to itself as a part file (%1)").arg(quoted(name))
                        : QStringLiteral("its part file %1 refers to itself as a part file").arg(quoted(fileName)));
            // The kernel takes a name beside the file that differs from the
            // file's own only in case for that file, and skips it.
            if (part.absolutePath() == folder
                && part.fileName().compare(QFileInfo(file).fileName(), Qt::CaseInsensitive) == 0) {
                unreadable(fileName, name,
                    QStringLiteral("differs only in case from the name of the file that refers to it, which the "
                                   "geometry kernel takes for that file"));
                continue;
            }
            if (chain.contains(canonical))
                return refuse(QStringLiteral("its part files refer to one another in a loop (%1)").arg(quoted(name)));
            if (chain.size() > kDeepestPartFile)
                return refuse(QStringLiteral("its part files are nested more than %1 deep").arg(kDeepestPartFile));
            if (!m_seen.contains(canonical) && !visit(canonical, fileName, name, chain))
                return false;
        }
        return true;
    }

private:
    bool visit(const QString& canonical, const QString& referrer, const QString& name, QStringList& chain)
    {
        m_seen << canonical;
        // Of a file that is empty, or no STEP text, or STEP text without a
        // shape, the kernel makes an empty part without a word: each is
        // named with why.
        if (QFileInfo(canonical).size() == 0)
            return unreadable(referrer, name, QStringLiteral("is empty"));
        std::ifstream stream(QFile::encodeName(canonical).toStdString(), std::ios::in | std::ios::binary);
        if (!stream.is_open())
            return unreadable(referrer, name, QStringLiteral("cannot be opened"));
        StepStructureScan scan = scanStepStructure(stream, m_cancel);
        if (scan.cancelled) {
            m_parts.cancelled = true;
            return false;
        }
        if (!scan.error.isEmpty())
            return refuseDamaged(name, scan.error);
        STEPControl_Reader reader;
        if (reader.ReadFile(QFile::encodeName(canonical).constData()) != IFSelect_RetDone)
            return unreadable(referrer, name, QStringLiteral("is not a STEP file"));
        // An empty data section is sound STEP that holds nothing.
        if (scan.graph.size() == 0)
            return unreadable(referrer, name, QStringLiteral("holds no shape"));
        const QString fault = stepParserFault(reader.WS()->Model(), scan.graph);
        if (!fault.isEmpty())
            return refuseDamaged(name, fault);
        const QStringList names = referencedNames(reader.WS(), QFileInfo(canonical).absolutePath(), false);
        m_parts.files.push_back({ name, referrer, std::move(scan.graph), names.isEmpty(), canonical });
        if (names.isEmpty())
            return true;
        chain << canonical;
        const bool walked = walk(canonical, name, names, chain);
        chain.removeLast();
        return walked;
    }

    bool unreadable(const QString& referrer, const QString& name, const QString& why)
    {
        addName(m_parts.unreadable, referrer, QStringLiteral("%1 %2").arg(quoted(name), why));
        return true;
    }

    // The refusal the part file would get opened alone, naming it.
    bool refuseDamaged(const QString& name, const QString& error)
    {
        return refuse(QStringLiteral("its part file %1 is damaged: %2").arg(quoted(name), refusalDetail(error)));
    }

    bool refuse(const QString& reason)
    {
        m_parts.error = kRefusal + reason + QLatin1Char('.');
        return false;
    }

    StepExternalParts& m_parts;
    const std::atomic_bool* m_cancel;
    QStringList m_seen;
};

// What the kernel's transfer of a part file gave the document, by shape:
// the shape of the label it binds the file's part to, and each top-level
// shape of the file (its transient process's roots) with the parts of
// those that are compounds. The kernel adds every top-level shape of a part
// file to the document, and binds the part to the first alone: the others
// stand beside the assembly, as do the parts of one that is an assembly.
std::vector<const TopoDS_TShape*> fileShapes(const Handle(STEPCAFControl_ExternFile) & file)
{
    std::vector<const TopoDS_TShape*> shapes;
    if (file.IsNull())
        return shapes;
    std::unordered_set<const TopoDS_TShape*> met;
    const auto add = [&](const TopoDS_Shape& shape) {
        if (shape.IsNull() || !met.insert(shape.TShape().get()).second)
            return false;
        shapes.push_back(shape.TShape().get());
        return true;
    };
    if (!file->GetLabel().IsNull())
        add(XCAFDoc_ShapeTool::GetShape(file->GetLabel()));
    const Handle(XSControl_WorkSession) session = file->GetWS();
    const Handle(Transfer_TransientProcess) process = session.IsNull() || session->TransferReader().IsNull()
        ? Handle(Transfer_TransientProcess)()
        : session->TransferReader()->TransientProcess();
    if (process.IsNull())
        return shapes;
    std::vector<TopoDS_Shape> pending;
    for (Standard_Integer n = process->NbRoots(); n >= 1; --n)
        pending.push_back(TransferBRep::ShapeResult(process, process->Root(n)));
    while (!pending.empty()) {
        const TopoDS_Shape shape = std::move(pending.back());
        pending.pop_back();
        if (!add(shape) || shape.ShapeType() != TopAbs_COMPOUND)
            continue;
        std::vector<TopoDS_Shape> parts;
        for (TopoDS_Iterator it(shape, Standard_False, Standard_False); it.More(); it.Next())
            parts.push_back(it.Value());
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    }
    return shapes;
}

} // namespace

StepExternalParts checkExternalParts(
    const Handle(XSControl_WorkSession) & session, const QString& path, const std::atomic_bool* cancel)
{
    StepExternalParts parts;
    if (session.IsNull())
        return parts;
    const QFileInfo main(path);
    const QStringList names = referencedNames(session, main.absolutePath(), true);
    if (names.isEmpty())
        return parts;
    QStringList chain { main.canonicalFilePath() };
    PartFileWalk(parts, cancel).walk(main.absoluteFilePath(), QString(), names, chain);
    return parts;
}

QStringList partFileNames(const Handle(XSControl_WorkSession) & session, const QString& path, bool opened)
{
    if (session.IsNull())
        return {};
    return referencedNames(session, QFileInfo(path).absolutePath(), opened);
}

std::unordered_set<const TopoDS_TShape*> partFileShapes(
    const NCollection_DataMap<TCollection_AsciiString, Handle(STEPCAFControl_ExternFile)>& files)
{
    std::unordered_set<const TopoDS_TShape*> shapes;
    for (NCollection_DataMap<TCollection_AsciiString, Handle(STEPCAFControl_ExternFile)>::Iterator it(files); it.More();
         it.Next()) {
        for (const TopoDS_TShape* shape : fileShapes(it.Value()))
            shapes.insert(shape);
    }
    return shapes;
}

void checkPartFileTransfers(StepExternalParts& parts,
    const NCollection_DataMap<TCollection_AsciiString, Handle(STEPCAFControl_ExternFile)>& files,
    const Handle(TDocStd_Document) & document, const std::atomic_bool* cancel)
{
    if (document.IsNull() || parts.files.empty())
        return;
    // What each file the kernel read gave, and every shape of them all: a
    // part file is held against its own file without the others'.
    std::unordered_map<const STEPCAFControl_ExternFile*, std::vector<const TopoDS_TShape*>> given;
    std::unordered_set<const TopoDS_TShape*> read;
    for (NCollection_DataMap<TCollection_AsciiString, Handle(STEPCAFControl_ExternFile)>::Iterator it(files); it.More();
         it.Next()) {
        std::vector<const TopoDS_TShape*> shapes = fileShapes(it.Value());
        read.insert(shapes.begin(), shapes.end());
        given[it.Value().get()] = std::move(shapes);
    }
    // The top-level shapes of the document, in its order, by what they
    // hold; an assembly holds no face of its own.
    std::vector<std::pair<TDF_Label, const TopoDS_TShape*>> topLevel;
    {
        TDF_LabelSequence labels;
        XCAFDoc_DocumentTool::ShapeTool(document->Main())->GetShapes(labels);
        for (TDF_LabelSequence::Iterator it(labels); it.More(); it.Next()) {
            if (XCAFDoc_ShapeTool::IsAssembly(it.Value()))
                continue;
            const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(it.Value());
            if (!shape.IsNull())
                topLevel.emplace_back(it.Value(), shape.TShape().get());
        }
    }
    for (const CheckedPartFile& part : parts.files) {
        if (cancel && cancel->load(std::memory_order_acquire)) {
            parts.cancelled = true;
            return;
        }
        const QByteArray key = part.name.toUtf8();
        const Handle(STEPCAFControl_ExternFile)* file = files.Seek(TCollection_AsciiString(key.constData()));
        // One the kernel did not take for any part is no part's loss.
        if (!file || file->IsNull())
            continue;
        const std::vector<const TopoDS_TShape*>& mine = given[file->get()];
        const std::unordered_set<const TopoDS_TShape*> ownShapes(mine.begin(), mine.end());
        // The label the kernel binds the part to holds the file's first
        // top-level shape; the others stand beside the assembly, each
        // under a label of its own.
        const TDF_Label label = (*file)->GetLabel();
        TDF_LabelSequence own;
        if (!label.IsNull())
            own.Append(label);
        for (const auto& [other, shape] : topLevel) {
            if (other != label && ownShapes.count(shape))
                own.Append(other);
        }
        bool shown = false;
        for (TDF_LabelSequence::Iterator it(own); it.More() && !shown; it.Next()) {
            const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(it.Value());
            shown = !shape.IsNull() && TopExp_Explorer(shape, TopAbs_VERTEX).More();
        }
        const Handle(XSControl_WorkSession) session = (*file)->GetWS();
        const Handle(Transfer_TransientProcess) process = session.IsNull() || session->TransferReader().IsNull()
            ? Handle(Transfer_TransientProcess)()
            : session->TransferReader()->TransientProcess();
        StepTransferFindings findings;
        if (!process.IsNull()) {
            std::unordered_set<const TopoDS_TShape*> others = read;
            for (const TopoDS_TShape* shape : mine)
                others.erase(shape);
            findings = checkStepTransfer(part.graph, process, document, own, cancel, others);
            if (cancel && cancel->load(std::memory_order_acquire)) {
                parts.cancelled = true;
                return;
            }
        }
        const QString name = quoted(part.name);
        if (!findings.damage.isEmpty() && !shown) {
            // Opened alone, the file would be refused.
            parts.error = kRefusal
                + QStringLiteral("its part file %1 is damaged: %2, and no displayable shape is left.")
                      .arg(name, findings.damage.join(QLatin1String("; ")));
            return;
        }
        if (!findings.damage.isEmpty())
            parts.damage << QStringLiteral("The part file %1 is damaged: %2.")
                                .arg(name, findings.damage.join(QLatin1String("; ")));
        for (const QString& note : std::as_const(findings.notes))
            parts.notes << QStringLiteral("In the part file %1, %2").arg(name, note);
        if (part.mustHoldShape && !shown)
            addName(parts.unreadable, part.referrer, QStringLiteral("%1 holds no shape").arg(name));
    }
}

} // namespace velto
