/*
 * Exercises the hole dimensioning settings dialog from its widgets to the application's QSettings
 * and back. A test changes form fields or table cells, accepts or cancels the dialog, then
 * compares the stored keys, or what a second dialog shows. The store is the state shared between
 * dialogs: stored values have to be in place before a dialog is constructed, and the reset test
 * expects to find no keys in it at all. The last two tests leave the store aside and look at
 * button colouring and at rule names under a Japanese translation.
 */
#include "dialogs/HoleDimensioningSettingsDialog.h"
#include "app/TsTranslator.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/ScopedEnv.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using velto::test::buttonWithText;
using velto::test::formField;

namespace {

// Column positions in the rule table. The type column holds an ordinary table item, read with
// item(); the other four hold widgets, reached through cell(). A new order in the dialog has to be
// repeated here.
enum Column { TypeColumn = 0, ColorColumn, PrefixColumn, SuffixColumn, ToleranceColumn };

// Opens the application's default QSettings on each call, so it sees what a dialog in this process
// has just written. A key that was never written gives an invalid QVariant, which converts to an
// empty string, false or 0.
QVariant stored(const QString& key)
{
    return QSettings().value(key);
}

// Cell must be the class of the widget in that column, or a base of it. Otherwise the cast gives
// null, and the callers use the result without a check.
template <typename Cell> Cell* cell(HoleDimensioningSettingsDialog& dialog, int row, int column)
{
    return qobject_cast<Cell*>(dialog.ruleTable()->cellWidget(row, column));
}

// Clicks the real OK button, so the path from button box to accept() is covered too. Tests that
// care only about what gets stored call accept() directly.
void pressOk(QDialog& dialog)
{
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

} // namespace

// Accepts an untouched dialog, so what lands in the store is the set of defaults the form was
// filled with.
TEST(HoleDimensioningSettingsDialog, OkWithTheDefaultsWritesEveryKey)
{
    HoleDimensioningSettingsDialog dialog;
    dialog.show();
    ASSERT_EQ(dialog.ruleTable()->rowCount(), 3);
    EXPECT_EQ(dialog.ruleTable()->item(0, TypeColumn)->text(), QStringLiteral("Precision hole"));
    // The item's user data is the rule's key, the same word that forms the settings path in
    // "holeColorRules/threaded/color"; the visible text is separate and can be translated.
    EXPECT_EQ(dialog.ruleTable()->item(2, TypeColumn)->data(Qt::UserRole).toString(), QStringLiteral("threaded"));
    // Row 1 is the normal rule. Its tolerance of 0 is shown as a word, and is stored below as 0.0
    // with positionToleranceEnabled false.
    EXPECT_EQ(cell<QDoubleSpinBox>(dialog, 1, ToleranceColumn)->text(), QStringLiteral("None"));
    pressOk(dialog);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QString rules = QStringLiteral("dimensions/holeColorRules/");
    // The type of each expected value also selects the comparison in the loop below, so write 0.0
    // rather than 0 for a tolerance: an int would be compared as text.
    const struct {
        QString key;
        QVariant value;
    } expected[] = {
        { "dimensions/holePositionStyle", "point-distance" },
        { "dimensions/holeDepthSymbol", "depth" },
        { "dimensions/counterbore/name", "cbore" },
        { "dimensions/counterbore/depthSymbol", "depth" },
        { "dimensions/counterbore/colorRecognitionEnabled", false },
        { rules + "precision/color", "#CC3333" },
        { rules + "precision/diameterPrefix", "" },
        { rules + "precision/diameterSuffix", "H7" },
        { rules + "precision/positionToleranceEnabled", true },
        { rules + "precision/positionTolerance", 0.02 },
        { rules + "normal/color", "#3300CC" },
        { rules + "normal/positionToleranceEnabled", false },
        { rules + "normal/positionTolerance", 0.0 },
        { rules + "threaded/color", "#FFCC00" },
        { rules + "threaded/diameterPrefix", "M" },
    };
    // Some settings formats hand values back as text, so the stored side is converted to the
    // expected type first. For instance 0.02 is a double and is compared within 1e-12, false goes
    // through toBool(), and "#CC3333" is compared as a string.
    for (const auto& e : expected) {
        if (e.value.typeId() == QMetaType::Double)
            EXPECT_NEAR(stored(e.key).toDouble(), e.value.toDouble(), 1e-12) << e.key.toStdString();
        else if (e.value.typeId() == QMetaType::Bool)
            EXPECT_EQ(stored(e.key).toBool(), e.value.toBool()) << e.key.toStdString();
        else
            EXPECT_EQ(stored(e.key).toString(), e.value.toString()) << e.key.toStdString();
    }
}

// Reading the style ignores case, while writing uses the one lower-case spelling: a stored
// "Progressive" checks the progressive button, and accepting turns it into "progressive".
TEST(HoleDimensioningSettingsDialog, StoredProgressiveInAnyCaseOpensAsProgressiveAndStaysSo)
{
    for (const QString& storedStyle : { QStringLiteral("Progressive"), QStringLiteral("progressive") }) {
        // Must come before the dialog is constructed, and runs on each pass because the previous
        // accept() has rewritten the key.
        QSettings().setValue(QStringLiteral("dimensions/holePositionStyle"), storedStyle);
        HoleDimensioningSettingsDialog dialog;
        auto* progressive = buttonWithText<QRadioButton>(&dialog, QStringLiteral("累進寸法 (Progressive / Ordinate)"));
        ASSERT_NE(progressive, nullptr);
        EXPECT_TRUE(progressive->isChecked());
        dialog.accept();
        EXPECT_EQ(stored(QStringLiteral("dimensions/holePositionStyle")).toString(), QStringLiteral("progressive"));
    }
    // The store still says "progressive" from the loop, so choosing point distance here is a real
    // change and not the default being written again.
    HoleDimensioningSettingsDialog dialog;
    buttonWithText<QRadioButton>(&dialog, QStringLiteral("Point distance (default)"))->setChecked(true);
    dialog.accept();
    EXPECT_EQ(stored(QStringLiteral("dimensions/holePositionStyle")).toString(), QStringLiteral("point-distance"));
}

// Blanks decide only whether a field counts as empty; they are not trimmed away. A cleared name
// gives "cbore" and three blanks give "depth", but " deep " is stored with both its blanks.
TEST(HoleDimensioningSettingsDialog, BlankCalloutWordsStoreTheDefaultsAndTypedWordsKeepTheirBlanks)
{
    HoleDimensioningSettingsDialog dialog;
    formField<QLineEdit>(&dialog, QStringLiteral("Counterbore name"))->clear();
    formField<QLineEdit>(&dialog, QStringLiteral("Blind-hole depth"))->setText(QStringLiteral("   "));
    formField<QLineEdit>(&dialog, QStringLiteral("Counterbore depth"))->setText(QStringLiteral(" deep "));
    // The default is off, as the first test shows, so a stored true can come only from this box.
    formField<QCheckBox>(&dialog, QStringLiteral("Counterbore color"))->setChecked(true);
    dialog.accept();
    EXPECT_EQ(stored(QStringLiteral("dimensions/counterbore/name")).toString(), QStringLiteral("cbore"));
    EXPECT_EQ(stored(QStringLiteral("dimensions/holeDepthSymbol")).toString(), QStringLiteral("depth"));
    EXPECT_EQ(stored(QStringLiteral("dimensions/counterbore/depthSymbol")).toString(), QStringLiteral(" deep "));
    EXPECT_TRUE(stored(QStringLiteral("dimensions/counterbore/colorRecognitionEnabled")).toBool());
}

// Follows a row through both directions, from widgets to settings and from settings to a new
// dialog's widgets and rules.
TEST(HoleDimensioningSettingsDialog, RowEditsAreStoredAndReopenAsStored)
{
    {
        // The block destroys this dialog before the next one opens, so the edits can reach the
        // second dialog only through the store.
        HoleDimensioningSettingsDialog dialog;
        // The button itself carries the row's colour, so restyling it is enough for accept() to
        // store the new one; no colour picker has to be opened.
        styleColorButton(cell<QPushButton>(dialog, 1, ColorColumn), QColor(0x12, 0xAB, 0x0F));
        cell<QLineEdit>(dialog, 1, SuffixColumn)->setText(QStringLiteral("H8"));
        cell<QDoubleSpinBox>(dialog, 1, ToleranceColumn)->setValue(0.05);
        // The form has no separate switch for the tolerance: zero means off. The precision rule
        // starts at 0.02 and enabled, and this one edit stores both 0.0 and false.
        cell<QDoubleSpinBox>(dialog, 0, ToleranceColumn)->setValue(0.0);
        dialog.accept();
    }
    EXPECT_EQ(stored(QStringLiteral("dimensions/holeColorRules/normal/color")).toString(), QStringLiteral("#12AB0F"));
    EXPECT_FALSE(stored(QStringLiteral("dimensions/holeColorRules/precision/positionToleranceEnabled")).toBool());
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("dimensions/holeColorRules/precision/positionTolerance")).toDouble(), 0.0);

    HoleDimensioningSettingsDialog reopened;
    EXPECT_EQ(cell<QPushButton>(reopened, 1, ColorColumn)->text(), QStringLiteral("#12AB0F"));
    EXPECT_EQ(cell<QLineEdit>(reopened, 1, SuffixColumn)->text(), QStringLiteral("H8"));
    EXPECT_DOUBLE_EQ(cell<QDoubleSpinBox>(reopened, 1, ToleranceColumn)->value(), 0.05);
    // collectRules() builds the rules from the current rows in table order, so rules[1] is the
    // normal rule that was edited in row 1.
    const std::vector<velto::HoleColorRule> rules = reopened.collectRules();
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[1].holeClass, velto::HoleClass::Normal);
    // Colour channels in a rule run from 0 to 1: 0xAB is 171, and 171 / 255 is about 0.671.
    EXPECT_NEAR(rules[1].color.green, 0xAB / 255.0, 1e-12);
    // Off by default for this rule, and on now because 0.05 is above zero.
    EXPECT_TRUE(rules[1].positionToleranceEnabled);
}

