#pragma once

#include "core/GeometryReference.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_XYZ.hxx>

namespace velto {

struct ModelIndex;

// Points and directions in project files are arrays of three finite numbers.
QJsonArray pointToJson(const gp_XYZ& xyz);
QJsonArray pointToJson(const gp_Pnt& point);
QJsonArray pointToJson(const gp_Dir& direction);
// Exactly three numbers, all finite; `out` is written only on success.
bool pointFromJson(const QJsonValue& value, gp_Pnt& out);
// A point whose squared length exceeds the smallest normal double, normalised.
bool directionFromJson(const QJsonValue& value, gp_Dir& out);

// "edge", "vertex", "face", "part"; any other value is "vertex".
QString referenceKindName(ReferenceKind kind);

// The reference with the signature of what its id names in `model` now. An
// id that names nothing there keeps the stored signature, and so does a
// reference that failed to re-attach: its old id may name unrelated geometry
// of the current model. Such a reference is written with "resolved": false,
// so that the next load does not trust its id either.
QJsonObject geometryReferenceToJson(const GeometryReference& reference, const ModelIndex& model);

// Fills id, type, point and signature (and clears `resolved` for a reference
// saved unresolved); the shape is left as the caller made it. `error` is
// written only on failure.
bool geometryReferenceFromJson(const QJsonObject& object, GeometryReference& out, QString& error);

} // namespace velto
