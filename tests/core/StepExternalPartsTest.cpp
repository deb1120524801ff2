#include "core/StepReader.h"

#include "core/DocumentParts.h"

#include "tests/support/DamagedStepFixtures.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace velto {
namespace {

// An assembly of a block placed twice and a pin, each part in a file of its
// own beside the assembly's: "frame.stp" refers to "block.stp" and
// "pin.stp". Returns the assembly's path.
QString writeFrame(const QString& folder)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/frame.stp");
    EXPECT_TRUE(test::writeAssemblyWithPartFiles(path, QStringLiteral("frame"),
        { { QStringLiteral("block"), test::makeBox(10, 20, 30), { gp_Vec(0, 0, 0), gp_Vec(50, 0, 0) } },
            { QStringLiteral("pin"), test::makeCylinder(2, 20), { gp_Vec(100, 0, 0) } } }));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/block.stp")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/pin.stp")));
    return path;
}

int count(const StepImportResult& result, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(test::freeShapesAsOne(result), kind, map);
    return map.Extent();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// With its part files beside it, an assembly loads whole; a part whose file
// is not there is missing from the model and named, and with none there is
// nothing to show. A missing file is no damage of the assembly's file.
TEST(StepExternalParts, PartFilesBesideTheAssemblyAreReadAndMissingOnesNamed)
{
    const QString folder = test::tempPath(QStringLiteral("parts"));
    const QString frame = writeFrame(folder);

    const StepImportResult whole = readStepFile(frame, nullptr, {});
    ASSERT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
    EXPECT_TRUE(whole.warnings.isEmpty()) << whole.warnings.join(u'\n').toStdString();
    EXPECT_TRUE(whole.notes.isEmpty()) << whole.notes.join(u'\n').toStdString();
    // The block's six faces at each of its places, the pin's side and ends.
    EXPECT_EQ(count(whole, TopAbs_SOLID), 3);
    EXPECT_EQ(count(whole, TopAbs_FACE), 15);

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/pin.stp")));
    const StepImportResult partial = readStepFile(frame, nullptr, {});
    ASSERT_TRUE(partial.error.isEmpty()) << partial.error.toStdString();
    EXPECT_EQ(partial.warnings.join(u'\n').toStdString(),
        "Parts are missing from the model: the part files the STEP file refers to are not beside it (\"pin.stp\").");
    EXPECT_TRUE(partial.notes.isEmpty()) << partial.notes.join(u'\n').toStdString();
    EXPECT_EQ(count(partial, TopAbs_SOLID), 2);

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/block.stp")));
    const StepImportResult none = readStepFile(frame, nullptr, {});
    EXPECT_TRUE(none.document.IsNull());
    EXPECT_EQ(none.error.toStdString(),
        "The STEP file holds no shapes of its own: its parts are in part files that are not beside it (\"block.stp\", "
        "\"pin.stp\").");
}

// A writer may attach to a part the file the part came from in its own CAD
// system, a document of type 'cad_filename'. The part's shape is in the
// STEP file: no part file is missing, whatever the document names.
TEST(StepExternalParts, ADocumentOfAPartWhoseShapeIsInTheFileIsNoPartFile)
{
    QByteArray text = test::damagedBox(test::BoxDamage::None).text;
    const qsizetype definition = text.indexOf("PRODUCT_DEFINITION('design','',");
    ASSERT_GE(definition, 0);
    const qsizetype end = text.indexOf(");", definition);
    text.replace(end, 2, ",(#90001));");
    text.replace(definition, 18, "PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS");
    text.replace("ENDSEC;\nEND-ISO",
        "#90001=DOCUMENT('None','Main:box:::0','None',#90002);\n#90002=DOCUMENT_TYPE('cad_filename');\nENDSEC;\n"
        "END-ISO");
    const QString path = test::tempPath(QStringLiteral("documented.step"));
    writeAll(path, text);
    const StepImportResult result = readStepFile(path, nullptr, {});
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
    EXPECT_EQ(count(result, TopAbs_FACE), 6);
}

// Gives the product named `product` in a STEP file's text the document of
// the native file it came from, as a writer that records every product's
// native file does: its definition becomes a
// PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS naming a DOCUMENT of type
// 'cad_filename'. `entity` is the first of the two entity numbers added.
void attachNativeFile(QByteArray& text, const QString& product, const QString& native, int entity)
{
    const auto number = [&text](const QString& pattern) {
        const QRegularExpressionMatch match = QRegularExpression(pattern).match(QString::fromUtf8(text));
        EXPECT_TRUE(match.hasMatch()) << pattern.toStdString();
        return match.captured(1);
    };
    const QString productId = number(QStringLiteral("#(\\d+) = PRODUCT\\('%1'").arg(product));
    const QString formation
        = number(QStringLiteral("#(\\d+) = PRODUCT_DEFINITION_FORMATION\\('[^']*','[^']*',#%1\\)").arg(productId));
    const QString definition = number(QStringLiteral("#(\\d+) = PRODUCT_DEFINITION\\('design','',#%1,").arg(formation));
    const QByteArray start = QStringLiteral("#%1 = PRODUCT_DEFINITION(").arg(definition).toUtf8();
    const qsizetype at = text.indexOf(start);
    ASSERT_GE(at, 0);
    const qsizetype end = text.indexOf(");", at);
    text.replace(end, 2, QStringLiteral(",(#%1));").arg(entity).toUtf8());
    text.replace(at, start.size(),
        QStringLiteral("#%1 = PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS(").arg(definition).toUtf8());
    text.replace("ENDSEC;\nEND-ISO",
        QStringLiteral("#%1 = DOCUMENT('None','%2','None',#%3);\n#%3 = DOCUMENT_TYPE('cad_filename');\nENDSEC;\n"
                       "END-ISO")
            .arg(QString::number(entity), native, QString::number(entity + 1))
            .toUtf8());
}

// A writer that records each product's native file does so for the
// assemblies too. An assembly whose components the file places is built of
// them: its native file is no part file, whether the parts are in the file
// or in part files beside it. A part that is in a part file is still
// missing, and named alone, when that file is not there.
TEST(StepExternalParts, TheNativeFileOfAnAssemblyWhoseComponentsAreInTheFileIsNoPartFile)
{
    // A block beside a sub-assembly of a plate and two pins.
    const std::vector<test::PlacedPart> direct { { QStringLiteral("block"), test::makeBox(10, 20, 30), { gp_Vec() } } };
    const std::vector<test::PlacedPart> nested {
        { QStringLiteral("plate"), test::makeBox(40, 40, 5), { gp_Vec() } },
        { QStringLiteral("pin"), test::makeCylinder(2, 20), { gp_Vec(5, 5, 5), gp_Vec(35, 35, 5) } },
    };
    const auto documented = [](const QString& path) {
        QByteArray text = readAll(path);
        attachNativeFile(text, QStringLiteral("frame"), QStringLiteral("Main:frame::*:-1"), 90001);
        attachNativeFile(text, QStringLiteral("pair"), QStringLiteral("Main:pair assy::*:-1"), 90003);
        writeAll(path, text);
    };
    const QString whole = test::tempPath(QStringLiteral("native-whole")) + QStringLiteral("/frame.stp");
    QDir().mkpath(QFileInfo(whole).absolutePath());
    ASSERT_TRUE(test::writeNestedAssemblyStep(
        whole, QStringLiteral("frame"), direct, QStringLiteral("pair"), gp_Vec(0, 100, 0), nested));
    documented(whole);
    const QString folder = test::tempPath(QStringLiteral("native-parts"));
    QDir().mkpath(folder);
    const QString split = folder + QStringLiteral("/frame.stp");
    ASSERT_TRUE(test::writeNestedAssemblyWithPartFiles(
        split, QStringLiteral("frame"), direct, QStringLiteral("pair"), gp_Vec(0, 100, 0), nested));
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/pin.stp")));
    documented(split);

    for (const QString& path : { whole, split }) {
        SCOPED_TRACE(path.toStdString());
        const StepImportResult result = readStepFile(path, nullptr, {});
        ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
        EXPECT_TRUE(result.notes.isEmpty()) << result.notes.join(u'\n').toStdString();
        // The block's six faces, the plate's six, each pin's side and ends.
        EXPECT_EQ(count(result, TopAbs_SOLID), 4);
        EXPECT_EQ(count(result, TopAbs_FACE), 18);
    }

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/pin.stp")));
    const StepImportResult partial = readStepFile(split, nullptr, {});
    ASSERT_TRUE(partial.error.isEmpty()) << partial.error.toStdString();
    EXPECT_EQ(partial.warnings.join(u'\n').toStdString(),
        "Parts are missing from the model: the part files the STEP file refers to are not beside it (\"pin.stp\").");
    EXPECT_EQ(count(partial, TopAbs_SOLID), 2);
}

// The kernel reads the part files an assembly names without the checks the
// assembly's own file passes: a part file that is a FIFO or a folder would
// hold the reading thread or be misread, a damaged one would crash it, and
// part files that refer to one another in a loop send it into a recursion
// without end.
TEST(StepExternalParts, APartFileThatMayNotBeReadRefusesTheAssembly)
{
    const struct {
        const char* name;
        std::function<void(const QString& folder)> spoil;
        const char* error;
    } cases[] = {
        { "a folder",
            [](const QString& folder) {
                QFile::remove(folder + QStringLiteral("/pin.stp"));
                QDir().mkpath(folder + QStringLiteral("/pin.stp"));
            },
            "The STEP file cannot be read: the part file \"pin.stp\" it refers to is not a regular file." },
        { "a FIFO",
            [](const QString& folder) {
                QFile::remove(folder + QStringLiteral("/pin.stp"));
                ASSERT_EQ(mkfifo(QFile::encodeName(folder + QStringLiteral("/pin.stp")).constData(), 0600), 0);
            },
            "The STEP file cannot be read: the part file \"pin.stp\" it refers to is not a regular file." },
        { "an entity referring to itself",
            [](const QString& folder) {
                const QString pin = folder + QStringLiteral("/pin.stp");
                writeAll(pin,
                    readAll(pin).replace(
                        "ENDSEC;\nEND-ISO", "#99999=ORIENTED_EDGE('',*,*,#99999,.T.);\nENDSEC;\nEND-ISO"));
            },
            "The STEP file cannot be read: its part file \"pin.stp\" is damaged: entity #99999 refers to itself." },
        // The pin's file is the assembly's once more, naming the assembly in
        // the pin's place.
        { "a loop of part files",
            [](const QString& folder) {
                writeAll(folder + QStringLiteral("/pin.stp"),
                    readAll(folder + QStringLiteral("/frame.stp")).replace("'pin.stp'", "'frame.stp'"));
            },
            "The STEP file cannot be read: its part files refer to one another in a loop (\"frame.stp\")." },
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = test::tempPath(QStringLiteral("parts-%1").arg(++round));
        const QString frame = writeFrame(folder);
        c.spoil(folder);
        const std::optional<StepImportResult> result = test::readStepWithin(frame, std::chrono::seconds(300));
        ASSERT_TRUE(result.has_value()) << "the reader hangs";
        EXPECT_TRUE(result->document.IsNull());
        EXPECT_EQ(result->error.toStdString(), c.error);
    }
}

} // namespace
} // namespace velto

