/*
 * Turns points, directions and geometry references into JSON and back, with the strict checks on
 * the reading side. Directions are read as points first and then normalised. A reference that is
 * still attached gets its signature from the current model when written, while reading takes the
 * signature as stored and leaves any comparison with a model to the caller.
 */
#include "project/GeometryReferenceJson.h"

#include "core/GeometryHelpers.h"
#include "core/GeometryTolerances.h"
#include "project/GeometrySignature.h"

#include <cmath>
#include <limits>

namespace velto {

QJsonArray pointToJson(const gp_XYZ& xyz)
{
    return QJsonArray { xyz.X(), xyz.Y(), xyz.Z() };
}

QJsonArray pointToJson(const gp_Pnt& point)
{
    return pointToJson(point.XYZ());
}

QJsonArray pointToJson(const gp_Dir& direction)
{
    return pointToJson(direction.XYZ());
}

bool pointFromJson(const QJsonValue& value, gp_Pnt& out)
{
    // A value that is not an array becomes an empty one and fails the size check. The NaN default
    // makes a text or null element fail the finite check instead of passing as 0.
    const QJsonArray array = value.toArray();
    if (array.size() != 3)
        return false;
    double xyz[3];
    for (int i = 0; i < 3; ++i) {
        xyz[i] = array.at(i).toDouble(std::numeric_limits<double>::quiet_NaN());
        if (!std::isfinite(xyz[i]))
            return false;
    }
    out.SetCoord(xyz[0], xyz[1], xyz[2]);
    return true;
}

bool directionFromJson(const QJsonValue& value, gp_Dir& out)
{
    gp_Pnt point;
    if (!pointFromJson(value, point))
        return false;
    const gp_XYZ xyz = point.XYZ();
    // A zero vector has no direction and is refused here. For huge components the square may
    // overflow to infinity, which still passes, and the scaling below copes with it.
    if (!(xyz.SquareModulus() > kSmallestPositive))
        return false;
    // Scaled first: a vector near the smallest normal double would overflow
    // or underflow when squared inside gp_Dir.
    const double largest = std::max({ std::abs(xyz.X()), std::abs(xyz.Y()), std::abs(xyz.Z()) });
    // The largest component becomes 1 in size: (3e200, 0, 4e200) turns into (0.75, 0, 1), which
    // gp_Dir normalises to (0.6, 0, 0.8).
    const gp_XYZ scaled = xyz / largest;
    out = gp_Dir(scaled);
    return true;
}

QString referenceKindName(ReferenceKind kind)
{
    switch (kind) {
    case ReferenceKind::Edge:
        return QStringLiteral("edge");
    case ReferenceKind::Face:
        return QStringLiteral("face");
    case ReferenceKind::Part:
        return QStringLiteral("part");
    case ReferenceKind::Vertex:
        break;
    }
    return QStringLiteral("vertex");
}

namespace {

// Case matters, and unknown text is refused with `out` untouched, whereas referenceKindName falls
// back to "vertex".
bool parseReferenceKind(const QString& text, ReferenceKind& out)
{
    if (text == QLatin1String("edge"))
        out = ReferenceKind::Edge;
    else if (text == QLatin1String("vertex"))
        out = ReferenceKind::Vertex;
    else if (text == QLatin1String("face"))
        out = ReferenceKind::Face;
    else if (text == QLatin1String("part"))
        out = ReferenceKind::Part;
    else
        return false;
    return true;
}

} // namespace

QJsonObject geometryReferenceToJson(const GeometryReference& reference, const ModelIndex& model)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), reference.id);
    object.insert(QStringLiteral("type"), referenceKindName(reference.type));
    // A point the reader would refuse is dropped rather than losing the file.
    const bool hasPoint = reference.hasPoint && finitePoint(reference.point);
    object.insert(QStringLiteral("hasPoint"), hasPoint);
    if (hasPoint)
        object.insert(QStringLiteral("point"), pointToJson(reference.point));
    QJsonObject signature;
    // The "resolved" key is written only when false, and geometryReferenceFromJson takes its
    // absence as true; the two must stay paired.
    if (reference.resolved)
        signature = geometrySignature(model, reference.id);
    else
        object.insert(QStringLiteral("resolved"), false);
    if (signature.isEmpty())
        signature = reference.signature;
    object.insert(QStringLiteral("signature"), signature);
    return object;
}

bool geometryReferenceFromJson(const QJsonObject& object, GeometryReference& out, QString& error)
{
    const QString id = object.value(QLatin1String("id")).toString();
    ReferenceKind kind = ReferenceKind::Vertex;
    if (id.isEmpty() || !parseReferenceKind(object.value(QLatin1String("type")).toString(), kind)) {
        error = QStringLiteral("Geometry reference is invalid");
        return false;
    }
    // A bad point is found only after id and type are stored, so a caller must not use `out` when
    // false comes back.
    out.id = id;
    out.type = kind;
    out.hasPoint = object.value(QLatin1String("hasPoint")).toBool(false);
    if (out.hasPoint && !pointFromJson(object.value(QLatin1String("point")), out.point)) {
        error = QStringLiteral("Geometry reference point is invalid");
        return false;
    }
    out.signature = object.value(QLatin1String("signature")).toObject();
    // The flag is only cleared here, never set, so the caller must pass in a reference whose flag
    // is already true.
    if (object.value(QLatin1String("resolved")).toBool(true) == false)
        out.resolved = false;
    return true;
}

} // namespace velto
