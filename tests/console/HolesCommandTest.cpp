// "holes ..." and "blends dimension" on small parts written to STEP and read
// back: the records the dimensioning runs store, what a second run replaces,
// what it must leave alone and the undo step each run is; then the replies
// end to end through the velto-headless program.
#include "console/CommandInterpreter.h"
#include "core/DimensionProfile.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/DimensionValueText.h"
#include "core/PartIndex.h"
#include "planning/DatumManager.h"
#include "planning/frames/AutoDatums.h"
#include "planning/frames/PartFrames.h"
#include "project/ProjectData.h"
#include "project/ProjectFile.h"
#include "project/Reassociation.h"
#include "project/SourceIdentity.h"
#include "recognition/cache/FeatureCache.h"
#include "session/ModelSession.h"

#include "tests/console/DimensionRecordText.h"
#include "tests/console/QStringPrinter.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRepPrim_Cylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using velto::DimensionRecord;
using velto::test::runHeadless;

// 100 x 40 x 10 plate with four through holes of diameter 6.6 on y = 20 at
// x = 20, 40, 60 and 80.
TopoDS_Shape plateWithFourHoles()
{
    TopoDS_Shape plate = velto::test::makeBox(100.0, 40.0, 10.0);
    for (double x : { 20.0, 40.0, 60.0, 80.0 }) {
        const gp_Ax2 axis(gp_Pnt(x, 20.0, -1.0), gp_Dir(0.0, 0.0, 1.0));
        plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(axis, 3.3, 12.0).Shape()).Shape();
    }
    return plate;
}

// Four 2 x 45 degree chamfers on the vertical edges of a 50 x 40 x 30 block:
// they never meet, so each ends in a bevel-wide edge.
TopoDS_Shape blockWithFourChamfers()
{
    const TopoDS_Shape block = velto::test::makeBox(50.0, 40.0, 30.0);
    BRepFilletAPI_MakeChamfer chamfer(block);
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(block, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int i = 1; i <= edgeFaces.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(i));
        TopoDS_Vertex a;
        TopoDS_Vertex b;
        TopExp::Vertices(edge, a, b);
        if (BRep_Tool::Pnt(a).Distance(BRep_Tool::Pnt(b)) > 29.0
            && std::abs(BRep_Tool::Pnt(a).Z() - BRep_Tool::Pnt(b).Z()) > 29.0)
            chamfer.Add(2.0, 2.0, edge, TopoDS::Face(edgeFaces.FindFromIndex(i).First()));
    }
    return chamfer.Shape();
}

TopoDS_Shape readBack(const TopoDS_Shape& shape, const QString& name)
{
    const QString path = velto::test::tempPath(name + QStringLiteral(".step"));
    EXPECT_TRUE(velto::test::writeStep(shape, path));
    return velto::test::readStepShape(path);
}

// The interpreter over a model of the given parts, with the frames and
// datums the application makes after loading.
class HolesCommand : public ::testing::Test {
protected:
    void load(const std::vector<std::pair<QString, TopoDS_Shape>>& parts)
    {
        velto::ModelIndex built;
        for (const auto& [id, shape] : parts)
            built.addPart(id, id, readBack(shape, id));
        session.loadParts(std::move(built));
        session.setStandardView(QStringLiteral("top"));
        session.setDisplay(&display);
    }

    void TearDown() override { session.setDisplay(nullptr); }

    QString run(const QString& line) { return session.runCommand(line); }

    std::vector<DimensionRecord> withKeyPrefix(const QString& prefix) const
    {
        std::vector<DimensionRecord> found;
        for (const DimensionRecord& record : service.records()) {
            if (record.intentKey.startsWith(prefix))
                found.push_back(record);
        }
        return found;
    }

    // Intent key -> value of every hole dimension of the part.
    std::map<QString, double> holeValues(const QString& partId) const
    {
        std::map<QString, double> values;
        for (const DimensionRecord& record : withKeyPrefix(QStringLiteral("holes/%1/").arg(partId)))
            values[record.intentKey] = record.modelValue;
        return values;
    }

    // "<part>/E<n>" of the entry circle the plan uses for the hole at (x, y):
    // the one position keys name.
    QString holeEdgeAt(const QString& partId, double x) const
    {
        for (const DimensionRecord& record : withKeyPrefix(QStringLiteral("holes/%1/").arg(partId))) {
            if (record.intentKey.endsWith(QLatin1String("/pos/x")) && std::abs(record.modelValue - x) < 1e-6)
                return record.intentKey.section(QLatin1Char('/'), 1, 2);
        }
        ADD_FAILURE() << "no x position of " << x;
        return {};
    }

    velto::test::RecordingDisplay display;
    velto::ModelSession session;
    velto::DimensionService& service = session.dimensionService();
    // Through the session each time: the model's automatic frames come first.
    velto::DatumManager& datums() { return session.datums(); }
    velto::FeatureCache& features = session.features();
    const velto::ModelIndex& model() const { return session.model(); }
};

TEST_F(HolesCommand, PointDistanceMakesOneCalloutAndPositionsFromTheLowestVertices)
{
    load({ { QStringLiteral("p"), plateWithFourHoles() } });
    EXPECT_EQ(run(QStringLiteral("holes dimension positions")),
        QStringLiteral("Created 1 size callout(s) and 5 position dimension(s)"));

    const std::vector<DimensionRecord> sizes = withKeyPrefix(QStringLiteral("holes/p/"));
    ASSERT_EQ(sizes.size(), 6u);
    int calloutCount = 0;
    std::multiset<double> xs;
    std::multiset<double> ys;
    for (const DimensionRecord& record : sizes) {
        SCOPED_TRACE(record.intentKey.toStdString());
        if (record.intentKey.endsWith(QLatin1String("/size"))) {
            ++calloutCount;
            EXPECT_EQ(record.style.quantity, 4);
            EXPECT_NEAR(record.modelValue, 6.6, 1e-6);
            EXPECT_EQ(record.styleName, QStringLiteral("Custom"));
            EXPECT_TRUE(record.styleOverride);
            continue;
        }
        // The common regime: measured in the assembly frame from its datum
        // on the axis.
        EXPECT_EQ(record.coordinateSystemId, QStringLiteral("cs-assembly"));
        EXPECT_EQ(record.ownerPartId, QStringLiteral("p"));
        if (record.intentKey.endsWith(QLatin1String("/pos/x"))) {
            xs.insert(std::round(record.modelValue * 1e6) / 1e6);
            EXPECT_EQ(record.datumId, QStringLiteral("datum-assembly-x"));
        } else {
            ASSERT_TRUE(record.intentKey.endsWith(QLatin1String("/pos/y")));
            ys.insert(std::round(record.modelValue * 1e6) / 1e6);
            EXPECT_EQ(record.datumId, QStringLiteral("datum-assembly-y"));
        }
    }
    EXPECT_EQ(calloutCount, 1);
    EXPECT_EQ(xs, (std::multiset<double> { 20, 40, 60, 80 }));
    EXPECT_EQ(ys, (std::multiset<double> { 20 }));
    EXPECT_EQ(display.presentCount, 1);
}

// A loose wireframe reaching 190 past the block's corner, in the block's own
// part as files carry it: the holes are still positioned from the block (x
// 25 and 75, y 30), not from the wireframe's corner (215, 265, 100).
TEST_F(HolesCommand, PositionsAreMeasuredFromTheSolidNotFromALooseWireframe)
{
    load({ { QStringLiteral("p"), velto::test::makeBlockWithLooseGeometry() } });
    ASSERT_TRUE(session.model().parts.front().hasSolidBody());
    run(QStringLiteral("holes dimension positions"));
    std::multiset<double> xs;
    std::multiset<double> ys;
    for (const DimensionRecord& record : withKeyPrefix(QStringLiteral("holes/p/"))) {
        if (record.intentKey.endsWith(QLatin1String("/pos/x")))
            xs.insert(std::round(record.modelValue * 1e6) / 1e6);
        else if (record.intentKey.endsWith(QLatin1String("/pos/y")))
            ys.insert(std::round(record.modelValue * 1e6) / 1e6);
    }
    EXPECT_EQ(xs, (std::multiset<double> { 25, 75 }));
    EXPECT_EQ(ys, (std::multiset<double> { 30, 30 }));
}

