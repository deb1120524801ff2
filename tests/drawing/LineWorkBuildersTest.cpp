#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/dimensions/ProjectedDimension.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/layout/SheetGeometry.h"

#include "core/DimensionRecord.h"
#include "core/ProgressiveGroupLayout.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/sheet/SheetLayout.h"

#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace velto {
namespace {

constexpr double kEps = 1e-9;
const double kTan15 = std::tan(15.0 * std::numbers::pi / 180.0);
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

void expectPoint(const QPointF& actual, const QPointF& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x(), expected.x(), kEps) << what;
    EXPECT_NEAR(actual.y(), expected.y(), kEps) << what;
}

void expectPoints(const QList<QPointF>& actual, const std::vector<QPointF>& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), static_cast<qsizetype>(expected.size())) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        expectPoint(actual[static_cast<qsizetype>(i)], expected[i], what + " " + std::to_string(i));
    }
}

QPointF overshootBack(const QPointF& inner, const QPointF& outer)
{
    const QPointF along = outer - inner;
    return outer - along / std::hypot(along.x(), along.y()) * 2.0;
}

struct LinearCase {
    const char* name;
    QPointF p0, p1, text;
    QPointF direction;
    const char* label;
    LinearTextSide side;
    // expected
    std::vector<QPointF> extension;
    QPointF lineStart, lineEnd;
    ArrowStyle style;
    QPointF firstArrowDirection;
    QPointF anchor;
    double angle;
};

