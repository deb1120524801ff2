// What Check Errors shows: the check's JSON report as sentences, dimensions
// named by the values they show and parts as the tree names them.
#include "app/DimensionCheckReport.h"

#include "app/TsTranslator.h"
#include "core/DimensionRecord.h"
#include "tests/support/JapaneseText.h"
#include "tests/support/ScopedEnv.h"

#include <QCoreApplication>
#include <QHash>

#include <gtest/gtest.h>

namespace {

// Makes a record with just what the report's wording draws on: the id that the JSON refers to, the
// value on show and one reference.
velto::DimensionRecord shown(const char* id, const char* value, const char* reference)
{
    velto::DimensionRecord record;
    record.id = QString::fromUtf8(id);
    record.style.valueOverride = QString::fromUtf8(value);
    velto::GeometryReference on;
    // The part is what stands before the slash: 0:1:1:2/E5 belongs to 0:1:1:2, the plate.
    on.id = QString::fromUtf8(reference);
    record.references.push_back(on);
    return record;
}

// Two dimensions on the plate and one on the nut. There is no record called "gone", although the
// report below mentions one, so that issue can only be shown by its bare id.
velto::DimensionList twoPartRecords()
{
    velto::DimensionList records;
    records.append(shown("d1", "\u00d810", "0:1:1:2/E5"));
    records.append(shown("d2", "25", "0:1:1:2/V3"));
    records.append(shown("d3", "40", "0:1:1:3/E1"));
    return records;
}

const QSet<QString> kTwoParts { QStringLiteral("0:1:1:2"), QStringLiteral("0:1:1:3") };

// An id without a name is returned as it is, so it would stand out in the expected sentences.
QString nameOf(const QString& id)
{
    static const QHash<QString, QString> names { { QStringLiteral("0:1:1:2"), QStringLiteral("plate") },
        { QStringLiteral("0:1:1:3"), QStringLiteral("nut #1") } };
    return names.value(id, id);
}

// As "dimension validate" writes it (the "validationIssues" repeat some of
// "issues" and are not read twice).
const char* const kReport = R"({
    "complete": false,
    "features": [ { "id": "0:1:1:2/hole-group-A", "kind": "holeGroup", "position": "missing", "size": "missing" } ],
    "missing": [ "0:1:1:2/hole-group-A/position", "0:1:1:2/hole-group-A/size", "0:1:1:3/overall/x",
        "0:1:1:3/profile/position-F7" ],
    "redundant": [ { "dimension": "d1", "reason": "duplicate 0:1:1:2/hole-group-A/size" },
        { "dimension": "d2", "reason": "hole spacing derivable from 0:1:1:2/hole-group-B positions" } ],
    "issues": [
        { "dimension": "d1", "kind": "missing_coordinate_system", "message": "Feature dimension for part" },
        { "dimension": "d3", "kind": "missing_coordinate_system", "message": "Feature dimension for part" },
        { "dimension": "d2", "kind": "duplicate", "message": "Duplicate of d1", "related": "d1" },
        { "dimension": "gone", "kind": "a_kind_of_later", "message": "Something else" } ],
    "layout": { "chainViolations": 0, "containmentViolations": 0, "crossings": 2, "textOverlaps": 0,
        "textsAwayFromLines": 1, "valuesCrossedByLines": 3, "overcrowdedViews": [ "front" ], "unassignedDimensions": [ "d3" ],
        "viewLoad": { "front": 17, "top": 3 } },
    "validationIssues": [
        { "dimension": "d1", "kind": "missing_coordinate_system", "message": "Feature dimension for part" } ]
})";

