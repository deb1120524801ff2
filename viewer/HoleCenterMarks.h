#pragma once

#include "recognition/holes/HoleRecord.h"

#include <vector>

namespace velto {

// The lines the 3D view draws on a hole's centre: its axis (holeCenterline)
// and a cross over its mouth, two lines square to the axis and to each other
// through the entry point, each reaching `overhang` past the widest circle of
// the hole (a counterbore's or countersink's when it has one). The cross is
// what shows of the centre when the hole is seen end on, where the axis is a
// point. The cross lines run along the model axes nearest square to the
// hole's axis, so the crosses of a row of holes line up. A negative overhang
// counts as 0; a hole without a diameter gets no cross.
std::vector<HoleCenterline> holeCenterMarks(const HoleRecord& hole, double overhang);

} // namespace velto
