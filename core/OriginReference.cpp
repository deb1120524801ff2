/*
 * Builds the id that stands for a part's own origin, and recognises origin references by their
 * stored point and id.
 */
#include "core/OriginReference.h"

#include "core/GeometryReference.h"

namespace velto {

QString partOriginReferenceId(const QString& partId)
{
    return partId + QStringLiteral("/part-origin");
}

bool isOriginReference(const GeometryReference& reference)
{
    if (!reference.hasPoint)
        return false;
    return reference.id.startsWith(QLatin1String("cs-")) || reference.id.endsWith(QLatin1String("/part-origin"));
}

} // namespace velto
