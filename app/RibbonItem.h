#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QMenu;

// One ribbon button as the ribbon's contents describe it.
struct RibbonItem {
    enum Kind { Action = 0, Toggle = 1, Tool = 2, Menu = 3 };

    // Command id sent when the button is clicked.
    QString id;
    // ":/icons/<name>.svg".
    QString iconPath;
    // Translated text; a line break shows as a space.
    QString label;
    // One of Kind; any other value acts as Action.
    int kind = Action;
    bool large = false;
    // Destructive command: warning look when hovered.
    bool danger = false;
    // Check state whenever the button is created.
    bool checked = false;
    // Tools of one group are mutually exclusive; empty for other kinds.
    QString exclusiveGroup;
    // Icon tint; invalid means the theme's default icon colours.
    QColor tint;
    // When set, the button is a split button whose arrow opens this menu.
    QMenu* menu = nullptr;
};

// A titled group of buttons; the ribbon separates groups by a thin rule.
struct RibbonGroup {
    QString title;
    QList<RibbonItem> items;
};
