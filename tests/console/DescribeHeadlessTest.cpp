// "describe", "query", "show" and "view" through the velto-headless program,
// on a fixture written to STEP and on every real file.
#include "core/DocumentParts.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"
#include "recognition/ModelDescriptionJson.h"

#include "tests/console/QStringPrinter.h"
#include "tests/support/FarPlaneExtents.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using velto::test::runHeadless;

// Keys of every object of an indented JSON text come in ascending order; an
// independent reading of the text, since a parsed object sorts its keys
// whatever the text said.
void expectKeysAscending(const QString& json)
{
    static const QRegularExpression keyLine(QStringLiteral("^\\s*\"([^\"]*)\": "));
    std::vector<std::vector<QString>> frames; // keys so far of each open object; arrays hold none
    std::vector<bool> isObject;
    int line = 0;
    for (const QString& raw : json.split(QLatin1Char('\n'))) {
        ++line;
        const QString text = raw.trimmed();
        if (text.startsWith(QLatin1Char('}')) || text.startsWith(QLatin1Char(']'))) {
            ASSERT_FALSE(frames.empty()) << "line " << line;
            frames.pop_back();
            isObject.pop_back();
            continue;
        }
        const QRegularExpressionMatch key = keyLine.match(raw);
        if (key.hasMatch()) {
            ASSERT_TRUE(!isObject.empty() && isObject.back()) << "line " << line;
            std::vector<QString>& keys = frames.back();
            if (!keys.empty()) {
                EXPECT_LT(keys.back(), key.captured(1)) << "line " << line << ": " << raw.toStdString();
            }
            keys.push_back(key.captured(1));
        }
        if (text.endsWith(QLatin1Char('{')) || text.endsWith(QLatin1Char('['))) {
            frames.emplace_back();
            isObject.push_back(text.endsWith(QLatin1Char('{')));
        }
    }
    EXPECT_TRUE(frames.empty());
}

// No number outside strings has more than four decimals.
void expectAtMostFourDecimals(const QString& json)
{
    static const QRegularExpression strings(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\""));
    static const QRegularExpression longFraction(QStringLiteral("\\d\\.\\d{5,}|\\de[-+]?\\d"));
    QString numbers = json;
    numbers.remove(strings);
    const QRegularExpressionMatch match = longFraction.match(numbers);
    EXPECT_FALSE(match.hasMatch()) << match.captured(0).toStdString();
}

QJsonObject parsedObject(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

// The model as velto-headless builds it from the file.
struct ReadModel {
    velto::StepImportResult read;
    velto::ModelIndex model;

    explicit ReadModel(const QString& path)
        : read(velto::readStepFile(path, nullptr, {}))
    {
        velto::addDocumentParts(model, read.document, read.freeShapes);
        model.setUnits(read.lengthUnit);
    }
};

// 100 x 60 x 20 block: through holes of diameter 10 at (25, 30) and 6 at
// (60, 30), and a half-round channel of radius 4 through the x = 100 side.
QString drilledBlockStep()
{
    const auto drill = [](double x, double y, double radius) {
        return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -1), gp_Dir(0, 0, 1)), radius, 22).Shape();
    };
    TopoDS_Shape block = velto::test::makeBox(100, 60, 20);
    block = BRepAlgoAPI_Cut(block, drill(25, 30, 5)).Shape();
    block = BRepAlgoAPI_Cut(block, drill(60, 30, 3)).Shape();
    block = BRepAlgoAPI_Cut(block, drill(100, 30, 4)).Shape();
    const QString path = velto::test::tempPath("drilled-block.step");
    EXPECT_TRUE(velto::test::writeStep(block, path));
    return path;
}

} // namespace

TEST(DescribeHeadless, FeaturesOfADrilledBlockAreStableAndComplete)
{
    const QString path = drilledBlockStep();
    const QStringList lines { "describe features", "describe features", "describe json",
        "describe json features 0:1:1:1", "describe 0:1:1:1", "describe 0:1:1:2" };
    const velto::test::HeadlessRun first = runHeadless(path, lines);
    ASSERT_EQ(first.replies.size(), lines.size()) << first.standardError.toStdString();
    const velto::test::HeadlessRun second = runHeadless(path, lines);
    EXPECT_EQ(second.replies, first.replies);

    // Cold and warm cache, a filter naming the only part, and recognition
    // without a cache in this process: one document.
    const QString& features = first.replies[0];
    EXPECT_EQ(first.replies[1], features);
    EXPECT_EQ(first.replies[3], features);
    const ReadModel read(path);
    ASSERT_EQ(read.model.parts.size(), 1u);
    EXPECT_EQ(velto::describeFeaturesJson(read.model, {}, nullptr), features);
    EXPECT_EQ(velto::describeGeometryJson(read.model), first.replies[2]);

    expectKeysAscending(features);
    expectAtMostFourDecimals(features);
    const QJsonObject part = parsedObject(features)["parts"].toArray().at(0).toObject();
    EXPECT_EQ(part["overall"].toObject(), (QJsonObject { { "x", 100 }, { "y", 60 }, { "z", 20 } }));
    std::vector<double> diameters;
    for (const QJsonValue& value : part["features"].toArray()) {
        const QJsonObject feature = value.toObject();
        if (feature["kind"].toString() != QLatin1String("holeGroup"))
            continue;
        EXPECT_EQ(feature["count"].toInt(), 1);
        diameters.push_back(feature["diameter"].toDouble());
    }
    EXPECT_EQ(diameters, (std::vector<double> { 10.0, 6.0 })); // the larger group first; no channel

    EXPECT_TRUE(first.replies[4].startsWith(QStringLiteral("Part 0:1:1:1 \""))) << first.replies[4].toStdString();
    EXPECT_EQ(first.replies[5], QStringLiteral("Unknown part \"0:1:1:2\" \u2014 use list to see the parts"));
}

