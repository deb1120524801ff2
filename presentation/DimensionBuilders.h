#pragma once

#include "presentation/LineBreaks.h"

#include <QString>

#include <AIS_InteractiveObject.hxx>
#include <AIS_TextLabel.hxx>
#include <PrsDim_Dimension.hxx>
#include <gp_Vec.hxx>

#include <vector>

// Builders of the presenter's presentations. Each reads only the presenter's
// two scales, returns new undisplayed objects in its out-parameters and, on
// failure, false with a user-facing message and nothing built.

namespace velto {

class DimensionPresenter;
struct DimensionRecord;

// The kernel's own dimension for a record (length, radius, diameter or
// angle), with the record's value text and text position or flyout. Fails
// with "Dimension record is incomplete" for records the kernel dimension
// cannot take and "Cannot build a dimension from this geometry".
bool buildPrsDimDimension(const DimensionPresenter& presenter, const DimensionRecord& record,
    Handle(PrsDim_Dimension) & dimension, bool& angular, QString& error);

// Extension and dimension lines from core's linear layout, two open
// arrowheads, the value label and, for a style with a below text, a second
// label. `objects` gets the line work, both arrowheads and the below label.
// `textShift` moves the texts along the dimension line as the overlay moves
// them (moveLinearText), the line continued out to a text past an end;
// `lineBreaks` are left out of its lines.
bool buildLinearDimensionPresentation(const DimensionPresenter& presenter, const DimensionRecord& record,
    Handle(AIS_TextLabel) & label, std::vector<Handle(AIS_InteractiveObject)>& objects, QString& error,
    const gp_Vec& textShift = gp_Vec(0.0, 0.0, 0.0), const std::vector<LineBreak>& lineBreaks = {});

// A leader from an arrowhead at the first measured point to a landing under
// the text at the placement's text position; `textShift` carries the text
// further along the landing, which runs on under it (moveLeaderText);
// `lineBreaks` are left out of its leader and landing.
bool buildLeaderNotePresentation(const DimensionPresenter& presenter, const DimensionRecord& record,
    Handle(AIS_InteractiveObject) & leaderLine, Handle(AIS_InteractiveObject) & arrowhead,
    Handle(AIS_TextLabel) & label, QString& error, const gp_Vec& textShift = gp_Vec(0.0, 0.0, 0.0),
    const std::vector<LineBreak>& lineBreaks = {});

// A radius or diameter shown as a leader note aimed at its circular edge.
// `adjusted` is the record with the text position, anchor and value symbol
// filled in: rebuilding from it with buildLeaderNotePresentation gives the
// same leader.
bool buildDiameterPresentation(const DimensionPresenter& presenter, const DimensionRecord& record,
    Handle(AIS_InteractiveObject) & leaderLine, Handle(AIS_InteractiveObject) & arrowhead,
    Handle(AIS_TextLabel) & label, DimensionRecord& adjusted, QString& error);

} // namespace velto
