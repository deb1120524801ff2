// Annotation hit tests in screen space, through a fixed camera looking down
// -Z at 1 model unit per pixel: model (x, y) lands on pixel (100 + x, 100 - y).
#include "viewer/AnnotationHitTest.h"

#include "core/DimensionValueText.h"
#include "viewer/CameraViewportProjection.h"

#include "tests/viewer/PlanCamera.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using velto::DimensionKind;
using velto::DimensionRecord;

// Seen from above on a view of 200 x 200 pixels, the origin in its middle.
velto::CameraViewportProjection topCamera(double scale = 200.0)
{
    return *velto::test::planCamera(QSize(200, 200), scale);
}

QPoint pixelOf(double x, double y)
{
    return QPoint(static_cast<int>(std::lround(100 + x)), static_cast<int>(std::lround(100 - y)));
}

// Not a linear kind: tested by its anchor points (and text when it has one).
DimensionRecord anchoredRecord(const QString& id, const gp_Pnt& a, const gp_Pnt& b)
{
    DimensionRecord record;
    record.id = id;
    record.type = DimensionKind::Angle;
    record.measurementPoints = { a, b };
    return record;
}

DimensionRecord progressiveMember(const QString& id, double x, int order)
{
    DimensionRecord record;
    record.id = id;
    record.type = DimensionKind::PointDistance;
    record.groupId = QStringLiteral("G");
    record.groupType = velto::DimensionGroupType::Progressive;
    record.groupOrder = order;
    record.measurementPoints = { gp_Pnt(0, 0, 0), gp_Pnt(x, 0, 0) };
    record.modelValue = x;
    record.placement.hasPlane = true;
    record.placement.hasDirection = true;
    record.placement.direction = gp_Dir(1, 0, 0);
    return record;
}

// A view with a dimension presenter, drawn without the 2D overlay.
velto::AnnotationScales scalesOf(double worldUnitsPerPixel, double drawingScale)
{
    velto::AnnotationScales scales;
    scales.worldUnitsPerPixel = worldUnitsPerPixel;
    scales.drawingScale = drawingScale;
    scales.hasPresenter = true;
    return scales;
}

class AnnotationHitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(projection.projectToPixel(gp_Pnt(0, 0, 0)), QPoint(100, 100));
        ASSERT_EQ(projection.projectToPixel(gp_Pnt(30, 20, 0)), QPoint(130, 80));
    }

    velto::CameraViewportProjection projection = topCamera();
    velto::AnnotationScales scales = scalesOf(1.0, 0.0);
};

TEST_F(AnnotationHitTest, DimensionsAreHitStrictlyWithinEighteenPixelsNearestFirst)
{
    // Horizontal anchor lines at y = 0 (A) and y = -2 (B), the cursor above.
    velto::DimensionList records;
    records.append(anchoredRecord("A", gp_Pnt(-50, 0, 0), gp_Pnt(50, 0, 0)));
    records.append(anchoredRecord("B", gp_Pnt(-50, -2, 0), gp_Pnt(50, -2, 0)));
    records.append(anchoredRecord("Twin", gp_Pnt(-50, 0, 0), gp_Pnt(50, 0, 0)));
    struct Case {
        double cursorY;
        const char* expected;
    } cases[] = {
        { 10, "A" }, // 10 px from A, 12 from B
        { -12, "B" }, // 12 from A, 10 from B
        { 17, "A" }, // 17 from A; Twin ties and loses to the earlier record
        { 18, nullptr }, // 18 is not below 18
        { -20, nullptr }, // 18 from B
    };
    for (const Case& c : cases) {
        const DimensionRecord* hit = velto::hitTestDimension(records, projection, scales, pixelOf(0, c.cursorY));
        if (c.expected == nullptr)
            EXPECT_EQ(hit, nullptr) << c.cursorY;
        else
            ASSERT_NE(hit, nullptr) << c.cursorY;
        if (hit && c.expected)
            EXPECT_EQ(hit->id, QString::fromLatin1(c.expected)) << c.cursorY;
    }
}

