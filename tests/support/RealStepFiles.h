#pragma once

#include "core/PartIndex.h"
#include "core/StepReader.h"

#include <QString>

#include <TopoDS_Shape.hxx>

namespace velto::test {

// One real STEP file as the application reads it. Under the sanitizers a real
// file takes seconds to read, so each is read once per test program and
// every test that only looks at the result shares it:
//
//     VELTO_REQUIRE_REAL_STEP_FILES();
//     const RealStepFile& file = realStepFile(QStringLiteral("trj3_as1-tc-214.stp"));
//     ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
//     ... file.shape, file.model(), file.wholePart() ...
//
// Everything here is shared with later tests: never change it (no edits to
// the document, no meshing of the shapes, which stores triangulations in the
// shared geometry). A test that must change the model copies what it needs
// (BRepBuilderAPI_Copy, or its own ModelIndex over file.shape). A test of
// reading itself (progress, cancellation, messages, a second independent
// read) calls readStepFile.
struct RealStepFile {
    QString name; // file name inside realStepDir(), such as "trj3_as1-tc-214.stp"
    QString path;
    StepImportResult read; // the reader's result: document, free shapes, declared unit, or the error
    TopoDS_Shape shape; // the single free shape, or a compound of all of them (as readStepShape gives)

    bool ok() const { return !read.document.IsNull(); }
    // One part per leaf of the assembly with its label entry as id, as the
    // application indexes the file (addDocumentParts). Built on first use.
    const ModelIndex& model() const;
    // The whole shape indexed as one part, id "0:1:1:1", name "part". Built on
    // first use.
    const PartIndex& wholePart() const;
};

// The real file of that name, read on the first call and kept for the rest of
// the program; thread-safe. A missing or unreadable file gives a result that
// is not ok(), with the reader's error.
const RealStepFile& realStepFile(const QString& fileName);

// Every real file (realStepFiles()), in name order, each read once.
std::vector<const RealStepFile*> allRealStepFiles();

} // namespace velto::test
