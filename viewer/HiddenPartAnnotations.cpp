#include "viewer/HiddenPartAnnotations.h"

#include <algorithm>

namespace velto {

QString referencedPartId(const QString& referenceId)
{
    const qsizetype slash = referenceId.lastIndexOf(u'/');
    return slash < 0 ? referenceId : referenceId.left(slash);
}

bool liesOnHiddenParts(
    const std::vector<GeometryReference>& references, const std::function<bool(const QString&)>& partHidden)
{
    if (references.empty() || !partHidden)
        return false;
    return std::all_of(references.begin(), references.end(),
        [&](const GeometryReference& reference) { return partHidden(referencedPartId(reference.id)); });
}

} // namespace velto
