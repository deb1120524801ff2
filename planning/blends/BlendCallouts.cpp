/*
 * Turns each chamfer or fillet feature of a graph into either one callout or one message.
 * dimensionBlends resolves the feature's first face id to a face record, lets nearestEdge pick the
 * adjacent edge that best fits the feature's radius or width, and fills text, anchor and
 * directions from that face and edge. Face and edge numbers count from 1 and 0 means "not found",
 * so the zero check has to come before the number is turned into a vector index. No state passes
 * from one feature to the next except the growing plan.
 */
#include "planning/blends/BlendCallouts.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "core/ReferenceIds.h"
#include "planning/holes/HoleCalloutText.h"
#include "recognition/graph/FeatureGraph.h"

#include <BRepAdaptor_Surface.hxx>
#include <Standard_Failure.hxx>
#include <gp_Vec.hxx>

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace velto {

namespace {

// Largest accepted difference between an edge's radius or length and the feature's parameter.
constexpr double kEdgeMatchTolerance = 0.01;
constexpr double kChamferNoteAngle = 45.0;
// Angles from 44 to 46 degrees count as 45: 44.2 can still get a note, 43.5 gets a width callout.
constexpr double kChamferNoteAngleWindow = 1.0;

// Face n of "F<n>" with n a plain decimal within the part; 0 otherwise.
int anchorFaceNumber(const PartIndex& part, const QStringList& faces)
{
    if (faces.isEmpty())
        return 0;
    const QString& id = faces.front();
    // The size test comes first because front() needs a non-empty string, and a lone "F" carries
    // no number.
    if (id.size() < 2 || id.front() != QLatin1Char('F'))
        return 0;
    // toLongLong alone would also take a sign or surrounding spaces, so "F+3" and "F 3" are turned
    // away here.
    for (qsizetype i = 1; i < id.size(); ++i) {
        if (id[i] < QLatin1Char('0') || id[i] > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    const qlonglong number = id.mid(1).toLongLong(&ok);
    // `ok` is false for digits beyond 64 bits. With six faces, "F1" to "F6" pass while "F0" and
    // "F7" give 0.
    if (!ok || number < 1 || number > static_cast<qlonglong>(part.faces.size()))
        return 0;
    return static_cast<int>(number);
}

// A count that is not a whole number of int range reads as 1.
int calloutCount(const QJsonObject& params)
{
    const QJsonValue value = params.value(QStringLiteral("count"));
    if (!value.isDouble())
        return 1;
    const double count = value.toDouble();
    // The range is checked before the cast because converting a double outside int's range is
    // undefined. 4.0 passes and 4.5 gives 1; zero and negative whole numbers pass too and are
    // dropped later by countPrefix.
    if (!std::isfinite(count) || std::floor(count) != count || count < std::numeric_limits<int>::min()
        || count > std::numeric_limits<int>::max())
        return 1;
    return static_cast<int>(count);
}

// A missing or non-numeric parameter reads as 0, so a lost radius or width becomes a search for an
// edge of nearly zero size, which normally ends in the "no edge" message.
double number(const QJsonObject& params, const char* key)
{
    return params.value(QLatin1String(key)).toDouble(0.0);
}

// The edge of the face whose measure lies nearest `target`, within the edge
// match tolerance; later edges win ties. 0 when none qualifies.
template <typename Measure>
int nearestEdge(const PartIndex& part, const FaceRecord& face, double target, Measure measure)
{
    int chosen = 0;
    // Starts at the tolerance and shrinks with each accepted edge, so one comparison serves as
    // both limit and nearest test. For target 2.5, an edge of 2.52 is rejected, 2.506 is taken and
    // 2.499 then replaces it. A NaN measure fails the comparison and is passed over.
    double best = kEdgeMatchTolerance;
    for (const int e : face.adjacentEdges) {
        const EdgeRecord* found = edgeByNumber(part, e);
        if (found == nullptr)
            continue;
        const EdgeRecord& edge = *found;
        double value = 0.0;
        if (!measure(edge, value))
            continue;
        const double d = std::abs(value - target);
        if (d <= best) {
            best = d;
            chosen = e;
        }
    }
    return chosen;
}

// The face's centroid when the surface cannot be evaluated, so a broken face
// still gets its callout.
gp_Pnt midParameterPoint(const FaceRecord& face)
{
    try {
        // Standard_True limits the parameter range to the face's own bounds. The middle of that
        // range lies on the curved surface, whereas the centroid of an arc-shaped face lies off
        // it.
        const BRepAdaptor_Surface surface(face.face, Standard_True);
        return surface.Value(0.5 * (surface.FirstUParameter() + surface.LastUParameter()),
            0.5 * (surface.FirstVParameter() + surface.LastVParameter()));
    } catch (const Standard_Failure&) {
        return face.centroid();
    }
}

// A count of 4 gives "4-"; 1 or less gives nothing, so a single fillet reads "R2.5".
QString countPrefix(int count)
{
    return count < 2 ? QString() : QStringLiteral("%1-").arg(count);
}

} // namespace

QString formatBlendNumber(double x)
{
    return withoutTrailingZeros(QString::number(x, 'f', 3));
}

QString blendReferenceId(const QString& partId, QChar letter, std::int64_t number)
{
    // All three values go into one arg call, so a part id that itself contains "%2" is not
    // substituted again.
    return QStringLiteral("%1/%2%3").arg(partId, QString(letter), QString::number(number));
}

BlendCalloutPlan dimensionBlends(
    const PartIndex& part, const FeatureGraph& graph, const std::function<QString(double)>& numberText)
{
    // Calling an empty std::function throws, hence the test. Only note texts go through this;
    // messages keep formatBlendNumber.
    const auto noteNumber = [&numberText](double x) { return numberText ? numberText(x) : formatBlendNumber(x); };
    BlendCalloutPlan plan;
    for (const Feature& feature : graph.features) {
        if (feature.kind != FeatureKind::Chamfer && feature.kind != FeatureKind::Fillet)
            continue;
        const int faceNumber = anchorFaceNumber(part, feature.faces);
        if (faceNumber == 0) {
            plan.messages.append(QStringLiteral("%1: no anchor face").arg(feature.id));
            continue;
        }
        const FaceRecord& face = part.faces[static_cast<std::size_t>(faceNumber - 1)];
        const QString prefix = countPrefix(calloutCount(feature.params));

        BlendCallout callout;
        callout.featureId = feature.id;
        if (feature.kind == FeatureKind::Fillet) {
            const double radius = number(feature.params, "radius");
            // Returning isCircle makes nearestEdge skip edges that are not circular, whatever
            // their stored radius.
            const int edge = nearestEdge(part, face, radius, [](const EdgeRecord& e, double& value) {
                value = e.circleRadius;
                return e.isCircle;
            });
            if (edge == 0) {
                plan.messages.append(QStringLiteral("%1: no arc edge of radius %2 to anchor")
                                         .arg(feature.id, formatBlendNumber(radius)));
                continue;
            }
            callout.kind = BlendCalloutKind::FilletNote;
            callout.referenceId = blendReferenceId(part.id, QLatin1Char('E'), edge);
            callout.text = prefix + QStringLiteral("R") + noteNumber(radius);
            callout.anchor = midParameterPoint(face);
            callout.direction = faceNormal(face);
            callout.planeNormal = face.axisDirection;
            plan.callouts.push_back(callout);
            continue;
        }

        const double width = number(feature.params, "width");
        const double angle = number(feature.params, "angleDeg");
        const double setback = number(feature.params, "setback");
        // Every adjacent edge is a candidate here, compared by length alone.
        const int edge = nearestEdge(part, face, width, [](const EdgeRecord& e, double& value) {
            value = e.length;
            return true;
        });
        if (edge == 0) {
            plan.messages.append(QStringLiteral("%1: no bevel-width edge to anchor").arg(feature.id));
            continue;
        }
        const EdgeRecord& anchorEdge = part.edges[static_cast<std::size_t>(edge - 1)];
        const gp_Dir normal = faceNormal(face);
        const gp_Vec along(anchorEdge.firstPoint, anchorEdge.lastPoint);
        // The cross product is square to both the face normal and the bevel edge, so the callout's
        // plane contains both: normal z and an edge along x give plane normal y. An edge whose
        // ends coincide gives a null vector, from which gp_Dir would throw; the face's stored axis
        // then takes its place.
        const gp_Vec across = gp_Vec(normal).Crossed(along);
        callout.planeNormal = across.Magnitude() > kCoincidentPointTolerance ? gp_Dir(across) : face.axisDirection;
        callout.anchor = face.centroid();
        callout.direction = normal;
        callout.referenceId = blendReferenceId(part.id, QLatin1Char('E'), edge);
        // Four chamfers at 45 degrees with setback 1 read "4-C1" in the default number format. A
        // 30 degree chamfer, or one whose setback is missing and so reads 0, becomes a width
        // callout with no text.
        if (std::abs(angle - kChamferNoteAngle) <= kChamferNoteAngleWindow && setback > 0.0) {
            callout.kind = BlendCalloutKind::ChamferNote;
            callout.text = prefix + QStringLiteral("C") + noteNumber(setback);
        } else {
            callout.kind = BlendCalloutKind::ChamferWidth;
        }
        plan.callouts.push_back(callout);
    }
    return plan;
}

} // namespace velto
