/*
 * Appends validation issues to an audit report and turns the finished report into JSON. Nested
 * objects and arrays are inserted by value, so each is filled before it goes into its parent.
 */
#include "planning/audit/DimensionAuditReport.h"

#include "core/DimensionRecord.h"

#include <QJsonArray>

namespace velto {

// Keeps the record's id, not a reference to it, so the report can outlive the records.
void DimensionAuditReport::addIssue(const DimensionRecord& record, const QString& kind, const QString& message)
{
    validationIssues.push_back(ValidationIssue { record.id, kind, message });
}

QJsonObject writeDimensionAuditJson(const DimensionAuditReport& report)
{
    QJsonArray features;
    for (const FeatureCoverage& coverage : report.features) {
        QJsonObject feature;
        feature.insert(QStringLiteral("id"), coverage.id);
        feature.insert(QStringLiteral("kind"), coverage.kind);
        // Slot names share the object with "id" and "kind", so no slot may bear either name. A
        // step lacking its length reads "size": "ok", "length": "missing".
        for (const FeatureSlot& slot : coverage.slots)
            feature.insert(slot.name, slot.missing != 0 ? QStringLiteral("missing") : QStringLiteral("ok"));
        features.append(feature);
    }

    QJsonArray redundant;
    for (const RedundantDimension& entry : report.redundant)
        redundant.append(QJsonObject {
            { QStringLiteral("dimension"), entry.dimension }, { QStringLiteral("reason"), entry.reason } });

    QJsonObject viewLoad;
    // The view is the key, so a repeated view would overwrite the earlier count; auditDimensions
    // fills the list from a map, which yields each view once.
    for (const ViewLoad& load : report.viewLoad)
        viewLoad.insert(load.view, load.count);
    QJsonObject layout;
    layout.insert(QStringLiteral("viewLoad"), viewLoad);
    layout.insert(QStringLiteral("overcrowdedViews"), QJsonArray::fromStringList(report.overcrowdedViews));
    layout.insert(QStringLiteral("unassignedDimensions"), QJsonArray::fromStringList(report.unassignedDimensions));

    QJsonArray issues;
    for (const ValidationIssue& issue : report.validationIssues)
        issues.append(QJsonObject { { QStringLiteral("dimension"), issue.dimension },
            { QStringLiteral("kind"), issue.kind }, { QStringLiteral("message"), issue.message } });

    QJsonObject json;
    json.insert(QStringLiteral("complete"), report.complete);
    json.insert(QStringLiteral("features"), features);
    json.insert(QStringLiteral("missing"), QJsonArray::fromStringList(report.missing));
    json.insert(QStringLiteral("redundant"), redundant);
    json.insert(QStringLiteral("layout"), layout);
    json.insert(QStringLiteral("validationIssues"), issues);
    return json;
}

} // namespace velto
