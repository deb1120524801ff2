#pragma once

#include <QString>

namespace velto {

// Text from a chat server (or a model file, through the tools) made safe to
// print as one line of a terminal transcript: control characters, which
// could move the cursor, recolour the terminal or start a line that looks
// like one of the run's own ("[done]"), are written as escapes instead:
// "\n", "\r", "\t", and "\x1b" or "\u009b" for the others (C0, DEL, C1, the
// line and paragraph separators and the bidirectional overrides).
QString terminalSafe(const QString& text);

} // namespace velto
