#pragma once

#include "drawing/DrawingReport.h"
#include "sheet/SketchEntity.h"

#include <vector>

namespace velto::test {

// A small generated sheet worked out by hand: A3 landscape (420 x 297 mm),
// inner frame (20, 10)-(410, 287), title block (230, 231, 180 x 56), scale
// 1:1. View "front" maps its plane (0, 0)-(100, 50) onto the sheet at
// (50, 50)-(150, 100): four visible outline lines, one hidden, one centre
// line and one of zero length. View "aux-1", folded from "front", holds one
// visible line at (200, 50)-(260, 100) and gets arrow "A". View "top" has a
// segment but no placement. Dimensions (in order):
//  0  linear "100": two extension lines (+ a lone point), dimension line
//     (50, 108)-(150, 108), two arrows, text at (100, 106)
//  1  vertical "50": dimension line only, text angle 90 at (40, 75)
//  2  no line work, text point (0, 0): nothing
//  3  no line work, text point (0, 0.001): text "R5"
//  4  hidden: nothing
//  5  progressive: one circle r 1.5 at (50, 120), a line, text with a line
//     break and MTEXT control characters
DrawingReport sampleSheetReport();

// The sample sheet with view "front" alone, placed at twice its size (its
// plane (0, 0)-(100, 50) onto (50, 50)-(250, 150)), and no dimensions. It
// holds two curves seen face-on, drawn whole: a full circle of radius 20
// about (50, 25), on the sheet one of radius 40 about (150, 100), and an
// arc of radius 10 about (20, 25) from 0.3 rad over 100 degrees, on the
// sheet one of radius 20 about (90, 100).
DrawingReport circleSheetReport();

// One line, one circle and one text.
std::vector<SketchEntity> sampleFrameEntities();
// One note, plus a line shorter than 1e-7, a circle of radius 1e-7 and an
// empty text, none of which is drawn.
std::vector<SketchEntity> sampleSketchEntities();

// A point-distance dimension of view "front", projected, showing `text`.
ProjectedDimension projectedDimension(const QString& id, const QString& text);

inline const char* const kSampleToleranceText = "\u00d812 {H7} a\\b\nbelow";

} // namespace velto::test

namespace velto::test {

// A sheet of the given views, each scaled to fit one cell of a 2 x 2 grid
// in the usable area of an A3 landscape sheet (the first view top-left),
// with an overall width and height dimension per view as linear line work.
DrawingReport sheetReportFromViews(const QList<ProjectedView>& views);

} // namespace velto::test