// Worked out by hand from the measured points, the text position and the
// 8 mm minimum offset, 1 mm gap, 2 mm overshoot and 2.2 mm text lift.
const LinearCase kLinear[] = {
    { "40 mm, text above", { 0, 0 }, { 40, 0 }, { 20, -15 }, { 1, 0 }, "40", LinearTextSide::Automatic,
        { { 0, -1 }, { 0, -17 }, { 40, -1 }, { 40, -17 } }, { 0, -15 }, { 40, -15 }, ArrowStyle::OutwardOpen, { -1, 0 },
        { 20, -17.2 }, 0 },
    { "text 3 mm below: line at +8", { 0, 0 }, { 40, 0 }, { 20, 3 }, { 1, 0 }, "40", LinearTextSide::Automatic,
        { { 0, 1 }, { 0, 10 }, { 40, 1 }, { 40, 10 } }, { 0, 8 }, { 40, 8 }, ArrowStyle::OutwardOpen, { -1, 0 },
        { 20, 5.8 }, 0 },
    { "text 3 mm above: line at -8", { 0, 0 }, { 40, 0 }, { 20, -3 }, { 1, 0 }, "40", LinearTextSide::Automatic,
        { { 0, -1 }, { 0, -10 }, { 40, -1 }, { 40, -10 } }, { 0, -8 }, { 40, -8 }, ArrowStyle::OutwardOpen, { -1, 0 },
        { 20, -10.2 }, 0 },
    // Sheet y grows downwards, so a downward direction reads at -90 and the
    // text sits 2.2 mm left of the line.
    { "vertical", { 0, 0 }, { 0, 30 }, { -20, 15 }, { 0, 1 }, "30", LinearTextSide::Automatic,
        { { -1, 0 }, { -22, 0 }, { -1, 30 }, { -22, 30 } }, { -20, 0 }, { -20, 30 }, ArrowStyle::OutwardOpen, { 0, -1 },
        { -22.2, 15 }, -90 },
    { "leftward reads at 0", { 40, 0 }, { 0, 0 }, { 20, -15 }, { -1, 0 }, "40", LinearTextSide::Automatic,
        { { 40, -1 }, { 40, -17 }, { 0, -1 }, { 0, -17 } }, { 40, -15 }, { 0, -15 }, ArrowStyle::OutwardOpen, { 1, 0 },
        { 20, -17.2 }, 0 },
    // Horizontal measure of an oblique pair: both ends on one line.
    { "oblique pair, horizontal measure", { 0, 0 }, { 30, 40 }, { 15, -10 }, { 1, 0 }, "30", LinearTextSide::Automatic,
        { { 0, -1 }, { 0, -12 }, { 30, 39 }, { 30, -12 } }, { 0, -10 }, { 30, -10 }, ArrowStyle::OutwardOpen, { -1, 0 },
        { 15, -12.2 }, 0 },
    { "zero direction measures along the points", { 0, 0 }, { 30, 0 }, { 15, -12 }, { 0, 0 }, "30",
        LinearTextSide::Automatic, { { 0, -1 }, { 0, -14 }, { 30, -1 }, { 30, -14 } }, { 0, -12 }, { 30, -12 },
        ArrowStyle::OutwardOpen, { -1, 0 }, { 15, -14.2 }, 0 },
    { "long direction is normalised", { 0, 0 }, { 30, 0 }, { 15, -12 }, { 3, 0 }, "30", LinearTextSide::Automatic,
        { { 0, -1 }, { 0, -14 }, { 30, -1 }, { 30, -14 } }, { 0, -12 }, { 30, -12 }, ArrowStyle::OutwardOpen, { -1, 0 },
        { 15, -14.2 }, 0 },
    { "near-zero direction measures along the points", { 0, 0 }, { 30, 0 }, { 15, -12 }, { 1e-12, 1e-13 }, "30",
        LinearTextSide::Automatic, { { 0, -1 }, { 0, -14 }, { 30, -1 }, { 30, -14 } }, { 0, -12 }, { 30, -12 },
        ArrowStyle::OutwardOpen, { -1, 0 }, { 15, -14.2 }, 0 },
    // 3 mm with "3.00": the arrowheads touch the 8.2 x 5 mm text box, so they
    // flip outside and the 5.5 mm text goes beyond one end.
    { "3 mm, text beyond the end nearer the text", { 0, 0 }, { 3, 0 }, { 10, -10 }, { 1, 0 }, "3.00",
        LinearTextSide::Automatic, { { 0, -1 }, { 0, -12 }, { 3, -1 }, { 3, -12 } }, { -2.5, -10 }, { 12, -10 },
        ArrowStyle::InwardOpen, { 1, 0 }, { 9.25, -12.2 }, 0 },
    { "3 mm, text nearer the start", { 0, 0 }, { 3, 0 }, { -5, -10 }, { 1, 0 }, "3.00", LinearTextSide::Automatic,
        { { 0, -1 }, { 0, -12 }, { 3, -1 }, { 3, -12 } }, { -9, -10 }, { 5.5, -10 }, ArrowStyle::InwardOpen, { 1, 0 },
        { -6.25, -12.2 }, 0 },
    { "3 mm, text forced beyond the start", { 0, 0 }, { 3, 0 }, { 10, -10 }, { 1, 0 }, "3.00",
        LinearTextSide::BeyondStart, { { 0, -1 }, { 0, -12 }, { 3, -1 }, { 3, -12 } }, { -9, -10 }, { 5.5, -10 },
        ArrowStyle::InwardOpen, { 1, 0 }, { -6.25, -12.2 }, 0 },
    { "3 mm, text forced beyond the end", { 0, 0 }, { 3, 0 }, { -5, -10 }, { 1, 0 }, "3.00", LinearTextSide::BeyondEnd,
        { { 0, -1 }, { 0, -12 }, { 3, -1 }, { 3, -12 } }, { -2.5, -10 }, { 12, -10 }, ArrowStyle::InwardOpen, { 1, 0 },
        { 9.25, -12.2 }, 0 },
};

TEST(LinearLineWork, TableOfMeasuredPairs)
{
    for (const LinearCase& c : kLinear) {
        SCOPED_TRACE(c.name);
        const DimensionLineWork work
            = buildLinearLineWork(c.p0, c.p1, c.text, c.direction, QString::fromUtf8(c.label), c.side);
        ASSERT_EQ(work.kind, LineWorkKind::Linear);
        expectPoints(work.extensionLines, c.extension, "extension");
        expectPoint(work.lineStart, c.lineStart, "line start");
        expectPoint(work.lineEnd, c.lineEnd, "line end");
        ASSERT_EQ(work.arrows.size(), 2);
        EXPECT_EQ(work.arrows[0].style, c.style);
        EXPECT_EQ(work.arrows[1].style, c.style);
        // The arrows stay on the measured ends even when the line runs on:
        // the first one 2 mm back from the first extension line's outer end.
        expectPoint(work.arrows[0].tip, overshootBack(c.extension[0], c.extension[1]), "first tip");
        expectPoint(work.arrows[1].tip, overshootBack(c.extension[2], c.extension[3]), "second tip");
        expectPoint(work.arrows[0].direction, c.firstArrowDirection, "first arrow");
        expectPoint(work.arrows[1].direction, -c.firstArrowDirection, "second arrow");
        EXPECT_TRUE(work.circles.isEmpty());
        expectPoint(work.textAnchor, c.anchor, "text anchor");
        EXPECT_NEAR(work.textAngleDeg, c.angle, kEps);
    }
}

