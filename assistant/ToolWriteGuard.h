#pragma once

#include <QJsonObject>
#include <QString>

namespace velto {

// Tool calls are steered by a language model that reads text from the model
// file (part names, descriptions), whether it is the in-app assistant's or an
// outside client's, so the files the tools write are held to their format:
// the path must end in the format's extension, hold no NUL, name no file of
// the open model or its project, and an existing file there (after following
// links) must be a regular file of the same kind.
// Covers the screenshot and dimension export tools and export lines given to
// the console tools; the executor applies it to every call. Returns the
// refusal that the model receives as the tool's error, or an empty string
// when the call may run.
QString refusedToolWrite(const QString& toolName, const QJsonObject& arguments);

// The same rule for one console line: "dimension export json|csv|dxf <path>"
// and "drawing export pdf|dxf <path>", read as the interpreter reads them.
QString refusedConsoleWrite(const QString& line);

// A path as a message shows it: NUL characters, which no file name can hold,
// written as "\0", other control characters made visible, and a long path
// cut to its head (velto::shownValue).
QString printablePath(const QString& path);

} // namespace velto
