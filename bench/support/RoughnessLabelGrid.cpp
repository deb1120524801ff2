/*
 * Makes roughness records in bulk, either spread over the faces of a part or laid on one flat
 * grid. Both ways work out anchor points and normals and hand them to one helper, which fills in
 * the record. The running number of the record goes along and decides its value.
 */
#include "bench/support/RoughnessLabelGrid.h"

#include "core/PartIndex.h"

#include <QUuid>

#include <BRepClass_FaceClassifier.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Surface.hxx>

#include <cmath>

namespace velto::bench {

namespace {

SurfaceRoughnessRecord labelAt(const QString& faceId, const gp_Pnt& anchor, const gp_Dir& normal, std::size_t i)
{
    GeometryReference face;
    face.id = faceId;
    face.type = ReferenceKind::Face;
    SurfaceRoughnessRecord record(face, anchor);
    record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Values alternate by record number: 1.6 for even, 3.2 for odd.
    record.raValue = (i % 2) ? 3.2 : 1.6;
    record.placement.hasPlane = true;
    record.placement.plane = gp_Pln(anchor, normal);
    record.placement.textPosition = anchor.Translated(gp_Vec(normal) * 4.0);
    record.placement.hasTextPosition = true;
    return record;
}

} // namespace

std::vector<SurfaceRoughnessRecord> roughnessLabelsOnEveryFace(const PartIndex& part, int count)
{
    std::vector<SurfaceRoughnessRecord> records;
    if (part.faces.empty() || count <= 0)
        return records;
    const std::size_t wanted = static_cast<std::size_t>(count);
    // Small faces hold fewer points than their share: the others make up.
    const int perFace = (5 * count / 4) / static_cast<int>(part.faces.size()) + 1;
    // About four grid points are tried for each label wanted, as many may fall outside the face.
    // For 1000 labels on 500 faces, perFace is 1250 / 500 + 1 = 3, side is the root of 12 rounded
    // up to 4, and 16 points are tried.
    const int side = static_cast<int>(std::ceil(std::sqrt(4.0 * perFace)));
    for (const FaceRecord& faceRecord : part.faces) {
        const TopoDS_Face& face = faceRecord.face;
        double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        if (surface.IsNull())
            continue;
        int onFace = 0;
        // Stops at the face's share or at the overall total, so later faces may get no label once
        // the total is reached.
        for (int k = 0; k < side * side && onFace < perFace && records.size() < wanted; ++k) {
            // Cell centres keep points off the parameter bounds. With side 4, k = 5 is column 1,
            // row 1, and both fractions are 1.5 / 4 = 0.375.
            const double u = u0 + (u1 - u0) * (0.5 + k % side) / side;
            const double v = v0 + (v1 - v0) * (0.5 + k / side) / side;
            // The parameter bounds are a rectangle around the face, so a point may lie in a hole
            // or beyond the trimmed outline.
            BRepClass_FaceClassifier inside(face, gp_Pnt2d(u, v), 1e-7);
            if (inside.State() != TopAbs_IN)
                continue;
            GeomLProp_SLProps props(surface, u, v, 1, 1e-9);
            if (!props.IsNormalDefined())
                continue;
            gp_Dir normal = props.Normal();
            // The surface normal ignores the face's orientation; a reversed face needs it flipped
            // for the text to stand outside the material.
            if (face.Orientation() == TopAbs_REVERSED)
                normal.Reverse();
            records.push_back(
                labelAt(part.id + QStringLiteral("/F%1").arg(faceRecord.index), props.Value(), normal, records.size()));
            ++onFace;
        }
    }
    return records;
}

std::vector<SurfaceRoughnessRecord> roughnessLabelsOnGrid(
    const QString& faceId, const gp_Pnt& corner, double pitch, int count)
{
    std::vector<SurfaceRoughnessRecord> records;
    // Rounded up so that the square holds every label: 10 labels give side 4, and the last row
    // stays partly filled.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    for (int i = 0; i < count; ++i) {
        const gp_Pnt anchor = corner.Translated(gp_Vec(pitch * (0.5 + i % side), pitch * (0.5 + i / side), 0.0));
        records.push_back(labelAt(faceId, anchor, gp::DZ(), records.size()));
    }
    return records;
}

} // namespace velto::bench
