#pragma once

#include "planning/audit/DimensionSlots.h"
#include "recognition/steel/BentSheetRuns.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <map>
#include <vector>

// Which dimensions cover which slots of one part under audit. A dimension is
// matched by its type, value, references, measuring direction, intent key,
// coordinate system and owner part; values agree within 0.05 model units and
// directions within 0.001 rad in either sense.

namespace velto {

class DatumManager;
struct DimensionAuditReport;
struct DimensionRecord;
struct EdgeRecord;
struct Feature;
struct FeatureGraph;
struct GeometryReference;
struct ModelIndex;
struct PartIndex;

// What one part's slots are evaluated with; prepared once per part.
struct AuditPartData {
    // "<part>/" when the audited model holds two or more parts, else empty:
    // the prefix of the part's coverage ids, missing keys and reasons.
    QString keyPrefix;
    QHash<QString, int> vertexKeys; // "x,y,z" in units of 0.0001 -> vertex number
    gp_Dir axisDirection { 0.0, 0.0, 1.0 };
    std::vector<BentSheetRun> runs; // bent sheets only
    AuditBendSelection bends;
    QSet<QString> bendReferenceKeys;
    std::map<int, QSet<QString>> runFaceSets; // by the run's inner face number
    QSet<QString> allRunFaces;
    QSet<QString> holeEdgeIds; // "E<n>" of every hole group
    QSet<QString> grooveStepIds;
    QHash<QString, double> stepLengths; // by step feature id
    QSet<QString> usedSizeDimensions;

    // The feature's id as the report names it: keyPrefix + id.
    QString featureKey(const Feature& feature) const;
};

// What one feature's slots are evaluated with.
struct AuditFeatureData {
    QSet<QString> referenceKeys;
    QSet<QString> featureEdges;
    double diameter = 0.0;
    QSet<QString> usedAngleDimensions;
};

// A center or axis distance between edges of a hole group, kept until the
// group's positions are known.
struct SpacingCandidate {
    QString dimension;
    QStringList edgeKeys;
};

// edge_length, point_distance, minimum_distance, coordinate, bounding_box,
// center_distance, axis_distance and parallel_face_distance.
bool isLengthDimensionType(int type);

// "E12" for "<part>/E12" or "E12" of this part; false for another part's
// reference or a text that is no sub-shape id.
bool partLocalReferenceKey(const PartIndex& part, const GeometryReference& reference, QString& key);

// The part's edge that the reference names, or null.
const EdgeRecord* findReferencedEdge(const PartIndex& part, const GeometryReference& reference);

bool dimensionTouchesSubShapes(const PartIndex& part, const DimensionRecord& dimension, const QSet<QString>& keys);

// The feature's faces as listed, and every edge of those faces and of its
// edge list with the vertices at the edges' ends.
QSet<QString> collectReferenceKeys(
    const PartIndex& part, const Feature& feature, const QHash<QString, int>& vertexKeys);

// The world axis letter of the placement direction, "707,707,0"-like text
// for any other direction (either sense gives one text), or the letter of
// the distance axis without a direction.
QString dimensionDirectionKey(const DimensionRecord& dimension);

bool measuresAlongDirection(const DimensionRecord& dimension, const PartIndex& part, const gp_Dir& direction);
bool measuresAlongWorldAxis(const DimensionRecord& dimension, const PartIndex& part, QChar letter);
bool isCircleOnAxis(const EdgeRecord& edge, const gp_Pnt& axisPoint, const gp_Dir& axisDirection);

// The owner part id, else the part prefix of the first prefixed reference,
// else the only part of a one-part model, else empty.
QString dimensionOwnerPart(const DimensionRecord& dimension, const ModelIndex& model);

void markSlotCovered(FeatureSlot& slot, const QString& dimensionId);

// The per-part data of the audit, in the order the audit needs it.
AuditPartData prepareAuditPartData(const PartIndex& part, const FeatureGraph& graph, const ModelIndex& model);

// Tries every valid dimension on the slot, covers it, and appends its
// missing key and redundant dimensions to the report.
void evaluateFeatureSlot(const PartIndex& part, const ModelIndex& model, const FeatureGraph& graph,
    AuditPartData& partData, const Feature& feature, AuditFeatureData& featureData, FeatureSlot& slot,
    const std::vector<DimensionRecord>& records, const DatumManager* datums, DimensionAuditReport& report);

AuditFeatureData prepareAuditFeatureData(
    const PartIndex& part, const Feature& feature, const QHash<QString, int>& vertexKeys);

// The profile rule: a dimension from the wall's face along its normal.
void evaluateProfileSlot(const PartIndex& part, const AuditPartData& partData, const ProfileWallSlot& wall,
    FeatureSlot& slot, const std::vector<DimensionRecord>& records, DimensionAuditReport& report);

} // namespace velto
