#pragma once

#include <QJsonObject>
#include <QString>

// Which global axes of one part get an overall length dimension, chosen by
// the archetype recognition gave the part. Only the plan is written here;
// running it finds the extreme vertices and measures.

namespace velto {

struct Feature;
struct FeatureGraph;
struct PartIndex;

struct OverallDimensionPlan {
    bool ok = false;
    QJsonObject plan; // {"intents": [...]}, one per axis; empty unless ok
    QString error; // empty when ok
};

// Plates and prismatic blocks get x, y and z; a turned shaft z (its length);
// a bent sheet the common axis of its bends (the width across them). Any
// other archetype, a part without bounds or without an overall feature, and
// bends about different or non-global axes give an error instead.
OverallDimensionPlan buildOverallPlan(const PartIndex& part, const FeatureGraph& graph);

// {"feature": "overall", "kind": "length", "axis", "owner", "rationale"}: the
// owner makes it resolve to this part even when others have an overall
// feature too.
QJsonObject makeOverallIntent(const PartIndex& part, const QString& axis);

// The first feature with the id "overall" and the overall kind, or null.
const Feature* findOverallFeature(const FeatureGraph& graph);

} // namespace velto
