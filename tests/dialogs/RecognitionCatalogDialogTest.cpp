/*
 * Exercises the bent sheet and box section catalogue dialogs, from typed text to rows and from
 * rows to stored settings. Each dialog receives a pair of load and save functions; tests fill the
 * store before construction, edit through the input line or the rows, and check the store after OK
 * or Cancel. The Cancel tests expect a store without any keys, so they depend on starting with an
 * empty one.
 */
#include "dialogs/BentSheetCatalogDialog.h"
#include "dialogs/BoxSectionCatalogDialog.h"
#include "session/RecognitionCatalogSettings.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The application's own store, as the window opens the dialogs with it.
BentSheetCatalogStore sheetStore()
{
    // The dialog loads and saves only through this pair, in this order.
    return { &velto::loadBentSheetCatalog, &velto::saveBentSheetCatalog };
}

BoxSectionCatalogStore sectionStore()
{
    return { &velto::loadBoxSectionCatalog, &velto::saveBoxSectionCatalog };
}

QStringList listTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Needs an item in every cell of the row, since item() returns null for a cell without one.
QStringList rowTexts(const QTableWidget* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << table->item(row, column)->text();
    return texts;
}

// Sends real key events, because Return in a dialog can also trigger its default button; the
// callers check that the dialog stays open.
void typeAndReturn(QLineEdit* input, const QString& text)
{
    input->clear();
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);
}

QVariant stored(const char* key)
{
    return QSettings().value(QLatin1String(key));
}

} // namespace

// Words that are not positive numbers are skipped without refusing the rest: "2.0 3.2 abc -1 4.5"
// adds three sizes.
TEST(BentSheetCatalogDialog, AddsEveryPositiveNumberOfTheInputAndClearsIt)
{
    BentSheetCatalogDialog dialog(sheetStore());
    dialog.show();
    typeAndReturn(dialog.input(), QStringLiteral("2.0 3.2 abc -1 4.5"));
    EXPECT_EQ(listTexts(dialog.thicknessList()), QStringList({ "2", "3.2", "4.5" }));
    EXPECT_TRUE(dialog.input()->text().isEmpty());
    // Return added; it did not also press OK.
    EXPECT_TRUE(dialog.isVisible());

    typeAndReturn(dialog.input(), QStringLiteral("   "));
    EXPECT_EQ(dialog.thicknessList()->count(), 3);
    // "1,5" is no number with the point as separator; "inf" and "nan" are no sizes.
    typeAndReturn(dialog.input(), QStringLiteral("3.2  1,5 inf nan 1.23456789"));
    // Duplicates are kept, so 3.2 appears twice. 1.23456789 is shortened to six significant
    // digits, and that shortened value is also what gets stored.
    EXPECT_EQ(listTexts(dialog.thicknessList()), QStringList({ "2", "3.2", "4.5", "3.2", "1.23457" }));

    // Selects 3.2 and 4.5 in rows 1 and 2. The second 3.2, in row 3, must survive, so removal goes
    // by row and not by value.
    dialog.thicknessList()->item(1)->setSelected(true);
    dialog.thicknessList()->item(2)->setSelected(true);
    QTest::mouseClick(
        velto::test::buttonWithText<QPushButton>(&dialog, QStringLiteral("Remove Selected")), Qt::LeftButton);
    EXPECT_EQ(listTexts(dialog.thicknessList()), QStringList({ "2", "3.2", "1.23457" }));

    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stored("recognition/bentSheetThicknessesJson").toString(), QStringLiteral("[2,3.2,1.23457]"));
    // The tolerance was not touched, so this is its default.
    EXPECT_DOUBLE_EQ(stored("recognition/bentSheetTolerance").toDouble(), 0.3);
    EXPECT_EQ(dialog.catalog().thicknesses, std::vector<double>({ 2.0, 3.2, 1.23457 }));
}

TEST(BentSheetCatalogDialog, OpensOnTheStoredCatalogueAndClampsItsTolerance)
{
    // A stored tolerance of 0 is below the field's minimum, so the dialog opens at 0.01 and OK
    // writes 0.01 back.
    velto::saveBentSheetCatalog({ { 1.6, 2.3 }, 0.0 });
    BentSheetCatalogDialog dialog(sheetStore());
    EXPECT_EQ(listTexts(dialog.thicknessList()), QStringList({ "1.6", "2.3" }));
    EXPECT_EQ(dialog.tolerance()->text(), QStringLiteral("0.01 mm"));
    dialog.thicknessList()->clear();
    dialog.accept();
    // An emptied catalogue is stored as an empty array.
    EXPECT_EQ(stored("recognition/bentSheetThicknessesJson").toString(), QStringLiteral("[]"));
    EXPECT_DOUBLE_EQ(stored("recognition/bentSheetTolerance").toDouble(), 0.01);
}

