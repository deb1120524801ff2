#include "core/StepReader.h"

#include "core/DocumentParts.h"

#include "tests/support/DamagedStepFixtures.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <gp.hxx>
#include <gp_Pln.hxx>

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

// The model read without error, warning or note.
void expectReadCleanly(const StepImportResult& result)
{
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
    EXPECT_TRUE(result.notes.isEmpty()) << result.notes.join(u'\n').toStdString();
}

// Once the part file `partFile` is gone from `folder`, the model at `path`
// names it as missing.
void expectPartFileMissing(const QString& path, const QString& folder, const std::string& partFile)
{
    ASSERT_TRUE(QFile::remove(folder + u'/' + QString::fromStdString(partFile)));
    const StepImportResult missing = readStepFile(path, nullptr, {});
    EXPECT_EQ(missing.warnings.join(u'\n').toStdString(),
        "Parts are missing from the model: the part files the STEP file refers to are not beside it (\"" + partFile
            + "\").");
}

// With its part files beside it, an assembly loads whole; a part whose file
// is not there is missing from the model and named, and with none there is
// nothing to show. A missing file is no damage of the assembly's file.
TEST(StepExternalParts, PartFilesBesideTheAssemblyAreReadAndMissingOnesNamed)
{
    const QString folder = test::tempPath(QStringLiteral("parts"));
    const QString frame = writeFrame(folder);

    const StepImportResult whole = readStepFile(frame, nullptr, {});
    ASSERT_NO_FATAL_FAILURE(expectReadCleanly(whole));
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

// The entity number of the design definition of the product named
// `product`, found through its formation.
QString productDefinitionNumber(const QByteArray& text, const QString& product)
{
    const auto number = [&text](const QString& pattern) {
        const QRegularExpressionMatch match = QRegularExpression(pattern).match(QString::fromUtf8(text));
        EXPECT_TRUE(match.hasMatch()) << pattern.toStdString();
        return match.captured(1);
    };
    const QString productId = number(QStringLiteral("#(\\d+) = PRODUCT\\('%1'").arg(product));
    const QString formation
        = number(QStringLiteral("#(\\d+) = PRODUCT_DEFINITION_FORMATION\\('[^']*','[^']*',#%1\\)").arg(productId));
    return number(QStringLiteral("#(\\d+) = PRODUCT_DEFINITION\\('design','',#%1,").arg(formation));
}

// Gives the product named `product` in a STEP file's text the document of
// the native file it came from, as a writer that records every product's
// native file does: its definition becomes a
// PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS naming a DOCUMENT of type
// 'cad_filename'. `entity` is the first of the two entity numbers added.
void attachNativeFile(QByteArray& text, const QString& product, const QString& native, int entity)
{
    const QString definition = productDefinitionNumber(text, product);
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
        ASSERT_NO_FATAL_FAILURE(expectReadCleanly(result));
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
        // The kernel skips a file that names itself, and loses its part.
        { "the assembly naming itself",
            [](const QString& folder) {
                const QString frame = folder + QStringLiteral("/frame.stp");
                writeAll(frame, readAll(frame).replace("'pin.stp'", "'frame.stp'"));
            },
            "The STEP file cannot be read: it refers to itself as a part file (\"frame.stp\")." },
        { "a part file naming itself",
            [](const QString& folder) {
                writeAll(folder + QStringLiteral("/pin.stp"),
                    readAll(folder + QStringLiteral("/frame.stp")).replace("'block.stp'", "'pin.stp'"));
            },
            "The STEP file cannot be read: its part file \"pin.stp\" refers to itself as a part file." },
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

// The kernel takes a part file whose name differs from the assembly's own
// only in case for the assembly itself, and leaves its part empty: it is
// named with why.
TEST(StepUnreadablePartFiles, APartFileNamedAsTheAssemblyButForCaseIsNamed)
{
    const QString folder = test::tempPath(QStringLiteral("case-parts"));
    const QString frame = writeFrame(folder);
    writeAll(frame, readAll(frame).replace("'pin.stp'", "'FRAME.stp'"));
    writeAll(folder + QStringLiteral("/FRAME.stp"), test::damagedBox(test::BoxDamage::None).text);
    const StepImportResult result = readStepFile(frame, nullptr, {});
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.warnings.join(u'\n').toStdString(),
        "Parts are missing from the model: part files the STEP file refers to are beside it but cannot be read "
        "(\"FRAME.stp\" differs only in case from the name of the file that refers to it, which the geometry kernel "
        "takes for that file).");
    // The block at both its places.
    EXPECT_EQ(count(result, TopAbs_FACE), 12);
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

namespace velto {
namespace {

// The text of a box the kernel wrote with the first match of `pattern`
// (its first group) replaced by `to`.
QByteArray replacedFirst(const QByteArray& text, const QString& pattern, const QString& to)
{
    QString edited = QString::fromLatin1(text);
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(edited);
    EXPECT_TRUE(match.hasMatch()) << pattern.toStdString();
    edited.replace(match.capturedStart(1), match.capturedLength(1), to);
    return edited.toLatin1();
}

// The first DIRECTION of a STEP text, as "#12".
QString firstDirection(const QByteArray& text)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("(#\\d+)\\s*=\\s*DIRECTION\\(")).match(QString::fromLatin1(text));
    EXPECT_TRUE(match.hasMatch());
    return match.captured(1);
}

// A part file gets the checks the same file gets opened alone: the
// assembly opens, and what the file alone is warned of is said of the part
// file, by its name; a part file that alone is refused refuses the
// assembly. Unchecked, each of these opened without a word as another part.
TEST(StepDamagedPartFiles, APartFileIsJudgedAsTheSameFileOpenedAlone)
{
    const QByteArray box = test::damagedBox(test::BoxDamage::None).text;
    const test::DamagedBox faceLost = test::damagedBox(test::BoxDamage::ShellLostAFace);
    const test::DamagedBox vertexLost = test::damagedBox(test::BoxDamage::VertexPointIsDirection);
    const test::DamagedBox logical = test::damagedBox(test::BoxDamage::CoordinateIsLogical);
    const test::DamagedBox unopened = test::damagedBox(test::BoxDamage::PlaneParenthesisLost);
    QStringList holeEdges;
    test::plateWithHole(false, &holeEdges);
    ASSERT_EQ(holeEdges.size(), 1);
    const QString direction = firstDirection(box);
    const QString firstFace = test::damagedBox(test::BoxDamage::None).faceIds.value(0);
    // The first oriented edge, the edge it names and the loop that lists it.
    const QRegularExpressionMatch oriented
        = QRegularExpression(QStringLiteral("(#\\d+)\\s*=\\s*ORIENTED_EDGE\\('[^']*',\\*,\\*,(#\\d+)"))
              .match(QString::fromLatin1(box));
    ASSERT_TRUE(oriented.hasMatch());
    const QRegularExpressionMatch loop = QRegularExpression(
        QStringLiteral("(#\\d+)\\s*=\\s*EDGE_LOOP\\('[^']*',\\([^)]*%1[,)]").arg(oriented.captured(1)))
                                             .match(QString::fromLatin1(box));
    ASSERT_TRUE(loop.hasMatch());
    const struct {
        const char* name;
        QByteArray block; // the text of "block.stp"
        QString warning; // of the part file; empty: none
        QString note; // of the part file; empty: none
        QString error; // of the assembly; empty: it opens
        int faces; // of the whole model: the block's at both its places and the pin's three
    } cases[] = {
        { "sound", box, {}, {}, {}, 15 },
        // The kernel makes five loose faces of the shell.
        { "a face dropped from its closed shell", faceLost.text,
            QStringLiteral("the shell of part \"box\" is open along 4 edges (%1)")
                .arg(faceLost.edgeIds.join(QLatin1String(", "))),
            {}, {}, 13 },
        // The face covers the hole; the plate's six faces and the hole's wall.
        { "a hole's bound dropped", test::plateWithHole(true),
            QStringLiteral("the shell of part \"plate\" is open along 1 edge (%1)").arg(holeEdges.front()), {}, {},
            17 },
        // The retyped entity and the loop that lists it read against their
        // types (the writer puts loops first); the edge it named bounds the
        // neighbouring face alone.
        { "an oriented edge retyped", replacedFirst(box, QStringLiteral("=\\s*(ORIENTED_EDGE)\\("), "EDGE_LOOP"),
            QStringLiteral("1 entity could not be read; 2 entities have parameters their types do not allow (%1, "
                           "%2); the shell of part \"box\" is open along 1 edge (%3)")
                .arg(loop.captured(1), oriented.captured(1), oriented.captured(2)),
            {}, {}, 15 },
        // The face is left out; the library's note on its surface names no
        // entity.
        { "a face's surface a direction",
            replacedFirst(box, QStringLiteral("ADVANCED_FACE\\('[^']*',\\([^)]*\\),(#\\d+)"), direction),
            QStringLiteral("2 entities could not be read (%1, ...); 1 entity has parameters its type does not allow "
                           "(%1); 1 of the 6 faces its shapes define is missing (%1)")
                .arg(firstFace),
            {}, {}, 13 },
        // Sound entities, another part: the box's ends each 10 mm off their
        // edges. Said of the part file alone, not of the assembly's file.
        { "end planes swapped", test::damagedBox(test::BoxDamage::EndPlanesSwapped).text,
            QStringLiteral("the faces of the solid of \"block\" do not meet at their edges (gaps of up to 10 mm)"), {},
            {}, 15 },
        { "a value of the wrong kind", logical.text, {},
            QStringLiteral("1 entity of the model's geometry holds a value of the wrong kind (%1), which was read as "
                           "a default value; every face and edge of the file is there and every solid is closed.")
                .arg(logical.pointId),
            {}, 15 },
        { "nothing of the solid left", vertexLost.text, {}, {},
            QStringLiteral("The STEP file cannot be read: its part file \"block.stp\" is damaged: 1 entity could not "
                           "be read (%1); 1 entity has parameters its type does not allow (%2); 6 of the 6 faces and "
                           "12 of the 12 edges its shapes define are missing (%3, ...), and no displayable shape is "
                           "left.")
                .arg(vertexLost.solidId, vertexLost.vertexId, vertexLost.faceIds.mid(0, 5).join(QLatin1String(", "))),
            0 },
        { "its syntax broken", unopened.text, {}, {},
            QStringLiteral("The STEP file cannot be read: its part file \"block.stp\" is damaged: its syntax is broken "
                           "in entity %1 on line %2.")
                .arg(unopened.planeId)
                .arg(unopened.line),
            0 },
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = test::tempPath(QStringLiteral("damaged-part-%1").arg(++round));
        const QString frame = writeFrame(folder);
        writeAll(folder + QStringLiteral("/block.stp"), c.block);
        const StepImportResult result = readStepFile(frame, nullptr, {});
        EXPECT_EQ(result.error.toStdString(), c.error.toStdString());
        EXPECT_EQ(result.warnings.join(u'\n').toStdString(),
            c.warning.isEmpty()
                ? std::string()
                : QStringLiteral("The part file \"block.stp\" is damaged: %1.").arg(c.warning).toStdString());
        EXPECT_EQ(result.notes.join(u'\n').toStdString(),
            c.note.isEmpty() ? std::string()
                             : QStringLiteral("In the part file \"block.stp\", %1").arg(c.note).toStdString());
        if (c.error.isEmpty()) {
            EXPECT_EQ(count(result, TopAbs_FACE), c.faces);
        }

        // Opened alone, the same file is said to be the same.
        const QString alone = folder + QStringLiteral("/alone.stp");
        writeAll(alone, c.block);
        const StepImportResult single = readStepFile(alone, nullptr, {});
        if (!c.warning.isEmpty()) {
            EXPECT_EQ(single.warnings.join(u'\n').toStdString(),
                QStringLiteral("The STEP file is damaged: %1.")
                    .arg(QString(c.warning).replace(QLatin1String("\"block\""), QLatin1String("\"box\"")))
                    .toStdString());
        }
        if (!c.note.isEmpty()) {
            EXPECT_EQ(single.notes.join(u'\n').toStdString(), c.note.toStdString());
        }
        if (!c.error.isEmpty()) {
            EXPECT_FALSE(single.error.isEmpty());
        }
    }
}

} // namespace
} // namespace velto

