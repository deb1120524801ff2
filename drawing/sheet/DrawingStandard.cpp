/*
 * Turns a drawing standard's margins, title block size and lists into the rectangles and candidate
 * scales for one paper. computeSheetRects runs the chain: the paper is sized first, and the frame,
 * title block and view area are then measured from that sheet. The three rectangle functions call
 * down to innerFrameRect rather than share a stored result, so each also works alone. Name and
 * JSON functions map unknown values to a fixed fallback, so output is complete even for odd input.
 */
#include "drawing/sheet/DrawingStandard.h"

#include "drawing/sheet/SheetJson.h"

namespace velto {

double DrawingScale::factor() const
{
    if (!isValid()) {
        return 1.0;
    }
    // Both casts matter for reduced scales: in integer division 1:2 would give 0, here it gives
    // 0.5.
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

QString DrawingSheet::paperName() const
{
    return paperSizeName(paperSize);
}

// The rectangles are added to the sheet's own object, so paper fields and rectangles are siblings
// at one level, not nested under a "sheet" key.
QJsonObject DrawingSheetRects::toJson() const
{
    QJsonObject json = sheetToJson(sheet);
    json.insert(QStringLiteral("innerRect"), rectMmToJson(innerRect));
    json.insert(QStringLiteral("titleBlockRect"), rectMmToJson(titleBlockRect));
    json.insert(QStringLiteral("usableViewRect"), rectMmToJson(usableViewRect));
    return json;
}

QList<PaperSize> DrawingStandard::standardPaperSizes()
{
    return { PaperSize::A4, PaperSize::A3, PaperSize::A2, PaperSize::A1, PaperSize::A0 };
}

QList<DrawingScale> DrawingStandard::standardScales()
{
    // Order is part of the data: scalesUpTo cuts this list by position, so a scale put in the
    // wrong place would be offered to papers meant to stop before it.
    return { { 5, 1 }, { 2, 1 }, { 1, 1 }, { 1, 2 }, { 1, 5 }, { 1, 10 }, { 1, 20 }, { 1, 50 }, { 1, 100 } };
}

QString paperSizeName(PaperSize paper)
{
    switch (paper) {
    case PaperSize::A0:
        return QStringLiteral("A0");
    case PaperSize::A1:
        return QStringLiteral("A1");
    case PaperSize::A2:
        return QStringLiteral("A2");
    case PaperSize::A3:
        return QStringLiteral("A3");
    // A4 leaves the switch to share the return below with values outside the enum. Having no
    // default lets a compiler that checks enum switches point out a new paper left unnamed.
    case PaperSize::A4:
        break;
    }
    return QStringLiteral("A4");
}

QString orientationName(SheetOrientation orientation)
{
    return orientation == SheetOrientation::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
}

QString projectionMethodName(ProjectionMethod method)
{
    return method == ProjectionMethod::FirstAngle ? QStringLiteral("first-angle") : QStringLiteral("third-angle");
}

DrawingSheet paperSizeMm(const DrawingStandard& /*standard*/, PaperSize paper, SheetOrientation orientation)
{
    QSizeF portrait;
    switch (paper) {
    case PaperSize::A0:
        portrait = QSizeF(841.0, 1189.0);
        break;
    case PaperSize::A1:
        portrait = QSizeF(594.0, 841.0);
        break;
    case PaperSize::A2:
        portrait = QSizeF(420.0, 594.0);
        break;
    case PaperSize::A3:
        portrait = QSizeF(297.0, 420.0);
        break;
    // A4 and every unlisted value take this size, which matches the name paperSizeName gives them.
    default:
        portrait = QSizeF(210.0, 297.0);
        break;
    }
    DrawingSheet sheet;
    // The value is stored as passed in, even when it is unlisted and was sized as A4.
    sheet.paperSize = paper;
    sheet.orientation = orientation;
    // The table above is upright, so only landscape swaps: A3 becomes 420 x 297.
    sheet.size = orientation == SheetOrientation::Landscape ? portrait.transposed() : portrait;
    return sheet;
}

// The left margin stays on the sheet's left side in both orientations. With the default margins,
// A3 landscape gives a frame at (20, 10) of 390 x 277.
QRectF innerFrameRect(const DrawingStandard& standard, const DrawingSheet& sheet)
{
    return QRectF(standard.frameMarginLeft, standard.frameMarginTop,
        sheet.size.width() - standard.frameMarginLeft - standard.frameMarginRight,
        sheet.size.height() - standard.frameMarginTop - standard.frameMarginBottom);
}

QRectF titleBlockRect(const DrawingStandard& standard, const DrawingSheet& sheet)
{
    const QRectF inner = innerFrameRect(standard, sheet);
    const double width = standard.titleBlockSize.width();
    const double height = standard.titleBlockSize.height();
    // Measured back from the frame's far corner. On A3 landscape with the default standard that
    // corner is (410, 287), so a 180 x 56 block starts at (230, 231).
    return QRectF(inner.x() + inner.width() - width, inner.y() + inner.height() - height, width, height);
}

QRectF usableViewRect(const DrawingStandard& standard, const DrawingSheet& sheet)
{
    const QRectF inner = innerFrameRect(standard, sheet);
    const QRectF titleBlock = titleBlockRect(standard, sheet);
    // The area stops above the block over the full frame width, so the strip to the left of the
    // block is not used either. On default A3 landscape the bottom is 231 - 4 = 227 and the height
    // 227 - 10 = 217.
    const double bottom = titleBlock.y() - standard.titleBlockGap;
    const double height = bottom - inner.y();
    return QRectF(inner.x(), inner.y(), inner.width(), height < 0.0 ? 0.0 : height);
}

DrawingSheetRects computeSheetRects(const DrawingStandard& standard, PaperSize paper, SheetOrientation orientation)
{
    DrawingSheetRects rects;
    rects.sheet = paperSizeMm(standard, paper, orientation);
    rects.innerRect = innerFrameRect(standard, rects.sheet);
    rects.titleBlockRect = titleBlockRect(standard, rects.sheet);
    rects.usableViewRect = usableViewRect(standard, rects.sheet);
    return rects;
}

QList<SheetOrientation> orientationsForPaper(const DrawingStandard& /*standard*/, PaperSize paper)
{
    if (paper == PaperSize::A4) {
        return { SheetOrientation::Portrait, SheetOrientation::Landscape };
    }
    return { SheetOrientation::Landscape, SheetOrientation::Portrait };
}

// The limits are looked up in the standard's own list, so a paper never gets a scale the standard
// lacks. With the default list, A4 gets 5:1, 2:1, 1:1 and 1:2.
QList<DrawingScale> scalesForPaper(const DrawingStandard& standard, PaperSize paper)
{
    switch (paper) {
    case PaperSize::A4:
        return scalesUpTo(standard, DrawingScale { 1, 2 });
    case PaperSize::A3:
        return scalesUpTo(standard, DrawingScale { 1, 5 });
    case PaperSize::A2:
        return scalesUpTo(standard, DrawingScale { 1, 10 });
    default:
        return standard.scales;
    }
}

QList<DrawingScale> scalesUpTo(const DrawingStandard& standard, const DrawingScale& limit)
{
    QList<DrawingScale> result;
    for (const DrawingScale& scale : standard.scales) {
        // Appending before the test keeps the limit itself in the result.
        result.append(scale);
        // The two numbers are compared, not the ratio: a limit of 2:4 does not match 1:2 and would
        // let the whole list through.
        if (scale.numerator == limit.numerator && scale.denominator == limit.denominator) {
            break;
        }
    }
    return result;
}

QString scaleLabel(const DrawingScale& scale)
{
    // Same condition as DrawingScale::isValid, so the label "1:1" agrees with the 1.0 that
    // factor() returns for such a scale.
    if (scale.numerator < 1 || scale.denominator < 1) {
        return QStringLiteral("1:1");
    }
    return QStringLiteral("%1:%2").arg(scale.numerator).arg(scale.denominator);
}

QJsonObject sheetToJson(const DrawingSheet& sheet)
{
    QJsonObject json;
    json.insert(QStringLiteral("paperSize"), paperSizeName(sheet.paperSize));
    json.insert(QStringLiteral("orientation"), orientationName(sheet.orientation));
    json.insert(QStringLiteral("widthMm"), sheet.size.width());
    json.insert(QStringLiteral("heightMm"), sheet.size.height());
    return json;
}

QJsonObject scaleToJson(const DrawingScale& scale)
{
    QJsonObject json;
    json.insert(QStringLiteral("label"), scaleLabel(scale));
    // The raw numbers are kept while label and factor fall back: 0:5 is written with numerator 0
    // and denominator 5, but label "1:1" and factor 1.
    json.insert(QStringLiteral("numerator"), scale.numerator);
    json.insert(QStringLiteral("denominator"), scale.denominator);
    json.insert(QStringLiteral("factor"), scale.factor());
    return json;
}

} // namespace velto
