#pragma once

#include <QString>

namespace velto {

// Why a text a user stores (a dimension's prefix, a note, a datum's name)
// cannot be kept: it holds a control character (escape codes, NUL, DEL and
// the like), which a listing would pass to a terminal and a sheet would
// drop, so that the drawing no longer shows what is stored. Only the line
// feed of a multi-line note is a character such a text may hold, and only
// where `multiLine` says so. The sentence names the text by `name` and the
// character by its code ("the prefix holds the control character U+0007;
// a stored text may hold none"); empty when the text may be kept.
QString storedTextProblem(const QString& name, const QString& text, bool multiLine = false);

} // namespace velto
