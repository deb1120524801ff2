#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class MenuBarWidget;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The frameless main window's title bar: logo, quick-access buttons that
// give way to the menu bar while the pointer is on the logo, the file chip,
// Help and Assistant, and the window buttons. Dragging it moves the window,
// a double click maximises it. It reports actions by signals only.
class TitleBarWidget : public QWidget {
    Q_OBJECT

public:
    explicit TitleBarWidget(QWidget* parent = nullptr);

    // Embeds the menu bar as the second page (the stack then owns it); a
    // previous menu bar is detached, not deleted. Null only detaches.
    void setMenuBar(MenuBarWidget* menuBar);
    void setFileName(const QString& fileName);
    // Re-applies the accent-bound look of the embedded menu bar.
    void restyle();
    // Undo and Redo start disabled (a disabled button emits nothing); the
    // window that answers them enables them.
    void setUndoRedoEnabled(bool enabled);

    bool isMenuShown() const { return m_menuShown; }

Q_SIGNALS:
    void openClicked();
    void saveClicked();
    void undoClicked();
    void redoClicked();
    void helpClicked();
    void assistantClicked();
    void fileChipClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QToolButton* makeIconButton(const QString& iconName, const QString& toolTip);
    QToolButton* makeWindowButton(const QString& text, const QString& objectName, bool isClose);
    void toggleMaximize();
    void applyMenuBarLook();

    QLabel* m_logo = nullptr;
    QToolButton* m_openButton = nullptr;
    QToolButton* m_saveButton = nullptr;
    QToolButton* m_undoButton = nullptr;
    QToolButton* m_redoButton = nullptr;
    QPushButton* m_fileChip = nullptr;
    QToolButton* m_helpButton = nullptr;
    QToolButton* m_assistantButton = nullptr;
    QToolButton* m_minimizeButton = nullptr;
    QToolButton* m_maximizeButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QStackedWidget* m_stack = nullptr;
    QPointer<MenuBarWidget> m_menuBar;
    bool m_menuShown = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
