#include "project/Reassociation.h"

#include "core/DimensionEnums.h"
#include "core/OriginReference.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "project/DimensionRemeasure.h"
#include "project/FrameReassociation.h"
#include "project/GeometryReferenceJson.h"
#include "project/GeometrySignature.h"
#include "project/SourceIdentity.h"
#include "project/UnreadMembers.h"

#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Curve.hxx>
#include <Standard_Failure.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velto {

namespace {

SignatureCandidate candidateOf(const SubShapeRef& ref, const QString& id)
{
    SignatureCandidate candidate;
    candidate.id = id;
    candidate.part = ref.part;
    candidate.subShapeKind = static_cast<int>(ref.kind);
    candidate.index = ref.index;
    return candidate;
}

// The point of the edge nearest the stored point. The curve's extrema
// within the edge's range hold only the interior ones: off a half circle's
// ends the one left is the far side, so the ends compete too.
void projectOntoEdge(GeometryReference& reference, const TopoDS_Edge& edge)
{
    try {
        double first = 0.0;
        double last = 0.0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        if (curve.IsNull())
            return;
        gp_Pnt nearest = curve->Value(first);
        const gp_Pnt end = curve->Value(last);
        if (end.SquareDistance(reference.point) < nearest.SquareDistance(reference.point))
            nearest = end;
        GeomAPI_ProjectPointOnCurve projection(reference.point, curve, first, last);
        if (projection.NbPoints() > 0
            && projection.NearestPoint().SquareDistance(reference.point) < nearest.SquareDistance(reference.point))
            nearest = projection.NearestPoint();
        reference.point = nearest;
    } catch (const Standard_Failure&) {
        // A curve the projection cannot handle leaves the stored point.
    }
}

std::optional<gp_Pnt> signaturePoint(const QJsonObject& signature, QLatin1String key)
{
    gp_Pnt point;
    if (!pointFromJson(signature.value(key), point))
        return std::nullopt;
    return point;
}

double signatureTolerance(const QJsonObject& signature)
{
    const std::optional<gp_Pnt> low = signaturePoint(signature, QLatin1String("partBoundsMin"));
    const std::optional<gp_Pnt> high = signaturePoint(signature, QLatin1String("partBoundsMax"));
    return (low && high ? std::max(1.0, low->Distance(*high)) : 1.0) * 1e-5;
}

// How far the geometry a signature describes moved to become the candidate:
// a circle by its centre, a vertex by its point, any other edge by its end
// points in the pairing that fits (an edge may be reversed).
std::optional<gp_Vec> displacement(const QJsonObject& before, const QJsonObject& after)
{
    const auto pair = [&](QLatin1String a, QLatin1String b) -> std::optional<gp_Vec> {
        const std::optional<gp_Pnt> from = signaturePoint(before, a);
        const std::optional<gp_Pnt> to = signaturePoint(after, b);
        if (!from || !to)
            return std::nullopt;
        return gp_Vec(*from, *to);
    };
    if (before.value(QLatin1String("kind")).toString() == QLatin1String("vertex"))
        return pair(QLatin1String("point"), QLatin1String("point"));
    if (before.value(QLatin1String("curveKind")).toString() == QLatin1String("circle"))
        return pair(QLatin1String("center"), QLatin1String("center"));
    const QLatin1String first("firstPoint");
    const QLatin1String last("lastPoint");
    const std::optional<gp_Vec> a = pair(first, first);
    const std::optional<gp_Vec> b = pair(last, last);
    const std::optional<gp_Vec> c = pair(first, last);
    const std::optional<gp_Vec> d = pair(last, first);
    if (!a || !b || !c || !d)
        return std::nullopt;
    if (a->Magnitude() + b->Magnitude() <= c->Magnitude() + d->Magnitude())
        return (*a + *b) / 2.0;
    return (*c + *d) / 2.0;
}

// Whether a point lay on the edge a signature describes, as far as the
// signature tells: circles and lines are known whole; of any other curve
// only the ends, so a point on one counts as on it.
bool onSignatureEdge(const QJsonObject& signature, const gp_Pnt& point)
{
    const double tolerance = signatureTolerance(signature);
    const QString curve = signature.value(QLatin1String("curveKind")).toString();
    if (curve == QLatin1String("circle")) {
        const std::optional<gp_Pnt> centre = signaturePoint(signature, QLatin1String("center"));
        gp_Dir axis;
        if (!centre || !directionFromJson(signature.value(QLatin1String("axis")), axis))
            return true;
        const gp_Vec v(*centre, point);
        const double along = v.Dot(gp_Vec(axis));
        const double across = (v - gp_Vec(axis) * along).Magnitude();
        const double radius = signature.value(QLatin1String("radius")).toDouble();
        return std::hypot(along, across - radius) <= tolerance;
    }
    if (curve == QLatin1String("line")) {
        const std::optional<gp_Pnt> first = signaturePoint(signature, QLatin1String("firstPoint"));
        const std::optional<gp_Pnt> last = signaturePoint(signature, QLatin1String("lastPoint"));
        if (!first || !last)
            return true;
        const gp_Vec span(*first, *last);
        const double length = span.Magnitude();
        if (length <= tolerance)
            return point.Distance(*first) <= tolerance;
        const double t = std::clamp(gp_Vec(*first, point).Dot(span) / (length * length), 0.0, 1.0);
        return point.Distance(first->Translated(span * t)) <= tolerance;
    }
    return true;
}

// A saved point moves with what it was taken on: a hole's centre stays its
// centre, a position beside a corner keeps its offset. Only a point that
// lay on the edge is put onto the edge again, which may have changed shape.
void carryPoint(GeometryReference& reference, const QJsonObject& before, const QJsonObject& after,
    const TopoDS_Edge* edge, const gp_Pnt& fallback)
{
    const std::optional<gp_Vec> moved = displacement(before, after);
    if (!moved) {
        if (edge)
            projectOntoEdge(reference, *edge);
        else
            reference.point = fallback;
        return;
    }
    const bool onEdge = edge && onSignatureEdge(before, reference.point);
    reference.point.Translate(*moved);
    if (onEdge)
        projectOntoEdge(reference, *edge);
}

// A value read back from the file is the double that was written: on the
// same geometry it is measured again to the last digits.
bool sameValue(double saved, double measured)
{
    return std::abs(saved - measured) <= 1e-9 * std::max(1.0, std::abs(saved));
}

QString valueText(double value)
{
    return QString::number(value, 'g', 12);
}

// A value that changes on re-attachment is the user's to judge: the found
// geometry may be other geometry of the same shape.
QString valueChangeNote(const DimensionRecord& saved, const DimensionRecord& found, std::size_t position)
{
    QStringList ids;
    for (const GeometryReference& reference : found.references)
        ids << reference.id;
    return QStringLiteral("Dimension %1 (%2 %3) would measure %4 instead of the saved %5 on the geometry found for it "
                          "(%6); it is kept as saved and dangling until it is re-attached or deleted")
        .arg(QString::number(position), dimensionKindId(saved.type), saved.id, valueText(found.modelValue),
            valueText(saved.modelValue), ids.join(QStringLiteral(", ")));
}

// The geometry is the one the record was saved on, and it measures another
// value: the saved one was not measured there (a hand-edited file, say). The
// record goes on with the value measured, and the user is told which.
QString measuredValueNote(const DimensionRecord& saved, const DimensionRecord& measured, std::size_t position)
{
    return QStringLiteral("Dimension %1 (%2 %3) was saved with the value %4 but measures %5 on its geometry; %5 is "
                          "used")
        .arg(QString::number(position), dimensionKindId(saved.type), saved.id, valueText(saved.modelValue),
            valueText(measured.modelValue));
}

// The record as it was read, attached to nothing: the next save writes it
// back with its ids, points and signatures.
DimensionRecord keptAsSaved(const DimensionRecord& saved)
{
    DimensionRecord record = saved;
    record.state = DimensionState::Dangling;
    for (GeometryReference& reference : record.references) {
        if (!isOriginReference(reference))
            reference.resolved = false;
    }
    return record;
}

// The parts the project's references were made on, as their signatures
// describe them: name and box.
struct StoredPart {
    QString name;
    std::optional<gp_Pnt> low;
    std::optional<gp_Pnt> high;
};

void addStoredPart(const QJsonObject& signature, std::vector<StoredPart>& parts)
{
    if (signature.isEmpty())
        return;
    StoredPart part { signature.value(QLatin1String("partName")).toString(),
        signaturePoint(signature, QLatin1String("partBoundsMin")),
        signaturePoint(signature, QLatin1String("partBoundsMax")) };
    for (const StoredPart& known : parts) {
        if (known.name == part.name && known.low.has_value() == part.low.has_value()
            && (!part.low || (known.low->Distance(*part.low) == 0.0 && known.high->Distance(*part.high) == 0.0)))
            return;
    }
    parts.push_back(std::move(part));
}

// A part of the model that a stored one may be: the same name, or a box
// within a hundredth of its size (a part renamed, or changed by a design
// edit, is still the part).
bool inModel(const StoredPart& stored, const ModelIndex& model)
{
    for (const PartIndex& part : model.parts) {
        if (!stored.name.isEmpty() && part.name == stored.name)
            return true;
        if (stored.low && stored.high && part.hasBounds()) {
            const double size = std::max(1e-6, stored.low->Distance(*stored.high));
            if (part.boundsMin().Distance(*stored.low) <= 0.01 * size
                && part.boundsMax().Distance(*stored.high) <= 0.01 * size)
                return true;
        }
    }
    return false;
}

std::vector<StoredPart> storedParts(const ProjectData& project)
{
    std::vector<StoredPart> parts;
    for (const DimensionRecord& record : project.dimensions)
        for (const GeometryReference& reference : record.references)
            addStoredPart(reference.signature, parts);
    for (const SurfaceRoughnessRecord& record : project.surfaceRoughness)
        addStoredPart(record.faceReference.signature, parts);
    for (const DatumRecord& datum : project.datums)
        addStoredPart(datum.referenceSignature, parts);
    for (const HoleDatumOverride& entry : project.holeDatumOverrides)
        addStoredPart(entry.holeSignature, parts);
    return parts;
}

// Said once when none of the parts the references were made on is in the
// model: the project was made on another model, and every record that
// dangles does so for that reason.
bool noteOtherModel(const ProjectData& project, const ModelIndex& model, QStringList& notes)
{
    const std::vector<StoredPart> parts = storedParts(project);
    if (parts.empty() || model.parts.empty())
        return false;
    QStringList names;
    for (const StoredPart& part : parts) {
        if (inModel(part, model))
            return false;
        if (names.size() < 5)
            names << jsonValueText(part.name);
    }
    notes.prepend(QStringLiteral("The model is not the one the project was made on: none of its parts has the name "
                                 "or the size of a part the project's annotations were made on (%1)")
                      .arg(names.join(QStringLiteral(", "))));
    return true;
}

// A record the automatic pass makes again from whatever model is loaded is
// no evidence of which model the project was made on.
template <typename Record> bool madeByTheUser(const Record& record)
{
    return record.source != QLatin1String("auto") || record.locked;
}

bool namesGeometry(const QString& id)
{
    return parseStoredSubShapeId(id).has_value();
}

// What the user made on geometry, and how much of it the model holds again:
// dimensions, roughness labels, datums, frames and hole regimes.
struct UsersWork {
    int made = 0;
    int found = 0;
    void add(bool stillAttached)
    {
        ++made;
        found += stillAttached ? 1 : 0;
    }
};

UsersWork usersWork(const ReassociationResult& result)
{
    UsersWork work;
    for (const DimensionRecord& record : result.dimensions) {
        if (std::any_of(record.references.begin(), record.references.end(),
                [](const GeometryReference& reference) { return !isOriginReference(reference); }))
            work.add(record.state == DimensionState::Valid);
    }
    for (const SurfaceRoughnessRecord& record : result.surfaceRoughness)
        work.add(record.state == DimensionState::Valid);
    for (const DatumRecord& datum : result.datums) {
        if (madeByTheUser(datum) && datum.type != DatumReferenceType::CoordinateSystem
            && namesGeometry(datum.referenceId))
            work.add(!datum.dangling);
    }
    for (const CoordinateSystemRecord& system : result.coordinateSystems) {
        if (madeByTheUser(system)
            && (namesGeometry(system.originRefId) || namesGeometry(system.xRefId) || namesGeometry(system.yRefId)
                || namesGeometry(system.zRefId)))
            work.add(!system.dangling);
    }
    for (const HoleDatumOverride& entry : result.holeDatumOverrides) {
        if (namesGeometry(entry.holeId))
            work.add(!entry.dangling);
    }
    return work;
}

// Said once when a part of the model has the name of one the project was
// made on, yet nothing the user made on geometry is found in the model
// again: many files name their product alike (after the writer, or
// "COMPOUND"), and the name alone does not make it the project's model.
bool noteNothingFound(const ProjectData& project, const ReassociationResult& result, QStringList& notes)
{
    const UsersWork work = usersWork(result);
    if (work.made == 0 || work.found > 0)
        return false;
    QStringList names;
    for (const StoredPart& part : storedParts(project)) {
        if (names.size() < 5 && !names.contains(jsonValueText(part.name)))
            names << jsonValueText(part.name);
    }
    notes.prepend(
        QStringLiteral("The model is not the one the project was made on: none of the geometry the "
                       "project's annotations were made on is in it, though a part of it has the name or the size of "
                       "one they were made on (%1)")
            .arg(names.join(QStringLiteral(", "))));
    return true;
}

bool sameDigest(const QString& computed, const QString& stored)
{
    return !stored.isEmpty() && computed.compare(stored, Qt::CaseInsensitive) == 0;
}

// `keepPoint`, or a candidate that is the stored geometry to the last digit:
// the reference names what it named when its point was taken, so the point
// stays where it was put, also off the vertex or edge named with it (a
// position taken from a corner beside a vertex, the far side of a diameter
// whose circle is split in two arcs).
void rebind(GeometryReference& reference, const SignatureCandidate& candidate, bool keepPoint)
{
    const QJsonObject before = reference.signature;
    reference.id = candidate.id;
    reference.resolved = true;
    if (!candidate.part)
        return;
    const PartIndex& part = *candidate.part;
    if (candidate.index == 0) {
        reference.type = ReferenceKind::Part;
        reference.shape = part.shape;
        reference.signature = partSignature(part);
        return;
    }
    const SubShapeRef ref { &part, static_cast<SubShapeKind>(candidate.subShapeKind), candidate.index };
    reference.signature = subShapeSignature(ref);
    keepPoint = keepPoint || sameSignature(before, reference.signature);
    const auto n = static_cast<std::size_t>(candidate.index - 1);
    switch (ref.kind) {
    case SubShapeKind::Vertex:
        reference.type = ReferenceKind::Vertex;
        reference.shape = part.vertices[n].vertex;
        if (!reference.hasPoint)
            reference.point = part.vertices[n].point;
        else if (!keepPoint)
            carryPoint(reference, before, reference.signature, nullptr, part.vertices[n].point);
        reference.hasPoint = true;
        break;
    case SubShapeKind::Edge:
        reference.type = ReferenceKind::Edge;
        reference.shape = part.edges[n].edge;
        if (reference.hasPoint && !keepPoint)
            carryPoint(reference, before, reference.signature, &part.edges[n].edge, reference.point);
        break;
    case SubShapeKind::Face:
        reference.type = ReferenceKind::Face;
        reference.shape = part.faces[n].face;
        break;
    }
}

// The sub-shape the id names in the model, or, where a part may be named,
// the part.
std::optional<SignatureCandidate> candidateById(const QString& id, const ModelIndex& model, bool allowPartLevel)
{
    SubShapeRef ref;
    QString ignored;
    if (resolveSubShapeRef(model, id, ref, ignored))
        return candidateOf(ref, id);
    if (allowPartLevel) {
        if (const PartIndex* part = findPart(model, id)) {
            SignatureCandidate candidate;
            candidate.id = part->id;
            candidate.part = part;
            return candidate;
        }
    }
    return std::nullopt;
}

QJsonObject signatureOf(const SignatureCandidate& candidate)
{
    return candidate.index == 0 ? partSignature(*candidate.part)
                                : subShapeSignature(SubShapeRef { candidate.part,
                                    static_cast<SubShapeKind>(candidate.subShapeKind), candidate.index });
}

// The accepted candidate of a search: the best within the limit and clearly
// ahead of the runner-up; else, among those too close to tell apart by
// score, the one alone in being the stored geometry to the last digit (on
// its part as stored, else on a part changed elsewhere), or, where two parts
// hold that geometry alike (coincident copies), the one in the part the
// stored id names.
std::optional<std::size_t> acceptedCandidate(
    const std::vector<SignatureCandidate>& candidates, const QJsonObject& stored, const QString& storedPart)
{
    if (candidates.empty() || candidates.front().score > kSignatureAcceptLimit)
        return std::nullopt;
    if (candidates.size() < 2 || candidates[1].score - candidates[0].score >= kSignatureMargin)
        return 0;
    std::vector<std::size_t> identical;
    for (const auto same : { &sameSignature, &sameGeometry }) {
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const SignatureCandidate& candidate = candidates[i];
            if (candidate.score - candidates[0].score >= kSignatureMargin)
                break;
            if (same(stored, signatureOf(candidate)))
                identical.push_back(i);
        }
        if (!identical.empty())
            break;
    }
    if (identical.size() == 1)
        return identical.front();
    std::optional<std::size_t> inStoredPart;
    for (const std::size_t i : identical) {
        if (storedPart.isEmpty() || !candidates[i].part || candidates[i].part->id != storedPart)
            continue;
        if (inStoredPart)
            return std::nullopt;
        inStoredPart = i;
    }
    return inStoredPart;
}

} // namespace

