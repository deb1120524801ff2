#include "viewer/HoleCenterMarks.h"

#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>

namespace velto {
namespace {

// The model axis least aligned with `axis`, made square to it; the first of
// X, Y, Z wins a tie, so a hole along Z gets its cross along X and Y.
gp_Dir squareDirection(const gp_Dir& axis)
{
    const gp_Dir candidates[] = { gp::DX(), gp::DY(), gp::DZ() };
    const gp_Dir* best = &candidates[0];
    for (const gp_Dir& candidate : candidates)
        if (std::abs(candidate.Dot(axis)) < std::abs(best->Dot(axis)))
            best = &candidate;
    const gp_Vec along(axis);
    const gp_Vec square = gp_Vec(*best) - along * along.Dot(gp_Vec(*best));
    return gp_Dir(square);
}

} // namespace

std::vector<HoleCenterline> holeCenterMarks(const HoleRecord& hole, double overhang)
{
    const double reach = std::max(0.0, overhang);
    std::vector<HoleCenterline> lines { holeCenterline(hole, reach) };
    const double widest = std::max({ hole.diameter, hole.counterboreDiameter, hole.countersinkDiameter });
    if (!(widest > 0.0) || !std::isfinite(widest))
        return lines;
    const double half = 0.5 * widest + reach;
    const gp_Dir u = squareDirection(hole.direction);
    const gp_Dir v = hole.direction.Crossed(u);
    for (const gp_Dir& arm : { u, v }) {
        const gp_Vec step = gp_Vec(arm) * half;
        lines.push_back(HoleCenterline { hole.entryPoint.Translated(-step), hole.entryPoint.Translated(step) });
    }
    return lines;
}

} // namespace velto
