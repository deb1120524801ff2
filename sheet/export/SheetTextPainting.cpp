/*
 * Builds the fonts for sheet texts and paints the texts, with positions given in millimetres.
 * Painting assumes a painter whose coordinates are kSheetTextUnitsPerMm units to the millimetre:
 * the PDF page is set up that way, and ScopedSheetTextUnits gives another painter the same units
 * for its lifetime. Font sizes are whole numbers of these units, so measured widths and drawn
 * positions belong to one system. Apart from the dimension values and template fields, which set
 * their own font, the painting functions use the font the caller has set.
 */
#include "sheet/export/SheetTextPainting.h"

#include "sheet/SheetTextWeight.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

double positiveOr(double value, double fallback)
{
    return value > 0.0 ? value : fallback;
}

QPointF units(const QPointF& mm)
{
    return mm * kSheetTextUnitsPerMm;
}

QRectF units(const QRectF& mm)
{
    return QRectF(units(mm.topLeft()), mm.size() * kSheetTextUnitsPerMm);
}

// Expects the origin at the anchor and the value font already set on the painter.
void paintCentredValue(QPainter& painter, const QString& text)
{
    const QFontMetricsF metrics(painter.font());
    // A text with line breaks (a callout with a second line) is centred by
    // its longest line and all its lines.
    double w = 0.0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = std::max(w, metrics.horizontalAdvance(line));
    // This is the height of one line. Further lines run past the box, which the flag against
    // clipping allows, and the block stays centred on the anchor. The few extra units around the
    // box are slack for rounding.
    const double h = metrics.height();
    painter.drawText(
        QRectF(-w / 2.0 - 2.0, -h / 2.0 - 1.0, w + 4.0, h + 2.0), Qt::AlignCenter | Qt::TextDontClip, text);
}

// Lays out value, gap, tolerance pair and trailing text as one row centred on the origin. With
// widths 60, 2, 20 and 10 the row is 92 wide: the value starts at -46, the tolerances at 16 and
// the trailing text at 36.
void paintValueWithTolerances(QPainter& painter, const SheetValueFonts& fonts, const ProjectedDimension& dimension)
{
    const QFontMetricsF main(fonts.value);
    const QFontMetricsF small(fonts.tolerance);
    const double valueW = main.horizontalAdvance(dimension.valueText);
    const double trailingW = main.horizontalAdvance(dimension.trailingText);
    const double tolW = std::max(
        small.horizontalAdvance(dimension.upperToleranceText), small.horizontalAdvance(dimension.lowerToleranceText));
    const double h = main.height();
    const double gap = std::max(0.08 * h, 0.5);

    const double x0 = -(gap + valueW + tolW + trailingW) / 2.0;
    // Baseline that centres the line's height on the origin, y running downwards: an ascent of 20
    // and a height of 25 give 7.5.
    const double y0 = main.ascent() - h / 2.0;
    painter.setFont(fonts.value);
    painter.drawText(QPointF(x0, y0), dimension.valueText);

    // The tolerances stand one over the other after the value, the lower
    // one's base line no lower than the value's, the pair centred on the
    // value's capitals.
    const double xt = x0 + valueW + gap;
    // A font that reports no capital height is given 0.7 of its ascent instead.
    const double cs = small.capHeight() > 0.0 ? small.capHeight() : 0.7 * small.ascent();
    const double cm = main.capHeight() > 0.0 ? main.capHeight() : 0.7 * main.ascent();
    const double o = std::max(0.3 * cs, 1.0);
    // The pair is two small capitals plus the gap o high, and half of that is added to the middle
    // of the value's capitals. With y0 = 0, cm = 14, cs = 10 and o = 3 this gives 4.5, and the
    // upper line sits at -8.5.
    double lower = y0 - cm / 2.0 + o / 2.0 + cs;
    double upper = lower - cs - o;
    // Both lines move up by the same amount so that their gap is kept: 4.5 and -8.5 become 0 and
    // -13.
    if (lower > y0) {
        upper -= lower - y0;
        lower = y0;
    }
    painter.setFont(fonts.tolerance);
    // A missing tolerance leaves its place empty; the other one does not move to the middle.
    if (!dimension.upperToleranceText.isEmpty())
        painter.drawText(QPointF(xt, upper), dimension.upperToleranceText);
    if (!dimension.lowerToleranceText.isEmpty())
        painter.drawText(QPointF(xt, lower), dimension.lowerToleranceText);

    // The trailing and lower texts were measured with the value font, so it must be restored
    // before they are drawn.
    painter.setFont(fonts.value);
    if (!dimension.trailingText.isEmpty())
        painter.drawText(QPointF(xt + tolW, y0), dimension.trailingText);
    // Centred on the anchor by its own width, one line below the value, without regard to the
    // tolerances.
    if (!dimension.belowText.isEmpty())
        painter.drawText(QPointF(-main.horizontalAdvance(dimension.belowText) / 2.0, y0 + h), dimension.belowText);
}

} // namespace

// Saves the painter's state here and restores it in the destructor, so any save made on the
// painter in between must be restored before this object ends. The painter must outlive it.
ScopedSheetTextUnits::ScopedSheetTextUnits(QPainter& painter, double pixelsPerMm, const QPointF& origin)
    : m_painter(painter)
{
    m_painter.save();
    // Moved before scaling, so the origin is read in the caller's own units.
    m_painter.translate(origin);
    const double scale = pixelsPerMm / kSheetTextUnitsPerMm;
    m_painter.scale(scale, scale);
}

