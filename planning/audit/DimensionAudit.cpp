/*
 * Measures how completely a model is dimensioned and collects the outcome in one report.
 * auditDimensions works in two passes: the first takes each part's feature graph through
 * auditPart, which builds the required slots, has them evaluated against the whole record list and
 * appends the coverage; the second takes each valid record through validateRecord and counts it
 * towards its view. Completeness is settled between the passes, so validation issues and crowded
 * views never affect it. Within a part the shaft chain is closed only after all slots are
 * evaluated, since it reads their covering dimensions and takes an entry back out of the missing
 * list.
 */
#include "planning/audit/DimensionAudit.h"

#include "core/DatumRecords.h"
#include "core/DimensionRecord.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "planning/DatumManager.h"
#include "planning/audit/SlotCoverage.h"
#include "planning/plans/OverallDimensionPlan.h"
#include "recognition/cache/FeatureCache.h"
#include "recognition/features/FeatureRecognition.h"

#include <map>
#include <optional>

namespace velto {

namespace {

constexpr int kPlateViewLimit = 16;

// Decides two things: whether a part gets profile slots, and whether the view limit of the model
// may be raised.
bool isPlateLike(const FeatureGraph& graph)
{
    return graph.archetype == QLatin1String("plate") || graph.archetype == QLatin1String("prismatic");
}

// A single missing axial length of a turned shaft follows from the others
// and the overall length: cover it with the first dimension of each of them.
// The overall length along the axis (the frame's z) closes that chain; the
// extents across the axis are no part of it.
void closeShaftAxially(DimensionAuditReport& report, std::size_t firstRecord, const AuditPartData& partData)
{
    // Positions rather than copies, because the slot found missing is written to at the end.
    struct Collected {
        std::size_t record;
        std::size_t slot;
    };
    std::vector<Collected> collected;
    // Starting at firstRecord keeps the steps of parts audited earlier out of this shaft's chain.
    for (std::size_t r = firstRecord; r < report.features.size(); ++r) {
        const FeatureCoverage& coverage = report.features[r];
        const bool overall = coverage.kind == QLatin1String("overall");
        // Coverage ids carry the part's key prefix and the groove ids are looked up without it, so
        // the prefix is cut off first. The length of a groove step is no link of the chain.
        const bool step = coverage.kind == QLatin1String("step")
            && !partData.grooveStepIds.contains(coverage.id.mid(partData.keyPrefix.size()));
        for (std::size_t s = 0; s < coverage.slots.size(); ++s) {
            if (overall && coverage.slots[s].name == QLatin1String("z")) {
                collected.push_back({ r, s });
            } else if (step && coverage.slots[s].name == QLatin1String("length")) {
                collected.push_back({ r, s });
            }
        }
    }

    int missing = 0;
    std::optional<Collected> lastMissing;
    QStringList covering;
    // Example: an overall length of 100 with steps of 30, 50 and an undimensioned third one. The
    // three dimensioned links fix the last at 20, so it counts as covered by the first dimension
    // of each of them.
    for (const Collected& c : collected) {
        const FeatureSlot& slot = report.features[c.record].slots[c.slot];
        if (slot.missing != 0) {
            ++missing;
            lastMissing = c;
        } else if (!slot.coveredBy.isEmpty()) {
            covering << slot.coveredBy.front();
        }
    }
    // With two open links neither follows from the others, and a lone link forms no chain. Nothing
    // changes either when no link names a covering dimension.
    if (missing != 1 || collected.size() < 2 || covering.isEmpty())
        return;
    FeatureCoverage& coverage = report.features[lastMissing->record];
    FeatureSlot& slot = coverage.slots[lastMissing->slot];
    for (const QString& id : covering)
        markSlotCovered(slot, id);
    // The text must match the "<feature>/<slot>" entry exactly; were it left in the list, the
    // report would stay incomplete although the slot is covered.
    report.missing.removeOne(QStringLiteral("%1/%2").arg(coverage.id, slot.name));
}

// Appends one coverage per feature of the part, in graph order, and for plate-like parts one more
// for the outline.
void auditPart(DimensionAuditReport& report, const PartIndex& part, const ModelIndex& model, const FeatureGraph& graph,
    const std::vector<DimensionRecord>& records, const DatumManager* datums)
{
    AuditPartData partData = prepareAuditPartData(part, graph, model);
    // Taken before anything of this part is appended, so it marks where the part's own coverages
    // begin.
    const std::size_t firstRecord = report.features.size();
    const QStringList shaftAcross
        = graph.archetype == QLatin1String("turned-shaft") ? shaftExtentsAcross(part, graph, datums) : QStringList();

    for (const Feature& feature : graph.features) {
        FeatureCoverage coverage { partData.featureKey(feature), featureKindKey(feature.kind),
            auditFeatureSlots(feature, graph, partData.bends, partData.runs, shaftAcross) };
        // A feature that requires no dimension skips the preparation but is still listed, with no
        // slots.
        if (!coverage.slots.empty()) {
            AuditFeatureData featureData = prepareAuditFeatureData(part, feature, partData.vertexKeys);
            for (FeatureSlot& slot : coverage.slots)
                evaluateFeatureSlot(part, model, graph, partData, feature, featureData, slot, records, datums, report);
        }
        report.features.push_back(std::move(coverage));
    }

    if (graph.archetype == QLatin1String("turned-shaft"))
        closeShaftAxially(report, firstRecord, partData);

    // The outline gets a coverage of its own only when some wall needs placing, so a plain
    // rectangular plate shows no "profile" entry.
    if (isPlateLike(graph)) {
        const std::vector<ProfileWallSlot> walls = auditProfileSlots(part, graph);
        if (!walls.empty()) {
            FeatureCoverage profile { partData.keyPrefix + QStringLiteral("profile"), QStringLiteral("profile"), {} };
            for (const ProfileWallSlot& wall : walls)
                profile.slots.push_back(FeatureSlot { QStringLiteral("position-%1").arg(wall.faceKey), 1, {} });
            // Slots were pushed in wall order, so the same index names a wall and its slot. A wall
            // with face key "F7" has the slot "position-F7".
            for (std::size_t i = 0; i < walls.size(); ++i)
                evaluateProfileSlot(part, partData, walls[i], profile.slots[i], records, report);
            report.features.push_back(std::move(profile));
        }
    }
}

// The checks are independent, so one record can collect several issues. The owner check comes
// first because it needs no datum manager.
void validateRecord(
    DimensionAuditReport& report, const DimensionRecord& d, const ModelIndex& model, const DatumManager* datums)
{
    // The resolved owner serves the frame checks below, while the unknown-owner check looks at the
    // id stored in the record.
    const QString owner = dimensionOwnerPart(d, model);
    if (!d.ownerPartId.isEmpty() && !findPart(model, d.ownerPartId))
        report.addIssue(d, QStringLiteral("invalid_owner"),
            QStringLiteral("Dimension references unknown owner part \"%1\"").arg(d.ownerPartId));
    // Without a manager a frame id can be neither confirmed nor refuted, so it is reported as
    // unverified instead of dangling.
    if (!datums) {
        if (!d.coordinateSystemId.isEmpty())
            report.addIssue(d, QStringLiteral("coordinate_system_unverified"),
                QStringLiteral("Dimension references coordinate system \"%1\" but no datum manager was provided")
                    .arg(d.coordinateSystemId));
        return;
    }

    // A missing tag is an issue only for a feature dimension whose part has a frame of its own to
    // be tagged with.
    if (d.coordinateSystemId.isEmpty() && !owner.isEmpty() && !d.featureId.isEmpty()
        && hasPartCoordinateSystem(*datums, owner))
        report.addIssue(d, QStringLiteral("missing_coordinate_system"),
            QStringLiteral("Feature dimension for part \"%1\" is not tagged with a coordinate system").arg(owner));

    // Stays empty for an untagged or dangling frame, which makes the owner and hole regime checks
    // below skip the record.
    std::optional<CoordinateSystemRecord> system;
    if (!d.coordinateSystemId.isEmpty()) {
        system = datums->findCoordinateSystem(d.coordinateSystemId);
        if (!system)
            report.addIssue(d, QStringLiteral("dangling_coordinate_system"),
                QStringLiteral("Dimension references unknown coordinate system \"%1\"").arg(d.coordinateSystemId));
    }
    // Only a part frame with an owner is compared.
    if (system && !owner.isEmpty() && !system->ownerId.isEmpty() && system->type == CoordinateSystemType::Part
        && system->ownerId != owner)
        report.addIssue(d, QStringLiteral("coordinate_system_owner_mismatch"),
            QStringLiteral("Coordinate system \"%1\" belongs to \"%2\", not \"%3\"")
                .arg(system->id, system->ownerId, owner));

    // The mismatch test compares ids alone, so it works even when the dimension's frame is
    // unknown. An empty frame id on either side counts as no disagreement.
    if (!d.datumId.isEmpty()) {
        const std::optional<DatumRecord> datum = datums->findDatum(d.datumId);
        if (!datum)
            report.addIssue(d, QStringLiteral("dangling_datum"),
                QStringLiteral("Dimension references unknown datum \"%1\"").arg(d.datumId));
        else if (!d.coordinateSystemId.isEmpty() && !datum->coordinateSystemId.isEmpty()
            && datum->coordinateSystemId != d.coordinateSystemId)
            report.addIssue(d, QStringLiteral("datum_coordinate_system_mismatch"),
                QStringLiteral("Datum \"%1\" belongs to coordinate system \"%2\", not \"%3\"")
                    .arg(datum->id, datum->coordinateSystemId, d.coordinateSystemId));
    }

    // Projected distances are left out: only a direct point distance or a coordinate is treated as
    // a hole position.
    if (system && !d.projectedAlongDirection
        && (d.type == DimensionKind::PointDistance || d.type == DimensionKind::Coordinate)) {
        const QString hole = firstCircularEdgeReference(d, model);
        if (!hole.isEmpty()) {
            // A hole without an override counts as common, so dimensioning it in a part frame
            // raises the issue. Any frame type other than assembly falls on the part side.
            const bool common = datums->holeDatumRegime(hole) == HoleDatumRegime::Common;
            const bool assembly = system->type == CoordinateSystemType::Assembly;
            // A common-regime hole belongs in the assembly frame, a local one
            // in its part's frame.
            if (common != assembly)
                report.addIssue(d, QStringLiteral("hole_datum_regime_mismatch"),
                    QStringLiteral("Hole position is %1-regime but dimensioned in the %2 frame")
                        .arg(common ? QStringLiteral("common") : QStringLiteral("local"),
                            assembly ? QStringLiteral("assembly") : QStringLiteral("part")));
        }
    }
}

} // namespace

// An empty part id would match a part frame that has no owner, which is why validateRecord tests
// the owner before calling.
bool hasPartCoordinateSystem(const DatumManager& datums, const QString& partId)
{
    for (const CoordinateSystemRecord& system : datums.coordinateSystems()) {
        if (system.type == CoordinateSystemType::Part && system.ownerId == partId)
            return true;
    }
    return false;
}

QString firstCircularEdgeReference(const DimensionRecord& dimension, const ModelIndex& model)
{
    for (const GeometryReference& reference : dimension.references) {
        // Splitting at the last slash keeps slashes inside the part id: "a/b/E3" names edge E3 of
        // part "a/b". References that do not resolve to a circular edge are passed over and the
        // next one is tried.
        const qsizetype slash = reference.id.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            continue;
        const PartIndex* part = findPart(model, reference.id.left(slash));
        if (!part)
            continue;
        const EdgeRecord* edge = findReferencedEdge(*part, reference);
        if (edge && edge->isCircle)
            return reference.id;
    }
    return QString();
}

DimensionAuditReport& auditDimensions(DimensionAuditReport& report, const ModelIndex& model,
    const std::vector<DimensionRecord>& records, int viewLimit, FeatureCache* cache, const DatumManager* datums)
{
    report = DimensionAuditReport();
    report.viewLimit = viewLimit;
    // One plate-like part is enough to raise the limit for every view of the model.
    bool plate = false;

    // A loose shell or wireframe beside the solids is no part: it gets no
    // overall size and no drawing, so it can require no dimension either.
    for (const PartIndex& part : model.parts) {
        if (!isModelBody(model, part))
            continue;
        // A graph recognised here lives only while its part is audited.
        FeatureGraph own;
        // Points into the cache or at `own`, which is declared in the loop body so that it
        // outlives the auditPart call.
        const FeatureGraph* graph = nullptr;
        if (cache) {
            graph = &cache->featureGraph(part);
        } else {
            QString failure;
            own = recognizeFeaturesCatching(part, failure);
            graph = &own;
        }
        if (graph->features.empty())
            continue;
        if (isPlateLike(*graph))
            plate = true;
        auditPart(report, part, model, *graph, records, datums);
    }
    // Read after every part's shaft chain is closed. A model in which no part was audited counts
    // as complete.
    report.complete = report.missing.isEmpty();

    std::map<QString, int> load; // QString's order: UTF-16 code units
    // Records in any other state are neither validated nor counted, though auditPart was handed
    // the full list.
    for (const DimensionRecord& d : records) {
        if (d.state != DimensionState::Valid)
            continue;
        validateRecord(report, d, model, datums);
        const QString& viewId = d.placement.viewId;
        const QString view = viewId.isEmpty() ? QStringLiteral("unassigned") : viewId;
        if (isLengthDimensionType(static_cast<int>(d.type)))
            ++load[view];
        if (viewId.isEmpty() && d.type != DimensionKind::Leader)
            report.unassignedDimensions << d.id;
    }

    // For a plate, limits of 8 to 15 become 16, while 5 stays 5 and 20 stays 20. The report keeps
    // the limit that was passed in.
    const int limit = plate && viewLimit >= 8 && viewLimit < kPlateViewLimit ? kPlateViewLimit : viewLimit;
    for (const auto& [view, count] : load) {
        report.viewLoad.push_back(ViewLoad { view, count });
        // A view may carry exactly the limit: with 16 allowed, the 17th length dimension makes it
        // overcrowded. Dimensions without a view share no sheet space, so their count is listed
        // but not judged.
        if (view != QLatin1String("unassigned") && count > limit)
            report.overcrowdedViews << view;
    }
    return report;
}

} // namespace velto
