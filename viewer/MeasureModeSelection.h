#pragma once

#include "viewer/MeasureMode.h"

#include <AIS_InteractiveContext.hxx>
#include <AIS_InteractiveObject.hxx>

namespace velto {

// What a measure mode lets a click pick on a part: the whole shape, its
// vertices, edges or faces (the shape's selection modes 0, 1, 2 and 4), and
// how many picks a measurement of the mode takes.
struct MeasureModeTraits {
    int picks = 0;
    bool shape = false;
    bool vertices = false;
    bool edges = false;
    bool faces = false;
};

MeasureModeTraits measureModeTraits(MeasureMode mode);

// Switches the part's selection modes to those of the mode, leaving every
// other presentation alone; no viewer update. A mode that picks edges or
// vertices has the faces picked too, as what hides them; the context's
// SeenPickFilter decides what is taken.
void applyMeasureModeSelection(
    const Handle(AIS_InteractiveContext) & context, const Handle(AIS_InteractiveObject) & part, MeasureMode mode);

} // namespace velto