TEST(DescribeHeadless, InspectionRepliesOfABox)
{
    const QString path = velto::test::tempPath("inspect-box.step");
    // Named: the writer numbers unnamed products per process, so their names
    // depend on what other tests wrote first.
    ASSERT_TRUE(
        velto::test::writeNamedPartsStep(path, { { QStringLiteral("Box"), velto::test::makeBox(10, 40, 30) } }));
    const QStringList lines { "query F1", "query e1", "query V2", "show e3", "show off", "view focus maybe", "view iso",
        "view face F6", "view face E3", "query F1 F2" };
    const velto::test::HeadlessRun run = runHeadless(path, lines);
    ASSERT_EQ(run.replies.size(), lines.size()) << run.standardError.toStdString();
    const QStringList expected {
        QStringLiteral("F1 (Box): plane, area 1200.00 mm\u00B2, centroid (0.00, 20.00, "
                       "15.00), axis (0.00, 0.00, 0.00) dir (-1.000, 0.000, 0.000), edges: E1 E2 E3 E4"),
        QStringLiteral("E1 (Box): line, length 30.00 mm, from (0.00, 0.00, 0.00) to "
                       "(0.00, 0.00, 30.00), faces: F1 F3"),
        QStringLiteral("V2 (Box): (0.00, 0.00, 30.00)"),
        QStringLiteral("Highlighted e3 (show off to remove)"),
        QStringLiteral("Highlight removed"),
        QStringLiteral("Usage: view focus on|off"),
        QStringLiteral("View set to iso"),
        QStringLiteral("Viewing F6 head-on"),
        QStringLiteral("E3 is not a face \u2014 view face needs an F<n> id"),
        QStringLiteral("Usage: query <id>"),
    };
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(run.replies[i], expected[i]) << lines[i].toStdString();
}

// The box a "describe" block's header gives ("from (x, y, z) to (x, y, z)"),
// against the part's shape as far planes on each side find it: the box is
// the shape's exact extent, shown to the hundredth.
void expectHeaderBoxIsExact(const QString& block, const velto::PartIndex& part)
{
    static const QRegularExpression box(
        QStringLiteral("; bounding box ([-\\d.]+) \u00D7 ([-\\d.]+) \u00D7 ([-\\d.]+) mm \\(X\u00D7Y\u00D7Z\\), from "
                       "\\(([-\\d.]+), ([-\\d.]+), ([-\\d.]+)\\) to \\(([-\\d.]+), ([-\\d.]+), ([-\\d.]+)\\)\\."));
    const QString header = block.section(QLatin1Char('\n'), 0, 0);
    const QRegularExpressionMatch match = box.match(header);
    ASSERT_TRUE(match.hasMatch()) << header.toStdString();
    const gp_Dir axes[] = { gp::DX(), gp::DY(), gp::DZ() };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(header.toStdString() + " axis " + "XYZ"[i]);
        const std::optional<double> high = velto::test::farPlaneLevel(part.shape, axes[i]);
        const std::optional<double> low = velto::test::farPlaneLevel(part.shape, axes[i].Reversed());
        ASSERT_TRUE(high && low);
        EXPECT_NEAR(match.captured(1 + i).toDouble(), *high + *low, 0.01);
        EXPECT_NEAR(match.captured(4 + i).toDouble(), -*low, 0.01);
        EXPECT_NEAR(match.captured(7 + i).toDouble(), *high, 0.01);
    }
}

