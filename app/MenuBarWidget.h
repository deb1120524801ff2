#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QMenu;
class QToolButton;

// A flat row of menu buttons, one per top-level menu. Menus are built when
// the row is (re)built, by each entry's populate callback.
class MenuBarWidget : public QWidget {
    Q_OBJECT

public:
    struct Entry {
        QString title;
        // Fills the given menu; called again on every rebuild.
        std::function<void(QMenu*)> populate;
    };

    explicit MenuBarWidget(QWidget* parent = nullptr);

    // Appends a menu and rebuilds every menu button. The callback is required.
    void addMenu(const QString& title, std::function<void(QMenu*)> populate);

    // The look of the menu buttons; the title bar gives its own, accent-bound
    // one while the bar is embedded in it.
    void setButtonStyleSheet(const QString& styleSheet);
    static QString defaultButtonStyleSheet();

    const QList<QToolButton*>& menuButtons() const { return m_buttons; }

private:
    void rebuild();

    QList<Entry> m_entries;
    QList<QToolButton*> m_buttons;
    QHBoxLayout* m_layout = nullptr;
    QString m_buttonStyleSheet;
};