namespace velto {
namespace {

// A STEP text that the kernel reads whole and that defines no shape: a
// product alone, or nothing at all.
QByteArray stepWithoutShape(bool withProduct)
{
    QByteArray text
        = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('part','',(''),(''),'','','');\n"
          "FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\n";
    if (withProduct)
        text += "#1=APPLICATION_CONTEXT('mechanical design');\n#2=PRODUCT_CONTEXT('',#1,'mechanical');\n"
                "#3=PRODUCT('pin','pin','',(#2));\n#4=PRODUCT_DEFINITION_FORMATION('','',#3);\n"
                "#5=PRODUCT_DEFINITION_CONTEXT('part definition',#1,'design');\n"
                "#6=PRODUCT_DEFINITION('design','',#4,#5);\n";
    return text + "ENDSEC;\nEND-ISO-10303-21;\n";
}

// A part file that is beside the assembly but gives the kernel no shape
// leaves its part empty: it is named with why, as a missing one is, and the
// rest of the assembly loads.
TEST(StepUnreadablePartFiles, APartFileThatGivesNoShapeIsNamedWithWhyAndTheRestLoads)
{
    const struct {
        const char* name;
        QByteArray text;
        const char* why;
    } cases[] = {
        { "empty", QByteArray(), "is empty" },
        { "text", "These are the notes on the pin.\n", "is not a STEP file" },
        { "binary", QByteArray("\x00\x01\x02\xff\xfePK\x03\x04", 10), "is not a STEP file" },
        { "no entities", stepWithoutShape(false), "holds no shape" },
        { "a product alone", stepWithoutShape(true), "holds no shape" },
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = test::tempPath(QStringLiteral("unreadable-%1").arg(++round));
        const QString frame = writeFrame(folder);
        writeAll(folder + QStringLiteral("/pin.stp"), c.text);
        const StepImportResult result = readStepFile(frame, nullptr, {});
        ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.warnings.join(u'\n').toStdString(),
            std::string("Parts are missing from the model: part files the STEP file refers to are beside it but "
                        "cannot be read (\"pin.stp\" ")
                + c.why + ").");
        EXPECT_TRUE(result.notes.isEmpty()) << result.notes.join(u'\n').toStdString();
        // The block at both its places.
        EXPECT_EQ(count(result, TopAbs_SOLID), 2);
        EXPECT_EQ(count(result, TopAbs_FACE), 12);
    }
}

// Several part files that cannot be read, each for its own reason, and one
// that is not there: each is named once, the missing one apart, and the two
// parts whose files are sound load. With no sound part file left there is
// nothing to show, and the refusal names them all.
TEST(StepUnreadablePartFiles, EachPartFileIsNamedAndASoundOneStillLoads)
{
    const QString folder = test::tempPath(QStringLiteral("unreadable-several"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/rig.stp");
    ASSERT_TRUE(test::writeAssemblyWithPartFiles(path, QStringLiteral("rig"),
        { { QStringLiteral("block"), test::makeBox(10, 20, 30), { gp_Vec(0, 0, 0) } },
            { QStringLiteral("pin"), test::makeCylinder(2, 20), { gp_Vec(100, 0, 0) } },
            { QStringLiteral("washer"), test::makeCylinder(6, 2), { gp_Vec(200, 0, 0) } },
            { QStringLiteral("nut"), test::makeBox(8, 8, 5), { gp_Vec(300, 0, 0) } },
            { QStringLiteral("plate"), test::makeBox(40, 40, 5), { gp_Vec(400, 0, 0) } },
            { QStringLiteral("bolt"), test::makeCylinder(3, 30), { gp_Vec(500, 0, 0) } } }));
    writeAll(folder + QStringLiteral("/pin.stp"), QByteArray());
    writeAll(folder + QStringLiteral("/washer.stp"), "not a model\n");
    writeAll(folder + QStringLiteral("/nut.stp"), stepWithoutShape(true));
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/bolt.stp")));

    const StepImportResult result = readStepFile(path, nullptr, {});
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.warnings.join(u'\n').toStdString(),
        "Parts are missing from the model: the part files the STEP file refers to are not beside it "
        "(\"bolt.stp\").\n"
        "Parts are missing from the model: part files the STEP file refers to are beside it but cannot be read "
        "(\"pin.stp\" is empty; \"washer.stp\" is not a STEP file; \"nut.stp\" holds no shape).");
    // The block's six faces and the plate's six.
    EXPECT_EQ(count(result, TopAbs_SOLID), 2);
    EXPECT_EQ(count(result, TopAbs_FACE), 12);

    writeAll(folder + QStringLiteral("/block.stp"), QByteArray());
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/plate.stp")));
    const StepImportResult none = readStepFile(path, nullptr, {});
    EXPECT_TRUE(none.document.IsNull());
    EXPECT_EQ(none.error.toStdString(),
        "The STEP file holds no shapes of its own: its parts are in part files that are not beside it "
        "(\"plate.stp\", \"bolt.stp\") or that cannot be read (\"block.stp\" is empty; \"pin.stp\" is empty; "
        "\"washer.stp\" is not a STEP file; \"nut.stp\" holds no shape).");
}

// The kernel finds part files beside the file it reads, by the name it reads
// the file under: an assembly opened by a path relative to the working
// directory loads whole, and a part file that is only in the working
// directory is not the part's.
TEST(StepUnreadablePartFiles, AnAssemblyOpenedByARelativePathFindsItsPartFiles)
{
    const QString folder = test::tempPath(QStringLiteral("relative"));
    QDir(folder).removeRecursively();
    const QString frame = writeFrame(folder + QStringLiteral("/frame"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    const StepImportResult whole = readStepFile(QStringLiteral("frame/frame.stp"), nullptr, {});
    ASSERT_TRUE(QFile::rename(QStringLiteral("frame/pin.stp"), QStringLiteral("pin.stp")));
    const StepImportResult moved = readStepFile(QStringLiteral("frame/frame.stp"), nullptr, {});
    ASSERT_TRUE(QDir::setCurrent(before));

    ASSERT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
    EXPECT_TRUE(whole.warnings.isEmpty()) << whole.warnings.join(u'\n').toStdString();
    EXPECT_EQ(count(whole, TopAbs_SOLID), 3);
    ASSERT_TRUE(moved.error.isEmpty()) << moved.error.toStdString();
    EXPECT_EQ(moved.warnings.join(u'\n').toStdString(),
        "Parts are missing from the model: the part files the STEP file refers to are not beside it (\"pin.stp\").");
    EXPECT_EQ(count(moved, TopAbs_SOLID), 2);
}

// The parts of an assembly by name, each with its face count and where its
// shape's box starts: a part left empty, or standing outside its place,
// shows here.
std::map<std::string, std::vector<std::pair<int, gp_Pnt>>> partsByName(const StepImportResult& result)
{
    std::map<std::string, std::vector<std::pair<int, gp_Pnt>>> parts;
    for (const DocumentLeafPart& leaf : collectLeafParts(result.document, result.freeShapes)) {
        TopTools_IndexedMapOfShape faces;
        gp_Pnt low;
        if (!leaf.shape.IsNull()) {
            TopExp::MapShapes(leaf.shape, TopAbs_FACE, faces);
            Bnd_Box box;
            BRepBndLib::AddOptimal(leaf.shape, box, false, false);
            if (!box.IsVoid())
                low = box.CornerMin();
        }
        parts[leaf.name.toStdString()].emplace_back(faces.Extent(), low);
    }
    return parts;
}

// Every product of the assembly carries the native file it came from, the
// parts in part files too. A part's native file is no part file: the part
// file beside it is read, the part stands at its place, and nothing is said
// to be missing. Only the part file is named when it is not there, or
// cannot be read.
TEST(StepUnreadablePartFiles, TheNativeFileOfAPartInAPartFileIsNoMissingPart)
{
    const QString folder = test::tempPath(QStringLiteral("native-part"));
    const QString frame = writeFrame(folder);
    QByteArray text = readAll(frame);
    attachNativeFile(text, QStringLiteral("frame"), QStringLiteral("n1.asm"), 90001);
    attachNativeFile(text, QStringLiteral("block"), QStringLiteral("n2.prt"), 90003);
    attachNativeFile(text, QStringLiteral("pin"), QStringLiteral("n47.prt"), 90005);
    writeAll(frame, text);
    // A native file beside the STEP files is no STEP file either.
    writeAll(folder + QStringLiteral("/n2.prt"), QByteArray("\x00\x01native", 8));

    const StepImportResult whole = readStepFile(frame, nullptr, {});
    ASSERT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
    EXPECT_TRUE(whole.warnings.isEmpty()) << whole.warnings.join(u'\n').toStdString();
    const std::map<std::string, std::vector<std::pair<int, gp_Pnt>>> parts = partsByName(whole);
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(parts.at("block").size(), 2u);
    ASSERT_EQ(parts.at("pin").size(), 1u);
    EXPECT_EQ(parts.at("block")[0].first, 6);
    EXPECT_EQ(parts.at("block")[1].first, 6);
    EXPECT_EQ(parts.at("pin")[0].first, 3);
    // The cylinder of radius 2 placed at x = 100.
    EXPECT_NEAR(parts.at("pin")[0].second.X(), 98.0, 1e-6);

    writeAll(folder + QStringLiteral("/pin.stp"), QByteArray());
    const StepImportResult empty = readStepFile(frame, nullptr, {});
    EXPECT_EQ(empty.warnings.join(u'\n').toStdString(),
        "Parts are missing from the model: part files the STEP file refers to are beside it but cannot be read "
        "(\"pin.stp\" is empty).");
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/pin.stp")));
    const StepImportResult missing = readStepFile(frame, nullptr, {});
    EXPECT_EQ(missing.warnings.join(u'\n').toStdString(),
        "Parts are missing from the model: the part files the STEP file refers to are not beside it (\"pin.stp\").");
    EXPECT_EQ(count(missing, TopAbs_SOLID), 2);
}

} // namespace
} // namespace velto
