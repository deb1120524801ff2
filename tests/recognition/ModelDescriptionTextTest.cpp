/*
 * Checks the text that describes an indexed model, mostly by comparing it with strings written out
 * in full for small shapes whose sizes can be worked out by hand. The first tests take single face
 * and edge entries, and later ones take whole part blocks built by adding shapes to a ModelIndex.
 * Blocks from real STEP files have no literal to compare with, so expectBlockMatchesPart parses
 * them and holds each piece against the PartIndex it came from. The literals depend on the order
 * in which shapes are explored, because that order gives faces and edges their F and E numbers.
 */
#include "recognition/ModelDescriptionText.h"

#include "tests/support/RealStepFiles.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

namespace velto {
namespace {

// The first face of the shape whose surface has the given kind.
FaceRecord firstFaceOfKind(const TopoDS_Shape& shape, SurfaceKind kind)
{
    // The counter rises for skipped faces too, so a returned record carries the face's place in
    // exploration order, starting at 1. The literals that say F1 therefore also rely on the wanted
    // kind being the first face met.
    int number = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        FaceRecord record = makeFaceRecord(TopoDS::Face(it.Current()), ++number);
        if (record.surfaceKind == kind)
            return record;
    }
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and the caller goes on with a default record.
    ADD_FAILURE() << "no face of kind " << static_cast<int>(kind);
    return {};
}

// A flat 10 x 10 square carried by a Bezier surface: a free-form face of
// known area.
TopoDS_Face bezierSquare()
{
    return TopoDS::Face(
        velto::test::makeBezierPatch(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(0, 10, 0), gp_Pnt(10, 10, 0)));
}

TEST(ModelDescriptionText, FaceEntriesByKind)
{
    // The superscript two of the area unit is kept as a QString, which makes each sum below a
    // QString as well.
    const QString s = QStringLiteral("\u00B2");
    // The areas follow from the sizes: the box face is 50 x 5 = 250, the cylinder side 2 pi 10 x
    // 30 = 1884.96, and the sphere 4 pi 49 = 615.75. The cone has a slant height of sqrt(10² + 5²)
    // = 11.18, so its side is pi (10 + 5) x 11.18 = 526.86. The torus gives 4 pi² x 20 x 5 =
    // 3947.84. The free-form case passes 9 as its number to show that the id comes from the record
    // and not from a count.
    const struct {
        const char* name;
        FaceRecord face;
        QString expected;
    } cases[] = {
        // The box's face on x = 0: its outward normal points to -X.
        { "plane: its outward normal, no radius", firstFaceOfKind(test::makeBox(100, 50, 5), SurfaceKind::Plane),
            "F1 (normal (-1.000, 0.000, 0.000), area 250.00 mm" + s + ")" },
        { "cylinder: radius, then axis, then area", firstFaceOfKind(test::makeCylinder(10, 30), SurfaceKind::Cylinder),
            "F1 (R 10.00 mm, axis (0.000, 0.000, 1.000), area 1884.96 mm" + s + ")" },
        { "cone: the reference radius", firstFaceOfKind(BRepPrimAPI_MakeCone(10, 5, 10).Shape(), SurfaceKind::Cone),
            "F1 (R 10.00 mm, axis (0.000, 0.000, 1.000), area 526.86 mm" + s + ")" },
        { "sphere", firstFaceOfKind(BRepPrimAPI_MakeSphere(7).Shape(), SurfaceKind::Sphere),
            "F1 (R 7.00 mm, axis (0.000, 0.000, 1.000), area 615.75 mm" + s + ")" },
        { "torus: the major radius", firstFaceOfKind(BRepPrimAPI_MakeTorus(20, 5).Shape(), SurfaceKind::Torus),
            "F1 (R 20.00 mm, axis (0.000, 0.000, 1.000), area 3947.84 mm" + s + ")" },
        { "free-form: only the area", makeFaceRecord(bezierSquare(), 9), "F9 (area 100.00 mm" + s + ")" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(faceSummaryLine(c.face, QStringLiteral("mm")), c.expected);
    }
}

TEST(ModelDescriptionText, EdgeEntriesByKind)
{
    // The circles sit away from the origin, yet their centre has no place in the expected entries.
    const gp_Ax2 frame(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1));
    // A full circle needs no length because its radius gives it, while an arc shows both: half of
    // radius 5 is 5 pi = 15.71. The line from (0, 0) to (3, 4) has length 5. Its number and the
    // others are passed in by hand, so the ids need not start at 1 or follow each other.
    const struct {
        const char* name;
        EdgeRecord edge;
        const char* unit;
        const char* expected;
    } cases[] = {
        { "full circle", makeEdgeRecord(BRepBuilderAPI_MakeEdge(gp_Circ(frame, 5)), 2), "mm",
            "E2 (R 5.00 mm, closed)" },
        { "half circle", makeEdgeRecord(BRepBuilderAPI_MakeEdge(gp_Circ(frame, 5), 0, M_PI), 4), "mm",
            "E4 (R 5.00 mm, arc 15.71 mm)" },
        { "line", makeEdgeRecord(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(3, 4, 0)), 1), "mm", "E1 (5.00 mm)" },
        { "the unit text is written, never converted",
            makeEdgeRecord(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)), 1), "in", "E1 (10.00 in)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(edgeSummaryLine(c.edge, QString::fromLatin1(c.unit)), QString::fromLatin1(c.expected));
    }
    // A closed non-circular curve gives its length, never "closed" or a radius.
    const EdgeRecord ellipse = makeEdgeRecord(BRepBuilderAPI_MakeEdge(gp_Elips(frame, 10, 5)), 7);
    // The ellipse must really count as closed, or the check below would say nothing about how
    // closed curves are written.
    ASSERT_TRUE(ellipse.closed);
    // An ellipse has no simple exact length; with half axes 10 and 5 it is about 48.4, so the
    // pattern takes 40.00 to 49.99. The anchors at both ends rule out a radius or the word
    // "closed" beside the length.
    static const QRegularExpression lengthOnly(QStringLiteral("^E7 \\(4\\d\\.\\d\\d mm\\)$"));
    EXPECT_TRUE(lengthOnly.match(edgeSummaryLine(ellipse, QStringLiteral("mm"))).hasMatch());
}

