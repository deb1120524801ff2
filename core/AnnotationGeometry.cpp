/*
 * Turns a dimension record and its points into the positions and directions that annotation
 * layouts draw with. The edge-pair functions share one path: readStraightLine asks the kernel for
 * an edge's line and ends, readEdgePair accepts two parallel ones, and the public callers turn
 * kernel exceptions into false. dimensionEndPoints tries several sources of end points in a fixed
 * order. The direction functions test a vector with isShortVector before normalising it, because
 * the kernel raises on a vector without length. Nothing is kept between calls.
 */
#include "core/AnnotationGeometry.h"

#include "core/DimensionValueText.h"
#include "core/GeometryHelpers.h"
#include "core/GeometryTolerances.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <Standard_TypeMismatch.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velto {

namespace {

// The part of v perpendicular to the unit vector n.
gp_Vec perpendicularPart(const gp_Vec& v, const gp_Vec& n)
{
    return v - n * n.Dot(v);
}

struct StraightLine {
    gp_Lin line;
    gp_Pnt firstPoint;
    gp_Pnt middlePoint; // at the middle parameter
    gp_Pnt lastPoint;
};

// The line and end points of an edge shape whose curve is a straight line.
// Lets kernel exceptions through.
std::optional<StraightLine> readStraightLine(const TopoDS_Shape& shape)
{
    if (shape.IsNull() || shape.ShapeType() != TopAbs_EDGE)
        return std::nullopt;
    const BRepAdaptor_Curve curve(TopoDS::Edge(shape));
    if (curve.GetType() != GeomAbs_Line)
        return std::nullopt;
    StraightLine out;
    out.line = curve.Line();
    const double first = curve.FirstParameter();
    const double last = curve.LastParameter();
    out.firstPoint = curve.Value(first);
    // A line's parameter is a length along it, so the middle parameter gives the midpoint of the
    // edge.
    out.middlePoint = curve.Value(0.5 * (first + last));
    out.lastPoint = curve.Value(last);
    return out;
}

// The two straight, parallel edge lines of a point distance between edges.
bool readEdgePair(const DimensionRecord& record, StraightLine& a, StraightLine& b)
{
    if (record.type != DimensionKind::PointDistance || record.references.size() != 2)
        return false;
    // References keep their order: a comes from the first and b from the second. Both are copied
    // out only after every test has passed, so a failed call leaves the caller's values alone.
    const std::optional<StraightLine> first = readStraightLine(record.references[0].shape);
    const std::optional<StraightLine> second = readStraightLine(record.references[1].shape);
    if (!first || !second)
        return false;
    if (!parallelEitherSense(first->line.Direction(), second->line.Direction(), kParallelAngleTolerance))
        return false;
    a = *first;
    b = *second;
    return true;
}

// The end of the edge with the larger projection on `along`; the first end on
// a tie.
gp_Pnt fartherEnd(const StraightLine& edge, const gp_Vec& along)
{
    // Both projections are taken from the model origin; only their comparison counts, so the
    // choice of origin does not matter. For ends at x = 0 and x = 10, +X picks the last end, while
    // -X gives 0 and -10 and picks the first.
    const double first = gp_Vec(edge.firstPoint.XYZ()).Dot(along);
    const double last = gp_Vec(edge.lastPoint.XYZ()).Dot(along);
    return last > first ? edge.lastPoint : edge.firstPoint;
}

} // namespace

bool isShortVector(const gp_Vec& v)
{
    // The comparison is written as a negated "greater than" because every comparison with NaN is
    // false, which makes a NaN vector count as short.
    return !(v.SquareMagnitude() > kSquaredCoincidentPointTolerance);
}

qsizetype textCharacterCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A low surrogate is skipped only when it completes a pair: a letter followed by an emoji
        // is three code units and counts as 2. A low surrogate on its own still counts as one.
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++count;
    }
    return count;
}

double layoutScale(double scale)
{
    return scale > 0.0 ? scale : 0.1;
}

gp_Dir normalizedOrFallback(gp_Vec& v, const gp_Vec& fallback)
{
    if (isShortVector(v))
        v = fallback;
    // The second test covers a fallback that is short as well; without it Normalize would raise on
    // a zero vector.
    if (isShortVector(v))
        v = gp_Vec(1.0, 0.0, 0.0);
    v.Normalize();
    return gp_Dir(v);
}

gp_Dir inPlaneDirection(const gp_Dir& n, const gp_Dir& preferred)
{
    const gp_Vec normal(n);
    // The candidates are tried in order until one keeps a usable part across n. With n and
    // preferred both +Y, the first two shrink to nothing and +Z is returned.
    for (const gp_Vec& candidate : { gp_Vec(preferred), gp_Vec(0.0, 1.0, 0.0), gp_Vec(0.0, 0.0, 1.0) }) {
        const gp_Vec inPlane = perpendicularPart(candidate, normal);
        if (!isShortVector(inPlane))
            return gp_Dir(inPlane);
    }
    // A unit normal cannot be parallel to both +Y and +Z, so this line serves only a normal that
    // holds NaN.
    return gp_Dir(1.0, 0.0, 0.0);
}

