#pragma once

#include "drawing/DrawingDimensionGeometry.h"

#include <QLatin1String>
#include <QString>

#include <gp_Pnt.hxx>

#include <array>
#include <vector>

namespace velto {

struct DimensionRecord;
struct DrawingView;
struct LeaderNoteLayout;
struct LinearDimensionLayout;
struct PlanarTextMetrics;
struct TextLabelPlacement;

// Turn a computed 3D layout into the role-tagged 2D geometry of one dimension
// in a drawing view, with text boxes estimated from the metrics. Owners are
// the record's id. They do not check the layouts: the layout functions have
// refused unusable geometry already.

// Kind Linear: the auxiliary lines (when present), the dimension line, the two
// extension lines, the two arrows, the corner extension legs (when present),
// the main text above the line and the style's below text under it.
DrawingDimensionGeometry buildPlanarLinearLayout(const DimensionRecord& record, const LinearDimensionLayout& layout,
    const DrawingView& view, const PlanarTextMetrics& metrics);

// A leader note's lines in the order buildPlanarLeaderLayout adds them: the
// leader, the landing and the arrow.
struct LeaderNoteLine {
    gp_Pnt start;
    gp_Pnt end;
    QLatin1String role;
};
std::array<LeaderNoteLine, 3> leaderNoteLines(const LeaderNoteLayout& layout);

// Kind Leader: the leader, the landing, the arrow and `text` at the knee,
// starting there when the landing runs along the text direction, ending there
// otherwise.
DrawingDimensionGeometry buildPlanarLeaderLayout(const DimensionRecord& record, const LeaderNoteLayout& layout,
    const DrawingView& view, const QString& text, const PlanarTextMetrics& metrics);

// Kind Text: the placement's text centred on its position.
DrawingDimensionGeometry buildPlanarTextLayout(const DimensionRecord& record, const TextLabelPlacement& placement,
    const DrawingView& view, const PlanarTextMetrics& metrics);

// Kind Progressive: named "progressive:<group id>" (the first record's id when
// it has no group), laid out by layoutProgressiveGroup at the metrics' scale:
// the baseline and origin extension (owned by the group id), then per record
// its feature, extension and arrow segments and its text. An empty list gives
// an unbuilt geometry. Lets layoutProgressiveGroup's std::invalid_argument
// through.
DrawingDimensionGeometry buildPlanarProgressiveLayout(
    const std::vector<const DimensionRecord*>& records, const DrawingView& view, const PlanarTextMetrics& metrics);

} // namespace velto
