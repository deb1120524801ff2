#include "core/StepTransferCheck.h"

#include "core/DisplayText.h"
#include "core/DocumentParts.h"
#include "core/StepShapeCensus.h"
#include "core/StepShellClosure.h"

#include <BRepBndLib.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom_Plane.hxx>
#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Interface_ReportEntity.hxx>
#include <STEPConstruct_UnitContext.hxx>
#include <Standard_Failure.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepBasic_ProductDefinitionFormation.hxx>
#include <StepData_StepModel.hxx>
#include <StepGeom_GeomRepContextAndGlobUnitAssCtxAndGlobUncertaintyAssCtx.hxx>
#include <StepRepr_CharacterizedDefinition.hxx>
#include <StepRepr_GlobalUncertaintyAssignedContext.hxx>
#include <StepRepr_GlobalUnitAssignedContext.hxx>
#include <StepRepr_HArray1OfRepresentationItem.hxx>
#include <StepRepr_NextAssemblyUsageOccurrence.hxx>
#include <StepRepr_PropertyDefinition.hxx>
#include <StepRepr_Representation.hxx>
#include <StepRepr_RepresentedDefinition.hxx>
#include <StepShape_ShapeDefinitionRepresentation.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>
#include <TransferBRep.hxx>
#include <Transfer_Binder.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velto {

