/*
 * Writes part-scoped reference texts and finds faces and edges by their 1-based numbers. Look-ups
 * return pointers into the part's own vectors, so these stay valid only while those vectors are
 * unchanged.
 */
#include "core/ReferenceIds.h"

#include "core/PartIndex.h"
#include "core/SubShapeId.h"

namespace velto {

namespace {

// A positive decimal number written without sign, blanks or leading zeros,
// so that spelling it again gives the same text.
bool canonicalNumber(const QString& text, int& number)
{
    // Nine digits reach at most 999999999, which fits an int, so toInt cannot overflow.
    if (text.isEmpty() || text.size() > 9 || text.front() == QLatin1Char('0'))
        return false;
    for (const QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    number = text.toInt();
    return true;
}

} // namespace

QString faceReferenceId(const QString& partId, int index)
{
    return QStringLiteral("%1/F%2").arg(partId).arg(index);
}

QString edgeReferenceId(const QString& partId, int index)
{
    return QStringLiteral("%1/E%2").arg(partId).arg(index);
}

const FaceRecord* faceByRef(const PartIndex& part, const QString& id)
{
    if (id.size() < 2)
        return nullptr;
    bool ok = false;
    // This reads more loosely than canonicalNumber: "F03" finds face 3 here.
    const qlonglong n = id.mid(1).toLongLong(&ok, 10);
    return ok ? faceByNumber(part, n) : nullptr;
}

const FaceRecord* faceByNumber(const PartIndex& part, long long number)
{
    if (number < 1 || number > static_cast<long long>(part.faces.size()))
        return nullptr;
    return &part.faces[static_cast<std::size_t>(number - 1)];
}

const EdgeRecord* edgeByNumber(const PartIndex& part, long long number)
{
    if (number < 1 || number > static_cast<long long>(part.edges.size()))
        return nullptr;
    return &part.edges[static_cast<std::size_t>(number - 1)];
}

QString partScopedId(const PartIndex& part, const QString& id)
{
    int number = 0;
    // "F12" goes through scopedSubShapeId as kind F and number 12, while "F012" or a name is
    // appended to the part id unchanged.
    if (id.size() >= 2 && canonicalNumber(id.mid(1), number))
        return scopedSubShapeId(part, id.front(), number);
    return part.id + QLatin1Char('/') + id;
}

} // namespace velto
