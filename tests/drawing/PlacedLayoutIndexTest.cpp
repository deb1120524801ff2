// The lane trials ask the index of the placed dimensions instead of walking
// the whole placed list; every answer must be the plain scan's. Here seeded
// random placed lists (two views, overlapping and nested, pinned lines with
// offsets that are not numbers, boxes without texts) are asked the same
// questions both ways.

#include "drawing/arrangement/PlacedLayoutIndex.h"
#include "drawing/arrangement/DimensionLaneFit.h"

#include "core/DimensionStyle.h"
#include "drawing/PlanarTextMetrics.h"

#include "tests/drawing/LaneScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace velto {
namespace {

struct RandomLayout {
    std::mt19937 random;
    std::uniform_real_distribution<double> unit { 0.0, 1.0 };

    explicit RandomLayout(unsigned seed)
        : random(seed)
    {
    }

    double between(double lo, double hi) { return lo + (hi - lo) * unit(random); }
    int pick(int count) { return int(unit(random) * count) % count; }

    Bounds2d box()
    {
        const double x = between(-20, 120);
        const double y = between(-20, 70);
        return { true, x, x + between(0.5, 30), y, y + between(0.5, 8) };
    }

    ViewSidePlacement sideLine()
    {
        ViewSidePlacement line;
        line.side = DimensionSide(pick(4));
        // Lanes are 10 apart: many lines share an offset exactly.
        line.offset = pick(4) == 0 ? between(0, 60) : 15.0 + 10.0 * pick(6);
        line.end1 = between(0, 100);
        line.end2 = between(0, 100);
        if (pick(5) == 0)
            line.end2 = line.end1 + 10.0 * (pick(3) - 1);
        line.spanMin = std::min(line.end1, line.end2);
        line.spanMax = std::max(line.end1, line.end2);
        line.pointOnly = pick(10) == 0;
        return line;
    }

    DrawingDimensionGeometry geometry(const QString& viewId)
    {
        DrawingDimensionGeometry geometry;
        geometry.viewId = viewId;
        geometry.kind = DrawingDimensionKind::Linear;
        geometry.bounds = box();
        const int texts = pick(3);
        for (int i = 0; i < texts; ++i) {
            Bounds2d text = box();
            text.valid = pick(8) != 0;
            geometry.texts.push_back({ text, QPointF(), QStringLiteral("12.5"), QString() });
        }
        return geometry;
    }

    PlacedDimension placed()
    {
        PlacedDimension dimension;
        dimension.geometry = geometry(pick(4) == 0 ? QStringLiteral("front") : QStringLiteral("top"));
        dimension.side = DimensionSide(pick(4));
        dimension.lane = pick(6);
        dimension.extentMin = between(-10, 100);
        dimension.extentMax = dimension.extentMin + between(0, 40);
        dimension.laneBased = pick(5) != 0;
        const int lines = 1 + pick(2);
        for (int i = 0; i < lines; ++i)
            dimension.sidePlacements.push_back(sideLine());
        return dimension;
    }
};

TEST(PlacedLayoutIndex, TrialAnswersAreThePlainScans)
{
    const PlanarTextMetrics metrics = makePlanarTextMetrics(DimensionStyle());
    for (const auto& [seed, grown] : std::vector<std::pair<unsigned, bool>> {
             { 1u, false }, { 2u, false }, { 3u, false }, { 4u, false }, { 1u, true }, { 5u, true } }) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << (grown ? ", grown" : ", made whole"));
        RandomLayout layout(seed);
        std::vector<PlacedDimension> placed;
        for (int i = 0; i < 120; ++i)
            placed.push_back(layout.placed());
        // A pinned line whose stored offset is not a number crosses nothing
        // and makes no side settled; an extent that is not a number holds no
        // lane.
        placed[7].sidePlacements.front().offset = std::numeric_limits<double>::quiet_NaN();
        placed[9].extentMax = std::numeric_limits<double>::quiet_NaN();
        // A grown index is made of the first few and takes in the rest one
        // at a time or several at once, as the arrangement adds what it
        // places.
        std::vector<PlacedDimension> held(placed.begin(), placed.begin() + (grown ? 5 : 120));
        PlacedLayoutIndex index(held, QStringLiteral("top"), metrics, PlacedLayoutIndex::Trials);
        while (held.size() < placed.size()) {
            const std::size_t from = held.size();
            const std::size_t count = std::min<std::size_t>(placed.size() - from, from % 2 == 0 ? 1 : 7);
            held.insert(
                held.end(), placed.begin() + std::ptrdiff_t(from), placed.begin() + std::ptrdiff_t(from + count));
            index.growTrials();
        }

