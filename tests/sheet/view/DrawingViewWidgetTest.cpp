// The drawing view's state, view transform and painting on the hand-made A3
// sheet of SheetReportFixture, shown at exactly 2 pixels per mm.
#include "sheet/view/DrawingViewWidget.h"

#include "tests/sheet/SheetReportFixture.h"
#include "tests/sheet/view/SheetViewFixture.h"
#include "tests/support/PlaceholderTranslator.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace velto {
namespace {

using test::kSheetWidgetHeight;
using test::kSheetWidgetWidth;
using test::sampleSheetReport;
using test::showSheet;

const QColor kBackground(226, 231, 238);
const QColor kPaper(252, 253, 252);

bool near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string describe(const QColor& c)
{
    return QString("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

// A wheel step at a widget position; whether the widget accepted it.
bool wheel(DrawingViewWidget& widget, const QPointF& at, int verticalDelta)
{
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, verticalDelta), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    event.setAccepted(false);
    QApplication::sendEvent(&widget, &event);
    return event.isAccepted();
}

// The darkest pixel within `radius` of a point: a 1-pixel stroke need not
// cross the rounded pixel itself.
QColor darkest(const QImage& image, const QPoint& at, int radius = 1)
{
    QColor result = Qt::white;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QColor c = image.pixelColor(at + QPoint(dx, dy));
            if (c.lightness() < result.lightness())
                result = c;
        }
    }
    return result;
}

QImage paint(DrawingViewWidget& widget)
{
    return widget.grab().toImage();
}

TEST(DrawingViewWidget, WithoutADrawingOnlyTheBackgroundAndItsMessageArePainted)
{
    DrawingViewWidget widget;
    widget.resize(400, 300);
    // Sketch and frame entities far from the middle: they must not show.
    widget.setSketchEntities(test::sampleFrameEntities());
    widget.setFrameEntities(test::sampleFrameEntities());
    widget.setTool(DrawingViewWidget::LineTool);
    for (const DrawingReport& report : { DrawingReport(), [] {
                                            DrawingReport failed = sampleSheetReport();
                                            failed.success = false;
                                            return failed;
                                        }() }) {
        widget.setDrawing(report);
        EXPECT_FALSE(widget.hasDrawing());
        const QImage image = paint(widget);
        int message = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) == kBackground)
                    continue;
                // "No 2D drawing" in 12 pt, centred: well within a band
                // around the middle.
                ASSERT_LT(std::abs(y - 150), 20) << x << ", " << y;
                ASSERT_LT(std::abs(x - 200), 120) << x << ", " << y;
                ++message;
            }
        }
        EXPECT_GT(message, 50) << "the message is painted";
    }
}

TEST(DrawingViewWidget, FitsThePaperCentredAndPaintsPaperShadowAndBackground)
{
    DrawingViewWidget widget;
    widget.resize(kSheetWidgetWidth, kSheetWidgetHeight);
    widget.setDrawing(sampleSheetReport());
    // Fitted at the first paint.
    const QImage image = paint(widget);
    EXPECT_DOUBLE_EQ(widget.zoom(), 2.0);
    EXPECT_EQ(widget.pan(), QPointF(44, 53));
    // The paper's centre (210, 148.5) mm, away from every line of the sheet.
    EXPECT_EQ(image.pixelColor(464, 350), kPaper) << describe(image.pixelColor(464, 350));
    EXPECT_EQ(image.pixelColor(3, kSheetWidgetHeight - 3), kBackground);
    // Right of the paper (which ends at x = 884), inside the shadow moved by
    // (8, 10): (170, 180, 194) at alpha 80 over the background.
    const QColor shadow = image.pixelColor(888, 400);
    EXPECT_TRUE(near(shadow, QColor(208, 215, 224))) << describe(shadow);

    // The margin leaves 1 pixel of an 80-pixel widget: 1 / 420 mm is below
    // the smallest zoom.
    DrawingViewWidget small;
    small.resize(80, 80);
    small.setDrawing(sampleSheetReport());
    small.fitToSheet();
    EXPECT_DOUBLE_EQ(small.zoom(), 0.05);
    EXPECT_NEAR(small.pan().x(), (80 - 420 * 0.05) / 2, 1e-9);
    EXPECT_NEAR(small.pan().y(), (80 - 297 * 0.05) / 2, 1e-9);
}

