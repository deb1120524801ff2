/*
 * Carries out a dimension plan given as JSON and answers with the outcome as JSON text. The typed
 * command is a thin front: it packs its words into a plan with one intent and hands it to the
 * routine that runs whole plans. That routine gathers the interpreter's services into one context,
 * executes the plan and, when it succeeds, arranges the dimensions and redraws them.
 */
#include "console/CommandInterpreter.h"

#include "console/CommandHost.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "planning/plans/PlanExecution.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <Standard_Failure.hxx>

#include <exception>

QString CommandInterpreter::renderPlannedDimensions(const QJsonObject& plan)
{
    if (!dimensionService)
        return fail(tr("Viewer is not ready"));

    // Stands in when no model is loaded, so the context's model pointer is not null. The context
    // keeps its address, so it must live as long as the context does.
    velto::ModelIndex noModel;
    velto::DimensionPlanContext context;
    context.modelIndex = modelIndex ? modelIndex : &noModel;
    context.dimensionService = dimensionService;
    context.featureCache = featureCache;
    context.datumManager = datumManager;
    context.views = host ? &host->drawingViews() : nullptr;
    const gp_Dir viewDirection = host ? host->viewDirection() : gp_Dir(0.0, 0.0, 1.0);

    velto::PlanResult result;
    try {
        result = velto::executeDimensionPlan(context, plan, viewDirection);
    } catch (const Standard_Failure& failure) {
        return fail(tr("Command failed: %1").arg(QString::fromUtf8(failure.GetMessageString())));
    } catch (const std::exception& e) {
        return fail(tr("Command failed: %1").arg(QString::fromLocal8Bit(e.what())));
    }

    QJsonObject reply = velto::planResultToJson(result);
    // A plan that fails still answers with its JSON details instead of going through fail(), so
    // the flag is set by hand here.
    lineFailed = !result.success;
    if (result.success) {
        // Arranging comes before the refresh below, so that the display is built from the arranged
        // placements.
        autoArrangeDimensions(QString(), 28.0);
        if (host) {
            // The records are written whatever the display does: the user is
            // told, and the change is announced so that it is saved.
            QString error;
            if (host->refreshDimensionPresentations(&error))
                host->fitView();
            else
                reply.insert(
                    QStringLiteral("warning"), error.isEmpty() ? tr("Failed to render the planned dimensions") : error);
            host->notifyDimensionsChanged();
        }
    }
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Indented));
}

QString CommandInterpreter::dimensionFeature(const QStringList& words)
{
    if (words.size() < 4) {
        return fail(tr("Usage: dimension feature <featureId> size|length|position [x|y|z] [cs:<id>] [owner:<part>] "
                       "[datum:<id>]\n  <featureId> may be part-scoped, e.g. 0:1:1:1:1/overall, to target one part of "
                       "an assembly."));
    }
    QJsonObject intent;
    intent.insert(QStringLiteral("feature"), words[2]);
    intent.insert(QStringLiteral("kind"), words[3].toLower());
    // Options may come in any order, and a repeated one overwrites the earlier. A word without a
    // known prefix is taken as the axis: "X cs:A1" gives axis "x" and cs "A1", the value keeping
    // its case.
    for (qsizetype i = 4; i < words.size(); ++i) {
        const QString& word = words[i];
        if (word.startsWith(QLatin1String("cs:"), Qt::CaseInsensitive))
            intent.insert(QStringLiteral("cs"), word.mid(3));
        else if (word.startsWith(QLatin1String("owner:"), Qt::CaseInsensitive))
            intent.insert(QStringLiteral("owner"), word.mid(6));
        else if (word.startsWith(QLatin1String("datum:"), Qt::CaseInsensitive))
            intent.insert(QStringLiteral("datum"), word.mid(6));
        else
            intent.insert(QStringLiteral("axis"), word.toLower());
    }
    QJsonObject plan;
    plan.insert(QStringLiteral("intents"), QJsonArray { intent });
    return renderPlannedDimensions(plan);
}
