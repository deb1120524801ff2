// Snapping and picking of points in the 3D view: the vertex or snap
// candidate nearest the cursor with its marker, and the model point a cursor
// pixel stands for on a face or a plane.
#include "viewer/OcctViewerWidget.h"

#include "viewer/SurfacePicking.h"

#include <AIS_Point.hxx>
#include <Geom_CartesianPoint.hxx>
#include <StdSelect_BRepOwner.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

// Qt reports the cursor in logical pixels while the view works in device pixels. At a ratio of
// 1.5, (101, 40) becomes (152, 60), since 151.5 rounds away from zero.
QPoint OcctViewerWidget::toDevicePixels(const QPoint& logical) const
{
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    return QPoint(
        static_cast<int>(std::lround(logical.x() * ratio)), static_cast<int>(std::lround(logical.y() * ratio)));
}

// The search radius shrinks to each hit: with a tolerance of 18, distances 12, 15 and 7 accept the
// first, reject the second and end on the third. An equal distance lets the later vertex win.
// Without a hit, id and point stay untouched.
bool OcctViewerWidget::vertexSnapId(const QPoint& cursor, QString& id, gp_Pnt& point, double tolerance) const
{
    // Cursor and projected vertices are both logical pixels.
    double best = tolerance;
    bool found = false;
    for (const velto::PartIndex& part : model().parts) {
        for (const velto::VertexRecord& vertex : part.vertices) {
            const QPoint pixel = projectToPixel(vertex.point);
            const double d = std::hypot(double(pixel.x() - cursor.x()), double(pixel.y() - cursor.y()));
            if (d <= best) {
                id = QStringLiteral("%1/V%2").arg(part.id).arg(vertex.index);
                point = vertex.point;
                best = d;
                found = true;
            }
        }
    }
    return found;
}

void OcctViewerWidget::removeSnapMarker()
{
    if (!snapMarker.IsNull() && !context.IsNull())
        context->Remove(snapMarker, Standard_False);
    // Dropping the handle makes a repeated call do nothing.
    snapMarker.Nullify();
}

void OcctViewerWidget::showSnapMarker(const QPoint& cursor)
{
    removeSnapMarker();
    // Cleared before any early return, so an empty snapVertexId means no snap; snapVertexPoint
    // keeps its old value then and counts only together with a non-empty id.
    snapVertexId.clear();
    if (context.IsNull())
        return;
    QString id;
    gp_Pnt point;
    if (!vertexSnapId(cursor, id, point, 18.0))
        return;
    snapVertexId = id;
    snapVertexPoint = point;
    displaySnapMarker(point, 6.0);
}

// Needs a non-null context and the previous marker already removed: the member is overwritten
// here, and an older marker would stay displayed with no handle left to remove it.
void OcctViewerWidget::displaySnapMarker(const gp_Pnt& point, double width)
{
    Handle(AIS_Point) marker = new AIS_Point(new Geom_CartesianPoint(point));
    marker->SetColor(static_cast<Quantity_NameOfColor>(313));
    marker->SetWidth(width);
    // Selection mode -1 activates no selection, so the marker cannot be detected under the cursor
    // in place of the part.
    context->Display(marker, 0, -1, Standard_False);
    snapMarker = marker;
}

void OcctViewerWidget::updateHoverSnapMarker(const QPoint& cursor)
{
    removeSnapMarker();
    snapCandidates.clear();
    snapIndex = 0;
    if (measureMode == MeasureMode::None || context.IsNull() || view.IsNull())
        return;
    // Works from what the context detected last, so detection must already have run for this
    // cursor position.
    const Handle(StdSelect_BRepOwner) owner = Handle(StdSelect_BRepOwner)::DownCast(context->DetectedOwner());
    if (owner.IsNull() || !owner->HasShape())
        return;
    // The owner holds the sub-shape as the part's presentation has it; a
    // part placed inside an assembly carries its placement on the owner.
    TopoDS_Shape shape = owner->Shape();
    if (shape.IsNull())
        return;
    if (owner->HasLocation())
        shape = shape.Moved(owner->Location());
    const QPoint device = toDevicePixels(cursor);
    double x = 0, y = 0, z = 0;
    // This gives a point on the view's projection plane, not on the model.
    view->Convert(device.x(), device.y(), x, y, z);
    std::optional<gp_Pnt> reference;
    // The first point is passed on only once it has been picked in a point distance measurement;
    // otherwise reference stays empty.
    if (measureMode == MeasureMode::PointDistance && firstPicked)
        reference = firstPoint;
    snapCandidates = velto::snapCandidates(shape, gp_Pnt(x, y, z), reference);
    if (measureMode == MeasureMode::LeaderNote && shape.ShapeType() == TopAbs_FACE) {
        // A note lands where the cursor meets the face, nowhere else.
        snapCandidates.clear();
        gp_Pnt hit;
        if (pickSurfacePoint(cursor, shape, hit))
            snapCandidates.push_back({ velto::SnapKind::Face, hit, shape });
    }
    if (snapCandidates.empty())
        return;
    std::size_t nearest = 0;
    int best = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < snapCandidates.size(); ++i) {
        const gp_Pnt& p = snapCandidates[i].point;
        Standard_Integer px = 0;
        Standard_Integer py = 0;
        view->Convert(p.X(), p.Y(), p.Z(), px, py);
        // Distance is the sum of both axis offsets in device pixels: offsets (3, 4) give 7 and
        // lose to (5, 1) with 6. On a tie the earlier candidate stays.
        const int distance = std::abs(px - device.x()) + std::abs(py - device.y());
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    // Rotating instead of sorting keeps the cyclic order: with the third of A B C D nearest, the
    // list becomes C D A B, and snapIndex 0 stands for the nearest.
    std::rotate(
        snapCandidates.begin(), snapCandidates.begin() + static_cast<std::ptrdiff_t>(nearest), snapCandidates.end());
    displaySnapMarker(snapCandidates.front().point, 5.0);
}

bool OcctViewerWidget::pickSurfacePoint(const QPoint& cursor, const TopoDS_Shape& face, gp_Pnt& out) const
{
    return velto::pickSurfacePoint(view, toDevicePixels(cursor), face, out);
}

bool OcctViewerWidget::pickDetectedFacePoint(const QPoint& cursor, const TopoDS_Shape& face, gp_Pnt& out) const
{
    // Without a context the tolerance falls to zero.
    const double tolerance = context.IsNull() ? 0.0 : static_cast<double>(context->PixelTolerance());
    return velto::pickFacePointNear(view, toDevicePixels(cursor), face, tolerance, out);
}

gp_Pnt OcctViewerWidget::pickPointOnPlane(const QPoint& cursor, const gp_Pln& plane) const
{
    return velto::pickPointOnPlane(view, toDevicePixels(cursor), plane);
}
