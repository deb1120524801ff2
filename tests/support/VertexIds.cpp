/*
 * Scans the part's vertices in order and takes the first within tolerance; a miss records a
 * non-fatal failure, so the calling test runs on.
 */
#include "tests/support/VertexIds.h"

#include "core/PartIndex.h"

#include <gtest/gtest.h>

namespace velto::test {

QString vertexAt(const PartIndex& part, const gp_Pnt& point)
{
    for (const VertexRecord& v : part.vertices) {
        if (v.point.Distance(point) < 1e-6)
            return QStringLiteral("V%1").arg(v.index);
    }
    ADD_FAILURE() << "no vertex at " << point.X() << ", " << point.Y() << ", " << point.Z();
    return QStringLiteral("V0");
}

} // namespace velto::test
