/*
 * Draws a shape made purely of bounded straight edges as one array of line segments and leaves
 * other shapes to AIS_Shape. Compute first asks straightEdges for the end points; its answer
 * decides which way the shape is drawn.
 */
#include "presentation/DimensionLineShape.h"

#include <BRep_Tool.hxx>
#include <Geom_Line.hxx>
#include <Graphic3d_ArrayOfSegments.hxx>
#include <Graphic3d_Group.hxx>
#include <Precision.hxx>
#include <Prs3d_LineAspect.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <utility>
#include <vector>

namespace velto {

namespace {

// The end points of every edge, or false when the shape holds anything but
// bounded straight edges.
bool straightEdges(const TopoDS_Shape& shape, std::vector<std::pair<gp_Pnt, gp_Pnt>>& segments)
{
    // The second explorer looks for vertices that belong to no edge; segments could not show them,
    // nor faces.
    if (TopExp_Explorer(shape, TopAbs_FACE).More() || TopExp_Explorer(shape, TopAbs_VERTEX, TopAbs_EDGE).More())
        return false;
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        TopLoc_Location location;
        double first = 0.0;
        double last = 0.0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(it.Current()), location, first, last);
        if (curve.IsNull() || curve->DynamicType() != STANDARD_TYPE(Geom_Line) || Precision::IsInfinite(first)
            || Precision::IsInfinite(last))
            return false;
        gp_Pnt from = curve->Value(first);
        gp_Pnt to = curve->Value(last);
        // The curve comes back in the edge's local coordinates, so a placed edge needs its
        // location applied to both ends.
        if (!location.IsIdentity()) {
            from.Transform(location.Transformation());
            to.Transform(location.Transformation());
        }
        segments.emplace_back(from, to);
    }
    return !segments.empty();
}

} // namespace

void DimensionLineShape::Compute(const Handle(PrsMgr_PresentationManager) & manager,
    const Handle(Prs3d_Presentation) & presentation, const Standard_Integer mode)
{
    std::vector<std::pair<gp_Pnt, gp_Pnt>> segments;
    // A false from straightEdges may leave some segments collected; they are dropped here.
    if ((mode != 0 && mode != 1) || Shape().IsNull() || !straightEdges(Shape(), segments)) {
        AIS_Shape::Compute(manager, presentation, mode);
        return;
    }
    // As AIS_Shape ranks a lone wire, edge or vertex above other presentations
    // (7, 8 and 9).
    const TopAbs_ShapeEnum type = Shape().ShapeType();
    if (type >= TopAbs_WIRE && type <= TopAbs_VERTEX) {
        presentation->SetVisual(Graphic3d_TOS_ALL);
        presentation->SetDisplayPriority(static_cast<int>(type) + 2);
    }
    const int count = static_cast<int>(segments.size());
    // Ends are not shared between edges: three edges take six vertices and six indices.
    Handle(Graphic3d_ArrayOfSegments) lines = new Graphic3d_ArrayOfSegments(2 * count, 2 * count);
    for (const auto& [from, to] : segments) {
        // AddVertex returns the new vertex's index, so the second end is at index + 1.
        const int index = lines->AddVertex(from);
        lines->AddVertex(to);
        lines->AddEdges(index, index + 1);
    }
    const Handle(Graphic3d_Group) group = presentation->NewGroup();
    group->SetGroupPrimitivesAspect(Attributes()->WireAspect()->Aspect());
    group->AddPrimitiveArray(lines);
}

} // namespace velto