namespace velto {
namespace {

// A part file that is not where the assembly's document points is named
// for what it is, and under the file that names it: a link to nothing is
// there and broken, and a part file that is itself an assembly names its
// own missing part files.
TEST(StepUnreadablePartFiles, ABrokenLinkAndANestedPartFileAreNamedForWhatTheyAre)
{
    const QString folder = test::tempPath(QStringLiteral("linked-parts"));
    QDir(folder).removeRecursively();
    const QString frame = writeFrame(folder);
    // The pin is an assembly in its turn, of a bolt whose file is gone.
    ASSERT_TRUE(test::writeAssemblyWithPartFiles(folder + QStringLiteral("/pin.stp"), QStringLiteral("pin"),
        { { QStringLiteral("bolt"), test::makeCylinder(3, 30), { gp_Vec(0, 0, 0) } } }));
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/bolt.stp")));
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/block.stp")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/block-v2.stp"), folder + QStringLiteral("/block.stp")));

    const StepImportResult result = readStepFile(frame, nullptr, {});
    EXPECT_TRUE(result.document.IsNull());
    EXPECT_EQ(result.error.toStdString(),
        QString(
            "The STEP file holds no shapes of its own: its parts are in part files that cannot be read (\"block.stp\" "
            "is a symbolic link to \""
            + folder
            + "/block-v2.stp\", which is not there). Parts are missing from the model: the part files the "
              "part file \"pin.stp\" refers to are not beside it (\"bolt.stp\").")
            .toStdString());

    // With the block there, the model opens, and the bolt's link to
    // nothing is named under the pin.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/block.stp")));
    writeAll(folder + QStringLiteral("/block.stp"), test::damagedBox(test::BoxDamage::None).text);
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/gone.stp"), folder + QStringLiteral("/bolt.stp")));
    const StepImportResult opened = readStepFile(frame, nullptr, {});
    ASSERT_TRUE(opened.error.isEmpty()) << opened.error.toStdString();
    EXPECT_EQ(opened.warnings.join(u'\n').toStdString(),
        QString(
            "Parts are missing from the model: part files the part file \"pin.stp\" refers to are beside it but cannot "
            "be read (\"bolt.stp\" is a symbolic link to \""
            + folder + "/gone.stp\", which is not there).")
            .toStdString());
    // The block at both its places.
    EXPECT_EQ(count(opened, TopAbs_FACE), 12);
}

} // namespace
} // namespace velto

