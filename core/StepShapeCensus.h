#pragma once

#include "core/StepStructureCheck.h"

#include <cstdint>
#include <vector>

namespace velto {

// The faces and edges that a file's shapes define, counted from the file's
// own entities, to hold against what the kernel's transfer made of them.
// Each is an entity index of the graph, in file order.
struct StepShapeCensus {
    // Not reached by the walk (an entry of `reachedAs`).
    static constexpr std::uint8_t kUnreached = 0xff;

    std::vector<std::uint32_t> faces;
    std::vector<std::uint32_t> edges;
    // Every entity the walk reached, by entity index: what the shapes are
    // made of, down to their points and directions.
    std::vector<bool> reached;
    // How each entity is tied to the shapes, by entity index: the
    // StepKeywordFamily (as an integer) of the first entity on the way to it
    // that is no shape entity, Shape when the way holds shape entities only
    // (the entity is part of the shapes themselves), kUnreached when nothing
    // ties it to them. A shape definition of a feature or of a drawing
    // counts as an entity of that family.
    std::vector<std::uint8_t> reachedAs;
};

// Counts what the shapes reachable from `starts` (entity indices: what the
// transfer took up) define, together with the shapes of every product and
// placed component (the entities that tie them to their shapes): a shape
// the transfer dropped whole still counts. Entities no shape refers to (a
// surface model no representation holds) are no part of the model and do
// not count, nor is a representation's context (its units and uncertainty)
// walked into, nor the shape of a form feature (the volume a hole takes
// away, which the part's own shape already shows). An entity used many
// times (a part placed in several places, a mapped item, an edge shared by
// two faces) counts once, as the transfer makes one face or edge of it.
//
// A face is an ADVANCED_FACE or FACE_SURFACE, or whatever entity a face set
// lists or an oriented face names; an edge is an EDGE_CURVE, or whatever an
// oriented edge names. A damaged file may name an entity of the wrong kind
// in their place, and the face or edge is then missing from the model.
StepShapeCensus countShapeEntities(const StepEntityGraph& graph, const std::vector<std::uint32_t>& starts);

} // namespace velto