TEST_F(HolesCommand, ModeWordsAndTheStoredStyle)
{
    load({ { QStringLiteral("p"), plateWithFourHoles() } });
    const QString progressive = QStringLiteral("Created 1 size callout(s) and 5 progressive tick(s)");
    const QString positions = QStringLiteral("Created 1 size callout(s) and 5 position dimension(s)");
    struct Case {
        const char* stored; // the setting, or null for none
        const char* line;
        QString reply;
    };
    const Case cases[] = {
        { nullptr, "holes dimension", positions },
        { nullptr, "holes dimension p", positions },
        { nullptr, "HOLES Dimension PROGRESSIVE", progressive },
        { nullptr, "holes dimension Cumulative p", progressive },
        { nullptr, "holes dimension 累進 p", progressive },
        { "Progressive", "holes dimension", progressive },
        { "Progressive", "holes dimension p", progressive },
        { "Progressive", "holes dimension positions p", positions },
        { "Progressive", "holes dimension point-distance", positions },
        { nullptr, "holes dimension p extra words", positions },
        { nullptr, "holes dimension positions q",
            QStringLiteral("Unknown part \"q\" \u2014 use list to see the parts") },
        { nullptr, "holes dimension P", QStringLiteral("Unknown part \"P\" \u2014 use list to see the parts") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        QSettings settings(QStringLiteral("Velto"), QStringLiteral("Velto"));
        if (c.stored)
            settings.setValue(QStringLiteral("dimensions/holePositionStyle"), QString::fromUtf8(c.stored));
        else
            settings.remove(QStringLiteral("dimensions/holePositionStyle"));
        settings.sync();
        EXPECT_EQ(run(QString::fromUtf8(c.line)), c.reply);
        // Whatever the mode, a run leaves one set: 6 records.
        EXPECT_EQ(withKeyPrefix(QStringLiteral("holes/")).size(), 6u);
    }
}

TEST_F(HolesCommand, ProgressiveChainsAreOneGroupPerAxisAndARerunReplacesThem)
{
    load({ { QStringLiteral("p"), plateWithFourHoles() } });
    for (int runNumber = 0; runNumber < 2; ++runNumber) {
        SCOPED_TRACE(runNumber);
        ASSERT_EQ(run(QStringLiteral("holes dimension progressive")),
            QStringLiteral("Created 1 size callout(s) and 5 progressive tick(s)"));
        std::map<QString, std::vector<DimensionRecord>> groups;
        for (const DimensionRecord& record : withKeyPrefix(QStringLiteral("holes/p/"))) {
            if (record.intentKey.contains(QLatin1String("/prog/"))) {
                EXPECT_EQ(record.groupType, velto::DimensionGroupType::Progressive);
                groups[record.groupId].push_back(record);
            }
        }
        ASSERT_EQ(groups.size(), 2u);
        for (auto& [id, ticks] : groups) {
            QString found;
            QString error;
            EXPECT_TRUE(session.interpreter().findProgressiveGroup(id.left(8), found, error)) << error.toStdString();
            EXPECT_EQ(found, id);
            std::sort(ticks.begin(), ticks.end(),
                [](const DimensionRecord& a, const DimensionRecord& b) { return a.groupOrder < b.groupOrder; });
            std::vector<double> values;
            for (const DimensionRecord& tick : ticks)
                values.push_back(std::round(tick.modelValue * 1e6) / 1e6);
            if (ticks.size() == 4) {
                // Ordered along X from the plate's edge.
                EXPECT_EQ(values, (std::vector<double> { 20, 40, 60, 80 }));
                EXPECT_TRUE(ticks.front().intentKey.endsWith(QLatin1String("/prog/x")));
            } else {
                EXPECT_EQ(values, (std::vector<double> { 20 }));
                EXPECT_TRUE(ticks.front().intentKey.endsWith(QLatin1String("/prog/y")));
            }
            EXPECT_EQ(ticks.front().coordinateSystemId, QStringLiteral("cs-assembly"));
        }
    }
    EXPECT_EQ(service.records().size(), 6u);
}

// The plan's chains start at the part's vertex nearest its lower corner,
// (10, 0) on this plate with its corner cut off from (0, 30) to (10, 0); the
// command measures them from the model's lowest vertex along each axis, x = 0.
// The hole level with the first origin at x = 10 still needs its x tick.
TEST_F(HolesCommand, ProgressiveTicksCountFromTheModelsLowestVertex)
{
    TopoDS_Shape plate = velto::test::makeExtrudedPolygon(
        { gp_Pnt(0, 30, 0), gp_Pnt(10, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, 60, 0), gp_Pnt(0, 60, 0) },
        gp_Vec(0, 0, 10));
    for (double x : { 10.0, 50.0 }) {
        const gp_Ax2 axis(gp_Pnt(x, 40.0, -1.0), gp_Dir(0.0, 0.0, 1.0));
        plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(axis, 3.0, 12.0).Shape()).Shape();
    }
    load({ { QStringLiteral("c"), plate } });
    EXPECT_EQ(run(QStringLiteral("holes dimension progressive")),
        QStringLiteral("Created 1 size callout(s) and 3 progressive tick(s)"));
    std::multiset<std::pair<QString, double>> ticks;
    for (const DimensionRecord& record : withKeyPrefix(QStringLiteral("holes/c/"))) {
        if (record.intentKey.contains(QLatin1String("/prog/")))
            ticks.insert({ record.intentKey.right(1), std::round(record.modelValue * 1e6) / 1e6 });
    }
    // Both holes lie on y = 40, one tick for them.
    EXPECT_EQ(ticks, (std::multiset<std::pair<QString, double>> { { "x", 10.0 }, { "x", 50.0 }, { "y", 40.0 } }));
}