TEST(ModelDescriptionText, CylinderPartBlock)
{
    // The side is explored first and becomes F1, with the ends as F2 and F3, but the plane group
    // is still written before the cylinder group: groups follow the kind, numbers follow the
    // index. E2 is the seam of the side, a straight edge of length 30 between the two circles.
    // Each end has area pi 10² = 314.16.
    ModelIndex model;
    model.addPart("0:1:1:1", "shaft", test::makeCylinder(10, 30));
    const QString expected = QStringLiteral(
        "Part 0:1:1:1 \"shaft\" \u2014 3 faces, 3 edges, 2 vertices; bounding box 20.00 \u00D7 20.00 \u00D7 30.00 mm "
        "(X\u00D7Y\u00D7Z), from (-10.00, -10.00, 0.00) to (10.00, 10.00, 30.00).\n"
        "  plane \u00D72: F2 (normal (0.000, 0.000, 1.000), area 314.16 mm\u00B2), "
        "F3 (normal (0.000, 0.000, -1.000), area 314.16 mm\u00B2)\n"
        "  cylinder \u00D71: F1 (R 10.00 mm, axis (0.000, 0.000, 1.000), area 1884.96 mm\u00B2)\n"
        "  line \u00D71: E2 (30.00 mm)\n"
        "  circle \u00D72: E1 (R 10.00 mm, closed), E3 (R 10.00 mm, closed)");
    // With one part the model text is that part's block and nothing more, and leaving out the unit
    // gives the same text as passing "mm".
    EXPECT_EQ(describeModelText(model), expected);
    EXPECT_EQ(partSummaryText(model.parts.front(), QStringLiteral("mm")), expected);
}

