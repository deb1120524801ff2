// Overall boundary dimensions: "dimension overall" end to end through
// velto-headless, and the interpreter's overall routine with its counters on
// parts built in the test.
#include "console/CommandInterpreter.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "planning/DatumManager.h"
#include "planning/audit/DimensionAudit.h"
#include "planning/audit/DimensionAuditReport.h"
#include "planning/frames/PartFrames.h"
#include "recognition/cache/FeatureCache.h"
#include "recognition/steel/BoxSection.h"

#include "session/ModelSession.h"
#include "tests/console/QStringPrinter.h"
#include "tests/recognition/ProfileFixtures.h"
#include "tests/support/FreeformFixtures.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VertexIds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

QJsonObject json(const QString& reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << reply.toStdString();
    return document.object();
}

// Intent key -> value of every overall record.
std::map<QString, double> overallValues(const velto::DimensionService& service)
{
    std::map<QString, double> values;
    for (const velto::DimensionRecord& record : service.records()) {
        if (record.intentKey.contains(QLatin1String("overall/length/")))
            values[record.intentKey] = record.modelValue;
    }
    return values;
}

QString stepFile(const QString& name, const TopoDS_Shape& shape)
{
    const QString path = velto::test::tempPath(name);
    EXPECT_TRUE(velto::test::writeStep(shape, path));
    return path;
}

// Outside 50 x 100, walls 4, 600 long along +Z.
TopoDS_Shape boxTube()
{
    const TopoDS_Shape outer = BRepPrimAPI_MakeBox(50.0, 100.0, 600.0).Shape();
    const TopoDS_Shape inner = BRepPrimAPI_MakeBox(gp_Pnt(4, 4, -1), 42.0, 92.0, 602.0).Shape();
    return BRepAlgoAPI_Cut(outer, inner).Shape();
}

// Equal angle 50 x 50 x 5, 300 long along +Z.
TopoDS_Shape angle()
{
    return velto::test::makeExtrudedPolygon(
        { gp_Pnt(0, 0, 0), gp_Pnt(50, 0, 0), gp_Pnt(50, 5, 0), gp_Pnt(5, 5, 0), gp_Pnt(5, 50, 0), gp_Pnt(0, 50, 0) },
        gp_Vec(0, 0, 300));
}

// One model in the test process, set up as velto-headless sets up its own.
class OverallDimensions : public ::testing::Test {
protected:
    void load(const std::vector<std::pair<QString, TopoDS_Shape>>& parts)
    {
        velto::ModelIndex built;
        for (const auto& [id, shape] : parts)
            built.addPart(id, id, shape);
        session.loadParts(std::move(built));
    }

    velto::ModelSession session;
    const velto::ModelIndex& model = session.model();
    velto::DimensionService& service = session.dimensionService();
    // Through the session each time: the model's automatic frames come first.
    velto::DatumManager& datums() { return session.datums(); }
    velto::FeatureCache& features = session.features();
    CommandInterpreter& interpreter = session.interpreter();
};

TEST_F(OverallDimensions, PlateGetsItsThreeExtentsOnceWithCounts)
{
    load({ { QStringLiteral("P"), velto::test::makeBoxWithHoles() } });
    ASSERT_EQ(features.featureGraph(model.parts.front()).archetype, QStringLiteral("plate"));

    QString reply;
    int added = -1;
    bool covered = true;
    interpreter.addOverallDimensions(model.parts.front(), reply, &added, &covered);
    EXPECT_EQ(json(reply).value(QStringLiteral("success")), QJsonValue(true)) << reply.toStdString();
    EXPECT_EQ(added, 3);
    EXPECT_FALSE(covered);
    const std::map<QString, double> expected { { QStringLiteral("overall/length/x"), 100.0 },
        { QStringLiteral("overall/length/y"), 60.0 }, { QStringLiteral("overall/length/z"), 20.0 } };
    const std::map<QString, double> values = overallValues(service);
    ASSERT_EQ(values.size(), 3u);
    for (const auto& [key, value] : expected)
        EXPECT_NEAR(values.at(key), value, 1e-6) << key.toStdString();
    EXPECT_EQ(interpreter.countOverallLengthDimensions(), 3);

    interpreter.addOverallDimensions(model.parts.front(), reply, &added, &covered);
    EXPECT_EQ(reply, QStringLiteral("Overall boundary dimensions are already covered"));
    EXPECT_EQ(added, 0);
    EXPECT_TRUE(covered);
    EXPECT_EQ(service.records().size(), 3u);
}

