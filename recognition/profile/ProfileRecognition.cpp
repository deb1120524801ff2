/*
 * Collects the walls of a profile by walking the outer wire of a planar face and pairing its edges
 * with the faces on their other side. recognizeProfile picks one main face from the feature
 * graph's archetype and keeps its whole outline through walkOutline; recognizeProfileFromFace
 * visits given faces and keeps only inner straight edges through collectFaceCuts. Both paths turn
 * wire edges into the part's edge numbers with EdgeLookup and build their records with makeWall.
 * The result object is passed along and filled step by step, and it counts as ok only when it
 * holds a wall.
 */
#include "recognition/profile/ProfileRecognition.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "core/ReferenceIds.h"
#include "recognition/archetype/PartArchetype.h"
#include "recognition/features/FeatureRecognition.h"
#include "recognition/graph/FeatureGraph.h"
#include "recognition/steel/AngleSteel.h"

#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <NCollection_DataMap.hxx>
#include <Standard_Failure.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp.hxx>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <set>

namespace velto {

namespace {

constexpr double kAxisAngleTolerance = kRecognitionAngleTolerance;
constexpr double kCoordinateTolerance = 0.01; // mm
// Compared with the squared length of a cross product of unit vectors, that is a squared sine;
// 1e-9 stands for a sine of about 0.00003.
constexpr double kParallelToAxisSquared = 1e-9;

// Edge records by their underlying edge and location, orientation ignored;
// the first record wins when a part lists one edge twice.
class EdgeLookup {
public:
    explicit EdgeLookup(const PartIndex& part)
    {
        for (const EdgeRecord& edge : part.edges) {
            if (!edge.edge.IsNull() && !m_numbers.IsBound(edge.edge))
                m_numbers.Bind(edge.edge, edge.index);
        }
        m_count = static_cast<int>(part.edges.size());
    }

    // The 1-based edge number, or 0.
    int find(const TopoDS_Edge& edge) const
    {
        // The range check lets callers pass any non-zero result straight to edgeAt, which does no
        // check of its own.
        const int* number = m_numbers.Seek(edge);
        return number != nullptr && *number >= 1 && *number <= m_count ? *number : 0;
    }

private:
    NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher> m_numbers;
    int m_count = 0;
};

bool validFace(const PartIndex& part, int index)
{
    return index >= 1 && index <= static_cast<int>(part.faces.size());
}

const FaceRecord& faceAt(const PartIndex& part, int index)
{
    // Numbers are 1-based, so face 1 is element 0. Nothing is checked here: the caller must
    // already know that the number is in range.
    return part.faces[static_cast<std::size_t>(index - 1)];
}

const EdgeRecord& edgeAt(const PartIndex& part, int index)
{
    return part.edges[static_cast<std::size_t>(index - 1)];
}

ProfileWall makeWall(const PartIndex& part, int edgeIndex, int faceIndex)
{
    const EdgeRecord& edge = edgeAt(part, edgeIndex);
    ProfileWall wall;
    wall.edgeId = edgeReferenceId(part.id, edgeIndex);
    wall.faceId = faceReferenceId(part.id, faceIndex);
    wall.curveKind = static_cast<int>(edge.curveKind);
    wall.start = edge.firstPoint;
    wall.end = edge.lastPoint;
    wall.normal = faceNormal(faceAt(part, faceIndex));
    // Judged on the side face's normal, not on the direction of the edge.
    wall.axisAligned = isAxisAlignedDirection(wall.normal);
    wall.length = edge.length;
    return wall;
}

// The side face of an outline edge: the first neighbour other than the main
// face, replaced by any later one standing square to the profile normal, so
// that where several faces share the edge the upright wall is taken.
int outlineSideFace(const PartIndex& part, const EdgeRecord& edge, int dominant, const gp_Dir& normal)
{
    int chosen = 0;
    for (const int index : edge.adjacentFaces) {
        if (index == dominant || !validFace(part, index))
            continue;
        if (chosen == 0) {
            chosen = index;
            continue;
        }
        // The first neighbour is taken without this test, and the last square one wins: with
        // neighbours 4, 7 and 9, of which 7 and 9 are square, 9 is returned. Measuring the
        // distance from a right angle gives the same answer for either sense of the profile
        // normal.
        const FaceRecord& face = faceAt(part, index);
        if (face.hasAxis && std::abs(M_PI / 2.0 - face.axisDirection.Angle(normal)) <= kAxisAngleTolerance)
            chosen = index;
    }
    return chosen;
}

TopoDS_Wire outerWire(const TopoDS_Face& face)
{
    return face.IsNull() ? TopoDS_Wire() : BRepTools::OuterWire(face);
}

// Appends the walls in wire order. The dominant number must be valid and result.normal already
// set, since the choice of side faces depends on it. Inner wires, the rims of holes, are not
// walked.
void walkOutline(const PartIndex& part, int dominant, ProfileRecognition& result)
{
    const FaceRecord& face = faceAt(part, dominant);
    const TopoDS_Wire wire = outerWire(face.face);
    if (wire.IsNull()) {
        result.messages << QStringLiteral("Dominant face has no outer wire");
        return;
    }
    const EdgeLookup lookup(part);
    for (BRepTools_WireExplorer explorer(wire, face.face); explorer.More(); explorer.Next()) {
        const int edgeIndex = lookup.find(explorer.Current());
        // An edge the part index does not list has no number to refer to, so it yields no wall.
        if (edgeIndex == 0)
            continue;
        const int side = outlineSideFace(part, edgeAt(part, edgeIndex), dominant, result.normal);
        if (side != 0)
            result.walls.push_back(makeWall(part, edgeIndex, side));
    }
    if (result.walls.empty())
        result.messages << QStringLiteral("Outer profile has no measurable walls");
    else
        result.ok = true;
}

struct Range {
    // An empty range runs from plus to minus infinity, so the first value added sets both ends,
    // and strictlyInside is false until then.
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -std::numeric_limits<double>::infinity();

