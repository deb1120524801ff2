#include "drawing/layout/ProgressiveLabels.h"

#include "drawing/dimensions/ProjectedDimension.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace velto {
namespace {

constexpr double kEps = 1e-9;

TEST(SpreadLabelPositions, TightRunsSpreadAboutTheirMiddleAndKeepTheirOrder)
{
    struct Case {
        const char* name;
        std::vector<double> wanted;
        std::vector<double> placed;
    };
    const Case cases[] = {
        { "far enough apart", { 0, 10, 20 }, { 0, 10, 20 } },
        { "a tight pair", { 0, 2 }, { -2, 4 } },
        { "three at one place", { 5, 5, 5 }, { -1, 5, 11 } },
        { "two runs apart", { 0, 2, 30, 31 }, { -2, 4, 27.5, 33.5 } },
        // The pair pushes into the third, which then joins their run:
        // moves -8/3, +4/3, +4/3.
        { "a run that grows", { 0, 2, 8 }, { -8.0 / 3.0, 10.0 / 3.0, 28.0 / 3.0 } },
        { "nothing", {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> placed = spreadLabelPositions(c.wanted, 6.0);
        ASSERT_EQ(placed.size(), c.placed.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_NEAR(placed[i], c.placed[i], kEps) << i;
        }
    }
}

TEST(StaggerLabelPositions, RunsThatWouldMoveTooFarTakeTwoRows)
{
    struct Case {
        const char* name;
        std::vector<double> wanted;
        std::vector<double> placed;
        std::vector<int> rows;
    };
    // Pitch 6.3, lines passing 3.6 from a label, at most 14 from the wish.
    const Case cases[] = {
        { "three at one place spread in one row", { 0, 0, 0 }, { -6.3, 0, 6.3 }, { 0, 0, 0 } },
        // In one row the outer ones would move 18.9; in two rows 3.6 apart
        // they move 10.8 at most. The lone label far off keeps its place.
        { "seven at one place stagger", { 0, 0, 0, 0, 0, 0, 0, 100 }, { -10.8, -7.2, -3.6, 0, 3.6, 7.2, 10.8, 100 },
            { 0, 1, 0, 1, 0, 1, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> placed;
        const std::vector<int> rows = staggerLabelPositions(c.wanted, 6.3, 3.6, 14.0, placed);
        EXPECT_EQ(rows, c.rows);
        ASSERT_EQ(placed.size(), c.placed.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_NEAR(placed[i], c.placed[i], kEps) << i;
        }
    }
    EXPECT_EQ(progressiveLeaderLimit(3.5), 14.0);
    EXPECT_EQ(progressiveLeaderLimit(5.0), 20.0);
}

// A member with a tick straight up from (x, 0) to its end at (x, -20) and its
// label `along` further up.
ProjectedDimension member(double x, double along)
{
    ProjectedDimension d;
    d.status = ProjectedDimensionStatus::Projected;
    d.text = "50";
    d.lineWork.kind = LineWorkKind::Progressive;
    d.lineWork.extensionLines = { QPointF(x, 0), QPointF(x, -20) };
    d.lineWork.textAnchor = QPointF(x, -20 - along);
    d.textPoint = d.lineWork.textAnchor;
    return d;
}

QList<ProjectedDimension*> pointers(QList<ProjectedDimension>& list)
{
    QList<ProjectedDimension*> out;
    for (ProjectedDimension& d : list)
        out.append(&d);
    return out;
}

TEST(AlignProgressiveLabels, LabelsApartBeginWhereTheirTicksEnd)
{
    // 7 mm apart with 3.5 mm text (6.3 needed): each "50" (its box 6.2
    // along the tick) begins where its tick ends, its middle 3.1 on, and no
    // line changes.
    QList<ProjectedDimension> apart { member(14, 4), member(0, 3), member(7, 5) };
    alignProgressiveLabels(pointers(apart), 3.5);
    for (const ProjectedDimension& d : apart) {
        EXPECT_NEAR(d.lineWork.textAnchor.y(), -23.1, kEps);
        EXPECT_EQ(d.lineWork.extensionLines.size(), 2);
        EXPECT_EQ(d.lineWork.extensionLines.back().y(), -20);
        EXPECT_EQ(d.textPoint, d.lineWork.textAnchor);
        EXPECT_EQ(d.sheetBounds, projectedDimensionBounds(d));
    }

    // An extension line drawn the other way still aligns; one across does not.
    QList<ProjectedDimension> reversed { member(0, 3), member(7, 5) };
    reversed[1].lineWork.extensionLines = { QPointF(7, -40), QPointF(7, -20) };
    reversed[1].lineWork.textAnchor = QPointF(7, -25);
    alignProgressiveLabels(pointers(reversed), 3.5);
    EXPECT_NEAR(reversed[1].lineWork.textAnchor.y(), -23.1, kEps);

    // A tick that is not a number stops the lining up; nothing moves.
    QList<ProjectedDimension> broken { member(0, 3), member(7, 5) };
    broken[1].lineWork.extensionLines.back().setY(std::numeric_limits<double>::quiet_NaN());
    alignProgressiveLabels(pointers(broken), 3.5);
    EXPECT_EQ(broken[0].lineWork.textAnchor, QPointF(0, -23));

    QList<ProjectedDimension> across { member(0, 3), member(7, 5) };
    across[1].lineWork.extensionLines = { QPointF(0, 0), QPointF(7, 0) };
    alignProgressiveLabels(pointers(across), 3.5);
    EXPECT_EQ(across[1].lineWork.textAnchor, QPointF(7, -25));
}

TEST(AlignProgressiveLabels, LabelsTooCloseSpreadOnShortJogsOfTheirOwnTicks)
{
    // Ticks at x 0 and 5 want 6.3 mm between their labels at 3.5 mm text:
    // they spread to -0.65 and 5.65. Each jogs over 3.5 mm (one text height,
    // as the moves are smaller) and runs on 1.75 mm; the tick at x 40 fits
    // where it is and runs straight on to the same level, y -25.25, so that
    // every label begins at the end of its own line, its middle at -28.35.
    QList<ProjectedDimension> group { member(40, 4), member(5, 5), member(0, 3) };
    alignProgressiveLabels(pointers(group), 3.5);

    const ProjectedDimension& straight = group[0];
    ASSERT_EQ(straight.lineWork.extensionLines.size(), 2);
    EXPECT_EQ(straight.lineWork.extensionLines[1], QPointF(40, -25.25));
    EXPECT_NEAR(straight.lineWork.textAnchor.x(), 40, kEps);
    EXPECT_NEAR(straight.lineWork.textAnchor.y(), -28.35, kEps);

    struct Jog {
        const ProjectedDimension& d;
        double x;
        double label;
    };
    for (const Jog& j : { Jog { group[2], 0, -0.65 }, Jog { group[1], 5, 5.65 } }) {
        SCOPED_TRACE(j.x);
        const QList<QPointF>& lines = j.d.lineWork.extensionLines;
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[1], QPointF(j.x, -20)) << "the tick itself stays";
        EXPECT_EQ(lines[2], QPointF(j.x, -20));
        EXPECT_NEAR(lines[3].x(), j.label, kEps);
        EXPECT_NEAR(lines[3].y(), -23.5, kEps);
        EXPECT_EQ(lines[4], lines[3]);
        EXPECT_NEAR(lines[5].x(), j.label, kEps);
        EXPECT_NEAR(lines[5].y(), -25.25, kEps);
        EXPECT_NEAR(j.d.lineWork.textAnchor.x(), j.label, kEps);
        EXPECT_NEAR(j.d.lineWork.textAnchor.y(), -28.35, kEps);
        EXPECT_EQ(j.d.textPoint, j.d.lineWork.textAnchor);
        EXPECT_EQ(j.d.sheetBounds, projectedDimensionBounds(j.d));
    }
}

TEST(AlignProgressiveLabels, JogsRunAsFarAsTheLargestMoveWithinTwoTextHeights)
{
    struct Case {
        double largestShift;
        double jog;
    };
    // At 3.5 mm text: at least 3.5, at most 7; a text height of 0 counts as 3.5.
    const Case cases[] = { { 0.65, 3.5 }, { 5.0, 5.0 }, { 12.0, 7.0 } };
    for (const Case& c : cases) {
        EXPECT_EQ(progressiveJogLength(c.largestShift, 3.5), c.jog) << c.largestShift;
        EXPECT_EQ(progressiveJogLength(c.largestShift, 0.0), c.jog) << c.largestShift;
    }

    // Five ticks 1 mm apart spread to 25.2 mm: the outer labels move 10.6
    // mm, so the jogs run 7 mm and the texts' middles stand at 20 + 7 +
    // 1.75 + 3.1.
    QList<ProjectedDimension> crowd;
    for (int i = 0; i < 5; ++i) {
        crowd.append(member(i, 3));
    }
    alignProgressiveLabels(pointers(crowd), 3.5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(crowd[i].lineWork.textAnchor.x(), 2 + (i - 2) * 6.3, kEps) << i;
        EXPECT_NEAR(crowd[i].lineWork.textAnchor.y(), -31.85, kEps) << i;
    }
    // The middle one stays on its tick, which runs straight on.
    EXPECT_EQ(crowd[2].lineWork.extensionLines.size(), 2);
}

TEST(AlignProgressiveLabels, ACrowdTooWideForShortJogsTakesASecondRow)
{
    // Nine ticks 1 mm apart, their values standing up ("50" is 6.2 across
    // and 8.3 along at 3.5 mm). In one row they would reach 21.2 from their
    // ticks; in two rows 3.6 apart they spread from -10.4 to 18.4. The jogs
    // run 7; the inner values begin at 20 + 7 + 1.75, their middles 4.15
    // on, the outer ones 8.3 + 1.75 further, past the inner values, their
    // lines passing 3.6 from them.
    QList<ProjectedDimension> crowd;
    for (int i = 0; i < 9; ++i) {
        crowd.append(member(i, 3));
        crowd.back().lineWork.textAngleDeg = 90;
    }
    alignProgressiveLabels(pointers(crowd), 3.5);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const DimensionLineWork& work = crowd[i].lineWork;
        EXPECT_NEAR(work.textAnchor.x(), -10.4 + 3.6 * i, kEps);
        EXPECT_NEAR(work.textAnchor.y(), i % 2 == 0 ? -32.9 : -42.95, kEps);
        // The middle one, at 4, stays on its tick.
        ASSERT_EQ(work.extensionLines.size(), i == 4 ? 2 : 6);
        if (i != 4)
            EXPECT_NEAR(work.extensionLines[3].y(), -27, kEps) << "the jog";
        EXPECT_NEAR(work.extensionLines.back().x(), work.textAnchor.x(), kEps);
        EXPECT_NEAR(work.extensionLines.back().y(), work.textAnchor.y() + 4.15, kEps);
    }
}

TEST(AlignProgressiveLabels, OnePositionInSeveralGroupsStandsOnce)
{
    // Ticks at x 0 in two stacked groups with the same value share the place
    // at the end of both lines, so nothing needs to move aside; a different
    // value on the same line is spread like any neighbour.
    QList<ProjectedDimension> same { member(0, 3), member(0, 3), member(20, 3) };
    alignProgressiveLabels(pointers(same), 3.5);
    for (const ProjectedDimension& d : same) {
        EXPECT_EQ(d.lineWork.extensionLines.size(), 2);
        EXPECT_NEAR(d.lineWork.textAnchor.x(), d.lineWork.extensionLines.front().x(), kEps);
        EXPECT_NEAR(d.lineWork.textAnchor.y(), -23.1, kEps);
    }

    QList<ProjectedDimension> different { member(0, 3), member(0, 3) };
    different[1].text = "60";
    alignProgressiveLabels(pointers(different), 3.5);
    EXPECT_NEAR(different[0].lineWork.textAnchor.x(), -3.15, kEps);
    EXPECT_NEAR(different[1].lineWork.textAnchor.x(), 3.15, kEps);
}

TEST(AlignProgressiveLabelRows, GroupsStackedOnOneSideShareTheRowPastTheOutermost)
{
    // Two groups above the view, each tick rising from y 0: the inner one's
    // ticks end at y -20 (x 0 and 20), the outer one's at -30 (x 10 and 30).
    // Their values share one row: the inner ticks run on to -30, and every
    // value begins there, its middle at -33.1; 10 mm apart they need no
    // jog. A group of the same side far off to the right keeps its own row,
    // as do one whose ticks point down and one far beyond the two.
    auto tick = [](double x, double end, const QString& view = "front") {
        ProjectedDimension d = member(x, 3);
        d.viewId = view;
        d.lineWork.extensionLines.back().setY(end);
        d.lineWork.textAnchor = QPointF(x, end - 3);
        // The baseline, 2 short of the tick's end, as far as this tick goes.
        d.lineWork.lineStart = d.lineWork.lineEnd = QPointF(x, end + 2);
        return d;
    };
    QList<ProjectedDimension> inner { tick(0, -20), tick(20, -20) };
    QList<ProjectedDimension> outer { tick(10, -30), tick(30, -30) };
    QList<ProjectedDimension> apart { tick(200, -20), tick(220, -20) };
    // The outer values reach 30 + 6.2 = 36.2 up, and jogged up to 12.25
    // further (with a text height to spare): a group whose ticks end beyond
    // 48.45 keeps its own row.
    QList<ProjectedDimension> far { tick(10, -50), tick(30, -50) };
    QList<ProjectedDimension> below { tick(0, 40), tick(20, 40) };
    for (ProjectedDimension& d : below) {
        d.lineWork.extensionLines.front().setY(30);
        d.lineWork.textAnchor.setY(43);
    }
    QList<ProjectedDimension> elsewhere { tick(10, -20, "top"), tick(30, -20, "top") };
    alignProgressiveLabelRows(
        { pointers(inner), pointers(outer), pointers(apart), pointers(below), pointers(elsewhere), pointers(far) },
        3.5);

    for (const QList<ProjectedDimension>* group : { &inner, &outer }) {
        for (const ProjectedDimension& d : *group) {
            const double x = d.lineWork.extensionLines.front().x();
            SCOPED_TRACE(x);
            ASSERT_EQ(d.lineWork.extensionLines.size(), 2);
            EXPECT_EQ(d.lineWork.extensionLines.back(), QPointF(x, -30));
            EXPECT_NEAR(d.lineWork.textAnchor.x(), x, kEps);
            EXPECT_NEAR(d.lineWork.textAnchor.y(), -33.1, kEps);
        }
    }
    for (const QList<ProjectedDimension>* group : { &apart, &elsewhere }) {
        for (const ProjectedDimension& d : *group) {
            EXPECT_EQ(d.lineWork.extensionLines.back().y(), -20);
            EXPECT_NEAR(d.lineWork.textAnchor.y(), -23.1, kEps);
        }
    }
    for (const ProjectedDimension& d : far) {
        EXPECT_EQ(d.lineWork.extensionLines.back().y(), -50);
        EXPECT_NEAR(d.lineWork.textAnchor.y(), -53.1, kEps);
    }
    for (const ProjectedDimension& d : below) {
        EXPECT_EQ(d.lineWork.extensionLines.back().y(), 40);
        EXPECT_NEAR(d.lineWork.textAnchor.y(), 43.1, kEps);
    }
}

} // namespace
} // namespace velto
