/*
 * Pins down the geometry helpers that turn a dimension record into directions, text anchors,
 * witness points and leader lines, mostly through tables of small cases with answers that can be
 * worked out by hand. Edges are real Open CASCADE shapes wrapped as references. One record builder
 * for a pair of parallel edges feeds both the witness point and the end point tests, so changing
 * its coordinates shifts the expected values in both. The helpers with out-parameters report
 * failure by returning false, and those parameters are preloaded with marker values to show that a
 * refusal leaves them alone.
 */
#include "core/AnnotationGeometry.h"

#include "tests/support/GeometryAssertions.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Standard_TypeMismatch.hxx>
#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velto {
namespace {

using test::sameDir;
using test::samePoint;

// The two points must differ: BRepBuilderAPI_MakeEdge builds nothing from coincident points, and
// Edge() then throws instead of returning a null edge.
TopoDS_Edge segment(const gp_Pnt& a, const gp_Pnt& b)
{
    return BRepBuilderAPI_MakeEdge(a, b).Edge();
}

GeometryReference edgeReference(const TopoDS_Edge& edge, const QString& id)
{
    return GeometryReference::fromShape(edge, id);
}

// The result is the input or its opposite, so a line gets one direction whichever way it was
// drawn. The component with the largest magnitude decides the sign: in (0.2, -0.9, 0.1) that is y,
// so all three signs flip. On a tie y gives way to x and to z.
TEST(AnnotationGeometry, CanonicalDirectionMakesTheDominantComponentPositive)
{
    // Components of unit vectors that lean equally on two axes (h) or on three (t).
    const double h = std::sqrt(0.5);
    const double t = 1.0 / std::sqrt(3.0);
    const std::vector<std::pair<gp_Dir, gp_Dir>> cases = {
        { gp_Dir(0, -1, 0), gp_Dir(0, 1, 0) },
        { gp_Dir(-1, 1, 0), gp_Dir(h, -h, 0) }, // x wins its tie with y
        { gp_Dir(0, -1, 1), gp_Dir(0, -h, h) }, // z wins its tie with y, and is positive
        { gp_Dir(0, 1, -1), gp_Dir(0, -h, h) },
        { gp_Dir(-1, -1, -1), gp_Dir(t, t, t) }, // x wins a three-way tie
        { gp_Dir(0.2, -0.9, 0.1), gp_Dir(-0.2, 0.9, -0.1) },
        { gp_Dir(0, 0, -1), gp_Dir(0, 0, 1) },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_TRUE(sameDir(canonicalDirection(input), expected))
            << input.X() << ", " << input.Y() << ", " << input.Z();
}

// The preferred direction is projected into the plane by removing its part along the normal, then
// normalised. For the normal (h, h, 0) and +X that part is (0.5, 0.5, 0), which leaves (0.5, -0.5,
// 0) and so (h, -h, 0). When next to nothing remains, +Y is tried and after it +Z.
TEST(AnnotationGeometry, InPlaneDirectionFallsBackWhenThePreferredDirectionLeavesThePlane)
{
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        gp_Dir normal;
        gp_Dir preferred;
        gp_Dir expected;
    };
    const std::vector<Case> cases = {
        { "preferred in the plane", gp_Dir(0, 0, 1), gp_Dir(1, 0, 0), gp_Dir(1, 0, 0) },
        { "preferred tilted out of the plane", gp_Dir(0, 0, 1), gp_Dir(1, 0, 1), gp_Dir(1, 0, 0) },
        { "preferred along the normal tries +Y", gp_Dir(1, 0, 0), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0) },
        { "+Y along the normal as well tries +Z", gp_Dir(0, 1, 0), gp_Dir(0, 1, 0), gp_Dir(0, 0, 1) },
        { "oblique normal", gp_Dir(h, h, 0), gp_Dir(1, 0, 0), gp_Dir(h, -h, 0) },
        // 1e-9 rad off the preferred direction: what is left of +X is rounding
        // noise pointing along -Y; the +Y fall-back is wanted instead.
        { "preferred nearly along the normal", gp_Dir(1, 1e-9, 0), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0) },
    };
    // Making +Y perpendicular to (1, 1e-9, 0) gives about (-1e-9, 1, 0), so the last case misses
    // exact +Y by 1e-9 rad; the tolerance of 1e-8 leaves room for that.
    for (const Case& c : cases)
        EXPECT_TRUE(sameDir(inPlaneDirection(c.normal, c.preferred), c.expected, 1e-8)) << c.name;
}

