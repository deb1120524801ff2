/*
 * Checks the words and numbers written after a hole's diameter, and the settings those words come
 * from. The first tests pass hand-made hole records straight to the formatting functions and
 * compare whole strings. The later ones go through QSettings: they read defaults, then single
 * values planted under their keys, then a full save and load. The default words depend on
 * VELTO_UI_LANGUAGE at the moment of the call, so a test puts its ScopedEnv in place before it
 * asks for them. Tests that expect defaults need a store without the keys concerned.
 */
#include "planning/holes/HoleCalloutText.h"
#include "planning/holes/HoleCalloutSettings.h"

#include "tests/support/ScopedEnv.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <optional>

using namespace velto;

namespace {

// Depth is filled in for through holes too, so the cases can show that it stays out of their text:
// hole(true, 10.0) is expected to give an empty string. The kind is left at the record's own
// default, which the plain cases rely on.
HoleRecord hole(bool through, double depth)
{
    HoleRecord h;
    h.diameter = 6.6;
    h.through = through;
    h.depth = depth;
    return h;
}

// Blind, so the text has to carry two depths in a fixed order: 6.5 for the counterbore, then 20
// for the hole. The values differ, so a swap would show.
HoleRecord counterbored()
{
    HoleRecord h = hole(false, 20.0);
    h.kind = HoleKind::Counterbored;
    h.counterboreDiameter = 11.0;
    h.counterboreDepth = 6.5;
    return h;
}

// Through, so the text must end after the countersink and the depth of 10 must not appear.
HoleRecord countersunk()
{
    HoleRecord h = hole(true, 10.0);
    h.kind = HoleKind::Countersunk;
    h.countersinkDiameter = 12.0;
    h.countersinkAngleDeg = 90.0;
    return h;
}

TEST(HoleCalloutText, NumbersWithoutTrailingZeros)
{
    // Two decimals at most, then trailing zeros go: 0.001 becomes 0.00 and ends as "0". The values
    // 10 and 100 guard the zeros before the decimal point, which must survive the stripping.
    const std::pair<double, const char*> cases[] = {
        { 5.0, "5" },
        { 6.6, "6.6" },
        { 12.5, "12.5" },
        { 0.001, "0" },
        { 6.605, "6.61" },
        { 10.0, "10" },
        { 100.0, "100" },
        { 0.25, "0.25" },
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(formatCalloutNumber(x), QString::fromUtf8(expected)) << x;
}

TEST(HoleCalloutText, WordsGetSpacesOnlyWhenPlainAscii)
{
    // A bare ASCII word gets a space on both sides, while one that brings a space on either side
    // is left alone, so "D " gains none in front. Blank input is not taken as the user's spacing:
    // three spaces give an empty string.
    const std::pair<const char*, const char*> cases[] = {
        { "cbore", " cbore " },
        { "depth", " depth " },
        { " D ", " D " }, // the user's own spacing stands
        { "D ", "D " },
        { "深さ", "深さ" },
        { "ザグリ", "ザグリ" },
        { "Tiefeß", "Tiefeß" }, // one character past ASCII is enough
        { "", "" },
        { "   ", "" },
    };
    for (const auto& [word, expected] : cases)
        EXPECT_EQ(calloutPrefix(QString::fromUtf8(word)), QString::fromUtf8(expected)) << word;

    // The suffix is trimmed first and then gets exactly one space in front. A blank one gives
    // nothing, not a lone space that would widen the callout.
    EXPECT_EQ(spacedSuffix(QStringLiteral("H7")), QStringLiteral(" H7"));
    EXPECT_EQ(spacedSuffix(QStringLiteral("  H7 ")), QStringLiteral(" H7"));
    EXPECT_EQ(spacedSuffix(QStringLiteral(" ")), QString());
}

TEST(HoleCalloutText, TailsInEnglishAndJapanese)
{
    const CounterboreSettings english; // "cbore", "depth"
    CounterboreSettings japanese;
    japanese.name = QStringLiteral("ザグリ");
    japanese.depthSymbol = QStringLiteral("深さ");
    const QString depth = QStringLiteral("depth");
    const QString fukasa = QStringLiteral("深さ");

    // The depth word and the counterbore settings are held by reference; they refer to the locals
    // above, which outlive the array.
    struct Case {
        const char* name;
        HoleRecord hole;
        const QString& depthSymbol;
        const CounterboreSettings& counterbore;
        const char* expected;
    };
    const Case cases[] = {
        { "blind counterbored", counterbored(), depth, english, " cbore Ø11 depth 6.5 depth 20" },
        { "blind counterbored, Japanese", counterbored(), fukasa, japanese, "ザグリØ11深さ6.5深さ20" },
        { "through countersunk", countersunk(), depth, english, " csk Ø12 x 90°" },
        { "through plain", hole(true, 10.0), depth, english, "" },
        { "blind plain", hole(false, 15.0), depth, english, " depth 15" },
        { "blind plain, Japanese", hole(false, 15.0), fukasa, japanese, "深さ15" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as std::string so that GoogleTest prints a failing callout as text.
        EXPECT_EQ(formatHoleCallout(c.hole, c.depthSymbol, c.counterbore).toStdString(), std::string(c.expected));
    }

    // A depth word stored with its own spaces is used as it stands; an empty
    // one leaves the bare number.
    EXPECT_EQ(formatHoleCallout(hole(false, 15.0), QStringLiteral(" D "), english), QStringLiteral(" D 15"));
    EXPECT_EQ(formatHoleCallout(hole(false, 15.0), QString(), english), QStringLiteral("15"));
    // A countersink angle is shown without decimals.
    HoleRecord odd = countersunk();
    odd.countersinkAngleDeg = 82.4;
    EXPECT_EQ(formatHoleCallout(odd, depth, english), QStringLiteral(" csk Ø12 x 82°"));
}

TEST(HoleCalloutText, DecimalPlacesNeededToShowANumber)
{
    // The cases fit one rule: the fewest decimals, up to six, that show the number, and 3 when six
    // are not enough. So 0.000001 uses all six, while 0.0000001 and one third both fall back to 3.
    // The sign does not count.
    const std::pair<double, int> cases[] = {
        { 12.0, 0 },
        { 0.25, 2 },
        { 1.0 / 3.0, 3 },
        { 6.6, 1 },
        { 0.000001, 6 },
        { 0.0000001, 3 },
        { -2.125, 3 },
        { 0.0, 0 },
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(decimalPlaces(x), expected) << x;
}

TEST(HoleCalloutSettings, DefaultWordsFollowTheInterfaceLanguage)
{
    struct Case {
        const char* environment;
        const char* name;
        const char* depth;
    };
    // Spaces and letter case around the language code are ignored, and so is the region after
    // "ja". "jp" is a country code, not a language, and gets the English words.
    const Case cases[] = {
        { " JA_jp ", "ザグリ", "深さ" },
        { "ja", "ザグリ", "深さ" },
        { "jp", "cbore", "depth" },
        { "en_US", "cbore", "depth" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        // Set before the defaults are asked for and kept until the end of the pass, because every
        // call below has to see the same language.
        test::ScopedEnv language("VELTO_UI_LANGUAGE", QByteArray(c.environment));
        const CounterboreSettings defaults = defaultCounterboreSettings();
        EXPECT_EQ(defaults.name.toStdString(), std::string(c.name));
        EXPECT_EQ(defaults.depthSymbol.toStdString(), std::string(c.depth));
        EXPECT_FALSE(defaults.colorRecognitionEnabled);
        EXPECT_EQ(defaultHoleDepthSymbol().toStdString(), std::string(c.depth));
        // With nothing stored, loading gives the defaults of the moment.
        EXPECT_EQ(loadCounterboreSettings().name.toStdString(), std::string(c.name));
        // The hole's depth word is loaded apart from the counterbore settings, so it needs its own
        // check for the fallback.
        EXPECT_EQ(loadHoleDepthSymbol().toStdString(), std::string(c.depth));
    }

    // The stored setting decides when the environment says nothing.
    test::ScopedEnv none("VELTO_UI_LANGUAGE", std::nullopt);
    // A QSettings made without names uses the application's organization and application name. The
    // function under test takes no settings object, so the value has to reach it through the
    // store.
    QSettings settings;
    settings.setValue(QStringLiteral("ui/language"), QStringLiteral("ja_JP"));
    settings.sync();
    EXPECT_EQ(defaultCounterboreSettings().name, QStringLiteral("ザグリ"));

    // The plain record is the same in every language.
    test::ScopedEnv japanese("VELTO_UI_LANGUAGE", QByteArray("ja"));
    EXPECT_EQ(CounterboreSettings().name, QStringLiteral("cbore"));
    EXPECT_EQ(CounterboreSettings().depthSymbol, QStringLiteral("depth"));
}

TEST(HoleCalloutSettings, SavedWordsStayAfterALanguageChange)
{
    test::ScopedEnv english("VELTO_UI_LANGUAGE", QByteArray("en"));
    CounterboreSettings counterbore;
    counterbore.name = QStringLiteral(" CB ");
    counterbore.depthSymbol = QString(); // stored empty, read back empty
    counterbore.colorRecognitionEnabled = true;
    ASSERT_TRUE(saveCounterboreSettings(counterbore));
    ASSERT_TRUE(saveHoleDepthSymbol(QStringLiteral("depth")));

    // The language changes between saving and loading, which makes a wrong fallback visible: if
    // the empty depth symbol were taken as missing, it would come back as the Japanese word.
    test::ScopedEnv japanese("VELTO_UI_LANGUAGE", QByteArray("ja"));
    const CounterboreSettings loaded = loadCounterboreSettings();
    EXPECT_EQ(loaded.name, QStringLiteral(" CB "));
    EXPECT_EQ(loaded.depthSymbol, QString());
    EXPECT_TRUE(loaded.colorRecognitionEnabled);
    EXPECT_EQ(loadHoleDepthSymbol(), QStringLiteral("depth"));
}

TEST(HoleCalloutSettings, DefaultRulesAndTheirStoredForm)
{
    const std::vector<HoleColorRule> rules = defaultHoleColorRules();
    ASSERT_EQ(rules.size(), 3u);
    // The order precision, normal, threaded is part of what is checked: other tests pick rules by
    // the indices 0, 1 and 2.
    const char* keys[] = { "precision", "normal", "threaded" };
    const char* colours[] = { "#CC3333", "#3300CC", "#FFCC00" };
    const HoleClass classes[] = { HoleClass::Precision, HoleClass::Normal, HoleClass::Threaded };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rules[i].key, QString::fromLatin1(keys[i]));
        EXPECT_EQ(rules[i].holeClass, classes[i]);
        // Channels run from 0 to 1 and are written as two hex digits: 0.8 * 255 = 204 = CC and 0.2
        // * 255 = 51 = 33.
        EXPECT_EQ(holeColorText(rules[i].color), QString::fromLatin1(colours[i]));
    }
    EXPECT_EQ(rules[0].diameterSuffix, QStringLiteral("H7"));
    EXPECT_TRUE(rules[0].positionToleranceEnabled);
    EXPECT_DOUBLE_EQ(rules[0].positionTolerance, 0.02);
    EXPECT_EQ(rules[2].diameterPrefix, QStringLiteral("M"));
    // The stored path joins a fixed prefix, the rule's key and the field name. Later tests spell
    // such paths out, and changing the scheme would leave values already saved by users unread.
    EXPECT_EQ(
        holeColorRuleKey(rules[1], QStringLiteral("color")), QStringLiteral("dimensions/holeColorRules/normal/color"));

    EXPECT_EQ(holeColorText({ 1.2, -0.1, 0.5 }), QStringLiteral("#FF0080")); // clamped, 127.5 rounds up
    // A channel value of 1 needs its leading zero, or the text would have fewer than six digits.
    EXPECT_EQ(holeColorText({ 0.0, 1.0 / 255.0, 0.0 }), QStringLiteral("#000100"));

    // Nothing stored: the defaults themselves.
    const std::vector<HoleColorRule> loaded = loadHoleColorRules();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].color, rules[0].color);
    EXPECT_EQ(loaded[2].diameterPrefix, QStringLiteral("M"));
}

TEST(HoleCalloutSettings, StoredColoursAndTolerances)
{
    // The normal rule's colour is #3300CC until a usable colour is stored.
    const std::pair<const char*, const char*> cases[] = {
        { "cc3333", "#CC3333" },
        { " #00ff80 ", "#00FF80" },
        { "#CC333", "#3300CC" },
        { "red", "#3300CC" },
        { "##112233", "#3300CC" },
        { "+12345", "#3300CC" },
        { "0x1234", "#3300CC" },
        { "#1122334", "#3300CC" },
        { "", "#3300CC" },
    };
    // Usable means six hex digits in either case, with at most one # in front and spaces around
    // it. "+12345" and "0x1234" have six characters and would pass a plain hex number conversion,
    // so the digits have to be checked one by one.
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        QSettings settings(QStringLiteral("Velto"), QStringLiteral("Velto"));
        settings.setValue(QStringLiteral("dimensions/holeColorRules/normal/color"), QString::fromLatin1(stored));
        settings.sync();
        EXPECT_EQ(holeColorText(loadHoleColorRules()[1].color), QString::fromLatin1(expected));
    }
    RgbColor parsed;
    ASSERT_TRUE(parseHoleColorText(QStringLiteral("cc3333"), parsed));
    // CC is 204 and 204 / 255 = 0.8; 33 is 51 and 51 / 255 = 0.2.
    EXPECT_DOUBLE_EQ(parsed.red, 0.8);
    EXPECT_DOUBLE_EQ(parsed.green, 0.2);
    EXPECT_DOUBLE_EQ(parsed.blue, 0.2);

