#pragma once

#include "recognition/holes/HoleRecord.h"

#include <cstdint>
#include <optional>
#include <vector>

// Circular and linear patterns among recognised holes. Holes are candidates
// for one pattern when they share kind, diameter (within 0.01) and axis
// direction (within 0.001 rad, either sense); at least three are needed, and
// the circular test is tried before the linear one.

namespace velto {

// Every hole is considered once; patterns come in the order of their lowest
// member.
std::vector<HolePattern> groupHolePatterns(const std::vector<HoleRecord>& holes);

// `candidates` index `holes`; the pattern frame is taken from the first.
std::optional<HolePattern> detectCircularPattern(
    const std::vector<HoleRecord>& holes, const std::vector<std::uint64_t>& candidates);
std::optional<HolePattern> detectLinearPattern(
    const std::vector<HoleRecord>& holes, const std::vector<std::uint64_t>& candidates);

} // namespace velto
