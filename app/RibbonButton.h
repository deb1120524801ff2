#pragma once

#include <QToolButton>

class QMenu;

// A command button of the ribbon (and of the ribbon's pop-up menus): icon
// over one line of text, sized and coloured by the theme.
class RibbonButton : public QToolButton {
    Q_OBJECT

public:
    RibbonButton(const QString& commandId, const QIcon& icon, const QString& label, int kind, bool large, bool danger,
        QWidget* parent = nullptr);

    const QString& commandId() const { return m_commandId; }
    int kind() const { return m_kind; }
    bool large() const { return m_large; }
    bool danger() const { return m_danger; }

    // Makes this a split button: the main part clicks, the arrow opens the menu.
    void attachMenu(QMenu* menu);

Q_SIGNALS:
    // Every click, with the checked state after the click.
    void commandTriggered(const QString& id, bool checked);

private:
    void applyStyle();

    QString m_commandId;
    int m_kind = 0;
    bool m_large = false;
    bool m_danger = false;
};
