#pragma once

#include "core/RgbColor.h"
#include "recognition/holes/HoleRecord.h"

#include <QString>

#include <cstdint>
#include <vector>

// Hole classes told apart by the colours a STEP file gives to a hole's faces:
// each class carries the words and the position tolerance its callouts use.

namespace velto {

struct PartIndex;

// Stored and compared as integers; never renumber.
enum class HoleClass : std::int32_t { Unclassified = 0, Normal = 1, Precision = 2, Threaded = 3 };

// "normal", "precision", "threaded"; "unclassified" for any other value.
QString holeClassName(HoleClass holeClass);

struct HoleColorRule {
    HoleClass holeClass = HoleClass::Unclassified;
    QString key; // settings key: "precision", "normal" or "threaded"
    QString label;
    RgbColor color;
    QString diameterPrefix; // before the diameter (threaded: before the thread size)
    QString diameterSuffix; // after the diameter, such as a fit
    bool positionToleranceEnabled = false;
    double positionTolerance = 0.0; // model length unit, never negative
};

// Precision (#CC3333, "H7", position tolerance 0.02), normal (#3300CC) and
// threaded (#FFCC00, prefix "M"), in that order: callers pass rule indices
// 0..2 around, so the order is fixed.
std::vector<HoleColorRule> defaultHoleColorRules();

// The tolerance a face colour may differ from a rule colour per channel.
inline constexpr double kHoleColorTolerance = 5.0 / 255.0;

// Index of the first rule whose channels each lie within `tolerance` of the
// colour; -1 when none does.
int matchColorRule(const RgbColor& color, const std::vector<HoleColorRule>& rules, double tolerance);

// Faces of the hole's cylinders of the pilot diameter, ascending and unique.
std::vector<std::int32_t> pilotFaceIds(const HoleRecord& hole);

// The outcome of a colour vote: the winning rule, or -1 with `ambiguous` set
// when two rules tie for the most votes, or -1 alone when no face voted.
struct HoleColorVote {
    int ruleIndex = -1;
    bool ambiguous = false;
};

// Votes over the pilot faces; when they give no vote at all (no rules, no
// pilot faces, no coloured pilot face), over all of the hole's faces. A tie
// among the pilot faces is the answer and does not fall back.
HoleColorVote classifyHoleByColor(
    const PartIndex& part, const HoleRecord& hole, const std::vector<HoleColorRule>& rules);

// The vote over every face of the hole.
HoleColorVote classifyHoleByAllFaces(
    const PartIndex& part, const HoleRecord& hole, const std::vector<HoleColorRule>& rules);

} // namespace velto
