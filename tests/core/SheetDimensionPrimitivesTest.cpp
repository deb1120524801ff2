#include "core/SheetDimensionPrimitives.h"

#include "core/DimensionRecord.h"

#include "tests/support/GeometryAssertions.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Standard_TypeMismatch.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace velto {
namespace {

using test::sameDir;
using test::samePoint;

const double kTan15 = 2.0 - std::sqrt(3.0);

SheetDimensionOptions options()
{
    SheetDimensionOptions o;
    o.textHeight = 2.5;
    o.arrowSize = 2.0;
    o.defaultOffset = 10.0;
    return o;
}

// Texts name the record and the caller's value, to show both reach it.
QString textOf(const DimensionRecord& record, void* userValue)
{
    return record.id + QLatin1Char(':') + *static_cast<const QString*>(userValue);
}

QString kUser = QStringLiteral("u");

SheetDimensionPrimitives build(const DimensionRecord& record)
{
    return buildSheetDimension(record, options(), textOf, &kUser);
}

TopoDS_Edge segment(const gp_Pnt& a, const gp_Pnt& b)
{
    return BRepBuilderAPI_MakeEdge(a, b).Edge();
}

// With arrow size 2 each stroke reaches 1.15 x 2 = 2.3 back along the
// direction and tan 15 degrees x 2.3 to each side.
TEST(SheetDimensionPrimitives, OpenArrowStrokes)
{
    const double w = 2.3 * kTan15;
    struct Case {
        const char* name;
        gp_Dir direction;
        gp_Dir normal;
        std::vector<gp_Pnt> ends; // empty: no strokes
        double size = 2.0;
    };
    const std::vector<Case> cases = {
        { "along +X in XY", gp_Dir(1, 0, 0), gp_Dir(0, 0, 1), { gp_Pnt(-2.3, w, 0), gp_Pnt(-2.3, -w, 0) } },
        { "along +Z seen from +X", gp_Dir(0, 0, 1), gp_Dir(1, 0, 0), { gp_Pnt(0, -w, -2.3), gp_Pnt(0, w, -2.3) } },
        // The direction along the normal: the strokes fall back to the plane of +Z.
        { "along the normal", gp_Dir(0, 1, 0), gp_Dir(0, 1, 0), { gp_Pnt(-w, -2.3, 0), gp_Pnt(w, -2.3, 0) } },
        { "along the normal and +Z", gp_Dir(0, 0, 1), gp_Dir(0, 0, 1), {} },
        { "size at the tolerance", gp_Dir(1, 0, 0), gp_Dir(0, 0, 1), {}, 1e-7 },
    };
    for (const Case& c : cases) {
        SheetDimensionPrimitives primitives;
        addOpenArrow(primitives, gp_Pnt(0, 0, 0), c.direction, c.normal, c.size);
        ASSERT_EQ(primitives.lines.size(), c.ends.size()) << c.name;
        for (std::size_t i = 0; i < c.ends.size(); ++i) {
            EXPECT_TRUE(samePoint(primitives.lines[i].start, gp_Pnt(0, 0, 0))) << c.name;
            EXPECT_TRUE(samePoint(primitives.lines[i].end, c.ends[i])) << c.name;
        }
    }
}

DimensionRecord linearRecord(const gp_Pnt& p1, const gp_Pnt& p2)
{
    DimensionRecord record;
    record.id = QStringLiteral("D1");
    record.type = DimensionKind::MinimumDistance;
    record.measurementPoints = { p1, p2 };
    return record;
}

TEST(SheetDimensionPrimitives, LinearDimension)
{
    // Without a plane the normal is +Z and the line goes to u x Z = -Y.
    const SheetDimensionPrimitives plain = build(linearRecord(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)));
    ASSERT_EQ(plain.lines.size(), 7u);
    EXPECT_TRUE(samePoint(plain.lines[0].start, gp_Pnt(0, 0, 0)));
    EXPECT_TRUE(samePoint(plain.lines[0].end, gp_Pnt(0, -10, 0)));
    EXPECT_TRUE(samePoint(plain.lines[1].end, gp_Pnt(10, -10, 0)));
    EXPECT_TRUE(samePoint(plain.lines[2].start, gp_Pnt(0, -10, 0)));
    EXPECT_TRUE(samePoint(plain.lines[2].end, gp_Pnt(10, -10, 0)));
    // The arrows point outwards at the ends of the dimension line.
    EXPECT_TRUE(samePoint(plain.lines[3].start, gp_Pnt(0, -10, 0)));
    EXPECT_NEAR(plain.lines[3].end.X(), 2.3, 1e-9);
    EXPECT_TRUE(samePoint(plain.lines[5].start, gp_Pnt(10, -10, 0)));
    EXPECT_NEAR(plain.lines[5].end.X(), 7.7, 1e-9);
    ASSERT_EQ(plain.texts.size(), 1u);
    EXPECT_TRUE(samePoint(plain.texts[0].anchor, gp_Pnt(5, -10, 0)));
    EXPECT_EQ(plain.texts[0].text, QStringLiteral("D1:u"));
    EXPECT_DOUBLE_EQ(plain.texts[0].height, 2.5);
    EXPECT_TRUE(sameDir(plain.texts[0].xDirection, gp_Dir(1, 0, 0)));
    EXPECT_TRUE(plain.circles.empty());