// A hole coloured as a precision hole carries the class's position
// tolerance on its positions in both styles; the batch commit of the
// progressive ticks must not strip it while leaving the override flag.
TEST_F(HolesCommand, PrecisionHolePositionsKeepTheirTolerance)
{
    velto::ModelIndex built;
    built.addPart(QStringLiteral("p"), QStringLiteral("p"), readBack(plateWithFourHoles(), QStringLiteral("p")));
    velto::PartIndex& part = built.parts.front();
    velto::FeatureCache recognised;
    const velto::RecognizedHoles& holes = recognised.holes(part);
    ASSERT_EQ(holes.holes.size(), 4u);
    const velto::HoleRecord* second = nullptr;
    for (const velto::HoleRecord& hole : holes.holes) {
        if (std::abs(hole.entryPoint.X() - 40.0) < 1e-6)
            second = &hole;
    }
    ASSERT_NE(second, nullptr);
    for (std::int32_t face : second->faces)
        part.faces[static_cast<std::size_t>(face - 1)].colour = velto::RgbColor { 0.8, 0.2, 0.2 }; // #CC3333
    session.loadParts(std::move(built));
    session.setStandardView(QStringLiteral("top"));

    // Point-distance: the precision hole's own X and Y. Progressive: its X
    // tick, and the one Y tick that all four holes on y = 20 share.
    struct Case {
        const char* line;
        QSet<QString> toleranced; // "<kind>/<axis>@<x of the hole>"
    };
    const Case cases[] = {
        { "holes dimension positions", { QStringLiteral("pos/x@40"), QStringLiteral("pos/y@40") } },
        { "holes dimension progressive", { QStringLiteral("prog/x@40"), QStringLiteral("prog/y@20") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        run(QString::fromUtf8(c.line));
        QSet<QString> toleranced;
        for (const DimensionRecord& record : withKeyPrefix(QStringLiteral("holes/p/"))) {
            if (record.intentKey.endsWith(QLatin1String("/size")))
                continue;
            SCOPED_TRACE(record.intentKey.toStdString());
            if (record.style.toleranceType == velto::ToleranceType::None) {
                EXPECT_FALSE(record.styleOverride);
                continue;
            }
            toleranced.insert(QStringLiteral("%1@%2").arg(
                record.intentKey.section(QLatin1Char('/'), 3), QString::number(record.references.back().point.X())));
            EXPECT_EQ(record.style.toleranceType, velto::ToleranceType::Symmetrical);
            EXPECT_DOUBLE_EQ(record.style.upperTolerance, 0.02);
            EXPECT_DOUBLE_EQ(record.style.lowerTolerance, 0.02);
            EXPECT_EQ(record.style.precision, 2);
            EXPECT_EQ(record.styleName, QStringLiteral("Custom"));
            EXPECT_EQ(record.style.name, QStringLiteral("Custom"));
            EXPECT_TRUE(record.styleOverride);
        }
        EXPECT_EQ(toleranced, c.toleranced);
    }
}

TEST_F(HolesCommand, ARunIsOneUndoStepAndTouchesOnlyItsPart)
{
    load({ { QStringLiteral("P1"), plateWithFourHoles() }, { QStringLiteral("P10"), plateWithFourHoles() } });
    const QStringList empty = velto::test::serviceState(service);
    ASSERT_EQ(run(QStringLiteral("holes dimension")),
        QStringLiteral("Created 2 size callout(s) and 10 position dimension(s)"));
    EXPECT_EQ(holeValues(QStringLiteral("P1")).size(), 6u);
    EXPECT_EQ(holeValues(QStringLiteral("P10")).size(), 6u);
    EXPECT_EQ(service.undoDepth(), 1u);
    const QStringList both = velto::test::serviceState(service);

    std::vector<DimensionRecord> p10Before = withKeyPrefix(QStringLiteral("holes/P10/"));
    ASSERT_EQ(run(QStringLiteral("holes dimension progressive P1")),
        QStringLiteral("Created 1 size callout(s) and 5 progressive tick(s)"));
    const std::vector<DimensionRecord> p10After = withKeyPrefix(QStringLiteral("holes/P10/"));
    ASSERT_EQ(p10After.size(), p10Before.size());
    // Arrangement may move their texts; nothing else of theirs changes.
    for (std::size_t i = 0; i < p10After.size(); ++i) {
        DimensionRecord before = p10Before[i];
        DimensionRecord after = p10After[i];
        before.placement = after.placement = velto::DimensionPlacement();
        EXPECT_EQ(velto::test::recordText(after), velto::test::recordText(before));
    }
    EXPECT_EQ(withKeyPrefix(QStringLiteral("holes/P1/")).size(), 6u);
    EXPECT_EQ(service.undoDepth(), 2u);

    EXPECT_EQ(run(QStringLiteral("undo")), QStringLiteral("Dimension edit undone"));
    EXPECT_EQ(velto::test::serviceState(service), both);
    EXPECT_EQ(run(QStringLiteral("undo")), QStringLiteral("Dimension edit undone"));
    EXPECT_EQ(velto::test::serviceState(service), empty);
}

TEST_F(HolesCommand, APartWithoutHolesLosesItsOldHoleDimensionsAndLeavesNoEmptyUndoStep)
{
    load({ { QStringLiteral("p"), velto::test::makeBox(50, 40, 30) } });
    EXPECT_EQ(run(QStringLiteral("holes dimension")), QStringLiteral("No hole dimensions created"));
    EXPECT_EQ(service.undoDepth(), 0u);
    EXPECT_EQ(display.presentCount, 0);

    // A hole dimension left from an earlier model state goes.
    DimensionRecord old;
    old.intentKey = QStringLiteral("holes/p/E1/size");
    old.references.emplace_back();
    old.references.back().id = QStringLiteral("p/E1");
    ASSERT_TRUE(service.commitDimension(old).ok);
    DimensionRecord user = old;
    user.intentKey.clear();
    ASSERT_TRUE(service.commitDimension(user).ok);
    EXPECT_EQ(run(QStringLiteral("holes dimension p")), QStringLiteral("No hole dimensions created"));
    ASSERT_EQ(service.records().size(), 1u);
    EXPECT_TRUE(service.records().front().intentKey.isEmpty());
}

TEST_F(HolesCommand, DatumRegimes)
{
    load({ { QStringLiteral("p"), plateWithFourHoles() } });
    run(QStringLiteral("holes dimension"));
    const QString edge = holeEdgeAt(QStringLiteral("p"), 40.0);
    const QString bare = edge.section(QLatin1Char('/'), 1);

    struct Step {
        QString line;
        QString reply;
    };
    const Step steps[] = {
        { QStringLiteral("holes datum"), QStringLiteral("All holes use the common datum (no overrides)") },
        { QStringLiteral("holes datum ") + bare, QStringLiteral("Usage: holes datum [<holeId> local|common|auto]") },
        { QStringLiteral("holes datum a b c d"), QStringLiteral("Usage: holes datum [<holeId> local|common|auto]") },
        { QStringLiteral("holes datum F3 local"),
            QStringLiteral("\"F3\" is not a hole edge id (use the hole's entry circle E<n>)") },
        { QStringLiteral("holes datum E99999 local"),
            QStringLiteral("\"E99999\" is not a hole edge id (use the hole's entry circle E<n>)") },
        { QStringLiteral("holes datum %1 sideways").arg(bare),
            QStringLiteral("Usage: holes datum <holeId> local|common|auto") },
        { QStringLiteral("holes datum %1 PART").arg(bare), QStringLiteral("Hole %1 datum regime: local").arg(edge) },
        { QStringLiteral("holes datum"), QStringLiteral("%1  local").arg(edge) },
    };
    for (const Step& step : steps)
        EXPECT_EQ(run(step.line), step.reply) << step.line.toStdString();

    // The local hole is measured in the part's frame from its own datum,
    // without the assembly datum; the others stay common.
    run(QStringLiteral("holes dimension"));
    int local = 0;
    for (const DimensionRecord& record : withKeyPrefix(QStringLiteral("holes/") + edge + QStringLiteral("/pos/"))) {
        ++local;
        EXPECT_EQ(record.coordinateSystemId, velto::partCoordinateSystemId(datums(), QStringLiteral("p")));
        EXPECT_TRUE(record.datumId.isEmpty());
    }
    EXPECT_EQ(local, 1);

    EXPECT_EQ(run(QStringLiteral("holes datum %1 clear").arg(edge)),
        QStringLiteral("Hole %1 reset to the common datum (default)").arg(edge));
    EXPECT_EQ(run(QStringLiteral("holes datum")), QStringLiteral("All holes use the common datum (no overrides)"));
}

// A 100 x 60 x 10 plate with a through hole of diameter 10 at (30, 30) and
// a boss of diameter 12, 10 high, standing on it at (70, 30): the boss's
// circles are circles, but no hole's.
TEST_F(HolesCommand, DatumRegimesOnlyOnTheCirclesOfAHole)
{
    TopoDS_Shape plate = velto::test::makeBox(100.0, 60.0, 10.0);
    plate = BRepAlgoAPI_Cut(
        plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30.0, 30.0, -1.0), gp_Dir(0.0, 0.0, 1.0)), 5.0, 12.0).Shape())
                .Shape();
    plate = BRepAlgoAPI_Fuse(
        plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(70.0, 30.0, 10.0), gp_Dir(0.0, 0.0, 1.0)), 6.0, 10.0).Shape())
                .Shape();
    load({ { QStringLiteral("p"), plate } });
    // The first edge of each kind, by where it lies.
    const auto edgeWhere = [&](const std::function<bool(const velto::EdgeRecord&)>& is) {
        for (const velto::EdgeRecord& edge : model().parts.front().edges) {
            if (is(edge))
                return QStringLiteral("E%1").arg(edge.index);
        }
        return QString();
    };
    const auto circleAt = [&](const gp_Pnt& centre, double radius) {
        return edgeWhere([&](const velto::EdgeRecord& edge) {
            return edge.isCircle && edge.circleCenter.Distance(centre) < 1e-6
                && std::abs(edge.circleRadius - radius) < 1e-6;
        });
    };
    const QString straight
        = edgeWhere([](const velto::EdgeRecord& edge) { return edge.curveKind == velto::CurveKind::Line; });
    const QString bossTop = circleAt(gp_Pnt(70, 30, 20), 6.0);
    const QString bossFoot = circleAt(gp_Pnt(70, 30, 10), 6.0);
    const QString holeTop = circleAt(gp_Pnt(30, 30, 10), 5.0);
    const QString holeFloor = circleAt(gp_Pnt(30, 30, 0), 5.0);
    // The seam of the hole's own wall: an edge of the hole's faces, straight,
    // 5 from the hole's axis at x = y = 30 at both ends.
    const QString seam = edgeWhere([](const velto::EdgeRecord& edge) {
        const auto offAxis = [](const gp_Pnt& p) { return std::hypot(p.X() - 30.0, p.Y() - 30.0); };
        return edge.curveKind == velto::CurveKind::Line && std::abs(offAxis(edge.firstPoint) - 5.0) < 1e-6
            && std::abs(offAxis(edge.lastPoint) - 5.0) < 1e-6;
    });
    for (const QString& id : { straight, seam, bossTop, bossFoot, holeTop, holeFloor })
        ASSERT_FALSE(id.isEmpty());

    // The hole's id is the circle its position dimensions name.
    run(QStringLiteral("holes dimension"));
    const QString hole = holeEdgeAt(QStringLiteral("p"), 30.0).section(QLatin1Char('/'), 1);
    ASSERT_TRUE(hole == holeTop || hole == holeFloor) << hole.toStdString();
    const QString otherEnd = hole == holeTop ? holeFloor : holeTop;

    const auto refused = [](const QString& id) {
        return QStringLiteral("\"%1\" is not a hole edge id (use the hole's entry circle E<n>)").arg(id);
    };
    struct Step {
        QString line;
        QString reply;
    };
    const Step steps[] = {
        { "holes datum " + straight + " local", refused(straight) },
        { "holes datum " + seam + " local", refused(seam) },
        { "holes datum " + bossTop + " common", refused(bossTop) },
        { "holes datum " + bossFoot + " local", refused(bossFoot) },
        { "holes datum " + straight + " auto", refused(straight) },
        { "holes datum", QStringLiteral("All holes use the common datum (no overrides)") },
        // Either end of the hole names it, and the regime is the hole's.
        { "holes datum " + otherEnd + " local",
            QStringLiteral("Hole p/%1 datum regime: local (p/%2 is a circle of this hole)").arg(hole, otherEnd) },
        { "holes datum " + hole + " common", QStringLiteral("Hole p/%1 datum regime: common").arg(hole) },
        { "holes datum", QStringLiteral("p/%1  common").arg(hole) },
    };
    for (const Step& step : steps) {
        EXPECT_EQ(run(step.line), step.reply) << step.line.toStdString();
        EXPECT_EQ(session.lastCommandFailed(), step.reply.startsWith('"')) << step.line.toStdString();
    }

    // One a project of an older build holds on the straight edge can still
    // be taken away.
    datums().setHoleDatumOverride("p/" + straight, velto::HoleDatumRegime::Local, QStringLiteral("user"));
    EXPECT_EQ(run("holes datum " + straight + " auto"),
        QStringLiteral("Hole p/%1 reset to the common datum (default)").arg(straight));
    EXPECT_EQ(run(QStringLiteral("holes datum")), QStringLiteral("p/%1  common").arg(hole));
}

