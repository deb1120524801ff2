#pragma once

#include <QString>

namespace velto {

// What a project file held when this program last read or wrote it, so that
// a save can tell whether another program (a second window, an MCP server)
// has written it since and must not be overwritten.
struct ProjectFileStamp {
    bool exists = false;
    // SHA-256 of the bytes, or the reason they could not be read.
    QString content;

    bool operator==(const ProjectFileStamp& other) const = default;
};

// The file's stamp now. Anything that is there but cannot be read (a
// directory, a FIFO, no right to read) is stamped by its reason, so that it
// compares unequal to any content read earlier.
ProjectFileStamp takeProjectFileStamp(const QString& path);

// True when the file is as `earlier` found it, or no longer exists (a save
// then loses no one's work).
bool projectFileUnchangedSince(const QString& path, const ProjectFileStamp& earlier);

// A free name beside the project for changes that must not go over it:
// "<name>-recovered.vlt", then "<name>-recovered-2.vlt" and so on; empty
// when the first hundred are all taken.
QString freeRecoveredProjectPath(const QString& projectPath);

} // namespace velto