// A 100 x 60 x 20 block with a rod of radius 10 along x on its top, its
// seam on the +y side: no vertex lies on the rod's crown, so the block's
// vertices span 20 in z while the part spans 30. The overall height is the
// 30, measured up to the crown; a second run finds it covered.
TEST_F(OverallDimensions, ExtentReachesPastTheVertices)
{
    const TopoDS_Shape rod
        = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 30, 20), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0)), 10.0, 100.0).Shape();
    load({ { QStringLiteral("P"), BRepAlgoAPI_Fuse(velto::test::makeBox(100, 60, 20), rod).Shape() } });
    const QString archetype = features.featureGraph(model.parts.front()).archetype;
    ASSERT_TRUE(archetype == QLatin1String("plate") || archetype == QLatin1String("prismatic"))
        << archetype.toStdString();

    QString reply;
    int added = -1;
    bool covered = true;
    interpreter.addOverallDimensions(model.parts.front(), reply, &added, &covered);
    EXPECT_EQ(added, 3) << reply.toStdString();
    EXPECT_NEAR(overallValues(service)[QStringLiteral("overall/length/z")], 30.0, 1e-6);

    interpreter.addOverallDimensions(model.parts.front(), reply, &added, &covered);
    EXPECT_EQ(reply, QStringLiteral("Overall boundary dimensions are already covered"));
    EXPECT_EQ(added, 0);
    EXPECT_EQ(service.records().size(), 3u);
}

// The same block and rod stored as splines, as some CAD systems write every
// surface, the rod's seam turned by 45 degrees: the kernel's plain box
// reaches the rod's control points, well above its crown at z = 30. The
// overall sizes and the box "describe" reports are the body's true extent,
// 100 x 60 x 30.
TEST_F(OverallDimensions, SplineSurfacesAreMeasuredToTheirTrueExtent)
{
    const TopoDS_Shape rod
        = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 30, 20), gp_Dir(1, 0, 0), gp_Dir(0, 1, 1)), 10.0, 100.0).Shape();
    const TopoDS_Shape splines
        = velto::test::freeformCopy(BRepAlgoAPI_Fuse(velto::test::makeBox(100, 60, 20), rod).Shape());
    Bnd_Box loose;
    BRepBndLib::Add(splines, loose, Standard_False);
    ASSERT_GT(loose.CornerMax().Z(), 32.0);
    load({ { QStringLiteral("P"), splines } });

    QString reply;
    int added = -1;
    bool covered = true;
    interpreter.addOverallDimensions(model.parts.front(), reply, &added, &covered);
    EXPECT_EQ(added, 3) << reply.toStdString();
    const std::map<QString, double> values = overallValues(service);
    ASSERT_EQ(values.size(), 3u);
    const double expected[] = { 100.0, 60.0, 30.0 };
    for (int i = 0; i < 3; ++i) {
        const QString key = QStringLiteral("overall/length/") + QLatin1Char("xyz"[i]);
        SCOPED_TRACE(key.toStdString());
        ASSERT_EQ(values.count(key), 1u);
        EXPECT_NEAR(values.at(key), expected[i], 1e-4);
    }
    // The corners to the hundredth; the low ones lie within 1e-6 of zero
    // on either side.
    const QString header = interpreter.execute(QStringLiteral("describe P")).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(
        header.contains(QStringLiteral("; bounding box 100.00 \u00D7 60.00 \u00D7 30.00 mm (X\u00D7Y\u00D7Z), from (")))
        << header.toStdString();
    EXPECT_TRUE(header.endsWith(QStringLiteral(") to (100.00, 60.00, 30.00)."))) << header.toStdString();
}

