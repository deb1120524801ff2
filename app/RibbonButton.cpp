#include "app/RibbonButton.h"

#include "app/AppResources.h"
#include "app/RibbonItem.h"
#include "app/theme/ThemeManager.h"

#include <QMenu>

RibbonButton::RibbonButton(const QString& commandId, const QIcon& icon, const QString& label, int kind, bool large,
    bool danger, QWidget* parent)
    : QToolButton(parent)
    , m_commandId(commandId)
    , m_kind(kind)
    , m_large(large)
    , m_danger(danger)
{
    velto::ensureAppResources();
    QString text = label;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setIcon(icon);
    setText(text);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setCheckable(kind == RibbonItem::Toggle || kind == RibbonItem::Tool);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(velto::theme::ribbonButtonHeight());
    setMinimumWidth(large ? 64 : 46);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setIconSize(QSize(24, 24));
    applyStyle();
    connect(this, &QToolButton::clicked, this, [this](bool checked) { Q_EMIT commandTriggered(m_commandId, checked); });
}

void RibbonButton::attachMenu(QMenu* menu)
{
    setMenu(menu);
    setPopupMode(menu ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    applyStyle();
}

void RibbonButton::applyStyle()
{
    const QColor accent = velto::theme::Manager::instance().accent();
    const QColor soft = velto::theme::accentSoft(accent);
    const QColor mid = velto::theme::accentMid(accent);
    const QColor checkedHover = velto::theme::blend(soft, accent, 0.18);
    const QString fontSize = velto::theme::isJapaneseUi() ? QStringLiteral("11px") : QStringLiteral("9px");
    // Padding 3 px 8 px with the icon set 1 px lower. The compact height
    // leaves no room for that padding under a 24 px icon and its text line,
    // which would be cut off; there the icon and text keep the comfortable
    // room and the padding gives way.
    const bool compact = velto::theme::Manager::instance().density() == velto::theme::kCompact;
    const QString padding = compact ? QStringLiteral("1px 8px 0px 8px") : QStringLiteral("4px 8px 3px 8px");
    QString sheet
        = QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 7px; background: transparent;"
                         " color: #49515f; padding: %6; font-size: %1; }"
                         "QToolButton:hover { background: #f3f5f8; border: 1px solid #e0e4ea; }"
                         "QToolButton:checked { background: %2; border: 1px solid %3; color: %4; }"
                         "QToolButton:checked:hover { background: %5; }")
              .arg(fontSize, soft.name(), mid.name(), accent.name(), checkedHover.name(), padding);
    if (menu()) {
        sheet += QStringLiteral(
            "QToolButton { padding-right: 14px; }"
            "QToolButton::menu-button { width: 14px; border: none; subcontrol-position: center right; }"
            "QToolButton::menu-arrow { image: url(:/icons/chevron-down.svg); width: 10px; height: 10px; }");
    }
    if (m_danger) {
        sheet
            += QStringLiteral("QToolButton:hover { background: #fdece8; border: 1px solid #f0c4ba; color: #d3543c; }");
    }
    setStyleSheet(sheet);
}
