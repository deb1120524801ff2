#pragma once

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <vector>

namespace velto {

struct DimensionRecord;

// One feature of a progressive group: its extension line to the baseline,
// the arrowhead on the baseline and its text past it.
struct ProgressiveTick {
    const DimensionRecord* record = nullptr; // points into the caller's records
    std::uint64_t index = 0; // the record's index in the input list
    double position = 0.0; // signed distance from the origin along the direction
    std::int32_t lane = 0; // stagger level of the text, 0 for an isolated tick
    gp_Pnt featurePoint;
    gp_Pnt projectedFeaturePoint; // onto the first record's plane
    gp_Pnt baselinePoint; // the arrow tip
    gp_Pnt extensionEnd; // past the baseline
    gp_Pnt arrowBase;
    gp_Pnt textAnchor;
    gp_Dir textDirection { 1.0, 0.0, 0.0 }; // along the extension line
    gp_Dir extensionDirection { 1.0, 0.0, 0.0 }; // from the projected feature to the baseline
    gp_Dir arrowDirection { 1.0, 0.0, 0.0 }; // base to tip, away from the origin
    double arrowLength = 0.0;
    double arrowHalfWidth = 0.0;
};

// The 3D line work of a progressive (ordinate) group. Consumers draw the
// baseline from baselineOrigin + direction x minPosition to baselineOrigin +
// direction x maxPosition, the origin extension from origin to baselineOrigin
// when they differ, the origin marker circle about baselineOrigin, and per
// tick its extension line (from the feature when that lies off the plane),
// arrowhead and text.
struct ProgressiveGroupLayout {
    gp_Pnt origin; // the first record's first measured point
    gp_Dir direction { 1.0, 0.0, 0.0 }; // measuring direction
    gp_Dir normal { 0.0, 0.0, 1.0 }; // plane normal
    gp_Dir offsetDirection { 0.0, 1.0, 0.0 }; // normal x direction: the baseline's side
    gp_Pnt baselineOrigin; // foot of the origin on the baseline
    double minPosition = 0.0; // never above 0
    double maxPosition = 0.0; // never below 0
    double originMarkerRadius = 0.0;
    std::vector<ProgressiveTick> ticks; // one per record, in input order
};

// Lays out the records of one progressive group in the frame of the first
// (its first measured point, placement direction and plane normal), with the
// baseline through the first text position found in list order. Each record
// measures from its first to its second measured point. Texts of features
// closer than 40 x scale climb in lanes. Sizes are the style's pixels times
// `scale` (0.1 when not positive). The ticks point into `records`: the layout
// must not outlive them.
// Throws std::invalid_argument: "progressive group is empty", "progressive
// dimension record is incomplete" (a null record, a first record with fewer
// than two measured points or any record without exactly two), "progressive
// dimension plane is invalid" (direction along the normal), "progressive
// dimension group has no span" (every feature at the origin), "progressive
// dimension tick has no extension" (a feature on the baseline).
ProgressiveGroupLayout layoutProgressiveGroup(const std::vector<const DimensionRecord*>& records, double scale);

} // namespace velto
