/*
 * Writes the overall boundary dimensions of one part or of all loaded parts. dimensionOverall()
 * chooses the parts: a single one goes through addOverallDimensions(), which first drops the axes
 * that are already covered, while several are merged into one plan. On both paths
 * buildOverallPlan() supplies a JSON array of "intents", one axis name in each,
 * dropOverallIntentsWithoutExtent() removes those the body cannot satisfy, and
 * renderPlannedDimensions() receives the rest.
 */
#include "console/CommandInterpreter.h"

#include "console/ProfileRepeats.h"
#include "core/DimensionService.h"
#include "core/DisplayText.h"
#include "core/GeometryTolerances.h"
#include "core/PartExtremes.h"
#include "core/PartIndex.h"
#include "core/ReferenceIds.h"
#include "core/SubShapeId.h"
#include "planning/DatumManager.h"
#include "planning/audit/DimensionAuditReport.h"
#include "planning/frames/PartFrames.h"
#include "planning/plans/DimensionPlan.h"
#include "planning/plans/OverallDimensionPlan.h"
#include "recognition/cache/FeatureCache.h"

#include <QJsonArray>
#include <QSet>

#include <cmath>
#include <optional>

namespace {

// The body's extent along a direction: its box along a world axis (the
// exact extent, at no cost once the box is known), else its extremes.
double bodyExtentAlong(const velto::PartIndex& part, const gp_Dir& direction)
{
    // A body from -10 to 40 along x gives 50. Missing bounds give 0, as failed extremes do below,
    // and the caller reads that as no extent.
    if (const int axis = velto::worldAxisAlong(direction, velto::kParallelAngleTolerance))
        return part.hasBodyBounds() ? part.bodyBoundsMax().Coord(axis) - part.bodyBoundsMin().Coord(axis) : 0.0;
    const velto::PartExtremes extremes = velto::partExtremesAlong(part, direction);
    return extremes.ok ? extremes.extent() : 0.0;
}

} // namespace

QString CommandInterpreter::notSolidBodyText(const QString& partId) const
{
    return tr("part \"%1\" is not a solid body (a wireframe or an open shell); it gets no overall size").arg(partId);
}

QString CommandInterpreter::noExtentText(const QString& partId, const QString& axis) const
{
    return tr("part \"%1\" has no extent along %2; skipped").arg(partId, axis);
}

void CommandInterpreter::dropOverallIntentsWithoutExtent(
    const velto::PartIndex& part, QJsonObject& plan, QStringList& notes) const
{
    // The plan measures along the part's frame, as intent resolution picks it.
    std::optional<velto::CoordinateSystemRecord> frame
        = datumManager ? velto::findPartCoordinateSystem(*datumManager, part.id) : std::nullopt;
    // The datum manager's frame for the part comes first; one is made from the part only when none
    // is found, so frame holds a value from here on.
    if (!frame)
        frame = velto::makePartCoordinateSystem(part);
    QJsonArray kept;
    for (const QJsonValue& intent : plan.value(QStringLiteral("intents")).toArray()) {
        const QString axis = intent.toObject().value(QStringLiteral("axis")).toString();
        // Any axis text other than "x" and "y" is taken as z.
        const gp_Dir direction = axis == QLatin1String("x") ? frame->xDir
            : axis == QLatin1String("y")                    ? frame->yDir
                                                            : frame->zDir;
        // A flat 100 by 50 sheet in the frame's xy plane keeps its x and y intents; z measures 0,
        // falls below the tolerance and becomes a note.
        if (bodyExtentAlong(part, direction) >= velto::kCoincidentPointTolerance)
            kept.append(intent);
        else
            notes << noExtentText(part.id, axis);
    }
    plan.insert(QStringLiteral("intents"), kept);
}

// Counts the records of all parts, so the number is useful only as a difference taken before and
// after a run. The fragment may stand anywhere in the key.
int CommandInterpreter::countOverallLengthDimensions() const
{
    if (!dimensionService)
        return 0;
    int count = 0;
    for (const velto::DimensionRecord& record : dimensionService->records()) {
        if (record.intentKey.contains(QLatin1String("overall/length/")))
            ++count;
    }
    return count;
}