TEST(LinearLineWork, NothingToMeasureGivesNoLineWork)
{
    const struct {
        const char* name;
        QPointF p0, p1, text, direction;
    } cases[] = {
        { "same points, no direction", { 5, 5 }, { 5, 5 }, { 5, 20 }, { 0, 0 } },
        { "NaN point", { kNaN, 0 }, { 40, 0 }, { 20, -15 }, { 1, 0 } },
        { "infinite text position", { 0, 0 }, { 40, 0 }, { 20, kInf }, { 1, 0 } },
        { "NaN direction", { 0, 0 }, { 40, 0 }, { 20, -15 }, { kNaN, 0 } },
    };
    for (const auto& c : cases) {
        const DimensionLineWork work
            = buildLinearLineWork(c.p0, c.p1, c.text, c.direction, "1", LinearTextSide::Automatic);
        EXPECT_EQ(work.kind, LineWorkKind::None) << c.name;
        EXPECT_TRUE(work.extensionLines.isEmpty()) << c.name;
        EXPECT_TRUE(work.arrows.isEmpty()) << c.name;
        EXPECT_TRUE(lineWorkSegments(work).isEmpty()) << c.name;
    }
}

struct LeaderCase {
    const char* name;
    QPointF anchor, text;
    double offset;
    const char* label;
    QPointF preferred;
    QPointF lineStart, knee, landingEnd, anchorOut;
};

// Text widths at 3.5 mm: "", "A" and "R5" 4.5 mm (the minimum), "ten chars!"
// 16.8875 mm (4.825 character heights: t 0.278, e 0.556, n 0.556, blank
// 0.278, c 0.556, h 0.556, a 0.556, r 0.333, s 0.556, ! 0.6).
const LeaderCase kLeaders[] = {
    // No preferred direction and the text on the anchor: the leader starts up
    // and to the right; the knee sits half the text plus 2.2 mm left of the
    // text centre and 3.2 mm below it.
    { "text on the anchor", { 50, 50 }, { 50, 50 }, 2, "", { 0, 0 },
        { 50 + std::numbers::sqrt2, 50 - std::numbers::sqrt2 }, { 45.55, 53.2 }, { 53.45, 53.2 }, { 50, 50 } },
    { "text left of the anchor", { 0, 0 }, { -20, -10 }, 0, "A", { 0, 0 }, { 0, 0 }, { -15.55, -6.8 }, { -23.45, -6.8 },
        { -20, -10 } },
    { "negative offset starts on the anchor", { 0, 0 }, { 30, -10 }, -4, "A", { 0, 0 }, { 0, 0 }, { 25.55, -6.8 },
        { 33.45, -6.8 }, { 30, -10 } },
    // Preferred direction up, text 2 mm along it: the leg is the 4.4 mm
    // minimum and the text follows the knee.
    { "short preferred leg", { 10, 20 }, { 10, 18 }, 0, "R5", { 0, -1 }, { 10, 20 }, { 10, 15.6 }, { 17.9, 15.6 },
        { 14.45, 12.4 } },
    // Preferred direction left (not unit), offset 5: the knee lands left of
    // the anchor, so landing and text run left.
    { "preferred leftward", { 100, 0 }, { 70, -1 }, 5, "ten chars!", { -3, 0 }, { 95, 0 }, { 70, 0 }, { 49.7125, 0 },
        { 59.35625, -3.2 } },
};

