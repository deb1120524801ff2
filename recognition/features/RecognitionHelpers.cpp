/*
 * Answers stateless questions about a face, a pair of axes or a face id, with axialRange folding
 * the positions that axialPosition gives for a face's edges.
 */
#include "recognition/features/RecognitionHelpers.h"
#include "core/GeometryTolerances.h"

#include <TopAbs_Orientation.hxx>

#include <cmath>
#include <limits>

namespace velto {

namespace {

constexpr double kCoaxialDistance = 0.01;

} // namespace

bool isOuterCylinder(const FaceRecord& face)
{
    return face.surfaceKind == SurfaceKind::Cylinder && face.outwardFromAxis;
}

gp_Dir orientedPlaneNormal(const FaceRecord& face)
{
    return face.face.Orientation() == TopAbs_REVERSED ? face.axisDirection.Reversed() : face.axisDirection;
}

double axialPosition(const gp_Pnt& point, const gp_Ax1& axis)
{
    return (point.XYZ() - axis.Location().XYZ()).Dot(axis.Direction().XYZ());
}

bool axialRange(const PartIndex& part, const FaceRecord& face, const gp_Ax1& axis, double& minimum, double& maximum)
{
    // The range starts inverted, so a face with no edge number valid in the part ends with maximum
    // below minimum and returns false; the two outputs are then no positions.
    minimum = std::numeric_limits<double>::max();
    maximum = -std::numeric_limits<double>::max();
    auto fold = [&](const gp_Pnt& p) {
        const double s = axialPosition(p, axis);
        minimum = std::min(minimum, s);
        maximum = std::max(maximum, s);
    };
    for (const int e : face.adjacentEdges) {
        if (e < 1 || e > static_cast<int>(part.edges.size()))
            continue;
        const EdgeRecord& edge = part.edges[static_cast<std::size_t>(e - 1)];
        if (edge.isCircle) {
            fold(edge.circleCenter);
        } else {
            fold(edge.firstPoint);
            fold(edge.lastPoint);
        }
    }
    return maximum >= minimum;
}

bool areCoaxial(const gp_Ax1& a, const gp_Ax1& b)
{
    if (!parallelEitherSense(a.Direction(), b.Direction(), kRecognitionAngleTolerance))
        return false;
    const gp_XYZ offset = b.Location().XYZ() - a.Location().XYZ();
    // With a unit direction, the cross product's length is the distance of b's location from a's
    // line, whatever the shift along it: for axis z an offset of (0.003, 0.004, 50) gives 0.005
    // and passes.
    return a.Direction().XYZ().Crossed(offset).Modulus() <= kCoaxialDistance;
}

std::int32_t faceNumberOfId(const QString& id)
{
    bool ok = false;
    const int number = id.mid(1).toInt(&ok);
    return ok ? number : 0;
}

} // namespace velto
