// The drawing view on the sheet the console generates for the real bent
// clamp (azv_clamp.step) with its overall sizes and bend callouts: its badge, its projected
// dimensions dropped in place, and its painting against the PDF export of the
// same report rendered by poppler.
#include "sheet/export/SheetExportCommon.h"
#include "sheet/export/SheetPdfExport.h"
#include "sheet/view/DrawingViewWidget.h"

#include "tests/sheet/view/SheetViewFixture.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace velto {
namespace {

// Whether a pixel within `radius` of a point is dark ink.
bool inkNear(const QImage& image, const QPointF& at, int radius = 2)
{
    const QPoint centre = at.toPoint();
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = centre + QPoint(dx, dy);
            // Any ink on the white paper: a thin line that falls on a pixel
            // boundary is spread over two rows at half strength.
            if (image.valid(p) && image.pixelColor(p).lightness() < 230)
                return true;
        }
    }
    return false;
}

TEST(DrawingViewRealPart, BadgeAndDroppedDimensionsOfTheClampSheet)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const DrawingReport* report = test::clampSheet();
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->success) << report->error.toStdString();
    DrawingViewWidget widget;
    test::showSheet(widget, *report);
    EXPECT_DOUBLE_EQ(widget.zoom(), 2.0) << "A3 landscape";
    widget.setTool(DrawingViewWidget::LineTool);
    EXPECT_EQ(widget.statusText(), "A3  1:2  3 views  7 projected dims  |  Line");
    widget.setTool(DrawingViewWidget::MoveViewTool);
    EXPECT_EQ(widget.statusText(), "A3  1:2  3 views  7 projected dims");

    std::vector<DrawingDimensionPlacementRequest> requests;
    widget.setDimensionPlacementHandler([&](const DrawingDimensionPlacementRequest& request) {
        requests.push_back(request);
        return true;
    });
    widget.setTool(DrawingViewWidget::SelectTool);
    int clicked = 0;
    for (const ProjectedDimension& dimension : report->projectedDimensions.dimensions) {
        if (!dimension.isProjected())
            continue;
        const bool lineWork = dimension.lineWork.kind != LineWorkKind::None;
        const QPointF text = lineWork ? dimension.lineWork.textAnchor : dimension.textPoint;
        const QPoint at = test::pixelAt(widget, text);
        QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(widget.selectedDimensionId(), dimension.sourceDimensionId);
        ASSERT_EQ(requests.size(), static_cast<size_t>(clicked)) << "a click only selects";
        // Dragged by 4 pixels to the right: 2 mm at this zoom.
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, at);
        test::moveMouse(widget, at + QPoint(4, 0), Qt::LeftButton);
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, at + QPoint(4, 0));
        ++clicked;
        ASSERT_EQ(requests.size(), static_cast<size_t>(clicked));
        const DrawingDimensionPlacementRequest& request = requests.back();
        EXPECT_EQ(request.dimensionId, dimension.sourceDimensionId);
        EXPECT_EQ(request.viewId, dimension.viewId);
        EXPECT_NEAR(request.sheetPoint.x(), text.x() + 4.0 / widget.zoom(), 1e-6);
        EXPECT_NEAR(request.sheetPoint.y(), text.y(), 1e-6);
        EXPECT_EQ(request.lineWorkKind, static_cast<int>(dimension.lineWork.kind));
    }
    EXPECT_EQ(clicked, 7);
}

