/*
 * Turns dimension records into plain lines, circles and text items for a drawing sheet.
 * buildSheetDimension picks the builder by the record's type, and each builder derives its points
 * from the measured points, the references or the placement. buildSheetProgressiveGroup takes a
 * whole list instead, because its ticks share one baseline. The caller's text function supplies
 * the wording, with userValue passed through to it untouched. A record that gives no usable
 * geometry mostly yields an empty result, but an angle without rays still shows its text.
 */
#include "core/SheetDimensionPrimitives.h"

#include "core/AnalyticFit.h"
#include "core/AnnotationGeometry.h"
#include "core/DimensionRecord.h"
#include "core/GeometryHelpers.h"
#include "core/GeometryTolerances.h"
#include "core/LeaderNoteLayout.h"
#include "core/LengthMeasurements.h"
#include "core/ProgressiveGroupLayout.h"

#include <BRepAdaptor_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <exception>
#include <optional>

namespace velto {

namespace {

// An empty text function gives an empty string, and the builders still add their text item with
// its anchor and height.
QString recordText(const DimensionRecord& record, const SheetTextFunction& textFunction, void* userValue)
{
    return textFunction ? textFunction(record, userValue) : QString();
}

// Also serves as a parallel test: the cross product of two unit vectors has the sine of their
// angle as its length, so a short one means there is no usable side direction.
bool isLonger(const gp_Vec& v)
{
    return v.Magnitude() > kCoincidentPointTolerance;
}

// The outer members are end points of the legs, not directions, so their distance from the vertex
// sets how long the legs are drawn.
struct AngleRays {
    gp_Pnt first;
    gp_Pnt vertex;
    gp_Pnt second;
};

// The rays of an angle between two straight edges: their lines' apex and a
// point on each leg, as the kernel presentation draws it.
std::optional<AngleRays> edgeAngleRays(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    // The null test has to come before ShapeType, which needs an underlying shape, and the type
    // test before the TopoDS::Edge cast, which can raise an exception on any other kind.
    if (a.IsNull() || b.IsNull() || a.ShapeType() != TopAbs_EDGE || b.ShapeType() != TopAbs_EDGE)
        return std::nullopt;
    AngleRays rays;
    gp_Pln plane;
    if (!edgeAngleApex(TopoDS::Edge(a), TopoDS::Edge(b), rays.first, rays.vertex, rays.second, plane))
        return std::nullopt;
    return rays;
}

// The rays of the angle between a straight edge and a planar face: from where
// the edge's line meets the plane, one along the edge to its farther end, one
// along that leg's shadow on the plane. The angle between them is the one
// measured (the arcsine of the line's slope to the plane).
std::optional<AngleRays> edgeFaceAngleRays(const TopoDS_Shape& edgeShape, const TopoDS_Shape& faceShape)
{
    if (edgeShape.IsNull() || faceShape.IsNull() || edgeShape.ShapeType() != TopAbs_EDGE
        || faceShape.ShapeType() != TopAbs_FACE)
        return std::nullopt;
    try {
        const TopoDS_Edge edge = TopoDS::Edge(edgeShape);
        gp_Pln plane;
        if (!isStraightEdge(edge) || !isPlanarFace(TopoDS::Face(faceShape), plane))
            return std::nullopt;
        const BRepAdaptor_Curve curve(edge);
        const gp_Pnt first = curve.Value(curve.FirstParameter());
        const gp_Pnt last = curve.Value(curve.LastParameter());
        AngleRays rays;
        if (!intersectLinePlane(first, curve.Line().Direction(), plane, rays.vertex))
            return std::nullopt; // parallel: an angle of zero has no rays
        // If the plane cuts the edge in two, the longer piece becomes the leg. With the ends 2 and
        // 10 away from the vertex, the leg runs to the one at 10.
        rays.first = rays.vertex.Distance(last) > rays.vertex.Distance(first) ? last : first;
        const gp_Vec leg(rays.vertex, rays.first);
        if (!isLonger(leg))
            return std::nullopt;
        const gp_Vec n(plane.Axis().Direction());
        // Taking away the part along the normal leaves the leg's projection. A leg of (3, 0, 4)
        // over a plane with normal Z casts (3, 0, 0), and the angle between them is 53.13 degrees,
        // the same as asin(4 / 5).
        gp_Vec shadow = leg - n * n.Dot(leg);
        // A perpendicular leg casts no shadow, but every direction in the plane makes 90 degrees
        // with it, so one derived from global X will do. It is stretched to the leg's length to
        // make both rays equally long.
        if (!isLonger(shadow)) // the edge stands square on the plane
            shadow = gp_Vec(inPlaneDirection(plane.Axis().Direction(), gp_Dir(1.0, 0.0, 0.0))) * leg.Magnitude();
        rays.second = rays.vertex.Translated(shadow);
        return rays;
    } catch (const Standard_Failure&) {
        // Giving no rays sends the caller to its text-only form, so a kernel error here does not
        // lose the dimension's text.
        return std::nullopt;
    }
}

// The three points of an angle: the measured ones, or for an angle between
// two edges or between an edge and a face (which store none) points derived
// from the references.
std::optional<AngleRays> angleRays(const DimensionRecord& record)
{
    const std::vector<gp_Pnt>& points = record.measurementPoints;
    // Measured points win over the references, so the shapes are consulted only when fewer than
    // three points are stored.
    if (points.size() >= 3)
        return AngleRays { points[0], points[1], points[2] };
    if (record.references.size() != 2)
        return std::nullopt;
    const TopoDS_Shape& a = record.references[0].shape;
    const TopoDS_Shape& b = record.references[1].shape;
    if (record.type == DimensionKind::Angle)
        return edgeAngleRays(a, b);
    if (record.type == DimensionKind::EdgeFaceAngle)
        return edgeFaceAngleRays(a, b);
    // A face angle whose record holds two faces and no points ends here, since no rays are derived
    // for a pair of faces.
    return std::nullopt;
}

} // namespace

// Appends one text item lying in the record's plane. The reading direction is derived from the
// plane normal and global X, so records with equal normals read the same way.
void SheetDimensionPrimitives::addText(const DimensionRecord& record, const gp_Pnt& anchor,
    const SheetDimensionOptions& options, const SheetTextFunction& textFunction, void* userValue)
{
    SheetDimensionTextItem item;
    item.anchor = anchor;
    item.normal = dimensionPlaneNormal(record);
    item.xDirection = inPlaneDirection(item.normal, gp_Dir(1.0, 0.0, 0.0));
    item.text = recordText(record, textFunction, userValue);
    item.height = options.textHeight;
    texts.push_back(std::move(item));
}

// Draws an open arrowhead as two strokes running back from the tip. The direction points toward
// the tip, so callers pass the way the arrow faces, and the normal decides the plane in which the
// strokes spread. Nothing is added for a size within the point tolerance.
void addOpenArrow(
    SheetDimensionPrimitives& primitives, const gp_Pnt& tip, const gp_Dir& direction, const gp_Dir& normal, double size)
{
    if (!(size > kCoincidentPointTolerance))
        return;
    const gp_Vec d(direction);
    gp_Vec side = gp_Vec(normal).Crossed(d);
    // A normal parallel to the arrow gives no side, so global Z is tried in its place. If the
    // arrow runs along Z as well, no head is drawn.
    if (!isLonger(side))
        side = gp_Vec(0.0, 0.0, 1.0).Crossed(d);
    if (!isLonger(side))
        return;
    side.Normalize();
    // Size 10 gives strokes that reach 11.5 back along the arrow, and the half width grows in
    // proportion, so the opening angle is the same at every size.
    const double length = 1.15 * size;
    const double halfWidth = kArrowHalfAngleTangent * length;
    const gp_Pnt back = tip.Translated(d * -length);
    primitives.lines.push_back({ tip, back.Translated(side * halfWidth) });
    primitives.lines.push_back({ tip, back.Translated(side * -halfWidth) });
}

// Finds the two ends of a linear dimension, trying the measured points first, then two picked
// reference points, then the ends of a single straight edge. The first source that fits is final:
// coincident measured points fail without a look at the references. On failure p1 and p2 keep
// their old values.
bool sheetLinearEndPoints(const DimensionRecord& record, gp_Pnt& p1, gp_Pnt& p2)
{
    gp_Pnt a;
    gp_Pnt b;
    if (record.measurementPoints.size() >= 2) {
        a = record.measurementPoints[0];
        b = record.measurementPoints[1];
    } else if (record.references.size() >= 2 && record.references[0].hasPoint && record.references[1].hasPoint) {
        a = record.references[0].point;
        b = record.references[1].point;
    } else if (record.references.size() == 1) {
        const TopoDS_Shape& shape = record.references[0].shape;
        if (shape.IsNull() || shape.ShapeType() != TopAbs_EDGE)
            return false;
        const BRepAdaptor_Curve curve(TopoDS::Edge(shape));
        if (curve.GetType() != GeomAbs_Line)
            return false;
        a = curve.Value(curve.FirstParameter());
        b = curve.Value(curve.LastParameter());
    } else {
        return false;
    }
    // The ends must be apart because the caller normalizes the vector between them.
    if (!(a.Distance(b) > kCoincidentPointTolerance))
        return false;
    p1 = a;
    p2 = b;
    return true;
}

// Builds two extension lines, a dimension line parallel to the measured span, an arrowhead at each
// end and the text. Returns an empty result when the ends or a side direction cannot be found.
SheetDimensionPrimitives buildSheetLinearDimension(const DimensionRecord& record, const SheetDimensionOptions& options,
    const SheetTextFunction& textFunction, void* userValue)
{
    SheetDimensionPrimitives primitives;
    gp_Pnt p1;
    gp_Pnt p2;
    if (!sheetLinearEndPoints(record, p1, p2))
        return primitives;
    const gp_Vec u = gp_Vec(p1, p2).Normalized();
    const gp_Dir n = dimensionPlaneNormal(record);
    // The offset side is span x normal. For a span along X and a normal along Z that is -Y, so an
    // offset of 5 moves the line from (0, 0, 0) to (0, -5, 0).
    gp_Vec perp = u.Crossed(gp_Vec(n));
    // A span along the normal has no side of its own, so Y and then X stand in. No span is
    // parallel to both, so one of them gives a side.
    if (!isLonger(perp))
        perp = u.Crossed(gp_Vec(0.0, 1.0, 0.0));
    if (!isLonger(perp))
        perp = u.Crossed(gp_Vec(1.0, 0.0, 0.0));
    if (!isLonger(perp))
        return primitives;
    perp.Normalize();

    // A stored flyout replaces the default offset even when it is 0, and a negative one puts the
    // line on the other side of the span.
    const double offset = record.placement.hasFlyout ? record.placement.flyout : options.defaultOffset;
    const gp_Pnt a = p1.Translated(perp * offset);
    const gp_Pnt b = p2.Translated(perp * offset);
    primitives.lines.push_back({ p1, a });
    primitives.lines.push_back({ p2, b });
    primitives.lines.push_back({ a, b });
    // Each arrow faces outward from the middle of the line, so its tip touches the extension line
    // at its own end.
    addOpenArrow(primitives, a, gp_Dir(gp_Vec(b, a)), n, options.arrowSize);
    addOpenArrow(primitives, b, gp_Dir(gp_Vec(a, b)), n, options.arrowSize);
    // A stored text position moves only the text; the dimension line stays at its offset.
    const gp_Pnt anchor
        = record.placement.hasTextPosition ? record.placement.textPosition : gp_Pnt((a.XYZ() + b.XYZ()) * 0.5);
    primitives.addText(record, anchor, options, textFunction, userValue);
    return primitives;
}

// Draws the two legs from the vertex and the text, with no arc and no arrowheads. When angleRays
// finds no points, the text alone is placed by makeTextLabelPlacement.
SheetDimensionPrimitives buildSheetAngleDimension(const DimensionRecord& record, const SheetDimensionOptions& options,
    const SheetTextFunction& textFunction, void* userValue)
{
    SheetDimensionPrimitives primitives;
    const std::optional<AngleRays> rays = angleRays(record);
    if (!rays) {
        primitives.addText(record, makeTextLabelPlacement(record).position, options, textFunction, userValue);
        return primitives;
    }
    primitives.lines.push_back({ rays->vertex, rays->first });
    primitives.lines.push_back({ rays->vertex, rays->second });
    const gp_Pnt anchor = record.placement.hasTextPosition ? record.placement.textPosition
                                                           : gp_Pnt((rays->first.XYZ() + rays->second.XYZ()) * 0.5);
    primitives.addText(record, anchor, options, textFunction, userValue);
    return primitives;
}

// Draws a leader from the tip to the knee with a landing line for the text. The text is made
// before the layout because layoutLeaderNote takes it as input, and the same string then goes into
// the text item.
SheetDimensionPrimitives buildSheetLeader(const DimensionRecord& record, const gp_Pnt& tip, const gp_Pnt& knee,
    const gp_Dir& normal, const SheetDimensionOptions& options, const SheetTextFunction& textFunction, void* userValue)
{
    SheetDimensionPrimitives primitives;
    const QString text = recordText(record, textFunction, userValue);
    // Converts style pixels to sheet units so that the style's arrow comes out at
    // options.arrowSize: size 3 for 12 pixels gives 0.25. The floor of 1 pixel prevents a division
    // by zero.
    const double scale = options.arrowSize / std::max(1.0, record.style.arrowSizePixels);
    LeaderNoteLayout layout;
    try {
        layout = layoutLeaderNote(tip, knee, normal, record.style, scale, text, record.placement.viewId, -1.0);
    } catch (const std::exception&) {
        // A layout that throws drops the whole leader, including its text, since nothing has been
        // added yet.
        return primitives;
    }
    // The shaft starts at the base of the arrow, not at its tip; the open arrowhead below covers
    // the gap.
    primitives.lines.push_back({ layout.arrowBase, layout.landingStart });
    primitives.lines.push_back({ layout.landingStart, layout.landingEnd });
    addOpenArrow(primitives, tip, layout.leaderDirection, normal, options.arrowSize);
    SheetDimensionTextItem item;
    item.anchor = layout.knee;
    item.normal = normal;
    item.xDirection = layout.textDirection;
    item.text = text;
    item.height = options.textHeight;
    primitives.texts.push_back(std::move(item));
    return primitives;
}

// Draws radius and diameter dimensions as a leader to the circle of the first referenced edge. An
// absent or non-circular edge gives an empty result.
SheetDimensionPrimitives buildSheetRadialDimension(const DimensionRecord& record, const SheetDimensionOptions& options,
    const SheetTextFunction& textFunction, void* userValue)
{
    if (record.references.empty())
        return {};
    const TopoDS_Edge edge = referenceEdge(record, 0);
    if (edge.IsNull())
        return {};
    const std::optional<EdgeCircle> arc = edgeCircle(edge);
    if (!arc)
        return {};
    const gp_Circ& circle = arc->circle;
    const double first = arc->first;
    const double last = arc->last;
    // Without a stored text position the knee lies 1.6 radii from the centre, so 16 for a radius
    // of 10.
    const gp_Pnt knee = record.placement.hasTextPosition
        ? record.placement.textPosition
        : circle.Location().Translated(gp_Vec(radialDefaultDirection(circle, first, last)) * (circle.Radius() * 1.6));
    // The attach point is worked out from the knee, so the knee must be settled first, and moving
    // the text can move the arrow too.
    const gp_Pnt tip = radialAttachPoint(circle, first, last, knee);
    return buildSheetLeader(record, tip, knee, circle.Axis().Direction(), options, textFunction, userValue);
}

SheetDimensionPrimitives buildSheetDimension(const DimensionRecord& record, const SheetDimensionOptions& options,
    const SheetTextFunction& textFunction, void* userValue)
{
    switch (record.type) {
    case DimensionKind::Radius:
    case DimensionKind::Diameter:
    case DimensionKind::DiameterLeader:
        return buildSheetRadialDimension(record, options, textFunction, userValue);
    case DimensionKind::Angle:
    case DimensionKind::FaceAngle:
    case DimensionKind::EdgeFaceAngle:
    case DimensionKind::ThreePointAngle:
        return buildSheetAngleDimension(record, options, textFunction, userValue);
    case DimensionKind::ArcLength:
    case DimensionKind::WireLength:
    case DimensionKind::FaceArea:
    case DimensionKind::PartVolume:
    case DimensionKind::BoundingBox: {
        // These kinds have no line work here: the text at its label position is the whole
        // dimension.
        const TextLabelPlacement label = makeTextLabelPlacement(record);
        SheetDimensionPrimitives primitives;
        primitives.texts.push_back({ label.position, label.normal, label.xDirection,
            recordText(record, textFunction, userValue), options.textHeight });
        return primitives;
    }
    case DimensionKind::Leader:
        // A free leader needs both a tip and a text position, and there is no default for either.
        if (!record.placement.hasTextPosition || record.measurementPoints.empty())
            return {};
        return buildSheetLeader(record, record.measurementPoints.front(), record.placement.textPosition,
            dimensionPlaneNormal(record), options, textFunction, userValue);
    case DimensionKind::EdgeLength:
    case DimensionKind::PointDistance:
    case DimensionKind::MinimumDistance:
    case DimensionKind::Coordinate:
    case DimensionKind::CenterDistance:
    case DimensionKind::AxisDistance:
    case DimensionKind::ParallelFaceDistance:
        return buildSheetLinearDimension(record, options, textFunction, userValue);
    }
    // The switch has no default, so a compiler can warn when a new kind is not handled; such a
    // value would draw nothing.
    return {};
}

// Draws a progressive group from layoutProgressiveGroup: the baseline, the origin marker, and for
// each tick an extension line, an arrowhead and a text. The layout points into the given records,
// so they must stay alive through the call.
SheetDimensionPrimitives buildSheetProgressiveGroup(const std::vector<const DimensionRecord*>& records,
    const SheetDimensionOptions& options, const SheetTextFunction& textFunction, void* userValue)
{
    SheetDimensionPrimitives primitives;
    if (records.empty() || records.front() == nullptr)
        return primitives;
    // The first record's style sets the scale for the whole group. Arrow size 3 for 12 pixels
    // gives 0.25, and texts then start to climb in lanes when features are closer than 40 x 0.25 =
    // 10.
    const double scale = options.arrowSize / std::max(1.0, records.front()->style.arrowSizePixels);
    ProgressiveGroupLayout layout;
    try {
        layout = layoutProgressiveGroup(records, scale);
    } catch (const std::exception&) {
        // One bad record makes the layout throw, and the group is then left out entirely rather
        // than drawn in part.
        return primitives;
    }
    const gp_Vec direction(layout.direction);
    primitives.lines.push_back({ layout.baselineOrigin.Translated(direction * layout.minPosition),
        layout.baselineOrigin.Translated(direction * layout.maxPosition) });
    primitives.circles.push_back({ layout.baselineOrigin, layout.normal, layout.originMarkerRadius });
    if (layout.origin.Distance(layout.baselineOrigin) > kCoincidentPointTolerance)
        primitives.lines.push_back({ layout.origin, layout.baselineOrigin });
    for (const ProgressiveTick& tick : layout.ticks) {
        // A feature off the plane gets an extra line down to its projection, so the extension
        // stays joined to the real point. Within the tolerance that line would have no visible
        // length.
        if (tick.featurePoint.Distance(tick.projectedFeaturePoint) > kCoincidentPointTolerance)
            primitives.lines.push_back({ tick.featurePoint, tick.projectedFeaturePoint });
        primitives.lines.push_back({ tick.projectedFeaturePoint, tick.extensionEnd });
        // Arrowheads use options.arrowSize like the other sheet dimensions, not the tick's own
        // arrow length.
        addOpenArrow(primitives, tick.baselinePoint, tick.arrowDirection, layout.normal, options.arrowSize);
        primitives.texts.push_back({ tick.textAnchor, layout.normal, tick.textDirection,
            recordText(*tick.record, textFunction, userValue), options.textHeight });
    }
    return primitives;
}

} // namespace velto