TEST(DrawingViewWidget, WheelZoomsAboutTheCursorWithinItsLimits)
{
    DrawingViewWidget empty;
    empty.resize(200, 200);
    EXPECT_FALSE(wheel(empty, QPointF(100, 100), 120)) << "without a drawing the parent gets the wheel";
    EXPECT_DOUBLE_EQ(empty.zoom(), 1.0);

    DrawingViewWidget widget;
    showSheet(widget, sampleSheetReport());
    // A zero delta zooms in; the paper's centre stays under the cursor at
    // (464, 350): pan = c - (c - pan) * 1.15.
    EXPECT_TRUE(wheel(widget, QPointF(464, 350), 0));
    EXPECT_NEAR(widget.zoom(), 2.3, 1e-12);
    EXPECT_NEAR(widget.pan().x(), 464 - 420 * 1.15, 1e-9);
    EXPECT_NEAR(widget.pan().y(), 350 - 297 * 1.15, 1e-9);
    EXPECT_TRUE(wheel(widget, QPointF(464, 350), -120));
    EXPECT_NEAR(widget.zoom(), 2.0, 1e-12);
    EXPECT_NEAR(widget.pan().x(), 44, 1e-9);

    // 2 x 1.15^15 passes 16: fifteen steps reach the limit, where a further
    // step changes neither zoom nor pan.
    for (int i = 0; i < 15; ++i)
        wheel(widget, QPointF(100, 100), 120);
    EXPECT_DOUBLE_EQ(widget.zoom(), 16.0);
    const QPointF panAtMax = widget.pan();
    EXPECT_TRUE(wheel(widget, QPointF(300, 300), 120));
    EXPECT_DOUBLE_EQ(widget.zoom(), 16.0);
    EXPECT_EQ(widget.pan(), panAtMax);
    for (int i = 0; i < 45; ++i)
        wheel(widget, QPointF(100, 100), -120);
    EXPECT_DOUBLE_EQ(widget.zoom(), 0.05);
    const QPointF panAtMin = widget.pan();
    EXPECT_TRUE(wheel(widget, QPointF(300, 300), -120));
    EXPECT_EQ(widget.pan(), panAtMin);
    // The user's view survives the next paint.
    paint(widget);
    EXPECT_DOUBLE_EQ(widget.zoom(), 0.05);
}

TEST(DrawingViewWidget, ANewDrawingKeepsTheViewOnlyOnTheSamePaper)
{
    const DrawingReport a3 = sampleSheetReport();
    DrawingReport slightlyWider = a3;
    slightlyWider.layout.sheetLayout.sheetRects.sheet.size.rwidth() += 1e-5;
    DrawingReport failed = a3;
    failed.success = false;
    const double fitted = 2.0;
    const double zoomed = 2.3;

    struct Case {
        const char* name;
        std::vector<const DrawingReport*> reports; // set one after the other, then painted
        double zoomAfterPaint;
    };
    const Case cases[] = {
        { "same paper", { &a3 }, zoomed },
        { "paper 1e-5 mm wider", { &slightlyWider }, 840 / (420 + 1e-5) },
        { "a failed report, then the same paper", { &failed, &a3 }, fitted },
        // The second call alone decides: the same paper as the one set last.
        { "another paper, then that paper again", { &slightlyWider, &slightlyWider }, zoomed },
    };
    for (const Case& c : cases) {
        DrawingViewWidget widget;
        showSheet(widget, a3);
        wheel(widget, QPointF(464, 350), 120);
        ASSERT_NEAR(widget.zoom(), zoomed, 1e-12);
        for (const DrawingReport* report : c.reports)
            widget.setDrawing(*report);
        paint(widget);
        EXPECT_NEAR(widget.zoom(), c.zoomAfterPaint, 1e-9) << c.name;
        if (c.zoomAfterPaint == zoomed)
            EXPECT_NEAR(widget.pan().x(), 464 - 420 * 1.15, 1e-9) << c.name;
    }
}

TEST(DrawingViewWidget, PanDragMovesTheSheetAndADoubleClickRefits)
{
    DrawingViewWidget widget;
    showSheet(widget, sampleSheetReport());
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(widget.cursor().shape(), Qt::ClosedHandCursor);
    test::moveMouse(widget, QPoint(330, 290), Qt::LeftButton);
    test::moveMouse(widget, QPoint(350, 280), Qt::LeftButton);
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(350, 280));
    EXPECT_EQ(widget.pan(), QPointF(44 + 50, 53 - 20));
    EXPECT_EQ(widget.cursor().shape(), Qt::OpenHandCursor);
    // Moving without a button no longer pans.
    test::moveMouse(widget, QPoint(10, 10));
    EXPECT_EQ(widget.pan(), QPointF(94, 33));
    paint(widget);
    EXPECT_EQ(widget.pan(), QPointF(94, 33)) << "a panned view is not refitted by a paint";

    // The middle button pans with any other tool.
    widget.setTool(DrawingViewWidget::LineTool);
    QTest::mousePress(&widget, Qt::MiddleButton, Qt::NoModifier, QPoint(300, 300));
    test::moveMouse(widget, QPoint(290, 300), Qt::MiddleButton);
    QTest::mouseRelease(&widget, Qt::MiddleButton, Qt::NoModifier, QPoint(290, 300));
    EXPECT_EQ(widget.pan(), QPointF(84, 33));
    EXPECT_EQ(widget.cursor().shape(), Qt::CrossCursor);
    EXPECT_TRUE(widget.sketchEntities().empty());

    widget.setTool(DrawingViewWidget::PanTool);
    QTest::mouseDClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(widget.pan(), QPointF(44, 53));
    EXPECT_DOUBLE_EQ(widget.zoom(), 2.0);
}

