/*
 * Tests the reader that fills a dimension style from a JSON object, and the conversion of units
 * and tolerance types to and from text. The tests start from one small valid object; the table
 * changes a single thing in it per row and compares the result, the exact error text and, where
 * given, a field of the style. Bad input meets one of two answers: some values are refused with an
 * error, others are quietly replaced by a default.
 */
#include "project/DimensionStyleJson.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velto;

namespace {

const QString kMissing = QStringLiteral("Dimension style is missing");
const QString kEnum = QStringLiteral("Dimension style contains an invalid enum value");
const QString kPrecision = QStringLiteral("Dimension style precision is out of range");

// The table removes or spoils entries of this object one at a time, so it has to be accepted as it
// stands. Otherwise a row could fail for a reason other than its own.
QJsonObject minimal()
{
    return QJsonObject { { QStringLiteral("name"), QStringLiteral("S") },
        { QStringLiteral("lengthUnit"), QStringLiteral("mm") },
        { QStringLiteral("angleUnit"), QStringLiteral("degree") },
        { QStringLiteral("dualUnit"), QStringLiteral("inch_decimal") },
        { QStringLiteral("toleranceType"), QStringLiteral("none") }, { QStringLiteral("precision"), 2 },
        { QStringLiteral("dualPrecision"), 3 } };
}

} // namespace

TEST(DimensionStyleJson, MinimalObjectTakesReaderDefaultsAndKeepsTheRest)
{
    // The style is filled with unusual values before the read, so that a field kept for want of a
    // key can be told from one reset to a default.
    DimensionStyle style;
    style.dxfTextHeight = 9.0; // kept: the key is absent
    style.textHeightPixels = 64.0;
    style.trailingZeros = true;
    style.fontFamily = QStringLiteral("Courier");
    QString error;
    ASSERT_TRUE(dimensionStyleFromJson(minimal(), style, error)) << error.toStdString();
    EXPECT_EQ(style.firstLineOffset, 10.0);
    EXPECT_EQ(style.lineSpacing, 7.0);
    EXPECT_EQ(style.dxfTextHeight, 9.0);
    EXPECT_TRUE(style.trailingZeros);
    EXPECT_EQ(style.fontFamily, QStringLiteral("Courier"));
    // The millimetre height follows from the pixel height that was kept, at 64/7 pixels per
    // millimetre.
    EXPECT_EQ(style.textHeightMm, 7.0); // 64 px / (64/7)
    EXPECT_EQ(style.quantity, 1);
    EXPECT_TRUE(style.leadingZero);
}

