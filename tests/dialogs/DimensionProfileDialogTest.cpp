/*
 * Drives the dimension profile dialog through the controls a user would touch, found by their
 * label or button, and checks what it hands back. A test opens the dialog on a profile, edits
 * controls or clicks buttons, and then reads currentProfile() or the profile held by the preview.
 * No test calls exec(): setters and clicks run the connected slots before they return, so the next
 * line can check the outcome. The round trip rests on one profile filled with unusual values and
 * one comparison that allows for rounding in a single size.
 */
#include "dialogs/DimensionProfileDialog.h"
#include "dialogs/DimensionProfilePreview.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using velto::DimensionProfile;
using velto::DimensionUnit;
using velto::test::formField;

namespace {

// The texts come in index order, so a comparison checks the order of the entries as well as their
// wording.
QStringList itemTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Types over the present value as a user would. The keys arrive one at a time, so "4.2" passes
// through 4, and a slot that rewrote the field in between would spoil the rest.
void typeInto(QDoubleSpinBox* spin, const QString& text)
{
    // Without the selection the keys would go into the old number instead of replacing it.
    spin->selectAll();
    QTest::keyClicks(spin, text);
}

// Finds the button by its standard role, since its text varies with platform and language.
QPushButton* boxButton(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox*>()->button(which);
}

// A profile unlike the defaults in every edited field, with millimetre sizes
// of two decimals (what the spin boxes show) and the pixel sizes they give.
DimensionProfile unusualProfile()
{
    DimensionProfile profile;
    profile.name = QStringLiteral("Workshop");
    velto::DimensionStyle& style = profile.style;
    // The dialog has one name field and returns it in both places, so the two must agree for the
    // round trip to hold.
    style.name = profile.name;
    style.lengthUnit = DimensionUnit::InchDecimal;
    style.angleUnit = DimensionUnit::Radian;
    // Must stay within the spin box's limit of 8; a larger number would come back clamped.
    style.precision = 3;
    style.leadingZero = false;
    style.trailingZeros = true;
    style.showUnitSuffix = true;
    style.dualDimensions = true;
    style.dualUnit = DimensionUnit::Centimetre;
    style.dualPrecision = 2;
    style.prefix = QStringLiteral("2x ");
    style.toleranceType = velto::ToleranceType::Deviation;
    style.upperTolerance = 0.1;
    style.lowerTolerance = 0.05;
    style.firstLineOffset = 20.5;
    style.lineSpacing = 7.25;
    style.extensionSizePixels = 12;
    style.progressiveOvershootPixels = 4;
    style.leaderLandingBeforeTextPixels = 20;
    style.leaderLandingAfterTextPaddingPixels = 6;
    style.fontFamily = QStringLiteral("DejaVu Sans");
    // The pixel sizes below are recomputed from the millimetres at 64/7 px per mm, for example 3.5
    // * 64 / 7 = 32. A change to one of these three sizes needs the matching pixel size changed
    // too.
    style.textHeightMm = 7.0; // 64 px
    style.toleranceTextHeightMm = 3.5; // 32 px
    style.arrowSizeMm = 2.8; // 25.6 px
    style.textLineWeightMm = 0.35;
    style.dimensionLineWeightMm = 0.18;
    style.visibleLineWeightMm = 0.5;
    style.hiddenLineWeightMm = 0.13;
    style.textHeightPixels = 64.0;
    style.toleranceTextHeightPixels = 32.0;
    style.arrowSizePixels = 25.6;
    // These two repeat the text height and arrow size in millimetres, because the dialog derives
    // them; other numbers would not survive the round trip.
    style.dxfTextHeight = 7.0;
    style.dxfArrowSize = 2.8;
    style.dxfExtensionLineOffset = 2;
    style.dxfExtensionLineExtension = 3;
    style.dxfDimensionLineGap = 0.75;
    profile.holePositionStyle = velto::HolePositionStyle::Progressive;
    profile.roughnessNotation = velto::SurfaceRoughnessNotation::CompanyTriangle;
    profile.raPrecision = 2;
    profile.faceColoringEnabled = false;
    profile.roughnessTextHeightPixels = 20;
    profile.roughnessArrowSizePixels = 7;
    profile.roughnessLeaderLandingPixels = 3;
    return profile;
}

void expectSameProfile(const DimensionProfile& actual, const DimensionProfile& expected)
{
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.holePositionStyle, expected.holePositionStyle);
    EXPECT_EQ(actual.roughnessNotation, expected.roughnessNotation);
    EXPECT_EQ(actual.raPrecision, expected.raPrecision);
    EXPECT_EQ(actual.faceColoringEnabled, expected.faceColoringEnabled);
    EXPECT_DOUBLE_EQ(actual.roughnessTextHeightPixels, expected.roughnessTextHeightPixels);
    EXPECT_DOUBLE_EQ(actual.roughnessArrowSizePixels, expected.roughnessArrowSizePixels);
    EXPECT_DOUBLE_EQ(actual.roughnessLeaderLandingPixels, expected.roughnessLeaderLandingPixels);
    // 2.8 * 64 / 7 need not land exactly on 25.6 in floating point, so this size gets a tolerance.
    EXPECT_NEAR(actual.style.arrowSizePixels, expected.style.arrowSizePixels, 1e-9);
    velto::DimensionStyle style = actual.style;
    // The size checked above is evened out in a copy, so its rounding cannot fail the comparison
    // of the whole style.
    style.arrowSizePixels = expected.style.arrowSizePixels;
    EXPECT_TRUE(style == expected.style);
}

} // namespace

