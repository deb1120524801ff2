#pragma once

#include "core/DimensionRecord.h"

namespace velto {

// Measures a stored dimension again from its references' shapes and points
// after they were re-attached to a loaded model, and writes the new value
// (and, for some kinds, new measurement points, text position or plane).
// True when a usable value came out; false for geometry of the wrong type,
// a missing shape, a value at or below kMinimumMeasuredValue where the kind needs one, and
// whenever the geometry kernel raises an error. A record that fails may carry
// the rejected value.
bool recomputeDimensionValue(DimensionRecord& record);

} // namespace velto
