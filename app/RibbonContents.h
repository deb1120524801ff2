#pragma once

#include "app/RibbonItem.h"

#include <QString>

// One button of a ribbon pop-up menu (Frame, Title Block).
struct RibbonMenuEntry {
    // The codes of RibbonItem::Kind.
    int kind = RibbonItem::Action;
    QString label;
    // Resource name under ":/icons/".
    QString iconName;
    QString commandId;
};

// The only way ribbon items are made: the icon path is built from the name,
// the tint is left invalid and no menu is attached.
RibbonItem makeRibbonItem(const QString& id, const QString& iconName, const QString& label, int kind, bool large,
    bool danger = false, bool checked = false, const QString& exclusiveGroup = QString());

// ":/icons/<name>.svg".
QString ribbonIconPath(const QString& iconName);
