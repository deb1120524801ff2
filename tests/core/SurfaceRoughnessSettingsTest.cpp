/*
 * Exercises the surface roughness settings against a real but private QSettings store. Values go
 * in either through the setters or, through put(), as raw keys the setters would refuse, and are
 * read back through the getters or straight from the store. The settings object is const
 * throughout and works on the store, so a change made by either route shows in the next read. Each
 * test counts on starting from an empty store.
 */
#include "core/roughness/SurfaceRoughnessSettings.h"
#include "tests/support/TestEnvironment.h"

#include <QSettings>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velto;

namespace {

// Opens the store under the organization and application names that the settings class uses; with
// others, the tests would look into a different store. QSettings objects for the same store within
// a process see each other's changes at once, so no sync is needed between a write here and a read
// there.
QSettings store()
{
    return QSettings(QStringLiteral("Velto"), QStringLiteral("Velto"));
}

// Goes round the setters and their checks, to plant values such as a negative size or text where a
// number belongs.
void put(const QString& key, const QVariant& value)
{
    QSettings settings = store();
    settings.setValue(key, value);
}

// The value is a QVariant and the colour plain text, so a test can build broken rules as well as
// good ones.
QVariantMap rule(const QVariant& value, const QString& color)
{
    return { { QStringLiteral("value"), value }, { QStringLiteral("color"), color } };
}

// Keeps the order of the rules, so comparing the result checks the sorting too.
std::vector<double> valuesOf(const std::vector<RaColorRule>& rules)
{
    std::vector<double> values;
    for (const RaColorRule& r : rules)
        values.push_back(r.value);
    return values;
}

} // namespace

TEST(SurfaceRoughnessSettings, TestsUseTheirOwnStore)
{
    // Every test gets an empty store under its own temporary folder, so no
    // test here can touch the user's settings.
    EXPECT_TRUE(store().fileName().startsWith(test::tempDir())) << store().fileName().toStdString();
    EXPECT_TRUE(store().allKeys().isEmpty());
}

TEST(SurfaceRoughnessSettings, FreshStoreGivesBuiltInRulesAndColours)
{
    const SurfaceRoughnessSettings settings;
    const std::vector<RaColorRule> rules = settings.raColorRules();
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(valuesOf(rules), (std::vector<double> { 1.6, 3.2, 6.3, 12.5 }));
    EXPECT_EQ(rules[0].color, QColor(0x2E, 0xA6, 0xE0));
    EXPECT_EQ(rules[1].color, QColor(0x4C, 0xBF, 0x7A));
    EXPECT_EQ(rules[2].color, QColor(0xF2, 0xA6, 0x2E));
    EXPECT_EQ(rules[3].color, QColor(0xE0, 0x40, 0x38));
    EXPECT_EQ(settings.triangleColor(1), QColor(0x40, 0xB8, 0x61));
    EXPECT_EQ(settings.triangleColor(2), QColor(0xEA, 0xB7, 0x2E));
    EXPECT_EQ(settings.triangleColor(3), QColor(0xEA, 0x61, 0x24));
    // Only the counts 1 to 3 have a colour; the neighbours on both sides give an invalid one and
    // no fallback.
    EXPECT_FALSE(settings.triangleColor(0).isValid());
    EXPECT_FALSE(settings.triangleColor(4).isValid());

    EXPECT_EQ(settings.defaultNotation(), SurfaceRoughnessNotation::Ra);
    EXPECT_EQ(settings.raPrecision(), 1);
    EXPECT_EQ(settings.textHeightPixels(), 32.0);
    EXPECT_EQ(settings.arrowSizePixels(), 10.0);
    EXPECT_EQ(settings.leaderLandingPixels(), 8.0);
    EXPECT_TRUE(settings.faceColoringEnabled());
    EXPECT_TRUE(settings.recentRaValues().empty());

    // A known value, also one off by rounding, is only looked up.
    EXPECT_EQ(settings.colorForRa(3.2), QColor(0x4C, 0xBF, 0x7A));
    // Off by about 3e-14 of the value: close enough to count as the known 3.2 and not as a new
    // value.
    EXPECT_EQ(settings.colorForRa(3.2 + 1e-13), QColor(0x4C, 0xBF, 0x7A));
    // None of the reads above may write, so defaults stay out of the store until the user chooses
    // something.
    EXPECT_TRUE(store().allKeys().isEmpty());
}

