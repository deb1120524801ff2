#pragma once

#include "recognition/holes/HoleRecord.h"

#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <optional>
#include <vector>

// Finds the holes of one part from its boundary representation alone:
// cylinders (stored or fitted) and cones whose material surrounds their axis
// become axial steps,
// coaxial steps are merged and chained into holes, each hole is measured and
// classified, and equal parallel holes are grouped into patterns.
//
// A pure function of the part: no settings, no state, nothing reported.
// Exceptions of the geometry kernel are not caught here; they reach the
// caller, which decides what an unreadable part shows.

namespace velto {

struct FaceRecord;
struct PartIndex;

// One cylindrical or conical piece of a hole wall, positioned along its axis.
struct AxialStep {
    std::int32_t kind = 0; // 0 cylinder, 1 cone
    gp_Pnt location;
    gp_Dir direction { 0.0, 0.0, 1.0 };
    double axialStart = 0.0; // axialStart <= axialEnd
    double axialEnd = 0.0;
    double startRadius = 0.0; // radius at axialStart
    double endRadius = 0.0; // radius at axialEnd
    double angularSpan = 0.0; // radians of revolution covered
    std::vector<std::int32_t> faces;
};

// The holes and patterns of the part, from the faces and edges its index
// classified (free-form cylinders and circles included). Holes come group by
// group (coaxial groups in order of their first face), and within a group in
// axial order.
RecognizedHoles recognizeHoles(const PartIndex& part);

// The same for a shape not yet indexed; a null shape gives an empty result.
RecognizedHoles recognizeHoles(const TopoDS_Shape& shape);

// The step of one face when it is a cylinder or cone whose outward normal
// points towards its axis; the record's face carries its orientation in the
// part, and its index is the face number the step lists.
std::optional<AxialStep> sampleHoleAxis(const FaceRecord& face);

} // namespace velto
