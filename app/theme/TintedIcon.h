#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace velto::theme {

// A square pixmap of the SVG drawn in one colour, keeping its coverage.
// An SVG that cannot be read gives a transparent pixmap.
QPixmap renderTintedSvg(const QString& svgPath, int size, const QColor& colour);

// An icon whose modes and states each show the SVG in one colour: the tint
// (or #49515f without a valid tint) normally, darker when hovered, grey when
// disabled and the current accent when checked. The accent is taken now.
QIcon tintedIcon(const QString& svgPath, const QColor& tint = QColor());

} // namespace velto::theme
