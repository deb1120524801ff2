#pragma once

// Where a curve passes nearest a point, found without the code under test:
// the nearest of evenly spaced samples, then a ternary search between that
// sample's neighbours. The distance must have a single minimum there, which
// holds when the samples are much finer than the curve's bends.

#include <algorithm>
#include <utility>

namespace velto::test {

// The parameter in [a, b] where distance(t) is least, and that distance.
template <typename Distance>
std::pair<double, double> narrowNearest(const Distance& distance, double a, double b, int rounds = 100)
{
    for (int i = 0; i < rounds; ++i) {
        const double m1 = a + (b - a) / 3.0;
        const double m2 = b - (b - a) / 3.0;
        if (distance(m1) < distance(m2))
            b = m2;
        else
            a = m1;
    }
    const double t = 0.5 * (a + b);
    return { t, distance(t) };
}

// The parameter in [lo, hi] where distance(t) is least, and that distance:
// the least of samples + 1 evenly spaced parameters, then narrowed between
// its neighbours.
template <typename Distance>
std::pair<double, double> nearestParameter(
    const Distance& distance, double lo, double hi, int samples, int rounds = 100)
{
    const double step = (hi - lo) / samples;
    int best = 0;
    for (int i = 1; i <= samples; ++i)
        best = distance(lo + step * i) < distance(lo + step * best) ? i : best;
    return narrowNearest(distance, lo + step * std::max(best - 1, 0), lo + step * std::min(best + 1, samples), rounds);
}

} // namespace velto::test
