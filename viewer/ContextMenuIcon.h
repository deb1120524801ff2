#pragma once

#include <QColor>
#include <QIcon>

namespace velto {

// The small line icons of the 3D view's object context menu, drawn in the
// given colour so they follow the theme: 0 a four-way move arrow, 1 a
// pencil, anything else a bin.
QIcon contextMenuIcon(int kind, const QColor& colour);

} // namespace velto
