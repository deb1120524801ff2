/*
 * Finds dimensions that have lost their geometry, are invalid or repeat an earlier one. The list
 * is walked once, with a hash from the reference key to the first record that had it. The key
 * leaves out value, style and placement, so two records that measure the same thing match however
 * they look.
 */
#include "core/DimensionValidation.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include <algorithm>

namespace velto {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("velto::DimensionValidation", text);
}

bool caseFreeLess(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

QString dimensionReferenceKey(const DimensionRecord& record)
{
    QStringList ids;
    for (const GeometryReference& reference : record.references)
        ids.push_back(reference.id);
    // References C, V, A become A, V, C. With a count other than three there is no known vertex
    // position, and the ids are sorted like those of other kinds.
    if (record.type == DimensionKind::ThreePointAngle && ids.size() == 3) {
        // The angle at V between A and B is the angle between B and A, but
        // not the angle at A.
        if (caseFreeLess(ids[2], ids[0]))
            std::swap(ids[0], ids[2]);
    } else if (record.type != DimensionKind::Coordinate) {
        std::stable_sort(ids.begin(), ids.end(), caseFreeLess);
    }
    // One arg call with three values fills the markers in a single pass, so a "%1" inside an id is
    // left as it is.
    return QStringLiteral("%1|%2|%3")
        .arg(dimensionKindId(record.type), QString::number(static_cast<int>(record.distanceAxis)),
            ids.join(QLatin1Char('|')));
}

std::vector<DimensionIssue> validateDimensions(const std::vector<DimensionRecord>& records)
{
    std::vector<DimensionIssue> issues;
    QHash<QString, QString> firstIdByKey;
    for (const DimensionRecord& record : records) {
        if (record.state == DimensionState::Dangling)
            issues.push_back({ 1, record.id, QString(), tr("Dimension has unresolved geometry references") });
        else if (record.state == DimensionState::Invalid)
            issues.push_back({ 2, record.id, QString(), tr("Dimension is invalid") });

        // Two notes on one face say different things.
        if (record.type == DimensionKind::Leader)
            continue;
        // The state check above comes first, so a dangling note is still reported, and a dangling
        // measurement can be reported as a duplicate too.
        const QString key = dimensionReferenceKey(record);
        const auto found = firstIdByKey.constFind(key);
        // The first id stays in the hash: of three equal records A, B and C, both B and C name A.
        if (found != firstIdByKey.constEnd())
            issues.push_back({ 0, record.id, found.value(), tr("Duplicate measurement of the same references") });
        else
            firstIdByKey.insert(key, record.id);
    }
    return issues;
}

} // namespace velto
