// What a project's records hold that the reader cannot take in (a member of
// the wrong type, one this version does not know, one read only under a flag
// that is not true) is told at load, and written back by the next save
// unless the save writes a value of its own in its place; a repeated frame id
// is renamed. Everything else of the file is saved as it was.
#include "core/PartIndex.h"
#include "project/ProjectFile.h"
#include "tests/console/QStringPrinter.h"
#include "tests/project/RecordSamples.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <variant>

using namespace velto;
using namespace velto::test;

namespace {

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

struct Workspace {
    QTemporaryDir dir;
    QString step = dir.filePath(QStringLiteral("part.step"));
    QString project = dir.filePath(QStringLiteral("part.vlt"));

    Workspace() { writeBytes(step, QByteArray("ISO-10303-21;")); }
};

// A step into a JSON value: a member's key or a list element's index.
using Step = std::variant<const char*, int>;

QJsonValue withValueAt(const QJsonValue& value, const Step* step, const Step* end, const QJsonValue& replacement)
{
    if (step == end)
        return replacement;
    if (const char* const* key = std::get_if<const char*>(step)) {
        QJsonObject object = value.toObject();
        object.insert(QLatin1String(*key), withValueAt(object.value(QLatin1String(*key)), step + 1, end, replacement));
        return object;
    }
    QJsonArray array = value.toArray();
    const int index = std::get<int>(*step);
    array[index] = withValueAt(array.at(index), step + 1, end, replacement);
    return array;
}

void setAt(QJsonObject& root, std::initializer_list<Step> path, const QJsonValue& value)
{
    root = withValueAt(root, path.begin(), path.end(), value).toObject();
}

void removeAt(QJsonObject& root, std::initializer_list<Step> path, const char* key)
{
    QJsonValue inner = root;
    for (const Step& step : path)
        inner = std::holds_alternative<int>(step) ? inner.toArray().at(std::get<int>(step))
                                                  : inner.toObject().value(QLatin1String(std::get<const char*>(step)));
    QJsonObject object = inner.toObject();
    object.remove(QLatin1String(key));
    setAt(root, path, object);
}

// Three dimensions (a plain edge length, the sample that sets everything,
// a point distance), a roughness label on a face and one on a leader, two
// frames, two datums, a relation and two hole datum overrides.
ProjectData sampleContent()
{
    ProjectData content;
    const std::vector<DimensionRecord> dimensions = sampleDimensions();
    content.dimensions = { dimensions[0], dimensions[20], dimensions[1] };
    const std::vector<SurfaceRoughnessRecord> roughness = sampleRoughness();
    content.surfaceRoughness = { roughness[0], roughness[1] };
    content.coordinateSystems = sampleCoordinateSystems();
    // A unit axis read back is the same to the last digit: the rest of the
    // file can be compared exactly.
    content.coordinateSystems[1].zDir = gp_Dir(0.0, 1.0, 0.0);
    content.datums = { sampleDatums()[0], sampleDatums()[1] };
    content.assemblyPartRelations = sampleRelations();
    content.holeDatumOverrides = sampleOverrides();
    return content;
}

QString shown(const QStringList& notes)
{
    return notes.join(QLatin1Char('\n'));
}

} // namespace