TEST(DimensionCheckReport, TheReportReadsAsSentences)
{
    // The four missing entries become three lines, because position and size of hole-group-A share
    // one, yet the count stays 4. The two issues about the coordinate system fold into one
    // sentence in the same way. An unknown kind is introduced by its own message. Counts of 0 are
    // passed over, and the 17 comes from viewLoad, where the top view's 3 is not mentioned as that
    // view is not listed as overcrowded.
    EXPECT_EQ(DimensionCheckReport::text(QString::fromUtf8(kReport), twoPartRecords(), kTwoParts, nameOf).toStdString(),
        "4 dimension(s) the recognised features ask for are missing:\n"
        "\u2022 hole-group-A on plate: position, size\n"
        "\u2022 the overall size on nut #1: overall size along X\n"
        "\u2022 the outline on nut #1: position of wall F7\n"
        "2 dimension(s) say again what others already give:\n"
        "\u2022 \u00d810 on plate: repeats the size of hole-group-A on plate\n"
        "\u2022 25 on plate: a hole spacing that follows from the positions of hole-group-B on plate\n"
        "2 feature dimension(s) are not tied to the coordinate system of their part: \u00d810 on plate, 40 on nut #1\n"
        "1 dimension(s) repeat another dimension: 25 on plate\n"
        "Something else: gone\n"
        "The front view holds 17 dimensions: too many to read well.\n"
        "1 dimension(s) belong to no view of the drawing: 40 on nut #1\n"
        "2 dimension line(s) cross another on the drawing.\n"
        "3 dimension value(s) have a line through them on the drawing.\n"
        "1 dimension text(s) stand away from their lines on the drawing.");
}

TEST(DimensionCheckReport, ACleanReportAndARefusalAreSaidSo)
{
    // The layout leaves out several counts that the full report has, such as textOverlaps; an
    // absent count must read like 0 and add no sentence.
    const char* const clean = R"({ "complete": true, "features": [], "missing": [], "redundant": [], "issues": [],
        "layout": { "crossings": 0, "overcrowdedViews": [], "unassignedDimensions": [], "viewLoad": { "top": 4 } },
        "validationIssues": [] })";
    const QSet<QString> onePart { QStringLiteral("0:1:1:1") };
    // Two separate statements: nothing is missing, and nothing is wrong with what is there.
    EXPECT_EQ(DimensionCheckReport::text(QString::fromUtf8(clean), {}, onePart, nameOf).toStdString(),
        "Every dimension the recognised features ask for is there.\n"
        "No errors were found.");
    // A refusal comes as plain text in place of JSON. This one is known and gets the window's
    // wording, "is loaded" for "loaded".
    EXPECT_EQ(DimensionCheckReport::text(QStringLiteral("No model loaded"), {}, {}, nameOf).toStdString(),
        "No model is loaded");
    // Not a report: said as it came, never half read.
    EXPECT_EQ(DimensionCheckReport::text(QStringLiteral("{ \"complete\": tr"), {}, {}, nameOf).toStdString(),
        "{ \"complete\": tr");
}

TEST(DimensionCheckReport, InAJapaneseInterfaceTheReportIsJapanese)
{
    // The language has to be set before the translation is installed and the report is written.
    velto::test::ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("ja"));
    TsTranslator translator;
    ASSERT_TRUE(installTsTranslation(*QCoreApplication::instance(), translator));
    const QString report = DimensionCheckReport::text(QString::fromUtf8(kReport), twoPartRecords(), kTwoParts, nameOf);
    // The report is already a finished string, so taking the translator off does not change what
    // is checked.
    QCoreApplication::removeTranslator(&translator);

    const QStringList lines = report.split(QLatin1Char('\n'));
    // Four lines on what is missing, three on what is said twice, three on issues and five on the
    // layout make 15. The indexes below rely on it: 1 is the first missing feature, 10 the crowded
    // front view.
    ASSERT_EQ(lines.size(), 15) << report.toStdString();
    EXPECT_EQ(lines[1].toStdString(), "\u2022 plate の hole-group-A: 位置, サイズ");
    EXPECT_EQ(lines[10].toStdString(), "正面ビューには 17 個の寸法があり、多すぎて読みにくくなっています。");
    // Each line is a copy, as the names are cut out of it below.
    for (QString line : lines) {
        // The unknown kind keeps the check's own words.
        if (line.startsWith(QLatin1String("Something else")))
            continue;
        // Part and feature names stay in Latin letters in any language, so they are removed before
        // the search for English words.
        for (const char* name : { "plate", "nut", "hole-group-A", "hole-group-B" })
            line.remove(QString::fromUtf8(name));
        EXPECT_TRUE(velto::test::hasJapanese(line)) << line.toStdString();
        EXPECT_FALSE(velto::test::hasEnglishWord(line)) << line.toStdString();
    }
}

} // namespace
