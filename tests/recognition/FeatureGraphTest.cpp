/*
 * Pins the small conversions that turn feature data into text and JSON: column letters, kind keys,
 * rounded numbers and axis names, plus the defaults of a new feature and graph. Most tests walk a
 * local table of inputs and expected results, and print the input when a row fails. The tests
 * share no state and build no shapes, so they can run in any order.
 */
#include "recognition/graph/FeatureGraph.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace velto {
namespace {

TEST(FeatureGraph, ColumnLettersCountLikeSpreadsheetColumns)
{
    // There is no zero digit, so each length starts again at A: 26 one-letter and 676 two-letter
    // names fill 0 to 701, and 702 is the first with three letters.
    const struct {
        int index;
        const char* letters;
    } cases[] = {
        { 0, "A" },
        { 1, "B" },
        { 25, "Z" },
        { 26, "AA" },
        { 27, "AB" },
        { 51, "AZ" },
        { 52, "BA" },
        { 701, "ZZ" },
        { 702, "AAA" },
        { 18277, "ZZZ" },
        { 18278, "AAAA" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(columnLetters(c.index), QString::fromLatin1(c.letters)) << c.index;
}

TEST(FeatureGraph, KindKeysAndUnknownValues)
{
    // The last two rows, 10 and -1, lie outside the listed kinds and must still give a usable key,
    // the same one as 8.
    const struct {
        int value;
        const char* key;
    } cases[] = {
        { 0, "holeGroup" },
        { 1, "step" },
        { 2, "keyway" },
        { 3, "pocket" },
        { 4, "chamfer" },
        { 5, "fillet" },
        { 6, "boxSection" },
        { 7, "bend" },
        { 8, "overall" },
        { 9, "angle" },
        { 10, "overall" },
        { -1, "overall" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(featureKindKey(static_cast<FeatureKind>(c.value)), QString::fromLatin1(c.key)) << c.value;
}

TEST(FeatureGraph, RoundForJsonKeepsFourDecimalsHalvesAwayFromZero)
{
    const struct {
        double in;
        double out;
    } cases[] = {
        { 12.34567, 12.3457 },
        { -1.23456, -1.2346 },
        { 0.00004, 0.0 }, // 1/32 is exact in binary, so x * 10000 is an exact half.
        { 0.03125, 0.0313 },
        { -0.03125, -0.0313 },
        { 100.0, 100.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(roundForJson(c.in), c.out) << c.in;
}

TEST(FeatureGraph, AxisNameIgnoresSenseWithinAMilliradian)
{
    // The rows at 0.0009 and 0.002 rad bracket the tolerance from both sides without fixing its
    // exact limit.
    const struct {
        gp_Dir direction;
        const char* name;
    } cases[] = {
        { gp_Dir(1, 0, 0), "x" },
        { gp_Dir(-1, 0, 0), "x" },
        { gp_Dir(0, -1, 0), "y" },
        { gp_Dir(0, 0, -1), "z" },
        { gp_Dir(std::cos(0.0009), std::sin(0.0009), 0), "x" },
        { gp_Dir(-std::cos(0.0009), 0, std::sin(0.0009)), "x" },
        { gp_Dir(std::cos(0.002), std::sin(0.002), 0), "custom" },
        { gp_Dir(0, std::sin(0.0009), std::cos(0.0009)), "z" },
        { gp_Dir(1, 1, 0), "custom" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(axisName(c.direction), QString::fromLatin1(c.name))
            << c.direction.X() << " " << c.direction.Y() << " " << c.direction.Z();
    }
}

TEST(FeatureGraph, AxisJsonWritesTheDirectionOnlyWhenCustom)
{
    QJsonObject custom;
    // The input already has unit length, so gp_Dir's normalising leaves 0.6 and 0.8 as they are.
    writeAxisJson(custom, gp_Dir(0.6, 0.8, 0));
    EXPECT_EQ(
        QJsonDocument(custom).toJson(QJsonDocument::Compact), QByteArray(R"({"axis":"custom","axisDir":[0.6,0.8,0]})"));

    QJsonObject y;
    writeAxisJson(y, gp_Dir(0, 1, 0));
    EXPECT_EQ(QJsonDocument(y).toJson(QJsonDocument::Compact), QByteArray(R"({"axis":"y"})"));

    // Rounded like every other parameter: 1/sqrt(3) = 0.57735...
    QJsonObject diagonal;
    writeAxisJson(diagonal, gp_Dir(-1, 1, 1));
    EXPECT_EQ(diagonal.value(QStringLiteral("axisDir")).toArray(), (QJsonArray { -0.5774, 0.5774, 0.5774 }));
}

TEST(FeatureGraph, UnsetFeatureKindReadsAsOverallAndNewGraphIsUnknown)
{
    EXPECT_EQ(Feature().kind, FeatureKind::Overall);
    const FeatureGraph graph;
    EXPECT_EQ(graph.archetype, QStringLiteral("unknown"));
    EXPECT_FALSE(graph.hasAxis);
    // IsEqual respects sense, so -Z would fail here. The direction reads as +Z even while hasAxis
    // is false, so it cannot show whether an axis was found.
    EXPECT_TRUE(graph.axis.Direction().IsEqual(gp_Dir(0, 0, 1), 1e-12));
}

} // namespace
} // namespace velto
