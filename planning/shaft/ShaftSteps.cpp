/*
 * Finds the axial extent of a shaft's steps from the end points of their faces' edges, then
 * refines it in passes. The steps are sorted first, because both later passes compare a step with
 * the entries before and after it. Widening moves only the outer bounds to nearby shoulder planes
 * and leaves the measured extent alone, and groove marking works from that measured extent.
 */
#include "planning/shaft/ShaftSteps.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "core/ReferenceIds.h"
#include "recognition/graph/FeatureGraph.h"
#include "recognition/steel/ProfileHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velto {

namespace {

constexpr double kShoulderReach = 6.0; // at most this far past a step's own end
constexpr double kNeighbourSlack = 1e-6;
constexpr double kGrooveRadiusDrop = 0.2;
constexpr double kGrooveLengthShare = 0.05;
constexpr double kGrooveLengthFloor = 4.0;

double along(const gp_Dir& a, const gp_Pnt& p)
{
    return a.X() * p.X() + a.Y() * p.Y() + a.Z() * p.Z();
}

// Coordinates of the planar faces square to the axis, in face order. The centroid serves for the
// whole face, since all points of such a plane share one axial coordinate.
std::vector<double> shoulderPlanes(const PartIndex& part, const gp_Dir& a)
{
    std::vector<double> planes;
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Plane || !face.hasAxis)
            continue;
        if (parallelEitherSense(face.axisDirection, a, kRecognitionAngleTolerance))
            planes.push_back(along(a, face.centroid()));
    }
    return planes;
}

// Reads the measured extents and writes only the bounds, so the order in which steps are widened
// does not matter.
void widenToShoulders(std::vector<ShaftStep>& steps, const std::vector<double>& planes)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        ShaftStep& s = steps[i];
        // A step from 20 to 40 reaches min(10, 6) = 6, so a plane at 17 is taken and one at 13 is
        // not. A step 4 long reaches only 2.
        const double reach = std::min((s.axialMax - s.axialMin) / 2.0, kShoulderReach);
        // Bounded by the unwidened neighbours, so a shoulder is never taken
        // from beyond the next step.
        const double lo = i > 0 ? steps[i - 1].axialMax - kNeighbourSlack : -inf;
        // The slack still admits a plane lying exactly on the neighbour's end when rounding puts
        // it slightly beyond.
        const double hi = i + 1 < steps.size() ? steps[i + 1].axialMin + kNeighbourSlack : inf;
        std::optional<double> lower;
        std::optional<double> upper;
        for (double g : planes) {
            // The nearest plane outside the step wins. One at the step's own end changes nothing,
            // as the bound already lies there.
            if (g < s.axialMin && s.axialMin - g <= reach && g >= lo && (!lower || g > *lower))
                lower = g;
            if (g > s.axialMax && g - s.axialMax <= reach && g <= hi && (!upper || g < *upper))
                upper = g;
        }
        if (lower)
            s.lowerBound = *lower;
        if (upper)
            s.upperBound = *upper;
    }
}

// A groove needs a larger step on both sides, so the first and last steps are never marked.
void markGrooves(std::vector<ShaftStep>& steps)
{
    if (steps.size() <= 2)
        return;
    const double shaftLength = steps.back().axialMax - steps.front().axialMin;
    // A shaft 100 long allows grooves up to 5, one 60 long up to 4, where the floor takes over
    // from 3.
    const double longest = std::max(kGrooveLengthShare * shaftLength, kGrooveLengthFloor);
    for (std::size_t i = 1; i + 1 < steps.size(); ++i) {
        ShaftStep& s = steps[i];
        const bool sunk = steps[i - 1].radius - s.radius >= kGrooveRadiusDrop
            && steps[i + 1].radius - s.radius >= kGrooveRadiusDrop;
        s.isGroove = sunk && s.axialMax - s.axialMin <= longest;
    }
}

} // namespace

std::vector<ShaftStep> findShaftSteps(const PartIndex& part, const FeatureGraph& graph)
{
    std::vector<ShaftStep> steps;
    if (!graph.hasAxis)
        return steps;
    const gp_Dir a = graph.axis.Direction();
    for (const Feature& feature : graph.features) {
        if (feature.kind != FeatureKind::Step)
            continue;
        ShaftStep s;
        s.featureId = feature.id;
        s.faceIds = feature.faces;
        // A diameter that is missing or not a number gives radius 0, and the step is still kept.
        s.radius = 0.5 * feature.params.value(QStringLiteral("diameter")).toDouble(0.0);
        double lowest = std::numeric_limits<double>::infinity();
        double highest = -std::numeric_limits<double>::infinity();
        for (const QString& id : feature.faces) {
            const FaceRecord* face = faceByRef(part, id);
            if (face == nullptr)
                continue;
            for (int e : face->adjacentEdges) {
                const EdgeRecord* found = edgeByNumber(part, e);
                if (found == nullptr)
                    continue;
                const EdgeRecord& edge = *found;
                for (const gp_Pnt& p : { edge.firstPoint, edge.lastPoint }) {
                    const double t = along(a, p);
                    lowest = std::min(lowest, t);
                    highest = std::max(highest, t);
                }
            }
        }
        // Without edges the infinities remain and the test fails. It also fails when all the end
        // points share one coordinate, so every step kept has a positive length.
        if (!(lowest < highest))
            continue;
        s.axialMin = lowest;
        s.axialMax = highest;
        s.lowerBound = lowest;
        s.upperBound = highest;
        steps.push_back(std::move(s));
    }
    // Stable, so steps starting at the same coordinate keep their order in the graph.
    std::stable_sort(
        steps.begin(), steps.end(), [](const ShaftStep& x, const ShaftStep& y) { return x.axialMin < y.axialMin; });
    widenToShoulders(steps, shoulderPlanes(part, a));
    markGrooves(steps);
    return steps;
}

} // namespace velto
