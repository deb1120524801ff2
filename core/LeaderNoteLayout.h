#pragma once

#include <QString>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

namespace velto {

struct DimensionStyle;

// The 3D line work of a leader: an arrowhead at the tip on the model, the
// leader to the knee, and a landing under the text along the text's x axis.
// Consumers draw the leader from the tip (or arrowBase) to landingStart and
// anchor the text at the knee: starting there when landingDirection equals
// textDirection, ending there otherwise.
struct LeaderNoteLayout {
    gp_Pnt tip;
    gp_Pnt arrowBase;
    gp_Pnt knee; // the text anchor
    gp_Pnt landingStart; // on the leader's side
    gp_Pnt landingEnd; // under the far end of the text
    gp_Dir leaderDirection { 1.0, 0.0, 0.0 }; // unit(tip - knee)
    gp_Dir textDirection { 1.0, 0.0, 0.0 }; // x axis of the text plane
    gp_Dir landingDirection { 1.0, 0.0, 0.0 }; // textDirection or its reverse, away from the tip
    gp_Dir textNormal { 0.0, 0.0, 1.0 }; // (textDirection, up, textNormal) is right-handed
    double arrowLength = 0.0;
    double arrowHalfWidth = 0.0;
    double textHeight = 1.0; // pixels, not scaled
};

// Lays out a leader from `tip` to `knee` with its text in the plane of
// `normal`, read upright in the view `viewId` ("top" and "bottom" hold +Y and
// -Y up, any other view +Z). `text` only sizes the landing; a negative
// `textWidth` (pixels) asks for an estimate from its characters. Sizes are the
// style's pixels times `scale` (0.1 when not positive); the arrowhead is at
// most 0.35 of the leader.
// Throws std::invalid_argument "leader note is too short" when the tip and
// the knee are one point (within kCoincidentPointTolerance).
LeaderNoteLayout layoutLeaderNote(const gp_Pnt& tip, const gp_Pnt& knee, const gp_Dir& normal,
    const DimensionStyle& style, double scale, const QString& text, const QString& viewId, double textWidth);

// What a leader note's layout takes from its normal, style, scale, text and
// view: the same for every tip and knee, so a search laying one note out at
// many places works it out once.
struct LeaderNoteFrame {
    double scale = 0.1;
    gp_Dir textDirection { 1.0, 0.0, 0.0 };
    gp_Vec up { 0.0, 1.0, 0.0 }; // unit
    gp_Dir textNormal { 0.0, 0.0, 1.0 };
    double arrowSize = 1.0; // pixels
    double textHeight = 1.0; // pixels
    double textWidth = 1.0; // pixels
    double landingBefore = 0.0; // pixels, before the arrow's share
    double padding = 0.0; // pixels
};
LeaderNoteFrame leaderNoteFrame(const gp_Dir& normal, const DimensionStyle& style, double scale, const QString& text,
    const QString& viewId, double textWidth);

// The same layout from a frame; throws as above.
LeaderNoteLayout layoutLeaderNote(const gp_Pnt& tip, const gp_Pnt& knee, const LeaderNoteFrame& frame);

} // namespace velto
