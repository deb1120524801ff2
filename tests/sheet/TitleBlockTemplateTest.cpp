/*
 * Pins title block templates from their ids to their files on disk. An id is checked before it
 * becomes a path, a template is validated before it is saved and again after it is loaded, and the
 * JSON reader in between is lenient, leaving it to validation to refuse what it filled in. Store
 * tests first point the template folder at a temporary one through an environment variable, and
 * that guard has to live as long as the store is used. Field values are held apart from the
 * template, as strings under the field's id.
 */
#include "sheet/TitleBlockTemplate.h"
#include "sheet/TitleBlockState.h"
#include "sheet/TitleBlockTemplateStore.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velto {
namespace {

// Text that is not a JSON object yields an empty one, without any error.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Keys come out sorted, which lets a test compare the whole text.
std::string compact(const QJsonObject& json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
}

// The default size makes a field valid with nothing but an id; font size, type and alignment keep
// the defaults of the struct.
TitleBlockField field(const QString& id, double width = 40, double height = 8)
{
    TitleBlockField f;
    f.id = id;
    f.width = width;
    f.height = height;
    return f;
}

// The second field departs from the defaults in size, alignment and default value, so that a round
// trip which loses one of them can be noticed.
TitleBlockTemplate validTemplate(const QString& id)
{
    TitleBlockTemplate t;
    t.id = id;
    t.name = "Company A3";
    t.paper = "A3";
    t.orientation = "landscape";
    t.fields = { field("title"), field("drawn_by", 30, 6) };
    t.fields[1].align = TitleBlockFieldAlign::Left;
    t.fields[1].defaultValue = "-";
    return t;
}

// Points the template folder at the given folder for one scope.
struct TemplateFolder : test::ScopedEnv {
    // The redirection ends with the object, so tests keep it in a named variable; an unnamed
    // temporary would be gone at the end of its statement.
    explicit TemplateFolder(const QString& folder)
        : test::ScopedEnv("VELTO_TITLE_BLOCK_TEMPLATE_DIR", folder.toLocal8Bit())
    {
    }
};

// Returns void because ASSERT_TRUE needs that; on failure it leaves this helper, not the test. The
// file is flushed and closed when the QFile goes out of scope, before the caller reads it.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads like an empty one, so comparisons need content that is known
// not to be empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TitleBlockIds, TemplateAndFieldIdPatterns)
{
    struct Case {
        const char* id;
        bool templateId;
        bool fieldId;
    };
    // Both kinds of id start with a lower-case ASCII letter; a hyphen is allowed in template ids
    // only. "a\n" is listed because a pattern ending in $ can match before a final line break and
    // let it through.
    const Case cases[] = {
        { "a", true, true },
        { "company_a3", true, true },
        { "company-a3", true, false },
        { "x9_-", true, false },
        { "", false, false },
        { "A3", false, false },
        { "company_A3", false, false },
        { "3rd", false, false },
        { "_lead", false, false },
        { "-lead", false, false },
        { "../etc", false, false },
        { "a/b", false, false },
        { "a.b", false, false },
        { "a b", false, false },
        { "a\n", false, false },
        { "caf\xc3\xa9", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromUtf8(c.id);
        EXPECT_EQ(isValidTemplateId(id), c.templateId);
        EXPECT_EQ(isValidTitleBlockFieldId(id), c.fieldId);
    }
    // NUL inside an id.
    EXPECT_FALSE(isValidTemplateId(QString::fromUtf8("ab\0cd", 5)));
}

TEST(TitleBlockIds, InvalidIdsNeverBecomePaths)
{
    TemplateFolder folder(test::tempDir());
    // An empty path is the sign for a refused id, so "../escape" never reaches the folder name.
    EXPECT_EQ(titleBlockTemplatePath("../escape"), QString());
    EXPECT_EQ(titleBlockTemplatePath(""), QString());
    EXPECT_EQ(titleBlockTemplatePath("ok-id"), test::tempDir() + "/ok-id.titleblock.json");

    // The loader refuses such ids before touching the disk, even when a file
    // of that name exists outside the folder.
    writeFile(test::tempPath("Upper.titleblock.json"), R"({"id":"Upper"})");
    // Starts as true, so the check below fails unless the loader itself clears it.
    bool ok = true;
    QString error;
    const TitleBlockTemplate loaded = loadTitleBlockTemplate("Upper", &ok, &error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Invalid template id: Upper");
    EXPECT_TRUE(loaded.fields.empty());
}

TEST(TitleBlockValidation, EveryProblemIsReportedInOrder)
{
    TitleBlockTemplate t;
    // Messages count fields from 1, so fields[1] is "Field 2". The empty id is reported once,
    // without a second message about its pattern, and of the three fields named "ok" the second
    // and the third are the duplicates.
    t.fields = { field("ok"), field(""), field("Bad-Id"), field("ok"), field("ok"), field("z", 0, -1) };
    t.fields[1].width = 0;
    // NaN makes any comparison false, so a check written as fontSize <= 0 would accept it; the
    // value has to be tested as not greater than 0.
    t.fields[5].fontSize = std::numeric_limits<double>::quiet_NaN();
    // The list already holds an entry, which must survive: the validator appends and does not
    // clear. That is why the list is emptied by hand before the later calls.
    QStringList errors { "earlier" };
    EXPECT_FALSE(validateTitleBlockTemplate(t, &errors));
    EXPECT_EQ(errors,
        QStringList({ "earlier", "Template id is empty", "Field 2: id is empty", "Field 2 (\"\"): width must be > 0",
            "Field 3 (\"Bad-Id\"): id must be [a-z][a-z0-9_]+", "Field 4 (\"ok\"): duplicate id",
            "Field 5 (\"ok\"): duplicate id", "Field 6 (\"z\"): width must be > 0",
            "Field 6 (\"z\"): height must be > 0", "Field 6 (\"z\"): fontSize must be > 0" }));

    t.id = "Company";
    errors.clear();
    // The fields are still faulty, so more messages follow; only the first, about the template id,
    // matters here.
    validateTitleBlockTemplate(t, &errors);
    EXPECT_EQ(errors.front(), "Template id \"Company\" must be ASCII snake_case ([a-z][a-z0-9_-]*)");

    errors.clear();
    EXPECT_TRUE(validateTitleBlockTemplate(validTemplate("company-a3"), &errors));
    EXPECT_TRUE(errors.isEmpty());
}

TEST(TitleBlockJson, FieldWritesOptionalKeysOnlyWhenSet)
{
    // No default value and no lock, so neither key is expected below, while y is written even
    // though it is 0.
    TitleBlockField f = field("title");
    f.label = "Title";
    f.x = 1.5;
    EXPECT_EQ(compact(titleBlockFieldToJson(f)),
        R"({"align":"center","fontSize":3.5,"height":8,"id":"title","label":"Title","type":"text",)"
        R"("width":40,"x":1.5,"y":0})");
    // Now the optional keys have something to say, and type and alignment leave their defaults.
    f.defaultValue = "Untitled";
    f.locked = true;
    f.type = TitleBlockFieldType::Multiline;
    f.align = TitleBlockFieldAlign::Right;
    const QJsonObject json = titleBlockFieldToJson(f);
    EXPECT_EQ(json.value("defaultValue").toString(), "Untitled");
    EXPECT_EQ(json.value("locked"), QJsonValue(true));
    EXPECT_EQ(json.value("type").toString(), "multiline");
    EXPECT_EQ(json.value("align").toString(), "right");
}

TEST(TitleBlockJson, ReaderTakesExactNamesAndTypedValuesOnly)
{
    // Names are compared with case: "Date" reads as text, and the unknown "middle" as center. The
    // string "40" is no number and gives width 0, which validation refuses later, while a missing
    // fontSize gives the usable 3.5.
    const TitleBlockField f = titleBlockFieldFromJson(
        parse(R"({"id":"d","type":"Date","align":"middle","locked":"true","width":"40","fontSize":2})"));
    EXPECT_EQ(f.type, TitleBlockFieldType::Text);
    EXPECT_EQ(f.align, TitleBlockFieldAlign::Center);
    EXPECT_FALSE(f.locked);
    EXPECT_EQ(f.width, 0.0);
    EXPECT_EQ(f.fontSize, 2.0);
    EXPECT_EQ(titleBlockFieldFromJson(parse(R"({"type":"date","align":"left"})")).type, TitleBlockFieldType::Date);
    EXPECT_EQ(titleBlockFieldFromJson(parse(R"({"type":"date","align":"left"})")).align, TitleBlockFieldAlign::Left);
    EXPECT_EQ(titleBlockFieldFromJson(QJsonObject()).fontSize, 3.5);

    struct Version {
        const char* json;
        int expected;
    };
    // Only a whole number that fits an int is taken. 2.5, the string "3" and 1e300 fall back to 1,
    // while 7 is kept as it stands.
    for (const Version& v : { Version { R"({"schemaVersion":2.5})", 1 }, Version { R"({"schemaVersion":7})", 7 },
             Version { R"({"schemaVersion":"3"})", 1 }, Version { R"({"schemaVersion":1e300})", 1 },
             Version { "{}", 1 } }) {
        SCOPED_TRACE(v.json);
        EXPECT_EQ(titleBlockTemplateFromJson(parse(v.json)).schemaVersion, v.expected);
    }

    const TitleBlockTemplate t
        = titleBlockTemplateFromJson(parse(R"({"schemaVersion":7,"id":"t","fields":[{"id":"a"},3,[]],"extra":1})"));
    // The entries 3 and [] are no objects, yet become blank fields instead of being skipped. Later
    // fields keep their number that way, and validation reports the blank ones by their empty id.
    ASSERT_EQ(t.fields.size(), 3u);
    EXPECT_EQ(t.fields[1].id, "");
    EXPECT_EQ(t.fields[2].fontSize, 3.5);
    // An unknown key such as "extra" does not survive reading and writing, but the schema version
    // does. Name, paper and orientation are written although the input had none.
    const QJsonObject written = titleBlockTemplateToJson(t);
    EXPECT_EQ(written.value("schemaVersion").toInt(), 7);
    EXPECT_FALSE(written.contains("extra"));
    EXPECT_EQ(written.keys(), QStringList({ "fields", "id", "name", "orientation", "paper", "schemaVersion" }));
    EXPECT_TRUE(titleBlockTemplateFromJson(parse(R"({"fields":{"id":"a"}})")).fields.empty());
}

TEST(TitleBlockValues, ValuesAreStringsByFieldId)
{
    // "rev" holds a number, which reads as an empty string until a string replaces it; "gone"
    // stands for a value whose field the template no longer has.
    QJsonObject values = parse(R"({"title":"Shaft","rev":3,"gone":"kept"})");
    EXPECT_EQ(titleBlockValue(values, "title"), "Shaft");
    EXPECT_EQ(titleBlockValue(values, "rev"), "");
    EXPECT_EQ(titleBlockValue(values, "missing"), "");
    setTitleBlockValue(values, "rev", "B");
    // Setting an empty string keeps the key with an empty value and does not remove it, as the
    // isString check below shows.
    setTitleBlockValue(values, "title", "");
    EXPECT_EQ(titleBlockValue(values, "rev"), "B");
    EXPECT_TRUE(values.value("title").isString());
    // By now each value is a string, so reading them leaves the object unchanged.
    EXPECT_EQ(titleBlockValuesFromJson(values), values);
    EXPECT_EQ(titleBlockValuesToJson(values).value("gone").toString(), "kept");
    EXPECT_TRUE(titleBlockValuesEmpty(QJsonObject()));
    EXPECT_FALSE(titleBlockValuesEmpty(values));
}

TEST(TitleBlockStore, SaveThenLoadRoundTripsAndReplacesTheFile)
{
    // The test creates neither of the two folder levels, so the save has to.
    const QString folder = test::tempPath("nested/templates");
    TemplateFolder env(folder);
    EXPECT_EQ(titleBlockTemplateDir(), folder);

    TitleBlockTemplate t = validTemplate("company-a3");
    QString error;
    ASSERT_TRUE(saveTitleBlockTemplate(t, &error)) << error.toStdString();
    const QString path = folder + "/company-a3.titleblock.json";
    const QByteArray first = readFile(path);
    // Pins the layout on disk: keys sorted, four spaces of indent and a line break at the end.
    EXPECT_TRUE(first.startsWith("{\n    \"fields\": ["));
    EXPECT_TRUE(first.endsWith("}\n"));

    // The id stays the same, so the second save goes to the same file and has to replace it.
    t.name = "Renamed";
    t.fields[0].defaultValue = "Untitled";
    ASSERT_TRUE(saveTitleBlockTemplate(t, &error));
    bool ok = false;
    const TitleBlockTemplate loaded = loadTitleBlockTemplate("company-a3", &ok, &error);
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(loaded.name, "Renamed");
    ASSERT_EQ(loaded.fields.size(), 2u);
    EXPECT_EQ(loaded.fields[0].defaultValue, "Untitled");
    EXPECT_EQ(loaded.fields[1].align, TitleBlockFieldAlign::Left);
    EXPECT_EQ(loaded.fields[1].width, 30.0);
    // Nothing but the template file is left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({ "company-a3.titleblock.json" }));
}

TEST(TitleBlockStore, InvalidTemplateCreatesNothing)
{
    const QString folder = test::tempPath("never");
    TemplateFolder env(folder);
    TitleBlockTemplate t = validTemplate("ok");
    // Repeats the id of the first field, which makes the template invalid.
    t.fields[1].id = "title";
    QString error;
    EXPECT_FALSE(saveTitleBlockTemplate(t, &error));
    EXPECT_EQ(error, "Field 2 (\"title\"): duplicate id");
    // Validation comes before any work on the disk, so not even the folder is created.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(TitleBlockStore, FailedSaveLeavesTheOldFileAlone)
{
    TemplateFolder env(test::tempDir());
    TitleBlockTemplate t = validTemplate("keep");
    QString error;
    ASSERT_TRUE(saveTitleBlockTemplate(t, &error));
    const QString path = test::tempPath("keep.titleblock.json");
    const QByteArray before = readFile(path);

    // The disk fills up while the new content is written.
    t.name = "Changed";
    {
        // Lives in its own block, so that the limit is lifted again before the file is read back.
        test::FileSizeLimit limit(16);
        EXPECT_FALSE(saveTitleBlockTemplate(t, &error));
    }
    EXPECT_FALSE(error.isEmpty());
    // Compared byte by byte: a save that wrote straight into the file would have cut it short or
    // left part of the new name in it.
    EXPECT_EQ(readFile(path), before);
}

TEST(TitleBlockStore, LoadFailuresSayWhatWentWrong)
{
    TemplateFolder env(test::tempDir());
    struct Case {
        const char* id;
        QByteArray content; // empty: no file
        // Null where the message goes on with the parser's own words; then only its beginning is
        // compared.
        const char* error;
    };
    // "[1, 2]" is sound JSON but no object, so the parser has no error to report and the message
    // ends in "no error occurred". The binary case needs its length given, as it begins with a NUL
    // byte that would end the string at once.
    const Case cases[] = {
        { "array", "[1, 2]", "Invalid template JSON: no error occurred" },
        { "broken", "{\"id\": ", nullptr },
        { "other", R"({"id":"someone"})", "Template id \"someone\" does not match file name \"other\"" },
        { "nowidth", R"({"id":"nowidth","fields":[{"id":"a","height":5}]})", "Field 1 (\"a\"): width must be > 0" },
        { "binary", QByteArray("\x00\xff\xfe{", 4), nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        writeFile(test::tempPath(QString::fromLatin1(c.id) + ".titleblock.json"), c.content);
        bool ok = true;
        QString error;
        const TitleBlockTemplate t = loadTitleBlockTemplate(c.id, &ok, &error);
        EXPECT_FALSE(ok);
        // A failed load returns a blank template, not the part that was read, even when the JSON
        // was fine and only validation failed.
        EXPECT_TRUE(t.id.isEmpty());
        if (c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_TRUE(error.startsWith("Invalid template JSON: ")) << error.toStdString();
    }

    bool ok = true;
    QString error;
    // The wording is left open here; the test asks only that a message is given.
    loadTitleBlockTemplate("missing", &ok, &error);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());

    // A field without fontSize reads 3.5 and loads.
    writeFile(
        test::tempPath("nofont.titleblock.json"), R"({"id":"nofont","fields":[{"id":"a","width":5,"height":5}]})");
    // ok is still false from the load before, so the loader has to set it to true itself.
    const TitleBlockTemplate t = loadTitleBlockTemplate("nofont", &ok, &error);
    EXPECT_TRUE(ok);
    EXPECT_EQ(t.fields.at(0).fontSize, 3.5);

    // A directory in place of the file.
    QDir().mkpath(test::tempPath("folder.titleblock.json"));
    // Here ok is still true from the load above, so the failure has to clear it.
    loadTitleBlockTemplate("folder", &ok, &error);
    EXPECT_FALSE(ok);
}

} // namespace
} // namespace velto
