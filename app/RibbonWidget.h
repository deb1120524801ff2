#pragma once

#include "app/RibbonItem.h"

#include <QMap>
#include <QMultiMap>
#include <QPoint>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QScrollArea;
class RibbonButton;

// The strip of command buttons of one ribbon tab. It turns items into
// buttons, keeps the tools of an exclusive group exclusive and reports clicks
// as command ids; what an id does is the window's business.
class RibbonWidget : public QWidget {
    Q_OBJECT

public:
    explicit RibbonWidget(QWidget* parent = nullptr);

    // Replaces the groups and rebuilds every button with the items' own
    // check states.
    void setGroups(const std::vector<RibbonGroup>& groups);
    const std::vector<RibbonGroup>& groups() const { return m_groups; }

    // Checks the button with the id among the group's buttons and unchecks
    // the others; emits nothing.
    void setCheckedInGroup(const QString& exclusiveGroup, const QString& commandId);

    // Re-applies the theme (accent, density) keeping every check state.
    void restyle();

    // The button shown for a command id (the later one when two items share
    // an id), or null.
    RibbonButton* button(const QString& commandId) const;

Q_SIGNALS:
    void commandTriggered(const QString& id, bool checked);
    // A menu button was clicked; the window opens that id's menu at the
    // button's bottom-left corner.
    void menuRequested(const QString& id, const QPoint& globalPos);

private:
    void rebuild();
    void onButtonTriggered(const RibbonItem& item, const QString& id, bool checked);

    std::vector<RibbonGroup> m_groups;
    QMap<QString, RibbonButton*> m_buttonsById;
    QMultiMap<QString, RibbonButton*> m_exclusiveButtons;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_content = nullptr;
    QHBoxLayout* m_layout = nullptr;
};
