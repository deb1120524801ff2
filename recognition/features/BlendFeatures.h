#pragma once

#include "recognition/graph/FeatureGraph.h"
#include "recognition/ordering/RecognitionCandidates.h"

#include <cstdint>
#include <set>
#include <vector>

// Edge blends: planar chamfers between two planes and cylindrical or
// toroidal fillets meeting a neighbour tangentially, grouped by size.

namespace velto {

struct PartIndex;
struct FaceRecord;
struct FaceAdjacency;

struct BlendCandidates {
    std::vector<ChamferCandidate> chamfers; // in face-number order
    std::vector<FilletCandidate> fillets;
};

// Faces in `excluded` (claimed by other features) are never blends.
BlendCandidates findBlends(const PartIndex& part, const FaceAdjacency& graph, const std::set<std::int32_t>& excluded);

// How far the chamfer face's edge along `neighbour` lies from the corner line
// where the planes of the two chosen neighbours a and b meet; 0 when they do
// not meet or the chamfer shares no edge with `neighbour`.
double chamferSetback(const PartIndex& part, const FaceRecord& chamfer, const FaceRecord& neighbour,
    const FaceRecord& a, const FaceRecord& b);

// "chamfer-group-A", ... then "fillet-group-A", ...
std::vector<Feature> blendFeatures(const BlendCandidates& candidates);

} // namespace velto