// Each wrong-typed and unknown member is named in a note; the saved file
// holds the unknown ones and those the writer writes nothing for as they were
// written, and the value used for the others; nothing else of it differs.
TEST(RecordKeptMembers, EveryMemberTheReaderCannotTakeIsToldAndKept)
{
    Workspace w;
    QString error;
    ASSERT_TRUE(writeProjectFile(w.project, w.step, sampleContent(), ModelIndex {}, error)) << error.toStdString();
    const QJsonObject sound = readJson(w.project);
    {
        // The sound file loads without a word and is saved unchanged.
        ProjectData read;
        ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
        EXPECT_TRUE(read.loadNotes.isEmpty()) << shown(read.loadNotes).toStdString();
        ASSERT_TRUE(writeProjectFile(w.project, w.step, read, ModelIndex {}, error)) << error.toStdString();
        ASSERT_EQ(readJson(w.project), sound);
    }

    QJsonObject edited = sound;
    // A second frame under the id of the first.
    QJsonArray frames = edited.value("coordinateSystems").toArray();
    QJsonObject twin = frames.at(0).toObject();
    twin.insert("name", "Second");
    frames.append(twin);
    edited.insert("coordinateSystems", frames);
    // What the save then writes: the edited file with the value used in
    // place of every member whose key the writer writes itself.
    QJsonObject expected = edited;
    const auto replace = [&](std::initializer_list<Step> path, const QJsonValue& written, const QJsonValue& used) {
        setAt(edited, path, written);
        setAt(expected, path, used);
    };
    const auto keep = [&](std::initializer_list<Step> path, const QJsonValue& written) {
        setAt(edited, path, written);
        setAt(expected, path, written);
    };

    keep({ "dimensions", 0, "reviewer" }, "QA");
    keep({ "dimensions", 0, "featureId" }, 12);
    replace({ "dimensions", 0, "visible" }, "false", true);
    replace({ "dimensions", 0, "styleOverride" }, "yes", false);
    replace({ "dimensions", 0, "groupOrder" }, 1.5, -1);
    replace({ "dimensions", 0, "measurementPoints" }, QJsonObject { { "a", QJsonArray { 1, 2, 3 } } }, QJsonArray {});
    keep({ "dimensions", 0, "style", "textColour" }, "red");
    replace({ "dimensions", 0, "placement", "hasTextPosition" }, "true", false);
    keep({ "dimensions", 0, "placement", "textPosition" }, QJsonArray { 1, 2, 3 });
    keep({ "dimensions", 0, "placement", "layer" }, "A");
    keep({ "dimensions", 0, "references", 0, "point" }, "1 2 3");
    keep({ "dimensions", 0, "references", 0, "note" }, "x");
    replace({ "dimensions", 1, "groupOrder" }, 1e20, -1);
    replace({ "dimensions", 1, "placement", "flyout" }, "5", 0);
    removeAt(edited, { "dimensions", 1, "cornerExtension" }, "leg1");
    removeAt(expected, { "dimensions", 1, "cornerExtension" }, "leg1");
    replace({ "dimensions", 2, "placement" }, QJsonArray { 1, 2 },
        QJsonObject {
            { "hasDirection", false }, { "hasFlyout", false }, { "hasPlane", false }, { "hasTextPosition", false } });
    replace({ "dimensions", 2, "references", 1, "hasPoint" }, "true", false);
    keep({ "dimensions", 2, "references", 1, "point" }, QJsonArray { 1, 2, 3 });
    replace({ "surfaceRoughness", 0, "visible" }, "no", true);
    keep({ "surfaceRoughness", 0, "gloss" }, 1);
    keep({ "surfaceRoughness", 0, "faceReference", "extra" }, true);
    keep({ "surfaceRoughness", 0, "placement", "layer" }, "B");
    keep({ "surfaceRoughness", 1, "attachment", "colour" }, "red");
    keep({ "surfaceRoughness", 1, "attachment", "fallbackSegment", "mid" }, QJsonArray { 0, 0, 0 });
    keep({ "coordinateSystems", 0, "tag" }, "x");
    replace({ "coordinateSystems", 0, "locked" }, "yes", false);
    setAt(expected, { "coordinateSystems", 2, "id" }, "cs-assembly-2");
    keep({ "datums", 0, "tag" }, "x");
    keep({ "assemblyPartRelations", 0, "tag" }, "x");
    keep({ "holeDatumOverrides", 0, "tag" }, "x");
    ASSERT_TRUE(writeBytes(w.project, QJsonDocument(edited).toJson()));

    ProjectData read;
    ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
    EXPECT_TRUE(read.dimensions[0].visible);
    EXPECT_FALSE(read.dimensions[0].placement.hasTextPosition);
    EXPECT_EQ(read.dimensions[1].placement.flyout, 0.0);
    EXPECT_EQ(read.coordinateSystems[2].id, "cs-assembly-2");
    const QString unknown = "The project holds members this version does not know; they are kept in the file as "
                            "written: dimension 1 \"reviewer\", dimension 1 style \"textColour\", dimension 1 "
                            "placement \"layer\", dimension 1 reference 1 \"note\", surface roughness 1 \"gloss\", "
                            "surface roughness 1 faceReference \"extra\", surface roughness 1 placement \"layer\", "
                            "surface roughness 2 attachment \"colour\", surface roughness 2 attachment "
                            "fallbackSegment \"mid\", coordinate system 1 \"tag\", datum 1 \"tag\", assembly-part "
                            "relation 1 \"tag\", hole datum override 1 \"tag\"";
    const QString unreadable = "The project loads without members it cannot read; each is kept in the file as "
                               "written unless a save writes a value of its own in its place: ";
    EXPECT_EQ(shown(read.loadNotes),
        shown({ "Coordinate system 3 repeated the id of coordinate system 1 and was given the new id "
                "\"cs-assembly-2\"",
            unknown,
            unreadable
                + "dimension 1 featureId 12 is not a text; dimension 1 groupOrder 1.5 is not a whole number, -1 is "
                  "used; dimension 1 measurementPoints {\"a\":[1,2,3]} is not a list, [] is used; dimension 1 "
                  "styleOverride \"yes\" is not true or false, false is used; dimension 1 visible \"false\" is "
                  "not true or false, true is used; dimension 1 placement hasTextPosition \"true\" is not true or "
                  "false, false is used; dimension 1 placement textPosition [1,2,3] is not used while "
                  "hasTextPosition is not true; dimension 1 reference 1 point \"1 2 3\" is not a list; "
                  "dimension 2 groupOrder 1e+20 is out of the range of a whole number, -1 is used; dimension 2 "
                  "placement flyout \"5\" is not a number, 0 is used; dimension 2 cornerExtension "
                  "{\"apex\":[1.5,2.5,3.5],\"leg0\":[0.1,0.2,0.... is not used: it needs the three points apex, "
                  "leg0 and leg1; dimension 3 placement [1,2] is not an object, an empty one is used; dimension 3 "
                  "reference 2 hasPoint \"true\" is not true or false, false is used; dimension 3 reference 2 "
                  "point [1,2,3] is not used while hasPoint is not true; surface roughness 1 visible \"no\" is "
                  "not true or false, true is used; coordinate system 1 locked \"yes\" is not true or false, "
                  "false is used" }))
        << shown(read.loadNotes).toStdString();

    ASSERT_TRUE(writeProjectFile(w.project, w.step, read, ModelIndex {}, error)) << error.toStdString();
    const QJsonObject saved = readJson(w.project);
    // Section by section first, for a readable failure.
    for (const QString& key : expected.keys())
        EXPECT_EQ(QJsonDocument(QJsonArray { saved.value(key) }).toJson(QJsonDocument::Compact).toStdString(),
            QJsonDocument(QJsonArray { expected.value(key) }).toJson(QJsonDocument::Compact).toStdString())
            << key.toStdString();
    EXPECT_EQ(saved, expected);

    // Read again, the file says what it still holds that is not used, and a
    // further save changes nothing.
    ProjectData again;
    ASSERT_TRUE(readProjectFile(w.project, again, error)) << error.toStdString();
    EXPECT_EQ(shown(again.loadNotes),
        shown({ unknown,
            unreadable
                + "dimension 1 featureId 12 is not a text; dimension 1 placement textPosition [1,2,3] is not used "
                  "while hasTextPosition is not true; dimension 1 reference 1 point \"1 2 3\" is not a list; "
                  "dimension 2 cornerExtension {\"apex\":[1.5,2.5,3.5],\"leg0\":[0.1,0.2,0.... is not used: it "
                  "needs the three points apex, leg0 and leg1; dimension 3 reference 2 point [1,2,3] is not used "
                  "while hasPoint is not true" }))
        << shown(again.loadNotes).toStdString();
    ASSERT_TRUE(writeProjectFile(w.project, w.step, again, ModelIndex {}, error)) << error.toStdString();
    EXPECT_EQ(readJson(w.project), expected);
}

