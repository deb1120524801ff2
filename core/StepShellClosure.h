#pragma once

#include "core/StepStructureCheck.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velto {

// A shell the file declares closed (a CLOSED_SHELL) whose own faces leave
// edges that bound only one of them.
struct OpenStepShell {
    std::uint32_t shell = 0; // entity index of the graph
    std::size_t openEdges = 0;
    // Entity ids of the first open edges, in file order; a loop of points
    // (a POLY_LOOP) names the edge by its first point.
    std::vector<std::uint64_t> edgeIds;
};

// The closed shells of the file whose faces, as the file lists them and
// bounds them, do not close: an edge of a closed shell bounds two of its
// faces, or one face twice along a seam. A face lost from the shell's list,
// a bound (a hole's outline) lost from a face and an edge lost from a loop
// each leave the edges of what was lost bounding one face. Read from the
// file's own entities, whatever the kernel makes of them: the kernel's
// transfer turns such a shell into loose faces, or a shell it then leaves
// out of the solid, without a note. At most `listed` edge ids per shell.
std::vector<OpenStepShell> openClosedShells(const StepEntityGraph& graph, std::size_t listed = 5);

// The entities the topology of the file's shapes uses: its solids, shells,
// faces, bounds, loops and edges, and everything they refer to (surfaces,
// curves, points), by entity index. Geometry outside it (a construction
// plane, an axis placed beside a solid, a set of curves) makes no face,
// edge or solid of the model.
std::vector<bool> usedByTopology(const StepEntityGraph& graph);

// The entity index of the shape definition (SHAPE_DEFINITION_REPRESENTATION)
// nearest to `entity` through the references of the file, either way
// round, without passing a representation's context: the definition of the
// product the entity belongs to. StepEntityGraph::kNone when none lies
// within a few references.
std::uint32_t nearestShapeDefinition(const StepEntityGraph& graph, std::uint32_t entity);

} // namespace velto