// With nothing edited, a difference can only come from loading a control or reading it back: a
// field left out, rounded or clamped.
TEST(DimensionProfileDialog, OpensAndReturnsEveryFieldOfTheProfileUnchanged)
{
    const DimensionProfile opened = unusualProfile();
    DimensionProfileDialog dialog(opened);
    expectSameProfile(dialog.currentProfile(), opened);
    EXPECT_TRUE(dialog.applyToExistingDimensions());
}

TEST(DimensionProfileDialog, TextHeightDrivesPixelAndDxfSizesAndThePresetFollowsTypedHeights)
{
    DimensionProfileDialog dialog(DimensionProfile {});
    auto* height = formField<QDoubleSpinBox>(&dialog, QStringLiteral("Text height (mm):"));
    auto* preset = formField<QComboBox>(&dialog, QStringLiteral("JIS height:"));
    ASSERT_TRUE(height && preset);
    EXPECT_EQ(
        itemTexts(preset), QStringList({ "2.5 mm", "3.5 mm", "5 mm", "7 mm", "10 mm", "14 mm", "20 mm", "Custom" }));
    EXPECT_EQ(preset->currentText(), QStringLiteral("3.5 mm"));
    // The default height of 3.5 mm gives 3.5 * 64 / 7 = 32 px.
    EXPECT_DOUBLE_EQ(dialog.currentProfile().style.textHeightPixels, 32.0);
    EXPECT_DOUBLE_EQ(dialog.currentProfile().style.dxfTextHeight, 3.5);

    // No preset is 4.2 mm high, so the combo falls to "Custom"; typing 5 afterwards must find its
    // entry again.
    typeInto(height, QStringLiteral("4.2"));
    EXPECT_EQ(preset->currentText(), QStringLiteral("Custom"));
    typeInto(height, QStringLiteral("5"));
    EXPECT_EQ(preset->currentText(), QStringLiteral("5 mm"));
    // 5 mm at 64/7 px per mm.
    EXPECT_NEAR(dialog.currentProfile().style.textHeightPixels, 320.0 / 7.0, 1e-9);

    // Choosing "Custom" keeps the height; choosing 10 mm sets it and redraws.
    Q_EMIT preset->activated(preset->count() - 1);
    EXPECT_DOUBLE_EQ(height->value(), 5.0);
    // activated reports a user's choice and setCurrentIndex() does not send it, so the test emits
    // it by hand. The index is looked up by text to stay independent of the order.
    Q_EMIT preset->activated(preset->findText(QStringLiteral("10 mm")));
    EXPECT_DOUBLE_EQ(height->value(), 10.0);
    EXPECT_DOUBLE_EQ(dialog.preview()->profile().style.textHeightMm, 10.0);
}

