#include "app/RibbonButton.h"

#include "app/AppResources.h"
#include "app/RibbonItem.h"
#include "app/theme/ThemeManager.h"

#include <QFontMetrics>
#include <QMenu>

#include <algorithm>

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
    const int fontPixels = velto::theme::isJapaneseUi() ? 11 : 9;
    const QString fontSize = QStringLiteral("%1px").arg(fontPixels);
    // Padding 3 px 8 px with the icon set 1 px lower. The fixed height does
    // not always leave room for that padding under a 24 px icon and its text
    // line (the compact height never does, and a wide fallback font needs
    // more than the comfortable one gives), and the line's descenders would
    // be cut off; there the icon and text keep their room and the padding
    // gives way, from the bottom first.
    const bool compact = velto::theme::Manager::instance().density() == velto::theme::kCompact;
    QFont labelFont = font();
    labelFont.setPixelSize(fontPixels);
    // What the style needs for the contents: the icon, the 4 px it keeps
    // between icon and text, the text line, and the 1 px border each side.
    const int contents = iconSize().height() + 4 + QFontMetrics(labelFont).height() + 2;
    const int room = std::max(0, velto::theme::ribbonButtonHeight() - contents);
    int top = compact ? 1 : 4;
    int bottom = compact ? 0 : 3;
    if (top + bottom > room) {
        bottom = std::min(bottom, room / 2);
        top = std::min(top, room - bottom);
    }
    const QString padding = QStringLiteral("%1px 8px %2px 8px").arg(top).arg(bottom);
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
