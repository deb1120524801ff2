/*
 * Plans dimensions for the parts of one real STEP assembly and checks what must hold whatever
 * their sizes. Each part is recognized once and its graph planned twice, and the two plans must
 * read the same. A part that is not a turned shaft must be refused with the fixed message; for a
 * shaft, the entries must name sub-shapes of that part and have positive values.
 */
#include "planning/shaft/ShaftDimensionPlan.h"
#include "planning/shaft/ShaftSteps.h"

#include "core/PartIndex.h"
#include "recognition/features/FeatureRecognition.h"

#include "tests/planning/PlanningFixtures.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace velto;

namespace {

// Turns a plan into text so that one comparison covers it and a failure is readable. Ids, first
// references, values to 12 digits, axes and messages take part; points and directions do not.
QString planText(const ShaftDimensionPlan& plan)
{
    QString text;
    for (const auto* list : { &plan.diameters, &plan.lengths }) {
        for (const ShaftDimensionEntry& e : *list) {
            text += QStringLiteral("%1 %2 %3 %4\n")
                        .arg(e.id, e.firstRefId, QString::number(e.value, 'g', 12), QString::number(e.axis));
        }
    }
    return text + plan.messages.join(QLatin1Char('\n'));
}

TEST(ShaftPlansRealFiles, TurnedLeavesPlanTheSameTwice)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    // The assembly holds the turned leaves among the test parts; recognising
    // every leaf of the other files would only add time.
    const test::RealStepFile& file = test::realStepFile(QStringLiteral("trj3_as1-tc-214.stp"));
    ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
    for (const PartIndex& part : file.model().parts) {
        SCOPED_TRACE(part.id.toStdString());
        // Declared outside the assertion because the graph is needed after it.
        FeatureGraph graph;
        ASSERT_NO_THROW(graph = recognizeFeatures(part));
        const ShaftDimensionPlan plan = planShaftDimensions(part, graph);
        EXPECT_EQ(planText(plan), planText(planShaftDimensions(part, graph)));
        if (graph.archetype != QLatin1String("turned-shaft")) {
            EXPECT_EQ(plan.messages, QStringList { "part is not a recognized turned shaft" });
            continue;
        }
        for (const ShaftDimensionEntry& e : plan.diameters) {
            EXPECT_TRUE(test::namesSubShapeOf(part, e.firstRefId, QLatin1Char('E'))) << e.firstRefId.toStdString();
            EXPECT_GT(e.value, 0.0);
        }
        for (const ShaftDimensionEntry& e : plan.lengths) {
            EXPECT_TRUE(test::namesSubShapeOf(part, e.firstRefId, QLatin1Char('F'))) << e.firstRefId.toStdString();
            EXPECT_GT(e.value, 0.0);
        }
        // Printed for information only; these counts are not checked.
        std::cout << file.name.toStdString() << ' ' << part.id.toStdString() << ": "
                  << findShaftSteps(part, graph).size() << " steps, " << plan.diameters.size() << " diameters, "
                  << plan.lengths.size() << " lengths, " << plan.messages.size() << " messages\n";
    }
}

} // namespace