    struct Case {
        const char* name;
        DimensionRecord record;
        gp_Pnt lineStart; // A: the first end of the dimension line
        std::size_t lines = 7;
    };
    std::vector<Case> cases;
    DimensionRecord flipped = linearRecord(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    flipped.placement.flyout = -5.0;
    flipped.placement.hasFlyout = true;
    cases.push_back({ "flyout -5 on the other side", flipped, gp_Pnt(0, 5, 0) });
    // Along the plane normal: offset along u x +Y. The arrowheads would lie
    // along the line of sight of their plane and are left out.
    cases.push_back({ "along the normal", linearRecord(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 10)), gp_Pnt(-10, 0, 0), 3 });
    // Along +Y with a plane facing +Y: u x +Y vanishes too, u x +X is left.
    DimensionRecord alongY = linearRecord(gp_Pnt(0, 0, 0), gp_Pnt(0, 10, 0));
    alongY.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0));
    alongY.placement.hasPlane = true;
    cases.push_back({ "along +Y in a plane facing +Y", alongY, gp_Pnt(0, 0, -10) });
    // A single straight edge gives its two ends.
    DimensionRecord edge;
    edge.type = DimensionKind::EdgeLength;
    edge.references = { GeometryReference::fromShape(segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 6, 0)), "p/E1") };
    cases.push_back({ "one straight edge", edge, gp_Pnt(10, 0, 0) });
    for (const Case& c : cases) {
        const SheetDimensionPrimitives primitives = build(c.record);
        ASSERT_EQ(primitives.lines.size(), c.lines) << c.name;
        EXPECT_TRUE(samePoint(primitives.lines[2].start, c.lineStart)) << c.name;
    }

    // The text position wins over the middle of the line.
    DimensionRecord placed = linearRecord(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    placed.placement.textPosition = gp_Pnt(3, 3, 3);
    placed.placement.hasTextPosition = true;
    EXPECT_TRUE(samePoint(build(placed).texts[0].anchor, gp_Pnt(3, 3, 3)));
}

TEST(SheetDimensionPrimitives, LinearEndPointsNeedTwoDistinctPoints)
{
    struct Case {
        const char* name;
        DimensionRecord record;
    };
    std::vector<Case> cases;
    cases.push_back({ "coincident points", linearRecord(gp_Pnt(1, 1, 1), gp_Pnt(1, 1, 1 + 1e-8)) });
    DimensionRecord arc;
    arc.type = DimensionKind::EdgeLength;
    arc.references
        = { GeometryReference::fromShape(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(), 5.0), 0.0, 1.0).Edge(), "p/E1") };
    cases.push_back({ "one curved edge", arc });
    DimensionRecord vertexOnly;
    vertexOnly.type = DimensionKind::PointDistance;
    vertexOnly.references = { GeometryReference::fromPoint(gp_Pnt(1, 0, 0), "p/V1") };
    cases.push_back({ "one point reference", vertexOnly });
    DimensionRecord pointless;
    pointless.type = DimensionKind::PointDistance;
    pointless.references = { GeometryReference::fromPoint(gp_Pnt(1, 0, 0), "p/V1"),
        GeometryReference::fromPoint(gp_Pnt(2, 0, 0), "p/V2") };
    pointless.references[1].hasPoint = false;
    cases.push_back({ "second reference without a point", pointless });
    for (const Case& c : cases) {
        gp_Pnt p1(-9, -9, -9);
        gp_Pnt p2(-9, -9, -9);
        EXPECT_FALSE(sheetLinearEndPoints(c.record, p1, p2)) << c.name;
        EXPECT_TRUE(samePoint(p1, gp_Pnt(-9, -9, -9))) << c.name;
        EXPECT_TRUE(build(c.record).isEmpty()) << c.name;
    }
}