// Reset Defaults acts on the form alone. Cancelling afterwards has to leave the store without a
// single key, which also shows that opening the dialog writes nothing.
TEST(HoleDimensioningSettingsDialog, ResetDefaultsRefillsTheFormAndCancelStoresNothing)
{
    HoleDimensioningSettingsDialog dialog;
    dialog.show();
    // Both edits differ from the defaults, "M" and "cbore", so the checks after the reset cannot
    // pass on untouched fields.
    cell<QLineEdit>(dialog, 2, PrefixColumn)->setText(QStringLiteral("Tr"));
    formField<QLineEdit>(&dialog, QStringLiteral("Counterbore name"))->setText(QStringLiteral("spot"));
    QTest::mouseClick(buttonWithText<QPushButton>(&dialog, QStringLiteral("Reset Defaults")), Qt::LeftButton);
    EXPECT_EQ(cell<QLineEdit>(dialog, 2, PrefixColumn)->text(), QStringLiteral("M"));
    EXPECT_EQ(cell<QPushButton>(dialog, 0, ColorColumn)->text(), QStringLiteral("#CC3333"));
    EXPECT_EQ(formField<QLineEdit>(&dialog, QStringLiteral("Counterbore name"))->text(), QStringLiteral("cbore"));
    // Refilling must replace the rows; appending the defaults to the old ones would give six.
    EXPECT_EQ(dialog.ruleTable()->rowCount(), 3);
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(velto::test::storedKeys().isEmpty());
}

