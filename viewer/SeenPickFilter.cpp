#include "viewer/SeenPickFilter.h"

#include "viewer/MeasureModeSelection.h"

#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <SelectMgr_SelectingVolumeManager.hxx>
#include <SelectMgr_SortCriterion.hxx>
#include <StdSelect_BRepOwner.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace velto {

namespace {

// A face lies in front of an edge when the ray meets it this much nearer
// than the edge's point (mm, and a share of the distance for far views):
// less is the same place, where the edge and a face of another part touch.
constexpr double kInFrontMargin = 1e-3;
constexpr double kInFrontShare = 1e-9;
// A face around the edge hides it only from this many times the selection's
// depth tolerance at the edge (about two pixels there) in front of it.
constexpr double kAroundPixels = 2.0;

struct Ray {
    gp_Pnt origin;
    gp_Dir direction;
};

// The owner's shape placed where the view shows it.
TopoDS_Shape placedShape(const Handle(StdSelect_BRepOwner) & owner)
{
    return owner->HasLocation() ? owner->Shape().Moved(owner->Location()) : owner->Shape();
}

// A sub-shape a part decomposition picked (a face, an edge, a vertex), not
// the whole part nor anything that is no part.
Handle(StdSelect_BRepOwner) partSubShapeOwner(const Handle(SelectMgr_EntityOwner) & owner)
{
    const Handle(StdSelect_BRepOwner) brep = Handle(StdSelect_BRepOwner)::DownCast(owner);
    if (brep.IsNull() || !brep->HasShape() || brep->Shape().IsNull() || !brep->ComesFromDecomposition())
        return {};
    return brep;
}

// How far along the ray the nearest triangle of the face's drawn mesh is
// met; none when the ray misses it or the face has no mesh.
std::optional<double> rayHitOnMesh(const TopoDS_Face& face, const Ray& ray)
{
    TopLoc_Location location;
    const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location);
    if (mesh.IsNull())
        return std::nullopt;
    const gp_Trsf placement = location.Transformation();
    const bool moved = location.IsIdentity() == Standard_False;
    const auto node = [&](int index) {
        gp_Pnt point = mesh->Node(index);
        if (moved)
            point.Transform(placement);
        return point.XYZ();
    };
    const gp_XYZ origin = ray.origin.XYZ();
    const gp_XYZ direction = ray.direction.XYZ();
    std::optional<double> nearest;
    for (int i = 1; i <= mesh->NbTriangles(); ++i) {
        int a = 0;
        int b = 0;
        int c = 0;
        mesh->Triangle(i).Get(a, b, c);
        const gp_XYZ p0 = node(a);
        const gp_XYZ edge1 = node(b) - p0;
        const gp_XYZ edge2 = node(c) - p0;
        const gp_XYZ across = direction.Crossed(edge2);
        const double determinant = edge1.Dot(across);
        if (std::abs(determinant) < 1e-18)
            continue;
        const double inverse = 1.0 / determinant;
        const gp_XYZ toOrigin = origin - p0;
        const double u = toOrigin.Dot(across) * inverse;
        if (u < 0.0 || u > 1.0)
            continue;
        const gp_XYZ up = toOrigin.Crossed(edge1);
        const double v = direction.Dot(up) * inverse;
        if (v < 0.0 || u + v > 1.0)
            continue;
        const double distance = edge2.Dot(up) * inverse;
        if (!nearest || distance < *nearest)
            nearest = distance;
    }
    return nearest;
}

bool bounds(const TopoDS_Shape& face, const TopoDS_Shape& shape)
{
    for (TopExp_Explorer it(face, shape.ShapeType()); it.More(); it.Next())
        if (it.Current().IsSame(shape))
            return true;
    return false;
}

} // namespace

SeenPickFilter::SeenPickFilter(const Handle(SelectMgr_ViewerSelector) & selector, std::function<MeasureMode()> mode)
    : selector_(selector)
    , mode_(std::move(mode))
{
}

Standard_Boolean SeenPickFilter::IsOk(const Handle(SelectMgr_EntityOwner) & owner) const
{
    const Handle(StdSelect_BRepOwner) brep = partSubShapeOwner(owner);
    if (brep.IsNull())
        return Standard_True;
    const TopAbs_ShapeEnum type = brep->Shape().ShapeType();
    if (type == TopAbs_FACE)
        return measureModeTraits(mode_ ? mode_() : MeasureMode::None).faces;
    if ((type != TopAbs_EDGE && type != TopAbs_VERTEX) || selector_.IsNull())
        return Standard_True;

    // Judged by the last pick only: an owner that pick did not find (one
    // selected again by the program) is taken as it is.
    int rank = 0;
    for (int i = 1; i <= selector_->NbPicked() && rank == 0; ++i)
        if (selector_->Picked(i) == owner)
            rank = i;
    if (rank == 0)
        return Standard_True;
    SelectMgr_SelectingVolumeManager& volume = selector_->GetManager();
    if (volume.GetActiveSelectionType() != SelectMgr_SelectionType_Point)
        return Standard_True;
    // The ray that shows the edge's detected point, which the highlight
    // draws: parallel to the cursor's, a few pixels beside it at most.
    const gp_Pnt near = volume.GetNearPickedPnt();
    const gp_Dir direction = volume.GetViewRayDirection();
    const SelectMgr_SortCriterion& picked = selector_->PickedData(rank);
    const gp_Pnt point = picked.Point;
    const double depth = (point.XYZ() - near.XYZ()).Dot(direction.XYZ());
    const Ray ray { point.Translated(gp_Vec(direction) * -depth), direction };
    const double margin = kInFrontMargin + kInFrontShare * std::abs(depth);

    const TopoDS_Shape shape = brep->Shape();
    for (int i = 1; i <= selector_->NbPicked(); ++i) {
        if (i == rank)
            continue;
        const Handle(StdSelect_BRepOwner) other = partSubShapeOwner(selector_->Picked(i));
        if (other.IsNull() || other->Shape().ShapeType() != TopAbs_FACE)
            continue;
        // A face around the edge passes through its point; only where it
        // wraps round in front of it (a cylinder before its far rim) does
        // it hide the edge, clearly more than its mesh strays from it.
        const bool around = other->Selectable() == brep->Selectable() && bounds(other->Shape(), shape);
        const double clearance = around ? std::max(margin, kAroundPixels * picked.Tolerance) : margin;
        const std::optional<double> hit = rayHitOnMesh(TopoDS::Face(placedShape(other)), ray);
        if (hit && *hit < depth - clearance)
            return Standard_False;
    }
    return Standard_True;
}

} // namespace velto
