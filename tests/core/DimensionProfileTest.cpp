/*
 * Checks how loadDimensionProfile turns stored settings into a profile and how save writes one
 * back. The tests put raw values into QSettings under fixed keys, load, and compare the fields,
 * which covers defaults, older fallback keys, limits and sizes derived from other sizes. The
 * settings store is the state they share, and the expected defaults hold only if a test starts
 * with none of the relevant keys set. The last tests save a full profile and load it again, then
 * check the names used for the hole position style.
 */
#include "core/DimensionProfile.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace velto;

namespace {

// Uses a short-lived QSettings object. Objects with the same organization and application name
// share their data within a process, so the next load sees the value at once.
void put(const QString& key, const QVariant& value)
{
    QSettings settings(QStringLiteral("Velto"), QStringLiteral("Velto"));
    settings.setValue(key, value);
}

// Gives an invalid QVariant when the key is absent, which lets a test tell "not written" from a
// stored zero or empty text.
QVariant stored(const QString& key)
{
    return QSettings(QStringLiteral("Velto"), QStringLiteral("Velto")).value(key);
}

} // namespace

// These are the defaults of a loaded profile, which differ in places from those of a
// default-constructed DimensionStyle: the style takes the name "Default" from the profile, and the
// DXF text height is 3.5 rather than 2.5.
TEST(DimensionProfile, EmptyStoreGivesTheDefaults)
{
    const DimensionProfile profile = loadDimensionProfile();
    EXPECT_EQ(profile.name, QStringLiteral("Default"));
    EXPECT_EQ(profile.style.name, QStringLiteral("Default"));
    EXPECT_EQ(profile.style.lengthUnit, DimensionUnit::Millimetre);
    EXPECT_EQ(profile.style.precision, 1);
    EXPECT_FALSE(profile.style.showUnitSuffix);
    EXPECT_EQ(profile.style.textHeightMm, 3.5);
    // Pixel sizes are derived from the millimetre sizes by the factor 64/7: 3.5 gives 32 and 1.75
    // gives 16.
    EXPECT_EQ(profile.style.textHeightPixels, 32.0);
    EXPECT_EQ(profile.style.arrowSizeMm, 1.75);
    EXPECT_EQ(profile.style.arrowSizePixels, 16.0);
    EXPECT_EQ(profile.style.dxfTextHeight, 3.5);
    EXPECT_EQ(profile.style.lineSpacing, 10.0);
    EXPECT_EQ(profile.style.fontFamily, QStringLiteral("Arial"));
    EXPECT_EQ(profile.holePositionStyle, HolePositionStyle::PointDistance);
    EXPECT_EQ(profile.roughnessNotation, SurfaceRoughnessNotation::Ra);
    EXPECT_EQ(profile.raPrecision, 1);
    EXPECT_TRUE(profile.faceColoringEnabled);
    EXPECT_EQ(profile.roughnessTextHeightPixels, 32.0);
    EXPECT_EQ(profile.roughnessArrowSizePixels, 10.0);
    EXPECT_EQ(profile.roughnessLeaderLandingPixels, 8.0);
}

TEST(DimensionProfile, PrecisionAndUnitSuffixFallBackToTheOlderKeys)
{
    // An empty QVariant in a case means that its key is not written at all.
    struct Case {
        QVariant profilePrecision;
        QVariant olderPrecision;
        int expected;
    };
    // The profile key wins whenever it is present, and the result is held between 0 and 8: 12
    // gives 8 and -2 gives 0. The text "two" converts to 0, and since the key exists, the older
    // value 4 is not used. The older key goes through the same limit, so 11 gives 8.
    const Case cases[] = {
        { {}, 3, 3 },
        { 5, 3, 5 },
        { 12, {}, 8 },
        { -2, {}, 0 },
        { {}, 11, 8 },
        { QStringLiteral("two"), 4, 0 },
    };
    for (const Case& c : cases) {
        // Clears the store for each case, or the profile key of an earlier case would hide the
        // older key in the next.
        QSettings(QStringLiteral("Velto"), QStringLiteral("Velto")).clear();
        if (c.profilePrecision.isValid())
            put(QStringLiteral("dimensionProfile/format/precision"), c.profilePrecision);
        if (c.olderPrecision.isValid())
            put(QStringLiteral("dimensions/decimalPrecision"), c.olderPrecision);
        EXPECT_EQ(loadDimensionProfile().style.precision, c.expected)
            << c.profilePrecision.toString().toStdString() << " / " << c.olderPrecision.toString().toStdString();
    }

    // The older key counts while it stands alone. A stored false in the profile key then overrides
    // it, so the presence of the key decides and not its truth.
    put(QStringLiteral("dimensions/showUnitSuffix"), true);
    EXPECT_TRUE(loadDimensionProfile().style.showUnitSuffix);
    put(QStringLiteral("dimensionProfile/format/showUnitSuffix"), false);
    EXPECT_FALSE(loadDimensionProfile().style.showUnitSuffix);
}

