#pragma once

// Lookups of indexed fixture geometry by position, so that measurement tests
// name the edge or face they mean rather than an index number.

#include "core/PartIndex.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <QString>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace velto::test {

inline PartIndex indexPart(const TopoDS_Shape& shape)
{
    ModelIndex model;
    model.addPart(QStringLiteral("0:1:1:1"), QStringLiteral("part"), shape);
    return model.parts.front();
}

inline QString idOf(const EdgeRecord& edge)
{
    return QStringLiteral("E%1").arg(edge.index);
}

inline QString idOf(const FaceRecord& face)
{
    return QStringLiteral("F%1").arg(face.index);
}

// The straight edge from a to b (either way round).
inline const EdgeRecord& edgeBetween(const PartIndex& part, const gp_Pnt& a, const gp_Pnt& b)
{
    for (const EdgeRecord& edge : part.edges) {
        if (edge.curveKind != CurveKind::Line)
            continue;
        if ((edge.firstPoint.Distance(a) < 1e-9 && edge.lastPoint.Distance(b) < 1e-9)
            || (edge.firstPoint.Distance(b) < 1e-9 && edge.lastPoint.Distance(a) < 1e-9))
            return edge;
    }
    throw std::runtime_error("no such edge");
}

// A circular edge with that centre and radius.
inline const EdgeRecord& circleAt(const PartIndex& part, const gp_Pnt& centre, double radius)
{
    for (const EdgeRecord& edge : part.edges) {
        if (edge.isCircle && edge.circleCenter.Distance(centre) < 1e-9 && std::abs(edge.circleRadius - radius) < 1e-9)
            return edge;
    }
    throw std::runtime_error("no such circle");
}

// The planar face through `point` whose plane normal is ±normal.
inline const FaceRecord& planeFace(const PartIndex& part, const gp_Pnt& point, const gp_Dir& normal)
{
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Plane || !face.axisDirection.IsParallel(normal, 1e-9))
            continue;
        if (std::abs(gp_Vec(face.axisDirection).Dot(gp_Vec(face.axisOrigin, point))) < 1e-9)
            return face;
    }
    throw std::runtime_error("no such face");
}

inline const FaceRecord& firstFaceOfKind(const PartIndex& part, SurfaceKind kind)
{
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind == kind)
            return face;
    }
    throw std::runtime_error("no face of that kind");
}

// A 5 mm thick plate on z = 0 over the outline (0,0) (20,0) (30,10) (0,10):
// a 135-degree corner at (20, 0) between the edge along X and the slanted
// edge, whose side faces meet at 135 degrees (45 between their planes).
inline TopoDS_Shape makeCornerPlate()
{
    return test::makeExtrudedPolygon(
        { gp_Pnt(0, 0, 0), gp_Pnt(20, 0, 0), gp_Pnt(30, 10, 0), gp_Pnt(0, 10, 0) }, gp_Vec(0, 0, 5));
}

// An arc of the circle of radius r about `centre` in the XY plane (frame X
// along +X) from angle `first` to `last`, radians.
inline TopoDS_Edge makeArc(const gp_Pnt& centre, double r, double first, double last)
{
    const gp_Circ circle(gp_Ax2(centre, gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), r);
    return BRepBuilderAPI_MakeEdge(circle, first, last).Edge();
}

inline TopoDS_Edge makeSegment(const gp_Pnt& a, const gp_Pnt& b)
{
    return BRepBuilderAPI_MakeEdge(a, b).Edge();
}

} // namespace velto::test