TEST_F(AnnotationHitTest, HiddenAndDanglingDimensionsAreNeverHit)
{
    velto::DimensionList records;
    DimensionRecord hidden = anchoredRecord("hidden", gp_Pnt(-50, 0, 0), gp_Pnt(50, 0, 0));
    hidden.visible = false;
    DimensionRecord dangling = anchoredRecord("dangling", gp_Pnt(-50, 0, 0), gp_Pnt(50, 0, 0));
    dangling.state = velto::DimensionState::Dangling;
    records.append(hidden);
    records.append(dangling);
    EXPECT_EQ(velto::hitTestDimension(records, projection, scales, pixelOf(0, 0)), nullptr);
}

// The text of a general record is as wide as the drawers make it: under a
// drawing scale its pixel height comes from the millimetre height, not from
// the style's pixel height.
TEST_F(AnnotationHitTest, TextExtentFollowsTheDrawingScale)
{
    DimensionRecord record;
    record.id = QStringLiteral("T");
    record.type = DimensionKind::EdgeLength; // no plane: the general test
    record.modelValue = 12.5;
    record.precision = 1;
    record.style.precision = 1;
    record.style.textHeightPixels = 10.0;
    record.style.textHeightMm = 3.5;
    record.measurementPoints = { gp_Pnt(-90, -90, 0), gp_Pnt(-80, -90, 0) };
    record.placement.hasTextPosition = true;
    record.placement.textPosition = gp_Pnt(0, 0, 0);
    ASSERT_EQ(velto::formatDimensionValue(record), QStringLiteral("12.5"));
    velto::DimensionList records;
    records.append(record);

    // 3.5 mm at 1:20 and 1 unit per pixel is 70 px high; four characters of
    // it run 4 x 70 x 0.55 = 154 px to the right of the text point.
    const QPoint farEnd = pixelOf(140, 0);
    EXPECT_EQ(velto::hitTestDimension(records, projection, scales, farEnd), nullptr)
        << "without a drawing scale the text is 4 x 10 x 0.55 = 22 px wide";
    const velto::AnnotationScales drawing = scalesOf(1.0, 0.05);
    const DimensionRecord* hit = velto::hitTestDimension(records, projection, drawing, farEnd);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->id, QStringLiteral("T"));
}

TEST_F(AnnotationHitTest, RoughnessSymbolsAreHitWithinTwentyEightPixels)
{
    std::vector<velto::SurfaceRoughnessRecord> records(3);
    records[0].id = QStringLiteral("noText");
    records[0].anchorPoint = gp_Pnt(0, 0, 0);
    records[1].id = QStringLiteral("R");
    records[1].anchorPoint = gp_Pnt(0, 0, 0);
    records[1].placement.hasTextPosition = true;
    records[1].placement.textPosition = gp_Pnt(0, 0, 0);
    records[2].id = QStringLiteral("hidden");
    records[2].visible = false;
    records[2].placement.hasTextPosition = true;
    struct Case {
        QPoint cursor;
        bool hit;
    } cases[] = {
        { pixelOf(27, -7), true }, // sqrt(27^2 + 7^2) = 27.89 px
        { pixelOf(28, 0), false },
        { pixelOf(0, 0), true },
    };
    for (const Case& c : cases) {
        const velto::SurfaceRoughnessRecord* hit = velto::hitTestRoughness(records, projection, c.cursor);
        EXPECT_EQ(hit != nullptr, c.hit) << c.cursor.x() << "," << c.cursor.y();
        if (hit)
            EXPECT_EQ(hit->id, QStringLiteral("R"));
    }
}

