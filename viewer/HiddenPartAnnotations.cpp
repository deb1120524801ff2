/*
 * Tests reference ids against the caller's predicate, first whole, then cut at the last slash.
 */
#include "viewer/HiddenPartAnnotations.h"

#include <algorithm>

namespace velto {

bool referenceOnHiddenPart(const QString& referenceId, const std::function<bool(const QString&)>& partHidden)
{
    if (referenceId.isEmpty() || !partHidden)
        return false;
    if (partHidden(referenceId))
        return true;
    const qsizetype slash = referenceId.lastIndexOf(u'/');
    // "0:1/E3" asks about "0:1"; with no slash (-1) or a leading one (0) there is no name left to
    // ask about.
    return slash > 0 && partHidden(referenceId.left(slash));
}

bool liesOnHiddenParts(
    const std::vector<GeometryReference>& references, const std::function<bool(const QString&)>& partHidden)
{
    // all_of holds for an empty list, so that case is answered first.
    if (references.empty() || !partHidden)
        return false;
    return std::all_of(references.begin(), references.end(),
        [&](const GeometryReference& reference) { return referenceOnHiddenPart(reference.id, partHidden); });
}

} // namespace velto