TEST(DimensionProfileDialog, BlankNameAndFontFallBackToDefaultAndArial)
{
    // Opening on a filled name and font shows that the fallbacks come from the emptied fields.
    DimensionProfileDialog dialog(unusualProfile());
    formField<QLineEdit>(&dialog, QStringLiteral("Profile:"))->setText(QStringLiteral("   "));
    formField<QLineEdit>(&dialog, QStringLiteral("Font family:"))->setText(QString());
    const DimensionProfile profile = dialog.currentProfile();
    EXPECT_EQ(profile.name, QStringLiteral("Default"));
    EXPECT_EQ(profile.style.name, QStringLiteral("Default"));
    EXPECT_EQ(profile.style.fontFamily, QStringLiteral("Arial"));
    EXPECT_EQ(dialog.preview()->profile().style.fontFamily, QStringLiteral("Arial"));

    // Only the outer blanks go; the one inside "Shop A" stays.
    formField<QLineEdit>(&dialog, QStringLiteral("Profile:"))->setText(QStringLiteral("  Shop A "));
    EXPECT_EQ(dialog.currentProfile().name, QStringLiteral("Shop A"));
}

TEST(DimensionProfileDialog, UnitCombosOfferOnlyTheUnitsOfTheirQuantity)
{
    DimensionProfile opened;
    // Neither unit is on offer: no length item carries 9, and Degree belongs to the other
    // quantity.
    opened.style.lengthUnit = static_cast<DimensionUnit>(9);
    opened.style.dualUnit = DimensionUnit::Degree;
    DimensionProfileDialog dialog(opened);
    const QStringList lengths { "Millimeter (mm)", "Centimeter (cm)", "Meter (m)", "Inch decimal", "Inch fractional" };
    auto* length = formField<QComboBox>(&dialog, QStringLiteral("Length unit:"));
    auto* angle = formField<QComboBox>(&dialog, QStringLiteral("Angle unit:"));
    auto* dual = formField<QComboBox>(&dialog, QStringLiteral("Dual unit:"));
    EXPECT_EQ(itemTexts(length), lengths);
    EXPECT_EQ(itemTexts(dual), lengths);
    EXPECT_EQ(itemTexts(angle), QStringList({ "Degree", "Radian" }));
    // The stored unit numbers stay the item data.
    EXPECT_EQ(angle->itemData(1).toInt(), 6);
    EXPECT_EQ(length->itemData(4).toInt(), 4);

    // A stored unit the combo does not offer opens as its first unit and is
    // returned as that.
    EXPECT_EQ(length->currentText(), QStringLiteral("Millimeter (mm)"));
    EXPECT_EQ(dialog.currentProfile().style.lengthUnit, DimensionUnit::Millimetre);
    EXPECT_EQ(dialog.currentProfile().style.dualUnit, DimensionUnit::Millimetre);

    // Items are chosen by index but returned by their data. Angle index 1 carries 6, so returning
    // the bare index would give a wrong unit.
    length->setCurrentIndex(3);
    angle->setCurrentIndex(1);
    EXPECT_EQ(dialog.currentProfile().style.lengthUnit, DimensionUnit::InchDecimal);
    EXPECT_EQ(dialog.currentProfile().style.angleUnit, DimensionUnit::Radian);
}

TEST(DimensionProfileDialog, StoredValuesOutsideARangeShowClamped)
{
    DimensionProfile opened;
    opened.style.firstLineOffset = 5000.0;
    opened.style.precision = 12;
    DimensionProfileDialog dialog(opened);
    // The clamped number is also what the dialog returns: 5000 becomes 1000 and 12 becomes 8, even
    // if nobody edits the field.
    EXPECT_DOUBLE_EQ(dialog.currentProfile().style.firstLineOffset, 1000.0);
    EXPECT_EQ(dialog.currentProfile().style.precision, 8);
}

