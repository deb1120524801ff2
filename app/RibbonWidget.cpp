/*
 * Turns a list of ribbon groups into a horizontally scrolling row of buttons and reports their
 * clicks as signals. setGroups stores the groups; rebuild creates the buttons from them and fills
 * two lookup maps, one by command id and one by exclusive group. Clicks arrive in
 * onButtonTriggered, which settles the exclusive group before it reports the command. The row's
 * layout ends in one stretch item, which rebuild relies on when it clears and refills the row.
 * Clicks change the buttons and not the stored items, so restyle has to carry the check states
 * across a rebuild.
 */
#include "app/RibbonWidget.h"

#include "app/RibbonButton.h"
#include "app/theme/ThemeManager.h"
#include "app/theme/TintedIcon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Unknown values, such as 7 or -1, become Action, so later comparisons meet the four Kind values
// only.
int normalisedKind(int kind)
{
    switch (kind) {
    case RibbonItem::Toggle:
    case RibbonItem::Tool:
    case RibbonItem::Menu:
        return kind;
    default:
        return RibbonItem::Action;
    }
}

QWidget* groupSeparator(QWidget* parent)
{
    // The rule itself is 1 px wide; its margins keep it off the buttons and
    // off the strip's edges.
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("RibbonSeparator"));
    auto* layout = new QHBoxLayout(holder);
    // The holder is 4 + 1 + 4 = 9 px wide; with the strip's 3 px spacing on both sides,
    // neighbouring groups stand 15 px apart.
    layout->setContentsMargins(4, 8, 4, 8);
    layout->setSpacing(0);
    auto* rule = new QWidget(holder);
    rule->setObjectName(QStringLiteral("RibbonSeparatorRule"));
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setFixedWidth(1);
    rule->setStyleSheet(QStringLiteral("#RibbonSeparatorRule { background: #eceef2; }"));
    layout->addWidget(rule);
    return holder;
}

} // namespace

RibbonWidget::RibbonWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RibbonWidget"));
    // A QWidget subclass does not draw its style sheet background by itself; this attribute makes
    // Qt do it.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#RibbonWidget { background: white; border-bottom: 1px solid #e0e4ea; }"));
    setFixedHeight(velto::theme::ribbonButtonHeight() + 8);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; border: none; }"
        "QScrollBar:horizontal { height: 7px; background: transparent; margin: 0px; }"
        "QScrollBar::handle:horizontal { background: #d2d7df; border-radius: 4px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0px; border: none; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }"));
    outer->addWidget(m_scrollArea);

    m_content = new QWidget(m_scrollArea);
    m_content->setObjectName(QStringLiteral("RibbonContent"));
    m_content->setStyleSheet(QStringLiteral("#RibbonContent { background: transparent; }"));
    m_layout = new QHBoxLayout(m_content);
    m_layout->setContentsMargins(8, 0, 8, 0);
    m_layout->setSpacing(3);
    // Takes the spare width, so the buttons keep to the left when the strip is wider than they
    // need.
    m_layout->addStretch();
    m_scrollArea->setWidget(m_content);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns this property on.
    m_content->setAutoFillBackground(false);
}

void RibbonWidget::setGroups(const std::vector<RibbonGroup>& groups)
{
    // groups() hands out a reference to m_groups, so a caller may pass the same vector back; there
    // is nothing to copy then.
    if (&groups != &m_groups)
        m_groups = groups;
    rebuild();
    update();
    updateGeometry();
}

void RibbonWidget::setCheckedInGroup(const QString& exclusiveGroup, const QString& commandId)
{
    // Equal keys are neighbours in the map, so the walk ends at the first other key. An id outside
    // the group unchecks all of its buttons.
    for (auto it = m_exclusiveButtons.constFind(exclusiveGroup);
         it != m_exclusiveButtons.constEnd() && it.key() == exclusiveGroup; ++it) {
        (*it)->setChecked((*it)->commandId() == commandId);
    }
}

void RibbonWidget::restyle()
{
    setFixedHeight(velto::theme::ribbonButtonHeight() + 8);
    // Read before the rebuild, which starts again from the items: a toggle switched on by the user
    // may still have checked = false in its item.
    QMap<QString, bool> checkedById;
    for (auto it = m_buttonsById.constBegin(); it != m_buttonsById.constEnd(); ++it)
        checkedById.insert(it.key(), it.value()->isChecked());
    rebuild();
    for (auto it = checkedById.constBegin(); it != checkedById.constEnd(); ++it) {
        if (RibbonButton* button = m_buttonsById.value(it.key()))
            button->setChecked(it.value());
    }
    update();
    updateGeometry();
}

RibbonButton* RibbonWidget::button(const QString& commandId) const
{
    return m_buttonsById.value(commandId);
}

void RibbonWidget::rebuild()
{
    // Emptied first, so no lookup can return a button that is about to be deleted.
    m_buttonsById.clear();
    m_exclusiveButtons.clear();

    // Deferred deletion: a rebuild may start from inside a button's own click.
    while (m_layout->count() > 1) {
        QLayoutItem* item = m_layout->takeAt(0);
        if (QWidget* widget = item->widget()) {
            // The widget stays a child of the content until the event loop deletes it, so it must
            // be hidden now.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }

    bool firstGroup = true;
    for (const RibbonGroup& group : m_groups) {
        if (!firstGroup)
            m_layout->insertWidget(m_layout->count() - 1, groupSeparator(m_content));
        firstGroup = false;

        for (const RibbonItem& item : group.items) {
            const int kind = normalisedKind(item.kind);
            auto* button = new RibbonButton(item.id, velto::theme::tintedIcon(item.iconPath, item.tint), item.label,
                kind, item.large, item.danger, m_content);
            button->setChecked(item.checked);
            if (item.menu)
                button->attachMenu(item.menu);
            m_buttonsById.insert(item.id, button);
            if (kind == RibbonItem::Tool && !item.exclusiveGroup.isEmpty())
                m_exclusiveButtons.insert(item.exclusiveGroup, button);

            // The lambda keeps its own copy, because setGroups can replace m_groups while the
            // button still exists.
            RibbonItem bound = item;
            bound.kind = kind;
            connect(button, &RibbonButton::commandTriggered, this,
                [this, bound](const QString& id, bool checked) { onButtonTriggered(bound, id, checked); });
            // Inserts before the stretch: with two widgets present the count is 3 and the new one
            // goes to index 2.
            m_layout->insertWidget(m_layout->count() - 1, button);
        }
    }
}

void RibbonWidget::onButtonTriggered(const RibbonItem& item, const QString& id, bool checked)
{
    if (item.kind == RibbonItem::Menu) {
        RibbonButton* button = m_buttonsById.value(id);
        if (!button)
            return;
        Q_EMIT menuRequested(id, button->mapToGlobal(button->rect().bottomLeft()));
        return;
    }
    // Done before the signal, so its receivers find the clicked tool as the group's checked one.
    if (item.kind == RibbonItem::Tool && !item.exclusiveGroup.isEmpty())
        setCheckedInGroup(item.exclusiveGroup, id);
    Q_EMIT commandTriggered(id, checked);
}
