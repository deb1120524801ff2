#pragma once

#include "core/DimensionRecord.h"
#include "presentation/ViewportProjection.h"

#include <gp_Vec.hxx>

#include <memory>
#include <vector>

namespace velto {

// Where the value texts of one overlay frame go so that none is painted over
// another. Records are taken in paint order. The texts of leaders, radii,
// angles and text labels stay where their drawers put them; a linear record's
// value text whose box on screen would overlap any value text placed before
// it is carried along its own dimension line to the nearest free place, in
// steps of a quarter of its text height: between the line's ends, or wholly
// past one of them (where the line is then continued out to it). With no free
// place within reach it stays where it was. Nothing of the records changes;
// the answer is, per record, the model vector its value text is painted moved
// by (zero for all others). Same records, scales and camera give the same
// answer. Texts are looked up in a grid of the screen, not against every
// text placed.
std::vector<gp_Vec> separateOverlayValueTexts(const std::vector<const DimensionRecord*>& records,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale);

} // namespace velto
