#pragma once

#include "core/DatumRecords.h"
#include "planning/plans/PlanRecipes.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// The stages before a recipe runs: every part's data, prepared once per plan
// run, then for each intent its feature and owner, its coordinate system and
// its datum.

namespace velto {

class DatumManager;
class DimensionService;
class FeatureCache;
struct DimensionIntent;
struct ModelIndex;
struct PlanIntentResult;

// The services a plan runs against. The feature cache, the datum manager and
// the view set may be absent; `views` is the host's set of drawing views,
// where the views that records name are found and added.
struct DimensionPlanContext {
    const ModelIndex* modelIndex = nullptr;
    DimensionService* dimensionService = nullptr;
    FeatureCache* featureCache = nullptr;
    DatumManager* datumManager = nullptr;
    DrawingViewSet* views = nullptr;
};

struct PlanParts {
    std::map<QString, PlanPartData> parts; // by part id
    QStringList allFeatureIds; // model order, then feature order
};

PlanParts preparePlanParts(const DimensionPlanContext& context);

// Turns the intent's feature into its local id and fills the owner (from the
// part scope, or the one part that has the feature). Null, with the outcome's
// error and candidates set, when the feature or owner cannot be told.
PlanPartData* resolveIntentOwner(
    DimensionIntent& intent, const DimensionPlanContext& context, PlanParts& parts, PlanIntentResult& outcome);

struct IntentFrame {
    std::optional<CoordinateSystemRecord> system;
    QString datumId;
};

// The coordinate system and datum the intent's records are tagged with; the
// owner's own frame and datum A are made when the intent names none. Nothing
// without a datum manager. False with the outcome's error when one cannot
// be found or made.
bool resolveIntentFrame(const DimensionIntent& intent, const PartIndex& owner, DatumManager* datums, IntentFrame& frame,
    PlanIntentResult& outcome);

} // namespace velto