    // An unusable tolerance becomes 0, not the precision rule's default of 0.02. Qt converts the
    // texts "nan" and "inf" to doubles without an error, so a successful conversion alone is not
    // enough.
    const std::pair<QVariant, double> tolerances[] = {
        { QVariant(0.05), 0.05 },
        { QVariant(-0.1), 0.0 },
        { QVariant(QStringLiteral("nan")), 0.0 },
        { QVariant(QStringLiteral("inf")), 0.0 },
        { QVariant(QStringLiteral("wide")), 0.0 },
    };
    for (const auto& [stored, expected] : tolerances) {
        SCOPED_TRACE(stored.toString().toStdString());
        QSettings settings(QStringLiteral("Velto"), QStringLiteral("Velto"));
        settings.setValue(QStringLiteral("dimensions/holeColorRules/precision/positionTolerance"), stored);
        settings.sync();
        EXPECT_DOUBLE_EQ(loadHoleColorRules()[0].positionTolerance, expected);
    }
}

TEST(HoleCalloutSettings, RulesRoundTripThroughTheStore)
{
    std::vector<HoleColorRule> rules = defaultHoleColorRules();
    rules[0].color = { 0.0, 0.5, 1.0 };
    rules[0].diameterSuffix = QString(); // an emptied text stays empty
    rules[0].positionToleranceEnabled = false;
    // Two spaces must come back as two spaces: loading neither trims a text nor takes a blank one
    // as missing.
    rules[1].diameterPrefix = QStringLiteral("  ");
    rules[2].positionTolerance = 0.1;
    rules[2].positionToleranceEnabled = true;
    // Only the stored fields move; class, key and label stay the built-in ones.
    rules[1].label = QStringLiteral("renamed");
    ASSERT_TRUE(saveHoleColorRules(rules));

    const std::vector<HoleColorRule> loaded = loadHoleColorRules();
    ASSERT_EQ(loaded.size(), 3u);
    // The colour is compared as text because it is stored that way: 0.5 is written as 80 and comes
    // back as 128 / 255, not as 0.5.
    EXPECT_EQ(holeColorText(loaded[0].color), QStringLiteral("#0080FF"));
    EXPECT_EQ(loaded[0].diameterSuffix, QString());
    EXPECT_FALSE(loaded[0].positionToleranceEnabled);
    EXPECT_EQ(loaded[1].diameterPrefix, QStringLiteral("  "));
    EXPECT_EQ(loaded[1].label, QStringLiteral("Normal hole"));
    EXPECT_TRUE(loaded[2].positionToleranceEnabled);
    EXPECT_DOUBLE_EQ(loaded[2].positionTolerance, 0.1);
    EXPECT_EQ(loaded[2].diameterPrefix, QStringLiteral("M"));
}

} // namespace
