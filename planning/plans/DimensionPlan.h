#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <vector>

// The two formats at the plan boundary: the intents a plan asks for (what to
// dimension, by feature and kind) and the result of running it, with the
// intent keys that planned dimensions carry.

namespace velto {

struct ModelIndex;
struct PartIndex;

// One intent as read from the plan. Every value is the JSON string of its key
// or empty (any other JSON type reads as empty); only `kind` is changed, to
// lower case. Intent resolution later turns `feature` into the local id and
// fills `owner` from a part scope.
struct DimensionIntent {
    QString feature;
    QString kind;
    QString owner;
    QString cs;
    QString datum;
    QString axis;
    QString view;
    QString rationale;
};

struct PlanIntentResult {
    QString feature; // as the plan wrote it, part scope included
    QString kind; // lower-cased
    bool success = false;
    QStringList intentKeys; // in production order
    QStringList dimensions; // record ids written or kept, in write order
    bool keptPinned = false;
    QString error;
    QStringList candidates;
};

struct PlanResult {
    bool success = false;
    std::vector<PlanIntentResult> items; // one per intent, in plan order
    QString error;
};

// A value that is not an object reads as an intent with every text empty.
DimensionIntent readDimensionIntent(const QJsonValue& value);

// "success" always, "error" only when not empty, "items" always; an item
// writes "keptPinned" only when true and its lists and texts only when not
// empty.
QJsonObject planResultToJson(const PlanResult& result);

// The key base of a planned dimension: the feature id alone on a model of
// fewer than two parts, else "<part>/<feature>".
QString scopedFeatureKey(const ModelIndex& model, const PartIndex& part, const QString& featureId);

// The text after the last "/", or the whole text without one.
QString localFeatureId(const QString& text);

// 1 for 'x', 2 for 'y', 3 for 'z' (lower case only); 0 otherwise.
int axisIndexFromLetter(QChar letter);

// True for the keys of overall length dimensions, of one part or of several.
bool isOverallLengthKey(const QString& key);

} // namespace velto
