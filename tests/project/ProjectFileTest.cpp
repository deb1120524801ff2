/*
 * Saves projects into temporary folders, edits the saved JSON, and loads it again to pin down what
 * the project reader and writer promise. A typical test fills a ProjectData, writes it with
 * writeProjectFile, changes the parsed root object, puts the bytes back at the same path, and
 * checks the values, error text and load notes that readProjectFile gives. Many then save the
 * loaded data once more, to show what the next save cures and what it carries along unchanged.
 * Message texts are compared word for word, so rewording one in the reader or writer means
 * changing it here too. Tests share only the helpers and samples: each makes its own temporary
 * folder, so they can run in any order.
 */
#include "project/ProjectFile.h"
#include "core/PartIndex.h"
#include "planning/DatumManager.h"
#include "project/SourceIdentity.h"
#include "sheet/SketchEntity.h"
#include "sheet/TitleBlockTemplate.h"
#include "tests/console/QStringPrinter.h"
#include "tests/project/RecordEquality.h"
#include "tests/project/RecordSamples.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velto;
using namespace velto::test;

namespace {

// The length 8 is given because these bytes are the PNG signature, and the 15 after it are plain
// filler and no real image chunk. The round trip still expects all 23 back, so a thumbnail is
// judged by its signature and is not decoded as a picture.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("IHDR-not-really", 15);

// True only when the file opened and the whole array was taken. Opening for writing empties an
// existing file, so a shorter text leaves no tail of the old one. The QFile is closed on return,
// so a reader that opens the path next sees the bytes.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that can't be opened gives an empty array, the same as an empty file. Comparisons with an
// earlier copy still notice a lost project, because that copy holds a written project and is not
// empty.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder with a STEP file (its bytes do not matter here) and a project
// folder beside it.
struct Workspace {
    // Deletes the folder and its content when the Workspace goes out of scope, so the two paths
    // are good only as long as the Workspace lives.
    QTemporaryDir dir;
    QString step;
    QString project;

    // The STEP file and the project go into sibling folders so that the stored source path has to
    // climb: from projects/ it becomes ../models/bracket.rev2.step. With both in one folder a
    // writer that stored just the file name would pass as well.
    Workspace()
    {
        QDir(dir.path()).mkpath(QStringLiteral("models"));
        QDir(dir.path()).mkpath(QStringLiteral("projects"));
        // The second dot in the name is deliberate: the tests expect the full name
        // bracket.rev2.step back, so code that cuts a name at its first dot is noticed.
        step = dir.filePath(QStringLiteral("models/bracket.rev2.step"));
        project = dir.filePath(QStringLiteral("projects/bracket.vlt"));
        // These three bytes decide the digest in the project. Two tests compare sourceSha256 with
        // the SHA-256 of "abc", so other bytes here would break them.
        writeBytes(step, QByteArray("abc"));
    }
};

// Fills the sections that the writer leaves out when they are empty, with values that differ from
// the ones a reader falls back to. A section lost on the way then shows up as a difference. Other
// tests take this content and spoil one member of it, so what is built here has to stay savable.
ProjectData fullContent()
{
    ProjectData content;
    content.lengthUnit = QStringLiteral("in");
    content.globalStyle = unusualStyle();
    content.dimensions = sampleDimensions();
    content.surfaceRoughness = sampleRoughness();
    content.coordinateSystems = sampleCoordinateSystems();
    content.datums = sampleDatums();
    content.assemblyPartRelations = sampleRelations();
    content.holeDatumOverrides = sampleOverrides();
    content.activeCoordinateSystemId = QStringLiteral("cs-part-\u00e9");
    content.thumbnailPng = kPng;
    // Differs from -1, the value a read project has when no paper was chosen, and lies within the
    // range the reader accepts, where 4 passes and 5 does not.
    content.paperOverride = 3;
    content.viewOffsets.insert(QStringLiteral("front"), QPointF(-12.5, 4.0));
    content.viewOffsets.insert(QStringLiteral("\u5074\u9762"), QPointF(1e300, 0.0));
    content.titleBlockSizeMm = QSizeF(180.0, 56.0);
    // Zero is a real gap and not the same as no gap at all: the member is optional, and code that
    // tested the number instead of its presence would lose it.
    content.titleBlockGapMm = 0.0;

    SketchEntity line;
    line.id = QStringLiteral("6f1c1f7e-0a5e-4a43-9d8c-1b2f3a4b5c6d");
    // Kind and line style are kept as plain integers in the entity, hence the casts from the
    // enums.
    line.kind = static_cast<int>(SketchEntityKind::Line);
    line.a = QPointF(10.0, 20.0);
    line.b = QPointF(-1e300, 297.0);
    line.lineStyle = static_cast<int>(SketchLineStyle::ThickDashed);
    SketchEntity note;
    note.id = QStringLiteral("note-\u00e4");
    note.kind = static_cast<int>(SketchEntityKind::Note);
    note.a = QPointF(1.0, 2.0);
    note.b = QPointF(3.0, 4.0);
    // Mixes a line break, letters outside ASCII and percent signs, so the text comes back equal
    // only if JSON escaping and UTF-8 both work in the two directions.
    note.text = QStringLiteral("\u5bf8\u6cd5\n\u05e9\u05dc\u05d5\u05dd %%");
    content.drawingSketch = { line, note };
    content.titleBlockTemplate.id = QStringLiteral("company-a3");
    content.titleBlockTemplate.name = QStringLiteral("Firma \u00d6");
    // fontSize is not set, so the round trip also checks a member left at its default, 3.5.
    TitleBlockField field;
    field.id = QStringLiteral("drawn_by");
    field.label = QStringLiteral("Gezeichnet");
    field.width = 40.0;
    field.height = 8.0;
    content.titleBlockTemplate.fields = { field };
    // The template has no field called gone_field. Its value must still come back, so values are
    // stored by key and not filtered by the fields that exist now.
    content.titleBlockValues = QJsonObject { { QStringLiteral("drawn_by"), QStringLiteral("\u5c71\u7530") },
        { QStringLiteral("gone_field"), QStringLiteral("kept") } };
    content.titleBlockTemplateId = QStringLiteral("company-a3");
    return content;
}

// The valid file the reader table edits, as JSON.
QJsonObject writtenRoot(const Workspace& w, const ProjectData& content)
{
    // A failed save is reported with EXPECT because an ASSERT can't be used in a function that
    // returns a value. The caller then gets whatever the path holds, which is an empty object if
    // there is no file.
    QString error;
    EXPECT_TRUE(writeProjectFile(w.project, w.step, content, ModelIndex {}, error)) << error.toStdString();
    return QJsonDocument::fromJson(readBytes(w.project)).object();
}

} // namespace