// A group measuring from the origin to x = 20 and x = 80, its baseline at
// y = 30: the origin marker sits at (0, 30), the nearest tick 20 px away
// caps the marker's 4 + 6 px reach at 20 / 2 - 2 = 8 px.
TEST_F(AnnotationHitTest, ProgressiveOriginBeatsTickBeatsBaseline)
{
    velto::DimensionList records;
    DimensionRecord first = progressiveMember("M20", 20, 0);
    first.placement.hasTextPosition = true;
    first.placement.textPosition = gp_Pnt(20, 30, 0);
    records.append(progressiveMember("M80", 80, 1));
    records.append(first);
    struct Case {
        double x, y;
        int kind;
        const char* dimension;
    } cases[] = {
        { 4, 30, velto::ProgressiveGroupHit::Origin, "M20" }, // a tick 16 px and the baseline 0 px away too
        { -8, 30, velto::ProgressiveGroupHit::Origin, "M20" },
        { -9, 30, velto::ProgressiveGroupHit::Baseline, "M20" }, // beyond the capped radius
        { 12, 30, velto::ProgressiveGroupHit::Tick, "M20" }, // 8 px from the tick, on the baseline
        { 80, 10, velto::ProgressiveGroupHit::Tick, "M80" },
        { 50, 41, velto::ProgressiveGroupHit::Baseline, "M20" }, // 11 px off the baseline, 30 from the ticks
        { 50, 43, velto::ProgressiveGroupHit::Nothing, "" }, // 13 px off
    };
    for (const Case& c : cases) {
        const velto::ProgressiveGroupHit hit
            = velto::hitTestProgressiveGroup(records, projection, scales, pixelOf(c.x, c.y));
        EXPECT_EQ(hit.kind, c.kind) << c.x << "," << c.y;
        EXPECT_EQ(hit.dimensionId, QString::fromLatin1(c.dimension)) << c.x << "," << c.y;
        if (c.kind != velto::ProgressiveGroupHit::Nothing)
            EXPECT_EQ(hit.groupId, QStringLiteral("G"));
    }
    EXPECT_EQ(velto::progressiveGroupMembers(records, QStringLiteral("G")), std::vector<QString>({ "M80", "M20" }));
}

TEST_F(AnnotationHitTest, ADiameterWithoutTextGetsItsLeaderSixtyPixelsBeyondTheCircle)
{
    DimensionRecord record;
    record.id = QStringLiteral("D");
    record.type = DimensionKind::Diameter;
    record.modelValue = 20.0;
    const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 10.0)).Edge();
    record.references.push_back(velto::GeometryReference::fromShape(circle, QStringLiteral("P/E1")));
    record.placement.hasPlane = true;

    // Half a model unit per pixel: the text goes 10 + 30 units from the
    // centre, halfway between the circle's X and Y axes.
    std::vector<velto::DimensionSegment> segments;
    ASSERT_TRUE(velto::dimensionSegments(record, scalesOf(0.5, 0.0), segments));
    ASSERT_EQ(segments.size(), 2u);
    const double s = std::sqrt(0.5);
    EXPECT_NEAR(segments[0].start.Distance(gp_Pnt(10 * s, 10 * s, 0)), 0.0, 1e-6);
    // The leader ends at the landing, which runs under the text at the knee
    // 40 from the centre (20 without a pixel scale, 70 without a presenter).
    EXPECT_NEAR(segments[0].end.Distance(segments[1].start), 0.0, 1e-9);
    const gp_Pnt knee(40 * s, 40 * s, 0);
    const gp_Vec landing(segments[1].start, segments[1].end);
    const double off = gp_Vec(segments[1].start, knee).Crossed(landing.Normalized()).Magnitude();
    // The landing is the text's baseline, 0.35 text heights below the knee.
    EXPECT_NEAR(off, 0.35 * record.style.textHeightPixels * 0.5, 1e-6);
    EXPECT_LT(segments[1].start.Distance(knee), 15.0);
    EXPECT_EQ(segments[0].dimensionId, QStringLiteral("D"));

    DimensionRecord hidden = record;
    hidden.visible = false;
    EXPECT_FALSE(velto::dimensionSegments(hidden, scales, segments));
    EXPECT_TRUE(segments.empty());
    DimensionRecord linear = record;
    linear.type = DimensionKind::EdgeLength;
    EXPECT_FALSE(velto::dimensionSegments(linear, scales, segments));
}