TEST(DimensionProfileDialog, RestoreDefaultsResetsTheControlsButKeepsTextsTolerancesAndTheApplyChoice)
{
    DimensionProfileDialog dialog(unusualProfile());
    auto* apply = velto::test::buttonWithText<QCheckBox>(
        &dialog, QStringLiteral("Apply to existing dimensions that do not have custom overrides"));
    ASSERT_NE(apply, nullptr);
    // The box starts checked, so only the unchecked state can show that the reset leaves it alone.
    apply->setChecked(false);

    QTest::mouseClick(boxButton(dialog, QDialogButtonBox::RestoreDefaults), Qt::LeftButton);

    // Starts from the built-in defaults and puts back what the reset must keep: the prefix and the
    // tolerance.
    DimensionProfile expected;
    expected.style.name = QStringLiteral("Default");
    expected.style.prefix = QStringLiteral("2x ");
    expected.style.toleranceType = velto::ToleranceType::Deviation;
    expected.style.upperTolerance = 0.1;
    expected.style.lowerTolerance = 0.05;
    // The defaults' 2.5 and 2.0 DXF sizes follow the millimetre sizes.
    expected.style.dxfTextHeight = 3.5;
    expected.style.dxfArrowSize = 1.75;
    expectSameProfile(dialog.currentProfile(), expected);
    EXPECT_FALSE(dialog.applyToExistingDimensions());
    EXPECT_EQ(formField<QComboBox>(&dialog, QStringLiteral("JIS height:"))->currentText(), QStringLiteral("3.5 mm"));
    EXPECT_EQ(dialog.preview()->profile().style.fontFamily, QStringLiteral("Arial"));
}

TEST(DimensionProfileDialog, ApplyOkAndCancelStoreNothingThemselves)
{
    for (const auto which : { QDialogButtonBox::Apply, QDialogButtonBox::Ok, QDialogButtonBox::Cancel }) {
        DimensionProfileDialog dialog(DimensionProfile {});
        // The dialog has to be on screen first, or the visibility check after the click would mean
        // nothing.
        dialog.show();
        formField<QSpinBox>(&dialog, QStringLiteral("Precision:"))->setValue(4);
        QTest::mouseClick(boxButton(dialog, which), Qt::LeftButton);
        // This looks at the whole store, so a key left behind by another test would fail it as
        // well.
        EXPECT_TRUE(velto::test::storedKeys().isEmpty()) << which;
        EXPECT_EQ(dialog.isVisible(), which == QDialogButtonBox::Apply) << which;
        if (which == QDialogButtonBox::Ok)
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        if (which == QDialogButtonBox::Cancel)
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // The edit is returned even after Cancel, because currentProfile() reads the controls. A
        // caller has to look at result() before using it.
        EXPECT_EQ(dialog.currentProfile().style.precision, 4);
    }
}

TEST(DimensionProfileDialog, EveryKindOfEditRedrawsThePreview)
{
    // One edit for each type of control: line edit, decimal spin box, combo, check box and
    // whole-number spin box.
    DimensionProfileDialog dialog(DimensionProfile {});
    formField<QLineEdit>(&dialog, QStringLiteral("Font family:"))->setText(QStringLiteral("Serif"));
    EXPECT_EQ(dialog.preview()->profile().style.fontFamily, QStringLiteral("Serif"));
    formField<QDoubleSpinBox>(&dialog, QStringLiteral("Dimension line weight (mm):"))->setValue(0.5);
    EXPECT_DOUBLE_EQ(dialog.preview()->profile().style.dimensionLineWeightMm, 0.5);
    formField<QComboBox>(&dialog, QStringLiteral("Default notation:"))->setCurrentIndex(1);
    EXPECT_EQ(dialog.preview()->profile().roughnessNotation, velto::SurfaceRoughnessNotation::CompanyTriangle);
    formField<QCheckBox>(&dialog, QStringLiteral("Face coloring:"))->setChecked(false);
    EXPECT_FALSE(dialog.preview()->profile().faceColoringEnabled);
    formField<QSpinBox>(&dialog, QStringLiteral("Ra precision:"))->setValue(3);
    EXPECT_EQ(dialog.preview()->profile().raPrecision, 3);
}
