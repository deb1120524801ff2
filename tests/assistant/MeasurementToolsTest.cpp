// The structured measurement results and the dimension plans the plan tools
// send, without a window.
#include "assistant/MeasurementTools.h"

#include "core/MeasurementResult.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Builds a successful result around three references, the middle one without an id, so every test
// that starts here also sends an unnamed reference through the conversion. The style keeps its
// defaults; a test that needs other units sets them on the returned copy.
velto::MeasurementResult measured(velto::DimensionKind kind, double modelValue)
{
    velto::DimensionRecord record;
    record.id = QStringLiteral("d-1234");
    record.type = kind;
    record.modelValue = modelValue;
    velto::GeometryReference first;
    first.id = QStringLiteral("0:1:1:1/F1");
    velto::GeometryReference unnamed;
    velto::GeometryReference second;
    second.id = QStringLiteral("0:1:1:1/F2");
    record.references = { first, unnamed, second };
    return velto::MeasurementResult::success(record);
}

TEST(MeasurementResultJson, ALengthInMillimetres)
{
    const velto::ToolResult result = velto::measurementResultToJson(measured(velto::DimensionKind::EdgeLength, 42.5));
    EXPECT_FALSE(result.isError);
    EXPECT_TRUE(result.handled);
    EXPECT_EQ(result.text, "Length: 42.5 [dimension d-1234]");
    // The whole object is compared, so an extra or a missing key fails as well as a wrong value.
    // The record holds three references but two are expected: the one with no id is left out, not
    // sent as an empty string.
    const QJsonObject expected { { "dimensionId", "d-1234" }, { "type", "edge_length" }, { "value", 42.5 },
        { "unit", "mm" }, { "modelValue", 42.5 }, { "modelUnit", "mm" }, { "formattedValue", "42.5" },
        { "references", QJsonArray { "0:1:1:1/F1", "0:1:1:1/F2" } } };
    EXPECT_EQ(result.structured, expected) << QJsonDocument(result.structured).toJson().toStdString();
}

TEST(MeasurementResultJson, UnitsFollowTheKindAndTheStyle)
{
    struct Case {
        velto::DimensionKind kind;
        double modelValue;
        velto::DimensionUnit length;
        velto::DimensionUnit angle;
        double value;
        const char* unit;
    };
    using K = velto::DimensionKind;
    using U = velto::DimensionUnit;
    // The conversion factor follows the dimension of the kind: 200 mm^2 / 10^2 = 2 cm^2, 6000 mm^3
    // / 10^3 = 6 cm^3 and 25.4 mm / 25.4 = 1 in. The FaceAngle row sets centimetres and the
    // PointDistance row sets radians to show that the unit of the other sort has no effect.
    const Case cases[] = {
        { K::FaceArea, 200.0, U::Millimetre, U::Degree, 200.0, "mm^2" },
        { K::FaceArea, 200.0, U::Centimetre, U::Degree, 2.0, "cm^2" },
        { K::PartVolume, 6000.0, U::Centimetre, U::Degree, 6.0, "cm^3" },
        { K::Angle, 90.0, U::Millimetre, U::Degree, 90.0, "deg" },
        { K::FaceAngle, 90.0, U::Centimetre, U::Radian, std::numbers::pi / 2, "rad" },
        { K::PointDistance, 25.4, U::InchDecimal, U::Radian, 1.0, "in" },
    };
    for (const Case& c : cases) {
        velto::MeasurementResult result = measured(c.kind, c.modelValue);
        result.record.style.lengthUnit = c.length;
        result.record.style.angleUnit = c.angle;
        const QJsonObject structured = velto::measurementResultToJson(result).structured;
        SCOPED_TRACE(structured.value("type").toString().toStdString());
        EXPECT_NEAR(structured.value("value").toDouble(), c.value, 1e-9);
        EXPECT_EQ(structured.value("unit").toString(), c.unit);
        // Compared exactly, unlike the converted value above: the model value must pass through
        // untouched whatever units the style asks for.
        EXPECT_EQ(structured.value("modelValue").toDouble(), c.modelValue);
    }
}

TEST(MeasurementResultJson, TheNoteIsAMemberOnlyWhenThereIsOne)
{
    velto::MeasurementResult result = measured(velto::DimensionKind::PartVolume, 10.0);
    // The key itself must be absent, not present with an empty string.
    EXPECT_FALSE(velto::measurementResultToJson(result).structured.contains("warning"));
    result.warning = QStringLiteral("The part's shape is not valid");
    const velto::ToolResult noted = velto::measurementResultToJson(result);
    EXPECT_EQ(noted.structured.value("warning").toString(), result.warning);
    EXPECT_FALSE(noted.isError);
}

