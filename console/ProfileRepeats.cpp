#include "console/ProfileRepeats.h"

#include "core/DimensionRecord.h"
#include "core/DimensionValidation.h"
#include "core/PartIndex.h"
#include "planning/audit/DimensionAudit.h"
#include "planning/audit/DimensionAuditReport.h"
#include "planning/audit/SlotCoverage.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr int kAuditViewLimit = 8;

// Two values the drawing cannot tell apart.
bool sameValue(double a, double b)
{
    return std::abs(a - b) <= 1e-6 * std::max(1.0, std::max(std::abs(a), std::abs(b)));
}

// The first dimension of the slot the audit calls `reason`, when `id` is a
// later one of it.
QString firstOfSlot(const DimensionAuditReport& report, const QString& reason, const QString& id)
{
    for (const FeatureCoverage& coverage : report.features) {
        for (const FeatureSlot& slot : coverage.slots) {
            if (slot.coveredBy.indexOf(id) < 1)
                continue;
            if (reason == QStringLiteral("duplicate %1/%2").arg(coverage.id, slot.name))
                return slot.coveredBy.front();
        }
    }
    return QString();
}

} // namespace

void auditPartDimensions(DimensionAuditReport& report, const ModelIndex* model, const PartIndex& part,
    const std::vector<DimensionRecord>& records, FeatureCache* cache, const DatumManager* datums)
{
    if (model && model->parts.size() == 1) {
        auditDimensions(report, *model, records, kAuditViewLimit, cache, datums);
        return;
    }
    ModelIndex alone;
    alone.addPart(part.id, part.name, part.shape);
    auditDimensions(report, alone, records, kAuditViewLimit, cache, datums);
}

bool isOverallOrProfileRecordOf(const DimensionRecord& record, const QString& partId)
{
    return record.intentKey.startsWith(QStringLiteral("profile/%1/").arg(partId))
        || record.intentKey.startsWith(QStringLiteral("%1/overall/length/").arg(partId))
        || record.intentKey.startsWith(QLatin1String("overall/length/"));
}

std::vector<DimensionRecord> recordsOfPart(
    const std::vector<DimensionRecord>& all, const ModelIndex* model, const PartIndex& part)
{
    ModelIndex empty;
    const ModelIndex& owners = model ? *model : empty;
    std::vector<DimensionRecord> own;
    for (const DimensionRecord& record : all) {
        if (dimensionOwnerPart(record, owners) == part.id)
            own.push_back(record);
    }
    return own;
}

std::vector<PositionRepeat> findRepeatedPositions(const ModelIndex* model, const PartIndex& part,
    const std::vector<DimensionRecord>& existing, const std::vector<DimensionRecord>& candidates, FeatureCache* cache,
    const DatumManager* datums)
{
    std::vector<PositionRepeat> repeats(candidates.size());
    if (candidates.empty())
        return repeats;

    // The record validation's duplicate: the same references, kind and axis.
    // Its key leaves out the measured point, and one face can carry two
    // different sizes along one axis (both ends of an inclined wall), so
    // only a match that also has the same value is the same dimension.
    QHash<QString, std::vector<const DimensionRecord*>> byKey;
    for (const DimensionRecord& record : existing)
        byKey[dimensionReferenceKey(record)].push_back(&record);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::vector<const DimensionRecord*>& same = byKey[dimensionReferenceKey(candidates[i])];
        const auto found = std::find_if(same.begin(), same.end(),
            [&](const DimensionRecord* other) { return sameValue(other->modelValue, candidates[i].modelValue); });
        if (found != same.end())
            repeats[i] = { true, (*found)->id, QString() };
        else
            same.push_back(&candidates[i]);
    }

    // The audit's duplicates: a second dimension of one slot (an overall
    // extent, a profile wall's position). Records come first, so that a
    // candidate is the repeat, never what it repeats. Only what the overall
    // step also trusts counts: were a size of the user's to make a wall
    // position give way here, the overall step would add the extent that
    // repeats it all the same.
    std::vector<DimensionRecord> audited;
    for (const DimensionRecord& record : existing) {
        if (isOverallOrProfileRecordOf(record, part.id))
            audited.push_back(record);
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!repeats[i].repeats)
            audited.push_back(candidates[i]);
    }
    DimensionAuditReport report;
    auditPartDimensions(report, model, part, audited, cache, datums);
    for (const RedundantDimension& redundant : report.redundant) {
        if (!redundant.reason.startsWith(QLatin1String("duplicate ")))
            continue;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (repeats[i].repeats || candidates[i].id != redundant.dimension)
                continue;
            const QString first = firstOfSlot(report, redundant.reason, redundant.dimension);
            if (!first.isEmpty())
                repeats[i] = { true, first, redundant.reason };
        }
    }
    return repeats;
}

} // namespace velto
