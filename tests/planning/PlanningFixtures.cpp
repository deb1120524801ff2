/*
 * Builds small parts for the planning tests as the index the planners read, and looks up or checks
 * sub-shapes in it by position or id.
 */
#include "tests/planning/PlanningFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

namespace velto::test {

PartIndex indexOnePart(const TopoDS_Shape& shape)
{
    ModelIndex model;
    model.addPart(QStringLiteral("P"), QStringLiteral("part"), shape);
    // Returned as a copy, since the local model and its parts end with this call.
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

bool namesSubShapeOf(const PartIndex& part, const QString& id, QChar letter)
{
    const QString prefix = part.id + QLatin1Char('/') + letter;
    if (!id.startsWith(prefix))
        return false;
    bool ok = false;
    // For part "P" and letter E, "P/E12" leaves "12" here; an empty or non-numeric rest clears ok.
    const int n = id.mid(prefix.size()).toInt(&ok);
    // Stays 0 for any other letter, so no number passes the range test.
    std::size_t count = 0;
    if (letter == QLatin1Char('E'))
        count = part.edges.size();
    else if (letter == QLatin1Char('F'))
        count = part.faces.size();
    else if (letter == QLatin1Char('V'))
        count = part.vertices.size();
    return ok && n >= 1 && static_cast<std::size_t>(n) <= count;
}

} // namespace velto::test