// The first argument is both input and output: whichever direction is chosen, the vector holds it
// at length 1 afterwards. The fallback is normalised as well, so (0, 0, 5) gives +Z, and +X is the
// last resort when neither vector has a usable length.
TEST(AnnotationGeometry, NormalizedOrFallbackWritesTheUnitVectorBack)
{
    struct Case {
        const char* name;
        gp_Vec v;
        gp_Vec fallback;
        gp_Dir expected;
    };
    // NaN fails each ordered comparison, so a bare check for a length below some limit would let
    // it through; it has to count as too short.
    const std::vector<Case> cases = {
        { "long vector", gp_Vec(3, 4, 0), gp_Vec(0, 0, 1), gp_Dir(0.6, 0.8, 0) },
        { "short vector takes the fallback", gp_Vec(1e-8, 0, 0), gp_Vec(0, 0, 5), gp_Dir(0, 0, 1) },
        { "both short give +X", gp_Vec(0, 0, 0), gp_Vec(0, 1e-9, 0), gp_Dir(1, 0, 0) },
        { "NaN takes the fallback", gp_Vec(std::nan(""), 0, 0), gp_Vec(0, 2, 0), gp_Dir(0, 1, 0) },
    };
    // Copied by value because the call writes to c.v and the table is const.
    for (Case c : cases) {
        const gp_Dir result = normalizedOrFallback(c.v, c.fallback);
        EXPECT_TRUE(sameDir(result, c.expected)) << c.name;
        // Building a gp_Dir normalises, so this line checks the direction alone; the magnitude
        // check below shows that the vector itself was scaled.
        EXPECT_TRUE(sameDir(gp_Dir(c.v), c.expected)) << c.name;
        EXPECT_NEAR(c.v.Magnitude(), 1.0, 1e-12) << c.name;
    }
}

// The normals point from the model towards the viewer: front looks along +Y and has the normal -Y.
// The order of choice is a known view id, then the plane if its flag is set, then +Z.
TEST(AnnotationGeometry, ViewNormalOfNamedViewsAndFallBacks)
{
    DimensionRecord record;
    const std::vector<std::pair<QString, gp_Dir>> named = {
        { "front", gp_Dir(0, -1, 0) },
        { "back", gp_Dir(0, 1, 0) },
        { "top", gp_Dir(0, 0, 1) },
        { "bottom", gp_Dir(0, 0, -1) },
        { "right", gp_Dir(1, 0, 0) },
        { "left", gp_Dir(-1, 0, 0) },
    };
    // The plane is set while the named views are checked, so each of them also shows that the view
    // id outranks it. (1, 1, 1) matches none of the six axis directions, so a mix-up would be
    // noticed.
    record.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 1));
    record.placement.hasPlane = true;
    for (const auto& [id, normal] : named) {
        record.placement.viewId = id;
        EXPECT_TRUE(sameDir(dimensionViewNormal(record), normal)) << id.toStdString();
    }
    // View ids are exact: another case falls through to the plane.
    record.placement.viewId = QStringLiteral("Front");
    EXPECT_TRUE(sameDir(dimensionViewNormal(record), gp_Dir(1, 1, 1)));
    // Clearing the flag is enough: the plane stored in the record still faces (1, 1, 1) and has to
    // be ignored.
    record.placement.hasPlane = false;
    EXPECT_TRUE(sameDir(dimensionViewNormal(record), gp_Dir(0, 0, 1)));
    EXPECT_TRUE(sameDir(dimensionPlaneNormal(record), gp_Dir(0, 0, 1)));
}

