/*
 * Runs recognition and then planning over real STEP files and holds the results against the part
 * index and the kernel. The first test calls the hole and blend planners directly for two named
 * files and checks that the ids they return exist and that hole sizes agree with their edges. The
 * second collects intents from the bodies of each file, executes them as one plan and pairs each
 * result item with an expectation by position, so intents and expectations must be appended
 * together.
 */
#include "planning/blends/BlendCallouts.h"
#include "planning/holes/HoleDimensioning.h"
#include "planning/plans/OverallDimensionPlan.h"
#include "planning/plans/PlanExecution.h"

#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "drawing/DrawingViewSet.h"
#include "planning/DatumManager.h"
#include "recognition/cache/FeatureCache.h"
#include "recognition/features/FeatureRecognition.h"
#include "recognition/holes/HoleRecognition.h"

#include "tests/planning/PlanningFixtures.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/TestData.h"

#include <QJsonArray>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <Bnd_Box.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <cmath>

using namespace velto;

namespace {

// No exact counts are fixed here: the checks are relations that hold for whichever holes and
// blends recognition finds.
TEST(PlansRealFiles, HoleAndBlendPlansOfTheTestParts)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    for (const char* name : { "nist_ctc_01_asme1_ap242.stp", "ANC101.stp" }) {
        SCOPED_TRACE(name);
        const test::RealStepFile& file = test::realStepFile(QString::fromLatin1(name));
        ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
        for (const PartIndex& part : file.model().parts) {
            const std::vector<HoleRecord> holes = recognizeHoles(part).holes;
            for (const HolePositionStyle style : { HolePositionStyle::PointDistance, HolePositionStyle::Progressive }) {
                const HoleDimensioningPlan plan = dimensionHoles(part, holes, style);
                // Summed over the callouts, so holes listed under several callouts can push the
                // sum past the recognised count; a lower sum is allowed.
                std::size_t members = 0;
                for (const HoleCallout& callout : plan.callouts) {
                    members += callout.holes.size();
                    EXPECT_TRUE(test::namesSubShapeOf(part, callout.edgeId, QLatin1Char('E')))
                        << callout.edgeId.toStdString();
                    // Skipping the part id plus two characters, the slash and the letter, leaves a
                    // one-based number: "P/E12" gives 12 and so index 11.
                    const EdgeRecord& edge
                        = part.edges[static_cast<std::size_t>(callout.edgeId.mid(part.id.size() + 2).toInt() - 1)];
                    EXPECT_TRUE(edge.isCircle);
                    EXPECT_NEAR(2.0 * edge.circleRadius, callout.diameter, 0.002);
                }
                EXPECT_LE(members, holes.size());
                for (const HolePositionDimension& d : plan.positionDimensions) {
                    EXPECT_TRUE(test::namesSubShapeOf(part, d.datumVertexId, QLatin1Char('V')));
                    EXPECT_TRUE(test::namesSubShapeOf(part, d.holeEdgeId, QLatin1Char('E')));
                }
                for (const ProgressiveHoleChain& chain : plan.progressiveChains) {
                    EXPECT_TRUE(test::namesSubShapeOf(part, chain.originVertexId, QLatin1Char('V')));
                    EXPECT_FALSE(chain.entries.empty());
                }
                // A part without holes may have an empty plan, but one with holes needs a callout
                // in both styles.
                if (!holes.empty()) {
                    EXPECT_FALSE(plan.callouts.empty());
                }
            }

            const FeatureGraph graph = recognizeFeatures(part);
            const BlendCalloutPlan blends = dimensionBlends(part, graph);
            std::size_t blendGroups = 0;
            for (const Feature& f : graph.features)
                blendGroups += f.kind == FeatureKind::Chamfer || f.kind == FeatureKind::Fillet ? 1 : 0;
            // The totals must match, a blend feature giving either a callout or a message: five
            // features may give four callouts and one message.
            EXPECT_EQ(blends.callouts.size() + static_cast<std::size_t>(blends.messages.size()), blendGroups);
            for (const BlendCallout& c : blends.callouts)
                EXPECT_TRUE(test::namesSubShapeOf(part, c.referenceId, QLatin1Char('E')))
                    << c.referenceId.toStdString();
        }
    }
}

// The extent of the shape along the direction, from the kernel's box.
double extentAlong(const TopoDS_Shape& shape, const gp_Dir& direction)
{
    gp_Trsf toFrame;
    // Maps world coordinates into the frame whose Z axis is the direction, so the extent becomes a
    // difference in Z. The frame's origin and the turn of its X axis do not affect that
    // difference.
    toFrame.SetTransformation(gp_Ax3(gp_Pnt(0, 0, 0), direction));
    const TopoDS_Shape turned = BRepBuilderAPI_Transform(shape, toFrame, true).Shape();
    Bnd_Box box;
    // The two flags keep triangulation and shape tolerances out of the box; a box widened by
    // tolerances could miss the 1e-5 comparison in the test below.
    BRepBndLib::AddOptimal(turned, box, false, false);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return z1 - z0;
}

