// The drawing page's dialogs, each closed by OK or Cancel, and then the sheet
// used as before: a line drawn with the ribbon's Line tool by two clicks on
// the page lands in the sketch.
#include "app/MainWindow.h"

#include "app/RibbonButton.h"
#include "app/RibbonWidget.h"
#include "sheet/SketchEntity.h"
#include "sheet/TitleBlockTemplateStore.h"
#include "sheet/view/DrawingViewWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using velto::DrawingViewWidget;
using velto::test::answerDialog;
using velto::test::okOf;

// The widget pixel of a sheet point, rounded as a mouse hits it.
QPoint pixelAt(const DrawingViewWidget& sheet, const QPointF& mm)
{
    return (mm * sheet.zoom() + sheet.pan()).toPoint();
}

void cancel(QDialog* dialog)
{
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
}

// A shop's title block of two fields, stored where the window looks for
// templates.
void storeShopTemplate()
{
    velto::TitleBlockTemplate shop;
    shop.id = QStringLiteral("shop");
    shop.name = QStringLiteral("Shop");
    shop.paper = QStringLiteral("A4");
    shop.orientation = QStringLiteral("landscape");
    const char* const ids[] = { "drawing_no", "part_name" };
    for (int i = 0; i < 2; ++i) {
        velto::TitleBlockField field;
        field.id = QString::fromLatin1(ids[i]);
        field.label = field.id;
        field.x = 5;
        field.y = 5 + 12 * i;
        field.width = 80;
        field.height = 10;
        shop.fields.push_back(field);
    }
    QString error;
    ASSERT_TRUE(velto::saveTitleBlockTemplate(shop, &error)) << error.toStdString();
}

struct DialogRow {
    const char* name;
    // The Line tool armed before the dialog rather than after it.
    bool lineArmedBefore;
    // The row runs while the title block's template is being edited (Edit
    // Template on), where a press beside every field acts with the tool.
    bool templateEditing;
    std::function<void(MainWindow&)> open;
    std::function<void(QDialog*)> answer;
};

} // namespace

