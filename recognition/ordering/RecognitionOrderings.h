#pragma once

#include "recognition/holes/HoleRecord.h"
#include "recognition/ordering/RecognitionCandidates.h"

#include <cstdint>
#include <vector>

// The fixed orders of recognised geometry. They decide feature numbers
// ("step-1", "pocket-2"), group letters ("hole-group-A"), the step a keyway
// is "on" and the two faces a chamfer is measured against, so every user of
// a feature graph sees them.
//
// Keys marked tolerant count as equal when they differ by 0.001 or less and
// then the next key decides; exact keys decide on any difference. Every sort
// is stable, and elements that tie on every key end in the order they were
// formed (which the last key restores where the element carries it), so one
// input always gives one order.

namespace velto {

// Diameter of the first hole (tolerant, larger first), through before blind,
// depth (tolerant, larger first), more holes first, then the first hole's
// index.
void sortHoleGroups(std::vector<RecognitionGroup>& groups, const std::vector<HoleRecord>& holes);

// Width of the first candidate (tolerant, larger first), more members first,
// then the first index.
void sortChamferGroups(std::vector<RecognitionGroup>& groups, const std::vector<ChamferCandidate>& candidates);

// Radius of the first candidate (tolerant, larger first), more members first,
// then the first index; convexity takes no part.
void sortFilletGroups(std::vector<RecognitionGroup>& groups, const std::vector<FilletCandidate>& candidates);

// axialStart (tolerant, smaller first), radius (exact, larger first), then
// the segment's first face number.
void sortShaftSegments(std::vector<ShaftSegment>& segments);

// axialStart (exact, smaller first), then the floor face number.
void sortKeyways(std::vector<KeywayCandidate>& keyways);

// length x width (tolerant, larger first), depth (tolerant, larger first),
// floor centroid x and y (tolerant, smaller first), z (exact, smaller first);
// ties keep the order of the concave face groups that produced them.
void sortPockets(std::vector<PocketCandidate>& pockets);

// Shared edge length (exact, longer first), then the neighbour's face number.
void sortChamferNeighbours(std::vector<ChamferNeighbour>& neighbours);

// Ascending face numbers.
void sortFaceList(std::vector<std::int32_t>& faces);

} // namespace velto
