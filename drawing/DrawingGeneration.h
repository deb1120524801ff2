#pragma once

#include "drawing/DrawingReport.h"

#include <vector>

namespace velto {

struct DimensionRecord;
struct DimensionStyle;
struct DrawingOptions;
struct ModelIndex;
struct ProjectionSettings;

// Where the time of one generation went, for benchmarks and diagnostics.
struct DrawingGenerationTimes {
    double projectionMs = 0.0; // hidden-line removal of every shown view
    double fitMs = 0.0; // every sheet fit, re-fits included
    double layoutMs = 0.0; // every dimension projection and layout
    int fits = 0;
};

// The model and its dimension records as a finished sheet: the views to show
// (see DrawingViewChoice.h), their hidden-line projections, the sheet fit,
// the dimensions projected and laid out on it, and up to two re-fits with
// wider room around views whose dimensions spill into others or past the
// frame. Texts still past the frame after that make the fit status
// "manualRequired" and add "dimensionOffSheet:<n>" to the layout's
// validation warnings: such a sheet never reads as fitting. Synchronous and
// free of state; nothing passed in changes. A failed report carries "No model
// bounds available", "No drawing projections were generated" or "Drawing
// auto layout failed". Exact hidden-line runs that overran their budget are
// not waited for (see HiddenLineRemoval.h).
DrawingReport generateDrawing(const ModelIndex& model, const std::vector<DimensionRecord>& records,
    const DrawingOptions& options, const ProjectionSettings& settings, const DimensionStyle& style,
    DrawingGenerationTimes* times = nullptr);

// The re-fit step: every placed view whose projected dimensions (their line
// work and text boxes, at the options' text height) reach past its sheet
// rectangle by more than 0.01 mm on a side gets that side's extra margin
// raised to the overflow plus `growth`, unless the margin would gain 0.1 mm or
// less. True when any margin changed.
bool widenSpilledViewMargins(const DrawingReport& report, double growth, DrawingOptions& options);

} // namespace velto
