/*
 * Reads a STEP file with a plain document reader under a guard against kernel faults, trying twice
 * at most. The first pass transfers GD&T too; only a fault leads to the second pass, which leaves
 * it out. Each pass starts with a new reader and document.
 */
#include "bench/support/BareStepRead.h"

#include "core/KernelFaultGuard.h"

#include <QFile>

#include <IFSelect_ReturnStatus.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFDoc_DocumentTool.hxx>

namespace velto::bench {

namespace {

bool readWith(const QString& path, STEPCAFControl_Reader& reader, Handle(TDocStd_Document) & document, bool gdt)
{
    reader.SetColorMode(Standard_True);
    reader.SetNameMode(Standard_True);
    reader.SetLayerMode(Standard_True);
    reader.SetGDTMode(gdt ? Standard_True : Standard_False);
    if (reader.ReadFile(QFile::encodeName(path).constData()) != IFSelect_RetDone)
        return false;
    return reader.Transfer(document);
}

} // namespace

bool bareReadInto(
    const QString& path, std::unique_ptr<STEPCAFControl_Reader>& reader, Handle(TDocStd_Document) & document)
{
    for (const bool gdt : { true, false }) {
        reader = std::make_unique<STEPCAFControl_Reader>();
        document = new TDocStd_Document("BinXCAF");
        XCAFDoc_DocumentTool::Set(document->Main());
        bool read = false;
        QString fault;
        // A read that merely fails ends here with false and is not tried again, since leaving GD&T
        // out is meant for faults only.
        if (runKernelFaultGuarded([&] { read = readWith(path, *reader, document, gdt); }, fault))
            return read;
        // What the fault left may fault again when freed.
        QString ignored;
        runKernelFaultGuarded(
            [&] {
                document.Nullify();
                reader.reset();
            },
            ignored);
        (void)reader.release();
        document.Nullify();
    }
    // Both passes faulted: the caller gets a null reader and a null document.
    return false;
}

bool bareReadAndTransfer(const QString& path)
{
    std::unique_ptr<STEPCAFControl_Reader> reader;
    Handle(TDocStd_Document) document;
    return bareReadInto(path, reader, document);
}

} // namespace velto::bench
