#include "dialogs/CellWidgetMargins.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace velto::dialogs {

QSize cellWidgetMargins(const QTableView& table)
{
    // The view places a cell's widget where the item's text would go, with
    // the whole cell counted as selected.
    QStyleOptionViewItem cell;
    cell.initFrom(table.viewport());
    cell.rect = QRect(0, 0, 1000, 1000);
    cell.showDecorationSelected = true;
    const QRect text = table.style()->subElementRect(QStyle::SE_ItemViewItemText, &cell, &table);
    const int grid = table.showGrid() ? 1 : 0;
    return QSize(cell.rect.width() - text.width() + grid, cell.rect.height() - text.height() + grid);
}

} // namespace velto::dialogs
