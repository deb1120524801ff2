#pragma once

#include <QJsonObject>
#include <QString>

namespace velto {

// The console line a tool call stands for, or the executor's own refusal
// when its arguments cannot make one (then nothing runs).
struct ToolLine {
    QString line;
    QString error;
};

// The line of a console-backed or measure tool. A name without a line of
// its own (the direct, batch and plan tools, or no tool at all) gives an
// empty line and an empty error.
ToolLine buildToolLine(const QString& tool, const QJsonObject& args);

} // namespace velto
