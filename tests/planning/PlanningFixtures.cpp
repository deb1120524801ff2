#include "tests/planning/PlanningFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

namespace velto::test {

PartIndex indexOnePart(const TopoDS_Shape& shape)
{
    ModelIndex model;
    model.addPart(QStringLiteral("P"), QStringLiteral("part"), shape);
    return model.parts.front();
}

TopoDS_Shape drilled(
    const TopoDS_Shape& shape, const gp_Pnt& from, const gp_Dir& direction, double diameter, double length)
{
    const TopoDS_Shape tool = BRepPrimAPI_MakeCylinder(gp_Ax2(from, direction), diameter / 2.0, length).Shape();
    return BRepAlgoAPI_Cut(shape, tool).Shape();
}

int vertexAt(const PartIndex& part, const gp_Pnt& point)
{
    for (const VertexRecord& vertex : part.vertices) {
        if (vertex.point.Distance(point) < 1e-6)
            return vertex.index;
    }
    return 0;
}

} // namespace velto::test
