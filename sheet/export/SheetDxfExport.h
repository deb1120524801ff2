#pragma once

#include "drawing/DrawingReport.h"
#include "sheet/SketchEntity.h"
#include "sheet/TitleBlockState.h"

#include <QString>

#include <vector>

namespace velto {

// Writes the sheet as the drawing view shows it to a DXF R2000 file in
// millimetres with y upwards (y' = paper height - y): border, frame template,
// views with their view-direction arrows, dimensions as plain lines and
// MTEXT, title block and sketch, each kind on a layer of its own. The file is
// written in full to a temporary file in the target's folder and then
// replaces the target, so a failure leaves an existing file as it was. The
// entity lists may be null. False with `error` set (when given) on failure.
bool exportDrawingDxf(const DrawingReport& report, const std::vector<SketchEntity>* frameEntities,
    const std::vector<SketchEntity>* sketchEntities, const TitleBlockState& titleBlock, const QString& path,
    QString* error);

// The console's form: the default title-block state (border and standard
// title block), no frame template, no sketch.
bool exportDrawingDxf(const DrawingReport& report, const QString& path, QString* error);

} // namespace velto
