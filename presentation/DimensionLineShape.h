#pragma once

#include <AIS_Shape.hxx>

namespace velto {

// The shape of dimension line work and arrowheads: straight edges, one colour
// and width. Drawn as the kernel's wireframe draws such edges (one segment
// per edge in the wire aspect, in display modes 0 and 1 alike), without the
// tessellation and bounding-box passes of AIS_Shape, so that a zoom can give
// it new edges (Set, then Redisplay) for a few microseconds. A shape with
// anything else in it (a circle, a face, a lone vertex) is computed by
// AIS_Shape itself.
class DimensionLineShape : public AIS_Shape {
    DEFINE_STANDARD_RTTI_INLINE(DimensionLineShape, AIS_Shape)
public:
    explicit DimensionLineShape(const TopoDS_Shape& shape)
        : AIS_Shape(shape)
    {
    }

protected:
    void Compute(const Handle(PrsMgr_PresentationManager) & manager, const Handle(Prs3d_Presentation) & presentation,
        const Standard_Integer mode) override;
};

} // namespace velto