// What was kept belongs to its record: it goes with a record the user
// deletes, a member the user sets since wins over it, and an attachment kept
// whole for a label on its face does not come back into one the user hangs
// on a leader since.
TEST(RecordKeptMembers, KeptMembersFollowTheirRecord)
{
    Workspace w;
    QString error;
    ASSERT_TRUE(writeProjectFile(w.project, w.step, sampleContent(), ModelIndex {}, error)) << error.toStdString();
    QJsonObject edited = readJson(w.project);
    setAt(edited, { "dimensions", 0, "reviewer" }, "QA");
    setAt(edited, { "dimensions", 1, "reviewer" }, "QC");
    setAt(edited, { "dimensions", 1, "featureId" }, 12);
    setAt(edited, { "dimensions", 1, "placement", "layer" }, "A");
    setAt(edited, { "surfaceRoughness", 0, "attachment" },
        QJsonObject { { "type", "face" }, { "dimensionId", "gone" }, { "parameter", 0.5 },
            { "fallbackSegment",
                QJsonObject { { "start", QJsonArray { 0, 0, 0 } }, { "end", QJsonArray { 9, 0, 0 } } } } });
    ASSERT_TRUE(writeBytes(w.project, QJsonDocument(edited).toJson()));
    ProjectData read;
    ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
    EXPECT_TRUE(shown(read.loadNotes)
                    .contains("surface roughness 1 attachment {\"dimensionId\":\"gone\",\"fallbackSegment\":... is "
                              "not used: the label stands on its face"))
        << shown(read.loadNotes).toStdString();

    // Saved as read, the face label's attachment is there as written.
    ASSERT_TRUE(writeProjectFile(w.project, w.step, read, ModelIndex {}, error)) << error.toStdString();
    EXPECT_EQ(readJson(w.project).value("surfaceRoughness").toArray().at(0).toObject().value("attachment"),
        edited.value("surfaceRoughness").toArray().at(0).toObject().value("attachment"));

    read.dimensions.erase(read.dimensions.begin());
    read.dimensions[0].featureId = QStringLiteral("hole-1");
    SurfaceRoughnessRecord& label = read.surfaceRoughness[0];
    label.attachment = SurfaceRoughnessAttachment {};
    label.attachment.type = SurfaceRoughnessAttachmentType::LeaderLine;
    label.attachment.dimensionId = read.dimensions[0].id;
    label.attachment.parameter = 0.25;
    ASSERT_TRUE(writeProjectFile(w.project, w.step, read, ModelIndex {}, error)) << error.toStdString();
    const QJsonObject saved = readJson(w.project);
    const QJsonArray dimensions = saved.value("dimensions").toArray();
    ASSERT_EQ(dimensions.size(), 2);
    EXPECT_EQ(dimensions.at(0).toObject().value("reviewer"), "QC");
    EXPECT_EQ(dimensions.at(0).toObject().value("featureId"), "hole-1");
    EXPECT_EQ(dimensions.at(0).toObject().value("placement").toObject().value("layer"), "A");
    EXPECT_FALSE(dimensions.at(1).toObject().contains("reviewer"));
    EXPECT_EQ(saved.value("surfaceRoughness").toArray().at(0).toObject().value("attachment"),
        QJsonObject({ { "type", "leader_line" }, { "dimensionId", read.dimensions[0].id }, { "parameter", 0.25 } }));
}

