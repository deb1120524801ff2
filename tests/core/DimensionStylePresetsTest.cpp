/*
 * Pins the named style presets, the unit abbreviations, the standard text heights, and the two
 * calculations that derive label sizes and line spacing. Each preset test compares the fields that
 * preset decides with literals, then hands the style to a shared helper that compares the
 * remaining listed fields with a default-constructed style. In the size tests the millimetre
 * fields are the source, and the pixel and DXF fields must follow them after a sync. The spacing
 * test writes pixel sizes directly, because the spacing is worked out from those and no sync is
 * involved.
 */
#include "core/DimensionStylePresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velto {
namespace {

// Everything a preset leaves alone must still be the default style's.
void expectUntouchedFieldsAreDefault(const DimensionStyle& s)
{
    // The reference is built here, not written as literals, so a changed default moves both sides
    // together. Fields that some preset sets, such as the precision or the upper tolerance, are
    // left out and must be checked in the test of each preset.
    const DimensionStyle d;
    EXPECT_EQ(s.angleUnit, d.angleUnit);
    EXPECT_EQ(s.dualUnit, d.dualUnit);
    EXPECT_EQ(s.dualPrecision, d.dualPrecision);
    EXPECT_EQ(s.lowerTolerance, d.lowerTolerance);
    EXPECT_EQ(s.quantity, d.quantity);
    EXPECT_TRUE(s.prefix.isEmpty() && s.suffix.isEmpty() && s.valueOverride.isEmpty() && s.valueSymbol.isEmpty());
    EXPECT_TRUE(s.toleranceClass.isEmpty() && s.aboveText.isEmpty() && s.belowText.isEmpty());
    EXPECT_EQ(s.textHeightMm, d.textHeightMm);
    EXPECT_EQ(s.textHeightPixels, d.textHeightPixels);
    EXPECT_EQ(s.lineSpacing, d.lineSpacing);
    EXPECT_EQ(s.dxfTextHeight, d.dxfTextHeight);
    EXPECT_EQ(s.fontFamily, d.fontFamily);
}

TEST(DimensionStylePreset, NamesInOrder)
{
    EXPECT_EQ(dimensionStylePresetNames(), QStringList({ "ISO-mm", "ASME-inch-decimal", "Inspection" }));
}

TEST(DimensionStylePreset, IsoIsTheDefaultStyle)
{
    const DimensionStyle s = dimensionStylePreset("ISO-mm");
    EXPECT_EQ(s.name, "ISO-mm");
    EXPECT_EQ(s.lengthUnit, DimensionUnit::Millimetre);
    EXPECT_EQ(s.precision, 1);
    EXPECT_TRUE(s.leadingZero);
    // One expectation over three flags: it fails as soon as any of them is set, but the message
    // does not say which.
    EXPECT_FALSE(s.trailingZeros || s.showUnitSuffix || s.dualDimensions);
    EXPECT_EQ(s.toleranceType, ToleranceType::None);
    EXPECT_EQ(s.upperTolerance, 0.0);
    expectUntouchedFieldsAreDefault(s);
}

TEST(DimensionStylePreset, AsmeIsDecimalInchesWithoutLeadingZero)
{
    const DimensionStyle s = dimensionStylePreset("ASME-inch-decimal");
    EXPECT_EQ(s.name, "ASME-inch-decimal");
    EXPECT_EQ(s.lengthUnit, DimensionUnit::InchDecimal);
    EXPECT_EQ(s.precision, 3);
    EXPECT_FALSE(s.leadingZero);
    EXPECT_TRUE(s.trailingZeros);
    EXPECT_TRUE(s.showUnitSuffix);
    EXPECT_FALSE(s.dualDimensions);
    EXPECT_EQ(s.toleranceType, ToleranceType::None);
    expectUntouchedFieldsAreDefault(s);
}

TEST(DimensionStylePreset, InspectionIsToleratedWithDualInches)
{
    const DimensionStyle s = dimensionStylePreset("Inspection");
    EXPECT_EQ(s.name, "Inspection");
    EXPECT_EQ(s.lengthUnit, DimensionUnit::Millimetre);
    EXPECT_EQ(s.precision, 3);
    EXPECT_TRUE(s.leadingZero);
    EXPECT_TRUE(s.trailingZeros);
    EXPECT_TRUE(s.showUnitSuffix);
    EXPECT_EQ(s.toleranceType, ToleranceType::Symmetrical);
    EXPECT_EQ(s.upperTolerance, 0.05);
    EXPECT_TRUE(s.dualDimensions);
    expectUntouchedFieldsAreDefault(s); // dual unit inch_decimal at 3 decimals
}

TEST(DimensionStylePreset, NamesMatchIgnoringCaseAndUnknownNamesGiveIso)
{
    const struct {
        const char* asked;
        // Comparing the name of the returned style also shows that a match in another letter case
        // gives back the preset's own spelling, not the one asked for.
        const char* name;
    } rows[] = {
        { "inspection", "Inspection" },
        { "INSPECTION", "Inspection" },
        { "asme-INCH-decimal", "ASME-inch-decimal" },
        { "iso-MM", "ISO-mm" },
        { "", "ISO-mm" },
        { "Inspection ", "ISO-mm" }, // no trimming here: callers trim
        { "ANSI", "ISO-mm" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(dimensionStylePreset(QString::fromUtf8(row.asked)).name, row.name) << row.asked;
}

TEST(UnitAbbreviation, EveryUnitAndOutOfRange)
{
    const struct {
        // Raw numbers let the table reach values beyond the named units, and they also pin the
        // numbering: reordering the units would break these rows. Decimal and fractional inches, 3
        // and 4, share one abbreviation.
        int unit;
        const char* text;
    } rows[] = { { 0, "mm" }, { 1, "cm" }, { 2, "m" }, { 3, "in" }, { 4, "in" }, { 5, "deg" }, { 6, "rad" }, { 7, "" },
        { 9, "" }, { -1, "" } };
    for (const auto& row : rows)
        EXPECT_EQ(unitAbbreviation(static_cast<DimensionUnit>(row.unit)), row.text) << row.unit;
}

TEST(StandardTextHeights, LetteringHeightsInOrder)
{
    EXPECT_EQ(standardTextHeights(), (std::vector<double> { 2.5, 3.5, 5, 7, 10, 14, 20 }));
}

TEST(SyncStyleSizesFromMm, DerivedSizesFollowMillimetres)
{
    DimensionStyle s;
    s.textHeightMm = 7.0;
    s.arrowSizeMm = 3.5;
    s.toleranceTextHeightMm = 2.5;
    // Values that cannot result from the sizes above, so the checks pass only if the sync
    // overwrites every one of these fields.
    s.textHeightPixels = s.arrowSizePixels = s.toleranceTextHeightPixels = 1.0;
    s.dxfTextHeight = s.dxfArrowSize = 99.0;
    syncStyleSizesFromMm(s);
    EXPECT_DOUBLE_EQ(s.textHeightPixels, 64.0);
    EXPECT_DOUBLE_EQ(s.arrowSizePixels, 32.0);
    // The scale is 64 pixels for 7 mm. The 3.5 mm arrow therefore gets 32 pixels, and 2.5 mm gives
    // about 22.857, which is not rounded to a whole pixel.
    EXPECT_DOUBLE_EQ(s.toleranceTextHeightPixels, 2.5 * 64.0 / 7.0);
    EXPECT_EQ(s.dxfTextHeight, 7.0);
    EXPECT_EQ(s.dxfArrowSize, 3.5);
    EXPECT_EQ(s.textHeightMm, 7.0);
}

TEST(SyncStyleSizesFromMm, NonPositiveOrCorruptSizesFallBackToDefaults)
{
    // NaN compares false with everything, so a plain test for "zero or less" would let it through;
    // it has to be caught separately.
    const double bad[] = { 0.0, -2.0, std::numeric_limits<double>::quiet_NaN() };
    for (double value : bad) {
        DimensionStyle s;
        s.textHeightMm = value;
        s.arrowSizeMm = value;
        s.toleranceTextHeightMm = value;
        syncStyleSizesFromMm(s);
        // The millimetre fields themselves are repaired, not just the sizes derived from them: 3.5
        // mm then gives 32 pixels and 1.75 mm gives 16.
        EXPECT_EQ(s.textHeightMm, 3.5) << value;
        EXPECT_EQ(s.arrowSizeMm, 1.75) << value;
        EXPECT_EQ(s.toleranceTextHeightMm, 1.75) << value;
        EXPECT_DOUBLE_EQ(s.textHeightPixels, 32.0) << value;
        EXPECT_DOUBLE_EQ(s.arrowSizePixels, 16.0) << value;
        EXPECT_DOUBLE_EQ(s.toleranceTextHeightPixels, 16.0) << value;
        EXPECT_EQ(s.dxfTextHeight, 3.5) << value;
        EXPECT_EQ(s.dxfArrowSize, 1.75) << value;
    }
}

TEST(DimensionArrangeSpacing, RequestThenLineSpacingThenDefaultScaledBySizes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double requested;
        double lineSpacing;
        double textPx;
        double arrowPx;
        double extensionPx;
        // The base is the request if positive, else the line spacing if positive, else 10. The
        // result is never less than 10 times the largest ratio of a size to its default of 32, 16
        // or 16. With text at 64 the minimum is 20, so a request of 35 stands while a line spacing
        // of 10 is raised to 20.
        double expected;
    } rows[] = {
        { 0, 10, 32, 16, 16, 10 }, // default style, no request
        { 25, 10, 32, 16, 16, 25 }, // request wins when above the minimum
        { 5, 10, 32, 16, 16, 10 }, // never below the default spacing
        { -3, 14, 32, 16, 16, 14 }, // no request: the style's line spacing
        { 0, 0, 32, 16, 16, 10 }, // neither: 10
        { nan, nan, 32, 16, 16, 10 },
        { 0, 10, 64, 16, 16, 20 }, // text twice the default
        { 0, 10, 32, 40, 16, 25 }, // arrows 2.5 times the default
        { 0, 10, 32, 16, 48, 30 }, // extensions three times the default
        { 35, 10, 64, 16, 16, 35 },
        { 0, 10, 8, 4, 0, 10 }, // smaller sizes never shrink the spacing
        { 0, 10, nan, 16, 16, 10 },
    };
    for (const auto& row : rows) {
        DimensionStyle s;
        s.lineSpacing = row.lineSpacing;
        s.textHeightPixels = row.textPx;
        s.arrowSizePixels = row.arrowPx;
        s.extensionSizePixels = row.extensionPx;
        EXPECT_DOUBLE_EQ(dimensionArrangeSpacing(s, row.requested), row.expected)
            << row.requested << " " << row.lineSpacing << " " << row.textPx << " " << row.arrowPx << " "
            << row.extensionPx;
    }
}

} // namespace
} // namespace velto