TEST(BentSheetCatalogDialog, CancelStoresNothing)
{
    BentSheetCatalogDialog dialog(sheetStore());
    dialog.show();
    typeAndReturn(dialog.input(), QStringLiteral("2.0"));
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_TRUE(velto::test::storedKeys().isEmpty());
}

TEST(BoxSectionCatalogDialog, AddsOnlyInputsOfThreePositiveSizesWithAnOptionalName)
{
    BoxSectionCatalogDialog dialog(sectionStore());
    dialog.show();
    // One input for each reason to refuse: too few sizes, a word among the sizes, a zero and a
    // negative size. Refused text stays in the field to be corrected, while accepted text is
    // cleared.
    for (const QString& refused : { QStringLiteral("50 50"), QStringLiteral("50 x 2.3"), QStringLiteral("50 50 0"),
             QStringLiteral("50 -50 2.3") }) {
        typeAndReturn(dialog.input(), refused);
        EXPECT_EQ(dialog.table()->rowCount(), 0) << refused.toStdString();
        EXPECT_EQ(dialog.input()->text(), refused);
    }
    typeAndReturn(dialog.input(), QStringLiteral("50 50 2.3"));
    // The first three words are the sizes and the rest is the name, with runs of blanks reduced to
    // one: "RHS    light" becomes "RHS light". The name is typed last but shown in column 0.
    typeAndReturn(dialog.input(), QStringLiteral("  100 50.0 3.2   RHS    light  "));
    ASSERT_EQ(dialog.table()->rowCount(), 2);
    EXPECT_EQ(rowTexts(dialog.table(), 0), QStringList({ "", "50", "50", "2.3" }));
    EXPECT_EQ(rowTexts(dialog.table(), 1), QStringList({ "RHS light", "100", "50", "3.2" }));
    EXPECT_TRUE(dialog.input()->text().isEmpty());
    EXPECT_TRUE(dialog.isVisible());
}

TEST(BoxSectionCatalogDialog, OkDropsRowsEditedIntoNoSizeAndRemovesExactlyTheSelectedRows)
{
    // The tolerance of 20 lies above the field's maximum and comes back as 10, both in the dialog
    // and in the store.
    velto::saveBoxSectionCatalog({ { { 40, 40, 2, "A" }, { 50, 50, 2.3, "B" }, { 60, 60, 3.2, "C" },
                                       { 75, 75, 4.5, "D" }, { 100, 100, 6, " E " } },
        20.0 });
    BoxSectionCatalogDialog dialog(sectionStore());
    EXPECT_EQ(dialog.tolerance()->value(), 10.0);
    ASSERT_EQ(dialog.table()->rowCount(), 5);
    // In this mode the second selectRow() adds to the selection instead of replacing it.
    dialog.table()->setSelectionMode(QAbstractItemView::MultiSelection);
    dialog.table()->selectRow(1);
    dialog.table()->selectRow(3);
    // Rows 1 and 3, B and D, are not adjacent. Once B is gone D moves up to row 2, so removing by
    // the old number 3 would take E instead.
    dialog.removeSelected();
    ASSERT_EQ(dialog.table()->rowCount(), 3);
    EXPECT_EQ(dialog.table()->item(1, 0)->text(), QStringLiteral("C"));

    // Column 1 is the first size. "wide" is no number, so accept() leaves out C and still saves A
    // and E.
    dialog.table()->item(1, 1)->setText(QStringLiteral("wide"));
    dialog.accept();
    const velto::BoxSectionCatalog saved = velto::loadBoxSectionCatalog();
    ASSERT_EQ(saved.sections.size(), 2u);
    EXPECT_EQ(saved.sections[0].name, QStringLiteral("A"));
    // The name was saved as " E " and returns without its blanks.
    EXPECT_EQ(saved.sections[1].name, QStringLiteral("E"));
    EXPECT_DOUBLE_EQ(saved.sections[1].thickness, 6.0);
    EXPECT_DOUBLE_EQ(saved.tolerance, 10.0);
    EXPECT_EQ(dialog.catalog().sections.size(), 2u);
}

// The row is added before Cancel, so the empty store shows that adding alone does not save.
TEST(BoxSectionCatalogDialog, CancelStoresNothing)
{
    BoxSectionCatalogDialog dialog(sectionStore());
    dialog.show();
    typeAndReturn(dialog.input(), QStringLiteral("50 50 2.3"));
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_TRUE(velto::test::storedKeys().isEmpty());
}
