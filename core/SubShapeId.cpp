/*
 * Translates between shapes and textual ids such as F12, with or without a part id and a slash in
 * front. Going from shape to id, the whole model is searched for the identical shape first and for
 * one merely placed alike second. Going back, there are two readers: a strict one that takes an id
 * apart without looking at a model, and a lenient one for entered text that finds the part, checks
 * the number against it and words an error. Numbers start at 1 throughout, which leaves 0 free to
 * mean "not found".
 */
#include "core/SubShapeId.h"

#include "core/DisplayText.h"
#include "core/PartIndex.h"

#include <QCoreApplication>

#include <TopLoc_Location.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("velto::SubShapeId", text);
}

// A decimal integer with an optional sign and nothing else; QString::toInt
// would also accept surrounding blanks.
bool parseDecimal(const QString& text, qlonglong& value)
{
    if (text.isEmpty())
        return false;
    int start = (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')) ? 1 : 0;
    if (start == text.size())
        return false;
    // isDigit() also accepts digits of other scripts, hence the second test for ASCII. A number
    // too large for qlonglong passes this loop and is refused by toLongLong through ok.
    for (int i = start; i < text.size(); ++i) {
        if (!text.at(i).isDigit() || text.at(i).unicode() > 127)
            return false;
    }
    bool ok = false;
    value = text.toLongLong(&ok, 10);
    return ok;
}

// Finds the record whose shape has the same underlying geometry and an equal location; IsSame
// ignores orientation, so a face picked reversed still matches. Returns the record's own index,
// not its position in the list.
template <typename Records>
int findSame(
    const Records& records, const TopoDS_Shape& shape, TopoDS_Shape (*get)(const typename Records::value_type&))
{
    for (const auto& record : records) {
        if (get(record).IsSame(shape))
            return record.index;
    }
    return 0;
}

// Whether two placements put a shape in the same place. A part deep in an
// assembly is indexed with the chain of its instances' placements, while the
// 3D view places its picture, and so every pick on it, by one transformation
// made of that chain: the same place, not the same location object.
bool samePlacement(const TopLoc_Location& a, const TopLoc_Location& b)
{
    if (a.IsEqual(b))
        return true;
    const gp_Trsf& ta = a.Transformation();
    const gp_Trsf& tb = b.Transformation();
    // Rounding in a translation grows with its length, so its tolerance does too: parts moved by
    // up to 5000 units may differ by 5e-6. The floor of 1 keeps the tolerance from vanishing near
    // the origin. The first three columns hold the rotation and scale and need no such stretching.
    const double scale = std::max({ 1.0, ta.TranslationPart().Modulus(), tb.TranslationPart().Modulus() });
    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 4; ++column) {
            const double tolerance = column == 4 ? 1e-9 * scale : 1e-12;
            if (std::abs(ta.Value(row, column) - tb.Value(row, column)) > tolerance)
                return false;
        }
    }
    return true;
}

// IsPartner compares the underlying shape alone and would match every instance of a repeated part,
// so the placement has to decide which instance is meant.
template <typename Records>
int findPlaced(
    const Records& records, const TopoDS_Shape& shape, TopoDS_Shape (*get)(const typename Records::value_type&))
{
    for (const auto& record : records) {
        const TopoDS_Shape own = get(record);
        if (own.IsPartner(shape) && samePlacement(own.Location(), shape.Location()))
            return record.index;
    }
    return 0;
}

} // namespace

QChar subShapeLetter(SubShapeKind kind)
{
    switch (kind) {
    case SubShapeKind::Face:
        return QLatin1Char('F');
    case SubShapeKind::Edge:
        return QLatin1Char('E');
    case SubShapeKind::Vertex:
        break;
    }
    return QLatin1Char('V');
}

// Splits at the last slash, so a part id may itself contain slashes: "a/b/F12" gives part "a/b",
// face 12. Without a slash, partId stays empty. The letter must be a capital, and whether the part
// or number exists is left to the caller.
std::optional<StoredSubShapeId> parseStoredSubShapeId(const QString& id)
{
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    const QString local = id.mid(slash + 1);
    if (local.size() < 2)
        return std::nullopt;
    StoredSubShapeId parsed;
    switch (local.front().unicode()) {
    case 'F':
        parsed.kind = SubShapeKind::Face;
        break;
    case 'E':
        parsed.kind = SubShapeKind::Edge;
        break;
    case 'V':
        parsed.kind = SubShapeKind::Vertex;
        break;
    default:
        return std::nullopt;
    }
    const QString digits = local.mid(1);
    // Checked by hand because toInt would also take a sign or surrounding blanks.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    parsed.number = digits.toInt(&ok, 10);
    if (!ok || parsed.number <= 0)
        return std::nullopt;
    if (slash >= 0)
        parsed.partId = id.left(slash);
    return parsed;
}

