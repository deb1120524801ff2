#pragma once

#include <QByteArrayView>
#include <QString>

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

// What one pass over a file's entity instances found.
struct StepStructureScan {
    std::size_t entities = 0;
    std::size_t references = 0;
    int deepestList = 0;
    int longestChain = 0; // entities on the longest reference path
    QString error; // empty when the kernel may read the file
};

// One linear pass over the text of a STEP file (quoted strings and comments
// skipped) that collects each entity instance's references and refuses the
// structures above before the kernel sees them, and a reference to an entity
// the file does not define (the translator dereferences it as a null
// entity). Reads the stream to its end.
StepStructureScan scanStepStructure(std::istream& stream);
StepStructureScan scanStepStructure(QByteArrayView text);

} // namespace velto
