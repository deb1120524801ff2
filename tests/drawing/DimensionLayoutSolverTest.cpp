#include "drawing/layout/DimensionLayoutSolver.h"

#include "core/DimensionStyle.h"
#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/layout/DimensionLayoutAudit.h"
#include "drawing/layout/LeaderPlacement.h"
#include "drawing/layout/LeaderSharing.h"
#include "drawing/layout/SheetGeometry.h"
#include "drawing/layout/ViewInk.h"
#include "drawing/sheet/SheetLayout.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace velto {
namespace {

constexpr double kEps = 1e-9;

// The view "front" sits at (100, 100) to (180, 140) on a sheet whose inner
// rect runs from (10, 10) to (410, 287); views may use it down to y = 240.
class DimensionLayoutSolverTest : public ::testing::Test {
protected:
    SheetLayout layout;
    DimensionStyle style; // text height 3.5, first line offset 15, line spacing 10
    QList<ProjectedDimension> dims;
    QList<ProjectedView> views;

    void SetUp() override
    {
        layout.sheetRects.innerRect = QRectF(10, 10, 400, 277);
        layout.sheetRects.usableViewRect = QRectF(10, 10, 400, 230);
        DrawingViewPlacement front;
        front.id = "front";
        front.projectedBounds = QRectF(0, 0, 80, 40);
        front.sheetBoundsMm = QRectF(100, 100, 80, 40);
        layout.views.append(front);
    }

    void setUsableBottom(double bottom)
    {
        QRectF& usable = layout.sheetRects.usableViewRect;
        usable.setBottom(bottom);
    }

    // A linear dimension between two sheet points with its text at `text`.
    ProjectedDimension& addLinear(const QString& id, const QPointF& p0, const QPointF& p1, const QPointF& text,
        double value, const QString& view = "front")
    {
        ProjectedDimension d;
        d.sourceDimensionId = id;
        d.viewId = view;
        d.type = "edge_length";
        d.text = QString::number(value);
        d.modelValue = value;
        d.status = ProjectedDimensionStatus::Projected;
        d.witnessPoints = { p0, p1 };
        d.lineWork = buildLinearLineWork(p0, p1, text, p1 - p0, d.text, LinearTextSide::Automatic);
        d.textPoint = d.lineWork.textAnchor;
        d.sheetBounds = projectedDimensionBounds(d);
        dims.append(d);
        return dims.last();
    }

    // A bare text with nothing drawn: it takes room but the passes never move it.
    ProjectedDimension& addText(
        const QString& id, const QPointF& at, const QString& text = "NOTE", const QString& view = "front")
    {
        ProjectedDimension d;
        d.sourceDimensionId = id;
        d.viewId = view;
        d.type = "face_area";
        d.text = text;
        d.status = ProjectedDimensionStatus::Projected;
        d.witnessPoints = { at };
        d.textPoint = at;
        d.sheetBounds = projectedDimensionBounds(d);
        dims.append(d);
        return dims.last();
    }

    // A leader note ending at `anchor`, its text at `text`, held to
    // `direction` when that is not (0, 0).
    ProjectedDimension& addNote(const QString& id, const QPointF& anchor, const QPointF& text, const QString& value,
        const QPointF& direction = QPointF())
    {
        ProjectedDimension note;
        note.sourceDimensionId = id;
        note.viewId = "front";
        note.type = "leader";
        note.text = value;
        note.status = ProjectedDimensionStatus::Projected;
        note.witnessPoints = { anchor };
        note.hasPreferredLeaderDirection = direction != QPointF();
        note.preferredLeaderDirection = direction;
        note.textPoint = text;
        note.lineWork = buildLeaderLineWork(anchor, text, 0, value, direction);
        note.sheetBounds = projectedDimensionBounds(note);
        dims.append(note);
        return dims.last();
    }

    // The outline of the view as its only visible lines.
    void addViewOutline()
    {
        ProjectedView view;
        view.viewId = "front";
        const QPointF corners[] = { { 0, 0 }, { 80, 0 }, { 80, 40 }, { 0, 40 } };
        for (int i = 0; i < 4; ++i) {
            ProjectedSegment segment;
            segment.start = corners[i];
            segment.end = corners[(i + 1) % 4];
            view.segments.append(segment);
        }
        view.bounds = QRectF(0, 0, 80, 40);
        views.append(view);
    }

    DimensionSolverStats solve() { return solveDimensionLayout(dims, layout, style, views); }

