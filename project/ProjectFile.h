#pragma once

#include "project/ProjectData.h"

#include <QString>

namespace velto {

struct ModelIndex;
struct StepSourceIdentity;

// The version this build writes; files of versions 1 to it are read alike.
inline constexpr int kProjectSchemaVersion = 9;

// Writes the whole project atomically: the text goes to a temporary file
// beside the target, which replaces it only once complete, so a failed write,
// a full disk or a crash leaves the previous project as it was. Every record
// is read back with its own reader before anything is written; a record the
// reader would refuse fails the save with "<Kind> <n> cannot be saved: <the
// reader's message>" and the old file stays. `content` gives every section
// but the source identity and the schema version; signatures of references
// describe `model` now.
bool writeProjectFile(const QString& projectPath, const StepSourceIdentity& source, const ProjectData& content,
    const ModelIndex& model, QString& error);

// The same, hashing the STEP file first; a STEP file that cannot be read
// ends the save with its error and nothing is touched.
bool writeProjectFile(const QString& projectPath, const QString& stepPath, const ProjectData& content,
    const ModelIndex& model, QString& error);

// Reads and checks a project file into a freshly constructed `out`, in a fixed
// order whose first failure ends the read with its message. On false, `out`
// holds whatever was read before and is to be discarded.
bool readProjectFile(const QString& path, ProjectData& out, QString& error);

// "<folder>/<STEP name without its last suffix>.vlt".
QString defaultProjectPath(const QString& stepPath);

// The STEP file the project names, as the file it opens: a relative path is
// taken from the project's folder, "." and ".." steps are folded and, when
// the file exists, links are followed. What is shown to the user is then the
// file that is actually opened.
QString resolveSourcePath(const ProjectData& project);

} // namespace velto
