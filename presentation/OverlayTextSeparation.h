#pragma once

#include "core/DimensionRecord.h"
#include "presentation/ViewportProjection.h"

#include <gp_Vec.hxx>

#include <QString>

#include <memory>
#include <vector>

class QPainter;

namespace velto {

// Paints the records of one overlay frame in their order (each by its kind's
// drawer, selected ones in the selection colour) so that no value text is
// painted over another, nor struck through by another dimension's line. A
// value text whose box on screen would overlap a value text already
// painted, or come within 0.15 of its height of one, or that a dimension
// line already painted touches (or whose own line runs through a text
// already painted), is carried to the nearest free place, in steps of a
// quarter of its text height: a linear record's along its own dimension
// line, between the line's ends or wholly past one of them (the line then
// continued out to it), and where no place along it is free, out to the
// nearest free lane further from its geometry, lanes a text height and the
// text gap apart (5.8 to 3.5, as on the sheet), its dimension line and
// extension lines going out with it; a leader's, radius's or diameter's
// further out along its landing (the landing running on under it). A free
// place keeps 0.3 text heights from the texts placed and lies inside the
// viewport. Angles and text labels stay where they are, and so does a text
// with no free place within reach; nothing is moved onto either: they are
// placed before all others.
// Nothing of the records changes; the answer is, per record, the model vector
// its value text was painted moved by (zero for all others): across its
// dimension line, the lane it was taken out to. Same records, scales and
// camera give the same picture. Texts are looked up in a grid of the screen,
// not against every text placed.
std::vector<gp_Vec> paintSeparatedOverlayRecords(QPainter& painter, const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    const std::vector<QString>& selectedIds);
// The same decisions without painting anything the eye sees.
std::vector<gp_Vec> separateOverlayValueTexts(const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale);

} // namespace velto