// Hostile members: a key of 256 KB with line breaks, an escape code and
// NUL, a value nested a thousand deep, numbers past double, wrong types at
// every level, and many records with unknown members. Each loads with notes
// of one line and bounded length, and is written back whole.
TEST(RecordKeptMembers, HostileMembersLoadWithBoundedNotesAndAreWrittenBack)
{
    Workspace w;
    QString error;
    ProjectData content = sampleContent();
    const DimensionRecord plain = content.dimensions[0];
    for (int i = 0; i < 40; ++i) {
        DimensionRecord copy = plain;
        copy.id = QStringLiteral("00000000-0000-4000-9000-%1").arg(i, 12, 10, QLatin1Char('0'));
        content.dimensions.push_back(copy);
    }
    ASSERT_TRUE(writeProjectFile(w.project, w.step, content, ModelIndex {}, error)) << error.toStdString();
    QJsonObject edited = readJson(w.project);

    const QString bigKey = QStringLiteral("line\nbreak\u001b[31m") + QChar(0) + QString(1 << 18, QLatin1Char('k'));
    QJsonValue deep = QJsonArray { 1 };
    for (int i = 0; i < 1000; ++i)
        deep = QJsonArray { deep };
    QJsonObject placement = edited.value("dimensions").toArray().at(1).toObject().value("placement").toObject();
    placement.insert(bigKey, deep);
    placement.insert("hasFlyout", 1e308);
    setAt(edited, { "dimensions", 1, "placement" }, placement);
    for (const char* key : { "styleName", "groupId", "groupType", "intentKey", "ownerPartId", "datumId", "rationale",
             "source", "styleOverride", "projectedAlongDirection", "visible" })
        setAt(edited, { "dimensions", 0, key }, QJsonArray { QJsonObject { { "x", 1e308 } } });
    setAt(edited, { "dimensions", 0, "references", 0, "signature" }, "not an object");
    setAt(edited, { "dimensions", 0, "references", 0, "hasPoint" }, QJsonObject {});
    setAt(edited, { "dimensions", 0, "cornerExtension" }, 7);
    QJsonArray dimensions = edited.value("dimensions").toArray();
    for (qsizetype i = 3; i < dimensions.size(); ++i) {
        QJsonObject object = dimensions.at(i).toObject();
        object.insert("extra", static_cast<double>(i));
        dimensions[i] = object;
    }
    edited.insert("dimensions", dimensions);
    ASSERT_TRUE(writeBytes(w.project, QJsonDocument(edited).toJson()));

    ProjectData read;
    ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
    ASSERT_EQ(read.dimensions.size(), 43u);
    EXPECT_TRUE(read.dimensions[0].visible);
    EXPECT_EQ(read.dimensions[0].groupType, DimensionGroupType::None);
    for (const QString& note : read.loadNotes) {
        EXPECT_FALSE(note.contains(QLatin1Char('\n'))) << note.left(200).toStdString();
        EXPECT_FALSE(note.contains(QChar(0x1b))) << note.left(200).toStdString();
        EXPECT_LT(note.size(), 4000) << note.left(200).toStdString();
    }
    EXPECT_TRUE(shown(read.loadNotes).contains("dimension 22 \"extra\", 21 more"))
        << shown(read.loadNotes).left(4000).toStdString();
    EXPECT_TRUE(
        shown(read.loadNotes).contains("dimension 1 visible [{\"x\":1e+308}] is not true or false, true is used; "))
        << shown(read.loadNotes).left(4000).toStdString();
    EXPECT_TRUE(
        shown(read.loadNotes).contains("dimension 2 placement hasFlyout 1e+308 is not true or false, false is used; "))
        << shown(read.loadNotes).left(4000).toStdString();

    ASSERT_TRUE(writeProjectFile(w.project, w.step, read, ModelIndex {}, error)) << error.toStdString();
    const QJsonObject saved = readJson(w.project);
    const QJsonArray savedDimensions = saved.value("dimensions").toArray();
    ASSERT_EQ(savedDimensions.size(), 43);
    const QJsonObject savedPlacement = savedDimensions.at(1).toObject().value("placement").toObject();
    EXPECT_EQ(savedPlacement.value(bigKey), deep);
    EXPECT_EQ(savedPlacement.value("hasFlyout"), false);
    // The flyout the flag no longer covers stays as written.
    EXPECT_EQ(savedPlacement.value("flyout"), placement.value("flyout"));
    const QJsonArray wrongTyped { QJsonObject { { "x", 1e308 } } };
    EXPECT_EQ(savedDimensions.at(0).toObject().value("rationale"), wrongTyped);
    EXPECT_EQ(savedDimensions.at(0).toObject().value("cornerExtension"), 7);
    EXPECT_EQ(savedDimensions.at(42).toObject().value("extra"), 42.0);
    ProjectData again;
    ASSERT_TRUE(readProjectFile(w.project, again, error)) << error.toStdString();
    EXPECT_EQ(again.dimensions.size(), 43u);
}
