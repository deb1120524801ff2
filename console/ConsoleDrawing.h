#pragma once

#include "drawing/DrawingReport.h"
#include "drawing/ProjectedView.h"

#include <QString>

namespace velto {

class DimensionService;
class DrawingCache;
struct ModelIndex;

// The drawing the console and the viewer's export make: the model with every
// dimension record of the service, default drawing options, the given
// projection settings (the application's are the defaults: hidden lines,
// outlines and centre lines on, smooth edges off, a 0.35 sampling step) and
// the service's current style. An absent model counts as one without parts.
DrawingReport generateConsoleDrawing(
    const ModelIndex* model, const DimensionService& service, const ProjectionSettings& settings = {});

// Generates that drawing (or takes the cache's, when one is given) and
// writes it as DXF or PDF. Without a service or a part: "No model loaded"; a
// failed generation gives the report's error, or "2D drawing generation
// failed" when it has none; a failed write gives the writer's message. An
// existing file is replaced only by a complete one.
bool exportConsoleDrawing(const ModelIndex* model, const DimensionService* service, const QString& path, bool dxf,
    QString& error, const ProjectionSettings& settings = {}, DrawingCache* cache = nullptr);

} // namespace velto
