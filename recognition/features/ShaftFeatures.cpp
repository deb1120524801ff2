/*
 * Describes a turned part along a given axis: its cylindrical steps, then the planar cuts in them.
 * findShaftSegments folds matching cylinder faces into segments and sorts them; findKeyways takes
 * that sorted list, since each keyway stores its segment's position in it. Both measure axial
 * ranges from the axis location, so calls that belong together must pass the same axis.
 */
#include "recognition/features/ShaftFeatures.h"

#include "core/PartIndex.h"
#include "recognition/features/RecognitionHelpers.h"
#include "recognition/ordering/RecognitionOrderings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto {

namespace {

constexpr double kRadiusTolerance = 0.001;
constexpr double kRangeGap = 0.01;

// Ranges that overlap, touch or leave a small gap count as meeting: 0 to 10 meets 10.005 to 20 but
// not 10.02 to 20.
bool rangesMeet(double min, double max, double start, double end)
{
    return min <= end + kRangeGap && max >= start - kRangeGap;
}

} // namespace

std::vector<ShaftSegment> findShaftSegments(
    const PartIndex& part, const gp_Ax1& axis, const std::set<std::int32_t>& holeFaces)
{
    std::vector<ShaftSegment> segments;
    for (const FaceRecord& face : part.faces) {
        if (!isOuterCylinder(face) || holeFaces.count(face.index) != 0
            || !areCoaxial(axis, gp_Ax1(face.axisOrigin, face.axisDirection)))
            continue;
        double min = 0.0;
        double max = 0.0;
        if (!axialRange(part, face, axis, min, max))
            continue;
        // A face bridging two segments joins only the first: segments are
        // never merged afterwards.
        auto match = std::find_if(segments.begin(), segments.end(), [&](const ShaftSegment& s) {
            return std::abs(s.radius - face.radius) <= kRadiusTolerance
                && rangesMeet(min, max, s.axialStart, s.axialEnd);
        });
        if (match != segments.end()) {
            // Growing the range lets later faces attach: 0 to 10 joined by 10 to 20 becomes 0 to
            // 20, which then meets 20 to 30. The radius stays that of the segment's first face.
            match->axialStart = std::min(match->axialStart, min);
            match->axialEnd = std::max(match->axialEnd, max);
            match->faces.push_back(face.index);
        } else {
            segments.push_back(ShaftSegment { face.radius, min, max, { face.index } });
        }
    }
    sortShaftSegments(segments);
    return segments;
}

std::vector<KeywayCandidate> findKeyways(const PartIndex& part, const gp_Ax1& axis,
    const std::vector<ShaftSegment>& segments, const std::set<std::int32_t>& holeFaces)
{
    std::vector<KeywayCandidate> keyways;
    if (segments.empty())
        return keyways;
    const gp_XYZ along = axis.Direction().XYZ();
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Plane || holeFaces.count(face.index) != 0)
            continue;
        const gp_Dir n = orientedPlaneNormal(face);
        // For unit vectors this is the sine of the plane's tilt against the axis, so planes tilted
        // by more than about 0.001 rad drop out, flat shaft ends among them.
        if (std::abs(n.XYZ().Dot(along)) > 0.001)
            continue;
        const double a = axialPosition(face.centroid(), axis);
        const gp_XYZ v = face.centroid().XYZ() - (axis.Location().XYZ() + a * along);
        // v runs from the axis straight out to the centroid; its part along the normal is the
        // plane's distance from the axis, positive when the normal points away from it.
        const double e = v.Dot(n.XYZ());
        if (e <= 0.0) // faces the axis, as a slot's inner wall does
            continue;
        double fmin = 0.0;
        double fmax = 0.0;
        if (!axialRange(part, face, axis, fmin, fmax))
            continue;
        // The plane must lie more than 0.001 inside the cylinder's radius. The first fitting
        // segment in the given order is taken and sets the depth: radius 20 with e = 16 gives 4.
        const auto segment = std::find_if(segments.begin(), segments.end(), [&](const ShaftSegment& s) {
            return e + 0.001 < s.radius && rangesMeet(fmin, fmax, s.axialStart, s.axialEnd);
        });
        if (segment == segments.end())
            continue;
        KeywayCandidate keyway;
        keyway.floorFace = face.index;
        keyway.axialStart = fmin;
        keyway.axialEnd = fmax;
        keyway.depth = segment->radius - e;
        keyway.segmentIndex = static_cast<std::int32_t>(segment - segments.begin());
        keyway.faces.push_back(face.index);

        // Perpendicular to both the axis and the normal, this is the direction in which the width
        // is measured.
        const gp_XYZ across = along.Crossed(n.XYZ());
        const double acrossLength = across.Modulus();
        if (acrossLength <= 0.0)
            continue;
        const gp_XYZ w = across / acrossLength;
        double lo = std::numeric_limits<double>::max();
        double hi = -std::numeric_limits<double>::max();
        for (const int e1 : face.adjacentEdges) {
            if (e1 < 1 || e1 > static_cast<int>(part.edges.size()))
                continue;
            const EdgeRecord& edge = part.edges[static_cast<std::size_t>(e1 - 1)];
            for (const gp_Pnt& p : { edge.firstPoint, edge.lastPoint }) {
                const double s = p.XYZ().Dot(w);
                lo = std::min(lo, s);
                hi = std::max(hi, s);
            }
            for (const int g : edge.adjacentFaces) {
                if (g == face.index || g < 1 || g > static_cast<int>(part.faces.size()))
                    continue;
                const FaceRecord& side = part.faces[static_cast<std::size_t>(g - 1)];
                // Planes parallel to the floor in either sense are no side walls; the absolute
                // value makes the unoriented axisDirection sufficient. The search in faces keeps a
                // wall that shares several edges from being listed twice.
                if (side.surfaceKind != SurfaceKind::Plane || holeFaces.count(g) != 0
                    || std::abs(side.axisDirection.XYZ().Dot(n.XYZ())) >= 0.999
                    || std::find(keyway.faces.begin(), keyway.faces.end(), g) != keyway.faces.end())
                    continue;
                keyway.faces.push_back(g);
            }
        }
        // Without usable edges lo and hi stay inverted, and a zero spread gives no width; either
        // way the candidate is dropped.
        if (hi > lo) {
            keyway.width = hi - lo;
            keyways.push_back(std::move(keyway));
        }
    }
    sortKeyways(keyways);
    return keyways;
}

} // namespace velto
