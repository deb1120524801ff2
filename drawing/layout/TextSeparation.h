#pragma once

namespace velto {

struct DimensionSolverContext;
struct DimensionViewGroup;

// Moves the linear dimensions of one placed view whose texts still lie on
// other texts, have another dimension's line or a line of a view (a model
// edge, a hidden or a centre line, within half a millimetre of the
// characters) through them or run their own line through another's text
// after the other passes. Each tries its text at
// its place on the line and beyond either end, on its own lane and on the
// lanes further out up to the usable rect (a member aligned to a pinned one
// keeps its lane, a pinned one does not move), and goes where it runs into
// least: texts on texts, on the part, on other views or past the frame, then
// lines through texts (a view's line as an extension line); a chain member leaving its chain's line costs more
// than an extension line through its text. One move at a time, the one that
// helps most first, until no move helps; a text that nothing helps stays
// where it is for the audit to count.
void separateViewTexts(DimensionSolverContext& context, const DimensionViewGroup& group);

} // namespace velto