// The same record is filled in step by step and placed again after each step. The earlier sources
// of the anchor stay set, so each later one has to beat them.
TEST(AnnotationGeometry, TextLabelPlacementAnchorsAtTextPositionThenFirstPointThenOrigin)
{
    DimensionRecord record;
    record.type = DimensionKind::FaceArea;
    record.modelUnit = QStringLiteral("mm2");
    record.modelValue = 250.0;
    TextLabelPlacement label = makeTextLabelPlacement(record);
    EXPECT_TRUE(samePoint(label.position, gp_Pnt(0, 0, 0)));
    EXPECT_TRUE(sameDir(label.normal, gp_Dir(0, 0, 1)));
    EXPECT_TRUE(sameDir(label.xDirection, gp_Dir(1, 0, 0)));
    // The value is written without trailing zeros and without its unit.
    EXPECT_EQ(label.text, QStringLiteral("250"));

    // The anchor is the first point itself, not the middle (2.5, 3.5, 4.5).
    record.measurementPoints = { gp_Pnt(1, 2, 3), gp_Pnt(4, 5, 6) };
    EXPECT_TRUE(samePoint(makeTextLabelPlacement(record).position, gp_Pnt(1, 2, 3)));

    record.placement.textPosition = gp_Pnt(7, 8, 9);
    record.placement.hasTextPosition = true;
    // A plane facing +X leaves +X no room: the text reads along +Y.
    record.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0));
    record.placement.hasPlane = true;
    label = makeTextLabelPlacement(record);
    EXPECT_TRUE(samePoint(label.position, gp_Pnt(7, 8, 9)));
    EXPECT_TRUE(sameDir(label.normal, gp_Dir(1, 0, 0)));
    EXPECT_TRUE(sameDir(label.xDirection, gp_Dir(0, 1, 0)));
}

// There are three ways to get no edge: a shape of another type throws, a reference made from a
// bare point gives a null edge, and an index past the last reference throws std::out_of_range.
TEST(AnnotationGeometry, ReferenceEdgeRefusesWhatIsNotAnEdge)
{
    DimensionRecord record;
    const TopoDS_Edge edge = segment(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(), 0, 1, 0, 1).Face();
    record.references = { edgeReference(edge, "p/E1"), GeometryReference::fromShape(face, "p/F1"),
        GeometryReference::fromPoint(gp_Pnt(1, 1, 1), "p/V1") };
    // IsSame compares the underlying shape and its location but not the orientation.
    EXPECT_TRUE(referenceEdge(record, 0).IsSame(edge));
    EXPECT_THROW(referenceEdge(record, 1), Standard_TypeMismatch);
    EXPECT_TRUE(referenceEdge(record, 2).IsNull());
    EXPECT_THROW(referenceEdge(record, 3), std::out_of_range);
}

// Two parallel edges along X, 5 apart in Y, the second shifted by 2.
DimensionRecord edgePairRecord(const gp_Pnt& textPosition, bool reverseSecond = false)
{
    DimensionRecord record;
    record.type = DimensionKind::PointDistance;
    const gp_Pnt b1(2, 5, 0);
    const gp_Pnt b2(12, 5, 0);
    // With reverseSecond the second edge covers the same stretch from x = 12 to x = 2, so its
    // vertex order changes but not its place in space.
    record.references = { edgeReference(segment(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)), "p/E1"),
        edgeReference(reverseSecond ? segment(b2, b1) : segment(b1, b2), "p/E2") };
    record.placement.textPosition = textPosition;
    record.placement.hasTextPosition = true;
    // Measuring runs across the edges, so the ends (10, 0, 0) and (12, 5, 0) are 5 apart along it;
    // their offset of 2 in X does not count.
    record.placement.direction = gp_Dir(0, 1, 0);
    record.placement.hasDirection = true;
    return record;
}

