#pragma once

#include "core/DatumRecords.h"
#include "planning/HoleDatumOverride.h"

#include <QJsonObject>
#include <QString>

namespace velto {

// The coordinate-system manager's records in project files. Writers never
// fail; a reader fills a default-constructed record and returns false with
// one fixed message when the object lacks what the record cannot do without.

QJsonObject coordinateSystemToJson(const CoordinateSystemRecord& record);
bool coordinateSystemFromJson(const QJsonObject& object, CoordinateSystemRecord& out, QString* error);

QJsonObject datumToJson(const DatumRecord& record);
bool datumFromJson(const QJsonObject& object, DatumRecord& out, QString* error);

QJsonObject assemblyPartRelationToJson(const AssemblyPartRelation& relation);
bool assemblyPartRelationFromJson(const QJsonObject& object, AssemblyPartRelation& out, QString* error);

QJsonObject holeDatumOverrideToJson(const HoleDatumOverride& override);
bool holeDatumOverrideFromJson(const QJsonObject& object, HoleDatumOverride& out, QString* error);

} // namespace velto
