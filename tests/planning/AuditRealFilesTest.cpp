#include "planning/audit/DimensionAudit.h"

#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "drawing/DrawingViewSet.h"
#include "planning/DatumManager.h"
#include "planning/plans/OverallDimensionPlan.h"
#include "planning/plans/PlanExecution.h"
#include "recognition/cache/FeatureCache.h"

#include "tests/support/RealStepFiles.h"
#include "tests/support/TestData.h"

#include <QJsonArray>

#include <TopExp_Explorer.hxx>

#include <gtest/gtest.h>

#include <map>

using namespace velto;

namespace {

// What one plan item dimensioned: a slot of a feature of a part.
struct PlannedSlot {
    QString part;
    QString feature;
    QString slot;
};

// The plan with every intent that fails on its own dropped, so that the
// rest is written (a plan is all or nothing).
PlanResult executeWhatSucceeds(DimensionPlanContext& context, QJsonArray intents, std::vector<PlannedSlot>& slots)
{
    PlanResult result;
    for (int attempt = 0; attempt < 3 && !intents.isEmpty(); ++attempt) {
        result = executeDimensionPlan(context, QJsonObject { { "intents", intents } }, gp_Dir(0, 0, 1));
        if (result.success)
            return result;
        QJsonArray kept;
        std::vector<PlannedSlot> keptSlots;
        for (std::size_t i = 0; i < result.items.size(); ++i) {
            if (result.items[i].success) {
                kept.append(intents[static_cast<qsizetype>(i)]);
                keptSlots.push_back(slots[i]);
            }
        }
        intents = kept;
        slots = keptSlots;
    }
    return result;
}

// The coverage records of each part, found by walking the report in part
// order the way the audit fills it.
std::map<QString, std::vector<const FeatureCoverage*>> coverageByPart(
    const DimensionAuditReport& report, const ModelIndex& model, FeatureCache& cache)
{
    std::map<QString, std::vector<const FeatureCoverage*>> byPart;
    std::size_t next = 0;
    for (const PartIndex& part : model.parts) {
        // With two or more parts the report names each feature's part.
        const QString prefix = model.parts.size() >= 2 ? part.id + QLatin1Char('/') : QString();
        const FeatureGraph& graph = cache.featureGraph(part);
        for (std::size_t i = 0; i < graph.features.size() && next < report.features.size(); ++i, ++next) {
            EXPECT_EQ(report.features[next].id, prefix + graph.features[i].id);
            byPart[part.id].push_back(&report.features[next]);
        }
        if (next < report.features.size() && report.features[next].id == prefix + QLatin1String("profile"))
            byPart[part.id].push_back(&report.features[next++]);
    }
    EXPECT_EQ(next, report.features.size());
    return byPart;
}

// The two parts checked by hand, dimensioned by their overall extents and
// their hole groups' sizes and positions, then audited: nothing the plan
// dimensioned is reported missing. What the audit reports
// on every file is in the goldens (scripts/real_file_goldens.py).
TEST(AuditRealFiles, AuditAfterOverallAndHolePlans)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    for (const char* name : { "ANC101.stp", "nist_ctc_01_asme1_ap242.stp" }) {
        SCOPED_TRACE(name);
        const test::RealStepFile& file = test::realStepFile(QString::fromLatin1(name));
        ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
        const ModelIndex& model = file.model();
        FeatureCache cache;
        DatumManager datums;
        DimensionService service;
        DrawingViewSet views(gp_Pnt(-1000, -1000, -1000), gp_Pnt(1000, 1000, 1000));

        QJsonArray intents;
        std::vector<PlannedSlot> slots;
        for (const PartIndex& part : model.parts) {
            if (!TopExp_Explorer(part.shape, TopAbs_SOLID).More())
                continue;
            const FeatureGraph& graph = cache.featureGraph(part);
            // Parts of an archetype without overall dimensions get none.
            const OverallDimensionPlan overall = buildOverallPlan(part, graph);
            for (const QJsonValue& intent : overall.plan.value(QStringLiteral("intents")).toArray()) {
                intents.append(intent);
                slots.push_back(
                    { part.id, QStringLiteral("overall"), intent.toObject().value(QStringLiteral("axis")).toString() });
            }
            for (const Feature& feature : graph.features) {
                const QString scoped = part.id + QLatin1Char('/') + feature.id;
                if (feature.kind == FeatureKind::HoleGroup && !feature.edges.isEmpty()) {
                    for (const char* kind : { "size", "position" }) {
                        intents.append(QJsonObject { { "feature", scoped }, { "kind", kind } });
                        slots.push_back({ part.id, feature.id, QString::fromLatin1(kind) });
                    }
                }
            }
        }
        DimensionPlanContext context;
        context.modelIndex = &model;
        context.dimensionService = &service;
        context.featureCache = &cache;
        context.datumManager = &datums;
        context.views = &views;
        const PlanResult result = executeWhatSucceeds(context, intents, slots);
        const std::vector<DimensionRecord> records = service.records().toVector();

        DimensionAuditReport report;
        auditDimensions(report, model, records, 8, &cache, &datums);

        ASSERT_TRUE(result.success) << result.error.toStdString();
        ASSERT_FALSE(slots.empty());
        const auto byPart = coverageByPart(report, model, cache);
        for (const PlannedSlot& planned : slots) {
            const QString what = planned.part + QLatin1Char('/') + planned.feature + QLatin1Char(' ') + planned.slot;
            SCOPED_TRACE(what.toStdString());
            const FeatureCoverage* coverage = nullptr;
            for (const FeatureCoverage* c : byPart.at(planned.part)) {
                if (c->id == planned.feature || c->id == planned.part + QLatin1Char('/') + planned.feature)
                    coverage = c;
            }
            ASSERT_NE(coverage, nullptr);
            bool found = false;
            for (const FeatureSlot& slot : coverage->slots) {
                if (slot.name == planned.slot) {
                    found = true;
                    EXPECT_EQ(slot.missing, 0);
                }
            }
            EXPECT_TRUE(found);
        }
    }
}

} // namespace
