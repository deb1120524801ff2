/*
 * Decides whether a part is a single L-shaped section and plans the linear dimensions for one that
 * is. recognizeAngleSteel fixes the member's axis, pairs planar faces along it into two legs of
 * similar thickness, and has isOneLProfile check the rest of the body against the L those legs
 * describe. Only then are the rounded edges sorted into heel and toes and the result filled in.
 * dimensionAngleSteel takes that result together with the same part, looks the leg faces up again
 * by their ids and measures them in the frame of the two leg normals and the axis.
 */
#include "recognition/steel/AngleSteel.h"

#include "core/GeometryTolerances.h"
#include "core/ReferenceIds.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velto {

namespace {

constexpr double kAngle = kSteelSectionAngleTolerance;
// Serves as a distance and also as a limit on dot products of unit vectors, where 0.01 means about
// 0.57 degrees away from square.
constexpr double kLength = 0.01;
// Share of the member's length a face must cover to count as part of its section: 650 on a member
// of 1000.
constexpr double kAlongAxis = 0.65;

struct LegCandidate {
    int face = 0;
    gp_Dir normal;
    double area = 0.0;
    gp_Pnt centroid;
};

struct Opposite {
    int face = 0;
    double gap = 0.0;
};

// Finds the nearest face that looks the opposite way and lies behind x, which makes the gap the
// thickness of material between the two. Gives nothing when no such face exists.
std::optional<Opposite> oppositeOf(const LegCandidate& x, const std::vector<LegCandidate>& candidates)
{
    double best = std::numeric_limits<double>::max();
    double bestArea = -1.0;
    int bestFace = 0;
    for (const LegCandidate& other : candidates) {
        if (other.face == x.face || M_PI - other.normal.Angle(x.normal) > kAngle)
            continue;
        // Measured along x's outward normal, so it is positive only when the other face lies
        // behind x. With x at 10 facing up and the other at 0 facing down the gap is 10; two faces
        // looking at each other across a slot give a negative one.
        const double gap = x.normal.XYZ().Dot(x.centroid.XYZ() - other.centroid.XYZ());
        if (gap <= kLength)
            continue;
        // Gaps within 0.01 count as equal, and the larger face wins. After a face at 8.000 with
        // area 50, one at 8.005 with area 300 replaces it.
        if (gap < best - kLength || (std::abs(gap - best) <= kLength && other.area > bestArea)) {
            best = gap;
            bestArea = other.area;
            bestFace = other.face;
        }
    }
    if (bestFace == 0)
        return std::nullopt;
    return Opposite { bestFace, best };
}

double extentAlong(const PartIndex& part, const FaceRecord& face, const gp_Dir& direction)
{
    double lo = 0.0;
    double hi = 0.0;
    faceExtentAlong(part, face, direction, lo, hi);
    return hi - lo;
}

// A cylinder is concave (a root fillet) when its outward normal points
// towards its axis. The face's orientation flag alone does not tell: it
// depends on which way the surface itself was parametrised.
bool isConcave(const FaceRecord& face)
{
    double u0 = 0.0;
    double u1 = 0.0;
    double v0 = 0.0;
    double v1 = 0.0;
    BRepTools::UVBounds(face.face, u0, u1, v0, v1);
    const gp_Pnt p = BRepAdaptor_Surface(face.face).Value((u0 + u1) / 2.0, (v0 + v1) / 2.0);
    gp_Vec radial(face.axisOrigin, p);
    // Removing the part along the axis leaves the vector from the axis straight out to the surface
    // point. If that is (5, 0) and the normal is (-1, 0), the product is -5 and the face is
    // concave.
    radial -= gp_Vec(face.axisDirection) * radial.Dot(gp_Vec(face.axisDirection));
    return radial.Dot(gp_Vec(faceNormal(face))) < 0.0;
}

// The part's cross-section is one L: the outer faces of the two legs are
// the extremes of the body across the axis, the section spans exactly leg A
// and leg B, and every face along the axis lies on one of the L's six
// planes (the outer and inner face of each leg and the toe end of each),
// notches and copes aside. A hole through the part crosses a leg at right
// angles. A frame of plates,
// a block with a web or a plate with pockets passes the leg test on two of
// its walls, and fails here.
bool isOneLProfile(const PartIndex& part, const gp_Dir& axis, const LegCandidate& legA, const LegCandidate& legB,
    double gapA, double gapB, double widthA, double widthB, double length, double tolerance)
{
    const gp_Dir& nA = legA.normal;
    const gp_Dir& nB = legB.normal;
    const double outerA = nA.XYZ().Dot(legA.centroid.XYZ());
    const double outerB = nB.XYZ().Dot(legB.centroid.XYZ());

    double minA = std::numeric_limits<double>::max();
    double maxA = -std::numeric_limits<double>::max();
    double minB = minA;
    double maxB = maxA;
    // The extremes found here are held against the two legs. Leg A's width lies along nB and leg
    // B's along nA, so with widths of 60 and 40 the body must measure 40 along nA and 60 along nB.
    for (const VertexRecord& v : part.vertices) {
        if (!v.inBody)
            continue;
        const double a = nA.XYZ().Dot(v.point.XYZ());
        const double b = nB.XYZ().Dot(v.point.XYZ());
        minA = std::min(minA, a);
        maxA = std::max(maxA, a);
        minB = std::min(minB, b);
        maxB = std::max(maxB, b);
    }
    // Leg A's face runs across nB, leg B's across nA.
    if (std::abs(maxA - outerA) > tolerance || std::abs(maxB - outerB) > tolerance
        || std::abs((maxA - minA) - widthB) > tolerance || std::abs((maxB - minB) - widthA) > tolerance)
        return false;

    // A plane of the L, given by a leg normal, the sense in which the outward normal of a face on
    // it points along that normal, and its position along it. The normal is held by reference to a
    // leg that outlives the array.
    struct Plane {
        const gp_Dir& normal;
        double sense;
        double position;
    };
    // With outerA 40, gapA 5 and widthB 40, the planes along nA stand at 40 for the outer face, 35
    // for the inner one and 0 for the toe end of leg B.
    const Plane planes[] = {
        { nA, 1.0, outerA },
        { nA, -1.0, outerA - gapA },
        { nA, -1.0, outerA - widthB },
        { nB, 1.0, outerB },
        { nB, -1.0, outerB - gapB },
        { nB, -1.0, outerB - widthA },
    };
    for (const FaceRecord& face : part.faces) {
        if (!face.inBody || !face.hasAxis)
            continue;
        if (face.surfaceKind == SurfaceKind::Cylinder) {
            // A cylinder must run along the member, like a fillet, or square through one of the
            // legs, like a bolt hole; any other direction rules the part out.
            if (!parallelEitherSense(face.axisDirection, axis, kAngle)
                && !parallelEitherSense(face.axisDirection, nA, kAngle)
                && !parallelEitherSense(face.axisDirection, nB, kAngle))
                return false;
            continue;
        }
        if (face.surfaceKind != SurfaceKind::Plane)
            continue;
        const gp_Dir n = faceNormal(face);
        if (std::abs(n.Dot(axis)) > kLength)
            continue; // an end, square or mitred
        const gp_XYZ c = face.centroid().XYZ();
        // Direction and position must both match. A face at the right height that looks the other
        // way, such as the far wall of a channel, is not on the L.
        const bool onL = std::any_of(std::begin(planes), std::end(planes), [&](const Plane& plane) {
            return n.Dot(plane.normal) * plane.sense >= std::cos(kAngle)
                && std::abs(plane.normal.XYZ().Dot(c) - plane.position) <= tolerance;
        });
        // A notch or cope cut into a leg is local; a wall running along the
        // member belongs to its section.
        if (!onL && extentAlong(part, face, axis) >= kAlongAxis * length)
            return false;
    }
    return true;
}

} // namespace

