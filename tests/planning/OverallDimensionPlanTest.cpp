// Which axes a part's overall plan asks for, by archetype, and the refusals,
// on graphs written by hand so that each rule is met on its own.
#include "planning/plans/OverallDimensionPlan.h"
#include "planning/audit/DimensionSlots.h"

#include "core/PartIndex.h"
#include "recognition/graph/FeatureGraph.h"

#include "tests/console/QStringPrinter.h"
#include "tests/planning/PlanningFixtures.h"

#include <QJsonArray>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <gtest/gtest.h>

using namespace velto;

namespace {

Feature feature(const QString& id, FeatureKind kind, const QJsonObject& params = {})
{
    Feature f;
    f.id = id;
    f.kind = kind;
    f.params = params;
    return f;
}

Feature bend(int n, const QJsonValue& axis)
{
    QJsonObject params;
    if (!axis.isUndefined())
        params.insert(QStringLiteral("axis"), axis);
    return feature(QStringLiteral("bend-%1").arg(n), FeatureKind::Bend, params);
}

FeatureGraph graphOf(const QString& archetype, std::vector<Feature> features)
{
    FeatureGraph graph;
    graph.archetype = archetype;
    graph.features = std::move(features);
    return graph;
}

QStringList axesOf(const OverallDimensionPlan& plan)
{
    QStringList axes;
    for (const QJsonValue& intent : plan.plan.value(QStringLiteral("intents")).toArray())
        axes << intent.toObject().value(QStringLiteral("axis")).toString();
    return axes;
}

const PartIndex& block()
{
    static const PartIndex part = test::indexOnePart(BRepPrimAPI_MakeBox(100.0, 50.0, 20.0).Shape());
    return part;
}

} // namespace

TEST(OverallDimensionPlan, PlateIntentsNameTheirOwnerAndAxis)
{
    const Feature overall = feature(QStringLiteral("overall"), FeatureKind::Overall);
    const OverallDimensionPlan plan = buildOverallPlan(block(), graphOf(QStringLiteral("plate"), { overall }));
    ASSERT_TRUE(plan.ok) << plan.error.toStdString();
    EXPECT_TRUE(plan.error.isEmpty());
    const QJsonArray intents = plan.plan.value(QStringLiteral("intents")).toArray();
    ASSERT_EQ(intents.size(), 3);
    const char* letters[] = { "x", "y", "z" };
    for (int i = 0; i < 3; ++i) {
        QJsonObject expected;
        expected.insert(QStringLiteral("feature"), QStringLiteral("overall"));
        expected.insert(QStringLiteral("kind"), QStringLiteral("length"));
        expected.insert(QStringLiteral("axis"), QString::fromLatin1(letters[i]));
        expected.insert(QStringLiteral("owner"), QStringLiteral("P"));
        expected.insert(QStringLiteral("rationale"), QStringLiteral("overall boundary extent %1").arg(letters[i]));
        EXPECT_EQ(intents.at(i).toObject(), expected) << i;
    }
}