// The tie rod's round ends carry no vertex; its extreme vertices, seam
// vertices on the hole walls, span about 120.6. Its overall length is the
// 127 between the ends, and a record of the vertex span leaves it missing.
TEST_F(OverallDimensions, TieRodMeasuresEndToEnd)
{
    load({ { QStringLiteral("R"), velto::test::makeTieRod() } });
    ASSERT_EQ(features.featureGraph(model.parts.front()).archetype, QStringLiteral("turned-shaft"));

    QString reply;
    int added = -1;
    interpreter.addOverallDimensions(model.parts.front(), reply, &added);
    ASSERT_EQ(added, 1) << reply.toStdString();
    const velto::DimensionRecord& record = service.records().front();
    EXPECT_EQ(record.intentKey, QStringLiteral("overall/length/z"));
    EXPECT_NEAR(record.modelValue, 127.0, 1e-6);
    // Both ends on the rod's round ends, not on a vertex.
    ASSERT_EQ(record.references.size(), 2u);
    for (const velto::GeometryReference& end : record.references) {
        EXPECT_FALSE(end.id.section(QLatin1Char('/'), -1).startsWith(QLatin1Char('V'))) << end.id.toStdString();
        EXPECT_NEAR(std::abs(end.point.X()), 63.5, 1e-6) << end.id.toStdString();
    }
    EXPECT_NEAR(record.references[0].point.Distance(record.references[1].point), 127.0, 1e-6);

    // The vertex span in its place is a shorter distance: the audit that
    // "dimension validate" reports calls the extent missing, and a second
    // run writes 127 again over the same key. (The validation command itself
    // also draws the part, which takes long on round ends.)
    velto::DimensionRecord shorter = record;
    shorter.modelValue = 120.65;
    ASSERT_TRUE(service.updateDimension(shorter));
    velto::DimensionAuditReport report;
    velto::auditDimensions(report, model, service.records().toVector(), 8, &features, &datums());
    EXPECT_TRUE(report.missing.contains(QStringLiteral("overall/z"))) << report.missing.join(' ').toStdString();
    interpreter.addOverallDimensions(model.parts.front(), reply, &added);
    EXPECT_EQ(added, 0) << reply.toStdString();
    EXPECT_NEAR(overallValues(service).at(QStringLiteral("overall/length/z")), 127.0, 1e-6);
}

// A tie rod as it is made: a rod 7.62 across along z, 127 end to end, with
// a flat eye at each end, 8.89 thick along x and 12.7 wide along y, its end
// rounded to R6.35 about a 6.35 cross hole along x at z = 6.35 and 120.65.
TopoDS_Shape flatEyeTieRod()
{
    TopoDS_Shape rod = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 12.7), gp_Dir(0, 0, 1)), 3.81, 101.6).Shape();
    for (const double centre : { 6.35, 120.65 }) {
        const double inward = centre < 63.5 ? 1.0 : -1.0;
        const TopoDS_Shape flat
            = BRepPrimAPI_MakeBox(gp_Pnt(-4.445, -6.35, std::min(centre, centre + inward * 6.35)), 8.89, 12.7, 6.35)
                  .Shape();
        const TopoDS_Shape round
            = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-4.445, 0, centre), gp_Dir(1, 0, 0)), 6.35, 8.89).Shape();
        rod = BRepAlgoAPI_Fuse(BRepAlgoAPI_Fuse(rod, flat).Shape(), round).Shape();
        rod = BRepAlgoAPI_Cut(
            rod, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-10, 0, centre), gp_Dir(1, 0, 0)), 3.175, 20).Shape())
                  .Shape();
    }
    return rod;
}

