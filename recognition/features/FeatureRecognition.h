#pragma once

#include "recognition/graph/FeatureGraph.h"

// One indexed part's archetype, main axis and manufacturing features. A pure
// function of the part and of the process-wide section catalogues.
//
// Nothing is reported: a recogniser that finds nothing adds nothing, and a
// part without faces gives the default graph. Exceptions of the geometry
// kernel are not caught here; callers decide what a part whose recognition
// throws shows.

namespace velto {

struct PartIndex;

FeatureGraph recognizeFeatures(const PartIndex& part);

} // namespace velto
