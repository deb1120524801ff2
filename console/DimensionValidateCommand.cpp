#include "console/CommandInterpreter.h"

#include "console/DrawingCache.h"
#include "core/DimensionService.h"
#include "core/DimensionValidation.h"
#include "core/PartIndex.h"
#include "drawing/DrawingReport.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/arrangement/DimensionManualPlacement.h"
#include "planning/audit/DimensionAudit.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr int kViewLoadLimit = 8;

QString issueKind(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("duplicate");
    case 1:
        return QStringLiteral("dangling");
    default:
        return QStringLiteral("invalid");
    }
}

} // namespace

// The record checks, the coverage audit and the layout quality of the
// first model body with a box, as one JSON document. Changes nothing. Without
// a model there is no feature to cover, and a report saying "complete" would
// tell a client that an empty set is done.
QString CommandInterpreter::validateDimensionSet()
{
    if (!modelIndex || modelIndex->parts.empty())
        return fail(tr("No model loaded"));
    const std::vector<velto::DimensionRecord> records = dimensionService->records().toVector();
    const velto::ModelIndex& model = *modelIndex;

    QJsonArray issues;
    for (const velto::DimensionIssue& issue : velto::validateDimensions(records)) {
        QJsonObject item { { QStringLiteral("dimension"), issue.id },
            { QStringLiteral("kind"), issueKind(issue.state) }, { QStringLiteral("message"), issue.message } };
        if (!issue.otherId.isEmpty())
            item.insert(QStringLiteral("related"), issue.otherId);
        issues.append(item);
    }

    velto::DimensionAuditReport report;
    velto::auditDimensions(report, model, records, kViewLoadLimit, featureCache, datumManager);
    QJsonObject reply = velto::writeDimensionAuditJson(report);
    for (const velto::ValidationIssue& issue : report.validationIssues)
        issues.append(QJsonObject { { QStringLiteral("dimension"), issue.dimension },
            { QStringLiteral("kind"), issue.kind }, { QStringLiteral("message"), issue.message } });
    reply.insert(QStringLiteral("issues"), issues);

    QJsonObject layout = reply.value(QStringLiteral("layout")).toObject();
    for (const velto::PartIndex& part : model.parts) {
        if (!velto::isModelBody(model, part) || !part.hasBounds())
            continue;
        const velto::DrawingViewSet views = velto::buildDrawingViewSet(part);
        layout.insert(QStringLiteral("crossings"), velto::countDimensionLaneCrossings(records, views));
        // A drawing that cannot be made only leaves out its two counts.
        const velto::DrawingReport& drawing = drawings->drawing(model, *dimensionService, drawingProjection);
        if (drawing.success) {
            const velto::DimensionSolverStats& stats = drawing.projectedDimensions.solver;
            layout.insert(QStringLiteral("chainViolations"), stats.chainViolations);
            layout.insert(QStringLiteral("containmentViolations"), stats.containmentViolations);
            layout.insert(QStringLiteral("textOverlaps"), stats.textOverlapsRemaining);
            layout.insert(QStringLiteral("textsAwayFromLines"), stats.textsAwayFromLines);
            layout.insert(QStringLiteral("sharedLeaders"), stats.sharedLeaders);
            // A value past the frame is as lost to the workshop as one left
            // off: counted and named.
            layout.insert(QStringLiteral("textsOffSheet"), stats.offSheetRemaining);
            QJsonArray offSheet;
            for (const velto::ProjectedDimension* dimension : velto::dimensionsOffSheet(drawing))
                offSheet.append(dimension->sourceDimensionId);
            if (!offSheet.isEmpty())
                layout.insert(QStringLiteral("offSheetDimensions"), offSheet);
            // A value with another dimension's line through it reads as that
            // dimension's: counted and named the same way.
            QJsonArray crossed;
            for (const velto::ProjectedDimension* dimension : velto::dimensionsCrossedByLines(drawing))
                crossed.append(dimension->sourceDimensionId);
            layout.insert(QStringLiteral("valuesCrossedByLines"), crossed.size());
            if (!crossed.isEmpty())
                layout.insert(QStringLiteral("dimensionsCrossedByLines"), crossed);
            // A set that covers every feature can still reach the sheet in
            // part: what the sheet leaves off (a size it already shows, such
            // as the callout of a hole whose circle another part's callout
            // names) is named by reason, as the drawing report names it.
            QJsonObject leftOff;
            for (const velto::ProjectedDimension& dimension : drawing.projectedDimensions.dimensions) {
                if (dimension.isProjected())
                    continue;
                QJsonArray ids = leftOff.value(dimension.omittedReason).toArray();
                ids.append(dimension.sourceDimensionId);
                leftOff.insert(dimension.omittedReason, ids);
            }
            layout.insert(QStringLiteral("dimensionsLeftOff"), drawing.projectedDimensions.omittedCount);
            if (!leftOff.isEmpty())
                layout.insert(QStringLiteral("leftOffDimensions"), leftOff);
        }
        break;
    }
    reply.insert(QStringLiteral("layout"), layout);
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Indented));
}
