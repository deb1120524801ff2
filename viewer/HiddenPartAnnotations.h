#pragma once

#include "core/GeometryReference.h"

#include <QString>

#include <functional>
#include <vector>

namespace velto {

// The part a reference id lies on: what stands before its last "/"
// ("0:1:1:2/E3", "0:1:1:2/part-origin"), or the whole id when it has none (a
// whole part, or a frame "cs-..." that names no part).
QString referencedPartId(const QString& referenceId);

// Whether an annotation goes when the parts it stands on are hidden: it has
// a reference, and every reference lies on a part `partHidden` says is
// hidden. One reference on a shown part, or on no part at all, keeps it.
bool liesOnHiddenParts(
    const std::vector<GeometryReference>& references, const std::function<bool(const QString&)>& partHidden);

} // namespace velto
