// The 3D view's object context menu and the value edit it leads to.
#include "viewer/OcctViewerWidget.h"

#include "presentation/QtOverlayRenderer.h"
#include "viewer/ContextMenuIcon.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>

#include <algorithm>

namespace {

// The menu a left click opens sits under the cursor, so the second press of
// a double click lands on it: such a press closes the menu and is taken as
// the double click it is. Times are the window system's, taken when the user
// pressed, so that a slow first click does not turn a double click into two.
class SecondClickWatch : public QObject {
public:
    SecondClickWatch(QMenu& menu, const QPoint& clickGlobal, quint64 firstPressTime, quint64& takenTime)
        : QObject(&menu)
        , menu(menu)
        , clickGlobal(clickGlobal)
        , firstPressTime(firstPressTime)
        , takenTime(takenTime)
    {
        menu.installEventFilter(this);
    }
    bool seen() const { return secondClick; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &menu
            || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick))
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int slack = std::max(4, QGuiApplication::styleHints()->mouseDoubleClickDistance());
        const QPoint offset = mouse->globalPosition().toPoint() - clickGlobal;
        const quint64 at = mouse->timestamp();
        if (mouse->button() != Qt::LeftButton || at < firstPressTime
            || at - firstPressTime > static_cast<quint64>(std::max(0, QApplication::doubleClickInterval()))
            || offset.manhattanLength() > slack)
            return false;
        secondClick = true;
        takenTime = at;
        menu.close();
        return true;
    }

private:
    QMenu& menu;
    QPoint clickGlobal;
    quint64 firstPressTime;
    quint64& takenTime;
    bool secondClick = false;
};

} // namespace

bool OcctViewerWidget::editDimensionValue(const QString& id)
{
    if (!dimensionEditor)
        return false;
    const velto::DimensionRecord* found = dimensions()->findDimension(id);
    if (!found)
        return false;
    velto::DimensionRecord edited = *found;
    if (!dimensionEditor(edited))
        return false;
    // The editor runs modally: the record may have been changed or deleted
    // meanwhile (a tool call), so only the edited style travels, onto what
    // is stored now under the id the editor was given.
    bool stored = false;
    if (const velto::DimensionRecord* current = dimensions()->findDimension(id)) {
        velto::DimensionRecord record = *current;
        record.style = edited.style;
        record.style.name = QStringLiteral("Custom");
        record.styleName = QStringLiteral("Custom");
        record.precision = edited.style.precision;
        record.styleOverride = true;
        stored = m_session->updateDimension(record);
    }
    redrawView();
    return stored;
}

std::vector<OcctViewerWidget::ContextMenuItem> OcctViewerWidget::objectContextMenuItems(
    const PickedObject& picked) const
{
    if (picked.kind != 1 || !m_session->dimensionService().findDimension(picked.id))
        return {};
    return {
        { 0, QWidget::tr("Edit Position"), false, false },
        { 1, QWidget::tr("Edit Value"), false, false },
        { 2, QWidget::tr("Delete"), true, true },
    };
}

void OcctViewerWidget::showObjectContextMenu(const PickedObject& picked, const QPoint& globalPosition, bool byLeftClick)
{
    const std::vector<ContextMenuItem> items = objectContextMenuItems(picked);
    if (items.empty())
        return;
    selectPickedDimension(picked);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("objectContextMenu"));
    menu.setMinimumWidth(224);
    menu.setStyleSheet(QStringLiteral(
        "QMenu#objectContextMenu { background: #fbfbfb; border: 1px solid #d8dce3; border-radius: 8px; padding: 6px; }"
        "QMenu#objectContextMenu::item { padding: 8px 36px 8px 34px; margin: 1px 0; border-radius: 5px; color: "
        "#1e2530; }"
        "QMenu#objectContextMenu::item:selected { background: #edf3fb; }"
        "QMenu#objectContextMenu::item:disabled { color: #9aa2ad; }"
        "QMenu#objectContextMenu::separator { height: 1px; background: #e7eaf0; margin: 6px 2px; }"
        "QMenu#objectContextMenu::icon { padding-left: 7px; }"));
    for (const ContextMenuItem& item : items) {
        if (item.separatorBefore)
            menu.addSeparator();
        const QColor colour = item.destructive ? QColor(211, 84, 60) : QColor(73, 81, 95);
        const int kind = item.action == 1 ? 1 : item.action == 2 ? 2 : 0;
        QAction* action = menu.addAction(velto::contextMenuIcon(kind, colour), item.text);
        action->setData(item.action);
    }
    const SecondClickWatch* watch
        = byLeftClick ? new SecondClickWatch(menu, globalPosition, leftPressTime, doubleClickTakenTime) : nullptr;
    const QAction* chosen = menu.exec(globalPosition);
    if (watch && watch->seen()) {
        editDimensionValue(picked.id);
        return;
    }
    if (!chosen)
        return;
    // The menu ran an event loop of its own: requests from the tool server
    // may have changed or deleted the dimension meanwhile. The action looks
    // the record up again and does nothing when it is gone.
    runObjectContextAction(picked, chosen->data().toInt());
}

bool OcctViewerWidget::runObjectContextAction(const PickedObject& picked, int action)
{
    if (picked.kind != 1 || !m_session->dimensionService().findDimension(picked.id))
        return false;
    switch (action) {
    case 0:
        clickAction = 0;
        report(QWidget::tr("Edit Position: drag the selected dimension to move it"));
        return true;
    case 1:
        editDimensionValue(picked.id);
        return true;
    case 2:
        return deletePickedDimension(picked.id);
    default:
        return false;
    }
}

bool OcctViewerWidget::deletePickedDimension(const QString& id)
{
    if (!context.IsNull())
        context->ClearSelected(Standard_False);
    selectedDimensionIds.clear();
    if (overlayRenderer)
        overlayRenderer->setSelectedDimensions({}, true);
    if (!m_session->deleteDimensions({ id }))
        return false;
    if (!selectedGroupId.isEmpty() && progressiveGroupMembers(selectedGroupId).empty())
        selectedGroupId.clear();
    if (dimensionSelectionCallback)
        dimensionSelectionCallback({});
    redrawView();
    report(QWidget::tr("Dimension deleted"));
    return true;
}
