/*
 * Finds the bends of a part by pairing coaxial cylinder faces of different radius, and accepts the
 * part when the radius differences agree. Cylinders are gathered first, because both the sweep sum
 * and the pairing compare each one with the others. The mean difference becomes the sheet
 * thickness and is then looked up in the catalogue passed by the caller. The process-wide
 * catalogue sits behind a getter and a setter; recognition itself does not read it.
 */
#include "recognition/steel/BentSheet.h"

#include "core/GeometryTolerances.h"
#include "recognition/steel/ProfileHelpers.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr double kCoaxial = 0.01;
constexpr double kOverlap = 0.01;
constexpr double kRadiusStep = 0.01;
constexpr double kSameRadius = 0.01;
// Largest minus smallest bend thickness: 2.00 with 2.04 passes, 2.00 with 2.06 does not.
constexpr double kThicknessSpread = 0.05;
constexpr double kDefaultTolerance = 0.3;

struct Candidate {
    int face = 0;
    double radius = 0.0;
    gp_Pnt origin;
    gp_Dir direction;
    double axialMin = 0.0;
    double axialMax = 0.0;
    double angleDeg = 0.0; // this face's own span
    double sweepDeg = 0.0; // summed over the coaxial faces of its radius
};

BentSheetCatalog& catalogInstance()
{
    static BentSheetCatalog instance;
    return instance;
}

// The span of a cylinder from the first arc of its own radius among its edges.
double arcAngleDeg(const PartIndex& part, const FaceRecord& face, double radius)
{
    for (const int e : face.adjacentEdges) {
        if (e < 1 || e > static_cast<int>(part.edges.size()))
            continue;
        const EdgeRecord& edge = part.edges[e - 1];
        // The lower bound on the radius keeps the division below away from zero. An arc 3.14 long
        // at radius 2 gives about 90 degrees. Without a matching arc the function returns 0, which
        // later rules the face out as an inner cylinder.
        if (edge.isCircle && edge.circleRadius > 0.01 && std::abs(edge.circleRadius - radius) <= 0.01)
            return edge.length / edge.circleRadius * 180.0 / M_PI;
    }
    return 0.0;
}

bool coaxial(const Candidate& a, const Candidate& b)
{
    const gp_Vec offset(a.origin, b.origin);
    // Crossing the unit direction with the offset gives the distance between the axes, so origins
    // that differ only along the axis still count as coaxial.
    return parallelEitherSense(a.direction, b.direction, kRecognitionAngleTolerance)
        && gp_Vec(a.direction).Crossed(offset).Magnitude() <= kCoaxial;
}

double overlap(const Candidate& a, const Candidate& b)
{
    // Ranges 0..10 and 8..20 give 2; 0..10 and 12..20 give -2, so a gap shows up as a negative
    // number.
    return std::min(a.axialMax, b.axialMax) - std::max(a.axialMin, b.axialMin);
}

} // namespace

const BentSheetCatalog& bentSheetCatalog()
{
    return catalogInstance();
}

void setBentSheetCatalog(BentSheetCatalog catalog)
{
    // Assigning into the existing instance keeps references from bentSheetCatalog() valid; they
    // see the new values at once.
    BentSheetCatalog& instance = catalogInstance();
    instance.thicknesses = std::move(catalog.thicknesses);
    instance.tolerance = catalog.tolerance;
}

BentSheetRecognition recognizeBentSheet(const PartIndex& part, const BentSheetCatalog& catalog)
{
    BentSheetRecognition result;
    std::vector<Candidate> candidates;
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Cylinder || !face.hasAxis || !face.hasRadius)
            continue;
        Candidate c;
        if (!faceAxialExtent(part, face, c.axialMin, c.axialMax))
            continue;
        c.face = face.index;
        c.radius = face.radius;
        c.origin = face.axisOrigin;
        c.direction = face.axisDirection;
        c.angleDeg = arcAngleDeg(part, face, face.radius);
        candidates.push_back(c);
    }
    if (candidates.empty())
        return result;

    // Exporters often split a cylinder into two or more faces around its
    // axis. Each piece alone looks like a bend of 180 degrees or less, so a
    // tube or a bore would pass for a bent sheet; the test uses the angle
    // summed over all coaxial faces of one radius that share an axial range.
    for (Candidate& c : candidates) {
        c.sweepDeg = 0.0;
        for (const Candidate& other : candidates) {
            if (std::abs(other.radius - c.radius) <= kSameRadius && coaxial(c, other) && overlap(c, other) > kOverlap)
                c.sweepDeg += other.angleDeg;
        }
    }

    std::vector<bool> taken(candidates.size(), false);
    std::vector<double> thicknesses;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (taken[i])
            continue;
        const Candidate& a = candidates[i];
        for (std::size_t j = i + 1; j < candidates.size(); ++j) {
            if (taken[j])
                continue;
            const Candidate& b = candidates[j];
            if (!coaxial(a, b) || overlap(a, b) <= kOverlap)
                continue;
            const double thickness = std::abs(a.radius - b.radius);
            // Equal radii mean two pieces of one split cylinder, not the two sides of a sheet.
            if (thickness <= kRadiusStep)
                continue;
            const Candidate& inner = a.radius < b.radius ? a : b;
            // Both tests are needed: two half-cylinders of a bore span 180 degrees each and pass
            // the first, but their sweep of 360 fails the second. Only the inner cylinder is
            // judged.
            if (!(inner.angleDeg > 5.0 && inner.angleDeg < 350.0) || inner.sweepDeg >= 350.0)
                continue;
            BentSheetBend bend;
            bend.radius = inner.radius;
            bend.angleDeg = inner.angleDeg;
            bend.axis = gp_Ax1(a.origin, a.direction);
            bend.faces = { faceIdText(a.face), faceIdText(b.face) };
            result.faces << bend.faces;
            result.bends.push_back(bend);
            thicknesses.push_back(thickness);
            // Marking both faces keeps a cylinder from serving in two bends. A partner that failed
            // a test above stays free for a later candidate.
            taken[i] = taken[j] = true;
            break;
        }
    }
    if (thicknesses.empty())
        return result;
    const auto [low, high] = std::minmax_element(thicknesses.begin(), thicknesses.end());
    // Leaving here keeps the bends and faces found so far, but recognized stays false and
    // thickness stays 0.
    if (*high - *low > kThicknessSpread)
        return result;
    result.recognized = true;
    double sum = 0.0;
    for (const double t : thicknesses)
        sum += t;
    result.thickness = sum / static_cast<double>(thicknesses.size());

    // A missed lookup only leaves catalogMatch false; the part remains recognized. With tolerance
    // 0.3, a mean of 2.02 matches an entry of 2.3, since they differ by 0.28.
    const double tolerance = catalog.tolerance > 0.0 ? catalog.tolerance : kDefaultTolerance;
    for (const double d : catalog.thicknesses) {
        if (d > 0.0 && std::abs(result.thickness - d) <= tolerance) {
            result.catalogMatch = true;
            break;
        }
    }
    return result;
}

} // namespace velto
