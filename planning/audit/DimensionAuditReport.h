#pragma once

#include "planning/audit/DimensionSlots.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace velto {

struct DimensionRecord;

// A surplus dimension and why it is surplus.
struct RedundantDimension {
    QString dimension;
    QString reason; // "duplicate <feature>/<slot>", "hole spacing derivable from <feature> positions", ...
};

// How many length dimensions one drawing view carries.
struct ViewLoad {
    QString view; // a view id, or "unassigned"
    int count = 0;
};

// A dimension that disagrees with its owner part, coordinate system or datum.
struct ValidationIssue {
    QString dimension;
    QString kind; // "invalid_owner", "dangling_datum", ...
    QString message;
};

// The whole outcome of one dimension audit.
struct DimensionAuditReport {
    bool complete = false; // no required dimension is missing
    std::vector<FeatureCoverage> features; // in audit order
    QStringList missing; // "<feature>/<slot>" or "profile/<slot>"
    std::vector<RedundantDimension> redundant;
    QStringList unassignedDimensions; // valid, without a view, leaders excepted
    std::vector<ViewLoad> viewLoad; // sorted by view
    QStringList overcrowdedViews;
    std::vector<ValidationIssue> validationIssues;
    int viewLimit = 8;

    void addIssue(const DimensionRecord& record, const QString& kind, const QString& message);
};

// "complete", "features" (per feature its id, kind and one "ok"/"missing" key
// per slot), "missing", "redundant", "layout" ("viewLoad", "overcrowdedViews",
// "unassignedDimensions") and "validationIssues". The view limit is not
// written.
QJsonObject writeDimensionAuditJson(const DimensionAuditReport& report);

} // namespace velto