TEST(ModelDescriptionText, PlateHeaderAndSingleFaceGroup)
{
    ModelIndex model;
    model.addPart("p", "plate", test::makeBox(100, 50, 5));
    const QStringList lines = describeModelText(model).split(QLatin1Char('\n'));
    // One header, one face group and one edge group: kinds that the part does not have get no
    // line. The size is asserted because the lines are indexed right after.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0],
        QStringLiteral("Part p \"plate\" \u2014 6 faces, 12 edges, 8 vertices; bounding box 100.00 \u00D7 50.00 \u00D7 "
                       "5.00 mm (X\u00D7Y\u00D7Z), from (0.00, 0.00, 0.00) to (100.00, 50.00, 5.00)."));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("  plane \u00D76: F1 (normal (")));
    // One digit before the point is enough for a unit normal, whose components lie between -1 and
    // 1. The pattern leaves the order of the six faces open and checks only the form of each
    // entry.
    static const QRegularExpression planeEntry(QStringLiteral(
        "^F\\d \\(normal \\(-?\\d\\.\\d{3}, -?\\d\\.\\d{3}, -?\\d\\.\\d{3}\\), area \\d+\\.\\d\\d mm\u00B2\\)$"));
    // A plain split at the comma would also cut inside the normals, so the separator includes the
    // F of the next entry. The split swallows that letter.
    const QStringList entries = lines[1].mid(QStringLiteral("  plane \u00D76: ").size()).split(QStringLiteral(", F"));
    ASSERT_EQ(entries.size(), 6);
    for (int i = 0; i < entries.size(); ++i) {
        // Each entry after the first gets its lost F back, so one anchored pattern fits them all.
        const QString entry = i == 0 ? entries[i] : QStringLiteral("F") + entries[i];
        EXPECT_TRUE(planeEntry.match(entry).hasMatch()) << entry.toStdString();
    }
    // The first two edges are one along the 5 mm height and one along the 50 mm width, so the
    // start of the line pins the numbering without listing twelve edges.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("  line \u00D712: E1 (5.00 mm), E2 (50.00 mm)")));
}

TEST(ModelDescriptionText, FreeFormPartAndPartWithoutBounds)
{
    ModelIndex model;
    model.addPart("ff", "skin", bezierSquare());
    TopoDS_Compound empty;
    BRep_Builder().MakeCompound(empty);
    model.addPart("e", "empty", empty);

    // Asking for one id keeps the second part out, so the three lines are the header, one face
    // group and one edge group of the skin.
    const QStringList skin = describeModelText(model, "ff").split(QLatin1Char('\n'));
    ASSERT_EQ(skin.size(), 3);
    EXPECT_EQ(skin[1], QStringLiteral("  freeform \u00D71: F1 (area 100.00 mm\u00B2)"));
    // The boundary edges lie on the Bezier surface: free-form curves too.
    EXPECT_EQ(skin[2], QStringLiteral("  curve \u00D74: E1 (10.00 mm), E2 (10.00 mm), E3 (10.00 mm), E4 (10.00 mm)"));

    // A compound with nothing in it has no extents. The header then ends right after the counts,
    // without a bounding box, and no group line follows.
    ASSERT_FALSE(model.parts[1].hasBounds());
    EXPECT_EQ(describeModelText(model, "e"), QStringLiteral("Part e \"empty\" \u2014 0 faces, 0 edges, 0 vertices."));
}

