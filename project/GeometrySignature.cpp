/*
 * Describes a vertex, edge, face or part of the model index as a small JSON signature, and
 * compares two signatures so that geometry can be recognised when ids have changed. Building goes
 * from an id through the index to subShapeSignature or partSignature. Comparing comes in two
 * strengths: sameSignature and sameGeometry ask for equality within rounding, while
 * signatureDistance gives a score in which 0 is a perfect match. The comparisons rely on the exact
 * key names the builders write, and take their tolerances from the part box kept in the stored
 * signature.
 */
#include "project/GeometrySignature.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "project/GeometryReferenceJson.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Stands for "not comparable", but it is no upper limit. Used as a point distance it is still
// divided by the tolerance: with a part scale of 1 that gives 1000 / 1e-5 = 1e8.
constexpr double kFar = 1000.0;

// The part index values read here; one place to follow the index's form.
double faceArea(const FaceRecord& face)
{
    return face.area();
}

gp_Pnt faceCentroid(const FaceRecord& face)
{
    return face.centroid();
}

// A part without bounds gets no bounds keys at all. Its signature then has another key list than
// one with bounds, and partScale falls back to 1.
void addPartKeys(const PartIndex& part, QJsonObject& signature)
{
    signature.insert(QStringLiteral("partName"), part.name);
    if (part.hasBounds()) {
        signature.insert(QStringLiteral("partBoundsMin"), pointToJson(part.boundsMin()));
        signature.insert(QStringLiteral("partBoundsMax"), pointToJson(part.boundsMax()));
    }
}

// A missing number reads as 0. Missing on both sides it makes no difference, but a radius of 5
// against a missing one gives a relative difference of 1.
double number(const QJsonObject& object, QLatin1String key)
{
    return object.value(key).toDouble(0.0);
}

QString text(const QJsonObject& object, QLatin1String key)
{
    return object.value(key).toString();
}

} // namespace

QJsonObject partSignature(const PartIndex& part)
{
    QJsonObject signature;
    signature.insert(QStringLiteral("kind"), QStringLiteral("part"));
    addPartKeys(part, signature);
    return signature;
}

QJsonObject subShapeSignature(const SubShapeRef& ref)
{
    QJsonObject signature;
    // Sub-shape numbers start at 1, so 0 and below name nothing. This and the range checks below
    // return an empty object, which callers take as "nothing found"; no key may therefore be
    // inserted before those checks.
    if (!ref.part || ref.index < 1)
        return signature;
    const PartIndex& part = *ref.part;
    const auto n = static_cast<std::size_t>(ref.index - 1);
    switch (ref.kind) {
    case SubShapeKind::Vertex: {
        if (n >= part.vertices.size())
            return signature;
        signature.insert(QStringLiteral("kind"), QStringLiteral("vertex"));
        addPartKeys(part, signature);
        signature.insert(QStringLiteral("point"), pointToJson(part.vertices[n].point));
        break;
    }
    case SubShapeKind::Edge: {
        if (n >= part.edges.size())
            return signature;
        const EdgeRecord& edge = part.edges[n];
        signature.insert(QStringLiteral("kind"), QStringLiteral("edge"));
        addPartKeys(part, signature);
        signature.insert(QStringLiteral("curveKind"), curveKindName(edge.curveKind));
        signature.insert(QStringLiteral("length"), edge.length);
        signature.insert(QStringLiteral("closed"), edge.closed);
        signature.insert(QStringLiteral("firstPoint"), pointToJson(edge.firstPoint));
        signature.insert(QStringLiteral("lastPoint"), pointToJson(edge.lastPoint));
        if (edge.isCircle) {
            signature.insert(QStringLiteral("center"), pointToJson(edge.circleCenter));
            signature.insert(QStringLiteral("radius"), edge.circleRadius);
            signature.insert(QStringLiteral("axis"), pointToJson(edge.circleAxis.Direction()));
        }
        QJsonArray faceKinds;
        // Face numbers also count from 1, and numbers outside the part's face list are skipped.
        // The kinds keep the order of the list here; sorting is left to the comparison.
        for (const int faceNumber : edge.adjacentFaces) {
            if (faceNumber >= 1 && static_cast<std::size_t>(faceNumber) <= part.faces.size())
                faceKinds.append(surfaceKindName(part.faces[static_cast<std::size_t>(faceNumber - 1)].surfaceKind));
        }
        signature.insert(QStringLiteral("adjacentFaceKinds"), faceKinds);
        break;
    }
    case SubShapeKind::Face: {
        if (n >= part.faces.size())
            return signature;
        const FaceRecord& face = part.faces[n];
        signature.insert(QStringLiteral("kind"), QStringLiteral("face"));
        addPartKeys(part, signature);
        signature.insert(QStringLiteral("surfaceKind"), surfaceKindName(face.surfaceKind));
        signature.insert(QStringLiteral("centroid"), pointToJson(faceCentroid(face)));
        signature.insert(QStringLiteral("area"), faceArea(face));
        // Axis and radius appear only on faces that have them, so their mere presence already
        // tells signatures apart in sameSignatureKeys.
        if (face.hasAxis)
            signature.insert(QStringLiteral("axis"), pointToJson(face.axisDirection));
        if (face.hasRadius)
            signature.insert(QStringLiteral("radius"), face.radius);
        break;
    }
    }
    return signature;
}