TEST(DrawingViewWidget, TemplateFieldsStackDownwardsAndActivateTheTemplate)
{
    DrawingViewWidget widget;
    TitleBlockField sized;
    sized.id = "drawn-by";
    sized.x = 100; // replaced
    sized.width = 30;
    sized.height = 4;
    widget.addTemplateField(sized);
    widget.addTemplateField(TitleBlockField());
    const std::vector<TitleBlockField>& fields = widget.titleBlock().titleTemplate.fields;
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_TRUE(widget.titleBlock().templateActive);
    EXPECT_EQ(QPointF(fields[0].x, fields[0].y), QPointF(2, 2));
    EXPECT_EQ(QSizeF(fields[0].width, fields[0].height), QSizeF(30, 4));
    EXPECT_EQ(QPointF(fields[1].x, fields[1].y), QPointF(2, 8));
    EXPECT_EQ(QSizeF(fields[1].width, fields[1].height), QSizeF(50, 6)) << "sizes that are not positive";

    TitleBlockState state;
    TitleBlockField last;
    last.x = 10;
    last.y = 20;
    last.width = 40;
    last.height = 6;
    state.titleTemplate.fields = { last };
    widget.setTitleBlock(state);
    widget.addTemplateField(TitleBlockField());
    EXPECT_EQ(
        QPointF(widget.titleBlock().titleTemplate.fields.back().x, widget.titleBlock().titleTemplate.fields.back().y),
        QPointF(10, 28));

    widget.removeTemplateField(-1);
    widget.removeTemplateField(2);
    EXPECT_EQ(widget.titleBlock().titleTemplate.fields.size(), 2u) << "indexes out of range are ignored";
    widget.removeTemplateField(0);
    ASSERT_EQ(widget.titleBlock().titleTemplate.fields.size(), 1u);
    EXPECT_EQ(widget.titleBlock().titleTemplate.fields[0].y, 28);
}

TEST(DrawingViewWidget, ClearingKeepsToolModeAndTitleBlock)
{
    DrawingViewWidget widget;
    showSheet(widget, sampleSheetReport());
    widget.setSketchEntities(test::sampleSketchEntities());
    widget.setFrameEntities(test::sampleFrameEntities());
    widget.setTool(DrawingViewWidget::CircleTool);
    widget.setMode(DrawingViewWidget::TitleBlockValuesMode);
    TitleBlockState state;
    state.showBorder = false;
    state.templateId = "shop";
    widget.setTitleBlock(state);
    widget.clearDrawing();
    EXPECT_FALSE(widget.hasDrawing());
    EXPECT_TRUE(widget.sketchEntities().empty());
    EXPECT_TRUE(widget.frameEntities().empty());
    EXPECT_DOUBLE_EQ(widget.zoom(), 1.0);
    EXPECT_EQ(widget.pan(), QPointF());
    EXPECT_EQ(widget.tool(), DrawingViewWidget::CircleTool);
    EXPECT_EQ(widget.mode(), DrawingViewWidget::TitleBlockValuesMode);
    EXPECT_FALSE(widget.titleBlock().showBorder);
    EXPECT_EQ(widget.titleBlock().templateId, "shop");
    // The next drawing is fitted.
    widget.setDrawing(sampleSheetReport());
    paint(widget);
    EXPECT_DOUBLE_EQ(widget.zoom(), 2.0);
}