TEST(ModelDescriptionText, PartsAndFilter)
{
    ModelIndex model;
    model.addPart("0:1:1:1", "first", test::makeBox(1, 2, 3));
    model.addPart("0:1:1:2", "second", test::makeCylinder(4, 5));
    // Worked out by hand: the 1 x 2 x 3 box (outward normals, -X on x = 0
    // and +X on x = 1, and so on for Y and Z) and the cylinder of radius 4
    // and height 5 (ends 16 pi = 50.27 facing up on top and down below, side
    // 40 pi = 125.66).
    const QString first = QStringLiteral(
        "Part 0:1:1:1 \"first\" \u2014 6 faces, 12 edges, 8 vertices; bounding box 1.00 \u00D7 2.00 \u00D7 3.00 mm "
        "(X\u00D7Y\u00D7Z), from (0.00, 0.00, 0.00) to (1.00, 2.00, 3.00).\n"
        "  plane \u00D76: F1 (normal (-1.000, 0.000, 0.000), area 6.00 mm\u00B2), F2 (normal (1.000, 0.000, 0.000), "
        "area 6.00 mm\u00B2), F3 (normal (0.000, -1.000, 0.000), area 3.00 mm\u00B2), F4 (normal (0.000, 1.000, "
        "0.000), area 3.00 mm\u00B2), F5 (normal (0.000, 0.000, -1.000), area 2.00 mm\u00B2), F6 (normal (0.000, "
        "0.000, 1.000), area 2.00 mm\u00B2)\n"
        "  line \u00D712: E1 (3.00 mm), E2 (2.00 mm), E3 (3.00 mm), E4 (2.00 mm), E5 (3.00 mm), E6 (2.00 mm), E7 "
        "(3.00 mm), E8 (2.00 mm), E9 (1.00 mm), E10 (1.00 mm), E11 (1.00 mm), E12 (1.00 mm)");
    const QString second = QStringLiteral(
        "Part 0:1:1:2 \"second\" \u2014 3 faces, 3 edges, 2 vertices; bounding box 8.00 \u00D7 8.00 \u00D7 5.00 mm "
        "(X\u00D7Y\u00D7Z), from (-4.00, -4.00, 0.00) to (4.00, 4.00, 5.00).\n"
        "  plane \u00D72: F2 (normal (0.000, 0.000, 1.000), area 50.27 mm\u00B2), "
        "F3 (normal (0.000, 0.000, -1.000), area 50.27 mm\u00B2)\n"
        "  cylinder \u00D71: F1 (R 4.00 mm, axis (0.000, 0.000, 1.000), area 125.66 mm\u00B2)\n"
        "  line \u00D71: E2 (5.00 mm)\n"
        "  circle \u00D72: E1 (R 4.00 mm, closed), E3 (R 4.00 mm, closed)");

    // Blocks are joined by one blank line, in the order in which the parts were added.
    EXPECT_EQ(describeModelText(model), first + QStringLiteral("\n\n") + second);
    EXPECT_EQ(describeModelText(model, "0:1:1:2"), second);
    // Together with the comparison above this shows that a filtered block carries no separator of
    // its own, even for a part that comes second in the model.
    EXPECT_FALSE(second.startsWith(QLatin1Char('\n')) || second.endsWith(QLatin1Char('\n')));
    // An unknown id gives empty text rather than an error. QString compares null and empty as
    // equal, so this does not tell the two apart.
    EXPECT_EQ(describeModelText(model, "0:1:1:3"), QString());
    EXPECT_EQ(describeModelText(model, "0:1:1:1 "), QString()); // ids compare exactly
    EXPECT_EQ(describeModelText(ModelIndex()), QString());
}

