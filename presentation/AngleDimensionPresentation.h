#pragma once

#include <QString>

#include <AIS_InteractiveObject.hxx>
#include <AIS_TextLabel.hxx>

#include <vector>

// An angle between two edges as the 3D view draws it, in the presenter, in
// the overlay and for hit testing alike: the arc, the rays and the value from
// core's angle layout, the value facing the viewer.

namespace velto {

class DimensionPresenter;
struct AngleDimensionLayout;
struct DimensionRecord;

// The angle record laid out at `scale` model units per pixel: at its text
// position, or without one on the bisector beyond the arc. False for a record
// that is no angle between two edges, or has no text position and collinear
// legs. Lets through the std::invalid_argument of the record's geometry and
// of the layout, and the kernel's failures.
bool layoutAngleRecord(const DimensionRecord& record, double scale, AngleDimensionLayout& layout);

// An angle that the presenter draws as line work of its own (every angle
// between edges outside a progressive group).
bool usesCustomAnglePresentation(const DimensionRecord& record);

// The arc and the rays past it as one line work, two open arrowheads on the
// arc's ends, and the value label facing the viewer at the text point, drawn
// over the part. `objects` gets the line work and both arrowheads. Fails with
// "Dimension record is incomplete" when the record gives no angle and "Cannot
// build a dimension from this geometry" when it cannot be laid out.
bool buildAngleDimensionPresentation(const DimensionPresenter& presenter, const DimensionRecord& record,
    Handle(AIS_TextLabel) & label, std::vector<Handle(AIS_InteractiveObject)>& objects, QString& error);

} // namespace velto
