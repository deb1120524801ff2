#pragma once

#include "core/PartIndex.h"

#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

namespace velto::test {

// The shape indexed as one part with the id "P".
PartIndex indexOnePart(const TopoDS_Shape& shape);

// The shape with a cylinder of the diameter cut away, from `from` along
// `direction` for `length`.
TopoDS_Shape drilled(
    const TopoDS_Shape& shape, const gp_Pnt& from, const gp_Dir& direction, double diameter, double length);

// The vertex of the part at the point (within 1e-6), or 0.
int vertexAt(const PartIndex& part, const gp_Pnt& point);

// Whether `id` is "<part>/<letter><n>" with n within the part's edges (E),
// faces (F) or vertices (V).
bool namesSubShapeOf(const PartIndex& part, const QString& id, QChar letter);

} // namespace velto::test
