#pragma once

#include "recognition/graph/FeatureGraph.h"
#include "recognition/holes/HoleRecord.h"
#include "recognition/ordering/RecognitionCandidates.h"

#include <cstdint>
#include <vector>

// Holes of one kind and size described once, with their count, faces, entry
// circles and the pattern they form.

namespace velto {

struct PartIndex;

// Holes alike to each group's first hole, in the hole-group order.
std::vector<RecognitionGroup> groupHoles(const std::vector<HoleRecord>& holes);

// The circle of the hole's pilot diameter centred on its axis nearest to its
// entry; -1 when the part has none.
std::int32_t findHoleCircularEdge(const PartIndex& part, const HoleRecord& hole);

// "hole-group-A", ... in group order.
std::vector<Feature> holeGroupFeatures(const PartIndex& part, const RecognizedHoles& holes);

} // namespace velto
