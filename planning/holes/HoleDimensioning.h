#pragma once

#include "core/DimensionProfile.h"
#include "planning/holes/HoleCalloutSettings.h"
#include "planning/holes/HoleCalloutText.h"
#include "planning/holes/HoleDimensioningPlan.h"
#include "recognition/holes/HoleRecord.h"

#include <vector>

// Turns the recognised holes of one part into a dimensioning plan. Problems
// become messages in the plan; the plan is always returned.

namespace velto {

struct PartIndex;

struct HoleDimensioningSettings {
    HolePositionStyle positionStyle = HolePositionStyle::PointDistance;
    std::vector<HoleColorRule> colorRules; // may be empty
    QString holeDepthSymbol = QStringLiteral("depth");
    CounterboreSettings counterbore;
    CalloutNumberText numberText; // lengths in callout texts; empty: formatCalloutNumber
};

// `holes` are the part's holes in the recogniser's order; hole numbers in
// messages count from 1 in that order.
HoleDimensioningPlan dimensionHolesWithSettings(
    const PartIndex& part, const std::vector<HoleRecord>& holes, const HoleDimensioningSettings& settings);

// With fixed plain words ("cbore", "depth") and no colour classes, whatever
// the interface language: for plans run without the user's settings.
HoleDimensioningPlan dimensionHoles(
    const PartIndex& part, const std::vector<HoleRecord>& holes, HolePositionStyle positionStyle);

// The two position styles, run after the callouts are made. `pilotEdges`
// holds each hole's pilot circle number, or -1.
void addHolePositionDimensions(const PartIndex& part, const std::vector<HoleRecord>& holes,
    const std::vector<std::int32_t>& pilotEdges, HoleDimensioningPlan& plan);
// Progressive chains give a coordinate shared by several holes one tick,
// which names one of them; the ticks are shared out so that every hole group
// (groupHoles) has a tick naming one of its holes where the coordinates
// allow it, each tick otherwise naming the first hole found at it.
void addProgressiveHoleDimensions(const PartIndex& part, const std::vector<HoleRecord>& holes,
    const std::vector<std::int32_t>& pilotEdges, HoleDimensioningPlan& plan);

} // namespace velto
