/*
 * Shows one checkable button per tab title and remembers the current tab by its title, not by its
 * index. setTabs and rebuild recreate the buttons, while setCurrentTab and clicks change the
 * remembered title; each of these paths brings the marks in line through updateCheckedMarks.
 * Buttons and titles are matched by position, so both lists must keep the same order.
 */
#include "app/TabStripWidget.h"

#include "app/theme/ThemeManager.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <utility>

TabStripWidget::TabStripWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TabStrip"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(34);
    setStyleSheet(QStringLiteral("#TabStrip { background: #f3f5f8; border-bottom: 1px solid #e0e4ea; }"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(6, 0, 6, 0);
    m_layout->setSpacing(2);
    // Stays the last layout item; the tabs are inserted before it and so keep to the left.
    m_layout->addStretch();
}

void TabStripWidget::setTabs(const QStringList& titles)
{
    // Skips the copy when a caller passes back the reference it got from tabs().
    if (&titles != &m_titles)
        m_titles = titles;
    rebuild();
}

void TabStripWidget::setCurrentTab(const QString& title)
{
    if (title == m_current)
        return;
    // The title need not be among the tabs yet: it is kept, and its button is marked once setTabs
    // brings it.
    m_current = title;
    updateCheckedMarks();
}

void TabStripWidget::rebuild()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    // Leaves just the closing stretch, on which the insert position below depends.
    while (m_layout->count() > 1) {
        QLayoutItem* item = m_layout->takeAt(0);
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }

    const QString accent = velto::theme::Manager::instance().accent().name();
    // The size is fixed in the style text here, so a change of language or accent shows only after
    // another rebuild.
    const QString fontSize = velto::theme::isJapaneseUi() ? QStringLiteral("12.5px") : QStringLiteral("11px");
    const QString style
        = QStringLiteral("QToolButton { color: #8a92a0; font-size: %1; font-weight: 600; letter-spacing: 0.8px;"
                         " border: 1px solid transparent; border-bottom: none; border-top-left-radius: 6px;"
                         " border-top-right-radius: 6px; padding: 0px 20px; margin-top: 4px; margin-bottom: 0px;"
                         " background: transparent; }"
                         "QToolButton:hover { color: #49515f; background: rgba(255, 255, 255, 128); }"
                         "QToolButton:checked { color: %2; background: white; border: 1px solid #e0e4ea;"
                         " border-bottom: 2px solid %2; }")
              .arg(fontSize, accent);

    for (const QString& title : std::as_const(m_titles)) {
        auto* button = new QToolButton(this);
        // Upper case in the look only: the title itself stays the key.
        button->setText(title.toUpper());
        button->setCheckable(true);
        // Sibling buttons exclude each other, so a click on the current tab cannot uncheck it.
        button->setAutoExclusive(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        button->setStyleSheet(style);
        // Captures the title itself, because the button's text is upper case: "View" reads "VIEW"
        // but is still reported as "View".
        connect(button, &QToolButton::clicked, this, [this, title] { onTabClicked(title); });
        m_layout->insertWidget(m_layout->count() - 1, button);
        m_buttons.append(button);
    }
    updateCheckedMarks();
}

void TabStripWidget::updateCheckedMarks()
{
    const qsizetype count = qMin(m_titles.size(), m_buttons.size());
    for (qsizetype i = 0; i < count; ++i) {
        // setChecked emits toggled but not clicked, so marking a tab from code does not run
        // onTabClicked.
        if (m_titles.at(i) == m_current)
            m_buttons.at(i)->setChecked(true);
        else if (m_buttons.at(i)->isChecked())
            m_buttons.at(i)->setChecked(false);
    }
}

void TabStripWidget::onTabClicked(const QString& title)
{
    if (title != m_current) {
        // Stored before the signal goes out, so a receiver that calls currentTab() gets the new
        // title.
        m_current = title;
        updateCheckedMarks();
    }
    Q_EMIT currentTabChanged(title);
}
