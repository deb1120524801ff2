#pragma once

#include <QString>

namespace velto {

// The DXF library allocates storage for an entity's declared count of items
// as soon as it reads the count (LWPOLYLINE vertices, SPLINE knots, control
// and fit points, LEADER vertices), before any item follows: a few bytes can
// ask for gigabytes. This reads the file's groups exactly as the library
// splits them and refuses a count that the rest of the file could not hold,
// and a file too large for a frame template. Returns the reason, or an empty
// text when the library may read the file.
QString checkDxfDeclaredCounts(const QString& path);

} // namespace velto