QString scopedSubShapeId(const PartIndex& part, QChar letter, int number)
{
    return part.id + QLatin1Char('/') + letter + QString::number(number);
}

QString scopedSubShapeId(const PartIndex& part, SubShapeKind kind, int number)
{
    return scopedSubShapeId(part, subShapeLetter(kind), number);
}

const PartIndex* findPart(const ModelIndex& model, const QString& id)
{
    for (const PartIndex& part : model.parts) {
        if (part.id == id)
            return &part;
    }
    return nullptr;
}

// The cast only gives back the write access the caller already has through its own non-const
// model.
PartIndex* findPart(ModelIndex& model, const QString& id)
{
    return const_cast<PartIndex*>(findPart(static_cast<const ModelIndex&>(model), id));
}

QString subShapeId(const ModelIndex& model, const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return {};
    // The return type is spelled out so that each lambda converts to the function pointer the
    // search templates take.
    constexpr auto face = [](const FaceRecord& r) -> TopoDS_Shape { return r.face; };
    constexpr auto edge = [](const EdgeRecord& r) -> TopoDS_Shape { return r.edge; };
    constexpr auto vertex = [](const VertexRecord& r) -> TopoDS_Shape { return r.vertex; };
    for (const PartIndex& part : model.parts) {
        if (part.shape.IsSame(shape))
            return part.id;
        if (int n = findSame(part.faces, shape, face))
            return scopedSubShapeId(part, SubShapeKind::Face, n);
        if (int n = findSame(part.edges, shape, edge))
            return scopedSubShapeId(part, SubShapeKind::Edge, n);
        if (int n = findSame(part.vertices, shape, vertex))
            return scopedSubShapeId(part, SubShapeKind::Vertex, n);
    }
    // Not the same location object: the same shape in the same place.
    for (const PartIndex& part : model.parts) {
        if (part.shape.IsPartner(shape) && samePlacement(part.shape.Location(), shape.Location()))
            return part.id;
        if (int n = findPlaced(part.faces, shape, face))
            return scopedSubShapeId(part, SubShapeKind::Face, n);
        if (int n = findPlaced(part.edges, shape, edge))
            return scopedSubShapeId(part, SubShapeKind::Edge, n);
        if (int n = findPlaced(part.vertices, shape, vertex))
            return scopedSubShapeId(part, SubShapeKind::Vertex, n);
    }
    return {};
}

// Accepts blanks around either half and a small letter. On failure only `error` is written and
// `out` keeps its old content; on success out.part points into `model`, so it must not outlive the
// model's parts.
bool resolveSubShapeRef(const ModelIndex& model, const QString& text, SubShapeRef& out, QString& error)
{
    const int slash = text.lastIndexOf(QLatin1Char('/'));
    const QString partText = slash < 0 ? QString() : text.left(slash).trimmed();
    const QString idText = (slash < 0 ? text : text.mid(slash + 1)).trimmed();

    const PartIndex* part = nullptr;
    if (partText.isEmpty()) {
        if (model.parts.empty()) {
            error = tr("No model is loaded");
            return false;
        }
        if (model.parts.size() > 1) {
            error = tr("Several parts are loaded; use <part>/%1").arg(shownValue(idText));
            return false;
        }
        part = &model.parts.front();
    } else {
        part = findPart(model, partText);
        if (!part) {
            error = tr("Unknown part \"%1\"").arg(shownValue(partText));
            return false;
        }
    }

    const QString invalid = tr("Invalid id \"%1\" (expected F<n>, E<n> or V<n>)");
    if (idText.size() < 2) {
        error = invalid.arg(shownValue(idText));
        return false;
    }
    SubShapeKind kind;
    std::size_t count = 0;
    switch (idText.front().toUpper().unicode()) {
    case 'F':
        kind = SubShapeKind::Face;
        count = part->faces.size();
        break;
    case 'E':
        kind = SubShapeKind::Edge;
        count = part->edges.size();
        break;
    case 'V':
        kind = SubShapeKind::Vertex;
        count = part->vertices.size();
        break;
    default:
        error = invalid.arg(shownValue(idText));
        return false;
    }

    qlonglong number = 0;
    // Compared while still 64 bits wide: narrowed to int first, 4294967297 could wrap to 1 and
    // pass as a valid number.
    if (!parseDecimal(idText.mid(1), number) || number < 1 || number > static_cast<qlonglong>(count)) {
        error = tr("\"%1\" is out of range (the part has %2)").arg(shownValue(idText), QString::number(count));
        return false;
    }

    out.part = part;
    out.kind = kind;
    out.index = static_cast<int>(number);
    return true;
}

} // namespace velto
