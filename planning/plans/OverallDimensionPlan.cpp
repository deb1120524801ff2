/*
 * Builds a JSON plan of overall length intents for one part, in the form executeDimensionPlan
 * reads. The part's bounds are checked first, then its archetype picks the axes, and one intent is
 * written per axis. When no axes can be chosen, the error text says why and the plan stays empty.
 * A turned shaft also consults the part's coordinate system, because the extents across it depend
 * on that frame's directions.
 */
#include "planning/plans/OverallDimensionPlan.h"

#include "core/PartIndex.h"
#include "planning/audit/DimensionSlots.h"
#include "planning/frames/PartFrames.h"
#include "recognition/graph/FeatureGraph.h"

#include <QJsonArray>
#include <QStringList>

#include <optional>

namespace velto {

namespace {

OverallDimensionPlan failed(const QString& error)
{
    OverallDimensionPlan outcome;
    outcome.error = error;
    return outcome;
}

// The axes must not be empty, since executeDimensionPlan rejects a plan without intents. Their
// order becomes the order of the intents.
OverallDimensionPlan planFor(const PartIndex& part, const QStringList& axes)
{
    QJsonArray intents;
    for (const QString& axis : axes)
        intents.append(makeOverallIntent(part, axis));
    OverallDimensionPlan outcome;
    outcome.ok = true;
    outcome.plan.insert(QStringLiteral("intents"), intents);
    return outcome;
}

QString noOverallFeature(const PartIndex& part)
{
    return QStringLiteral("part \"%1\" has no recognized overall feature").arg(part.id);
}

// The width across the bends is only a global extent when every bend turns
// about the same global axis; bends recognised without an axis text before
// the first one that has it are passed over.
OverallDimensionPlan planBentSheet(const PartIndex& part, const FeatureGraph& graph)
{
    QString common;
    for (const Feature& feature : graph.features) {
        if (feature.kind != FeatureKind::Bend)
            continue;
        const QString axis = feature.params.value(QStringLiteral("axis")).toString();
        // Axes "", "x", "x" settle on "x". After that an empty text counts as a different axis, so
        // "x", "" fails below.
        if (common.isEmpty()) {
            common = axis;
            continue;
        }
        if (axis != common)
            return failed(
                QStringLiteral("part \"%1\" bends around different axes; dimension the width manually").arg(part.id));
    }
    // Also catches an empty text, left when the graph has no bends or none of them has an axis.
    // The comparison is exact and lower case.
    if (common != QLatin1String("x") && common != QLatin1String("y") && common != QLatin1String("z"))
        return failed(
            QStringLiteral("part \"%1\" bend axis is not a global axis; dimension the width manually").arg(part.id));
    return planFor(part, { common });
}

} // namespace

// The pointer refers into graph.features, so it must not be kept past a change to the graph or its
// end.
const Feature* findOverallFeature(const FeatureGraph& graph)
{
    for (const Feature& feature : graph.features) {
        if (feature.id == QLatin1String("overall") && feature.kind == FeatureKind::Overall)
            return &feature;
    }
    return nullptr;
}

QJsonObject makeOverallIntent(const PartIndex& part, const QString& axis)
{
    QJsonObject intent;
    intent.insert(QStringLiteral("feature"), QStringLiteral("overall"));
    intent.insert(QStringLiteral("kind"), QStringLiteral("length"));
    intent.insert(QStringLiteral("axis"), axis);
    intent.insert(QStringLiteral("owner"), part.id);
    intent.insert(QStringLiteral("rationale"), QStringLiteral("overall boundary extent %1").arg(axis));
    return intent;
}

QStringList shaftExtentsAcross(const PartIndex& part, const FeatureGraph& graph, const DatumManager* datums)
{
    // The manager is const here: a frame it lacks is computed for this call and not stored.
    const std::optional<CoordinateSystemRecord> stored
        = datums ? findPartCoordinateSystem(*datums, part.id) : std::nullopt;
    const CoordinateSystemRecord frame = stored ? *stored : makePartCoordinateSystem(part);
    // Only the x and y directions are passed; buildOverallPlan adds z, the length, itself.
    return turnedShaftAcrossAxes(graph, frame.xDir, frame.yDir);
}

OverallDimensionPlan buildOverallPlan(const PartIndex& part, const FeatureGraph& graph, const DatumManager* datums)
{
    if (!part.hasBodyBounds())
        return failed(QStringLiteral("part \"%1\" has no recognized bounds").arg(part.id));

    const QString& archetype = graph.archetype;
    // Found once but tested inside the supported branches, so an unsupported archetype is reported
    // as such and not as a missing overall feature.
    const bool hasOverall = findOverallFeature(graph) != nullptr;
    if (archetype == QLatin1String("bent-sheet")) {
        if (!hasOverall)
            return failed(noOverallFeature(part));
        return planBentSheet(part, graph);
    }
    if (archetype == QLatin1String("turned-shaft")) {
        if (!hasOverall)
            return failed(noOverallFeature(part));
        // The length comes last: extents of "x" give intents for x, then z, and no extents still
        // leave z.
        return planFor(part, shaftExtentsAcross(part, graph, datums) << QStringLiteral("z"));
    }
    if (archetype == QLatin1String("plate") || archetype == QLatin1String("prismatic")) {
        if (!hasOverall)
            return failed(noOverallFeature(part));
        return planFor(part, { QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z") });
    }
    return failed(QStringLiteral("overall boundary dimensions are supported for plate/prismatic parts; part \"%1\" was "
                                 "recognized as \"%2\"")
                      .arg(part.id, archetype));
}

} // namespace velto
