/*
 * Runs the DXF export of dimension records and shapes, then checks the result from outside by
 * loading the written file with ezdxf and comparing the JSON summary it gives. Shape edges are
 * looked up on the layer "Geometry", while dimension lines and texts are looked up on
 * "Dimensions". Small helpers build distance records and compare points, and the tests share no
 * other state, writing under file names of their own. The two text functions behind a dimension's
 * value are called directly, without a file. The last test turns to failure: the return value, the
 * error text and what is left on disk.
 */
#include "sheet/export/DimensionDxfExport.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/DxfSummary.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <ElCLib.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velto {
namespace {

// Gives an empty array when the file cannot be opened, so a file that has vanished fails a
// comparison with its expected content instead of passing unnoticed.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares in world coordinates. The size check comes first because the indexing below needs three
// numbers; when it fails, it leaves only this helper and the calling test goes on.
void expectPoint(const QJsonValue& value, const gp_Pnt& expected)
{
    const QJsonArray p = value.toArray();
    ASSERT_EQ(p.size(), 3);
    EXPECT_NEAR(p[0].toDouble(), expected.X(), 1e-9);
    EXPECT_NEAR(p[1].toDouble(), expected.Y(), 1e-9);
    EXPECT_NEAR(p[2].toDouble(), expected.Z(), 1e-9);
}

// Takes the model value from the same two points that place the dimension, so the text and the
// geometry agree. Precision is held both by the record and by its style, and both are set alike.
DimensionRecord distanceRecord(const QString& id, const gp_Pnt& a, const gp_Pnt& b)
{
    DimensionRecord record;
    record.id = id;
    record.type = DimensionKind::MinimumDistance;
    record.measurementPoints = { a, b };
    record.modelValue = a.Distance(b);
    record.precision = 1;
    record.style.precision = 1;
    return record;
}

TEST(DimensionDxfExport, BoxEdgesAreWrittenOncePerFaceWithTheFilesTables)
{
    const QString path = test::tempPath("box.dxf");
    DxfExportOptions options;
    options.precision = 3;
    // Zero is not written as a zero-width line: the Dimensions layer is expected below with 25,
    // that is 0.25 mm.
    options.dimensionLineWeightMm = 0.0;
    options.visibleLineWeightMm = 0.35;
    options.dxfTextHeight = 3.0;
    options.dxfArrowSize = 2.5;
    QString error;
    ASSERT_TRUE(exportDimensionsDxf(error, path, {}, test::makeBox(10, 20, 30), options)) << error.toStdString();
    const test::DxfSummary dxf = test::readDxfWithEzdxf(path);
    ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
    EXPECT_EQ(dxf.json.value("auditErrors").toArray(), QJsonArray());
    EXPECT_EQ(dxf.json.value("auditFixes").toArray(), QJsonArray());
    // A box has 12 edges, each shared by two faces, so 6 faces with 4 edges give 24 lines.
    // Comparing the whole map also proves that nothing else was drawn, as no records were passed.
    EXPECT_EQ(dxf.countsByLayer(), (QMap<QString, int> { { "Geometry/LINE", 24 } }));
    // DXF counts line weights in hundredths of a millimetre, so 0.35 mm becomes 35.
    EXPECT_EQ(dxf.entitiesOf("LINE", "Geometry").at(0).toObject().value("lineweight").toInt(), 35);

    const QJsonObject header = dxf.json.value("header").toObject();
    EXPECT_EQ(header.value("$LUNITS").toInt(), 2);
    // Follows the precision option, as dimdec does below, while the angular precision stays at 2.
    EXPECT_EQ(header.value("$LUPREC").toInt(), 3);
    EXPECT_EQ(header.value("$AUNITS").toInt(), 0);
    EXPECT_EQ(header.value("$AUPREC").toInt(), 2);
    EXPECT_EQ(header.value("$INSUNITS").toInt(), 4);

    EXPECT_EQ(dxf.layer("Dimensions").value("lineweight").toInt(), 25);
    EXPECT_EQ(dxf.layer("Dimensions").value("color").toInt(), 2);
    EXPECT_EQ(dxf.layer("Geometry").value("color").toInt(), 7);
    const QJsonObject dimstyle = dxf.json.value("dimstyles").toArray().at(0).toObject();
    EXPECT_EQ(dimstyle.value("name").toString(), "Standard");
    EXPECT_EQ(dimstyle.value("dimtxt").toDouble(), 3.0);
    EXPECT_EQ(dimstyle.value("dimasz").toDouble(), 2.5);
    EXPECT_EQ(dimstyle.value("dimexo").toDouble(), 1.0);
    EXPECT_EQ(dimstyle.value("dimexe").toDouble(), 1.5);
    EXPECT_EQ(dimstyle.value("dimgap").toDouble(), 0.5);
    EXPECT_EQ(dimstyle.value("dimdec").toInt(), 3);
    EXPECT_EQ(dimstyle.value("dimlunit").toInt(), 2);
    // The decimal separator is stored as a character code; 46 is the full stop.
    EXPECT_EQ(dimstyle.value("dimdsep").toInt(), 46);
    EXPECT_EQ(dimstyle.value("dimclrt").toInt(), 2);
    EXPECT_EQ(dimstyle.value("dimtad").toInt(), 1);
    const QJsonObject style = dxf.json.value("styles").toArray().at(0).toObject();
    EXPECT_EQ(style.value("font").toString(), "txt");
    EXPECT_EQ(style.value("height").toDouble(), 3.0);
    const QJsonObject vport = dxf.json.value("vports").toArray().at(0).toObject();
    EXPECT_EQ(vport.value("name").toString(), "*Active");
    EXPECT_EQ(vport.value("height").toDouble(), 210.0);
    // The view is 210 high and 297 wide, an A4 sheet lying on its side.
    EXPECT_NEAR(vport.value("aspect").toDouble(), 297.0 / 210.0, 1e-9);
}

TEST(DimensionDxfExport, CirclesAndArcsOffTheXyPlaneKeepTheirPlace)
{
    // A cylinder lying along X: its end circles stand in YZ planes.
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 1, 2), gp_Dir(1, 0, 0)), 4.0, 10.0).Shape();
    // A half circle about an oblique axis, from parameter 0 to pi.
    const gp_Circ oblique(gp_Ax2(gp_Pnt(0, 0, 50), gp_Dir(0, 1, 1), gp_Dir(1, 0, 0)), 6.0);
    const TopoDS_Edge half = BRepBuilderAPI_MakeEdge(oblique, 0.0, M_PI).Edge();
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    builder.Add(compound, cylinder);
    // The half circle is a loose edge that belongs to no face, so it is written only if the export
    // also looks beyond the edges of faces.
    builder.Add(compound, half);

    const QString path = test::tempPath("round.dxf");
    QString error;
    ASSERT_TRUE(exportDimensionsDxf(error, path, {}, compound, DxfExportOptions()));
    const test::DxfSummary dxf = test::readDxfWithEzdxf(path);
    ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
    EXPECT_EQ(dxf.json.value("auditErrors").toArray(), QJsonArray());

    const QJsonArray circles = dxf.entitiesOf("CIRCLE", "Geometry");
    // Only a lower bound, since an end circle borders both its cap and the side face and may be
    // written for both.
    ASSERT_GE(circles.size(), 2);
    QList<double> centreXs;
    for (const QJsonValue& circle : circles) {
        const QJsonObject c = circle.toObject();
        EXPECT_EQ(c.value("radius").toDouble(), 4.0);
        const QJsonArray extrusion = c.value("extrusion").toArray();
        // The normal may point either way along X, as both describe the same circle.
        EXPECT_NEAR(std::abs(extrusion[0].toDouble()), 1.0, 1e-12);
        const QJsonArray centre = c.value("center").toArray();
        EXPECT_NEAR(centre[1].toDouble(), 1.0, 1e-9);
        EXPECT_NEAR(centre[2].toDouble(), 2.0, 1e-9);
        // Rounding to six decimals lets copies of one circle merge below and allows the exact
        // comparison with 5 and 5 + 10 = 15.
        centreXs << std::round(centre[0].toDouble() * 1e6) / 1e6;
    }
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(centreXs.begin(), centreXs.end());
    centreXs.erase(std::unique(centreXs.begin(), centreXs.end()), centreXs.end());
    EXPECT_EQ(centreXs, QList<double>({ 5.0, 15.0 }));

    const QJsonArray arcs = dxf.entitiesOf("ARC", "Geometry");
    ASSERT_EQ(arcs.size(), 1);
    const QJsonObject arc = arcs[0].toObject();
    expectPoint(arc.value("center"), gp_Pnt(0, 0, 50));
    // The ends are (6, 0, 50) and (-6, 0, 50), which both halves of the circle share. Only the
    // middle, near (0, 4.24, 45.76), tells them apart; the other half would pass through (0,
    // -4.24, 54.24).
    expectPoint(arc.value("startPoint"), ElCLib::Value(0.0, oblique));
    expectPoint(arc.value("endPoint"), ElCLib::Value(M_PI, oblique));
    // Its middle lies where the edge's does: the arc runs the edge's way round.
    expectPoint(arc.value("midPoint"), ElCLib::Value(M_PI / 2, oblique));
}

