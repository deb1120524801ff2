/*
 * Runs the planning from solid to finished plan: shapes are drilled with OpenCASCADE, indexed as a
 * part, scanned for holes and handed to the planner, whose callouts, position dimensions,
 * progressive chains and messages are checked. The index and the holes have to describe the same
 * shape, because the plan names circles and vertices by ids such as "P/E3", numbered from 1; one
 * test mismatches them to get the messages. Hole indices in the plan count from 0 into the vector
 * passed in, so that vector must keep its order. The last tests cover the axis helpers and the
 * datum table of a whole model.
 */
#include "planning/holes/HoleDimensioning.h"
#include "planning/holes/HoleDimensionAxes.h"

#include "core/PartIndex.h"
#include "recognition/holes/HoleRecognition.h"

#include "tests/planning/PlanningFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>

using namespace velto;

namespace {

const gp_Dir kUp(0, 0, 1);
const gp_Dir kDown(0, 0, -1);

// 100 x 40 x 10 plate with through holes of diameter 6.6 along Z at
// x = 20, 40, 60, 80 and y = 20.
TopoDS_Shape rowPlate()
{
    TopoDS_Shape plate = test::makeBox(100, 40, 10);
    // The cutter starts 5 below the plate and is 20 long, so it runs from z = -5 to 15 and leaves
    // through both faces of the 10 thick plate.
    for (const double x : { 20.0, 40.0, 60.0, 80.0 })
        plate = test::drilled(plate, gp_Pnt(x, 20, -5), kUp, 6.6, 20);
    return plate;
}

// The number of a part-scoped id "P/<letter><n>"; 0 when it is not one.
int scopedNumber(const QString& id, QChar letter)
{
    const QString prefix = QStringLiteral("P/") + letter;
    if (!id.startsWith(prefix))
        return 0;
    // toInt gives 0 for text that is not a number, so a bad number and a wrong prefix end the same
    // way. Ids start at 1, which keeps 0 free for this.
    return id.mid(prefix.size()).toInt();
}

// The pilot circle named by the id: its radius and its centre.
const EdgeRecord* edgeOf(const PartIndex& part, const QString& id)
{
    // An id that does not parse gives 0 and is turned away here together with numbers past the
    // end, before the subtraction below makes an index of it.
    const int n = scopedNumber(id, QLatin1Char('E'));
    if (n < 1 || n > static_cast<int>(part.edges.size()))
        return nullptr;
    return &part.edges[static_cast<std::size_t>(n - 1)];
}

// Sorted (axis code, offset) pairs of the plan's dimensions, offsets rounded
// to 1e-6.
std::vector<std::pair<int, double>> axisOffsets(const HoleDimensioningPlan& plan)
{
    std::vector<std::pair<int, double>> result;
    for (const HolePositionDimension& d : plan.positionDimensions) {
        // axisIndexOfCode counts from 0 while gp_Pnt::Coord counts from 1.
        const int c = axisIndexOfCode(d.axis) + 1;
        const double offset = d.holePoint.Coord(c) - d.datumPoint.Coord(c);
        // The rounding removes the noise of the geometry, so the tests can compare with plain
        // equality.
        result.emplace_back(d.axis, std::round(offset * 1e6) / 1e6);
    }
    // Sorted so that the comparison does not depend on the order in which the plan lists its
    // dimensions.
    std::sort(result.begin(), result.end());
    return result;
}

TEST(HoleDimensioning, PartWithoutHolesGivesAnEmptyPlan)
{
    const PartIndex part = test::indexOnePart(test::makeBox(10, 10, 10));
    // An empty hole list is a normal input: it must not produce a message either.
    const HoleDimensioningPlan plan = dimensionHoles(part, {}, HolePositionStyle::PointDistance);
    EXPECT_TRUE(plan.callouts.empty());
    EXPECT_TRUE(plan.positionDimensions.empty());
    EXPECT_TRUE(plan.progressiveChains.empty());
    EXPECT_TRUE(plan.messages.isEmpty());
}

TEST(HoleDimensioning, RowOfFourHolesFromDatumVertices)
{
    const TopoDS_Shape shape = rowPlate();
    const PartIndex part = test::indexOnePart(shape);
    const std::vector<HoleRecord> holes = recognizeHoles(shape).holes;
    ASSERT_EQ(holes.size(), 4u);

    const HoleDimensioningPlan plan = dimensionHoles(part, holes, HolePositionStyle::PointDistance);
    EXPECT_TRUE(plan.messages.isEmpty()) << plan.messages.join('\n').toStdString();
    // Four holes of equal size and depth share one callout, which carries the count instead of
    // being repeated.
    ASSERT_EQ(plan.callouts.size(), 1u);
    const HoleCallout& callout = plan.callouts.front();
    EXPECT_EQ(callout.count, 4);
    EXPECT_EQ(callout.holes, (std::vector<std::uint64_t> { 0, 1, 2, 3 }));
    EXPECT_DOUBLE_EQ(callout.diameter, 6.6);
    // A through hole has no depth to write and dimensionHoles is given no colour rules, so both
    // texts stay empty and the callout is the bare diameter.
    EXPECT_EQ(callout.prefix, QString());
    EXPECT_EQ(callout.suffix, QString());
    EXPECT_EQ(callout.holeClass, HoleClass::Unclassified);
    EXPECT_EQ(callout.ruleIndex, -1);
    // Carried by the first hole's circle at its entry.
    const EdgeRecord* carrier = edgeOf(part, callout.edgeId);
    ASSERT_NE(carrier, nullptr) << callout.edgeId.toStdString();
    EXPECT_TRUE(carrier->isCircle);
    EXPECT_NEAR(carrier->circleRadius, 3.3, 1e-9);
    EXPECT_LT(carrier->circleCenter.Distance(holes[0].entryPoint), 1e-6);

    // Four along X from x = 0, and the shared y = 20 once.
    const std::vector<std::pair<int, double>> expected { { 1, 20 }, { 1, 40 }, { 1, 60 }, { 1, 80 }, { 2, 20 } };
    EXPECT_EQ(axisOffsets(plan), expected);
    for (const HolePositionDimension& d : plan.positionDimensions) {
        const int datum = scopedNumber(d.datumVertexId, QLatin1Char('V'));
        ASSERT_GE(datum, 1) << d.datumVertexId.toStdString();
        // The distance has to be exactly 0: the datum point must be the named vertex's own point,
        // not one worked out nearby.
        EXPECT_EQ(part.vertices[static_cast<std::size_t>(datum - 1)].point.Distance(d.datumPoint), 0.0);
        // The datum has to lie at the part's lowest value along the measured axis; its other two
        // coordinates are left open here.
        EXPECT_DOUBLE_EQ(d.datumPoint.Coord(axisIndexOfCode(d.axis) + 1), 0.0);
        EXPECT_TRUE(d.holePoint.IsEqual(holes[d.holeIndex].entryPoint, 0.0));
        const EdgeRecord* pilot = edgeOf(part, d.holeEdgeId);
        ASSERT_NE(pilot, nullptr);
        // The circle's centre comes from the edge geometry and the entry point from the
        // recognition, so these two are compared with a tolerance.
        EXPECT_LT(pilot->circleCenter.Distance(holes[d.holeIndex].entryPoint), 1e-6);
        EXPECT_FALSE(d.hasCustomAxis);
        EXPECT_FALSE(d.positionToleranceEnabled);
    }
}

TEST(HoleDimensioning, RowOfFourHolesInProgressiveChains)
{
    const TopoDS_Shape shape = rowPlate();
    const PartIndex part = test::indexOnePart(shape);
    const std::vector<HoleRecord> holes = recognizeHoles(shape).holes;
    const HoleDimensioningPlan plan = dimensionHoles(part, holes, HolePositionStyle::Progressive);
    // The two styles exclude each other: progressive fills the chains and leaves the single
    // dimensions empty.
    EXPECT_TRUE(plan.positionDimensions.empty());
    ASSERT_EQ(plan.progressiveChains.size(), 2u);

    // Both chains are expected to start from one shared vertex, the plate's lowest corner at (0,
    // 0, 0).
    const QString origin = QStringLiteral("P/V%1").arg(test::vertexAt(part, gp_Pnt(0, 0, 0)));
    const ProgressiveHoleChain& alongX = plan.progressiveChains[0];
    const ProgressiveHoleChain& alongY = plan.progressiveChains[1];
    EXPECT_EQ(alongX.axis, 1);
    EXPECT_EQ(alongY.axis, 2);
    for (const ProgressiveHoleChain* chain : { &alongX, &alongY }) {
        EXPECT_EQ(chain->originVertexId, origin);
        EXPECT_EQ(chain->originPoint.Distance(gp_Pnt(0, 0, 0)), 0.0);
    }
    std::vector<double> xs;
    for (const ProgressiveHoleEntry& entry : alongX.entries)
        xs.push_back(std::round(entry.holePoint.X() * 1e6) / 1e6);
    // Sorted before comparing, so the order of the entries within a chain is left open.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<double> { 20, 40, 60, 80 }));
    // All four holes have y = 20, so a single tick covers them along Y.
    ASSERT_EQ(alongY.entries.size(), 1u);
    EXPECT_NEAR(alongY.entries[0].holePoint.Y(), 20.0, 1e-9);
}

TEST(HoleDimensioning, EveryHoleGroupHasATickOfItsOwnWhereTicksAreShared)
{
    // One tick stands for all holes at its coordinate. Four sizes on the
    // corners of a 80 x 50 rectangle share every coordinate with a neighbour:
    // four ticks (x 30, 110; y 25, 75) for four groups. A bolt circle of
    // Ø9 holes on the centre lines (45, 85, 125 by 20, 60, 100) around a Ø20
    // bore at (85, 60): six ticks, the bore's two coordinates shared.
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        std::size_t ticks;
        std::set<double> diameters; // one group each
    };
    // Each cutter starts 1 below the plate and is 22 long, so it passes through the full thickness
    // of 20.
    auto plate = [](double dx, double dy, const std::vector<std::array<double, 3>>& holes) {
        TopoDS_Shape shape = test::makeBox(dx, dy, 20);
        for (const auto& [x, y, diameter] : holes)
            shape = test::drilled(shape, gp_Pnt(x, y, -1), kUp, diameter, 22);
        return shape;
    };
    // In the rectangle, x = 30 is shared by Ø6 and Ø10, x = 110 by Ø8 and Ø12, y = 25 by Ø6 and
    // Ø8, y = 75 by Ø10 and Ø12. Taking the first listed hole at every tick would name Ø6, Ø8, Ø6
    // and Ø10 and leave Ø12 out. One choice that works is Ø6 at x = 30, Ø12 at x = 110, Ø8 at y =
    // 25 and Ø10 at y = 75.
    const Case cases[] = {
        { "rectangle of four sizes",
            plate(140, 100, { { 30, 25, 6 }, { 110, 25, 8 }, { 30, 75, 10 }, { 110, 75, 12 } }), 4, { 6, 8, 10, 12 } },
        { "bolt circle around a bore",
            plate(170, 120, { { 125, 60, 9 }, { 85, 100, 9 }, { 45, 60, 9 }, { 85, 20, 9 }, { 85, 60, 20 } }), 6,
            { 9, 20 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PartIndex part = test::indexOnePart(c.shape);
        const std::vector<HoleRecord> holes = recognizeHoles(c.shape).holes;
        const HoleDimensioningPlan plan = dimensionHoles(part, holes, HolePositionStyle::Progressive);
        // Both totals run over all chains together, because a group may get its tick along either
        // axis.
        std::size_t ticks = 0;
        std::set<double> named;
        for (const ProgressiveHoleChain& chain : plan.progressiveChains) {
            for (const ProgressiveHoleEntry& entry : chain.entries) {
                ++ticks;
                const HoleRecord& hole = holes[entry.holeIndex];
                // Rounded so that a recognized diameter equals the literal in the expected set.
                named.insert(std::round(hole.diameter * 1e6) / 1e6);
                // The tick names the hole it stands for: its point and its
                // pilot circle.
                EXPECT_LT(hole.entryPoint.Distance(entry.holePoint), 1e-9);
                const EdgeRecord* pilot = edgeOf(part, entry.holeEdgeId);
                ASSERT_NE(pilot, nullptr) << entry.holeEdgeId.toStdString();
                EXPECT_NEAR(2.0 * pilot->circleRadius, hole.diameter, 1e-6);
            }
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(named, c.diameters) << "a group without a tick of its own has no position";
    }
}

TEST(HoleDimensioning, HolesEnteringFromOppositeSidesChainApart)
{
    // Blind holes 5 deep into a 10 thick plate: two from the top, two from
    // the bottom, all of one size.
    TopoDS_Shape plate = test::makeBox(100, 40, 10);
    // The cutter starts inside the plate at z = 5 and runs 10 along the given direction, past the
    // surface. That leaves a blind hole 5 deep which opens on the side the cutter points to.
    plate = test::drilled(plate, gp_Pnt(20, 10, 5), kUp, 6, 10);
    plate = test::drilled(plate, gp_Pnt(40, 10, 5), kUp, 6, 10);
    plate = test::drilled(plate, gp_Pnt(60, 30, 5), kDown, 6, 10);
    plate = test::drilled(plate, gp_Pnt(80, 30, 5), kDown, 6, 10);
    const PartIndex part = test::indexOnePart(plate);
    const std::vector<HoleRecord> holes = recognizeHoles(plate).holes;
    ASSERT_EQ(holes.size(), 4u);

    const HoleDimensioningPlan plan = dimensionHoles(part, holes, HolePositionStyle::Progressive);
    // Callouts do not separate the entry sides: all four holes have the same size and depth and
    // share one text, although their positions are split below.
    ASSERT_EQ(plan.callouts.size(), 1u);
    EXPECT_EQ(plan.callouts[0].suffix, QStringLiteral(" depth 5"));
    // The holes entering downwards (-Z, from the top) sort first by their
    // direction key, then by axis.
    ASSERT_EQ(plan.progressiveChains.size(), 4u);
    // Pairs of the chain direction's Z and the axis code, in the order in which the plan must list
    // the chains.
    const std::pair<double, int> expected[] = { { -1, 1 }, { -1, 2 }, { 1, 1 }, { 1, 2 } };
    // The two holes on one side differ in x and share their y, 10 on top and 30 below, so each
    // side gets two ticks along X and one along Y.
    const std::size_t counts[] = { 2, 1, 2, 1 };
    for (std::size_t i = 0; i < 4; ++i) {
        const ProgressiveHoleChain& chain = plan.progressiveChains[i];
        EXPECT_DOUBLE_EQ(chain.direction.Z(), expected[i].first) << i;
        EXPECT_EQ(chain.axis, expected[i].second) << i;
        EXPECT_EQ(chain.entries.size(), counts[i]) << i;
        for (const ProgressiveHoleEntry& entry : chain.entries)
            EXPECT_DOUBLE_EQ(holes[entry.holeIndex].direction.Z(), chain.direction.Z());
    }
}

TEST(HoleDimensioning, CalloutsGroupHolesOfOneSizeAndDepth)
{
    // Through 6.6 at x = 20, blind 6.6 (5 deep from the top) at x = 50,
    // through 6.6005 at x = 80: the two through holes share one callout.
    TopoDS_Shape plate = test::makeBox(100, 40, 10);
    plate = test::drilled(plate, gp_Pnt(20, 20, -5), kUp, 6.6, 20);
    plate = test::drilled(plate, gp_Pnt(50, 20, 5), kUp, 6.6, 10);
    plate = test::drilled(plate, gp_Pnt(80, 20, -5), kUp, 6.6005, 20);
    const PartIndex part = test::indexOnePart(plate);
    const std::vector<HoleRecord> holes = recognizeHoles(plate).holes;
    ASSERT_EQ(holes.size(), 3u);

    // The plan's fixed words hold in a Japanese interface too.
    test::ScopedEnv japanese("VELTO_UI_LANGUAGE", QByteArray("ja"));
    const HoleDimensioningPlan plan = dimensionHoles(part, holes, HolePositionStyle::PointDistance);
    ASSERT_EQ(plan.callouts.size(), 2u);
    std::vector<std::pair<int, QString>> seen;
    for (const HoleCallout& c : plan.callouts) {
        seen.emplace_back(c.count, c.suffix);
        // A callout must not mix the two sorts: its holes are through exactly when its text has no
        // depth.
        for (const std::uint64_t h : c.holes)
            EXPECT_EQ(holes[h].through, c.suffix.isEmpty());
    }
    // The pairs sort by count first, which puts the single blind hole before the two through
    // holes.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen[0], std::make_pair(1, QStringLiteral(" depth 5")));
    EXPECT_EQ(seen[1], std::make_pair(2, QString()));
}

TEST(HoleDimensioning, ColourClassesGiveWordsAndTolerances)
{
    // Through holes: diameter 5 (a tap drill for M6) at x = 20, diameter 6 at
    // x = 50, and a counterbored 6.6 with an 11 x 6.5 counterbore from the top
    // at x = 80.
    TopoDS_Shape plate = test::makeBox(100, 40, 20);
    plate = test::drilled(plate, gp_Pnt(20, 20, -5), kUp, 5, 30);
    plate = test::drilled(plate, gp_Pnt(50, 10, -5), kUp, 6, 30);
    plate = test::drilled(plate, gp_Pnt(80, 20, -5), kUp, 6.6, 30);
    // The counterbore cutter starts at z = 13.5, and 20 - 13.5 gives the depth of 6.5.
    plate = test::drilled(plate, gp_Pnt(80, 20, 13.5), kUp, 11, 10);
    PartIndex part = test::indexOnePart(plate);
    std::vector<HoleRecord> holes = recognizeHoles(plate).holes;
    ASSERT_EQ(holes.size(), 3u);
    // The recognition order is not relied on. After sorting by X, index 0 is the tap drill, 1 the
    // Ø6 hole and 2 the counterbored one. This has to come before planning, since the plan refers
    // to holes by their index.
    std::sort(holes.begin(), holes.end(),
        [](const HoleRecord& a, const HoleRecord& b) { return a.entryPoint.X() < b.entryPoint.X(); });
    ASSERT_TRUE(holes[0].threadSuggestion.has_value());
    ASSERT_EQ(holes[2].kind, HoleKind::Counterbored);

    const std::vector<HoleColorRule> rules = defaultHoleColorRules();
    // In the sorted order: threaded, precision, precision.
    const RgbColor colours[] = { rules[2].color, rules[0].color, rules[0].color };
    for (std::size_t i = 0; i < 3; ++i) {
        // Every face of a hole gets the same colour, so the vote is unanimous. Face numbers start
        // at 1, hence the subtraction.
        for (const std::int32_t f : holes[i].faces)
            part.faces[static_cast<std::size_t>(f - 1)].colour = colours[i];
    }

    HoleDimensioningSettings settings;
    settings.colorRules = rules;
    // Finds a callout by its first hole, which is enough here because the three holes differ and
    // each has a callout to itself.
    auto calloutOf = [](const HoleDimensioningPlan& plan, std::uint64_t hole) -> const HoleCallout* {
        for (const HoleCallout& c : plan.callouts) {
            if (c.holes.front() == hole)
                return &c;
        }
        return nullptr;
    };

    HoleDimensioningPlan plan = dimensionHolesWithSettings(part, holes, settings);
    EXPECT_TRUE(plan.messages.isEmpty()) << plan.messages.join('\n').toStdString();
    ASSERT_EQ(plan.callouts.size(), 3u);
    const HoleCallout* threaded = calloutOf(plan, 0);
    const HoleCallout* precision = calloutOf(plan, 1);
    const HoleCallout* counterbored = calloutOf(plan, 2);
    ASSERT_TRUE(threaded && precision && counterbored);
    EXPECT_EQ(threaded->holeClass, HoleClass::Threaded);
    // The thread text replaces the diameter and already holds its M. The rule's own prefix is "M"
    // too, so the callout's prefix has to stay empty or the result would read "MM6".
    EXPECT_EQ(threaded->valueOverride, QStringLiteral("M6"));
    EXPECT_EQ(threaded->prefix, QString());
    EXPECT_FALSE(threaded->positionToleranceEnabled);
    EXPECT_EQ(precision->holeClass, HoleClass::Precision);
    EXPECT_EQ(precision->ruleIndex, 0);
    EXPECT_EQ(precision->suffix, QStringLiteral(" H7"));
    EXPECT_TRUE(precision->positionToleranceEnabled);
    EXPECT_DOUBLE_EQ(precision->positionTolerance, 0.02);
    // Colour recognition is off for counterbored holes.
    EXPECT_EQ(counterbored->holeClass, HoleClass::Unclassified);
    EXPECT_EQ(counterbored->suffix, QStringLiteral(" cbore Ø11 depth 6.5"));
    // Hole 1 alone is classed as precision at this point. Hole 2 has the same colour, but it has
    // no class yet and so no tolerance.
    for (const HolePositionDimension& d : plan.positionDimensions)
        EXPECT_EQ(d.positionToleranceEnabled, d.holeIndex == 1) << d.holeIndex;

    settings.counterbore.colorRecognitionEnabled = true;
    plan = dimensionHolesWithSettings(part, holes, settings);
    // The assignment above replaced the plan and its callouts, so the callout is looked up again.
    counterbored = calloutOf(plan, 2);
    ASSERT_NE(counterbored, nullptr);
    EXPECT_EQ(counterbored->holeClass, HoleClass::Precision);
    // The rule's suffix belongs to the diameter and comes first, ahead of the counterbore words.
    EXPECT_EQ(counterbored->suffix, QStringLiteral(" H7 cbore Ø11 depth 6.5"));

    // The thread text from the suggestion, or the diameter without one.
    const std::pair<std::optional<QString>, const char*> threads[] = {
        { QStringLiteral("M6"), "M6" },
        { QStringLiteral(" m8 "), "M8" },
        { QStringLiteral("UNC 1/4"), "MUNC 1/4" },
        { QString(), "M5" },
        { std::nullopt, "M5" },
    };
    // The designation is trimmed and put in capitals, so " m8 " becomes "M8". One that does not
    // start with M gets it in front, as "UNC 1/4" shows. An empty one counts like a missing
    // suggestion and falls back to the drilled diameter of 5, giving "M5".
    for (const auto& [designation, expected] : threads) {
        SCOPED_TRACE(expected);
        // A fresh copy for each case, so that one changed suggestion does not carry over into the
        // next.
        std::vector<HoleRecord> changed = holes;
        if (designation)
            changed[0].threadSuggestion->designation = *designation;
        else
            changed[0].threadSuggestion.reset();
        const HoleCallout* c = calloutOf(dimensionHolesWithSettings(part, changed, settings), 0);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->valueOverride.toStdString(), std::string(expected));
    }
}

TEST(HoleDimensioning, UserWordsInTheInterfaceLanguage)
{
    // A blind counterbored hole from the top of a 40 x 40 x 30 block:
    // counterbore 11 x 6.5, pilot 6.6 down to 20 with a flat bottom.
    TopoDS_Shape block = test::makeBox(40, 40, 30);
    // Both cutters run out through the top at z = 30: starting at 10 gives the depth of 20,
    // starting at 23.5 the counterbore's 6.5.
    block = test::drilled(block, gp_Pnt(20, 20, 10), kUp, 6.6, 30);
    block = test::drilled(block, gp_Pnt(20, 20, 23.5), kUp, 11, 10);
    const PartIndex part = test::indexOnePart(block);
    const std::vector<HoleRecord> holes = recognizeHoles(block).holes;
    ASSERT_EQ(holes.size(), 1u);
    ASSERT_EQ(holes[0].kind, HoleKind::Counterbored);
    ASSERT_FALSE(holes[0].through);

    const std::pair<QByteArray, const char*> cases[] = {
        { " JA_jp ", "ザグリØ11深さ6.5深さ20" },
        { "jp", " cbore Ø11 depth 6.5 depth 20" },
    };
    for (const auto& [language, expected] : cases) {
        SCOPED_TRACE(language.toStdString());
        test::ScopedEnv ui("VELTO_UI_LANGUAGE", language);
        // The settings are loaded inside the loop, after the language is set, because the loaders
        // choose the default words when they are called. This needs a store that holds no words of
        // its own.
        HoleDimensioningSettings settings;
        settings.colorRules = loadHoleColorRules();
        settings.holeDepthSymbol = loadHoleDepthSymbol();
        settings.counterbore = loadCounterboreSettings();
        const HoleDimensioningPlan plan = dimensionHolesWithSettings(part, holes, settings);
        ASSERT_EQ(plan.callouts.size(), 1u);
        EXPECT_EQ(plan.callouts[0].suffix.toStdString(), std::string(expected));
        // The call without settings keeps the English words in either language; loaded settings
        // are what brings in the translated ones.
        EXPECT_EQ(dimensionHoles(part, holes, HolePositionStyle::PointDistance).callouts[0].suffix,
            QStringLiteral(" cbore Ø11 depth 6.5 depth 20"));
    }
}

TEST(HoleDimensioning, TiedColoursLeaveTheHoleUnclassified)
{
    TopoDS_Shape plate = test::makeBox(100, 40, 10);
    plate = test::drilled(plate, gp_Pnt(50, 20, -5), kUp, 6, 20);
    PartIndex part = test::indexOnePart(plate);
    std::vector<HoleRecord> holes = recognizeHoles(plate).holes;
    ASSERT_EQ(holes.size(), 1u);
    // Two more faces of the plate listed with the hole, coloured with two
    // classes; the pilot bore has no colour.
    const std::vector<HoleColorRule> rules = defaultHoleColorRules();
    // faces[0] and faces[1] are the faces numbered 1 and 2, which are added to the hole below. One
    // normal and one threaded vote make a tie of 1 to 1.
    part.faces[0].colour = rules[1].color;
    part.faces[1].colour = rules[2].color;
    // Added to the hole's face list and not to its segments, so these faces are no pilot faces and
    // count only once the uncoloured bore has given no vote.
    holes[0].faces.insert(holes[0].faces.begin(), { 1, 2 });

    HoleDimensioningSettings settings;
    settings.colorRules = rules;
    const HoleDimensioningPlan plan = dimensionHolesWithSettings(part, holes, settings);
    // Messages number the holes from 1, so index 0 is reported as "Hole 1". The tie costs the hole
    // its class but not its callout.
    EXPECT_EQ(plan.messages, QStringList { QStringLiteral("Hole 1: colored faces match several hole classes") });
    ASSERT_EQ(plan.callouts.size(), 1u);
    EXPECT_EQ(plan.callouts[0].ruleIndex, -1);
    EXPECT_EQ(plan.callouts[0].holeClass, HoleClass::Unclassified);
}

TEST(HoleDimensioning, MessagesForMissingEdgesAndVertices)
{
    const std::vector<HoleRecord> holes = recognizeHoles(rowPlate()).holes;
    ASSERT_EQ(holes.size(), 4u);

    // The holes of another part: no circle fits them.
    const PartIndex plain = test::indexOnePart(test::makeBox(100, 40, 10));
    // The plain plate has datum vertices but no circles. Every hole is reported for itself, and
    // the callout the four would share is reported once more and left out.
    HoleDimensioningPlan plan = dimensionHoles(plain, holes, HolePositionStyle::PointDistance);
    const QStringList missingEdges {
        QStringLiteral("Hole 1: no circular edge matches the pilot diameter"),
        QStringLiteral("Hole 2: no circular edge matches the pilot diameter"),
        QStringLiteral("Hole 3: no circular edge matches the pilot diameter"),
        QStringLiteral("Hole 4: no circular edge matches the pilot diameter"),
    };
    // The group is named by its count and its diameter with two fixed decimals, so 6.6 reads
    // "6.60" here and not "6.6" as in the callout number format.
    EXPECT_EQ(plan.messages,
        missingEdges + QStringList { QStringLiteral("Callout 4-Ø6.60 skipped: no usable circular edge") });
    EXPECT_TRUE(plan.callouts.empty());
    EXPECT_TRUE(plan.positionDimensions.empty());

    // A part without vertices.
    PartIndex empty;
    empty.id = QStringLiteral("P");
    plan = dimensionHoles(empty, holes, HolePositionStyle::Progressive);
    // The missing datum is reported first and does not end the planning: the edge and callout
    // messages still follow.
    EXPECT_EQ(plan.messages,
        QStringList { QStringLiteral("No datum vertex found: position dimensions skipped") } + missingEdges
            + QStringList { QStringLiteral("Callout 4-Ø6.60 skipped: no usable circular edge") });
    EXPECT_TRUE(plan.progressiveChains.empty());

    // The progressive step on its own says so when it finds no origin.
    HoleDimensioningPlan direct;
    // Called directly because the full plan above reports the missing datum vertex instead, so
    // this message does not show up there.
    addProgressiveHoleDimensions(empty, holes, { 1, 2, 3, 4 }, direct);
    EXPECT_EQ(
        direct.messages, QStringList { QStringLiteral("No origin vertex found: progressive dimensions skipped") });
}

TEST(HoleDimensioning, ObliqueHoleIsMeasuredAcrossItsEntryFace)
{
    // A 60 x 40 x 20 block turned 30 degrees about Y, drilled through along
    // its own Z at (30, 15) of its top face.
    TopoDS_Shape block = test::drilled(test::makeBox(60, 40, 20), gp_Pnt(30, 15, -5), kUp, 8, 30);
    gp_Trsf turn;
    // The angle is in radians. The turn takes the block's X axis to (cos 30, 0, -sin 30) and its Z
    // axis to (sin 30, 0, cos 30), which is the line of the hole.
    turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)), 30.0 * std::numbers::pi / 180.0);
    // The last argument asks for a copy of the geometry, so the turned coordinates are in the
    // shape itself and not only in a location attached to it.
    const TopoDS_Shape shape = BRepBuilderAPI_Transform(block, turn, true).Shape();
    const PartIndex part = test::indexOnePart(shape);
    std::vector<HoleRecord> holes = recognizeHoles(shape).holes;
    ASSERT_EQ(holes.size(), 1u);
    const double s = std::sin(std::numbers::pi / 6.0);
    const double c = std::cos(std::numbers::pi / 6.0);
    // Absolute values, because a through hole may be recognized in either direction along its
    // axis.
    ASSERT_NEAR(std::abs(holes[0].direction.X()), s, 1e-9);
    ASSERT_NEAR(std::abs(holes[0].direction.Z()), c, 1e-9);

    HoleDimensioningSettings settings;
    settings.colorRules = defaultHoleColorRules();
    settings.colorRules[1].positionToleranceEnabled = true; // no class applies; custom axes carry none anyway
    HoleDimensioningPlan plan = dimensionHolesWithSettings(part, holes, settings);
    ASSERT_EQ(plan.positionDimensions.size(), 2u);
    const HolePositionDimension& u = plan.positionDimensions[0];
    const HolePositionDimension& v = plan.positionDimensions[1];
    EXPECT_EQ(u.customAxisLetter, QLatin1Char('u'));
    EXPECT_EQ(v.customAxisLetter, QLatin1Char('v'));
    for (const HolePositionDimension* d : { &u, &v }) {
        EXPECT_TRUE(d->hasCustomAxis);
        // Code 0 stands for no global axis; the direction is then in customAxisDirection.
        EXPECT_EQ(d->axis, 0);
        EXPECT_FALSE(d->positionToleranceEnabled);
    }
    // U is Y (the axis least along the hole); V = direction x U, turned so its
    // largest component is positive: (cos 30, 0, -sin 30).
    EXPECT_TRUE(u.customAxisDirection.IsEqual(gp_Dir(0, 1, 0), 1e-12));
    EXPECT_TRUE(v.customAxisDirection.IsEqual(gp_Dir(c, 0, -s), 1e-12));
    // From the lowest vertex along Y (y = 0) the hole lies 15 across.
    EXPECT_NEAR(u.holePoint.Y() - u.datumPoint.Y(), 15.0, 1e-9);
    EXPECT_NEAR(u.datumPoint.Y(), 0.0, 1e-12);
    // V is the block's own X turned with it, so along V the hole lies 30 from
    // the block's side at x = 0.
    const gp_XYZ vAxis = v.customAxisDirection.XYZ();
    EXPECT_NEAR(vAxis.Dot(v.holePoint.XYZ() - v.datumPoint.XYZ()), 30.0, 1e-9);
    // The turn is about the origin, so the block's side at x = 0 still passes through it and its
    // distance along V stays 0.
    EXPECT_NEAR(vAxis.Dot(v.datumPoint.XYZ()), 0.0, 1e-9);

    // Moved off every plane across it, the hole is measured along its two
    // smallest components: Y and X.
    holes[0].entryPoint.Translate(gp_Vec(holes[0].direction) * -1.0);
    plan = dimensionHolesWithSettings(part, holes, settings);
    std::vector<int> axes;
    for (const HolePositionDimension& d : plan.positionDimensions) {
        axes.push_back(d.axis);
        EXPECT_FALSE(d.hasCustomAxis);
    }
    // The hole direction has the sizes 0.5 along X, 0 along Y and 0.866 along Z. Z is dropped as
    // the largest, and the other two are listed in code order, not by size.
    EXPECT_EQ(axes, (std::vector<int> { 1, 2 }));
}