// Drawn as a turned part, the tie rod still gets the eyes' thickness and
// width, which no diameter of it gives; without either, the audit that
// "dimension validate" reports calls it missing.
TEST_F(OverallDimensions, ATurnedPartGetsTheExtentsNoDiameterGives)
{
    load({ { QStringLiteral("R"), flatEyeTieRod() } });
    ASSERT_EQ(features.featureGraph(model.parts.front()).archetype, QStringLiteral("turned-shaft"));

    QString reply;
    int added = -1;
    interpreter.addOverallDimensions(model.parts.front(), reply, &added);
    ASSERT_EQ(added, 3) << reply.toStdString();
    std::vector<double> values;
    for (const auto& [key, value] : overallValues(service))
        values.push_back(value);
    std::sort(values.begin(), values.end());
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[0], 8.89, 1e-6);
    EXPECT_NEAR(values[1], 12.7, 1e-6);
    EXPECT_NEAR(values[2], 127.0, 1e-6);
    interpreter.addOverallDimensions(model.parts.front(), reply, &added);
    EXPECT_EQ(reply, QStringLiteral("Overall boundary dimensions are already covered"));

    // The rod's length, 101.6 between the eyes, closes the chain of lengths
    // along the axis with the 127: a single missing length along it would
    // follow from the others.
    const velto::PartIndex& rod = model.parts.front();
    const QString rodLength = interpreter.execute(QStringLiteral("measure distance %1 %2 z")
                                                      .arg(velto::test::vertexAt(rod, gp_Pnt(3.81, 0, 12.7)),
                                                          velto::test::vertexAt(rod, gp_Pnt(3.81, 0, 114.3))));
    ASSERT_TRUE(rodLength.startsWith(QStringLiteral("Distance: 101.6"))) << rodLength.toStdString();
    velto::DimensionAuditReport whole;
    velto::auditDimensions(whole, model, service.records().toVector(), 8, &features, &datums());
    EXPECT_FALSE(whole.missing.contains(QStringLiteral("step-1/length"))) << whole.missing.join(' ').toStdString();

    // Each extent across the axis, left out, is named missing: the lengths
    // along the axis do not stand in for it.
    for (const velto::DimensionRecord& record : service.records()) {
        if (!record.intentKey.startsWith(QLatin1String("overall/length/")) || record.intentKey.endsWith('z'))
            continue;
        SCOPED_TRACE(record.intentKey.toStdString());
        std::vector<velto::DimensionRecord> without;
        for (const velto::DimensionRecord& other : service.records()) {
            if (other.id != record.id)
                without.push_back(other);
        }
        velto::DimensionAuditReport report;
        velto::auditDimensions(report, model, without, 8, &features, &datums());
        EXPECT_FALSE(report.complete);
        EXPECT_TRUE(report.missing.contains(QStringLiteral("overall/") + record.intentKey.back()))
            << report.missing.join(' ').toStdString();
    }
}

// A wireframe and a stray face beside the block in its part: the block's
// extents, not the 300 x 200 x 50 the loose geometry spans.
TEST_F(OverallDimensions, LooseGeometryInThePartIsNotMeasured)
{
    load({ { QStringLiteral("P"), velto::test::makeBlockWithLooseGeometry() } });
    QString reply;
    int added = -1;
    interpreter.addOverallDimensions(model.parts.front(), reply, &added);
    ASSERT_EQ(added, 3) << reply.toStdString();
    const std::map<QString, double> values = overallValues(service);
    EXPECT_NEAR(values.at(QStringLiteral("overall/length/x")), 100.0, 1e-6);
    EXPECT_NEAR(values.at(QStringLiteral("overall/length/y")), 60.0, 1e-6);
    EXPECT_NEAR(values.at(QStringLiteral("overall/length/z")), 20.0, 1e-6);
}

// A part that is only a stray face, beside a solid part: it is left out with
// a note and the solid still gets its sizes, in one plan and on its own.
TEST_F(OverallDimensions, AStrayFacePartIsSkippedWithANote)
{
    const TopoDS_Shape face = BRepBuilderAPI_MakeFace(
        BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 50), gp_Pnt(10, 0, 50), gp_Pnt(10, 10, 50), gp_Pnt(0, 10, 50), true)
            .Wire())
                                  .Face();
    load({ { QStringLiteral("P"), velto::test::makeBoxWithHoles() }, { QStringLiteral("S"), face } });
    const QString note
        = QStringLiteral("part \"S\" is not a solid body (a wireframe or an open shell); it gets no overall size");

    const QString reply = interpreter.execute(QStringLiteral("dimension overall"));
    const qsizetype warnings = reply.indexOf(QLatin1String("\nWarnings:\n"));
    ASSERT_GT(warnings, 0) << reply.toStdString();
    EXPECT_EQ(json(reply.left(warnings)).value(QStringLiteral("items")).toArray().size(), 3) << reply.toStdString();
    EXPECT_EQ(reply.mid(warnings), QStringLiteral("\nWarnings:\nS: ") + note);
    EXPECT_EQ(overallValues(service).size(), 3u);

    EXPECT_EQ(interpreter.execute(QStringLiteral("dimension overall S")), note);
    EXPECT_EQ(overallValues(service).size(), 3u);
}

