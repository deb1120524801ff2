#include "core/StepReader.h"

#include "tests/support/DamagedStepFixtures.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <gtest/gtest.h>

namespace velto {
namespace {

int count(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    return map.Extent();
}

StepImportResult readText(const QByteArray& text, const QString& name = QStringLiteral("sound.step"))
{
    const QString path = test::tempPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    return readStepFile(path, nullptr, {});
}

// Sound files from other CAD systems that the reader once refused or called
// damaged. Each opens whole, with the kernel's own count of solids and
// faces; what it could not read beside the shapes is a note, never damage.
TEST(StepReaderSoundFiles, FilesOfOtherSystemsOpenWholeAndSayWhatWasNotRead)
{
    VELTO_REQUIRE_REAL_STEP_EXTRA_FILES();
    const struct {
        const char* file;
        int solids;
        int faces;
        const char* note; // how the one note starts; empty: none
    } cases[] = {
        // A dimension's text and its callout name each other, as the
        // draughting schema requires.
        { "trj4_d2-tc-214.stp", 1, 9, "" },
        // The kernel's GD&T reader crashes on the file; its shapes read whole
        // without it.
        { "bug33569.stp", 4, 30,
            "The STEP file's GD&T was not read: the geometry kernel failed on it, and the shapes were read without "
            "it." },
        // Shape definitions of 2D drawing representations the kernel cannot
        // type.
        { "trj1_d1-db.stp", 1, 9, "3 drawing entities were not read (#680, #681, #682)." },
        // A 3D text in a font the kernel cannot type.
        { "tr9_3dt-tc.stp", 1, 6, "1 annotation entity was not read (#165)." },
        { "trj2_f1-db-214.stp", 1, 12, "14 feature entities were not read (#1026, #1027, #1033, #1037, #1048, ...)." },
        // Faces meet their edges within 0.949 mm; the file declares 1.0 mm.
        { "trj8_b1-ec-214.stp", 1, 415, "" },
        // A document of type 'cad_filename' names the native file the part
        // came from; the part's shape is in the file.
        { "trj10_ch1-id-chs.stp", 1, 12, "" },
        // Every product, the assemblies too, names its native file in a
        // 'cad_filename' document; every part's shape is in the file.
        { "trj2_as1-id-203.stp", 18, 125, "" },
        // The protocol definition names itself; nothing of the shape does.
        { "bug25176_occ25176.stp", 1, 6, "" },
        // A construction plane in a set of curves, which no face uses.
        { "tr8_ha1_db.stp", 2, 12, "1 entity of construction geometry that no face or edge uses was not read (#20)." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const test::RealStepFile& file = test::realStepFile(QStringLiteral("../step-extra/") + QLatin1String(c.file));
        ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
        EXPECT_TRUE(file.read.warnings.isEmpty()) << file.read.warnings.join(u'\n').toStdString();
        EXPECT_EQ(count(file.shape, TopAbs_SOLID), c.solids);
        EXPECT_EQ(count(file.shape, TopAbs_FACE), c.faces);
        if (*c.note) {
            ASSERT_EQ(file.read.notes.size(), 1) << file.read.notes.join(u'\n').toStdString();
            EXPECT_TRUE(file.read.notes.front().startsWith(QLatin1String(c.note)))
                << file.read.notes.front().toStdString();
        } else {
            EXPECT_TRUE(file.read.notes.isEmpty()) << file.read.notes.join(u'\n').toStdString();
        }
    }
}

// The same kinds of entities beside a box the kernel wrote: a drawing's
// shape definition, a text in a predefined font among the shape's items,
// and a dimension's text and callout that name each other. Nothing of the
// box is missing.
TEST(StepReaderSoundFiles, WhatLiesBesideTheShapesIsANoteNotDamage)
{
    const QByteArray box = test::damagedBox(test::BoxDamage::None).text;
    const auto withEntities = [&box](const QByteArray& entities) {
        const QByteArray end = QByteArray("ENDSEC;\nEND-ISO");
        const QByteArray added = entities + "\n" + end;
        return QByteArray(box).replace(end, added);
    };
    const struct {
        const char* name;
        QByteArray text;
        const char* note;
    } cases[] = {
        { "drawing", test::boxBesideADrawing(), "1 drawing entity was not read (#90001)." },
        // The text among the items of the box's representation.
        { "text",
            withEntities(QByteArray("#90001=TEXT_LITERAL('','5 CM',#90003,'baseline right',.RIGHT.,#90002);"
                                    "#90002=DRAUGHTING_PRE_DEFINED_TEXT_FONT('ISO 3098-1 font A');"
                                    "#90003=AXIS2_PLACEMENT_3D('',#90004,$,$);"
                                    "#90004=CARTESIAN_POINT('',(0.,0.,0.));"))
                .replace(QByteArray("ADVANCED_BREP_SHAPE_REPRESENTATION('',("),
                    QByteArray("ADVANCED_BREP_SHAPE_REPRESENTATION('',(#90001,")),
            "1 annotation entity was not read (#90001)." },
        { "dimension text and callout",
            withEntities("#90001=DIMENSION_TEXT_ASSOCIATIVITY('','40.0',#90004,'baseline left',.RIGHT.,#90006,"
                         "#90007,#90003);"
                         "#90002=(ANNOTATION_OCCURRENCE()ANNOTATION_TEXT_OCCURRENCE()DRAUGHTING_ANNOTATION_OCCURRENCE()"
                         "GEOMETRIC_REPRESENTATION_ITEM()REPRESENTATION_ITEM('value')STYLED_ITEM((),#90001));"
                         "#90003=(DRAUGHTING_CALLOUT((#90002))DRAUGHTING_ELEMENTS()GEOMETRIC_REPRESENTATION_ITEM()"
                         "REPRESENTATION_ITEM(' ')STRUCTURED_DIMENSION_CALLOUT());"
                         "#90004=AXIS2_PLACEMENT_2D('',#90005,$);#90005=CARTESIAN_POINT('',(0.,0.));"
                         "#90006=DRAUGHTING_PRE_DEFINED_TEXT_FONT('ISO 3098-1 font A');"
                         "#90007=REPRESENTATION_MAP(#90004,#90008);#90008=REPRESENTATION('',(#90004),#90009);"
                         "#90009=(GEOMETRIC_REPRESENTATION_CONTEXT(2)PARAMETRIC_REPRESENTATION_CONTEXT()"
                         "REPRESENTATION_CONTEXT('2D',''));"),
            "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StepImportResult result = readText(c.text);
        ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
        EXPECT_EQ(result.notes.join(u'\n').toStdString(), std::string(c.note));
        EXPECT_EQ(count(test::freeShapesAsOne(result), TopAbs_FACE), 6);
    }
}

// A file of meshes only: a triangulated face in a tessellated shape
// representation, the part's only shape. The kernel version in use reads
// no meshes.
TEST(StepReaderSoundFiles, AFileOfMeshesOnlySaysSo)
{
    const StepImportResult result = readText(test::stepFileAround(
        "#1=APPLICATION_CONTEXT('managed model based 3d engineering');\n"
        "#3=PRODUCT_CONTEXT('',#1,'mechanical');\n#4=PRODUCT('mesh','mesh','',(#3));\n"
        "#5=PRODUCT_DEFINITION_FORMATION('','',#4);\n#6=PRODUCT_DEFINITION_CONTEXT('part definition',#1,'design');\n"
        "#7=PRODUCT_DEFINITION('design','',#5,#6);\n#8=PRODUCT_DEFINITION_SHAPE('','',#7);\n"
        "#9=SHAPE_DEFINITION_REPRESENTATION(#8,#10);\n#10=TESSELLATED_SHAPE_REPRESENTATION('',(#11),#20);\n"
        "#11=TRIANGULATED_FACE('',#12,4,((0.,0.,1.)),$,(1,2,3,4),((1,2,3),(1,3,4)));\n"
        "#12=COORDINATES_LIST('',4,((0.,0.,0.),(1.,0.,0.),(1.,1.,0.),(0.,1.,0.)));\n"
        "#20=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#21))REPRESENTATION_CONTEXT('',''));\n"
        "#21=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));"));
    EXPECT_TRUE(result.document.IsNull());
    EXPECT_EQ(result.error.toStdString(),
        "The STEP file holds only tessellated geometry (meshes), which this version cannot show.");
}

// A sound solid leaves gaps between its faces and its edges of at most a
// thousandth of its size, or of the uncertainty its file declares where
// that is wider. A cube of 100 mm has a diagonal of 173.2 mm: 0.173 mm is
// the line. A file that declares 0.5 mm allows that much; one in inches
// that declares 0.02 in allows 0.508 mm.
TEST(StepReaderSoundFiles, GapsJustWithinWhatTheSolidAllowsAreSoundAndJustBeyondItDamage)
{
    const struct {
        const char* name;
        QByteArray text;
        const char* warning; // empty: none
    } cases[] = {
        { "0.16 mm on a cube of 100 mm", test::cubeWithLineMoved(100.0, 0.16, 0.0), "" },
        { "0.19 mm on a cube of 100 mm", test::cubeWithLineMoved(100.0, 0.19, 0.0),
            "The STEP file is damaged: the faces of the solid of \"cube\" do not meet at their edges (gaps of up to "
            "0.19 mm)." },
        { "0.45 mm where the file declares 0.5 mm", test::cubeWithLineMoved(100.0, 0.45, 0.5), "" },
        // The healing widens a tolerance a hair past what it bridges: the
        // same as the uncertainty to three digits is within it, a digit
        // more is not.
        { "0.5004 mm where the file declares 0.5 mm", test::cubeWithLineMoved(100.0, 0.5004, 0.5), "" },
        { "0.506 mm where the file declares 0.5 mm", test::cubeWithLineMoved(100.0, 0.506, 0.5),
            "The STEP file is damaged: the faces of the solid of \"cube\" do not meet at their edges (gaps of up to "
            "0.506 mm, where the file declares an uncertainty of 0.5 mm)." },
        { "0.55 mm where the file declares 0.5 mm", test::cubeWithLineMoved(100.0, 0.55, 0.5),
            "The STEP file is damaged: the faces of the solid of \"cube\" do not meet at their edges (gaps of up to "
            "0.55 mm, where the file declares an uncertainty of 0.5 mm)." },
        // 0.018 in is 0.457 mm, 0.022 in 0.559 mm.
        { "0.018 in where the file declares 0.02 in", test::cubeWithLineMoved(100.0, 0.018, 0.02, "INCH"), "" },
        { "0.022 in where the file declares 0.02 in", test::cubeWithLineMoved(100.0, 0.022, 0.02, "INCH"),
            "The STEP file is damaged: the faces of the solid of \"cube\" do not meet at their edges (gaps of up to "
            "0.559 mm, where the file declares an uncertainty of 0.508 mm)." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StepImportResult result = readText(c.text);
        ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.warnings.join(u'\n').toStdString(), std::string(c.warning));
        EXPECT_EQ(count(test::freeShapesAsOne(result), TopAbs_FACE), 6);
    }
}

} // namespace
} // namespace velto
