#pragma once

#include "drawing/DrawingViewSet.h"
#include "planning/holes/HoleDimensioningPlan.h"
#include "recognition/graph/FeatureGraph.h"

#include <QString>

#include <gp_Dir.hxx>

#include <vector>

// The recipes that turn one resolved intent into its dimension records: hole
// group size and position, step size and length, overall length. They
// measure and stamp; nothing is stored here.

namespace velto {

class DatumManager;
class DimensionService;
struct CoordinateSystemRecord;
struct DimensionIntent;
struct DimensionRecord;
struct ModelIndex;
struct PartIndex;
struct PlanIntentResult;

// What the recipes know of one part, prepared once per plan run.
struct PlanPartData {
    const PartIndex* part = nullptr;
    FeatureGraph featureGraph;
    HoleDimensioningPlan holeDimensioning;
    // The views records are placed in: the host's set when the run has one,
    // so that every view id a record stores names a view the host knows,
    // else the part's own set.
    DrawingViewSet ownViews;
    DrawingViewSet* sharedViews = nullptr;

    DrawingViewSet& views() { return sharedViews ? *sharedViews : ownViews; }
};

// Picks the recipe by the feature's kind and the intent's kind and runs it.
// An empty list with the outcome's error set means the intent failed.
// `system` is the coordinate system the records are tagged with (none
// without a datum manager); `datumId` may be empty.
std::vector<DimensionRecord> resolveDimensionIntent(const DimensionIntent& intent, PlanPartData& partData,
    const ModelIndex& model, const DimensionService& service, const gp_Dir& viewDirection,
    const CoordinateSystemRecord* system, const QString& datumId, const DatumManager* datums,
    PlanIntentResult& outcome);

} // namespace velto