namespace velto {
namespace {

// Attaches to the product named `product` a document file `file` through a
// document reference, as a writer attaches the native file a part came
// from; with `format`, the file's format is given as that. Placed before
// the file's other entities (`first`) or after them: the kernel meets the
// references in the file's order. Entity numbers from 90001 on.
void attachDocumentFile(
    QByteArray& text, const QString& product, const QString& file, const QString& format, bool first)
{
    const QString definition = productDefinitionNumber(text, product);
    QString entities = QStringLiteral("#90001 = DOCUMENT_TYPE('cad_filename');\n"
                                      "#90002 = DOCUMENT_FILE('%1','%1',' ',#90001,' ',' ');\n"
                                      "#90003 = APPLIED_DOCUMENT_REFERENCE(#90002,' ',(#%2));\n")
                           .arg(file, definition);
    if (!format.isEmpty())
        entities += QStringLiteral("#90004 = PROPERTY_DEFINITION('document property','',#90002);\n"
                                   "#90005 = PROPERTY_DEFINITION_REPRESENTATION(#90004,#90006);\n"
                                   "#90006 = SHAPE_REPRESENTATION('document format',(#90007),#90008);\n"
                                   "#90007 = DESCRIPTIVE_REPRESENTATION_ITEM('data format','%1');\n"
                                   "#90008 = REPRESENTATION_CONTEXT('','document parameters');\n")
                        .arg(format);
    if (first)
        text.replace("DATA;\n", QByteArray("DATA;\n").append(entities.toUtf8()));
    else
        text.replace("ENDSEC;\nEND-ISO", entities.toUtf8().append("ENDSEC;\nEND-ISO"));
}

// A part's part file and, beside it on the same product, the native file of
// another CAD system: the part file is the document that is STEP, whichever
// comes first, and the native file is no missing part. The kernel takes
// the last document it meets for the part file: after the part file, the
// native one would leave the pin empty. One whose format is given as
// another than STEP the kernel never reads.
TEST(StepUnreadablePartFiles, TheNativeFileBesideAPartFileIsNoPartFileInEitherOrder)
{
    const struct {
        const char* name;
        const char* format;
        bool first;
    } cases[] = {
        { "untyped, before the part file", "", true },
        { "untyped, after the part file", "", false },
        { "of another format, before the part file", "CATIA V5", true },
        { "of another format, after the part file", "CATIA V5", false },
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = test::tempPath(QStringLiteral("catpart-%1").arg(++round));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/frame.stp");
        ASSERT_TRUE(test::writeAssemblyWithPartFiles(path, QStringLiteral("frame"),
            { { QStringLiteral("block"), test::makeBox(10, 20, 30), { gp_Vec(0, 0, 0) } },
                { QStringLiteral("partpin"), test::makeCylinder(2, 20), { gp_Vec(100, 0, 0) } } }));
        QByteArray text = readAll(path);
        attachDocumentFile(
            text, QStringLiteral("partpin"), QStringLiteral("pin.CATPart"), QLatin1String(c.format), c.first);
        writeAll(path, text);

        const StepImportResult result = readStepFile(path, nullptr, {});
        ASSERT_NO_FATAL_FAILURE(expectReadCleanly(result));
        const std::map<std::string, std::vector<std::pair<int, gp_Pnt>>> parts = partsByName(result);
        ASSERT_EQ(parts.count("partpin"), 1u);
        ASSERT_EQ(parts.at("partpin").size(), 1u);
        // The pin's side and ends, the cylinder of radius 2 at x = 100.
        EXPECT_EQ(parts.at("partpin")[0].first, 3);
        EXPECT_NEAR(parts.at("partpin")[0].second.X(), 98.0, 1e-6);
        EXPECT_EQ(count(result, TopAbs_FACE), 9);

        // Without its part file the pin is missing, and the part file is
        // named, never the native one.
        ASSERT_NO_FATAL_FAILURE(expectPartFileMissing(path, folder, "partpin.stp"));
    }
}

} // namespace
} // namespace velto

