#pragma once

#include <QString>
#include <QStringList>

#include <XSControl_WorkSession.hxx>

#include <atomic>

namespace velto {

// The part files that an assembly's STEP file refers to (external
// references), as the kernel will look for them: beside the file, and, for
// one that is not there, in the working directory.
struct StepExternalParts {
    // Set when a part file may not be read: it is no regular file (a FIFO
    // or a device would hold the reading thread for ever), it fails the
    // structure check (core/StepStructureCheck.h), its syntax is broken, or
    // the part files refer to one another in a loop, which the kernel
    // follows until its stack overflows. Empty otherwise.
    QString error;
    // The names, as the file gives them, of the part files that are not
    // beside it: their parts are missing from the model (or, found in the
    // working directory, may be other parts of the same name).
    QStringList missing;
    bool cancelled = false;
};

// Looks at the part files the parsed model of `path` refers to, and at the
// ones those refer to in turn, before the kernel's transfer reads them. A
// document attached to a product whose shape the file itself holds (the
// native file the part came from, named as a 'cad_filename') is no part
// file; nor is one attached to an assembly whose components the file places.
// Each part file found is scanned and parsed once more here; a file without
// external references costs a walk over its entities. `cancel` (may be
// null) is looked at between the files.
StepExternalParts checkExternalParts(
    const Handle(XSControl_WorkSession) & session, const QString& path, const std::atomic_bool* cancel);

} // namespace velto