void rebindReference(GeometryReference& reference, const SignatureCandidate& candidate)
{
    rebind(reference, candidate, false);
}

std::vector<SignatureCandidate> signatureCandidates(const ModelIndex& model, const QJsonObject& storedSignature)
{
    std::vector<SignatureCandidate> candidates;
    const QString kind = storedSignature.value(QLatin1String("kind")).toString();
    const auto add = [&](const SignatureCandidate& candidate, const QJsonObject& signature) {
        candidates.push_back(candidate);
        candidates.back().score = signatureDistance(storedSignature, signature);
    };
    for (const PartIndex& part : model.parts) {
        if (kind == QLatin1String("part")) {
            SignatureCandidate candidate;
            candidate.id = part.id;
            candidate.part = &part;
            add(candidate, partSignature(part));
            continue;
        }
        SubShapeKind subKind = SubShapeKind::Face;
        std::size_t count = 0;
        if (kind == QLatin1String("vertex")) {
            subKind = SubShapeKind::Vertex;
            count = part.vertices.size();
        } else if (kind == QLatin1String("edge")) {
            subKind = SubShapeKind::Edge;
            count = part.edges.size();
        } else if (kind == QLatin1String("face")) {
            count = part.faces.size();
        } else {
            break;
        }
        for (std::size_t i = 1; i <= count; ++i) {
            const SubShapeRef ref { &part, subKind, static_cast<int>(i) };
            add(candidateOf(ref, subShapeReferenceId(part, subShapeLetter(subKind), ref.index)),
                subShapeSignature(ref));
        }
    }
    std::sort(candidates.begin(), candidates.end(),
        [](const SignatureCandidate& a, const SignatureCandidate& b) { return a.score < b.score; });
    return candidates;
}

