#pragma once

#include "drawing/sheet/DrawingStandard.h"
#include "sheet/SketchEntity.h"

#include <QDateTime>
#include <QHash>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace velto {

struct FrameTemplateCacheEntry {
    QDateTime modified; // of the file when it was read
    qint64 fileSize = -1; // of the file when it was read
    QSizeF sheetSize; // the entities were fitted to
    bool loaded = false; // false: the read failed, and `messages` say why
    std::vector<SketchEntity> entities;
    QStringList messages;
};

struct FrameTemplateLoadInfo {
    QString folder; // the active folder
    QString path; // the template file used; empty when none was found
    bool loaded = false; // entities came from the file or the cache
    QStringList messages;
};

// The "drawing-frames" folders in search order: beside the program, under
// its "templates" folder, and in the writable application data location.
QStringList frameTemplateFolders();

// Frame templates: one DXF file per paper (and optionally orientation) in a
// "drawing-frames" folder, read fitted to the sheet and cached per file and
// sheet size until the file changes (its time or its size), a failed read
// too: the drawing page is regenerated often, and a template is read once
// per change, not once per regeneration. GUI thread only.
class FrameTemplateLibrary {
public:
    FrameTemplateLibrary();
    // For tests and callers with folders of their own.
    explicit FrameTemplateLibrary(const QStringList& searchFolders);
    FrameTemplateLibrary(const FrameTemplateLibrary&) = delete;
    FrameTemplateLibrary& operator=(const FrameTemplateLibrary&) = delete;

    // The first search folder that exists (else the first one), absolute,
    // kept until clearCache or a successful ensureFolder.
    QString activeFolder();
    // Makes the first search folder that exists or can be created active.
    bool ensureFolder(QString& error);
    // "<paper>-<orientation>.dxf", then "<paper>.dxf", each as given and in
    // lower case; empty when there is none.
    QString findTemplateFile(const DrawingSheet& sheet);
    std::vector<SketchEntity> loadTemplate(const DrawingSheet& sheet, FrameTemplateLoadInfo& info);
    // The orientation a paper's template implies, from its file name or the
    // drawing's proportions.
    bool templateOrientation(PaperSize paper, SheetOrientation& orientation);
    void clearCache();

    const QStringList searchFolders;

private:
    QString findIn(const QStringList& names) const;

    QString m_activePath;
    QHash<QString, FrameTemplateCacheEntry> m_templateCache;
    QHash<int, int> m_orientationCache;
};

} // namespace velto
