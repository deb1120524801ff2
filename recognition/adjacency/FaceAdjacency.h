#pragma once

#include <TopAbs_Orientation.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <Geom_Curve.hxx>
#include <Standard_Handle.hxx>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// How the faces of one part meet: a graph whose nodes are face numbers and
// whose arcs join faces sharing an edge, each arc classified by sampling the
// two outward normals along the shared edges. Pockets, chamfers and fillets
// are read from it.
//
// Nothing here reports a failure: what cannot be classified is undetermined.
// Exceptions of the geometry kernel are not caught; they reach the caller of
// the recogniser that built the graph.

namespace velto {

struct PartIndex;
struct FaceRecord;
struct EdgeRecord;

enum class FaceArcType : std::int32_t {
    Convex = 0,
    Concave = 1,
    Smooth = 2, // the faces meet tangentially
    Undetermined = 3, // mixed convex and concave, or not classifiable
};

struct FaceArc {
    std::int32_t face1 = 0; // the smaller face number (1-based)
    std::int32_t face2 = 0; // the larger
    std::vector<std::int32_t> edges; // every edge shared by exactly these two faces, ascending
    FaceArcType type = FaceArcType::Undetermined;
};

struct FaceAdjacency {
    std::int32_t faceCount = 0;
    std::vector<FaceArc> arcs; // ascending (face1, face2); at most one per pair
    // Entry f: the neighbours of face f in arc order (so ascending), and the
    // index in `arcs` of the arc to each. Entry 0 stays empty.
    std::vector<std::vector<std::int32_t>> neighbours;
    std::vector<std::vector<std::int32_t>> arcIndex;

    // Either order. Undetermined when a face number is out of range or the
    // faces share no arc (a face with itself included).
    FaceArcType arcType(std::int32_t a, std::int32_t b) const;
    // An empty list for a face number out of range.
    const std::vector<std::int32_t>& neighboursOf(std::int32_t face) const;
    // Null under the same conditions as arcType's undetermined lookups.
    const FaceArc* findArc(std::int32_t a, std::int32_t b) const;
};

FaceAdjacency buildFaceAdjacency(const PartIndex& part);

// Connected face sets along the arcs the predicate accepts. Groups come in
// ascending order of their union-find root, each listing its faces ascending;
// every face is in exactly one group.
std::vector<std::vector<std::int32_t>> groupFacesByArcs(
    const FaceAdjacency& graph, const std::function<bool(const FaceArc&)>& accept);

// The type of one shared edge from three samples along it.
FaceArcType classifyFaceArc(const FaceRecord& face1, const FaceRecord& face2, const EdgeRecord& edge);

// One sample at `parameter` of the edge's 3D curve; `orientationInFace1` is
// the edge's orientation in face 1's boundary.
FaceArcType sampleArcConvexity(const FaceRecord& face1, const FaceRecord& face2, const Handle(Geom_Curve) & curve,
    TopAbs_Orientation orientationInFace1, double parameter);

// Outward unit normal of the face at the point's projection on its surface.
// False (and `normal` untouched) when the face has no surface, the projection
// finds nothing, or the surface is singular there.
bool surfaceNormalAt(const TopoDS_Face& face, const gp_Pnt& point, gp_Dir& normal);

} // namespace velto
