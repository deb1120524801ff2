#pragma once

#include "core/RgbColor.h"

#include <QString>

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

class AnalyticShapeCache;
class FaceSurfaceTable;
class PartBoundsCache;

enum class SurfaceKind : int { Plane = 0, Cylinder = 1, Cone = 2, Sphere = 3, Torus = 4, Other = 5 };
enum class CurveKind : int { Line = 0, Circle = 1, Ellipse = 2, Other = 3 };

// A face stored as free-form geometry that is a cylinder within tolerance is
// recorded as a cylinder, and a free-form curve that is a circle as a circle
// (core/AnalyticFit.h).
struct FaceRecord {
    int index = 0; // from 1
    TopoDS_Face face;
    SurfaceKind surfaceKind = SurfaceKind::Other;
    gp_Pnt axisOrigin;
    // Plane: the normal as the surface defines it, not flipped for a reversed
    // face (faceNormal() gives the outward one).
    gp_Dir axisDirection { 0.0, 0.0, 1.0 };
    double radius = 0.0; // cylinder, sphere; cone reference radius; torus major radius
    bool hasAxis = false;
    bool hasRadius = false;
    // Cylinder: the outward normal points away from the axis (the outside of
    // a shaft or boss), not towards it (a bore).
    bool outwardFromAxis = false;
    std::optional<RgbColor> colour;
    std::vector<int> adjacentEdges; // ascending, unique

    // Surface area (mm²) and centre of mass of the face as a surface. Worked
    // out on the first request from any thread (core/LazyPartValues.h); 0
    // and the origin for a record that makeFaceRecord did not make.
    double area() const;
    gp_Pnt centroid() const;

    std::shared_ptr<const FaceSurfaceTable> surfaceTable; // shared by the faces of one part
    int surfaceSlot = 0; // this face's number in surfaceTable

    // False for a face outside the part's solid bodies (PartIndex::solidBodies)
    // in a part that has some.
    bool inBody = true;
};

struct EdgeRecord {
    int index = 0; // from 1
    TopoDS_Edge edge;
    CurveKind curveKind = CurveKind::Other;
    double length = 0.0;
    // At the curve's first and last parameter, not swapped for a reversed
    // edge; both the vertex point for a degenerate edge (a cone's apex).
    gp_Pnt firstPoint;
    gp_Pnt lastPoint;
    bool closed = false;
    gp_Pnt circleCenter;
    double circleRadius = 0.0;
    gp_Ax1 circleAxis { gp_Pnt(), gp_Dir(0.0, 0.0, 1.0) };
    bool isCircle = false;
    std::vector<int> adjacentFaces; // ascending, unique

    // False for an edge outside the part's solid bodies in a part that has some.
    bool inBody = true;
};

struct VertexRecord {
    int index = 0; // from 1
    TopoDS_Vertex vertex;
    gp_Pnt point;
    // False for a vertex outside the part's solid bodies in a part that has
    // some.
    bool inBody = true;
};

// One part's numbered faces, edges and vertices. Numbers follow the order in
// which TopExp::MapShapes first meets each sub-shape, so one file always
// gives the same ids.
struct PartIndex {
    QString id;
    QString name;
    TopoDS_Shape shape;
    std::vector<FaceRecord> faces; // face n is element n-1
    std::vector<EdgeRecord> edges; // edge n is element n-1
    std::vector<VertexRecord> vertices; // vertex n is element n-1

    // The shape's optimal box (BRepBndLib::AddOptimal without triangulation
    // and tolerances), worked out on the first request from any thread.
    // hasBounds is false for an empty shape; the corners are then the origin.
    bool hasBounds() const;
    gp_Pnt boundsMin() const;
    gp_Pnt boundsMax() const;

    std::shared_ptr<const PartBoundsCache> boundsCache;

    // The part's solid bodies: its solids and the closed shells outside them,
    // as one compound; null when it has none. A file may carry a loose
    // wireframe, a stray face or an open shell beside the solid; they are not
    // part of the body that a drawing shows, that overall sizes measure and
    // that datums sit on. The sub-shape ids still number them (stored
    // references rely on the numbering); their records have inBody false.
    TopoDS_Shape solidBodies;
    bool hasSolidBody() const { return !solidBodies.IsNull(); }
    // The solid bodies, or the whole shape of a part that has none.
    const TopoDS_Shape& bodyShape() const;
    // The optimal box of bodyShape(), as hasBounds() and its corners.
    bool hasBodyBounds() const;
    gp_Pnt bodyBoundsMin() const;
    gp_Pnt bodyBoundsMax() const;

    // Set when some record has inBody false; the body box is then its own.
    std::shared_ptr<const PartBoundsCache> bodyBoundsCache;

    // The shape with the faces and edges that the records take for
    // cylinders and circles, but that the file stores as splines, rebuilt on
    // those cylinders and circles (core/AnalyticShape.h): what the geometry
    // kernel's own algorithms should read, many times faster on it than on
    // the splines. Rebuilt on the first request from any thread; the shape
    // itself when the part has no such face or edge or the rebuild fails.
    const TopoDS_Shape& analyticShape() const;

    // Set when some face or edge is stored as a spline that is a cylinder or
    // circle.
    std::shared_ptr<const AnalyticShapeCache> analyticShapeCache;

    // Set by isPartShapeValid (core/ShapeCheck.h).
    bool shapeChecked = false;
    bool shapeInvalid = false;
};

using FaceColourFunction = std::function<std::optional<RgbColor>(const TopoDS_Face&)>;

// The loaded model's parts.
struct ModelIndex {
    std::vector<PartIndex> parts;
    QString units = QStringLiteral("mm"); // unit of every length here; always "mm"
    QString sourceLengthUnit = QStringLiteral("mm"); // what the STEP file declared

    void addPart(
        const QString& id, const QString& name, const TopoDS_Shape& shape, const FaceColourFunction& faceColour = {});
    void clear();
    // Blank texts are ignored; `units` never changes.
    void setUnits(const QString& unit);
    // Whether some part has a solid body.
    bool hasSolidBodies() const;
};

// Whether the part is one of the model's bodies, which drawings show and
// overall sizes and datums are taken from: a part with a solid body, or any
// part of a model without one (a surface or wireframe model is taken as it
// is). A stray shell or wireframe beside the solids of an assembly is not.
bool isModelBody(const ModelIndex& model, const PartIndex& part);

FaceRecord makeFaceRecord(const TopoDS_Face& face, int number);
EdgeRecord makeEdgeRecord(const TopoDS_Edge& edge, int number);

// Outward normal at the middle of the face's parameter range.
gp_Dir faceNormal(const FaceRecord& face);

QString curveKindName(CurveKind kind);
QString surfaceKindName(SurfaceKind kind);

} // namespace velto