// Parts with two perpendicular walls that are no angle section get their
// main sizes, and the audit asks for them.
TEST_F(OverallDimensions, PartsThatAreNoAngleGetTheirMainSizes)
{
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        double x, y, z;
    };
    // The part frame orders the axes by the part's own sizes; the three
    // extents are what matters here.
    const Case cases[] = {
        { "frame of four plates", velto::test::makeFrameOfFourPlates(), 292, 711, 813 },
        { "block with a web", velto::test::makeBlockWithWeb(), 100, 131, 200 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load({ { QStringLiteral("P"), c.shape } });
        EXPECT_NE(features.featureGraph(model.parts.front()).archetype, QStringLiteral("angle"));
        const QString reply = interpreter.execute(QStringLiteral("dimension overall"));
        std::vector<double> extents;
        for (const auto& [key, value] : overallValues(service))
            extents.push_back(value);
        std::sort(extents.begin(), extents.end());
        ASSERT_EQ(extents.size(), 3u) << reply.toStdString();
        EXPECT_NEAR(extents[0], c.x, 1e-6);
        EXPECT_NEAR(extents[1], c.y, 1e-6);
        EXPECT_NEAR(extents[2], c.z, 1e-6);
    }
}

// One solid beside a loose face and a loose wire, as some exporters write a
// part: only the solid is a part. The audit asks for its sizes alone, so
// that it can say complete, and the assembly placement finds one part.
TEST_F(OverallDimensions, LooseShellAndWireAreNoPartsForTheAuditOrThePlacement)
{
    const TopoDS_Wire outline
        = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 50), gp_Pnt(35, 0, 50), gp_Pnt(35, 35, 50), gp_Pnt(0, 35, 50), true)
              .Wire();
    const TopoDS_Shape wire
        = BRepBuilderAPI_MakePolygon(gp_Pnt(200, 0, 0), gp_Pnt(260, 0, 0), gp_Pnt(260, 40, 0)).Wire();
    load({ { QStringLiteral("P"), velto::test::makeBox(100, 60, 20) },
        { QStringLiteral("S"), BRepBuilderAPI_MakeFace(outline).Face() }, { QStringLiteral("W"), wire } });

    EXPECT_EQ(interpreter.execute(QStringLiteral("dimension assembly auto")),
        QStringLiteral("Assembly placement needs at least 2 parts"));
    interpreter.execute(QStringLiteral("dimension overall"));
    ASSERT_EQ(overallValues(service).size(), 3u);

    const QJsonObject report = json(interpreter.execute(QStringLiteral("dimension validate")));
    EXPECT_EQ(report.value(QStringLiteral("missing")).toArray(), QJsonArray())
        << QJsonDocument(report).toJson().toStdString();
    EXPECT_EQ(report.value(QStringLiteral("complete")), QJsonValue(true));
    QStringList audited;
    for (const QJsonValue& feature : report.value(QStringLiteral("features")).toArray())
        audited << feature.toObject().value(QStringLiteral("id")).toString();
    EXPECT_EQ(audited, QStringList { QStringLiteral("P/overall") });
}

// A model of one flat face (a surface model, so the face is its body): the
// axis it has no extent along is left out with a note instead of failing
// the plan, and the other two are dimensioned.
TEST_F(OverallDimensions, AFlatBodyLosesOnlyTheAxisItHasNoExtentAlong)
{
    load({ { QStringLiteral("F"),
        BRepBuilderAPI_MakeFace(
            BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, 60, 0), gp_Pnt(0, 60, 0), true)
                .Wire())
            .Face() } });
    ASSERT_EQ(features.featureGraph(model.parts.front()).archetype, QStringLiteral("plate"));
    QString reply;
    int added = -1;
    interpreter.addOverallDimensions(model.parts.front(), reply, &added);
    EXPECT_EQ(added, 2) << reply.toStdString();
    const qsizetype warnings = reply.indexOf(QLatin1String("\nWarnings:\n"));
    ASSERT_GT(warnings, 0) << reply.toStdString();
    EXPECT_EQ(reply.mid(warnings), QStringLiteral("\nWarnings:\npart \"F\" has no extent along z; skipped"));
    const std::map<QString, double> values = overallValues(service);
    EXPECT_NEAR(values.at(QStringLiteral("overall/length/x")), 100.0, 1e-6);
    EXPECT_NEAR(values.at(QStringLiteral("overall/length/y")), 60.0, 1e-6);
}

