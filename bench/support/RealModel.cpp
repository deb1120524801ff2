#include "bench/support/RealModel.h"

#include "core/DocumentParts.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"

#include "tests/support/BuildPaths.h"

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
    addDocumentParts(model, read.document, read.freeShapes);
    return true;
}

} // namespace velto::bench
