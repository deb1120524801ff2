#pragma once

#include <QString>

class QObject;

namespace velto {

class ToolHost;

// One scripted assistant turn against `stepFile` with the stored settings,
// printed as tagged lines: "[assistant]", "[tool]" and "[usage]" lines and
// "[done]" on standard output, "[error]" lines on standard error. Sets the
// run up and returns at once; the event loop then ends with 0 when the turn
// finished, 1 on an error, 2 without an API key and 3 after five minutes
// without an end. Everything it creates is a child of `owner` (the window
// that `window` is).
void runLlmSmoke(QObject* owner, ToolHost& window, const QString& stepFile);

} // namespace velto