gp_Dir canonicalDirection(const gp_Dir& d)
{
    const double ax = std::abs(d.X());
    const double ay = std::abs(d.Y());
    const double az = std::abs(d.Z());
    // Y is assumed dominant until the tests below say otherwise. (0.6, -0.8, 0) is led by y = -0.8
    // and becomes (-0.6, 0.8, 0); on a tie such as (-0.71, 0.71, 0) x decides, giving (0.71,
    // -0.71, 0).
    double dominant = d.Y();
    if (ax >= ay && ax >= az)
        dominant = d.X();
    else if (ay <= az)
        dominant = d.Z();
    return dominant < 0.0 ? d.Reversed() : d;
}

gp_Dir dimensionPlaneNormal(const DimensionRecord& record)
{
    return record.placement.hasPlane ? record.placement.plane.Axis().Direction() : gp_Dir(0.0, 0.0, 1.0);
}

gp_Dir dimensionViewNormal(const DimensionRecord& record)
{
    struct NamedView {
        const char* id;
        gp_Dir towardsViewer;
    };
    // The vectors point out of the model at the viewer, so the front view, which looks along +Y,
    // has -Y.
    static const NamedView views[] = {
        { "front", gp_Dir(0.0, -1.0, 0.0) },
        { "back", gp_Dir(0.0, 1.0, 0.0) },
        { "top", gp_Dir(0.0, 0.0, 1.0) },
        { "bottom", gp_Dir(0.0, 0.0, -1.0) },
        { "right", gp_Dir(1.0, 0.0, 0.0) },
        { "left", gp_Dir(-1.0, 0.0, 0.0) },
    };
    for (const NamedView& view : views) {
        if (record.placement.viewId == QLatin1String(view.id))
            return view.towardsViewer;
    }
    return dimensionPlaneNormal(record);
}

TextLabelPlacement makeTextLabelPlacement(const DimensionRecord& record)
{
    TextLabelPlacement placement;
    if (record.placement.hasTextPosition)
        placement.position = record.placement.textPosition;
    else if (!record.measurementPoints.empty())
        placement.position = record.measurementPoints.front();
    placement.normal = dimensionPlaneNormal(record);
    // The preferred +X is projected into the plane; for a plane facing +X nothing of it is left
    // and the text reads along +Y.
    placement.xDirection = inPlaneDirection(placement.normal, gp_Dir(1.0, 0.0, 0.0));
    placement.text = formatDimensionValue(record);
    return placement;
}

TopoDS_Edge referenceEdge(const DimensionRecord& record, std::size_t index)
{
    const TopoDS_Shape& shape = record.references.at(index).shape;
    if (shape.IsNull())
        return TopoDS_Edge();
    // The null test has to come first, since an empty shape has no type to ask for. Throwing here
    // keeps the promised exception even in kernel builds whose own cast checks are compiled out.
    if (shape.ShapeType() != TopAbs_EDGE)
        throw Standard_TypeMismatch("TopoDS::Edge");
    return TopoDS::Edge(shape);
}

gp_Pnt radialAttachPoint(const gp_Circ& circle, double first, double last, const gp_Pnt& point)
{
    return nearestPointOnArc(circle, first, last, point);
}

gp_Dir radialDefaultDirection(const gp_Circ& circle, double first, double last)
{
    return arcMidDirection(circle, first, last);
}

bool isEdgePairDistance(const DimensionRecord& record)
{
    try {
        StraightLine a;
        StraightLine b;
        return readEdgePair(record, a, b);
    } catch (const Standard_Failure&) {
        return false;
    }
}

