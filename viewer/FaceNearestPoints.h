#pragma once

#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>

#include <memory>
#include <unordered_map>

namespace velto {

// The point of a face nearest to each of many points. The kernel's
// shape-to-shape distance samples the face's surface again on every call (a
// B-spline face's grid of points most of all); here each face's surface,
// edges and vertices are prepared on first use and kept. The nearest point
// is the nearest of the surface's own extrema that lie inside the face and
// the nearest points of its edges and vertices, which is where a face's
// distance from a point is least.
class FaceNearestPoints {
public:
    FaceNearestPoints();
    ~FaceNearestPoints();
    FaceNearestPoints(const FaceNearestPoints&) = delete;
    FaceNearestPoints& operator=(const FaceNearestPoints&) = delete;

    // False for a null face or when the kernel finds no point at all.
    bool nearest(const TopoDS_Face& face, const gp_Pnt& point, gp_Pnt& out);

private:
    class Face;
    // The same face: its surface, placement and orientation.
    struct SameFace {
        bool operator()(const TopoDS_Face& a, const TopoDS_Face& b) const { return a.IsEqual(b); }
    };
    struct FaceHash {
        std::size_t operator()(const TopoDS_Face& face) const;
    };
    std::unordered_map<TopoDS_Face, std::unique_ptr<Face>, FaceHash, SameFace> faces_;
};

} // namespace velto
