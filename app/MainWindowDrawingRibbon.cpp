// The drawing page's ribbon commands.
#include "app/MainWindow.h"

bool MainWindow::runDrawingRibbonCommand(const QString& id)
{
    Q_UNUSED(id);
    return false;
}