TEST(MeasurementResultJson, AFailureCarriesItsTextAndNoData)
{
    const velto::ToolResult result = velto::measurementResultToJson(
        velto::MeasurementResult::failure(QStringLiteral("Invalid id \"Q1\" (expected F<n>, E<n> or V<n>)")));
    EXPECT_TRUE(result.isError);
    // A failure still counts as handled: the two flags are independent, and isError alone tells
    // success from failure.
    EXPECT_TRUE(result.handled);
    EXPECT_EQ(result.text, "Invalid id \"Q1\" (expected F<n>, E<n> or V<n>)");
    EXPECT_TRUE(result.structured.isEmpty());
}

TEST(FeatureScope, PrefixesThePartUnlessScopedOrEmpty)
{
    struct Case {
        const char* feature;
        const char* part;
        const char* scoped;
    };
    // Both arguments are trimmed first. A feature that already names a part keeps it, even when
    // the part argument differs. A blank part adds no prefix, and a blank feature gives an empty
    // string instead of a bare "0:1:1:1:1/".
    const Case cases[] = {
        { "overall", "0:1:1:1:1", "0:1:1:1:1/overall" },
        { " overall ", " 0:1:1:1:1 ", "0:1:1:1:1/overall" },
        { "0:1:1:1:2/overall", "0:1:1:1:1", "0:1:1:1:2/overall" },
        { "overall", "  ", "overall" },
        { " ", "0:1:1:1:1", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(velto::scopeFeatureToPart(c.feature, c.part), c.scoped) << c.feature << " | " << c.part;
}

// Text that does not parse gives an empty object and no error, so a typo in an expected literal
// shows up as a mismatch with {}.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(DimensionPlan, IntentsAreScopedToTheirPartAndOtherwiseSentAsTheyCame)
{
    const QJsonObject args = json(R"({"intents": [
        {"feature": " overall ", "part": "0:1:1:1:1", "kind": "size", "view": "top", "extra": 3},
        {"feature": "0:1:1:1:2/step-1", "part": "0:1:1:1:1", "kind": "length"},
        {"feature": "hole-group-A", "part": "  ", "kind": "position"},
        "not an object"
    ]})");
    // The part is removed once it has been used, and also where the feature had its own scope; a
    // blank part stays as it came. Unknown keys such as "extra" pass through, and the entry that
    // is not an object becomes {}, so the later intents keep their positions.
    const QJsonObject expected = json(R"({"intents": [
        {"feature": "0:1:1:1:1/overall", "kind": "size", "view": "top", "extra": 3},
        {"feature": "0:1:1:1:2/step-1", "kind": "length"},
        {"feature": "hole-group-A", "part": "  ", "kind": "position"},
        {}
    ]})");
    EXPECT_EQ(velto::dimensionPlanForTool(QStringLiteral("apply_dimension_plan"), args), expected);
    // Intents that are not an array become an empty list.
    EXPECT_EQ(velto::dimensionPlanForTool(QStringLiteral("apply_dimension_plan"), json(R"({"intents": 5})")),
        json(R"({"intents": []})"));
}

TEST(DimensionPlan, OneFeatureBecomesOneIntentWithWhatWasGiven)
{
    EXPECT_EQ(velto::dimensionPlanForTool(QStringLiteral("dimension_feature"),
                  json(R"({"feature": "step-1", "kind": "Size", "owner": "0:1:1:1:2"})")),
        json(R"({"intents": [{"feature": "step-1", "kind": "Size", "owner": "0:1:1:1:2"}]})"));
    // This tool copies a fixed set of keys, so "unknown" is dropped where apply_dimension_plan
    // would keep it. The values are read as text: the number 3 for "cs" becomes an empty string,
    // and the key stays.
    EXPECT_EQ(velto::dimensionPlanForTool(QStringLiteral("dimension_feature"),
                  json(R"({"feature": "overall", "part": "0:1:1:1:1", "kind": "size", "axis": "x", "cs": 3,
                           "datum": "A", "view": "front", "rationale": "fit", "unknown": "dropped"})")),
        json(R"({"intents": [{"feature": "0:1:1:1:1/overall", "kind": "size", "axis": "x", "cs": "",
                              "datum": "A", "view": "front", "rationale": "fit"}]})"));
}

} // namespace
