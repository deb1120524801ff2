/*
 * Checks how the bent sheet and box section catalogues pass between QSettings and the structs
 * recognition works with. The tests write raw values under the recognition/ keys and read them
 * back through the load functions, or save a struct and inspect both the stored text and what
 * loads from it. The last test goes one step further and looks at the catalogues after
 * installation. All of them share one settings store, so a key left behind by one test is visible
 * to the next unless it is cleared in between.
 */
#include "session/RecognitionCatalogSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace velto;

namespace {

// Goes through a default-constructed QSettings because the load functions take no settings object;
// sync writes the value out before the loader runs.
void store(const char* key, const QVariant& value)
{
    QSettings settings;
    settings.setValue(key, value);
    settings.sync();
}

TEST(RecognitionCatalogSettings, NothingStoredGivesEmptyCataloguesWithDefaultTolerances)
{
    const BentSheetCatalog sheets = loadBentSheetCatalog();
    EXPECT_TRUE(sheets.thicknesses.empty());
    EXPECT_DOUBLE_EQ(sheets.tolerance, 0.3);
    const BoxSectionCatalog boxes = loadBoxSectionCatalog();
    EXPECT_TRUE(boxes.sections.empty());
    EXPECT_DOUBLE_EQ(boxes.tolerance, 0.5);
}

TEST(RecognitionCatalogSettings, StoredThicknessesKeepOnlyPositiveNumbersInOrder)
{
    struct Case {
        const char* name;
        QString json;
        std::vector<double> expected;
    };
    const Case cases[] = {
        { "texts, negatives, zero and objects dropped; duplicates kept",
            R"([1.6, "2.0", -3, 0, 2.3, {"t": 4}, null, true, 1.6])", { 1.6, 2.3, 1.6 } },
        { "an overflowing number makes the text no JSON", "[1e999, 3.2]", {} },
        { "not an array", R"({"thicknesses": [1, 2]})", {} },
        { "invalid JSON", "[1.6, 2.0", {} },
        { "empty text", "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same key, so an empty result comes from this text and not from
        // an earlier case.
        store("recognition/bentSheetThicknessesJson", c.json);
        EXPECT_EQ(loadBentSheetCatalog().thicknesses, c.expected);
    }
}

TEST(RecognitionCatalogSettings, StoredTolerancesThatAreNoFiniteNumbersGiveTheDefaults)
{
    struct Case {
        const char* name;
        QVariant stored;
        // Two expectations per case, because a rejected value falls back to a different default in
        // each catalogue.
        double sheet;
        double box;
    };
    const Case cases[] = {
        { "a number", 0.05, 0.05, 0.05 },
        { "a number as text (INI files store texts)", QString("0.25"), 0.25, 0.25 },
        { "zero is stored as given", 0.0, 0.0, 0.0 },
        { "not a number", QString("wide"), 0.3, 0.5 },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), 0.3, 0.5 },
        { "infinity would match every size", std::numeric_limits<double>::infinity(), 0.3, 0.5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store("recognition/bentSheetTolerance", c.stored);
        store("recognition/boxSectionTolerance", c.stored);
        EXPECT_DOUBLE_EQ(loadBentSheetCatalog().tolerance, c.sheet);
        EXPECT_DOUBLE_EQ(loadBoxSectionCatalog().tolerance, c.box);
    }
}

TEST(RecognitionCatalogSettings, BentSheetCatalogueRoundTripsAsCompactJson)
{
    BentSheetCatalog catalog;
    catalog.thicknesses = { 1.6, -2.0, 0.0, 3.2, std::numeric_limits<double>::infinity(), 1.6 };
    catalog.tolerance = 0.1;
    saveBentSheetCatalog(catalog);

    // The raw text is checked before loading: the loader drops non-positive sizes itself, so a
    // round trip alone would not notice -2 or 0 being written.
    const QSettings settings;
    EXPECT_EQ(settings.value("recognition/bentSheetThicknessesJson").toString().toStdString(), "[1.6,3.2,1.6]");
    EXPECT_DOUBLE_EQ(settings.value("recognition/bentSheetTolerance").toDouble(), 0.1);
    const BentSheetCatalog loaded = loadBentSheetCatalog();
    EXPECT_EQ(loaded.thicknesses, (std::vector<double> { 1.6, 3.2, 1.6 }));
    EXPECT_DOUBLE_EQ(loaded.tolerance, 0.1);
}

TEST(RecognitionCatalogSettings, StoredBoxSectionsNeedThreePositiveSizes)
{
    // Of seven entries the first, sixth and seventh survive. The others lack a thickness, have a
    // negative height, give the width as text, or are no object at all. Key order does not matter,
    // and a missing or non-text name does not cost the entry.
    store("recognition/boxSectionsJson",
        QString(R"([{"width": 50, "height": 100, "thickness": 4, "name": "RHS 50x100x4"},)"
                R"( {"width": 50, "height": 100},)"
                R"( {"width": 40, "height": -40, "thickness": 3},)"
                R"( {"width": "60", "height": 60, "thickness": 3},)"
                R"( 7,)"
                R"( {"height": 30, "thickness": 2.3, "width": 30, "name": 12},)"
                R"( {"width": 75, "height": 45, "thickness": 3.2}])"));
    const BoxSectionCatalog catalog = loadBoxSectionCatalog();
    ASSERT_EQ(catalog.sections.size(), 3u);
    EXPECT_DOUBLE_EQ(catalog.sections[0].width, 50.0);
    EXPECT_DOUBLE_EQ(catalog.sections[0].height, 100.0);
    EXPECT_DOUBLE_EQ(catalog.sections[0].thickness, 4.0);
    EXPECT_EQ(catalog.sections[0].name.toStdString(), "RHS 50x100x4");
    EXPECT_DOUBLE_EQ(catalog.sections[1].thickness, 2.3);
    EXPECT_TRUE(catalog.sections[1].name.isEmpty()); // a name that is no text reads as empty
    EXPECT_DOUBLE_EQ(catalog.sections[2].width, 75.0);
}

TEST(RecognitionCatalogSettings, BoxSectionsRoundTripWithTrimmedNamesOnlyWhenNotBlank)
{
    BoxSectionCatalog catalog;
    // One entry for each rule: a name to trim, a name of blanks only, and a zero height that drops
    // the whole section.
    catalog.sections = { { 50, 100, 4, "  RHS 50x100x4 " }, { 30, 30, 2.3, "   " }, { 20, 0, 2, "no height" } };
    catalog.tolerance = 0.75;
    saveBoxSectionCatalog(catalog);

    const QSettings settings;
    const QJsonArray stored
        = QJsonDocument::fromJson(settings.value("recognition/boxSectionsJson").toString().toUtf8()).array();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].toObject().value("name").toString().toStdString(), "RHS 50x100x4");
    // A blank name leaves the key out altogether instead of storing an empty text.
    EXPECT_FALSE(stored[1].toObject().contains("name"));
    EXPECT_DOUBLE_EQ(stored[1].toObject().value("thickness").toDouble(), 2.3);
    // Compact JSON has no line breaks, whereas Qt's indented form does.
    EXPECT_FALSE(settings.value("recognition/boxSectionsJson").toString().contains('\n'));
    EXPECT_DOUBLE_EQ(settings.value("recognition/boxSectionTolerance").toDouble(), 0.75);

    const BoxSectionCatalog loaded = loadBoxSectionCatalog();
    ASSERT_EQ(loaded.sections.size(), 2u);
    EXPECT_EQ(loaded.sections[0].name.toStdString(), "RHS 50x100x4");
    EXPECT_TRUE(loaded.sections[1].name.isEmpty());
    EXPECT_DOUBLE_EQ(loaded.sections[1].width, 30.0);
    EXPECT_DOUBLE_EQ(loaded.tolerance, 0.75);
}

} // namespace

