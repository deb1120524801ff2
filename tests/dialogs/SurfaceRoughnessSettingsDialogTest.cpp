/*
 * Runs the roughness settings dialog against the stored settings: what it opens with, which edits
 * it refuses and what OK writes. Widgets are looked up by their label or button text, so these
 * visible strings are part of what is tested. Rules sit in a table with a spin box in column 0 and
 * a colour button in column 1, which the row helpers reach. Edits stay in the widgets until
 * accept(), which checks the rules and stores nothing if they are refused. The tests share one
 * settings store, and those that expect the built-in rules or no stored keys need it empty at the
 * start.
 */
#include "dialogs/SurfaceRoughnessSettingsDialog.h"
#include "core/roughness/SurfaceRoughnessSettings.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using velto::test::answerMessageBox;
using velto::test::buttonWithText;
using velto::test::formField;

namespace {

// The number lives in the cell's spin box and not in a table item. The row must exist, because the
// cast gives null for a missing cell.
double rowValue(SurfaceRoughnessSettingsDialog& dialog, int row)
{
    return qobject_cast<QDoubleSpinBox*>(dialog.ruleTable()->cellWidget(row, 0))->value();
}

// Gives the editor itself, for changing a rule's value as a user would. The table owns it, so the
// pointer must not be kept once the row is removed.
QDoubleSpinBox* rowSpin(SurfaceRoughnessSettingsDialog& dialog, int row)
{
    return qobject_cast<QDoubleSpinBox*>(dialog.ruleTable()->cellWidget(row, 0));
}

// The button carries its colour in the property roughnessColor, beside the text and style that
// show it.
QPushButton* rowButton(SurfaceRoughnessSettingsDialog& dialog, int row)
{
    return qobject_cast<QPushButton*>(dialog.ruleTable()->cellWidget(row, 1));
}

int rowOf(SurfaceRoughnessSettingsDialog& dialog, double value)
{
    for (int row = 0; row < dialog.ruleTable()->rowCount(); ++row) {
        // Exact comparison works because the spin box rounds to its decimals and then yields the
        // same double as the literal, such as 3.2.
        if (rowValue(dialog, row) == value)
            return row;
    }
    return -1;
}

// A failed ASSERT leaves just this helper, not the test that called it. It also needs a function
// that returns void.
void storeRules(const std::vector<velto::RaColorRule>& rules)
{
    ASSERT_TRUE(velto::SurfaceRoughnessSettings().setRaColorRules(rules));
}

} // namespace

TEST(SurfaceRoughnessSettingsDialog, OpensOnTheBuiltInRulesWithNoHistory)
{
    SurfaceRoughnessSettingsDialog dialog;
    ASSERT_EQ(dialog.ruleTable()->rowCount(), 4);
    EXPECT_DOUBLE_EQ(rowValue(dialog, 0), 1.6);
    EXPECT_DOUBLE_EQ(rowValue(dialog, 3), 12.5);
    EXPECT_EQ(rowButton(dialog, 1)->text(), QStringLiteral("#4CBF7A"));
    // There are no recent values yet, so there is nothing to clear.
    EXPECT_FALSE(buttonWithText<QPushButton>(&dialog, QStringLiteral("Clear history"))->isEnabled());
    // Without history the preview starts at 3.2; with history it starts at the newest value, as
    // the test of OK and the history shows with 6.3.
    EXPECT_DOUBLE_EQ(formField<QDoubleSpinBox>(&dialog, QStringLiteral("Preview Ra:"))->value(), 3.2);
    // 3.2 has the rule #4CBF7A; face colouring is on by default.
    EXPECT_EQ(dialog.previewLabel()->text(), QStringLiteral("Ra 3.2"));
    // The style sheet has the colour in lower case, while the rule button shows the same colour in
    // upper case.
    EXPECT_EQ(dialog.previewLabel()->styleSheet(), QStringLiteral("QLabel { background: #4cbf7a; color: #101010; }"));
}

