#pragma once

#include <QWidget>

class QTabWidget;

// The fixed-width column at the left of the window: tabs for the assembly
// tree, the annotation list and, when given, the assistant.
class LeftSidebarWidget : public QWidget {
    Q_OBJECT

public:
    // Any of the three widgets may be null; a null widget gets no tab.
    LeftSidebarWidget(QWidget* assembly, QWidget* annotations, QWidget* assistant, QWidget* parent = nullptr);

    QTabWidget* tabWidget() const { return m_tabs; }

private:
    QTabWidget* m_tabs = nullptr;
};
