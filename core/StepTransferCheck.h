#pragma once

#include "core/StepStructureCheck.h"

#include <QStringList>

#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>
#include <Transfer_TransientProcess.hxx>

#include <atomic>

namespace velto {

// What a finished transfer made, held against what the file defines: the
// entities of its shapes that the kernel read against their types (a
// parameter of the wrong type or count, a reference to the wrong kind of
// entity), the faces and edges its shapes define (core/StepShapeCensus.h)
// that the transfer did not make or that the model does not hold, the parts
// the assembly places that no shape definition ties to a shape, the kernel's
// checks of each solid's topology (its shells and wires close, its faces
// turn one way), and the widest gap the healing bridged between a solid's
// faces and its edges against the solid's size, once per solid however
// often it is placed. A damaged file
// does not always make the kernel report it: an edge named by the wrong kind
// of entity is left out with no more than a note of its own wording, and a
// shortfall shows only here. Returns one text per finding for the "damaged"
// warning ("2 of the 48 edges its shapes define are missing (#112, #141)");
// empty when the model holds the whole file and every solid holds together,
// or when `cancel` (may be null) was set meanwhile.
QStringList checkStepTransfer(const StepEntityGraph& graph, const Handle(Transfer_TransientProcess) & process,
    const Handle(TDocStd_Document) & document, const TDF_LabelSequence& freeShapes, const std::atomic_bool* cancel);

} // namespace velto
