// The window does what the user means, with real mouse and key events on a
// virtual X server: what is not drawn takes no click, one action is one undo
// step, and the frame and title-block commands say what they did. Every pixel
// clicked is one the view paints, found from its own painting.
#include "app/MainWindow.h"

#include "app/RibbonButton.h"
#include "app/RibbonWidget.h"
#include "app/TabStripWidget.h"
#include "app/TitleBarWidget.h"
#include "app/ToastWidget.h"
#include "sheet/SketchEntity.h"
#include "sheet/TitleBlockState.h"
#include "sheet/view/DrawingViewWidget.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/ViewerClicks.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using velto::test::clickRibbon;
using velto::test::ModalScript;
using velto::test::selectTab;
using velto::test::tempPath;
using velto::test::toastText;
using Mode = OcctViewerWidget::MeasureMode;

namespace {

// A block with two holes on one line, dimensioned by "Dimension Holes" (size
// callout and positions), opened as a user opens it.
std::unique_ptr<MainWindow> windowWithHoleDimensions()
{
    QSettings().setValue(QStringLiteral("dimensions/holePositionStyle"), QStringLiteral("point-distance"));
    auto window = velto::test::windowWithHoledBlock(QStringLiteral("intent block.step"));
    window->onRibbonCommand(QStringLiteral("d-holes"), false);
    EXPECT_GE(window->viewerWidget()->dimensionRecords().size(), 2u);
    return window;
}

// Pixels that differ between two paintings.
int differingPixels(const QImage& a, const QImage& b, std::vector<QPoint>* where = nullptr)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                if (where)
                    where->push_back(QPoint(x, y));
            }
    return count;
}

// A pixel the dimensions paint: the one with the most painted neighbours
// (inside a text or an arrowhead), away from the view's edges. The overlay
// lies exactly over the view, so its pixel is the view's.
std::optional<QPoint> paintedDimensionPixel(OcctViewerWidget& viewer)
{
    const QImage shown = velto::test::viewPixels(viewer);
    viewer.setDimensionsVisible(false);
    const QImage hidden = velto::test::viewPixels(viewer);
    viewer.setDimensionsVisible(true);
    std::vector<QPoint> painted;
    if (differingPixels(shown, hidden, &painted) <= 0) {
        shown.save(tempPath(QStringLiteral("no-dimension-drawn.png")));
        ADD_FAILURE() << "no dimension drawn; the view is kept in " << tempPath("no-dimension-drawn.png").toStdString();
        return std::nullopt;
    }
    std::optional<QPoint> best;
    int bestCount = -1;
    for (const QPoint& p : painted) {
        if (p.x() < 6 || p.y() < 6 || p.x() > shown.width() - 7 || p.y() > shown.height() - 7)
            continue;
        int count = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (shown.pixel(p.x() + dx, p.y() + dy) != hidden.pixel(p.x() + dx, p.y() + dy))
                    ++count;
        if (count > bestCount) {
            bestCount = count;
            best = p;
        }
    }
    return best;
}

// Clicks the view at `pixel` and tells which modal widget or menu opened
// (its class name), empty when none did; the widget is closed.
QString clickAndSeeWhatOpens(OcctViewerWidget& viewer, const QPoint& pixel)
{
    QString opened;
    ModalScript script;
    script.then([&opened](QWidget* widget) {
        opened = QString::fromLatin1(widget->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else
            widget->close();
    });
    script.run([&] { QTest::mouseClick(&viewer, Qt::LeftButton, Qt::NoModifier, pixel); });
    return opened;
}

} // namespace