// A 100 x 60 x 10 plate with a through hole of diameter 10 at (30, 30) and a
// blind hole of diameter 8 at (70, 30), 6 deep from the top. A hole's other
// circles (its far end, a blind hole's bottom) set the hole's own regime,
// stored under the id its dimensions read; nothing is stored under the
// circle named.
TEST_F(HolesCommand, ARegimeNamedByAHolesOtherCircleIsTheHoles)
{
    TopoDS_Shape plate = velto::test::makeBox(100.0, 60.0, 10.0);
    plate = BRepAlgoAPI_Cut(
        plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30.0, 30.0, -1.0), gp_Dir(0.0, 0.0, 1.0)), 5.0, 12.0).Shape())
                .Shape();
    plate = BRepAlgoAPI_Cut(
        plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(70.0, 30.0, 4.0), gp_Dir(0.0, 0.0, 1.0)), 4.0, 7.0).Shape())
                .Shape();
    load({ { QStringLiteral("p"), plate } });
    const auto circleAt = [&](const gp_Pnt& centre, double radius) {
        for (const velto::EdgeRecord& edge : model().parts.front().edges) {
            if (edge.isCircle && edge.circleCenter.Distance(centre) < 1e-6
                && std::abs(edge.circleRadius - radius) < 1e-6)
                return QStringLiteral("E%1").arg(edge.index);
        }
        return QString();
    };
    run(QStringLiteral("holes dimension"));
    const QString through = holeEdgeAt(QStringLiteral("p"), 30.0).section(QLatin1Char('/'), 1);
    const QString blind = holeEdgeAt(QStringLiteral("p"), 70.0).section(QLatin1Char('/'), 1);
    const QString throughTop = circleAt(gp_Pnt(30, 30, 10), 5.0);
    const QString throughFloor = circleAt(gp_Pnt(30, 30, 0), 5.0);
    const QString blindBottom = circleAt(gp_Pnt(70, 30, 4), 4.0);
    ASSERT_EQ(blind, circleAt(gp_Pnt(70, 30, 10), 4.0));
    ASSERT_TRUE(through == throughTop || through == throughFloor) << through.toStdString();
    const QString farEnd = through == throughTop ? throughFloor : throughTop;
    ASSERT_FALSE(farEnd.isEmpty() || blindBottom.isEmpty());

    const auto partFramed = [&](const QString& hole) {
        const std::vector<DimensionRecord> positions = withKeyPrefix("holes/p/" + hole + "/pos/");
        EXPECT_FALSE(positions.empty()) << hole.toStdString();
        return std::all_of(positions.begin(), positions.end(), [&](const DimensionRecord& record) {
            return record.coordinateSystemId == velto::partCoordinateSystemId(datums(), QStringLiteral("p"))
                && record.datumId.isEmpty();
        });
    };
    ASSERT_FALSE(partFramed(through));
    ASSERT_FALSE(partFramed(blind));

    struct Step {
        QString line;
        QString reply;
    };
    const Step steps[] = {
        { "holes datum " + farEnd + " local",
            QStringLiteral("Hole p/%1 datum regime: local (p/%2 is a circle of this hole)").arg(through, farEnd) },
        { "holes datum " + blindBottom + " local",
            QStringLiteral("Hole p/%1 datum regime: local (p/%2 is a circle of this hole)").arg(blind, blindBottom) },
        { "holes datum", QStringLiteral("p/%1  local\np/%2  local").arg(through, blind) },
    };
    for (const Step& step : steps) {
        EXPECT_EQ(run(step.line), step.reply) << step.line.toStdString();
        EXPECT_FALSE(session.lastCommandFailed()) << step.line.toStdString();
    }
    // Both holes are measured in the part's frame from their own datum.
    run(QStringLiteral("holes dimension"));
    EXPECT_TRUE(partFramed(through));
    EXPECT_TRUE(partFramed(blind));

    // Common, and back to the default, by the other circles too.
    EXPECT_EQ(run("holes datum " + blindBottom + " common"),
        QStringLiteral("Hole p/%1 datum regime: common (p/%2 is a circle of this hole)").arg(blind, blindBottom));
    run(QStringLiteral("holes dimension"));
    EXPECT_FALSE(partFramed(blind));
    EXPECT_EQ(run("holes datum " + farEnd + " auto"),
        QStringLiteral("Hole p/%1 reset to the common datum (default) (p/%2 is a circle of this hole)")
            .arg(through, farEnd));
    EXPECT_EQ(run(QStringLiteral("holes datum")), QStringLiteral("p/%1  common").arg(blind));

    // One an older build stored under the far end itself goes with the
    // hole's own when the far end is cleared.
    datums().setHoleDatumOverride("p/" + farEnd, velto::HoleDatumRegime::Local, QStringLiteral("user"));
    datums().setHoleDatumOverride("p/" + through, velto::HoleDatumRegime::Local, QStringLiteral("user"));
    EXPECT_EQ(run("holes datum " + farEnd + " clear"),
        QStringLiteral("Hole p/%1 reset to the common datum (default) (p/%2 is a circle of this hole)")
            .arg(through, farEnd));
    EXPECT_EQ(run(QStringLiteral("holes datum")), QStringLiteral("p/%1  common").arg(blind));
}

