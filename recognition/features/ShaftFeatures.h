#pragma once

#include "recognition/ordering/RecognitionCandidates.h"

#include <gp_Ax1.hxx>

#include <cstdint>
#include <set>
#include <vector>

// Diameter steps of a turned shaft and the flats (keyways, milled flats)
// cut into them, measured along the shaft's axis.

namespace velto {

struct PartIndex;

// Coaxial outer cylinders merged by radius and touching ranges, in the
// shaft-segment order.
std::vector<ShaftSegment> findShaftSegments(
    const PartIndex& part, const gp_Ax1& axis, const std::set<std::int32_t>& holeFaces);

// Outward-facing planes parallel to the axis lying inside an ordered
// segment, in the keyway order.
std::vector<KeywayCandidate> findKeyways(const PartIndex& part, const gp_Ax1& axis,
    const std::vector<ShaftSegment>& segments, const std::set<std::int32_t>& holeFaces);

} // namespace velto