TEST(SheetDimensionPrimitives, AngleRays)
{
    DimensionRecord three;
    three.id = QStringLiteral("A1");
    three.type = DimensionKind::ThreePointAngle;
    three.measurementPoints = { gp_Pnt(10, 0, 0), gp_Pnt(0, 0, 0), gp_Pnt(0, 4, 0) };
    SheetDimensionPrimitives primitives = build(three);
    ASSERT_EQ(primitives.lines.size(), 2u);
    EXPECT_TRUE(samePoint(primitives.lines[0].start, gp_Pnt(0, 0, 0)));
    EXPECT_TRUE(samePoint(primitives.lines[0].end, gp_Pnt(10, 0, 0)));
    EXPECT_TRUE(samePoint(primitives.lines[1].end, gp_Pnt(0, 4, 0)));
    ASSERT_EQ(primitives.texts.size(), 1u);
    EXPECT_TRUE(samePoint(primitives.texts[0].anchor, gp_Pnt(5, 2, 0)));

    // Two measured points: the label text alone, at the first point.
    three.measurementPoints.pop_back();
    primitives = build(three);
    EXPECT_TRUE(primitives.lines.empty());
    ASSERT_EQ(primitives.texts.size(), 1u);
    EXPECT_TRUE(samePoint(primitives.texts[0].anchor, gp_Pnt(10, 0, 0)));

    // An angle between edges stores no points: its rays come from the edges'
    // apex and a point on each leg, as in the 3D view.
    DimensionRecord edges;
    edges.type = DimensionKind::Angle;
    edges.references = { GeometryReference::fromShape(segment(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)), "p/E1"),
        GeometryReference::fromShape(segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 6, 0)), "p/E2") };
    primitives = build(edges);
    ASSERT_EQ(primitives.lines.size(), 2u);
    EXPECT_TRUE(samePoint(primitives.lines[0].start, gp_Pnt(0, 0, 0)));
    EXPECT_TRUE(samePoint(primitives.lines[0].end, gp_Pnt(5, 0, 0)));
    EXPECT_TRUE(samePoint(primitives.lines[1].end, gp_Pnt(0, 3, 0)));
    EXPECT_TRUE(samePoint(primitives.texts[0].anchor, gp_Pnt(2.5, 1.5, 0)));

    // Parallel edges have no apex: text only.
    edges.references[1] = GeometryReference::fromShape(segment(gp_Pnt(0, 2, 0), gp_Pnt(10, 2, 0)), "p/E2");
    primitives = build(edges);
    EXPECT_TRUE(primitives.lines.empty());
    EXPECT_EQ(primitives.texts.size(), 1u);
}

