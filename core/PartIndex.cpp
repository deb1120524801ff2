/*
 * Turns a part's OpenCASCADE shape into numbered face, edge and vertex records and answers
 * questions about them. addPart drives it: it maps the sub-shapes, builds their records, links
 * faces and edges by number, then marks which records lie in the part's solid bodies. Numbers
 * count from 1 and the vectors from 0, so record n sits at element n-1, and the surface table's
 * slots follow the face numbers. Areas, centroids and boxes are read through shared cache objects
 * when asked for. A kernel failure while reading a face or edge leaves defaults in that record and
 * indexing goes on.
 */
#include "core/PartIndex.h"

#include "core/AnalyticFit.h"
#include "core/EdgeLength.h"
#include "core/GeometryTolerances.h"
#include "core/LazyPartValues.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <algorithm>
#include <limits>

namespace velto {

namespace {

// Sorting comes first because std::unique drops only neighbouring repeats: {3, 1, 3} becomes {1,
// 3, 3} and then {1, 3}.
void sortUnique(std::vector<int>& values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

// Takes the main direction of the frame as the axis: a plane's normal, or the line a cone or torus
// turns about. The face's orientation plays no part here.
void setAxis(FaceRecord& record, SurfaceKind kind, const gp_Ax3& frame)
{
    record.surfaceKind = kind;
    record.axisOrigin = frame.Location();
    record.axisDirection = frame.Direction();
    record.hasAxis = true;
}

// The flag tells a radius that was read from the default 0, which a plane's record keeps.
void setRadius(FaceRecord& record, double radius)
{
    record.radius = radius;
    record.hasRadius = true;
}

// Solids, and closed shells that belong to no solid (some writers give a
// body as a closed shell alone); null when there are none.
TopoDS_Shape collectSolidBodies(const TopoDS_Shape& shape)
{
    TopoDS_Compound bodies;
    BRep_Builder builder;
    builder.MakeCompound(bodies);
    bool any = false;
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) {
        // The explorer's current shape carries the location of its parents, so the sub-shapes
        // found through this compound still match those mapped from the whole shape.
        builder.Add(bodies, it.Current());
        any = true;
    }
    // The third argument makes the explorer skip whatever lies inside a solid; otherwise a solid's
    // own shell would be added a second time.
    for (TopExp_Explorer it(shape, TopAbs_SHELL, TopAbs_SOLID); it.More(); it.Next()) {
        if (BRep_Tool::IsClosed(it.Current())) {
            builder.Add(bodies, it.Current());
            any = true;
        }
    }
    // A compound with nothing in it is not a null shape, so null is returned explicitly:
    // hasSolidBody and bodyShape test for null.
    return any ? TopoDS_Shape(bodies) : TopoDS_Shape();
}

// Sets the part's solid bodies and marks the records outside them.
void markSolidBodies(PartIndex& part)
{
    if (part.shape.IsNull())
        return;
    try {
        part.solidBodies = collectSolidBodies(part.shape);
    } catch (const Standard_Failure&) {
        part.solidBodies.Nullify();
    }
    // With no bodies the records keep inBody true and bodyBoundsCache stays unset, so the whole
    // shape stands in for the body.
    if (part.solidBodies.IsNull())
        return;
    TopTools_IndexedMapOfShape inside;
    TopExp::MapShapes(part.solidBodies, inside);
    bool loose = false;
    const auto mark = [&](auto& records, auto shapeOf) {
        for (auto& record : records) {
            // The map compares the underlying shape and its location but not the orientation, so a
            // face that a solid uses reversed still counts as inside.
            record.inBody = inside.Contains(shapeOf(record));
            loose = loose || !record.inBody;
        }
    };
    mark(part.faces, [](const FaceRecord& r) -> const TopoDS_Shape& { return r.face; });
    mark(part.edges, [](const EdgeRecord& r) -> const TopoDS_Shape& { return r.edge; });
    mark(part.vertices, [](const VertexRecord& r) -> const TopoDS_Shape& { return r.vertex; });
    // A solid with a stray wire beside it gets a second box for the solid alone. With nothing
    // loose the two boxes would be equal, so the pointer stays null and the body box is read from
    // boundsCache.
    if (loose)
        part.bodyBoundsCache = std::make_shared<const PartBoundsCache>(part.solidBodies);
}

} // namespace

namespace {

// Everything of the record but the surface properties.
FaceRecord faceRecordWithoutSurfaceTable(const TopoDS_Face& face, int number)
{
    FaceRecord record;
    record.index = number;
    record.face = face;
    // A broken face of a real file must not take the whole index down: its
    // record keeps the defaults for whatever could not be evaluated.
    try {
        // The kind and the frame do not depend on the face's bounds; leaving
        // the adaptor unrestricted spares a pass over every edge's pcurve.
        const BRepAdaptor_Surface surface(face, Standard_False);
        switch (surface.GetType()) {
        case GeomAbs_Plane:
            setAxis(record, SurfaceKind::Plane, surface.Plane().Position());
            break;
        case GeomAbs_Cone:
            setAxis(record, SurfaceKind::Cone, surface.Cone().Position());
            // The radius in the plane of the frame's origin, which need not be the radius at
            // either end of the face.
            setRadius(record, surface.Cone().RefRadius());
            break;
        case GeomAbs_Sphere:
            setAxis(record, SurfaceKind::Sphere, surface.Sphere().Position());
            setRadius(record, surface.Sphere().Radius());
            break;
        case GeomAbs_Torus:
            setAxis(record, SurfaceKind::Torus, surface.Torus().Position());
            setRadius(record, surface.Torus().MajorRadius());
            break;
        // Stored cylinders land here too, having no case of their own. The fit below fills in
        // their kind, axis and radius; if it finds no cylinder, the record stays Other without an
        // axis.
        default:
            record.surfaceKind = SurfaceKind::Other;
            break;
        }
        // Stored cylinders and free-form faces that are cylinders alike.
        if (record.surfaceKind == SurfaceKind::Other || surface.GetType() == GeomAbs_Cylinder) {
            if (const std::optional<FaceCylinder> cylinder = faceCylinder(face)) {
                setAxis(record, SurfaceKind::Cylinder, cylinder->position);
                setRadius(record, cylinder->radius);
                record.outwardFromAxis = cylinder->outward;
            }
        }
    } catch (const Standard_Failure&) {
    }
    return record;
}

} // namespace

FaceRecord makeFaceRecord(const TopoDS_Face& face, int number)
{
    FaceRecord record = faceRecordWithoutSurfaceTable(face, number);
    // A table of one face, so the slot is 1 whatever number the caller gives the record. addPart
    // shares one table among a part's faces instead.
    record.surfaceTable = std::make_shared<const FaceSurfaceTable>(std::vector<TopoDS_Face> { face });
    record.surfaceSlot = 1;
    return record;
}

EdgeRecord makeEdgeRecord(const TopoDS_Edge& edge, int number)
{
    EdgeRecord record;
    record.index = number;
    record.edge = edge;
    try {
        Standard_Real first = 0.0;
        Standard_Real last = 0.0;
        if (BRep_Tool::Curve(edge, first, last).IsNull()) {
            // A degenerate edge (a cone's apex) has no curve, only its vertex.
            TopoDS_Vertex start;
            TopoDS_Vertex end;
            TopExp::Vertices(edge, start, end);
            if (!start.IsNull())
                record.firstPoint = BRep_Tool::Pnt(start);
            record.lastPoint = end.IsNull() ? record.firstPoint : BRep_Tool::Pnt(end);
            // Leaves early with length 0, kind Other and closed false, because the adaptor and
            // length steps below need a curve.
            return record;
        }
        const BRepAdaptor_Curve curve(edge);
        // Asked before the stored curve type, so a spline that is a circle becomes a Circle;
        // GetType alone would report it as a spline.
        if (const std::optional<EdgeCircle> circle = edgeCircle(edge)) {
            record.curveKind = CurveKind::Circle;
            record.circleCenter = circle->circle.Location();
            record.circleRadius = circle->circle.Radius();
            record.circleAxis = circle->circle.Axis();
            record.isCircle = true;
        } else if (curve.GetType() == GeomAbs_Line) {
            record.curveKind = CurveKind::Line;
        } else if (curve.GetType() == GeomAbs_Ellipse) {
            record.curveKind = CurveKind::Ellipse;
        }
        // The kind and circle data are already set, so a failure from here on loses only the
        // length, the end points and the closed flag.
        record.length = edgeCurveLength(curve);
        record.firstPoint = curve.Value(curve.FirstParameter());
        record.lastPoint = curve.Value(curve.LastParameter());
        // Judged by the end points alone, whatever the curve kind: a full circle meets itself and
        // is closed, a half circle of radius 5 has its ends 10 apart and is not.
        record.closed = record.firstPoint.Distance(record.lastPoint) <= kCoincidentPointTolerance;
    } catch (const Standard_Failure&) {
    }
    return record;
}

double FaceRecord::area() const
{
    return surfaceTable ? surfaceTable->properties(surfaceSlot).area : 0.0;
}

gp_Pnt FaceRecord::centroid() const
{
    return surfaceTable ? surfaceTable->properties(surfaceSlot).centroid : gp_Pnt();
}

bool PartIndex::hasBounds() const
{
    // The pointer is tested first because a PartIndex that addPart did not fill has no cache.
    return boundsCache && boundsCache->bounds().valid;
}

gp_Pnt PartIndex::boundsMin() const
{
    return hasBounds() ? boundsCache->bounds().min : gp_Pnt();
}

gp_Pnt PartIndex::boundsMax() const
{
    return hasBounds() ? boundsCache->bounds().max : gp_Pnt();
}

const TopoDS_Shape& PartIndex::bodyShape() const
{
    return solidBodies.IsNull() ? shape : solidBodies;
}

bool PartIndex::hasBodyBounds() const
{
    // A missing body cache means that nothing lies outside the body, or that the part has none;
    // the whole part's box serves in both cases.
    return bodyBoundsCache ? bodyBoundsCache->bounds().valid : hasBounds();
}

gp_Pnt PartIndex::bodyBoundsMin() const
{
    // Once the body has a cache of its own, an invalid box there gives the origin and does not
    // fall back to the whole part's box.
    return bodyBoundsCache ? (hasBodyBounds() ? bodyBoundsCache->bounds().min : gp_Pnt()) : boundsMin();
}

gp_Pnt PartIndex::bodyBoundsMax() const
{
    return bodyBoundsCache ? (hasBodyBounds() ? bodyBoundsCache->bounds().max : gp_Pnt()) : boundsMax();
}

gp_Dir faceNormal(const FaceRecord& face)
{
    // The fallback when the surface cannot be evaluated or its derivatives vanish: the record's
    // axis, or +Z if it has none.
    gp_Dir normal = face.axisDirection;
    try {
        // Restricted to the face's bounds, unlike the adaptor used for the record, since the
        // middle of the range is needed: a half cylinder spanning u from 0 to pi is evaluated at
        // pi/2.
        const BRepAdaptor_Surface surface(face.face, Standard_True);
        const double u = 0.5 * (surface.FirstUParameter() + surface.LastUParameter());
        const double v = 0.5 * (surface.FirstVParameter() + surface.LastVParameter());
        gp_Pnt point;
        gp_Vec du;
        gp_Vec dv;
        surface.D1(u, v, point, du, dv);
        const gp_Vec cross = du.Crossed(dv);
        // At a pole or other singular point the cross product is zero, and gp_Dir throws on a
        // vector without length.
        if (cross.Magnitude() > std::numeric_limits<double>::min())
            normal = gp_Dir(cross);
    } catch (const Standard_Failure&) {
    }
    // The derivatives know only the surface, so the face's orientation is applied last, to the
    // fallback as well: a reversed face on a +Z plane gives -Z.
    if (face.face.Orientation() == TopAbs_REVERSED)
        normal.Reverse();
    return normal;
}

QString curveKindName(CurveKind kind)
{
    switch (kind) {
    case CurveKind::Line:
        return QStringLiteral("line");
    case CurveKind::Circle:
        return QStringLiteral("circle");
    case CurveKind::Ellipse:
        return QStringLiteral("ellipse");
    default:
        return QStringLiteral("curve");
    }
}

QString surfaceKindName(SurfaceKind kind)
{
    switch (kind) {
    case SurfaceKind::Plane:
        return QStringLiteral("plane");
    case SurfaceKind::Cylinder:
        return QStringLiteral("cylinder");
    case SurfaceKind::Cone:
        return QStringLiteral("cone");
    case SurfaceKind::Sphere:
        return QStringLiteral("sphere");
    case SurfaceKind::Torus:
        return QStringLiteral("torus");
    default:
        return QStringLiteral("freeform");
    }
}

// Appends without looking for an existing part of the same id. The vector may reallocate, so
// pointers and references to earlier parts must not be kept across a call. A null shape still adds
// a part, one without records.
void ModelIndex::addPart(
    const QString& id, const QString& name, const TopoDS_Shape& shape, const FaceColourFunction& faceColour)
{
    PartIndex part;
    part.id = id;
    part.name = name;
    part.shape = shape;

    part.boundsCache = std::make_shared<const PartBoundsCache>(shape);

    // These maps hold a sub-shape once however many parents share it, so a plain box gives 6
    // faces, 12 edges and 8 vertices. Their order sets the ids, so changing how they are filled
    // would renumber stored references.
    TopTools_IndexedMapOfShape faceMap;
    TopTools_IndexedMapOfShape edgeMap;
    TopTools_IndexedMapOfShape vertexMap;
    if (!shape.IsNull()) {
        TopExp::MapShapes(shape, TopAbs_FACE, faceMap);
        TopExp::MapShapes(shape, TopAbs_EDGE, edgeMap);
        TopExp::MapShapes(shape, TopAbs_VERTEX, vertexMap);
    }

    std::vector<TopoDS_Face> faces;
    faces.reserve(static_cast<std::size_t>(faceMap.Extent()));
    for (int n = 1; n <= faceMap.Extent(); ++n)
        faces.push_back(TopoDS::Face(faceMap(n)));
    // Built from the faces in map order, which is what lets face number n serve as slot n below.
    const auto surfaceTable = std::make_shared<const FaceSurfaceTable>(faces);
    part.faces.reserve(faces.size());
    for (int n = 1; n <= faceMap.Extent(); ++n) {
        const TopoDS_Face& face = faces[static_cast<std::size_t>(n - 1)];
        FaceRecord record = faceRecordWithoutSurfaceTable(face, n);
        record.surfaceTable = surfaceTable;
        record.surfaceSlot = n;
        if (faceColour)
            record.colour = faceColour(face);
        part.faces.push_back(std::move(record));
    }
    part.edges.reserve(static_cast<std::size_t>(edgeMap.Extent()));
    for (int n = 1; n <= edgeMap.Extent(); ++n)
        part.edges.push_back(makeEdgeRecord(TopoDS::Edge(edgeMap(n)), n));
    part.vertices.reserve(static_cast<std::size_t>(vertexMap.Extent()));
    for (int n = 1; n <= vertexMap.Extent(); ++n) {
        const TopoDS_Vertex& vertex = TopoDS::Vertex(vertexMap(n));
        part.vertices.push_back(VertexRecord { n, vertex, BRep_Tool::Pnt(vertex) });
    }

    if (!shape.IsNull()) {
        TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
        TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
        for (EdgeRecord& edgeRecord : part.edges) {
            // The lookup ignores orientation, so an edge is found whichever way its faces run
            // along it. A loose wire's edge has no faces and keeps an empty list.
            const TopTools_ListOfShape* faces = edgeFaces.Seek(edgeRecord.edge);
            if (!faces)
                continue;
            for (const TopoDS_Shape& face : *faces) {
                const int faceNumber = faceMap.FindIndex(face);
                if (faceNumber == 0)
                    continue;
                edgeRecord.adjacentFaces.push_back(faceNumber);
                // Filling both lists in one place keeps them symmetric: if edge 4 names face 2,
                // face 2 names edge 4.
                part.faces[static_cast<std::size_t>(faceNumber - 1)].adjacentEdges.push_back(edgeRecord.index);
            }
        }
        // A seam edge occurs twice in its face, so that face can be listed twice for the edge, and
        // the edge twice for the face.
        for (EdgeRecord& edgeRecord : part.edges)
            sortUnique(edgeRecord.adjacentFaces);
        for (FaceRecord& faceRecord : part.faces)
            sortUnique(faceRecord.adjacentEdges);
    }

    // Has to follow the filling of all three record vectors, whose inBody flags it sets, and
    // precede the move of the part.
    markSolidBodies(part);
    parts.push_back(std::move(part));
}

bool ModelIndex::hasSolidBodies() const
{
    return std::any_of(parts.cbegin(), parts.cend(), [](const PartIndex& part) { return part.hasSolidBody(); });
}

bool isModelBody(const ModelIndex& model, const PartIndex& part)
{
    // In an assembly with one solid, a part that is only an open shell gives false; if no part had
    // a solid, that same shell would give true.
    return part.hasSolidBody() || !model.hasSolidBodies();
}

void ModelIndex::clear()
{
    parts.clear();
    units = QStringLiteral("mm");
    sourceLengthUnit = QStringLiteral("mm");
}

void ModelIndex::setUnits(const QString& unit)
{
    const QString trimmed = unit.trimmed();
    // " inch " is stored as "inch", while a text of spaces leaves the earlier value in place.
    if (!trimmed.isEmpty())
        sourceLengthUnit = trimmed;
}

} // namespace velto
