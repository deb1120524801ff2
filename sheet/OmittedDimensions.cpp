#include "sheet/OmittedDimensions.h"

#include "drawing/DrawingReport.h"

#include <QCoreApplication>

namespace velto {
namespace {

constexpr const char* kContext = "velto::OmittedDimensions";

struct ReasonText {
    const char* code;
    const char* text;
};

// One row per reason the drawing gives for leaving a dimension off.
const ReasonText kReasonTexts[] = {
    { "hiddenDimension",
        QT_TRANSLATE_NOOP("velto::OmittedDimensions", "Hidden: show it again to put it on the sheet") },
    { "danglingReference",
        QT_TRANSLATE_NOOP(
            "velto::OmittedDimensions", "Its geometry is no longer in the model: reattach it or delete it") },
    { "unassignedView",
        QT_TRANSLATE_NOOP("velto::OmittedDimensions",
            "Measured in a view the sheet does not draw (such as the axonometric view): measure it in the front, "
            "top or right view") },
    { "viewNotFound", QT_TRANSLATE_NOOP("velto::OmittedDimensions", "Its drawing view is not on this sheet") },
    { "missingGeometry",
        QT_TRANSLATE_NOOP("velto::OmittedDimensions", "None of its points can be placed in its drawing view") },
    { "duplicateDimension",
        QT_TRANSLATE_NOOP("velto::OmittedDimensions", "The same size is already on the sheet in this view") },
};

} // namespace

QList<OmittedDimension> omittedDimensions(const DrawingReport& report)
{
    QList<OmittedDimension> omitted;
    if (!report.success)
        return omitted;
    for (const ProjectedDimension& dimension : report.projectedDimensions.dimensions) {
        if (dimension.isProjected() || dimension.status == ProjectedDimensionStatus::Hidden)
            continue;
        omitted.append(OmittedDimension { dimension.sourceDimensionId, dimension.text, dimension.omittedReason });
    }
    return omitted;
}

QString omittedReasonText(const QString& code)
{
    for (const ReasonText& row : kReasonTexts)
        if (code == QLatin1String(row.code))
            return QCoreApplication::translate(kContext, row.text);
    return code;
}

} // namespace velto
