#include "core/StepTransferCheck.h"

#include "core/DisplayText.h"
#include "core/DocumentParts.h"
#include "core/StepShapeCensus.h"

#include <BRepBndLib.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Interface_Check.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Interface_ReportEntity.hxx>
#include <Standard_Failure.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepBasic_ProductDefinitionFormation.hxx>
#include <StepData_StepModel.hxx>
#include <StepRepr_CharacterizedDefinition.hxx>
#include <StepRepr_NextAssemblyUsageOccurrence.hxx>
#include <StepRepr_PropertyDefinition.hxx>
#include <StepRepr_RepresentedDefinition.hxx>
#include <StepShape_ShapeDefinitionRepresentation.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>
#include <Transfer_Binder.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <algorithm>
#include <cmath>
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
};

ModelShapes modelShapes(const TDF_LabelSequence& freeShapes)
{
    ModelShapes shapes;
    std::unordered_set<const TopoDS_TShape*> seen;
    std::vector<TopoDS_Shape> pending;
    for (TDF_LabelSequence::Iterator it(freeShapes); it.More(); it.Next())
        pending.push_back(XCAFDoc_ShapeTool::GetShape(it.Value()));
    while (!pending.empty()) {
        const TopoDS_Shape shape = std::move(pending.back());
        pending.pop_back();
        if (shape.IsNull() || !seen.insert(shape.TShape().get()).second)
            continue;
        switch (shape.ShapeType()) {
        case TopAbs_FACE:
            ++shapes.faces;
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
            pending.push_back(sub.Value());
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

// Entities the shapes are made of that the kernel read against their
// types: a parameter of the wrong type or a wrong count (a radius written
// .T.), a reference to an entity of the wrong kind (a DIRECTION where an
// axis placement wants its axis). The kernel notes each on the entity and
// reads on with a default in the parameter's place, which makes another
// part of the same faces and edges: a plane turned, a cylinder of radius 0.
// Entities outside the shapes (a tolerance, a unit of the context) keep
// such notes in sound files too and are no concern of the model.
QString misreadFinding(
    const StepEntityGraph& graph, const StepShapeCensus& census, const Handle(Interface_InterfaceModel) & model)
{
    const Handle(StepData_StepModel) stepModel = Handle(StepData_StepModel)::DownCast(model);
    if (stepModel.IsNull())
        return {};
    std::vector<std::uint32_t> misread;
    for (Interface_EntityIterator reports = stepModel->Reports(Standard_False); reports.More(); reports.Next()) {
        const Handle(Interface_ReportEntity) report = Handle(Interface_ReportEntity)::DownCast(reports.Value());
        if (report.IsNull() || report->Check().IsNull() || !report->Check()->HasFailed())
            continue;
        const Standard_Integer id = stepModel->IdentLabel(report->Concerned());
        const std::uint32_t entity = id > 0 ? graph.indexOf(static_cast<std::uint64_t>(id)) : StepEntityGraph::kNone;
        if (entity != StepEntityGraph::kNone && entity < census.reached.size() && census.reached[entity])
            misread.push_back(entity);
    }
    if (misread.empty())
        return {};
    std::sort(misread.begin(), misread.end());
    std::vector<std::uint64_t> listed;
    for (std::size_t n = 0; n < misread.size() && static_cast<qsizetype>(n) < kListedIds; ++n)
        listed.push_back(graph.ids[misread[n]]);
    const QString ids = idList(listed, misread.size());
    return misread.size() == 1
        ? QStringLiteral("1 entity has parameters its type does not allow (%1)").arg(ids)
        : QStringLiteral("%1 entities have parameters their types do not allow (%2)").arg(misread.size()).arg(ids);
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
            if (!part.IsNull() && seen.insert(part.get()).second)
                placed.push_back(part);
        }
    }
    QStringList names;
    qsizetype unshaped = 0;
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

// The product each solid belongs to, for naming it.
std::unordered_map<const TopoDS_TShape*, QString> solidOwners(const Handle(TDocStd_Document) & document)
{
    std::unordered_map<const TopoDS_TShape*, QString> owners;
    const Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    TDF_LabelSequence labels;
    tool->GetShapes(labels);
    for (TDF_LabelSequence::Iterator it(labels); it.More(); it.Next()) {
        if (XCAFDoc_ShapeTool::IsAssembly(it.Value()))
            continue;
        for (TopExp_Explorer solids(XCAFDoc_ShapeTool::GetShape(it.Value()), TopAbs_SOLID); solids.More();
             solids.Next())
            owners.emplace(solids.Current().TShape().get(), labelDisplayName(it.Value()));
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

// The widest gap the healing had to bridge in a solid, against its size: a
// curve or a point the file moved away from the faces it bounds (a line
// through the wrong point, a cylinder written as a sphere, a radius lost)
// leaves its edges and vertices a tolerance as wide as the gap, and the
// model another shape without any other sign. Sound files, healed or not,
// stay below a five-thousandth of a part's size; the damaged ones seen
// leave gaps of a two-hundredth and more.
constexpr double kWidestSoundGap = 1e-3;

double widestGap(const TopoDS_Shape& solid)
{
    double gap = 0.0;
    for (TopExp_Explorer edges(solid, TopAbs_EDGE); edges.More(); edges.Next())
        gap = std::max(gap, BRep_Tool::Tolerance(TopoDS::Edge(edges.Current())));
    for (TopExp_Explorer vertices(solid, TopAbs_VERTEX); vertices.More(); vertices.Next())
        gap = std::max(gap, BRep_Tool::Tolerance(TopoDS::Vertex(vertices.Current())));
    return gap;
}

// The solid's size: the box of its vertices first, which is cheap and never
// larger than the solid; the box of its geometry only for a gap that the
// first leaves in doubt.
bool gapIsWide(const TopoDS_Shape& solid, double gap)
{
    Bnd_Box corners;
    for (TopExp_Explorer vertices(solid, TopAbs_VERTEX); vertices.More(); vertices.Next())
        corners.Add(BRep_Tool::Pnt(TopoDS::Vertex(vertices.Current())));
    if (!corners.IsVoid() && gap <= kWidestSoundGap * std::sqrt(corners.SquareExtent()))
        return false;
    Bnd_Box box;
    BRepBndLib::Add(solid, box, Standard_False);
    return box.IsVoid() || gap > kWidestSoundGap * std::sqrt(box.SquareExtent());
}

QString gapFinding(const Handle(TDocStd_Document) & document, const ModelShapes& shapes, const std::atomic_bool* cancel,
    bool& cancelled)
{
    std::vector<const TopoDS_TShape*> gapped;
    double widest = 0.0;
    for (const TopoDS_Shape& solid : shapes.solids) {
        if (cancel && cancel->load(std::memory_order_acquire)) {
            cancelled = true;
            return {};
        }
        try {
            const double gap = widestGap(solid);
            if (gapIsWide(solid, gap)) {
                gapped.push_back(solid.TShape().get());
                widest = std::max(widest, gap);
            }
        } catch (const Standard_Failure&) {
            continue;
        }
    }
    if (gapped.empty())
        return {};
    const QString names = solidNames(document, gapped);
    const QString gap = QStringLiteral("gaps of up to %1 mm").arg(QString::number(widest, 'g', 3));
    if (gapped.size() == 1)
        return QStringLiteral("the faces of the solid of %1 do not meet at their edges (%2)").arg(names, gap);
    return QStringLiteral("the faces of %1 solids (of %2) do not meet at their edges (%3)")
        .arg(gapped.size())
        .arg(names, gap);
}

} // namespace

QStringList checkStepTransfer(const StepEntityGraph& graph, const Handle(Transfer_TransientProcess) & process,
    const Handle(TDocStd_Document) & document, const TDF_LabelSequence& freeShapes, const std::atomic_bool* cancel)
{
    QStringList findings;
    if (document.IsNull())
        return findings;
    const TransferMap transfer = mapTransfer(graph, process);
    const ModelShapes shapes = modelShapes(freeShapes);
    const StepShapeCensus census = countShapeEntities(graph, transfer.taken);
    const QString misread
        = misreadFinding(graph, census, process.IsNull() ? Handle(Interface_InterfaceModel)() : process->Model());
    if (!misread.isEmpty())
        findings << misread;
    const QString shortfall = shortfallFinding(graph, census, transfer, shapes);
    if (!shortfall.isEmpty())
        findings << shortfall;
    const QString unshaped
        = unshapedPartFinding(process.IsNull() ? Handle(Interface_InterfaceModel)() : process->Model());
    if (!unshaped.isEmpty())
        findings << unshaped;
    bool cancelled = false;
    const QString validity = validityFinding(document, shapes, cancel, cancelled);
    if (cancelled)
        return {};
    if (!validity.isEmpty())
        findings << validity;
    const QString gaps = gapFinding(document, shapes, cancel, cancelled);
    if (cancelled)
        return {};
    if (!gaps.isEmpty())
        findings << gaps;
    return findings;
}

} // namespace velto