// Fallback is not the same for each field. Bad units, sizes and blank texts return to the default,
// whereas a precision of 20 is clamped to 8.
TEST(DimensionProfile, StoredValuesOutsideTheirRangeKeepTheDefault)
{
    put(QStringLiteral("dimensionProfile/name"), QStringLiteral("  "));
    put(QStringLiteral("dimensionProfile/format/lengthUnit"), 7);
    // 6 is still accepted and reads as radians, while the 7 stored for the length unit is refused.
    put(QStringLiteral("dimensionProfile/format/angleUnit"), 6);
    put(QStringLiteral("dimensionProfile/format/dualUnit"), -1);
    put(QStringLiteral("dimensionProfile/format/dualPrecision"), 20);
    // Zero is refused for the line spacing, which returns to 10, but it is a valid value for the
    // progressive overshoot and the DXF line gap, which keep it.
    put(QStringLiteral("dimensionProfile/layout/lineSpacing"), 0.0);
    // Qt converts this text to infinity, so a check for positive numbers alone would let it
    // through. The default of 15 is expected.
    put(QStringLiteral("dimensionProfile/layout/firstLineOffset"), QStringLiteral("inf"));
    put(QStringLiteral("dimensionProfile/geometry/progressiveOvershootPixels"), 0.0);
    put(QStringLiteral("dimensionProfile/leader/beforeTextPixels"), -1.0);
    // Text that is not a number leaves the weight at its default of 0.25, and the valid weight
    // stored next to it is still used.
    put(QStringLiteral("dimensionProfile/lineWeights/hidden"), QStringLiteral("thin"));
    put(QStringLiteral("dimensionProfile/lineWeights/visible"), 0.5);
    put(QStringLiteral("dimensionProfile/dxf/dimensionLineGap"), 0.0);
    put(QStringLiteral("dimensionProfile/text/fontFamily"), QStringLiteral(" \t"));
    // The name is matched without regard to case, so this spelling is accepted.
    put(QStringLiteral("dimensions/holePositionStyle"), QStringLiteral("Progressive"));

    const DimensionProfile profile = loadDimensionProfile();
    EXPECT_EQ(profile.name, QStringLiteral("Default"));
    EXPECT_EQ(profile.style.lengthUnit, DimensionUnit::Millimetre);
    EXPECT_EQ(profile.style.angleUnit, DimensionUnit::Radian);
    EXPECT_EQ(profile.style.dualUnit, DimensionUnit::InchDecimal);
    EXPECT_EQ(profile.style.dualPrecision, 8);
    EXPECT_EQ(profile.style.lineSpacing, 10.0);
    EXPECT_EQ(profile.style.firstLineOffset, 15.0);
    EXPECT_EQ(profile.style.progressiveOvershootPixels, 0.0);
    EXPECT_EQ(profile.style.leaderLandingBeforeTextPixels, 35.0);
    EXPECT_EQ(profile.style.hiddenLineWeightMm, 0.25);
    EXPECT_EQ(profile.style.visibleLineWeightMm, 0.5);
    EXPECT_EQ(profile.style.dxfDimensionLineGap, 0.0);
    EXPECT_EQ(profile.style.fontFamily, QStringLiteral("Arial"));
    EXPECT_EQ(profile.holePositionStyle, HolePositionStyle::Progressive);
}

// The stored 100 pixels and the DXF height 9 both lose to the 5 mm text height, which gives about
// 45.71 pixels and a DXF height of 5.
TEST(DimensionProfile, MillimetreSizesDecidePixelAndDxfSizes)
{
    put(QStringLiteral("dimensionProfile/text/textHeightMm"), 5.0);
    put(QStringLiteral("dimensionProfile/text/textHeightPixels"), 100.0);
    put(QStringLiteral("dimensionProfile/dxf/textHeight"), 9.0);
    // No millimetre arrow size: the stored pixel size decides it.
    put(QStringLiteral("dimensionProfile/geometry/arrowSizePixels"), 64.0);
    // Ignored too: 64 pixels times 7/64 gives 7 mm, and the DXF arrow size follows that figure.
    put(QStringLiteral("dimensionProfile/dxf/arrowSize"), 9.0);
    put(QStringLiteral("dimensionProfile/text/toleranceTextHeightMm"), 2.0);

    const DimensionStyle style = loadDimensionProfile().style;
    EXPECT_DOUBLE_EQ(style.textHeightMm, 5.0);
    EXPECT_DOUBLE_EQ(style.textHeightPixels, 5.0 * 64.0 / 7.0);
    EXPECT_DOUBLE_EQ(style.dxfTextHeight, 5.0);
    EXPECT_DOUBLE_EQ(style.arrowSizeMm, 7.0);
    EXPECT_DOUBLE_EQ(style.arrowSizePixels, 64.0);
    EXPECT_DOUBLE_EQ(style.dxfArrowSize, 7.0);
    EXPECT_DOUBLE_EQ(style.toleranceTextHeightPixels, 2.0 * 64.0 / 7.0);
}