TEST(HoleDimensioningSettingsDialog, ColourButtonsShowTheUpperCaseNameWithReadableText)
{
    // The two greys close in on the point where the text colour changes: 0x80 is 128 / 255, about
    // 0.502, and still gets white text, while 0x99 is 153 / 255 = 0.6 and gets dark text.
    const struct {
        QColor color;
        QString name;
        QString textColor;
    } cases[] = {
        { QColor(0x33, 0x00, 0xCC), "#3300CC", "#ffffff" }, // luminance 0.14
        { QColor(0xFF, 0xCC, 0x00), "#FFCC00", "#101010" }, // 0.77
        { QColor(0x80, 0x80, 0x80), "#808080", "#ffffff" }, // 0.502
        { QColor(0x99, 0x99, 0x99), "#999999", "#101010" }, // 0.6
    };
    for (const auto& c : cases) {
        QPushButton button;
        styleColorButton(&button, c.color);
        EXPECT_EQ(button.text(), c.name);
        // The property repeats the upper-case name shown on the button, whereas the style sheet
        // spells the same colour in lower case, hence toLower() below.
        EXPECT_EQ(button.property("holeColor").toString(), c.name);
        EXPECT_TRUE(button.styleSheet().contains(
            QStringLiteral("background: %1; color: %2;").arg(c.name.toLower(), c.textColor)))
            << button.styleSheet().toStdString();
    }
}

// The built-in rules' names are the planning library's; a Japanese interface
// shows them in Japanese and hands them back unchanged.
TEST(HoleDimensioningSettingsDialog, BuiltInRuleNamesShowInJapaneseAndStayAsStored)
{
    velto::test::ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("ja"));
    TsTranslator translator;
    ASSERT_TRUE(installTsTranslation(*QCoreApplication::instance(), translator));
    QStringList shown;
    std::vector<velto::HoleColorRule> rules;
    {
        // The dialog has to be built while the translator is installed, and the block ends its
        // life before the translator is removed. The results are therefore kept in variables
        // outside the block.
        HoleDimensioningSettingsDialog dialog;
        for (int row = 0; row < dialog.ruleTable()->rowCount(); ++row)
            shown << dialog.ruleTable()->item(row, TypeColumn)->text();
        rules = dialog.collectRules();
    }
    // Removed before the assertion on the size, which can leave the test early, so that later
    // tests run untranslated.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(shown, QStringList({ QStringLiteral("精密穴"), QStringLiteral("通常穴"), QStringLiteral("ねじ穴") }));
    ASSERT_EQ(rules.size(), 3u);
    // Row 0 showed the Japanese name, yet its rule still carries the English label: collectRules()
    // must not take the label from the translated cell text.
    EXPECT_EQ(rules[0].label, QStringLiteral("Precision hole"));
    EXPECT_EQ(rules[1].label, QStringLiteral("Normal hole"));
    EXPECT_EQ(rules[2].label, QStringLiteral("Threaded hole"));
}
