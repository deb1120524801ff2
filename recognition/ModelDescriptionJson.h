#pragma once

#include "core/PartIndex.h"

#include <QChar>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <vector>

// The machine-readable descriptions of a model, for the assistant and the
// tool server: the geometry document lists every numbered face, edge and
// vertex with its measured geometry and neighbours, the feature document the
// recognised archetype, axis, overall size and features of every part.
//
// Both are deterministic: object members come out in ascending key order
// (the JSON writer's), lists in model and index order, and every real number
// is rounded to 4 decimals, so one model gives byte-identical documents. Ids
// inside carry no part prefix ("F3", "E7", "V12").

namespace velto {

class FeatureCache;
struct Feature;

// Every part (or only the one whose id equals a non-empty filter exactly).
QString describeGeometryJson(const ModelIndex& model, const QString& partFilter = {});

// As above; the feature graphs come from `cache` when one is given, else
// recognition runs here. A part whose recognition failed gets no features and
// a "recognitionError" text.
QString describeFeaturesJson(const ModelIndex& model, const QString& partFilter = {}, FeatureCache* cache = nullptr);

QJsonObject partGeometryJson(const PartIndex& part);

// The feature's parameters with "id", "kind" and (when not empty) "faces" and
// "edges" written over them.
QJsonObject featureJson(const Feature& feature);

// [x, y, z], each rounded to 4 decimals.
QJsonArray pointJsonArray(double x, double y, double z);
QJsonArray pointJsonArray(const gp_XYZ& xyz);

// ["E1", "E4", ...]: the letter followed by each index, in list order.
QJsonArray subShapeIdArray(QChar letter, const std::vector<int>& indices);

} // namespace velto
