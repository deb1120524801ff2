#pragma once

#include "drawing/projection/ViewCurve.h"

#include <QList>

namespace velto {

// Straight ink that one line draws: hidden-line removal hands an edge back
// in pieces, one per face that hides it or per stretch between the faces
// that meet it, and collinear edges of a part meet end to end. Each run of
// straight curves (ViewCurve::Line) of one part, visibility and role that
// meet end to end (within `tolerance`, view mm) and go on along one line
// (every joint and end within `tolerance` of the line through the run's
// ends) becomes one line in the place of its first piece; the order of
// everything else stays as it was. Pieces of another visibility or role,
// and lines that merely cross or overlap, are never joined.
void joinStraightRuns(QList<ViewCurve>& curves, double tolerance);

} // namespace velto
