#pragma once

#include "assistant/ToolContext.h"
#include "assistant/ToolResult.h"

#include <QJsonObject>
#include <QString>

class OcctViewerWidget;

namespace velto {

// Runs one call of a catalogue tool against the window, synchronously on the
// GUI thread, and never throws: every failure is a result with `isError`.
// Only open_step lets the event loop run before it returns, so callers guard
// themselves against being entered again meanwhile. A name outside the
// catalogue (names are case-sensitive) gives ToolResult::unknownTool().
ToolResult executeTool(const ToolContext& context, const QString& name, const QJsonObject& args);

// Runs a console line through the viewer; `isError` is the interpreter's
// own verdict on the line, whatever language the reply is in.
ToolResult runToolCommand(OcctViewerWidget* viewer, const QString& line);

// Opens the file through the window and waits, with the event loop running,
// until its import has finished (at most `waitLimitMs`).
ToolResult openStepForTool(ToolHost& window, const QString& path, int waitLimitMs = 120000);

} // namespace velto
