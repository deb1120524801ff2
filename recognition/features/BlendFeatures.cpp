/*
 * Finds the planar chamfers and the cylindrical or toroidal fillets of a part and turns them into
 * grouped features. findBlends sends each face that is not excluded to the chamfer or the fillet
 * test by its surface kind; a face that passes becomes a candidate with its sizes and convexity.
 * blendFeatures then puts candidates of equal rounded size into groups, sorts and letters the
 * groups, and writes one feature per group. The tests read the part's records and the adjacency
 * graph without changing them, and both must describe the same part, since they are matched by
 * face and edge number.
 */
#include "recognition/features/BlendFeatures.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "recognition/adjacency/FaceAdjacency.h"
#include "recognition/ordering/RecognitionOrderings.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Standard_Failure.hxx>
#include <TopAbs_Orientation.hxx>
#include <gp_Ax3.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

namespace velto {

namespace {

constexpr double kPi = 3.141592653589793;

// Face numbers count from 1, so face 1 is element 0 of the vector. A number outside the range
// gives null, which callers have to check.
const FaceRecord* faceAt(const PartIndex& part, std::int32_t number)
{
    if (number < 1 || number > static_cast<std::int32_t>(part.faces.size()))
        return nullptr;
    return &part.faces[static_cast<std::size_t>(number - 1)];
}

// The same counting from 1 as for faces, with null for a number outside the range.
const EdgeRecord* edgeAt(const PartIndex& part, int number)
{
    if (number < 1 || number > static_cast<int>(part.edges.size()))
        return nullptr;
    return &part.edges[static_cast<std::size_t>(number - 1)];
}

// Projects the end points of the face's edges on d and takes the spread. The result is a length
// only when d has unit length, as the directions passed by planarWidth do.
double extentAlong(const PartIndex& part, const FaceRecord& face, const gp_XYZ& d)
{
    double lo = std::numeric_limits<double>::max();
    double hi = -std::numeric_limits<double>::max();
    for (const int e : face.adjacentEdges) {
        if (const EdgeRecord* edge = edgeAt(part, e)) {
            for (const gp_Pnt& p : { edge->firstPoint, edge->lastPoint }) {
                lo = std::min(lo, p.XYZ().Dot(d));
                hi = std::max(hi, p.XYZ().Dot(d));
            }
        }
    }
    // With no usable edge, lo and hi keep their starting values, hi stays below lo and the extent
    // is 0.
    return hi >= lo ? hi - lo : 0.0;
}

// The smaller of a planar face's two extents across its normal.
double planarWidth(const PartIndex& part, const FaceRecord& face, const gp_Dir& normal)
{
    // The reference must not be parallel to the normal, since crossing parallel directions raises
    // an exception; a normal within about 26 degrees of x therefore takes y. For a chamfer along y
    // with normal (0.707, 0, 0.707), u is y and v is (-0.707, 0, 0.707). With legs of 2 and a
    // length of 50 the extents are 50 and 2.83, and the width is 2.83.
    const gp_Dir ref = std::abs(normal.X()) < 0.9 ? gp_Dir(1, 0, 0) : gp_Dir(0, 1, 0);
    const gp_Dir u = normal.Crossed(ref);
    const gp_Dir v = normal.Crossed(u);
    return std::min(extentAlong(part, face, u.XYZ()), extentAlong(part, face, v.XYZ()));
}

// Accepts a planar face as a chamfer by looking at two of its planar neighbours: they must meet at
// an angle, the face must lean towards both, it must run along their corner line, and it must not
// be wider than both. The first test that fails ends the search with no candidate.
std::optional<ChamferCandidate> chamferCandidate(
    const PartIndex& part, const FaceAdjacency& graph, const FaceRecord& face)
{
    const gp_Dir nF = faceNormal(face);
    std::vector<ChamferNeighbour> pairs;
    for (const std::int32_t g : graph.neighboursOf(face.index)) {
        const FaceRecord* other = faceAt(part, g);
        if (other == nullptr || other->surfaceKind != SurfaceKind::Plane)
            continue;
        // Two faces can share several edges, so the lengths are summed over the arc; without an
        // arc the neighbour stays in the list with length 0.
        double shared = 0.0;
        if (const FaceArc* arc = graph.findArc(face.index, g)) {
            for (const std::int32_t e : arc->edges) {
                if (const EdgeRecord* edge = edgeAt(part, e))
                    shared += edge->length;
            }
        }
        pairs.push_back(ChamferNeighbour { g, shared });
    }
    if (pairs.size() < 2)
        return std::nullopt;
    // The order set here decides which two neighbours count as the joined faces; the remaining
    // ones, such as end faces, play no further part. Both lookups below succeed because the list
    // holds only numbers that faceAt has already resolved.
    sortChamferNeighbours(pairs);
    const FaceRecord& a = *faceAt(part, pairs[0].face);
    const FaceRecord& b = *faceAt(part, pairs[1].face);
    const gp_Dir nA = faceNormal(a);
    const gp_Dir nB = faceNormal(b);
    const double between = nA.Angle(nB);
    // Parallel or opposite planes have no corner line, and crossing their normals further down
    // would raise an exception.
    if (between <= 0.001 || between >= kPi - 0.001)
        return std::nullopt;
    const double dA = nF.Dot(nA);
    const double dB = nF.Dot(nB);
    // The values are cosines: 0.087 is about 85 degrees and 0.913 about 24, so the face's normal
    // must lie between those angles from each neighbour's. A 45 degree chamfer gives 0.707 twice
    // and a 30/60 one gives 0.866 and 0.5; both pass. A negative value, an angle over 90 degrees,
    // is refused.
    auto inBand = [](double d) { return d > 0.087 && d < 0.913; };
    if (!inBand(dA) || !inBand(dB))
        return std::nullopt;
    const gp_Dir corner = nA.Crossed(nB);
    // A chamfer runs along the corner it replaces, so its normal is square to the corner line;
    // 0.01 allows a tilt of about 0.6 degrees.
    if (std::abs(nF.Dot(corner)) > 0.01)
        return std::nullopt;

    ChamferCandidate c;
    c.face = face.index;
    c.width = planarWidth(part, face, nF);
    // Locally a top face between two 45 degree chamfers looks like a chamfer
    // between two faces; a chamfer is never wider than both faces it joins.
    if (c.width > planarWidth(part, a, nA) && c.width > planarWidth(part, b, nB))
        return std::nullopt;
    // The first angle and setback belong to neighbour a, the second ones to b. For equal legs
    // between square faces dA is 0.707 and the angle 45.
    c.angleDeg = std::acos(std::min(std::abs(dA), 1.0)) * 180.0 / kPi;
    c.angleDeg2 = std::acos(std::min(std::abs(dB), 1.0)) * 180.0 / kPi;
    c.setback = chamferSetback(part, face, a, a, b);
    c.setback2 = chamferSetback(part, face, b, a, b);
    // Only the arc to the first neighbour is asked, and any type other than concave counts as
    // convex.
    c.convex = graph.arcType(face.index, a.index) != FaceArcType::Concave;
    return c;
}

// The minor radius of a torus face; 0 for any other face.
double minorRadius(const FaceRecord& face)
{
    if (face.surfaceKind != SurfaceKind::Torus)
        return 0.0;
    const Handle(Geom_ToroidalSurface) torus = Handle(Geom_ToroidalSurface)::DownCast(BRep_Tool::Surface(face.face));
    return torus.IsNull() ? 0.0 : torus->MinorRadius();
}

// Whether two faces are pieces of one cylinder or one torus: a round face cut
// in pieces (a shaft split at its seams, a thread's core between the turns)
// runs on smoothly from one piece to the next without blending anything.
bool samePiecewiseSurface(const FaceRecord& a, const FaceRecord& b)
{
    constexpr double kSameSize = 0.001;
    if (a.surfaceKind != b.surfaceKind || !a.hasAxis || !b.hasAxis || !a.hasRadius || !b.hasRadius
        || std::abs(a.radius - b.radius) > kSameSize
        || !parallelEitherSense(a.axisDirection, b.axisDirection, kRecognitionAngleTolerance))
        return false;
    const gp_Vec between(a.axisOrigin, b.axisOrigin);
    const gp_Vec axis(a.axisDirection);
    // Pieces of one cylinder may have origins at different places along the axis. Crossing with
    // the unit axis drops that part: an offset of (0, 0, 30) along a z axis gives 0, while a
    // sideways offset of 5 gives 5 and fails.
    if (a.surfaceKind == SurfaceKind::Cylinder)
        return between.Crossed(axis).Magnitude() <= kSameSize;
    // One torus: the same centre and the same tube.
    return between.Magnitude() <= kSameSize && std::abs(minorRadius(a) - minorRadius(b)) <= kSameSize;
}

// How far round its axis a cylindrical face reaches, in radians: a full turn
// less the widest gap between the directions, seen from the axis, of points
// along its boundary.
double angularReach(const PartIndex& part, const FaceRecord& face)
{
    constexpr int kSamples = 16;
    // The frame's x direction is arbitrary, which does no harm because only gaps between angles
    // are used.
    const gp_Ax3 frame(face.axisOrigin, face.axisDirection);
    const gp_Vec x(frame.XDirection());
    const gp_Vec y(frame.YDirection());
    std::vector<double> angles;
    for (const int e : face.adjacentEdges) {
        const EdgeRecord* edge = edgeAt(part, e);
        if (edge == nullptr || edge->edge.IsNull() || BRep_Tool::Degenerated(edge->edge))
            continue;
        // An edge whose curve cannot be evaluated is passed over; points already taken from it
        // stay in the list.
        try {
            const BRepAdaptor_Curve curve(edge->edge);
            // Each edge gives 17 points. On a full circle the last falls on the first, leaving
            // gaps of 22.5 degrees, so a complete turn measures 337.5 degrees and not 360; a limit
            // compared with this result must leave room for that.
            for (int i = 0; i <= kSamples; ++i) {
                const gp_Vec from(face.axisOrigin,
                    curve.Value(
                        curve.FirstParameter() + (curve.LastParameter() - curve.FirstParameter()) * i / kSamples));
                const double a = from.Dot(x);
                const double b = from.Dot(y);
                // A point on the axis has no direction as seen from it, and its angle would be
                // noise.
                if (std::hypot(a, b) > kCoincidentPointTolerance)
                    angles.push_back(std::atan2(b, a));
            }
        } catch (const Standard_Failure&) {
        }
    }
    // Too few points to judge gives 0, so filletCandidate does not reject the face for its reach.
    if (angles.size() < 2)
        return 0.0;
    std::sort(angles.begin(), angles.end());
    // The gap across the jump from pi to -pi is not between sorted neighbours and is taken first.
    // Angles of -170 and 170 degrees give 20 here and 340 in the loop, so the reach is 20 degrees.
    double widestGap = angles.front() + 2.0 * kPi - angles.back();
    for (std::size_t i = 1; i < angles.size(); ++i)
        widestGap = std::max(widestGap, angles[i] - angles[i - 1]);
    return 2.0 * kPi - widestGap;
}

// A fillet needs at least one neighbour it meets smoothly that is not another piece of the same
// surface. The candidate carries the rounding radius and whether the material bulges outwards
// there.
std::optional<FilletCandidate> filletCandidate(
    const PartIndex& part, const FaceAdjacency& graph, const FaceRecord& face)
{
    // A rounding turns through about a half circle at most (a full round
    // between two parallel faces, a little more where a pocket's outline
    // rounds a corner past it): a cylinder reaching three quarters of the way
    // round its axis or farther is a shaft, a boss or a thread's core,
    // whatever meets it smoothly.
    constexpr double kWidestRounding = 1.5 * kPi;
    if (face.surfaceKind == SurfaceKind::Cylinder && face.hasAxis && angularReach(part, face) > kWidestRounding)
        return std::nullopt;

    const auto& neighbours = graph.neighboursOf(face.index);
    const bool smooth = std::any_of(neighbours.begin(), neighbours.end(), [&](std::int32_t g) {
        if (graph.arcType(face.index, g) != FaceArcType::Smooth)
            return false;
        // A neighbour number that resolves to no face cannot be compared and counts as a different
        // surface.
        const FaceRecord* other = faceAt(part, g);
        return other == nullptr || !samePiecewiseSurface(face, *other);
    });
    if (!smooth)
        return std::nullopt;
    FilletCandidate c;
    c.face = face.index;
    c.radius = face.radius;
    // On a torus the rounding radius is that of the tube, so the minor radius replaces the one in
    // the face record when the surface can be read as a torus.
    if (face.surfaceKind == SurfaceKind::Torus) {
        const Handle(Geom_ToroidalSurface) torus
            = Handle(Geom_ToroidalSurface)::DownCast(BRep_Tool::Surface(face.face));
        if (!torus.IsNull())
            c.radius = torus->MinorRadius();
    }
    // A face is convex when its outward normal points away from the axis:
    // forward on a surface whose own normal does, which a surface placed in a
    // left-handed frame (as fillets often are) does not.
    if (face.surfaceKind == SurfaceKind::Cylinder) {
        c.convex = face.outwardFromAxis;
        return c;
    }
    bool direct = true;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face.face);
    if (const auto torus = Handle(Geom_ToroidalSurface)::DownCast(surface); !torus.IsNull())
        direct = torus->Position().Direct();
    // The two conditions cancel each other: a reversed face on a left-handed torus compares false
    // with false and is convex, just like a forward face on a right-handed one.
    c.convex = (face.face.Orientation() == TopAbs_FORWARD) == direct;
    return c;
}

// Turns a scaled measurement into a key that can be compared exactly.
long long nearestInteger(double x)
{
    return static_cast<long long>(std::llround(x));
}

// Collects candidate indices with equal keys. Groups stand in the order their key first appears
// and indices within a group ascend; keys and groups grow together, so a position in one is valid
// in the other.
template <typename Candidate, typename Key>
std::vector<RecognitionGroup> groupByKey(const std::vector<Candidate>& candidates, Key key)
{
    std::vector<RecognitionGroup> groups;
    // decltype does not evaluate its operand, so front() is not called on an empty list.
    std::vector<decltype(key(candidates.front()))> keys;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto k = key(candidates[i]);
        const auto found = std::find(keys.begin(), keys.end(), k);
        if (found == keys.end()) {
            keys.push_back(k);
            groups.push_back({ i });
        } else {
            groups[static_cast<std::size_t>(found - keys.begin())].push_back(i);
        }
    }
    return groups;
}

} // namespace