TEST(HoleDimensionAxes, InPlaneCodesAndPerpendicularDirections)
{
    const double r = std::sqrt(0.5);
    struct Case {
        gp_Dir direction;
        std::array<std::int32_t, 2> codes;
        gp_Dir u;
        gp_Dir v;
    };
    // U is the global axis least along the hole, with the earlier axis winning a tie, and V is
    // direction x U, flipped if needed. For (0, 1, 0), X and Z tie at 0, so U is X; Y x X is -Z,
    // which is turned to +Z. A hole pointing the opposite way along Z gets the same pair, so its
    // dimensions do not change sides.
    const Case cases[] = {
        { gp_Dir(0, 0, 1), { 1, 2 }, gp_Dir(1, 0, 0), gp_Dir(0, 1, 0) },
        { gp_Dir(0, 0, -1), { 1, 2 }, gp_Dir(1, 0, 0), gp_Dir(0, 1, 0) },
        { gp_Dir(1, 0, 0), { 2, 3 }, gp_Dir(0, 1, 0), gp_Dir(0, 0, 1) },
        { gp_Dir(0, 1, 0), { 1, 3 }, gp_Dir(1, 0, 0), gp_Dir(0, 0, 1) },
        // Equal X and Z: X is kept before Z; Y is least aligned.
        { gp_Dir(r, 0, r), { 1, 2 }, gp_Dir(0, 1, 0), gp_Dir(r, 0, -r) },
        // Equal X and Y: Z is strictly least aligned.
        { gp_Dir(r, r, 0), { 1, 3 }, gp_Dir(0, 0, 1), gp_Dir(r, -r, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.X() << " " << c.direction.Y() << " " << c.direction.Z());
        EXPECT_EQ(inPlaneAxisCodes(c.direction), c.codes);
        const auto [u, v] = perpendicularGlobalDirection(c.direction);
        EXPECT_TRUE(u.IsEqual(c.u, 1e-12)) << u.X() << " " << u.Y() << " " << u.Z();
        EXPECT_TRUE(v.IsEqual(c.v, 1e-12)) << v.X() << " " << v.Y() << " " << v.Z();
    }
    EXPECT_EQ(axisIndexOfCode(1), 0);
    EXPECT_EQ(axisIndexOfCode(2), 1);
    EXPECT_EQ(axisIndexOfCode(3), 2);
    // Code 0 falls through to the index of Z. A dimension with a custom axis carries this code, so
    // for it the result says nothing about the measured direction.
    EXPECT_EQ(axisIndexOfCode(0), 2);
}

// The model's lowest vertices lie on its bodies: a loose wireframe in a
// part and a part that is only a stray face are no datums.
TEST(HoleDimensionAxes, CommonDatumVerticesLieOnTheBodies)
{
    ModelIndex model;
    model.addPart(QStringLiteral("A"), QStringLiteral("a"), test::makeBlockWithLooseGeometry());
    // This face lies at -50 to -40 on X and Y and at z = -50, below the block on every axis, so it
    // would take all three datums if its vertices were counted.
    model.addPart(QStringLiteral("S"), QStringLiteral("stray"),
        BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(gp_Pnt(-50, -50, -50), gp_Pnt(-40, -50, -50),
                                    gp_Pnt(-40, -40, -50), gp_Pnt(-50, -40, -50), true)
                                    .Wire())
            .Face());
    const DatumVertexTable table = minimumVertices(model);
    for (int axis = 0; axis < 3; ++axis) {
        ASSERT_TRUE(table.found[static_cast<std::size_t>(axis)]);
        // The id starts with the part's id "A", not with its name "a".
        EXPECT_TRUE(table.ids[static_cast<std::size_t>(axis)].startsWith(QStringLiteral("A/V")));
        EXPECT_NEAR(table.points[static_cast<std::size_t>(axis)].Coord(axis + 1), 0.0, 1e-9) << axis;
    }
}

