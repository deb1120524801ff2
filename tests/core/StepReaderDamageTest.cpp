#include "core/KernelFaultGuard.h"
#include "core/StepReader.h"

#include "tests/support/DamagedStepFixtures.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

namespace velto {
namespace {

using test::BoxDamage;

int countOf(const StepImportResult& result, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(test::freeShapesAsOne(result), kind, map);
    return map.Extent();
}

int faceCount(const StepImportResult& result)
{
    return countOf(result, TopAbs_FACE);
}

int edgeCount(const StepImportResult& result)
{
    return countOf(result, TopAbs_EDGE);
}

// The line of the file on which `id` is defined, the first time or the last.
int lineOfDefinition(const QByteArray& text, const QString& id, bool last)
{
    const QByteArray definition = id.toLatin1() + " =";
    const qsizetype at = last ? text.lastIndexOf(definition) : text.indexOf(definition);
    EXPECT_GE(at, 0) << id.toStdString();
    return static_cast<int>(text.left(at).count('\n')) + 1;
}

TEST(StepReaderDamage, ADamagedFileIsRefusedOrLoadsWithWhatItLacksNamed)
{
    const test::DamagedBox box = test::damagedBox(BoxDamage::None);
    const test::DamagedBox twice = test::damagedBox(BoxDamage::PointDefinedTwice);
    const test::DamagedBox renamed = test::damagedBox(BoxDamage::TwoEdgesAreOrientedEdges);
    const test::DamagedBox orientedEdge = test::damagedBox(BoxDamage::OrientedEdgeNamesADirection);
    const test::DamagedBox nan = test::damagedBox(BoxDamage::CoordinateIsNan);
    const test::DamagedBox turned = test::damagedBox(BoxDamage::PlaneAxisIsPoint);
    const test::DamagedBox unopened = test::damagedBox(BoxDamage::PlaneParenthesisLost);
    const test::DamagedBox commaLost = test::damagedBox(BoxDamage::PlaneCommaLost);
    const test::DamagedBox namedTwice = test::damagedBox(BoxDamage::EdgeNamedTwice);
    const test::DamagedBox faceLost = test::damagedBox(BoxDamage::ShellLostAFace);
    const QString solid = QStringLiteral("the solid of \"box\" is not valid");
    // Nothing is left of the box: its faces are listed first, five at most.
    const QString nothingLeft = QStringLiteral("6 of the 6 faces and 12 of the 12 edges its shapes define are missing "
                                               "(%1, ...), and no displayable shape is left.")
                                    .arg(box.faceIds.mid(0, 5).join(QLatin1String(", ")));
    const struct {
        const char* name;
        BoxDamage damage;
        QString error; // empty: the file reads
        QString warning; // the one warning of a file that reads; empty: none
        int faces;
        int edges;
        QString note; // the one note of a file that reads; empty: none
    } cases[] = {
        { "undamaged", BoxDamage::None, {}, {}, 6, 12, {} },
        // The vertex translation dereferences the point it does not find;
        // the solid the vertex belongs to fails, and nothing is left. The
        // vertex read its point against its type.
        { "vertex point is a direction", BoxDamage::VertexPointIsDirection,
            QStringLiteral("The STEP file is damaged: 1 entity could not be read (%1); 1 entity has parameters its "
                           "type does not allow (%2); %3")
                .arg(box.solidId, box.vertexId, nothingLeft),
            {}, 0, 0, {} },
        { "vertex point type misspelt", BoxDamage::VertexPointTypeMisspelt,
            QStringLiteral("The STEP file is damaged: 1 entity could not be read (%1); 1 entity has parameters its "
                           "type does not allow (%2); %3")
                .arg(box.solidId, box.vertexId, nothingLeft),
            {}, 0, 0, {} },
        // The shell refers to a face that is none: the other five are read,
        // as a shell of their own, no solid. The library's note on the face
        // names no entity; the shell read its list against its type, and a
        // face's parameters make no direction.
        { "face is a direction", BoxDamage::FaceIsDirection, {},
            QStringLiteral("The STEP file is damaged: 1 entity could not be read; 2 entities have parameters their "
                           "types do not allow (%1, %2); 1 of the 6 faces its shapes define is missing (%2).")
                .arg(box.shellId, box.faceId),
            5, 12, {} },
        { "face type misspelt", BoxDamage::FaceTypeMisspelt, {},
            QStringLiteral("The STEP file is damaged: 1 entity could not be read; 1 entity has parameters its type "
                           "does not allow (%1); 1 of the 6 faces its shapes define is missing (%2).")
                .arg(box.shellId, box.faceId),
            5, 12, {} },
        // The library skips an edge of the wrong kind with a note of its own
        // wording; an edge's parameters make no oriented edge.
        { "two edges are oriented edges", BoxDamage::TwoEdgesAreOrientedEdges, {},
            QStringLiteral("The STEP file is damaged: 2 entities have parameters their types do not allow (%1, %2); 2 "
                           "of the 12 edges its shapes define are missing (%1, %2); %3.")
                .arg(renamed.edgeIds.value(0), renamed.edgeIds.value(1), solid),
            6, 10, {} },
        // Every entity is made and counted; the face whose loop names
        // another face's edge does not close, the edge it no longer names
        // bounds one face, and the edge it names lies on the far end, 10 mm
        // off the face's plane.
        { "edge named twice", BoxDamage::EdgeNamedTwice, {},
            QStringLiteral("The STEP file is damaged: the shell of part \"box\" is open along 1 edge (%1); %2; the "
                           "faces of the solid of \"box\" do not meet at their edges (gaps of up to 10 mm).")
                .arg(namedTwice.edgeIds.value(0), solid),
            6, 12, {} },
        // The shell lists five faces: the edges of the sixth bound one face
        // each. The kernel makes five loose faces of them.
        { "shell lost a face", BoxDamage::ShellLostAFace, {},
            QStringLiteral("The STEP file is damaged: the shell of part \"box\" is open along 4 edges (%1).")
                .arg(faceLost.edgeIds.join(QLatin1String(", "))),
            5, 12, {} },
        // The library's note names the oriented edge left out. The direction
        // stands in an edge's place, a thirteenth edge the model lacks; the
        // edge the oriented edge named is made for the neighbouring face,
        // and bounds that face alone. The writer puts directions first.
        { "oriented edge names a direction", BoxDamage::OrientedEdgeNamesADirection, {},
            QStringLiteral("The STEP file is damaged: 1 entity could not be read (%1); 1 entity has parameters its "
                           "type does not allow (%1); 1 of the 13 edges its shapes define is missing (%2); the shell "
                           "of part \"box\" is open along 2 edges (%2, %3).")
                .arg(orientedEdge.orientedEdgeId, orientedEdge.directionId, orientedEdge.edgeIds.value(0)),
            6, 12, {} },
        // Nothing of the solid is made at all; its shape definition still
        // ties its faces and edges to the file's product. The
        // representation read its items against their type.
        { "solid type misspelt", BoxDamage::SolidTypeMisspelt,
            QStringLiteral("The STEP file is damaged: 1 entity has parameters its type does not allow (%1); %2")
                .arg(box.representationId, nothingLeft),
            {}, 0, 0, {} },
        { "point defined twice", BoxDamage::PointDefinedTwice,
            QStringLiteral("The STEP file cannot be read: entity %1 is defined twice (lines %2 and %3).")
                .arg(twice.pointId)
                .arg(lineOfDefinition(twice.text, twice.pointId, false))
                .arg(lineOfDefinition(twice.text, twice.pointId, true)),
            {}, 0, 0, {} },
        { "list of 200,000 numbers", BoxDamage::ListOf200000Numbers,
            QStringLiteral("The STEP file cannot be read: entity #999999 holds a list of more than 20000 elements."),
            {}, 0, 0, {} },
        // The kernel's parser skips what it cannot parse with a note; the
        // point it leaves crashes or hangs the transfer, the plane it drops
        // leaves a face out.
        { "coordinate nan", BoxDamage::CoordinateIsNan,
            QStringLiteral("The STEP file cannot be read: entity %1 on line %2 holds \"nan\", which is not a STEP "
                           "value.")
                .arg(nan.pointId)
                .arg(nan.line),
            {}, 0, 0, {} },
        { "coordinate Infinity", BoxDamage::CoordinateIsInfinity,
            QStringLiteral("The STEP file cannot be read: entity %1 on line %2 holds \"Infinity\", which is not a "
                           "STEP value.")
                .arg(nan.pointId)
                .arg(nan.line),
            {}, 0, 0, {} },
        { "plane without its parenthesis", BoxDamage::PlaneParenthesisLost,
            QStringLiteral("The STEP file cannot be read: its syntax is broken in entity %1 on line %2.")
                .arg(unopened.planeId)
                .arg(unopened.line),
            {}, 0, 0, {} },
        // The kernel reads on with a default in the parameter's place: the
        // point's x, which was 0 already, so the box comes out whole and
        // closed; the plane's axis, z instead of x, which turns the face at
        // x = 0 onto z = 0, 30 mm from its far edge.
        { "coordinate .T.", BoxDamage::CoordinateIsLogical, {}, {}, 6, 12,
            QStringLiteral("1 entity of the model's geometry holds a value of the wrong kind (%1), which was read as "
                           "a default value; every face and edge of the file is there and every solid is closed.")
                .arg(nan.pointId) },
        { "plane axis is a point", BoxDamage::PlaneAxisIsPoint, {},
            QStringLiteral("The STEP file is damaged: 1 entity has parameters its type does not allow (%1); the faces "
                           "of the solid of \"box\" do not meet at their edges (gaps of up to 30 mm).")
                .arg(turned.placementId),
            6, 12, {} },
        // The parser reads the name and the placement as one value and
        // drops the rest: a plane without its placement.
        { "plane without the comma after its name", BoxDamage::PlaneCommaLost,
            QStringLiteral("The STEP file cannot be read: its syntax is broken in entity %1 on line %2.")
                .arg(commaLost.planeId)
                .arg(commaLost.line),
            {}, 0, 0, {} },
        // The box's ends swapped their planes: sound entities, and the
        // healing widens no tolerance; each end lies 10 mm off its corners.
        { "end planes swapped", BoxDamage::EndPlanesSwapped, {},
            QStringLiteral("The STEP file is damaged: the faces of the solid of \"box\" do not meet at their edges "
                           "(gaps of up to 10 mm)."),
            6, 12, {} },
        // Sound entities, another part: the healing bridges the gap from the
        // line to the vertices of its edge, 22.36 mm.
        { "line through another point", BoxDamage::LineThroughAnotherPoint, {},
            QStringLiteral("The STEP file is damaged: the faces of the solid of \"box\" do not meet at their edges "
                           "(gaps of up to 22.4 mm)."),
            6, 12, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = test::writeDamagedBox(c.damage, QStringLiteral("damaged.step"));
        // The window reads on a worker thread.
        const StepImportResult result
            = std::async(std::launch::async, [&path] { return readStepFile(path, nullptr, {}); }).get();
        EXPECT_FALSE(result.cancelled);
        EXPECT_EQ(result.error.toStdString(), c.error.toStdString());
        EXPECT_EQ(result.document.IsNull(), !c.error.isEmpty());
        EXPECT_EQ(result.warnings.join(QLatin1Char('\n')).toStdString(), c.warning.toStdString());
        EXPECT_EQ(result.notes.join(QLatin1Char('\n')).toStdString(), c.note.toStdString());
        EXPECT_EQ(faceCount(result), c.faces);
        EXPECT_EQ(edgeCount(result), c.edges);
    }
}

// Copies of a real part with one thing changed, as a changed byte or a
// broken writer changes it. Unchecked, the first ended the program on a
// signal, the second and third kept it busy for ever; the others loaded
// as another part without a word (the plane lost its face, the turned
// placement and the radius of 0 changed the volume).
TEST(StepReaderDamageRealFiles, DamagedCopiesOfARealPartAreRefusedOrWarnedOf)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const struct {
        const char* name;
        QByteArray from;
        QByteArray to;
        const char* error; // empty: the file reads
        const char* warning; // how the warning starts
        const char* note = ""; // how the note starts
    } cases[] = {
        { "nan in a point", "#270 = CARTESIAN_POINT('',(31.,", "#270 = CARTESIAN_POINT('',(nan,",
            "The STEP file cannot be read: entity #270 on line 300 holds \"nan\", which is not a STEP value.", "" },
        { "nan in another point", "#651 = CARTESIAN_POINT('',(426.25,", "#651 = CARTESIAN_POINT('',(nan,",
            "The STEP file cannot be read: entity #651 on line 683 holds \"nan\", which is not a STEP value.", "" },
        { "Infinity in a point", "#651 = CARTESIAN_POINT('',(426.25,", "#651 = CARTESIAN_POINT('',(Infinity,",
            "The STEP file cannot be read: entity #651 on line 683 holds \"Infinity\", which is not a STEP value.",
            "" },
        { "a plane without its parenthesis", "#96 = PLANE(", "#96 = PLANE",
            "The STEP file cannot be read: its syntax is broken in entity #96 on line 120.", "" },
        // The placement of the part's representation takes its default axis,
        // the one the file gave it: the model comes out the same.
        { "a direction renamed a point", "#13 = DIRECTION(", "#13 = CARTESIAN_POINT(", "", "",
            "1 entity of the model's geometry holds a value of the wrong kind (#11), which was read as a default "
            "value; every face and edge of the file is there and every solid is closed." },
        { "a radius written .T.", "#735 = CYLINDRICAL_SURFACE('',#736,26.2)", "#735 = CYLINDRICAL_SURFACE('',#736,.T.)",
            "", "The STEP file is damaged: 1 entity has parameters its type does not allow (#735)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = test::damagedRealFile(QStringLiteral("ANC101.stp"), c.from, c.to);
        ASSERT_FALSE(text.isEmpty());
        const QString path = test::tempPath(QStringLiteral("damaged.stp"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        const std::optional<StepImportResult> result = test::readStepWithin(path, std::chrono::seconds(600));
        ASSERT_TRUE(result.has_value()) << "the reader hangs";
        EXPECT_EQ(result->error.toStdString(), c.error);
        EXPECT_EQ(result->document.IsNull(), *c.error != '\0');
        if (*c.warning) {
            ASSERT_EQ(result->warnings.size(), 1);
            EXPECT_TRUE(result->warnings.front().startsWith(QLatin1String(c.warning)))
                << result->warnings.front().toStdString();
        } else {
            EXPECT_TRUE(result->warnings.isEmpty()) << result->warnings.join(QLatin1Char('\n')).toStdString();
        }
        if (*c.note) {
            ASSERT_EQ(result->notes.size(), 1);
            EXPECT_TRUE(result->notes.front().startsWith(QLatin1String(c.note))) << result->notes.front().toStdString();
        } else {
            EXPECT_TRUE(result->notes.isEmpty()) << result->notes.join(QLatin1Char('\n')).toStdString();
        }
    }
}

// What the kernel's writers make of sound shapes, in every representation
// they write, reads without a word: the file's own count of faces and edges
// matches the model however the file represents, places and shares them.
TEST(StepReaderDamage, SoundFilesOfEveryKindReadWithoutAWarning)
{
    const TopoDS_Shape holes = test::makeBoxWithHoles();
    const struct {
        const char* name;
        std::function<bool(const QString&)> write;
        int faces; // distinct faces of the model
    } cases[] = {
        // The box's six faces, the wall of the through hole, the wall and
        // the floor of the blind one.
        { "solid with holes", [&](const QString& path) { return test::writeStep(holes, path); }, 9 },
        // Spheres: the kernel adds edges at their poles that the file lacks.
        { "tie rod", [](const QString& path) { return test::writeStep(test::makeTieRod(), path); }, -1 },
        { "solid, wires and a stray shell",
            [](const QString& path) { return test::writeStep(test::makeBlockWithLooseGeometry(), path); }, -1 },
        { "surface model",
            [](const QString& path) {
                return test::writeStepAs(test::makeBox(), STEPControl_ShellBasedSurfaceModel, path);
            },
            6 },
        { "faceted solid",
            [](const QString& path) { return test::writeStepAs(test::makeBox(), STEPControl_FacetedBrep, path); }, 6 },
        { "curves", [&](const QString& path) { return test::writeStepAs(holes, STEPControl_GeometricCurveSet, path); },
            0 },
        // One product placed three times: its six faces are made once (and
        // counted here once per placement, with the pin's three).
        { "assembly",
            [](const QString& path) {
                return test::writeAssemblyStep(path, QStringLiteral("frame"),
                    { { QStringLiteral("block"), test::makeBox(),
                          { gp_Vec(0, 0, 0), gp_Vec(50, 0, 0), gp_Vec(0, 50, 0) } },
                        { QStringLiteral("pin"), test::makeCylinder(2, 20), { gp_Vec(100, 0, 0) } } });
            },
            21 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = test::tempPath(QStringLiteral("sound.step"));
        ASSERT_TRUE(c.write(path));
        const StepImportResult result = readStepFile(path, nullptr, {});
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_FALSE(result.document.IsNull());
        EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(result.notes.isEmpty()) << result.notes.join(QLatin1Char('\n')).toStdString();
        if (c.faces >= 0)
            EXPECT_EQ(faceCount(result), c.faces);
    }
}

// A face that lost the bound of its hole covers the hole: the wall of the
// hole then meets the plate's face along an edge that bounds the wall
// alone. The plate beside it, whole, reads without a word.
TEST(StepReaderDamage, AFaceThatLostItsHolesBoundIsDamageAndTheWholePlateIsQuiet)
{
    QStringList holeEdges;
    const QByteArray whole = test::plateWithHole(false, &holeEdges);
    // The kernel writes the hole's circle as one closed edge.
    ASSERT_EQ(holeEdges.size(), 1);
    const struct {
        const char* name;
        QByteArray text;
        QString warning;
    } cases[] = {
        { "whole", whole, {} },
        { "bound lost", test::plateWithHole(true),
            QStringLiteral("The STEP file is damaged: the shell of part \"plate\" is open along 1 edge (%1).")
                .arg(holeEdges.front()) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = test::tempPath(QStringLiteral("plate.step"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        const StepImportResult result = readStepFile(path, nullptr, {});
        ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.warnings.join(QLatin1Char('\n')).toStdString(), c.warning.toStdString());
        EXPECT_TRUE(result.notes.isEmpty()) << result.notes.join(QLatin1Char('\n')).toStdString();
        // Six faces of the block and the wall of the hole.
        EXPECT_EQ(faceCount(result), 7);
    }
}

// Some editors start a UTF-8 text with a byte-order mark, which the
// kernel's parser takes for a syntax fault: the file is read past it. A
// file cut short is said to be, not to lack an entity.
TEST(StepReaderDamage, AByteOrderMarkIsReadPastAndAFileCutShortSaysSo)
{
    const QByteArray box = test::damagedBox(BoxDamage::None).text;
    const QString marked = test::tempPath(QStringLiteral("marked.step"));
    const QString cut = test::tempPath(QStringLiteral("cut.step"));
    const std::pair<QString, QByteArray> files[]
        = { { marked, QByteArray("\xEF\xBB\xBF") + box }, { cut, box.left(box.size() / 2) } };
    for (const auto& [path, text] : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    const StepImportResult read = readStepFile(marked, nullptr, {});
    EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_TRUE(read.warnings.isEmpty()) << read.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(faceCount(read), 6);
    const StepImportResult refused = readStepFile(cut, nullptr, {});
    EXPECT_TRUE(refused.document.IsNull());
    EXPECT_TRUE(refused.error.startsWith(QLatin1String("The STEP file cannot be read: it ends early (cut short ")))
        << refused.error.toStdString();
}

// A model of no solid (a surface model) whose geometry held a value of the
// wrong kind still holds every face; its note never says it closes.
TEST(StepReaderDamage, AModelWithoutSolidsIsNeverSaidToClose)
{
    const QString path = test::tempPath(QStringLiteral("surfaces.step"));
    ASSERT_TRUE(test::writeStepAs(test::makeBox(), STEPControl_ShellBasedSurfaceModel, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(file.readAll());
    file.close();
    // The first vertex lies at the box's corner at the origin: its x, 0, is
    // written .T., which the kernel reads as its default, 0.
    const QString point
        = QRegularExpression(QStringLiteral("VERTEX_POINT\\('[^']*',#(\\d+)\\)")).match(text).captured(1);
    const QRegularExpressionMatch x
        = QRegularExpression(QStringLiteral("#%1\\s*=\\s*CARTESIAN_POINT\\('[^']*',\\(([^,]+),").arg(point))
              .match(text);
    ASSERT_TRUE(x.hasMatch());
    ASSERT_EQ(x.captured(1).toDouble(), 0.0);
    text.replace(x.capturedStart(1), x.capturedLength(1), QStringLiteral(".T."));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toLatin1());
    file.close();
    const StepImportResult result = readStepFile(path, nullptr, {});
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.notes.join(QLatin1Char('\n')).toStdString(),
        QStringLiteral("1 entity of the model's geometry holds a value of the wrong kind (#%1), which was read as a "
                       "default value; every face and edge of the file is there.")
            .arg(point)
            .toStdString());
    EXPECT_EQ(faceCount(result), 6);
}

// One part of an assembly is lost whole: the parts placed several times
// count once, and the lost one's faces and edges are what is missing.
TEST(StepReaderDamage, APartLostFromAnAssemblyIsWarnedOfWithWhatItHeld)
{
    const QString path = test::tempPath(QStringLiteral("assembly.step"));
    ASSERT_TRUE(test::writeAssemblyStep(path, QStringLiteral("frame"),
        { { QStringLiteral("block"), test::makeBox(), { gp_Vec(0, 0, 0), gp_Vec(50, 0, 0) } },
            { QStringLiteral("pin"), test::makeCylinder(2, 20), { gp_Vec(100, 0, 0) } } }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(file.readAll());
    file.close();
    // The pin's solid is the second MANIFOLD_SOLID_BREP written.
    QRegularExpressionMatchIterator solids
        = QRegularExpression(QStringLiteral("(#\\d+\\s*=\\s*)MANIFOLD_SOLID_BREP\\(")).globalMatch(text);
    QRegularExpressionMatch last;
    while (solids.hasNext())
        last = solids.next();
    ASSERT_TRUE(last.hasMatch());
    text.replace(
        last.capturedStart(), last.capturedLength(), last.captured(1) + QStringLiteral("MANIFOLD_SOLID_BREX("));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toLatin1());
    file.close();

    const StepImportResult result = readStepFile(path, nullptr, {});
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    // A cylinder: a side, two ends; its edges: two circles and a seam.
    // Its representation read the misspelt solid against its type.
    ASSERT_EQ(result.warnings.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^The STEP file is damaged: 1 entity has parameters its type does "
                                                  "not allow \\(#\\d+\\); 3 of the 9 faces and 3 of the 15 edges "
                                                  "its shapes define are missing \\(#"))
                    .match(result.warnings.front())
                    .hasMatch())
        << result.warnings.front().toStdString();
    EXPECT_EQ(faceCount(result), 12); // the block twice
}

// The entity that ties a part to its shape is lost: the kernel then leaves
// out placements of the part without a note, while the faces the file
// defines are all still made for the placement it keeps.
TEST(StepReaderDamage, APartWhoseShapeDefinitionIsLostIsNamed)
{
    const QString path = test::tempPath(QStringLiteral("assembly.step"));
    ASSERT_TRUE(test::writeAssemblyStep(path, QStringLiteral("frame"),
        { { QStringLiteral("block"), test::makeBox(), { gp_Vec(0, 0, 0), gp_Vec(50, 0, 0), gp_Vec(0, 50, 0) } },
            { QStringLiteral("pin"), test::makeCylinder(2, 20), { gp_Vec(100, 0, 0) } } }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(file.readAll());
    file.close();
    // From the product named "block" down to the definition of its shape.
    const auto idReferring = [&](const QString& keyword, const QString& to) {
        const QRegularExpressionMatch match
            = QRegularExpression(QStringLiteral("(#\\d+)\\s*=\\s*%1\\([^;]*%2[,)]").arg(keyword, to)).match(text);
        return match.hasMatch() ? match.captured(1) : QString();
    };
    const QString product = idReferring(QStringLiteral("PRODUCT"), QStringLiteral("'block'"));
    ASSERT_FALSE(product.isEmpty());
    const QString formation = idReferring(QStringLiteral("PRODUCT_DEFINITION_FORMATION\\w*"), product);
    ASSERT_FALSE(formation.isEmpty());
    const QString definition = idReferring(QStringLiteral("PRODUCT_DEFINITION"), formation);
    ASSERT_FALSE(definition.isEmpty());
    const QString shape = idReferring(QStringLiteral("PRODUCT_DEFINITION_SHAPE"), definition);
    ASSERT_FALSE(shape.isEmpty());
    const QRegularExpressionMatch link = QRegularExpression(
        QStringLiteral("#\\d+\\s*=\\s*SHAPE_DEFINITION_REPRESENTATION\\(\\s*%1\\s*,[^;]*;").arg(shape))
                                             .match(text);
    ASSERT_TRUE(link.hasMatch());
    text.remove(link.capturedStart(), link.capturedLength());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toLatin1());
    file.close();

    const StepImportResult result = readStepFile(path, nullptr, {});
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_EQ(result.warnings.size(), 1);
    EXPECT_EQ(result.warnings.front().toStdString(),
        QStringLiteral("The STEP file is damaged: 1 part the assembly places has no shape definition, so its "
                       "placements may be missing (\"block\" (%1)).")
            .arg(definition)
            .toStdString());
}

std::pair<bool, QString> faultInsideTheGuard()
{
    QString error;
    const bool ran = runKernelFaultGuarded([] { std::raise(SIGSEGV); }, error);
    return { ran, error };
}

TEST(KernelFaultGuard, AFaultInsideTheGuardEndsInItsMessageOnAnyThread)
{
    const auto [ran, error] = faultInsideTheGuard();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(error.startsWith(QLatin1String("SIGSEGV"))) << error.toStdString();
    // On a worker thread, twice: the signal is not left blocked.
    for (int round = 0; round < 2; ++round) {
        const auto [workerRan, workerError] = std::async(std::launch::async, faultInsideTheGuard).get();
        EXPECT_FALSE(workerRan);
        EXPECT_TRUE(workerError.startsWith(QLatin1String("SIGSEGV"))) << workerError.toStdString();
    }
    // Work that does not fault runs through; other exceptions pass on.
    QString none;
    int runs = 0;
    EXPECT_TRUE(runKernelFaultGuarded([&] { ++runs; }, none));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_THROW(runKernelFaultGuarded([] { throw std::runtime_error("passes"); }, none), std::runtime_error);
}

// Each frame keeps a kilobyte the compiler cannot drop, and the call is no
// tail call: the recursion ends in the stack overflow long before its bound,
// which is a terabyte of frames away.
int recurseWithoutEnd(int depth)
{
    if (depth == 1 << 30)
        return 0;
    volatile char frame[1024];
    frame[depth % 1024] = static_cast<char>(depth);
    return recurseWithoutEnd(depth + 1) + frame[depth % 1024];
}

TEST(KernelFaultGuard, AStackOverflowInsideTheGuardEndsInItsMessage)
{
    // A new thread each time, without the alternate stack a sanitizer
    // gives it, as an optimised program's threads start: its first call
    // sets up the stack the handler runs on.
    for (int round = 0; round < 2; ++round) {
        const auto [ran, error] = std::async(std::launch::async, [] {
            stack_t off {};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
            QString message;
            const bool done = runKernelFaultGuarded([] { recurseWithoutEnd(0); }, message);
            return std::pair<bool, QString>(done, message);
        }).get();
        EXPECT_FALSE(ran);
        EXPECT_TRUE(error.startsWith(QLatin1String("SIGSEGV"))) << error.toStdString();
    }
}

TEST(KernelFaultGuardDeathTest, AFaultOutsideTheGuardStillEndsTheProcess)
{
    // A fault in the program's own code is no damaged file: it goes on to
    // the default action (or a sanitizer's report).
    installKernelFaultHandlers();
    EXPECT_DEATH(std::raise(SIGSEGV), "");
    // Nor does the library take over the interrupt key.
    struct sigaction interrupt { };
    sigaction(SIGINT, nullptr, &interrupt);
    EXPECT_EQ(interrupt.sa_handler, SIG_DFL);
}

} // namespace
} // namespace velto
