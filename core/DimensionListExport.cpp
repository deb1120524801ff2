/*
 * Turns a list of dimension records into CSV or JSON text. Both writers go through the records in
 * the given order and take the value, state name and reference ids from the same helpers, so the
 * two formats agree on what they say about a record. Nothing is written to disk here; the caller
 * receives the text.
 */
#include "core/DimensionListExport.h"

#include "core/DimensionValueText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace velto {

namespace {

// A state other than the two named ones, including one added to the enum later, is exported as
// "invalid".
QString stateName(DimensionState state)
{
    switch (state) {
    case DimensionState::Valid:
        return QStringLiteral("valid");
    case DimensionState::Dangling:
        return QStringLiteral("dangling");
    default:
        return QStringLiteral("invalid");
    }
}

// Members of a progressive group keep signed distances from the origin; the
// list shows their size.
double exportedValue(const DimensionRecord& record)
{
    // A progressive member stored as -25 is exported as 25; other records keep their sign.
    return record.groupType == DimensionGroupType::Progressive ? std::abs(record.modelValue) : record.modelValue;
}

QStringList referenceIds(const DimensionRecord& record)
{
    QStringList ids;
    for (const GeometryReference& reference : record.references)
        ids.push_back(reference.id);
    return ids;
}

} // namespace

// Doubling comes before the outer quotes are added, so those are not doubled themselves. The text
// 5" becomes "5""", and an empty text becomes a pair of quotes.
QString csvQuote(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString dimensionsToCsv(const std::vector<DimensionRecord>& records)
{
    QString csv = QStringLiteral("id,type,value,unit,formatted,state,group_id,group_type,group_order,references\n");
    for (const DimensionRecord& record : records) {
        // The order must match the header line above. The value and the group order stay unquoted;
        // QString::number writes a decimal point whatever the locale, so a number cannot bring in
        // a comma of its own.
        const QStringList fields {
            csvQuote(record.id),
            csvQuote(dimensionKindId(record.type)),
            QString::number(exportedValue(record), 'g', 15),
            csvQuote(record.modelUnit),
            csvQuote(formatDimensionValue(record)),
            csvQuote(stateName(record.state)),
            csvQuote(record.groupId),
            csvQuote(dimensionGroupTypeName(record.groupType)),
            QString::number(record.groupOrder),
            csvQuote(referenceIds(record).join(QLatin1Char('|'))),
        };
        csv += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return csv;
}

QString dimensionsToJson(const std::vector<DimensionRecord>& records)
{
    QJsonArray dimensions;
    for (const DimensionRecord& record : records) {
        QJsonObject object;
        object.insert(QStringLiteral("id"), record.id);
        object.insert(QStringLiteral("type"), dimensionKindId(record.type));
        // Stored as a JSON number, not as text. JSON has no NaN or infinity, and Qt writes null
        // for them, whereas the CSV spells them out.
        object.insert(QStringLiteral("value"), exportedValue(record));
        object.insert(QStringLiteral("unit"), record.modelUnit);
        object.insert(QStringLiteral("formatted"), formatDimensionValue(record));
        object.insert(QStringLiteral("state"), stateName(record.state));
        object.insert(QStringLiteral("groupId"), record.groupId);
        object.insert(QStringLiteral("groupType"), dimensionGroupTypeName(record.groupType));
        object.insert(QStringLiteral("groupOrder"), record.groupOrder);
        // The ids stay separate array elements here, while the CSV joins them with a vertical bar
        // into one field.
        object.insert(QStringLiteral("references"), QJsonArray::fromStringList(referenceIds(record)));
        dimensions.push_back(object);
    }
    QJsonObject document;
    document.insert(QStringLiteral("format"), QStringLiteral("Velto-dimensions"));
    document.insert(QStringLiteral("dimensions"), dimensions);
    // toJson returns UTF-8 bytes, so they must be decoded as such to keep non-ASCII ids and units
    // intact.
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
}

} // namespace velto
