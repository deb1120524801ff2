#pragma once

#include "core/DimensionRecord.h"

#include <QString>

#include <gp_Dir.hxx>

#include <vector>

namespace velto {

// The 3D view the texts are arranged for.
struct DimensionViewFrame {
    gp_Dir viewDirection { 0.0, 0.0, -1.0 };
    gp_Dir up { 0.0, 1.0, 0.0 };
    double worldPerPixel = 1.0; // model length of one screen pixel
};

// Moves the text of every valid, visible, unpinned record (of `groupId` only,
// when given) away from its geometry, stacked in lanes per group; all
// progressive members of a group share the first lane. Returns how many
// records were placed.
int arrangeDimensionsInView(std::vector<DimensionRecord>& records, const DimensionViewFrame& view,
    const QString& groupId, double spacingPixels);

} // namespace velto