TEST(DimensionStyleJson, ReaderChecksAndReplacements)
{
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> change;
        QString expected; // empty: accepted
        std::function<void(const DimensionStyle&)> check;
    };
    // Builds the change for one row. The closure holds the value by copy but the key as a bare
    // pointer, so the key must outlive the table, as string literals do. Inserting an existing key
    // replaces its value.
    const auto put = [](const char* key, QJsonValue value) {
        return [key, value](QJsonObject& o) { o.insert(QLatin1String(key), value); };
    };
    // Precision takes 8 but refuses 9, -1, 2.5 and a missing key. A quantity of 0, -3 or 1.5
    // becomes 1 instead of an error, and a tolerance height of 0 or less becomes 1.75 mm, which is
    // 1.75 * 64/7 = 16 pixels.
    const Case cases[] = {
        { "empty object", [](QJsonObject& o) { o = QJsonObject {}; }, kMissing, {} },
        { "empty name", put("name", QString()), kEnum, {} },
        { "length MM", put("lengthUnit", QStringLiteral("MM")), kEnum, {} },
        { "angle in mm", put("angleUnit", QStringLiteral("mm")), {}, {} },
        { "no tolerance type", [](QJsonObject& o) { o.remove(QStringLiteral("toleranceType")); }, kEnum, {} },
        { "precision 9", put("precision", 9), kPrecision, {} },
        { "precision -1", put("precision", -1), kPrecision, {} },
        { "precision 2.5", put("precision", 2.5), kPrecision, {} },
        { "precision 8", put("precision", 8), {}, {} },
        { "dual precision missing", [](QJsonObject& o) { o.remove(QStringLiteral("dualPrecision")); }, kPrecision, {} },
        { "quantity 0", put("quantity", 0), {}, [](const DimensionStyle& s) { EXPECT_EQ(s.quantity, 1); } },
        { "quantity -3", put("quantity", -3), {}, [](const DimensionStyle& s) { EXPECT_EQ(s.quantity, 1); } },
        { "quantity 1.5", put("quantity", 1.5), {}, [](const DimensionStyle& s) { EXPECT_EQ(s.quantity, 1); } },
        { "quantity 4", put("quantity", 4), {}, [](const DimensionStyle& s) { EXPECT_EQ(s.quantity, 4); } },
        { "tolerance height 0", put("toleranceTextHeightMm", 0), {},
            [](const DimensionStyle& s) {
                EXPECT_EQ(s.toleranceTextHeightMm, 1.75);
                EXPECT_EQ(s.toleranceTextHeightPixels, 16.0);
            } },
        { "tolerance height -1", put("toleranceTextHeightMm", -1), {},
            [](const DimensionStyle& s) { EXPECT_EQ(s.toleranceTextHeightMm, 1.75); } },
        { "tolerance height 3.5", put("toleranceTextHeightMm", 3.5), {},
            [](const DimensionStyle& s) { EXPECT_EQ(s.toleranceTextHeightPixels, 32.0); } },
        { "blank font", put("fontFamily", QStringLiteral("   ")), {},
            [](const DimensionStyle& s) { EXPECT_EQ(s.fontFamily, QStringLiteral("Arial")); } },
        { "text height 0 px", put("textHeightPixels", 0),
            QStringLiteral("Dimension style textHeightPixels is out of range"), {} },
        { "dxf arrow 0", put("dxfArrowSize", 0), QStringLiteral("Dimension style dxfArrowSize is out of range"), {} },
        { "line gap 0", put("dxfDimensionLineGap", 0), {}, {} },
        { "overshoot -1", put("progressiveOvershootPixels", -1),
            QStringLiteral("Dimension style progressiveOvershootPixels is out of range"), {} },
        { "hidden weight 0", put("hiddenLineWeightMm", 0),
            QStringLiteral("Dimension style hiddenLineWeightMm is out of range"), {} },
        { "upper tolerance 1e308", put("upperTolerance", 1e308), {}, {} },
    };
    for (const Case& c : cases) {
        // Object and style are made anew for each row, so no change or result leaks into the next
        // one.
        QJsonObject object = minimal();
        c.change(object);
        DimensionStyle style;
        QString error;
        const bool ok = dimensionStyleFromJson(object, style, error);
        EXPECT_EQ(ok, c.expected.isEmpty()) << c.name;
        EXPECT_EQ(error, c.expected) << c.name;
        // Many rows have no check, and calling an empty std::function throws.
        if (ok && c.check)
            c.check(style);
    }
}

TEST(DimensionStyleJson, UnitAndToleranceTexts)
{
    EXPECT_EQ(unitName(DimensionUnit::InchFractional), QStringLiteral("inch_fractional"));
    // A number outside the enumeration still gives a usable name: millimetres for a unit, none for
    // a tolerance type.
    EXPECT_EQ(unitName(static_cast<DimensionUnit>(9)), QStringLiteral("mm"));
    EXPECT_EQ(toleranceTypeName(ToleranceType::Basic), QStringLiteral("basic"));
    EXPECT_EQ(toleranceTypeName(static_cast<ToleranceType>(-1)), QStringLiteral("none"));
    // Starting from another unit proves that the parse assigns. The second parse differs only in
    // case, is refused, and leaves the earlier result in place.
    DimensionUnit unit = DimensionUnit::Metre;
    EXPECT_TRUE(parseUnit(QStringLiteral("radian"), unit));
    EXPECT_EQ(unit, DimensionUnit::Radian);
    EXPECT_FALSE(parseUnit(QStringLiteral("Radian"), unit));
    EXPECT_EQ(unit, DimensionUnit::Radian);
}
