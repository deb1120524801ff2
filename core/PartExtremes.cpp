#include "core/PartExtremes.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velto {

namespace {

struct Level {
    double value = 0.0;
    std::vector<ExtremeContact> reached; // edges and faces, as the kernel found them
};

// Index of the record whose shape is the kernel's support shape, or 0.
template <typename Records, typename ShapeOf>
int recordIndex(const Records& records, const TopoDS_Shape& support, ShapeOf shapeOf)
{
    for (const auto& record : records) {
        if (shapeOf(record).IsSame(support))
            return record.index;
    }
    return 0;
}

// The body's extreme level on one side: the minimum distance from a plane
// across the direction placed clear of the body. The kernel finds the
// nearest points on vertices, edges and faces alike, so a bulge between
// vertices is not missed.
std::optional<Level> reachLevel(const PartIndex& part, const TopoDS_Shape& body, const gp_Dir& outward,
    const gp_Pnt& centre, double clearance, double reach)
{
    const gp_Pnt origin = centre.Translated(gp_Vec(outward) * clearance);
    const TopoDS_Face plane = BRepBuilderAPI_MakeFace(gp_Pln(origin, outward), -reach, reach, -reach, reach);
    BRepExtrema_DistShapeShape distance(body, plane, Extrema_ExtFlag_MIN);
    if (!distance.IsDone() || distance.NbSolution() < 1)
        return std::nullopt;

    Level level;
    bool first = true;
    for (int i = 1; i <= distance.NbSolution(); ++i) {
        const gp_Pnt p = distance.PointOnShape1(i);
        const double s = gp_Vec(outward).Dot(gp_Vec(p.XYZ()));
        if (first || s > level.value)
            level.value = s;
        first = false;
        ExtremeContact contact;
        contact.point = p;
        switch (distance.SupportTypeShape1(i)) {
        case BRepExtrema_IsOnEdge:
            contact.kind = SubShapeKind::Edge;
            contact.index = recordIndex(part.edges, distance.SupportOnShape1(i),
                [](const EdgeRecord& r) -> const TopoDS_Shape& { return r.edge; });
            break;
        case BRepExtrema_IsInFace:
            contact.kind = SubShapeKind::Face;
            contact.index = recordIndex(part.faces, distance.SupportOnShape1(i),
                [](const FaceRecord& r) -> const TopoDS_Shape& { return r.face; });
            break;
        default:
            // Vertices are taken from the index, all of them.
            continue;
        }
        if (contact.index > 0)
            level.reached.push_back(contact);
    }
    return level;
}

// The body vertices on the level (index order), then the edges and faces
// the kernel reached it on (each once, edges first, index order).
std::vector<ExtremeContact> contactsOn(
    const PartIndex& part, const gp_Dir& direction, double level, std::vector<ExtremeContact> reached, double t)
{
    std::vector<ExtremeContact> contacts;
    for (const VertexRecord& vertex : part.vertices) {
        if (vertex.inBody && std::abs(gp_Vec(direction).Dot(gp_Vec(vertex.point.XYZ())) - level) <= t)
            contacts.push_back(ExtremeContact { SubShapeKind::Vertex, vertex.index, vertex.point });
    }
    std::sort(reached.begin(), reached.end(), [](const ExtremeContact& a, const ExtremeContact& b) {
        return a.kind != b.kind ? a.kind == SubShapeKind::Edge : a.index < b.index;
    });
    for (const ExtremeContact& contact : reached) {
        const bool seen = std::any_of(contacts.cbegin(), contacts.cend(),
            [&](const ExtremeContact& c) { return c.kind == contact.kind && c.index == contact.index; });
        if (!seen)
            contacts.push_back(contact);
    }
    return contacts;
}

} // namespace

double extremeLevelTolerance(double extent)
{
    return std::abs(extent) * 1e-6 + kCoincidentPointTolerance;
}

PartExtremes partExtremesAlong(const PartIndex& part, const gp_Dir& direction)
{
    PartExtremes result;
    const TopoDS_Shape& body = part.bodyShape();
    if (body.IsNull())
        return result;
    try {
        Bnd_Box box;
        BRepBndLib::Add(body, box, Standard_False);
        if (box.IsVoid())
            return result;
        const gp_Pnt lo = box.CornerMin();
        const gp_Pnt hi = box.CornerMax();
        const gp_Pnt centre((lo.XYZ() + hi.XYZ()) * 0.5);
        const double diagonal = lo.Distance(hi);
        // Clear of the body on both sides, and wide enough to face all of it.
        const double clearance = diagonal + 1.0;
        const double reach = 2.0 * diagonal + 1.0;

        const std::optional<Level> high = reachLevel(part, body, direction, centre, clearance, reach);
        const std::optional<Level> low = reachLevel(part, body, direction.Reversed(), centre, clearance, reach);
        if (!high || !low)
            return result;
        result.high = high->value;
        result.low = -low->value;
        const double t = extremeLevelTolerance(result.extent());

        // A vertex on a level gives the level its exact value.
        auto settle = [&](double& level, std::vector<ExtremeContact> reached, bool upper) {
            std::vector<ExtremeContact> contacts = contactsOn(part, direction, level, std::move(reached), t);
            double best = level;
            bool found = false;
            for (const ExtremeContact& contact : contacts) {
                if (contact.kind != SubShapeKind::Vertex)
                    break;
                const double s = gp_Vec(direction).Dot(gp_Vec(contact.point.XYZ()));
                if (!found || (upper ? s > best : s < best))
                    best = s;
                found = true;
            }
            level = best;
            return contacts;
        };
        result.highContacts = settle(result.high, high->reached, true);
        result.lowContacts = settle(result.low, low->reached, false);
    } catch (const Standard_Failure&) {
        return PartExtremes();
    }
    result.ok = !result.lowContacts.empty() && !result.highContacts.empty() && result.extent() >= 0.0;
    return result;
}

} // namespace velto