// Every failed test returns the default result; recognized is set only once all of them have
// passed.
AngleSteelRecognition recognizeAngleSteel(const PartIndex& part)
{
    AngleSteelRecognition result;
    if (part.faces.size() <= 3 || part.vertices.empty())
        return result;

    struct AxisGroup {
        gp_Dir direction;
        double area = 0.0;
    };
    std::vector<AxisGroup> groups;
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Cylinder || !face.hasAxis)
            continue;
        // Cylinders are grouped by direction in either sense, and a group keeps the direction of
        // its first face. The group with the most area gives the axis, the earlier one on a tie.
        auto group = std::find_if(groups.begin(), groups.end(),
            [&](const AxisGroup& g) { return parallelEitherSense(g.direction, face.axisDirection, kAngle); });
        if (group == groups.end())
            groups.push_back({ face.axisDirection, face.area() });
        else
            group->area += face.area();
    }
    gp_Dir axis;
    if (!groups.empty()) {
        const AxisGroup* best = &groups.front();
        for (const AxisGroup& g : groups) {
            if (g.area > best->area)
                best = &g;
        }
        axis = best->direction;
    } else {
        if (!part.hasBounds())
            return result;
        // Without cylinders the longest side of the bounding box is the axis; equal sides prefer
        // X, then Y.
        const gp_XYZ e = part.boundsMax().XYZ() - part.boundsMin().XYZ();
        if (e.X() >= e.Y() && e.X() >= e.Z())
            axis = gp_Dir(1.0, 0.0, 0.0);
        else if (e.Y() >= e.Z())
            axis = gp_Dir(0.0, 1.0, 0.0);
        else
            axis = gp_Dir(0.0, 0.0, 1.0);
    }

    double lo = std::numeric_limits<double>::max();
    double hi = -std::numeric_limits<double>::max();
    for (const VertexRecord& v : part.vertices) {
        const double s = axis.XYZ().Dot(v.point.XYZ());
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    const double length = hi - lo;
    // Written as a negation so that a length that is not a number is rejected too.
    if (!(length > kLength))
        return result;

    std::vector<LegCandidate> candidates;
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Plane || !face.hasAxis)
            continue;
        const gp_Dir n = faceNormal(face);
        if (std::abs(n.Dot(axis)) > kLength)
            continue;
        candidates.push_back({ face.index, n, face.area(), face.centroid() });
    }
    // An outer and an inner face for each of two legs make four the least possible.
    if (candidates.size() < 4)
        return result;
    // Largest first, so the search below settles on the biggest faces that qualify; the stable
    // sort keeps equal areas in part order.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const LegCandidate& a, const LegCandidate& b) { return a.area > b.area; });

    // These point into candidates, which must not grow or be reordered from here on.
    const LegCandidate* legA = nullptr;
    const LegCandidate* legB = nullptr;
    Opposite oppositeA;
    Opposite oppositeB;
    for (std::size_t i = 0; i < candidates.size() && !legA; ++i) {
        const auto a = oppositeOf(candidates[i], candidates);
        if (!a)
            continue;
        for (std::size_t j = i + 1; j < candidates.size(); ++j) {
            if (std::abs(candidates[j].normal.Dot(candidates[i].normal)) > kLength)
                continue;
            const auto b = oppositeOf(candidates[j], candidates);
            if (!b)
                continue;
            // The thicknesses may differ by 15 percent of the larger, and by at least 0.15. Gaps
            // of 10 and 11.4 pass, since 1.4 is below 1.71; 10 and 12 fail, since 2 is above 1.8.
            // For thin sheet the fixed floor rules: 0.5 and 0.6 pass.
            if (std::abs(a->gap - b->gap) <= std::max(0.15 * std::max(a->gap, b->gap), 0.15)) {
                legA = &candidates[i];
                legB = &candidates[j];
                oppositeA = *a;
                oppositeB = *b;
                break;
            }
        }
    }
    if (!legA)
        return result;

    const FaceRecord& faceA = part.faces[static_cast<std::size_t>(legA->face - 1)];
    const FaceRecord& faceB = part.faces[static_cast<std::size_t>(legB->face - 1)];
    // Square to both the axis and the leg's normal, this direction lies in the leg's face and runs
    // across its width.
    const gp_Dir dA = axis.Crossed(legA->normal);
    const gp_Dir dB = axis.Crossed(legB->normal);
    const double widthA = extentAlong(part, faceA, dA);
    const double widthB = extentAlong(part, faceB, dB);
    const double thickness = (oppositeA.gap + oppositeB.gap) / 2.0;
    // Legs of 60 and 40 must be thinner than 20; anything stockier is treated as a block rather
    // than an angle.
    if (widthA <= kLength || widthB <= kLength || thickness >= 0.5 * std::min(widthA, widthB))
        return result;
    if (extentAlong(part, faceA, axis) < kAlongAxis * length || extentAlong(part, faceB, axis) < kAlongAxis * length)
        return result;
    // The legs' thicknesses may differ by the same share the leg test allows.
    const double tolerance = std::max(0.15 * thickness, 0.15);
    if (!isOneLProfile(part, axis, *legA, *legB, oppositeA.gap, oppositeB.gap, widthA, widthB, length, tolerance))
        return result;

    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Cylinder || !face.hasAxis || !face.hasRadius)
            continue;
        // Roundings shorter than the required share of the length belong to local cuts and are
        // left out.
        if (!parallelEitherSense(face.axisDirection, axis, kAngle)
            || extentAlong(part, face, axis) < kAlongAxis * length)
            continue;
        if (isConcave(face)) {
            // The largest concave radius becomes the heel. Convex faces are all listed as toes,
            // and the toe radius is that of the last one met.
            if (face.radius > result.heelRadius) {
                result.heelRadius = face.radius;
                result.heelFace = faceIdText(face.index);
            }
        } else {
            result.toeFaces << faceIdText(face.index);
            result.toeRadius = face.radius;
        }
    }

    result.recognized = true;
    result.referencePoint = faceA.centroid();
    result.axis = axis;
    result.length = length;
    result.legA = widthA;
    result.legB = widthB;
    result.thickness = thickness;
    result.legANormal = legA->normal;
    result.legBNormal = legB->normal;
    result.legAFace = faceIdText(legA->face);
    result.legAOppositeFace = faceIdText(oppositeA.face);
    result.legBFace = faceIdText(legB->face);
    result.legBOppositeFace = faceIdText(oppositeB.face);
    // The order is relied on elsewhere: angleSectionProfile reads positions 0 and 2 as the two leg
    // faces. The heel and toes, which may be missing, therefore come last.
    result.faces << result.legAFace << result.legAOppositeFace << result.legBFace << result.legBOppositeFace;
    if (!result.heelFace.isEmpty())
        result.faces << result.heelFace;
    result.faces << result.toeFaces;
    return result;
}