namespace velto {
namespace {

// The AS1 assembly with its rod in a part file, every product carrying its
// native file: the rod's 'cad_filename' document 'n47.prt' and its part
// file 'rod.stp' (a 'geometry' document file known by its external
// source). The part file is the STEP document whether it comes first or
// last, and whether it goes by its source or by the identification's id;
// the rod loads, and no native file is missing. Without the part file, the
// part file is what is missing. Where the native file too is a STEP file
// beside it, the two are equally STEP, and the part file is the last, as
// the kernel takes it: the rod still loads, not the other part.
TEST(StepUnreadablePartFiles, TheRodOfARealAssemblyLoadsFromItsPartFileBesideItsNativeFile)
{
    VELTO_REQUIRE_REAL_STEP_EXTRA_FILES();
    const QByteArray shared = readAll(test::realStepExtraDir() + QStringLiteral("/as1-native-docs-rod-part-file.stp"));
    ASSERT_FALSE(shared.isEmpty());
    const QByteArray native = "#3168=APPLIED_DOCUMENT_REFERENCE(#3167,' ',(#47));\n";
    const QByteArray partFile = "#3183=APPLIED_DOCUMENT_REFERENCE(#3176,' ',(#47));\n";
    ASSERT_TRUE(shared.contains(native));
    ASSERT_TRUE(shared.contains(partFile));
    const auto byId = [](QByteArray text) {
        return text
            .replace("APPLIED_EXTERNAL_IDENTIFICATION_ASSIGNMENT('#3181'",
                "APPLIED_EXTERNAL_IDENTIFICATION_ASSIGNMENT('rod.stp'")
            .replace("EXTERNAL_SOURCE('rod.stp')", "EXTERNAL_SOURCE('')");
    };
    const auto partFileFirst = [&](QByteArray text) {
        return text.replace(native, QByteArray()).replace(partFile, QByteArray(partFile).append(native));
    };
    const QByteArray nativeStep = QByteArray(shared).replace("'n47.prt','n47.prt'", "'rod2.stp','rod2.stp'");
    const struct {
        const char* name;
        QByteArray text;
        bool missing; // whether the rod's part file is then missing
        const char* native; // a file of step-extra put beside as "rod2.stp"
    } cases[] = {
        { "native file first, by source", shared, true, nullptr },
        { "native file first, by id", byId(shared), false, nullptr },
        { "part file first, by source", partFileFirst(shared), true, nullptr },
        { "part file first, by id", byId(partFileFirst(shared)), false, nullptr },
        // The countersunk screw's 28 faces in the rod's place otherwise.
        { "native file a STEP file beside it, first", nativeStep, false, "M6-1x12-countersunk-screw.step" },
    };
    ASSERT_NE(cases[1].text, shared);
    ASSERT_NE(cases[2].text, shared);
    ASSERT_NE(cases[4].text, shared);
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = test::tempPath(QStringLiteral("rod-%1").arg(++round));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/as1.stp");
        writeAll(path, c.text);
        ASSERT_TRUE(QFile::copy(test::realStepExtraDir() + QStringLiteral("/tie_rod.step"), folder + "/rod.stp"));
        if (c.native) {
            ASSERT_TRUE(QFile::copy(test::realStepExtraDir() + u'/' + QLatin1String(c.native), folder + "/rod2.stp"));
        }
        const StepImportResult result = readStepFile(path, nullptr, {});
        ASSERT_NO_FATAL_FAILURE(expectReadCleanly(result));
        // The tie rod's 68 faces in the rod's place, among the assembly's 18
        // solids.
        const std::map<std::string, std::vector<std::pair<int, gp_Pnt>>> parts = partsByName(result);
        ASSERT_EQ(parts.count("rod_1"), 1u);
        EXPECT_EQ(parts.at("rod_1").front().first, 68);
        EXPECT_EQ(count(result, TopAbs_SOLID), 18);

        // By its source, in both orders.
        if (c.missing) {
            ASSERT_NO_FATAL_FAILURE(expectPartFileMissing(path, folder, "rod.stp"));
        }
    }
}

} // namespace
} // namespace velto

