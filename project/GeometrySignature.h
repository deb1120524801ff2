#pragma once

#include "core/SubShapeId.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace velto {

struct ModelIndex;
struct PartIndex;

// A geometry signature describes a part, vertex, edge or face by kind, size,
// position and orientation, so that a stored reference can be found again in
// a changed model. Values are taken from the part index; nothing is measured.

// The signature of what `id` names in the model (a sub-shape id, else a part
// id), or an empty object.
QJsonObject geometrySignature(const ModelIndex& model, const QString& id);
QJsonObject partSignature(const PartIndex& part);
QJsonObject subShapeSignature(const SubShapeRef& ref);

// "<part id>/<letter><index>".
QString subShapeReferenceId(const PartIndex& part, QChar letter, int index);

// How far a candidate lies from a stored signature; 0 is identical, 1000 or
// more is a different kind of thing. The stored signature comes first: its
// part's box sets the length scale and its keys decide which terms count.
double signatureDistance(const QJsonObject& stored, const QJsonObject& candidate);
// Whether the candidate is what the stored signature describes, to the last
// digit the model gives: the same keys, texts and flags, and numbers and
// points equal to within a billionth of the stored part's size. Twins the
// score cannot tell apart (the two halves of a split circle share centre,
// radius and length, a bolt head's corner lies on the bracket's) differ in
// the keys the score leaves out: end points, part name and box.
bool sameSignature(const QJsonObject& stored, const QJsonObject& candidate);
// The same, leaving out what the signature says of the part (name and box):
// the geometry itself is the stored one to the last digit, on a part that
// changed elsewhere.
bool sameGeometry(const QJsonObject& stored, const QJsonObject& candidate);
// Euclidean distance of two point values, or 1000 when either is no point.
double signaturePointDistance(const QJsonValue& a, const QJsonValue& b);
// 1 - |cos| of two axis values (either sense is the same axis), or 1000.
double signatureAxisDistance(const QJsonValue& a, const QJsonValue& b);
// |a - b| / max(|a|, |b|, 1e-9).
double relativeDifference(double a, double b);

} // namespace velto
