#pragma once

#include "core/DatumRecords.h"
#include "core/DimensionRecord.h"
#include "core/roughness/SurfaceRoughness.h"
#include "planning/HoleDatumOverride.h"

#include <vector>

// Records of every stored kind for round trips: unicode and right-to-left
// texts, extreme but valid numbers and empty lists. Every record passes its
// reader's checks.

namespace velto::test {

std::vector<DimensionRecord> sampleDimensions();
std::vector<SurfaceRoughnessRecord> sampleRoughness();
std::vector<CoordinateSystemRecord> sampleCoordinateSystems();
std::vector<DatumRecord> sampleDatums();
std::vector<AssemblyPartRelation> sampleRelations();
std::vector<HoleDatumOverride> sampleOverrides();

// A style that differs from the default in every field the JSON carries.
DimensionStyle unusualStyle();

} // namespace velto::test
