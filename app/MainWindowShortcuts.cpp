// The menus' keyboard shortcuts, live from the first moment.
#include "app/MainWindow.h"

#include "app/MenuBarWidget.h"

#include <QMenu>
#include <QToolButton>

namespace {

void collectShortcutActions(const QMenu* menu, QList<QAction*>& actions)
{
    for (QAction* action : menu->actions()) {
        if (const QMenu* sub = action->menu())
            collectShortcutActions(sub, actions);
        else if (!action->shortcut().isEmpty())
            actions.append(action);
    }
}

} // namespace

// A menu's shortcuts are only looked at while Qt can trace the menu to a
// shown window; the menu buttons sit in a bar that appears on hover, so
// until then Ctrl+O or Ctrl+S would do nothing. The window itself carries
// the same actions, so a key works whether or not a menu was ever opened.
void MainWindow::installMenuShortcuts()
{
    QList<QAction*> actions;
    for (const QToolButton* button : menuBar->menuButtons())
        if (const QMenu* menu = button->menu())
            collectShortcutActions(menu, actions);
    for (QAction* action : std::as_const(actions)) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
}
