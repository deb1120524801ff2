/*
 * Rebuilds the flat stretches of a bent sheet from its bends. For each bend, planar faces tangent
 * to the inner and outer cylinder are matched and then paired across the sheet thickness. Pairs
 * are grouped by their two faces, so a stretch reached from several bends becomes one run with
 * several attachments. Each run then gets a direction pointing away from its first bend, and runs
 * with a single attachment also get a length and a tip.
 */
#include "recognition/steel/BentSheetRuns.h"

#include "core/GeometryTolerances.h"
#include "recognition/steel/ProfileHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace velto {

namespace {

constexpr double kAngle = kRecognitionAngleTolerance;
constexpr double kTangentDistance = 0.01;
constexpr double kReachesLine = 0.1;
constexpr double kBehind = 0.1;
constexpr double kDegenerate = 0.01;
constexpr double kAtTip = 0.01;

// One inner and outer face pair as seen from one bend. The bend is a zero-based index into the
// recognition, while messages count bends from 1. otherInner is the inner face across the bend, or
// -1 when the bend did not give exactly two pairs.
struct PairRecord {
    int bend = 0;
    int inner = 0;
    int outer = 0;
    int otherInner = -1;
    gp_Pnt tangentPoint;
};

template <typename Visit> void forEachEdgePoint(const PartIndex& part, const FaceRecord& face, Visit visit)
{
    for (const int e : face.adjacentEdges) {
        if (e < 1 || e > static_cast<int>(part.edges.size()))
            continue;
        visit(part.edges[e - 1].firstPoint);
        visit(part.edges[e - 1].lastPoint);
    }
}

// The part of `v` perpendicular to both a and n.
gp_Vec inPlane(const gp_Vec& v, const gp_Dir& a, const gp_Dir& n)
{
    // Removing the two components in turn works because a and n are perpendicular within the angle
    // tolerance: taking out the second does not bring back the first.
    gp_Vec r = v - gp_Vec(a) * v.Dot(gp_Vec(a));
    return r - gp_Vec(n) * r.Dot(gp_Vec(n));
}

} // namespace

// Finds the planar faces tangent to a cylinder about the axis, at most one per normal direction.
// Side is +1 for faces whose normal points towards the axis, as on the inside of a bend, and -1
// for faces pointing away from it.
std::vector<BentSheetTangentFace> matchRunFaces(const PartIndex& part, const gp_Ax1& axis, double radius, int side)
{
    std::vector<BentSheetTangentFace> result;
    const gp_Pnt origin = axis.Location();
    const gp_Dir a = axis.Direction();
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Plane || !face.hasAxis)
            continue;
        const gp_Dir n = faceNormal(face);
        if (std::abs(M_PI / 2.0 - n.Angle(a)) > kAngle)
            continue;
        const gp_Vec toAxis(face.centroid(), origin);
        // Signed distance of the axis from the face plane. With inner radius 3 and thickness 2,
        // inner faces give 3 and outer faces give -5.
        if (std::abs(toAxis.Dot(gp_Vec(n)) - side * radius) > kTangentDistance)
            continue;
        const gp_Pnt lineOrigin = origin.Translated(gp_Vec(n) * (-side * radius));
        // A plane can be tangent while its face lies elsewhere on the part, so some edge end point
        // must come close to the tangent line. The component along the axis is removed, so
        // position along the bend does not matter.
        double nearest = std::numeric_limits<double>::max();
        forEachEdgePoint(part, face, [&](const gp_Pnt& p) {
            const gp_Vec v(lineOrigin, p);
            nearest = std::min(nearest, (v - gp_Vec(a) * v.Dot(gp_Vec(a))).Magnitude());
        });
        if (nearest > kReachesLine)
            continue;
        // Faces with the same normal are pieces of one side of the bend; the largest stands for
        // them, and on equal areas the first stays.
        auto same = std::find_if(result.begin(), result.end(),
            [&n](const BentSheetTangentFace& entry) { return entry.normal.Angle(n) <= kAngle; });
        if (same == result.end()) {
            result.push_back({ n, face.index, face.area() });
        } else if (face.area() > same->area) {
            *same = { n, face.index, face.area() };
        }
    }
    return result;
}

