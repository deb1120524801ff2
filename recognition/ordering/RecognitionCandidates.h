#pragma once

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <vector>

// Working records of the shaft, keyway, pocket, chamfer and fillet
// recognisers. They are filled and numbered by the recognisers; their order,
// which decides feature numbers and group letters, is that of
// RecognitionOrderings.h. Lengths are in model units, angles in degrees.

namespace velto {

// One diameter step of a turned shaft.
struct ShaftSegment {
    double radius = 0.0;
    double axialStart = 0.0; // smallest position along the shaft axis
    double axialEnd = 0.0; // largest
    std::vector<std::int32_t> faces; // in the order they joined the segment
};

struct KeywayCandidate {
    std::int32_t floorFace = 0; // the flat
    double axialStart = 0.0;
    double axialEnd = 0.0;
    double width = 0.0;
    double depth = 0.0;
    std::int32_t segmentIndex = 0; // index of the carrying segment in the ordered segment list
    std::vector<std::int32_t> faces; // floor first, then its side faces as found
};

struct PocketCandidate {
    std::int32_t floorFace = 0;
    gp_Dir direction { 0.0, 0.0, 1.0 }; // the floor's outward normal
    double depth = 0.0;
    double length = 0.0; // the larger in-plane extent
    double width = 0.0; // the smaller
    double floorArea = 0.0;
    gp_Pnt floorCentroid { 0.0, 0.0, 0.0 }; // as the part index records it
    std::vector<std::int32_t> faces; // ascending
};

// One planar chamfer face.
struct ChamferCandidate {
    std::int32_t face = 0;
    double width = 0.0;
    double angleDeg = 0.0;
    double angleDeg2 = 0.0;
    double setback = 0.0;
    double setback2 = 0.0;
    bool convex = false;
};

// One cylindrical or toroidal fillet face.
struct FilletCandidate {
    std::int32_t face = 0;
    double radius = 0.0;
    bool convex = false;
};

// A hole, chamfer or fillet group: indices into the list of holes or
// candidates. A group is opened by its first member met in list order and
// later members are appended, so its first index is its smallest; every key
// of a group is read from that first member.
using RecognitionGroup = std::vector<std::uint64_t>;

// A planar neighbour of a chamfer candidate face and the summed length of
// the edges the two share.
struct ChamferNeighbour {
    std::int32_t face = 0;
    double sharedEdgeLength = 0.0;
};

} // namespace velto
