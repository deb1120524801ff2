#pragma once

#include "recognition/ordering/RecognitionCandidates.h"

#include <cstdint>
#include <set>
#include <vector>

// Closed pockets: faces joined by concave arcs around a planar floor that
// lies below all of them and meets nothing convexly.

namespace velto {

struct PartIndex;
struct FaceAdjacency;

// In the pocket order; excluded faces (holes, sections, keyways) never count
// as members.
std::vector<PocketCandidate> findPockets(
    const PartIndex& part, const FaceAdjacency& graph, const std::set<std::int32_t>& excluded);

} // namespace velto
