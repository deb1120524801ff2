// "assembly contact" and "dimension assembly" through the velto-headless
// program, on a STEP assembly of 10 mm cubes around cube A on a plate.
#include "tests/console/QStringPrinter.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <numbers>

namespace {

TopoDS_Shape cubeAt(double x, double y, double z)
{
    gp_Trsf trsf;
    trsf.SetTranslation(gp_Vec(x, y, z));
    return BRepBuilderAPI_Transform(velto::test::makeBox(10, 10, 10), trsf, true).Shape();
}

// Turned about the vertical line through (x, y).
TopoDS_Shape turned(const TopoDS_Shape& shape, double x, double y, double degrees)
{
    gp_Trsf trsf;
    trsf.SetRotation(gp_Ax1(gp_Pnt(x, y, 0), gp_Dir(0, 0, 1)), degrees * std::numbers::pi / 180.0);
    return BRepBuilderAPI_Transform(shape, trsf, true).Shape();
}

// Parts 0:1:1:1 to 0:1:1:6: A at the origin; B against its +X face; C 0.005
// off its +Y face; D 0.5 above it; E against its -X face but turned 3 degrees
// about the middle of that face; a 40 x 40 x 2 plate under A, reaching 25
// beyond A's high x and y sides.
QString cubesStep()
{
    gp_Trsf plateMove;
    plateMove.SetTranslation(gp_Vec(-5, -5, -2));
    const QString path = velto::test::tempPath(QStringLiteral("contact-cubes.step"));
    EXPECT_TRUE(velto::test::writeNamedPartsStep(path,
        {
            { QStringLiteral("A"), cubeAt(0, 0, 0) },
            { QStringLiteral("B"), cubeAt(10, 0, 0) },
            { QStringLiteral("C"), cubeAt(0, 10.005, 0) },
            { QStringLiteral("D"), cubeAt(0, 0, 10.5) },
            { QStringLiteral("E"), turned(cubeAt(-10, 0, 0), 0, 5, 3.0) },
            { QStringLiteral("Plate"),
                BRepBuilderAPI_Transform(velto::test::makeBox(40, 40, 2), plateMove, true).Shape() },
        }));
    return path;
}

TEST(AssemblyContactHeadless, ReportsAndPlacements)
{
    const struct {
        const char* line;
        const char* reply;
    } exchanges[] = {
        // Two 10 mm cubes: contact tolerance 0.001, gap tolerance 0.01. For a
        // normal along +X the frame is u = X x Y, v = X x u; along +Y it is
        // u = Y x X, v = Y x u.
        { "assembly contact 0:1:1:1 0:1:1:2",
            "Contact: \"A\" 0:1:1:1/F2 \u2194 \"B\" 0:1:1:2/F1\n"
            "  in-plane axes u=(0.000, 0.000, 1.000)  v=(0.000, -1.000, 0.000)\n"
            "  normal gap   = 0.0000 mm\n"
            "  overlap area = 100.00 mm^2" },
        { "ASSEMBLY Contact 0:1:1:1 0:1:1:3",
            "Gap: \"A\" 0:1:1:1/F4 \u2194 \"C\" 0:1:1:3/F3\n"
            "  in-plane axes u=(0.000, 0.000, -1.000)  v=(-1.000, 0.000, 0.000)\n"
            "  normal gap   = 0.0050 mm\n"
            "  overlap area = 100.00 mm^2" },
        { "assembly contact 0:1:1:1 0:1:1:4", "No planar face contact between \"A\" and \"D\"" },
        { "assembly contact 0:1:1:1 0:1:1:5", "No planar face contact between \"A\" and \"E\"" },
        { "assembly contact A B C", "Usage: assembly contact <activePart> <referencePart>" },
        { "assembly touch 0:1:1:1 0:1:1:2", "Usage: assembly contact <activePart> <referencePart>" },
        { "assembly", "Usage: assembly contact <activePart> <referencePart>" },
        { "assembly contact 0:1:1:1 Missing", "Unknown part \u2014 use list to see the parts" },
        { "dimension assembly 0:1:1:1 0:1:1:1", "Pick a different reference part" },
        { "dimension assembly a b c", "Usage: dimension assembly auto | <activePart> <referencePart>" },
        { "dimension assembly 0:1:1:1 0:1:1:6", "Created 2 assembly placement dimension(s) for \"A\" on \"Plate\"" },
        { "dimension assembly 0:1:1:1 0:1:1:6", "Created 2 assembly placement dimension(s) for \"A\" on \"Plate\"" },
    };
    QStringList lines;
    for (const auto& e : exchanges)
        lines << QString::fromUtf8(e.line);
    lines << QStringLiteral("dimensions list");
    const velto::test::HeadlessRun run = velto::test::runHeadless(cubesStep(), lines);
    ASSERT_EQ(run.replies.size(), lines.size()) << run.standardError.toStdString();
    for (qsizetype i = 0; i < lines.size() - 1; ++i)
        EXPECT_EQ(run.replies[i], QString::fromUtf8(exchanges[i].reply)) << lines[i].toStdString();

    // One set after placing twice: the two 25 mm offsets of A from the
    // plate's high sides, on A.
    const QStringList listed = run.replies.back().split(QLatin1Char('\n'));
    ASSERT_EQ(listed.size(), 2) << run.replies.back().toStdString();
    for (const QString& line : listed) {
        EXPECT_TRUE(line.contains(QStringLiteral("  point_distance  25  0:1:1:1  visible  top"))) << line.toStdString();
    }
}

} // namespace
