#pragma once

#include <TopoDS_Shape.hxx>

namespace velto {

struct PartIndex;

// The kernel's topology and geometry check (BRepCheck_Analyzer), plus what it
// lets through from a broken file: faces whose shells no longer close (a
// face the translator could not build is left out; a part of one open face
// is a sheet and passes) and a cylinder, sphere or
// torus of radius 0. A part that fails still shows and measures, but its
// volume and areas are not to be trusted. A shape the check itself fails on
// counts as invalid; a null shape as valid (there is nothing to measure).
bool isShapeValid(const TopoDS_Shape& shape);

// The part's shape checked once and remembered in the part. The check costs
// about a third of reading the file, so it runs when a value that depends on
// it is first asked for, not while the file opens.
bool isPartShapeValid(PartIndex& part);

} // namespace velto
