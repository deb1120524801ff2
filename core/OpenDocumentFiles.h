#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace velto {

// The files a user's open work lives in: the model file it was read from
// (whatever its name: the reader takes a STEP file by its content), the part
// files it was read from besides, if it is an assembly (the reader's
// partFiles), and the project file its annotations are saved to. Any may be
// empty.
struct DocumentFiles {
    QString model;
    QString project;
    QStringList parts;
};

// While it lives, no export of this process writes over the files its holder
// names (a window, a console session). The holder is asked at the time of
// each export, so a model opened or a project saved under a new name since
// is what counts. Exports and holders live on one thread (the GUI thread).
class DocumentFilesHold {
public:
    explicit DocumentFilesHold(std::function<DocumentFiles()> files);
    ~DocumentFilesHold();

    DocumentFilesHold(const DocumentFilesHold&) = delete;
    DocumentFilesHold& operator=(const DocumentFilesHold&) = delete;
};

// The refusal to write `path` when it is an open model's file, one of its
// part files or its project file, however the path is written (relative,
// through "..", a link to it or another hard link of it), else an empty
// text. A held file that is gone, or was replaced since, still counts by its
// name: a file written there would be the one its work is read from next.
QString refusedOverOpenDocument(const QString& path);

// The same for the files an open model was read from alone: a project is
// written over its own project file by every save.
QString refusedOverOpenModel(const QString& path);

} // namespace velto
