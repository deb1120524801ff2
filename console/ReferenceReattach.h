#pragma once

#include "core/DimensionRecord.h"

#include <QString>

#include <gp_Dir.hxx>

#include <optional>

namespace velto {

class DimensionService;
struct ModelIndex;

// Points one reference of a stored dimension at another sub-shape of the same
// kind and measures the dimension again. Returns the record to store in place
// of the old one (every field kept that the measurement does not derive from
// the references), or nothing with a
// message in `error`. Nothing is stored here: the caller updates the service
// so that the change is one undo step with its own refresh.
std::optional<DimensionRecord> reattachDimensionReference(const DimensionService& service, const ModelIndex& model,
    const QString& dimensionId, int referenceIndex, const QString& targetId, const gp_Dir& viewDirection,
    QString& error);

} // namespace velto
