#include "planning/plans/PlanExecution.h"

#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/DisplayText.h"
#include "core/PartIndex.h"
#include "core/StoredText.h"

#include <QJsonArray>

#include <utility>

namespace velto {

namespace {

struct QueuedRecord {
    DimensionRecord record;
    std::size_t item = 0;
};

const DimensionRecord* findByIntentKey(const DimensionService& service, const QString& key)
{
    for (const DimensionRecord& record : service.records()) {
        if (!record.intentKey.isEmpty() && record.intentKey == key)
            return &record;
    }
    return nullptr;
}

// Drops the views a rejected plan added to a shared set, so that only the
// views of written records stay.
class ViewSetMark {
public:
    explicit ViewSetMark(DrawingViewSet* views)
        : m_views(views)
        , m_count(views ? views->views.size() : 0)
        , m_auxCounter(views ? views->auxCounter : 0)
    {
    }

    void restore() const
    {
        if (!m_views)
            return;
        m_views->views.resize(m_count);
        m_views->auxCounter = m_auxCounter;
    }

private:
    DrawingViewSet* m_views;
    std::size_t m_count;
    int m_auxCounter;
};

void writeQueue(DimensionService& service, std::vector<QueuedRecord>& queue, PlanResult& result)
{
    for (QueuedRecord& queued : queue) {
        PlanIntentResult& outcome = result.items[queued.item];
        DimensionRecord record = std::move(queued.record);
        const DimensionRecord* found = findByIntentKey(service, record.intentKey);
        if (found && found->placement.placementPinned) {
            outcome.keptPinned = true;
            outcome.dimensions << found->id;
            continue;
        }
        // The recipe's own style (a hole callout's count and texts) unless the
        // user's override of the record being replaced comes first.
        const bool recipeStyle = record.styleOverride;
        const DimensionStyle ownStyle = record.style;
        const QString ownStyleName = record.styleName;
        const int ownPrecision = record.precision;
        if (found) {
            record.id = found->id;
            record.visible = found->visible;
            record.arrowMode = found->arrowMode;
            if (found->styleOverride) {
                record.styleOverride = true;
                record.style = found->style;
                record.styleName = found->styleName;
                record.precision = found->precision;
            } else if (!recipeStyle) {
                record.style = service.currentStyle();
                record.styleName = record.style.name;
                record.precision = record.style.precision;
            }
        } else {
            const MeasurementResult committed = service.commitDimension(record);
            if (!committed.ok)
                continue;
            record = committed.record;
            if (recipeStyle) {
                record.styleOverride = true;
                record.style = ownStyle;
                record.styleName = ownStyleName;
                record.precision = ownPrecision;
            }
        }
        if (isOverallLengthKey(record.intentKey) && !record.styleOverride) {
            record.style.precision = 1;
            record.style.showUnitSuffix = false;
            record.precision = 1;
        }
        service.updateDimension(record);
        outcome.dimensions << record.id;
    }
}

// Resolves every intent, failed or not, so that one result reports every
// failure; the records of resolved intents join the queue.
void resolveAll(const DimensionPlanContext& context, const QJsonArray& intents, const gp_Dir& viewDirection,
    PlanParts& parts, std::vector<QueuedRecord>& queue, PlanResult& result, bool& failed)
{
    for (qsizetype i = 0; i < intents.size(); ++i) {
        DimensionIntent intent = readDimensionIntent(intents.at(i));
        PlanIntentResult outcome;
        // Echoes of what the plan sent, to tell the items apart; a value of
        // megabytes is no feature id and comes back as its head.
        outcome.feature = shownValue(intent.feature);
        outcome.kind = shownValue(intent.kind);
        std::vector<DimensionRecord> records;
        // The note goes onto the record as it is: one the records may not
        // hold fails the plan here, with its reason, before anything is made.
        const QString noteProblem = storedTextProblem(QStringLiteral("rationale"), intent.rationale, true);
        if (!noteProblem.isEmpty()) {
            outcome.error = noteProblem;
        } else if (PlanPartData* owner = resolveIntentOwner(intent, context, parts, outcome)) {
            IntentFrame frame;
            if (resolveIntentFrame(intent, *owner->part, context.datumManager, frame, outcome)) {
                records = resolveDimensionIntent(intent, *owner, *context.modelIndex, *context.dimensionService,
                    viewDirection, frame.system ? &*frame.system : nullptr, frame.datumId, context.datumManager,
                    outcome);
            }
        }
        if (outcome.error.isEmpty()) {
            outcome.success = true;
            for (DimensionRecord& record : records)
                queue.push_back({ std::move(record), result.items.size() });
        } else {
            failed = true;
        }
        result.items.push_back(std::move(outcome));
    }
}

} // namespace

PlanResult executeDimensionPlan(
    const DimensionPlanContext& context, const QJsonObject& plan, const gp_Dir& viewDirection)
{
    PlanResult result;
    const QJsonArray intents = plan.value(QStringLiteral("intents")).toArray();
    if (intents.isEmpty()) {
        result.error = QStringLiteral("plan has no intents");
        return result;
    }
    if (!context.modelIndex || !context.dimensionService) {
        result.error = QStringLiteral("no model to dimension");
        return result;
    }

    const ViewSetMark viewMark(context.views);
    PlanParts parts = preparePlanParts(context);
    std::vector<QueuedRecord> queue;
    bool failed = false;
    // Whatever escapes (a kernel exception in a recipe) leaves the views and
    // the records as they were.
    try {
        resolveAll(context, intents, viewDirection, parts, queue, result, failed);
    } catch (...) {
        viewMark.restore();
        throw;
    }

    if (failed) {
        viewMark.restore();
        result.error = QStringLiteral("plan rejected: one or more intents could not be resolved; nothing was written");
        return result;
    }
    DimensionService& service = *context.dimensionService;
    // Committing someone else's open transaction would fold their edits into
    // this plan's undo step.
    if (!service.beginTransaction()) {
        viewMark.restore();
        result.error = QStringLiteral("Another dimension transaction is active");
        return result;
    }
    try {
        writeQueue(service, queue, result);
    } catch (...) {
        service.rollbackTransaction();
        viewMark.restore();
        throw;
    }
    service.commitTransaction();
    result.success = true;
    return result;
}

} // namespace velto
