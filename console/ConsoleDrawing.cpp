/*
 * Builds a 2D drawing report from the model and its dimension records and, for export, passes it
 * to the DXF or PDF writer only once the inputs have been checked and generation has succeeded.
 */
#include "console/ConsoleDrawing.h"

#include "console/DrawingCache.h"

#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "drawing/DrawingGeneration.h"
#include "drawing/DrawingOptions.h"
#include "sheet/export/SheetDxfExport.h"
#include "sheet/export/SheetPdfExport.h"

namespace velto {

DrawingReport generateConsoleDrawing(
    const ModelIndex* model, const DimensionService& service, const ProjectionSettings& settings)
{
    const ModelIndex empty;
    return generateDrawing(model != nullptr ? *model : empty, service.records().toVector(), DrawingOptions(), settings,
        service.currentStyle());
}

bool exportConsoleDrawing(const ModelIndex* model, const DimensionService* service, const QString& path, bool dxf,
    QString& error, const ProjectionSettings& settings, DrawingCache* cache)
{
    error.clear();
    if (service == nullptr || model == nullptr || model->parts.empty()) {
        error = QStringLiteral("No model loaded");
        return false;
    }
    DrawingReport made;
    if (cache == nullptr)
        made = generateConsoleDrawing(model, *service, settings);
    // With a cache, made stays a default report and generateConsoleDrawing is not called here.
    // Without one, the reference can bind to made, which is therefore declared outside the if and
    // lives until the writer returns.
    const DrawingReport& report = cache != nullptr ? cache->drawing(*model, *service, settings) : made;
    if (!report.success) {
        error = report.error.isEmpty() ? QStringLiteral("2D drawing generation failed") : report.error;
        return false;
    }
    return dxf ? exportDrawingDxf(report, path, &error) : exportDrawingPdf(report, path, &error);
}

} // namespace velto