// Measures from the first edge the chamfer shares with the neighbour to the line where the planes
// of a and b meet. One point of the edge is enough because chamferCandidate has already checked
// that the chamfer runs along that line.
double chamferSetback(const PartIndex& part, const FaceRecord& chamfer, const FaceRecord& neighbour,
    const FaceRecord& a, const FaceRecord& b)
{
    const EdgeRecord* shared = nullptr;
    for (const int e : chamfer.adjacentEdges) {
        const EdgeRecord* edge = edgeAt(part, e);
        if (edge != nullptr
            && std::find(edge->adjacentFaces.begin(), edge->adjacentFaces.end(), neighbour.index)
                != edge->adjacentFaces.end()) {
            shared = edge;
            break;
        }
    }
    if (shared == nullptr)
        return 0.0;
    const gp_XYZ nA = faceNormal(a).XYZ();
    const gp_XYZ nB = faceNormal(b).XYZ();
    const gp_XYZ d = nA.Crossed(nB);
    // For unit normals this is the squared sine of the angle between the planes: 1 when square,
    // near 0 when almost parallel, where the division below would blow up.
    const double t = d.SquareModulus();
    if (t < kSquaredCrossParallelTolerance)
        return 0.0;
    // A point on both planes, built from their distances to the origin along the normals. For a
    // top at z = 10 with normal z and a side at x = 20 with normal x, d is y and the point is (20,
    // 0, 10).
    const gp_XYZ l0 = (nA.Dot(a.centroid().XYZ()) * nB.Crossed(d) + nB.Dot(b.centroid().XYZ()) * d.Crossed(nA)) / t;
    const gp_XYZ line = d / std::sqrt(t);
    const gp_XYZ offset = shared->firstPoint.XYZ() - l0;
    // The distance of the edge point from the corner line. In the same example an edge point (18,
    // 5, 10) has offset (-2, 5, 0), and crossing it with y leaves 2.
    return line.Crossed(offset).Modulus();
}

