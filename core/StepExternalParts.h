#pragma once

#include <QString>
#include <QStringList>

#include <NCollection_DataMap.hxx>
#include <STEPCAFControl_ExternFile.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDocStd_Document.hxx>
#include <XSControl_WorkSession.hxx>

#include <atomic>

namespace velto {

// The part files that an assembly's STEP file refers to (external
// references), as the kernel will look for them: beside the file that
// refers to them.
struct StepExternalParts {
    // Set when a part file may not be read: it is no regular file (a FIFO
    // or a device would hold the reading thread for ever), it fails the
    // structure check (core/StepStructureCheck.h), its syntax is broken, or
    // the part files refer to one another in a loop, which the kernel
    // follows until its stack overflows. Empty otherwise.
    QString error;
    // The names, as the file gives them, of the part files that are not
    // beside it: their parts are missing from the model.
    QStringList missing;
    // The part files that are beside it but hold no part the kernel can
    // read, each named with why: "\"pin.stp\" is empty", "\"pin.stp\" is
    // not a STEP file", "\"pin.stp\" holds no shape". The kernel reads
    // them without a word, and their parts come out empty.
    QStringList unreadable;
    // The names of the part files read here that refer to no part files of
    // their own: each must give the kernel's transfer a shape
    // (checkPartFileShapes).
    QStringList mustHoldShape;
    bool cancelled = false;
};

// Looks at the part files the parsed model of `path` refers to, and at the
// ones those refer to in turn, before the kernel's transfer reads them. A
// document attached to a product whose shape the file itself holds (the
// native file the part came from, named as a 'cad_filename') is no part
// file; nor is one attached to an assembly whose components the file places,
// nor one of a product whose part file the file refers to by a typed
// document reference: the documents the product carries beside it are its
// native file, drawings or specifications. The kernel would take the last
// one it meets for the product's part file, lose the part from its place
// and leave the part file's shape standing alone; these documents are taken
// out of the model the session holds before its transfer.
// Each part file found is scanned and parsed once more here; a file without
// external references costs a walk over its entities. `cancel` (may be
// null) is looked at between the files.
StepExternalParts checkExternalParts(
    const Handle(XSControl_WorkSession) & session, const QString& path, const std::atomic_bool* cancel);

// After the kernel's transfer into `document`: each part file of
// `parts.mustHoldShape` the kernel read (`files`, its record of the part
// files, by name) that gave no shape with a vertex is added to
// `parts.unreadable`.
void checkPartFileShapes(StepExternalParts& parts,
    const NCollection_DataMap<TCollection_AsciiString, Handle(STEPCAFControl_ExternFile)>& files,
    const Handle(TDocStd_Document) & document);

} // namespace velto