// Every real file: the three documents through velto-headless, each part's
// box in the text exact, the JSON ones parsed, sorted and rounded, the geometry equal to what this process makes
// of the same file, the features the same from a cold and a warm cache, and
// "describe <part>" equal to that part's block of the whole description.
// (Recognition without a cache and in two processes is compared on the
// fixture above; recognising the real files again here would double the
// slowest test of the program.)
TEST(DescribeHeadless, EveryRealFile)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    for (const velto::test::RealStepFile* file : velto::test::allRealStepFiles()) {
        SCOPED_TRACE(file->name.toStdString());
        ASSERT_TRUE(file->ok()) << file->read.error.toStdString();
        const velto::ModelIndex& model = file->model();
        ASSERT_FALSE(model.parts.empty());
        const qsizetype last = static_cast<qsizetype>(model.parts.size()) - 1;
        const QString lastId = model.parts.back().id;

        const QStringList lines { "describe", "describe json", "describe features", "describe features",
            "describe " + lastId };
        const velto::test::HeadlessRun run = runHeadless(file->path, lines);
        ASSERT_EQ(run.replies.size(), lines.size()) << run.standardError.toStdString();

        const QStringList blocks = run.replies[0].split(QStringLiteral("\n\n"));
        ASSERT_EQ(blocks.size(), last + 1);
        EXPECT_EQ(run.replies[4], blocks[last]);
        for (qsizetype i = 0; i <= last; ++i)
            expectHeaderBoxIsExact(blocks[i], model.parts[static_cast<std::size_t>(i)]);

        const QString& geometry = run.replies[1];
        EXPECT_EQ(geometry, velto::describeGeometryJson(model));
        expectKeysAscending(geometry);
        expectAtMostFourDecimals(geometry);
        EXPECT_EQ(parsedObject(geometry)["parts"].toArray().size(), last + 1);

        const QString& features = run.replies[2];
        EXPECT_EQ(run.replies[3], features); // warm cache
        expectKeysAscending(features);
        expectAtMostFourDecimals(features);
        const QJsonArray parts = parsedObject(features)["parts"].toArray();
        ASSERT_EQ(parts.size(), last + 1);
        for (const QJsonValue& part : parts)
            EXPECT_FALSE(part.toObject().contains(QStringLiteral("recognitionError")));
    }
}

// The countersunk screw's head: a slot 1.66 wide runs along X through it, and
// its top rim is rounded with radius 0.225 about a circle of radius 4.9568 at
// z = -0.225, so the rim stands out to radius 5.1818 (not to the 5.1159 of
// the circle where the rounding meets the cone). Along Y nothing cuts the
// rim: the head is 2 x 5.1818 = 10.3636 across; along X the slot's walls at
// y = +-0.83 cut it off at x = sqrt(5.1818^2 - 0.83^2) = 5.1149: 10.2298. The
// two sizes differ because the head is slotted, not because a box is loose.
// "dimension overall" gives each size once, in one view, with that value.
TEST(DescribeHeadless, TheSlottedScrewHeadIsBoxedToItsGeometry)
{
    VELTO_REQUIRE_REAL_STEP_EXTRA_FILES();
    const QString path
        = QDir(velto::test::realStepExtraDir()).filePath(QStringLiteral("M6-1x12-countersunk-screw.step"));
    const velto::test::HeadlessRun run
        = runHeadless(path, { "describe", "describe features", "dimension overall", "dimensions list" });
    ASSERT_EQ(run.replies.size(), 4) << run.standardError.toStdString();
    EXPECT_TRUE(
        run.replies[0]
            .section(QLatin1Char('\n'), 0, 0)
            .endsWith(QStringLiteral("; bounding box 10.23 \u00D7 10.36 \u00D7 12.00 mm (X\u00D7Y\u00D7Z), from "
                                     "(-5.11, -5.18, -12.00) to (5.11, 5.18, 0.00).")))
        << run.replies[0].section(QLatin1Char('\n'), 0, 0).toStdString();
    const QJsonObject overall = parsedObject(run.replies[1])["parts"].toArray().at(0).toObject()["overall"].toObject();
    EXPECT_NEAR(overall["x"].toDouble(), 10.2298, 1e-4);
    EXPECT_NEAR(overall["y"].toDouble(), 10.3636, 1e-4);
    EXPECT_EQ(overall["z"].toDouble(), 12.0);

    // "<id>  <kind>  <value>  <part>  <visibility>  <view> @(...)": the
    // across-the-slot size in the front view, the full head in the top view.
    QStringList shown;
    for (const QString& line : run.replies[3].split(QLatin1Char('\n')))
        shown << line.section(QStringLiteral("  "), 2, 2) + QLatin1Char(' ')
                + line.section(QStringLiteral("  "), 5, 5).section(QLatin1Char(' '), 0, 0);
    shown.sort();
    EXPECT_EQ(
        shown, (QStringList { QStringLiteral("10.2 front"), QStringLiteral("10.4 top"), QStringLiteral("12 front") }))
        << run.replies[3].toStdString();
}
