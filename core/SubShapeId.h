#pragma once

#include <QString>

#include <TopoDS_Shape.hxx>

#include <optional>

namespace velto {

struct ModelIndex;
struct PartIndex;

// The resolver's kind order (face, edge, vertex); not that of ReferenceKind.
enum class SubShapeKind : int { Face = 0, Edge = 1, Vertex = 2 };

struct SubShapeRef {
    const PartIndex* part = nullptr; // not owned; valid until the model index changes
    SubShapeKind kind = SubShapeKind::Face;
    int index = 0; // 1-based
};

// 'F', 'E' or 'V'.
QChar subShapeLetter(SubShapeKind kind);

// A sub-shape id as the records and features store it: "<part>/<letter><n>"
// or "<letter><n>", the letter 'F', 'E' or 'V' exactly (stored ids are upper
// case), n decimal digits only, above 0 and within int. The part is what
// stands before the last '/', empty without one; it is not looked up.
struct StoredSubShapeId {
    QString partId;
    SubShapeKind kind = SubShapeKind::Face;
    int number = 0;
};
std::optional<StoredSubShapeId> parseStoredSubShapeId(const QString& id);

// "<part>/<letter><number>", the one place that spells a part-scoped id. It
// checks nothing: a number outside the part's lists still gives a text.
QString scopedSubShapeId(const PartIndex& part, QChar letter, int number);
QString scopedSubShapeId(const PartIndex& part, SubShapeKind kind, int number);

// First part whose id equals `id` exactly, or null.
const PartIndex* findPart(const ModelIndex& model, const QString& id);
PartIndex* findPart(ModelIndex& model, const QString& id);

// The id of a shape of the index, compared by underlying shape and placement:
// the part id for a part's own shape, else "<part>/F<n>", "/E<n>" or "/V<n>";
// empty when the shape is null or not in the index.
QString subShapeId(const ModelIndex& model, const TopoDS_Shape& shape);

// Resolves "F3", "e12", "<part>/V7" against the index. On failure returns
// false with a user-facing message in `error`; `out` and `error` are only
// written on their respective outcomes.
bool resolveSubShapeRef(const ModelIndex& model, const QString& text, SubShapeRef& out, QString& error);

} // namespace velto
