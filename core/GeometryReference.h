#pragma once

#include "core/DimensionEnums.h"

#include <QJsonObject>
#include <QString>

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <optional>

namespace velto {

// A reference to a vertex, edge, face or part by sub-shape id. Copies share
// the shape handle.
struct GeometryReference {
    QString id;
    ReferenceKind type = ReferenceKind::Vertex;
    TopoDS_Shape shape; // the sub-shape in the current model; never saved
    gp_Pnt point;
    bool hasPoint = false;
    QJsonObject signature;
    bool resolved = true; // not saved

    GeometryReference() = default;

    // The type follows the shape's topological type; anything that is not a
    // face, edge or vertex names a whole part.
    static GeometryReference fromShape(
        const TopoDS_Shape& shape, const QString& id, const std::optional<gp_Pnt>& point = std::nullopt);

    // The type is read from the last "/" section of the id: "E..." an edge,
    // "F..." a face, anything else a vertex.
    static GeometryReference fromPoint(const gp_Pnt& point, const QString& id);
};

} // namespace velto
