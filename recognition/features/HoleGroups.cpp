/*
 * Turns a list of recognised holes into one feature per set of matching holes. holeGroupFeatures
 * calls groupHoles to partition the list into index groups, fills each feature's sizes from the
 * group's first hole, gathers faces and circle edges from the members, and attaches a pattern only
 * when it holds exactly the group's holes. Groups carry indices into the hole list, so that list
 * must keep its order while they are in use.
 */
#include "recognition/features/HoleGroups.h"

#include "core/PartIndex.h"
#include "recognition/ordering/RecognitionOrderings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto {

namespace {

// Serves for lengths and also for the countersink angle, where it means 0.001 degrees.
constexpr double kSizeTolerance = 0.001;

// Closeness within a tolerance does not carry over from pair to pair: diameters 10.0000 and
// 10.0008 match, 10.0008 and 10.0016 match, yet the first and last do not. groupHoles therefore
// compares with one fixed hole per group.
bool alike(const HoleRecord& a, const HoleRecord& b)
{
    auto near = [](double x, double y) { return std::abs(x - y) <= kSizeTolerance; };
    return a.kind == b.kind && a.through == b.through && near(a.diameter, b.diameter) && near(a.depth, b.depth)
        && near(a.counterboreDiameter, b.counterboreDiameter) && near(a.counterboreDepth, b.counterboreDepth)
        && near(a.countersinkDiameter, b.countersinkDiameter) && near(a.countersinkAngleDeg, b.countersinkAngleDeg);
}

} // namespace

std::vector<RecognitionGroup> groupHoles(const std::vector<HoleRecord>& holes)
{
    std::vector<RecognitionGroup> groups;
    std::vector<bool> assigned(holes.size(), false);
    for (std::size_t i = 0; i < holes.size(); ++i) {
        if (assigned[i])
            continue;
        RecognitionGroup group;
        // Starting at i lets a hole with finite sizes join its own group, which gives
        // holeGroupFeatures a front() to read.
        for (std::size_t j = i; j < holes.size(); ++j) {
            if (!assigned[j] && alike(holes[i], holes[j])) {
                assigned[j] = true;
                group.push_back(j);
            }
        }
        groups.push_back(std::move(group));
    }
    // The order set here decides the letters in the feature ids.
    sortHoleGroups(groups, holes);
    return groups;
}

std::int32_t findHoleCircularEdge(const PartIndex& part, const HoleRecord& hole)
{
    std::int32_t found = -1;
    double nearest = std::numeric_limits<double>::max();
    const gp_XYZ entry = hole.entryPoint.XYZ();
    const gp_XYZ direction = hole.direction.XYZ();
    for (const EdgeRecord& edge : part.edges) {
        if (!edge.isCircle || std::abs(edge.circleRadius - 0.5 * hole.diameter) > kSizeTolerance)
            continue;
        // The direction has unit length, so m is the signed distance from the entry to the
        // circle's centre along the axis; the next test measures how far the centre lies off that
        // axis.
        const double m = (edge.circleCenter.XYZ() - entry).Dot(direction);
        if ((edge.circleCenter.XYZ() - (entry + m * direction)).Modulus() > 0.01)
            continue;
        // Strictly less keeps the earlier edge when two circles are equally far, such as 5 on
        // either side of the entry.
        if (std::abs(m) < nearest) {
            nearest = std::abs(m);
            found = edge.index;
        }
    }
    return found;
}

std::vector<Feature> holeGroupFeatures(const PartIndex& part, const RecognizedHoles& recognized)
{
    std::vector<Feature> features;
    const std::vector<HoleRecord>& holes = recognized.holes;
    const std::vector<RecognitionGroup> groups = groupHoles(holes);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const RecognitionGroup& group = groups[g];
        const HoleRecord& h = holes[group.front()];
        Feature f;
        f.id = QStringLiteral("hole-group-%1").arg(columnLetters(static_cast<std::int32_t>(g)));
        f.kind = FeatureKind::HoleGroup;
        for (const std::uint64_t i : group) {
            for (const std::int32_t face : holes[i].faces)
                f.faces.append(QStringLiteral("F%1").arg(face));
        }
        for (const std::uint64_t i : group) {
            const std::int32_t edge = findHoleCircularEdge(part, holes[i]);
            if (edge > 0)
                f.edges.append(QStringLiteral("E%1").arg(edge));
        }
        f.params.insert(QStringLiteral("count"), static_cast<int>(group.size()));
        f.params.insert(QStringLiteral("diameter"), roundForJson(h.diameter));
        f.params.insert(QStringLiteral("through"), h.through);
        // Through holes get no depth here, but alike still compares it: two through holes of
        // diameter 6 with recorded depths 5 and 8 land in different groups.
        if (!h.through)
            f.params.insert(QStringLiteral("depth"), roundForJson(h.depth));
        f.params.insert(QStringLiteral("type"), holeKindName(h.kind));
        if (h.counterboreDiameter > 0.0) {
            f.params.insert(QStringLiteral("counterboreDiameter"), roundForJson(h.counterboreDiameter));
            f.params.insert(QStringLiteral("counterboreDepth"), roundForJson(h.counterboreDepth));
        }
        if (h.countersinkDiameter > 0.0) {
            f.params.insert(QStringLiteral("countersinkDiameter"), roundForJson(h.countersinkDiameter));
            f.params.insert(QStringLiteral("countersinkAngleDeg"), roundForJson(h.countersinkAngleDeg));
        }
        if (h.threadSuggestion)
            f.params.insert(QStringLiteral("threadSuggestion"), h.threadSuggestion->designation);
        writeAxisJson(f.params, h.direction);

        // Both index lists are sorted as copies, so equality ignores order: a pattern of 4, 0, 2
        // matches a group of 0, 2, 4, while a pattern over part of a group is passed over.
        RecognitionGroup members = group;
        std::sort(members.begin(), members.end());
        for (const HolePattern& pattern : recognized.patterns) {
            if (pattern.holes.size() != members.size())
                continue;
            std::vector<std::uint64_t> patternHoles = pattern.holes;
            std::sort(patternHoles.begin(), patternHoles.end());
            if (patternHoles != members)
                continue;
            f.params.insert(QStringLiteral("pattern"), holePatternKindName(pattern.kind));
            if (pattern.kind == HolePatternKind::Circular)
                f.params.insert(QStringLiteral("pitchCircleDiameter"), roundForJson(pattern.pitchCircleDiameter));
            else
                f.params.insert(QStringLiteral("pitch"), roundForJson(pattern.pitch));
            break;
        }
        features.push_back(std::move(f));
    }
    return features;
}

} // namespace velto