bool edgePairDistancePoints(const DimensionRecord& record, gp_Pnt& p1, gp_Pnt& p2)
{
    // The direction is required to be set but its value is not read: the direction used below is
    // that of the first edge's line.
    if (!record.placement.hasTextPosition || !record.placement.hasDirection)
        return false;
    try {
        StraightLine a;
        StraightLine b;
        if (!readEdgePair(record, a, b))
            return false;
        const GeometryReference& first = record.references[0];
        const GeometryReference& second = record.references[1];
        const gp_Pnt refA = first.hasPoint ? first.point : a.middlePoint;
        const gp_Pnt refB = second.hasPoint ? second.point : b.middlePoint;
        gp_Vec along(a.line.Direction());
        const gp_Pnt middle((refA.XYZ() + refB.XYZ()) * 0.5);
        // The text's side is judged from the midpoint between the two references. For edges from x
        // = 0 to 100 without picked points, the midpoint is at x = 50: a text at x = 120 selects
        // the ends at 100, and one at x = -10 reverses the direction and selects the ends at 0.
        if (gp_Vec(middle, record.placement.textPosition).Dot(along) < 0.0)
            along.Reverse();
        p1 = fartherEnd(a, along);
        p2 = fartherEnd(b, along);
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

bool dimensionEndPoints(const DimensionRecord& record, gp_Pnt& p1, gp_Pnt& p2)
{
    // Stored side points count only while the references still form an edge pair; otherwise the
    // search goes on with the sources below.
    if (record.placement.hasSideEndPoints && isEdgePairDistance(record)) {
        p1 = record.placement.sideStartPoint;
        p2 = record.placement.sideEndPoint;
        return true;
    }
    if (edgePairDistancePoints(record, p1, p2))
        return true;
    if (record.measurementPoints.size() >= 2) {
        p1 = record.measurementPoints.front();
        p2 = record.measurementPoints.back();
        return true;
    }
    if (record.references.size() >= 2 && record.references.front().hasPoint && record.references.back().hasPoint) {
        p1 = record.references.front().point;
        p2 = record.references.back().point;
        return true;
    }
    if (record.type == DimensionKind::EdgeLength && record.references.size() == 1) {
        const TopoDS_Shape& shape = record.references.front().shape;
        if (shape.IsNull() || shape.ShapeType() != TopAbs_EDGE)
            return false;
        TopoDS_Vertex first;
        TopoDS_Vertex last;
        // The vertices come in the order of the edge's own curve, whatever its orientation in the
        // shape. An edge unbounded at one end has a null vertex there, hence the test that
        // follows.
        TopExp::Vertices(TopoDS::Edge(shape), first, last);
        if (first.IsNull() || last.IsNull())
            return false;
        p1 = BRep_Tool::Pnt(first);
        p2 = BRep_Tool::Pnt(last);
        return true;
    }
    return false;
}

gp_Pnt defaultLinearTextPosition(
    const DimensionRecord& record, const gp_Pnt& p1, const gp_Pnt& p2, const gp_Vec& direction, double offset)
{
    gp_Vec u = direction;
    if (isShortVector(u))
        u = gp_Vec(p1, p2);
    if (isShortVector(u))
        u = gp_Vec(1.0, 0.0, 0.0);
    u.Normalize();
    const gp_Vec n(dimensionViewNormal(record));
    // Taking the canonical direction keeps the text on the same side when p1 and p2 are swapped.
    // In the front view, measuring along X, (0, -1, 0) crossed with (1, 0, 0) gives +Z, so a
    // positive offset puts the text above the line.
    const gp_Vec c(canonicalDirection(gp_Dir(u)));
    gp_Vec side = n.Crossed(c);
    // The cross product vanishes when the measuring direction runs along the line of sight. +Z is
    // then used in place of the view normal, and +Y as the side if the direction is itself
    // vertical.
    if (isShortVector(side))
        side = gp_Vec(0.0, 0.0, 1.0).Crossed(u);
    if (isShortVector(side))
        side = gp_Vec(0.0, 1.0, 0.0);
    side.Normalize();
    return gp_Pnt((p1.XYZ() + p2.XYZ()) * 0.5 + side.XYZ() * offset);
}

bool gappedSegment(double gap, const gp_Pnt& from, const gp_Pnt& to, gp_Pnt& start, gp_Pnt& end)
{
    const gp_Vec v(from, to);
    const double length = v.Magnitude();
    // For a gap of zero or more, passing this test means the length is positive, so the division
    // below is defined; a NaN length fails it. From x = 0 to 10 with a gap of 2, the segment
    // starts at x = 2.
    if (!(length > gap + kSmallestPositive))
        return false;
    start = from.Translated(v / length * gap);
    end = to;
    return true;
}

RoughnessSymbolLayout roughnessSymbolGeometry(const gp_Pnt& anchor, const gp_Pnt& symbolPoint, const gp_Pln& plane,
    const gp_Dir& normal, const DimensionStyle& style)
{
    const gp_Vec n(normal);
    // The plane and the normal are separate arguments and need not agree, so the x axis first
    // loses its part along the normal.
    gp_Vec x = perpendicularPart(gp_Vec(plane.XAxis().Direction()), n);
    if (isShortVector(x))
        x = perpendicularPart(gp_Vec(1.0, 0.0, 0.0), n);
    if (isShortVector(x))
        x = gp_Vec(1.0, 0.0, 0.0);
    gp_Vec v(symbolPoint, anchor);
    // With the symbol standing on its anchor there is no leader direction, and building a gp_Dir
    // from the zero vector would raise.
    if (isShortVector(v))
        v = gp_Vec(plane.XAxis().Direction());

    RoughnessSymbolLayout layout;
    layout.leaderStart = anchor;
    layout.anchorPoint = anchor;
    layout.symbolPoint = symbolPoint;
    layout.leaderDirection = gp_Dir(v);
    layout.xDirection = gp_Dir(x);
    layout.normal = normal;
    // The constant comes first because std::max returns its first argument when the other is NaN.
    layout.textHeight = std::max(1.0, style.textHeightPixels);
    return layout;
}

} // namespace velto
