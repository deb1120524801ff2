#pragma once

#include "core/DimensionRecord.h"
#include "presentation/LineBreaks.h"
#include "presentation/ViewportProjection.h"

#include <gp_Vec.hxx>

#include <QString>

#include <memory>
#include <vector>

class QPainter;

namespace velto {

// Where the frame puts a record's value text, and what of its lines it
// leaves out.
struct ValuePlace {
    // The model vector its value text is moved by: along its dimension line
    // or landing, and across a linear one's line, the lane it was taken out
    // to (its dimension line and the ends of its extension lines with it).
    gp_Vec shift { 0.0, 0.0, 0.0 };
    // The stretches of its lines (dimension, extension, leader and landing
    // lines) that would run through a value, its own or another's, where it
    // stands: a clear band round the value, as a drawing breaks an extension
    // line at a value it crosses. Never its own dimension line or landing
    // under its own value.
    std::vector<LineBreak> breaks;
};

// Lays out the value texts of one overlay frame, the records in their order,
// so that no value text stands on another and none is struck through by a
// line. A value text whose box on screen would overlap a value text already
// placed, or come within 0.15 of its height of one (the least gap), or that
// another record's line touches (a dimension, extension or leader line, or
// a landing), or whose own dimension line runs through a text already
// placed, is carried to the nearest free place, in steps of a quarter of
// its text height, clear of every other text by 0.3 of its height and of
// every other line: a linear record's along its own dimension line, between
// the line's ends or wholly past one of them (the line then continued out
// to it); a leader's, radius's or diameter's further out along its landing
// (the landing running on under it). One that stands on another value or
// that a dimension line strikes, with no free place along its line, goes
// out to the nearest free lane further from its geometry, lanes a text
// height and the text gap apart (5.8 to 3.5, as on the sheet), its
// dimension line and extension lines going out with it; where no place
// clear of every line is free, to one clear of other dimension lines, and
// a value on another where none is, to one clear of texts only. Nowhere
// does a value go where its arrowheads (a leader's turned to its landing's
// new start) would touch a text placed, nor where its line, run on out to
// it past an end, would run along another record's parallel dimension line
// nearer than a text height and the least gap. Places lie inside the
// viewport. Parallel dimension lines on one side of the part,
// whose spans overlap where they stand (a line seen slanted slides along
// itself as it goes out), are first taken out from the geometry, nearest
// first, until each stands at least a lane pitch from the one inside it.
// A value's box reaches as low as the ink of its glyphs hangs below their
// baseline.
// Angles and text labels stay where they are, and so does a text with no
// free place within reach; nothing is moved onto either: they are placed
// before all others. A line still running through a value where everything
// stands is broken there (ValuePlace::breaks).
// Nothing of the records changes; same records, scales and camera give the
// same places. Texts are looked up in a grid of the screen, not against
// every text placed.
std::vector<ValuePlace> layOutOverlayValues(const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale);
// How far layOutOverlayValues takes each record's value, with its line, out
// from its geometry to stand clear of the parallel lines inside it, closed
// up as far as it ever closes them (a text height and the least gap apart),
// were the view large enough for all of them: what a fit makes room for.
// The model vector per record, zero for those it leaves where they are.
std::vector<gp_Vec> stackedLineShifts(const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale);
// Paints the records of one overlay frame in their order, laid out by
// layOutOverlayValues (each by its kind's drawer, selected ones in the
// selection colour); the answer is, per record, the shift of its value text.
std::vector<gp_Vec> paintSeparatedOverlayRecords(QPainter& painter, const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    const std::vector<QString>& selectedIds);
// The shifts of layOutOverlayValues alone, without painting anything.
std::vector<gp_Vec> separateOverlayValueTexts(const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale);

} // namespace velto