// The side is judged along the edges: the text's x is compared with the middle of the pair, and
// both witness points are the edge ends on that side. Parallel edges, the PointDistance kind and a
// measuring direction are all required; if one is lacking the function returns false.
TEST(AnnotationGeometry, EdgePairWitnessPointsFollowTheTextSide)
{
    struct Case {
        const char* name;
        DimensionRecord record;
        std::optional<std::pair<gp_Pnt, gp_Pnt>> expected;
    };
    // The second edge now rises 1 over a run of 10, so it is not parallel to the first although
    // both lie in the plane z = 0.
    DimensionRecord skew = edgePairRecord(gp_Pnt(20, 2, 0));
    skew.references[1] = edgeReference(segment(gp_Pnt(0, 5, 0), gp_Pnt(10, 6, 0)), "p/E2");
    DimensionRecord lengthKind = edgePairRecord(gp_Pnt(20, 2, 0));
    lengthKind.type = DimensionKind::EdgeLength;
    DimensionRecord noDirection = edgePairRecord(gp_Pnt(20, 2, 0));
    noDirection.placement.hasDirection = false;
    // The text at x = 9 lies beyond 6, the average of the edges' middles, but short of 11, the
    // average of the reference points at 10 and 12. The two middles thus pick opposite ends, and
    // the expected result is the -X one.
    DimensionRecord withPoints = edgePairRecord(gp_Pnt(9, 2, 0));
    // Reference points near the far ends move the middle the text is judged from.
    withPoints.references[0].point = gp_Pnt(10, 0, 0);
    withPoints.references[0].hasPoint = true;
    withPoints.references[1].point = gp_Pnt(12, 5, 0);
    withPoints.references[1].hasPoint = true;

    std::vector<Case> cases;
    cases.push_back(
        { "text beyond +X", edgePairRecord(gp_Pnt(20, 2, 0)), std::pair { gp_Pnt(10, 0, 0), gp_Pnt(12, 5, 0) } });
    cases.push_back(
        { "text beyond -X", edgePairRecord(gp_Pnt(-5, 2, 0)), std::pair { gp_Pnt(0, 0, 0), gp_Pnt(2, 5, 0) } });
    // Taking the last vertex of each edge would give (2, 5, 0) here, so the ends have to be chosen
    // by position and not by vertex order.
    cases.push_back({ "second edge reversed", edgePairRecord(gp_Pnt(20, 2, 0), true),
        std::pair { gp_Pnt(10, 0, 0), gp_Pnt(12, 5, 0) } });
    // The edges' middles average to x = 6: a text at x = 5.9 lies on the -X side.
    cases.push_back({ "text just on the -X side", edgePairRecord(gp_Pnt(5.9, 2, 0)),
        std::pair { gp_Pnt(0, 0, 0), gp_Pnt(2, 5, 0) } });
    cases.push_back(
        { "reference points move the middle", std::move(withPoints), std::pair { gp_Pnt(0, 0, 0), gp_Pnt(2, 5, 0) } });
    cases.push_back({ "skew edges", std::move(skew), std::nullopt });
    cases.push_back({ "not a point distance", std::move(lengthKind), std::nullopt });
    // Copied, not moved, because this record is used again after the loop.
    cases.push_back({ "no direction", noDirection, std::nullopt });

    for (const Case& c : cases) {
        // Marker values that no case expects, so a write to p1 by a refused call shows up.
        gp_Pnt p1(-99, -99, -99);
        gp_Pnt p2(-99, -99, -99);
        const bool ok = edgePairDistancePoints(c.record, p1, p2);
        ASSERT_EQ(ok, c.expected.has_value()) << c.name;
        if (c.expected) {
            EXPECT_TRUE(samePoint(p1, c.expected->first)) << c.name;
            EXPECT_TRUE(samePoint(p2, c.expected->second)) << c.name;
        } else {
            EXPECT_TRUE(samePoint(p1, gp_Pnt(-99, -99, -99))) << c.name;
        }
    }
    EXPECT_TRUE(isEdgePairDistance(edgePairRecord(gp_Pnt(20, 2, 0))));
    // Being an edge pair does not depend on the direction, so this is true even though the witness
    // points of the same record cannot be worked out.
    EXPECT_TRUE(isEdgePairDistance(noDirection));
    // Index 5 is the skew pair, read from the table because the local record was moved from. A
    // case inserted ahead of it shifts the index.
    EXPECT_FALSE(isEdgePairDistance(cases[5].record));
}