// Both pointers are optional. They are reset before the first return, so a caller can read them
// after a failure as well. Errors and success texts alike come back in reply.
void CommandInterpreter::addOverallDimensions(
    const velto::PartIndex& part, QString& reply, int* added, bool* alreadyCovered)
{
    if (added)
        *added = 0;
    if (alreadyCovered)
        *alreadyCovered = false;
    if (!dimensionService) {
        reply = tr("Viewer is not ready");
        return;
    }
    if (modelIndex && !velto::isModelBody(*modelIndex, part)) {
        reply = notSolidBodyText(part.id);
        return;
    }
    // Serves when there is no shared cache. It has to live as long as the function body, because
    // graph is a reference obtained from the cache in use.
    velto::FeatureCache uncached;
    velto::FeatureCache& cache = featureCache ? *featureCache : uncached;
    const velto::FeatureGraph& graph = cache.featureGraph(part);
    velto::OverallDimensionPlan overall = velto::buildOverallPlan(part, graph, datumManager);
    if (!overall.ok) {
        reply = overall.error;
        return;
    }

    // Only what earlier overall and profile runs of this part made can
    // cover an extent here.
    std::vector<velto::DimensionRecord> earlier;
    for (const velto::DimensionRecord& record : dimensionService->records()) {
        if (velto::isOverallOrProfileRecordOf(record, part.id))
            earlier.push_back(record);
    }
    if (!earlier.empty()) {
        velto::DimensionAuditReport report;
        velto::auditPartDimensions(report, modelIndex, part, earlier, featureCache, datumManager);
        // The audit names a gap as "overall/" plus the axis. If x and y are covered, only
        // "overall/z" is in the set and only the z intent stays. Without earlier records the audit
        // is skipped and the plan stays whole.
        const QSet<QString> missing(report.missing.cbegin(), report.missing.cend());
        QJsonArray kept;
        for (const QJsonValue& intent : overall.plan.value(QStringLiteral("intents")).toArray()) {
            if (missing.contains(
                    QStringLiteral("overall/%1").arg(intent.toObject().value(QStringLiteral("axis")).toString())))
                kept.append(intent);
        }
        overall.plan.insert(QStringLiteral("intents"), kept);
    }

    // Tested before the extents are, so that an empty plan here means covered. The same test
    // further down means no extent, and alreadyCovered stays false there.
    if (overall.plan.value(QStringLiteral("intents")).toArray().isEmpty()) {
        if (alreadyCovered)
            *alreadyCovered = true;
        reply = tr("Overall boundary dimensions are already covered");
        return;
    }
    // An axis the body has no extent along (a flat sheet's thickness
    // direction) would fail the whole plan; it is left out with a note.
    QStringList notes;
    dropOverallIntentsWithoutExtent(part, overall.plan, notes);
    if (overall.plan.value(QStringLiteral("intents")).toArray().isEmpty()) {
        reply = notes.join(QLatin1Char('\n'));
        return;
    }
    // renderPlannedDimensions() returns only text, so the number added is found by counting twice.
    // A record replaced in place does not raise it.
    const int before = countOverallLengthDimensions();
    reply = renderPlannedDimensions(overall.plan);
    if (!notes.isEmpty())
        reply += QStringLiteral("\nWarnings:\n%1").arg(notes.join(QLatin1Char('\n')));
    if (added)
        *added = countOverallLengthDimensions() - before;
}

// The count includes the two command words, so a part id makes three.
QString CommandInterpreter::dimensionOverall(const QStringList& words)
{
    if (words.size() > 3)
        return fail(tr("Usage: dimension overall [part]"));
    QString reply;
    if (words.size() == 3) {
        const velto::PartIndex* part = modelIndex ? velto::findPart(*modelIndex, words[2]) : nullptr;
        if (!part)
            return fail(tr("Unknown part \"%1\"").arg(velto::shownValue(words[2])));
        addOverallDimensions(*part, reply);
        return reply;
    }
    if (!modelIndex || modelIndex->parts.empty())
        return fail(tr("No parts are loaded"));
    if (modelIndex->parts.size() == 1) {
        addOverallDimensions(modelIndex->parts.front(), reply);
        return reply;
    }

    // Several parts: one plan for all, so that they land as one undo step.
    // Axes already dimensioned are written again; the plan replaces records
    // of the same key in place and keeps pinned ones.
    velto::FeatureCache uncached;
    velto::FeatureCache& cache = featureCache ? *featureCache : uncached;
    QJsonArray intents;
    QStringList warnings;
    for (const velto::PartIndex& part : modelIndex->parts) {
        // A wireframe or stray shell beside the solids is left out with a
        // note; it must not sink the plan of the others.
        if (!velto::isModelBody(*modelIndex, part)) {
            warnings << QStringLiteral("%1: %2").arg(part.id, notSolidBodyText(part.id));
            continue;
        }
        velto::OverallDimensionPlan overall = velto::buildOverallPlan(part, cache.featureGraph(part), datumManager);
        if (!overall.ok) {
            warnings << QStringLiteral("%1: %2").arg(part.id, overall.error);
            continue;
        }
        QStringList notes;
        dropOverallIntentsWithoutExtent(part, overall.plan, notes);
        for (const QString& note : notes)
            warnings << QStringLiteral("%1: %2").arg(part.id, note);
        // Two parts with x, y and z intents, one of them a flat sheet, give 3 + 2 = 5 intents in
        // the joint plan.
        for (const QJsonValue& intent : overall.plan.value(QStringLiteral("intents")).toArray())
            intents.append(intent);
    }
    if (intents.isEmpty()) {
        // With no intent left, the collected warnings become the error, so the user learns why
        // each part dropped out.
        if (!warnings.isEmpty())
            return fail(warnings.join(QLatin1Char('\n')));
        return fail(tr("No supported parts found for overall boundary dimensions"));
    }
    QJsonObject plan;
    plan.insert(QStringLiteral("intents"), intents);
    reply = renderPlannedDimensions(plan);
    if (!warnings.isEmpty())
        reply += QStringLiteral("\nWarnings:\n%1").arg(warnings.join(QLatin1Char('\n')));
    return reply;
}
