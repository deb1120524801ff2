#pragma once

#include "planning/audit/DimensionAuditReport.h"

#include <QString>

#include <vector>

// The dimension completeness audit: which required dimensions of the
// recognised features exist, which are missing, which are redundant, how
// many dimensions each drawing view carries, and which dimensions disagree
// with the coordinate-system and datum manager. It changes no record and
// keeps no state between calls.

namespace velto {

class DatumManager;
class FeatureCache;
struct DimensionRecord;
struct ModelIndex;

// Resets the report, audits the model's parts in order against every record
// and returns the report. The cache, when given, supplies the feature graphs
// (and may compute missing ones); without it each part is recognised here.
// Without a datum manager only owner and "unverified frame" issues are
// raised. Plate and block models allow 16 length dimensions per view when the
// limit is 8 to 15.
DimensionAuditReport& auditDimensions(DimensionAuditReport& report, const ModelIndex& model,
    const std::vector<DimensionRecord>& records, int viewLimit, FeatureCache* cache, const DatumManager* datums);

// True when the manager holds a part coordinate system owned by the part.
bool hasPartCoordinateSystem(const DatumManager& datums, const QString& partId);

// The first "<part>/E<n>" reference of the dimension that names a circular
// edge of a part of the model; empty when there is none.
QString firstCircularEdgeReference(const DimensionRecord& dimension, const ModelIndex& model);

} // namespace velto
