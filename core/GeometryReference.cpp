/*
 * Builds references either from a shape, whose topology decides the kind, or from a bare point,
 * where only the id's text can tell it.
 */
#include "core/GeometryReference.h"

#include <TopAbs_ShapeEnum.hxx>

namespace velto {

GeometryReference GeometryReference::fromShape(
    const TopoDS_Shape& shape, const QString& id, const std::optional<gp_Pnt>& point)
{
    GeometryReference ref;
    ref.id = id;
    ref.shape = shape;
    // ShapeType must not be asked of a null shape; TopAbs_SHAPE sends it to the default case, a
    // part.
    switch (shape.IsNull() ? TopAbs_SHAPE : shape.ShapeType()) {
    case TopAbs_FACE:
        ref.type = ReferenceKind::Face;
        break;
    case TopAbs_EDGE:
        ref.type = ReferenceKind::Edge;
        break;
    case TopAbs_VERTEX:
        ref.type = ReferenceKind::Vertex;
        break;
    default:
        ref.type = ReferenceKind::Part;
        break;
    }
    if (point) {
        ref.point = *point;
        ref.hasPoint = true;
    }
    return ref;
}

GeometryReference GeometryReference::fromPoint(const gp_Pnt& point, const QString& id)
{
    GeometryReference ref;
    ref.id = id;
    ref.point = point;
    ref.hasPoint = true;
    // "0:1:1:2/e5" yields "E5", an edge; upper-casing lets either case match. The shape stays null
    // on this road.
    const QString last = id.section(QLatin1Char('/'), -1).toUpper();
    if (last.startsWith(QLatin1Char('E')))
        ref.type = ReferenceKind::Edge;
    else if (last.startsWith(QLatin1Char('F')))
        ref.type = ReferenceKind::Face;
    else
        ref.type = ReferenceKind::Vertex;
    return ref;
}

} // namespace velto