namespace {

// Entity ids named in a finding, at most this many.
constexpr qsizetype kListedIds = 5;
constexpr qsizetype kListedNames = 5;

// What the transfer took up (its starting points for the count) and which
// entities it made a shape of, by entity index of the graph.
struct TransferMap {
    std::vector<std::uint32_t> taken;
    std::vector<bool> made;
};

TransferMap mapTransfer(const StepEntityGraph& graph, const Handle(Transfer_TransientProcess) & process)
{
    TransferMap map;
    map.made.assign(graph.size(), false);
    const Handle(StepData_StepModel) model
        = process.IsNull() ? Handle(StepData_StepModel)() : Handle(StepData_StepModel)::DownCast(process->Model());
    if (model.IsNull())
        return map;
    for (Standard_Integer n = 1; n <= process->NbMapped(); ++n) {
        const Standard_Integer id = model->IdentLabel(process->Mapped(n));
        const std::uint32_t entity = id > 0 ? graph.indexOf(static_cast<std::uint64_t>(id)) : StepEntityGraph::kNone;
        if (entity == StepEntityGraph::kNone)
            continue;
        map.taken.push_back(entity);
        const Handle(Transfer_Binder) binder = process->MapItem(n);
        if (!binder.IsNull() && binder->HasResult())
            map.made[entity] = true;
    }
    return map;
}

// The distinct faces, edges and solids of the model: a part placed twice
// holds the same ones twice, which count once, as in the file.
struct ModelShapes {
    std::size_t faces = 0;
    std::size_t edges = 0;
    std::vector<TopoDS_Shape> solids; // each as first met, with its placement
    // Shells outside any solid and faces outside any shell: a surface
    // model, or what the kernel made of a solid it could not build.
    std::vector<TopoDS_Shape> loose;
};

ModelShapes modelShapes(const TDF_LabelSequence& freeShapes, const std::unordered_set<const TopoDS_TShape*>& otherFiles)
{
    ModelShapes shapes;
    std::unordered_set<const TopoDS_TShape*> seen = otherFiles;
    // Each with the type of the shape it was met in.
    std::vector<std::pair<TopoDS_Shape, TopAbs_ShapeEnum>> pending;
    for (TDF_LabelSequence::Iterator it(freeShapes); it.More(); it.Next())
        pending.emplace_back(XCAFDoc_ShapeTool::GetShape(it.Value()), TopAbs_COMPOUND);
    while (!pending.empty()) {
        const auto [shape, parent] = std::move(pending.back());
        pending.pop_back();
        if (shape.IsNull() || !seen.insert(shape.TShape().get()).second)
            continue;
        switch (shape.ShapeType()) {
        case TopAbs_FACE:
            ++shapes.faces;
            if (parent == TopAbs_COMPOUND || parent == TopAbs_COMPSOLID)
                shapes.loose.push_back(shape);
            break;
        case TopAbs_SHELL:
            if (parent != TopAbs_SOLID)
                shapes.loose.push_back(shape);
            break;
        case TopAbs_EDGE:
            ++shapes.edges;
            continue; // only vertices below
        case TopAbs_VERTEX:
            continue;
        case TopAbs_SOLID:
            shapes.solids.push_back(shape);
            break;
        default:
            break;
        }
        for (TopoDS_Iterator sub(shape, Standard_False, Standard_False); sub.More(); sub.Next())
            pending.emplace_back(sub.Value(), shape.ShapeType());
    }
    return shapes;
}

QString countOf(std::size_t missing, std::size_t defined, const char* what)
{
    return QStringLiteral("%1 of the %2 %3").arg(missing).arg(defined).arg(QLatin1String(what));
}

QString idList(const std::vector<std::uint64_t>& ids, std::size_t total)
{
    QStringList labels;
    for (std::uint64_t id : ids)
        labels << QStringLiteral("#%1").arg(static_cast<unsigned long long>(id));
    if (total > ids.size())
        labels << QStringLiteral("...");
    return labels.join(QLatin1String(", "));
}

// Faces and edges the file defines that the model lacks: those the transfer
// made nothing of, or, when it made all but the model still holds fewer
// (healing dropped some), the difference.
QString shortfallFinding(
    const StepEntityGraph& graph, const StepShapeCensus& census, const TransferMap& transfer, const ModelShapes& shapes)
{
    std::vector<std::uint64_t> listed;
    const auto unmade = [&](const std::vector<std::uint32_t>& entities) {
        std::size_t count = 0;
        for (std::uint32_t entity : entities) {
            if (transfer.made[entity])
                continue;
            ++count;
            if (static_cast<qsizetype>(listed.size()) < kListedIds)
                listed.push_back(graph.ids[entity]);
        }
        return count;
    };
    const std::size_t unmadeFaces = unmade(census.faces);
    const std::size_t unmadeEdges = unmade(census.edges);
    const auto shortOf = [](std::size_t defined, std::size_t held) { return held < defined ? defined - held : 0; };
    const std::size_t missingFaces = std::max(unmadeFaces, shortOf(census.faces.size(), shapes.faces));
    const std::size_t missingEdges = std::max(unmadeEdges, shortOf(census.edges.size(), shapes.edges));
    if (missingFaces == 0 && missingEdges == 0)
        return {};
    QString text;
    if (missingFaces > 0)
        text = countOf(missingFaces, census.faces.size(), census.faces.size() == 1 ? "face" : "faces");
    if (missingEdges > 0) {
        if (!text.isEmpty())
            text += QStringLiteral(" and ");
        text += countOf(missingEdges, census.edges.size(), census.edges.size() == 1 ? "edge" : "edges");
    }
    text += QStringLiteral(" its shapes define %1 missing")
                .arg(missingFaces + missingEdges == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    if (!listed.empty())
        text += QStringLiteral(" (%1)").arg(idList(listed, unmadeFaces + unmadeEdges));
    return text;
}

// Whether the library's note on an entity says that it was left out of the
// shapes: a failed transfer, or a warning such as "Face is not of
// FaceSurface Type; not mapped to TopoDS" or "Incorrect Oriented_Edge is not
// translated", which it gives for a reference to an entity of the wrong kind
// and then builds the shape without it. Its other warnings (a default
// precision taken, a wire split or a shell reoriented by the healing) leave
// nothing out, and real files carry them.
bool leftOut(const Handle(Interface_Check) & check)
{
    if (check.IsNull())
        return false;
    if (check->HasFailed())
        return true;
    for (Standard_Integer n = 1; n <= check->NbWarnings(); ++n) {
        const QString text = QString::fromLatin1(check->CWarning(n)).toLower();
        if (text.contains(QLatin1String("not mapped")) || text.contains(QLatin1String("not translated")))
            return true;
    }
    return false;
}

// The kernel's note on a part file an assembly refers to that it could not
// read ("Can not read external file pin.stp"): the reader names those files
// itself (core/StepExternalParts.h).
bool namesPartFile(const Handle(Interface_Check) & check)
{
    for (Standard_Integer n = 1; n <= check->NbFails(); ++n) {
        if (QString::fromLatin1(check->CFail(n)).contains(QLatin1String("external file"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::uint32_t entityIndex(
    const StepEntityGraph& graph, const Handle(StepData_StepModel) & model, const Handle(Standard_Transient) & entity)
{
    const Standard_Integer id = model.IsNull() || entity.IsNull() ? 0 : model->IdentLabel(entity);
    return id > 0 ? graph.indexOf(static_cast<std::uint64_t>(id)) : StepEntityGraph::kNone;
}

// What the kernel could not read, sorted by where it stands: entities of
// the shapes themselves, and entities beside them by what they are about.
// Entities nothing ties to the model's shapes are no concern of it.
struct UnreadEntities {
    // The transfer left these out (its notes on a reference it could not
    // follow name no entity, and count without an id).
    std::vector<std::uint64_t> failedIds;
    std::size_t failed = 0;
    // The entity indices of those the notes name, and how many name none.
    std::vector<std::uint32_t> failedEntities;
    std::size_t failedUnnamed = 0;
    // Read against their types, by entity index.
    std::vector<std::uint32_t> misread;
    // Beside the shapes, by family: entity ids.
    std::map<StepKeywordFamily, std::vector<std::uint64_t>> beside;
};

// An entity's family as the note names it: its own, or, for an entity of
// no family of its own (a product definition shape, a shape definition),
// the family of what it names.
StepKeywordFamily noteFamily(const StepEntityGraph& graph, const StepShapeCensus& census, std::uint32_t entity)
{
    if (graph.families[entity] != StepKeywordFamily::Shape)
        return graph.families[entity];
    for (std::uint32_t r = graph.referenceStart[entity]; r < graph.referenceStart[entity + 1]; ++r) {
        const StepKeywordFamily family = graph.families[graph.targets[r]];
        if (graph.roles[r] != StepReferenceRole::Context && family != StepKeywordFamily::Shape)
            return family;
    }
    return static_cast<StepKeywordFamily>(census.reachedAs[entity]);
}

// Where an unread entity stands: true for the shapes themselves, false
// beside them (noted under its family) or when nothing ties it to them.
bool ofShapes(const StepEntityGraph& graph, const StepShapeCensus& census, std::uint32_t entity, UnreadEntities& unread,
    std::unordered_set<std::uint32_t>& noted)
{
    const std::uint8_t as = census.reachedAs[entity];
    if (as == StepShapeCensus::kUnreached)
        return false;
    const StepKeywordFamily family = noteFamily(graph, census, entity);
    if (as == static_cast<std::uint8_t>(StepKeywordFamily::Shape) && family == StepKeywordFamily::Shape)
        return true;
    if (noted.insert(entity).second)
        unread.beside[family].push_back(graph.ids[entity]);
    return false;
}

// The transfer's failures and the entities the kernel read against their
// types: a parameter of the wrong type or a wrong count (a radius written
// .T.), a reference to an entity of the wrong kind (a DIRECTION where an
// axis placement wants its axis). The kernel notes each on the entity and
// reads on with a default in the parameter's place, which may make another
// part of the same faces and edges: a plane turned, a cylinder of radius 0.
UnreadEntities unreadEntities(const StepEntityGraph& graph, const StepShapeCensus& census,
    const Handle(Transfer_TransientProcess) & process, const Handle(StepData_StepModel) & model)
{
    UnreadEntities unread;
    std::unordered_set<std::uint32_t> noted;
    if (!process.IsNull()) {
        Interface_CheckIterator checks = process->CheckList(Standard_False);
        for (checks.Start(); checks.More(); checks.Next()) {
            const Handle(Interface_Check) check = checks.Value();
            if (!leftOut(check) || namesPartFile(check))
                continue;
            const std::uint32_t entity
                = check->HasEntity() ? entityIndex(graph, model, check->Entity()) : StepEntityGraph::kNone;
            if (entity != StepEntityGraph::kNone && !ofShapes(graph, census, entity, unread, noted))
                continue;
            ++unread.failed;
            if (entity == StepEntityGraph::kNone)
                ++unread.failedUnnamed;
            else
                unread.failedEntities.push_back(entity);
            if (entity != StepEntityGraph::kNone && static_cast<qsizetype>(unread.failedIds.size()) < kListedIds)
                unread.failedIds.push_back(graph.ids[entity]);
        }
    }
    if (model.IsNull())
        return unread;
    for (Interface_EntityIterator reports = model->Reports(Standard_False); reports.More(); reports.Next()) {
        const Handle(Interface_ReportEntity) report = Handle(Interface_ReportEntity)::DownCast(reports.Value());
        if (report.IsNull() || report->Check().IsNull() || !report->Check()->HasFailed())
            continue;
        const std::uint32_t entity = entityIndex(graph, model, report->Concerned());
        if (entity != StepEntityGraph::kNone && ofShapes(graph, census, entity, unread, noted))
            unread.misread.push_back(entity);
    }
    std::sort(unread.misread.begin(), unread.misread.end());
    for (auto& [family, ids] : unread.beside)
        std::sort(ids.begin(), ids.end());
    return unread;
}

QString failedFinding(const UnreadEntities& unread)
{
    if (unread.failed == 0)
        return {};
    QString text = (unread.failed == 1 ? QStringLiteral("1 entity") : QStringLiteral("%1 entities").arg(unread.failed))
        + QStringLiteral(" could not be read");
    if (!unread.failedIds.empty())
        text += QStringLiteral(" (%1)").arg(idList(unread.failedIds, unread.failed));
    return text;
}

QString misreadFinding(const StepEntityGraph& graph, const UnreadEntities& unread)
{
    if (unread.misread.empty())
        return {};
    std::vector<std::uint64_t> listed;
    for (std::size_t n = 0; n < unread.misread.size() && static_cast<qsizetype>(n) < kListedIds; ++n)
        listed.push_back(graph.ids[unread.misread[n]]);
    const QString ids = idList(listed, unread.misread.size());
    return unread.misread.size() == 1 ? QStringLiteral("1 entity has parameters its type does not allow (%1)").arg(ids)
                                      : QStringLiteral("%1 entities have parameters their types do not allow (%2)")
                                            .arg(unread.misread.size())
                                            .arg(ids);
}

// Entities of the shapes that held a value of the wrong kind where the
// model still holds every face and edge of the file: the kernel read a
// default in the value's place, and that made the same shapes. Only a model
// of solids is said to close.
QString misreadNote(const StepEntityGraph& graph, const UnreadEntities& unread, bool solids)
{
    std::vector<std::uint64_t> listed;
    for (std::size_t n = 0; n < unread.misread.size() && static_cast<qsizetype>(n) < kListedIds; ++n)
        listed.push_back(graph.ids[unread.misread[n]]);
    const QString ids = idList(listed, unread.misread.size());
    const QString model = solids ? QStringLiteral("every face and edge of the file is there and every solid is closed")
                                 : QStringLiteral("every face and edge of the file is there");
    if (unread.misread.size() == 1)
        return QStringLiteral("1 entity of the model's geometry holds a value of the wrong kind (%1), which was read "
                              "as a default value; %2.")
            .arg(ids, model);
    return QStringLiteral("%1 entities of the model's geometry hold values of the wrong kind (%2), which were read "
                          "as default values; %3.")
        .arg(unread.misread.size())
        .arg(ids, model);
}

// Geometry that no face, edge or solid uses (a construction plane, an axis
// placed beside a solid, a curve of a set of curves) that the kernel could
// not read, where the model lacks nothing else.
QString constructionNote(const UnreadEntities& unread)
{
    const QString ids = idList(unread.failedIds, unread.failed);
    if (unread.failed == 1)
        return QStringLiteral("1 entity of construction geometry that no face or edge uses was not read (%1).")
            .arg(ids);
    return QStringLiteral("%1 entities of construction geometry that no face or edge uses were not read (%2).")
        .arg(unread.failed)
        .arg(ids);
}

// One note per family of the entities beside the shapes that were not read:
// "3 drawing entities were not read (#680, #681, #682)."
QStringList besideNotes(const UnreadEntities& unread)
{
    QStringList notes;
    for (const auto& [family, ids] : unread.beside) {
        const std::size_t shown = std::min(ids.size(), static_cast<std::size_t>(kListedIds));
        const std::vector<std::uint64_t> listed(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(shown));
        const QString what
            = family == StepKeywordFamily::Shape ? QString() : QLatin1String(stepKeywordFamilyName(family)) + u' ';
        const QString count = ids.size() == 1 ? QStringLiteral("1 %1entity was").arg(what)
                                              : QStringLiteral("%1 %2entities were").arg(ids.size()).arg(what);
        notes << QStringLiteral("%1 not read (%2).").arg(count, idList(listed, ids.size()));
    }
    return notes;
}

// Parts the assembly places that no shape definition ties to a shape. The
// kernel leaves such a placement out of the model without a note: a lost
// SHAPE_DEFINITION_REPRESENTATION drops two of an assembly's three nuts, and
// every count the census makes still agrees, since the third nut holds every
// face the file defines.
QString unshapedPartFinding(const Handle(Interface_InterfaceModel) & model)
{
    const Handle(StepData_StepModel) stepModel = Handle(StepData_StepModel)::DownCast(model);
    if (stepModel.IsNull())
        return {};
    std::unordered_set<const Standard_Transient*> shaped;
    std::vector<Handle(StepBasic_ProductDefinition)> placed;
    std::unordered_set<const Standard_Transient*> seen;
    // Placements whose part the kernel could not read (a reference to an
    // entity of another kind): nothing can be placed.
    QStringList unreadParts;
    for (Standard_Integer n = 1; n <= stepModel->NbEntities(); ++n) {
        const Handle(Standard_Transient) entity = stepModel->Value(n);
        if (const Handle(StepShape_ShapeDefinitionRepresentation) definition
            = Handle(StepShape_ShapeDefinitionRepresentation)::DownCast(entity);
            !definition.IsNull()) {
            const Handle(StepRepr_PropertyDefinition) property = definition->Definition().PropertyDefinition();
            if (!property.IsNull() && !property->Definition().ProductDefinition().IsNull())
                shaped.insert(property->Definition().ProductDefinition().get());
        } else if (const Handle(StepRepr_NextAssemblyUsageOccurrence) usage
                   = Handle(StepRepr_NextAssemblyUsageOccurrence)::DownCast(entity);
                   !usage.IsNull()) {
            const Handle(StepBasic_ProductDefinition) part = usage->RelatedProductDefinition();
            if (part.IsNull())
                unreadParts << QStringLiteral("#%1").arg(stepModel->IdentLabel(usage));
            else if (seen.insert(part.get()).second)
                placed.push_back(part);
        }
    }
    QStringList names = unreadParts.mid(0, kListedNames);
    qsizetype unshaped = unreadParts.size();
    for (const Handle(StepBasic_ProductDefinition) & part : placed) {
        if (shaped.count(part.get()) != 0)
            continue;
        ++unshaped;
        if (names.size() >= kListedNames)
            continue;
        QString name;
        if (!part->Formation().IsNull() && !part->Formation()->OfProduct().IsNull()
            && !part->Formation()->OfProduct()->Name().IsNull())
            name = escapeControlCharacters(QString::fromUtf8(part->Formation()->OfProduct()->Name()->ToCString()));
        const Standard_Integer id = stepModel->IdentLabel(part);
        names << (name.isEmpty() ? QStringLiteral("#%1").arg(id) : QStringLiteral("\"%1\" (#%2)").arg(name).arg(id));
    }
    if (unshaped == 0)
        return {};
    if (unshaped > names.size())
        names << QStringLiteral("...");
    return unshaped == 1
        ? QStringLiteral("1 part the assembly places has no shape definition, so its placements may be missing (%1)")
              .arg(names.join(QLatin1String(", ")))
        : QStringLiteral(
            "%1 parts the assembly places have no shape definition, so their placements may be missing (%2)")
              .arg(unshaped)
              .arg(names.join(QLatin1String(", ")));
}

// The entity of the kernel's model for an entity of the graph: the parser
// keeps the file's order, which is looked at first.
Handle(Standard_Transient)
    modelEntity(const StepEntityGraph& graph, const Handle(StepData_StepModel) & model, std::uint32_t entity)
{
    if (model.IsNull() || entity >= graph.size())
        return {};
    const auto id = static_cast<Standard_Integer>(graph.ids[entity]);
    const auto n = static_cast<Standard_Integer>(entity) + 1;
    if (n <= model->NbEntities() && model->IdentLabel(model->Value(n)) == id)
        return model->Value(n);
    for (Standard_Integer other = 1; other <= model->NbEntities(); ++other) {
        if (model->IdentLabel(model->Value(other)) == id)
            return model->Value(other);
    }
    return {};
}

QString productName(const Handle(StepBasic_ProductDefinition) & part)
{
    if (part.IsNull() || part->Formation().IsNull() || part->Formation()->OfProduct().IsNull()
        || part->Formation()->OfProduct()->Name().IsNull())
        return {};
    return escapeControlCharacters(QString::fromUtf8(part->Formation()->OfProduct()->Name()->ToCString()));
}

// The name of the product whose shape holds `entity`, empty when the file
// does not tie it to one.
QString owningProductName(const StepEntityGraph& graph, const Handle(StepData_StepModel) & model, std::uint32_t entity)
{
    const Handle(StepShape_ShapeDefinitionRepresentation) definition
        = Handle(StepShape_ShapeDefinitionRepresentation)::DownCast(
            modelEntity(graph, model, nearestShapeDefinition(graph, entity)));
    if (definition.IsNull())
        return {};
    const Handle(StepRepr_PropertyDefinition) property = definition->Definition().PropertyDefinition();
    if (property.IsNull())
        return {};
    return productName(property->Definition().ProductDefinition());
}

// Shells the file declares closed whose faces do not close
// (core/StepShellClosure.h): a face, a face's bound or an edge of a loop
// is lost, whatever shape the kernel made of the rest.
QString openShellFinding(const StepEntityGraph& graph, const Handle(StepData_StepModel) & model)
{
    const std::vector<OpenStepShell> open = openClosedShells(graph, kListedIds);
    if (open.empty())
        return {};
    std::size_t edges = 0;
    std::vector<std::uint64_t> ids;
    QStringList names;
    for (const OpenStepShell& shell : open) {
        edges += shell.openEdges;
        for (std::uint64_t id : shell.edgeIds) {
            if (static_cast<qsizetype>(ids.size()) < kListedIds)
                ids.push_back(id);
        }
        if (names.size() <= kListedNames) {
            const QString name = owningProductName(graph, model, shell.shell);
            const QString quoted = name.isEmpty() ? QString() : QStringLiteral("\"%1\"").arg(name);
            if (!quoted.isEmpty() && !names.contains(quoted))
                names << quoted;
        }
    }
    if (names.size() > kListedNames) {
        names = names.mid(0, kListedNames);
        names << QStringLiteral("...");
    }
    const QString along = QStringLiteral("open along %1 %2 (%3)")
                              .arg(edges)
                              .arg(edges == 1 ? QStringLiteral("edge") : QStringLiteral("edges"))
                              .arg(idList(ids, edges));
    if (open.size() == 1)
        return names.isEmpty() ? QStringLiteral("a shell of the model is %1").arg(along)
                               : QStringLiteral("the shell of part %1 is %2").arg(names.front(), along);
    return names.isEmpty()
        ? QStringLiteral("%1 shells of the model are %2").arg(open.size()).arg(along)
        : QStringLiteral("%1 shells (of %2) are %3").arg(open.size()).arg(names.join(QLatin1String(", ")), along);
}

// The product each solid, shell and face belongs to, for naming it.
std::unordered_map<const TopoDS_TShape*, QString> solidOwners(const Handle(TDocStd_Document) & document)
{
    std::unordered_map<const TopoDS_TShape*, QString> owners;
    const Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    TDF_LabelSequence labels;
    tool->GetShapes(labels);
    for (TDF_LabelSequence::Iterator it(labels); it.More(); it.Next()) {
        if (XCAFDoc_ShapeTool::IsAssembly(it.Value()))
            continue;
        const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(it.Value());
        for (const TopAbs_ShapeEnum type : { TopAbs_SOLID, TopAbs_SHELL, TopAbs_FACE }) {
            for (TopExp_Explorer pieces(shape, type); pieces.More(); pieces.Next())
                owners.emplace(pieces.Current().TShape().get(), labelDisplayName(it.Value()));
        }
    }
    return owners;
}

bool passes(const BRepCheck_Result& check)
{
    const BRepCheck_ListOfStatus& statuses = check.Status();
    return statuses.IsEmpty() || statuses.First() == BRepCheck_NoError;
}

// The kernel's checks of a solid's topology: each shell closes (every edge
// bounds two faces, or one face twice along a seam) and turns its faces one
// way, and each wire closes. A face or an edge a damaged file lost, or a
// loop that names another face's edge, breaks one of them. The kernel's
// whole check (BRepCheck_Analyzer, the geometry of every edge and face as
// well) costs a third of the read: it runs at the first volume or area
// measurement instead (core/ShapeCheck.h).
bool solidIsValid(const TopoDS_Shape& solid)
{
    try {
        for (TopExp_Explorer shells(solid, TopAbs_SHELL); shells.More(); shells.Next()) {
            BRepCheck_Shell check(TopoDS::Shell(shells.Current()));
            if (!passes(check) || check.Closed() != BRepCheck_NoError || check.Orientation() != BRepCheck_NoError)
                return false;
        }
        TopTools_MapOfShape wires;
        for (TopExp_Explorer it(solid, TopAbs_WIRE); it.More(); it.Next()) {
            if (!wires.Add(it.Current()))
                continue;
            BRepCheck_Wire check(TopoDS::Wire(it.Current()));
            if (!passes(check) || check.Closed() != BRepCheck_NoError)
                return false;
        }
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// The names of the products the solids belong to, quoted, five at most.
QString solidNames(const Handle(TDocStd_Document) & document, const std::vector<const TopoDS_TShape*>& solids)
{
    const std::unordered_map<const TopoDS_TShape*, QString> owners = solidOwners(document);
    QStringList names;
    for (const TopoDS_TShape* solid : solids) {
        const auto owner = owners.find(solid);
        const QString name = QStringLiteral("\"%1\"").arg(
            escapeControlCharacters(owner == owners.end() ? QStringLiteral("?") : owner->second));
        if (!names.contains(name))
            names << name;
    }
    const bool more = names.size() > kListedNames;
    names = names.mid(0, kListedNames);
    if (more)
        names << QStringLiteral("...");
    return names.join(QLatin1String(", "));
}

QString validityFinding(const Handle(TDocStd_Document) & document, const ModelShapes& shapes,
    const std::atomic_bool* cancel, bool& cancelled)
{
    std::vector<const TopoDS_TShape*> invalid;
    for (const TopoDS_Shape& solid : shapes.solids) {
        if (cancel && cancel->load(std::memory_order_acquire)) {
            cancelled = true;
            return {};
        }
        if (!solidIsValid(solid))
            invalid.push_back(solid.TShape().get());
    }
    if (invalid.empty())
        return {};
    const QString names = solidNames(document, invalid);
    if (invalid.size() == 1)
        return QStringLiteral("the solid of %1 is not valid").arg(names);
    return QStringLiteral("%1 solids (of %2) are not valid").arg(invalid.size()).arg(names);
}

// The widest gap the healing had to bridge in a solid: a curve or a point
// the file moved away from the faces it bounds (a line through the wrong
// point, a cylinder written as a sphere, a radius lost) leaves its edges and
// vertices a tolerance as wide as the gap, and the model another shape
// without any other sign. A writer may declare how far its geometry may be
// off (its representation's uncertainty, UNCERTAINTY_MEASURE_WITH_UNIT):
// gaps within it are what that writer makes. Sound files that declare less,
// healed or not, stay below a five-thousandth of a part's size
// (kWidestSoundGap allows a thousandth); the damaged ones seen leave gaps of
// a two-hundredth and more.
// The healing does not always widen a tolerance: a face given another
// face's plane keeps its edges where they were, off its new plane, with
// their tolerances as they were. A plane's distance to the corners of its
// face is the gap there.
double widestGap(const TopoDS_Shape& solid)
{
    double gap = 0.0;
    for (TopExp_Explorer edges(solid, TopAbs_EDGE); edges.More(); edges.Next())
        gap = std::max(gap, BRep_Tool::Tolerance(TopoDS::Edge(edges.Current())));
    for (TopExp_Explorer vertices(solid, TopAbs_VERTEX); vertices.More(); vertices.Next())
        gap = std::max(gap, BRep_Tool::Tolerance(TopoDS::Vertex(vertices.Current())));
    for (TopExp_Explorer faces(solid, TopAbs_FACE); faces.More(); faces.Next()) {
        const TopoDS_Face& face = TopoDS::Face(faces.Current());
        TopLoc_Location location;
        const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face, location));
        if (plane.IsNull())
            continue;
        const gp_Pln onFace = plane->Pln().Transformed(location.Transformation());
        for (TopExp_Explorer corners(face, TopAbs_VERTEX); corners.More(); corners.Next())
            gap = std::max(gap, onFace.Distance(BRep_Tool::Pnt(TopoDS::Vertex(corners.Current()))));
    }
    return gap;
}

// The length uncertainty a representation context declares, in model
// millimetres; false when it declares none. The writers put it in a
// complex context together with the units, which the kernel types apart.
bool declaredUncertainty(const Handle(StepRepr_RepresentationContext) & context, double& uncertainty)
{
    Handle(StepRepr_GlobalUncertaintyAssignedContext) tolerance
        = Handle(StepRepr_GlobalUncertaintyAssignedContext)::DownCast(context);
    Handle(StepRepr_GlobalUnitAssignedContext) units = Handle(StepRepr_GlobalUnitAssignedContext)::DownCast(context);
    if (const Handle(StepGeom_GeomRepContextAndGlobUnitAssCtxAndGlobUncertaintyAssCtx) complex
        = Handle(StepGeom_GeomRepContextAndGlobUnitAssCtxAndGlobUncertaintyAssCtx)::DownCast(context);
        !complex.IsNull()) {
        tolerance = complex->GlobalUncertaintyAssignedContext();
        units = complex->GlobalUnitAssignedContext();
    }
    if (tolerance.IsNull())
        return false;
    STEPConstruct_UnitContext unitContext;
    if (!units.IsNull())
        unitContext.ComputeFactors(units);
    if (unitContext.ComputeTolerance(tolerance) != 0 || !unitContext.HasUncertainty())
        return false;
    // The value is in the file's unit, which the transfer scaled to
    // millimetres by the same factor.
    uncertainty = unitContext.Uncertainty() * (unitContext.LengthDone() ? unitContext.LengthFactor() : 1.0);
    return std::isfinite(uncertainty) && uncertainty > 0.0;
}

// The uncertainty each solid's representation declares, by solid: the
// widest, for a solid several representations hold.
std::unordered_map<const TopoDS_TShape*, double> solidUncertainties(
    const Handle(Transfer_TransientProcess) & process, const Handle(StepData_StepModel) & model)
{
    std::unordered_map<const TopoDS_TShape*, double> uncertainties;
    if (process.IsNull() || model.IsNull())
        return uncertainties;
    const auto add = [&](const TopoDS_Shape& shape, double uncertainty) {
        for (TopExp_Explorer solids(shape, TopAbs_SOLID); solids.More(); solids.Next()) {
            double& widest = uncertainties[solids.Current().TShape().get()];
            widest = std::max(widest, uncertainty);
        }
    };
    for (Standard_Integer n = 1; n <= model->NbEntities(); ++n) {
        const Handle(StepRepr_Representation) representation
            = Handle(StepRepr_Representation)::DownCast(model->Value(n));
        double uncertainty = 0.0;
        if (representation.IsNull() || !declaredUncertainty(representation->ContextOfItems(), uncertainty))
            continue;
        // Under no solid: the widest any representation declares, for
        // shells and faces outside solids.
        double& widest = uncertainties[nullptr];
        widest = std::max(widest, uncertainty);
        add(TransferBRep::ShapeResult(process, representation), uncertainty);
        const Handle(StepRepr_HArray1OfRepresentationItem) items = representation->Items();
        if (items.IsNull())
            continue;
        for (Standard_Integer i = items->Lower(); i <= items->Upper(); ++i) {
            if (!items->Value(i).IsNull())
                add(TransferBRep::ShapeResult(process, items->Value(i)), uncertainty);
        }
    }
    return uncertainties;
}

// The widest gap the solid allows: its declared uncertainty, or a share of
// its size where that is more. The box of its vertices is looked at first,
// which is cheap and never larger than the solid; the box of its geometry
// only for a gap that the first leaves in doubt. `declaredBound` tells
// whether the declared uncertainty is the bound.
bool gapIsWide(const TopoDS_Shape& solid, double gap, double declared, bool& declaredBound)
{
    declaredBound = false;
    // A writer rounds its uncertainty, and the healing widens a tolerance a
    // hair beyond it (1.0001 mm where the file declares 1 mm): a gap the
    // same as the uncertainty to three digits is within it.
    const auto shown = [](double value) { return QString::number(value, 'g', 3).toDouble(); };
    if (gap <= declared || shown(gap) <= shown(declared))
        return false;
    Bnd_Box corners;
    for (TopExp_Explorer vertices(solid, TopAbs_VERTEX); vertices.More(); vertices.Next())
        corners.Add(BRep_Tool::Pnt(TopoDS::Vertex(vertices.Current())));
    if (!corners.IsVoid() && gap <= kWidestSoundGap * std::sqrt(corners.SquareExtent()))
        return false;
    Bnd_Box box;
    BRepBndLib::Add(solid, box, Standard_False);
    const double bySize = box.IsVoid() ? 0.0 : kWidestSoundGap * std::sqrt(box.SquareExtent());
    declaredBound = declared >= bySize;
    return gap > bySize;
}

QString gapFinding(const Handle(TDocStd_Document) & document, const ModelShapes& shapes,
    const std::unordered_map<const TopoDS_TShape*, double>& uncertainties, const std::atomic_bool* cancel,
    bool& cancelled)
{
    std::vector<const TopoDS_TShape*> gapped;
    double widest = 0.0;
    // The widest uncertainty a gapped solid declares, where it is the bound.
    double declared = 0.0;
    std::vector<const TopoDS_Shape*> pieces;
    for (const TopoDS_Shape& solid : shapes.solids)
        pieces.push_back(&solid);
    for (const TopoDS_Shape& piece : shapes.loose)
        pieces.push_back(&piece);
    bool onlySolids = true;
    for (const TopoDS_Shape* piece : pieces) {
        if (cancel && cancel->load(std::memory_order_acquire)) {
            cancelled = true;
            return {};
        }
        const bool solid = piece->ShapeType() == TopAbs_SOLID;
        const auto uncertainty
            = uncertainties.find(solid ? piece->TShape().get() : static_cast<const TopoDS_TShape*>(nullptr));
        const double allowed = uncertainty == uncertainties.end() ? 0.0 : uncertainty->second;
        try {
            const double gap = widestGap(*piece);
            bool declaredBound = false;
            if (gapIsWide(*piece, gap, allowed, declaredBound)) {
                gapped.push_back(piece->TShape().get());
                onlySolids = onlySolids && solid;
                widest = std::max(widest, gap);
                if (declaredBound)
                    declared = std::max(declared, allowed);
            }
        } catch (const Standard_Failure&) {
            continue;
        }
    }
    if (gapped.empty())
        return {};
    const QString names = solidNames(document, gapped);
    QString gap = QStringLiteral("gaps of up to %1 mm").arg(QString::number(widest, 'g', 3));
    if (declared > 0.0)
        gap += QStringLiteral(", where the file declares an uncertainty of %1 mm")
                   .arg(QString::number(declared, 'g', 3));
    const QString what = onlySolids ? QStringLiteral("solid") : QStringLiteral("shape");
    if (gapped.size() == 1)
        return QStringLiteral("the faces of the %1 of %2 do not meet at their edges (%3)").arg(what, names, gap);
    return QStringLiteral("the faces of %1 %2s (of %3) do not meet at their edges (%4)")
        .arg(gapped.size())
        .arg(what, names, gap);
}

} // namespace

StepTransferFindings checkStepTransfer(const StepEntityGraph& graph, const Handle(Transfer_TransientProcess) & process,
    const Handle(TDocStd_Document) & document, const TDF_LabelSequence& freeShapes, const std::atomic_bool* cancel,
    const std::unordered_set<const TopoDS_TShape*>& otherFiles)
{
    StepTransferFindings findings;
    if (document.IsNull())
        return findings;
    const Handle(StepData_StepModel) model
        = process.IsNull() ? Handle(StepData_StepModel)() : Handle(StepData_StepModel)::DownCast(process->Model());
    const TransferMap transfer = mapTransfer(graph, process);
    const ModelShapes shapes = modelShapes(freeShapes, otherFiles);
    const StepShapeCensus census = countShapeEntities(graph, transfer.taken);
    const UnreadEntities unread = unreadEntities(graph, census, process, model);
    QStringList& damage = findings.damage;
    const auto add = [&damage](const QString& finding) {
        if (!finding.isEmpty())
            damage << finding;
    };
    add(shortfallFinding(graph, census, transfer, shapes));
    add(openShellFinding(graph, model));
    add(unshapedPartFinding(model));
    bool cancelled = false;
    add(validityFinding(document, shapes, cancel, cancelled));
    if (cancelled)
        return {};
    add(gapFinding(document, shapes, solidUncertainties(process, model), cancel, cancelled));
    if (cancelled)
        return {};
    // An entity that could not be read is damage where the topology uses
    // it, or where the model lacks anything else; geometry beside the
    // topology (a construction plane) is no part of any face.
    bool construction = unread.failed > 0 && unread.failedUnnamed == 0 && damage.isEmpty();
    if (construction) {
        const std::vector<bool> topology = usedByTopology(graph);
        for (std::uint32_t entity : unread.failedEntities)
            construction = construction && !topology[entity];
    }
    if (construction)
        findings.notes << constructionNote(unread);
    else if (unread.failed > 0)
        damage.prepend(failedFinding(unread));
    // Read against its type, an entity of the shapes is damage where the
    // model shows it; otherwise the parameter's default made the same
    // shape, or none that any check tells from it.
    const QString misread = misreadFinding(graph, unread);
    if (!misread.isEmpty()) {
        if (damage.isEmpty())
            findings.notes << misreadNote(graph, unread, !shapes.solids.empty());
        else
            damage.insert(unread.failed > 0 && !construction ? 1 : 0, misread);
    }
    findings.notes += besideNotes(unread);
    return findings;
}

} // namespace velto
