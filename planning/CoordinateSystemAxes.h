#pragma once

#include "core/DatumRecords.h"

#include <QString>

#include <gp_XYZ.hxx>

namespace velto {

// Makes an orthonormal right-handed frame of three axis vectors, in place:
// X is `x` normalised, Y is `y` with its part along X removed, Z is X × Y.
// `z` is read only when `y` is parallel to `x`; Y is then `z` × X. Vectors
// with a squared length of at most 1e-12 count as zero. On failure the
// vectors are left as they were and `error` (when given) names the fault;
// non-finite components fail too.
bool validateCoordinateSystemAxes(gp_XYZ& x, gp_XYZ& y, gp_XYZ& z, QString* error = nullptr);

// The same on a record's axes.
bool validateCoordinateSystemAxes(CoordinateSystemRecord& record, QString* error = nullptr);

} // namespace velto
