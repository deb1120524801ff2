#include "core/StepExternalParts.h"

#include "core/DisplayText.h"
#include "core/StepStructureCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Check.hxx>
#include <Interface_InterfaceModel.hxx>
#include <STEPConstruct_ExternRefs.hxx>
#include <STEPControl_Reader.hxx>
#include <StepBasic_DocumentFile.hxx>
#include <StepBasic_HArray1OfDocument.hxx>
#include <StepBasic_ProductDefinition.hxx>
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
#include <XCAFDoc_ShapeTool.hxx>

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

// The part files the file refers to: documents attached to products whose
// shape the file does not hold. A product whose part file the file names by
// a typed document reference (a document file, with its format) may carry
// documents of its own as well, listed with its definition: the file it
// came from in its own CAD system, a drawing. They are no part files, and
// with `setAside` they are taken out of the session's model: the kernel
// would read the one it meets last for the part, the native file, and lose
// the part from its place.
QStringList referencedNames(const Handle(XSControl_WorkSession) & session, bool setAside)
{
    QStringList names;
    STEPConstruct_ExternRefs references(session);
    if (!references.LoadExternRefs() || references.NbExternRefs() == 0)
        return names;
    std::unordered_set<const Standard_Transient*> typed;
    for (Standard_Integer n = 1; n <= references.NbExternRefs(); ++n) {
        if (!references.DocFile(n).IsNull() && !references.ProdDef(n).IsNull() && readAsStep(references, n))
            typed.insert(references.ProdDef(n).get());
    }
    const ShapesInFile shapes(session->Model());
    for (Standard_Integer n = 1; n <= references.NbExternRefs(); ++n) {
        const Handle(StepBasic_ProductDefinition) part = references.ProdDef(n);
        if (setAside && references.DocFile(n).IsNull() && !part.IsNull() && typed.count(part.get())) {
            if (const Handle(StepBasic_ProductDefinitionWithAssociatedDocuments) documented
                = Handle(StepBasic_ProductDefinitionWithAssociatedDocuments)::DownCast(part))
                documented->SetDocIds(Handle(StepBasic_HArray1OfDocument)());
            continue;
        }
        if (!readAsStep(references, n))
            continue;
        const char* name = references.FileName(n);
        if (!name || !*name || names.contains(QString::fromUtf8(name)))
            continue;
        if (shapes.holds(part))
            continue;
        names << QString::fromUtf8(name);
    }
    return names;
}

class PartFileWalk {
public:
    PartFileWalk(StepExternalParts& parts, const std::atomic_bool* cancel)
        : m_parts(parts)
        , m_cancel(cancel)
    {
    }

    // The part files `file` refers to (`names`), each looked at before the
    // files it refers to in turn. `chain` holds the files from the main
    // file down to `file`.
    bool walk(const QString& file, const QStringList& names, QStringList& chain)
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
                if (!m_parts.missing.contains(name))
                    m_parts.missing << name;
                continue;
            }
            if (!part.isFile())
                return refuse(QStringLiteral("the part file %1 it refers to is not a regular file").arg(quoted(name)));
            const QString canonical = part.canonicalFilePath();
            // A file naming itself is one the kernel tells and skips.
            if (canonical == chain.back())
                continue;
            if (chain.contains(canonical))
                return refuse(QStringLiteral("its part files refer to one another in a loop (%1)").arg(quoted(name)));
            if (chain.size() > kDeepestPartFile)
                return refuse(QStringLiteral("its part files are nested more than %1 deep").arg(kDeepestPartFile));
            if (!m_seen.contains(canonical) && !visit(canonical, name, chain))
                return false;
        }
        return true;
    }

private:
    bool visit(const QString& canonical, const QString& name, QStringList& chain)
    {
        m_seen << canonical;
        // Of a file that is empty, or no STEP text, or STEP text without a
        // shape, the kernel makes an empty part without a word: each is
        // named with why.
        if (QFileInfo(canonical).size() == 0)
            return unreadable(name, QStringLiteral("is empty"));
        std::ifstream stream(QFile::encodeName(canonical).toStdString(), std::ios::in | std::ios::binary);
        if (!stream.is_open())
            return unreadable(name, QStringLiteral("cannot be opened"));
        const StepStructureScan scan = scanStepStructure(stream, m_cancel);
        if (scan.cancelled) {
            m_parts.cancelled = true;
            return false;
        }
        if (!scan.error.isEmpty()) {
            QString detail = scan.error;
            if (detail.startsWith(kRefusal))
                detail.remove(0, kRefusal.size());
            while (detail.endsWith(QLatin1Char('.')))
                detail.chop(1);
            return refuse(QStringLiteral("its part file %1 is damaged: %2").arg(quoted(name), detail));
        }
        STEPControl_Reader reader;
        if (reader.ReadFile(QFile::encodeName(canonical).constData()) != IFSelect_RetDone)
            return unreadable(name, QStringLiteral("is not a STEP file"));
        const Handle(Interface_InterfaceModel) model = reader.WS()->Model();
        const Handle(Interface_Check) check = model.IsNull() ? Handle(Interface_Check)() : model->GlobalCheck();
        // The parser's grammar notes an empty data section as a fault; it is
        // sound STEP that holds nothing.
        if (scan.graph.size() == 0)
            return unreadable(name, QStringLiteral("holds no shape"));
        if (!check.IsNull() && check->NbFails() > 0)
            return refuse(QStringLiteral("its part file %1 is damaged: its syntax is broken").arg(quoted(name)));
        const QStringList names = referencedNames(reader.WS(), false);
        if (names.isEmpty()) {
            if (!m_parts.mustHoldShape.contains(name))
                m_parts.mustHoldShape << name;
            return true;
        }
        chain << canonical;
        const bool walked = walk(canonical, names, chain);
        chain.removeLast();
        return walked;
    }

    bool unreadable(const QString& name, const QString& why)
    {
        const QString entry = QStringLiteral("%1 %2").arg(quoted(name), why);
        if (!m_parts.unreadable.contains(entry))
            m_parts.unreadable << entry;
        return true;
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

} // namespace

StepExternalParts checkExternalParts(
    const Handle(XSControl_WorkSession) & session, const QString& path, const std::atomic_bool* cancel)
{
    StepExternalParts parts;
    if (session.IsNull())
        return parts;
    const QStringList names = referencedNames(session, true);
    if (names.isEmpty())
        return parts;
    const QFileInfo main(path);
    QStringList chain { main.canonicalFilePath() };
    PartFileWalk(parts, cancel).walk(main.absoluteFilePath(), names, chain);
    return parts;
}

void checkPartFileShapes(StepExternalParts& parts,
    const NCollection_DataMap<TCollection_AsciiString, Handle(STEPCAFControl_ExternFile)>& files,
    const Handle(TDocStd_Document) & document)
{
    if (document.IsNull())
        return;
    for (const QString& name : std::as_const(parts.mustHoldShape)) {
        const QByteArray key = name.toUtf8();
        const Handle(STEPCAFControl_ExternFile)* file = files.Seek(TCollection_AsciiString(key.constData()));
        // One the kernel did not take for any part is no part's loss.
        if (!file || file->IsNull())
            continue;
        const TDF_Label label = (*file)->GetLabel();
        const TopoDS_Shape shape = label.IsNull() ? TopoDS_Shape() : XCAFDoc_ShapeTool::GetShape(label);
        if (shape.IsNull() || !TopExp_Explorer(shape, TopAbs_VERTEX).More())
            parts.unreadable << QStringLiteral("%1 holds no shape").arg(quoted(name));
    }
}

} // namespace velto
