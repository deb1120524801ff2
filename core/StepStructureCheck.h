#pragma once

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <cstddef>
#include <istream>

namespace velto {

// Open CASCADE's STEP parser and translator recurse along parenthesised lists
// and along entity references without a depth limit: an entity that refers to
// itself, a reference cycle, a chain of 100,000 references or 100,000 nested
// parentheses overflow the stack and end the process. These limits lie far
// above anything a CAD system writes (real files nest lists about 5 deep and
// chain references about 30 deep).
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

// What one pass over a file's entity instances found.
struct StepStructureScan {
    std::size_t entities = 0;
    std::size_t references = 0;
    int deepestList = 0;
    int longestList = 0; // elements in the longest list
    int longestChain = 0; // entities on the longest reference path
    QString error; // empty when the kernel may read the file
    bool cancelled = false; // the caller's flag stopped the scan; error empty
};

// One linear pass over the text of a STEP file (quoted strings, binary
// literals and comments skipped) that collects each entity instance's
// references and refuses the structures, lists and numbers above before the kernel
// sees them, and a reference to an entity the file does not define (the
// translator dereferences it as a null entity). Reads the stream to its end,
// unless `cancel` (may be null) is set: it is looked at between chunks of a
// megabyte and during the reference check.
StepStructureScan scanStepStructure(std::istream& stream, const std::atomic_bool* cancel = nullptr);
StepStructureScan scanStepStructure(QByteArrayView text);

} // namespace velto