QJsonObject geometrySignature(const ModelIndex& model, const QString& id)
{
    SubShapeRef ref;
    QString ignored;
    // Sub-shape ids are tried first and part ids second. Failing the first step is normal for a
    // part id, which is why its message is dropped.
    if (resolveSubShapeRef(model, id, ref, ignored))
        return subShapeSignature(ref);
    if (const PartIndex* part = findPart(model, id))
        return partSignature(*part);
    return {};
}

QString subShapeReferenceId(const PartIndex& part, QChar letter, int index)
{
    return scopedSubShapeId(part, letter, index);
}

double relativeDifference(double a, double b)
{
    // Divides by the larger size, so 10 against 9 gives 0.1 in either order. The floor of 1e-9
    // keeps two zeros from dividing 0 by 0.
    return std::abs(a - b) / std::max({ std::abs(a), std::abs(b), 1e-9 });
}

double signaturePointDistance(const QJsonValue& a, const QJsonValue& b)
{
    gp_Pnt p;
    gp_Pnt q;
    // A missing or malformed point on either side counts as far away rather than as the origin.
    if (!pointFromJson(a, p) || !pointFromJson(b, q))
        return kFar;
    return p.Distance(q);
}

double signatureAxisDistance(const QJsonValue& a, const QJsonValue& b)
{
    gp_Dir u;
    gp_Dir v;
    if (!directionFromJson(a, u) || !directionFromJson(b, v))
        return kFar;
    // The absolute value makes opposite directions equal: parallel or reversed axes give 0, axes
    // at 60 degrees 0.5 and perpendicular ones 1.
    return 1.0 - std::abs(u.Dot(v));
}

namespace {

// Every stored point is a position in the stored part: it is compared at
// the part's scale. Other numbers (lengths, radii, areas) by their own size.
bool sameValue(const QJsonValue& a, const QJsonValue& b, double pointTolerance)
{
    if (a.type() != b.type())
        return false;
    if (a.isDouble())
        return relativeDifference(a.toDouble(), b.toDouble()) <= 1e-9;
    // An axis also passes through here as three numbers, so reversed axes are compared as points 2
    // apart, unlike in signatureAxisDistance.
    if (a.isArray()) {
        gp_Pnt p;
        gp_Pnt q;
        if (pointFromJson(a, p) && pointFromJson(b, q))
            return p.Distance(q) <= pointTolerance;
        return a == b;
    }
    return a == b;
}

// The diagonal of the part's box as stored, at least 1: tolerances scale
// with the part so that a 1.6 m frame and a 16 mm pin compare alike.
double partScale(const QJsonObject& stored)
{
    gp_Pnt boundsMin;
    gp_Pnt boundsMax;
    // A box of 3 by 4 by 12 gives a scale of 13. Both corners must be readable, otherwise the
    // scale is 1.
    if (pointFromJson(stored.value(QLatin1String("partBoundsMin")), boundsMin)
        && pointFromJson(stored.value(QLatin1String("partBoundsMax")), boundsMax))
        return std::max(1.0, boundsMin.Distance(boundsMax));
    return 1.0;
}

// The kinds of the faces about an edge, in no order: they are listed by face
// number, which another writer of the same solid gives in another order.
QStringList sortedTexts(const QJsonValue& value)
{
    QStringList texts;
    for (const QJsonValue& element : value.toArray())
        texts << element.toString();
    // Duplicates are kept, so an edge between two planes differs from one that lists a single
    // plane.
    texts.sort();
    return texts;
}

} // namespace

namespace {

bool isPartKey(const QString& key)
{
    return key == QLatin1String("partName") || key == QLatin1String("partBoundsMin")
        || key == QLatin1String("partBoundsMax");
}

bool sameSignatureKeys(const QJsonObject& stored, const QJsonObject& candidate, bool withPart)
{
    // An empty stored signature matches nothing, not even another empty one. QJsonObject returns
    // its keys sorted, so the order of insertion does not matter. The part keys count here even
    // when their values are skipped below.
    if (stored.isEmpty() || stored.keys() != candidate.keys())
        return false;
    // The scale comes from the stored side only. For a stored box diagonal of 1600, points may lie
    // up to 1.6e-6 apart.
    const double scale = partScale(stored);
    const QLatin1String faceKinds("adjacentFaceKinds");
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        if (!withPart && isPartKey(it.key()))
            continue;
        if (it.key() == faceKinds) {
            const QJsonValue other = candidate.value(it.key());
            if (!it.value().isArray() || !other.isArray() || sortedTexts(it.value()) != sortedTexts(other))
                return false;
            continue;
        }
        if (!sameValue(it.value(), candidate.value(it.key()), scale * 1e-9))
            return false;
    }
    return true;
}

} // namespace