TEST(LeaderLineWork, TableOfLeaders)
{
    for (const LeaderCase& c : kLeaders) {
        SCOPED_TRACE(c.name);
        const DimensionLineWork work
            = buildLeaderLineWork(c.anchor, c.text, c.offset, QString::fromUtf8(c.label), c.preferred);
        ASSERT_EQ(work.kind, LineWorkKind::Leader);
        expectPoint(work.lineStart, c.lineStart, "start");
        expectPoint(work.lineEnd, c.knee, "knee");
        expectPoints(work.extensionLines, { c.knee, c.landingEnd }, "landing");
        expectPoint(work.textAnchor, c.anchorOut, "text anchor");
        EXPECT_EQ(work.textAngleDeg, 0.0);
        ASSERT_EQ(work.arrows.size(), 1);
        EXPECT_EQ(work.arrows[0].style, ArrowStyle::InwardOpen);
        expectPoint(work.arrows[0].tip, c.lineStart, "arrow tip");
        // The head points from the knee back to the start.
        const QPointF back = c.lineStart - c.knee;
        expectPoint(work.arrows[0].direction, back / std::hypot(back.x(), back.y()), "arrow direction");
    }
}

// A long callout, "Ø77.5 cbore Ø116.3 depth 10" (13.287 character heights:
// two Ø 1.556, ten digits 5.56, two points and four blanks 1.668, c o e e d
// p h 3.892, r 0.333, t 0.278), 46.5045 wide at 3.5 mm, 33.2175 at 2.5. Its
// characters start 2.2 past the knee where the leader meets the landing's
// end, and the landing runs 1.2 past them: the leader, from below and left,
// crosses none of them, at the text height it is drawn at.
TEST(LeaderLineWork, TheLeaderMeetsTheLandingAtItsEndClearOfTheCharacters)
{
    const QString text = QString::fromUtf8("Ø77.5 cbore Ø116.3 depth 10");
    for (const auto& [height, width] : { std::pair { 3.5, 46.5045 }, std::pair { 2.5, 33.2175 } }) {
        SCOPED_TRACE(height);
        const DimensionLineWork work = buildLeaderLineWork({ 0, 0 }, { 60, -20 }, 0, text, {}, height);
        EXPECT_NEAR(work.lineEnd.x(), 60 - width / 2 - 2.2, 1e-9);
        EXPECT_NEAR(work.lineEnd.y(), -16.8, 1e-9);
        ASSERT_EQ(work.extensionLines.size(), 2);
        EXPECT_EQ(work.extensionLines[0], work.lineEnd);
        EXPECT_NEAR(work.extensionLines[1].x(), 60 + width / 2 + 1.2, 1e-9);
        ProjectedDimension note;
        note.text = text;
        note.lineWork = work;
        const QRectF characters = projectedDrawnTextBox(note, height);
        EXPECT_NEAR(characters.left(), 60 - width / 2 - 0.125, 1e-9);
        EXPECT_FALSE(segmentMeetsRect(work.lineStart, work.lineEnd, characters));
        EXPECT_FALSE(segmentMeetsRect(work.extensionLines[0], work.extensionLines[1], characters));
    }
}

TEST(LeaderLineWork, NonFiniteInputGivesNoLineWork)
{
    EXPECT_EQ(buildLeaderLineWork({ kNaN, 0 }, { 1, 1 }, 0, "A", {}).kind, LineWorkKind::None);
    EXPECT_EQ(buildLeaderLineWork({ 0, 0 }, { 1, kInf }, 0, "A", {}).kind, LineWorkKind::None);
    EXPECT_EQ(buildLeaderLineWork({ 0, 0 }, { 1, 1 }, kNaN, "A", {}).kind, LineWorkKind::None);
    EXPECT_EQ(buildLeaderLineWork({ 0, 0 }, { 1, 1 }, 0, "A", { kInf, 0 }).kind, LineWorkKind::None);
}

