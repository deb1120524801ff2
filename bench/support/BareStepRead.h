#pragma once

#include <QString>

#include <Standard_Handle.hxx>

#include <memory>

class STEPCAFControl_Reader;
class TDocStd_Document;

namespace velto::bench {

// Open CASCADE's document reader with the modes the application's reader
// sets (colours, names, layers), read and transfer, and nothing else: the
// yardstick that opening and recognising a part are measured against. Where
// the library faults in its GD&T step, which it does on some sound files,
// the file is read again with that step off, as the application's reader
// does: both reads are timed on either side.
bool bareReadAndTransfer(const QString& path);

// The same read into a document of its own, with the reader that made it
// (for the transfer's process). A reader and a document that a fault
// abandoned are left behind, not freed.
bool bareReadInto(
    const QString& path, std::unique_ptr<STEPCAFControl_Reader>& reader, Handle(TDocStd_Document) & document);

} // namespace velto::bench
