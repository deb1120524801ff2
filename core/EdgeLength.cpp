#include "core/EdgeLength.h"

#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>

namespace velto {

namespace {

// The integration refines until two rounds agree to this.
constexpr double kLengthTolerance = 1e-9;

} // namespace

double edgeCurveLength(const BRepAdaptor_Curve& curve)
{
    return GCPnts_AbscissaPoint::Length(curve, curve.FirstParameter(), curve.LastParameter(), kLengthTolerance);
}

double edgeCurveLength(const TopoDS_Edge& edge)
{
    if (edge.IsNull() || BRep_Tool::Degenerated(edge))
        return 0.0;
    return edgeCurveLength(BRepAdaptor_Curve(edge));
}

} // namespace velto
