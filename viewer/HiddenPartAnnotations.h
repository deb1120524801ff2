#pragma once

#include "core/GeometryReference.h"

#include <QString>

#include <functional>
#include <vector>

namespace velto {

// Whether a reference id lies on a part `partHidden` says is hidden: the id
// names the part itself, or one of its faces, edges, vertices or its origin
// ("<part>/E3", "<part>/part-origin"). A part's id may hold "/" itself (a
// part inside a sub-assembly, "0:1:1:1:4/0:1:1:8:1"); a part never contains
// another, so the id itself and what stands before its last "/" are the only
// parts it can name. A frame ("cs-...") names no part.
bool referenceOnHiddenPart(const QString& referenceId, const std::function<bool(const QString&)>& partHidden);

// Whether an annotation goes when the parts it stands on are hidden: it has
// a reference, and every reference lies on a hidden part. One reference on a
// shown part, or on no part at all, keeps it.
bool liesOnHiddenParts(
    const std::vector<GeometryReference>& references, const std::function<bool(const QString&)>& partHidden);

} // namespace velto
