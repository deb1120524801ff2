#include "recognition/holes/HolePatterns.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velto {
namespace {

HoleRecord holeAt(double x, double y, double diameter = 6.0, HoleKind kind = HoleKind::Plain,
    const gp_Dir& direction = gp_Dir(0, 0, 1))
{
    HoleRecord hole;
    hole.kind = kind;
    hole.entryPoint = gp_Pnt(x, y, 0);
    hole.direction = direction;
    hole.diameter = diameter;
    return hole;
}

std::vector<HoleRecord> onCircle(double radius, const std::vector<double>& degrees)
{
    std::vector<HoleRecord> holes;
    for (const double deg : degrees)
        holes.push_back(holeAt(radius * std::cos(deg * M_PI / 180), radius * std::sin(deg * M_PI / 180)));
    return holes;
}

std::vector<HoleRecord> alongX(const std::vector<double>& xs)
{
    std::vector<HoleRecord> holes;
    for (const double x : xs)
        holes.push_back(holeAt(x, 5));
    return holes;
}

TEST(HolePatterns, CircularAndLinearTests)
{
    const struct {
        const char* name;
        std::vector<HoleRecord> holes;
        int patterns;
        HolePatternKind kind;
        double pitch;
        double pcd;
    } cases[] = {
        { "three evenly on R50", onCircle(50, { 0, 120, 240 }), 1, HolePatternKind::Circular, 120, 100 },
        { "six evenly on R20", onCircle(20, { 30, 90, 150, 210, 270, 330 }), 1, HolePatternKind::Circular, 60, 40 },
        // Their mean is the centre; four or more may be spaced unevenly.
        { "four unevenly, centred", onCircle(50, { 0, 60, 180, 240 }), 1, HolePatternKind::Circular, 0, 100 },
        // Mean off the centre by about 2: the distances from it spread too far.
        { "four unevenly, off centre", onCircle(50, { 0, 30, 180, 200 }), 0, {}, 0, 0 },
        // Three holes lie on some circle, but uneven gaps are not a pattern
        // and they are not in a row either.
        { "three at 0, 90, 180", onCircle(50, { 0, 90, 180 }), 0, {}, 0, 0 },
        { "row 0, 10, 20", alongX({ 0, 10, 20 }), 1, HolePatternKind::Linear, 10, 0 },
        { "row of five, pitch 12.5", alongX({ 0, 12.5, 25, 37.5, 50 }), 1, HolePatternKind::Linear, 12.5, 0 },
        { "row 0, 10, 25", alongX({ 0, 10, 25 }), 0, {}, 0, 0 },
        { "two holes", alongX({ 0, 10 }), 0, {}, 0, 0 },
        { "within 0.05 of the row", { holeAt(0, 5), holeAt(10, 5.04), holeAt(20, 5) }, 1, HolePatternKind::Linear, 10,
            0 },
        { "0.1 off the row", { holeAt(0, 5), holeAt(10, 5.1), holeAt(20, 5) }, 0, {}, 0, 0 },
        { "all in one spot", alongX({ 3, 3, 3 }), 0, {}, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<HolePattern> patterns = groupHolePatterns(c.holes);
        ASSERT_EQ(static_cast<int>(patterns.size()), c.patterns);
        if (c.patterns == 0)
            continue;
        EXPECT_EQ(patterns[0].kind, c.kind);
        EXPECT_NEAR(patterns[0].pitch, c.pitch, 1e-9);
        EXPECT_NEAR(patterns[0].pitchCircleDiameter, c.pcd, 1e-9);
        EXPECT_EQ(patterns[0].holes.size(), c.holes.size());
    }
}

TEST(HolePatterns, RowRunsFromTheFirstOfTheFarthestPair)
{
    // Listed 20, 0, 10: the farthest pair is (20, 0), so the row runs from
    // x = 20 towards -X and its holes come in that order.
    const std::vector<HolePattern> patterns = groupHolePatterns(alongX({ 20, 0, 10 }));
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0].holes, (std::vector<std::uint64_t> { 0, 2, 1 }));
    EXPECT_TRUE(patterns[0].direction.IsEqual(gp_Dir(-1, 0, 0), 1e-12));
    EXPECT_TRUE(patterns[0].location.IsEqual(gp_Pnt(20, 5, 0), 1e-12));
    EXPECT_DOUBLE_EQ(patterns[0].pitch, 10.0);
}

