#pragma once

#include <QColor>
#include <QString>

namespace velto::theme {

// Style sheets are written against the default accent's colours; these
// rewrite them for an accent. Replaces, ignoring case and in this order,
// #e9f1fe (soft), #9cc0f7 (mid), #2a4f93 (dark), #2860d4 (hover), #1f50b8
// (pressed) and #2f6fed (the accent) by the accent's shades.
void applyAccentPalette(QString& styleSheet, const QColor& accent);
// The same with the theme manager's accent.
void applyAccentPalette(QString& styleSheet);

// The application-wide style sheet with the current accent.
QString applicationStyleSheet();
// The look of pop-up menus with the current accent.
QString menuStyleSheet();

} // namespace velto::theme