namespace velto {
namespace {

// `solid`, the text of a STEP file of one product, with a second product
// beside it: a 40 x 40 planar face at z = 50 named "lid", a face outside
// any solid, as the kernel writes it. The kernel takes the products as the
// file's top-level shapes in the file's order: the lid's entities stand
// before the solid's (`first`) or after them, numbered from 90001 on.
QByteArray withLooseFace(const QByteArray& solid, bool first)
{
    const QString path = test::tempPath(QStringLiteral("lid.stp"));
    EXPECT_TRUE(test::writeNamedPartsStep(path,
        { { QStringLiteral("lid"),
            BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 50), gp::DZ()), 0.0, 40.0, 0.0, 40.0).Face() } }));
    const QString lid = QString::fromLatin1(readAll(path));
    const qsizetype start = lid.indexOf(QLatin1String("DATA;\n"));
    const qsizetype end = lid.indexOf(QLatin1String("ENDSEC;"), start);
    EXPECT_TRUE(start >= 0 && end > start);
    const QString data = lid.mid(start + 6, end - start - 6);
    QString entities;
    qsizetype from = 0;
    QRegularExpressionMatchIterator ids = QRegularExpression(QStringLiteral("#(\\d+)")).globalMatch(data);
    while (ids.hasNext()) {
        const QRegularExpressionMatch id = ids.next();
        entities
            += data.mid(from, id.capturedStart() - from) + QStringLiteral("#%1").arg(90000 + id.captured(1).toInt());
        from = id.capturedEnd();
    }
    entities += data.mid(from);
    QByteArray text = solid;
    if (first)
        text.replace("DATA;\n", QByteArray("DATA;\n").append(entities.toLatin1()));
    else
        text.replace("ENDSEC;\nEND-ISO", entities.toLatin1().append("ENDSEC;\nEND-ISO"));
    return text;
}

