#pragma once

#include "core/roughness/SurfaceRoughness.h"

#include <QJsonObject>
#include <QString>

namespace velto {

struct ModelIndex;

// The face reference carries the face's signature in `model` now.
QJsonObject surfaceRoughnessToJson(const SurfaceRoughnessRecord& record, const ModelIndex& model);

// Accepts an object only when the record it gives passes
// validateSurfaceRoughness with the id check.
bool surfaceRoughnessFromJson(const QJsonObject& object, SurfaceRoughnessRecord& out, QString* error);

} // namespace velto
