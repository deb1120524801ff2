#pragma once

#include "core/roughness/SurfaceRoughness.h"

#include <vector>

namespace velto {
struct PartIndex;
}

namespace velto::bench {

// `count` roughness labels as a user leaves them on a part: points inside
// each face on a grid of its parameters, the faces taken in turn, each label
// in the plane square to its face there and its text 4 mm off the face.
// Fewer when the faces hold fewer inside points than asked for.
std::vector<SurfaceRoughnessRecord> roughnessLabelsOnEveryFace(const PartIndex& part, int count);

// The same number of labels on one flat face, on a square grid of `pitch`
// from `corner` along x and y, facing +z.
std::vector<SurfaceRoughnessRecord> roughnessLabelsOnGrid(
    const QString& faceId, const gp_Pnt& corner, double pitch, int count);

} // namespace velto::bench