// A part file whose lid is a top-level shape of its own beside a box: the
// kernel binds the part to the file's first top-level shape and adds the
// other to the document beside the assembly. Every shape of the file is the
// part file's, in either order: a sound one loads quiet with every face, a
// damaged one is said to be so as the same file alone is, and neither is
// ever said of the assembly's own file.
TEST(StepDamagedPartFiles, EveryTopLevelShapeOfAPartFileIsItsOwn)
{
    const QByteArray box = test::damagedBox(test::BoxDamage::None).text;
    const test::DamagedBox faceLost = test::damagedBox(test::BoxDamage::ShellLostAFace);
    const QByteArray planesSwapped = test::damagedBox(test::BoxDamage::EndPlanesSwapped).text;
    const test::DamagedBox logical = test::damagedBox(test::BoxDamage::CoordinateIsLogical);
    const QString shellOpen = QStringLiteral("the shell of part \"box\" is open along 4 edges (%1)")
                                  .arg(faceLost.edgeIds.join(QLatin1String(", ")));
    const QString wrongKind
        = QStringLiteral("1 entity of the model's geometry holds a value of the wrong kind (%1), which was read as a "
                         "default value; every face and edge of the file is there and every solid is closed.")
              .arg(logical.pointId);
    // The solid is named as its label is: first, the part the assembly
    // names "pin"; after the lid, standing beside the assembly, by its own
    // file's name.
    const QString assemblyPath = test::tempPath(QStringLiteral("two-boxes.stp"));
    ASSERT_TRUE(test::writeAssemblyStep(assemblyPath, QStringLiteral("pair"),
        { { QStringLiteral("box"), test::makeBox(10, 20, 30), { gp_Vec(0, 0, 0), gp_Vec(50, 0, 0) } } }));
    const QByteArray assembly = readAll(assemblyPath);
    const auto gaps = [](const char* name) {
        return QStringLiteral("the faces of the solid of \"%1\" do not meet at their edges (gaps of up to 10 mm)")
            .arg(QLatin1String(name));
    };
    const struct {
        const char* name;
        QByteArray solid; // the file beside the lid
        bool lidFirst;
        QString warning; // of the part file; empty: none
        QString note; // of the part file; empty: none
        int faces; // the block's at both its places, the file's
    } cases[] = {
        { "sound, the box first", box, false, {}, {}, 19 },
        { "sound, the lid first", box, true, {}, {}, 19 },
        // The kernel makes five loose faces of the box's shell.
        { "a face dropped from the box's shell, the box first", faceLost.text, false, shellOpen, {}, 18 },
        { "a face dropped from the box's shell, the lid first", faceLost.text, true, shellOpen, {}, 18 },
        { "the box's end planes swapped, the box first", planesSwapped, false, gaps("pin"), {}, 19 },
        { "the box's end planes swapped, the lid first", planesSwapped, true, gaps("box"), {}, 19 },
        { "a value of the wrong kind, the box first", logical.text, false, {}, wrongKind, 19 },
        { "a value of the wrong kind, the lid first", logical.text, true, {}, wrongKind, 19 },
        // The lid binds the part; the kernel adds the assembly beside it
        // part by part.
        { "an assembly of the box at two places, the lid first", assembly, true, {}, {}, 25 },
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = test::tempPath(QStringLiteral("two-shapes-%1").arg(++round));
        const QString frame = writeFrame(folder);
        const QByteArray pin = withLooseFace(c.solid, c.lidFirst);
        writeAll(folder + QStringLiteral("/pin.stp"), pin);
        const StepImportResult result = readStepFile(frame, nullptr, {});
        ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.warnings.join(u'\n').toStdString(),
            c.warning.isEmpty()
                ? std::string()
                : QStringLiteral("The part file \"pin.stp\" is damaged: %1.").arg(c.warning).toStdString());
        EXPECT_EQ(result.notes.join(u'\n').toStdString(),
            c.note.isEmpty() ? std::string()
                             : QStringLiteral("In the part file \"pin.stp\", %1").arg(c.note).toStdString());
        EXPECT_EQ(count(result, TopAbs_FACE), c.faces);

        // Opened alone, the same file is said to be the same.
        const QString alone = folder + QStringLiteral("/alone.stp");
        writeAll(alone, pin);
        const StepImportResult single = readStepFile(alone, nullptr, {});
        EXPECT_EQ(single.warnings.join(u'\n').toStdString(),
            c.warning.isEmpty()
                ? std::string()
                : QStringLiteral("The STEP file is damaged: %1.")
                      .arg(QString(c.warning).replace(QLatin1String("\"pin\""), QLatin1String("\"box\"")))
                      .toStdString());
        EXPECT_EQ(single.notes.join(u'\n').toStdString(), c.note.toStdString());
        EXPECT_EQ(count(single, TopAbs_FACE), c.faces - 12);
    }
}

} // namespace
} // namespace velto