TEST(DimensionDxfExport, OnlyValidVisibleRecordsAreWrittenAndBrokenOnesAreSkipped)
{
    std::vector<DimensionRecord> records;
    records.push_back(distanceRecord("ok", gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0)));
    DimensionRecord dangling = distanceRecord("dangling", gp_Pnt(0, 0, 0), gp_Pnt(0, 50, 0));
    dangling.state = DimensionState::Dangling;
    records.push_back(dangling);
    DimensionRecord hidden = distanceRecord("hidden", gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 70));
    hidden.visible = false;
    records.push_back(hidden);
    // A radius whose reference is a face: the kernel refuses to read it as an
    // edge.
    DimensionRecord radius;
    radius.id = "radius-on-face";
    radius.type = DimensionKind::Radius;
    radius.modelValue = 5;
    TopExp_Explorer faces(test::makeCylinder(5, 10), TopAbs_FACE);
    radius.references.push_back(GeometryReference::fromShape(faces.Current(), "F1"));
    records.push_back(radius);
    records.push_back(distanceRecord("second", gp_Pnt(0, 10, 0), gp_Pnt(40, 10, 0)));

    const QString path = test::tempPath("dims.dxf");
    QString error;
    DimensionDxfExportStats stats;
    // A record that cannot be drawn does not fail the export, and a null shape is accepted: the
    // file then holds dimensions only.
    ASSERT_TRUE(exportDimensionsDxf(error, path, records, TopoDS_Shape(), DxfExportOptions(), &stats))
        << error.toStdString();
    EXPECT_EQ(stats.writtenDimensions, 2);
    // Counts the radius alone. The dangling and hidden records are passed over without entering
    // either count.
    EXPECT_EQ(stats.skippedDimensions, 1);

    const test::DxfSummary dxf = test::readDxfWithEzdxf(path);
    ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
    EXPECT_EQ(dxf.json.value("auditErrors").toArray(), QJsonArray());
    QStringList texts;
    for (const QJsonValue& text : dxf.entitiesOf("MTEXT", "Dimensions")) {
        texts << text.toObject().value("text").toString();
        EXPECT_EQ(text.toObject().value("height").toDouble(), 2.5);
        EXPECT_EQ(text.toObject().value("attachment").toInt(), 1);
    }
    // Texts keep the order of the records, and whole lengths carry no decimals although the
    // records ask for one.
    EXPECT_EQ(texts, QStringList({ "100", "40" }));
    // Every dimension line lies in the plane of its record's points.
    for (const QJsonValue& line : dxf.entitiesOf("LINE", "Dimensions")) {
        // Both written records lie at z = 0, whereas the hidden one runs up to z = 70.
        EXPECT_NEAR(line.toObject().value("start").toArray()[2].toDouble(), 0.0, 1e-9);
        EXPECT_EQ(line.toObject().value("lineweight").toInt(), 25);
    }
    EXPECT_GE(dxf.entitiesOf("LINE", "Dimensions").size(), 2 * 5);
}

