#pragma once

#include "project/ProjectData.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velto {

struct ModelIndex;
struct PartIndex;
struct StepSourceIdentity;

// A project's annotations re-attached to a freshly loaded model: every record
// comes back, valid or dangling, with the three counts (whose sum is the
// number of stored dimension and roughness records).
struct ReassociationResult {
    std::vector<DimensionRecord> dimensions;
    std::vector<SurfaceRoughnessRecord> surfaceRoughness;
    std::vector<CoordinateSystemRecord> coordinateSystems;
    std::vector<DatumRecord> datums;
    std::vector<AssemblyPartRelation> assemblyPartRelations;
    std::vector<HoleDatumOverride> holeDatumOverrides;
    QString activeCoordinateSystemId;
    TitleBlockTemplate titleBlockTemplate;
    QJsonObject titleBlockValues;
    QString titleBlockTemplateId;
    int exactCount = 0; // re-attached with no signature search
    int recoveredCount = 0; // at least one reference found by signature
    int danglingCount = 0;
    // None of the parts the project's records were made on is in the model
    // (the first note says so): the project was made on another model, and
    // the model becomes its own only once the user makes or changes
    // something on it.
    bool otherModel = false;
    // What the user has to look at, one plain sentence each: a dimension
    // whose value would change on re-attachment, with both values.
    QStringList notes;
};

// One scored candidate of a signature search.
struct SignatureCandidate {
    QString id; // "<part>/<letter><n>", or the part id for a whole part
    const PartIndex* part = nullptr;
    int subShapeKind = 0; // 0 face, 1 edge, 2 vertex (SubShapeKind); 0 for a whole part
    int index = 0; // 1-based; 0 marks a whole part
    double score = 0.0;
};

// Exact mode when the STEP file's digest equals the stored one (letter case
// aside): ids are trusted. Otherwise, and for every id that no longer
// resolves, references are found by signature. False only when the STEP
// file cannot be hashed; `result` is then untouched.
bool reassociateAnnotations(const ProjectData& project, const QString& stepPath, const ModelIndex& model,
    ReassociationResult& result, QString& error);
// The same with the digest taken when the model was loaded.
void reassociateAnnotations(
    const ProjectData& project, const StepSourceIdentity& source, const ModelIndex& model, ReassociationResult& result);

// Re-attaches one reference in place. A reference saved unresolved is never
// trusted by id, in either mode: its id may name other geometry now. `moved`
// is set when the reference was found by signature.
bool reassociateReference(
    GeometryReference& reference, bool exactMode, const ModelIndex& model, bool& moved, bool allowPartLevel);

// Every part, vertex, edge or face of the stored signature's kind, ascending
// by score.
std::vector<SignatureCandidate> signatureCandidates(const ModelIndex& model, const QJsonObject& storedSignature);

void rebindReference(GeometryReference& reference, const SignatureCandidate& candidate);

// A best score above this is too far to be the same geometry.
inline constexpr double kSignatureAcceptLimit = 4.0;
// The best must beat the runner-up by at least this much.
inline constexpr double kSignatureMargin = 0.35;

} // namespace velto