namespace velto {
namespace {

// A real file with three top-level products, a solid and two loose faces,
// that is quiet alone: as a part file it is quiet too, with every face.
TEST(StepDamagedPartFiles, ARealPartFileOfThreeTopLevelShapesLoadsQuiet)
{
    VELTO_REQUIRE_REAL_STEP_EXTRA_FILES();
    const QString real = test::realStepExtraDir() + QStringLiteral("/pr1ct.stp");
    const StepImportResult alone = readStepFile(real, nullptr, {});
    ASSERT_NO_FATAL_FAILURE(expectReadCleanly(alone));
    // The solid *MASTER and the loose faces TORUS and CONE.
    EXPECT_EQ(count(alone, TopAbs_FACE), 15);

    const QString folder = test::tempPath(QStringLiteral("pr1ct-part"));
    const QString frame = writeFrame(folder);
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/pin.stp")));
    ASSERT_TRUE(QFile::copy(real, folder + QStringLiteral("/pin.stp")));
    const StepImportResult result = readStepFile(frame, nullptr, {});
    ASSERT_NO_FATAL_FAILURE(expectReadCleanly(result));
    // The block's six faces at each of its places and the part file's 15.
    EXPECT_EQ(count(result, TopAbs_FACE), 27);
}

// The kernel's GD&T reader faults inside a real file whose shapes read whole
// without it. Read as a part file of a part file, the fault is met while the
// assembly reads its part files: the note names the file it is in, not the
// assembly, nor the part file that refers to it, nor the sound one beside.
TEST(StepDamagedPartFiles, AnOptionalStepAPartFileFaultsOnIsNotedOfThatFile)
{
    VELTO_REQUIRE_REAL_STEP_EXTRA_FILES();
    const QString folder = test::tempPath(QStringLiteral("gdt-part"));
    QDir(folder).removeRecursively();
    const QString frame = writeFrame(folder);
    ASSERT_TRUE(test::writeAssemblyWithPartFiles(folder + QStringLiteral("/pin.stp"), QStringLiteral("pin"),
        { { QStringLiteral("bolt"), test::makeCylinder(3, 30), { gp_Vec(0, 0, 0) } } }));
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/bolt.stp")));
    ASSERT_TRUE(
        QFile::copy(test::realStepExtraDir() + QStringLiteral("/bug33569.stp"), folder + QStringLiteral("/bolt.stp")));

    const StepImportResult result = readStepFile(frame, nullptr, {});
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
    EXPECT_EQ(result.notes.join(u'\n').toStdString(),
        "In the part file \"bolt.stp\", the GD&T was not read: the geometry kernel failed on it, and the shapes were "
        "read without it.");
    // The block's six faces at each of its places and the four parts' 30.
    EXPECT_EQ(count(result, TopAbs_FACE), 42);
}

} // namespace
} // namespace velto