bool reassociateReference(
    GeometryReference& reference, bool exactMode, const ModelIndex& model, bool& moved, bool allowPartLevel)
{
    // Only a reference that was attached when it was saved may be trusted by
    // id; one saved unresolved carries an id of an older model.
    const bool trustId = exactMode && reference.resolved;
    const std::optional<SignatureCandidate> byId = candidateById(reference.id, model, allowPartLevel);
    if (trustId && byId && byId->index != 0) {
        // The model is the one the point was taken on.
        rebind(reference, *byId, true);
        return true;
    }
    // A frame origin names no geometry: it lives by its stored point.
    if (isOriginReference(reference)) {
        reference.resolved = true;
        return true;
    }
    if (trustId && byId) {
        rebind(reference, *byId, true);
        return true;
    }
    // A model written out again unchanged (only its header differs) keeps
    // its ids: the geometry the reference's own id names now, when it is the
    // stored one to the last digit, is taken before a twin elsewhere in the
    // model could make the reference ambiguous.
    if (byId && sameSignature(reference.signature, signatureOf(*byId))) {
        rebind(reference, *byId, true);
        moved = true;
        return true;
    }
    const std::vector<SignatureCandidate> candidates = signatureCandidates(model, reference.signature);
    const std::optional<StoredSubShapeId> storedId = parseStoredSubShapeId(reference.id);
    const std::optional<std::size_t> accepted
        = acceptedCandidate(candidates, reference.signature, storedId ? storedId->partId : reference.id);
    if (!accepted) {
        reference.resolved = false;
        return false;
    }
    rebind(reference, candidates[*accepted], false);
    moved = true;
    return true;
}

