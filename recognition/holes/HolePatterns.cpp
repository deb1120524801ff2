/*
 * Sorts hole records into sets of like holes and tests whether the entry points of a set form a
 * circle or an evenly spaced row. groupHolePatterns builds each set of indices and hands it to the
 * circular test, then to the linear one if the first returns nothing. Both tests project the entry
 * points onto a plane across the first hole's axis and judge the arrangement there, so differences
 * in entry height do not count. No state is kept between calls, and a pattern refers to its holes
 * by index, so it is meaningful only beside the same vector of holes.
 */
#include "recognition/holes/HolePatterns.h"

#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr double kSameDiameter = 0.01;
const double kParallelCosine = std::cos(0.001);
constexpr double kMinimumSize = 0.1; // pitch radius or row span
// The larger of the relative and the absolute allowance applies: up to a radius or spacing of 10
// the fixed 0.05 governs, while at 50 the allowance is 0.25.
constexpr double kRelativeSpread = 0.005;
constexpr double kAbsoluteSpread = 0.05;
constexpr double kEvenGaps = 0.01; // rad
constexpr double kOnRow = 0.05;

// The plane across the first candidate's axis, with coordinates of every
// candidate's entry point in it.
struct PatternFrame {
    gp_Pnt origin;
    gp_Vec u;
    gp_Vec v;
    gp_Vec w;
    struct Coordinates {
        double u;
        double v;
        double w;
    };
    std::vector<Coordinates> points;
};

// Needs at least one candidate, since the first supplies origin and axis; both callers return
// early for fewer than three.
PatternFrame frameOf(const std::vector<HoleRecord>& holes, const std::vector<std::uint64_t>& candidates)
{
    PatternFrame frame;
    const HoleRecord& first = holes[candidates.front()];
    frame.origin = first.entryPoint;
    frame.w = gp_Vec(first.direction);
    // Crossing w with a nearly parallel vector gives a length close to zero that cannot be
    // normalised well, so Y replaces X as the helper when w lies close to the X axis.
    const gp_Vec reference = std::abs(frame.w.X()) >= 0.9 ? gp_Vec(0, 1, 0) : gp_Vec(1, 0, 0);
    frame.u = frame.w.Crossed(reference).Normalized();
    frame.v = frame.w.Crossed(frame.u).Normalized();
    frame.points.reserve(candidates.size());
    for (const std::uint64_t index : candidates) {
        const gp_Vec offset(frame.origin, holes[index].entryPoint);
        frame.points.push_back({ offset.Dot(frame.u), offset.Dot(frame.v), offset.Dot(frame.w) });
    }
    return frame;
}

} // namespace

std::optional<HolePattern> detectCircularPattern(
    const std::vector<HoleRecord>& holes, const std::vector<std::uint64_t>& candidates)
{
    if (candidates.size() < 3)
        return std::nullopt;
    const PatternFrame frame = frameOf(holes, candidates);
    const double n = static_cast<double>(candidates.size());
    // The mean of the points stands for the centre of the circle. The corners of a 40 by 30
    // rectangle all lie 25 from their mean and pass, while three holes in a row give distances
    // such as 10, 0, 10 and fail.
    double cu = 0.0;
    double cv = 0.0;
    double cw = 0.0;
    for (const auto& p : frame.points) {
        cu += p.u;
        cv += p.v;
        cw += p.w;
    }
    cu /= n;
    cv /= n;
    cw /= n;
    std::vector<double> distances;
    double radius = 0.0;
    for (const auto& p : frame.points) {
        distances.push_back(std::hypot(p.u - cu, p.v - cv));
        radius += distances.back();
    }
    radius /= n;
    if (radius < kMinimumSize)
        return std::nullopt;
    const double spread = std::max(kRelativeSpread * radius, kAbsoluteSpread);
    for (const double d : distances) {
        if (std::abs(d - radius) > spread)
            return std::nullopt;
    }

    std::vector<double> angles;
    for (const auto& p : frame.points)
        angles.push_back(std::atan2(p.v - cv, p.u - cu));
    std::sort(angles.begin(), angles.end());
    // The gap between the last and the first sorted angle crosses the jump of atan2 at 180
    // degrees, so a full turn is added. Holes at -90, 0, 90 and 180 degrees give -90 + 360 - 180 =
    // 90, equal to the other gaps.
    double largest = angles.front() + 2.0 * M_PI - angles.back();
    double smallest = largest;
    for (std::size_t i = 1; i < angles.size(); ++i) {
        largest = std::max(largest, angles[i] - angles[i - 1]);
        smallest = std::min(smallest, angles[i] - angles[i - 1]);
    }
    const bool even = largest - smallest < kEvenGaps;
    // Three holes on any circle would pass the radius test; only even spacing
    // makes them a pattern.
    if (candidates.size() == 3 && !even)
        return std::nullopt;

    HolePattern pattern;
    pattern.kind = HolePatternKind::Circular;
    pattern.holes = candidates;
    pattern.location = frame.origin.Translated(cu * frame.u + cv * frame.v + cw * frame.w);
    pattern.direction = gp_Dir(frame.w);
    pattern.pitchCircleDiameter = 2.0 * radius;
    pattern.pitch = even ? 360.0 / n : 0.0;
    return pattern;
}