    void add(double value)
    {
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }

    bool strictlyInside(double value) const
    {
        // For a range of 0 to 100, 0.005 still counts as lying on the boundary and 50 as inside.
        return value > minimum + kCoordinateTolerance && value < maximum - kCoordinateTolerance;
    }
};

double along(const gp_Dir& direction, const gp_Pnt& point)
{
    return direction.XYZ().Dot(point.XYZ());
}

// A straight edge that runs across or along the member without lying on the
// face's outer extent: the edge of a cut-out or a cope.
bool isInnerEdge(
    const EdgeRecord& edge, const gp_Dir& axis, const gp_Dir& across, const Range& axial, const Range& crossing)
{
    if (edge.curveKind != CurveKind::Line)
        return false;
    const double q0 = along(axis, edge.firstPoint);
    const double q1 = along(axis, edge.lastPoint);
    // Equal axial positions mean that the edge runs across the member. On a member from 0 to 200,
    // such an edge at 80 is inner, while one at 200 is the member's end. An edge slanted to both
    // directions passes neither this test nor the lengthwise one below.
    if (std::abs(q0 - q1) < kCoordinateTolerance)
        return axial.strictlyInside((q0 + q1) / 2.0);
    const double r0 = along(across, edge.firstPoint);
    const double r1 = along(across, edge.lastPoint);
    return std::abs(r0 - r1) < kCoordinateTolerance && crossing.strictlyInside((r0 + r1) / 2.0);
}

void collectFaceCuts(const PartIndex& part, int faceIndex, const gp_Dir& axis, const EdgeLookup& lookup,
    std::set<int>& usedSides, ProfileRecognition& result)
{
    const FaceRecord& face = faceAt(part, faceIndex);
    if (face.surfaceKind != SurfaceKind::Plane || !face.hasAxis)
        return;
    const gp_Dir normal = faceNormal(face);
    const gp_XYZ cross = normal.XYZ().Crossed(axis.XYZ());
    // A face square to the axis has no direction across the member, and building a gp_Dir from a
    // near-zero vector would throw.
    if (cross.SquareModulus() < kParallelToAxisSquared)
        return;
    const gp_Dir across(cross);

    // The extents must be complete before any edge is judged, hence a first pass over the adjacent
    // edges and a second over the wire. Only edge end points count, so the bulge of a curved edge
    // does not widen them.
    Range axial;
    Range crossing;
    for (const int index : face.adjacentEdges) {
        if (index < 1 || index > static_cast<int>(part.edges.size()))
            continue;
        const EdgeRecord& edge = edgeAt(part, index);
        for (const gp_Pnt& point : { edge.firstPoint, edge.lastPoint }) {
            axial.add(along(axis, point));
            crossing.add(along(across, point));
        }
    }

    const TopoDS_Wire wire = outerWire(face.face);
    if (wire.IsNull())
        return;
    for (BRepTools_WireExplorer explorer(wire, face.face); explorer.More(); explorer.Next()) {
        const int edgeIndex = lookup.find(explorer.Current());
        if (edgeIndex == 0)
            continue;
        const EdgeRecord& edge = edgeAt(part, edgeIndex);
        if (!isInnerEdge(edge, axis, across, axial, crossing))
            continue;
        const auto side = std::find_if(edge.adjacentFaces.begin(), edge.adjacentFaces.end(),
            [&](int index) { return index != faceIndex && validFace(part, index); });
        // The insert fails for a side face already taken. The caller shares this set between
        // faces, so a cut wall reached from two of them is recorded once, at the first edge met.
        if (side == edge.adjacentFaces.end() || !usedSides.insert(*side).second)
            continue;
        result.walls.push_back(makeWall(part, edgeIndex, *side));
        // The first face that yields a wall names the profile and its viewing direction; later
        // faces leave both alone.
        if (result.dominantFaceId.isEmpty()) {
            result.dominantFaceId = faceReferenceId(part.id, faceIndex);
            result.normal = normal;
        }
    }
}

} // namespace

bool isAxisAlignedDirection(const gp_Dir& direction)
{
    return worldAxisAlong(direction, kAxisAngleTolerance) != 0;
}

ProfileRecognition recognizeProfile(const PartIndex& part, const FeatureGraph& graph)
{
    ProfileRecognition result;
    result.partId = part.id;
    try {
        const bool plate = graph.archetype == QLatin1String("plate");
        if (!plate && graph.archetype != QLatin1String("prismatic")) {
            result.messages << QStringLiteral("Profile recognition needs a plate or solid-block part (got %1)")
                                   .arg(graph.archetype);
            return result;
        }
        result.archetype = graph.archetype;

        // A plate is seen along its main face's normal, the axis its graph
        // names; a block without one across its thinnest extent. A world
        // axis is taken in its positive sense whichever way the face's
        // surface points.
        gp_Dir normal = plate && graph.hasAxis ? graph.axis.Direction() : sortedExtents(part)[0].direction;
        // 0 means that no world axis is near, and a slanted normal is then kept as it is.
        if (const int axis = worldAxisAlong(normal, kAxisAngleTolerance))
            normal = axis == 1 ? gp::DX() : axis == 2 ? gp::DY() : gp::DZ();
        // A block without body bounds gets no main face and ends in the message below; a plate
        // does not need them.
        const FaceRecord* main = plate || part.hasBodyBounds() ? largestPlanarFaceAlong(part, normal) : nullptr;
        if (main == nullptr || !validFace(part, main->index)) {
            result.messages << QStringLiteral("No dominant planar face found");
            return result;
        }
        result.dominantFaceId = faceReferenceId(part.id, main->index);
        // Must be set before the walk, which reads it to pick upright side faces.
        result.normal = normal;
        walkOutline(part, main->index, result);
    } catch (const Standard_Failure& failure) {
        // A failure may come midway through the walk, so the walls gathered so far are dropped
        // rather than passed off as a full outline.
        result.walls.clear();
        result.ok = false;
        result.messages
            << QStringLiteral("Profile recognition failed: %1").arg(QString::fromLatin1(failure.GetMessageString()));
    } catch (const std::exception& failure) {
        result.walls.clear();
        result.ok = false;
        result.messages << QStringLiteral("Profile recognition failed: %1").arg(QString::fromLocal8Bit(failure.what()));
    }
    return result;
}

ProfileRecognition recognizeProfile(const PartIndex& part)
{
    FeatureGraph graph;
    try {
        // If this throws, the assignment never happens and the call below judges a default graph.
        graph = recognizeFeatures(part);
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    }
    return recognizeProfile(part, graph);
}

ProfileRecognition recognizeProfileFromFace(
    const PartIndex& part, const QStringList& faceIds, const gp_Dir& axis, const QString& archetype)
{
    ProfileRecognition result;
    result.partId = part.id;
    result.archetype = archetype;
    try {
        const EdgeLookup lookup(part);
        std::set<int> usedSides;
        for (const QString& id : faceIds) {
            if (const FaceRecord* face = faceByRef(part, id))
                collectFaceCuts(part, face->index, axis, lookup, usedSides, result);
        }
    } catch (const Standard_Failure&) {
        // A face the kernel cannot walk adds nothing; the walls found so far stand.
    } catch (const std::exception&) {
    }
    // Worked out after the handlers, so walls gathered before an exception still make the result
    // ok.
    result.ok = !result.walls.empty();
    return result;
}

ProfileRecognition angleSectionProfile(const PartIndex& part, const AngleSteelRecognition& angle)
{
    if (!angle.recognized || angle.faces.size() < 3) {
        ProfileRecognition result;
        result.partId = part.id;
        result.archetype = QStringLiteral("angle");
        return result;
    }
    // recognizeAngleSteel lists leg A's face, its opposite, leg B's face and its opposite in that
    // order, so positions 0 and 2 are the outer faces of the two legs. The size check above covers
    // the access to position 2.
    return recognizeProfileFromFace(
        part, { angle.faces.at(0), angle.faces.at(2) }, angle.axis, QStringLiteral("angle"));
}

} // namespace velto
