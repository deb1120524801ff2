#include "planning/contact/PlanarContact.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "core/ReferenceIds.h"

#include <BRepBndLib.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velto {

namespace {

constexpr double kDefaultAngleTolerance = 0.03490658503988659; // 2 degrees
constexpr double kAxisSnapTolerance = 0.001;
// Added to the allowed face distance so that rounding in the kernel's
// distance never rejects faces that lie exactly on each other.
constexpr double kDistanceSlack = kCoincidentPointTolerance;
// Keeps the score finite for faces that lie exactly on each other.
constexpr double kScoreGapFloor = 0.001;

double largestExtent(const PartIndex& part)
{
    const gp_XYZ extent = part.boundsMax().XYZ() - part.boundsMin().XYZ();
    return std::max({ extent.X(), extent.Y(), extent.Z() });
}

double defaultTolerance(const PartIndex& active, const PartIndex& reference)
{
    if (!active.hasBounds() || !reference.hasBounds())
        return 1e-4;
    return 1e-4 * std::max({ 1.0, largestExtent(active), largestExtent(reference) });
}

struct PlanarFace {
    const FaceRecord* record = nullptr;
    gp_Dir normal;
    gp_Pnt centroid;
};

std::vector<PlanarFace> planarFaces(const PartIndex& part)
{
    std::vector<PlanarFace> faces;
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Plane)
            continue;
        try {
            faces.push_back({ &face, faceNormal(face), face.centroid() });
        } catch (const Standard_Failure&) {
            // A face the kernel cannot evaluate cannot be a contact face.
        }
    }
    return faces;
}

// The common length of two intervals. The face boxes carry the faces'
// tolerance as a margin, so faces that only share an edge would overlap by
// twice that margin: a common length within the contact tolerance is none.
double overlapLength(double min1, double max1, double min2, double max2, double tolerance)
{
    const double length = std::min(max1, max2) - std::max(min1, min2);
    return length > tolerance ? length : 0.0;
}

// The exact distance of the two faces is within `limit`; false as well when
// the kernel cannot compute it.
bool facesWithin(const TopoDS_Shape& a, const TopoDS_Shape& b, double limit)
{
    try {
        BRepExtrema_DistShapeShape distance(a, b, Extrema_ExtFlag_MINMAX);
        return distance.IsDone() && distance.NbSolution() > 0 && distance.Value() <= limit;
    } catch (const Standard_Failure&) {
        return false;
    }
}

} // namespace

gp_Dir snapDirectionToWorldAxis(const gp_Dir& direction, double tolerance)
{
    const double ax = std::abs(direction.X());
    const double ay = std::abs(direction.Y());
    const double az = std::abs(direction.Z());
    int axis = 3;
    if (ax > ay && ax > az)
        axis = 1;
    else if (ay > az)
        axis = 2;
    const double component = axis == 1 ? direction.X() : axis == 2 ? direction.Y() : direction.Z();
    if (std::abs(component) <= 1.0 - tolerance)
        return direction;
    const double sign = component < 0.0 ? -1.0 : 1.0;
    return gp_Dir(axis == 1 ? sign : 0.0, axis == 2 ? sign : 0.0, axis == 3 ? sign : 0.0);
}

FrameRectangle projectCornersOnFrame(
    const gp_Pnt& boxMin, const gp_Pnt& boxMax, const gp_Pnt& origin, const gp_Dir& u, const gp_Dir& v)
{
    FrameRectangle rectangle;
    for (int corner = 0; corner < 8; ++corner) {
        const gp_Pnt point((corner & 1) ? boxMax.X() : boxMin.X(), (corner & 2) ? boxMax.Y() : boxMin.Y(),
            (corner & 4) ? boxMax.Z() : boxMin.Z());
        const gp_Vec offset(origin, point);
        const double pu = offset.Dot(gp_Vec(u));
        const double pv = offset.Dot(gp_Vec(v));
        if (!rectangle.valid) {
            rectangle = { true, pu, pu, pv, pv };
            continue;
        }
        rectangle.uMin = std::min(rectangle.uMin, pu);
        rectangle.uMax = std::max(rectangle.uMax, pu);
        rectangle.vMin = std::min(rectangle.vMin, pv);
        rectangle.vMax = std::max(rectangle.vMax, pv);
    }
    return rectangle;
}

