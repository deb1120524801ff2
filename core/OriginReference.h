#pragma once

#include <QString>

// Position dimensions measured from a frame origin name that origin as their
// first reference: a coordinate system's id ("cs-..."), or "<part>/part-origin"
// for a part without a frame. Such a reference names no model geometry: it
// lives by its stored point alone, so reloading, re-attaching and validation
// keep it as it is instead of searching the model for it.

namespace velto {

struct GeometryReference;

// "<part>/part-origin".
QString partOriginReferenceId(const QString& partId);

// True for a reference with a stored point whose id begins "cs-"
// (case-sensitive) or ends in "/part-origin".
bool isOriginReference(const GeometryReference& reference);

} // namespace velto
