#pragma once

#include <gp_Pnt.hxx>

#include <utility>
#include <vector>

namespace velto {

// A stretch of an annotation's line left out where it would run through a
// value, as a drawing breaks an extension line at a value it crosses: its two
// ends, in model units, on the line.
struct LineBreak {
    gp_Pnt from;
    gp_Pnt to;
};

// The pieces of the straight line from `a` to `b` that are drawn: the whole
// line less every break that lies on it (both ends within a millionth of
// its length of it, or the coincident-point tolerance when that is more).
// Breaks on other lines leave it whole; pieces shorter than the
// coincident-point tolerance are dropped.
std::vector<std::pair<gp_Pnt, gp_Pnt>> unbrokenPieces(
    const gp_Pnt& a, const gp_Pnt& b, const std::vector<LineBreak>& breaks);

} // namespace velto