TEST(OverallDimensionPlan, AxesAndRefusalsByArchetype)
{
    const Feature overall = feature(QStringLiteral("overall"), FeatureKind::Overall);
    const QString noOverall = QStringLiteral("part \"P\" has no recognized overall feature");
    const QString differentAxes
        = QStringLiteral("part \"P\" bends around different axes; dimension the width manually");
    const QString notGlobal = QStringLiteral("part \"P\" bend axis is not a global axis; dimension the width manually");
    struct Case {
        const char* name;
        FeatureGraph graph;
        QStringList axes; // empty: refused with `error`
        QString error;
    };
    const Case cases[] = {
        { "prismatic", graphOf(QStringLiteral("prismatic"), { overall }), { "x", "y", "z" }, {} },
        { "shaft takes its length only", graphOf(QStringLiteral("turned-shaft"), { overall }), { "z" }, {} },
        { "bends about y", graphOf(QStringLiteral("bent-sheet"), { bend(1, "y"), overall, bend(2, "y") }), { "y" },
            {} },
        // Bends without an axis text before the first that has one are passed over.
        { "leading bends without axis",
            graphOf(
                QStringLiteral("bent-sheet"), { bend(1, QJsonValue::Undefined), bend(2, 3.0), bend(3, "x"), overall }),
            { "x" }, {} },
        { "bends about x and y", graphOf(QStringLiteral("bent-sheet"), { bend(1, "x"), bend(2, "y"), overall }), {},
            differentAxes },
        // A later bend without an axis breaks the common axis too.
        { "later bend without axis", graphOf(QStringLiteral("bent-sheet"), { bend(1, "y"), bend(2, ""), overall }), {},
            differentAxes },
        { "custom bend axis", graphOf(QStringLiteral("bent-sheet"), { bend(1, "custom"), bend(2, "custom"), overall }),
            {}, notGlobal },
        { "upper-case axis is no global axis", graphOf(QStringLiteral("bent-sheet"), { bend(1, "Y"), overall }), {},
            notGlobal },
        { "bent sheet without bends", graphOf(QStringLiteral("bent-sheet"), { overall }), {}, notGlobal },
        { "bent sheet without overall", graphOf(QStringLiteral("bent-sheet"), { bend(1, "y") }), {}, noOverall },
        { "plate without overall", graphOf(QStringLiteral("plate"), {}), {}, noOverall },
        { "shaft without overall", graphOf(QStringLiteral("turned-shaft"), {}), {}, noOverall },
        // Only the overall kind under the id "overall" counts.
        { "overall id of another kind",
            graphOf(QStringLiteral("plate"), { feature(QStringLiteral("overall"), FeatureKind::Step) }), {},
            noOverall },
        { "overall kind under another id",
            graphOf(QStringLiteral("plate"), { feature(QStringLiteral("overall-2"), FeatureKind::Overall) }), {},
            noOverall },
        { "box section", graphOf(QStringLiteral("box-section"), { overall }), {},
            QStringLiteral("overall boundary dimensions are supported for plate/prismatic parts; part \"P\" was "
                           "recognized as \"box-section\"") },
        { "angle", graphOf(QStringLiteral("angle"), { overall }), {},
            QStringLiteral("overall boundary dimensions are supported for plate/prismatic parts; part \"P\" was "
                           "recognized as \"angle\"") },
        // The archetype text is compared exactly.
        { "archetype case", graphOf(QStringLiteral("Plate"), { overall }), {},
            QStringLiteral("overall boundary dimensions are supported for plate/prismatic parts; part \"P\" was "
                           "recognized as \"Plate\"") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OverallDimensionPlan plan = buildOverallPlan(block(), c.graph);
        EXPECT_EQ(plan.ok, !c.axes.isEmpty());
        EXPECT_EQ(axesOf(plan), c.axes);
        EXPECT_EQ(plan.error, c.error);
        if (!plan.ok) {
            EXPECT_TRUE(plan.plan.isEmpty());
        }
    }
}

// The extents across a turned shaft's axis that no step diameter gives, as
// letters of the part frame (x and y across the axis, z along it). A tie rod
// 8.89 x 12.7 x 127 whose rod is 7.62 across has flat eyes: its 8.89 and
// 12.7 are no diameter of it. Round shafts need none across.
TEST(OverallDimensionPlan, AShaftGetsTheExtentsAcrossItsAxisThatNoDiameterGives)
{
    auto step = [](double diameter) {
        return feature(QStringLiteral("step-%1").arg(diameter), FeatureKind::Step,
            QJsonObject { { QStringLiteral("diameter"), diameter } });
    };
    auto overall = [](double x, double y, double z) {
        return feature(QStringLiteral("overall"), FeatureKind::Overall,
            QJsonObject { { QStringLiteral("x"), x }, { QStringLiteral("y"), y }, { QStringLiteral("z"), z } });
    };
    auto shaft = [](const gp_Dir& axis, std::vector<Feature> features) {
        FeatureGraph graph = graphOf(QStringLiteral("turned-shaft"), std::move(features));
        graph.axis = gp_Ax1(gp_Pnt(0, 0, 0), axis);
        graph.hasAxis = true;
        return graph;
    };
    const gp_Dir x(1, 0, 0);
    const gp_Dir y(0, 1, 0);
    const gp_Dir z(0, 0, 1);
    struct Case {
        const char* name;
        FeatureGraph graph;
        gp_Dir frameX;
        gp_Dir frameY;
        QStringList across;
    };
    const Case cases[] = {
        { "tie rod with flat eyes", shaft(z, { step(7.62), overall(8.89, 12.7, 127) }), x, y, { "x", "y" } },
        // The frame's x may lie along any world axis across the shaft.
        { "tie rod, frame x along y", shaft(z, { step(7.62), overall(8.89, 12.7, 127) }), y, x.Reversed(),
            { "x", "y" } },
        { "round shaft along z", shaft(z, { step(12), step(20), overall(20, 20, 90) }), x, y, {} },
        // Across an axis along x lie y and z; the length along x is no
        // extent across it.
        { "round shaft along x", shaft(x.Reversed(), { step(20), overall(90, 20, 20) }), y, z, {} },
        // A flat 3 deep on a 20 shaft along y leaves 17 along z: that
        // extent, and only that one, is no diameter.
        { "flat on a shaft along y", shaft(y, { step(20), overall(20, 80, 17) }), x, z.Reversed(), { "y" } },
        { "flat, frame turned", shaft(y, { step(20), overall(20, 80, 17) }), z, x, { "x" } },
        // Within 0.05 an extent is the diameter; beyond, it is not.
        { "diameter within 0.05", shaft(z, { step(20), overall(20.04, 19.96, 90) }), x, y, {} },
        { "diameter 0.06 off", shaft(z, { step(20), overall(20.06, 20, 90) }), x, y, { "x" } },
        { "no steps", shaft(z, { overall(20, 20, 90) }), x, y, { "x", "y" } },
        // Across a slanted axis, or along a slanted frame axis, the world
        // extents tell nothing.
        { "slanted shaft", shaft(gp_Dir(1, 1, 0), { step(7.62), overall(8.89, 12.7, 127) }), z, gp_Dir(1, -1, 0), {} },
        { "slanted frame", shaft(z, { step(7.62), overall(8.89, 12.7, 127) }), gp_Dir(1, 1, 0), gp_Dir(-1, 1, 0), {} },
        { "overall without extents", shaft(z, { step(7.62), feature("overall", FeatureKind::Overall) }), x, y, {} },
        { "no axis", graphOf(QStringLiteral("turned-shaft"), { step(7.62), overall(8.89, 12.7, 127) }), x, y, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(turnedShaftAcrossAxes(c.graph, c.frameX, c.frameY), c.across);
        // The audit's base slot stays the length; the extents across are
        // added for the part.
        QStringList slots;
        for (const FeatureSlot& slot : requiredFeatureDimensions(QStringLiteral("overall"), c.graph))
            slots << slot.name;
        EXPECT_EQ(slots, QStringList { "z" });
    }
}

TEST(OverallDimensionPlan, PartWithoutBoundsIsRefusedBeforeItsArchetype)
{
    TopoDS_Compound nothing;
    BRep_Builder().MakeCompound(nothing);
    ModelIndex model;
    model.addPart(QStringLiteral("E"), QStringLiteral("empty"), nothing);
    const PartIndex& empty = model.parts.front();
    const OverallDimensionPlan plan = buildOverallPlan(
        empty, graphOf(QStringLiteral("box-section"), { feature(QStringLiteral("overall"), FeatureKind::Overall) }));
    EXPECT_FALSE(plan.ok);
    EXPECT_EQ(plan.error, QStringLiteral("part \"E\" has no recognized bounds"));
    EXPECT_TRUE(plan.plan.isEmpty());
}