TEST(HoleDimensionAxes, CommonDatumVerticesOfAnAssembly)
{
    ModelIndex model;
    model.addPart(QStringLiteral("A"), QStringLiteral("a"), test::makeBox(10, 10, 10));
    gp_Trsf shift;
    // The second box starts at (-5, 3, 2). It is lowest along X with -5, while the first box at 0
    // stays lowest along Y and Z, so the three datums come from different parts.
    shift.SetTranslation(gp_Vec(-5, 3, 2));
    model.addPart(QStringLiteral("B"), QStringLiteral("b"),
        BRepBuilderAPI_Transform(test::makeBox(10, 10, 10), shift, true).Shape());
    const DatumVertexTable table = minimumVertices(model);
    EXPECT_TRUE(table.found[0] && table.found[1] && table.found[2]);
    EXPECT_TRUE(table.ids[0].startsWith(QStringLiteral("B/V")));
    EXPECT_DOUBLE_EQ(table.points[0].X(), -5.0);
    EXPECT_TRUE(table.ids[1].startsWith(QStringLiteral("A/V")));
    EXPECT_DOUBLE_EQ(table.points[1].Y(), 0.0);
    EXPECT_TRUE(table.ids[2].startsWith(QStringLiteral("A/V")));
    EXPECT_DOUBLE_EQ(table.points[2].Z(), 0.0);
    // The id names a vertex at that point.
    const int xVertex = table.ids[0].mid(3).toInt();
    // The text after "B/V" is the vertex number within its own part, counted from 1.
    EXPECT_EQ(model.parts[1].vertices[static_cast<std::size_t>(xVertex - 1)].point.Distance(table.points[0]), 0.0);

    // An empty model is allowed; the found flags say that the ids and points must not be used.
    EXPECT_FALSE(minimumVertices(ModelIndex()).found[0]);

    // A made-up datum that matches nothing in the table, so each result below shows whether the
    // dimension's own vertex or the common one was taken.
    HolePositionDimension own;
    own.datumVertexId = QStringLiteral("A/V9");
    own.datumPoint = gp_Pnt(1, 2, 3);
    own.axis = 1;
    // With false the common vertex of the measured axis replaces the dimension's own, with true
    // its own is kept. Axis code 1 reads table entry 0.
    EXPECT_EQ(holeDatumVertex(own, false, table).id, table.ids[0]);
    EXPECT_EQ(holeDatumVertex(own, true, table).id, QStringLiteral("A/V9"));
    own.axis = 3;
    EXPECT_EQ(holeDatumVertex(own, false, table).id, table.ids[2]);
    // The table covers just the three global axes, so a dimension along a custom axis keeps its
    // own vertex even when the common ones are asked for.
    own.hasCustomAxis = true;
    EXPECT_EQ(holeDatumVertex(own, false, table).id, QStringLiteral("A/V9"));
    own.hasCustomAxis = false;
    // A table without any vertex found must leave the dimension as it is, the point along with the
    // id.
    const HoleDatum unchanged = holeDatumVertex(own, false, DatumVertexTable());
    EXPECT_EQ(unchanged.id, QStringLiteral("A/V9"));
    EXPECT_EQ(unchanged.point.Distance(gp_Pnt(1, 2, 3)), 0.0);
}

} // namespace
