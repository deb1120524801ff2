#pragma once

#include "core/StepKeywordFamily.h"

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <unordered_map>
#include <vector>

namespace velto {

// Open CASCADE's STEP parser and translator recurse along parenthesised lists
// and along entity references without a depth limit: an entity of the shapes
// that refers to itself, a reference loop through the shapes, a chain of
// 100,000 references or 100,000 nested parentheses overflow the stack and
// end the process. These limits lie far above anything a CAD system writes
// (real files nest lists about 5 deep and chain references about 30 deep).
// Loops among annotations are another matter: the schema requires some (a
// dimension's text names its callout, which holds the text), and the kernel
// reads them.
constexpr int kMaxStepListNesting = 200;
constexpr int kMaxStepReferenceChain = 1000;
// The kernel keeps entity ids in 32-bit integers: a larger id corrupts its
// entity table and crashes the reader.
constexpr long long kMaxStepEntityId = 2147483647;
// Shape healing squares and multiplies lengths; a radius of 1e200 overflows
// it into a crash during transfer. No part, in any unit a STEP file may
// declare, and no area or volume measured on one, comes near 1e30; a number
// of that size or more is refused, whether written as a real or an integer.
constexpr int kMaxStepNumberExponent = 30;

// The parser appends each element of a list by walking the list from its
// start, so its time grows with the square of a list's length: one list of
// 200,000 numbers keeps it busy for minutes. Real files hold a few hundred
// elements in their longest lists (the faces of a shell, the items of a
// presentation); a list of this length still parses in about a second.
constexpr int kMaxStepListElements = 20000;

// What an entity is to the count of the faces and edges a file's shapes
// define (core/StepShapeCensus.h), by its keyword. A complex instance is
// Other.
enum class StepEntityKind : std::uint8_t {
    Other,
    Face, // ADVANCED_FACE, FACE_SURFACE
    OrientedFace, // ORIENTED_FACE
    FaceSet, // OPEN_SHELL, CONNECTED_FACE_SET
    ClosedShell, // CLOSED_SHELL: a face set whose every edge bounds two faces
    Edge, // EDGE_CURVE
    OrientedEdge, // ORIENTED_EDGE
    Bound, // FACE_BOUND, FACE_OUTER_BOUND: a face's outline or one of its holes
    EdgeLoop, // EDGE_LOOP
    PolyLoop, // POLY_LOOP: a loop of points, an edge between each two
    Solid, // MANIFOLD_SOLID_BREP, BREP_WITH_VOIDS, FACETED_BREP
    // SHAPE_DEFINITION_REPRESENTATION: what ties a product (or a feature, or
    // a drawing) to its shape: its definition, then its representation.
    ShapeDefinition,
    // CONTEXT_DEPENDENT_SHAPE_REPRESENTATION: what places a component: the
    // relation of two representations, then the placement it defines.
    ComponentShape,
    // Any other keyword ending in REPRESENTATION (SHAPE_REPRESENTATION,
    // ADVANCED_BREP_SHAPE_REPRESENTATION, ...): items and their context.
    Representation,
};

// What a reference names by its place in the entity that makes it, whatever
// the entity named: a damaged file may name a face of the wrong kind, and
// that face still belongs to the shape.
enum class StepReferenceRole : std::uint8_t {
    Other,
    Face, // an element of a face set's face list, the face of an oriented face
    Edge, // the edge of an oriented edge
    // The context of a representation's items: its units and uncertainty,
    // no part of any shape.
    Context,
    // What a shape definition is the shape of (a product's, a feature's), or
    // the placement a component's shape belongs to: the product structure,
    // no part of the shape itself.
    Definition,
};

// The entity instances of a file and their references, as the scan read
// them: entity n (in file order) has the id ids[n] and the references
// targets[referenceStart[n]] up to targets[referenceStart[n + 1]], each the
// index of the entity it names.
struct StepEntityGraph {
    static constexpr std::uint32_t kNone = UINT32_MAX;

    std::vector<std::uint64_t> ids;
    std::vector<std::uint32_t> lines; // the line each entity starts on, from 1
    std::vector<StepEntityKind> kinds;
    std::vector<StepKeywordFamily> families; // of each entity, by its keyword or its parts' keywords
    std::vector<std::uint32_t> referenceStart; // one more than there are entities
    std::vector<std::uint32_t> targets;
    std::vector<StepReferenceRole> roles; // of each reference
    // Ids are dense in nearly every file: a table then beats hashing by far.
    std::vector<std::uint32_t> denseIndex;
    std::unordered_map<std::uint64_t, std::uint32_t> sparseIndex;
    // A product of the file is kept in a document of its own (a part file
    // an assembly refers to): a PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS
    // or an APPLIED_DOCUMENT_REFERENCE, which the kernel follows.
    bool refersToDocuments = false;

    std::size_t size() const { return ids.size(); }
    // The entity with this id, or kNone.
    std::uint32_t indexOf(std::uint64_t id) const;
};

// What one pass over a file's entity instances found.
struct StepStructureScan {
    std::size_t entities = 0;
    std::size_t references = 0;
    int deepestList = 0;
    int longestList = 0; // elements in the longest list
    int longestChain = 0; // entities on the longest reference path
    QString error; // empty when the kernel may read the file
    bool cancelled = false; // the caller's flag stopped the scan; error empty
    StepEntityGraph graph; // filled when the file passed
};

// One linear pass over the text of a STEP file (quoted strings, binary
// literals and comments skipped) that collects each entity instance's
// references and refuses the structures, lists and numbers above (a reference
// loop only where it runs through an entity that is no annotation,
// presentation or drawing entity and no management data, see
// stepKeywordCarriesNoShape) before the kernel sees them, a file that starts
// as STEP and ends before its END-ISO-10303-21; (cut short: said before the
// references its lost end leaves dangling), a ';' inside a list (a lost ')')
// or anything but a ';' after an entity's list (a lost ';'), each named at
// the entity that lost it, a word where a value belongs (nan or Infinity for a number,
// which the kernel's parser skips with no more than a note and its
// translators then crash or hang on), a reference to an entity the file does not define (the
// translator dereferences it as a null entity), and an id defined twice (the
// kernel resolves every reference to one of the two definitions and drops
// the other: another point, another edge, a part of other sizes). Reads the stream to its end,
// unless `cancel` (may be null) is set: it is looked at between chunks of a
// megabyte and during the reference check.
StepStructureScan scanStepStructure(std::istream& stream, const std::atomic_bool* cancel = nullptr);
StepStructureScan scanStepStructure(QByteArrayView text);

} // namespace velto