TEST(ModelDescriptionText, NamesAndIdsAppearExactlyAsGiven)
{
    // Names and ids that look like QString place markers would be damaged if the header were
    // filled by one arg() call after another: a name "%2" put in early would be replaced by the
    // next value. The quotes in the last name show that they are not escaped either.
    const struct {
        const char* id;
        const char* name;
    } cases[] = {
        { "0:1:1:1", "%2" },
        { "0:1:1:1", "50%1" },
        { "%1", "%1 %2 %3 %4 %5 %6" },
        { "a%5", "bracket \"left\" 100%" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelIndex model;
        model.addPart(QString::fromUtf8(c.id), QString::fromUtf8(c.name), test::makeBox(1, 2, 3));
        // The header ends at the first line break, so the group lines do not take part in the
        // comparison.
        const QString header = describeModelText(model).section(QLatin1Char('\n'), 0, 0);
        // The arg() overload with several strings fills all markers in one pass, so a "%1" inside
        // the id or name stays as it is in the expected text too.
        EXPECT_TRUE(
            header.startsWith(QStringLiteral("Part %1 \"%2\" \u2014 6 faces, 12 edges, 8 vertices; bounding box ")
                                  .arg(QString::fromUtf8(c.id), QString::fromUtf8(c.name))))
            << header.toStdString();
        EXPECT_TRUE(header.endsWith(QStringLiteral("to (1.00, 2.00, 3.00)."))) << header.toStdString();
    }
}

// Checks one part block against its index: header counts and extents, group
// lines in kind order with their counts, and every face and edge listed once
// in index order inside its group.
void expectBlockMatchesPart(const QString& block, const PartIndex& part)
{
    const QStringList lines = block.split(QLatin1Char('\n'));
    // A fatal assertion leaves only this function; the calling test goes on with its next
    // statement.
    ASSERT_FALSE(lines.isEmpty());
    const QString counts = QStringLiteral("Part %1 \"%2\" \u2014 %3 faces, %4 edges, %5 vertices")
                               .arg(part.id, part.name, QString::number(part.faces.size()),
                                   QString::number(part.edges.size()), QString::number(part.vertices.size()));
    EXPECT_TRUE(lines[0].startsWith(counts)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QLatin1Char('.')));
    // A part without bounds has no extents to compare. Where there are bounds, the sizes are
    // checked but not the two corner points after "from".
    if (part.hasBounds()) {
        const gp_XYZ extent = part.boundsMax().XYZ() - part.boundsMin().XYZ();
        EXPECT_TRUE(
            lines[0].contains(QStringLiteral("; bounding box %1 \u00D7 %2 \u00D7 %3 mm (X\u00D7Y\u00D7Z), from ")
                                  .arg(QString::number(extent.X(), 'f', 2), QString::number(extent.Y(), 'f', 2),
                                      QString::number(extent.Z(), 'f', 2))));
    }

    // Captures the kind, the stated count and the list of entries. Two leading spaces are
    // required, so a blank or unindented line fails the match.
    static const QRegularExpression groupPattern(QStringLiteral("^  (\\w+) \u00D7(\\d+): (.+)$"));
    // Entries end with ")" and the next one starts with its id.
    static const QRegularExpression entrySeparator(QStringLiteral("(?<=\\)), (?=[FE]\\d)"));
    // The position in these lists is the rank of a kind, so they hold both the permitted words and
    // the order in which groups must appear.
    const QStringList faceKinds { "plane", "cylinder", "cone", "sphere", "torus", "freeform" };
    const QStringList curveKinds { "line", "circle", "ellipse", "curve" };
    QSet<int> faceIds, edgeIds;
    // The value -1 means that no group of that sort has been seen yet. Since the rank must grow
    // strictly, a kind that came up twice would fail as well as one out of order.
    int lastFaceKind = -1, lastCurveKind = -1;
    for (int i = 1; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = groupPattern.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        const QString kind = match.captured(1);
        const QStringList entries = match.captured(3).split(entrySeparator);
        // The number written in the line must agree with the entries really listed after it.
        EXPECT_EQ(entries.size(), match.captured(2).toInt()) << lines[i].toStdString();
        const bool faces = faceKinds.contains(kind);
        if (faces) {
            // As soon as one edge group has been read its rank is 0 or more, so a face group after
            // it fails here.
            EXPECT_EQ(lastCurveKind, -1) << "faces after edges";
            EXPECT_GT(faceKinds.indexOf(kind), lastFaceKind);
            lastFaceKind = faceKinds.indexOf(kind);
        } else {
            ASSERT_TRUE(curveKinds.contains(kind)) << kind.toStdString();
            EXPECT_GT(curveKinds.indexOf(kind), lastCurveKind);
            lastCurveKind = curveKinds.indexOf(kind);
        }
        // Numbering starts afresh in each group, since a later group may hold lower numbers than
        // the one before it.
        int previous = 0;
        for (const QString& entry : entries) {
            // Reads the digits between the letter and the first space: "F12 (area ..." has its
            // space at 3, so two characters from position 1 give 12.
            const int number = entry.mid(1, entry.indexOf(QLatin1Char(' ')) - 1).toInt();
            // Starting from 0, this also rejects text that is no number, for which toInt() gives
            // 0. It has to be fatal, because the subtraction below would wrap round for 0.
            ASSERT_GT(number, previous) << entry.toStdString();
            previous = number;
            const std::size_t at = static_cast<std::size_t>(number - 1);
            if (faces) {
                ASSERT_TRUE(entry.startsWith(QLatin1Char('F')));
                ASSERT_LT(at, part.faces.size());
                faceIds.insert(number);
                // The entry is rebuilt from the record that its number points to, so a right text
                // under a wrong number fails. The figures themselves are covered by the literal
                // tests.
                EXPECT_EQ(entry, faceSummaryLine(part.faces[at], QStringLiteral("mm")));
                EXPECT_EQ(kind, surfaceKindName(part.faces[at].surfaceKind));
            } else {
                ASSERT_TRUE(entry.startsWith(QLatin1Char('E')));
                ASSERT_LT(at, part.edges.size());
                edgeIds.insert(number);
                EXPECT_EQ(entry, edgeSummaryLine(part.edges[at], QStringLiteral("mm")));
                EXPECT_EQ(kind, curveKindName(part.edges[at].curveKind));
            }
        }
    }
    // Numbers were checked to lie within the part, and a set drops repeats, so equal sizes mean
    // that no face is left out. A face listed under two kinds would already have failed the kind
    // check.
    EXPECT_EQ(faceIds.size(), static_cast<qsizetype>(part.faces.size()));
    EXPECT_EQ(edgeIds.size(), static_cast<qsizetype>(part.edges.size()));
}