// Every builder over a grid of ordinary and awkward inputs: either no line
// work, or finite line work with the counts of its kind.
TEST(LineWorkInvariants, FiniteWithTheCountsOfTheirKind)
{
    const QPointF points[] = { { 0, 0 }, { 0, 1e-12 }, { 1e-12, 0 }, { 40, 0 }, { 3, 4 }, { -250, 1e6 } };
    const QPointF directions[] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { -1e-10, 1e-10 }, { 1e-300, 0 } };
    const QString texts[] = { "", "1", "Ø12.5 H7", QString(200, QLatin1Char('8')) };
    int built = 0;
    for (const QPointF& p0 : points) {
        for (const QPointF& p1 : points) {
            for (const QPointF& dir : directions) {
                for (const QString& text : texts) {
                    const QPointF t = (p0 + p1) / 2.0 + QPointF(1.5, -2.5);
                    for (const DimensionLineWork& work :
                        { buildLinearLineWork(p0, p1, t, dir, text, LinearTextSide::Automatic),
                            buildLeaderLineWork(p0, p1, 1.75, text, dir) }) {
                        if (work.kind == LineWorkKind::None) {
                            EXPECT_TRUE(work.arrows.isEmpty());
                            continue;
                        }
                        ++built;
                        const int extension = work.kind == LineWorkKind::Linear ? 4 : 2;
                        const int arrows = work.kind == LineWorkKind::Linear ? 2 : 1;
                        ASSERT_EQ(work.extensionLines.size(), extension);
                        ASSERT_EQ(work.arrows.size(), arrows);
                        const QList<SheetSegment> segments = lineWorkSegments(work);
                        ASSERT_EQ(segments.size(), extension / 2 + 1);
                        for (const QPointF& point : lineWorkPoints(work)) {
                            ASSERT_TRUE(std::isfinite(point.x()) && std::isfinite(point.y()));
                        }
                        for (const DimensionArrow& arrow : work.arrows) {
                            ASSERT_TRUE(std::isfinite(arrow.direction.x()) && std::isfinite(arrow.direction.y()));
                            ASSERT_TRUE(std::isfinite(arrow.tip.x()) && std::isfinite(arrow.tip.y()));
                        }
                        ASSERT_TRUE(std::isfinite(work.textAnchor.x()) && std::isfinite(work.textAnchor.y()));
                        ASSERT_GE(work.textAngleDeg, -90.0);
                        ASSERT_LT(work.textAngleDeg, 90.0);
                    }
                }
            }
        }
    }
    EXPECT_GT(built, 500);
}

TEST(LineWorkSegments, RolesAndOrder)
{
    const DimensionLineWork linear
        = buildLinearLineWork({ 0, 0 }, { 40, 0 }, { 20, -15 }, { 1, 0 }, "40", LinearTextSide::Automatic);
    const QList<SheetSegment> linearSegments = lineWorkSegments(linear);
    ASSERT_EQ(linearSegments.size(), 3);
    EXPECT_EQ(linearSegments[0].kind, SheetSegmentKind::Extension);
    EXPECT_EQ(linearSegments[1].kind, SheetSegmentKind::Extension);
    EXPECT_EQ(linearSegments[2].kind, SheetSegmentKind::DimensionLine);
    expectPoints(lineWorkPoints(linear), { { 0, -1 }, { 0, -17 }, { 40, -1 }, { 40, -17 }, { 0, -15 }, { 40, -15 } },
        "linear points");

    const DimensionLineWork leader = buildLeaderLineWork({ 0, 0 }, { 30, -10 }, 0, "A", {});
    const QList<SheetSegment> leaderSegments = lineWorkSegments(leader);
    ASSERT_EQ(leaderSegments.size(), 2);
    EXPECT_EQ(leaderSegments[0].kind, SheetSegmentKind::Leader); // landing
    EXPECT_EQ(leaderSegments[1].kind, SheetSegmentKind::Leader); // leader line
    expectPoint(leaderSegments[1].start, { 0, 0 }, "leader start");

    // A lone last point is no segment; kind none draws no line.
    DimensionLineWork odd;
    odd.kind = LineWorkKind::Progressive;
    odd.extensionLines = { { 0, 0 }, { 1, 0 }, { 2, 0 } };
    odd.lineStart = { 5, 5 };
    odd.lineEnd = { 9, 5 };
    const QList<SheetSegment> oddSegments = lineWorkSegments(odd);
    ASSERT_EQ(oddSegments.size(), 2);
    EXPECT_EQ(oddSegments[1].kind, SheetSegmentKind::DimensionLine);
    odd.kind = static_cast<LineWorkKind>(4);
    ASSERT_EQ(lineWorkSegments(odd).size(), 1);
    EXPECT_EQ(lineWorkSegments(odd)[0].kind, SheetSegmentKind::Extension);
}