TEST(DrawingViewWidget, StatusBadgeNamesPaperScaleCountsAndTheDrawingTool)
{
    DrawingViewWidget widget;
    showSheet(widget, sampleSheetReport());
    const QString base = "A3  1:1  2 views  5 projected dims";
    const std::pair<int, QString> cases[] = {
        { DrawingViewWidget::PanTool, base },
        { DrawingViewWidget::SelectTool, base + "  |  Select" },
        { DrawingViewWidget::LineTool, base + "  |  Line" },
        { DrawingViewWidget::CircleTool, base + "  |  Circle" },
        { DrawingViewWidget::TrimTool, base + "  |  Trim" },
        { DrawingViewWidget::TextTool, base + "  |  Text" },
        { DrawingViewWidget::NoteTool, base + "  |  Note" },
        { DrawingViewWidget::EditTextTool, base + "  |  Edit Text" },
        { DrawingViewWidget::MoveViewTool, base },
    };
    for (const auto& [tool, text] : cases) {
        widget.setTool(tool);
        EXPECT_EQ(widget.statusText(), text) << tool;
    }
    // The badge: dark fill from (12, 12) in the widget's corner, over the
    // background.
    const QImage image = paint(widget);
    // Its padding left of the text: (31, 36, 44) at alpha 218 over the
    // background.
    EXPECT_TRUE(near(image.pixelColor(14, 22), QColor(59, 64, 72), 3)) << describe(image.pixelColor(14, 22));
}

// The badge's words and the tool name are translated; the paper, scale and
// counts it carries read alike in every language.
TEST(DrawingViewWidget, TheBadgeIsTranslatedAroundItsValues)
{
    DrawingViewWidget widget;
    showSheet(widget, sampleSheetReport());
    widget.setTool(DrawingViewWidget::EditTextTool);
    test::PlaceholderTranslator translator;
    QCoreApplication::installTranslator(&translator);
    const QString translated = widget.statusText();
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(translated, QString::fromUtf8("\xE8\xA8\xB3 A3 1:1 2 5  |  \xE8\xA8\xB3"));
}

// The head of a note's leader points at a, the place the note is about: its
// strokes run from a back along the leader, towards the text at b.
TEST(DrawingViewWidget, ANoteArrowheadPointsAtItsPoint)
{
    DrawingReport report = sampleSheetReport();
    report.arrowSizeMm = 10; // 20 pixels at the fitted zoom
    DrawingViewWidget widget;
    showSheet(widget, report);
    SketchEntity note;
    note.id = "n";
    note.kind = static_cast<int>(SketchEntityKind::Note);
    note.a = { 300, 180 };
    note.b = { 340, 180 };
    note.text = "N";
    widget.setSketchEntities({ note });
    const QImage image = paint(widget);
    const QPoint a = test::pixelAt(widget, note.a);
    // Stroke ends 20 pixels along, 20 tan 15 = 5.4 pixels across; halfway
    // along they are 2.7 pixels off the leader.
    const auto dark = [&](int dx, int dy) { return darkest(image, a + QPoint(dx, dy)).lightness() < 160; };
    EXPECT_TRUE(dark(15, 4)) << "a stroke towards the text";
    EXPECT_TRUE(dark(15, -4));
    EXPECT_FALSE(dark(-15, 4)) << "nothing beyond the point";
    EXPECT_FALSE(dark(-15, -4));
}

TEST(DrawingViewWidget, PaintsOnlyProjectedDimensionsAndTheSelectionInBlue)
{
    DrawingReport report = sampleSheetReport();
    report.arrowSizeMm = 10; // heads 20 pixels long
    // Dimension d4 is hidden and lies exactly on d0; moved away it would
    // show where nothing else is drawn.
    report.projectedDimensions.dimensions[4].lineWork.lineStart = { 300, 200 };
    report.projectedDimensions.dimensions[4].lineWork.lineEnd = { 380, 200 };
    DrawingViewWidget widget;
    showSheet(widget, report);
    QImage image = paint(widget);
    for (int x = 310; x < 370; x += 10)
        EXPECT_EQ(image.pixelColor(test::pixelAt(widget, QPointF(x, 200))), kPaper) << x;
    // d0's dimension line at y = 108 mm, midway between its text and end.
    const QPoint onLine = test::pixelAt(widget, QPointF(70, 108));
    // A 1-pixel line between two pixel rows: the darker of the two.
    const QColor plain = darkest(image, onLine);
    EXPECT_LT(plain.lightness(), 170) << describe(plain);
    EXPECT_LT(std::abs(plain.blue() - plain.red()), 30) << describe(plain);

    widget.setTool(DrawingViewWidget::SelectTool);
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, onLine);
    EXPECT_EQ(widget.selectedDimensionId(), "d0");
    image = paint(widget);
    const QColor selected = darkest(image, onLine);
    EXPECT_GT(selected.blue() - selected.red(), 80) << describe(selected);
    // Its arrowheads keep the arrowhead colour: the head at (150, 108)
    // points right; 8 mm back its strokes are 8 tan 15 = 2.14 mm off the line.
    const QColor head = darkest(image, test::pixelAt(widget, QPointF(142, 108 + 8 * std::tan(M_PI / 12))));
    EXPECT_LT(head.lightness(), 160) << describe(head);
    EXPECT_LT(std::abs(head.blue() - head.red()), 30) << describe(head);
}

} // namespace
} // namespace velto