    const ProjectedDimension& byId(const QString& id) const
    {
        for (const ProjectedDimension& d : dims) {
            if (d.sourceDimensionId == id) {
                return d;
            }
        }
        ADD_FAILURE() << "no dimension " << id.toStdString();
        return dims.front();
    }
};

// Where the dimension line lies across its side: y for horizontal, x for vertical.
double lineAcross(const ProjectedDimension& d)
{
    const bool horizontal = std::abs(d.lineWork.lineEnd.x() - d.lineWork.lineStart.x())
        >= std::abs(d.lineWork.lineEnd.y() - d.lineWork.lineStart.y());
    return horizontal ? d.lineWork.lineStart.y() : d.lineWork.lineStart.x();
}

bool hasCollision(const DimensionSolverStats& stats, const LayoutCollision& expected)
{
    return std::any_of(stats.collisions.begin(), stats.collisions.end(),
        [&expected](const LayoutCollision& c) { return c.toJson() == expected.toJson(); });
}

TEST_F(DimensionLayoutSolverTest, WithRoomALoneDimensionSitsAtTheFirstLineOffsetOutsideItsSide)
{
    struct Case {
        const char* side;
        QPointF p0, p1, text;
        double textHeight;
        double firstLineOffset;
        double across;
    };
    // The base offset is the largest of 5, the first line offset and 2.2 text heights.
    const Case cases[] = {
        { "bottom", { 100, 140 }, { 180, 140 }, { 140, 145 }, 3.5, 15, 155 },
        { "top", { 100, 100 }, { 180, 100 }, { 140, 95 }, 3.5, 15, 85 },
        { "right", { 180, 100 }, { 180, 140 }, { 185, 120 }, 3.5, 15, 195 },
        { "left", { 100, 100 }, { 100, 140 }, { 95, 120 }, 3.5, 15, 85 },
        { "text height 0 reads as 3.5", { 100, 140 }, { 180, 140 }, { 140, 145 }, 0, 15, 155 },
        { "tall text", { 100, 140 }, { 180, 140 }, { 140, 145 }, 10, 15, 162 },
        { "2.2 text heights", { 100, 140 }, { 180, 140 }, { 140, 145 }, 5, 0, 151 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        dims.clear();
        style.textHeightMm = c.textHeight;
        style.firstLineOffset = c.firstLineOffset;
        addLinear("d", c.p0, c.p1, c.text, 80);
        const DimensionSolverStats stats = solve();
        const ProjectedDimension& d = dims.front();
        EXPECT_NEAR(lineAcross(d), c.across, kEps);
        EXPECT_EQ(d.textPoint, d.lineWork.textAnchor);
        EXPECT_EQ(stats.textOverlapsRemaining + stats.lineTextCollisions + stats.offSheetRemaining, 0);
        EXPECT_TRUE(stats.collisions.isEmpty());
    }
}

TEST_F(DimensionLayoutSolverTest, AnEnclosingDimensionGoesOneLaneOutAndLanesSqueezeWhenRoomEnds)
{
    struct Case {
        double usableBottom;
        double inner;
        double outer;
        int overlaps;
    };
    // Room R = usable bottom - 140 - 7.5 for one spacing of 10 beyond the
    // first offset of 15: at 170 the spacing shrinks to R - 15 = 7.5. At 166
    // it would shrink to 3.5, but two lines of one stack stay 5.8 apart (the
    // inner value's box reaches 2.2 + 3.1 beyond its line, a line within 0.2
    // of it runs through it, and 0.3 more): the first lane comes in to R -
    // 5.8 = 12.7, the outer one stays at 158.5 and neither value is on the
    // other's line. At 160 there is no room even for that: the inner line
    // keeps its least 8 mm from the view, 4.5 from the outer one, the outer
    // value stands on it and on the inner value, and pushing the larger
    // value out would cross the usable rect, so both stay.
    const Case cases[] = {
        { 240, 155, 165, 0 },
        { 170, 155, 162.5, 0 },
        { 166, 152.7, 158.5, 0 },
        { 160, 148, 152.5, 1 },
    };
    // At 160 the inner line passes 0.69 over the outer value's characters
    // (150.3 - 1.6125): the two texts' boxes overlap, no line cuts a value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usableBottom);
        dims.clear();
        setUsableBottom(c.usableBottom);
        addLinear("outer", { 100, 140 }, { 180, 140 }, { 140, 150 }, 80);
        addLinear("inner", { 120, 140 }, { 160, 140 }, { 140, 150 }, 40);
        const DimensionSolverStats stats = solve();
        EXPECT_NEAR(lineAcross(byId("inner")), c.inner, 1e-9);
        EXPECT_NEAR(lineAcross(byId("outer")), c.outer, 1e-9);
        EXPECT_EQ(stats.textOverlapsRemaining, c.overlaps);
        EXPECT_EQ(stats.lineTextCollisions, 0);
        EXPECT_EQ(stats.containmentViolations, 0);
        if (c.overlaps > 0) {
            EXPECT_TRUE(hasCollision(stats, { "textOverlap", "outer", "inner", "front" }));
        }
    }
}

TEST_F(DimensionLayoutSolverTest, DimensionsSideBySideShareALane)
{
    addLinear("left", { 100, 140 }, { 130, 140 }, { 115, 150 }, 30);
    addLinear("right", { 150, 140 }, { 180, 140 }, { 165, 150 }, 30);
    solve();
    EXPECT_NEAR(lineAcross(byId("left")), 155, kEps);
    EXPECT_NEAR(lineAcross(byId("right")), 155, kEps);
}

TEST_F(DimensionLayoutSolverTest, TheFirstLaneClearsProgressiveDimensionsOnTheSameSide)
{
    // A progressive baseline below the view whose text reaches y = 161.1:
    // the first lane goes one spacing (10) beyond it.
    ProjectedDimension& progressive = addText("p", { 140, 158 }, "10");
    progressive.lineWork.kind = LineWorkKind::Progressive;
    progressive.lineWork.lineStart = QPointF(100, 150);
    progressive.lineWork.lineEnd = QPointF(180, 150);
    progressive.lineWork.textAnchor = QPointF(140, 158);
    progressive.sheetBounds = QRectF(100, 140, 80, 15);
    addLinear("d", { 100, 140 }, { 180, 140 }, { 140, 150 }, 80);
    addLinear("top", { 100, 100 }, { 180, 100 }, { 140, 90 }, 80);
    solve();
    EXPECT_NEAR(lineAcross(byId("d")), 171.1, 1e-9);
    EXPECT_NEAR(lineAcross(byId("top")), 85, kEps) << "the other side keeps the base offset";
    EXPECT_EQ(byId("p").lineWork.lineStart, QPointF(100, 150)) << "progressive line work is not moved";
}

TEST_F(DimensionLayoutSolverTest, APinnedMemberHoldsItsWholeChain)
{
    addLinear("a", { 100, 140 }, { 140, 140 }, { 120, 150 }, 40);
    addLinear("b", { 140, 140 }, { 180, 140 }, { 160, 170 }, 40).placementPinned = true;
    addLinear("c", { 100, 100 }, { 140, 100 }, { 120, 90 }, 40);
    addLinear("d", { 140, 100 }, { 180, 100 }, { 160, 70 }, 40);
    const DimensionSolverStats stats = solve();
    EXPECT_NEAR(lineAcross(byId("a")), 170, kEps);
    EXPECT_NEAR(lineAcross(byId("b")), 170, kEps);
    // An unpinned chain moves to the first lane as one.
    EXPECT_NEAR(lineAcross(byId("c")), 85, kEps);
    EXPECT_NEAR(lineAcross(byId("d")), 85, kEps);
    EXPECT_EQ(stats.chainViolations, 0);
}

TEST_F(DimensionLayoutSolverTest, ADimensionIsPushedOffATextUntilClearOrUntilTheUsableRectEnds)
{
    struct Case {
        double usableBottom;
        double across;
        int overlaps;
    };
    // Lane 0 puts the line at 155 and its text centre at 152.8, on the note
    // at 153. A push moves the line to the text centre + 3.5 + 3: 159.3, then
    // 163.6, where its text (158.3 to 164.5) has left the note (to 156.1).
    // With the usable rect ending at 165 no push may pass 158.5.
    const Case cases[] = { { 240, 163.6, 0 }, { 165, 155, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usableBottom);
        dims.clear();
        setUsableBottom(c.usableBottom);
        addLinear("d", { 100, 140 }, { 180, 140 }, { 140, 150 }, 80);
        addText("note", { 140, 153 });
        const DimensionSolverStats stats = solve();
        EXPECT_NEAR(lineAcross(byId("d")), c.across, 1e-9);
        EXPECT_EQ(stats.textOverlapsRemaining, c.overlaps);
        EXPECT_EQ(byId("note").textPoint, QPointF(140, 153));
    }
}

TEST_F(DimensionLayoutSolverTest, OfTwoOverlappingTextsTheLargerValueMovesOut)
{
    // Both on lane 0 of the bottom, their texts overlapping. The moved one
    // goes out twice (to 159.3, then 163.6) before its text is clear. Equal
    // values move the earlier one.
    struct Case {
        double first;
        double second;
        const char* moved;
    };
    const Case cases[] = { { 30, 31, "second" }, { 31, 30, "first" }, { 30, 30, "first" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        dims.clear();
        // Lanes are sized from the plain texts, boxes from the sizing texts:
        // 67.1 mm wide boxes centred 64 apart overlap while the spans, padded
        // by 2, only touch.
        const QString wide(30, QLatin1Char('0'));
        addLinear("first", { 100, 140 }, { 160, 140 }, { 130, 150 }, c.first).sizingText = wide;
        addLinear("second", { 164, 140 }, { 224, 140 }, { 194, 150 }, c.second).sizingText = wide;
        solve();
        const QString other = QString::fromLatin1(c.moved) == "first" ? "second" : "first";
        EXPECT_NEAR(lineAcross(byId(c.moved)), 163.6, 1e-9);
        EXPECT_NEAR(lineAcross(byId(other)), 155, 1e-9);
    }
}

TEST_F(DimensionLayoutSolverTest, AnOutsideTextGoesToTheEndWithFewerConflicts)
{
    struct Case {
        const char* name;
        double viewLeft;
        bool noteAtTheSecondEnd;
        double textX;
    };
    // A 6 mm dimension: its arrows go outside, its text 5.75 beyond one end
    // (124.25 or 141.75). Equal conflicts and equal distance from the view
    // take the second end; a view starting at 130 leaves the first end's
    // text farther from it; a note at the second end sends the text to the
    // first (the usable rect ending at 165 keeps the line from moving away).
    const Case cases[] = {
        { "equal", 100, false, 141.75 },
        { "first end farther from the view", 130, false, 124.25 },
        { "note at the second end", 100, true, 124.25 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dims.clear();
        layout.views[0].sheetBoundsMm = QRectF(c.viewLeft, 100, 180 - c.viewLeft, 40);
        setUsableBottom(165);
        addLinear("d", { 130, 140 }, { 136, 140 }, { 133, 150 }, 6);
        if (c.noteAtTheSecondEnd) {
            addText("note", { 143, 153 }, "1");
        }
        const DimensionSolverStats stats = solve();
        const ProjectedDimension& d = byId("d");
        ASSERT_TRUE(d.hasOutsideArrows());
        EXPECT_NEAR(d.lineWork.textAnchor.x(), c.textX, 1e-9);
        EXPECT_NEAR(lineAcross(d), 155, 1e-9);
        EXPECT_EQ(stats.textOverlapsRemaining, 0);
    }
}

TEST_F(DimensionLayoutSolverTest, ThreeShortSizesInARowMoveApartWhereTheSheetHasRoom)
{
    // A turned screw's shoulder lengths at 2:1 along the top of the view: 3,
    // 2 and 0.5 end to end over 6, 4 and 1 mm. No text fits between its
    // arrows and each is 8.3 mm or more wide, so on one line two of them
    // always meet: one goes a lane out. Pinned by the rule that made them,
    // they move too; pinned by a person, or with no lane left before the
    // usable rect, they stay and the audit counts what remains.
    struct Case {
        const char* name;
        bool pinned;
        bool byRule;
        double usableTop;
        bool apart;
    };
    const Case cases[] = {
        { "free", false, false, 10, true },
        { "pinned by the rule that made them", true, true, 10, true },
        { "pinned by a person", true, false, 10, false },
        { "no lane beyond the first", false, false, 92, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dims.clear();
        layout.sheetRects.usableViewRect.setTop(c.usableTop);
        const std::tuple<const char*, double, double, double> sizes[]
            = { { "3", 104, 110, 3 }, { "2", 110, 114, 2 }, { "0.5", 114, 115, 0.5 } };
        for (const auto& [id, from, to, value] : sizes) {
            ProjectedDimension& d = addLinear(id, { from, 100 }, { to, 100 }, { (from + to) / 2, 90 }, value);
            d.placementPinned = c.pinned;
            d.pinnedByRule = c.byRule;
        }
        const DimensionSolverStats stats = solve();
        int overlapFindings = 0;
        for (const LayoutCollision& collision : stats.collisions)
            overlapFindings += collision.kind == "textOverlap" ? 1 : 0;
        EXPECT_EQ(overlapFindings, stats.textOverlapsRemaining);
        if (c.apart) {
            EXPECT_EQ(stats.textOverlapsRemaining, 0);
            EXPECT_EQ(stats.lineTextCollisions, 0);
            EXPECT_EQ(stats.textsAwayFromLines, 0);
            EXPECT_EQ(stats.offSheetRemaining, 0);
            // Each still measures its own span, its line above the view.
            for (const auto& [id, from, to, value] : sizes) {
                const ProjectedDimension& d = byId(id);
                EXPECT_NEAR(std::abs(d.lineWork.arrows[0].tip.x() - d.lineWork.arrows[1].tip.x()), to - from, 1e-9);
                EXPECT_LT(lineAcross(d), 100.0);
            }
        } else {
            EXPECT_GE(stats.textOverlapsRemaining, 1);
        }
    }
}

TEST_F(DimensionLayoutSolverTest, AValueOnItsChainNeighboursLineMovesALaneOut)
{
    // A 4 and a 46 end to end under the view, on one lane at 155. The 4's
    // value does not fit between its arrows; beyond its start (x 90.1 to
    // 98.4) it would lie on a note, so it stands beyond its end (105.6 to
    // 113.9), where the 46's dimension line runs through it and reads as
    // the 46's. One lane out (155 + 6.5) it is clear; the chain is broken
    // for it, which the audit says.
    addLinear("short", { 100, 140 }, { 104, 140 }, { 102, 150 }, 4);
    addLinear("long", { 104, 140 }, { 150, 140 }, { 127, 150 }, 46);
    addText("note", { 90, 152.8 }, "1");
    const DimensionSolverStats stats = solve();
    EXPECT_NEAR(lineAcross(byId("long")), 155, 1e-9);
    EXPECT_NEAR(lineAcross(byId("short")), 161.5, 1e-9);
    EXPECT_NEAR(byId("short").lineWork.textAnchor.x(), 109.75, 1e-9);
    EXPECT_EQ(stats.lineTextCollisions, 0);
    EXPECT_EQ(stats.textOverlapsRemaining, 0);
    EXPECT_EQ(stats.chainViolations, 1);
}

// A hidden line of the view running out past its top edge at x = 140, up
// to y = 70 (as a neighbouring part's line might): the 40 from x 120 to 160
// above the view would stand on it at its middle, its characters from
// 138.05 to 141.95, on its first lane 15 over the view. Its text fits
// between its arrows, so the layout moves it out, lane by lane (6.5 each),
// past the line's end; a line at x = 170 leaves it where it is.
TEST_F(DimensionLayoutSolverTest, AValueMovesOffALineOfItsView)
{
    for (const double x : { 40.0, 70.0 }) {
        SCOPED_TRACE(x);
        views.clear();
        addViewOutline();
        ProjectedSegment hidden;
        hidden.start = QPointF(x, -30);
        hidden.end = QPointF(x, 45);
        hidden.visibility = SegmentVisibility::Hidden;
        views[0].segments.append(hidden);
        dims.clear();
        addLinear("forty", { 120, 100 }, { 160, 100 }, { 140, 85 }, 40);
        const QPointF before = byId("forty").lineWork.textAnchor;
        const DimensionSolverStats stats = solve();
        EXPECT_EQ(stats.lineTextCollisions, 0);
        const QRectF characters = projectedDrawnTextBox(byId("forty"), 3.5);
        EXPECT_FALSE(segmentMeetsRect(QPointF(100 + x, 70), QPointF(100 + x, 145), characters));
        if (x > 60)
            EXPECT_EQ(byId("forty").lineWork.textAnchor, before) << "nothing to move off";
        else
            EXPECT_LT(characters.bottom(), 70.0) << "a lane out, past the line's end";
    }
}

TEST_F(DimensionLayoutSolverTest, ABendRadiusNoteTakesTheFirstClearDistanceAlongItsDirection)
{
    addViewOutline();
    ProjectedDimension note;
    note.sourceDimensionId = "bend";
    note.viewId = "front";
    note.type = "leader";
    note.text = "R2";
    note.status = ProjectedDimensionStatus::Projected;
    note.witnessPoints = { QPointF(180, 120) };
    note.hasPreferredLeaderDirection = true;
    note.preferredLeaderDirection = QPointF(2, 0);
    note.bendRadiusLeader = true;
    note.textPoint = QPointF(170, 120);
    note.lineWork = buildLeaderLineWork(note.witnessPoints[0], note.textPoint, 0, note.text, QPointF(1, 0));
    dims.append(note);
    // The text sits 0.3 to 8.6 beyond the knee and above the leader: from 3
    // text heights (10.5) out to 13.5 it overlaps this text, at 14.5 it is
    // clear.
    addText("blocker", { 191, 112 }, "1");

    const DimensionSolverStats stats = solve();
    EXPECT_EQ(byId("bend").textPoint, QPointF(194.5, 120));
    EXPECT_EQ(byId("bend").lineWork.kind, LineWorkKind::Leader);
    EXPECT_EQ(stats.leaderCrossings + stats.leaderTextInsidePart, 0);
}

TEST_F(DimensionLayoutSolverTest, LeaderNotesFindTextsOffThePartAndOffEachOther)
{
    addViewOutline();
    // Two notes on the top edge 4 mm apart, their texts stacked on the part.
    for (const auto& [id, x] : { std::pair { "n1", 138.0 }, std::pair { "n2", 142.0 } }) {
        ProjectedDimension note;
        note.sourceDimensionId = id;
        note.viewId = "front";
        note.type = "leader";
        note.text = "NOTE TEXT";
        note.status = ProjectedDimensionStatus::Projected;
        note.witnessPoints = { QPointF(x, 100) };
        note.textPoint = QPointF(140, 120);
        note.lineWork = buildLeaderLineWork(note.witnessPoints[0], note.textPoint, 0, note.text, QPointF());
        dims.append(note);
    }
    const DimensionSolverStats stats = solve();
    const QRectF view(100, 100, 80, 40);
    const QRectF first = projectedTextBox(dims[0], 3.5);
    const QRectF second = projectedTextBox(dims[1], 3.5);
    for (const QRectF& box : { first, second }) {
        EXPECT_FALSE(box.intersects(view)) << box.x() << ", " << box.y();
    }
    EXPECT_FALSE(first.intersects(second));
    EXPECT_EQ(dims[0].lineWork.kind, LineWorkKind::Leader);
    EXPECT_EQ(dims[0].lineWork.lineStart, QPointF(138, 100)) << "the leader still starts on its point";
    EXPECT_EQ(stats.leaderTextInsidePart + stats.leaderCrossings + stats.textOverlapsRemaining, 0);
}

// The distance from p to the segment a-b.
double distanceToLine(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double t = std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
    const QPointF q = a + t * d - p;
    return std::hypot(q.x(), q.y());
}

// Three fillets' callouts whose arcs lie on one diagonal of the view and
// whose leaders are all held to that diagonal, outward: held there, the
// inner ones' leaders run on through the outer fillets' arrows and along
// their leaders, so nobody could tell which radius is where. Each leader
// now turns off the shared line as far as it must: it still starts on its
// own fillet, and no other callout's arrow or leader lies on it.
TEST_F(DimensionLayoutSolverTest, CalloutsLinedUpAlongTheirDirectionEachGetALineOfTheirOwn)
{
    addViewOutline();
    const QPointF out = QPointF(1, -1) / std::sqrt(2.0);
    const QPointF anchors[] = { { 150, 130 }, { 160, 120 }, { 170, 110 } };
    const char* radii[] = { "R8", "2-R5", "R3" };
    for (int i = 0; i < 3; ++i)
        addNote(QStringLiteral("f%1").arg(i), anchors[i], anchors[i] + 16.0 * out, radii[i], out);

    const DimensionSolverStats stats = solve();
    EXPECT_EQ(stats.sharedLeaders, 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(radii[i]);
        const DimensionLineWork& work = dims[i].lineWork;
        ASSERT_EQ(work.kind, LineWorkKind::Leader);
        EXPECT_EQ(work.lineStart, anchors[i]) << "the arrow stays on its own fillet";
        for (int j = 0; j < 3; ++j) {
            if (j == i)
                continue;
            EXPECT_GT(distanceToLine(anchors[j], work.lineStart, work.lineEnd), 1.0)
                << "no other arrow on this leader, " << radii[j];
            const DimensionLineWork& other = dims[j].lineWork;
            for (const QPointF& end : { other.lineStart, other.lineEnd })
                EXPECT_GT(distanceToLine(end, work.lineStart, work.lineEnd), 0.5) << radii[j];
        }
    }
}

TEST_F(DimensionLayoutSolverTest, NothingProjectedChangesNothing)
{
    addLinear("d", { 100, 140 }, { 180, 140 }, { 140, 145 }, 80).status = ProjectedDimensionStatus::Hidden;
    addText("t", { 140, 120 }).status = ProjectedDimensionStatus::Duplicate;
    const QList<ProjectedDimension> before = dims;
    const DimensionSolverStats stats = solve();
    EXPECT_EQ(QJsonDocument(stats.toJson()).toJson(), QJsonDocument(DimensionSolverStats().toJson()).toJson());
    ASSERT_EQ(dims.size(), before.size());
    for (int i = 0; i < dims.size(); ++i) {
        EXPECT_EQ(dims[i].toJson(), before[i].toJson());
    }
}

TEST_F(DimensionLayoutSolverTest, TheSameInputGivesTheSameOutputWithViewsInTheOrderOfTheirDimensions)
{
    DrawingViewPlacement top;
    top.id = "top";
    top.projectedBounds = QRectF(0, 0, 80, 40);
    top.sheetBoundsMm = QRectF(100, 20, 80, 40);
    layout.views.append(top);
    // Overlapping notes in both views; "top" comes first in the list.
    addText("t1", { 140, 40 }, "NOTE", "top");
    addText("t2", { 141, 41 }, "NOTE", "top");
    addText("f1", { 140, 120 });
    addText("f2", { 141, 121 });
    addLinear("f3", { 100, 140 }, { 180, 140 }, { 140, 150 }, 80);
    addLinear("t3", { 100, 60 }, { 180, 60 }, { 140, 65 }, 80, "top");
    const QList<ProjectedDimension> input = dims;

    const DimensionSolverStats first = solve();
    const QList<ProjectedDimension> firstDims = dims;
    dims = input;
    const DimensionSolverStats second = solve();
    EXPECT_EQ(QJsonDocument(first.toJson()).toJson(), QJsonDocument(second.toJson()).toJson());
    for (int i = 0; i < dims.size(); ++i) {
        EXPECT_EQ(dims[i].toJson(), firstDims[i].toJson());
    }
    ASSERT_GE(first.collisions.size(), 2);
    EXPECT_EQ(first.collisions[0].view, "top");
    EXPECT_EQ(first.collisions.last().view, "front");
}

// The audit on hand-placed dimensions.
class DimensionLayoutAuditTest : public DimensionLayoutSolverTest {
protected:
    QHash<QString, ViewInk> inks;
    DimensionSolverStats audit(double textHeight = 3.5)
    {
        DimensionSolverStats stats;
        auditDimensionLayout(dims, groupProjectedDimensionsByView(dims), layout, inks, textHeight, stats);
        return stats;
    }
};

TEST_F(DimensionLayoutAuditTest, AViewIsDenseWhenItHoldsMoreThanItsOutlineAllowsAndMoreThanEight)
{
    struct Case {
        double width;
        double height;
        int count;
        int dense;
    };
    // floor(2 (W + H) / 14) dimensions at text height 3.5: 28 for 100 x 100,
    // 5 for 20 x 20, where eight are still allowed.
    const Case cases[] = { { 100, 100, 28, 0 }, { 100, 100, 29, 1 }, { 20, 20, 8, 0 }, { 20, 20, 9, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.count);
        dims.clear();
        layout.views[0].sheetBoundsMm = QRectF(100, 100, c.width, c.height);
        for (int i = 0; i < c.count; ++i) {
            addText(QString::number(i), { 20.0 + 10 * (i % 7), 20.0 + 10 * (i / 7) }, "1");
        }
        const DimensionSolverStats stats = audit();
        EXPECT_EQ(stats.denseViews, c.dense);
        EXPECT_EQ(stats.textOverlapsRemaining, 0);
    }
}

TEST_F(DimensionLayoutAuditTest, TextsOverlapOnlyBeyondThreeTenthsOnEachSide)
{
    // "1" at 3.5 mm is 8.3 x 6.2; both boxes shrink by 0.3 before comparing.
    struct Case {
        double dx;
        double dy;
        int overlaps;
    };
    const Case cases[] = { { 7.75, 0, 0 }, { 7.65, 0, 1 }, { 0, 5.65, 0 }, { 0, 5.55, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        dims.clear();
        addText("a", { 50, 50 }, "1");
        addText("b", { 50 + c.dx, 50 + c.dy }, "1");
        const DimensionSolverStats stats = audit();
        EXPECT_EQ(stats.textOverlapsRemaining, c.overlaps);
        EXPECT_EQ(stats.collisions.size(), c.overlaps);
    }
}

TEST_F(DimensionLayoutAuditTest, FarFlyoutsAndTextsOffTheFrame)
{
    // A 40 x 30 view allows a gap of max(27, 25) = 27 mm.
    layout.views[0].sheetBoundsMm = QRectF(100, 100, 40, 30);
    struct Case {
        QPointF at;
        int flyouts;
        int offSheet;
    };
    const Case cases[] = {
        { { 140 + 26.95 + 4.15, 115 }, 0, 0 },
        { { 140 + 27.05 + 4.15, 115 }, 1, 0 },
        { { 14.2, 115 }, 1, 0 }, // the 8.3 x 6.2 box from 10.05: inside the frame
        { { 14.1, 115 }, 1, 1 },
        { { 120, 283.85 }, 1, 0 }, // to 286.95
        { { 120, 283.95 }, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << ", " << c.at.y());
        dims.clear();
        addText("t", c.at, "1");
        const DimensionSolverStats stats = audit();
        EXPECT_EQ(stats.excessiveFlyouts, c.flyouts);
        EXPECT_EQ(stats.offSheetRemaining, c.offSheet);
        // A text off the frame is named, so that the report can say which.
        ASSERT_EQ(stats.collisions.size(), c.offSheet);
        if (c.offSheet > 0)
            EXPECT_EQ(stats.collisions[0].toJson(), (LayoutCollision { "offSheet", "t", "", "front" }.toJson()));
    }
}

TEST_F(DimensionLayoutAuditTest, LinearTextsAndLinesOnThePart)
{
    // Without ink the view rect stands for the part.
    addLinear("inside", { 110, 110 }, { 170, 110 }, { 140, 125 }, 60);
    addLinear("outside", { 100, 140 }, { 180, 140 }, { 140, 155 }, 80);
    DimensionSolverStats stats = audit();
    EXPECT_EQ(stats.linearTextInsidePart, 1);
    EXPECT_EQ(stats.dimensionLineThroughInk, 0);
    ASSERT_EQ(stats.collisions.size(), 1);
    EXPECT_EQ(stats.collisions[0].kind, "linearTextInsidePart");
    EXPECT_EQ(stats.collisions[0].a, "inside");

    // Ink: one vertical line at x = 140 from y 100 to 130, which the inside
    // dimension's line (y = 125) crosses, and a box that misses both texts' centres.
    ViewInk ink;
    ink.segments = { { QPointF(140, 100), QPointF(140, 130), SheetSegmentKind::ModelLine } };
    ink.bounds = QRectF(139.5, 100, 1, 30);
    ink.hasBounds = true;
    inks.insert("front", ink);
    stats = audit();
    EXPECT_EQ(stats.dimensionLineThroughInk, 1);
    EXPECT_EQ(stats.linearTextInsidePart, 1) << "the ink runs through the inside text";
    QStringList kinds;
    for (const LayoutCollision& c : stats.collisions) {
        kinds << c.kind + ":" + c.a;
    }
    EXPECT_EQ(kinds, QStringList({ "linearTextInsidePart:inside", "dimensionLineThroughInk:inside" }));
}

TEST_F(DimensionLayoutAuditTest, ATextFartherThanItsHeightFromItsOwnLinesIsAwayFromThem)
{
    // Members of one progressive group above the view: the baseline at y 90
    // from x 100 to 180 with the origin mark at (100, 90) and the origin's
    // extension down to the view at x 100; each member's tick runs up from
    // (140, 100) to its end at (140, 88). "40" standing up is 6.2 wide and
    // 8.3 tall at 3.5 mm.
    auto member = [this](const QString& id, const QPointF& text) {
        ProjectedDimension d;
        d.sourceDimensionId = id;
        d.viewId = "front";
        d.type = "coordinate";
        d.text = "40";
        d.status = ProjectedDimensionStatus::Projected;
        d.witnessPoints = { QPointF(140, 100) };
        d.lineWork.kind = LineWorkKind::Progressive;
        d.lineWork.lineStart = QPointF(100, 90);
        d.lineWork.lineEnd = QPointF(180, 90);
        d.lineWork.circles = { { QPointF(100, 90), 1.2 } };
        d.lineWork.extensionLines = { QPointF(100, 100), QPointF(100, 90), QPointF(140, 100), QPointF(140, 88) };
        d.lineWork.textAnchor = text;
        d.lineWork.textAngleDeg = 90;
        d.textPoint = text;
        d.sheetBounds = projectedDimensionBounds(d);
        dims.append(d);
    };
    struct Case {
        const char* name;
        QPointF text;
        int away;
    };
    const Case cases[] = {
        { "at the end of its tick", { 140, 84 }, 0 },
        { "3.4 mm past the tick's end", { 140, 80.45 }, 0 },
        { "3.6 mm past it", { 140, 80.25 }, 1 },
        { "one stagger level of 14 mm out", { 140, 70 }, 1 },
        { "beside its tick", { 143, 95 }, 0 },
        // The origin's line and the baseline are the whole group's.
        { "on the origin's line, far from its tick", { 103, 95 }, 1 },
        { "on the baseline, far from its tick", { 170, 87 }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dims.clear();
        member("p", c.text);
        addLinear("line", { 100, 140 }, { 180, 140 }, { 140, 160 }, 80);
        const DimensionSolverStats stats = audit();
        EXPECT_EQ(stats.textsAwayFromLines, c.away);
        const bool named = hasCollision(stats, { "textAwayFromLine", "p", "", "front" });
        EXPECT_EQ(named, c.away == 1);
        EXPECT_EQ(stats.toJson().value("textsAwayFromLines"), c.away);
    }

    // Two members of stacked groups sharing one value at one place: no
    // overlap; with another value, an overlap. Neither has a line through
    // its characters (standing up, y 81.929 to 86.071): the other's tick
    // ends at 88.
    for (const char* second : { "40", "41" }) {
        SCOPED_TRACE(second);
        dims.clear();
        member("p", { 140, 84 });
        member("q", { 140, 84 });
        dims.last().text = second;
        const DimensionSolverStats stats = audit();
        const int apart = QString(second) == "40" ? 0 : 1;
        EXPECT_EQ(stats.textOverlapsRemaining, apart);
        EXPECT_EQ(stats.lineTextCollisions, 0);
    }

    // On a jog of its tick, a value may stand up to 14 mm (four text
    // heights) across from the tick: the tick rises from (140, 100) through
    // the arrow's tip on the baseline at (140, 90) to (140, 88), then jogs
    // aside and up to the text.
    for (const double aside : { 13.0, 15.0 }) {
        SCOPED_TRACE(aside);
        dims.clear();
        member("p", { 140 + aside, 75 });
        ProjectedDimension& jogged = dims.last();
        jogged.lineWork.arrows = { { QPointF(140, 90), QPointF(1, 0), ArrowStyle::InwardOpen } };
        jogged.lineWork.extensionLines << QPointF(140, 88) << QPointF(140 + aside, 81) << QPointF(140 + aside, 81)
                                       << QPointF(140 + aside, 79);
        EXPECT_NEAR(progressiveLeaderShift(jogged), aside, 1e-9);
        EXPECT_EQ(audit().textsAwayFromLines, aside > 14 ? 1 : 0);
    }

    // A linear text and a leader note on their own lines are never away; a
    // linear text moved off its line is.
    dims.clear();
    addLinear("on", { 100, 140 }, { 180, 140 }, { 140, 160 }, 80);
    ProjectedDimension note;
    note.sourceDimensionId = "note";
    note.viewId = "front";
    note.text = "R5";
    note.status = ProjectedDimensionStatus::Projected;
    note.witnessPoints = { QPointF(150, 120) };
    note.lineWork = buildLeaderLineWork(QPointF(150, 120), QPointF(200, 80), 0.0, note.text, QPointF());
    note.textPoint = note.lineWork.textAnchor;
    dims.append(note);
    ProjectedDimension& off = addLinear("off", { 100, 140 }, { 180, 140 }, { 140, 175 }, 80);
    off.lineWork.textAnchor.ry() += 10;
    const DimensionSolverStats stats = audit();
    EXPECT_EQ(stats.textsAwayFromLines, 1);
    EXPECT_TRUE(hasCollision(stats, { "textAwayFromLine", "off", "", "front" }));
}

TEST_F(DimensionLayoutAuditTest, ALineThroughAnotherTextNamesTheTextFirst)
{
    addLinear("line", { 100, 140 }, { 180, 140 }, { 140, 160 }, 80);
    // The extension line at x = 100 runs from y 141 to 162.
    addText("text", { 100, 150 }, "1");
    const DimensionSolverStats stats = audit();
    EXPECT_EQ(stats.lineTextCollisions, 1);
    ASSERT_EQ(stats.collisions.size(), 1);
    EXPECT_EQ(stats.collisions[0].toJson(),
        QJsonObject({ { "kind", "lineText" }, { "a", "text" }, { "b", "line" }, { "view", "front" } }));
}

// "top" stands above "front", 40 mm of room between them: its 30 below it
// reaches down past the front's 70 above that. The 70's line at y = 80
// runs through the 30's characters, drawn 2.2 above its own line and 3.225
// high (2 x 0.425 x 3.5 + 0.25), until the two lines are 3.8125 apart. The
// same with the two views' parts swapped, and with either view's dimension
// made first: each view's values are checked against the other's lines.
TEST_F(DimensionLayoutAuditTest, AValueOnALineOfAnotherViewIsCrossedToo)
{
    DrawingViewPlacement top;
    top.id = "top";
    top.sheetBoundsMm = QRectF(100, 20, 80, 40);
    layout.views.append(top);
    for (const auto& [valueView, lineView] : { std::pair { "top", "front" }, std::pair { "front", "top" } }) {
        for (const bool valueFirst : { true, false }) {
            for (const double gap : { 2.0, 3.78, 3.85 }) {
                SCOPED_TRACE(testing::Message() << valueView << (valueFirst ? " value first " : " line first ") << gap);
                dims.clear();
                if (!valueFirst)
                    addLinear("seventy", { 110, 100 }, { 180, 100 }, { 145, 80 }, 70, lineView);
                addLinear("thirty", { 100, 60 }, { 130, 60 }, { 115, 80 + gap }, 30, valueView);
                if (valueFirst)
                    addLinear("seventy", { 110, 100 }, { 180, 100 }, { 145, 80 }, 70, lineView);
                ASSERT_NEAR(lineAcross(byId("thirty")), 80 + gap, kEps);
                ASSERT_NEAR(lineAcross(byId("seventy")), 80, kEps);
                const DimensionSolverStats stats = audit();
                const int crossed = gap < 3.8125 ? 1 : 0;
                EXPECT_EQ(stats.lineTextCollisions, crossed);
                ASSERT_EQ(stats.collisions.size(), crossed);
                if (crossed > 0)
                    EXPECT_EQ(stats.collisions[0].toJson(),
                        (LayoutCollision { "lineText", "thirty", "seventy", valueView }.toJson()));
                EXPECT_EQ(stats.textOverlapsRemaining, 0);
            }
        }
    }
}

// A value "20" at (130, 120), its characters 3.892 wide (2 x 0.556 x 3.5)
// and 2.975 high, a quarter more each for the line: x 127.929 to 132.071.
// A line of the view at x = 130 cuts it, whether a centre line (running 3
// past the view's top and bottom), a model edge or a hidden line, and is
// named with no second dimension, as when the line only grazes the edge of
// its characters (x 132.066); the same value moved a text gap (1 mm) clear
// of its characters, to x 133.071, is not, although the room kept
// around a value (8.3 wide) still reaches the line. A leader of another
// dimension, running up x = 130 to its landing, cuts it alike and is named
// by its dimension.
TEST_F(DimensionLayoutAuditTest, EveryLineOfTheViewThatCutsAValueNamesItAndOneAGapAwayDoesNot)
{
    struct Line {
        const char* name;
        SegmentVisibility visibility;
        ProjectedSegmentRole role;
    };
    const Line lines[] = {
        { "centre line", SegmentVisibility::Visible, ProjectedSegmentRole::Centerline },
        { "model edge", SegmentVisibility::Visible, ProjectedSegmentRole::Sharp },
        { "hidden line", SegmentVisibility::Hidden, ProjectedSegmentRole::Sharp },
    };
    for (const Line& line : lines) {
        for (const double x : { 130.0, 132.066, 133.071 }) {
            SCOPED_TRACE(testing::Message() << line.name << " value at x " << x);
            views.clear();
            addViewOutline();
            ProjectedSegment segment;
            segment.start = QPointF(30, -20); // past the view: a centre line is cut to 3 past it
            segment.end = QPointF(30, 60);
            segment.visibility = line.visibility;
            segment.role = line.role;
            views[0].segments.append(segment);
            inks = buildViewInk(layout, views);
            dims.clear();
            addText("value", { x, 120 }, "20");
            const DimensionSolverStats stats = audit();
            const int cut = x < 132.071 ? 1 : 0;
            EXPECT_EQ(stats.lineTextCollisions, cut);
            EXPECT_EQ(hasCollision(stats, { "lineText", "value", "", "front" }), cut == 1);
            EXPECT_EQ(stats.collisions.size(), cut);
        }
    }

    // The view's centre line reaches 3 mm past its top edge, to y = 97:
    // a value whose characters end above that is clear of it.
    views.clear();
    addViewOutline();
    ProjectedSegment centre;
    centre.start = QPointF(30, -40);
    centre.end = QPointF(30, 20);
    centre.role = ProjectedSegmentRole::Centerline;
    views[0].segments.append(centre);
    inks = buildViewInk(layout, views);
    for (const double y : { 95.0, 98.0 }) {
        SCOPED_TRACE(y);
        dims.clear();
        addText("value", { 130, y }, "20");
        EXPECT_EQ(audit().lineTextCollisions, y > 96 ? 1 : 0);
    }
    inks.clear();

    // A view folded from "front" to its right: the arrow showing where it
    // looks from runs along y = 120 from x 193 to 183, 3 mm off the front's
    // right edge. A value on it is cut; 4 mm below it, its characters end
    // 2.39 short of it.
    DrawingViewPlacement folded;
    folded.id = "aux";
    folded.foldParentId = "front";
    folded.sheetBoundsMm = QRectF(220, 100, 40, 40);
    layout.views.append(folded);
    for (const double y : { 120.0, 124.0 }) {
        SCOPED_TRACE(testing::Message() << "arrow, value at y " << y);
        dims.clear();
        addText("value", { 188, y }, "20");
        EXPECT_EQ(hasCollision(audit(), { "lineText", "value", "", "front" }), y < 122);
    }
    layout.views.removeLast();

    for (const double x : { 130.0, 133.071 }) {
        SCOPED_TRACE(testing::Message() << "leader, value at x " << x);
        dims.clear();
        addNote("note", { 130, 200 }, { 130, 150 }, "R5", { 0, -1 });
        addText("value", { x, 175 }, "20");
        const DimensionSolverStats stats = audit();
        const int cut = x < 132.071 ? 1 : 0;
        EXPECT_EQ(stats.lineTextCollisions, cut);
        EXPECT_EQ(hasCollision(stats, { "lineText", "value", "note", "front" }), cut == 1);
    }
}

// A value written along a 45-degree line, its characters 6.088 by 3.225
// turned with it: a short line on from its end, half a millimetre past the
// last character, still lies inside the bounds the turned box takes on the
// sheet (3.29 each way of its centre) and cuts nothing; one through its
// middle cuts it.
TEST_F(DimensionLayoutAuditTest, ASlopingValueIsCutOnlyWhereALineMeetsItsCharacters)
{
    addLinear("slope", { 120, 180 }, { 160, 140 }, { 150, 170 }, 56.6);
    const DimensionLineWork& work = byId("slope").lineWork;
    ASSERT_NEAR(std::abs(work.textAngleDeg), 45, 1e-9);
    const double a = work.textAngleDeg * std::numbers::pi / 180;
    // A point (u, v) of the text's own frame on the sheet.
    auto at = [&work, a](double u, double v) {
        return work.textAnchor + QPointF(u * std::cos(a) - v * std::sin(a), u * std::sin(a) + v * std::cos(a));
    };
    const QPointF offCorner = at(3.044 + 0.5, 0);
    ASSERT_LT(std::abs(offCorner.x() - work.textAnchor.x()), 3.29);
    ASSERT_LT(std::abs(offCorner.y() - work.textAnchor.y()), 3.29);
    for (const auto& [name, start, end, cut] : { std::tuple { "on from its end", offCorner, at(6, 0), 0 },
             std::tuple { "through", at(-5, 0), at(5, 0), 1 } }) {
        SCOPED_TRACE(name);
        views.clear();
        addViewOutline();
        ProjectedSegment line;
        line.start = start - QPointF(100, 100);
        line.end = end - QPointF(100, 100);
        views[0].segments.append(line);
        inks = buildViewInk(layout, views);
        EXPECT_EQ(hasCollision(audit(), { "lineText", "slope", "", "front" }), cut == 1);
    }
}

TEST_F(DimensionLayoutAuditTest, ChainBreaksAndContainmentOrder)
{
    struct Case {
        const char* name;
        double firstAcross;
        double secondAcross;
        bool nested;
        bool bothPinned;
        const char* kind; // expected finding, or null
    };
    const Case cases[] = {
        { "chain on one line", 155, 155.25, false, false, nullptr },
        { "chain broken", 155, 155.35, false, false, "chainBreak" },
        { "enclosing beyond what it encloses", 165, 155, true, false, nullptr },
        { "enclosing inside", 155, 165, true, false, "containmentOrder" },
        { "enclosing only 0.25 beyond", 155.25, 155, true, false, "containmentOrder" },
        { "both pinned", 155, 165, true, true, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dims.clear();
        const QPointF firstEnd = c.nested ? QPointF(180, 140) : QPointF(140, 140);
        const QPointF secondStart = c.nested ? QPointF(120, 140) : QPointF(140, 140);
        const QPointF secondEnd = c.nested ? QPointF(160, 140) : QPointF(180, 140);
        addLinear("first", { 100, 140 }, firstEnd, { 120, c.firstAcross }, 40).placementPinned = c.bothPinned;
        addLinear("second", secondStart, secondEnd, { 150, c.secondAcross }, 40).placementPinned = c.bothPinned;
        ASSERT_NEAR(lineAcross(dims[0]), c.firstAcross, kEps);
        const DimensionSolverStats stats = audit();
        QList<LayoutCollision> found;
        for (const LayoutCollision& collision : stats.collisions) {
            if (collision.kind == "chainBreak" || collision.kind == "containmentOrder") {
                found.append(collision);
            }
        }
        EXPECT_EQ(stats.chainViolations + stats.containmentViolations, c.kind ? 1 : 0);
        if (c.kind != nullptr) {
            ASSERT_EQ(found.size(), 1);
            EXPECT_EQ(found[0].toJson(),
                QJsonObject({ { "kind", c.kind }, { "a", "first" }, { "b", "second" }, { "view", "front" } }));
        } else {
            EXPECT_TRUE(found.isEmpty());
        }
    }
}

TEST(TextBoxInsidePart, InkCentreOrTouchElseTheViewRect)
{
    const QRectF view(0, 0, 100, 50);
    EXPECT_TRUE(textBoxInsidePart(QRectF(90, 40, 20, 20), nullptr, view));
    EXPECT_FALSE(textBoxInsidePart(QRectF(100, 50, 20, 20), nullptr, view)) << "touching corners do not overlap";

    ViewInk ink;
    ink.segments = { { QPointF(0, 0), QPointF(100, 0), SheetSegmentKind::ModelLine } };
    ink.bounds = QRectF(0, -0.5, 100, 1);
    ink.hasBounds = true;
    EXPECT_FALSE(textBoxInsidePart(QRectF(40, 20, 10, 10), &ink, view)) << "inside the view rect, clear of the ink";
    EXPECT_TRUE(textBoxInsidePart(QRectF(40, 0.1, 10, 10), &ink, view)) << "within 0.2 of the line";
    ink.bounds = QRectF(0, 0, 100, 50);
    EXPECT_TRUE(textBoxInsidePart(QRectF(40, 20, 10, 10), &ink, view)) << "centre on the ink's bounds";
}

// A line over either end of another callout's leader (its arrow's tip or
// its far end, a knee or a landing's end) runs on that leader, within 0.5
// mm across; ends of other kinds of line do not count.
// "R5" asked for at (55, 50), its feature at (55, 45) right above its
// text: the knee comes 4.45 left of the text's centre, 3.2 under it, so the
// leader from the feature down to (50.55, 53.2) crosses the text's first
// character (its characters from x 52.64 and y 48.39, where the leader is at
// x 53.16). The search takes a place whose leader meets the landing at its
// end clear of every character.
TEST(LeaderPlacement, ALeaderComingFromItsTextsSideTakesAPlaceClearOfItsCharacters)
{
    QList<ProjectedDimension> dims;
    ProjectedDimension note;
    note.sourceDimensionId = "note";
    note.viewId = "front";
    note.type = "leader";
    note.text = "R5";
    note.status = ProjectedDimensionStatus::Projected;
    note.witnessPoints = { QPointF(55, 45) };
    note.textPoint = QPointF(55, 50);
    note.lineWork = buildLeaderLineWork(QPointF(55, 45), QPointF(55, 50), 0, "R5", QPointF());
    dims.append(note);
    ASSERT_TRUE(DrawnText(dims[0], 3.5).meets(dims[0].lineWork.lineStart, dims[0].lineWork.lineEnd))
        << "the fixture's leader crosses its text";

    LeaderSearchContext context;
    context.dimensions = &dims;
    // The view above: every other place lies farther from it, or turns back
    // toward it, so only the crossing tells the present place from them.
    context.viewBox = QRectF(35, -60, 40, 40);
    context.referencePoint = context.viewBox.center();
    context.drawingArea = QRectF(0, 0, 400, 300);
    LeaderEntry entry;
    placeLeaderDimension(context, 0, -1, entry);
    const DimensionLineWork& work = dims[0].lineWork;
    EXPECT_FALSE(DrawnText(dims[0], 3.5).meets(work.lineStart, work.lineEnd));
    ASSERT_EQ(work.extensionLines.size(), 2);
    EXPECT_EQ(work.extensionLines[0], work.lineEnd) << "the leader meets the landing at its end";
}

TEST(SharedLeaderHits, ALineOverEitherEndOfALeader)
{
    const SheetSegment own { QPointF(0, 0), QPointF(20, 0), SheetSegmentKind::Leader };
    struct Case {
        const char* name;
        QPointF start;
        QPointF end;
        SheetSegmentKind kind;
        int hits;
    };
    const Case cases[] = {
        { "its start 0.4 mm off the line", { 10, 0.4 }, { 10, 10 }, SheetSegmentKind::Leader, 1 },
        { "its start 0.6 mm off", { 10, 0.6 }, { 10, 10 }, SheetSegmentKind::Leader, 0 },
        { "its end 0.4 mm off the line", { 10, 10 }, { 10, 0.4 }, SheetSegmentKind::Leader, 1 },
        { "its end 0.6 mm off", { 10, 10 }, { 10, 0.6 }, SheetSegmentKind::Leader, 0 },
        { "its end past the line's end", { 20.4, 10 }, { 20.4, 0 }, SheetSegmentKind::Leader, 1 },
        { "an extension line's end on it", { 10, 10 }, { 10, 0.4 }, SheetSegmentKind::Extension, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetSegment other { c.start, c.end, c.kind };
        EXPECT_EQ(sharedLeaderHits({ own }, { other }), c.hits);
        // Seen from the other leader, the line is not over either of its
        // own ends; the pair still shares a line.
        if (c.kind == SheetSegmentKind::Leader)
            EXPECT_EQ(leadersShareALine({ own }, QRectF(), { other }, QRectF()), c.hits == 1);
    }
}

// Callouts whose leaders a reader could take for one another: a leader
// held up from (140, 130) with its text at (140, 112), and a second one
// beside it. One pair counts once, named by both.
TEST_F(DimensionLayoutAuditTest, CalloutsWhoseLeadersShareALineAreCounted)
{
    const QPointF up(0, -1);
    const QPointF down(0, 1);
    struct Case {
        const char* name;
        QPointF anchor;
        QPointF text;
        QPointF direction;
        int shared;
    };
    const Case cases[] = {
        { "its arrow on the first leader", { 140, 122 }, { 140, 100 }, up, 1 },
        { "0.4 mm beside it, down along it", { 140.4, 114 }, { 140.4, 132 }, down, 1 },
        { "0.6 mm beside it, down along it", { 140.6, 114 }, { 140.6, 132 }, down, 0 },
        { "across it at a steep angle", { 130, 118 }, { 160, 108 }, QPointF(), 0 },
        { "its leader through the first text", { 125, 120 }, { 170, 102 }, QPointF(), 1 },
        { "apart", { 170, 130 }, { 170, 112 }, up, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dims.clear();
        addNote("first", { 140, 130 }, { 140, 112 }, "R5", up);
        addNote("second", c.anchor, c.text, "R3", c.direction);
        const DimensionSolverStats stats = audit();
        EXPECT_EQ(stats.sharedLeaders, c.shared);
        EXPECT_EQ(hasCollision(stats, { "sharedLeader", "first", "second", "front" }), c.shared == 1);
        EXPECT_EQ(stats.toJson().value("sharedLeaders"), c.shared);
    }

    // Linear dimensions on one line are not callouts.
    dims.clear();
    addLinear("a", { 100, 140 }, { 140, 140 }, { 120, 155 }, 40);
    addLinear("b", { 140, 140 }, { 180, 140 }, { 160, 155 }, 40);
    EXPECT_EQ(audit().sharedLeaders, 0);
}

} // namespace
} // namespace velto