std::optional<HolePattern> detectLinearPattern(
    const std::vector<HoleRecord>& holes, const std::vector<std::uint64_t>& candidates)
{
    if (candidates.size() < 3)
        return std::nullopt;
    const PatternFrame frame = frameOf(holes, candidates);
    const auto& points = frame.points;
    std::size_t a = 0;
    std::size_t b = 0;
    double span = -1.0;
    // The two holes farthest apart are the ends of a possible row. Only a strictly larger distance
    // replaces the pair, so the first of equal pairs wins and the result is repeatable.
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const double d = std::hypot(points[j].u - points[i].u, points[j].v - points[i].v);
            if (d > span) {
                span = d;
                a = i;
                b = j;
            }
        }
    }
    if (span < kMinimumSize)
        return std::nullopt;
    const double du = (points[b].u - points[a].u) / span;
    const double dv = (points[b].v - points[a].v) / span;

    struct OnRow {
        double h;
        std::size_t position;
    };
    std::vector<OnRow> row;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double ru = points[i].u - points[a].u;
        const double rv = points[i].v - points[a].v;
        // With (du, dv) of unit length, this cross product is the distance of the hole from the
        // line through both ends.
        if (std::abs(ru * dv - rv * du) > kOnRow)
            return std::nullopt;
        row.push_back({ ru * du + rv * dv, i });
    }
    std::sort(row.begin(), row.end(),
        [](const OnRow& x, const OnRow& y) { return x.h != y.h ? x.h < y.h : x.position < y.position; });
    // Four holes over a span of 30 must lie 10 apart, and each gap is checked against that mean
    // with a tolerance of 0.05.
    const double spacing = span / static_cast<double>(points.size() - 1);
    const double tolerance = std::max(kRelativeSpread * spacing, kAbsoluteSpread);
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (std::abs(row[i].h - row[i - 1].h - spacing) > tolerance)
            return std::nullopt;
    }

    HolePattern pattern;
    pattern.kind = HolePatternKind::Linear;
    for (const OnRow& entry : row)
        pattern.holes.push_back(candidates[entry.position]);
    pattern.direction = gp_Dir(du * frame.u + dv * frame.v);
    pattern.pitch = spacing;
    pattern.location = holes[pattern.holes.front()].entryPoint;
    return pattern;
}

std::vector<HolePattern> groupHolePatterns(const std::vector<HoleRecord>& holes)
{
    std::vector<HolePattern> patterns;
    std::vector<bool> taken(holes.size(), false);
    for (std::size_t i = 0; i < holes.size(); ++i) {
        if (taken[i])
            continue;
        std::vector<std::uint64_t> candidates;
        for (std::size_t j = i; j < holes.size(); ++j) {
            // Every hole is compared with hole i and not with the previous match, so small
            // differences cannot add up along the set. The negated comparisons also leave out a
            // diameter that is NaN.
            if (taken[j] || holes[j].kind != holes[i].kind
                || !(std::abs(holes[j].diameter - holes[i].diameter) < kSameDiameter)
                || !(std::abs(holes[i].direction.Dot(holes[j].direction)) > kParallelCosine))
                continue;
            candidates.push_back(j);
            // Stays set even when the set forms no pattern, so a hole is never tried again in a
            // later set.
            taken[j] = true;
        }
        if (candidates.size() < 3)
            continue;
        if (std::optional<HolePattern> circular = detectCircularPattern(holes, candidates))
            patterns.push_back(std::move(*circular));
        else if (std::optional<HolePattern> linear = detectLinearPattern(holes, candidates))
            patterns.push_back(std::move(*linear));
    }
    return patterns;
}

} // namespace velto