// A 40 x 40 plate 20 thick with a hole of diameter 10 drilled from each
// side, the two meeting at a circle half way, whose axes are 0.0015 rad
// apart: just over the 0.001 rad within which two axes are one, so the
// recogniser takes them as two holes, while the file writes one circle
// (within 0.008 mm of both) where they meet. The lower hole runs square to
// a bottom face tilted with it, so that every other edge is exact.
TopoDS_Shape plateWithTwoHolesMeetingAtACircle()
{
    const double tilt = 0.0015;
    const gp_Pnt meeting(20.0, 20.0, 10.0);
    const gp_Dir lowerAxis(0.0, -std::sin(tilt), std::cos(tilt));
    // The upper hole entered from the top, the lower one from the bottom:
    // the circle where they meet is the far end of both.
    // Both seams start at (25, 20, 10), square to both axes.
    BRepPrimAPI_MakeCylinder upper(gp_Ax2(gp_Pnt(20.0, 20.0, 21.0), -gp::DZ(), gp::DX()), 5.0, 11.0);
    BRepPrimAPI_MakeCylinder lower(
        gp_Ax2(meeting.Translated(-11.0 * gp_Vec(lowerAxis)), lowerAxis, gp::DX()), 5.0, 11.0);
    BRepBuilderAPI_Sewing sewing(0.01);
    sewing.Add(upper.Cylinder().LateralFace());
    // The upper one's axis points down: its base is the disk above the plate.
    sewing.Add(upper.Cylinder().BottomFace());
    sewing.Add(lower.Cylinder().LateralFace());
    sewing.Add(lower.Cylinder().BottomFace());
    sewing.Perform();
    BRepBuilderAPI_MakeSolid bore(TopoDS::Shell(sewing.SewedShape()));
    TopoDS_Solid cutter = bore.Solid();
    BRepLib::OrientClosedSolid(cutter);

    const gp_Pnt bottom = meeting.Translated(-10.0 * gp_Vec(lowerAxis));
    const TopoDS_Face bottomPlane = BRepBuilderAPI_MakeFace(gp_Pln(bottom, lowerAxis), -100, 100, -100, 100);
    const TopoDS_Shape below
        = BRepPrimAPI_MakeHalfSpace(bottomPlane, bottom.Translated(-50.0 * gp_Vec(lowerAxis))).Solid();
    const TopoDS_Shape plate
        = BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, -5), gp_Pnt(40, 40, 20)).Shape(), below).Shape();
    return BRepAlgoAPI_Cut(plate, cutter).Shape();
}

// A circle two recognised holes share names neither: a regime set or reset
// by it is refused, naming both, and each hole is set by its own id.
TEST_F(HolesCommand, ACircleTwoHolesShareNamesNeither)
{
    load({ { QStringLiteral("p"), plateWithTwoHolesMeetingAtACircle() } });
    ASSERT_EQ(features.holes(model().parts.front()).holes.size(), 2u);
    const auto circleAt = [&](const gp_Pnt& centre) {
        for (const velto::EdgeRecord& edge : model().parts.front().edges) {
            if (edge.isCircle && edge.circleCenter.Distance(centre) < 1e-3 && std::abs(edge.circleRadius - 5.0) < 1e-3)
                return QStringLiteral("E%1").arg(edge.index);
        }
        return QString();
    };
    const QString top = circleAt(gp_Pnt(20, 20, 20));
    const QString shared = circleAt(gp_Pnt(20, 20, 10));
    // Where the lower axis meets the bottom: 10 mm back along it.
    const QString bottom = circleAt(gp_Pnt(20, 20 + 10 * std::sin(0.0015), 10 - 10 * std::cos(0.0015)));
    ASSERT_FALSE(top.isEmpty() || shared.isEmpty() || bottom.isEmpty());
    const QStringList holes = { "p/" + top, "p/" + bottom };

    struct Step {
        QString line;
        QString reply;
        bool failed;
    };
    const QString shares = "\"" + shared + "\" is a circle of 2 holes (";
    const Step steps[] = {
        { "holes datum " + shared + " local", "", true },
        { "holes datum " + shared + " auto", "", true },
        { "holes datum", "All holes use the common datum (no overrides)", false },
        { "holes datum " + top + " local", "Hole p/" + top + " datum regime: local", false },
        { "holes datum " + bottom + " common", "Hole p/" + bottom + " datum regime: common", false },
        { "holes datum " + shared + " auto", "", true },
        { "holes datum", "p/" + top + "  local\np/" + bottom + "  common", false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line.toStdString());
        const QString reply = run(step.line);
        if (step.reply.isEmpty()) {
            // The two holes in either order: the order is the recogniser's.
            EXPECT_TRUE(reply == shares + holes.join(", ") + "): name the hole by its own id"
                || reply == shares + holes[1] + ", " + holes[0] + "): name the hole by its own id")
                << reply.toStdString();
        } else {
            EXPECT_EQ(reply, step.reply);
        }
        EXPECT_EQ(session.lastCommandFailed(), step.failed);
    }
}

TEST_F(HolesCommand, HoleTable)
{
    load({ { QStringLiteral("p"), velto::test::makeBoxWithHoles() }, { QStringLiteral("q"), velto::test::makeBox() } });
    const velto::PartIndex& part = model().parts.front();
    // The hole faces, found from their cylinders.
    auto cylinderFace = [&](double radius) {
        for (const velto::FaceRecord& face : part.faces) {
            if (face.surfaceKind == velto::SurfaceKind::Cylinder && std::abs(face.radius - radius) < 1e-6)
                return QStringLiteral("F%1").arg(face.index);
        }
        ADD_FAILURE() << "no cylinder of radius " << radius;
        return QString();
    };
    const QString through = cylinderFace(5.0);
    const QString blind = cylinderFace(4.0);
    const QString table = run(QStringLiteral("holes p"));
    const QStringList lines = table.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << table.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("p \"p\": 2 hole(s)"));
    // The through hole may be entered from either face; the blind one only
    // from the top.
    const QString throughTop
        = QStringLiteral(
              "plain \u00D810.00 mm, through, depth 20.00, class unclassified, at (25.00, 30.00, 20.00) dir (0.000, "
              "0.000, -1.000), faces: ")
        + through;
    const QString throughBottom
        = QStringLiteral(
              "plain \u00D810.00 mm, through, depth 20.00, class unclassified, at (25.00, 30.00, 0.00) dir (0.000, "
              "0.000, 1.000), faces: ")
        + through;
    const QString blindLine
        = QStringLiteral(
              "plain \u00D88.00 mm, blind, depth 10.00, class unclassified, at (75.00, 30.00, 20.00) dir (0.000, "
              "0.000, -1.000), faces: ")
        + blind;
    const QStringList bodies { lines[1].mid(6), lines[2].mid(6) };
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("  H1  ")));
    EXPECT_TRUE(lines[2].startsWith(QLatin1String("  H2  ")));
    EXPECT_TRUE(bodies.contains(blindLine)) << table.toStdString();
    EXPECT_TRUE(bodies.contains(throughTop) || bodies.contains(throughBottom)) << table.toStdString();

    EXPECT_EQ(run(QStringLiteral("holes q")), QStringLiteral("q \"q\": no holes"));
    EXPECT_EQ(run(QStringLiteral("holes")).split(QLatin1Char('\n')).size(), 4);
    EXPECT_EQ(run(QStringLiteral("holes r")), QStringLiteral("Unknown part \"r\" \u2014 use list to see the parts"));
}

// 100 x 100 x 10 plate with six through holes of diameter 8 on a circle of
// diameter 60 about (50, 50), the first at angle 0.
TopoDS_Shape plateWithHoleCircle()
{
    TopoDS_Shape plate = velto::test::makeBox(100.0, 100.0, 10.0);
    for (int i = 0; i < 6; ++i) {
        const double angle = i * M_PI / 3.0;
        const gp_Ax2 axis(gp_Pnt(50.0 + 30.0 * std::cos(angle), 50.0 + 30.0 * std::sin(angle), -1.0), gp_Dir(0, 0, 1));
        plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(axis, 4.0, 12.0).Shape()).Shape();
    }
    return plate;
}

TEST_F(HolesCommand, PatternLinesOfTheTable)
{
    load({ { QStringLiteral("row"), plateWithFourHoles() }, { QStringLiteral("circle"), plateWithHoleCircle() } });
    const QStringList row = run(QStringLiteral("holes row")).split(QLatin1Char('\n'));
    ASSERT_EQ(row.size(), 6);
    EXPECT_EQ(row[0], QStringLiteral("row \"row\": 4 hole(s)"));
    EXPECT_EQ(row[5],
        QStringLiteral("  P1  linear: 4 x \u00D86.60, pitch 20.00 mm along (1.000, 0.000, 0.000) (H1 H2 H3 H4)"));
    const QStringList circle = run(QStringLiteral("holes circle")).split(QLatin1Char('\n'));
    ASSERT_EQ(circle.size(), 8);
    // sin 60 x 30 = 25.98 below and above the centre.
    EXPECT_TRUE(
        circle[1].startsWith(QStringLiteral("  H1  plain \u00D88.00 mm, through, depth 10.00, class unclassified, "
                                            "at (35.00, 24.02, 0.00) dir (0.000, 0.000, 1.000), faces: F")))
        << circle[1].toStdString();
    EXPECT_EQ(circle[7],
        QStringLiteral(
            "  P1  circular: 6 x \u00D88.00 on PCD \u00D860.00, pitch 60.0\u00B0, center (50.00, 50.00, 0.00) "
            "(H1 H2 H3 H4 H5 H6)"));
}