TEST_F(OverallDimensions, OnlyUncoveredExtentsAreWritten)
{
    load({ { QStringLiteral("P"), velto::test::makeBoxWithHoles() } });
    QString reply;
    interpreter.addOverallDimensions(model.parts.front(), reply);
    QString yId;
    QString xId;
    for (const velto::DimensionRecord& record : service.records()) {
        if (record.intentKey == QLatin1String("overall/length/y"))
            yId = record.id;
        if (record.intentKey == QLatin1String("overall/length/x"))
            xId = record.id;
    }
    ASSERT_FALSE(yId.isEmpty());
    ASSERT_FALSE(xId.isEmpty());

    // With y gone, only y is written again.
    ASSERT_TRUE(service.removeDimension(yId));
    int added = -1;
    bool covered = true;
    interpreter.addOverallDimensions(model.parts.front(), reply, &added, &covered);
    EXPECT_EQ(added, 1) << reply.toStdString();
    EXPECT_FALSE(covered);
    EXPECT_EQ(overallValues(service).size(), 3u);

    // An x record whose value no longer is the extent covers nothing: x is
    // written again over the same key, which adds no record.
    velto::DimensionRecord stale = *service.findDimension(xId);
    stale.modelValue = 90.0;
    ASSERT_TRUE(service.updateDimension(stale));
    interpreter.addOverallDimensions(model.parts.front(), reply, &added, &covered);
    EXPECT_EQ(added, 0) << reply.toStdString();
    EXPECT_FALSE(covered);
    EXPECT_EQ(service.records().size(), 3u);
    EXPECT_NEAR(overallValues(service).at(QStringLiteral("overall/length/x")), 100.0, 1e-6);

    // A dangling record covers nothing either.
    velto::DimensionRecord dangling = *service.findDimension(service.records().front().id);
    dangling.state = velto::DimensionState::Dangling;
    ASSERT_TRUE(service.updateDimension(dangling));
    interpreter.addOverallDimensions(model.parts.front(), reply, &added, &covered);
    EXPECT_FALSE(covered) << reply.toStdString();
    EXPECT_EQ(service.records().size(), 3u);
}

TEST_F(OverallDimensions, UnsupportedPartChangesNothing)
{
    velto::BoxSectionCatalog catalog;
    catalog.sections = { { 50.0, 100.0, 4.0, QStringLiteral("T") } };
    const velto::BoxSectionCatalog previous = velto::boxSectionCatalog();
    velto::setBoxSectionCatalog(catalog);
    load({ { QStringLiteral("T1"), boxTube() } });
    // Recognised once with the catalogue; the cache keeps the answer.
    const QString archetype = features.featureGraph(model.parts.front()).archetype;
    velto::setBoxSectionCatalog(previous);
    ASSERT_EQ(archetype, QStringLiteral("box-section"));

    QString reply;
    int added = -1;
    bool covered = true;
    interpreter.addOverallDimensions(model.parts.front(), reply, &added, &covered);
    EXPECT_EQ(reply,
        QStringLiteral("overall boundary dimensions are supported for plate/prismatic parts; part \"T1\" was "
                       "recognized as \"box-section\""));
    EXPECT_EQ(added, 0);
    EXPECT_FALSE(covered);
    EXPECT_EQ(interpreter.execute(QStringLiteral("dimension overall")), reply);
    EXPECT_TRUE(service.records().empty());
    EXPECT_EQ(service.undoDepth(), 0u);
}

// In an assembly, another part's overall records never cover this part's
// extents, even where the sizes agree.
TEST_F(OverallDimensions, OtherPartsRecordsDoNotCover)
{
    load({ { QStringLiteral("A"), velto::test::makeBoxWithHoles() },
        { QStringLiteral("B"), velto::test::makeBoxWithHoles() } });
    QString reply;
    int added = -1;
    interpreter.addOverallDimensions(model.parts[0], reply, &added);
    EXPECT_EQ(added, 3) << reply.toStdString();
    interpreter.addOverallDimensions(model.parts[1], reply, &added);
    EXPECT_EQ(added, 3) << reply.toStdString();
    const std::map<QString, double> values = overallValues(service);
    EXPECT_EQ(values.size(), 6u);
    EXPECT_EQ(values.count(QStringLiteral("B/overall/length/z")), 1u);
}