void reassociateAnnotations(
    const ProjectData& project, const StepSourceIdentity& source, const ModelIndex& model, ReassociationResult& result)
{
    const bool exactMode = sameDigest(source.sha256, project.sourceSha256);
    result = ReassociationResult {};
    result.coordinateSystems = project.coordinateSystems;
    result.datums = project.datums;
    result.assemblyPartRelations = project.assemblyPartRelations;
    result.holeDatumOverrides = project.holeDatumOverrides;
    result.activeCoordinateSystemId = project.activeCoordinateSystemId;
    result.titleBlockTemplate = project.titleBlockTemplate;
    result.titleBlockValues = project.titleBlockValues;
    result.titleBlockTemplateId = project.titleBlockTemplateId;
    // Frames, datums and hole regimes name geometry as dimensions do, and
    // follow it the same way.
    FrameRecords frames { std::move(result.coordinateSystems), std::move(result.datums),
        std::move(result.holeDatumOverrides) };
    reassociateFrameRecords(frames, exactMode, model, result.notes);
    result.coordinateSystems = std::move(frames.coordinateSystems);
    result.datums = std::move(frames.datums);
    result.holeDatumOverrides = std::move(frames.holeDatumOverrides);

    result.dimensions.reserve(project.dimensions.size());
    for (const DimensionRecord& stored : project.dimensions) {
        DimensionRecord record = stored;
        bool moved = false;
        bool ok = true;
        for (GeometryReference& reference : record.references) {
            if (!reassociateReference(reference, exactMode, model, moved, true))
                ok = false;
        }
        if (ok && recomputeDimensionValue(record)) {
            if (moved && !sameValue(stored.modelValue, record.modelValue)) {
                result.notes << valueChangeNote(stored, record, result.dimensions.size() + 1);
                result.dimensions.push_back(keptAsSaved(stored));
                ++result.danglingCount;
                continue;
            }
            if (!sameValue(stored.modelValue, record.modelValue))
                result.notes << measuredValueNote(stored, record, result.dimensions.size() + 1);
            record.state = DimensionState::Valid;
            ++(moved ? result.recoveredCount : result.exactCount);
        } else {
            record.state = DimensionState::Dangling;
            ++result.danglingCount;
        }
        result.dimensions.push_back(std::move(record));
    }

    result.surfaceRoughness.reserve(project.surfaceRoughness.size());
    for (const SurfaceRoughnessRecord& stored : project.surfaceRoughness) {
        SurfaceRoughnessRecord record = stored;
        bool moved = false;
        if (reassociateReference(record.faceReference, exactMode, model, moved, false)
            && record.faceReference.type == ReferenceKind::Face) {
            record.state = DimensionState::Valid;
            ++(moved ? result.recoveredCount : result.exactCount);
        } else {
            record.state = DimensionState::Dangling;
            record.faceReference.resolved = false;
            ++result.danglingCount;
        }
        result.surfaceRoughness.push_back(std::move(record));
    }

    // A label on a dimension's line that the project does not hold stands
    // where its saved line was.
    for (std::size_t i = 0; i < result.surfaceRoughness.size(); ++i) {
        const SurfaceRoughnessRecord& record = result.surfaceRoughness[i];
        if (record.attachment.type != SurfaceRoughnessAttachmentType::LeaderLine)
            continue;
        const bool held = std::any_of(project.dimensions.begin(), project.dimensions.end(),
            [&](const DimensionRecord& dimension) { return dimension.id == record.attachment.dimensionId; });
        if (!held)
            result.notes << QStringLiteral("Surface roughness %1 (%2) is attached to the dimension %3, which the "
                                           "project does not hold; it is kept as saved")
                                .arg(QString::number(i + 1), record.id, jsonValueText(record.attachment.dimensionId));
    }
    if (!exactMode)
        result.otherModel
            = noteOtherModel(project, model, result.notes) || noteNothingFound(project, result, result.notes);
}

bool reassociateAnnotations(const ProjectData& project, const QString& stepPath, const ModelIndex& model,
    ReassociationResult& result, QString& error)
{
    StepSourceIdentity source;
    if (!captureStepSourceIdentity(stepPath, source, error))
        return false;
    reassociateAnnotations(project, source, model, result);
    return true;
}

} // namespace velto