TEST(SurfaceRoughnessSettings, UnseenRaValueGetsANewStoredColour)
{
    const SurfaceRoughnessSettings settings;
    // The call is a lookup by name but adds a rule when the value is unknown, so asking for a
    // colour can change the store.
    const QColor first = settings.colorForRa(0.8);
    // Hue (4 * 67 + 275) mod 360 = 183 at saturation 170 and value 220:
    // chroma 146.7 and a red of 220 - 146.7.
    EXPECT_NEAR(first.red(), 73, 1);
    // Hue 183 lies 0.05 of a sector past 180, so green is 220 - 0.05 * 146.7 = 212.7, and blue,
    // the largest channel, is the value 220 itself.
    EXPECT_NEAR(first.green(), 213, 1);
    EXPECT_EQ(first.blue(), 220);
    EXPECT_EQ(first.alpha(), 255);

    const std::vector<RaColorRule> rules = settings.raColorRules();
    // The new rule takes its place by value, ahead of 1.6, and is not appended.
    EXPECT_EQ(valuesOf(rules), (std::vector<double> { 0.8, 1.6, 3.2, 6.3, 12.5 }));
    EXPECT_EQ(rules[0].color, first) << "the answer equals what later reads give";
    EXPECT_EQ(settings.colorForRa(0.8), first);

    // Five rules now: hue (5 * 67 + 275) mod 360 = 250.
    const QColor second = settings.colorForRa(3.21);
    EXPECT_NEAR(second.hsvHue(), 250, 1);
    EXPECT_EQ(settings.raColorRules().size(), 6u);

    // Zero and NaN are no roughness values. They get no colour and, as the count after them shows,
    // no rule either.
    EXPECT_FALSE(settings.colorForRa(0.0).isValid());
    EXPECT_FALSE(settings.colorForRa(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_EQ(settings.raColorRules().size(), 6u);
}

TEST(SurfaceRoughnessSettings, SetRaColorRulesValidatesBeforeStoring)
{
    const SurfaceRoughnessSettings settings;
    QString error;
    EXPECT_FALSE(settings.setRaColorRules({ { 3.2, QColor(Qt::red) }, { 3.2, QColor(Qt::blue) } }, &error));
    EXPECT_EQ(error, QStringLiteral("Ra color values must be unique"));
    EXPECT_FALSE(settings.setRaColorRules({ { 0.0, QColor(Qt::red) } }, &error));
    EXPECT_EQ(error, QStringLiteral("Ra color rules require a positive value and valid color"));
    EXPECT_FALSE(settings.setRaColorRules({ { 1.0, QColor() } }, &error));
    EXPECT_EQ(error, QStringLiteral("Ra color rules require a positive value and valid color"));
    // Four are the built-in rules, still in force because no key was written.
    EXPECT_EQ(settings.raColorRules().size(), 4u) << "a refusal stores nothing";

    // Handed over from large to small, to show that the order of the caller does not matter.
    ASSERT_TRUE(settings.setRaColorRules({ { 25.0, QColor(0x12, 0x34, 0x56) }, { 0.4, QColor(Qt::white) } }, &error));
    // Still held the last refusal, so a success has to clear the message.
    EXPECT_TRUE(error.isEmpty());
    const std::vector<RaColorRule> rules = settings.raColorRules();
    EXPECT_EQ(valuesOf(rules), (std::vector<double> { 0.4, 25.0 }));
    EXPECT_EQ(rules[1].color, QColor(0x12, 0x34, 0x56));
    const QVariantList stored = store().value(QStringLiteral("surfaceRoughness/colors/raRules")).toList();
    // The larger value is second in the raw list too, so the rules are sorted before they are
    // stored and not just when read.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].toMap().value(QStringLiteral("color")).toString(), QStringLiteral("#123456"));

    // An empty list is a choice too: no built-in rules from now on.
    ASSERT_TRUE(settings.setRaColorRules({}));
    EXPECT_TRUE(settings.raColorRules().empty());
}

TEST(SurfaceRoughnessSettings, StoredRulesSkipBadElements)
{
    // Seven elements, of which two survive: the others have text for a number, a negative value,
    // an unknown colour name, a value within rounding of 6.3, or are no map at all. Each is
    // dropped by itself without spoiling the rest.
    put(QStringLiteral("surfaceRoughness/colors/raRules"),
        QVariantList { rule(6.3, QStringLiteral("#010203")), rule(QStringLiteral("abc"), QStringLiteral("#ffffff")),
            rule(-1.0, QStringLiteral("#ffffff")), rule(2.0, QStringLiteral("no colour")),
            rule(6.3 * (1 + 1e-14), QStringLiteral("#ffffff")), rule(0.1, QStringLiteral("navy")),
            QStringLiteral("not a map") });
    const std::vector<RaColorRule> rules = SurfaceRoughnessSettings().raColorRules();
    ASSERT_EQ(rules.size(), 2u);
    // Stored after 6.3 but read before it, so reading sorts as well.
    EXPECT_EQ(rules[0].value, 0.1);
    EXPECT_EQ(rules[0].color, QColor(0, 0, 128));
    EXPECT_EQ(rules[1].value, 6.3);
    EXPECT_EQ(rules[1].color, QColor(1, 2, 3)) << "the earlier of two nearly equal values wins";
}

TEST(SurfaceRoughnessSettings, StoredValuesOutOfRangeReadAsDefaults)
{
    struct Case {
        const char* key;
        QVariant stored;
        double expected;
    };
    // A precision of 0 to 8 is taken as stored and anything outside gives 1. The text "many" gives
    // 0, because a QVariant that is no number converts to 0, and 0 is in range. Heights must be
    // finite and above 0, while the landing may also be 0, so -0.5 gives the default 8 but 0.0
    // stays.
    const Case cases[] = {
        { "raPrecision", 9, 1 },
        { "raPrecision", -1, 1 },
        { "raPrecision", 8, 8 },
        { "raPrecision", 0, 0 },
        { "raPrecision", QStringLiteral("many"), 0 },
        { "textHeightPixels", 0.0, 32 },
        { "textHeightPixels", QStringLiteral("inf"), 32 },
        { "textHeightPixels", QStringLiteral("tall"), 32 },
        { "textHeightPixels", 40.5, 40.5 },
        { "arrowSizePixels", -2.0, 10 },
        { "arrowSizePixels", 12.0, 12 },
        { "leaderLandingPixels", 0.0, 0 },
        { "leaderLandingPixels", -0.5, 8 },
        { "leaderLandingPixels", QStringLiteral("nan"), 8 },
    };
    // Made once, before any value is planted: the getters must read the store at each call, or the
    // later rows would see old values.
    const SurfaceRoughnessSettings settings;
    for (const Case& c : cases) {
        const QString key = QStringLiteral("surfaceRoughness/") + QLatin1String(c.key);
        put(key, c.stored);
        const QString name = QLatin1String(c.key);
        // Any key not named here falls through to the landing length, so a row with a new key
        // needs a branch of its own.
        const double read = name == QLatin1String("raPrecision") ? settings.raPrecision()
            : name == QLatin1String("textHeightPixels")          ? settings.textHeightPixels()
            : name == QLatin1String("arrowSizePixels")           ? settings.arrowSizePixels()
                                                                 : settings.leaderLandingPixels();
        EXPECT_EQ(read, c.expected) << c.key << " = " << c.stored.toString().toStdString();
    }

    // The stored word is matched without regard to case, but it must be the full word: "triangle"
    // alone is unknown and gives Ra.
    put(QStringLiteral("surfaceRoughness/defaultNotation"), QStringLiteral("COMPANY_TRIANGLE"));
    EXPECT_EQ(settings.defaultNotation(), SurfaceRoughnessNotation::CompanyTriangle);
    put(QStringLiteral("surfaceRoughness/defaultNotation"), QStringLiteral("triangle"));
    EXPECT_EQ(settings.defaultNotation(), SurfaceRoughnessNotation::Ra);
    put(QStringLiteral("surfaceRoughness/colors/triangle2"), QStringLiteral("#12"));
    EXPECT_EQ(settings.triangleColor(2), QColor(0xEA, 0xB7, 0x2E));
    // The short form doubles each digit, so #abc reads as AA, BB, CC, while the two digits of #12
    // are no colour and give the default.
    put(QStringLiteral("surfaceRoughness/colors/triangle2"), QStringLiteral("#abc"));
    EXPECT_EQ(settings.triangleColor(2), QColor(0xAA, 0xBB, 0xCC));
}

TEST(SurfaceRoughnessSettings, SettersClampOrIgnoreAsTheKeyRequires)
{
    const SurfaceRoughnessSettings settings;
    const auto stored
        = [](const char* key) { return store().value(QStringLiteral("surfaceRoughness/") + QLatin1String(key)); };

    // The setter pulls a value to the nearest limit, 12 to 8 and -1 to 0. Reading a stored value
    // out of range gives the default 1 instead.
    settings.setRaPrecision(12);
    EXPECT_EQ(stored("raPrecision").toInt(), 8);
    settings.setRaPrecision(-1);
    EXPECT_EQ(stored("raPrecision").toInt(), 0);

    settings.setTextHeightPixels(40.0);
    // Zero and infinity are ignored, so the 40 set before them stays, neither clamped nor reset to
    // the default 32.
    settings.setTextHeightPixels(0.0);
    settings.setTextHeightPixels(std::numeric_limits<double>::infinity());
    EXPECT_EQ(settings.textHeightPixels(), 40.0);
    settings.setArrowSizePixels(-1.0);
    // Checks the raw key: the getter would give its default and could not show whether something
    // had been written.
    EXPECT_FALSE(stored("arrowSizePixels").isValid());
    // Zero is a real choice here, unlike for the text height; only the negative value after it is
    // ignored.
    settings.setLeaderLandingPixels(0.0);
    EXPECT_EQ(settings.leaderLandingPixels(), 0.0);
    settings.setLeaderLandingPixels(-3.0);
    EXPECT_EQ(settings.leaderLandingPixels(), 0.0);

    settings.setDefaultNotation(SurfaceRoughnessNotation::CompanyTriangle);
    EXPECT_EQ(stored("defaultNotation").toString(), QStringLiteral("company_triangle"));
    // A number outside the enumeration is written as "ra". It replaces the stored notation and is
    // not ignored.
    settings.setDefaultNotation(static_cast<SurfaceRoughnessNotation>(7));
    EXPECT_EQ(stored("defaultNotation").toString(), QStringLiteral("ra"));
    settings.setFaceColoringEnabled(false);
    EXPECT_FALSE(settings.faceColoringEnabled());

    settings.setTriangleColor(3, QColor(0xAB, 0xCD, 0xEF));
    EXPECT_EQ(stored("colors/triangle3").toString(), QStringLiteral("#abcdef"));
    // An invalid colour must not erase the stored one, and a count of 4 must not create a key.
    settings.setTriangleColor(3, QColor());
    settings.setTriangleColor(4, QColor(Qt::red));
    EXPECT_EQ(settings.triangleColor(3), QColor(0xAB, 0xCD, 0xEF));
    EXPECT_FALSE(stored("colors/triangle4").isValid());
}

TEST(SurfaceRoughnessSettings, FaceColourFollowsNotation)
{
    const SurfaceRoughnessSettings settings;
    SurfaceRoughnessRecord record;
    EXPECT_FALSE(settings.faceColor(record).isValid()) << "ra notation without a value";
    record.raValue = 6.3;
    EXPECT_EQ(settings.faceColor(record), QColor(0xF2, 0xA6, 0x2E));
    // The Ra value of 6.3 stays set from here on, so the checks below show that triangle notation
    // ignores it, even with a count of 0, where its colour might seem a natural fallback.
    record.notation = SurfaceRoughnessNotation::CompanyTriangle;
    record.triangleCount = 1;
    EXPECT_EQ(settings.faceColor(record), QColor(0x40, 0xB8, 0x61));
    record.triangleCount = 0;
    EXPECT_FALSE(settings.faceColor(record).isValid());
}

TEST(SurfaceRoughnessSettings, RecentValuesAreNewestFirstUniqueAndAtMostTen)
{
    const SurfaceRoughnessSettings settings;
    settings.addRecentRaValue(1.6);
    settings.addRecentRaValue(3.2);
    // Adding 1.6 again moves it to the front and makes no second entry; zero and infinity are not
    // taken in.
    settings.addRecentRaValue(1.6);
    settings.addRecentRaValue(0.0);
    settings.addRecentRaValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(settings.recentRaValues(), (std::vector<double> { 1.6, 3.2 }));

    // Every recent value has a colour rule from then on.
    settings.addRecentRaValue(0.05);
    // First in the list, because the rules are sorted by value and 0.05 is below the smallest
    // built-in rule of 1.6.
    EXPECT_EQ(settings.raColorRules().front().value, 0.05);

    // Eight more make eleven distinct values: 3.2, the oldest, goes.
    for (int i = 1; i <= 8; ++i)
        settings.addRecentRaValue(100.0 + i);
    const std::vector<double> recent = settings.recentRaValues();
    // The order is now 108 down to 101, then 0.05 and 1.6. Since 1.6 was added again after 3.2, it
    // is the younger of the two and stays.
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front(), 108.0);
    EXPECT_EQ(recent.back(), 1.6);

    settings.clearRecentRaValues();
    EXPECT_TRUE(settings.recentRaValues().empty());
    // The key itself is removed, not replaced by an empty list.
    EXPECT_FALSE(store().contains(QStringLiteral("surfaceRoughness/recentRaValues")));

    // Reading filters in the same spirit as for the rules: text that is no number, negative values
    // and repeats are dropped, while "0.4" counts as a number. The order stays as stored and is
    // not sorted, since it stands for age.
    put(QStringLiteral("surfaceRoughness/recentRaValues"),
        QVariantList { 2.5, QStringLiteral("x"), -1.0, 2.5, QStringLiteral("0.4") });
    EXPECT_EQ(settings.recentRaValues(), (std::vector<double> { 2.5, 0.4 }));
}