// Every part of every real file, dimensioned by meaning: the overall extents
// its overall plan asks for and the size of each hole group, in one plan per
// file. The values the goldens hold were checked by hand; here every value
// is held against a source independent of the planner: an extent against
// the kernel's box, a hole size against its circular edge in the part index.
TEST(PlansRealFiles, OverallAndHoleGroupPlansOnEveryPart)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    for (const test::RealStepFile* file : test::allRealStepFiles()) {
        SCOPED_TRACE(file->name.toStdString());
        ASSERT_TRUE(file->ok());
        const ModelIndex& model = file->model();
        // New for each file, so the undo depth and the record list checked at the end concern this
        // file's plan alone.
        FeatureCache cache;
        DatumManager datums;
        DimensionService service;
        DrawingViewSet views(gp_Pnt(-1000, -1000, -1000), gp_Pnt(1000, 1000, 1000));

        QJsonArray intents;
        // One entry per intent, in the same order; `extent` selects the source the value is
        // compared with.
        struct Expected {
            const PartIndex* part;
            bool extent;
        };
        std::vector<Expected> expected;
        for (const PartIndex& part : model.parts) {
            // A lone face (one file holds a one-face shell) is no body of
            // the model.
            if (!isModelBody(model, part))
                continue;
            const FeatureGraph& graph = cache.featureGraph(part);
            const OverallDimensionPlan overall = buildOverallPlan(part, graph);
            for (const QJsonValue& intent : overall.plan.value(QStringLiteral("intents")).toArray()) {
                intents.append(intent);
                expected.push_back({ &part, true });
            }
            for (const Feature& feature : graph.features) {
                // A group without edges gets no intent and therefore no expectation.
                if (feature.kind == FeatureKind::HoleGroup && !feature.edges.isEmpty()) {
                    intents.append(QJsonObject {
                        { "feature", QString(part.id + QLatin1Char('/') + feature.id) }, { "kind", "size" } });
                    expected.push_back({ &part, false });
                }
            }
        }
        // Without intents there is no plan to run, and the checks below count on one undo step.
        if (intents.isEmpty())
            continue;

        DimensionPlanContext context;
        context.modelIndex = &model;
        context.dimensionService = &service;
        context.featureCache = &cache;
        context.datumManager = &datums;
        context.views = &views;
        const PlanResult result
            = executeDimensionPlan(context, QJsonObject { { "intents", intents } }, gp_Dir(0, 0, 1));
        // Single failures are reported before the assert on the whole result ends the test, so the
        // log names each failing feature.
        for (const PlanIntentResult& item : result.items)
            EXPECT_TRUE(item.success) << item.feature.toStdString() << " " << item.error.toStdString();
        ASSERT_TRUE(result.success);
        // Equal sizes are what make the pairing by index below valid.
        ASSERT_EQ(result.items.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(result.items[i].dimensions.size(), 1);
            const DimensionRecord* record = service.findDimension(result.items[i].dimensions.front());
            ASSERT_NE(record, nullptr);
            SCOPED_TRACE(record->intentKey.toStdString());
            EXPECT_EQ(record->ownerPartId, expected[i].part->id);
            if (!expected[i].extent) {
                // The callout's edge: its circle, as the part index read it
                // from the kernel, gives the size.
                ASSERT_FALSE(record->references.empty());
                const QString& edgeId = record->references.front().id;
                // An assert, because the number in the id becomes a vector index next and a bad id
                // has to stop here.
                ASSERT_TRUE(test::namesSubShapeOf(*expected[i].part, edgeId, QLatin1Char('E'))) << edgeId.toStdString();
                const EdgeRecord& edge = expected[i].part->edges[static_cast<std::size_t>(
                    edgeId.mid(expected[i].part->id.size() + 2).toInt() - 1)];
                ASSERT_TRUE(edge.isCircle);
                EXPECT_NEAR(record->modelValue, 2.0 * edge.circleRadius, 1e-3);
                continue;
            }
            // The body's extent: the kernel's box of the solids turned so that
            // the measured direction is Z, whose sides touch the extremes
            // wherever they lie, on a vertex or not.
            const double box = extentAlong(expected[i].part->bodyShape(), record->placement.direction);
            EXPECT_NEAR(record->modelValue, box, 1e-5) << record->intentKey.toStdString();
        }
        // The whole plan is a single undo step, however many dimensions it made, and undoing it
        // must leave no records.
        EXPECT_EQ(service.undoDepth(), 1U);
        EXPECT_TRUE(service.undo());
        EXPECT_TRUE(service.records().empty());
    }
}

} // namespace