TEST(OverallDimensionsHeadless, CommandOnOnePlate)
{
    velto::test::HeadlessSession session(
        stepFile(QStringLiteral("overall-plate.step"), velto::test::makeBoxWithHoles()));
    ASSERT_TRUE(session.isRunning());
    const QString first = session.send(QStringLiteral("dimension overall"));
    const QJsonArray items = json(first).value(QStringLiteral("items")).toArray();
    ASSERT_EQ(items.size(), 3) << first.toStdString();
    QStringList keys;
    for (const QJsonValue& item : items)
        keys << item.toObject().value(QStringLiteral("intentKeys")).toArray().at(0).toString();
    EXPECT_EQ(keys, (QStringList { "overall/length/x", "overall/length/y", "overall/length/z" }));
    EXPECT_EQ(session.send(QStringLiteral("dimension overall")),
        QStringLiteral("Overall boundary dimensions are already covered"));
    EXPECT_EQ(session.send(QStringLiteral("dimension overall nosuch")), QStringLiteral("Unknown part \"nosuch\""));
    EXPECT_EQ(session.send(QStringLiteral("dimension overall a b")), QStringLiteral("Usage: dimension overall [part]"));
    EXPECT_EQ(session.send(QStringLiteral("dimensions list")).count(QLatin1Char('\n')), 2);
    EXPECT_EQ(session.finish(), 0);
}

TEST(OverallDimensionsHeadless, SeveralPartsWarnAboutTheUnsupported)
{
    const QString path = velto::test::tempPath(QStringLiteral("overall-two.step"));
    ASSERT_TRUE(velto::test::writeNamedPartsStep(
        path, { { QStringLiteral("Plate"), velto::test::makeBoxWithHoles() }, { QStringLiteral("Angle"), angle() } }));
    velto::test::HeadlessSession session(path);
    ASSERT_TRUE(session.isRunning());
    const QStringList ids = [&] {
        QStringList list;
        for (const QString& line : session.send(QStringLiteral("list")).split(QLatin1Char('\n')))
            list << line.section(QLatin1Char(' '), 0, 0);
        return list;
    }();
    ASSERT_EQ(ids.size(), 2);
    const QString reply = session.send(QStringLiteral("dimension overall"));
    const qsizetype warnings = reply.indexOf(QLatin1String("\nWarnings:\n"));
    ASSERT_GT(warnings, 0) << reply.toStdString();
    EXPECT_EQ(json(reply.left(warnings)).value(QStringLiteral("items")).toArray().size(), 3) << reply.toStdString();
    EXPECT_EQ(reply.mid(warnings),
        QStringLiteral("\nWarnings:\n%1: overall boundary dimensions are supported for plate/prismatic parts; part "
                       "\"%1\" was recognized as \"angle\"")
            .arg(ids[1]));
    EXPECT_EQ(session.finish(), 0);
}

// The user's road on the tie rod: its holes and overall length dimensioned,
// then drawn. The sheet shows the 127 end to end and never the 120.6 that
// the seam vertices on the hole walls span.
TEST(OverallDimensionsHeadless, TieRodDrawingShowsItsLength)
{
    velto::test::HeadlessSession session(stepFile(QStringLiteral("tie-rod.step"), velto::test::makeTieRod()));
    ASSERT_TRUE(session.isRunning());
    session.send(QStringLiteral("holes dimension"));
    session.send(QStringLiteral("dimension overall"));
    const QJsonObject report = json(session.send(QStringLiteral("drawing report json")));
    ASSERT_EQ(report.value(QStringLiteral("success")), true);
    QStringList texts;
    for (const QJsonValue& dimension :
        report.value(QStringLiteral("projectedDimensions")).toObject().value(QStringLiteral("dimensions")).toArray())
        texts << dimension.toObject().value(QStringLiteral("text")).toString();
    EXPECT_TRUE(texts.contains(QStringLiteral("127"))) << texts.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("114.3"))) << texts.join(QLatin1Char(' ')).toStdString();
    for (const QString& text : texts)
        EXPECT_FALSE(text.startsWith(QLatin1String("120."))) << text.toStdString();
    EXPECT_EQ(session.finish(), 0);
}

TEST(OverallDimensionsHeadless, NoParts)
{
    const velto::test::HeadlessRun run = velto::test::runHeadless(QString(), { QStringLiteral("dimension overall") });
    ASSERT_EQ(run.replies.size(), 1);
    EXPECT_EQ(run.replies.front(), QStringLiteral("No parts are loaded"));
}

} // namespace