TEST(SheetAfterDialogsWindow, EveryDialogOfThePageLeavesTheToolsWorking)
{
    velto::test::ScopedEnv templates(
        "VELTO_TITLE_BLOCK_TEMPLATE_DIR", velto::test::tempPath(QStringLiteral("title-blocks")).toLocal8Bit());
    storeShopTemplate();
    auto window = velto::test::windowWithHoledBlock(QStringLiteral("sheet dialogs block.step"));
    QTest::mouseClick(window->drawingPageButton(), Qt::LeftButton);
    ASSERT_TRUE(window->isDrawingPageShown());
    velto::test::selectTab(*window, QStringLiteral("2D DRAWING"));
    DrawingViewWidget* sheet = window->drawingViewWidget();
    ASSERT_TRUE(sheet->hasDrawing());

    const auto command
        = [](const char* id) { return [id](MainWindow& w) { w.runDrawingRibbonCommand(QLatin1String(id)); }; };
    const auto chooseShop = [](QDialog* dialog) {
        dialog->findChild<QListWidget*>()->setCurrentRow(0);
        okOf(dialog)->click();
    };
    const auto typeValue = [](QDialog* dialog) {
        auto* table = dialog->findChild<QTableWidget*>();
        qobject_cast<QLineEdit*>(table->cellWidget(0, 1))->setText(QStringLiteral("VT-7"));
        okOf(dialog)->click();
    };
    const auto widen = [](QDialog* dialog) {
        dialog->findChildren<QDoubleSpinBox*>().at(0)->setValue(190.0);
        okOf(dialog)->click();
    };
    const DialogRow rows[] = {
        { "Choose Title Block Template, OK", false, false, command("tb-choose"), chooseShop },
        { "Edit Values, OK with a value typed", false, false, command("tb-values"), typeValue },
        { "Edit Values, OK unchanged", false, false, command("tb-values"), [](QDialog* d) { okOf(d)->click(); } },
        { "Edit Values, Cancel", false, false, command("tb-values"), cancel },
        { "Edit Values, OK, Line armed before", true, false, command("tb-values"),
            [](QDialog* d) { okOf(d)->click(); } },
        { "Edit Values, Cancel, Line armed before", true, false, command("tb-values"), cancel },
        { "Edit Values, OK, Line armed while editing the template", true, true, command("tb-values"),
            [](QDialog* d) { okOf(d)->click(); } },
        { "Title Block Size, OK", false, false, command("tb-layout"), widen },
        { "Title Block Size, Cancel", true, false, command("tb-layout"), cancel },
        { "Choose Title Block Template, Cancel", false, false, command("tb-choose"), cancel },
        { "Export 2D Drawing, Cancel", true, false, [](MainWindow& w) { w.exportDrawing(true); },
            [](QDialog* d) { d->reject(); } },
    };
    int row = 0;
    for (const DialogRow& dialogRow : rows) {
        SCOPED_TRACE(dialogRow.name);
        ++row;
        RibbonButton* line = window->ribbonWidget()->button(QStringLiteral("2d-line"));
        ASSERT_NE(line, nullptr);
        // Each row starts with no tool, as after Esc.
        QTest::keyClick(sheet, Qt::Key_Escape);
        ASSERT_EQ(sheet->tool(), DrawingViewWidget::PanTool);
        if (dialogRow.templateEditing)
            window->runDrawingRibbonCommand(QStringLiteral("tb-edit-tmpl"));
        if (dialogRow.lineArmedBefore)
            QTest::mouseClick(line, Qt::LeftButton);
        ASSERT_TRUE(answerDialog<QDialog>([&] { dialogRow.open(*window); }, dialogRow.answer)) << "no dialog came";
        if (!dialogRow.lineArmedBefore)
            QTest::mouseClick(line, Qt::LeftButton);
        ASSERT_EQ(sheet->tool(), DrawingViewWidget::LineTool);

        // Rows 8 mm apart near the paper's top-left corner, clear of the
        // title block in the bottom-right one.
        const QPointF from(40.0, 20.0 + 8.0 * row);
        const QPointF to(90.0, 20.0 + 8.0 * row);
        const std::size_t before = sheet->sketchEntities().size();
        QTest::mouseClick(sheet, Qt::LeftButton, Qt::NoModifier, pixelAt(*sheet, from));
        QTest::mouseClick(sheet, Qt::LeftButton, Qt::NoModifier, pixelAt(*sheet, to));
        ASSERT_EQ(sheet->sketchEntities().size(), before + 1) << "the clicks drew nothing";
        const velto::SketchEntity& drawn = sheet->sketchEntities().back();
        EXPECT_EQ(drawn.kind, static_cast<int>(velto::SketchEntityKind::Line));
        // Within a pixel of where the clicks were.
        const double pixel = 1.0 / sheet->zoom();
        EXPECT_NEAR(drawn.a.x(), from.x(), pixel);
        EXPECT_NEAR(drawn.a.y(), from.y(), pixel);
        EXPECT_NEAR(drawn.b.x(), to.x(), pixel);
        EXPECT_NEAR(drawn.b.y(), to.y(), pixel);
        if (dialogRow.templateEditing) {
            EXPECT_EQ(sheet->mode(), DrawingViewWidget::TemplateLayoutMode) << "the template editing went on";
            window->runDrawingRibbonCommand(QStringLiteral("tb-edit-tmpl"));
        }
    }
    // The values typed went in: the dialog itself still did its work.
    EXPECT_EQ(velto::titleBlockValue(sheet->titleBlock().values, QStringLiteral("drawing_no")), QStringLiteral("VT-7"));
    ASSERT_TRUE(window->drawingTitleBlockSizeOverride().has_value());
    EXPECT_DOUBLE_EQ(window->drawingTitleBlockSizeOverride()->width(), 190.0);
}
