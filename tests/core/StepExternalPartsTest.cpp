#include "core/StepReader.h"

#include "tests/support/DamagedStepFixtures.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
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
