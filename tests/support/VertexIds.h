#pragma once

#include <QString>

#include <gp_Pnt.hxx>

namespace velto {
struct PartIndex;
}

namespace velto::test {

// The part's own id ("V<n>") of the vertex at `point` (within 1e-6 mm), as the
// console takes it; "V0" after a test failure when no vertex lies there.
QString vertexAt(const PartIndex& part, const gp_Pnt& point);

} // namespace velto::test
