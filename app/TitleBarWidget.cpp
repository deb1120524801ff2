/*
 * Replaces the system title bar with one row of logo, quick access buttons or menu bar, file chip
 * and window buttons, and lets the user drag and maximize the window by it. A two-page stack holds
 * the quick access buttons at index 0 and the menu bar at index 1. Entering the logo turns to the
 * menu page and leaving the whole bar turns back, with m_menuShown recording which page is up.
 * Button clicks leave as signals, except for the window buttons, which act on the top-level window
 * directly. A drag runs from press through move to release, sharing m_dragging and m_dragOffset.
 */
#include "app/TitleBarWidget.h"

#include "app/AppResources.h"
#include "app/MenuBarWidget.h"
#include "app/theme/ThemeManager.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int kBarHeight = 42;

// Shown while the window is not maximized; toggleMaximize swaps it for the other glyph.
const QString kRestoredGlyph = QStringLiteral("\u25a1");
const QString kMaximizedGlyph = QStringLiteral("\u2750");

} // namespace

// Builds the row from left to right, then connects the buttons. The make functions create each
// button with the bar as parent; adding it to a layout moves it to the widget that layout manages.
TitleBarWidget::TitleBarWidget(QWidget* parent)
    : QWidget(parent)
{
    // The icons below come from resource paths, so the resources have to be registered first.
    velto::ensureAppResources();
    setObjectName(QStringLiteral("TitleBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kBarHeight);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("#TitleBar { background: white; border-bottom: 1px solid #e0e4ea; }"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("TitleBarRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setFixedHeight(kBarHeight);
    row->setMouseTracking(true);
    row->setStyleSheet(QStringLiteral("#TitleBarRow { background: white; }"));
    outer->addWidget(row);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 0, 0);
    layout->setSpacing(8);

    m_logo = new QLabel(row);
    m_logo->setTextFormat(Qt::RichText);
    m_logo->setText(QStringLiteral("Ve<b>lto</b>"));
    m_logo->setStyleSheet(
        QStringLiteral("QLabel { font-weight: 700; font-size: 15px; letter-spacing: -0.2px; color: #1e2530; }"));
    m_logo->setCursor(Qt::PointingHandCursor);
    m_logo->setAttribute(Qt::WA_Hover);
    // The logo is a plain QLabel without a signal for the pointer entering it, so eventFilter
    // watches for that event.
    m_logo->installEventFilter(this);
    layout->addWidget(m_logo);

    m_stack = new QStackedWidget(row);
    m_stack->setFixedHeight(kBarHeight);
    m_stack->setStyleSheet(QStringLiteral("QStackedWidget { background: transparent; border: none; }"));
    auto* quickAccess = new QWidget(m_stack);
    quickAccess->setFixedHeight(kBarHeight);
    auto* quickLayout = new QHBoxLayout(quickAccess);
    quickLayout->setContentsMargins(0, 0, 0, 0);
    quickLayout->setSpacing(3);
    m_openButton = makeIconButton(QStringLiteral("open"), tr("Open"));
    m_saveButton = makeIconButton(QStringLiteral("save"), tr("Save"));
    m_undoButton = makeIconButton(QStringLiteral("undo"), tr("Undo"));
    m_redoButton = makeIconButton(QStringLiteral("redo"), tr("Redo"));
    // Undo and redo start disabled and stay so until setUndoRedoEnabled is called.
    m_undoButton->setEnabled(false);
    m_redoButton->setEnabled(false);
    auto* separator = new QWidget(quickAccess);
    separator->setAttribute(Qt::WA_StyledBackground);
    separator->setFixedSize(1, 20);
    separator->setStyleSheet(QStringLiteral("background: #e0e4ea;"));
    quickLayout->addWidget(m_openButton);
    quickLayout->addWidget(m_saveButton);
    quickLayout->addSpacing(6);
    quickLayout->addWidget(separator);
    quickLayout->addSpacing(6);
    quickLayout->addWidget(m_undoButton);
    quickLayout->addWidget(m_redoButton);
    quickLayout->addStretch();
    m_stack->addWidget(quickAccess);
    // Keeps index 1 occupied until setMenuBar puts a real menu bar there.
    auto* placeholder = new QWidget(m_stack);
    placeholder->setFixedHeight(kBarHeight);
    m_stack->addWidget(placeholder);
    layout->addWidget(m_stack, 0, Qt::AlignVCenter);

    // The stretches before and after the chip share the spare width equally: 300 px left over puts
    // 150 px on either side. The chip is thus centred between its neighbours, not in the window.
    layout->addStretch();
    m_fileChip = new QPushButton(row);
    m_fileChip->setObjectName(QStringLiteral("FileChip"));
    m_fileChip->setCursor(Qt::PointingHandCursor);
    m_fileChip->setStyleSheet(QStringLiteral(
        "QPushButton { background: #f3f5f8; border: 1px solid #e0e4ea; border-radius: 7px; padding: 5px 12px;"
        " color: #49515f; font-size: 12.5px; font-weight: 500; min-width: 0px; }"
        "QPushButton:hover { border: 1px solid #d2d7df; }"));
    layout->addWidget(m_fileChip);
    layout->addStretch();

    m_helpButton = makeIconButton(QStringLiteral("help"), tr("Help"));
    m_assistantButton = makeIconButton(QStringLiteral("chat"), tr("Assistant"));
    layout->addWidget(m_helpButton);
    layout->addWidget(m_assistantButton);

    auto* windowButtons = new QHBoxLayout;
    windowButtons->setContentsMargins(0, 0, 0, 0);
    windowButtons->setSpacing(0);
    m_minimizeButton = makeWindowButton(QStringLiteral("\u2013"), QStringLiteral("MinimizeButton"), false);
    m_maximizeButton = makeWindowButton(kRestoredGlyph, QStringLiteral("MaximizeButton"), false);
    m_closeButton = makeWindowButton(QStringLiteral("\u00d7"), QStringLiteral("CloseButton"), true);
    windowButtons->addWidget(m_minimizeButton);
    windowButtons->addWidget(m_maximizeButton);
    windowButtons->addWidget(m_closeButton);
    layout->addLayout(windowButtons);

    connect(m_openButton, &QToolButton::clicked, this, &TitleBarWidget::openClicked);
    connect(m_saveButton, &QToolButton::clicked, this, &TitleBarWidget::saveClicked);
    connect(m_undoButton, &QToolButton::clicked, this, &TitleBarWidget::undoClicked);
    connect(m_redoButton, &QToolButton::clicked, this, &TitleBarWidget::redoClicked);
    connect(m_helpButton, &QToolButton::clicked, this, &TitleBarWidget::helpClicked);
    connect(m_assistantButton, &QToolButton::clicked, this, &TitleBarWidget::assistantClicked);
    connect(m_fileChip, &QPushButton::clicked, this, &TitleBarWidget::fileChipClicked);
    // window() is looked up at each click, so the button acts on whichever top-level window holds
    // the bar at that moment.
    connect(m_minimizeButton, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
    connect(m_maximizeButton, &QToolButton::clicked, this, &TitleBarWidget::toggleMaximize);
    connect(m_closeButton, &QToolButton::clicked, this, [this] { window()->close(); });

    // Gives the chip its text for the state without a file.
    setFileName(QString());
}

// The icon name yields both the resource path and the object name: "open" loads ":/icons/open.svg"
// and names the button "openButton". Renaming an icon therefore also changes the name by which
// style sheets or findChild reach the button.
QToolButton* TitleBarWidget::makeIconButton(const QString& iconName, const QString& toolTip)
{
    auto* button = new QToolButton(this);
    button->setObjectName(iconName + QStringLiteral("Button"));
    button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(iconName)));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(toolTip);
    button->setFixedSize(30, 30);
    button->setCursor(Qt::PointingHandCursor);
    // The transparent border takes up the same 1 px as the hover border, so the icon does not
    // shift when the pointer enters.
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 6px; background: transparent; }"
                       "QToolButton:hover { background: #f3f5f8; border: 1px solid #e0e4ea; }"
                       "QToolButton:pressed { background: #e9f1fe; }"));
    return button;
}