bool sameSignature(const QJsonObject& stored, const QJsonObject& candidate)
{
    return sameSignatureKeys(stored, candidate, true);
}

// Leaves out the values of the part's name and box, so a sub-shape still matches after its part
// was renamed or grew elsewhere. Between two part signatures only the kind is left to compare, so
// this suits sub-shapes only.
bool sameGeometry(const QJsonObject& stored, const QJsonObject& candidate)
{
    return sameSignatureKeys(stored, candidate, false);
}

// Adds up weighted differences, with lower meaning closer. Positions are measured in units of 1e-5
// of the part scale: at scale 100 the unit is 0.001, so a vertex moved by 0.0005 in a renamed part
// scores 0.5 + 0.15 = 0.65. The name term is small enough to decide between near equals without
// outweighing a clear shift in position.
double signatureDistance(const QJsonObject& stored, const QJsonObject& candidate)
{
    const QString kind = text(stored, QLatin1String("kind"));
    if (kind.isEmpty() || text(candidate, QLatin1String("kind")) != kind)
        return kFar;

    const double scale = partScale(stored);
    const double tolerance = scale * 1e-5;
    const double nameTerm
        = text(stored, QLatin1String("partName")) == text(candidate, QLatin1String("partName")) ? 0.0 : 0.15;

    const auto d = [&](QLatin1String storedKey, QLatin1String candidateKey) {
        return signaturePointDistance(stored.value(storedKey), candidate.value(candidateKey));
    };
    const auto rel = [&](QLatin1String key) { return relativeDifference(number(stored, key), number(candidate, key)); };
    const auto axis = [&]() {
        return signatureAxisDistance(stored.value(QLatin1String("axis")), candidate.value(QLatin1String("axis")));
    };

    if (kind == QLatin1String("vertex"))
        return d(QLatin1String("point"), QLatin1String("point")) / tolerance + nameTerm;
    // The two box corners carry the whole comparison besides the name; a corner missing on either
    // side counts as kFar.
    if (kind == QLatin1String("part"))
        return d(QLatin1String("partBoundsMin"), QLatin1String("partBoundsMin")) / tolerance + nameTerm
            + d(QLatin1String("partBoundsMax"), QLatin1String("partBoundsMax")) / tolerance;
    if (kind == QLatin1String("edge")) {
        const QString curve = text(stored, QLatin1String("curveKind"));
        if (curve != text(candidate, QLatin1String("curveKind")))
            return kFar;
        // End points are left out for circles, so it does not matter where on the circle the edge
        // starts. Length still separates an arc from the full circle.
        if (curve == QLatin1String("circle"))
            return d(QLatin1String("center"), QLatin1String("center")) / tolerance + nameTerm
                + 20.0 * rel(QLatin1String("length")) + 20.0 * rel(QLatin1String("radius")) + 10.0 * axis();
        const QLatin1String first("firstPoint");
        const QLatin1String last("lastPoint");
        // The same edge may run the other way in the candidate, so both pairings of the ends are
        // tried. A line from 0 to 10 against one from 10 to 0 gives 20 in order but 0 crossed, and
        // the smaller sum counts.
        const double inOrder = d(first, first) + d(last, last);
        const double crossed = d(last, first) + d(first, last);
        return std::min(inOrder, crossed) / (2.0 * tolerance) + nameTerm + 20.0 * rel(QLatin1String("length"));
    }
    // Any kind not handled above is compared as a face.
    if (text(stored, QLatin1String("surfaceKind")) != text(candidate, QLatin1String("surfaceKind")))
        return kFar;
    double score = 20.0 * rel(QLatin1String("area")) + nameTerm
        + d(QLatin1String("centroid"), QLatin1String("centroid")) / tolerance;
    // Only the stored side decides whether the axis counts. A candidate without one then adds 10 *
    // 1000 = 10000, while an axis that only the candidate has is ignored.
    if (stored.contains(QLatin1String("axis")))
        score += 10.0 * axis();
    // A stored radius of 5 against 4 adds 20 * 0.2 = 4; against a candidate without a radius it
    // adds 20.
    if (stored.contains(QLatin1String("radius")))
        score += 20.0 * rel(QLatin1String("radius"));
    return score;
}

} // namespace velto