TEST(LineWorkHelpers, NoteWidthArrowheadsAndBounds)
{
    EXPECT_DOUBLE_EQ(noteTextWidth(""), 4.5);
    EXPECT_DOUBLE_EQ(noteTextWidth("abc"), 4.5);
    EXPECT_DOUBLE_EQ(noteTextWidth("abcd"), 5.5);
    EXPECT_DOUBLE_EQ(noteTextWidth("0123456789"), 13.75);
    EXPECT_DOUBLE_EQ(noteTextWidth(QString::fromUtf8("\xF0\x9D\x91\xA5\xF0\x9D\x91\xA5\xF0\x9D\x91\xA5")), 8.25)
        << "UTF-16 units, not characters";

    const std::array<QPointF, 3> head = arrowheadTriangle({ 10, 5 }, { 2, 0 }, 0);
    expectPoint(head[0], { 10, 5 }, "tip");
    expectPoint(head[1], { 8.25, 5 + 1.75 * kTan15 }, "base corner");
    expectPoint(head[2], { 8.25, 5 - 1.75 * kTan15 }, "other base corner");
    const std::array<QPointF, 3> big = arrowheadTriangle({ 0, 0 }, { 0, -1 }, 4);
    expectPoint(big[1], { 4 * kTan15, 4 }, "4 mm head");
    for (const QPointF& corner : arrowheadTriangle({ 3, 4 }, { 1e-10, 0 }, 2)) {
        expectPoint(corner, { 3, 4 }, "no direction");
    }

    // A head at the origin pointing right covers x -2.15 .. 0.4 once grown.
    const QList<DimensionArrow> arrows { { { 0, 0 }, { 1, 0 }, ArrowStyle::OutwardOpen } };
    EXPECT_TRUE(arrowsIntersectRect(arrows, QRectF(0.39, -1, 5, 2)));
    EXPECT_FALSE(arrowsIntersectRect(arrows, QRectF(0.4, -1, 5, 2))) << "touching is no overlap";
    EXPECT_TRUE(arrowsIntersectRect(arrows, QRectF(-2.1, 0.8, 1, 1)));
    EXPECT_FALSE(arrowsIntersectRect(arrows, QRectF(-2.1, 0.9, 1, 1)));
    EXPECT_TRUE(arrowsIntersectRect(arrows, QRectF(5, 1, -5.2, -2))) << "stored un-normalised";
    EXPECT_FALSE(arrowsIntersectRect({}, QRectF(-10, -10, 20, 20)));

    const QRectF one = pointsBounds({}, { 3, 4 });
    EXPECT_EQ(one, QRectF(2.5, 3.5, 1, 1));
    const QRectF flat = pointsBounds({ { 10, 0.2 }, { 4, 0 } }, { 0, 0 });
    expectPoint(flat.topLeft(), { 0, -0.5 }, "flat top left");
    expectPoint(flat.bottomRight(), { 10, 0.7 }, "flat bottom right");
    EXPECT_EQ(pointsBounds({ { 10, 8 }, { -2, 3 } }, { 0, 5 }), QRectF(-2, 3, 12, 5));
}

TEST(LineWorkHelpers, ReadableTextAngles)
{
    const std::pair<QPointF, double> cases[]
        = { { { 1, 0 }, 0 }, { { -1, 0 }, 0 }, { { 0, 1 }, -90 }, { { 0, -1 }, -90 }, { { 1, -1 }, -45 },
              { { -1, 1 }, -45 }, { { -1, -1 }, 45 }, { { 1, 1 }, 45 }, { { 0, 0 }, 0 } };
    for (const auto& [vector, angle] : cases) {
        EXPECT_NEAR(readableTextAngle(vector), angle, kEps) << vector.x() << "," << vector.y();
    }
}

// The front view of a 100 x 50 x 20 box (centre (50, 25, 10)) looks along +Y
// with X to the right and Z up; placed at half size.
class ViewMappingTest : public ::testing::Test {
protected:
    DrawingViewSet views { gp_Pnt(0, 0, 0), gp_Pnt(100, 50, 20) };
    DrawingViewPlacement placement;

    void SetUp() override
    {
        placement.id = "front";
        placement.projectedBounds = QRectF(-50, -10, 100, 20);
        placement.sheetBoundsMm = QRectF(30, 40, 50, 10);
    }
    const DrawingView& front() const { return *views.findView("front"); }
};

TEST_F(ViewMappingTest, ModelPointsLandWithZUp)
{
    QPointF sheet;
    ASSERT_TRUE(mapModelPointToSheet(gp_Pnt(100, 25, 20), front(), placement, sheet));
    expectPoint(sheet, { 80, 40 }, "top right");
    ASSERT_TRUE(mapModelPointToSheet(gp_Pnt(0, 0, 0), front(), placement, sheet));
    expectPoint(sheet, { 30, 50 }, "bottom left");
    placement.sheetBoundsMm = QRectF(30, 40, 50, 0);
    EXPECT_FALSE(mapModelPointToSheet(gp_Pnt(0, 0, 0), front(), placement, sheet));
}