// With Show Dimensions off, a click where a dimension was drawn selects and
// opens nothing, with the first mark armed and with Area armed alike; shown
// again, the same click opens that dimension's menu. Hole Dims off hides the
// hole dimensions only, and they too take no click.
TEST(WindowIntent, WhatIsNotDrawnTakesNoClick)
{
    auto window = windowWithHoleDimensions();
    OcctViewerWidget* viewer = window->viewerWidget();
    // Overall sizes, which are no hole dimensions.
    window->commandLineEdit()->setText(QStringLiteral("dimension overall"));
    window->runCommandLine();
    const std::optional<QPoint> pixel = paintedDimensionPixel(*viewer);
    ASSERT_TRUE(pixel.has_value());

    EXPECT_EQ(clickAndSeeWhatOpens(*viewer, *pixel), QStringLiteral("QMenu")) << "the drawn dimension answers";
    EXPECT_EQ(viewer->selectedDimensions().size(), 1u);

    selectTab(*window, QStringLiteral("VIEW"));
    clickRibbon(*window, "dimensions");
    ASSERT_FALSE(viewer->dimensionsVisible());
    viewer->setSelectedDimensions({});
    EXPECT_EQ(clickAndSeeWhatOpens(*viewer, *pixel), QString());
    EXPECT_TRUE(viewer->selectedDimensions().empty());
    selectTab(*window, QStringLiteral("MEASURE"));
    clickRibbon(*window, "m-area");
    EXPECT_EQ(clickAndSeeWhatOpens(*viewer, *pixel), QString());
    EXPECT_TRUE(viewer->selectedDimensions().empty());

    // Hole dimensions off: no hole dimension is hit where it was drawn.
    selectTab(*window, QStringLiteral("VIEW"));
    clickRibbon(*window, "dimensions");
    const QImage all = velto::test::viewPixels(*viewer);
    clickRibbon(*window, "holedims");
    EXPECT_EQ(toastText(*window), QStringLiteral("Hole dimensions off"));
    const QImage withoutHoles = velto::test::viewPixels(*viewer);
    std::vector<QPoint> holePixels;
    differingPixels(all, withoutHoles, &holePixels);
    ASSERT_FALSE(holePixels.empty());
    for (const QPoint& p : { holePixels.front(), holePixels[holePixels.size() / 2], holePixels.back() }) {
        const QString opened = clickAndSeeWhatOpens(*viewer, p);
        if (!opened.isEmpty()) {
            // Only an overall size drawn right there may answer.
            ASSERT_EQ(viewer->selectedDimensions().size(), 1u);
            const velto::DimensionRecord* record = viewer->dimensionRecords().find(viewer->selectedDimensions()[0]);
            ASSERT_NE(record, nullptr);
            EXPECT_FALSE(record->intentKey.startsWith(QLatin1String("holes/"))) << record->id.toStdString();
        }
    }
    clickRibbon(*window, "holedims");
    EXPECT_TRUE(viewer->holeDimensionsVisible());
}

// Reset Positions puts every text back in one step: one Undo brings all the
// places back, the next undoes the edit before.
TEST(WindowIntent, ResetPositionsIsOneUndoStep)
{
    auto window = windowWithHoleDimensions();
    OcctViewerWidget* viewer = window->viewerWidget();
    std::vector<velto::DimensionRecord> records = viewer->dimensionRecords().toVector();
    ASSERT_GE(records.size(), 2u);
    // Two texts the user moved, one edit each.
    for (std::size_t i = 0; i < 2; ++i) {
        velto::DimensionRecord moved = records[i];
        moved.placement.hasTextPosition = true;
        moved.placement.textPosition = gp_Pnt(200.0 + 10.0 * static_cast<double>(i), 150.0, 0.0);
        moved.placement.placementPinned = true;
        ASSERT_TRUE(viewer->session().updateDimension(moved));
    }
    const std::vector<velto::DimensionRecord> before = viewer->dimensionRecords().toVector();

    selectTab(*window, QStringLiteral("EDIT"));
    clickRibbon(*window, "e-reset");
    EXPECT_EQ(toastText(*window), QStringLiteral("Annotation positions reset"));
    for (const velto::DimensionRecord& record : viewer->dimensionRecords())
        EXPECT_FALSE(record.placement.hasTextPosition) << record.id.toStdString();

    QToolButton* undo = window->titleBarWidget()->findChild<QToolButton*>(QStringLiteral("undoButton"));
    ASSERT_NE(undo, nullptr);
    QTest::mouseClick(undo, Qt::LeftButton);
    const std::vector<velto::DimensionRecord> after = viewer->dimensionRecords().toVector();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].placement.hasTextPosition, before[i].placement.hasTextPosition) << i;
        EXPECT_LT(after[i].placement.textPosition.Distance(before[i].placement.textPosition), 1e-9) << i;
    }
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_GT(viewer->dimensionRecords()[1].placement.textPosition.Distance(gp_Pnt(210.0, 150.0, 0.0)), 1e-6)
        << "the second move is the step before";

    // Nothing placed by hand: nothing to reset, and no undo step.
    clickRibbon(*window, "e-reset");
    clickRibbon(*window, "e-reset");
    EXPECT_EQ(toastText(*window), QStringLiteral("No annotation has a position of its own to reset"));
}

