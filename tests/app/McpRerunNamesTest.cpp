// Through `velto --mcp` on a real part: a re-run of hole, profile or blend
// dimensioning names every edit of the user's it replaces, whatever the
// record's pin, and every name the validation reports for a dimension
// addresses it through place_dimension.
#include "core/DimensionRecord.h"
#include "project/ProjectData.h"
#include "project/ProjectFile.h"
#include "tests/support/McpPipe.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QRegularExpressionMatch>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

namespace {

using velto::test::McpPipe;

std::string shown(const QJsonValue& value)
{
    return QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact).left(2000).toStdString();
}

QString replacedHeader(const QString& what)
{
    return "\nReplaced 1 edited or pinned " + what
        + " made by an earlier run; the new ones do not keep those edits (undoing the run brings them back):\n";
}

class McpRerunNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = velto::test::tempPath(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        QDir(dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir));
    }

    static QString text(McpPipe& server, const QString& tool, const QJsonObject& arguments)
    {
        return McpPipe::resultText(server.callTool(tool, arguments));
    }

    // The records as the project beside the model holds them (each call
    // writes it before it answers).
    std::vector<velto::DimensionRecord> saved() const
    {
        const QFileInfo model(step);
        velto::ProjectData project;
        QString error;
        EXPECT_TRUE(velto::readProjectFile(model.path() + "/" + model.completeBaseName() + ".vlt", project, error))
            << error.toStdString();
        return project.dimensions;
    }

    // Intent key -> full id.
    std::map<QString, QString> idsByKey() const
    {
        std::map<QString, QString> ids;
        for (const velto::DimensionRecord& record : saved())
            ids[record.intentKey] = record.id;
        return ids;
    }

    std::optional<velto::DimensionRecord> savedRecord(const QString& id) const
    {
        for (const velto::DimensionRecord& record : saved()) {
            if (record.id == id)
                return record;
        }
        return std::nullopt;
    }

    QString dir;
    QString step;
};

