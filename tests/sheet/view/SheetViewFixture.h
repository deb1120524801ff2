#pragma once

#include "drawing/DrawingReport.h"
#include "sheet/view/DrawingViewWidget.h"

#include <QPoint>
#include <QPointF>

namespace velto::test {

// A3 landscape (420 x 297 mm) fits this widget at exactly 2 pixels per mm:
// (928 - 88) / 420 = 2 across, (700 - 88) / 297 = 2.06 down; the paper is
// centred, so its origin lands at ((928 - 840) / 2, (700 - 594) / 2) = (44, 53).
constexpr int kSheetWidgetWidth = 928;
constexpr int kSheetWidgetHeight = 700;

// Sizes the widget as above, shows the report and fits it.
void showSheet(DrawingViewWidget& widget, const DrawingReport& report);

// The widget pixel of a sheet point at the widget's present zoom and pan,
// rounded to whole pixels (what a mouse can hit).
QPoint pixelAt(const DrawingViewWidget& widget, const QPointF& sheetMm);

// A mouse move with the given buttons held and modifiers, sent as Qt sends
// one to a widget with mouse tracking.
void moveMouse(DrawingViewWidget& widget, const QPoint& pixel, Qt::MouseButtons buttons = Qt::NoButton,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The sheet the console generates for the real bent clamp (azv_clamp.step,
// A3 landscape at 1:2) after "profile dimension", made once per program; null
// when the real files are not available.
const DrawingReport* clampSheet();

} // namespace velto::test
