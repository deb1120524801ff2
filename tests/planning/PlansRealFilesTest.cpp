#include "planning/blends/BlendCallouts.h"
#include "planning/holes/HoleDimensioning.h"

#include "core/PartIndex.h"
#include "recognition/features/FeatureRecognition.h"
#include "recognition/holes/HoleRecognition.h"

#include "tests/support/RealStepFiles.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

// Every id of a plan names an edge or vertex of the part: the id's number is
// within the part's lists.
bool namesA(const PartIndex& part, const QString& id, QChar letter)
{
    const QString prefix = part.id + QLatin1Char('/') + letter;
    if (!id.startsWith(prefix))
        return false;
    bool ok = false;
    const int n = id.mid(prefix.size()).toInt(&ok);
    const std::size_t count = letter == QLatin1Char('E') ? part.edges.size() : part.vertices.size();
    return ok && n >= 1 && static_cast<std::size_t>(n) <= count;
}

TEST(PlansRealFiles, HoleAndBlendPlansOfTheTestParts)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    for (const char* name : { "nist_ctc_01_asme1_ap242.stp", "ANC101.stp" }) {
        SCOPED_TRACE(name);
        const test::RealStepFile& file = test::realStepFile(QString::fromLatin1(name));
        ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
        for (const PartIndex& part : file.model().parts) {
            const std::vector<HoleRecord> holes = recognizeHoles(part.shape).holes;
            for (const HolePositionStyle style : { HolePositionStyle::PointDistance, HolePositionStyle::Progressive }) {
                const HoleDimensioningPlan plan = dimensionHoles(part, holes, style);
                std::size_t members = 0;
                for (const HoleCallout& callout : plan.callouts) {
                    members += callout.holes.size();
                    EXPECT_TRUE(namesA(part, callout.edgeId, QLatin1Char('E'))) << callout.edgeId.toStdString();
                    const EdgeRecord& edge
                        = part.edges[static_cast<std::size_t>(callout.edgeId.mid(part.id.size() + 2).toInt() - 1)];
                    EXPECT_TRUE(edge.isCircle);
                    EXPECT_NEAR(2.0 * edge.circleRadius, callout.diameter, 0.002);
                }
                EXPECT_LE(members, holes.size());
                for (const HolePositionDimension& d : plan.positionDimensions) {
                    EXPECT_TRUE(namesA(part, d.datumVertexId, QLatin1Char('V')));
                    EXPECT_TRUE(namesA(part, d.holeEdgeId, QLatin1Char('E')));
                }
                for (const ProgressiveHoleChain& chain : plan.progressiveChains) {
                    EXPECT_TRUE(namesA(part, chain.originVertexId, QLatin1Char('V')));
                    EXPECT_FALSE(chain.entries.empty());
                }
                if (!holes.empty()) {
                    EXPECT_FALSE(plan.callouts.empty());
                }
            }

            const FeatureGraph graph = recognizeFeatures(part);
            const BlendCalloutPlan blends = dimensionBlends(part, graph);
            std::size_t blendGroups = 0;
            for (const Feature& f : graph.features)
                blendGroups += f.kind == FeatureKind::Chamfer || f.kind == FeatureKind::Fillet ? 1 : 0;
            EXPECT_EQ(blends.callouts.size() + static_cast<std::size_t>(blends.messages.size()), blendGroups);
            for (const BlendCallout& c : blends.callouts)
                EXPECT_TRUE(namesA(part, c.referenceId, QLatin1Char('E'))) << c.referenceId.toStdString();
        }
    }
}

} // namespace