TEST_F(AnnotationHitTest, NearestSegmentOnADegenerateProjectionHasParameterZero)
{
    DimensionRecord leader;
    leader.id = QStringLiteral("L");
    leader.type = DimensionKind::Leader;
    leader.measurementPoints = { gp_Pnt(0, 0, 0) };
    leader.placement.hasTextPosition = true;
    leader.placement.textPosition = gp_Pnt(10, 10, 0);
    leader.placement.hasPlane = true;
    velto::DimensionList records;
    records.append(leader);

    // Seen from far enough away the whole leader falls on one pixel.
    const velto::CameraViewportProjection far = topCamera(1e6);
    const velto::DimensionSegmentHit hit = velto::nearestDimensionSegment(records, far, scales, QPoint(103, 100));
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.dimensionId, QStringLiteral("L"));
    EXPECT_DOUBLE_EQ(hit.parameter, 0.0);
    EXPECT_NEAR(hit.distance, 3.0, 1e-9);

    EXPECT_FALSE(velto::nearestDimensionSegment(records, projection, scales, pixelOf(-40, 0)).found);
}

// A linear dimension laid out in the plane z = 0 between (-40, 0) and
// (40, 0), its line through the text at y = 40: the extension lines rise at
// x = -40 and x = +40 from near the points to just past the line. Each is
// hit along its own length, 20 px below the line (farther than 18 from the
// line and the text), whether the layout or the overlay's painting measures.
TEST_F(AnnotationHitTest, ALinearDimensionIsHitOnEachOfItsExtensionLines)
{
    DimensionRecord record;
    record.id = QStringLiteral("W");
    record.type = DimensionKind::PointDistance;
    record.modelValue = 80.0;
    record.measurementPoints = { gp_Pnt(-40, 0, 0), gp_Pnt(40, 0, 0) };
    record.placement.hasPlane = true;
    record.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    record.placement.hasDirection = true;
    record.placement.direction = gp_Dir(1, 0, 0);
    record.placement.hasTextPosition = true;
    record.placement.textPosition = gp_Pnt(0, 40, 0);
    velto::DimensionList records;
    records.append(record);

    for (const bool painted : { false, true }) {
        SCOPED_TRACE(painted ? "painted" : "laid out");
        velto::AnnotationScales how = scales;
        how.overlayDraws = painted;
        struct Case {
            double x;
            double y;
            bool hit;
        } cases[] = {
            { -40, 20, true }, // on the first extension line
            { 40, 20, true }, // on the second
            { 0, 20, false }, // 20 px below the line's middle
            { 62, 20, false }, // 22 px beside the second
            { -62, 20, false },
        };
        for (const Case& c : cases) {
            const DimensionRecord* hit = velto::hitTestDimension(records, projection, how, pixelOf(c.x, c.y));
            EXPECT_EQ(hit != nullptr, c.hit) << c.x << ", " << c.y;
        }
    }
}

// A radius whose text sits up and left of its circle: the landing, and the
// text on it, run left from the knee (away from the tip), so the text is
// drawn left of the stored text point. A click on the drawn text hits; a
// click right of the text point, where nothing is drawn, does not.
TEST_F(AnnotationHitTest, ARadialLeaderIsHitWhereItsTextIsDrawn)
{
    DimensionRecord record;
    record.id = QStringLiteral("R");
    record.type = DimensionKind::Radius;
    record.modelValue = 10.0;
    const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 10.0)).Edge();
    record.references.push_back(velto::GeometryReference::fromShape(circle, QStringLiteral("P/E1")));
    record.placement.hasPlane = true;
    record.placement.hasTextPosition = true;
    record.placement.textPosition = gp_Pnt(-20, 80, 0);
    velto::DimensionList records;
    records.append(record);

    for (const bool painted : { true, false }) {
        SCOPED_TRACE(painted ? "painted" : "laid out");
        velto::AnnotationScales how = scales;
        how.overlayDraws = painted;
        // 32 px text: "R10" reaches some 50 px left of the knee, its box
        // from about 11 px below the knee to 21 above.
        const DimensionRecord* onText = velto::hitTestDimension(records, projection, how, pixelOf(-45, 85));
        ASSERT_NE(onText, nullptr);
        EXPECT_EQ(onText->id, QStringLiteral("R"));
        // Right of the knee, over the span the old estimate gave the text
        // (it ran right from the text point): nothing is drawn there, the
        // leader's end at the landing (-8.8, 68.8) is 26 px away.
        EXPECT_EQ(velto::hitTestDimension(records, projection, how, pixelOf(12, 85)), nullptr);
    }
}

