#pragma once

#include <QString>

#include <vector>

// Whether a planned profile position would repeat a dimension of its part,
// judged by the dimension audit and the record validation, so that a run
// never makes what those would report as a duplicate.

namespace velto {

class DatumManager;
class FeatureCache;
struct DimensionAuditReport;
struct DimensionRecord;
struct ModelIndex;
struct PartIndex;

// What one candidate repeats.
struct PositionRepeat {
    bool repeats = false;
    QString of; // the id of the record it repeats: one of `existing`, or an earlier candidate
    // The audit's reason ("duplicate overall/x") when both cover one slot;
    // empty when both measure the same references with the same value.
    QString reason;
};

// The audit of `records` for the part alone: with several parts loaded the
// others' extents could otherwise pass for this part's, and their
// recognition is not worth doing again for every part of an assembly.
void auditPartDimensions(DimensionAuditReport& report, const ModelIndex* model, const PartIndex& part,
    const std::vector<DimensionRecord>& records, FeatureCache* cache, const DatumManager* datums);

// A record an overall or profile run of the part made: the only ones that
// can stand for one of its extents when those runs decide what to leave out.
bool isOverallOrProfileRecordOf(const DimensionRecord& record, const QString& partId);

// The records of `all` that belong to the part, as the audit assigns owners.
std::vector<DimensionRecord> recordsOfPart(
    const std::vector<DimensionRecord>& all, const ModelIndex* model, const PartIndex& part);

// One entry per candidate, in order. Candidates are judged after `existing`
// and after the candidates before them, with ids that appear nowhere else:
// against all of them by references and value, and in the audit against the
// overall and profile records among `existing`.
std::vector<PositionRepeat> findRepeatedPositions(const ModelIndex* model, const PartIndex& part,
    const std::vector<DimensionRecord>& existing, const std::vector<DimensionRecord>& candidates, FeatureCache* cache,
    const DatumManager* datums);

} // namespace velto
