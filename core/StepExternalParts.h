#pragma once

#include "core/StepStructureCheck.h"

#include <QString>
#include <QStringList>

#include <NCollection_DataMap.hxx>
#include <STEPCAFControl_ExternFile.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_TShape.hxx>
#include <XSControl_WorkSession.hxx>

#include <atomic>
#include <unordered_set>
#include <vector>

namespace velto {

// Part files named by the file that refers to them: the STEP file opened
// (`referrer` empty) or one of its part files (`referrer` its name, as the
// file that refers to it gives it).
struct PartFileNames {
    QString referrer;
    QStringList names;
};

// A part file read before the kernel's transfer, kept to hold the model the
// transfer makes of it against the file afterwards, as the STEP file itself
// is held (core/StepTransferCheck.h).
struct CheckedPartFile {
    QString name; // as the file that refers to it gives it
    QString referrer; // that file's name, empty for the STEP file opened
    StepEntityGraph graph;
    // It refers to no part files of its own: it must give the transfer a
    // shape.
    bool mustHoldShape = false;
    // Where it was found, links followed (QFileInfo::canonicalFilePath).
    QString path;
};

// The part files that an assembly's STEP file refers to (external
// references), as the kernel will look for them: beside the file that
// refers to them.
struct StepExternalParts {
    // Set when the assembly may not be read: a part file is no regular file
    // (a FIFO or a device would hold the reading thread for ever), fails the
    // structure check (core/StepStructureCheck.h), its syntax is broken, a
    // file names itself as a part file (the kernel skips it, and the part is
    // lost), or the part files refer to one another in a loop, which the
    // kernel follows until its stack overflows; after the transfer, a part
    // file that is damaged and left no shape, where the file opened alone is
    // refused. Empty otherwise.
    QString error;
    // The names, as the file gives them, of the part files that are not
    // beside it: their parts are missing from the model.
    std::vector<PartFileNames> missing;
    // The part files that are beside it but hold no part the kernel can
    // read, each named with why: "\"pin.stp\" is empty", "\"pin.stp\" is
    // not a STEP file", "\"pin.stp\" holds no shape", a link to a file that
    // is not there. The kernel reads them without a word, and their parts
    // come out empty.
    std::vector<PartFileNames> unreadable;
    // The part files the transfer will read, in the order they were met.
    std::vector<CheckedPartFile> files;
    // After the transfer (checkPartFileTransfers): one "damaged" warning per
    // part file whose model lacks, or may have changed, what its shapes
    // define, and the notes a file opened alone gets, each naming its part
    // file.
    QStringList damage;
    QStringList notes;
    bool cancelled = false;

    bool lacksParts() const { return !missing.empty() || !unreadable.empty(); }
};

// Looks at the part files the parsed model of `path` refers to, and at the
// ones those refer to in turn, before the kernel's transfer reads them. A
// document attached to a product whose shape the file itself holds (the
// native file the part came from, named as a 'cad_filename') is no part
// file; nor is one attached to an assembly whose components the file
// places. A product whose shape is in a part file may carry other documents
// beside it (the file it came from in its own CAD system, a drawing): its
// part file is the document that is STEP (its format says so, or, with
// none given, the file beside holds STEP text, or, not there, its name is a
// STEP file's), whatever their order. The kernel takes the last document it
// meets for the part file, and reads every one: the others are taken out of
// the model the session holds before its transfer, else one after the part
// file would lose the part from its place and leave the part file's shape
// standing alone, and one that is a STEP file too would stand beside the
// assembly.
// Each part file found is scanned and parsed once more here; a file without
// external references costs a walk over its entities. `cancel` (may be
// null) is looked at between the files.
StepExternalParts checkExternalParts(
    const Handle(XSControl_WorkSession) & session, const QString& path, const std::atomic_bool* cancel);

// The names of the part files the parsed model of the STEP file at `path`
// (`session`) has the kernel read, as checkExternalParts finds them: for
// the file opened (`opened`), documents the kernel would take in their
// place are set aside in the session's model; in a part file, the kernel
// takes them as it meets them.
QStringList partFileNames(const Handle(XSControl_WorkSession) & session, const QString& path, bool opened);

// The shapes the kernel's transfer read from part files (`files`, its
// record of them): of each, every top-level shape, the one its part is
// bound to and those the kernel adds beside the assembly. The model of the
// STEP file itself is held against the file without them.
std::unordered_set<const TopoDS_TShape*> partFileShapes(
    const NCollection_DataMap<TCollection_AsciiString, Handle(STEPCAFControl_ExternFile)>& files);

// After the kernel's transfer into `document`: each part file of
// `parts.files` the kernel read (`files`, by name) is held against its file
// as a file opened alone is (checkStepTransfer): every shape its transfer
// gave, wherever the kernel put it (its part, or beside the assembly),
// without the shapes of the part files it refers to in turn. What it lacks is a "damaged" warning
// naming it, what it leaves out without lacking anything a note; a damaged
// one that left no shape refuses the assembly (`parts.error`), and one that
// must hold a shape and gave none with a vertex is added to
// `parts.unreadable`. Returns with `parts.cancelled` set when `cancel` (may
// be null) was set meanwhile.
void checkPartFileTransfers(StepExternalParts& parts,
    const NCollection_DataMap<TCollection_AsciiString, Handle(STEPCAFControl_ExternFile)>& files,
    const Handle(TDocStd_Document) & document, const std::atomic_bool* cancel);

} // namespace velto