TEST(SurfaceRoughnessSettingsDialog, DuplicateRuleValuesAreRefusedAndNothingIsStored)
{
    SurfaceRoughnessSettingsDialog dialog;
    dialog.show();
    // This change would be valid by itself. It is made to show that refused rules hold back the
    // other settings too.
    formField<QComboBox>(&dialog, QStringLiteral("Default notation:"))->setCurrentIndex(1);
    // The built-in rules already contain 3.2, so this row makes the duplicate.
    dialog.addRuleRow(3.2, QColor(Qt::magenta));
    const auto shown = answerMessageBox([&] { dialog.accept(); });
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->title, QStringLiteral("Invalid color rules"));
    EXPECT_EQ(shown->text, QStringLiteral("Ra color values must be unique"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(velto::test::storedKeys().isEmpty());
}

TEST(SurfaceRoughnessSettingsDialog, TheRuleOfAnRaValueInUseCanNeitherBeDeletedNorRenamed)
{
    // The second argument lists the Ra values that annotations use; here it protects the rule for
    // 3.2.
    SurfaceRoughnessSettingsDialog dialog(nullptr, { 3.2 });
    dialog.show();
    const int row32 = rowOf(dialog, 3.2);
    ASSERT_GE(row32, 0);
    // Delete works on the selected row, so the row has to be selected first.
    dialog.ruleTable()->selectRow(row32);
    const auto refused = answerMessageBox(
        [&] { QTest::mouseClick(buttonWithText<QPushButton>(&dialog, QStringLiteral("Delete")), Qt::LeftButton); });
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->title, QStringLiteral("Ra value is in use"));
    EXPECT_EQ(refused->text, QStringLiteral("Ra 3.2 is used by an existing annotation and cannot be deleted."));
    EXPECT_EQ(dialog.ruleTable()->rowCount(), 4);

    // A rule not in use goes.
    dialog.ruleTable()->selectRow(rowOf(dialog, 6.3));
    // An empty result means that no box appeared and the row was deleted without a question.
    const auto none = answerMessageBox(
        [&] { QTest::mouseClick(buttonWithText<QPushButton>(&dialog, QStringLiteral("Delete")), Qt::LeftButton); });
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(dialog.ruleTable()->rowCount(), 3);
    EXPECT_EQ(rowOf(dialog, 6.3), -1);

    // Changing 3.2 to 3.3 leaves no rule for the value in use. Unlike the deletion, this is
    // refused at accept() and not at the moment of the edit.
    rowSpin(dialog, rowOf(dialog, 3.2))->setValue(3.3);
    const auto renamed = answerMessageBox([&] { dialog.accept(); });
    ASSERT_TRUE(renamed.has_value());
    EXPECT_EQ(renamed->text,
        QStringLiteral("Ra 3.2 is used by an existing annotation and its color rule cannot be removed or renamed."));
    EXPECT_TRUE(dialog.isVisible());
    // The allowed deletion of 6.3 is not stored either, since accept() was refused as a whole.
    EXPECT_TRUE(velto::test::storedKeys().isEmpty());
}