TEST(DimensionDxfExport, UnitSuffixesGoOnlyWhenTheyFollowANumber)
{
    struct Case {
        const char* text;
        const char* stripped;
    };
    // A unit goes together with the space before it, and more than once in a text if need be. It
    // must follow a number directly and stand as a whole word, so "2 min" stays, and so does a
    // squared unit, which is no length.
    const Case cases[] = {
        { "12.5 mm", "12.5" },
        { "12.5 cm", "12.5" },
        { "3 m", "3" },
        { "4 in", "4" },
        { "\u00d810 mm H7", "\u00d810 H7" },
        { "100 mm\u00b10.050 [3.937 in]", "100\u00b10.050 [3.937]" },
        { "25 mm\u00b2", "25 mm\u00b2" },
        { "10 x mm", "10 x mm" },
        { "2 min", "2 min" },
        { "R5 main", "R5 main" },
        { "5 in steel", "5 steel" },
        { "mm", "mm" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stripUnitSuffixes(QString::fromUtf8(c.text)), QString::fromUtf8(c.stripped));
    }

    DimensionRecord record = distanceRecord("r", gp_Pnt(0, 0, 0), gp_Pnt(12.5, 0, 0));
    record.style.showUnitSuffix = true;
    DxfExportOptions options;
    EXPECT_EQ(dxfValueText(record, &options), "12.5 mm");
    EXPECT_EQ(dxfValueText(record, nullptr), "12.5 mm");
    options.showUnitSuffix = true;
    record.style.showUnitSuffix = false;
    // The record's own style decides about the suffix; switching it on in the options does not
    // bring it back.
    EXPECT_EQ(dxfValueText(record, &options), "12.5");
}

TEST(DimensionDxfExport, FailedWriteLeavesTheOldFile)
{
    const QString path = test::tempPath("old.dxf");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The scope closes the file, so the old content is on disk before the export starts.
        old.write("old");
    }
    QString error;
    {
        // The box drawing needs more than 1024 bytes, so the write fails partway. The scope ends
        // the limit before the later steps.
        test::FileSizeLimit limit(1024);
        EXPECT_FALSE(exportDimensionsDxf(error, path, {}, test::makeBox(), DxfExportOptions()));
    }
    EXPECT_EQ(error, "Failed to write DXF file: " + path);
    // The old content survives only if the export leaves the target untouched until the new file
    // is complete.
    EXPECT_EQ(readFile(path), "old");
    // The folder does not exist, and the export reports that as a failed write instead of creating
    // it.
    const QString unwritable = test::tempPath("missing/x.dxf");
    EXPECT_FALSE(exportDimensionsDxf(error, unwritable, {}, TopoDS_Shape(), DxfExportOptions()));
    EXPECT_EQ(error, "Failed to write DXF file: " + unwritable);
}

} // namespace
} // namespace velto
