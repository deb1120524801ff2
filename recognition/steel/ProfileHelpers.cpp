/*
 * Supplies the geometry tests, range measurements, 1-based lookups, size texts and dimension
 * records that the steel profile code shares. The functions keep no state between calls. gp_Dir
 * has unit length, so a dot product with a point is directly a distance along that direction.
 */
#include "recognition/steel/ProfileHelpers.h"

#include "recognition/features/RecognitionHelpers.h"

#include "core/GeometryTolerances.h"
#include "core/ReferenceIds.h"

#include <cmath>
#include <limits>

namespace velto {

std::int32_t globalAxisIndex(gp_Dir& direction)
{
    const int axis = worldAxisAlong(direction, kRecognitionAngleTolerance);
    if (axis != 0)
        direction = worldAxisDirection(axis, direction);
    return axis;
}

bool isPerpendicular(const gp_Dir& a, const gp_Dir& b, double tolerance)
{
    // Angle() gives 0 to pi, so reversing either direction does not change the outcome.
    return std::abs(M_PI / 2.0 - a.Angle(b)) <= tolerance;
}

bool faceAxialExtent(const PartIndex& part, const FaceRecord& face, double& minimum, double& maximum)
{
    return axialRange(part, face, gp_Ax1(face.axisOrigin, face.axisDirection), minimum, maximum);
}

void faceExtentAlong(
    const PartIndex& part, const FaceRecord& face, const gp_Dir& direction, double& minimum, double& maximum)
{
    minimum = std::numeric_limits<double>::max();
    maximum = -std::numeric_limits<double>::max();
    // Edge numbers are 1-based, and those out of range are skipped. End points alone count, so an
    // arc bulging past its ends does not widen the range.
    for (const int e : face.adjacentEdges) {
        if (e < 1 || e > static_cast<int>(part.edges.size()))
            continue;
        const EdgeRecord& edge = part.edges[e - 1];
        for (const gp_Pnt& p : { edge.firstPoint, edge.lastPoint }) {
            const double s = p.XYZ().Dot(direction.XYZ());
            minimum = std::min(minimum, s);
            maximum = std::max(maximum, s);
        }
    }
}

PlannedLinearDimension makeLinearDimension(const PartIndex& part, const QString& key, const QString& first,
    const gp_Pnt& firstPoint, const QString& second, const gp_Pnt& secondPoint, const gp_Dir& direction, double value,
    const gp_Dir& side, const gp_Dir& view)
{
    PlannedLinearDimension d;
    d.key = key;
    d.firstRef = partScopedId(part, first);
    d.firstPoint = firstPoint;
    d.secondRef = partScopedId(part, second);
    d.secondPoint = secondPoint;
    d.direction = direction;
    // Snapping changes the stored direction but not the points: (0, -1, 0) becomes (0, 1, 0) with
    // index 2, and the second point may then lie against it.
    d.axisIndex = globalAxisIndex(d.direction);
    d.value = value;
    d.sideDirection = side;
    d.hasSideDirection = true;
    d.viewDirection = view;
    return d;
}

gp_Pnt combine(const gp_Dir& a, double alpha, const gp_Dir& b, double beta, const gp_Dir& c, double gamma)
{
    return gp_Pnt(a.XYZ() * alpha + b.XYZ() * beta + c.XYZ() * gamma);
}

const FaceRecord* faceNumbered(const PartIndex& part, int number)
{
    if (number < 1 || number > static_cast<int>(part.faces.size()))
        return nullptr;
    return &part.faces[static_cast<std::size_t>(number - 1)];
}

QString formatProfileSize(double value)
{
    // 100 goes from "100.00" to "100." to "100"; the loop stops at the point, which keeps the
    // zeros of the whole number.
    QString text = QString::number(value, 'f', 2);
    while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative such as -0.001 rounds to "-0.00" and is stripped to "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString faceIdText(int number)
{
    return QStringLiteral("F%1").arg(number);
}

} // namespace velto