TEST_F(ViewMappingTest, ModelDirectionsOnTheSheet)
{
    expectPoint(viewDirection2D(gp_Vec(0, 0, 1), front()), { 0, -1 }, "up");
    expectPoint(viewDirection2D(gp_Vec(3, 0, 0), front()), { 1, 0 }, "right, normalised");
    expectPoint(viewDirection2D(gp_Vec(0, -1, 0), front()), { 0, 0 }, "end-on");
    expectPoint(viewDirection2D(gp_Vec(1, 0, -1), front()), { std::sqrt(0.5), std::sqrt(0.5) }, "down right");
}

} // namespace
} // namespace velto

namespace velto {
namespace {

// A group measured along X from the front-bottom-left corner (0, 25, 0) of
// the box, its baseline 10 below the part, one member at x 60 in the second
// stagger lane. In the placed front view a model point (x, y, z) lands on the
// sheet at (0.5 x + 30, 50 - 0.5 z).
class ProgressiveLineWorkTest : public ViewMappingTest {
protected:
    ProgressiveGroupLayout group;
    ProgressiveTick tick;

    void SetUp() override
    {
        ViewMappingTest::SetUp();
        group.origin = gp_Pnt(0, 25, 0);
        group.direction = gp_Dir(1, 0, 0);
        group.normal = gp_Dir(0, -1, 0);
        group.baselineOrigin = gp_Pnt(0, 25, -10);
        group.minPosition = 0;
        group.maxPosition = 60;
        tick.position = 60;
        tick.lane = 1;
        tick.featurePoint = gp_Pnt(60, 30, 0); // behind the group plane: one point with its foot in this view
        tick.projectedFeaturePoint = gp_Pnt(60, 25, 0);
        tick.baselinePoint = gp_Pnt(60, 25, -10);
        tick.extensionEnd = gp_Pnt(60, 25, -12);
        tick.textAnchor = gp_Pnt(60, 25, -15);
        tick.extensionDirection = gp_Dir(0, 0, -1);
        tick.arrowDirection = gp_Dir(1, 0, 0);
    }
};

TEST_F(ProgressiveLineWorkTest, MemberOnTheSheet)
{
    const DimensionLineWork work = buildProgressiveLineWork(group, tick, front(), placement);
    ASSERT_EQ(work.kind, LineWorkKind::Progressive);
    expectPoint(work.lineStart, { 30, 55 }, "baseline start");
    expectPoint(work.lineEnd, { 60, 55 }, "baseline end");
    ASSERT_EQ(work.circles.size(), 1);
    expectPoint(work.circles[0].center, { 30, 55 }, "origin mark");
    EXPECT_DOUBLE_EQ(work.circles[0].radius, 1.2);
    // The origin's extension down to the baseline, then the tick from the
    // foot to 2 mm past the baseline; the feature's own extension collapses.
    expectPoints(work.extensionLines, { { 30, 50 }, { 30, 55 }, { 60, 50 }, { 60, 57 } }, "extensions");
    ASSERT_EQ(work.arrows.size(), 1);
    expectPoint(work.arrows[0].tip, { 60, 55 }, "arrow tip");
    expectPoint(work.arrows[0].direction, { 1, 0 }, "arrow direction");
    EXPECT_EQ(work.arrows[0].style, ArrowStyle::InwardOpen);
    // 2 mm tick overshoot, then 4 mm plus 14 mm for the second lane.
    expectPoint(work.textAnchor, { 60, 75 }, "text anchor");
    EXPECT_DOUBLE_EQ(work.textAngleDeg, -90);

    const QList<SheetSegment> segments = lineWorkSegments(work);
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(segments[0].kind, SheetSegmentKind::Extension);
    EXPECT_EQ(segments[2].kind, SheetSegmentKind::DimensionLine);
}

TEST_F(ProgressiveLineWorkTest, ExtensionsThatShowAndLanesBelowZero)
{
    tick.featurePoint = gp_Pnt(60, 25, 4); // above the foot in this view
    tick.lane = -3;
    group.origin = gp_Pnt(0, 25, -10); // on the baseline: no origin extension
    const DimensionLineWork work = buildProgressiveLineWork(group, tick, front(), placement);
    ASSERT_EQ(work.kind, LineWorkKind::Progressive);
    expectPoints(work.extensionLines, { { 60, 48 }, { 60, 50 }, { 60, 50 }, { 60, 57 } }, "extensions");
    expectPoint(work.textAnchor, { 60, 61 }, "lane 0");
}

TEST_F(ProgressiveLineWorkTest, FootOnTheBaselineTakesTheTickDirection)
{
    tick.projectedFeaturePoint = tick.baselinePoint;
    const DimensionLineWork work = buildProgressiveLineWork(group, tick, front(), placement);
    ASSERT_EQ(work.kind, LineWorkKind::Progressive);
    expectPoint(work.extensionLines.last(), { 60, 57 }, "tick end");
    expectPoint(work.textAnchor, { 60, 75 }, "text anchor");
}

TEST_F(ProgressiveLineWorkTest, NothingToDrawGivesNoLineWork)
{
    // Seen from above the foot lies on the baseline point and the tick runs
    // along the view direction.
    const DrawingView& top = *views.findView("top");
    tick.projectedFeaturePoint = gp_Pnt(60, 25, 0);
    EXPECT_EQ(buildProgressiveLineWork(group, tick, top, placement).kind, LineWorkKind::None);

    placement.sheetBoundsMm = QRectF(30, 40, 50, 0);
    EXPECT_EQ(buildProgressiveLineWork(group, tick, front(), placement).kind, LineWorkKind::None);
}

} // namespace
} // namespace velto