// A blind hole of diameter 6.35 (kept as 6.3499999999999996) and depth
// 12.25 in a block whose four vertical edges are rounded to R2.459: the
// callout's depth and the fillet note follow the rule of the diameter beside
// them, one decimal by default and two when the style says two, and the
// rounding acts on the decimal value (6.35 is never 6.3).
TEST_F(HolesCommand, CalloutNumbersFollowTheStyleOfTheSheet)
{
    const TopoDS_Shape box = velto::test::makeBox(60.0, 40.0, 20.0);
    BRepFilletAPI_MakeFillet fillet(box);
    for (TopExp_Explorer it(box, TopAbs_EDGE); it.More(); it.Next()) {
        TopoDS_Vertex a;
        TopoDS_Vertex b;
        TopExp::Vertices(TopoDS::Edge(it.Current()), a, b);
        if (std::abs(BRep_Tool::Pnt(a).Z() - BRep_Tool::Pnt(b).Z()) > 19.0)
            fillet.Add(2.459, TopoDS::Edge(it.Current()));
    }
    const TopoDS_Shape hole
        = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30, 20, 20 - 12.25), gp_Dir(0, 0, 1)), 6.35 / 2.0, 13.0).Shape();
    load({ { QStringLiteral("b"), BRepAlgoAPI_Cut(fillet.Shape(), hole).Shape() } });

    const auto texts = [&] {
        QStringList found;
        for (DimensionRecord record : service.records()) {
            if (record.intentKey.endsWith(QLatin1String("/size"))
                || record.intentKey.endsWith(QLatin1String("/blend"))) {
                velto::applyDefaultValueSymbol(record);
                found << velto::formatDimensionValue(record);
            }
        }
        found.sort();
        return found;
    };
    run(QStringLiteral("holes dimension"));
    run(QStringLiteral("blends dimension"));
    EXPECT_EQ(texts(), (QStringList { QStringLiteral("4-R2.5"), QStringLiteral("\u00D86.4 depth 12.3") }));

    velto::DimensionStyle twoDecimals = service.currentStyle();
    twoDecimals.precision = 2;
    service.setCurrentStyle(twoDecimals, false);
    run(QStringLiteral("holes dimension"));
    run(QStringLiteral("blends dimension"));
    EXPECT_EQ(texts(), (QStringList { QStringLiteral("4-R2.46"), QStringLiteral("\u00D86.35 depth 12.25") }));
}

TEST_F(HolesCommand, BlendCalloutsAreOneNotePerGroupAndARerunReplacesOnlyItsPart)
{
    load({ { QStringLiteral("P1"), blockWithFourChamfers() }, { QStringLiteral("P10"), blockWithFourChamfers() },
        { QStringLiteral("box"), velto::test::makeBox(50, 40, 30) } });
    EXPECT_EQ(run(QStringLiteral("blends dimension box")), QStringLiteral("No chamfer/fillet dimensions created"));
    EXPECT_EQ(service.undoDepth(), 0u);
    EXPECT_EQ(run(QStringLiteral("blends dimension")), QStringLiteral("Created 2 chamfer/fillet callout(s)"));
    EXPECT_EQ(service.undoDepth(), 1u);

    auto calloutsOf = [&](const QString& partId) {
        std::vector<DimensionRecord> found;
        for (const DimensionRecord& record : service.records()) {
            if (!record.references.empty() && record.references.front().id.startsWith(partId + QLatin1Char('/')))
                found.push_back(record);
        }
        return found;
    };
    const std::vector<DimensionRecord> p10 = calloutsOf(QStringLiteral("P10"));
    ASSERT_EQ(p10.size(), 1u);
    const DimensionRecord& note = p10.front();
    EXPECT_EQ(note.style.valueOverride, QStringLiteral("4-C2"));
    EXPECT_EQ(note.styleName, QStringLiteral("Custom"));
    EXPECT_EQ(note.source, QStringLiteral("rule"));
    EXPECT_EQ(note.intentKey, note.featureId + QStringLiteral("/blend"));
    EXPECT_TRUE(note.placement.hasDirection);
    ASSERT_EQ(note.measurementPoints.size(), 1u);
    EXPECT_GE(note.measurementPoints[0].Distance(note.placement.textPosition), 16.0 - 1e-9);

    for (const char* line : { "blends dimension P1", "chamfers dimension P1" }) {
        SCOPED_TRACE(line);
        EXPECT_EQ(run(QString::fromUtf8(line)), QStringLiteral("Created 1 chamfer/fillet callout(s)"));
        EXPECT_EQ(calloutsOf(QStringLiteral("P1")).size(), 1u);
        const std::vector<DimensionRecord> kept = calloutsOf(QStringLiteral("P10"));
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(velto::test::recordText(kept.front()), velto::test::recordText(note));
    }
    EXPECT_EQ(service.records().size(), 2u);
    const QStringList before = velto::test::serviceState(service);
    run(QStringLiteral("blends dimension"));
    EXPECT_EQ(run(QStringLiteral("undo")), QStringLiteral("Dimension edit undone"));
    EXPECT_EQ(velto::test::serviceState(service), before);
}

// The test parts: every recognised hole gets its callout and positions and
// every anchored blend group its note, without a failure on the way. The
// expected counts are the parts' holes and blend groups as listed by hand.
// A 60 x 40 x 12 block about the origin with through holes of diameter 6
// at (-15, 0) and 10 at (15, 0).
TopoDS_Shape twoHoleBlock()
{
    TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-30.0, -20.0, 0.0), gp_Pnt(30.0, 20.0, 12.0)).Shape();
    for (const auto& [x, radius] : { std::pair { -15.0, 3.0 }, std::pair { 15.0, 5.0 } })
        block = BRepAlgoAPI_Cut(
            block, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 0.0, -1.0), gp::DZ()), radius, 14.0).Shape())
                    .Shape();
    return block;
}

void saveRegimes(velto::ModelSession& session, const QString& step, const QString& project)
{
    velto::ProjectData content;
    content.globalStyle = session.dimensionStyle();
    content.holeDatumOverrides = session.datums().holeDatumOverrides();
    QString error;
    ASSERT_TRUE(velto::writeProjectFile(project, step, content, session.model(), error)) << error.toStdString();
}

void openProject(velto::ModelSession& session, const QString& step, const QString& project)
{
    QString error;
    velto::ProjectData read;
    ASSERT_TRUE(velto::readProjectFile(project, read, error)) << error.toStdString();
    velto::StepSourceIdentity source;
    ASSERT_TRUE(session.openStepFile(step, error)) << error.toStdString();
    ASSERT_TRUE(velto::captureStepSourceIdentity(step, source, error)) << error.toStdString();
    velto::ReassociationResult restored;
    ASSERT_TRUE(session.restoreProject(read, source, restored, error)) << error.toStdString();
}

