/*
 * Keeps a process-wide table of STEP files keyed by file name, filled on first request. One mutex
 * guards the table and the reading of a file, while the indexes derived from it are built later
 * under once-flags of their own. Those find their entry by name, so a file must come from
 * realStepFile before its indexes are asked for.
 */
#include "tests/support/RealStepFiles.h"

#include "core/DocumentParts.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"

#include <QFileInfo>

#include <map>
#include <memory>
#include <mutex>

namespace velto::test {

namespace {

// The derived indexes of one file, built on first use.
struct LazyIndexes {
    std::once_flag modelOnce;
    ModelIndex model;
    std::once_flag wholeOnce;
    PartIndex whole;
};

struct Entry {
    RealStepFile file;
    LazyIndexes indexes;
};

std::mutex gMutex;
// Entries are never removed, so references handed out stay valid.
std::map<QString, std::unique_ptr<Entry>> gFiles;

LazyIndexes& indexesOf(const RealStepFile& file)
{
    // Held only for the lookup, so building one file's index does not hold up requests for
    // another.
    std::lock_guard lock(gMutex);
    return gFiles.at(file.name)->indexes;
}

} // namespace

const ModelIndex& RealStepFile::model() const
{
    LazyIndexes& lazy = indexesOf(*this);
    std::call_once(lazy.modelOnce, [&] {
        // A file that could not be read leaves the model empty, and the flag is used up all the
        // same.
        if (ok()) {
            addDocumentParts(lazy.model, read.document, read.freeShapes);
            lazy.model.setUnits(read.lengthUnit);
        }
    });
    return lazy.model;
}

const PartIndex& RealStepFile::wholePart() const
{
    LazyIndexes& lazy = indexesOf(*this);
    std::call_once(lazy.wholeOnce, [&] {
        ModelIndex model;
        model.addPart(QStringLiteral("0:1:1:1"), QStringLiteral("part"), shape);
        lazy.whole = std::move(model.parts.front());
    });
    return lazy.whole;
}

const RealStepFile& realStepFile(const QString& fileName)
{
    std::lock_guard lock(gMutex);
    // A new name gets an empty pointer here, which marks the file as not yet read.
    std::unique_ptr<Entry>& entry = gFiles[fileName];
    if (!entry) {
        entry = std::make_unique<Entry>();
        RealStepFile& file = entry->file;
        file.name = fileName;
        const QString dir = realStepDir();
        if (dir.isEmpty()) {
            file.read.error = QString::fromStdString(missingSharedFilesNotice(QStringLiteral("step")));
        } else {
            file.path = dir + QLatin1Char('/') + fileName;
            file.read = readStepFile(file.path, nullptr, {});
            file.shape = freeShapesAsOne(file.read);
        }
    }
    return entry->file;
}

std::vector<const RealStepFile*> allRealStepFiles()
{
    std::vector<const RealStepFile*> files;
    // Each call takes the mutex itself; holding it around the loop would deadlock, as std::mutex
    // is not recursive.
    for (const QString& path : realStepFiles())
        files.push_back(&realStepFile(QFileInfo(path).fileName()));
    return files;
}

} // namespace velto::test
