/*
 * Creates the dimensions of a turned shaft from a computed plan. dimensionTurnedShaft first
 * removes the records under the part's profile key prefix, then hands the planned diameters and
 * lengths one by one to commitShaftDimension, adds the overall extents and builds the reply. A
 * ShaftRun holds what the entries share, from view set and spacing to counters and warnings, so it
 * has to be filled before the first commit. An entry that fails adds its error, if it has one, to
 * the warnings, and the loop goes on.
 */
#include "console/CommandInterpreter.h"

#include "console/CommandHost.h"
#include "console/ProfileRuns.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/DimensionStylePresets.h"
#include "core/PartIndex.h"
#include "planning/shaft/ShaftDimensionPlan.h"
#include "recognition/cache/FeatureCache.h"

#include <gp_Pln.hxx>

using velto::DimensionRecord;
using velto::MeasurementResult;
using velto::ShaftRun;

namespace {

// The index of a side word in the run's counters.
std::size_t sideIndex(const QString& word)
{
    static const QString words[]
        = { QStringLiteral("top"), QStringLiteral("bottom"), QStringLiteral("right"), QStringLiteral("left") };
    for (std::size_t i = 0; i < 4; ++i) {
        if (word == words[i])
            return i;
    }
    // An unknown word shares slot 0 with "top", so the result stays within the four counters.
    return 0;
}

} // namespace

void CommandInterpreter::commitShaftDimension(const velto::ShaftDimensionEntry& entry, ShaftRun& run)
{
    MeasurementResult result
        = dimensionService->measureDirectionalDistance(entry.firstPoint, entry.firstRefId, entry.secondPoint,
            entry.secondRefId, run.viewDirection, static_cast<velto::DistanceAxis>(entry.axis), entry.direction);
    if (result.ok) {
        // The edits go to a copy: if updateDimension refuses it, result still holds the record as
        // measured.
        DimensionRecord record = result.record;
        // The view must be chosen before the side is set, because the side word is named relative
        // to it.
        const velto::DrawingView& view = velto::placeInTrueLengthView(
            record, run.views, entry.direction, run.planNormal, entry.secondRefId, entry.firstPoint);
        if (entry.hasSide) {
            // Diameters on one side stack outward one spacing apart; lengths
            // stay on the first line.
            const QString word = velto::sideWordInView(entry.side, view);
            int stacked = 0;
            // The post-increment gives the first diameter on a side 0. With a first line offset of
            // 10 and a spacing of 7, three diameters on one side land at 10, 17 and 24.
            if (entry.isDiameter)
                stacked = run.diametersOnSide[sideIndex(word)]++;
            record.placement.placementPinned = true;
            record.placement.hasManualPlacement = true;
            record.placement.manualSide = word;
            record.placement.manualOffset = run.firstLineOffset + stacked * run.spacing;
        }
        if (entry.isDiameter) {
            record.style.valueSymbol = QStringLiteral("\u00d8");
            record.style.name = QStringLiteral("Custom");
            record.styleName = QStringLiteral("Custom");
            record.styleOverride = true;
        }
        if (run.partFrame)
            record.coordinateSystemId = run.partFrame->id;
        record.ownerPartId = run.part->id;
        record.featureId = entry.featureId;
        record.source = QStringLiteral("rule");
        // The key must begin with the prefix that dimensionTurnedShaft clears, or a repeated run
        // would leave the old record beside the new one. Part "P1" and entry "d2" give
        // "profile/P1/shaft/d2".
        record.intentKey = QStringLiteral("profile/%1/shaft/%2").arg(run.part->id, entry.id);
        if (dimensionService->updateDimension(record))
            result.record = record;
    }
    // A failed measurement is passed to the host too; only what the host accepts is counted.
    if (host->showMeasurementResult(result))
        ++(entry.isDiameter ? run.diameters : run.lengths);
    else if (!result.error.isEmpty())
        run.warnings << result.error;
}

QString CommandInterpreter::dimensionTurnedShaft(const velto::PartIndex& part)
{
    if (!dimensionService || !host || !featureCache)
        return fail(tr("Viewer is not ready"));

    ShaftRun run;
    run.part = &part;
    // The frame may be null, in which case the records keep their coordinate system id.
    run.partFrame = velto::ensurePartFrame(datumManager, part, false);
    const velto::ShaftDimensionPlan plan = velto::planShaftDimensions(part, featureCache->featureGraph(part));
    // This has to come before the commits, whose records carry keys of this part as well.
    velto::removeRecordsWithKeyPrefix(*dimensionService, { velto::profileKeyPrefix(part.id) });
    run.warnings = plan.messages;
    run.viewDirection = host->viewDirection();
    run.views = velto::buildDrawingViewSet(part);
    run.planNormal = plan.normal;
    const velto::DimensionStyle& style = dimensionService->currentStyle();
    run.firstLineOffset = style.firstLineOffset;
    run.spacing = velto::dimensionArrangeSpacing(style, style.lineSpacing);

    // Plan order decides which diameter on a side gets the inner line.
    for (const auto* list : { &plan.diameters, &plan.lengths }) {
        for (const velto::ShaftDimensionEntry& entry : *list)
            commitShaftDimension(entry, run);
    }

    QString overallReply;
    int extents = 0;
    bool covered = false;
    addOverallDimensions(part, overallReply, &extents, &covered);
    // The reply becomes a warning only when no extent was added and none was already covered;
    // added extents are reported in the final reply instead.
    if (extents == 0 && !covered && !overallReply.isEmpty())
        run.warnings << overallReply;

    // Extents alone do not trigger the arranging and refresh; at least one diameter or length must
    // have been shown.
    if (run.diameters + run.lengths > 0) {
        autoArrangeDimensions(QString(), 28.0);
        QString error;
        if (!host->refreshDimensionPresentations(&error) && !error.isEmpty())
            run.warnings << error;
        host->fitView();
    }

    QString reply = run.diameters + run.lengths > 0
        ? tr("Created %1 diameter(s) and %2 step length(s)").arg(run.diameters).arg(run.lengths)
        : tr("No shaft dimensions created");
    if (extents > 0)
        reply += tr(", added %1 overall extent(s)").arg(extents);
    if (!run.warnings.isEmpty())
        reply += tr("\nWarnings:\n%1").arg(run.warnings.join(QLatin1Char('\n')));
    // Called with an empty list too, when the run had no warnings.
    noteWarnings(part.id, run.warnings);
    return reply;
}