TEST(SurfaceRoughnessSettingsDialog, AddRaTakesTheFirstFreeDoublingOfPointEight)
{
    // Stored rules replace the built-in ones, so the dialog opens with two rows. With 0.8 and 1.6
    // taken, the next doubling, 3.2, is the first free one.
    storeRules({ { 0.8, QColor(Qt::red) }, { 1.6, QColor(Qt::green) } });
    SurfaceRoughnessSettingsDialog dialog;
    QTest::mouseClick(buttonWithText<QPushButton>(&dialog, QStringLiteral("Add Ra")), Qt::LeftButton);
    ASSERT_EQ(dialog.ruleTable()->rowCount(), 3);
    EXPECT_DOUBLE_EQ(rowValue(dialog, 2), 3.2);
    // The new row becomes the current one.
    EXPECT_EQ(dialog.ruleTable()->currentRow(), 2);
    // Hue (2 x 67 + 275) mod 360 = 49.
    EXPECT_EQ(rowButton(dialog, 2)->property("roughnessColor").value<QColor>().hsvHue(), 49);

    // With no rules at all the first is 0.8 at hue 275.
    for (int row = dialog.ruleTable()->rowCount() - 1; row >= 0; --row)
        dialog.ruleTable()->removeRow(row);
    QTest::mouseClick(buttonWithText<QPushButton>(&dialog, QStringLiteral("Add Ra")), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(rowValue(dialog, 0), 0.8);
    // The hue follows from the number of rows before the click: (0 x 67 + 275) mod 360 = 275.
    EXPECT_EQ(rowButton(dialog, 0)->property("roughnessColor").value<QColor>().hsvHue(), 275);
}

TEST(SurfaceRoughnessSettingsDialog, TriangleNotationPreviewsTheTriangleButtonColour)
{
    SurfaceRoughnessSettingsDialog dialog;
    // Index 1 is the triangle notation, which swaps the live preview field just as in the
    // annotation dialog.
    formField<QComboBox>(&dialog, QStringLiteral("Default notation:"))->setCurrentIndex(1);
    EXPECT_FALSE(formField<QDoubleSpinBox>(&dialog, QStringLiteral("Preview Ra:"))->isEnabled());
    auto* level = formField<QComboBox>(&dialog, QStringLiteral("Preview triangle level:"));
    EXPECT_TRUE(level->isEnabled());
    // The index counts from 0, so index 1 is level 2 and the preview shows two triangles.
    level->setCurrentIndex(1);
    EXPECT_EQ(dialog.previewLabel()->text(), QString(2, QChar(0x25BD)));
    // The built-in two-triangle colour.
    EXPECT_EQ(dialog.previewLabel()->styleSheet(), QStringLiteral("QLabel { background: #eab72e; color: #101010; }"));
}

TEST(SurfaceRoughnessSettingsDialog, FaceColouringOffDisablesTheColoursAndIsStored)
{
    SurfaceRoughnessSettingsDialog dialog;
    // With colouring off the preview loses its style sheet altogether instead of getting a neutral
    // colour.
    buttonWithText<QCheckBox>(&dialog, QStringLiteral("Color annotated faces"))->setChecked(false);
    EXPECT_TRUE(dialog.previewLabel()->styleSheet().isEmpty());
    EXPECT_FALSE(dialog.ruleTable()->isEnabled());
    EXPECT_FALSE(buttonWithText<QPushButton>(&dialog, QStringLiteral("Add Ra"))->isEnabled());
    dialog.accept();
    EXPECT_FALSE(velto::SurfaceRoughnessSettings().faceColoringEnabled());
}

TEST(SurfaceRoughnessSettingsDialog, OkStoresTheSettingsAndClearHistoryOnlyWithOk)
{
    // Made before the dialogs and read after them, so its getters must return what a dialog has
    // stored in the meantime.
    const velto::SurfaceRoughnessSettings settings;
    settings.addRecentRaValue(1.6);
    settings.addRecentRaValue(6.3);
    {
        SurfaceRoughnessSettingsDialog dialog;
        auto* recent = dialog.findChild<QListWidget*>();
        ASSERT_EQ(recent->count(), 2);
        // The newest value comes first: 6.3 was added after 1.6.
        EXPECT_EQ(recent->item(0)->text(), QStringLiteral("6.3"));
        EXPECT_DOUBLE_EQ(formField<QDoubleSpinBox>(&dialog, QStringLiteral("Preview Ra:"))->value(), 6.3);
        QTest::mouseClick(buttonWithText<QPushButton>(&dialog, QStringLiteral("Clear history")), Qt::LeftButton);
        EXPECT_EQ(recent->count(), 0);
        // Clearing empties the list in the dialog at once, but the stored history goes only with
        // OK, so both values survive this reject.
        dialog.reject();
    }
    EXPECT_EQ(settings.recentRaValues().size(), 2u);

    SurfaceRoughnessSettingsDialog dialog;
    QTest::mouseClick(buttonWithText<QPushButton>(&dialog, QStringLiteral("Clear history")), Qt::LeftButton);
    formField<QComboBox>(&dialog, QStringLiteral("Default notation:"))->setCurrentIndex(1);
    formField<QSpinBox>(&dialog, QStringLiteral("Ra precision:"))->setValue(3);
    // Sets the colour the way the dialog does, which also updates the colour that OK reads from
    // the button.
    styleRoughnessColorButton(rowButton(dialog, 0), QColor(0x10, 0x20, 0x30));
    dialog.addRuleRow(0.4, QColor(0xAA, 0xBB, 0xCC));
    dialog.accept();
    EXPECT_TRUE(settings.recentRaValues().empty());
    EXPECT_EQ(settings.defaultNotation(), velto::SurfaceRoughnessNotation::CompanyTriangle);
    EXPECT_EQ(settings.raPrecision(), 3);
    const std::vector<velto::RaColorRule> rules = settings.raColorRules();
    // Four built-in rules and the added 0.4.
    ASSERT_EQ(rules.size(), 5u);
    EXPECT_DOUBLE_EQ(rules[0].value, 0.4); // stored sorted
    // The recoloured button was in row 0, at 1.6. Sorting puts the new 0.4 before it, so its rule
    // is now at index 1.
    EXPECT_EQ(rules[1].color, QColor(0x10, 0x20, 0x30));
}

TEST(SurfaceRoughnessSettingsDialog, ColourButtonsShowPrefixNameAndReadableText)
{
    QPushButton triangle;
    // The prefix is a property of the button, so restyling can rebuild the whole text from it. Two
    // blanks separate it from the colour name.
    triangle.setProperty("roughnessPrefix", QString(2, QChar(0x25BD)));
    styleRoughnessColorButton(&triangle, QColor(0x20, 0x30, 0x80));
    EXPECT_EQ(triangle.text(), QString(2, QChar(0x25BD)) + QStringLiteral("  #203080"));
    // HSL lightness (128 + 32) / 2 = 80: white text.
    EXPECT_EQ(triangle.styleSheet(),
        QStringLiteral("QPushButton { background: #203080; color: #FFFFFF; font-weight: 600; }"));

    QPushButton rule;
    // HSL lightness (255 + 160) / 2 = 207: dark text.
    styleRoughnessColorButton(&rule, QColor(0xA0, 0xE0, 0xFF));
    EXPECT_EQ(rule.text(), QStringLiteral("#A0E0FF"));
    EXPECT_TRUE(rule.styleSheet().contains(QStringLiteral("color: #101010;")));

    // An invalid colour is ignored and the button keeps the text it had.
    styleRoughnessColorButton(&rule, QColor());
    EXPECT_EQ(rule.text(), QStringLiteral("#A0E0FF"));
}
