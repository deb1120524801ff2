#pragma once

#include <AIS_InteractiveContext.hxx>
#include <AIS_InteractiveObject.hxx>

// A zoom without a drawing scale changes where the presenter's labels sit and
// how long its lines and arrowheads are, not how they look: label heights and
// line widths are pixels. Building and computing a presentation anew is what
// makes a restyle slow (a label's compute opens a font face to measure its
// text, an AIS_Shape's compute meshes its edges), so restyling keeps the
// objects it already shows and changes them in place where it can.

namespace velto {

struct RestyledObject {
    Handle(AIS_InteractiveObject) object;
    // `object` is a shown label that was given the pixel height of the
    // rebuilt one but not computed with it: the caller computes it again
    // once the zoom settles (see DimensionPresenter::restyleAll).
    bool computeLater = false;
};

// What a restyle keeps in place of `current`, given the object a builder made
// for the new scales:
// - a text label that draws like `rebuilt` but elsewhere or at another pixel
//   height (a drawing scale sizes labels in millimetres on paper): `current`,
//   moved by its transform persistence (the kernel anchors an oriented,
//   non-zoomable label there) and, when resized, computed later;
// - line work of the same colour and width (both DimensionLineShape):
//   `current` with the edges of `rebuilt`, computed again in place;
// - anything else: `rebuilt`.
// The caller keeps what is returned and removes `current` when it is not.
RestyledObject keepRestyledObject(const Handle(AIS_InteractiveContext) & context,
    const Handle(AIS_InteractiveObject) & current, const Handle(AIS_InteractiveObject) & rebuilt);

} // namespace velto
