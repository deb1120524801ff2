#pragma once

#include "drawing/projection/ViewCurve.h"

#include <QList>

namespace velto {

// What a view's line work may hold on top of itself: nothing. Hidden-line
// removal gives edges that lie on one another (a box's back edges behind its
// front ones, a hole's far rim under its near rim, coincident edges of parts
// that touch); each stretch of ink is drawn once, as visible when any of it
// is visible (two dash patterns on one line would also fill each other in).
// This takes from every visible curve what lies within `tolerance` (view
// millimetres) of earlier visible ink, and from every hidden curve what lies
// within it of any visible ink or of earlier hidden ink: a line along lines
// or chords, an arc along arcs of the same circle, a chord of a chain along
// any ink (each chord widened by how far it strays from its curve). A curve
// that keeps several stretches comes back as several curves in its place;
// the order of everything stays as it was.
void dropCoincidentInk(QList<ViewCurve>& curves, double tolerance);

} // namespace velto