// The sources are stored side end points, witness points of an edge pair, measured points,
// reference points and the vertices of a measured edge. Three measured or reference points give
// the first and the last. If no source fits, the function returns false and p2 keeps its value.
TEST(AnnotationGeometry, DimensionEndPointsTakeTheFirstRuleThatApplies)
{
    struct Case {
        const char* name;
        DimensionRecord record;
        std::optional<std::pair<gp_Pnt, gp_Pnt>> expected;
    };
    std::vector<Case> cases;

    // Without side points the same pair gives (10, 0, 0) and (12, 5, 0), so getting x = 3 proves
    // that the side points come first.
    DimensionRecord side = edgePairRecord(gp_Pnt(20, 2, 0));
    side.placement.hasSideEndPoints = true;
    side.placement.sideStartPoint = gp_Pnt(3, 0, 0);
    side.placement.sideEndPoint = gp_Pnt(3, 5, 0);
    cases.push_back({ "side end points of an edge pair", side, std::pair { gp_Pnt(3, 0, 0), gp_Pnt(3, 5, 0) } });

    cases.push_back({ "edge pair witness points", edgePairRecord(gp_Pnt(20, 2, 0)),
        std::pair { gp_Pnt(10, 0, 0), gp_Pnt(12, 5, 0) } });

    DimensionRecord measured;
    measured.type = DimensionKind::MinimumDistance;
    measured.measurementPoints = { gp_Pnt(1, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(3, 0, 0) };
    // Side end points count only for an edge pair.
    measured.placement.hasSideEndPoints = true;
    cases.push_back(
        { "first and last of three measured points", measured, std::pair { gp_Pnt(1, 0, 0), gp_Pnt(3, 0, 0) } });

    DimensionRecord referenced;
    referenced.references = { GeometryReference::fromPoint(gp_Pnt(0, 1, 0), "p/V1"),
        GeometryReference::fromPoint(gp_Pnt(0, 2, 0), "p/V2"), GeometryReference::fromPoint(gp_Pnt(0, 3, 0), "p/V3") };
    cases.push_back({ "first and last reference points", referenced, std::pair { gp_Pnt(0, 1, 0), gp_Pnt(0, 3, 0) } });

    DimensionRecord lastWithoutPoint = referenced;
    // The second reference still has its point (0, 2, 0), but it does not stand in for the last
    // one.
    lastWithoutPoint.references.back().hasPoint = false;
    cases.push_back({ "last reference without a point", lastWithoutPoint, std::nullopt });

    DimensionRecord edgeLength;
    edgeLength.type = DimensionKind::EdgeLength;
    edgeLength.references = { edgeReference(segment(gp_Pnt(0, 0, 4), gp_Pnt(0, 7, 4)), "p/E3") };
    cases.push_back({ "vertices of a measured edge", edgeLength, std::pair { gp_Pnt(0, 0, 4), gp_Pnt(0, 7, 4) } });

    // The edge is unchanged; the kind alone decides that its vertices are not used.
    DimensionRecord otherKindOneEdge = edgeLength;
    otherKindOneEdge.type = DimensionKind::PointDistance;
    cases.push_back({ "one edge of another kind", otherKindOneEdge, std::nullopt });
    cases.push_back({ "nothing measured", DimensionRecord(), std::nullopt });

    for (const Case& c : cases) {
        gp_Pnt p1(-99, -99, -99);
        gp_Pnt p2(-99, -99, -99);
        const bool ok = dimensionEndPoints(c.record, p1, p2);
        ASSERT_EQ(ok, c.expected.has_value()) << c.name;
        if (c.expected) {
            EXPECT_TRUE(samePoint(p1, c.expected->first)) << c.name;
            EXPECT_TRUE(samePoint(p2, c.expected->second)) << c.name;
        } else {
            EXPECT_TRUE(samePoint(p2, gp_Pnt(-99, -99, -99))) << c.name;
        }
    }
}

// The text stands at the midpoint of the two points, moved sideways by the given distance.
// Sideways is the view normal crossed with the measuring direction, which keeps the text in the
// plane of the sheet.
TEST(AnnotationGeometry, DefaultLinearTextPositionStandsBesideTheMidpointInTheView)
{
    struct Case {
        const char* name;
        QString viewId;
        gp_Pnt p2;
        gp_Vec direction;
        gp_Pnt expected;
    };
    // With p1 at the origin and a distance of 5, p2 = (0, 10, 0) in the top view has the midpoint
    // (0, 5, 0); +Z x +Y = -X, which gives (-5, 5, 0). In the front view -Y x +X = +Z moves (5, 0,
    // 0) to (5, 0, 5).
    const std::vector<Case> cases = {
        // front looks along +Y: across +X on the sheet is +Z.
        { "front, along X", "front", gp_Pnt(10, 0, 0), gp_Vec(1, 0, 0), gp_Pnt(5, 0, 5) },
        { "top, along X", "top", gp_Pnt(10, 0, 0), gp_Vec(1, 0, 0), gp_Pnt(5, 5, 0) },
        // The side does not flip with the sense of the measuring direction.
        { "top, along -X", "top", gp_Pnt(10, 0, 0), gp_Vec(-1, 0, 0), gp_Pnt(5, 5, 0) },
        { "top, no direction: p2 - p1", "top", gp_Pnt(0, 10, 0), gp_Vec(0, 0, 0), gp_Pnt(-5, 5, 0) },
        // Measured along the view direction: +Z x u vanishes too, +Y is left.
        { "top, along the view", "top", gp_Pnt(0, 0, 10), gp_Vec(0, 0, 1), gp_Pnt(0, 5, 5) },
        { "all degenerate", "top", gp_Pnt(0, 0, 0), gp_Vec(0, 0, 0), gp_Pnt(0, 5, 0) },
    };
    for (const Case& c : cases) {
        DimensionRecord record;
        record.placement.viewId = c.viewId;
        EXPECT_TRUE(samePoint(defaultLinearTextPosition(record, gp_Pnt(0, 0, 0), c.p2, c.direction, 5.0), c.expected))
            << c.name;
    }
}

// The gap is cut from the start, so the segment must be strictly longer than it: length 4 with gap
// 4 is refused, and so is length 0 with gap 0.
TEST(AnnotationGeometry, GappedSegmentNeedsMoreThanTheGap)
{
    gp_Pnt start(-1, -1, -1);
    gp_Pnt end(-1, -1, -1);
    EXPECT_FALSE(gappedSegment(4.0, gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 4), start, end));
    EXPECT_FALSE(gappedSegment(0.0, gp_Pnt(1, 1, 1), gp_Pnt(1, 1, 1), start, end));
    EXPECT_TRUE(samePoint(start, gp_Pnt(-1, -1, -1)));
    // Length 10 less gap 4: start moves 4 along +Z and end stays on the second point.
    ASSERT_TRUE(gappedSegment(4.0, gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 10), start, end));
    EXPECT_TRUE(samePoint(start, gp_Pnt(0, 0, 4)));
    EXPECT_TRUE(samePoint(end, gp_Pnt(0, 0, 10)));
}

