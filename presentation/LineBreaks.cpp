/*
 * Cuts a straight line at the breaks that lie on it: each break becomes an interval of distances
 * from the start, and the sorted intervals are walked once to collect the gaps between them.
 */
#include "presentation/LineBreaks.h"

#include "core/GeometryTolerances.h"

#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>

namespace velto {

std::vector<std::pair<gp_Pnt, gp_Pnt>> unbrokenPieces(
    const gp_Pnt& a, const gp_Pnt& b, const std::vector<LineBreak>& breaks)
{
    const gp_Vec line(a, b);
    const double length = line.Magnitude();
    // Written as a negated comparison so that a NaN length also returns the line whole, before the
    // division below.
    if (breaks.empty() || !(length > kCoincidentPointTolerance) || !std::isfinite(length))
        return { { a, b } };
    const gp_Vec e = line / length;
    const double off = std::max(kCoincidentPointTolerance, 1e-6 * length);
    // The stretches left out, as distances from `a` along the line.
    std::vector<std::pair<double, double>> cuts;
    for (const LineBreak& cut : breaks) {
        const gp_Vec from(a, cut.from);
        const gp_Vec to(a, cut.to);
        const double s = from.Dot(e);
        const double t = to.Dot(e);
        if (!std::isfinite(s) || !std::isfinite(t) || (from - e * s).Magnitude() > off
            || (to - e * t).Magnitude() > off)
            continue;
        // Clamped to the line; a break wholly beyond either end comes out empty and is dropped.
        const double low = std::max(0.0, std::min(s, t));
        const double high = std::min(length, std::max(s, t));
        if (high > low)
            cuts.push_back({ low, high });
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<gp_Pnt, gp_Pnt>> pieces;
    double drawnTo = 0.0;
    const auto piece = [&](double from, double to) {
        if (to - from > kCoincidentPointTolerance)
            pieces.push_back({ a.Translated(e * from), a.Translated(e * to) });
    };
    for (const auto& [low, high] : cuts) {
        piece(drawnTo, low);
        // The maximum merges overlapping and nested breaks. On a line of length 10, breaks 2-5 and
        // 4-7 leave 0-2 and 7-10; the step from 5 back to 4 is negative and draws nothing.
        drawnTo = std::max(drawnTo, high);
    }
    piece(drawnTo, length);
    return pieces;
}

} // namespace velto