// Checks the digest against the well-known result for "abc", which doesn't depend on the code
// under test, and then that a failure gives an empty digest together with a message.
TEST(ProjectFile, Sha256OfAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("abc"));
    ASSERT_TRUE(writeBytes(path, QByteArray("abc")));
    QString error;
    EXPECT_EQ(computeFileSha256(path, error),
        QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_TRUE(computeFileSha256(dir.filePath(QStringLiteral("missing")), error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // Emptied so that the message about the missing file can't satisfy the check for the folder
    // below.
    error.clear();
    EXPECT_TRUE(computeFileSha256(dir.path(), error).isEmpty()); // a folder
    EXPECT_FALSE(error.isEmpty());
}

// One save and one load, then a comparison of section after section. Sizes are asserted before the
// elements are indexed, since a shorter list would otherwise be read past its end.
TEST(ProjectFile, EverySectionReadsBackEqual)
{
    Workspace w;
    const ProjectData content = fullContent();
    QString error;
    ASSERT_TRUE(writeProjectFile(w.project, w.step, content, ModelIndex {}, error)) << error.toStdString();

    ProjectData read;
    ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
    // The content doesn't set a version, so 9 is what the writer puts in. The reader turns away 10
    // as newer, so raising the format version means changing this line and the version cases in
    // ReaderChecksInOrder together.
    EXPECT_EQ(read.schemaVersion, 9);
    // Comes from the path that was read, made absolute. resolveSourcePath needs it, because a
    // relative source path is taken from the project's folder.
    EXPECT_EQ(read.projectPath, QFileInfo(w.project).absoluteFilePath());
    EXPECT_EQ(read.sourceFileName, QStringLiteral("bracket.rev2.step"));
    // Relative to the project's folder, so project and model can be moved together without losing
    // each other.
    EXPECT_EQ(read.sourcePath, QStringLiteral("../models/bracket.rev2.step"));
    EXPECT_EQ(read.sourceSha256, QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(read.lengthUnit, QStringLiteral("in"));
    EXPECT_EQ(read.globalStyle, content.globalStyle);
    ASSERT_EQ(read.dimensions.size(), content.dimensions.size());
    for (std::size_t i = 0; i < content.dimensions.size(); ++i)
        EXPECT_TRUE(sameDimension(content.dimensions[i], read.dimensions[i])) << i;
    ASSERT_EQ(read.surfaceRoughness.size(), content.surfaceRoughness.size());
    for (std::size_t i = 0; i < content.surfaceRoughness.size(); ++i)
        EXPECT_TRUE(sameRoughness(content.surfaceRoughness[i], read.surfaceRoughness[i])) << i;
    ASSERT_EQ(read.coordinateSystems.size(), content.coordinateSystems.size());
    for (std::size_t i = 0; i < content.coordinateSystems.size(); ++i)
        EXPECT_TRUE(sameCoordinateSystem(content.coordinateSystems[i], read.coordinateSystems[i])) << i;
    ASSERT_EQ(read.datums.size(), content.datums.size());
    for (std::size_t i = 0; i < content.datums.size(); ++i)
        EXPECT_TRUE(sameDatum(content.datums[i], read.datums[i])) << i;
    ASSERT_EQ(read.assemblyPartRelations.size(), 1u);
    EXPECT_TRUE(sameRelation(content.assemblyPartRelations[0], read.assemblyPartRelations[0]));
    ASSERT_EQ(read.holeDatumOverrides.size(), 2u);
    EXPECT_TRUE(sameOverride(content.holeDatumOverrides[1], read.holeDatumOverrides[1]));
    EXPECT_EQ(read.activeCoordinateSystemId, content.activeCoordinateSystemId);
    EXPECT_EQ(read.thumbnailPng, kPng);
    EXPECT_EQ(read.paperOverride, 3);
    EXPECT_EQ(read.viewOffsets, content.viewOffsets);
    EXPECT_EQ(read.titleBlockSizeMm, content.titleBlockSizeMm);
    EXPECT_EQ(read.titleBlockGapMm, content.titleBlockGapMm);
    ASSERT_EQ(read.drawingSketch.size(), 2u);
    // Member by member, not through the writer under test.
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const SketchEntity& got = read.drawingSketch[i];
        const SketchEntity& put = content.drawingSketch[i];
        EXPECT_EQ(got.id, put.id);
        EXPECT_EQ(got.kind, put.kind);
        EXPECT_EQ(got.a, put.a);
        EXPECT_EQ(got.b, put.b);
        // The radius is not set in either entity, and one of them has no text. Comparing such
        // members shows that reading leaves defaults as they were.
        EXPECT_EQ(got.radius, put.radius);
        EXPECT_EQ(got.text, put.text);
        EXPECT_EQ(got.lineStyle, put.lineStyle);
        EXPECT_EQ(got.color, put.color);
        EXPECT_EQ(got.textProps.heightMm, put.textProps.heightMm);
        EXPECT_EQ(got.textProps.lineWeightMm, put.textProps.lineWeightMm);
        EXPECT_EQ(got.textProps.color, put.textProps.color);
        EXPECT_EQ(got.locked, put.locked);
    }
    EXPECT_EQ(read.titleBlockTemplate.schemaVersion, 1);
    EXPECT_EQ(read.titleBlockTemplate.id, QStringLiteral("company-a3"));
    EXPECT_EQ(read.titleBlockTemplate.name, QStringLiteral("Firma \u00d6"));
    ASSERT_EQ(read.titleBlockTemplate.fields.size(), 1u);
    const TitleBlockField& field = read.titleBlockTemplate.fields[0];
    EXPECT_EQ(field.id, QStringLiteral("drawn_by"));
    EXPECT_EQ(field.label, QStringLiteral("Gezeichnet"));
    EXPECT_EQ(field.width, 40.0);
    EXPECT_EQ(field.height, 8.0);
    // Not set by fullContent, so this is the field's default after a trip through the file.
    EXPECT_EQ(field.fontSize, 3.5);
    EXPECT_EQ(read.titleBlockValues, content.titleBlockValues);
    EXPECT_EQ(read.titleBlockTemplateId, content.titleBlockTemplateId);

    // Indented, keys in ascending order.
    const QByteArray text = readBytes(w.project);
    // QJsonObject keeps its keys sorted, and "activeCoordinateSystemId" comes before
    // "applicationVersion" and "assemblyPartRelations" because c sorts before p and s. A new root
    // key that sorts earlier would change this expectation.
    EXPECT_TRUE(text.startsWith("{\n    \"activeCoordinateSystemId\"")) << text.left(80).toStdString();
}

// Covers the sections that are written only under a condition. It looks at the raw JSON first,
// since after reading, a section that is absent and one that holds only defaults can look the
// same.
TEST(ProjectFile, EmptyProjectAndConditionalSections)
{
    Workspace w;
    ProjectData content;
    content.activeCoordinateSystemId = QStringLiteral("cs-1"); // no coordinate systems: not written
    content.thumbnailPng = QByteArray("GIF89a"); // not a PNG: left out rather than unreadable
    // A template without fields writes no title block, whatever else is set.
    content.titleBlockValues = QJsonObject { { QStringLiteral("a"), QStringLiteral("b") } };
    content.titleBlockTemplateId = QStringLiteral("t");
    // The project set above has values that depend on something else: an active frame without
    // frames, and title block values without template fields. None of these may leave a key behind
    // in the file.
    const QJsonObject root = writtenRoot(w, content);
    EXPECT_EQ(root.value(QStringLiteral("dimensions")).toArray(), QJsonArray {});
    for (const char* key :
        { "activeCoordinateSystemId", "surfaceRoughness", "coordinateSystems", "datums", "assemblyPartRelations",
            "holeDatumOverrides", "drawingSketch", "titleBlock", "drawingLayout", "thumbnail" })
        EXPECT_FALSE(root.contains(QLatin1String(key))) << key;
    EXPECT_EQ(root.value(QStringLiteral("format")).toString(), QStringLiteral("Velto"));
    EXPECT_EQ(root.value(QStringLiteral("applicationVersion")).toString(), QStringLiteral("0.1.0"));
    ProjectData read;
    QString error;
    ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
    EXPECT_TRUE(read.thumbnailPng.isEmpty());
    // A file without a drawing layout gives -1 for "no paper chosen" and no title block size, so
    // callers can tell unset from set.
    EXPECT_EQ(read.paperOverride, -1);
    EXPECT_FALSE(read.titleBlockSizeMm.has_value());
}

// Runs a table over one valid file. Each case changes it in one way and names the exact message,
// where an empty message means the file must load. The texts after the table are not project
// objects at all, and they fail earlier, at the JSON itself.
TEST(ProjectFile, ReaderChecksInOrder)
{
    Workspace w;
    ProjectData content;
    // Four records, so that the third can be broken with two good ones before it and one after it.
    // The number of records read then tells where reading stopped.
    for (int i = 0; i < 4; ++i)
        content.dimensions.push_back(sampleDimensions()[static_cast<std::size_t>(i)]);
    content.thumbnailPng = kPng;
    const QJsonObject valid = writtenRoot(w, content);

    // Builds an edit that sets one key of the root, replacing what is there. Key and value are
    // captured by copy, because the edit runs later, when the table is walked.
    const auto put = [](const char* key, QJsonValue value) {
        return [key, value](QJsonObject& o) { o.insert(QLatin1String(key), value); };
    };
    // Sets one key inside a section of the root. toObject returns a copy, so the changed section
    // has to be inserted again or the edit would be lost. If the section were absent, this would
    // create it with that one key.
    const auto putIn = [](const char* object, const char* key, QJsonValue value) {
        return [object, key, value](QJsonObject& o) {
            QJsonObject inner = o.value(QLatin1String(object)).toObject();
            inner.insert(QLatin1String(key), value);
            o.insert(QLatin1String(object), inner);
        };
    };
    const QString unsupported = QStringLiteral("Unsupported .vlt schema version");
    const QString sourceInvalid = QStringLiteral("The .vlt source section is invalid");
    const QString pngInvalid = QStringLiteral("The .vlt thumbnail PNG is invalid");
    struct Case {
        const char* name;
        // Applied to a fresh copy of the valid root. The expected text beside it is the whole
        // error, not a part of it.
        std::function<void(QJsonObject&)> change;
        QString expected;
    };
    // Whole versions from the past load, while 0, negative, fractional and textual ones are
    // unsupported, as is 2147483648, one more than a 32-bit int can hold. Of the digest only the
    // length is checked: 63 and 65 characters fail, but 64 times z passes. A thumbnail that is an
    // empty object or a plain text is ignored, yet one with a wrong encoding name or bad data
    // refuses the file. A section of another type, such as dimensions given as an object, does not
    // refuse it either.
    const Case cases[] = {
        { "valid", [](QJsonObject&) {}, {} },
        { "version 1", put("schemaVersion", 1), {} },
        { "version 5", put("schemaVersion", 5), {} },
        { "version 0", put("schemaVersion", 0), unsupported },
        { "version -3", put("schemaVersion", -3), unsupported },
        { "version 9.5", put("schemaVersion", 9.5), unsupported },
        { "version text", put("schemaVersion", QStringLiteral("9")), unsupported },
        { "version 2^31", put("schemaVersion", 2147483648.0), unsupported },
        { "no version", [](QJsonObject& o) { o.remove(QStringLiteral("schemaVersion")); }, unsupported },
        { "version 10", put("schemaVersion", 10), QStringLiteral("This .vlt file uses a newer schema version") },
        { "format velto", put("format", QStringLiteral("velto")), QStringLiteral("This is not a Velto project file") },
        { "no format", [](QJsonObject& o) { o.remove(QStringLiteral("format")); },
            QStringLiteral("This is not a Velto project file") },
        { "sha 63", putIn("source", "sha256", QString(63, QLatin1Char('a'))), sourceInvalid },
        { "sha 65", putIn("source", "sha256", QString(65, QLatin1Char('a'))), sourceInvalid },
        { "sha of 64 arbitrary", putIn("source", "sha256", QString(64, QLatin1Char('z'))), {} },
        { "empty path", putIn("source", "path", QString()), sourceInvalid },
        { "no source", [](QJsonObject& o) { o.remove(QStringLiteral("source")); }, sourceInvalid },
        { "no style", [](QJsonObject& o) { o.remove(QStringLiteral("globalStyle")); },
            QStringLiteral("The .vlt global style is invalid: Dimension style is missing") },
        { "style text height 0", putIn("globalStyle", "textHeightPixels", 0),
            QStringLiteral("The .vlt global style is invalid: Dimension style textHeightPixels is out of range") },
        { "thumbnail {}", put("thumbnail", QJsonObject {}), {} },
        { "thumbnail x", put("thumbnail", QStringLiteral("x")), {} },
        { "encoding Base64", putIn("thumbnail", "encoding", QStringLiteral("Base64")),
            QStringLiteral("The .vlt thumbnail metadata is invalid") },
        { "data with a line break", putIn("thumbnail", "data", QStringLiteral("iVBORw0K\nGgo=")), pngInvalid },
        { "data not a PNG", putIn("thumbnail", "data", QStringLiteral("R0lGODlh")), pngInvalid },
        { "data bad padding", putIn("thumbnail", "data", QStringLiteral("iVBORw0KGgo=A")), pngInvalid },
        { "third dimension broken",
            [](QJsonObject& o) {
                // Array and element are copies, so the change is put back level by level: element
                // into array, array into root. Index 2 is reported as "Dimension 3", because
                // messages count from 1.
                QJsonArray dims = o.value(QLatin1String("dimensions")).toArray();
                QJsonObject third = dims[2].toObject();
                third.insert(QStringLiteral("precision"), 9);
                dims[2] = third;
                o.insert(QStringLiteral("dimensions"), dims);
            },
            QStringLiteral("Dimension 3: Dimension contains invalid numeric data") },
        { "dimension not an object",
            [](QJsonObject& o) {
                QJsonArray dims = o.value(QLatin1String("dimensions")).toArray();
                // A number has no members, so the record fails at its id and kind, the first
                // things its reader reports on.
                dims[0] = 5;
                o.insert(QStringLiteral("dimensions"), dims);
            },
            QStringLiteral("Dimension 1: Dimension contains an invalid id or enum value") },
        { "dimensions not an array", put("dimensions", QJsonObject {}), {} },
        { "datum broken", put("datums", QJsonArray { QJsonObject {}, 1 }),
            QStringLiteral("Datum 1: Datum contains invalid data") },
        { "override broken",
            put("holeDatumOverrides", QJsonArray { QJsonObject { { QStringLiteral("holeId"), QStringLiteral("h") } } }),
            QStringLiteral("Hole datum override 1: Hole datum override contains invalid data") },
        { "relation broken", put("assemblyPartRelations", QJsonArray { QJsonObject {} }),
            QStringLiteral("Assembly-part relation 1: Assembly-part relation contains invalid data") },
        { "cs broken", put("coordinateSystems", QJsonArray { QJsonObject {} }),
            QStringLiteral("Coordinate system 1: Coordinate system contains invalid data") },
        { "roughness broken", put("surfaceRoughness", QJsonArray { QJsonObject {} }),
            QStringLiteral("Surface roughness 1: Surface roughness contains an invalid id or enum value") },
    };
    for (const Case& c : cases) {
        // A copy for each case, so edits don't add up from one case to the next.
        QJsonObject root = valid;
        c.change(root);
        ASSERT_TRUE(writeBytes(w.project, QJsonDocument(root).toJson()));
        ProjectData read;
        QString error;
        const bool ok = readProjectFile(w.project, read, error);
        EXPECT_EQ(ok, c.expected.isEmpty()) << c.name << ": " << error.toStdString();
        // Also holds for the cases that load: the message starts empty, and a successful read must
        // leave it so.
        EXPECT_EQ(error, c.expected) << c.name;
        // Compared through QByteArray because == on two char pointers would compare addresses.
        // Reading stops at the broken third record and leaves the two before it in the result.
        // After a failed read the output is therefore partly filled and must not be used as a
        // project.
        if (QByteArray(c.name) == "third dimension broken") {
            EXPECT_EQ(read.dimensions.size(), 2u);
        }
    }

    // The first text is valid JSON but an array, not an object. The second ends in the middle and
    // the third is empty. The three share one prefix.
    const std::pair<QByteArray, QString> texts[] = {
        { "[1, 2]", QStringLiteral("Invalid .vlt JSON: ") },
        { "{\"format\": ", QStringLiteral("Invalid .vlt JSON: ") },
        { "", QStringLiteral("Invalid .vlt JSON: ") },
    };
    for (const auto& [bytes, prefix] : texts) {
        ASSERT_TRUE(writeBytes(w.project, bytes));
        ProjectData read;
        QString error;
        EXPECT_FALSE(readProjectFile(w.project, read, error));
        EXPECT_TRUE(error.startsWith(prefix)) << error.toStdString();
        // Something must follow the prefix, so that the user learns the reason and not just that
        // the JSON is invalid.
        EXPECT_GT(error.size(), prefix.size()) << bytes.toStdString();
    }
    ProjectData read;
    QString error;
    EXPECT_FALSE(readProjectFile(w.dir.filePath(QStringLiteral("missing.vlt")), read, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(readProjectFile(w.dir.path(), read, error));
}

// Unusable layout values don't refuse the file. Each case has to load, with the unusable value
// left unset, so a strange layout costs the user a placement and not the project.
TEST(ProjectFile, DrawingLayoutReadRules)
{
    struct Case {
        const char* name;
        QJsonObject layout;
        int paper;
        // Empty means the file gave no usable value, which is different from a zero: a gap of 0 is
        // expected back as 0.
        std::optional<QSizeF> size;
        std::optional<double> gap;
    };
    // Paper 4 is taken and 5 is not, and the text "3" is not turned into a number. A size needs
    // width and height, both above zero, so 180 alone or 180 by 0 gives none. A gap may be 0 or
    // 1000, but not -1 or 1e308.
    const Case cases[] = {
        { "paper 4", { { QStringLiteral("paperOverride"), 4 } }, 4, {}, {} },
        { "paper 5", { { QStringLiteral("paperOverride"), 5 } }, -1, {}, {} },
        { "paper text", { { QStringLiteral("paperOverride"), QStringLiteral("3") } }, -1, {}, {} },
        { "width alone", { { QStringLiteral("titleBlockWidthMm"), 180 } }, -1, {}, {} },
        { "size", { { QStringLiteral("titleBlockWidthMm"), 180 }, { QStringLiteral("titleBlockHeightMm"), 50 } }, -1,
            QSizeF(180, 50), {} },
        { "zero height", { { QStringLiteral("titleBlockWidthMm"), 180 }, { QStringLiteral("titleBlockHeightMm"), 0 } },
            -1, {}, {} },
        { "gap 0", { { QStringLiteral("titleBlockGapMm"), 0 } }, -1, {}, 0.0 },
        { "gap -1", { { QStringLiteral("titleBlockGapMm"), -1 } }, -1, {}, {} },
        { "gap 1000", { { QStringLiteral("titleBlockGapMm"), 1000 } }, -1, {}, 1000.0 },
        { "gap 1e308", { { QStringLiteral("titleBlockGapMm"), 1e308 } }, -1, {}, {} },
    };
    Workspace w;
    // An empty project is saved without a drawing layout, so each case's layout is the only one in
    // its file.
    const QJsonObject valid = writtenRoot(w, ProjectData {});
    for (const Case& c : cases) {
        QJsonObject root = valid;
        root.insert(QStringLiteral("drawingLayout"), c.layout);
        ASSERT_TRUE(writeBytes(w.project, QJsonDocument(root).toJson()));
        ProjectData read;
        QString error;
        ASSERT_TRUE(readProjectFile(w.project, read, error)) << c.name;
        EXPECT_EQ(read.paperOverride, c.paper) << c.name;
        EXPECT_EQ(read.titleBlockSizeMm, c.size) << c.name;
        EXPECT_EQ(read.titleBlockGapMm, c.gap) << c.name;
    }
    // Four view offsets: front at (1, 2), one without a view, top without numbers, and front again
    // with dx 3 alone. The nameless one is skipped. The later front replaces the earlier one as a
    // whole, so its missing dy is 0, giving (3, 0) and not (3, 2).
    QJsonObject root = valid;
    root.insert(QStringLiteral("drawingLayout"),
        QJsonObject { { QStringLiteral("viewOffsets"),
            QJsonArray { QJsonObject { { QStringLiteral("view"), QStringLiteral("front") }, { QStringLiteral("dx"), 1 },
                             { QStringLiteral("dy"), 2 } },
                QJsonObject { { QStringLiteral("dx"), 9 } },
                QJsonObject { { QStringLiteral("view"), QStringLiteral("top") } },
                QJsonObject { { QStringLiteral("view"), QStringLiteral("front") }, { QStringLiteral("dx"), 3 } } } } });
    ASSERT_TRUE(writeBytes(w.project, QJsonDocument(root).toJson()));
    ProjectData read;
    QString error;
    ASSERT_TRUE(readProjectFile(w.project, read, error));
    // Needed besides the lookups below, because value() returns (0, 0) for a key that isn't there,
    // which is also what top is expected to hold.
    EXPECT_EQ(read.viewOffsets.size(), 2);
    EXPECT_EQ(read.viewOffsets.value(QStringLiteral("front")), QPointF(3, 0));
    EXPECT_EQ(read.viewOffsets.value(QStringLiteral("top")), QPointF(0, 0));
}

// A save that cannot succeed leaves the previous project as it was.
TEST(ProjectFile, FailedSavesKeepThePreviousFile)
{
    Workspace w;
    QString error;
    // The file that has to survive. Every failing save below that aims at this path is followed by
    // a comparison with these bytes.
    ASSERT_TRUE(writeProjectFile(w.project, w.step, fullContent(), ModelIndex {}, error)) << error.toStdString();
    const QByteArray before = readBytes(w.project);

    // A record its own reader would refuse is not written.
    ProjectData broken = fullContent();
    // Index 4 becomes "Dimension 5" in the message. The reason after the colon is the one the
    // reader gives for such a record, so both sides judge a record alike.
    broken.dimensions[4].type = static_cast<DimensionKind>(42);
    EXPECT_FALSE(writeProjectFile(w.project, w.step, broken, ModelIndex {}, error));
    EXPECT_EQ(error, QStringLiteral("Dimension 5 cannot be saved: Dimension contains an invalid id or enum value"));
    // Built anew before each fault, so that the message can only come from the member spoiled
    // next.
    broken = fullContent();
    // JSON has no way to write NaN as a number, so the writer has to stop it before it reaches the
    // file.
    broken.coordinateSystems[1].origin.SetX(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(writeProjectFile(w.project, w.step, broken, ModelIndex {}, error));
    EXPECT_EQ(error, QStringLiteral("Coordinate system 2 cannot be saved: Coordinate system contains invalid data"));
    broken = fullContent();
    // This roughness has an Ra that is optional in the type but required for saving it.
    broken.surfaceRoughness[0].raValue.reset();
    EXPECT_FALSE(writeProjectFile(w.project, w.step, broken, ModelIndex {}, error));
    EXPECT_EQ(error, QStringLiteral("Surface roughness 1 cannot be saved: Ra must be a positive finite value"));
    EXPECT_EQ(readBytes(w.project), before);

    // The STEP file is gone: hashing it fails and nothing is touched.
    ASSERT_TRUE(QFile::remove(w.step));
    // Cleared, because the failures above left their text in it and the check below only asks for
    // some message.
    error.clear();
    EXPECT_FALSE(writeProjectFile(w.project, w.step, ProjectData {}, ModelIndex {}, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(w.project), before);

    // A target in a folder that does not exist.
    EXPECT_FALSE(writeProjectFile(w.dir.filePath(QStringLiteral("nowhere/p.vlt")),
        StepSourceIdentity { w.step, QString(64, QLatin1Char('0')) }, ProjectData {}, ModelIndex {}, error));
    // The save above was given an identity instead of a STEP path, so the writer didn't have to
    // hash the file removed earlier. The failure therefore comes from the folder that doesn't
    // exist.
    EXPECT_FALSE(error.isEmpty());
}

// The disk fills up while a project smaller than the writer's buffer is
// written: the bytes are accepted into the buffer and fail only when flushed.
TEST(ProjectFile, AFullDiskDuringASmallSaveKeepsThePreviousFile)
{
    Workspace w;
    QString error;
    ASSERT_TRUE(writeProjectFile(w.project, w.step, ProjectData {}, ModelIndex {}, error)) << error.toStdString();
    const QByteArray before = readBytes(w.project);

    // The content is cut to three records to keep the file small. Its exact size is needed for the
    // last limit below, so the same content is first saved to a probe file.
    ProjectData content;
    content.dimensions = sampleDimensions();
    content.dimensions.resize(3);
    // Kept outside the projects folder, because that folder is later expected to hold bracket.vlt
    // and nothing else.
    const QString probe = w.dir.filePath(QStringLiteral("probe.vlt"));
    ASSERT_TRUE(writeProjectFile(probe, w.step, content, ModelIndex {}, error)) << error.toStdString();
    const qint64 size = QFileInfo(probe).size();
    // The size has to lie between these bounds: above 8192 so that the middle limit falls inside
    // the file, and below 16384 so that the project stays a small one. If the sample records grow
    // or shrink past them, this fails first and tells why the test no longer fits.
    ASSERT_GT(size, 8192) << size;
    ASSERT_LT(size, 16384) << size;

    // Three places to run out: before the first byte, after 8192 bytes, and one byte short of the
    // end. In the last case nearly all is written, which is where a writer that doesn't check its
    // final flush would report success.
    for (const rlim_t limit : { rlim_t { 0 }, rlim_t { 8192 }, static_cast<rlim_t>(size - 1) }) {
        SCOPED_TRACE(limit);
        error.clear();
        // Starts as true, so that only the writer's own answer can make the check below pass.
        bool saved = true;
        {
            // The inner block ends the limit before the files are looked at. The save after the
            // loop has to succeed again, so the limit must not outlive the block.
            test::FileSizeLimit full(limit);
            saved = writeProjectFile(w.project, w.step, content, ModelIndex {}, error);
        }
        EXPECT_FALSE(saved);
        // The system's text for the error of a write past the file size limit. It shows that the
        // cause is passed on and not replaced by a general message.
        EXPECT_EQ(error, QStringLiteral("File too large"));
        EXPECT_EQ(readBytes(w.project), before);
    }
    // No temporary file is left beside the project.
    EXPECT_EQ(QDir(w.dir.filePath(QStringLiteral("projects"))).entryList(QDir::Files),
        QStringList { QStringLiteral("bracket.vlt") });

    // The same content now saves, so the failures above came from the limit and not from the
    // records.
    ASSERT_TRUE(writeProjectFile(w.project, w.step, content, ModelIndex {}, error)) << error.toStdString();
    ProjectData read;
    ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
    EXPECT_EQ(read.dimensions.size(), 3u);
}

// A dimension text of megabytes (a hand-edited or hostile file) would stall
// every drawing and export: it is cut to 256 characters on reading, and the
// reader says which texts of which record it cut.
TEST(ProjectFile, OverlongDimensionTextsAreCutAndReported)
{
    Workspace w;
    ProjectData content;
    content.dimensions = sampleDimensions();
    // Cut to two before the styles are changed: the first stays as it was to show that its
    // neighbour's cut doesn't touch it.
    content.dimensions.resize(2);
    // About 10.5 million characters. The two texts after it sit at the edge: 257 is one too many
    // and loses one character, while 256 fits and is neither cut nor mentioned.
    content.dimensions[1].style.prefix = QString(10 * 1024 * 1024, QLatin1Char('P'));
    content.dimensions[1].style.aboveText = QString(257, QLatin1Char('A'));
    content.dimensions[1].style.belowText = QString(256, QLatin1Char('B'));
    // A character outside the basic plane at the cut is not split in two.
    content.globalStyle.suffix = QString(255, QLatin1Char('S')) + QString::fromUcs4(U"\U0001F600");
    QString error;
    // The writer takes texts of any length shown here; the cut happens on reading.
    ASSERT_TRUE(writeProjectFile(w.project, w.step, content, ModelIndex {}, error)) << error.toStdString();

    ProjectData read;
    ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
    ASSERT_EQ(read.dimensions.size(), 2u);
    EXPECT_EQ(read.dimensions[1].style.prefix, QString(256, QLatin1Char('P')));
    EXPECT_EQ(read.dimensions[1].style.aboveText, QString(256, QLatin1Char('A')));
    EXPECT_EQ(read.dimensions[1].style.belowText, QString(256, QLatin1Char('B')));
    // The last character takes two UTF-16 units, so the suffix is 257 units long. A plain cut at
    // 256 would keep the first half of the pair, so the reader steps back to 255.
    EXPECT_EQ(read.globalStyle.suffix, QString(255, QLatin1Char('S')));
    EXPECT_TRUE(sameDimension(read.dimensions[0], content.dimensions[0]));
    // One note for each style, with its cut texts in brackets. The text below the line is not
    // named, because it had exactly 256 characters.
    EXPECT_EQ(read.loadNotes,
        QStringList({ "The global dimension style: text cut to 256 characters (suffix)",
            "Dimension 2: text cut to 256 characters (prefix, above text)" }));
}

// A project written by an older version may hold placements no view or sheet
// can hold (a text at -1e308, a side offset of 1e308): reading drops just
// those, for the layout to place the dimensions again, says so, and keeps
// everything else of the file; saved back, the file is clean.
TEST(ProjectFile, PlacementsOutOfRangeAreDroppedAndReported)
{
    Workspace w;
    ProjectData content;
    content.dimensions = sampleDimensions();
    // Done before the references below are taken, because resizing a vector can move or destroy
    // the elements they refer to.
    content.dimensions.resize(3);
    DimensionPlacement& far = content.dimensions[1].placement;
    // Far outside the range but finite, so it can be written as a JSON number. The flyout set next
    // is in range and belongs to no dropped placement, so it has to survive.
    far.textPosition = gp_Pnt(-1e308, 0.0, 5.0);
    far.hasTextPosition = true;
    far.flyout = 12.0;
    far.hasFlyout = true;
    // A manual placement is one unit made of side, offset, shift and pin. Only the offset is out
    // of range here, but the shift of 4 means nothing without it, so all of them are expected to
    // go.
    DimensionPlacement& pinned = content.dimensions[2].placement;
    pinned.hasManualPlacement = true;
    pinned.manualSide = QStringLiteral("top");
    pinned.manualOffset = 1e308;
    pinned.manualShift = 4.0;
    pinned.placementPinned = true;
    QString error;
    // Saving succeeds even with these numbers. The writer refuses what its reader would refuse,
    // and the reader repairs these instead of refusing them.
    ASSERT_TRUE(writeProjectFile(w.project, w.step, content, ModelIndex {}, error)) << error.toStdString();

    ProjectData read;
    ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
    ASSERT_EQ(read.dimensions.size(), 3u);
    // Each note gives the value found and the range that applies: 1000000000 mm either way for a
    // text position, 118900 mm for the offset from the view. The numbers are part of the compared
    // text, so a changed limit shows up here.
    EXPECT_EQ(read.loadNotes,
        QStringList({ "Dimension 2: the text position (-1e+308, 0, 5) lies outside the range from -1000000000 to "
                      "1000000000 mm; that placement was dropped and the automatic layout places the dimension again",
            "Dimension 3: the offset from the view 1e+308 lies outside the range from -118900 to 118900 mm; that "
            "placement was dropped and the automatic layout places the dimension again" }));
    EXPECT_TRUE(sameDimension(read.dimensions[0], content.dimensions[0]));
    // The expected record is the written one with just the text position taken out. Comparing
    // whole records proves that the flyout and the rest were left alone.
    DimensionRecord expectedFar = content.dimensions[1];
    expectedFar.placement.textPosition = gp_Pnt();
    expectedFar.placement.hasTextPosition = false;
    EXPECT_TRUE(sameDimension(read.dimensions[1], expectedFar));
    DimensionRecord expectedPinned = content.dimensions[2];
    expectedPinned.placement.hasManualPlacement = false;
    expectedPinned.placement.manualSide.clear();
    expectedPinned.placement.manualOffset = 0.0;
    expectedPinned.placement.manualShift = 0.0;
    expectedPinned.placement.placementPinned = false;
    EXPECT_TRUE(sameDimension(read.dimensions[2], expectedPinned));

    // Saves what was loaded, not the first content. The second load has nothing to report, so a
    // user is told once and not at each opening.
    ASSERT_TRUE(writeProjectFile(w.project, w.step, read, ModelIndex {}, error)) << error.toStdString();
    ProjectData again;
    ASSERT_TRUE(readProjectFile(w.project, again, error)) << error.toStdString();
    EXPECT_TRUE(again.loadNotes.isEmpty()) << again.loadNotes.join('\n').toStdString();
}

// A project written by an older version may hold style numbers no sheet
// can show (tolerances and sizes of 1e308): reading puts the default style's
// value in their place (a tolerance goes as a whole), says so with the
// range, and keeps every number in range; saved back, the file is clean.
TEST(ProjectFile, StyleNumbersOutOfRangeAreResetAndReported)
{
    Workspace w;
    ProjectData content;
    // More than the allowed 100 mm, so 3.5 is expected in its place. The line spacing after it is
    // exactly the upper bound of 1000, and it stays, which shows that the bound itself is allowed.
    content.globalStyle.textHeightMm = 1e308;
    content.globalStyle.lineSpacing = 1000.0;
    content.dimensions = sampleDimensions();
    content.dimensions.resize(2);
    DimensionStyle& toleranced = content.dimensions[1].style;
    // Only the upper tolerance is out of range. Keeping the lower one of -0.05 would leave half a
    // tolerance that nobody entered, so type, upper and lower are all reset.
    toleranced.toleranceType = ToleranceType::Limits;
    toleranced.upperTolerance = 1e308;
    toleranced.lowerTolerance = -0.05;
    toleranced.lineSpacing = -1e308;
    QString error;
    ASSERT_TRUE(writeProjectFile(w.project, w.step, content, ModelIndex {}, error)) << error.toStdString();

    ProjectData read;
    ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
    ASSERT_EQ(read.dimensions.size(), 2u);
    // Two bad numbers of one style share a single note, and the words about the default come once
    // at its end. Both lists are joined into plain text before they are compared.
    EXPECT_EQ(read.loadNotes.join('\n').toStdString(),
        QStringList(
            { "The global dimension style: the text height must be more than 0 and at most 100 mm, not "
              "1e+308; the default was used instead",
                "Dimension 2: the upper tolerance must lie in the range from -1000 to 1000 mm, not 1e+308; the line "
                "spacing must lie in the range from 0 to 1000 mm, not -1e+308; the default was used instead" })
            .join('\n')
            .toStdString());
    EXPECT_EQ(read.globalStyle.textHeightMm, 3.5);
    EXPECT_EQ(read.globalStyle.lineSpacing, 1000.0);
    EXPECT_TRUE(sameDimension(read.dimensions[0], content.dimensions[0]));
    EXPECT_EQ(read.dimensions[1].style.toleranceType, ToleranceType::None);
    EXPECT_EQ(read.dimensions[1].style.upperTolerance, 0.0);
    EXPECT_EQ(read.dimensions[1].style.lowerTolerance, 0.0);
    // A number out of range gives the default style's 10. A line spacing of the wrong type gives 7
    // instead, as StyleMembersOfTheWrongTypeAreToldAndUnknownOnesKept expects. The two fallbacks
    // differ and must not be merged.
    EXPECT_EQ(read.dimensions[1].style.lineSpacing, 10.0);

    ASSERT_TRUE(writeProjectFile(w.project, w.step, read, ModelIndex {}, error)) << error.toStdString();
    ProjectData again;
    ASSERT_TRUE(readProjectFile(w.project, again, error)) << error.toStdString();
    EXPECT_TRUE(again.loadNotes.isEmpty()) << again.loadNotes.join('\n').toStdString();
}

// Two records with one id would both be hit by an edit or a deletion by id:
// the later ones are given new ids, the first keeps its own, and the reader
// says what it changed.
TEST(ProjectFile, RepeatedRecordIdsAreRenumberedAndReported)
{
    Workspace w;
    ProjectData content;
    content.dimensions = sampleDimensions();
    content.dimensions.resize(4);
    content.surfaceRoughness = sampleRoughness();
    content.surfaceRoughness.resize(2);
    // Given to the records at positions 1 and 3, and in another spelling to the one at position 4.
    // The record at position 2 keeps its sample id and must not be touched.
    const QString firstId = QStringLiteral("0b6e6a52-4c3f-4f0e-9a39-3d1c2f6b8e11");
    content.dimensions[0].id = firstId;
    content.dimensions[2].id = firstId;
    // The same UUID in braces and capitals is the same id.
    content.dimensions[3].id = QStringLiteral("{0B6E6A52-4C3F-4F0E-9A39-3D1C2F6B8E11}");
    // A roughness repeats an id of its own list, so the check has to run for each kind of record
    // and not for dimensions alone.
    content.surfaceRoughness[1].id = content.surfaceRoughness[0].id;
    QString error;
    ASSERT_TRUE(writeProjectFile(w.project, w.step, content, ModelIndex {}, error)) << error.toStdString();

    ProjectData read;
    ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
    ASSERT_EQ(read.dimensions.size(), 4u);
    ASSERT_EQ(read.surfaceRoughness.size(), 2u);
    EXPECT_EQ(read.dimensions[0].id, firstId);
    EXPECT_EQ(read.dimensions[1].id, content.dimensions[1].id);
    EXPECT_EQ(read.surfaceRoughness[0].id, content.surfaceRoughness[0].id);
    // The three records that came later in their lists. Their new ids can't be known beforehand,
    // so the test checks their properties and then uses them to build the expected notes.
    const QString renumbered[] = { read.dimensions[2].id, read.dimensions[3].id, read.surfaceRoughness[1].id };
    for (const QString& id : renumbered) {
        // fromString gives a null id for a text that isn't a UUID, so this proves the new ids are
        // well formed. The comparisons below also go through QUuid, which ignores braces and
        // letter case; comparing strings would miss the same id in another spelling.
        EXPECT_FALSE(QUuid::fromString(id).isNull()) << id.toStdString();
        EXPECT_NE(QUuid::fromString(id), QUuid::fromString(firstId));
        EXPECT_NE(QUuid::fromString(id), QUuid::fromString(content.surfaceRoughness[0].id));
    }
    // Both replaced the same id, so a new id derived from the old one alone would make them clash
    // again.
    EXPECT_NE(renumbered[0], renumbered[1]);
    // Dimension 4 is reported against dimension 1, the record that keeps the id, and not against
    // dimension 3, which had lost it by then.
    EXPECT_EQ(read.loadNotes,
        QStringList({ "Dimension 3 repeated the id of dimension 1 and was given the new id " + renumbered[0],
            "Dimension 4 repeated the id of dimension 1 and was given the new id " + renumbered[1],
            "Surface roughness 2 repeated the id of surface roughness 1 and was given the new id " + renumbered[2] }));
    // Everything else of the records is as written.
    DimensionRecord third = read.dimensions[2];
    // Putting the old id back makes the record comparable as a whole, so the check shows that the
    // id was the only thing changed.
    third.id = content.dimensions[2].id;
    EXPECT_TRUE(sameDimension(third, content.dimensions[2]));

    // Saved back, the file is clean.
    ASSERT_TRUE(writeProjectFile(w.project, w.step, read, ModelIndex {}, error)) << error.toStdString();
    ProjectData again;
    ASSERT_TRUE(readProjectFile(w.project, again, error)) << error.toStdString();
    EXPECT_TRUE(again.loadNotes.isEmpty()) << again.loadNotes.join('\n').toStdString();
    // The new id is stored and read as it is. Were it made again at each load, anything that
    // remembers a record by its id would lose it.
    EXPECT_EQ(again.dimensions[2].id, renumbered[0]);
}

// Sketch elements this version cannot read (a kind it does not know, no id
// or one that is not text) stay in the file through every save, after the
// entities it reads; a sketch that is not a list is refused whole.
TEST(ProjectFile, UnreadableSketchElementsAreKeptAsWritten)
{
    Workspace w;
    QJsonObject root = writtenRoot(w, ProjectData());
    // Eight elements, each unreadable for its own reason, down to a bare text and a null that are
    // not objects at all. They are parsed from text so that they can be compared later exactly as
    // a file would hold them.
    const QJsonArray unreadable = QJsonDocument::fromJson(R"([
        {"id":"a1","kind":"arc","a":{"x":1,"y":2},"radius":5,"sweep":90},
        {"id":"a2"},
        {"id":"a3","kind":null},
        {"id":"a4","kind":7},
        {"id":5,"kind":"line"},
        {"kind":"text","text":"no id"},
        "a loose string",
        null
    ])")
                                      .array();
    // A copy that gets one readable line at index 2, between the others. This shows that an
    // unreadable element doesn't stop the reader, and that taking the line out leaves the order of
    // the rest as it was.
    QJsonArray entities = unreadable;
    entities.insert(2,
        QJsonObject { { "id", "line-1" }, { "kind", "line" }, { "a", QJsonObject { { "x", 1 }, { "y", 2 } } },
            { "b", QJsonObject { { "x", 30 }, { "y", 2 } } } });
    root.insert("drawingSketch", QJsonObject { { "entities", entities } });
    ASSERT_TRUE(writeBytes(w.project, QJsonDocument(root).toJson()));

    ProjectData read;
    QString error;
    ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
    ASSERT_EQ(read.drawingSketch.size(), 1u);
    EXPECT_EQ(read.drawingSketch[0].id, "line-1");
    // Compared as a whole array, so both the content and the order of the eight have to match.
    EXPECT_EQ(read.unreadSketchEntities, unreadable);
    EXPECT_EQ(
        read.loadNotes, QStringList { "8 sketch element(s) could not be read; they are kept in the file as written" });

    // Saved twice over (once with a new line), they are still there, after
    // the entities.
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        if (save == 1) {
            // Just an id is set; the other members stay at their defaults. It makes the readable
            // part grow, so the kept elements have to move back by one place.
            SketchEntity added;
            added.id = QStringLiteral("line-2");
            read.drawingSketch.push_back(added);
        }
        ASSERT_TRUE(writeProjectFile(w.project, w.step, read, ModelIndex {}, error)) << error.toStdString();
        // Read as raw JSON, because the reader hands out the two groups separately and wouldn't
        // show how they are ordered in the file.
        const QJsonArray written = QJsonDocument::fromJson(readBytes(w.project))
                                       .object()
                                       .value("drawingSketch")
                                       .toObject()
                                       .value("entities")
                                       .toArray();
        const qsizetype readable = static_cast<qsizetype>(read.drawingSketch.size());
        // Nine elements in the first pass, one line and eight kept. In the second pass it is ten,
        // and the kept ones start at index 2 instead of 1.
        ASSERT_EQ(written.size(), readable + unreadable.size());
        EXPECT_EQ(written[0].toObject().value("id"), "line-1");
        for (qsizetype i = 0; i < unreadable.size(); ++i)
            EXPECT_EQ(written[readable + i], unreadable[i]) << i;
        ProjectData again;
        ASSERT_TRUE(readProjectFile(w.project, again, error)) << error.toStdString();
        EXPECT_EQ(again.unreadSketchEntities, unreadable);
        // The next pass starts from what was loaded, so the kept elements go through two full
        // trips and not twice through the first one.
        read = again;
    }

    // Only unreadable elements: the sketch is not left out of the file.
    ProjectData onlyUnread;
    onlyUnread.unreadSketchEntities = unreadable;
    ASSERT_TRUE(writeProjectFile(w.project, w.step, onlyUnread, ModelIndex {}, error)) << error.toStdString();
    ProjectData back;
    ASSERT_TRUE(readProjectFile(w.project, back, error)) << error.toStdString();
    EXPECT_EQ(back.unreadSketchEntities, unreadable);

    // Here the container itself has the wrong shape: a list, a number, a text, or an object whose
    // entities are an object or a text. With no list of elements there is nothing to keep one by
    // one, so the file is refused and its content stays on disk.
    for (const QJsonValue& sketch : { QJsonValue(QJsonArray { 1 }), QJsonValue(7), QJsonValue("x"),
             QJsonValue(QJsonObject { { "entities", QJsonObject { { "id", "a" } } } }),
             QJsonValue(QJsonObject { { "entities", "line" } }) }) {
        // Wrapped in an object because a JSON document needs an object or array at its root, and
        // some of these values are plain ones.
        SCOPED_TRACE(QJsonDocument(QJsonObject { { "s", sketch } }).toJson(QJsonDocument::Compact).toStdString());
        root.insert("drawingSketch", sketch);
        ASSERT_TRUE(writeBytes(w.project, QJsonDocument(root).toJson()));
        ProjectData refused;
        error.clear();
        EXPECT_FALSE(readProjectFile(w.project, refused, error));
        EXPECT_EQ(error, "The .vlt drawing sketch is invalid");
    }
}

// A FIFO blocks an open until a writer comes, and a device never ends.
TEST(ProjectFile, OnlyRegularFilesAreReadOrHashed)
{
    Workspace w;
    const QString fifo = w.dir.filePath(QStringLiteral("projects/pipe.vlt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Without the check the read would wait for a writer; this one comes
    // once the read has returned, or after a minute at most, so that a
    // failing test does not hang.
    std::promise<void> readReturned;
    // Opening without blocking fails at once when nobody reads the pipe, which is the normal case,
    // and the thread just ends. If the read is still stuck, the open succeeds, and closing the
    // pipe again gives the reader its end of file.
    std::thread writer([fifo, returned = readReturned.get_future()] {
        returned.wait_for(std::chrono::seconds(60));
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    ProjectData read;
    QString error;
    // Taken before the read, so that the time check below can tell a prompt refusal from a read
    // that was set free after a minute.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(readProjectFile(fifo, read, error));
    // Has to come before the join: the thread waits for this signal, and joining first would take
    // the full minute.
    readReturned.set_value();
    writer.join();
    EXPECT_EQ(error, "Not a regular file: " + fifo);
    // Half of the 60 seconds after which the thread opens the pipe. A read that really waited
    // can't pass, even if it returned false in the end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));

    for (const QString& path : { fifo, QStringLiteral("/dev/zero"), w.dir.path() }) {
        SCOPED_TRACE(path.toStdString());
        // Hashed on a thread of its own: without the check /dev/zero is
        // hashed for ever, and the thread is then left behind.
        auto done = std::make_shared<std::promise<std::pair<QString, QString>>>();
        // Taken before the thread starts. The promise is held by shared pointers, one of them in
        // the thread, so a thread left behind can still set its result after this scope has gone.
        // The path is captured by copy for the same reason.
        std::future<std::pair<QString, QString>> answer = done->get_future();
        std::thread([path, done] {
            QString message;
            const QString digest = computeFileSha256(path, message);
            done->set_value({ digest, message });
        }).detach();
        // Stops the test here when time runs out, because get() on an unfinished result would wait
        // without end.
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the hash never ends";
        const auto [digest, message] = answer.get();
        EXPECT_TRUE(digest.isEmpty());
        EXPECT_EQ(message, "Not a regular file: " + path);
    }
}

// The digest taken when the model was loaded keeps saving possible after the
// STEP file went missing, and keeps naming the loaded bytes after it changed.
TEST(ProjectFile, SavesWithTheIdentityTakenAtLoad)
{
    Workspace w;
    StepSourceIdentity source;
    QString error;
    // Hashes the file while it still holds "abc". From here on the saves are given this identity
    // instead of the path.
    ASSERT_TRUE(captureStepSourceIdentity(w.step, source, error)) << error.toStdString();
    ASSERT_TRUE(writeBytes(w.step, QByteArray("changed on disk")));
    // If this save hashed the file again, it would store the digest of the changed text, and the
    // project would claim to describe a model that was never loaded.
    ASSERT_TRUE(writeProjectFile(w.project, source, ProjectData {}, ModelIndex {}, error)) << error.toStdString();
    ASSERT_TRUE(QFile::remove(w.step));
    ASSERT_TRUE(writeProjectFile(w.project, source, ProjectData {}, ModelIndex {}, error)) << error.toStdString();
    ProjectData read;
    ASSERT_TRUE(readProjectFile(w.project, read, error));
    // Still the digest of "abc", after one save with changed bytes and one with no file. The
    // relative source path is worked out as before, though nothing exists there any more.
    EXPECT_EQ(read.sourceSha256, QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(read.sourcePath, QStringLiteral("../models/bracket.rev2.step"));
}

TEST(ProjectFile, ProjectAndSourcePaths)
{
    // Only the last extension is replaced, so bracket.rev2.step keeps its .rev2. A name without an
    // extension gets .vlt added.
    EXPECT_EQ(defaultProjectPath(QStringLiteral("/p/q/bracket.rev2.step")), QStringLiteral("/p/q/bracket.rev2.vlt"));
    EXPECT_EQ(defaultProjectPath(QStringLiteral("a/b.tar.step")), QStringLiteral("a/b.tar.vlt"));
    EXPECT_EQ(defaultProjectPath(QStringLiteral("/m/plain")), QStringLiteral("/m/plain.vlt"));

    ProjectData project;
    // Neither file exists, so the path can only be tidied as text: /p/q/ and ../m/x.step join to
    // /p/q/../m/x.step, which becomes /p/m/x.step.
    project.projectPath = QStringLiteral("/p/q/x.vlt");
    project.sourcePath = QStringLiteral("../m/x.step");
    // Shown and opened as the file it names, not with its ".." steps.
    EXPECT_EQ(resolveSourcePath(project), QStringLiteral("/p/m/x.step"));
    // An absolute source path stands on its own and the project's folder plays no part. The double
    // slash and the n/.. step are removed.
    project.sourcePath = QStringLiteral("/m//n/../x.step");
    EXPECT_EQ(resolveSourcePath(project), QStringLiteral("/m/x.step"));

    // An existing file is named through its links, as it is opened.
    Workspace w;
    // A link in the projects folder that leads to the models folder, so the file can be reached
    // under a second name.
    const QString link = w.dir.filePath(QStringLiteral("projects/linked"));
    ASSERT_TRUE(QFile::link(w.dir.filePath(QStringLiteral("models")), link));
    project.projectPath = w.dir.filePath(QStringLiteral("projects/p.vlt"));
    project.sourcePath = QStringLiteral("linked/./bracket.rev2.step");
    // The expected path is made canonical too, because the temporary folder may itself be reached
    // through a link and would then differ from the path as written.
    EXPECT_EQ(resolveSourcePath(project), QFileInfo(w.step).canonicalFilePath());
}

// A style member of the wrong type loads as the format's value for a missing
// one (lineSpacing 7, the DXF text height the style had), and the load says
// so; the next save writes the values used. A member this version does not
// know stays in the file as written.
TEST(ProjectFile, StyleMembersOfTheWrongTypeAreToldAndUnknownOnesKept)
{
    Workspace w;
    QJsonObject root = writtenRoot(w, fullContent());
    // Styles and records are copies here as well, so each changed object is inserted again into
    // the one that holds it, up to the root.
    QJsonObject style = root.value("globalStyle").toObject();
    // The text "12" looks like a number but isn't converted. The same goes for the 1 given as
    // trailingZeros, which is not read as true.
    style.insert("lineSpacing", "12");
    style.insert("dxfTextHeight", "abc");
    style.insert("trailingZeros", 1);
    // A key the reader doesn't know, beside three it knows with values it can't use. The first
    // must outlive a save; the others are replaced.
    style.insert("textColour", "red");
    root.insert("globalStyle", style);
    QJsonArray dimensions = root.value("dimensions").toArray();
    QJsonObject second = dimensions[1].toObject();
    QJsonObject ownStyle = second.value("style").toObject();
    ownStyle.insert("prefix", 5);
    second.insert("style", ownStyle);
    dimensions[1] = second;
    root.insert("dimensions", dimensions);
    ASSERT_TRUE(writeBytes(w.project, QJsonDocument(root).toJson()));

    ProjectData read;
    QString error;
    ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
    // The values a default style holds where the reader keeps what it had.
    EXPECT_EQ(read.globalStyle.lineSpacing, 7.0);
    EXPECT_EQ(read.globalStyle.dxfTextHeight, 2.5);
    // Wrong members come in key order within one note for each style, and the note about unknown
    // members comes last. The check with last() further down relies on that order.
    EXPECT_EQ(read.loadNotes,
        QStringList({ "The global dimension style cannot use these members and uses other values, which the next "
                      "save writes in their place: dxfTextHeight \"abc\" is not a number, 2.5 is used; lineSpacing "
                      "\"12\" is not a number, 7 is used; trailingZeros 1 is not true or false, false is used",
            "Dimension 2 style cannot use these members and uses other values, which the next save writes in their "
            "place: prefix 5 is not a text, \"\" is used",
            "The project holds members this version does not know; they are kept in the file as written: "
            "globalStyle \"textColour\"" }))
        << read.loadNotes.join('\n').toStdString();

    ASSERT_TRUE(writeProjectFile(w.project, w.step, read, ModelIndex {}, error)) << error.toStdString();
    // The raw file now holds the numbers that were used, 7 and 2.5, while the unknown colour is
    // still there as written.
    const QJsonObject saved = QJsonDocument::fromJson(readBytes(w.project)).object().value("globalStyle").toObject();
    EXPECT_EQ(saved.value("lineSpacing"), 7.0);
    EXPECT_EQ(saved.value("dxfTextHeight"), 2.5);
    EXPECT_EQ(saved.value("textColour"), "red");
    ProjectData again;
    ASSERT_TRUE(readProjectFile(w.project, again, error)) << error.toStdString();
    // The wrong types were cured by the save and are no longer mentioned. The unknown member is
    // still in the file, so its note returns at each load.
    EXPECT_EQ(again.loadNotes,
        QStringList { "The project holds members this version does not know; they are kept in the file as written: "
                      "globalStyle \"textColour\"" });

    // Keys and values are quoted as JSON, so that a note stays one line
    // whatever they hold, and a note names twenty keys at most.
    style.insert("line\nbreak\u0000", QString(100000, QLatin1Char('x')));
    // A line break inside the value. Quoted plainly it would split the note in two, so the
    // expected note shows it escaped.
    style.insert("lineSpacing", "\n%%\n");
    for (int i = 0; i < 30; ++i)
        style.insert(QStringLiteral("extra%1").arg(i, 2, 10, QLatin1Char('0')), i);
    root.insert("globalStyle", style);
    ASSERT_TRUE(writeBytes(w.project, QJsonDocument(root).toJson()));
    ProjectData hostile;
    ASSERT_TRUE(readProjectFile(w.project, hostile, error)) << error.toStdString();
    for (const QString& note : hostile.loadNotes) {
        EXPECT_FALSE(note.contains(QLatin1Char('\n'))) << note.toStdString();
        // One unknown member has a value of 100000 characters. The notes stay short because
        // unknown members are told by key, without their values.
        EXPECT_LT(note.size(), 2000) << note.toStdString();
    }
    EXPECT_TRUE(hostile.loadNotes.join('|').contains("lineSpacing \"\\n%%\\n\" is not a number, 7 is used"))
        << hostile.loadNotes.join('\n').toStdString();
    // There are 32 unknown keys: thirty extras, the one with the line break, and textColour.
    // Sorted, extra00 to extra19 fill the twenty places, and the remaining ten extras and two
    // others make the 12 more.
    EXPECT_TRUE(hostile.loadNotes.last().endsWith("globalStyle \"extra19\", 12 more"))
        << hostile.loadNotes.last().toStdString();
}

// What the reader cannot take from the root, the title block and the drawing
// layout (a member of another type, a value out of range, a key it does not
// know) is told at load and written back as it was, unless the save writes
// a value of its own under that key. A title block whose template has no
// field it can read is kept whole rather than dropped with its values.
TEST(ProjectFile, UnreadLayoutTitleBlockAndRootMembersAreToldAndKept)
{
    Workspace w;
    // Starts from the full content so that the title block has a readable template. The edits then
    // mix three kinds of trouble: unknown keys, known keys of the wrong type, and known keys with
    // a value out of range.
    QJsonObject root = writtenRoot(w, fullContent());
    root.insert("reviewState", QJsonObject { { "by", "QA" } });
    root.insert("surfaceRoughness", "none");
    root.insert("drawingLayout",
        QJsonObject { { "paperOverride", "3" }, { "titleBlockGapMm", -2 }, { "titleBlockWidthMm", 180 }, { "zoom", 2 },
            { "viewOffsets",
                QJsonArray {
                    QJsonObject { { "view", "front" }, { "dx", "4" }, { "dy", 1 } }, QJsonObject { { "dx", 9 } } } } });
    QJsonObject titleBlock = root.value("titleBlock").toObject();
    titleBlock.insert("values", "x");
    titleBlock.insert("owner", "me");
    root.insert("titleBlock", titleBlock);
    ASSERT_TRUE(writeBytes(w.project, QJsonDocument(root).toJson()));

    ProjectData read;
    QString error;
    ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
    EXPECT_EQ(read.paperOverride, -1);
    // The width of 180 has no height beside it, so no size is set. The width alone is still
    // remembered and written back.
    EXPECT_FALSE(read.titleBlockSizeMm.has_value());
    EXPECT_FALSE(read.titleBlockGapMm.has_value());
    // The text "4" counts as 0 for dx, while the valid dy of 1 is used. The second element names
    // no view and can't be stored under anything.
    EXPECT_EQ(read.viewOffsets.value("front"), QPointF(0, 1));
    EXPECT_TRUE(read.titleBlockValues.isEmpty());
    // Three notes for three fates: view offsets are written back as they were read, unknown
    // members are kept, and unreadable members are kept until a save has a value of its own for
    // their key.
    EXPECT_EQ(read.loadNotes,
        QStringList({ "The drawing layout's view offsets: element 1: dx \"4\" is not a number, 0 is used; element 2 "
                      "{\"dx\":9} names no view and is left out, and the next save writes them as read",
            "The project holds members this version does not know; they are kept in the file as written: "
            "\"reviewState\", titleBlock \"owner\", drawingLayout \"zoom\"",
            "The project loads without members it cannot read; each is kept in the file as written unless a save "
            "writes a value of its own in its place: surfaceRoughness \"none\" is not a list; titleBlock values "
            "\"x\" is not an object; drawingLayout paperOverride \"3\" is not a whole number; drawingLayout "
            "titleBlockWidthMm 180 is not used: the title-block size needs a width and a height greater than 0; "
            "drawingLayout titleBlockGapMm -2 is below 0" }))
        << read.loadNotes.join('\n').toStdString();

    // Saved as read: every member kept is there as it was.
    ASSERT_TRUE(writeProjectFile(w.project, w.step, read, ModelIndex {}, error)) << error.toStdString();
    QJsonObject saved = QJsonDocument::fromJson(readBytes(w.project)).object();
    EXPECT_EQ(saved.value("reviewState"), root.value("reviewState"));
    EXPECT_EQ(saved.value("surfaceRoughness"), "none");
    EXPECT_EQ(saved.value("titleBlock").toObject().value("values"), "x");
    EXPECT_EQ(saved.value("titleBlock").toObject().value("owner"), "me");
    const QJsonObject layout = saved.value("drawingLayout").toObject();
    EXPECT_EQ(layout.value("paperOverride"), "3");
    EXPECT_EQ(layout.value("titleBlockGapMm"), -2);
    EXPECT_EQ(layout.value("titleBlockWidthMm"), 180);
    EXPECT_EQ(layout.value("zoom"), 2);
    // The exception to keeping things as written: the element without a view is gone, as its note
    // announced.
    EXPECT_EQ(layout.value("viewOffsets").toArray().size(), 1);

    // What the user set since wins over what was kept.
    read.paperOverride = 2;
    // The loaded data still carries the old unreadable members along with these new values. Where
    // both exist for one key, the new value has to be written, or the user's change would be lost
    // at the next save.
    read.titleBlockGapMm = 5.0;
    read.titleBlockValues = QJsonObject { { "drawn_by", "Ito" } };
    read.surfaceRoughness = sampleRoughness();
    ASSERT_TRUE(writeProjectFile(w.project, w.step, read, ModelIndex {}, error)) << error.toStdString();
    saved = QJsonDocument::fromJson(readBytes(w.project)).object();
    EXPECT_EQ(saved.value("drawingLayout").toObject().value("paperOverride"), 2);
    EXPECT_EQ(saved.value("drawingLayout").toObject().value("titleBlockGapMm"), 5.0);
    EXPECT_EQ(saved.value("titleBlock").toObject().value("values"), QJsonObject({ { "drawn_by", "Ito" } }));
    EXPECT_TRUE(saved.value("surfaceRoughness").isArray());

    // A title block whose template cannot be read: not shown, kept whole.
    titleBlock = root.value("titleBlock").toObject();
    // With a text where the template should be, no field can be read. The values beside it are
    // valid, and they would be lost if the section were dropped.
    titleBlock.insert("templateSnapshot", "gone");
    titleBlock.insert("values", QJsonObject { { "drawn_by", "Sato" } });
    root.insert("titleBlock", titleBlock);
    // The other edited sections are taken out, so that what follows is about the title block
    // alone.
    root.remove("reviewState");
    root.remove("surfaceRoughness");
    root.remove("drawingLayout");
    ASSERT_TRUE(writeBytes(w.project, QJsonDocument(root).toJson()));
    ProjectData unusable;
    ASSERT_TRUE(readProjectFile(w.project, unusable, error)) << error.toStdString();
    EXPECT_TRUE(unusable.titleBlockTemplate.fields.empty());
    EXPECT_TRUE(unusable.loadNotes.contains("The title block's template has no field that could be read; the title "
                                            "block is not shown and is kept in the file as written"))
        << unusable.loadNotes.join('\n').toStdString();
    ASSERT_TRUE(writeProjectFile(w.project, w.step, unusable, ModelIndex {}, error)) << error.toStdString();
    // A template without fields normally writes no title block. Here the section came from the
    // file, so it has to return whole, with the unusable template, the values and the unknown
    // owner.
    EXPECT_EQ(QJsonDocument::fromJson(readBytes(w.project)).object().value("titleBlock"), titleBlock);
}

// A repeated frame id is renamed to a name no other frame of the file has,
// also where the file already holds the name the rename would make; the
// frame that was active stays the active one, through the reader and the
// datum manager both.
TEST(ProjectFile, RepeatedFrameIdsTakeANameNoOtherFrameHas)
{
    // Each frame's position is also its origin's x, so the origin tells which frame is active
    // whatever it is called by then. In the first case, renaming the second "a" to "a-2" would
    // take the active frame's name, and the lookup could end at x = 2 instead of 3. In the last
    // case the first "a" keeps its id and stays active.
    const struct {
        const char* name;
        std::vector<const char*> ids;
        const char* active;
        double activeOriginX; // each frame's origin is (its position, 0, 0)
    } cases[] = {
        { "the rename's first choice is taken by a later frame", { "a", "a", "a-2" }, "a-2", 3.0 },
        { "taken by an earlier frame", { "a", "a-2", "a" }, "a-2", 2.0 },
        { "the repeated id is the active one", { "a", "a", "a-2" }, "a", 1.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        QJsonObject root = writtenRoot(w, ProjectData {});
        // Written by hand as JSON, with the three axes of an unrotated frame, so that the ids can
        // be repeated freely and only they vary between the cases.
        QJsonArray frames;
        for (std::size_t i = 0; i < c.ids.size(); ++i)
            frames.append(QJsonObject { { "id", c.ids[i] }, { "type", "user" },
                { "origin", QJsonArray { static_cast<double>(i + 1), 0, 0 } }, { "xDir", QJsonArray { 1, 0, 0 } },
                { "yDir", QJsonArray { 0, 1, 0 } }, { "zDir", QJsonArray { 0, 0, 1 } } });
        root.insert("coordinateSystems", frames);
        root.insert("activeCoordinateSystemId", c.active);
        ASSERT_TRUE(writeBytes(w.project, QJsonDocument(root).toJson()));

        ProjectData read;
        QString error;
        ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
        ASSERT_EQ(read.coordinateSystems.size(), 3u);
        // A set drops repeats, so three entries mean three different ids without saying which name
        // the rename chose.
        QSet<QString> ids;
        for (const CoordinateSystemRecord& frame : read.coordinateSystems)
            ids.insert(frame.id);
        EXPECT_EQ(ids.size(), 3);
        // One frame was renamed, so one note is expected; the frames that kept their ids cause
        // none.
        EXPECT_EQ(read.loadNotes.size(), 1) << read.loadNotes.join('\n').toStdString();

        DatumManager manager;
        QStringList notes;
        // Takes the frames and the active id as the reader left them. No notes may come from it:
        // the reader has already made the ids unique, and a second rename here could part the
        // active id from its frame.
        manager.load(read.coordinateSystems, {}, {}, read.activeCoordinateSystemId, &notes);
        EXPECT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
        ASSERT_EQ(manager.coordinateSystems().size(), 3u);
        const std::optional<CoordinateSystemRecord> active = manager.activeCoordinateSystem();
        ASSERT_TRUE(active.has_value());
        // Compares the place and not the id, because a wrong frame could carry the right name
        // after a faulty rename.
        EXPECT_EQ(active->origin.X(), c.activeOriginX);
    }
}

// A null where a value belongs is of another type like any other: it is
// told, and kept where the writer writes nothing of its own in its place.
TEST(ProjectFile, ANullWhereAValueBelongsIsToldAndKept)
{
    Workspace w;
    QJsonObject root = writtenRoot(w, fullContent());
    QJsonArray dimensions = root.value("dimensions").toArray();
    QJsonObject dimension = dimensions.at(0).toObject();
    QJsonObject placement = dimension.value("placement").toObject();
    // Says that a flyout exists, so the null that follows stands where a number is needed.
    placement.insert("hasFlyout", true);
    placement.insert("flyout", QJsonValue::Null);
    dimension.insert("placement", placement);
    dimensions.replace(0, dimension);
    root.insert("dimensions", dimensions);
    QJsonObject layout = root.value("drawingLayout").toObject();
    // Replaces the valid paper 3 of the full content, so the null is all the file has under this
    // key.
    layout.insert("paperOverride", QJsonValue::Null);
    root.insert("drawingLayout", layout);
    root.insert("activeCoordinateSystemId", QJsonValue::Null);
    QJsonArray datums = root.value("datums").toArray();
    QJsonObject datum = datums.at(0).toObject();
    datum.insert("name", QJsonValue::Null);
    datums.replace(0, datum);
    root.insert("datums", datums);
    ASSERT_TRUE(writeBytes(w.project, QJsonDocument(root).toJson()));

    ProjectData read;
    QString error;
    ASSERT_TRUE(readProjectFile(w.project, read, error)) << error.toStdString();
    const QString notes = read.loadNotes.join('\n');
    // Looks for fragments within the joined notes, so the test fixes what is told about each null
    // but not how the notes are grouped. The record numbers count from 1, so index 0 is dimension
    // 1 and datum 1.
    for (const char* told : { "activeCoordinateSystemId null is not a text", "paperOverride null is not a whole number",
             "dimension 1 placement flyout null is not a number", "datum 1 name null is not a text" })
        EXPECT_NE(notes.indexOf(QLatin1String(told)), -1) << told << "\nin\n" << notes.toStdString();

    ASSERT_TRUE(writeProjectFile(w.project, w.step, read, ModelIndex {}, error)) << error.toStdString();
    const QJsonObject saved = QJsonDocument::fromJson(readBytes(w.project)).object();
    // A missing key gives an undefined value, for which isNull is false. This therefore proves
    // that the null was written again and not simply left out.
    EXPECT_TRUE(saved.value("activeCoordinateSystemId").isNull());
    EXPECT_TRUE(saved.value("drawingLayout").toObject().value("paperOverride").isNull());
}