ScopedSheetTextUnits::~ScopedSheetTextUnits()
{
    m_painter.restore();
}

QFont sheetTextFont(const DrawingReport& report, double heightMm, QFont::Weight weight)
{
    QFont font;
    if (!report.fontFamily.isEmpty())
        font.setFamily(report.fontFamily);
    font.setHintingPreference(QFont::PreferFullHinting);
    // Qt needs a pixel size above 0, hence the lower limit of 1. At 600 dots per inch a height of
    // 3.5 mm is 82.7 units and becomes 83.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(heightMm * kSheetTextUnitsPerMm))));
    font.setWeight(weight);
    return font;
}

// Heights that are not positive fall back to 3.5 mm for the value and 1.75 mm for the tolerances;
// both fonts share one weight.
SheetValueFonts sheetValueFonts(const DrawingReport& report)
{
    const QFont::Weight weight
        = sheetTextWeight(report.textLineWeightMm, positiveOr(report.dimensionLineWeightMm, 0.25));
    return { sheetTextFont(report, positiveOr(report.textHeightMm, 3.5), weight),
        sheetTextFont(report, positiveOr(report.toleranceTextHeightMm, 1.75), weight) };
}

QFont sheetEntityTextFont(const DrawingReport& report, const DrawingTextProps& props)
{
    // The text's own height comes first, then the report's, then 3.5 mm: a text with height 0 in a
    // report set to 5 is drawn 5 mm high.
    return sheetTextFont(report, positiveOr(props.heightMm, positiveOr(report.textHeightMm, 3.5)),
        sheetTextWeight(props.lineWeightMm, positiveOr(report.visibleLineWeightMm, 0.25)));
}

void paintSheetValue(QPainter& painter, const SheetValueFonts& fonts, const ProjectedDimension& dimension,
    const QPointF& anchorMm, double angleDeg, const QColor& ink)
{
    // The plain text matters only when there are no tolerances; with either of them the row is
    // built from the separate parts.
    const bool tolerances = !dimension.upperToleranceText.isEmpty() || !dimension.lowerToleranceText.isEmpty();
    if (!tolerances && dimension.text.isEmpty())
        return;
    painter.save();
    // Moving to the anchor before rotating makes the text turn about its anchor, and both layouts
    // centre on the resulting origin.
    painter.translate(units(anchorMm));
    if (std::abs(angleDeg) > 0.01)
        painter.rotate(angleDeg);
    painter.setPen(ink);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(fonts.value);
    if (tolerances)
        paintValueWithTolerances(painter, fonts, dimension);
    else
        paintCentredValue(painter, dimension.text);
    painter.restore();
}

void paintSheetText(QPainter& painter, const QPointF& baselineMm, const QString& text)
{
    painter.drawText(units(baselineMm), text);
}

void paintSheetTextInBox(QPainter& painter, const QRectF& boxMm, Qt::Alignment alignment, const QString& text)
{
    painter.drawText(units(boxMm), static_cast<int>(alignment), text);
}

void paintViewLetter(QPainter& painter, const QPointF& centreMm, const QString& letter)
{
    // The box only serves to centre the letter on the point; it is four letter heights wide and
    // two high.
    const QSizeF box(kViewLetterHeightMm * 4.0, kViewLetterHeightMm * 2.0);
    paintSheetTextInBox(
        painter, QRectF(centreMm - QPointF(box.width(), box.height()) / 2.0, box), Qt::AlignCenter, letter);
}

void paintStandardTitleBlockTexts(
    QPainter& painter, const SheetLayout& layout, const QStringList& labels, const QStringList& values)
{
    // These rows and this column must match the grid drawn by paintStandardTitleBlock.
    const QRectF r = layout.sheetRects.titleBlockRect;
    const double row = r.height() / 4.0;
    const double column = r.left() + 0.34 * r.width();
    const double m = kTitleBlockTextMarginMm;
    for (int i = 0; i < 4; ++i) {
        const double top = r.top() + i * row;
        // A list with fewer than four entries leaves the remaining cells blank.
        if (i < labels.size())
            paintSheetTextInBox(painter, QRectF(QPointF(r.left() + m, top), QPointF(column - m, top + row)),
                Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
        if (i < values.size())
            paintSheetTextInBox(painter, QRectF(QPointF(column + m, top), QPointF(r.right() - m, top + row)),
                Qt::AlignLeft | Qt::AlignVCenter, values[i]);
    }
}

void paintTemplateFieldText(QPainter& painter, const DrawingReport& report, const TitleBlockField& field,
    const QRectF& boxMm, const QString& text)
{
    // A field's text is its font size times 1.333 millimetres high.
    painter.setFont(sheetTextFont(report, field.fontSize * 1.333, QFont::Normal));
    const Qt::Alignment horizontal = field.align == TitleBlockFieldAlign::Left ? Qt::AlignLeft
        : field.align == TitleBlockFieldAlign::Right                           ? Qt::AlignRight
                                                                               : Qt::AlignHCenter;
    // The margin is taken off at the left and right only, so the text stays centred on the full
    // height of the field.
    paintSheetTextInBox(painter, boxMm.adjusted(kTitleBlockTextMarginMm, 0.0, -kTitleBlockTextMarginMm, 0.0),
        horizontal | Qt::AlignVCenter, text);
}

} // namespace velto
