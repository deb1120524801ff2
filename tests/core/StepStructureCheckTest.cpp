#include "core/StepStructureCheck.h"
#include "core/StepReader.h"

#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace velto {
namespace {

QByteArray stepFile(const QByteArray& data)
{
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('x'),'2;1');\n"
           "FILE_NAME('x','2026-01-01T00:00:00',(''),(''),'','','');\n"
           "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n"
        + data + "\nENDSEC;\nEND-ISO-10303-21;\n";
}

// #1 = A(#2); #2 = A(#3); ... ; #n = A(): a chain of n entities.
QByteArray chain(int n)
{
    QByteArray data;
    for (int i = 1; i < n; ++i)
        data += "#" + QByteArray::number(i) + "=A(#" + QByteArray::number(i + 1) + ");\n";
    return data + "#" + QByteArray::number(n) + "=A();";
}

// One entity whose argument list holds lists `levels` deep in all.
QByteArray nested(int levels)
{
    return "#1=CARTESIAN_POINT(''," + QByteArray(levels - 1, '(') + "0." + QByteArray(levels - 1, ')') + ");";
}

TEST(StepStructureCheck, RefusesWhatTheKernelWouldRecurseOn)
{
    const struct {
        const char* name;
        QByteArray data;
        const char* error;
    } cases[] = {
        { "entity refers to itself", "#7=ORIENTED_EDGE('',*,*,#7,.T.);",
            "The STEP file cannot be read: entity #7 refers to itself." },
        { "cycle of three", "#1=A((#2));#2=B(#3);#3=C('x',#1);",
            "The STEP file cannot be read: entity #1 refers back to itself through other entities." },
        { "cycle below an acyclic start", "#1=A(#2);#2=B(#3);#3=C(#2);",
            "The STEP file cannot be read: entity #2 refers back to itself through other entities." },
        { "reference chain of 1001", chain(1001),
            "The STEP file cannot be read: its entity references are chained more than 1000 deep." },
        { "100,000 nested parentheses", nested(100000),
            "The STEP file cannot be read: its lists are nested more than 200 deep." },
        { "201 nested parentheses", nested(201),
            "The STEP file cannot be read: its lists are nested more than 200 deep." },
        { "reference to an entity not in the file", "#1=EDGE_LOOP('',(#2,#99));#2=A();",
            "The STEP file cannot be read: entity #1 refers to #99, which the file does not define." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanStepStructure(stepFile(c.data)).error, QString::fromLatin1(c.error));
    }
}

TEST(StepStructureCheck, AcceptsSoundStructureAndSkipsStringsAndComments)
{
    // The header's FILE_DESCRIPTION nests lists 2 deep.
    const struct {
        const char* name;
        QByteArray data;
        std::size_t entities;
        std::size_t references;
        int deepestList;
        int longestChain;
    } cases[] = {
        // "#1" and parentheses inside strings (with a doubled quote) and
        // comments are text, not structure.
        { "strings and comments", "#1=A('#1 (((',/* #1 ( */#2);\n#2=B('it''s #1 ((');", 2, 1, 2, 2 },
        { "complex entity and nested lists", "#1=(A(#2) B(((#3))));#2=C();#3=D((1.,2.));", 3, 2, 4, 2 },
        { "diamond is no cycle", "#1=A(#2,#3);#2=B(#4);#3=C(#4);#4=D();", 4, 4, 2, 3 },
        { "chain of 1000", chain(1000), 1000, 999, 2, 1000 },
        { "200 nested parentheses", nested(200), 1, 0, 200, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StepStructureScan scan = scanStepStructure(stepFile(c.data));
        EXPECT_TRUE(scan.error.isEmpty()) << scan.error.toStdString();
        EXPECT_EQ(scan.entities, c.entities);
        EXPECT_EQ(scan.references, c.references);
        EXPECT_EQ(scan.deepestList, c.deepestList);
        EXPECT_EQ(scan.longestChain, c.longestChain);
    }
}

TEST(StepStructureCheck, StreamReadInChunksFindsWhatTheWholeTextHolds)
{
    // Over 1 MiB, so that strings, comments and numbers cross the reading
    // chunks, with the cycle at the very end.
    QByteArray data;
    for (int i = 1; i <= 30000; ++i)
        data += "#" + QByteArray::number(i) + "=A('it''s (#1',/* ( */#30001);\n";
    data += "#30001=B(#30001);";
    const QByteArray text = stepFile(data);
    ASSERT_GT(text.size(), 1 << 20);
    std::istringstream stream(text.toStdString());
    const StepStructureScan streamed = scanStepStructure(stream);
    EXPECT_EQ(streamed.error, "The STEP file cannot be read: entity #30001 refers to itself.");
    EXPECT_EQ(streamed.entities, 30001u);
    EXPECT_EQ(streamed.entities, scanStepStructure(text).entities);
}

QString writeText(const QString& name, const QByteArray& text)
{
    const QString path = test::tempPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// A box as the STEP writer writes it, with the first oriented edge's edge
// element pointed at the oriented edge itself.
QByteArray selfReferencingBox()
{
    const QString path = test::tempPath(QStringLiteral("box.step"));
    EXPECT_TRUE(test::writeStep(test::makeBox(), path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(file.readAll());
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("#(\\d+) = ORIENTED_EDGE\\('',\\*,\\*,#(\\d+)")).match(text);
    EXPECT_TRUE(match.hasMatch());
    text.replace(match.capturedStart(2), match.capturedLength(2), match.captured(1));
    return text.toLatin1();
}

TEST(StepReader, RefusesHostileStructureInsteadOfEndingTheProcess)
{
    // Without the check the first overflows the kernel's stack in its edge
    // translation, the second in its parser.
    const struct {
        const char* name;
        QByteArray text;
        const char* error;
    } cases[] = {
        { "self-referencing edge", selfReferencingBox(), "refers to itself." },
        { "100,000 nested parentheses", stepFile(nested(100000)), "nested more than 200 deep." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StepImportResult result = readStepFile(writeText(QStringLiteral("hostile.step"), c.text), nullptr, {});
        EXPECT_TRUE(result.document.IsNull());
        EXPECT_FALSE(result.cancelled);
        EXPECT_TRUE(result.error.startsWith(QStringLiteral("The STEP file cannot be read: ")))
            << result.error.toStdString();
        EXPECT_TRUE(result.error.endsWith(QLatin1String(c.error))) << result.error.toStdString();
    }
}

} // namespace
} // namespace velto
