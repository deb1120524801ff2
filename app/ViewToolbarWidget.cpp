/*
 * Lays out a narrow column of icon buttons, one per standard view, and forwards each click as a
 * signal of the widget. It changes no view and remembers no current one; whoever connects to the
 * signals does the work. The constructor's table drives everything: each row supplies the label,
 * the icon and the signal for one button.
 */
#include "app/ViewToolbarWidget.h"

#include "app/AppResources.h"
#include "app/theme/ThemeManager.h"

#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

ViewToolbarWidget::ViewToolbarWidget(QWidget* parent)
    : QWidget(parent)
{
    // Comes before the loop, which loads its icons from ":/icons/" resource paths.
    velto::ensureAppResources();
    setFixedWidth(64);
    // A QWidget subclass without its own styled painting needs this attribute for the style
    // sheet's background and border to appear.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("ViewToolbar"));
    setStyleSheet(QStringLiteral("#ViewToolbar { background: #f3f6fa; border-left: 1px solid #d9e1ec; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 8, 4, 8);
    layout->setSpacing(4);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    const bool japanese = velto::theme::isJapaneseUi();
    // No side padding: the toolkit already keeps a margin inside the fixed
    // 56 px, and with the wide fallback font of a Linux desktop (none of the
    // style sheet's families installed) "Bottom" would otherwise be elided.
    const QString buttonStyle = QStringLiteral("QToolButton { border: none; background: transparent; color: #677386;"
                                               " font-size: %1; letter-spacing: 0.3px; padding: 6px 0px 5px 0px; }")
                                    .arg(japanese ? QStringLiteral("11px") : QStringLiteral("9.5px"));

    // A new view needs one more row here and a signal to go with it; the order of the rows is the
    // order on screen. The label stays an untranslated literal: QT_TR_NOOP only marks it for
    // extraction, and tr() looks it up in the loop.
    struct ViewButton {
        const char* label;
        const char* icon;
        void (ViewToolbarWidget::*signal)();
    };
    const ViewButton buttons[] = {
        { QT_TR_NOOP("Top"), "top", &ViewToolbarWidget::topClicked },
        { QT_TR_NOOP("Front"), "front", &ViewToolbarWidget::frontClicked },
        { QT_TR_NOOP("Bottom"), "bottom", &ViewToolbarWidget::bottomClicked },
        { QT_TR_NOOP("Right"), "right", &ViewToolbarWidget::rightClicked },
        { QT_TR_NOOP("Left"), "left", &ViewToolbarWidget::leftClicked },
        { QT_TR_NOOP("Back"), "back", &ViewToolbarWidget::backClicked },
        { QT_TR_NOOP("Axo"), "axo", &ViewToolbarWidget::axoClicked },
    };
    for (const ViewButton& entry : buttons) {
        auto* button = new QToolButton(this);
        // The icon key doubles as the object name, so "top" names the button and also selects
        // ":/icons/top.svg". Unlike the label, it does not vary with the language.
        button->setObjectName(QString::fromLatin1(entry.icon));
        button->setText(tr(entry.label));
        button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(entry.icon))));
        button->setIconSize(QSize(22, 22));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedSize(japanese ? QSize(60, 54) : QSize(56, 50));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(buttonStyle);
        // Connects signal to signal: the button's checked argument is dropped, since the view
        // signals take none.
        connect(button, &QToolButton::clicked, this, entry.signal);
        layout->addWidget(button);
    }
    // Absorbs the spare height below the last button, keeping the column packed at the top.
    layout->addStretch();
}
