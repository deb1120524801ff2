#pragma once

#include <QString>

// The part-scoped reference texts that datums, contacts, archetypes,
// profiles and the planners store, and the reverse look-up of a face id.
// They live here so recognition and planning both read them from below.

namespace velto {

struct EdgeRecord;
struct FaceRecord;
struct PartIndex;

// "<part>/F<n>", "<part>/E<n>" with a 1-based index.
QString faceReferenceId(const QString& partId, int index);
QString edgeReferenceId(const QString& partId, int index);

// The face named by an id whose text after the first character is its
// decimal number ("F3", and also "X3"); null when that does not name a face.
const FaceRecord* faceByRef(const PartIndex& part, const QString& id);

// Face or edge n (1-based) of the part; null when the part has no such one.
const FaceRecord* faceByNumber(const PartIndex& part, long long number);
const EdgeRecord* edgeByNumber(const PartIndex& part, long long number);

// "<part id>/<id>".
QString partScopedId(const PartIndex& part, const QString& id);

} // namespace velto
