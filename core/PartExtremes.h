#pragma once

#include "core/SubShapeId.h"

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <vector>

// Where a part's body reaches farthest along a direction: the two points an
// overall size is measured between. A part's vertices need not lie there: a
// rod's round side, a boss's domed top or a hole wall's seam leave the
// extremes on an edge or inside a face.

namespace velto {

struct PartIndex;

// A sub-shape of the part's body that touches one extreme level.
struct ExtremeContact {
    SubShapeKind kind = SubShapeKind::Vertex;
    int index = 0; // from 1, in the part's numbering
    gp_Pnt point; // a point of the sub-shape on the level
};

struct PartExtremes {
    bool ok = false;
    double low = 0.0; // smallest direction . p over the body
    double high = 0.0; // largest
    // The sub-shapes on each level: every body vertex within the tolerance
    // (in index order), then the edges and faces on which the body reaches
    // the level elsewhere (in index order). Not empty when ok.
    std::vector<ExtremeContact> lowContacts;
    std::vector<ExtremeContact> highContacts;

    double extent() const { return high - low; }
};

// Points closer to an extreme level than this belong to it, for an extent
// along the direction: relative to the extent, with a floor for tiny parts.
double extremeLevelTolerance(double extent);

// The extremes of the part's body (PartIndex::bodyShape) along `direction`,
// exact to the kernel's precision. When a vertex lies on a level the level is
// that vertex's exact value, so a part whose extremes are vertices measures
// as it always did. Not ok for a part without geometry or when the kernel
// fails on it.
PartExtremes partExtremesAlong(const PartIndex& part, const gp_Dir& direction);

} // namespace velto