// The first point passed is the anchor and the second the symbol. The leader direction runs from
// symbol to anchor: (0, 0, 0) - (3, 4, 0) has length 5 and gives (-0.6, -0.8, 0).
TEST(AnnotationGeometry, RoughnessSymbolPointsItsLeaderAtTheAnchor)
{
    DimensionStyle style;
    const gp_Pln xy(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)));
    RoughnessSymbolLayout symbol
        = roughnessSymbolGeometry(gp_Pnt(0, 0, 0), gp_Pnt(3, 4, 0), xy, gp_Dir(0, 0, 1), style);
    EXPECT_TRUE(samePoint(symbol.leaderStart, gp_Pnt(0, 0, 0)));
    EXPECT_TRUE(samePoint(symbol.anchorPoint, gp_Pnt(0, 0, 0)));
    EXPECT_TRUE(samePoint(symbol.symbolPoint, gp_Pnt(3, 4, 0)));
    EXPECT_TRUE(sameDir(symbol.leaderDirection, gp_Dir(-0.6, -0.8, 0)));
    EXPECT_TRUE(sameDir(symbol.xDirection, gp_Dir(1, 0, 0)));
    EXPECT_DOUBLE_EQ(symbol.textHeight, 32.0);

    // Anchor on the symbol: the leader runs along the plane's x axis. A
    // normal along that axis puts the text on +X made perpendicular, and a
    // tiny text height is raised to one pixel.
    style.textHeightPixels = 0.25;
    // gp_Ax3 takes the main direction first and the x direction second, so this plane faces +X and
    // its x axis is +Y, the same as the normal passed in the call.
    const gp_Pln yz(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0)));
    symbol = roughnessSymbolGeometry(gp_Pnt(1, 1, 1), gp_Pnt(1, 1, 1), yz, gp_Dir(0, 1, 0), style);
    EXPECT_TRUE(sameDir(symbol.leaderDirection, gp_Dir(0, 1, 0)));
    EXPECT_TRUE(sameDir(symbol.xDirection, gp_Dir(1, 0, 0)));
    EXPECT_DOUBLE_EQ(symbol.textHeight, 1.0);
}

} // namespace
} // namespace velto
