#include "project/Reassociation.h"

#include "core/OriginReference.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "project/DimensionRemeasure.h"
#include "project/GeometrySignature.h"
#include "project/SourceIdentity.h"

#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Curve.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>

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

bool sameDigest(const QString& computed, const QString& stored)
{
    return !stored.isEmpty() && computed.compare(stored, Qt::CaseInsensitive) == 0;
}

} // namespace

void rebindReference(GeometryReference& reference, const SignatureCandidate& candidate)
{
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
    const auto n = static_cast<std::size_t>(candidate.index - 1);
    switch (ref.kind) {
    case SubShapeKind::Vertex:
        reference.type = ReferenceKind::Vertex;
        reference.shape = part.vertices[n].vertex;
        reference.point = part.vertices[n].point;
        reference.hasPoint = true;
        break;
    case SubShapeKind::Edge:
        reference.type = ReferenceKind::Edge;
        reference.shape = part.edges[n].edge;
        if (reference.hasPoint)
            projectOntoEdge(reference, part.edges[n].edge);
        break;
    case SubShapeKind::Face:
        reference.type = ReferenceKind::Face;
        reference.shape = part.faces[n].face;
        break;
    }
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
    SubShapeRef ref;
    QString ignored;
    if (trustId && resolveSubShapeRef(model, reference.id, ref, ignored)) {
        // The model is the one the point was taken on, so it stays where it
        // was put, also off the vertex or edge named with it (a position
        // taken from a corner beside a vertex, the far side of a diameter
        // whose circle is split in two arcs).
        const gp_Pnt point = reference.point;
        const bool hadPoint = reference.hasPoint;
        rebindReference(reference, candidateOf(ref, reference.id));
        if (hadPoint && (reference.type == ReferenceKind::Edge || reference.type == ReferenceKind::Vertex))
            reference.point = point;
        return true;
    }
    // A frame origin names no geometry: it lives by its stored point.
    if (isOriginReference(reference)) {
        reference.resolved = true;
        return true;
    }
    if (trustId && allowPartLevel) {
        if (const PartIndex* part = findPart(model, reference.id)) {
            SignatureCandidate candidate;
            candidate.id = part->id;
            candidate.part = part;
            rebindReference(reference, candidate);
            return true;
        }
    }

    const std::vector<SignatureCandidate> candidates = signatureCandidates(model, reference.signature);
    if (candidates.empty() || candidates.front().score > kSignatureAcceptLimit
        || (candidates.size() >= 2 && candidates[1].score - candidates[0].score < kSignatureMargin)) {
        reference.resolved = false;
        return false;
    }
    rebindReference(reference, candidates.front());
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
