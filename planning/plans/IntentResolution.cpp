/*
 * Prepares the data that recipes need and settles what an intent refers to. Recognition, hole
 * dimensioning and the views are set up for the parts once, then shared by the intents of the run.
 * For an intent, the owner comes first, because the frame and datum defaults are looked up or made
 * for that part. Both resolve steps report failure by filling the outcome's error, which the plan
 * run takes as a rejection.
 */
#include "planning/plans/IntentResolution.h"

#include "core/DisplayText.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "planning/DatumManager.h"
#include "planning/frames/AutoDatums.h"
#include "planning/frames/PartFrames.h"
#include "planning/holes/HoleDimensioning.h"
#include "planning/plans/DimensionPlan.h"
#include "recognition/cache/FeatureCache.h"
#include "recognition/features/FeatureRecognition.h"
#include "recognition/holes/HoleRecognition.h"

namespace velto {

// Needs a non-null modelIndex. The result points into the model's parts, so the model must outlive
// it and its part list must not change meanwhile.
PlanParts preparePlanParts(const DimensionPlanContext& context)
{
    PlanParts prepared;
    for (const PartIndex& part : context.modelIndex->parts) {
        PlanPartData data;
        data.part = &part;
        QString failure;
        data.featureGraph = context.featureCache ? context.featureCache->featureGraph(part)
                                                 : recognizeFeaturesCatching(part, failure);
        const RecognizedHoles holes
            = context.featureCache ? context.featureCache->holes(part) : recognizeHolesCatching(part, failure);
        data.holeDimensioning = dimensionHoles(part, holes.holes, HolePositionStyle::PointDistance);
        // With a host view set the parts share it, so views added for one are visible to the
        // others; without one, each part owns a separate set.
        if (context.views)
            data.sharedViews = context.views;
        else
            data.ownViews = buildDrawingViewSet(part);
        // Read before the move below, which leaves the local data without its features. The ids
        // carry no part scope, so two parts that both have "overall" list it twice.
        for (const Feature& feature : data.featureGraph.features)
            prepared.allFeatureIds << feature.id;
        prepared.parts.insert_or_assign(part.id, std::move(data));
    }
    return prepared;
}

// Changes the intent in place, even when it then fails. The returned pointer refers to an entry of
// the parts map and stays valid until that entry is removed.
PlanPartData* resolveIntentOwner(
    DimensionIntent& intent, const DimensionPlanContext& context, PlanParts& parts, PlanIntentResult& outcome)
{
    const ModelIndex& model = *context.modelIndex;
    // Kept because intent.feature may lose its scope below, while the conflict message quotes the
    // text as sent.
    const QString text = intent.feature;
    QString scope;
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    // The prefix counts as a scope only when it names a part: with a part "P1", "P1/F3" becomes
    // scope "P1" and feature "F3". Otherwise the slash stays in the feature id, as it does when
    // nothing stands before or after it.
    if (slash > 0 && slash < text.size() - 1 && findPart(model, text.left(slash))) {
        scope = text.left(slash);
        intent.feature = text.mid(slash + 1);
    }
    if (!scope.isEmpty()) {
        // A scope and an explicit owner may both be given, but they must agree; neither silently
        // overrides the other.
        if (intent.owner.isEmpty()) {
            intent.owner = scope;
        } else if (intent.owner != scope) {
            outcome.error = QStringLiteral("feature \"%1\" is scoped to part \"%2\" but owner \"%3\" was given")
                                .arg(shownValue(text), shownValue(scope), shownValue(intent.owner));
            return nullptr;
        }
    }

    // Captures the intent by reference, so it compares the local id left after the scope was
    // removed.
    const auto hasFeature = [&](const PlanPartData& data) {
        for (const Feature& feature : data.featureGraph.features) {
            if (feature.id == intent.feature)
                return true;
        }
        return false;
    };

    if (intent.owner.isEmpty()) {
        QStringList candidates;
        QString owner;
        // Walks the model's parts rather than the map, so the candidates come in model order. If
        // "P1" and "P2" both have "F3", the candidates are "P1/F3" and "P2/F3", and either can be
        // sent back as the feature.
        for (const PartIndex& part : model.parts) {
            const auto found = parts.parts.find(part.id);
            if (found != parts.parts.end() && hasFeature(found->second)) {
                candidates << QStringLiteral("%1/%2").arg(part.id, intent.feature);
                if (owner.isEmpty())
                    owner = part.id;
            }
        }
        if (candidates.size() >= 2) {
            outcome.error = QStringLiteral("ambiguous feature \"%1\"; use one of: %2")
                                .arg(shownValue(intent.feature), candidates.join(QStringLiteral(", ")));
            outcome.candidates << candidates;
            return nullptr;
        }
        if (candidates.isEmpty()) {
            outcome.error = QStringLiteral("unknown feature \"%1\"").arg(shownValue(intent.feature));
            outcome.candidates << parts.allFeatureIds;
            return nullptr;
        }
        intent.owner = owner;
        return &parts.parts.at(owner);
    }

    const auto found = parts.parts.find(intent.owner);
    if (found == parts.parts.end()) {
        outcome.error = QStringLiteral("unknown owner part \"%1\"").arg(shownValue(intent.owner));
        return nullptr;
    }
    // Scoped features are checked here as well: a valid part scope does not prove that the part
    // has the feature.
    if (!hasFeature(found->second)) {
        outcome.error = QStringLiteral("feature \"%1\" does not belong to owner \"%2\"")
                            .arg(shownValue(intent.feature), shownValue(intent.owner));
        outcome.candidates << parts.allFeatureIds;
        return nullptr;
    }
    return &found->second;
}

bool resolveIntentFrame(const DimensionIntent& intent, const PartIndex& owner, DatumManager* datums, IntentFrame& frame,
    PlanIntentResult& outcome)
{
    // Success with an empty frame: the records are then resolved without a coordinate system or
    // datum id.
    if (!datums)
        return true;

    QString systemId;
    if (intent.cs.isEmpty()) {
        for (const CoordinateSystemRecord& system : datums->coordinateSystems()) {
            // The first part frame owned by this part is taken; a default is requested only when
            // the search finds none.
            if (system.type == CoordinateSystemType::Part && system.ownerId == owner.id) {
                systemId = system.id;
                break;
            }
        }
        if (systemId.isEmpty()) {
            QString error;
            systemId = ensurePartCoordinateSystem(*datums, owner, &error);
            if (systemId.isEmpty()) {
                outcome.error = QStringLiteral("could not create default coordinate system: %1").arg(error);
                return false;
            }
        }
    } else {
        if (!datums->findCoordinateSystem(intent.cs)) {
            outcome.error = QStringLiteral("unknown coordinate system \"%1\"").arg(shownValue(intent.cs));
            return false;
        }
        systemId = intent.cs;
    }

    // The datum is defaulted independently of the coordinate system, so an intent naming only one
    // of them still gets the other.
    if (!intent.datum.isEmpty()) {
        const std::optional<DatumRecord> datum = datums->findDatum(intent.datum);
        if (!datum) {
            outcome.error = QStringLiteral("unknown datum \"%1\"").arg(shownValue(intent.datum));
            return false;
        }
        frame.datumId = datum->id;
    } else {
        QString error;
        frame.datumId = ensureDefaultPartDatum(*datums, owner, &error);
        if (frame.datumId.isEmpty()) {
            outcome.error = QStringLiteral("could not create default datum: %1").arg(error);
            return false;
        }
    }
    // Looked up last: making datum A may have refreshed the frame.
    frame.system = datums->findCoordinateSystem(systemId);
    return true;
}

} // namespace velto
