/*
 * Pins down the tool catalogue that velto::toolDefinitions() builds: names and order, JSON
 * schemas, and description texts. Each test fetches the catalogue afresh, and the two helpers look
 * up a tool or one of its properties by name, so most checks compare whole JSON objects or lists
 * and fail on an extra key as well as on a missing one. The last test builds the catalogue twice,
 * without and with a translator installed, and expects equal results.
 */
#include "assistant/ToolDefinition.h"

#include "tests/support/PlaceholderTranslator.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSet>
#include <QTranslator>

#include <gtest/gtest.h>

#include <map>

namespace {

using velto::ToolDefinition;

// Searches linearly and returns a reference into the caller's vector, so that vector must outlive
// the result; this is why the tests keep the catalogue in a local. An unknown name records a
// failure but does not stop the test: the caller goes on with an empty definition.
const ToolDefinition& tool(const std::vector<ToolDefinition>& tools, const char* name)
{
    for (const ToolDefinition& definition : tools) {
        if (definition.name == QLatin1String(name))
            return definition;
    }
    // Static, because the reference returned below must stay valid after the call.
    static const ToolDefinition none;
    ADD_FAILURE() << "no tool " << name;
    return none;
}

// Returns the schema of one parameter. A missing key gives an empty object at that step instead of
// an error, so an absent parameter shows up as a mismatch in the caller's comparison.
QJsonObject property(const std::vector<ToolDefinition>& tools, const char* name, const char* key)
{
    return tool(tools, name)
        .inputSchema.value(QLatin1String("properties"))
        .toObject()
        .value(QLatin1String(key))
        .toObject();
}

TEST(ToolCatalogue, HoldsTheThirtyTwoToolsInTheirFixedOrder)
{
    const QStringList expected { "open_step", "list_parts", "describe_model", "query", "measure_edge",
        "measure_distance", "measure_radius", "measure_diameter", "measure_angle", "smart_measure",
        "measure_minimum_distance", "measure_face_area", "measure_part_volume", "measure_arc_length",
        "create_dimensions", "update_dimension", "delete_dimensions", "auto_arrange_dimensions", "place_dimension",
        "dimension_blends", "dimension_holes", "dimension_profile", "validate_dimension_set", "apply_dimension_plan",
        "dimension_feature", "export_dimensions", "highlight", "clear_dimensions", "fit_view", "set_view", "screenshot",
        "run_command" };
    QStringList names;
    for (const ToolDefinition& definition : velto::toolDefinitions())
        names << definition.name;
    // List equality covers order and length, so a tool that is added, dropped, repeated or moved
    // fails here until the expected list is changed with it.
    EXPECT_EQ(names, expected);
}

TEST(ToolCatalogue, RequiredListsAreExactlyTheDeclaredOnes)
{
    // Tools with at least one mandatory argument. A tool left out of this map is expected to have
    // none, so a new mandatory argument needs an entry here.
    const std::map<QString, QStringList> required {
        { "open_step", { "path" } },
        { "query", { "id" } },
        { "measure_edge", { "id" } },
        { "measure_distance", { "first", "second" } },
        { "measure_radius", { "id" } },
        { "measure_diameter", { "id" } },
        { "measure_angle", { "first", "second" } },
        { "smart_measure", { "first", "second" } },
        { "measure_minimum_distance", { "first", "second" } },
        { "measure_face_area", { "id" } },
        { "measure_part_volume", { "part" } },
        { "measure_arc_length", { "id" } },
        { "create_dimensions", { "commands" } },
        { "update_dimension", { "command" } },
        { "delete_dimensions", { "ids" } },
        { "apply_dimension_plan", { "intents" } },
        { "dimension_feature", { "feature", "kind" } },
        { "export_dimensions", { "format", "path" } },
        { "highlight", { "id" } },
        { "set_view", { "view" } },
        { "run_command", { "line" } },
    };
    for (const ToolDefinition& definition : velto::toolDefinitions()) {
        SCOPED_TRACE(definition.name.toStdString());
        const QJsonObject& schema = definition.inputSchema;
        EXPECT_EQ(schema.value("type").toString(), "object");
        // Fatal, unlike the checks around it, since the rest of the loop relies on this object.
        ASSERT_TRUE(schema.value("properties").isObject());
        // Allowed values and defaults live in the texts only.
        QStringList keys = schema.keys();
        // Whatever is left after these three removals is a schema keyword the catalogue may not
        // use at the top level. The keywords inside a single property, such as "minimum", are not
        // looked at here.
        keys.removeAll("type");
        keys.removeAll("properties");
        keys.removeAll("required");
        EXPECT_TRUE(keys.isEmpty()) << keys.join(',').toStdString();

        const auto found = required.find(definition.name);
        if (found == required.end()) {
            // Tests for the key itself, so an empty "required" array would fail too: a tool with
            // optional arguments only must leave the key out.
            EXPECT_FALSE(schema.contains("required"));
            continue;
        }
        QStringList actual;
        for (const QJsonValue& name : schema.value("required").toArray())
            actual << name.toString();
        // Order counts: "first" has to come before "second" for the tools that take a pair.
        EXPECT_EQ(actual, found->second);
        // Every required name is a declared property.
        for (const QString& name : actual)
            EXPECT_TRUE(schema.value("properties").toObject().contains(name)) << name.toStdString();
    }
}

TEST(ToolCatalogue, ToolsWithoutParametersHaveAnEmptyPropertyObject)
{
    const std::vector<ToolDefinition> tools = velto::toolDefinitions();
    for (const char* name : { "list_parts", "validate_dimension_set", "clear_dimensions", "fit_view" }) {
        const QJsonObject schema = tool(tools, name).inputSchema;
        // Comparing the whole object demands that "properties" is present though empty, and that
        // no "required" key stands beside it.
        EXPECT_EQ(schema, QJsonObject({ { "type", "object" }, { "properties", QJsonObject() } })) << name;
    }
    // The contrast case: describe_model is absent from the map of mandatory arguments, yet its
    // property object is not empty, as both of its parameters are optional. QJsonObject::keys()
    // returns sorted names, so expected key lists are written alphabetically, not in declaration
    // order.
    EXPECT_EQ(tool(tools, "describe_model").inputSchema.value("properties").toObject().keys(),
        QStringList({ "format", "part" }));
}

TEST(ToolCatalogue, PropertyFormsThatDifferFromAPlainString)
{
    const std::vector<ToolDefinition> tools = velto::toolDefinitions();
    // Being a full comparison, this also rules out a description on the property. The least value
    // is inclusive: ToolExecutorTest has 7.99 refused as below 8.
    EXPECT_EQ(
        property(tools, "auto_arrange_dimensions", "spacing"), QJsonObject({ { "type", "number" }, { "minimum", 8 } }));
    const QJsonObject stringArray { { "type", "array" }, { "items", QJsonObject { { "type", "string" } } } };
    EXPECT_EQ(property(tools, "create_dimensions", "commands"), stringArray);
    EXPECT_EQ(property(tools, "delete_dimensions", "ids"), stringArray);
    // A copy, so that adding the description leaves the plain form used above as it was.
    QJsonObject faces = stringArray;
    faces.insert("description",
        "Optional wall face ids (F<n>) to restrict to; omit to dimension the whole profile automatically");
    EXPECT_EQ(property(tools, "dimension_profile", "faces"), faces);
    // Only the type is fixed here; the other keys of this property may change freely.
    EXPECT_EQ(property(tools, "place_dimension", "offset").value("type").toString(), "number");

    const QJsonObject intents = property(tools, "apply_dimension_plan", "intents");
    EXPECT_EQ(intents.value("type").toString(), "array");
    const QJsonObject item = intents.value("items").toObject();
    // Arrays compare in order, so "feature" must precede "kind", whereas the key list below is
    // sorted by Qt.
    EXPECT_EQ(item.value("required").toArray(), QJsonArray({ "feature", "kind" }));
    EXPECT_EQ(item.value("properties").toObject().keys(),
        QStringList({ "axis", "feature", "kind", "part", "rationale", "view" }));
    EXPECT_EQ(item.value("properties").toObject().value("kind").toObject(),
        QJsonObject({ { "type", "string" }, { "description", "\"size\", \"length\" or \"position\"" } }));

    // The console's plan takes cs, owner and datum, but the model is not told.
    const QStringList featureKeys = tool(tools, "dimension_feature").inputSchema.value("properties").toObject().keys();
    // The same six names as in an element of "intents" above. The executor accepts the three extra
    // arguments when they are given, so the exact list is what keeps them out of the schema.
    EXPECT_EQ(featureKeys, QStringList({ "axis", "feature", "kind", "part", "rationale", "view" }));
}

TEST(ToolCatalogue, EverySubShapeIdParameterCarriesTheSameText)
{
    const QJsonObject expected { { "type", "string" },
        { "description",
            "Sub-shape id: F<n> (face), E<n> (edge) or V<n> (vertex), optionally prefixed with the part label entry, "
            "e.g. \"0:1:1:1/E7\". The bare form (\"E7\") works when a single part is loaded." } };
    EXPECT_EQ(velto::subShapeIdProperty(), expected);
    const std::vector<ToolDefinition> tools = velto::toolDefinitions();
    int count = 0;
    for (const ToolDefinition& definition : tools) {
        const QJsonObject properties = definition.inputSchema.value("properties").toObject();
        // Matches these exact top-level names only; the "ids" array of delete_dimensions is not
        // counted.
        for (const char* key : { "id", "first", "second" }) {
            if (properties.contains(key)) {
                EXPECT_EQ(properties.value(key).toObject(), expected) << definition.name.toStdString();
                ++count;
            }
        }
    }
    // Guards the loop against passing with nothing compared, as it would if the parameters were
    // renamed. The sum is 7 × 1 + 4 × 2 = 15, so a new tool taking such ids changes it.
    EXPECT_EQ(count, 15); // 7 tools with an id, 4 with a pair
}

TEST(ToolCatalogue, TextsKeepTheirNonAsciiCharacters)
{
    const std::vector<ToolDefinition> tools = velto::toolDefinitions();
    EXPECT_EQ(tool(tools, "open_step").description,
        "Open a STEP file (.step/.stp) in the viewer. Call this first; it replaces any previously loaded model and "
        "returns the part list when the import finishes.");
    const QString holes = tool(tools, "dimension_holes").description;
    // The expected characters are spelled as UTF-8 bytes, which keeps them independent of the
    // encoding of this source. If the catalogue read its text as Latin-1, each byte would become a
    // character of its own and the search would fail.
    EXPECT_TRUE(holes.contains(QString::fromUtf8("one \"n x \xC3\x98\" size callout"))) << holes.toStdString();
    EXPECT_TRUE(
        holes.contains(QString::fromUtf8("\"progressive\" (\xE7\xB4\xAF\xE9\x80\xB2\xE5\xAF\xB8\xE6\xB3\x95)")));
    EXPECT_TRUE(tool(tools, "dimension_profile")
                    .description.contains(
                        QString::fromUtf8("(\xE6\x9C\x80\xE5\xB0\x8F\xE6\x9B\xB2\xE3\x81\x92R / bend radius R)")));
    EXPECT_TRUE(tool(tools, "place_dimension").description.contains(QString::fromUtf8("OR by `feature`+`kind`")));
    EXPECT_TRUE(
        tool(tools, "place_dimension").description.contains(QString::fromUtf8("(+`axis`) \xE2\x80\x94 the same")));
}

TEST(ToolCatalogue, DoesNotFollowTheInterfaceLanguage)
{
    // Built before the translator is installed, to serve as the reference.
    const std::vector<ToolDefinition> before = velto::toolDefinitions();
    velto::test::PlaceholderTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    const std::vector<ToolDefinition> after = velto::toolDefinitions();
    // Taken out as soon as the second catalogue exists, so the comparisons run without it.
    QCoreApplication::removeTranslator(&translator);
    // Must be fatal: the loop indexes both vectors by the size of the first.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].description, before[i].description);
        EXPECT_EQ(after[i].inputSchema, before[i].inputSchema);
    }
}

} // namespace
