#pragma once

#include "drawing/DrawingReport.h"
#include "sheet/SketchEntity.h"
#include "sheet/TitleBlockState.h"

#include <QString>

#include <vector>

namespace velto {

// Renders the sheet to a one-page PDF of the paper's true size at 600 dpi:
// border, frame template, views with their view-direction arrows,
// dimensions with stacked tolerances, title block and sketch. The page is
// written to a temporary file in the target's folder that replaces the
// target only when the PDF is complete, so a failure leaves an existing file
// as it was. The entity lists may be null. False with `error` set (when
// given) on failure.
bool exportDrawingPdf(const DrawingReport& report, const std::vector<SketchEntity>* frameEntities,
    const std::vector<SketchEntity>* sketchEntities, const TitleBlockState& titleBlock, const QString& path,
    QString* error);

// The console's form: the default title-block state, no frame template, no
// sketch.
bool exportDrawingPdf(const DrawingReport& report, const QString& path, QString* error);

} // namespace velto
