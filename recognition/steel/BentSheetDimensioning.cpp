/*
 * Turns recognized bends into dimensions by first rebuilding the flat runs between them. A run
 * with one bend yields an inside flange length, and a run with two yields a web length; both come
 * from intersecting a line along the run with the planes of the neighbouring inner faces. The
 * first free run also carries the thickness dimension, and the tightest bend gets a radius note.
 * Steps that cannot be resolved add a message and the rest of the plan goes on, except that
 * missing bends or runs end it early.
 */
#include "recognition/steel/BentSheetDimensioning.h"

#include "core/GeometryTolerances.h"
#include "core/ReferenceIds.h"
#include "core/SubShapeId.h"
#include "recognition/steel/BentSheetRuns.h"
#include "recognition/steel/ProfileHelpers.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto {

namespace {

// Limit on the cosine between a run's direction and a neighbouring face's normal. A square bend
// gives 1 in magnitude; 0.2 corresponds to a bend about 11.5 degrees away from flat or from fully
// folded back.
constexpr double kShallow = 0.2;
constexpr double kSameRadius = 0.01;

gp_Pnt projectOntoPlane(const gp_Pnt& p, const FaceRecord& face)
{
    const gp_Vec n(faceNormal(face));
    // The dot product is the signed height of p above the face plane; a point 3 above it moves by
    // -3 along the normal.
    return p.Translated(n * -gp_Vec(face.centroid(), p).Dot(n));
}

QString faceRef(const PartIndex& part, int number)
{
    return scopedSubShapeId(part, SubShapeKind::Face, number);
}

BentSheetDimensionEntry entry(const QString& key, const QString& firstRef, const gp_Pnt& firstPoint,
    const QString& secondRef, const gp_Pnt& secondPoint, const gp_Dir& direction, double value)
{
    BentSheetDimensionEntry e;
    e.key = key;
    e.firstRef = firstRef;
    e.firstPoint = firstPoint;
    e.secondRef = secondRef;
    e.secondPoint = secondPoint;
    e.direction = direction;
    // The direction has to be stored before this call, which works on the stored member.
    e.axisIndex = globalAxisIndex(e.direction);
    // Callers may pass a signed distance, whose sign depends on which way the run points.
    e.value = std::abs(value);
    return e;
}

gp_Pnt parameterMiddle(const FaceRecord& face)
{
    double u0 = 0.0;
    double u1 = 0.0;
    double v0 = 0.0;
    double v1 = 0.0;
    BRepTools::UVBounds(face.face, u0, u1, v0, v1);
    // The middle of the parameter ranges lies on the cylinder surface itself, whereas the centroid
    // of a curved face generally lies off it.
    return BRepAdaptor_Surface(face.face).Value((u0 + u1) / 2.0, (v0 + v1) / 2.0);
}

void addRadiusNote(
    const PartIndex& part, const BentSheetRecognition& recognition, bool japanese, BentSheetDimensionPlan& plan)
{
    std::size_t b = 0;
    for (std::size_t i = 1; i < recognition.bends.size(); ++i) {
        // A later bend wins only if it is tighter by more than the tolerance, so near ties stay
        // with the earlier one: 2.000 then 1.995 keeps the first.
        if (recognition.bends[b].radius - kSameRadius > recognition.bends[i].radius)
            b = i;
    }
    const BentSheetBend& bend = recognition.bends[b];
    const double R = bend.radius;
    for (const QString& id : bend.faces) {
        if (!id.startsWith(QLatin1Char('F')))
            continue;
        const FaceRecord* face = faceByRef(part, id);
        // The bend lists its inner and outer face in face order, not by role, so the inner one is
        // picked by its radius. The outer radius differs by the sheet thickness and fails here.
        if (!face || !face->hasRadius || std::abs(face->radius - R) > kSameRadius)
            continue;
        const EdgeRecord* arc = nullptr;
        double best = std::numeric_limits<double>::max();
        for (const int e : face->adjacentEdges) {
            if (e < 1 || e > static_cast<int>(part.edges.size()))
                continue;
            const EdgeRecord& edge = part.edges[e - 1];
            const double difference = std::abs(edge.circleRadius - R);
            // Keeps the arc closest to R; on an exact tie the later edge wins.
            if (edge.isCircle && difference <= kSameRadius && difference <= best) {
                best = difference;
                arc = &edge;
            }
        }
        if (!arc) {
            plan.messages << QStringLiteral("bend-%1: no arc edge of radius %2, radius note skipped")
                                 .arg(b + 1)
                                 .arg(QString::number(R, 'g', QLocale::FloatingPointShortest));
            return;
        }
        BentSheetNoteEntry note;
        note.kind = QStringLiteral("radius");
        note.key = QStringLiteral("bend-%1").arg(b + 1);
        note.edgeRef = scopedSubShapeId(part, SubShapeKind::Edge, arc->index);
        note.label = japanese ? QStringLiteral("最小曲げR") : QStringLiteral("bend radius R");
        note.anchorPoint = parameterMiddle(*face);
        note.normal = faceNormal(*face);
        note.axisDirection = bend.axis.Direction();
        plan.radiusNotes.push_back(note);
        return;
    }
    plan.messages << QStringLiteral("bend-%1: inner cylinder not resolved, radius note skipped").arg(b + 1);
}

} // namespace

