/*
 * Pins the texts of three planning enums in both directions: value to name, text to value, and
 * name back to value. The tables use plain integers cast to the enums, so the numeric order of the
 * values is fixed along with the texts. Unknown values still get a name, whereas unknown texts are
 * refused.
 */
#include "planning/DatumEnums.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(DatumEnums, NamesGiveTheLastTextForUnknownValues)
{
    // The enums differ in size, so one row can be valid for some and unknown for others: 2 is
    // "feature" and "face", but lies past "local" and therefore reads "common".
    const struct {
        int value;
        const char* coordinateSystem;
        const char* datum;
        const char* regime;
    } cases[] = {
        { 0, "assembly", "point", "common" },
        { 1, "part", "edge", "local" },
        { 2, "feature", "face", "common" },
        { 3, "user", "axis", "common" },
        { 4, "user", "coordinate_system", "common" },
        { 5, "user", "coordinate_system", "common" },
        { -1, "user", "coordinate_system", "common" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(coordinateSystemTypeName(static_cast<CoordinateSystemType>(c.value)), c.coordinateSystem);
        EXPECT_EQ(datumReferenceTypeName(static_cast<DatumReferenceType>(c.value)), c.datum);
        EXPECT_EQ(holeDatumRegimeName(static_cast<HoleDatumRegime>(c.value)), c.regime);
    }
}

TEST(DatumEnums, ParsersTrimAndIgnoreCase)
{
    // Each text goes to all three parsers, and a column holds the value expected from that one.
    // The regime parser also takes "assembly" as common and "part" as local, and "cs" is a short
    // form of "coordinate_system". Blanks are trimmed at the ends only, so "us er" is refused.
    const struct {
        const char* text;
        int coordinateSystem; // -1: refused
        int datum;
        int regime;
    } cases[] = {
        { "assembly", 0, -1, 0 },
        { "  PART ", 1, -1, 1 },
        { "Feature", 2, -1, -1 },
        { "user", 3, -1, -1 },
        { "point", -1, 0, -1 },
        { "\tEdge", -1, 1, -1 },
        { "face", -1, 2, -1 },
        { "axis", -1, 3, -1 },
        { "coordinate_system", -1, 4, -1 },
        { "  CS  ", -1, 4, -1 },
        { "common", -1, -1, 0 },
        { "LOCAL", -1, -1, 1 },
        { "global", -1, -1, -1 },
        { "", -1, -1, -1 },
        { "coordinate system", -1, -1, -1 },
        { "us er", -1, -1, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);

        // A refused text leaves the output as it was; 7 is no valid value.
        auto csOut = static_cast<CoordinateSystemType>(7);
        EXPECT_EQ(parseCoordinateSystemType(text, csOut), c.coordinateSystem >= 0);
        EXPECT_EQ(static_cast<int>(csOut), c.coordinateSystem >= 0 ? c.coordinateSystem : 7);

        auto datumOut = static_cast<DatumReferenceType>(7);
        EXPECT_EQ(parseDatumReferenceType(text, datumOut), c.datum >= 0);
        EXPECT_EQ(static_cast<int>(datumOut), c.datum >= 0 ? c.datum : 7);

        auto regimeOut = static_cast<HoleDatumRegime>(7);
        EXPECT_EQ(parseHoleDatumRegime(text, regimeOut), c.regime >= 0);
        EXPECT_EQ(static_cast<int>(regimeOut), c.regime >= 0 ? c.regime : 7);
    }
}

TEST(DatumEnums, NamesParseBackToTheirValues)
{
    // The output starts as value 0, so for v = 0 it is the returned true, not the number, that
    // shows the name was recognised.
    for (int v = 0; v <= 3; ++v) {
        CoordinateSystemType type {};
        ASSERT_TRUE(parseCoordinateSystemType(coordinateSystemTypeName(static_cast<CoordinateSystemType>(v)), type));
        EXPECT_EQ(static_cast<int>(type), v);
    }
    for (int v = 0; v <= 4; ++v) {
        DatumReferenceType type {};
        ASSERT_TRUE(parseDatumReferenceType(datumReferenceTypeName(static_cast<DatumReferenceType>(v)), type));
        EXPECT_EQ(static_cast<int>(type), v);
    }
    for (int v = 0; v <= 1; ++v) {
        HoleDatumRegime regime {};
        ASSERT_TRUE(parseHoleDatumRegime(holeDatumRegimeName(static_cast<HoleDatumRegime>(v)), regime));
        EXPECT_EQ(static_cast<int>(regime), v);
    }
}

} // namespace
} // namespace velto