TEST(HolePatterns, CircleCentreIsInTheEntryPlaneOfTheHoles)
{
    std::vector<HoleRecord> holes = onCircle(30, { 0, 120, 240 });
    for (HoleRecord& hole : holes)
        hole.entryPoint.Translate(gp_Vec(100, -40, 7));
    const std::vector<HolePattern> patterns = groupHolePatterns(holes);
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_TRUE(patterns[0].location.IsEqual(gp_Pnt(100, -40, 7), 1e-9));
    EXPECT_TRUE(patterns[0].direction.IsEqual(gp_Dir(0, 0, 1), 1e-12));
    EXPECT_EQ(patterns[0].holes, (std::vector<std::uint64_t> { 0, 1, 2 }));
}

TEST(HolePatterns, OnlyLikeHolesArePatternedAndEachHoleOnce)
{
    // Holes 0, 2, 4 form a row; 1 and 3 are of another diameter or kind.
    // Opposite directions still count as parallel.
    std::vector<HoleRecord> holes { holeAt(0, 0), holeAt(5, 0, 6.02),
        holeAt(10, 0, 6.005, HoleKind::Plain, gp_Dir(0, 0, -1)), holeAt(15, 0, 6.0, HoleKind::Counterbored),
        holeAt(20, 0) };
    std::vector<HolePattern> patterns = groupHolePatterns(holes);
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0].holes, (std::vector<std::uint64_t> { 0, 2, 4 }));

    // A tilted direction (0.002 rad) leaves only two parallel holes: none.
    holes[2].direction = gp_Dir(std::sin(0.002), 0, std::cos(0.002));
    EXPECT_TRUE(groupHolePatterns(holes).empty());

    // All four are candidates together and form nothing; the first three,
    // which would form a row on their own, are not tried again.
    std::vector<HoleRecord> taken = alongX({ 0, 10, 20, 45 });
    EXPECT_TRUE(groupHolePatterns(taken).empty());
}

TEST(HoleRecords, NamesThreadsAndOverhang)
{
    EXPECT_EQ(holeKindName(HoleKind::Plain), QStringLiteral("plain"));
    EXPECT_EQ(holeKindName(HoleKind::Counterbored), QStringLiteral("counterbored"));
    EXPECT_EQ(holeKindName(HoleKind::Countersunk), QStringLiteral("countersunk"));
    EXPECT_EQ(holeKindName(HoleKind::Tapered), QStringLiteral("tapered"));
    EXPECT_EQ(holeKindName(HoleKind::MultiStep), QStringLiteral("multi-step"));
    EXPECT_EQ(holeKindName(static_cast<HoleKind>(5)), QStringLiteral("hole"));
    EXPECT_EQ(holePatternKindName(HolePatternKind::Linear), QStringLiteral("linear"));
    EXPECT_EQ(holePatternKindName(HolePatternKind::Circular), QStringLiteral("circular"));
    EXPECT_EQ(holePatternKindName(static_cast<HolePatternKind>(-1)), QStringLiteral("pattern"));

    const struct {
        double diameter;
        const char* designation; // null: none
        double tapDrill;
    } threads[] = {
        { 1.25, "M1.6", 1.25 },
        { 1.6, "M2", 1.6 },
        { 2.0, "M2.5", 2.05 },
        { 4.2, "M5", 4.2 },
        { 5.0, "M6", 5.0 },
        { 5.1, "M6", 5.0 },
        { 6.8, "M8", 6.75 },
        { 10.2, "M12", 10.25 },
        { 26.5, "M30", 26.5 },
        { 5.2, nullptr, 0 },
        { 1.0, nullptr, 0 },
        { 27.0, nullptr, 0 },
        { 0.0, nullptr, 0 },
        { std::nan(""), nullptr, 0 },
    };
    for (const auto& t : threads) {
        SCOPED_TRACE(t.diameter);
        const std::optional<ThreadSuggestion> thread = tapDrillThread(t.diameter);
        if (!t.designation) {
            EXPECT_FALSE(thread.has_value());
            continue;
        }
        ASSERT_TRUE(thread.has_value());
        EXPECT_EQ(thread->designation, QString::fromLatin1(t.designation));
        EXPECT_NEAR(thread->tapDrillDiameter, t.tapDrill, 1e-12);
    }

    HoleRecord hole;
    hole.diameter = 6;
    EXPECT_DOUBLE_EQ(hole.centerlineOverhang(), 2.0);
    hole.diameter = 12;
    EXPECT_DOUBLE_EQ(hole.centerlineOverhang(), 3.0);

    // Without segments the centre line runs over the depth; a negative
    // overhang counts as none.
    hole.entryPoint = gp_Pnt(1, 2, 3);
    hole.direction = gp_Dir(1, 0, 0);
    hole.depth = 7;
    const HoleCenterline line = holeCenterline(hole, -5);
    EXPECT_TRUE(line.start.IsEqual(gp_Pnt(1, 2, 3), 1e-12));
    EXPECT_TRUE(line.end.IsEqual(gp_Pnt(8, 2, 3), 1e-12));
}

} // namespace
} // namespace velto
