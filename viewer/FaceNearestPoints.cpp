/*
 * Finds the closest point of a face with solvers that are set up once per face and reused for
 * further points. The outer call looks the face up, builds its entry on first use and passes the
 * point on; the entry compares candidates from the surface, the edges and the vertices by squared
 * distance. If preparing the face throws, or no candidate turns up, nearestPointOnShape answers
 * instead. The solvers keep their last result inside them, so calls on one object must not
 * overlap.
 */
#include "viewer/FaceNearestPoints.h"

#include "viewer/SurfacePicking.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_ExtPC.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_ExtPS.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <limits>
#include <vector>

namespace velto {

class FaceNearestPoints::Face {
public:
    // Standard_False leaves the adaptor unrestricted by the face's bounds; the extrema receive
    // those bounds separately below.
    explicit Face(const TopoDS_Face& face)
        : surface_(face, Standard_False)
        , inside_(face, BRep_Tool::Tolerance(face))
    {
        const double tolerance = std::min(BRep_Tool::Tolerance(face), Precision::Confusion());
        double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        extrema_.SetFlag(Extrema_ExtFlag_MIN);
        extrema_.SetAlgo(Extrema_ExtAlgo_Grad);
        // The resolutions turn a length in space into a step in u or v, floored at PConfusion so
        // the solver is not asked for a finer step than parameters are compared with.
        extrema_.Initialize(surface_, u0, u1, v0, v1,
            std::max(surface_.UResolution(tolerance), Precision::PConfusion()),
            std::max(surface_.VResolution(tolerance), Precision::PConfusion()));
        for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
            // A degenerated edge, such as a cone's tip, has no curve in space to measure to; its
            // vertices are still collected below.
            if (BRep_Tool::Degenerated(edge) || !BRep_Tool::IsGeometric(edge))
                continue;
            edges_.push_back(std::make_unique<BRepExtrema_ExtPC>());
            edges_.back()->Initialize(edge);
        }
        for (TopExp_Explorer it(face, TopAbs_VERTEX); it.More(); it.Next())
            vertices_.push_back(BRep_Tool::Pnt(TopoDS::Vertex(it.Current())));
    }

    bool nearest(const gp_Pnt& point, gp_Pnt& out)
    {
        double best = std::numeric_limits<double>::infinity();
        const auto take = [&](const gp_Pnt& candidate, double squareDistance) {
            // The strict comparison keeps the earlier candidate on a tie, and leaves the output
            // untouched when there is no candidate.
            if (squareDistance < best) {
                best = squareDistance;
                out = candidate;
            }
        };
        // Only extrema inside the face count; the rest is its boundary's.
        extrema_.Perform(point);
        if (extrema_.IsDone())
            for (int i = 1; i <= extrema_.NbExt(); ++i) {
                double u = 0.0, v = 0.0;
                extrema_.Point(i).Parameter(u, v);
                // A foot on the boundary counts as inside; one in a hole or beyond the outline is
                // dropped.
                if (inside_.Perform(gp_Pnt2d(u, v)) != TopAbs_OUT)
                    take(extrema_.Point(i).Value(), extrema_.SquareDistance(i));
            }
        if (!edges_.empty()) {
            const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(point).Vertex();
            for (const std::unique_ptr<BRepExtrema_ExtPC>& edge : edges_) {
                edge->Perform(vertex);
                if (edge->IsDone())
                    for (int i = 1; i <= edge->NbExt(); ++i)
                        take(edge->Point(i), edge->SquareDistance(i));
            }
        }
        // An edge's extrema are feet of perpendiculars, and past its end there may be none. For an
        // edge from (0, 0, 0) to (10, 0, 0) and the point (13, 4, 0), the corner (10, 0, 0) wins
        // with a squared distance of 25.
        for (const gp_Pnt& corner : vertices_)
            take(corner, corner.SquareDistance(point));
        return best < std::numeric_limits<double>::infinity();
    }

private:
    // The extrema keep a pointer to the surface: both live as long as this.
    BRepAdaptor_Surface surface_;
    Extrema_ExtPS extrema_;
    BRepTopAdaptor_FClass2d inside_;
    std::vector<std::unique_ptr<BRepExtrema_ExtPC>> edges_;
    std::vector<gp_Pnt> vertices_;
};

std::size_t FaceNearestPoints::FaceHash::operator()(const TopoDS_Face& face) const
{
    // The hash leaves out orientation while IsEqual compares it: a face and its reverse share a
    // hash but get separate entries, and equal faces still hash alike.
    return static_cast<std::size_t>(TopTools_ShapeMapHasher::HashCode(face, std::numeric_limits<int>::max()));
}

FaceNearestPoints::FaceNearestPoints() = default;
// Defined where Face is complete, as the map's unique_ptr needs that to delete its entries.
FaceNearestPoints::~FaceNearestPoints() = default;

bool FaceNearestPoints::nearest(const TopoDS_Face& face, const gp_Pnt& point, gp_Pnt& out)
{
    if (face.IsNull())
        return false;
    auto found = faces_.find(face);
    if (found == faces_.end()) {
        std::unique_ptr<Face> prepared;
        try {
            // Built before the map is touched, so a throw leaves no empty entry behind and the
            // next call tries again.
            prepared = std::make_unique<Face>(face);
        } catch (const Standard_Failure&) {
            // A face the kernel cannot prepare is measured the slow way.
            return nearestPointOnShape(face, point, out);
        }
        found = faces_.emplace(face, std::move(prepared)).first;
    }
    if (found->second->nearest(point, out))
        return true;
    return nearestPointOnShape(face, point, out);
}

} // namespace velto