// With no frame template anywhere, the frame menu says there was nothing to
// do; the built-in title block's Edit Values says what that block is; a field
// added to a new template leaves the built-in block on the sheet.
TEST(WindowIntent, FrameAndTitleBlockCommandsSayWhatTheyDid)
{
    const velto::test::ScopedEnv data("XDG_DATA_HOME", tempPath(QStringLiteral("no-frames")).toLocal8Bit());
    QDir(tempPath(QStringLiteral("no-frames"))).removeRecursively();
    auto window = windowWithHoleDimensions();
    selectTab(*window, QStringLiteral("2D DRAWING"));
    window->showDrawingPage();
    ASSERT_TRUE(window->isDrawingPageShown());
    velto::DrawingViewWidget* sheet = window->drawingViewWidget();
    if (!sheet->frameEntities().empty())
        GTEST_SKIP() << "a frame template lies beside the test program";

    window->onRibbonCommand(QStringLiteral("2d-frame-reload"), false);
    EXPECT_TRUE(toastText(*window).startsWith(QStringLiteral("No frame templates in ")))
        << toastText(*window).toStdString();
    window->onRibbonCommand(QStringLiteral("2d-frame-unlock"), false);
    EXPECT_EQ(toastText(*window), QStringLiteral("No frame template on this drawing: nothing to unlock"));
    EXPECT_FALSE(velto::hasFrameOverrides(sheet->sketchEntities()));
    window->onRibbonCommand(QStringLiteral("2d-frame-reset"), false);
    EXPECT_EQ(toastText(*window), QStringLiteral("The frame has no changes of this project: nothing to reset"));

    window->onRibbonCommand(QStringLiteral("tb-values"), false);
    EXPECT_TRUE(toastText(*window).startsWith(QStringLiteral("The built-in title block shows")))
        << toastText(*window).toStdString();

    window->onRibbonCommand(QStringLiteral("tb-edit-tmpl"), true);
    ASSERT_EQ(sheet->mode(), velto::DrawingViewWidget::TemplateLayoutMode);
    ModalScript script;
    script.then([](QWidget* dialog) {
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            if (edit->text().isEmpty())
                edit->setText(QStringLiteral("part_no"));
        qobject_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_TRUE(script.run([&] { window->onRibbonCommand(QStringLiteral("tb-add-field"), false); }));
    ASSERT_EQ(sheet->titleBlock().titleTemplate.fields.size(), 1u);
    EXPECT_TRUE(velto::drawsStandardTitleBlock(sheet->titleBlock())) << "the built-in block stays beside the draft";
}

// Smaller answers: a reply of many lines goes to the toast whole, where it
// wraps, and the status bar names its first line.
TEST(WindowIntent, AHelpReplyIsShownWhole)
{
    auto window = velto::test::shownWindow();
    QLineEdit* line = window->commandLineEdit();
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("help"));
    QTest::keyClick(line, Qt::Key_Return);
    const QString reply = window->lastCommandReply().trimmed();
    ASSERT_GE(reply.count(QLatin1Char('\n')), 5);
    EXPECT_GE(toastText(*window).count(QLatin1Char('\n')), 5) << "the lines stay lines";
    EXPECT_TRUE(toastText(*window).startsWith(reply.section(QLatin1Char('\n'), 0, 0)));
    EXPECT_EQ(window->statusBar()->currentMessage(), reply.section(QLatin1Char('\n'), 0, 0).simplified());
}