// The close button differs from the other two in its larger glyph and its red hover colour.
QToolButton* TitleBarWidget::makeWindowButton(const QString& text, const QString& objectName, bool isClose)
{
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFixedSize(46, 30);
    button->setCursor(Qt::PointingHandCursor);
    // This text opens the rule without closing it; both branches below must add their font size
    // and the closing brace.
    const QString common
        = QStringLiteral("QToolButton { border: none; border-radius: 0px; background: transparent; color: #1e2530;"
                         " font-family: \"Segoe UI\", \"Microsoft YaHei\", sans-serif; font-weight: 300; ");
    if (isClose) {
        button->setStyleSheet(common
            + QStringLiteral("font-size: 20px; }"
                             "QToolButton:hover { background: #e81123; color: white; }"));
    } else {
        button->setStyleSheet(common
            + QStringLiteral("font-size: 16px; padding-bottom: 2px; }"
                             "QToolButton:hover { background: #e5e5e5; }"));
    }
    return button;
}

// Puts the menu bar on page 1 of the stack, in place of the placeholder or an earlier bar. Null
// takes the current bar out and returns to the quick access page. The page that was showing stays
// in view when one bar replaces another.
void TitleBarWidget::setMenuBar(MenuBarWidget* menuBar)
{
    if (m_menuBar) {
        m_stack->removeWidget(m_menuBar);
        // Without a parent the old bar is no longer deleted along with this widget; it belongs to
        // the caller again.
        m_menuBar->setParent(nullptr);
    }
    m_menuBar = menuBar;
    if (!menuBar) {
        // With the bar gone only page 0 is left, so the flag has to be reset or the next logo
        // hover would be ignored.
        if (m_menuShown) {
            m_stack->setCurrentIndex(0);
            m_menuShown = false;
        }
        return;
    }
    menuBar->setFixedHeight(kBarHeight);
    // Needed here because restyle does nothing while no bar is set; a new bar gets the current
    // accent this way.
    applyMenuBarLook();
    // True for the placeholder alone, as an earlier menu bar was already removed above. The
    // placeholder must go first, or the new bar would land on index 2 instead of 1.
    if (m_stack->count() > 1) {
        QWidget* old = m_stack->widget(1);
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    m_stack->addWidget(menuBar);
    // Removing the visible page made the stack show another one, so the page is selected again
    // from the flag.
    m_stack->setCurrentIndex(m_menuShown ? 1 : 0);
}

void TitleBarWidget::setFileName(const QString& fileName)
{
    const QString name = fileName.isEmpty() ? tr("No file loaded") : fileName;
    // The three texts are filled in by a single arg call, so a file name that itself contains "%1"
    // or "%3" is left as it is. "part.step" becomes a dot, the name and a small down arrow.
    m_fileChip->setText(QStringLiteral("%1%2%3").arg(QStringLiteral("\u25cf "), name, QStringLiteral(" \u25bc")));
}

void TitleBarWidget::restyle()
{
    applyMenuBarLook();
}

// Derives the hover and pressed colours from the theme's accent at the time of the call, so it has
// to run again after the accent changes.
void TitleBarWidget::applyMenuBarLook()
{
    if (!m_menuBar)
        return;
    const QColor accent = velto::theme::Manager::instance().accent();
    const QColor soft = velto::theme::accentSoft(accent);
    m_menuBar->setStyleSheet(QStringLiteral("#MenuBarWidget { background: transparent; border: none; }"));
    m_menuBar->setButtonStyleSheet(
        QStringLiteral("QToolButton { color: #49515f; font-size: 13px; border: none; border-radius: 5px;"
                       " padding: 0px 12px; margin-top: 4px; margin-bottom: 4px; background: transparent; }"
                       "QToolButton::menu-indicator { image: none; width: 0px; }"
                       "QToolButton:hover { background: %1; color: %2; }"
                       "QToolButton:pressed { background: %3; }")
            .arg(soft.name(), accent.darker(150).name(), velto::theme::blend(soft, accent, 0.22).name()));
}

// Shared by the maximize button and the double click, so that the glyph changes with both.
void TitleBarWidget::toggleMaximize()
{
    QWidget* top = window();
    if (top->isMaximized())
        top->showNormal();
    else
        top->showMaximized();
    // Reads the state back after the change, so the glyph follows what the window reports and not
    // what was asked for.
    m_maximizeButton->setText(top->isMaximized() ? kMaximizedGlyph : kRestoredGlyph);
}

// Turns to the menu page when the pointer enters the logo. Without a menu bar nothing happens, so
// the empty placeholder is never brought up this way.
bool TitleBarWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_logo && event->type() == QEvent::Enter && m_menuBar && !m_menuShown) {
        m_stack->setCurrentIndex(1);
        m_menuShown = true;
    }
    // The event is only observed: the base class returns false and the logo still receives it.
    return QWidget::eventFilter(watched, event);
}

