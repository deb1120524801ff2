#include "drawing/DrawingReport.h"

#include <QJsonArray>

namespace velto {

void DrawingReport::addWarnings(const QStringList& more)
{
    for (const QString& warning : more) {
        if (!warnings.contains(warning))
            warnings.append(warning);
    }
}

QJsonObject DrawingReport::toJson() const
{
    QJsonArray views;
    for (const ProjectedView& view : projectedViews)
        views.append(view.toJson());

    QJsonObject json;
    json.insert(QStringLiteral("success"), success);
    if (!error.isEmpty())
        json.insert(QStringLiteral("error"), error);
    json.insert(QStringLiteral("layout"), layout.toJson());
    json.insert(QStringLiteral("projectedViews"), views);
    json.insert(QStringLiteral("projectedDimensions"), projectedDimensions.toJson());
    json.insert(QStringLiteral("textLineWeightMm"), textLineWeightMm);
    json.insert(QStringLiteral("dimensionLineWeightMm"), dimensionLineWeightMm);
    json.insert(QStringLiteral("visibleLineWeightMm"), visibleLineWeightMm);
    json.insert(QStringLiteral("hiddenLineWeightMm"), hiddenLineWeightMm);
    if (!warnings.isEmpty())
        json.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings));
    return json;
}

QString drawingReportText(const DrawingReport& report)
{
    if (!report.success)
        return report.error;

    const SheetLayout& sheet = report.layout.sheetLayout;
    const DimensionLayoutResult& dimensions = report.projectedDimensions;
    QString text = QStringLiteral("Drawing report: %1 %2 scale %3; views %4; projected dimensions %5; omitted "
                                  "dimensions %6")
                       .arg(sheet.sheetRects.sheet.paperName(), orientationName(sheet.sheetRects.sheet.orientation),
                           scaleLabel(sheet.scale))
                       .arg(sheet.views.size())
                       .arg(dimensions.projectedCount)
                       .arg(dimensions.omittedCount);
    // The bracket explains omissions; warnings alone are in the JSON form.
    if (dimensions.omittedCount > 0 && !dimensions.warnings.isEmpty())
        text += QStringLiteral(" [") + dimensions.warnings.join(QStringLiteral(", ")) + QLatin1Char(']');
    for (const QString& note : drawingReportNotes(report))
        text += QStringLiteral("; ") + note;
    return text;
}

QStringList drawingReportNotes(const DrawingReport& report)
{
    QStringList notes;
    if (!report.success)
        return notes;
    const int overlaps = report.projectedDimensions.solver.textOverlapsRemaining;
    if (overlaps > 0)
        notes.append(QStringLiteral("overlapping texts %1").arg(overlaps));
    if (const int away = report.projectedDimensions.solver.textsAwayFromLines; away > 0)
        notes.append(QStringLiteral("texts away from their lines %1").arg(away));
    if (const int shared = report.projectedDimensions.solver.sharedLeaders; shared > 0)
        notes.append(QStringLiteral("shared leaders %1").arg(shared));
    if (!report.meshViewIds.isEmpty())
        notes.append(QStringLiteral("views drawn from a mesh: %1").arg(report.meshViewIds.join(QStringLiteral(", "))));
    return notes;
}

} // namespace velto