// Each edit a client can make on a dimension a run made, one at a time: the
// next run of the same kind names it with the id of its replacement and
// what it lost; a run after it, with nothing edited, names nothing.
TEST_F(McpRerunNames, EachEditARerunReplacesIsNamedWithItsReplacement)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    step = dir + "/anc101.stp";
    ASSERT_TRUE(QFile::copy(velto::test::realStepDir() + "/ANC101.stp", step));
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    const QJsonObject opened = server.callTool("open_step", { { "path", step } });
    ASSERT_EQ(opened.value("isError"), false) << shown(opened);

    // What each run makes when it replaces nothing of the user's.
    const QString holes = "Created 5 size callout(s) and 22 position dimension(s)";
    const QString profile = "Created 2 profile position(s) and 0 progressive tick(s)\nWarnings:\nThe points have no "
                            "offset along the chosen direction\nThe points have no offset along the chosen direction";
    const QString blends = "Created 3 chamfer/fillet callout(s)";
    ASSERT_EQ(text(server, "dimension_holes", {}), holes);
    // The first profile run also adds the thickness the walls leave open.
    ASSERT_EQ(text(server, "dimension_profile", {}),
        QString(profile).replace("tick(s)\n", "tick(s), added 1 overall extent(s)\n"));
    ASSERT_EQ(text(server, "dimension_blends", {}), blends);
    // Made again untouched: nothing named, the other runs' records included.
    EXPECT_EQ(text(server, "dimension_holes", {}), holes);
    EXPECT_EQ(text(server, "dimension_profile", {}), profile);
    EXPECT_EQ(text(server, "dimension_blends", {}), blends);

    struct Row {
        const char* tool;
        QString key; // the record edited
        QString edit; // %1: its id
        QString reply; // what the run makes
        QString what; // what the reply calls the run's records
        QString lost;
    };
    const QString part = "0:1:1:1:1";
    const Row rows[] = {
        { "dimension_holes", "holes/" + part + "/E40/pos/x", "dimension move %1 4 5 6", holes, "hole dimension(s)",
            "placement" },
        { "dimension_holes", "holes/" + part + "/E40/pos/y", "dimension flip %1 arrows", holes, "hole dimension(s)",
            "arrows" },
        { "dimension_holes", "holes/" + part + "/E197/size", "dimension reset %1 placement", holes, "hole dimension(s)",
            "placement" },
        { "dimension_holes", "holes/" + part + "/E151/pos/y", "dimension set %1 unit in", holes, "hole dimension(s)",
            "format" },
        { "dimension_profile", "profile/" + part + "/F7/pos", "dimension move %1 4 5 6", profile,
            "profile dimension(s)", "placement" },
        { "dimension_profile", "profile/" + part + "/F9/pos", "dimension flip %1 arrows", profile,
            "profile dimension(s)", "arrows" },
        { "dimension_profile", "profile/" + part + "/F7/pos", "dimension set %1 unit in", profile,
            "profile dimension(s)", "format" },
        { "dimension_blends", "fillet-group-A/blend", "dimension flip %1 arrows", blends, "chamfer/fillet callout(s)",
            "arrows" },
        { "dimension_blends", "fillet-group-C/blend", "dimension move %1 300 100 150", blends,
            "chamfer/fillet callout(s)", "placement" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool + QString(" " + row.edit.arg(row.key)).toStdString());
        const QString edited = idsByKey()[row.key];
        ASSERT_FALSE(edited.isEmpty());
        const QJsonObject changed = server.callTool("update_dimension", { { "command", row.edit.arg(edited) } });
        ASSERT_EQ(McpPipe::resultText(changed), "Dimension " + edited.left(8) + " updated") << shown(changed);

        const QString again = text(server, row.tool, {});
        const QString made = idsByKey()[row.key];
        ASSERT_FALSE(made.isEmpty());
        EXPECT_NE(made, edited);
        EXPECT_EQ(again,
            row.reply + replacedHeader(row.what) + edited.left(8) + " -> " + made.left(8) + " " + row.key + ": "
                + row.lost);
        // The replacement is as the run makes it: a run after it names nothing.
        EXPECT_EQ(text(server, row.tool, {}), row.reply);
    }
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// On a turned part the profile run keeps the overall length under its id
// and places it again: a text the client moved there is named with that
// same id, and a second run, with the length where the run puts it, names
// nothing.
TEST_F(McpRerunNames, AMovedRecordTheRunKeepsUnderItsIdIsNamed)
{
    step = dir + "/shaft.step";
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeSteppedShaft(), step));
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    const QJsonObject opened = server.callTool("open_step", { { "path", step } });
    ASSERT_EQ(opened.value("isError"), false) << shown(opened);
    // Ø40, Ø30 and Ø20; the first two steps' lengths, 30 and 40; the
    // overall length.
    const QString made = "Created 3 diameter(s) and 2 step length(s)";
    ASSERT_EQ(text(server, "dimension_profile", {}), made + ", added 1 overall extent(s)");

    // The shaft runs 30 + 40 + 20 = 90 along z.
    QString overall;
    QString key;
    for (const velto::DimensionRecord& record : saved()) {
        if (record.intentKey.contains("overall/length/") && std::abs(record.modelValue - 90.0) < 1e-6) {
            overall = record.id;
            key = record.intentKey;
        }
    }
    ASSERT_FALSE(overall.isEmpty());
    ASSERT_EQ(text(server, "update_dimension", { { "command", QString("dimension move " + overall + " 1 2 3") } }),
        "Dimension " + overall.left(8) + " updated");

    EXPECT_EQ(text(server, "dimension_profile", {}),
        made + replacedHeader("profile dimension(s)") + overall.left(8) + " -> " + overall.left(8) + " " + key
            + ": placement");
    EXPECT_TRUE(savedRecord(overall).has_value());
    EXPECT_EQ(text(server, "dimension_profile", {}), made);
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// A face of the other part, named with that part's prefix, is no face of
// the part being dimensioned: refused, both ways round, and no record made.
TEST_F(McpRerunNames, ProfileFacesOfTheOtherPartAreRefused)
{
    step = dir + "/pair.step";
    ASSERT_TRUE(velto::test::writeNamedPartsStep(
        step, { { "Block", velto::test::makeBoxWithHoles() }, { "Bar", velto::test::makeBox(180.0, 40.0, 30.0) } }));
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    const QJsonObject opened = server.callTool("open_step", { { "path", step } });
    ASSERT_EQ(opened.value("isError"), false) << shown(opened);
    const QStringList parts = McpPipe::resultText(opened).split('\n').filter(" faces, ");
    ASSERT_EQ(parts.size(), 2) << shown(opened);
    const QRegularExpression counted(" (\\d+) faces,");
    const QString first = parts[0].section(' ', 0, 0);
    const QString second = parts[1].section(' ', 0, 0);
    const QString firstFaces = counted.match(parts[0]).captured(1);
    const QString secondFaces = counted.match(parts[1]).captured(1);
    const QString before = text(server, "run_command", { { "line", "dimensions list" } });
    ASSERT_EQ(before, "No dimensions");

    const struct {
        QString part;
        QString face;
        QString faces;
    } rows[] = {
        { first, second + "/F1", firstFaces },
        { second, first + "/F1", secondFaces },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.part.toStdString() + " " + row.face.toStdString());
        const QString refusal = "Part " + row.part + " has no face " + row.face + " (its faces are F1 to F" + row.faces
            + "); nothing was changed";
        const QJsonObject viaTool
            = server.callTool("dimension_profile", { { "part", row.part }, { "faces", QJsonArray { row.face } } });
        EXPECT_EQ(viaTool.value("isError"), true) << shown(viaTool);
        EXPECT_EQ(McpPipe::resultText(viaTool), refusal);
        EXPECT_EQ(
            text(server, "run_command", { { "line", QString("profile dimension " + row.part + " " + row.face) } }),
            refusal);
        EXPECT_EQ(text(server, "run_command", { { "line", "dimensions list" } }), before);
    }
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// After each run on ANC101, every requirement the validation reports met
// addresses the dimension that meets it: by feature + kind, with the part
// as a prefix or as "part", and as "dimension" (an overall extent also as
// its size and as its length along the axis). A name that fits lines
// along several axes lists their ids and how to pick one, and its axis
// picks the lines along it.
TEST_F(McpRerunNames, EveryNameTheValidationReportsAddressesItsDimension)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    step = dir + "/anc101.stp";
    ASSERT_TRUE(QFile::copy(velto::test::realStepDir() + "/ANC101.stp", step));
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    const QJsonObject opened = server.callTool("open_step", { { "path", step } });
    ASSERT_EQ(opened.value("isError"), false) << shown(opened);
    const QString part = "0:1:1:1:1";
    // The block's extents (its bounding box in the file).
    const std::map<QString, double> extents { { "x", 426.25 }, { "y", 201.5 }, { "z", 190.545 } };
    // The axis a record lies along, as its key says.
    const auto axisOfKey = [](const QString& key) { return key.section('/', -1); };
    const QRegularExpression placed("^Dimension ([0-9a-f]{8}) updated$");
    const QRegularExpression ambiguous("^Selector \"([^\"]+)\" matches (\\d+) dimensions; be more specific: ");
    const QRegularExpression listedId("([0-9a-f]{8})-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12} \\(");

    // The short ids a place_dimension reply addresses: the one placed, or
    // those a refusal lists. A dimension found in a view with nothing to
    // place it against is told by hiding it and showing it again under the
    // same name.
    const auto addressedIds = [&](const QString& reply, const QString& name) {
        QStringList ids;
        if (const QRegularExpressionMatch one = placed.match(reply); one.hasMatch()) {
            ids << one.captured(1);
        } else if (ambiguous.match(reply).hasMatch()) {
            for (QRegularExpressionMatchIterator it = listedId.globalMatch(reply); it.hasNext();)
                ids << it.next().captured(1);
        } else if (reply == "view 'aux-1' has no outline to place against") {
            const QString hidden
                = text(server, "update_dimension", { { "command", QString("dimension hide " + name) } });
            EXPECT_TRUE(placed.match(hidden).hasMatch()) << hidden.toStdString();
            ids << placed.match(hidden).captured(1);
            text(server, "update_dimension", { { "command", QString("dimension show " + name) } });
        } else {
            ADD_FAILURE() << reply.toStdString();
        }
        return ids;
    };

    int named = 0;
    int ambiguities = 0;
    for (const char* run : { "dimension_holes", "dimension_profile", "dimension_blends" }) {
        SCOPED_TRACE(run);
        const QJsonObject ran = server.callTool(run, {});
        ASSERT_EQ(ran.value("isError"), false) << shown(ran);
        const QJsonDocument report
            = QJsonDocument::fromJson(McpPipe::resultText(server.callTool("validate_dimension_set", {})).toUtf8());
        std::map<QString, velto::DimensionRecord> byShortId;
        for (const velto::DimensionRecord& record : saved())
            byShortId[record.id.left(8)] = record;

        for (const QJsonValue& entry : report.object().value("features").toArray()) {
            const QJsonObject feature = entry.toObject();
            const QString id = feature.value("id").toString();
            const QString kind = feature.value("kind").toString();
            for (auto it = feature.begin(); it != feature.end(); ++it) {
                if (it.value() != QJsonValue("ok"))
                    continue;
                const QString slot = it.key();
                SCOPED_TRACE(QString(id + "/" + slot).toStdString());
                QList<QJsonObject> forms {
                    { { "feature", id }, { "kind", slot } },
                    { { "feature", QString(part + "/" + id) }, { "kind", slot } },
                    { { "feature", id }, { "part", part }, { "kind", slot } },
                    { { "dimension", QString(id + "/" + slot) } },
                    { { "dimension", QString(part + "/" + id + "/" + slot) } },
                };
                // An overall extent is also asked for as a plan asks for it:
                // as a size and as a length along its axis.
                if (kind == "overall") {
                    for (const char* asked : { "size", "length" }) {
                        forms << QJsonObject { { "dimension", QString(id + "/" + asked + "/" + slot) } }
                              << QJsonObject { { "dimension", QString(part + "/" + id + "/" + asked + "/" + slot) } };
                    }
                }
                QStringList replies;
                for (QJsonObject arguments : forms) {
                    arguments.insert("side", "top");
                    arguments.insert("offset", 20);
                    replies << text(server, "place_dimension", arguments);
                }
                const QString name = id + "/" + slot;
                // The names fit the same dimensions, whichever form.
                for (qsizetype i = 1; i < replies.size(); ++i)
                    EXPECT_EQ(QString(replies[i]).remove(part + "/").toStdString(),
                        QString(replies[0]).remove(part + "/").toStdString())
                        << shown(forms[i]);

                const QRegularExpressionMatch several = ambiguous.match(replies[0]);
                const QStringList addressed = addressedIds(replies[0], name);
                ASSERT_FALSE(addressed.isEmpty()) << replies[0].toStdString();
                ++named;
                // Each record addressed is one that meets the requirement.
                QStringList axes;
                for (const QString& shortId : addressed) {
                    ASSERT_TRUE(byShortId.count(shortId)) << shortId.toStdString();
                    const velto::DimensionRecord& record = byShortId.at(shortId);
                    if (kind == "holeGroup" && slot == "size")
                        EXPECT_TRUE(record.intentKey.endsWith("/size")) << record.intentKey.toStdString();
                    else if (kind == "holeGroup")
                        EXPECT_TRUE(record.intentKey.contains("/pos/")) << record.intentKey.toStdString();
                    else if (kind == "overall")
                        EXPECT_NEAR(record.modelValue, extents.at(slot), 0.01) << record.intentKey.toStdString();
                    if (!axes.contains(axisOfKey(record.intentKey)))
                        axes << axisOfKey(record.intentKey);
                }
                if (!several.hasMatch())
                    continue;
                ++ambiguities;
                // Lines along several axes: the refusal says how to pick,
                // and each axis picks the lines along it.
                axes.sort();
                if (axes.size() > 1) {
                    EXPECT_TRUE(replies[0].endsWith("; pick one by its axis (" + axes.join(", ")
                        + "): give the axis, or name it \"" + name + "/" + axes.front() + "\""))
                        << replies[0].toStdString();
                }
                for (const QString& axis : axes) {
                    const QString picked = text(server, "place_dimension",
                        { { "feature", id }, { "kind", slot }, { "axis", axis }, { "side", "top" }, { "offset", 20 } });
                    const QStringList pickedIds = addressedIds(picked, name + "/" + axis);
                    ASSERT_FALSE(pickedIds.isEmpty()) << picked.toStdString();
                    for (const QString& shortId : pickedIds) {
                        ASSERT_TRUE(byShortId.count(shortId)) << picked.toStdString();
                        EXPECT_EQ(axisOfKey(byShortId.at(shortId).intentKey), axis) << picked.toStdString();
                    }
                    if (pickedIds.size() > 1)
                        EXPECT_TRUE(picked.startsWith(QString("Selector \"%1*/%2\" matches ").arg(name, axis)))
                            << picked.toStdString();
                }
            }
        }
    }
    // Five hole groups of two requirements each after every run, and the
    // block's three extents once the profile run has made its thickness;
    // each group's position is lines along two axes or more.
    EXPECT_EQ(named, 10 + 13 + 13);
    EXPECT_EQ(ambiguities, 5 * 3);
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

} // namespace
