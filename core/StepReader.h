#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>

#include <atomic>
#include <functional>
#include <memory>

namespace velto {

// The outcome of reading one STEP file. Exactly one of three holds:
// success (document set, at least one free shape, error empty, not cancelled),
// failure (no document, error set) or cancellation (no document, error empty,
// cancelled set). Geometry is always in millimetres.
struct StepImportResult {
    Handle(TDocStd_Document) document;
    TDF_LabelSequence freeShapes; // top-level shapes, in the shape tool's order
    QString error; // plain text, not translated
    // On success, how the model falls short of the file: faces, edges,
    // solids or parts its shapes define that the model lacks, shells the
    // file declares closed that do not close, solids that do not close,
    // faces that miss their edges by more than the file allows, entities of
    // the shapes that could not be read (one "The STEP file is damaged: ..."
    // text), parts whose files are not beside it or, beside it, give no
    // shape (empty, not STEP, holding none, a link to nothing), and part
    // files that are damaged as the same file opened alone would be ("The
    // part file "pin.stp" is damaged: ..."). Plain, not translated; empty
    // when the model holds the whole file.
    QStringList warnings;
    // On success, what the model leaves out without lacking anything of the
    // shapes, as whole sentences: an optional step of the kernel's read that
    // failed and was left out (its GD&T), what the kernel could not read
    // beside the shapes ("3 drawing entities were not read (#680, #681,
    // #682)."), construction geometry no face uses, entities of the
    // geometry that held values of the wrong kind in a model that still
    // holds every face and edge; those of a part file name it ("In the part
    // file "pin.stp", ..."). Plain, not translated.
    QStringList notes;
    QString lengthUnit = QStringLiteral("mm"); // the unit the file declares: "mm", "cm", "m" or "in"
    // On success, the part files the model was read from besides the file
    // itself (an assembly's external references, and theirs in turn), by
    // their canonical paths: the user's work lives in them as in the file.
    QStringList partFiles;
    bool cancelled = false;
};

// Reads a STEP file into a new XCAF document with names, colours and layers.
// A UTF-8 byte-order mark before the text is read past.
// Only regular files are opened (a FIFO or a device would hold the thread),
// and so are the part files an assembly refers to (core/StepExternalParts.h).
// A file that names one entity id twice is refused, and so is one whose text
// the kernel's parser cannot read whole (a nan or Infinity where a number
// belongs, a lost parenthesis): the parser skips the fault with a note, and
// what it leaves reads as another part, or crashes or hangs the translators.
// The model read is held against the file (core/StepTransferCheck.h), and
// any shortfall is warned of.
// A fault of the library inside a damaged file (a reference to an entity of
// the wrong kind, which its translators dereference as null) never ends the
// process: an entity that faults is left out with a warning, and a fault
// during the transfer of the shapes refuses the file. A fault after the
// shapes were made lies in an optional step of the read (GD&T, saved views,
// material data, layers, colours, names): the file is read again without
// it, one step more each time, and loads with a note naming what was left
// out.
// Runs on a worker thread and touches no GUI object. `cancel` (may be null) is
// read before parsing, between the megabytes of the structure check, between
// the parser's pieces of input and throughout the transfer; setting it never
// leaves a partial document. `progress` (may be empty) is called on the
// reading thread with the transfer's position from 0 to 1, a few hundred
// times at most per file. The library reports through its messenger, which
// the program routes once at start-up (routeOcctMessagesToStandardError).
StepImportResult readStepFile(
    const QString& path, const std::shared_ptr<std::atomic_bool>& cancel, std::function<void(double)> progress);

// The short unit text of a STEP length unit name ("MILLIMETRE", "inch", ...):
// "in", "cm", "m" or "mm"; names it does not know, and scaled metres other
// than milli- and centimetres, read as "mm".
QString stepLengthUnit(QByteArrayView unitName);

} // namespace velto
