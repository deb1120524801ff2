/*
 * Puts up to three panels built elsewhere into one fixed-width column of tabs, always in the same
 * order. The tab widget fills the column without margins and becomes the parent of the panels it
 * takes, so they go when the column goes.
 */
#include "app/LeftSidebarWidget.h"

#include <QTabWidget>
#include <QVBoxLayout>

LeftSidebarWidget::LeftSidebarWidget(QWidget* assembly, QWidget* annotations, QWidget* assistant, QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(266);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_tabs->setTabsClosable(false);
    m_tabs->setMovable(false);
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabWidget::pane { border: none; background: white; }"
        "QTabBar::tab { background: #f3f5f8; color: #49515f; border: none; border-right: 1px solid #e0e4ea;"
        " border-bottom: 1px solid #e0e4ea; padding: 8px 9px; font-size: 11.5px; font-weight: 500; }"
        "QTabBar::tab:selected { background: white; color: #2f6fed; border-bottom: 1px solid white; }"
        "QTabBar::tab:hover:!selected { background: #e9f1fe; color: #2a4f93; }"
        "QTabBar::tab:last { border-right: none; }"));
    // A skipped panel moves the later ones up: with annotations null, the assistant sits at index
    // 1, not 2.
    if (assembly)
        m_tabs->addTab(assembly, tr("Assembly"));
    if (annotations)
        m_tabs->addTab(annotations, tr("Annotations"));
    if (assistant)
        m_tabs->addTab(assistant, tr("Assistant"));
    layout->addWidget(m_tabs);
}