namespace velto {
namespace {

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The files a model was read from besides its own, which no export may
// write over while it is open: every part file the transfer read, nested
// ones too, by the path the system reaches it by (a link's target). A part
// file that is not there is none of them, and a file without part files has
// none.
TEST(StepExternalParts, TheReadNamesEveryPartFileItReadByItsCanonicalPath)
{
    const QString folder = test::tempPath(QStringLiteral("read-part-files"));
    QDir(folder).removeRecursively();
    const QString frame = writeFrame(folder);
    // The pin is an assembly in its turn, of a bolt in a file of its own.
    ASSERT_TRUE(test::writeAssemblyWithPartFiles(folder + QStringLiteral("/pin.stp"), QStringLiteral("pin"),
        { { QStringLiteral("bolt"), test::makeCylinder(3, 30), { gp_Vec(0, 0, 0) } } }));
    ASSERT_TRUE(QFile::rename(folder + QStringLiteral("/block.stp"), folder + QStringLiteral("/block-v2.stp")));
    ASSERT_TRUE(QFile::link(QStringLiteral("block-v2.stp"), folder + QStringLiteral("/block.stp")));
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString block = canonical + QStringLiteral("/block-v2.stp");
    const QString pin = canonical + QStringLiteral("/pin.stp");

    const StepImportResult whole = readStepFile(frame, nullptr, {});
    ASSERT_NO_FATAL_FAILURE(expectReadCleanly(whole));
    EXPECT_EQ(count(whole, TopAbs_SOLID), 3);
    EXPECT_EQ(sorted(whole.partFiles), QStringList({ block, canonical + QStringLiteral("/bolt.stp"), pin }));

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/bolt.stp")));
    const StepImportResult partial = readStepFile(frame, nullptr, {});
    ASSERT_TRUE(partial.error.isEmpty()) << partial.error.toStdString();
    EXPECT_EQ(sorted(partial.partFiles), QStringList({ block, pin }));

    const StepImportResult alone = readStepFile(block, nullptr, {});
    ASSERT_NO_FATAL_FAILURE(expectReadCleanly(alone));
    EXPECT_TRUE(alone.partFiles.isEmpty()) << alone.partFiles.join(u'\n').toStdString();
}

} // namespace
} // namespace velto
