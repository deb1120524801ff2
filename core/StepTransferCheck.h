#pragma once

#include "core/StepStructureCheck.h"

#include <QStringList>

#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_TShape.hxx>
#include <Transfer_TransientProcess.hxx>

#include <atomic>
#include <unordered_set>

namespace velto {

// What holding a transferred model against its file found.
struct StepTransferFindings {
    // How the model lacks, or may have changed, what the file's shapes
    // define: one text per finding for the "damaged" warning ("2 of the 48
    // edges its shapes define are missing (#112, #141)"). Empty when the
    // model holds the whole file and every solid holds together.
    QStringList damage;
    // Whole sentences on what the kernel could not read that the model does
    // not miss: entities beside the shapes (annotations, presentation,
    // drawings, form features) that the shapes' products tie to the model,
    // construction geometry no face uses, and entities of the shapes read
    // against their types where nothing else is amiss.
    QStringList notes;
};

// What a finished transfer made, held against what the file defines: the
// entities of its shapes that the kernel could not read (a failed transfer,
// an entity of the wrong kind left out) or read against their types (a
// parameter of the wrong type or count, a reference to the wrong kind of
// entity), the faces and edges its shapes define (core/StepShapeCensus.h)
// that the transfer did not make or that the model does not hold, the parts
// the assembly places that no shape definition ties to a shape, the kernel's
// checks of each solid's topology (its shells and wires close, its faces
// turn one way), and the widest gap the healing bridged between a solid's
// faces and its edges against what the solid's own representation declares
// as its uncertainty, or, where it declares none or less, against the
// solid's size, once per solid however often it is placed. A damaged file
// does not always make the kernel report it: an edge named by the wrong
// kind of entity is left out with no more than a note of its own wording,
// and a shortfall shows only here. A shell the file declares closed that
// does not close by the file's own faces, bounds and loops
// (core/StepShellClosure.h) is damage whatever the kernel made of it. An
// entity of the shapes read against its type is damage only beside another
// finding; alone, the model still holds every face and edge, and it is a
// note. So is an entity the kernel could not read that no face, edge or
// solid uses (a construction plane), where nothing else is amiss. The gaps
// of shells and faces outside solids are held against the widest
// uncertainty the file declares. Returns nothing when `cancel` (may be
// null) was set meanwhile. The shapes of `otherFiles` (the part files an
// assembly refers to, read from files of their own) are no part of the
// model held against this file.
StepTransferFindings checkStepTransfer(const StepEntityGraph& graph, const Handle(Transfer_TransientProcess) & process,
    const Handle(TDocStd_Document) & document, const TDF_LabelSequence& freeShapes, const std::atomic_bool* cancel,
    const std::unordered_set<const TopoDS_TShape*>& otherFiles = {});

// The widest gap a sound solid leaves between its faces and its edges, as a
// share of its size (the diagonal of its box), where its file declares no
// wider uncertainty.
constexpr double kWidestSoundGap = 1e-3;

} // namespace velto