namespace {

TEST(RecognitionCatalogSettings, InstallingHandsTheStoredCataloguesToRecognition)
{
    store("recognition/bentSheetThicknessesJson", QString("[2.0, -1, 3.2]"));
    store("recognition/bentSheetTolerance", 0.15);
    store("recognition/boxSectionsJson", QString(R"([{"width": 50, "height": 100, "thickness": 4, "name": "RHS"}])"));
    installRecognitionCatalogs();
    EXPECT_EQ(bentSheetCatalog().thicknesses, (std::vector<double> { 2.0, 3.2 }));
    EXPECT_DOUBLE_EQ(bentSheetCatalog().tolerance, 0.15);
    ASSERT_EQ(boxSectionCatalog().sections.size(), 1u);
    EXPECT_EQ(boxSectionCatalog().sections[0].name.toStdString(), "RHS");
    // This test stores no box tolerance, so 0.5 is the default; a value left under that key would
    // break the check.
    EXPECT_DOUBLE_EQ(boxSectionCatalog().tolerance, 0.5);

    // Nothing stored: both catalogues become empty again, so no later test
    // sees these entries.
    QSettings().clear();
    // Installing from an empty store must replace the earlier 2.0 and 3.2, not keep them because
    // nothing was found.
    installRecognitionCatalogs();
    EXPECT_TRUE(bentSheetCatalog().thicknesses.empty());
    EXPECT_DOUBLE_EQ(bentSheetCatalog().tolerance, 0.3);
    EXPECT_TRUE(boxSectionCatalog().sections.empty());
}

} // namespace
