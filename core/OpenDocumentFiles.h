#pragma once

#include <QString>

#include <functional>

namespace velto {

// The files a user's open work lives in: the model file it was read from
// (whatever its name: the reader takes a STEP file by its content) and the
// project file its annotations are saved to. Either may be empty.
struct DocumentFiles {
    QString model;
    QString project;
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

// The refusal to write `path` when it is an open model's file or its project
// file, however the path is written (relative, through "..", a link to it or
// another hard link of it), else an empty text.
QString refusedOverOpenDocument(const QString& path);

} // namespace velto