AngleSteelDimensionPlan dimensionAngleSteel(const PartIndex& part, const AngleSteelRecognition& recognition)
{
    AngleSteelDimensionPlan plan;
    if (!recognition.recognized) {
        plan.messages << QStringLiteral("part is not a recognized angle steel");
        return plan;
    }
    const FaceRecord* fa = faceByRef(part, recognition.legAFace);
    const FaceRecord* fb = faceByRef(part, recognition.legBFace);
    if (!fa || !fb) {
        plan.messages << QStringLiteral("angle profile faces unresolved");
        return plan;
    }
    const gp_Dir nA = recognition.legANormal;
    const gp_Dir nB = recognition.legBNormal;
    const gp_Dir axis = recognition.axis;
    // o and q are the positions of the two leg planes, each along its own normal; together they
    // fix the outer corner line of the L.
    const double o = nA.XYZ().Dot(fa->centroid().XYZ());
    const double q = nB.XYZ().Dot(fb->centroid().XYZ());
    double u = std::numeric_limits<double>::max();
    double v = -std::numeric_limits<double>::max();
    for (const VertexRecord& vertex : part.vertices) {
        const double s = axis.XYZ().Dot(vertex.point.XYZ());
        u = std::min(u, s);
        v = std::max(v, s);
    }
    // The cross-section dimensions are all placed at mid-length.
    const double m = (u + v) / 2.0;
    double C = 0.0;
    double D = 0.0;
    double E = 0.0;
    double F = 0.0;
    // C and D bound leg A's face along nB, E and F leg B's face along nA, so D - C and F - E are
    // the leg widths.
    faceExtentAlong(part, *fa, nB, C, D);
    faceExtentAlong(part, *fb, nA, E, F);

    // Builds a point from its position along nA, nB and the axis. These are square to one another
    // within the recognition limits, so the three values act as plain coordinates.
    auto at = [&](double alpha, double beta, double gamma) { return combine(nA, alpha, nB, beta, axis, gamma); };
    auto make = [&](const QString& key, const QString& first, const gp_Pnt& p1, const QString& second, const gp_Pnt& p2,
                    const gp_Dir& direction, double value, const gp_Dir& side, const gp_Dir& view) {
        return makeLinearDimension(part, key, first, p1, second, p2, direction, value, side, view);
    };
    const QString& a = recognition.legAFace;
    const QString& b = recognition.legBFace;
    plan.legs.push_back(make(QStringLiteral("leg-A"), a, at(o, C, m), a, at(o, D, m), nB, D - C, nA, axis));
    plan.legs.push_back(make(QStringLiteral("leg-B"), b, at(E, q, m), b, at(F, q, m), nA, F - E, nB, axis));

    const bool dNearer = std::abs(D - q) <= std::abs(C - q);
    const double V = dNearer ? D : C;
    const double W = dNearer ? C : D;
    const gp_Dir side = W >= V ? nB : nB.Reversed();
    plan.thicknessDimensions.push_back(make(QStringLiteral("thickness"), a, at(o, V, m), recognition.legAOppositeFace,
        at(o - recognition.thickness, V, m), nA, recognition.thickness, side, axis));
    // Runs along the outer corner line from the lowest to the highest vertex position on the axis,
    // with one end tied to each leg face.
    plan.lengthDimensions.push_back(
        make(QStringLiteral("length"), a, at(o, q, u), b, at(o, q, v), axis, v - u, nA, nA));
    return plan;
}

} // namespace velto
