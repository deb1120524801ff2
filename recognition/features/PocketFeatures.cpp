/*
 * Finds pockets by collecting faces joined through concave arcs and putting each group through a
 * chain of tests. findPockets drops unsuitable faces, gathers the edge end points of the rest,
 * picks a floor among the planes, then checks the floor's border, the depth and the way the walls
 * face. A group that fails a test is skipped, so each gives at most one candidate. The floor's
 * normal serves as the up direction for the later measurements.
 */
#include "recognition/features/PocketFeatures.h"

#include "core/PartIndex.h"
#include "recognition/adjacency/FaceAdjacency.h"
#include "recognition/features/RecognitionHelpers.h"
#include "recognition/ordering/RecognitionOrderings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto {

namespace {

// Numbers are 1-based and not checked here, so a number must pass validFace first, as findPockets
// ensures when it fills members.
const FaceRecord& faceAt(const PartIndex& part, std::int32_t number)
{
    return part.faces[static_cast<std::size_t>(number - 1)];
}

bool validFace(const PartIndex& part, std::int32_t number)
{
    return number >= 1 && number <= static_cast<std::int32_t>(part.faces.size());
}

const EdgeRecord* edgeAt(const PartIndex& part, int number)
{
    if (number < 1 || number > static_cast<int>(part.edges.size()))
        return nullptr;
    return &part.edges[static_cast<std::size_t>(number - 1)];
}

// Needs at least one point, or the extreme start values would be subtracted from each other;
// findPockets skips groups without points before calling.
void extentAlong(const std::vector<gp_XYZ>& points, const gp_XYZ& d, double& extent)
{
    double lo = std::numeric_limits<double>::max();
    double hi = -std::numeric_limits<double>::max();
    for (const gp_XYZ& q : points) {
        lo = std::min(lo, q.Dot(d));
        hi = std::max(hi, q.Dot(d));
    }
    extent = hi - lo;
}

} // namespace

std::vector<PocketCandidate> findPockets(
    const PartIndex& part, const FaceAdjacency& graph, const std::set<std::int32_t>& excluded)
{
    std::vector<PocketCandidate> pockets;
    const auto groups = groupFacesByArcs(graph, [](const FaceArc& arc) { return arc.type == FaceArcType::Concave; });
    for (const std::vector<std::int32_t>& group : groups) {
        std::vector<std::int32_t> members;
        for (const std::int32_t f : group) {
            // Filtering comes after grouping, so an excluded face still holds its group together:
            // two faces linked only through it remain in the same group.
            if (validFace(part, f) && excluded.count(f) == 0 && !isOuterCylinder(faceAt(part, f)))
                members.push_back(f);
        }
        if (members.size() < 2)
            continue;

        // Only edge end points count, so the bulge of a curved edge is not measured. Points of
        // shared edges appear twice, which does not alter minima or maxima.
        std::vector<gp_XYZ> points;
        for (const std::int32_t f : members) {
            for (const int e : faceAt(part, f).adjacentEdges) {
                if (const EdgeRecord* edge = edgeAt(part, e)) {
                    points.push_back(edge->firstPoint.XYZ());
                    points.push_back(edge->lastPoint.XYZ());
                }
            }
        }
        if (points.empty())
            continue;

        const FaceRecord* floor = nullptr;
        for (const std::int32_t f : members) {
            const FaceRecord& face = faceAt(part, f);
            if (face.surfaceKind != SurfaceKind::Plane)
                continue;
            const gp_XYZ n = orientedPlaneNormal(face).XYZ();
            const double h = face.centroid().XYZ().Dot(n);
            // A plane qualifies only if no collected point lies more than 0.01 behind it along its
            // normal: with h = 5, a point at 4.995 is accepted and one at 4.9 rules the plane out.
            // The largest qualifying plane wins, the earlier one on equal area.
            const bool below
                = std::any_of(points.begin(), points.end(), [&](const gp_XYZ& q) { return q.Dot(n) < h - 0.01; });
            if (!below && (floor == nullptr || face.area() > floor->area()))
                floor = &face;
        }
        if (floor == nullptr)
            continue;
        const gp_Dir normal = orientedPlaneNormal(*floor);
        const gp_XYZ n = normal.XYZ();
        const double h = floor->centroid().XYZ().Dot(n);

        // An open edge means the floor is no closed cavity bottom.
        const bool open = std::any_of(floor->adjacentEdges.begin(), floor->adjacentEdges.end(), [&](int e) {
            const EdgeRecord* edge = edgeAt(part, e);
            return edge != nullptr && edge->adjacentFaces.size() < 2;
        });
        if (open)
            continue;
        // A floor meeting anything convexly is a shoulder, a boss's base or a
        // pierced floor, not the bottom of a pocket.
        const auto& neighbours = graph.neighboursOf(floor->index);
        if (std::any_of(neighbours.begin(), neighbours.end(),
                [&](std::int32_t g) { return graph.arcType(floor->index, g) == FaceArcType::Convex; }))
            continue;

        double top = h;
        for (const gp_XYZ& q : points)
            top = std::max(top, q.Dot(n));
        const double depth = top - h;
        if (depth <= 0.001)
            continue;

        int inward = 0;
        int outward = 0;
        for (const std::int32_t f : members) {
            const FaceRecord& wall = faceAt(part, f);
            if (f == floor->index || wall.surfaceKind != SurfaceKind::Plane)
                continue;
            const double d = wall.centroid().XYZ().Dot(n) - h;
            // Points from the wall's centroid to the spot above the floor's centroid at the same
            // height. A pocket wall's normal leans along it, a boss's side against it. A wall
            // centred on that spot gives no direction and is not counted.
            const gp_XYZ w = floor->centroid().XYZ() + d * n - wall.centroid().XYZ();
            if (w.Modulus() <= 0.01)
                continue;
            if (w.Dot(orientedPlaneNormal(wall).XYZ()) > 0.0)
                ++inward;
            else
                ++outward;
        }
        // A tie is rejected too, including 0 against 0 when no planar wall was counted.
        if (inward <= outward)
            continue;

        // The helper axis must not be parallel to the normal, or the cross product has no
        // direction: a normal along x takes y, one along z takes x. Length and width follow the
        // resulting axes, not the walls, so a 10 by 10 pocket turned 45 degrees to them measures
        // about 14.14 both ways.
        const gp_Dir ref = std::abs(n.Dot(gp_XYZ(1, 0, 0))) < 0.9 ? gp_Dir(1, 0, 0) : gp_Dir(0, 1, 0);
        const gp_Dir u = normal.Crossed(ref);
        const gp_Dir v = normal.Crossed(u);
        double alongU = 0.0;
        double alongV = 0.0;
        extentAlong(points, u.XYZ(), alongU);
        extentAlong(points, v.XYZ(), alongV);

        PocketCandidate pocket;
        pocket.floorFace = floor->index;
        pocket.direction = normal;
        pocket.depth = depth;
        pocket.length = std::max(alongU, alongV);
        pocket.width = std::min(alongU, alongV);
        pocket.floorArea = floor->area();
        pocket.floorCentroid = floor->centroid();
        pocket.faces = members;
        sortFaceList(pocket.faces);
        pockets.push_back(std::move(pocket));
    }
    sortPockets(pockets);
    return pockets;
}

} // namespace velto
