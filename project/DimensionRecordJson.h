#pragma once

#include "core/DimensionPlacement.h"
#include "core/DimensionRecord.h"

#include <QJsonObject>
#include <QString>

namespace velto {

struct ModelIndex;

// Texts of the record enumerations as project files hold them. The name
// functions give "invalid", "aligned" and "fit" for values outside their
// tables; the parsers take exactly one of the texts and leave `out` as it was
// otherwise.
QString dimensionStateName(DimensionState state);
bool parseDimensionState(const QString& text, DimensionState& out);
QString distanceAxisName(DistanceAxis axis);
QString arrowModeName(DimensionArrowMode mode);
// One of the 20 kind ids exactly; "unknown" is refused.
bool parseDimensionType(const QString& text, DimensionKind& out);

QJsonObject dimensionPlacementToJson(const DimensionPlacement& placement);
// Fields that are not read keep the values `placement` came with.
bool dimensionPlacementFromJson(const QJsonObject& object, DimensionPlacement& placement);

// The record object. Signatures of the references describe `model` now.
// Values its reader would refuse but that have a safe form are written in
// that form: a precision is clamped to 0..8, a group order below -1 becomes
// -1, an empty unit "mm", a non-finite value 0, and non-finite points and
// placement parts are left out. What has no safe form (an unknown kind, an
// id that is no UUID, a wrong reference count) is written as it is; the
// project writer reads every record back and refuses to save such a record.
QJsonObject dimensionToJson(const DimensionRecord& record, const ModelIndex& model);

// Fills a default-constructed record; false with one message on the first
// failed check.
bool dimensionFromJson(const QJsonObject& object, DimensionRecord& out, QString& error);

// The number of references a kind takes: [min, max].
std::pair<int, int> dimensionReferenceRange(DimensionKind kind);

} // namespace velto
