/*
 * Builds the OpenCASCADE context, edges and dimension records that presentation tests start from,
 * and reads edges and shapes back out of the results. Each record builder begins with inXyPlane,
 * which sets the id, kind, plane and font, then adds just the references, points and value its
 * kind of dimension needs. Values given by the caller are stored unchecked against the geometry;
 * only the linear and progressive builders compute theirs.
 */
#include "tests/presentation/PresentationFixtures.h"

#include <AIS_Shape.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <OpenGl_GraphicDriver.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <V3d_Viewer.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

namespace velto::test {

Handle(AIS_InteractiveContext) makeWindowlessContext()
{
    // A null display connection, and false to put off OpenGL initialisation, are what let the
    // driver exist without a display.
    Handle(OpenGl_GraphicDriver) driver = new OpenGl_GraphicDriver(Handle(Aspect_DisplayConnection)(), false);
    Handle(V3d_Viewer) viewer = new V3d_Viewer(driver);
    return new AIS_InteractiveContext(viewer);
}

TopoDS_Edge lineEdge(const gp_Pnt& a, const gp_Pnt& b)
{
    // Coincident points make no edge, and Edge() then throws, so a and b must differ.
    return BRepBuilderAPI_MakeEdge(a, b).Edge();
}

TopoDS_Edge circleEdge(const gp_Pnt& centre, double radius)
{
    return BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(centre, gp_Dir(0, 0, 1)), radius)).Edge();
}

namespace {

DimensionRecord inXyPlane(const QString& id, DimensionKind kind)
{
    DimensionRecord record;
    record.id = id;
    record.type = kind;
    // The plane counts only with its flag set. It passes through the world origin, and points
    // given to the builders are not projected onto it.
    record.placement.hasPlane = true;
    record.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    // Goldens must not depend on which of the style's fonts a machine has.
    record.style.fontFamily = QStringLiteral("DejaVu Sans");
    return record;
}

} // namespace

DimensionRecord linearRecord(const QString& id, const gp_Pnt& p1, const gp_Pnt& p2)
{
    DimensionRecord record = inXyPlane(id, DimensionKind::PointDistance);
    record.references = { GeometryReference::fromPoint(p1, QStringLiteral("V1")),
        GeometryReference::fromPoint(p2, QStringLiteral("V2")) };
    record.references[0].hasPoint = true;
    record.references[1].hasPoint = true;
    record.measurementPoints = { p1, p2 };
    // The straight distance in space: (0, 0, 0) to (30, 40, 0) gives 50.
    record.modelValue = p1.Distance(p2);
    return record;
}

DimensionRecord leaderRecord(const QString& id, const gp_Pnt& anchor, const gp_Pnt& text, const QString& note)
{
    DimensionRecord record = inXyPlane(id, DimensionKind::Leader);
    record.measurementPoints = { anchor };
    record.placement.textPosition = text;
    record.placement.hasTextPosition = true;
    // The note stands in the value's place, and modelValue keeps its default.
    record.style.valueOverride = note;
    return record;
}

DimensionRecord radialRecord(const QString& id, DimensionKind kind, const TopoDS_Edge& circle, double value)
{
    DimensionRecord record = inXyPlane(id, kind);
    record.references = { GeometryReference::fromShape(circle, QStringLiteral("E1")) };
    // Not read from the circle, so the caller passes the radius or the diameter to suit the kind.
    record.modelValue = value;
    return record;
}

DimensionRecord angleRecord(const QString& id, double degrees)
{
    // Two edges of the block meeting at its corner (40, 0, 0).
    DimensionRecord record = inXyPlane(id, DimensionKind::Angle);
    // Both edges start at the shared corner, one along -X and one along +Y, so they really meet at
    // 90 degrees whatever value is passed.
    record.references = { GeometryReference::fromShape(lineEdge(gp_Pnt(40, 0, 0), gp_Pnt(0, 0, 0)), "E1"),
        GeometryReference::fromShape(lineEdge(gp_Pnt(40, 0, 0), gp_Pnt(40, 20, 0)), "E2") };
    record.modelValue = degrees;
    return record;
}

DimensionRecord textRecord(const QString& id, DimensionKind kind, const gp_Pnt& at, double value)
{
    DimensionRecord record = inXyPlane(id, kind);
    record.measurementPoints = { at };
    record.modelValue = value;
    return record;
}

DimensionRecord progressiveRecord(const QString& id, const QString& groupId, int order, const gp_Pnt& origin,
    const gp_Pnt& feature, const gp_Pnt& baselineAt)
{
    DimensionRecord record = inXyPlane(id, DimensionKind::Coordinate);
    record.groupId = groupId;
    record.groupType = DimensionGroupType::Progressive;
    record.groupOrder = order;
    record.measurementPoints = { origin, feature };
    // Signed and along X only, to agree with the direction below: an origin at x = 10 and a
    // feature at x = 4 give -6, and a difference in Y changes nothing.
    record.modelValue = feature.X() - origin.X();
    record.placement.direction = gp_Dir(1, 0, 0);
    record.placement.hasDirection = true;
    record.placement.textPosition = baselineAt;
    record.placement.hasTextPosition = true;
    return record;
}

std::vector<std::pair<gp_Pnt, gp_Pnt>> edgeEnds(const TopoDS_Shape& shape)
{
    std::vector<std::pair<gp_Pnt, gp_Pnt>> ends;
    // The explorer reaches an edge once for each face that holds it, so a solid box yields 24
    // pairs for its 12 edges. Ends follow the curve's parameter, not the edge's orientation, and a
    // full circle gives the same point twice.
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        const BRepAdaptor_Curve curve(TopoDS::Edge(it.Current()));
        ends.emplace_back(curve.Value(curve.FirstParameter()), curve.Value(curve.LastParameter()));
    }
    return ends;
}

TopoDS_Shape shapeOf(const Handle(AIS_InteractiveObject) & object)
{
    // DownCast yields a null handle for another type of object, or for a null one, hence the test
    // before Shape().
    const Handle(AIS_Shape) shape = Handle(AIS_Shape)::DownCast(object);
    return shape.IsNull() ? TopoDS_Shape() : shape->Shape();
}

} // namespace velto::test
