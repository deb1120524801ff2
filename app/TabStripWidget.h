#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

// The row of ribbon tab names under the ribbon: flat upper-case buttons with
// the current tab marked in the accent colour.
class TabStripWidget : public QWidget {
    Q_OBJECT

public:
    explicit TabStripWidget(QWidget* parent = nullptr);

    void setTabs(const QStringList& titles);
    const QStringList& tabs() const { return m_titles; }

    // Marks the title current; emits nothing.
    void setCurrentTab(const QString& title);
    const QString& currentTab() const { return m_current; }

    // Recreates the buttons with the current accent and font size.
    void rebuild();

    const QList<QToolButton*>& tabButtons() const { return m_buttons; }

Q_SIGNALS:
    // After every click on a tab, also on the current one.
    void currentTabChanged(const QString& tab);

private:
    void updateCheckedMarks();
    void onTabClicked(const QString& title);

    QStringList m_titles;
    QString m_current;
    QList<QToolButton*> m_buttons;
    QHBoxLayout* m_layout = nullptr;
};
