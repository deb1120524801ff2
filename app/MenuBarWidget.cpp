/*
 * Builds a row of tool buttons, each opening its own drop-down menu, from a stored list of titles
 * and populate callbacks. Adding an entry discards every button and menu and builds them all again
 * from that list, so the callbacks run repeatedly. The current button style is stored too, so
 * rebuilt buttons keep it.
 */
#include "app/MenuBarWidget.h"

#include "app/theme/ThemeStyleSheets.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include <utility>

MenuBarWidget::MenuBarWidget(QWidget* parent)
    : QWidget(parent)
    , m_buttonStyleSheet(defaultButtonStyleSheet())
{
    setObjectName(QStringLiteral("MenuBarWidget"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(32);
    setStyleSheet(QStringLiteral("#MenuBarWidget { background: white; border-bottom: 1px solid #e0e4ea; }"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(8, 0, 8, 0);
    m_layout->setSpacing(1);
    // This stretch stays the last layout item and keeps the buttons packed to the left; rebuild()
    // counts on it.
    m_layout->addStretch();
}

QString MenuBarWidget::defaultButtonStyleSheet()
{
    return QStringLiteral("QToolButton { color: #49515f; font-size: 13px; border: none; border-radius: 5px;"
                          " padding: 0px 12px; margin-top: 4px; margin-bottom: 4px; background: transparent; }"
                          "QToolButton::menu-indicator { image: none; width: 0px; }"
                          "QToolButton:hover { background: #e9f1fe; color: #2a4f93; }"
                          "QToolButton:pressed { background: #d2e3fd; }");
}

void MenuBarWidget::addMenu(const QString& title, std::function<void(QMenu*)> populate)
{
    Q_ASSERT(populate);
    m_entries.append(Entry { title, std::move(populate) });
    rebuild();
}

void MenuBarWidget::setButtonStyleSheet(const QString& styleSheet)
{
    m_buttonStyleSheet = styleSheet;
    for (QToolButton* button : std::as_const(m_buttons))
        button->setStyleSheet(m_buttonStyleSheet);
}

// Pointers taken earlier from menuButtons() dangle after this, and each menu dies with its parent
// button.
void MenuBarWidget::rebuild()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    // Stops at one item, so the trailing stretch survives.
    while (m_layout->count() > 1) {
        QLayoutItem* item = m_layout->takeAt(0);
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }

    for (const Entry& entry : std::as_const(m_entries)) {
        auto* button = new QToolButton(this);
        button->setText(entry.title);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(m_buttonStyleSheet);
        auto* menu = new QMenu(button);
        menu->setStyleSheet(velto::theme::menuStyleSheet());
        if (entry.populate)
            entry.populate(menu);
        button->setMenu(menu);
        // Inserts before the stretch: with two buttons present the count is 3, so the third goes
        // to index 2.
        m_layout->insertWidget(m_layout->count() - 1, button);
        m_buttons.append(button);
    }
}
