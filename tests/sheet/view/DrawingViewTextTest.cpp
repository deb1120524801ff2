// The page's texts against the paper's: a hand-made A3 sheet with values of
// every form, a sketch text and the title block, painted by the page at two
// zooms and exported to PDF, which poppler draws at the same pixels per
// millimetre. Each text's ink must cover the same pixels on both (within a
// pixel or two), and one value's digits the height and width Liberation
// Sans (what "Arial" is on the test machines) gives them at the sheet's
// text height. Set VELTO_SHEET_VIEW_IMAGES to a folder to keep the images.
#include "sheet/export/SheetPdfExport.h"
#include "sheet/view/DrawingViewWidget.h"

#include "tests/sheet/SheetReportFixture.h"
#include "tests/sheet/view/SheetViewFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace velto {
namespace {

// A text and a window of the sheet (mm) around it that holds no other ink.
struct TextWindow {
    std::string what;
    QRectF windowMm;
};

ProjectedDimension value(const QString& id, const QString& text, const QPointF& at)
{
    ProjectedDimension d = test::projectedDimension(id, text);
    d.textPoint = at;
    return d;
}

// The sample sheet (A3 landscape, title block at (230, 231), 180 x 56 mm)
// without its views and dimensions, holding the values below instead.
DrawingReport textSheet()
{
    DrawingReport report = test::sampleSheetReport();
    report.projectedViews.clear();
    report.layout.sheetLayout.views.clear();
    QList<ProjectedDimension>& dimensions = report.projectedDimensions.dimensions;
    dimensions.clear();
    dimensions << value("callout", QString::fromUtf8("2-\u00d83.2 depth 6.4"), { 100, 60 })
               << value("two-lines", "4-M6\ndepth 12", { 200, 60 });
    // A turned value on a dimension line well away from it.
    ProjectedDimension turned = value("turned", "150", {});
    turned.lineWork.kind = LineWorkKind::Linear;
    turned.lineWork.lineStart = { 300, 100 };
    turned.lineWork.lineEnd = { 360, 100 };
    turned.lineWork.textAnchor = { 60, 150 };
    turned.lineWork.textAngleDeg = 90.0;
    dimensions << turned;
    ProjectedDimension toleranced = value("toleranced", "25 +0.1 -0.2", { 200, 150 });
    toleranced.valueText = "25";
    toleranced.upperToleranceText = "+0.1";
    toleranced.lowerToleranceText = "-0.2";
    dimensions << toleranced;
    report.projectedDimensions.projectedCount = 4;
    report.projectedDimensions.omittedCount = 0;
    return report;
}

std::vector<SketchEntity> textSketch()
{
    SketchEntity text;
    text.id = "company";
    text.kind = static_cast<int>(SketchEntityKind::Text);
    text.a = { 60, 220 };
    text.text = "COMPANY";
    text.textProps.heightMm = 5;
    return { text };
}

const std::vector<TextWindow>& windows()
{
    // Title block cells: rows 14 mm high from y = 231, the value column from
    // x = 230 + 0.34 x 180 = 291.2; each window 1 mm inside its cell.
    static const std::vector<TextWindow> all {
        { "2-\u00d83.2 depth 6.4", QRectF(QPointF(65, 52), QPointF(135, 68)) },
        { "4-M6 / depth 12", QRectF(QPointF(170, 48), QPointF(230, 72)) },
        { "150 turned", QRectF(QPointF(52, 125), QPointF(68, 175)) },
        { "25 +0.1 -0.2", QRectF(QPointF(175, 140), QPointF(225, 160)) },
        { "COMPANY", QRectF(QPointF(55, 208), QPointF(110, 225)) },
        { "JIS Mechanical", QRectF(QPointF(292.2, 232), QPointF(409, 244)) },
        { "SCALE", QRectF(QPointF(231, 246), QPointF(290.2, 258)) },
    };
    return all;
}

// The box of the pixels clearly darker than the paper inside `window`; null when
// there are none.
QRect inkBox(const QImage& image, const QRect& window)
{
    QRect box;
    for (int y = std::max(window.top(), 0); y <= std::min(window.bottom(), image.height() - 1); ++y) {
        for (int x = std::max(window.left(), 0); x <= std::min(window.right(), image.width() - 1); ++x) {
            if (image.pixelColor(x, y).lightness() < 180)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QString describe(const QRect& r)
{
    return QString("(%1, %2) %3 x %4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

TEST(DrawingViewText, EveryTextCoversOnThePageWhatItCoversOnPaperAtTwoZooms)
{
    const DrawingReport report = textSheet();
    const std::vector<SketchEntity> sketch = textSketch();
    const QString pdf = test::tempPath("texts.pdf");
    QString error;
    ASSERT_TRUE(exportDrawingPdf(report, nullptr, &sketch, TitleBlockState(), pdf, &error)) << error.toStdString();
    const QString keep = qEnvironmentVariable("VELTO_SHEET_VIEW_IMAGES");

    // The sheet's values are 3.5 mm high: an em of round(3.5 x 600 / 25.4)
    // = 83 PDF units at 600 per inch, 83 x 25.4 / 600 = 3.5137 mm. In
    // Liberation Sans (2048 units to the em) the digits of "150" reach from
    // -20 to 1430 and from the "1"'s left side at 156 to the "0"'s right at
    // 2 x 1139 + 1059: 1450 / 2048 x 3.5137 = 2.488 mm high and
    // 3181 / 2048 x 3.5137 = 5.457 mm wide; turned, across and along.
    const double digitsHigh = 2.488;
    const double digitsWide = 5.457;

    for (const int zoom : { 2, 5 }) {
        SCOPED_TRACE("at " + std::to_string(zoom) + " pixels per mm");
        DrawingViewWidget widget;
        // 44 pixels around the paper: the fit lands on the zoom exactly.
        widget.resize(420 * zoom + 88, 297 * zoom + 88);
        widget.setDrawing(report);
        widget.setSketchEntities(sketch);
        widget.fitToSheet();
        ASSERT_DOUBLE_EQ(widget.zoom(), zoom);
        const QImage screen = widget.grab().toImage();

        // Poppler puts sheet point p at p x zoom pixels at zoom x 25.4 dots
        // per inch.
        const QString stem = test::tempPath(QStringLiteral("texts-%1").arg(zoom));
        QProcess poppler;
        poppler.start("pdftoppm", { "-r", QString::number(zoom * 25.4), "-png", "-singlefile", pdf, stem });
        ASSERT_TRUE(poppler.waitForFinished(120000));
        ASSERT_EQ(poppler.exitCode(), 0) << poppler.readAllStandardError().toStdString();
        const QImage paper(stem + ".png");
        ASSERT_FALSE(paper.isNull());
        EXPECT_NEAR(paper.width(), 420 * zoom, 2);
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            screen.save(QStringLiteral("%1/texts-page-%2.png").arg(keep).arg(zoom));
            paper.save(QStringLiteral("%1/texts-pdf-%2.png").arg(keep).arg(zoom));
        }

        const QPoint pan = widget.pan().toPoint();
        ASSERT_EQ(QPointF(pan), widget.pan()) << "whole pixels, so that both images share their grid";
        for (const TextWindow& text : windows()) {
            SCOPED_TRACE(text.what);
            const QRect window(
                (text.windowMm.topLeft() * zoom).toPoint(), (text.windowMm.bottomRight() * zoom).toPoint());
            const QRect onPage = inkBox(screen, window.translated(pan)).translated(-pan);
            const QRect onPaper = inkBox(paper, window);
            ASSERT_FALSE(onPaper.isNull());
            ASSERT_FALSE(onPage.isNull());
            const std::string both
                = "page " + describe(onPage).toStdString() + ", paper " + describe(onPaper).toStdString();
            EXPECT_LE(std::abs(onPage.left() - onPaper.left()), 2) << both;
            EXPECT_LE(std::abs(onPage.right() - onPaper.right()), 2) << both;
            EXPECT_LE(std::abs(onPage.top() - onPaper.top()), 2) << both;
            EXPECT_LE(std::abs(onPage.bottom() - onPaper.bottom()), 2) << both;
            if (text.what == "150 turned") {
                for (const QRect& box : { onPage, onPaper }) {
                    EXPECT_NEAR(box.width(), digitsHigh * zoom, 1.5) << both;
                    EXPECT_NEAR(box.height(), digitsWide * zoom, 1.5) << both;
                }
            }
        }
    }
}

} // namespace
} // namespace velto
