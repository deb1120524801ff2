#pragma once

#include <QSize>

class QTableView;

namespace velto::dialogs {

// How much narrower and lower than its cell the table shows a cell's widget:
// the item's text margins of the polished style plus the grid line. A
// widget that is to be shown whole needs a cell that much larger than it.
QSize cellWidgetMargins(const QTableView& table);

} // namespace velto::dialogs