TEST(ModelDescriptionTextRealFiles, AngleBarGroupsItsElevenFaces)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const test::RealStepFile& file = test::realStepFile(QStringLiteral("Angle_Bar_L40x40x4_EN10056_S235JR.step"));
    // Without a shape there is nothing to index, so the test stops here and shows the reader's
    // message.
    ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
    ModelIndex model;
    model.addPart("0:1:1:1", "L40x40x4", file.shape);
    const QString text = describeModelText(model);
    expectBlockMatchesPart(text, model.parts.front());
    // The line break in front ties the match to the start of a group line. Eight planes and three
    // cylinders make up the eleven faces.
    EXPECT_TRUE(text.contains(QStringLiteral("\n  plane \u00D78: F"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n  cylinder \u00D73: F"))) << text.toStdString();
}

TEST(ModelDescriptionTextRealFiles, AssemblySolidsAsPartsGiveOneBlockEach)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const test::RealStepFile& file = test::realStepFile(QStringLiteral("trj3_as1-tc-214.stp"));
    ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
    ModelIndex model;
    int number = 0;
    // The explorer visits a solid once for each place where it occurs, so repeated components
    // become separate parts with their own ids.
    for (TopExp_Explorer it(file.shape, TopAbs_SOLID); it.More(); it.Next()) {
        ++number;
        model.addPart(QStringLiteral("0:1:1:%1").arg(number), QStringLiteral("solid %1").arg(number), it.Current());
    }
    ASSERT_EQ(model.parts.size(), 18u);
    const QStringList blocks = describeModelText(model).split(QStringLiteral("\n\n"));
    // The split relies on blocks having no blank line inside. The count must hold before blocks
    // are matched to parts by position.
    ASSERT_EQ(blocks.size(), 18);
    for (std::size_t i = 0; i < model.parts.size(); ++i) {
        SCOPED_TRACE(i);
        expectBlockMatchesPart(blocks[static_cast<int>(i)], model.parts[i]);
    }
    // Ids count from 1 and the list from 0, so the part ending in 7 is block 6.
    EXPECT_EQ(describeModelText(model, "0:1:1:7"), blocks[6]);
}

// A name cannot break the description into lines of its own making.
TEST(ModelDescriptionText, ControlCharactersOfANameAreEscaped)
{
    ModelIndex model;
    // The name holds two line breaks, two percent signs and an escape character. The percent signs
    // must come through unchanged, while the control characters become visible text.
    model.addPart("p", QStringLiteral("a\n%%\n\x1b[31mb"), test::makeBox(1, 2, 3));
    // If a raw line break were left in the name, this would cut the header after the "a" and the
    // comparison would fail.
    const QString header = describeModelText(model).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(header.startsWith(QStringLiteral("Part p \"a\\n%%\\n\\x1b[31mb\" \u2014 6 faces")))
        << header.toStdString();
}

} // namespace
} // namespace velto
