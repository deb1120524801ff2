#pragma once

#include <QList>
#include <QPointF>
#include <QString>

namespace velto {

struct DrawingReport;

// The marks of one auxiliary view on the sheet: the arrow on its parent
// view's side that shows where it looks from, the view's letter beside that
// arrow and the same letter over the view itself. Sheet millimetres.
struct AuxiliaryViewMarks {
    QString viewId;
    QString letter; // empty for a folded view without a letter: the arrow alone
    QPointF arrowTail;
    QPointF arrowTip;
    QPointF arrowLetterCentre;
    QPointF viewLetterCentre;
};

// One entry per placed view folded from a placed parent whose direction arrow
// exists (velto::viewDirectionArrow), in layout order. Each letter, drawn
// `letterHeight` high and centred on its point, takes the first of a few
// spots that is clear of dimension lines and texts, views, other arrows and
// the letters already placed, inside the frame and off the title block: at
// the arrow, 3 mm beyond its tail, then further beyond it, then beside its
// shaft; at the view, above it, then above, below, left and right of the view
// with its dimensions. With no clear spot the first one is taken.
QList<AuxiliaryViewMarks> auxiliaryViewMarks(const DrawingReport& report, double letterHeight);

} // namespace velto