// An edge rising at 45 degrees from (2, 0, 2) to (5, 0, 5) over a face on
// z = 0: its line meets the plane at the origin; one ray runs to the edge's
// far end, the other along its shadow, 45 degrees apart as measured.
TEST(SheetDimensionPrimitives, EdgeFaceAngleRays)
{
    const TopoDS_Face floor
        = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), -20, 20, -20, 20).Face();
    struct Case {
        const char* name;
        gp_Pnt edgeStart;
        gp_Pnt edgeEnd;
        std::optional<std::pair<gp_Pnt, gp_Pnt>> rayEnds; // absent: text only
    };
    const std::vector<Case> cases = {
        { "rising edge", gp_Pnt(2, 0, 2), gp_Pnt(5, 0, 5), std::pair { gp_Pnt(5, 0, 5), gp_Pnt(5, 0, 0) } },
        { "edge reversed", gp_Pnt(5, 0, 5), gp_Pnt(2, 0, 2), std::pair { gp_Pnt(5, 0, 5), gp_Pnt(5, 0, 0) } },
        // Square on the plane: the shadow is a point; the second ray lies along +X.
        { "upright edge", gp_Pnt(0, 0, 1), gp_Pnt(0, 0, 4), std::pair { gp_Pnt(0, 0, 4), gp_Pnt(4, 0, 0) } },
        { "edge parallel to the face", gp_Pnt(0, 0, 3), gp_Pnt(5, 0, 3), std::nullopt },
    };
    for (const Case& c : cases) {
        DimensionRecord record;
        record.type = DimensionKind::EdgeFaceAngle;
        record.references = { GeometryReference::fromShape(segment(c.edgeStart, c.edgeEnd), "p/E1"),
            GeometryReference::fromShape(floor, "p/F1") };
        const SheetDimensionPrimitives primitives = build(record);
        ASSERT_EQ(primitives.texts.size(), 1u) << c.name;
        if (!c.rayEnds) {
            EXPECT_TRUE(primitives.lines.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(primitives.lines.size(), 2u) << c.name;
        EXPECT_TRUE(samePoint(primitives.lines[0].start, gp_Pnt(0, 0, 0))) << c.name;
        EXPECT_TRUE(samePoint(primitives.lines[0].end, c.rayEnds->first)) << c.name;
        EXPECT_TRUE(samePoint(primitives.lines[1].start, gp_Pnt(0, 0, 0))) << c.name;
        EXPECT_TRUE(samePoint(primitives.lines[1].end, c.rayEnds->second)) << c.name;
    }

    // A face angle has no edges to take rays from: text only.
    DimensionRecord faces;
    faces.type = DimensionKind::FaceAngle;
    faces.references = { GeometryReference::fromShape(floor, "p/F1"), GeometryReference::fromShape(floor, "p/F2") };
    EXPECT_TRUE(build(faces).lines.empty());
}

DimensionRecord radialRecord(const TopoDS_Shape& shape)
{
    DimensionRecord record;
    record.id = QStringLiteral("R1");
    record.type = DimensionKind::Radius;
    record.references = { GeometryReference::fromShape(shape, "p/E1") };
    return record;
}

TEST(SheetDimensionPrimitives, RadialLeader)
{
    // Half circle of radius 10 over +Y: the knee goes 1.6 radii out towards
    // the arc's middle, the arrow tip on the arc below it. Scale 2/16: the
    // landing runs 0.35 x 32 / 8 = 1.4 below the knee.
    const TopoDS_Edge half
        = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 10.0), 0.0, std::numbers::pi)
              .Edge();
    SheetDimensionPrimitives primitives = build(radialRecord(half));
    ASSERT_EQ(primitives.texts.size(), 1u);
    EXPECT_TRUE(samePoint(primitives.texts[0].anchor, gp_Pnt(0, 16, 0)));
    EXPECT_TRUE(sameDir(primitives.texts[0].normal, gp_Dir(0, 0, 1)));
    ASSERT_EQ(primitives.lines.size(), 4u); // leader, landing, two arrow strokes
    EXPECT_TRUE(samePoint(primitives.lines[0].start, gp_Pnt(0, 12, 0))); // arrow base: tip + 2 up the leader
    EXPECT_TRUE(samePoint(primitives.lines[1].start, gp_Pnt(-2, 16 - 1.4, 0))); // landing starts an arrow before
    EXPECT_TRUE(samePoint(primitives.lines[2].start, gp_Pnt(0, 10, 0))); // the tip on the arc
    EXPECT_TRUE(samePoint(primitives.lines[2].end, gp_Pnt(2.3 * kTan15, 12.3, 0)));

    // With a text position the tip is where radialAttachPoint puts it.
    DimensionRecord placed = radialRecord(half);
    placed.placement.textPosition = gp_Pnt(30, 30, 0);
    placed.placement.hasTextPosition = true;
    primitives = build(placed);
    const double h = std::sqrt(0.5);
    ASSERT_EQ(primitives.lines.size(), 4u);
    EXPECT_TRUE(samePoint(primitives.lines[2].start, gp_Pnt(10 * h, 10 * h, 0)));

    EXPECT_TRUE(build(radialRecord(segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)))).isEmpty());
    EXPECT_TRUE(build(radialRecord(TopoDS_Shape())).isEmpty());
    DimensionRecord none = radialRecord(half);
    none.references.clear();
    EXPECT_TRUE(build(none).isEmpty());
    EXPECT_THROW(build(radialRecord(BRepBuilderAPI_MakeFace(gp_Pln(), 0, 1, 0, 1).Face())), Standard_TypeMismatch);
}