TEST(DimensionProfile, SaveThenLoadGivesTheProfileBack)
{
    DimensionProfile profile;
    // The spaces around the name are trimmed on saving, as the stored value below shows.
    profile.name = QStringLiteral("  Shop A ");
    profile.style.lengthUnit = DimensionUnit::InchDecimal;
    // Above the limit, so 8 is what gets stored, not just what is read back.
    profile.style.precision = 11;
    profile.style.trailingZeros = true;
    profile.style.showUnitSuffix = true;
    profile.style.dualDimensions = true;
    profile.style.dualUnit = DimensionUnit::Millimetre;
    profile.style.lineSpacing = 12.5;
    profile.style.fontFamily = QStringLiteral("DejaVu Sans");
    profile.style.textHeightMm = 2.5;
    profile.style.arrowSizeMm = 2.0;
    // Zero is a legal value here, as it is for the DXF extension line offset and the roughness
    // leader landing. All three must come back as zero and not be taken for a missing setting.
    profile.style.progressiveOvershootPixels = 0.0;
    profile.style.hiddenLineWeightMm = 0.13;
    profile.style.dxfExtensionLineOffset = 0.0;
    profile.holePositionStyle = HolePositionStyle::Progressive;
    profile.roughnessNotation = SurfaceRoughnessNotation::CompanyTriangle;
    profile.raPrecision = 3;
    profile.faceColoringEnabled = false;
    profile.roughnessTextHeightPixels = 24.0;
    profile.roughnessArrowSizePixels = -5.0; // refused by its setter
    profile.roughnessLeaderLandingPixels = 0.0;
    profile.save();

    EXPECT_EQ(stored(QStringLiteral("dimensionProfile/name")).toString(), QStringLiteral("Shop A"));
    EXPECT_EQ(stored(QStringLiteral("dimensionProfile/format/precision")).toInt(), 8);
    EXPECT_EQ(stored(QStringLiteral("dimensions/holePositionStyle")).toString(), QStringLiteral("progressive"));
    // Saving writes the profile key and leaves the older precision key alone.
    EXPECT_FALSE(stored(QStringLiteral("dimensions/decimalPrecision")).isValid());
    // The refused -5 leaves no key behind, which is why the loaded arrow size further down is the
    // default 10.
    EXPECT_FALSE(stored(QStringLiteral("surfaceRoughness/arrowSizePixels")).isValid());

    const DimensionProfile loaded = loadDimensionProfile();
    EXPECT_EQ(loaded.name, QStringLiteral("Shop A"));
    // The style's own name was not set before saving; loading gives it the profile's name.
    EXPECT_EQ(loaded.style.name, QStringLiteral("Shop A"));
    EXPECT_EQ(loaded.style.lengthUnit, DimensionUnit::InchDecimal);
    EXPECT_EQ(loaded.style.precision, 8);
    EXPECT_TRUE(loaded.style.trailingZeros);
    EXPECT_TRUE(loaded.style.showUnitSuffix);
    EXPECT_TRUE(loaded.style.dualDimensions);
    EXPECT_EQ(loaded.style.dualUnit, DimensionUnit::Millimetre);
    EXPECT_EQ(loaded.style.lineSpacing, 12.5);
    EXPECT_EQ(loaded.style.fontFamily, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(loaded.style.textHeightMm, 2.5);
    EXPECT_EQ(loaded.style.arrowSizeMm, 2.0);
    EXPECT_EQ(loaded.style.progressiveOvershootPixels, 0.0);
    EXPECT_EQ(loaded.style.hiddenLineWeightMm, 0.13);
    EXPECT_EQ(loaded.style.dxfExtensionLineOffset, 0.0);
    EXPECT_EQ(loaded.holePositionStyle, HolePositionStyle::Progressive);
    EXPECT_EQ(loaded.roughnessNotation, SurfaceRoughnessNotation::CompanyTriangle);
    EXPECT_EQ(loaded.raPrecision, 3);
    EXPECT_FALSE(loaded.faceColoringEnabled);
    EXPECT_EQ(loaded.roughnessTextHeightPixels, 24.0);
    EXPECT_EQ(loaded.roughnessArrowSizePixels, 10.0);
    EXPECT_EQ(loaded.roughnessLeaderLandingPixels, 0.0);
}

// A value outside the enumeration is named as point distance. The test for the progressive name
// ignores case but does not trim, so a leading space makes it fail.
TEST(DimensionProfile, HolePositionStyleNames)
{
    EXPECT_EQ(holePositionStyleName(HolePositionStyle::Progressive), QStringLiteral("progressive"));
    EXPECT_EQ(holePositionStyleName(HolePositionStyle::PointDistance), QStringLiteral("point-distance"));
    EXPECT_EQ(holePositionStyleName(static_cast<HolePositionStyle>(9)), QStringLiteral("point-distance"));
    EXPECT_TRUE(isProgressiveHolePositionStyle(QStringLiteral("PROGRESSIVE")));
    EXPECT_FALSE(isProgressiveHolePositionStyle(QStringLiteral(" progressive")));
}