// Child widgets count as part of the bar, so moving from the logo to the menu buttons does not
// arrive here; only leaving the bar as a whole does.
void TitleBarWidget::leaveEvent(QEvent* event)
{
    // An open menu takes the pointer away from the bar; the menu bar stays.
    if (!QApplication::activePopupWidget() && m_menuBar && m_menuShown) {
        m_stack->setCurrentIndex(0);
        m_menuShown = false;
    }
    QWidget::leaveEvent(event);
}

void TitleBarWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // Measured from the frame's corner, because QWidget::move also positions the frame. With the
    // frame at (100, 50) and a press at (340, 62) the offset is (240, 12); a cursor at (400, 100)
    // then moves the window to (160, 88).
    m_dragOffset = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    event->accept();
}

void TitleBarWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking delivers moves with no button held as well, so the flag and the button state
    // are both checked.
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Window managers on Linux ignore a window placing itself; the system
    // move hands the drag to them. Where the platform has none, the window
    // follows the cursor by itself.
    QWindow* handle = window()->windowHandle();
    if (handle && handle->startSystemMove()) {
        // From here the system runs the drag and the release may not reach this widget, so the
        // flag is cleared now.
        m_dragging = false;
    } else {
        window()->move(event->globalPosition().toPoint() - m_dragOffset);
    }
    event->accept();
}

void TitleBarWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

// Qt sends this event in place of the second press, so that press does not set m_dragging and the
// window is not dragged while it changes size.
void TitleBarWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    toggleMaximize();
    event->accept();
}

// Both buttons share one state; they cannot be enabled separately through this method.
void TitleBarWidget::setUndoRedoEnabled(bool enabled)
{
    m_undoButton->setEnabled(enabled);
    m_redoButton->setEnabled(enabled);
}