namespace velto {
namespace {

// A real group layout of three features on the top edge of the box front,
// measured along X from the front-bottom-left corner, with the baseline
// through z = -10 (sheet y 55 in the placed front view).
TEST_F(ViewMappingTest, EveryMemberOfALaidOutGroupSitsOnItsBaseline)
{
    std::vector<DimensionRecord> records;
    for (double x : { 10.0, 12.0, 60.0 }) {
        DimensionRecord record;
        record.id = QStringLiteral("D%1").arg(records.size() + 1);
        record.groupId = QStringLiteral("G");
        record.groupType = DimensionGroupType::Progressive;
        record.measurementPoints = { gp_Pnt(0, 25, 0), gp_Pnt(x, 25, 20) };
        record.placement.direction = gp_Dir(1, 0, 0);
        record.placement.plane = gp_Pln(gp_Pnt(0, 25, 0), gp_Dir(0, 1, 0));
        records.push_back(record);
    }
    records.front().placement.textPosition = gp_Pnt(5, 25, -10);
    records.front().placement.hasTextPosition = true;
    std::vector<const DimensionRecord*> members;
    for (const DimensionRecord& record : records) {
        members.push_back(&record);
    }
    const ProgressiveGroupLayout group = layoutProgressiveGroup(members, 0.5);
    ASSERT_EQ(group.ticks.size(), 3u);

    int staggered = 0;
    for (const ProgressiveTick& tick : group.ticks) {
        SCOPED_TRACE(tick.position);
        const DimensionLineWork work = buildProgressiveLineWork(group, tick, front(), placement);
        ASSERT_EQ(work.kind, LineWorkKind::Progressive);
        EXPECT_NEAR(work.lineStart.y(), 55, kEps);
        EXPECT_NEAR(work.lineEnd.y(), 55, kEps);
        // The origin's extension, then the tick from the top edge (sheet y 40)
        // to 2 mm past the baseline.
        const double x = 0.5 * tick.position + 30;
        expectPoints(work.extensionLines, { { 30, 50 }, { 30, 55 }, { x, 40 }, { x, 57 } }, "extensions");
        ASSERT_EQ(work.arrows.size(), 1);
        expectPoint(work.arrows[0].tip, { x, 55 }, "arrow on the baseline");
        EXPECT_GE(x, work.lineStart.x());
        EXPECT_LE(x, work.lineEnd.x());
        expectPoint(work.textAnchor, { x, 61 + 14.0 * std::max(tick.lane, 0) }, "text past the tick");
        EXPECT_DOUBLE_EQ(work.textAngleDeg, -90);
        staggered += tick.lane > 0 ? 1 : 0;
    }
    EXPECT_EQ(staggered, 1) << "the features 2 apart share no lane";
}

} // namespace
} // namespace velto
