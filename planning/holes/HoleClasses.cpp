/*
 * Decides which colour rule a hole belongs to by counting votes: a coloured face backs the first
 * rule its colour matches, and the rule with the most faces wins. The faces on the pilot diameter
 * are asked first, and the hole's full face list only when they cast no vote. The result is an
 * index into the caller's rule list, so it must be read against the same list in the same order.
 */
#include "planning/holes/HoleClasses.h"

#include "core/PartIndex.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Compared with radii, so a cylinder's diameter may differ from the pilot diameter by up to 0.002.
constexpr double kPilotRadiusTolerance = 0.001;

HoleColorRule makeRule(HoleClass holeClass, const char* key, const char* label, RgbColor color, const char* prefix,
    const char* suffix, bool toleranceEnabled, double tolerance)
{
    HoleColorRule rule;
    rule.holeClass = holeClass;
    rule.key = QString::fromLatin1(key);
    rule.label = QString::fromLatin1(label);
    rule.color = color;
    rule.diameterPrefix = QString::fromLatin1(prefix);
    rule.diameterSuffix = QString::fromLatin1(suffix);
    rule.positionToleranceEnabled = toleranceEnabled;
    rule.positionTolerance = tolerance;
    return rule;
}

HoleColorVote vote(
    const PartIndex& part, const std::vector<std::int32_t>& faces, const std::vector<HoleColorRule>& rules)
{
    std::vector<int> counts(rules.size(), 0);
    const auto faceCount = static_cast<std::int64_t>(part.faces.size());
    for (const std::int32_t f : faces) {
        // Face ids count from 1 while part.faces is indexed from 0; an id outside 1..faceCount
        // casts no vote.
        if (f < 1 || f > faceCount)
            continue;
        const FaceRecord& face = part.faces[static_cast<std::size_t>(f - 1)];
        if (!face.colour)
            continue;
        const int rule = matchColorRule(*face.colour, rules, kHoleColorTolerance);
        if (rule >= 0)
            ++counts[static_cast<std::size_t>(rule)];
    }
    HoleColorVote result;
    int best = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // A new maximum clears an earlier tie: counts 1, 1, 2 are ambiguous after the second rule,
        // yet the third wins. Counts 2, 2, 1 stay ambiguous. A rule without votes cannot tie,
        // because best starts at 0.
        if (counts[i] > best) {
            best = counts[i];
            result.ruleIndex = static_cast<int>(i);
            result.ambiguous = false;
        } else if (counts[i] > 0 && counts[i] == best) {
            result.ambiguous = true;
        }
    }
    if (result.ambiguous)
        result.ruleIndex = -1;
    return result;
}

} // namespace

QString holeClassName(HoleClass holeClass)
{
    switch (holeClass) {
    case HoleClass::Normal:
        return QStringLiteral("normal");
    case HoleClass::Precision:
        return QStringLiteral("precision");
    case HoleClass::Threaded:
        return QStringLiteral("threaded");
    // Leaves the switch so that this class and a value outside the enum share the last return.
    case HoleClass::Unclassified:
        break;
    }
    return QStringLiteral("unclassified");
}

std::vector<HoleColorRule> defaultHoleColorRules()
{
    return {
        makeRule(HoleClass::Precision, "precision", "Precision hole", { 0.8, 0.2, 0.2 }, "", "H7", true, 0.02),
        makeRule(HoleClass::Normal, "normal", "Normal hole", { 0.2, 0.0, 0.8 }, "", "", false, 0.0),
        makeRule(HoleClass::Threaded, "threaded", "Threaded hole", { 1.0, 0.8, 0.0 }, "M", "", false, 0.0),
    };
}

int matchColorRule(const RgbColor& color, const std::vector<HoleColorRule>& rules, double tolerance)
{
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const RgbColor& c = rules[i].color;
        if (std::abs(c.red - color.red) <= tolerance && std::abs(c.green - color.green) <= tolerance
            && std::abs(c.blue - color.blue) <= tolerance)
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::int32_t> pilotFaceIds(const HoleRecord& hole)
{
    const double pilotRadius = 0.5 * hole.diameter;
    std::vector<std::int32_t> faces;
    for (const HoleSegment& segment : hole.segments) {
        if (segment.kind != 0)
            continue;
        // For a diameter of 6.6 both ends must lie within 0.001 of 3.3, so a counterbore wall of
        // radius 5.5 contributes no faces here.
        if (std::abs(segment.startRadius - pilotRadius) > kPilotRadiusTolerance
            || std::abs(segment.endRadius - pilotRadius) > kPilotRadiusTolerance)
            continue;
        faces.insert(faces.end(), segment.faces.begin(), segment.faces.end());
    }
    // A face listed by two segments is reduced to one entry, so that it votes once.
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    return faces;
}

HoleColorVote classifyHoleByColor(
    const PartIndex& part, const HoleRecord& hole, const std::vector<HoleColorRule>& rules)
{
    const HoleColorVote pilot = vote(part, pilotFaceIds(hole), rules);
    if (pilot.ruleIndex >= 0 || pilot.ambiguous)
        return pilot;
    return classifyHoleByAllFaces(part, hole, rules);
}

HoleColorVote classifyHoleByAllFaces(
    const PartIndex& part, const HoleRecord& hole, const std::vector<HoleColorRule>& rules)
{
    return vote(part, hole.faces, rules);
}

} // namespace velto