// What the view does not draw (Show Dimensions off, hole dimensions off, a
// view focus) takes no click, by any of the hit tests.
TEST_F(AnnotationHitTest, ARecordTheViewDoesNotDrawIsNeverHit)
{
    velto::DimensionList records;
    records.append(anchoredRecord("shown", gp_Pnt(-50, 0, 0), gp_Pnt(50, 0, 0)));
    records.append(anchoredRecord("left out", gp_Pnt(-50, 30, 0), gp_Pnt(50, 30, 0)));
    // A group whose baseline runs at y = -30, its tick at x = 20.
    DimensionRecord member = progressiveMember("P1", 20, 0);
    member.placement.hasTextPosition = true;
    member.placement.textPosition = gp_Pnt(20, -30, 0);
    records.append(member);
    velto::AnnotationScales drawn = scales;
    drawn.isDrawn = [](const DimensionRecord& record) { return record.id != QLatin1String("left out"); };
    ASSERT_NE(velto::hitTestDimension(records, projection, scales, pixelOf(0, 30)), nullptr);
    EXPECT_EQ(velto::hitTestDimension(records, projection, drawn, pixelOf(0, 30)), nullptr);
    const DimensionRecord* shown = velto::hitTestDimension(records, projection, drawn, pixelOf(0, 5));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->id, QStringLiteral("shown"));

    velto::AnnotationScales none = scales;
    none.isDrawn = [](const DimensionRecord&) { return false; };
    EXPECT_EQ(velto::hitTestDimension(records, projection, none, pixelOf(0, 0)), nullptr);
    ASSERT_NE(velto::hitTestProgressiveGroup(records, projection, scales, pixelOf(20, -30)).kind,
        velto::ProgressiveGroupHit::Nothing);
    EXPECT_EQ(velto::hitTestProgressiveGroup(records, projection, none, pixelOf(20, -30)).kind,
        velto::ProgressiveGroupHit::Nothing);
}

} // namespace

namespace {

// A right angle between two edges from (-40, -40), along +X and +Y, its value
// placed at the origin on the bisector in 10-pixel text: the arc runs about
// 55 from the corner, the rays a little past it.
TEST_F(AnnotationHitTest, AnAngleIsHitOnItsValueItsRaysAndItsArc)
{
    DimensionRecord angle;
    angle.id = QStringLiteral("angle");
    angle.type = DimensionKind::Angle;
    angle.modelValue = 90.0;
    angle.placement.hasPlane = true;
    angle.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    angle.placement.hasTextPosition = true;
    angle.placement.textPosition = gp_Pnt(0, 0, 0);
    angle.style.textHeightPixels = 10.0;
    const gp_Pnt corner(-40, -40, 0);
    angle.references
        = { velto::GeometryReference::fromShape(BRepBuilderAPI_MakeEdge(corner, gp_Pnt(40, -40, 0)).Edge(), "E1"),
              velto::GeometryReference::fromShape(BRepBuilderAPI_MakeEdge(corner, gp_Pnt(-40, 40, 0)).Edge(), "E2") };
    velto::DimensionList records;
    records.append(angle);
    const double r = 55.0;
    const struct {
        const char* name;
        gp_Pnt at;
        bool hit;
    } cases[] = {
        { "the value", gp_Pnt(0, 0, 0), true },
        { "the first ray, well inside the arc", gp_Pnt(-20, -40, 0), true },
        { "the second ray, well inside the arc", gp_Pnt(-40, -20, 0), true },
        { "the arc near the first ray", corner.Translated(gp_Vec(std::cos(0.2), std::sin(0.2), 0) * r), true },
        { "the first ray's line past its end", gp_Pnt(60, -40, 0), false },
        { "beyond the arc", gp_Pnt(40, 40, 0), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DimensionRecord* hit = velto::hitTestDimension(records, projection, scales, pixelOf(c.at.X(), c.at.Y()));
        EXPECT_EQ(hit != nullptr, c.hit);
    }
}

} // namespace