BlendCandidates findBlends(const PartIndex& part, const FaceAdjacency& graph, const std::set<std::int32_t>& excluded)
{
    BlendCandidates found;
    // Candidates come out in the order of the part's faces, which the group indices later refer
    // to.
    for (const FaceRecord& face : part.faces) {
        if (excluded.count(face.index) != 0)
            continue;
        if (face.surfaceKind == SurfaceKind::Plane) {
            if (auto c = chamferCandidate(part, graph, face))
                found.chamfers.push_back(*c);
        } else if (face.surfaceKind == SurfaceKind::Cylinder || face.surfaceKind == SurfaceKind::Torus) {
            if (auto c = filletCandidate(part, graph, face))
                found.fillets.push_back(*c);
        }
    }
    return found;
}

// Writes the chamfer groups and then the fillet groups. An empty candidate list adds no feature.
std::vector<Feature> blendFeatures(const BlendCandidates& candidates)
{
    std::vector<Feature> features;
    if (!candidates.chamfers.empty()) {
        // Width is compared to 0.001 and the angles to 0.01 degrees: a width of 2.8284 at 45
        // degrees gives 2828, 4500, 4500. The setbacks are not part of the key.
        std::vector<RecognitionGroup> groups = groupByKey(candidates.chamfers, [](const ChamferCandidate& c) {
            return std::make_tuple(nearestInteger(c.width * 1000.0), nearestInteger(c.angleDeg * 100.0),
                nearestInteger(c.angleDeg2 * 100.0), c.convex);
        });
        // Letters are given by position, so sorting has to come before the ids are made.
        sortChamferGroups(groups, candidates.chamfers);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            // The first member supplies the sizes written for the whole group.
            const ChamferCandidate& first = candidates.chamfers[groups[g].front()];
            Feature f;
            f.id = QStringLiteral("chamfer-group-%1").arg(columnLetters(static_cast<std::int32_t>(g)));
            f.kind = FeatureKind::Chamfer;
            for (const std::uint64_t i : groups[g])
                f.faces.append(QStringLiteral("F%1").arg(candidates.chamfers[i].face));
            f.params.insert(QStringLiteral("count"), static_cast<int>(groups[g].size()));
            f.params.insert(QStringLiteral("width"), roundForJson(first.width));
            f.params.insert(QStringLiteral("angleDeg"), roundForJson(first.angleDeg));
            // A second angle or setback is written just when it differs from the first, so a
            // symmetric chamfer shows one of each.
            if (std::abs(first.angleDeg - first.angleDeg2) > 0.001)
                f.params.insert(QStringLiteral("angleDeg2"), roundForJson(first.angleDeg2));
            f.params.insert(QStringLiteral("setback"), roundForJson(first.setback));
            if (std::abs(first.setback - first.setback2) > 0.001)
                f.params.insert(QStringLiteral("setback2"), roundForJson(first.setback2));
            f.params.insert(QStringLiteral("convex"), first.convex);
            features.push_back(std::move(f));
        }
    }
    if (!candidates.fillets.empty()) {
        // Radius and convexity alone decide: a radius of 5.0004 becomes 5000 and joins one of 5.0,
        // and cylindrical and toroidal fillets may share a group, while an inside and an outside
        // rounding of one radius stay apart.
        std::vector<RecognitionGroup> groups = groupByKey(candidates.fillets,
            [](const FilletCandidate& c) { return std::make_tuple(nearestInteger(c.radius * 1000.0), c.convex); });
        sortFilletGroups(groups, candidates.fillets);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const FilletCandidate& first = candidates.fillets[groups[g].front()];
            Feature f;
            f.id = QStringLiteral("fillet-group-%1").arg(columnLetters(static_cast<std::int32_t>(g)));
            f.kind = FeatureKind::Fillet;
            for (const std::uint64_t i : groups[g])
                f.faces.append(QStringLiteral("F%1").arg(candidates.fillets[i].face));
            f.params.insert(QStringLiteral("count"), static_cast<int>(groups[g].size()));
            f.params.insert(QStringLiteral("radius"), roundForJson(first.radius));
            f.params.insert(QStringLiteral("convex"), first.convex);
            features.push_back(std::move(f));
        }
    }
    return features;
}

} // namespace velto
