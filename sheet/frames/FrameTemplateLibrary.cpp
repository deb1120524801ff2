/*
 * Picks one active folder from a list of search folders, finds the DXF file for a paper in it and
 * returns its geometry fitted to the sheet. activeFolder must run before findIn, which looks in
 * m_activePath and finds nothing while that is empty; findTemplateFile and templateOrientation
 * both call it first. loadTemplate then answers from m_templateCache or reads the file and stores
 * the outcome there. m_orientationCache keeps the orientations found per paper. clearCache empties
 * both caches and the folder choice together, so that the next call searches the disk again.
 */
#include "sheet/frames/FrameTemplateLibrary.h"

#include "sheet/frames/DxfFrameTemplateReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velto {

namespace {

// A relative folder is resolved against the working directory at the time of the call, so a later
// change of that directory does not move the stored path.
QString normalizedFolder(const QString& folder)
{
    return QDir::fromNativeSeparators(QDir(folder).absolutePath());
}

bool fuzzyEqual(double a, double b)
{
    // The relative test below can hardly hold against zero, as the smaller magnitude is then 0, so
    // zero gets an absolute tolerance. Otherwise 297 and 297.0000000001 are equal (1e-10 * 1e12 =
    // 100 <= 297), while 297.000000001 gives 1000 and differs.
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

QStringList frameTemplateFolders()
{
    QStringList folders;
    const QString appDir = QCoreApplication::applicationDirPath();
    // An empty base would yield a relative path and make the search depend on the working
    // directory.
    if (!appDir.isEmpty()) {
        folders << QDir(appDir).filePath(QStringLiteral("drawing-frames"));
        folders << QDir(appDir).filePath(QStringLiteral("templates/drawing-frames"));
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!data.isEmpty())
        folders << QDir(data).filePath(QStringLiteral("drawing-frames"));
    return folders;
}

FrameTemplateLibrary::FrameTemplateLibrary()
    : FrameTemplateLibrary(frameTemplateFolders())
{
}

FrameTemplateLibrary::FrameTemplateLibrary(const QStringList& folders)
    : searchFolders(folders)
{
}

QString FrameTemplateLibrary::activeFolder()
{
    if (!m_activePath.isEmpty())
        return m_activePath;
    if (searchFolders.isEmpty())
        return QString();
    // Starting with the first folder gives callers a path to show even when no folder exists;
    // lookups in it then find nothing.
    QString chosen = searchFolders.front();
    for (const QString& folder : searchFolders) {
        if (QFileInfo(folder).isDir()) {
            chosen = folder;
            break;
        }
    }
    m_activePath = normalizedFolder(chosen);
    return m_activePath;
}

bool FrameTemplateLibrary::ensureFolder(QString& error)
{
    error.clear();
    for (const QString& folder : searchFolders) {
        // This can choose an earlier folder than activeFolder does: if just the last one exists,
        // activeFolder takes it, but here the first that can be created wins. On failure
        // m_activePath stays as it was.
        if (QFileInfo(folder).isDir() || QDir().mkpath(folder)) {
            m_activePath = normalizedFolder(folder);
            return true;
        }
    }
    error = QStringLiteral("Could not create a drawing-frames folder");
    return false;
}

QString FrameTemplateLibrary::findIn(const QStringList& names) const
{
    if (m_activePath.isEmpty())
        return QString();
    const QDir folder(m_activePath);
    for (const QString& name : names) {
        // The lower-case spelling matters on case-sensitive file systems. For a paper named A3 in
        // landscape the order is A3-landscape.dxf, a3-landscape.dxf, A3.dxf, a3.dxf.
        for (const QString& candidate : { name, name.toLower() }) {
            const QFileInfo info(folder.filePath(candidate));
            if (info.exists() && info.isFile())
                return info.absoluteFilePath();
        }
    }
    return QString();
}

QString FrameTemplateLibrary::findTemplateFile(const DrawingSheet& sheet)
{
    if (activeFolder().isEmpty())
        return QString();
    const QString paper = sheet.paperName();
    const QString orientation
        = sheet.orientation == SheetOrientation::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
    return findIn({ QStringLiteral("%1-%2.dxf").arg(paper, orientation), paper + QStringLiteral(".dxf") });
}

std::vector<SketchEntity> FrameTemplateLibrary::loadTemplate(const DrawingSheet& sheet, FrameTemplateLoadInfo& info)
{
    info = FrameTemplateLoadInfo();
    info.folder = activeFolder();
    const QString path = findTemplateFile(sheet);
    if (path.isEmpty()) {
        // A missing template is not cached, so a file added to the active folder later is found by
        // the next call.
        info.messages << QStringLiteral("No frame template found for %1").arg(sheet.paperName());
        return {};
    }
    const QSizeF size = sheet.size;
    const QString key = QStringLiteral("%1|%2x%3")
                            .arg(path, QString::number(size.width(), 'f', 3), QString::number(size.height(), 'f', 3));
    const QFileInfo file(path);
    // Time and size are taken before the read, so a file that changes during it no longer matches
    // its entry and is read again.
    const QDateTime modified = file.lastModified();
    const qint64 fileSize = file.size();
    const auto cached = m_templateCache.constFind(key);
    // The key rounds sizes to three decimals, so widths of 297.0001 and 297.0004 share one; the
    // exact sizes are compared here, and a mismatch leads to a new read that replaces the entry.
    if (cached != m_templateCache.constEnd() && cached->modified == modified && cached->fileSize == fileSize
        && fuzzyEqual(cached->sheetSize.width(), size.width())
        && fuzzyEqual(cached->sheetSize.height(), size.height())) {
        info.path = path;
        info.loaded = cached->loaded;
        info.messages = cached->messages;
        return cached->entities;
    }

    DxfFrameReadOptions options;
    options.fitMode = 0;
    options.targetRect = QRectF(0.0, 0.0, size.width(), size.height());
    options.source = QStringLiteral("frame-template");
    // Naming the group by paper keeps its id the same from read to read; an empty id would get a
    // new uuid each time.
    options.groupId = QStringLiteral("frame-template:%1").arg(sheet.paperName().toLower());
    DxfFrameReadResult result;
    QString error;
    info.path = path;
    if (!readDxfFrameTemplate(path, options, result, error)) {
        info.messages << error;
        m_templateCache.insert(key, FrameTemplateCacheEntry { modified, fileSize, size, false, {}, info.messages });
        return {};
    }
    info.loaded = true;
    info.messages = result.messages;
    // Added before the insert below, so that cached answers repeat the message.
    if (result.skippedCount > 0)
        info.messages << QStringLiteral("%1 unsupported DXF entities skipped").arg(result.skippedCount);
    m_templateCache.insert(
        key, FrameTemplateCacheEntry { modified, fileSize, size, true, result.entities, info.messages });
    return result.entities;
}

bool FrameTemplateLibrary::templateOrientation(PaperSize paper, SheetOrientation& orientation)
{
    const auto cached = m_orientationCache.constFind(static_cast<int>(paper));
    if (cached != m_orientationCache.constEnd()) {
        orientation = static_cast<SheetOrientation>(*cached);
        return true;
    }
    if (activeFolder().isEmpty())
        return false;
    const QString name = paperSizeName(paper);
    SheetOrientation found;
    // With both files present, landscape wins. No drawing is read when the name settles it.
    if (!findIn({ name + QStringLiteral("-landscape.dxf") }).isEmpty()) {
        found = SheetOrientation::Landscape;
    } else if (!findIn({ name + QStringLiteral("-portrait.dxf") }).isEmpty()) {
        found = SheetOrientation::Portrait;
    } else {
        const QString plain = findIn({ name + QStringLiteral(".dxf") });
        if (plain.isEmpty())
            return false;
        DxfFrameReadOptions options;
        options.fitMode = 1;
        options.source = QStringLiteral("frame-orientation-probe");
        DxfFrameReadResult result;
        QString error;
        // Bounds without width or height, such as those of a single horizontal line, have no
        // proportions to judge; `orientation` is then left untouched and nothing is cached.
        if (!readDxfFrameTemplate(plain, options, result, error) || result.sourceBounds.isEmpty())
            return false;
        // Judged on the bounds before fitting: 420 x 297 is landscape, and so is a square.
        found = result.sourceBounds.width() >= result.sourceBounds.height() ? SheetOrientation::Landscape
                                                                            : SheetOrientation::Portrait;
    }
    m_orientationCache.insert(static_cast<int>(paper), static_cast<int>(found));
    orientation = found;
    return true;
}

void FrameTemplateLibrary::clearCache()
{
    m_templateCache.clear();
    m_orientationCache.clear();
    m_activePath.clear();
}

} // namespace velto