// The screen and the PDF draw the same sheet by their own rules; at 2
// pixels per mm both put every view line and every dimension text in the
// same place. Set VELTO_SHEET_VIEW_IMAGES to a folder to keep both images.
TEST(DrawingViewRealPart, ScreenAndPdfShowTheSameSheet)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const DrawingReport* report = test::clampSheet();
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->success);

    DrawingViewWidget widget;
    test::showSheet(widget, *report);
    const QImage screen = widget.grab().toImage();

    const QString pdf = test::tempPath("clamp.pdf");
    QString error;
    ASSERT_TRUE(exportDrawingPdf(*report, pdf, &error)) << error.toStdString();
    // 2 pixels per mm: 50.8 dots per inch.
    const QString stem = test::tempPath("clamp");
    QProcess poppler;
    poppler.start("pdftoppm", { "-r", "50.8", "-png", "-singlefile", pdf, stem });
    ASSERT_TRUE(poppler.waitForFinished(120000));
    ASSERT_EQ(poppler.exitCode(), 0) << poppler.readAllStandardError().toStdString();
    const QImage page(stem + ".png");
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 840, 2);
    EXPECT_NEAR(page.height(), 594, 2);

    const QString keep = qEnvironmentVariable("VELTO_SHEET_VIEW_IMAGES");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        screen.save(keep + "/clamp-screen.png");
        page.save(keep + "/clamp-pdf.png");
        // Each view up close at 6 pixels per mm, on screen and on the page.
        DrawingViewWidget close;
        close.resize(420 * 6 + 88, 297 * 6 + 88);
        close.setDrawing(*report);
        close.fitToSheet();
        const QImage closeScreen = close.grab().toImage();
        for (const DrawingViewPlacement& view : report->layout.sheetLayout.views) {
            const QRectF r = view.sheetBoundsMm.adjusted(-15, -15, 15, 15);
            const QRect pixels(
                (r.topLeft() * close.zoom() + close.pan()).toPoint(), (r.size() * close.zoom()).toSize());
            closeScreen.copy(pixels).save(keep + "/clamp-screen-" + view.id + ".png");
            QProcess crop;
            crop.start("pdftoppm",
                { "-r", "152.4", "-png", "-singlefile", "-x", QString::number(qRound(r.left() * 6)), "-y",
                    QString::number(qRound(r.top() * 6)), "-W", QString::number(qRound(r.width() * 6)), "-H",
                    QString::number(qRound(r.height() * 6)), pdf, keep + "/clamp-pdf-" + view.id });
            crop.waitForFinished(120000);
        }
    }

    // The screen puts sheet point p at 2p + (44, 53); the page at 2p.
    const QPointF origin = widget.pan();
    int segments = 0;
    int screenMisses = 0;
    int pageMisses = 0;
    const auto check = [&](const QPointF& point) {
        ++segments;
        screenMisses += inkNear(screen, point * 2.0 + origin) ? 0 : 1;
        pageMisses += inkNear(page, point * 2.0) ? 0 : 1;
    };
    // The page and the screen draw a view's arcs and ellipses whole: the
    // middle of each is on both.
    forEachSheetInk(
        *report,
        [&](const QPointF& a, const QPointF& b, SheetLineInk ink) {
            if (ink == SheetLineInk::Visible && QLineF(a, b).length() >= 2.0)
                check((a + b) / 2.0);
        },
        [&](const SheetArc& arc) {
            if (arc.ink == SheetLineInk::Visible && arc.radius * std::abs(arc.sweep) >= 2.0)
                check(arc.pointAt(arc.startAngle + arc.sweep / 2.0));
        },
        [&](const SheetEllipse& ellipse) {
            double length = 0.0;
            for (int i = 0; i < 16; ++i)
                length += QLineF(ellipse.pointAt(ellipse.start + ellipse.sweep * i / 16.0),
                    ellipse.pointAt(ellipse.start + ellipse.sweep * (i + 1) / 16.0))
                              .length();
            if (ellipse.ink == SheetLineInk::Visible && length >= 2.0)
                check(ellipse.pointAt(ellipse.start + ellipse.sweep / 2.0));
        });
    EXPECT_GT(segments, 20);
    EXPECT_EQ(screenMisses, 0) << segments;
    EXPECT_EQ(pageMisses, 0) << segments;

    for (const ProjectedDimension& dimension : report->projectedDimensions.dimensions) {
        if (!dimension.isProjected() || dimension.lineWork.kind == LineWorkKind::None)
            continue;
        const QPointF start = dimension.lineWork.lineStart;
        const QPointF end = dimension.lineWork.lineEnd;
        // A quarter along the dimension line, clear of its text.
        const QPointF onLine = start + (end - start) * 0.25;
        EXPECT_TRUE(inkNear(screen, onLine * 2.0 + origin)) << dimension.text.toStdString();
        EXPECT_TRUE(inkNear(page, onLine * 2.0)) << dimension.text.toStdString();
        EXPECT_TRUE(inkNear(screen, dimension.lineWork.textAnchor * 2.0 + origin, 6)) << dimension.text.toStdString();
        EXPECT_TRUE(inkNear(page, dimension.lineWork.textAnchor * 2.0, 6)) << dimension.text.toStdString();
    }
    // The title block's top-left corner on both.
    const QPointF corner = report->layout.sheetLayout.sheetRects.titleBlockRect.topLeft();
    EXPECT_TRUE(inkNear(screen, corner * 2.0 + origin));
    EXPECT_TRUE(inkNear(page, corner * 2.0));
}

} // namespace
} // namespace velto
