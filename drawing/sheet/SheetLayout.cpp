/*
 * Serialises a fitted layout from the inside out: placements and validation write their own
 * objects, SheetLayout gathers them with the sheet and scale, and DrawingLayout adds the overall
 * result. Enum values are written as names, not numbers. The one lookup, findPlacement, links a
 * view to its place on the sheet by id.
 */
#include "drawing/sheet/SheetLayout.h"

#include "drawing/sheet/SheetJson.h"

#include <QJsonArray>

namespace velto {

QString fitStatusName(DrawingFitStatus status)
{
    switch (status) {
    case DrawingFitStatus::Fit:
        return QStringLiteral("fit");
    case DrawingFitStatus::SplitRequired:
        return QStringLiteral("splitRequired");
    case DrawingFitStatus::DetailRequired:
        return QStringLiteral("detailRequired");
    // Shares the final return with values outside the enum, so an unknown status reads as needing
    // manual work rather than as a fit.
    case DrawingFitStatus::ManualRequired:
        break;
    }
    return QStringLiteral("manualRequired");
}

QJsonObject DrawingViewPlacement::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("modelBounds"), rectToJson(modelBounds));
    json.insert(QStringLiteral("projectedBounds"), rectToJson(projectedBounds));
    // Uses the plain "x", "y" keys like the two rectangles above, although these values are sheet
    // millimetres.
    json.insert(QStringLiteral("sheetBoundsMm"), rectToJson(sheetBoundsMm));
    json.insert(QStringLiteral("projectedSegmentCount"), projectedSegmentCount);
    json.insert(QStringLiteral("visibleSegmentCount"), visibleSegmentCount);
    json.insert(QStringLiteral("hiddenSegmentCount"), hiddenSegmentCount);
    // The key is left out for a view without a fold parent, so readers must treat it as optional.
    if (!foldParentId.isEmpty()) {
        json.insert(QStringLiteral("foldParentId"), foldParentId);
    }
    return json;
}

QJsonObject DrawingValidation::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("totalDimensions"), totalDimensions);
    json.insert(QStringLiteral("assignedDimensions"), assignedDimensions);
    json.insert(QStringLiteral("unassignedDimensions"), unassignedDimensions);
    json.insert(QStringLiteral("hiddenDimensions"), hiddenDimensions);
    json.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings));
    return json;
}

// Linear search in which the first match wins if ids repeat. The pointer refers into views, so it
// must not be kept across a change to that list; null means the view is not placed.
const DrawingViewPlacement* SheetLayout::findPlacement(const QString& viewId) const
{
    for (const DrawingViewPlacement& placement : views) {
        if (placement.id == viewId) {
            return &placement;
        }
    }
    return nullptr;
}

QJsonObject SheetLayout::toJson() const
{
    // Built from the layout's own id, name and projection method, so writing it needs no
    // DrawingStandard object.
    QJsonObject standard;
    standard.insert(QStringLiteral("id"), id);
    standard.insert(QStringLiteral("displayName"), displayName);
    standard.insert(QStringLiteral("projectionMethod"), projectionMethodName(projectionMethod));

    QJsonArray placements;
    for (const DrawingViewPlacement& placement : views) {
        placements.append(placement.toJson());
    }

    QJsonObject json;
    json.insert(QStringLiteral("standard"), standard);
    json.insert(QStringLiteral("modelUnit"), modelUnit);
    json.insert(QStringLiteral("fitStatus"), fitStatusName(fitStatus));
    json.insert(QStringLiteral("sheet"), sheetRects.toJson());
    json.insert(QStringLiteral("scale"), scaleToJson(scale));
    json.insert(QStringLiteral("views"), placements);
    json.insert(QStringLiteral("validation"), validation.toJson());
    return json;
}

QJsonObject DrawingLayout::toJson() const
{
    // The result sits beside the sheet's keys, not around them, so a reader of the sheet form can
    // read this object too. A "success" key in SheetLayout's JSON would be overwritten here.
    QJsonObject json = sheetLayout.toJson();
    json.insert(QStringLiteral("success"), success);
    return json;
}

} // namespace velto