        int collisions = 0;
        int occupied = 0;
        int crossings = 0;
        for (int trial = 0; trial < 400; ++trial) {
            const DrawingDimensionGeometry candidate
                = layout.geometry(trial % 9 == 0 ? QStringLiteral("front") : QStringLiteral("top"));
            const bool plainCollides = collidesWithPlaced(candidate, placed, metrics);
            ASSERT_EQ(index.collides(candidate), plainCollides) << trial;
            collisions += plainCollides ? 1 : 0;

            const DimensionSide side = DimensionSide(layout.pick(4));
            const double extentMin = layout.between(-10, 100);
            const double extentMax = extentMin + layout.between(0, 40);
            const int lane = layout.pick(7);
            const bool plainOccupied = test::isLaneOccupied(side, extentMin, extentMax, lane, placed);
            ASSERT_EQ(index.laneOccupied(side, extentMin, extentMax, lane), plainOccupied) << trial;
            occupied += plainOccupied ? 1 : 0;

            // One dimension walking out lane by lane: its side, ends and span
            // stay, its offset grows.
            ViewSidePlacement walking = layout.sideLine();
            const PlacedLayoutIndex::SideCrossings along = index.sideCrossingsFrom(walking);
            // Offsets a line's offset apart by exactly the 1e-6 the rule allows.
            for (double offset : { 0.0, 15.0, 15.0 + 1e-6, 15.0 + 1e-7, 25.0 - 1e-6, 25.0, 35.0, 52.5, 1e6 }) {
                walking.offset = offset;
                const int plain = countSideCrossings(walking, QStringLiteral("top"), placed);
                ASSERT_TRUE(along.fits(walking));
                ASSERT_EQ(along.at(offset), plain) << trial << " at " << offset;
                ASSERT_EQ(index.sideCrossings(walking, QStringLiteral("top")), plain) << trial;
                ASSERT_EQ(index.sideCrossings(walking, QStringLiteral("front")),
                    countSideCrossings(walking, QStringLiteral("front"), placed));
                crossings += plain;

                bool plainBeyond = true;
                for (const PlacedDimension& other : placed) {
                    if (other.geometry.viewId != QStringLiteral("top"))
                        continue;
                    for (const ViewSidePlacement& inner : other.sidePlacements) {
                        if (inner.side == walking.side && !inner.pointOnly && !(offset > inner.offset + 1e-6))
                            plainBeyond = false;
                    }
                }
                ASSERT_EQ(index.beyondEverySideLine(walking), plainBeyond) << trial << " at " << offset;
            }
        }
        // The layouts are busy enough that each answer comes out both ways.
        EXPECT_GT(collisions, 20);
        EXPECT_LT(collisions, 380);
        EXPECT_GT(occupied, 20);
        EXPECT_GT(crossings, 100);
    }
}

TEST(PlacedLayoutIndex, CrossingsOfAnotherWalkDoNotFit)
{
    const PlacedLayoutIndex index(
        {}, QStringLiteral("top"), makePlanarTextMetrics(DimensionStyle()), PlacedLayoutIndex::Trials);
    ViewSidePlacement line;
    line.side = DimensionSide::Top;
    line.end1 = 10;
    line.end2 = 30;
    line.spanMin = 10;
    line.spanMax = 30;
    const PlacedLayoutIndex::SideCrossings along = index.sideCrossingsFrom(line);
    ViewSidePlacement other = line;
    other.end2 = 31;
    other.spanMax = 31;
    EXPECT_FALSE(along.fits(other));
    other = line;
    other.side = DimensionSide::Bottom;
    EXPECT_FALSE(along.fits(other));
    other = line;
    other.offset = 40;
    EXPECT_TRUE(along.fits(other));
}

} // namespace
} // namespace velto
