#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Which global axes of one part get an overall length dimension, chosen by
// the archetype recognition gave the part. Only the plan is written here;
// running it finds the extreme vertices and measures.

namespace velto {

class DatumManager;
struct Feature;
struct FeatureGraph;
struct PartIndex;

struct OverallDimensionPlan {
    bool ok = false;
    QJsonObject plan; // {"intents": [...]}, one per axis; empty unless ok
    QString error; // empty when ok
};

// Plates and prismatic blocks get x, y and z; a turned shaft z, its length,
// after the extents across its axis that no step diameter gives
// (shaftExtentsAcross); a bent sheet the common axis of its bends (the
// width across them). Any other archetype, a part without bounds or without
// an overall feature, and bends about different or non-global axes give an
// error instead. The part's frame is the one `datums` holds for it, else
// the automatic one.
OverallDimensionPlan buildOverallPlan(
    const PartIndex& part, const FeatureGraph& graph, const DatumManager* datums = nullptr);

// The overall extents across a turned shaft's axis that no step diameter
// gives (turnedShaftAcrossAxes), in the part's frame as `datums` holds it,
// else in its automatic frame.
QStringList shaftExtentsAcross(const PartIndex& part, const FeatureGraph& graph, const DatumManager* datums);

// {"feature": "overall", "kind": "length", "axis", "owner", "rationale"}: the
// owner makes it resolve to this part even when others have an overall
// feature too.
QJsonObject makeOverallIntent(const PartIndex& part, const QString& axis);

// The first feature with the id "overall" and the overall kind, or null.
const Feature* findOverallFeature(const FeatureGraph& graph);

} // namespace velto
