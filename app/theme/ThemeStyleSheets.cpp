/*
 * Turns two style sheet templates, one for the whole application and one for pop-up menus, into
 * sheets tinted with the current accent. The templates are constant text in which six fixed
 * colours mark the accent-dependent places. applicationStyleSheet() and menuStyleSheet() each copy
 * a template into a QString and pass it through applyAccentPalette(), which asks the theme manager
 * for the accent and swaps the marks for shades of it. The result is a snapshot: nothing here
 * listens for Manager::changed(), so the sheets have to be fetched and set again after the accent
 * changes.
 */
#include "app/theme/ThemeStyleSheets.h"

#include "app/theme/ThemeManager.h"

#include <utility>

namespace velto::theme {

namespace {

// Written with the default accent's shades: soft #e9f1fe, mid #9cc0f7, dark
// #2a4f93, hover #2860d4, pressed #1f50b8 and the accent #2f6fed.
const char* const kApplicationTemplate = R"QSS(
* {
    font-family: "Segoe UI", "Inter", "-apple-system", "BlinkMacSystemFont", "Roboto", "Helvetica", "Arial", sans-serif;
    font-size: 13px;
    color: #1e2530;
}
QMainWindow { background: #f3f5f8; }
QToolTip {
    background: #1d2430; color: #eef2f8; border: none; border-radius: 6px;
    padding: 5px 8px; font-size: 12px;
}
QLineEdit {
    background: #f3f5f8; border: 1px solid #e0e4ea; border-radius: 6px;
    padding: 5px 9px; font-size: 12px; color: #1e2530;
}
QLineEdit:focus { border: 1px solid #9cc0f7; }
QPlainTextEdit {
    background: white; border: 1px solid #e0e4ea; border-radius: 6px;
    font-family: Consolas, "Courier New", monospace; font-size: 12px;
}
QTreeWidget, QTreeView { background: white; border: none; outline: none; }
QTreeWidget::item, QTreeView::item { border: none; padding: 2px 0px; }
QTreeWidget::item:selected, QTreeView::item:selected { background: #e9f1fe; color: #2a4f93; }
QTreeWidget::item:hover, QTreeView::item:hover { background: #f3f5f8; }
QHeaderView::section {
    background: #f3f5f8; border: none; border-bottom: 1px solid #e0e4ea;
    padding: 5px 8px; font-weight: 600; font-size: 11px; color: #49515f;
}
QScrollBar:vertical { background: transparent; width: 9px; margin: 0px; }
QScrollBar::handle:vertical { background: #d2d7df; border-radius: 5px; min-height: 30px; }
QScrollBar:horizontal { background: transparent; height: 7px; margin: 0px; }
QScrollBar::handle:horizontal { background: #d2d7df; border-radius: 4px; min-width: 30px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QStatusBar {
    background: white; border-top: 1px solid #e0e4ea; color: #8a92a0; font-size: 11.5px;
    min-height: 26px; padding-left: 14px; padding-right: 14px;
}
QStatusBar::item { border: none; }
QDockWidget { titlebar-close-icon: url(:/icons/close.svg); titlebar-normal-icon: url(:/icons/undock.svg); }
QDockWidget::title { background: #f3f5f8; padding: 6px 10px; border-bottom: 1px solid #e0e4ea; }
QDockWidget::close-button, QDockWidget::float-button {
    border: none; border-radius: 5px; padding: 3px; background: transparent;
}
QDockWidget::close-button:hover, QDockWidget::float-button:hover { background: #e0e4ea; }
QMenu { background: white; border: 1px solid #d2d7df; border-radius: 8px; padding: 6px; }
QMenu::item { padding: 7px 10px; border-radius: 6px; font-size: 12.5px; color: #1e2530; }
QMenu::item:selected { background: #e9f1fe; }
QMenu::separator { height: 1px; background: #eceef2; margin: 5px 6px; }
QMenu::icon { padding-left: 6px; }
QDialog { background: white; color: #1e2530; }
QGroupBox {
    background: white; border: 1px solid #e0e4ea; border-radius: 8px; margin-top: 12px;
    padding: 14px 10px 10px 10px; font-weight: 600; font-size: 12px; color: #1e2530;
}
QGroupBox::title {
    subcontrol-origin: margin; subcontrol-position: top left; left: 12px;
    padding: 0px 6px; background: white; color: #49515f;
}
QPushButton {
    background: #f3f5f8; border: 1px solid #d2d7df; border-radius: 6px; padding: 6px 18px;
    color: #1e2530; font-size: 12.5px; min-width: 60px;
}
QPushButton:hover { background: #e9f1fe; border: 1px solid #9cc0f7; }
QPushButton:pressed { background: #d2e3fd; }
QPushButton:disabled { background: #f3f5f8; border: 1px solid #e0e4ea; color: #8a92a0; }
QPushButton:default { background: #2f6fed; border: 1px solid #2f6fed; color: white; }
QPushButton:default:hover { background: #2860d4; border: 1px solid #2860d4; }
QPushButton:default:pressed { background: #1f50b8; border: 1px solid #1f50b8; }
QDialogButtonBox QPushButton { min-width: 80px; }
QComboBox {
    background: white; border: 1px solid #e0e4ea; border-radius: 6px; padding: 5px 9px;
    font-size: 12px; color: #1e2530; min-height: 20px;
}
QComboBox:hover { border: 1px solid #d2d7df; }
QComboBox:focus { border: 1px solid #9cc0f7; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 24px; border: none; }
QComboBox::down-arrow { image: url(:/icons/chevron-down.svg); width: 12px; height: 12px; margin-right: 6px; }
QComboBox QAbstractItemView {
    background: white; border: 1px solid #d2d7df; border-radius: 6px; padding: 4px; outline: none;
    selection-background-color: #e9f1fe; selection-color: #1e2530;
}
QComboBox QAbstractItemView::item { background: white; padding: 4px 8px; min-height: 24px; color: #1e2530; }
QComboBox QAbstractItemView::item:hover { background: #f3f5f8; color: #1e2530; }
QComboBox QAbstractItemView::item:selected { background: #e9f1fe; color: #1e2530; }
QListView {
    background: white; border: 1px solid #e0e4ea; border-radius: 6px; outline: none; color: #1e2530;
    alternate-background-color: #f9fafb;
}
QListView::item { background: white; padding: 4px 8px; border: none; }
QListView::item:hover { background: #f3f5f8; }
QListView::item:selected { background: #e9f1fe; color: #1e2530; }
QSpinBox, QDoubleSpinBox {
    background: white; border: 1px solid #e0e4ea; border-radius: 6px; padding: 4px 24px 4px 8px;
    font-size: 12px; color: #1e2530;
}
QSpinBox:focus, QDoubleSpinBox:focus { border: 1px solid #9cc0f7; }
QSpinBox::up-button, QDoubleSpinBox::up-button {
    subcontrol-origin: border; subcontrol-position: top right; width: 20px;
    right: 2px; top: 2px; background: transparent; border: none;
}
QSpinBox::down-button, QDoubleSpinBox::down-button {
    subcontrol-origin: border; subcontrol-position: bottom right; width: 20px;
    right: 2px; bottom: 2px; background: transparent; border: none;
}
QSpinBox::up-button:hover, QDoubleSpinBox::up-button:hover,
QSpinBox::down-button:hover, QDoubleSpinBox::down-button:hover { background: #f3f5f8; }
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow { image: url(:/icons/chevron-up.svg); width: 10px; height: 10px; }
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow { image: url(:/icons/chevron-down.svg); width: 10px; height: 10px; }
QCheckBox, QRadioButton { spacing: 8px; color: #1e2530; font-size: 12.5px; }
QCheckBox::indicator, QRadioButton::indicator {
    width: 16px; height: 16px; border: 1px solid #c2c9d3; background: white; border-radius: 4px;
}
QRadioButton::indicator { border-radius: 9px; }
QCheckBox::indicator:hover, QRadioButton::indicator:hover { border: 1px solid #9cc0f7; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: #2f6fed; border: 1px solid #2f6fed; }
QListWidget { background: white; border: 1px solid #e0e4ea; border-radius: 6px; outline: none; color: #1e2530; }
QListWidget::item { padding: 4px 8px; border-radius: 4px; }
QListWidget::item:selected { background: #e9f1fe; color: #2a4f93; }
QListWidget::item:hover { background: #f3f5f8; }
QLabel { color: #1e2530; background: transparent; }
QTableView, QTableWidget {
    background: white; alternate-background-color: #f9fafb; border: 1px solid #e0e4ea; border-radius: 6px;
    gridline-color: #eceef2; color: #1e2530; selection-background-color: #e9f1fe; selection-color: #2a4f93;
}
QTableView::item, QTableWidget::item { padding: 4px 8px; }
QTabWidget::pane { background: white; border: 1px solid #e0e4ea; border-radius: 6px; top: -1px; }
QTabBar::tab {
    background: #f3f5f8; border: 1px solid #e0e4ea; border-bottom: none; padding: 6px 14px;
    margin-right: 2px; border-top-left-radius: 6px; border-top-right-radius: 6px;
    color: #49515f; font-size: 12px;
}
QTabBar::tab:selected { background: white; color: #1e2530; border-bottom: 2px solid #2f6fed; }
QTabBar::tab:hover:!selected { background: #e9f1fe; color: #2a4f93; }
QMessageBox { background: white; }
QMessageBox QLabel { color: #1e2530; min-width: 280px; }
QProgressBar {
    background: #f3f5f8; border: 1px solid #e0e4ea; border-radius: 6px; text-align: center;
    color: #1e2530; font-size: 11px; height: 18px;
}
QProgressBar::chunk { background: #2f6fed; border-radius: 5px; }
)QSS";

// Menus get their own template, which differs from the application's QMenu rules: it leaves 24px
// at the right of an item instead of 10px, gives selected and disabled items their own text colour
// and places the indicator. Of the six marked colours it uses just #e9f1fe and #2a4f93; the other
// replacements find nothing here. Indicator and icon both start 6px from the left, so they share
// one column.
const char* const kMenuTemplate = R"QSS(
QMenu { background: white; border: 1px solid #d2d7df; border-radius: 8px; padding: 6px; color: #1e2530; }
QMenu::item {
    padding: 7px 24px 7px 10px; border-radius: 6px; font-size: 12.5px; color: #1e2530; background: transparent;
}
QMenu::item:selected { background: #e9f1fe; color: #2a4f93; }
QMenu::item:disabled { color: #b0b6c0; }
QMenu::separator { height: 1px; background: #eceef2; margin: 5px 6px; }
QMenu::indicator { width: 14px; height: 14px; left: 6px; }
QMenu::icon { left: 6px; }
)QSS";

} // namespace

// Works by plain text search and knows nothing of selectors or properties: a marked colour is
// swapped wherever it stands, while other colours, such as the greys or the #d2e3fd of a pressed
// button, stay the same for each accent. A new rule that should follow the accent must use one of
// the six marks exactly. The marks are gone afterwards: with the accent #c0392b the sheet holds
// #c0392b where #2f6fed stood, and a later call with a green accent finds nothing to replace
// there. Start each recolouring from untouched template text.
void applyAccentPalette(QString& styleSheet, const QColor& accent)
{
    QColor opaque = accent;
    opaque.setAlpha(255);
    // The marks are search keys and need not equal the computed shades. For the default accent
    // #2f6fed, accentSoft() gives #eaf1fd for the mark #e9f1fe, and darker(150) divides the HSV
    // value by 1.5, so 237 becomes 158. The accent itself comes last, so its own name is not
    // searched again. Were it first, choosing #2860d4 would write #2860d4 for #2f6fed, and the
    // hover step would then darken those places as well.
    const std::pair<const char*, QColor> steps[] = {
        { "#e9f1fe", accentSoft(accent) },
        { "#9cc0f7", accentMid(accent) },
        { "#2a4f93", accent.darker(150) },
        { "#2860d4", opaque.darker(115) },
        { "#1f50b8", opaque.darker(130) },
        { "#2f6fed", accent },
    };
    // Each step scans the whole sheet, including what earlier steps wrote, which is why the order
    // of the list matters. name() writes #rrggbb without alpha, so a translucent accent appears
    // opaque in the sheet. Ignoring case lets a sheet written with #2F6FED match too.
    for (const auto& [templateColour, colour] : steps)
        styleSheet.replace(QLatin1String(templateColour), colour.name(), Qt::CaseInsensitive);
}

// The manager starts with a valid accent and setAccent() refuses invalid ones, so this overload
// has a real colour to work with. Without an earlier Manager::load() it does not see the stored
// choice.
void applyAccentPalette(QString& styleSheet)
{
    applyAccentPalette(styleSheet, Manager::instance().accent());
}

QString applicationStyleSheet()
{
    // fromLatin1() maps each byte to one character, which fits as the template is pure ASCII; a
    // UTF-8 character added to it would come out as several wrong ones.
    QString sheet = QString::fromLatin1(kApplicationTemplate);
    applyAccentPalette(sheet);
    return sheet;
}

QString menuStyleSheet()
{
    // Built anew on each call, so the template's marks stay intact and a menu styled after an
    // accent change gets the new shades.
    QString sheet = QString::fromLatin1(kMenuTemplate);
    applyAccentPalette(sheet);
    return sheet;
}

} // namespace velto::theme