// The Ø10 hole of the block set local by its far circle and saved; the
// project reopened on the block moved 10 mm along X, whose circles are
// none of those saved: the entry dangles. Moved in its geometry, the block
// keeps its part id, so the dangling entry has the id of the moved hole;
// moved by its placement in an assembly, the part has another id. Whatever
// a line answers is what `holes datum` then lists, and what the project
// saved after it lists when it is opened again.
TEST(HolesDanglingRegime, EveryReplySaysWhatTheListAndTheSavedProjectHold)
{
    const QString dir = velto::test::tempPath(QStringLiteral("dangling-regime"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString original = dir + "/block.step";
    ASSERT_TRUE(velto::test::writeNamedPartsStep(original, { { "Block", twoHoleBlock() } }));
    QString far;
    QString old;
    {
        velto::ModelSession session;
        QString error;
        ASSERT_TRUE(session.openStepFile(original, error)) << error.toStdString();
        const velto::PartIndex& part = session.model().parts.front();
        QStringList circles;
        for (const velto::EdgeRecord& edge : part.edges) {
            if (edge.isCircle && std::abs(edge.circleRadius - 5.0) < 1e-9
                && std::abs(edge.circleCenter.X() - 15.0) < 1e-9)
                circles << QStringLiteral("E%1").arg(edge.index);
        }
        ASSERT_EQ(circles.size(), 2) << circles.join(' ').toStdString();
        session.runCommand("holes datum " + circles[0] + " local");
        ASSERT_EQ(session.datums().holeDatumOverrides().size(), 1u);
        old = session.datums().holeDatumOverrides().front().holeId;
        // The circle that is not the hole's id, as the user named it.
        far = old.section('/', 1) == circles[0] ? circles[1] : circles[0];
        saveRegimes(session, original, dir + "/block.vlt");
    }
    const QString oldPart = old.section('/', 0, 0);
    const QString holeEdge = old.section('/', 1);

    gp_Trsf alongX;
    alongX.SetTranslation(gp_Vec(10.0, 0.0, 0.0));
    const QString geometryMoved = dir + "/geometry-moved.step";
    const QString placedMoved = dir + "/placed-moved.step";
    ASSERT_TRUE(velto::test::writeNamedPartsStep(
        geometryMoved, { { "Block", BRepBuilderAPI_Transform(twoHoleBlock(), alongX, true).Shape() } }));
    ASSERT_TRUE(velto::test::writeAssemblyStep(
        placedMoved, "Moved", { { "Block", twoHoleBlock(), { gp_Vec(10.0, 0.0, 0.0) } } }));

    const QString none = QStringLiteral("All holes use the common datum (no overrides)");
    const QString stays = old + "  local  dangling";
    for (const QString& step : { geometryMoved, placedMoved }) {
        QString part;
        {
            velto::ModelSession session;
            openProject(session, step, dir + "/block.vlt");
            ASSERT_EQ(session.model().parts.size(), 1u);
            part = session.model().parts.front().id;
            EXPECT_EQ(session.runCommand("holes datum"), stays);
        }
        const bool sameId = part == oldPart;
        ASSERT_EQ(sameId, step == geometryMoved) << part.toStdString();
        // The moved hole keeps the edge number of its id: the part's shape
        // is the same but for the move.
        const QString hole = part + "/" + holeEdge;
        const QString byFar = " (" + part + "/" + far + " is a circle of this hole)";
        const QString removed = "Removed the dangling entry " + old + ": it applied to no hole of this model";

        struct Row {
            QString line;
            QString reply;
            QString listed;
            bool failed = false;
        };
        const QString byFarReset = sameId
            ? QString(removed + byFar)
            : QString("Hole " + hole + " already uses the common datum (default); nothing was reset" + byFar
                + ". The dangling entry " + old + " applies to no hole of this model; a reset naming it removes it");
        const QString byOldLocal = sameId
            ? QString("Hole " + hole + " datum regime: local")
            : QString(old
                + " is a dangling entry: its circle is not in this model, so it applies to no hole; "
                  "\"holes datum "
                + old + " auto\" removes it");
        const std::vector<Row> rows = {
            // The reset names the moved hole: an entry of its id goes, dangling
            // or not; without one, nothing does, and the reply says so.
            { "holes datum " + far + " auto", byFarReset, sameId ? none : stays },
            { "holes datum " + far + " clear", byFarReset, sameId ? none : stays },
            // Named by its own id, the dangling entry goes.
            { "holes datum " + old + " default", removed, none },
            { "holes datum " + far + " common", "Hole " + hole + " datum regime: common" + byFar,
                stays + "\n" + hole + "  common" },
            { "holes datum " + far + " local", "Hole " + hole + " datum regime: local" + byFar,
                stays + "\n" + hole + "  local" },
            // A regime on the dangling entry's own id: the moved hole's where
            // the id is that hole's, else refused.
            { "holes datum " + old + " local", byOldLocal, sameId ? QString(stays + "\n" + hole + "  local") : stays,
                !sameId },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(QString(QFileInfo(step).fileName() + ": " + row.line).toStdString());
            const QString saved = dir + "/after.vlt";
            {
                velto::ModelSession session;
                openProject(session, step, dir + "/block.vlt");
                EXPECT_EQ(session.runCommand(row.line), row.reply);
                EXPECT_EQ(session.lastCommandFailed(), row.failed);
                EXPECT_EQ(session.runCommand("holes datum"), row.listed);
                saveRegimes(session, step, saved);
            }
            velto::ModelSession reopened;
            openProject(reopened, step, saved);
            EXPECT_EQ(reopened.runCommand("holes datum"), row.listed);
        }
    }
}

TEST(HolesRealFiles, HoleAndBlendDimensioning)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    struct Case {
        const char* file;
        QString positions;
        QString progressive;
        QString blends;
    };
    const Case cases[] = {
        { "nist_ctc_01_asme1_ap242.stp", QStringLiteral("Created 3 size callout(s) and 11 position dimension(s)"),
            QStringLiteral("Created 3 size callout(s) and 11 progressive tick(s)"),
            QStringLiteral("Created 5 chamfer/fillet callout(s)\nWarnings:\nchamfer-group-B: no bevel-width edge to "
                           "anchor\nchamfer-group-C: no bevel-width edge to anchor\nfillet-group-E: no arc edge of "
                           "radius 5 to anchor") },
        { "ANC101.stp", QStringLiteral("Created 5 size callout(s) and 22 position dimension(s)"),
            QStringLiteral("Created 5 size callout(s) and 22 progressive tick(s)"),
            QStringLiteral("Created 3 chamfer/fillet callout(s)") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const velto::test::RealStepFile& file = velto::test::realStepFile(QString::fromUtf8(c.file));
        ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
        velto::ModelSession session;
        session.loadParts(file.model());
        CommandInterpreter& interpreter = session.interpreter();

        EXPECT_EQ(interpreter.execute(QStringLiteral("holes dimension positions")), c.positions);
        EXPECT_EQ(interpreter.execute(QStringLiteral("holes dimension progressive")), c.progressive);
        EXPECT_EQ(interpreter.execute(QStringLiteral("blends dimension")), c.blends);
    }
}

const QString kHolesUsage = QStringLiteral(
    "Usage: holes [part] | holes dimension [part] | holes centerline [off] | holes datum [<holeId> local|common|auto]");

QString writeFixture(const TopoDS_Shape& shape, const QString& name)
{
    const QString path = velto::test::tempPath(name);
    EXPECT_TRUE(velto::test::writeStep(shape, path));
    return path;
}

int lineCount(const QString& reply)
{
    return static_cast<int>(reply.split(QLatin1Char('\n')).size());
}

TEST(HolesHeadless, CenterlinesWorkWithoutAModel)
{
    const QStringList lines { QStringLiteral("holes centerline"), QStringLiteral("holes CENTERLINE OFF"),
        QStringLiteral("holes centerline a b"), QStringLiteral("holes centerline on"), QStringLiteral("holes"),
        QStringLiteral("holes dimension"), QStringLiteral("blends dimension") };
    const velto::test::HeadlessRun run = runHeadless(QString(), lines);
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QStringList expected { QStringLiteral("Displayed 0 hole centerline(s)"),
        QStringLiteral("Hole centerlines removed"), QStringLiteral("Usage: holes centerline [off]"),
        QStringLiteral("Usage: holes centerline [off]"), QStringLiteral("No model loaded"),
        QStringLiteral("No model loaded"), QStringLiteral("No model loaded") };
    EXPECT_EQ(run.replies, expected);
}

// The 100 x 60 x 20 block: a through hole of diameter 10 at (25, 30) and a
// blind one of diameter 8 at (75, 30).
TEST(HolesHeadless, HoledBlock)
{
    velto::test::HeadlessSession session(
        writeFixture(velto::test::makeBoxWithHoles(), QStringLiteral("holed-block.step")));
    const QString partId = session.send(QStringLiteral("list")).section(QLatin1Char(' '), 0, 0);
    ASSERT_FALSE(partId.isEmpty());

    struct Step {
        QString line;
        QString reply;
    };
    const Step steps[] = {
        { QStringLiteral("holes datum F3 local"),
            QStringLiteral("\"F3\" is not a hole edge id (use the hole's entry circle E<n>)") },
        { QStringLiteral("holes datum"), QStringLiteral("All holes use the common datum (no overrides)") },
        { QStringLiteral("holes a b"), kHolesUsage },
        { QStringLiteral("holes nowhere"),
            QStringLiteral("Unknown part \"nowhere\" \u2014 use list to see the parts") },
        { QStringLiteral("blends dimension"), QStringLiteral("No chamfer/fillet dimensions created") },
        { QStringLiteral("blends"), QStringLiteral("Usage: blends dimension [part]") },
        { QStringLiteral("chamfers dimension a b"), QStringLiteral("Usage: blends dimension [part]") },
        { QStringLiteral("holes dimension"), QStringLiteral("Created 2 size callout(s) and 4 position dimension(s)") },
    };
    for (const Step& step : steps)
        EXPECT_EQ(session.send(step.line), step.reply) << step.line.toStdString();
    const QString first = session.send(QStringLiteral("dimensions list"));
    EXPECT_EQ(lineCount(first), 6) << first.toStdString();

    // Dimensioning again replaces the set.
    EXPECT_EQ(session.send(QStringLiteral("holes dimension ") + partId),
        QStringLiteral("Created 2 size callout(s) and 4 position dimension(s)"));
    const QString second = session.send(QStringLiteral("dimensions list"));
    EXPECT_EQ(lineCount(second), 6);

    // Progressive: two ticks along X and two along Y, in groups; a rerun
    // keeps one set.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(session.send(QStringLiteral("holes dimension progressive")),
            QStringLiteral("Created 2 size callout(s) and 4 progressive tick(s)"));
        EXPECT_EQ(lineCount(session.send(QStringLiteral("dimensions list"))), 6);
    }
    // One undo step per run: back to the point-distance set.
    EXPECT_EQ(session.send(QStringLiteral("undo")), QStringLiteral("Dimension edit undone"));
    EXPECT_EQ(session.send(QStringLiteral("undo")), QStringLiteral("Dimension edit undone"));
    EXPECT_EQ(session.send(QStringLiteral("dimensions list")), second);
    EXPECT_EQ(session.finish(), 0);
}

