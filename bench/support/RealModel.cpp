/*
 * Finds the shared STEP files relative to the source root, and reads one of them into a model
 * index. Reading goes from path check to document to parts, and stops at the first step that
 * fails.
 */
#include "bench/support/RealModel.h"

#include "core/DocumentParts.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"

#include "tests/support/BuildPaths.h"

#include <QDir>
#include <QFileInfo>

namespace velto::bench {

bool readRealModel(const QString& name, ModelIndex& model, std::string& error)
{
    const QString path
        = QString::fromUtf8(velto::build::sourceDir()) + QStringLiteral("/../shared/testdata/step/") + name;
    if (!QFileInfo::exists(path)) {
        error = "the file is not available";
        return false;
    }
    const StepImportResult read = readStepFile(path, nullptr, {});
    if (read.document.IsNull()) {
        error = "the reader failed";
        return false;
    }
    // Reached only after a good read, so a failure leaves the caller's model as it was.
    addDocumentParts(model, read.document, read.freeShapes);
    return true;
}

QStringList sharedStepFiles()
{
    QStringList files;
    for (const char* folder : { "/../shared/testdata/step", "/../shared/testdata/step-extra" }) {
        // A folder that does not exist lists no entries, so it adds nothing and raises no error.
        const QDir dir(QString::fromUtf8(velto::build::sourceDir()) + QLatin1String(folder));
        for (const QString& name :
            dir.entryList({ QStringLiteral("*.step"), QStringLiteral("*.stp") }, QDir::Files, QDir::Name))
            files << dir.absoluteFilePath(name);
    }
    return files;
}

} // namespace velto::bench
