#pragma once

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace velto {

// Sheet vocabulary. The integer values are what layouts and project files
// store; a value outside the list is still named (see the name functions), so
// a damaged file never yields an empty name.
enum class PaperSize : int { A0 = 0, A1 = 1, A2 = 2, A3 = 3, A4 = 4 };
enum class SheetOrientation : int { Portrait = 0, Landscape = 1 };
enum class ProjectionMethod : int { FirstAngle = 0, ThirdAngle = 1 };

// Drawing length units per model length unit, e.g. 1:2 draws half size.
struct DrawingScale {
    int numerator = 1;
    int denominator = 1;

    bool isValid() const { return numerator > 0 && denominator > 0; }
    // Sheet millimetres per model millimetre; 1.0 for an invalid scale so that
    // nothing downstream divides by zero or flips a view.
    double factor() const;
};

// One paper as laid out: landscape sizes are already swapped. Sheet
// coordinates are millimetres from the paper's top-left corner, y downwards.
struct DrawingSheet {
    PaperSize paperSize = PaperSize::A4;
    SheetOrientation orientation = SheetOrientation::Portrait;
    QSizeF size; // invalid (-1 x -1) until a paper is chosen

    QString paperName() const;
    QRectF paperRect() const { return QRectF(0.0, 0.0, size.width(), size.height()); }
};

// The four rectangles of one sheet candidate.
struct DrawingSheetRects {
    DrawingSheet sheet;
    QRectF innerRect; // inside the frame margins
    QRectF titleBlockRect; // bottom-right corner of innerRect
    QRectF usableViewRect; // innerRect above the title block and its gap

    // "paperSize", "orientation", "widthMm", "heightMm" and the three
    // rectangles as {"xMm", "yMm", "widthMm", "heightMm"}.
    QJsonObject toJson() const;
};

// The rules a sheet is drawn by. Default-constructed it is the only standard
// the system builds, "jis-mechanical".
struct DrawingStandard {
    QString id = QStringLiteral("jis-mechanical");
    QString displayName = QStringLiteral("JIS Mechanical");
    ProjectionMethod projectionMethod = ProjectionMethod::ThirdAngle;
    double frameMarginLeft = 20.0; // the binding edge
    double frameMarginTop = 10.0;
    double frameMarginRight = 10.0;
    double frameMarginBottom = 10.0;
    QSizeF titleBlockSize { 180.0, 56.0 };
    double titleBlockGap = 4.0; // kept free between the views and the title block
    double viewGap = 18.0; // between neighbouring views
    double defaultViewMargin = 12.0; // reserved around a view for its dimensions
    // While false every fitted layout carries "unverifiedStandardSource".
    bool sourceVerified = false;
    // Tried in this order by the sheet fit: smallest paper first.
    QList<PaperSize> paperSizes = standardPaperSizes();
    // Largest scale first.
    QList<DrawingScale> scales = standardScales();

private:
    // Out of line: where GCC inlines these lists' initialisers into a caller,
    // its optimised builds warn of reading their constants uninitialised.
    static QList<PaperSize> standardPaperSizes();
    static QList<DrawingScale> standardScales();
};

// "A0" to "A4"; any other value is "A4", the paper every unknown value is
// laid out as.
QString paperSizeName(PaperSize paper);
// "portrait" or "landscape"; any other value is "portrait".
QString orientationName(SheetOrientation orientation);
// "first-angle" for 0, "third-angle" for every other value.
QString projectionMethodName(ProjectionMethod method);

// The paper's size in mm as laid out; only landscape swaps the sides. The
// standard does not change paper sizes.
DrawingSheet paperSizeMm(const DrawingStandard& standard, PaperSize paper, SheetOrientation orientation);

QRectF innerFrameRect(const DrawingStandard& standard, const DrawingSheet& sheet);
QRectF titleBlockRect(const DrawingStandard& standard, const DrawingSheet& sheet);
// Never of negative height: a title block taller than the frame leaves no
// room rather than an inverted rectangle.
QRectF usableViewRect(const DrawingStandard& standard, const DrawingSheet& sheet);
DrawingSheetRects computeSheetRects(const DrawingStandard& standard, PaperSize paper, SheetOrientation orientation);

// A4 is tried upright first, every other paper value lying down first.
QList<SheetOrientation> orientationsForPaper(const DrawingStandard& standard, PaperSize paper);
// Small papers stop at the scale below which a part would be better drawn
// larger: A4 at 1:2, A3 at 1:5, A2 at 1:10; A1, A0 and unknown values try all.
QList<DrawingScale> scalesForPaper(const DrawingStandard& standard, PaperSize paper);
// The standard's scales up to and including the first equal to the limit; all
// of them when none is.
QList<DrawingScale> scalesUpTo(const DrawingStandard& standard, const DrawingScale& limit);

// "n:d", or "1:1" unless both numbers are at least 1.
QString scaleLabel(const DrawingScale& scale);

// "paperSize", "orientation", "widthMm", "heightMm".
QJsonObject sheetToJson(const DrawingSheet& sheet);
// "label", "numerator", "denominator", "factor".
QJsonObject scaleToJson(const DrawingScale& scale);

} // namespace velto