// A 170 x 120 x 70 block with a bolt circle of four counterbored Ø9 holes
// on its centre lines (x 45, 85, 125; y 20, 60, 100) around a counterbored
// Ø20 bore at (85, 60): the bore shares both its coordinates with the
// circle. In either style the run succeeds quietly and both hole groups have
// their position in the audit.
TEST(HolesHeadless, ABoltCircleAroundABoreGivesEveryHoleGroupItsPosition)
{
    TopoDS_Shape block = velto::test::makeBox(170.0, 120.0, 70.0);
    auto counterbored = [&block](double x, double y, double hole, double bore, double depth) {
        const TopoDS_Shape through
            = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -1), gp_Dir(0, 0, 1)), hole / 2.0, 72).Shape();
        const TopoDS_Shape counterbore
            = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, 70.0 - depth), gp_Dir(0, 0, 1)), bore / 2.0, depth + 1)
                  .Shape();
        block = BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(block, through).Shape(), counterbore).Shape();
    };
    for (const auto& [x, y] : { std::pair { 125.0, 60.0 }, { 85.0, 100.0 }, { 45.0, 60.0 }, { 85.0, 20.0 } })
        counterbored(x, y, 9.0, 15.0, 10.0);
    counterbored(85.0, 60.0, 20.0, 32.0, 15.0);
    velto::test::HeadlessSession session(writeFixture(block, QStringLiteral("bolt-circle-bore.step")));

    struct Style {
        const char* line;
        const char* reply;
    };
    const Style styles[] = {
        { "holes dimension progressive", "Created 2 size callout(s) and 6 progressive tick(s)" },
        // Each callout measures an offset once: three along x and three
        // along y for the circle, two for the bore.
        { "holes dimension point-distance", "Created 2 size callout(s) and 8 position dimension(s)" },
    };
    for (const Style& style : styles) {
        SCOPED_TRACE(style.line);
        EXPECT_EQ(session.send(QString::fromLatin1(style.line)), QString::fromLatin1(style.reply));
        const QJsonObject audit
            = QJsonDocument::fromJson(session.send(QStringLiteral("dimension validate")).toUtf8()).object();
        int groups = 0;
        for (const QJsonValue& feature : audit.value(QStringLiteral("features")).toArray()) {
            if (feature[QStringLiteral("kind")] != QStringLiteral("holeGroup"))
                continue;
            ++groups;
            EXPECT_EQ(feature[QStringLiteral("position")], QStringLiteral("ok"))
                << feature[QStringLiteral("id")].toString().toStdString();
            EXPECT_EQ(feature[QStringLiteral("size")], QStringLiteral("ok"));
        }
        EXPECT_EQ(groups, 2);
    }
    EXPECT_EQ(session.finish(), 0);
}

TEST(HolesHeadless, ChamferedBlock)
{
    velto::test::HeadlessSession session(writeFixture(blockWithFourChamfers(), QStringLiteral("chamfers.step")));
    EXPECT_EQ(session.send(QStringLiteral("holes dimension")), QStringLiteral("No hole dimensions created"));
    EXPECT_EQ(session.send(QStringLiteral("dimensions list")), QStringLiteral("No dimensions"));
    for (const char* line : { "blends dimension", "CHAMFERS dimension" }) {
        EXPECT_EQ(session.send(QString::fromUtf8(line)), QStringLiteral("Created 1 chamfer/fillet callout(s)"));
        const QString list = session.send(QStringLiteral("dimensions list"));
        EXPECT_EQ(lineCount(list), 1) << list.toStdString();
        EXPECT_TRUE(list.contains(QLatin1String("4-C2"))) << list.toStdString();
    }
    EXPECT_EQ(session.finish(), 0);
}

} // namespace

// The AS1 assembly as another exporter writes it, every cylinder a spline
// surface and every circle a spline curve some 2.6e-5 off round. Its plate
// has the six Ø10 through holes of the analytic copy (trj3_as1-tc-214.stp):
// entered from the top face z = 20, 20 deep, at the same centres. Slow to
// read, so one run.
TEST(HolesHeadless, SplineCylindersOfTheAs1Assembly)
{
    VELTO_REQUIRE_REAL_STEP_EXTRA_FILES();
    const QString path = QDir(velto::test::realStepExtraDir()).filePath(QStringLiteral("as1-oc-214.stp"));
    const QString plate = QStringLiteral("0:1:1:1:3");
    const velto::test::HeadlessRun run = runHeadless(path,
        { QStringLiteral("holes ") + plate, QStringLiteral("measure radius %1/E5").arg(plate),
            QStringLiteral("measure diameter %1/E5").arg(plate), QStringLiteral("query %1/E5").arg(plate),
            QStringLiteral("measure axis %1/F6 %1/F8").arg(plate),
            QStringLiteral("measure smart %1/E5 %1/E9").arg(plate) });
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.replies.size(), 6);

    QStringList holes = run.replies[0].split(QLatin1Char('\n'));
    ASSERT_EQ(holes.size(), 7) << run.replies[0].toStdString();
    EXPECT_EQ(holes.takeFirst(), QStringLiteral("0:1:1:1:3 \"plate_1\": 6 hole(s)"));
    QSet<QString> centres;
    for (QString hole : holes) {
        // A fitted axis carries noise far below the third decimal, of
        // either sign.
        hole.replace(QLatin1String("-0.000"), QLatin1String("0.000"));
        EXPECT_TRUE(hole.contains(QStringLiteral("plain Ø10.00 mm, through, depth 20.00"))
            && hole.contains(QLatin1String("dir (0.000, 0.000, -1.000)")))
            << hole.toStdString();
        centres.insert(hole.section(QLatin1String(" at "), 1).section(QLatin1String(" dir"), 0, 0));
    }
    EXPECT_EQ(centres,
        (QSet<QString> { "(25.00, 75.00, 20.00)", "(47.50, 62.01, 20.00)", "(47.50, 87.99, 20.00)",
            "(132.50, 62.01, 20.00)", "(132.50, 87.99, 20.00)", "(155.00, 75.00, 20.00)" }));

    EXPECT_TRUE(run.replies[1].startsWith(QLatin1String("Radius: 5 [dimension "))) << run.replies[1].toStdString();
    EXPECT_TRUE(run.replies[2].startsWith(QLatin1String("Diameter: 10 [dimension "))) << run.replies[2].toStdString();
    EXPECT_TRUE(run.replies[3].startsWith(
        QLatin1String("E5 (plate_1): circle, length 15.71 mm, radius 5.00 mm, center (47.50, 87.99, 20.00)")))
        << run.replies[3].toStdString();
    // The holes at (47.50, 87.99) and (47.50, 62.01): 2 x 15 sin 60°.
    EXPECT_TRUE(run.replies[4].startsWith(QLatin1String("Axis distance: 26 [dimension ")))
        << run.replies[4].toStdString();
    // Two rims are two circles: their centres (47.50, 87.99) and (132.50,
    // 62.01) lie 88.88 apart.
    EXPECT_TRUE(run.replies[5].startsWith(QLatin1String("Center distance: 88.9 [dimension ")))
        << run.replies[5].toStdString();
}