TEST(SheetDimensionPrimitives, LeaderNotesLabelsAndUnknownKinds)
{
    DimensionRecord note;
    note.id = QStringLiteral("N1");
    note.type = DimensionKind::Leader;
    note.measurementPoints = { gp_Pnt(0, 0, 0) };
    EXPECT_TRUE(build(note).isEmpty()); // no text position
    note.placement.textPosition = gp_Pnt(6, 8, 0);
    note.placement.hasTextPosition = true;
    SheetDimensionPrimitives primitives = build(note);
    ASSERT_EQ(primitives.lines.size(), 4u);
    EXPECT_TRUE(samePoint(primitives.lines[2].start, gp_Pnt(0, 0, 0)));
    EXPECT_EQ(primitives.texts[0].text, QStringLiteral("N1:u"));
    note.placement.textPosition = gp_Pnt(0, 0, 0); // on the tip
    EXPECT_TRUE(build(note).isEmpty());

    DimensionRecord area;
    area.id = QStringLiteral("F1");
    area.type = DimensionKind::FaceArea;
    area.placement.textPosition = gp_Pnt(1, 2, 3);
    area.placement.hasTextPosition = true;
    area.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0));
    area.placement.hasPlane = true;
    primitives = build(area);
    EXPECT_TRUE(primitives.lines.empty());
    ASSERT_EQ(primitives.texts.size(), 1u);
    EXPECT_TRUE(samePoint(primitives.texts[0].anchor, gp_Pnt(1, 2, 3)));
    EXPECT_TRUE(sameDir(primitives.texts[0].normal, gp_Dir(1, 0, 0)));
    EXPECT_TRUE(sameDir(primitives.texts[0].xDirection, gp_Dir(0, 1, 0)));

    // No text function: empty texts, same geometry.
    EXPECT_EQ(buildSheetDimension(area, options(), {}, nullptr).texts[0].text, QString());

    for (int kind : { 20, -1 }) {
        DimensionRecord unknown = linearRecord(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
        unknown.type = static_cast<DimensionKind>(kind);
        EXPECT_TRUE(build(unknown).isEmpty()) << kind;
    }
}

TEST(SheetDimensionPrimitives, ProgressiveGroup)
{
    std::vector<DimensionRecord> records;
    for (double position : { 0.0, 30.0 }) {
        DimensionRecord record;
        record.id = QStringLiteral("P%1").arg(records.size() + 1);
        record.measurementPoints = { gp_Pnt(0, 0, 0), gp_Pnt(position, 0, 0) };
        record.placement.direction = gp_Dir(1, 0, 0);
        record.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
        records.push_back(record);
    }
    records[0].placement.textPosition = gp_Pnt(5, 20, 0);
    records[0].placement.hasTextPosition = true;
    // The second feature is named by a point 4 above the plane.
    records[1].references = { GeometryReference::fromPoint(gp_Pnt(30, 0, 4), "p/V2") };
    const std::vector<const DimensionRecord*> group = { &records[0], &records[1] };

    // Arrow 2 for a 16 px style: scale 0.125, origin circle 4 x 0.125.
    const SheetDimensionPrimitives primitives = buildSheetProgressiveGroup(group, options(), textOf, &kUser);
    ASSERT_EQ(primitives.circles.size(), 1u);
    EXPECT_DOUBLE_EQ(primitives.circles[0].radius, 0.5);
    EXPECT_TRUE(samePoint(primitives.circles[0].centre, gp_Pnt(0, 20, 0)));
    // Baseline, origin extension, then tick 1 (extension, two strokes) and
    // tick 2 (feature drop, extension, two strokes).
    ASSERT_EQ(primitives.lines.size(), 9u);
    EXPECT_TRUE(samePoint(primitives.lines[0].start, gp_Pnt(0, 20, 0)));
    EXPECT_TRUE(samePoint(primitives.lines[0].end, gp_Pnt(30, 20, 0)));
    EXPECT_TRUE(samePoint(primitives.lines[1].start, gp_Pnt(0, 0, 0)));
    EXPECT_TRUE(samePoint(primitives.lines[1].end, gp_Pnt(0, 20, 0)));
    EXPECT_TRUE(samePoint(primitives.lines[5].start, gp_Pnt(30, 0, 4)));
    EXPECT_TRUE(samePoint(primitives.lines[5].end, gp_Pnt(30, 0, 0)));
    EXPECT_TRUE(samePoint(primitives.lines[6].end, gp_Pnt(30, 20 + 1.25, 0))); // overshoot 10 x 0.125
    ASSERT_EQ(primitives.texts.size(), 2u);
    EXPECT_EQ(primitives.texts[1].text, QStringLiteral("P2:u"));
    EXPECT_TRUE(samePoint(primitives.texts[1].anchor, gp_Pnt(30, 21.25 + 0.75, 0)));
    EXPECT_TRUE(sameDir(primitives.texts[1].xDirection, gp_Dir(0, 1, 0)));

    EXPECT_TRUE(buildSheetProgressiveGroup({}, options(), textOf, &kUser).isEmpty());
    records[1].measurementPoints[1] = gp_Pnt(0, 0, 0);
    const std::vector<const DimensionRecord*> noSpan = { &records[0], &records[1] };
    EXPECT_TRUE(buildSheetProgressiveGroup(noSpan, options(), textOf, &kUser).isEmpty());
}

} // namespace
} // namespace velto
