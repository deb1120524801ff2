#pragma once

#include "drawing/DrawingReport.h"
#include "sheet/SketchEntity.h"
#include "sheet/TitleBlockTemplate.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace velto {

// The texts of a sheet are laid out once, at the PDF's resolution, whatever
// draws them: the PDF paints in these units, and the page scales its painter
// from them to its zoom (ScopedSheetTextUnits). Font sizes in whole pixels
// and hinted advances then give the same words the same extent on screen as
// on paper, so that two values that touch on the page touch when printed and
// no others do.
constexpr double kSheetTextDotsPerInch = 600.0;
constexpr double kSheetTextUnitsPerMm = kSheetTextDotsPerInch / 25.4;

// Heights in millimetres of the texts the sheet sizes itself.
constexpr double kViewLetterHeightMm = 3.2;
constexpr double kTitleBlockTextHeightMm = 2.4;
// The room between a title-block text and its cell's side.
constexpr double kTitleBlockTextMarginMm = 1.5;

// For the lifetime of the object, a painter that draws sheet point p at
// p * pixelsPerMm + origin draws in sheet text units instead (its state is
// saved and restored).
class ScopedSheetTextUnits {
public:
    ScopedSheetTextUnits(QPainter& painter, double pixelsPerMm, const QPointF& origin);
    ~ScopedSheetTextUnits();
    ScopedSheetTextUnits(const ScopedSheetTextUnits&) = delete;
    ScopedSheetTextUnits& operator=(const ScopedSheetTextUnits&) = delete;

private:
    QPainter& m_painter;
};

// The drawing's font (the report's family, the default one where it names
// none) with an em of `heightMm` on paper, in sheet text units.
QFont sheetTextFont(const DrawingReport& report, double heightMm, QFont::Weight weight);

// The fonts of the dimension values: the value's and the smaller one of its
// tolerances.
struct SheetValueFonts {
    QFont value;
    QFont tolerance;
};
SheetValueFonts sheetValueFonts(const DrawingReport& report);

// The font of a sketch or frame text: its own height (the drawing's text
// height where it has none) and a weight from its stroke against the
// drawing's visible lines.
QFont sheetEntityTextFont(const DrawingReport& report, const DrawingTextProps& props);

// Draws a dimension's value centred on `anchorMm`, turned by `angleDeg`; a
// value with tolerances has them stacked after it in the smaller font, then
// its trailing text, and its second line below. The painter draws in sheet
// text units from the paper's top-left corner.
void paintSheetValue(QPainter& painter, const SheetValueFonts& fonts, const ProjectedDimension& dimension,
    const QPointF& anchorMm, double angleDeg, const QColor& ink);

// A text whose base line starts at `baselineMm`, in the painter's font.
void paintSheetText(QPainter& painter, const QPointF& baselineMm, const QString& text);

// A text placed in a box of the sheet as `alignment` says, in the painter's
// font.
void paintSheetTextInBox(QPainter& painter, const QRectF& boxMm, Qt::Alignment alignment, const QString& text);

// A folded view's letter centred on `centreMm`, in the painter's font.
void paintViewLetter(QPainter& painter, const QPointF& centreMm, const QString& letter);

// The standard title block's four rows of labels and values, in their cells
// of the layout's title-block rectangle.
void paintStandardTitleBlockTexts(
    QPainter& painter, const SheetLayout& layout, const QStringList& labels, const QStringList& values);

// A template field's text in its box (`boxMm`), at the field's own size and
// alignment.
void paintTemplateFieldText(QPainter& painter, const DrawingReport& report, const TitleBlockField& field,
    const QRectF& boxMm, const QString& text);

} // namespace velto