std::vector<BentSheetRun> buildBentSheetRuns(
    const PartIndex& part, const BentSheetRecognition& recognition, QStringList* messages)
{
    auto report = [messages](const QString& text) {
        if (messages)
            messages->append(text);
    };
    const double t = recognition.thickness;
    // Keyed by the lower and higher face number of a pair, so two bends that touch the same web
    // add their records to one entry.
    std::map<std::pair<int, int>, std::vector<PairRecord>> byKey;
    for (std::size_t m = 0; m < recognition.bends.size(); ++m) {
        const BentSheetBend& bend = recognition.bends[m];
        const gp_Pnt origin = bend.axis.Location();
        const gp_Dir a = bend.axis.Direction();
        const auto inner = matchRunFaces(part, bend.axis, bend.radius, +1);
        const auto outer = matchRunFaces(part, bend.axis, bend.radius + t, -1);
        // Only reported: the faces that were found still go through pairing.
        if (inner.size() != 2) {
            report(QStringLiteral("bend-%1: expected 2 tangent inner faces, found %2").arg(m + 1).arg(inner.size()));
        }
        std::vector<PairRecord> pairs;
        for (const BentSheetTangentFace& p : inner) {
            const FaceRecord* pf = faceNumbered(part, p.face);
            auto q = std::find_if(outer.begin(), outer.end(), [&](const BentSheetTangentFace& candidate) {
                // The two sides of a sheet face opposite ways, so their normals must be about 180
                // degrees apart.
                if (M_PI - candidate.normal.Angle(p.normal) > kAngle)
                    return false;
                const FaceRecord* qf = faceNumbered(part, candidate.face);
                // Measured along the inner normal, the outer plane must lie one thickness behind
                // the inner one. A face at the same distance in front gives -t and is refused.
                return std::abs(gp_Vec(qf->centroid(), pf->centroid()).Dot(gp_Vec(p.normal)) - t) <= kBehind;
            });
            if (q == outer.end()) {
                report(QStringLiteral("bend-%1: no outer face pairs the inner face F%2").arg(m + 1).arg(p.face));
                continue;
            }
            // Slides along the axis to the level of the face's centroid, then drops one radius
            // against the normal to reach the tangent line. Being level with the centroid keeps
            // the later run direction square to the bend.
            const double along = gp_Vec(origin, pf->centroid()).Dot(gp_Vec(a));
            const gp_Pnt tangent = origin.Translated(gp_Vec(a) * along).Translated(gp_Vec(p.normal) * (-bend.radius));
            pairs.push_back({ static_cast<int>(m), p.face, q->face, -1, tangent });
        }
        if (pairs.size() == 2) {
            pairs[0].otherInner = pairs[1].inner;
            pairs[1].otherInner = pairs[0].inner;
        }
        for (const PairRecord& pair : pairs)
            byKey[{ std::min(pair.inner, pair.outer), std::max(pair.inner, pair.outer) }].push_back(pair);
    }

    std::vector<BentSheetRun> runs;
    for (auto& [key, records] : byKey) {
        // Attachments follow bend order, and the first one supplies the axis and tangent point
        // from which the run is measured.
        std::stable_sort(
            records.begin(), records.end(), [](const PairRecord& x, const PairRecord& y) { return x.bend < y.bend; });
        BentSheetRun run;
        run.innerFace = records.front().inner;
        run.outerFace = records.front().outer;
        for (const PairRecord& r : records)
            run.attachments.push_back({ r.bend, r.otherInner, r.tangentPoint });

        const FaceRecord* innerFace = faceNumbered(part, run.innerFace);
        const FaceRecord* outerFace = faceNumbered(part, run.outerFace);
        const gp_Dir a = recognition.bends[static_cast<std::size_t>(records.front().bend)].axis.Direction();
        const gp_Pnt T = records.front().tangentPoint;
        const gp_Dir n = faceNormal(*innerFace);
        // Points from the bend line into the flat face, so positive distances along it lead away
        // from the bend.
        gp_Vec v = inPlane(gp_Vec(T, innerFace->centroid()), a, n);
        // When the centroid sits almost on the bend line it gives no usable direction, so the edge
        // point farthest from that line is used instead.
        if (v.Magnitude() <= kDegenerate) {
            forEachEdgePoint(part, *innerFace, [&](const gp_Pnt& p) {
                const gp_Vec w = inPlane(gp_Vec(T, p), a, n);
                if (w.Magnitude() > v.Magnitude())
                    v = w;
            });
        }
        // Must come before gp_Dir is built, because its constructor throws on a zero-length
        // vector. The skipped run does not reach the result.
        if (v.Magnitude() <= kDegenerate) {
            report(QStringLiteral("run F%1: degenerate run direction, skipped").arg(run.innerFace));
            continue;
        }
        run.direction = gp_Dir(v);
        run.freeEnd = run.attachments.size() == 1;
        if (run.freeEnd) {
            const gp_Vec d(run.direction);
            auto reach = [&](const gp_Pnt& p) { return d.Dot(gp_Vec(T, p)); };
            double length = -std::numeric_limits<double>::max();
            // Both faces are searched, since one side of the sheet can reach further than the
            // other. Length counts from the tangent point, so the bend's curved part is not
            // included.
            for (const FaceRecord* f : { innerFace, outerFace })
                forEachEdgePoint(part, *f, [&](const gp_Pnt& p) { length = std::max(length, reach(p)); });
            run.length = length;

            const FaceRecord* tip = nullptr;
            for (const FaceRecord* f : { innerFace, outerFace }) {
                for (const int e : f->adjacentEdges) {
                    if (e < 1 || e > static_cast<int>(part.edges.size()))
                        continue;
                    for (const int adjacent : part.edges[e - 1].adjacentFaces) {
                        if (adjacent == run.innerFace || adjacent == run.outerFace)
                            continue;
                        const FaceRecord* c = faceNumbered(part, adjacent);
                        if (!c || c->surfaceKind != SurfaceKind::Plane || !c->hasAxis)
                            continue;
                        // A tip face looks outwards along the run; side walls are perpendicular to
                        // it and drop out here.
                        if (faceNormal(*c).Angle(run.direction) > kAngle)
                            continue;
                        // Rejects end faces that stop short, such as the floor of a notch at 30 on
                        // a run of length 40.
                        if (std::abs(reach(c->centroid()) - length) > kAtTip)
                            continue;
                        if (!tip || c->area() > tip->area())
                            tip = c;
                    }
                }
            }
            if (tip) {
                run.tipFace = tip->index;
                run.tipPoint = tip->centroid();
            } else {
                // Without a flat tip face, for example at a rounded end, the tip point is the mean
                // of the edge end points at full length. tipFace is left unset, and the flange
                // dimension then refers to the inner face.
                gp_XYZ sum(0.0, 0.0, 0.0);
                int count = 0;
                for (const FaceRecord* f : { innerFace, outerFace }) {
                    forEachEdgePoint(part, *f, [&](const gp_Pnt& p) {
                        if (std::abs(reach(p) - length) <= kAtTip) {
                            sum += p.XYZ();
                            ++count;
                        }
                    });
                }
                if (count > 0)
                    run.tipPoint = gp_Pnt(sum / count);
            }
        }
        runs.push_back(std::move(run));
    }
    // The order decides the sequence of the dimensions and which free run carries the thickness.
    std::stable_sort(runs.begin(), runs.end(), [](const BentSheetRun& x, const BentSheetRun& y) {
        return std::min(x.innerFace, x.outerFace) < std::min(y.innerFace, y.outerFace);
    });
    return runs;
}

} // namespace velto