BentSheetDimensionPlan dimensionBentSheet(
    const PartIndex& part, const BentSheetRecognition& recognition, bool japaneseLabels)
{
    BentSheetDimensionPlan plan;
    if (!recognition.recognized || recognition.bends.empty()) {
        plan.messages << QStringLiteral("no bends recognized");
        return plan;
    }
    // Set before the runs are built, so a plan without runs still has a view along the first bend.
    plan.viewDirection = recognition.bends.front().axis.Direction();
    const double t = recognition.thickness;
    // Sharing the message list puts the run builder's reports ahead of those added below.
    const std::vector<BentSheetRun> runs = buildBentSheetRuns(part, recognition, &plan.messages);
    if (runs.empty()) {
        plan.messages << QStringLiteral("no straight runs recognized");
        return plan;
    }

    for (const BentSheetRun& run : runs) {
        const FaceRecord* inner = faceNumbered(part, run.innerFace);
        const gp_Vec d(run.direction);
        const gp_Dir side = faceNormal(*inner);
        if (run.attachments.size() == 1) {
            const int J = run.attachments.front().otherInnerFace;
            const FaceRecord* other = faceNumbered(part, J);
            // A neighbour number of -1 means the bend did not yield two face pairs, so there is
            // nothing to measure to.
            if (J <= 0 || !other) {
                plan.messages << QStringLiteral("run F%1: no adjacent inner face to measure to").arg(run.innerFace);
                continue;
            }
            const gp_Vec nJ(faceNormal(*other));
            // As k nears zero the run lies almost parallel to the neighbour's plane, and the
            // division below would throw the intersection far away.
            const double k = nJ.Dot(d);
            if (std::abs(k) < kShallow) {
                plan.messages << QStringLiteral("run F%1: bend too shallow for an inside flange dimension, skipped")
                                     .arg(run.innerFace);
                continue;
            }
            // The tip point may lie midway through the sheet. Moving it to the inner plane matters
            // at bends that are not square, where the distance depends on the height at which it
            // is taken.
            const gp_Pnt p1 = projectOntoPlane(run.tipPoint, *inner);
            // Signed distance along d from the tip to the neighbour's plane. With d along +x, the
            // tip at x = 40 and the plane at x = 0 facing +x, k is 1 and b is -40: p2 lands on the
            // plane and the entry stores 40.
            const double b = nJ.Dot(gp_Vec(p1, other->centroid())) / k;
            const gp_Pnt p2 = p1.Translated(d * b);
            BentSheetDimensionEntry e = entry(QStringLiteral("flange-F%1").arg(run.innerFace), faceRef(part, J), p2,
                faceRef(part, run.tipFace > 0 ? run.tipFace : run.innerFace), p1, run.direction, b);
            e.sideDirection = side;
            e.hasSideDirection = true;
            plan.dimensions.push_back(e);
        } else if (run.attachments.size() == 2) {
            const gp_Dir a0 = recognition.bends[static_cast<std::size_t>(run.attachments[0].bend)].axis.Direction();
            const gp_Dir a1 = recognition.bends[static_cast<std::size_t>(run.attachments[1].bend)].axis.Direction();
            // The web is measured in one direction, across both bends, which needs their axes to
            // be parallel.
            if (!parallelEitherSense(a0, a1, kRecognitionAngleTolerance)) {
                plan.messages << QStringLiteral("run F%1: bends around different axes, skipped").arg(run.innerFace);
                continue;
            }
            const gp_Pnt c = inner->centroid();
            // Signed distances along the run from the web's centroid to each neighbouring plane.
            // Ends at -30 and 30 give a web of 60 after entry() drops the sign.
            double s[2] = { 0.0, 0.0 };
            int found = 0;
            for (; found < 2; ++found) {
                const int G = run.attachments[static_cast<std::size_t>(found)].otherInnerFace;
                const FaceRecord* end = faceNumbered(part, G);
                if (G <= 0 || !end)
                    break;
                const gp_Vec n(faceNormal(*end));
                const double l = n.Dot(d);
                if (std::abs(l) < kShallow)
                    break;
                s[found] = n.Dot(gp_Vec(c, end->centroid())) / l;
            }
            // The loop stops at the first end it cannot resolve, so a count below 2 leaves at
            // least one distance unset.
            if (found < 2) {
                plan.messages << QStringLiteral("run F%1: web ends unresolved, skipped").arg(run.innerFace);
                continue;
            }
            BentSheetDimensionEntry e = entry(QStringLiteral("web-F%1").arg(run.innerFace),
                faceRef(part, run.attachments[0].otherInnerFace), c.Translated(d * s[0]),
                faceRef(part, run.attachments[1].otherInnerFace), c.Translated(d * s[1]), run.direction, s[0] - s[1]);
            e.sideDirection = side;
            e.hasSideDirection = true;
            plan.dimensions.push_back(e);
        } else {
            // A run is created from at least one bend, so this branch means three or more.
            plan.messages << QStringLiteral("run F%1: more than two bends attach, skipped").arg(run.innerFace);
        }
    }

    // Runs come sorted by face number, which makes the choice of free run repeatable.
    const auto freeRun = std::find_if(runs.begin(), runs.end(), [](const BentSheetRun& r) { return r.freeEnd; });
    if (freeRun == runs.end()) {
        plan.messages << QStringLiteral("no free tip found for a thickness dimension");
    } else {
        const FaceRecord* inner = faceNumbered(part, freeRun->innerFace);
        const FaceRecord* outer = faceNumbered(part, freeRun->outerFace);
        // Steps back from the tip so that the dimension sits on the faces rather than on their end
        // edge. For t = 2, a run of length 40 steps back 2 and one of length 4 steps back 1.
        const double back = std::min(std::max(0.0, freeRun->length) * 0.25, t);
        const gp_Pnt p = freeRun->tipPoint.Translated(gp_Vec(freeRun->direction) * -back);
        // The value is the recognized mean thickness, not the distance between the two projected
        // points.
        plan.thicknessDimensions.push_back(
            entry(QStringLiteral("thickness"), faceRef(part, freeRun->outerFace), projectOntoPlane(p, *outer),
                faceRef(part, freeRun->innerFace), projectOntoPlane(p, *inner), faceNormal(*inner), t));
    }

    addRadiusNote(part, recognition, japaneseLabels, plan);
    return plan;
}

} // namespace velto