FrameRectangle projectShapeBoundsOnFrame(
    const TopoDS_Shape& shape, const gp_Pnt& origin, const gp_Dir& u, const gp_Dir& v)
{
    Bnd_Box box;
    try {
        BRepBndLib::Add(shape, box, true);
    } catch (const Standard_Failure&) {
        return {};
    }
    if (box.IsVoid())
        return {};
    double xMin = 0.0, yMin = 0.0, zMin = 0.0, xMax = 0.0, yMax = 0.0, zMax = 0.0;
    box.Get(xMin, yMin, zMin, xMax, yMax, zMax);
    return projectCornersOnFrame(gp_Pnt(xMin, yMin, zMin), gp_Pnt(xMax, yMax, zMax), origin, u, v);
}

PlanarContact findPlanarContact(
    const PartIndex& active, const PartIndex& reference, double tolerance, double gapTolerance, double angleTolerance)
{
    if (!(tolerance > 0.0))
        tolerance = defaultTolerance(active, reference);
    if (!(gapTolerance > 0.0))
        gapTolerance = 10.0 * tolerance;
    if (!(angleTolerance > 0.0))
        angleTolerance = kDefaultAngleTolerance;
    // The faces' true distance may exceed their centroid gap by a little
    // more than the contact tolerance whatever gap the caller accepts.
    const double distanceSlack = 10.0 * tolerance;

    PlanarContact best;
    best.activePartId = active.id;
    best.referencePartId = reference.id;
    best.origin = gp_Pnt(0.0, 0.0, 0.0);
    double bestScore = 0.0;

    const std::vector<PlanarFace> referenceFaces = planarFaces(reference);
    for (const PlanarFace& a : planarFaces(active)) {
        for (const PlanarFace& b : referenceFaces) {
            const double dot = a.normal.Dot(b.normal);
            if (dot >= 0.0)
                continue;
            if (std::acos(std::clamp(-dot, -1.0, 1.0)) > angleTolerance)
                continue;
            const double gap = gp_Vec(a.normal).Dot(gp_Vec(a.centroid, b.centroid));
            if (std::abs(gap) > gapTolerance)
                continue;

            const gp_Dir seed = std::abs(a.normal.X()) > 0.9 ? gp_Dir(0.0, 1.0, 0.0) : gp_Dir(1.0, 0.0, 0.0);
            const gp_Dir u = snapDirectionToWorldAxis(a.normal.Crossed(seed), kAxisSnapTolerance);
            const gp_Dir v = snapDirectionToWorldAxis(a.normal.Crossed(u), kAxisSnapTolerance);

            const FrameRectangle ra = projectShapeBoundsOnFrame(a.record->face, a.centroid, u, v);
            const FrameRectangle rb = projectShapeBoundsOnFrame(b.record->face, a.centroid, u, v);
            if (!ra.valid || !rb.valid)
                continue;
            const double overlap = overlapLength(ra.uMin, ra.uMax, rb.uMin, rb.uMax, tolerance)
                * overlapLength(ra.vMin, ra.vMax, rb.vMin, rb.vMax, tolerance);
            if (!(overlap > 0.0))
                continue;

            const double score = (a.record->area() + b.record->area()) * overlap / (std::abs(gap) + kScoreGapFloor);
            if (!(score > bestScore))
                continue;
            // The exact distance is by far the dearest test: only pairs that
            // would win get it.
            if (!facesWithin(a.record->face, b.record->face, distanceSlack + std::abs(gap) + kDistanceSlack))
                continue;

            bestScore = score;
            best.kind = std::abs(gap) <= tolerance ? PlanarContactKind::Touching : PlanarContactKind::Gap;
            best.activeFaceId = faceReferenceId(active.id, a.record->index);
            best.referenceFaceId = faceReferenceId(reference.id, b.record->index);
            best.origin = a.centroid;
            best.normal = a.normal;
            best.u = u;
            best.v = v;
            best.gap = gap;
            best.overlapArea = overlap;
        }
    }
    return best;
}

} // namespace velto
