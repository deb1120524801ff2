// "profile" and the rolled-section and turned-shaft dimensioning it sends
// parts to: replies end to end through velto-headless, and the records they
// write (sides, offsets, views, frames, keys) through the model session
// velto-headless runs.
#include "console/CommandInterpreter.h"
#include "console/ProfileRepeats.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/LengthMeasurements.h"
#include "core/PartIndex.h"
#include "core/roughness/SurfaceRoughnessStore.h"
#include "planning/DatumManager.h"
#include "planning/frames/AutoDatums.h"
#include "planning/frames/PartFrames.h"
#include "recognition/cache/FeatureCache.h"
#include "recognition/steel/BentSheet.h"
#include "recognition/steel/BoxSection.h"
#include "session/ModelSession.h"

#include "tests/console/DimensionRecordText.h"
#include "tests/console/QStringPrinter.h"
#include "tests/recognition/ProfileFixtures.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>

using velto::DimensionRecord;

namespace {

// Legs along X (50) and Y (100), 5 thick, 200 long along +Z. Leg A is the
// larger outer face, x = 0 (normal -X); leg B is y = 0 (normal -Y).
TopoDS_Shape plainAngle()
{
    return velto::test::makeExtrudedPolygon(
        { gp_Pnt(0, 0, 0), gp_Pnt(50, 0, 0), gp_Pnt(50, 5, 0), gp_Pnt(5, 5, 0), gp_Pnt(5, 100, 0), gp_Pnt(0, 100, 0) },
        gp_Vec(0, 0, 200));
}

// The same angle with leg A's end cut away over y = 60..100, z = 180..200:
// two cut walls, at z = 180 and at y = 60.
TopoDS_Shape copedAngle()
{
    const TopoDS_Shape notch = BRepPrimAPI_MakeBox(gp_Pnt(-1, 60, 180), gp_Pnt(6, 101, 201)).Shape();
    return BRepAlgoAPI_Cut(plainAngle(), notch).Shape();
}

TopoDS_Shape movedBy(const TopoDS_Shape& shape, const gp_Vec& offset)
{
    gp_Trsf move;
    move.SetTranslation(offset);
    return BRepBuilderAPI_Transform(shape, move, true).Shape();
}

// The process-wide catalogues are put back after each test.
struct CatalogGuard {
    velto::BoxSectionCatalog boxes = velto::boxSectionCatalog();
    velto::BentSheetCatalog sheets = velto::bentSheetCatalog();
    ~CatalogGuard()
    {
        velto::setBoxSectionCatalog(boxes);
        velto::setBentSheetCatalog(sheets);
    }
};

// A model session with the given parts, as velto-headless loads them.
struct Session {
    velto::ModelSession session;
    velto::DimensionService& service = session.dimensionService();
    // Through the session each time: the model's automatic frames come first.
    velto::DatumManager& datums() { return session.datums(); }
    velto::FeatureCache& features = session.features();

    explicit Session(const std::vector<std::pair<QString, TopoDS_Shape>>& parts)
    {
        velto::ModelIndex model;
        for (const auto& [id, shape] : parts)
            model.addPart(id, id, shape);
        session.loadParts(std::move(model));
    }
    explicit Session(const TopoDS_Shape& shape)
        : Session(std::vector<std::pair<QString, TopoDS_Shape>> { { QStringLiteral("P"), shape } })
    {
    }

    QString run(const QString& line) { return session.runCommand(line); }
    const velto::ModelIndex& model() const { return session.model(); }
    const velto::PartIndex& part() const { return model().parts.front(); }

    const DimensionRecord* byKey(const QString& key) const
    {
        for (const DimensionRecord& record : service.records()) {
            if (record.intentKey == key)
                return &record;
        }
        return nullptr;
    }
    int countWithPrefix(const QString& prefix) const
    {
        int count = 0;
        for (const DimensionRecord& record : service.records())
            count += record.intentKey.startsWith(prefix) ? 1 : 0;
        return count;
    }
    QString partFrameId() const { return velto::findPartCoordinateSystem(session.datums(), part().id)->id; }

    // "P/F<n>" of the planar face whose centroid satisfies the test.
    QString face(const std::function<bool(const gp_Pnt&)>& at) const
    {
        for (const velto::FaceRecord& face : part().faces) {
            if (face.surfaceKind == velto::SurfaceKind::Plane && at(face.centroid()))
                return QStringLiteral("P/F%1").arg(face.index);
        }
        ADD_FAILURE() << "no such face";
        return QString();
    }
};

struct Placed {
    QString key;
    double value;
    QString view;
    QString side;
};

void expectPinned(const Session& session, const Placed& expected)
{
    SCOPED_TRACE(expected.key.toStdString());
    const DimensionRecord* record = session.byKey(expected.key);
    ASSERT_NE(record, nullptr);
    EXPECT_NEAR(record->modelValue, expected.value, 1e-6);
    if (!expected.view.isEmpty()) {
        EXPECT_EQ(record->placement.viewId, expected.view);
    }
    EXPECT_TRUE(record->placement.hasPlane);
    EXPECT_EQ(record->placement.manualSide, expected.side);
    EXPECT_TRUE(record->placement.placementPinned);
    EXPECT_TRUE(record->placement.hasManualPlacement);
    EXPECT_DOUBLE_EQ(record->placement.manualOffset, 15.0);
    EXPECT_EQ(record->source, QStringLiteral("rule"));
    EXPECT_EQ(record->coordinateSystemId, session.partFrameId());
    EXPECT_EQ(record->ownerPartId, QStringLiteral("P"));
}

} // namespace

// Legs, thickness and length on the sides the planner chose, read in the view
// that shows each in true length: leg A (100, across x = 0 along Y) seen from
// the top with its side -X to the left; leg B (50) below; the thickness (5,
// along X) toward +Y, which is the top view's up.
TEST(AngleSteelCommand, PinsEachPlannedDimensionOnItsSide)
{
    Session session(plainAngle());
    EXPECT_EQ(session.run(QStringLiteral("profile dimension")),
        QStringLiteral("Created 4 cross-section/length dimension(s)"));
    EXPECT_EQ(session.service.records().size(), 4u);
    expectPinned(session, { QStringLiteral("profile/P/angle/leg-A"), 100.0, QStringLiteral("top"), "left" });
    expectPinned(session, { QStringLiteral("profile/P/angle/leg-B"), 50.0, QStringLiteral("top"), "bottom" });
    expectPinned(session, { QStringLiteral("profile/P/angle/thickness"), 5.0, QStringLiteral("top"), "top" });
    const DimensionRecord* length = session.byKey(QStringLiteral("profile/P/angle/length"));
    ASSERT_NE(length, nullptr);
    EXPECT_NEAR(length->modelValue, 200.0, 1e-6);
    EXPECT_TRUE(length->placement.placementPinned);

    // A second run replaces the first, and any other profile record of the
    // part with it; another part's records stay.
    // A replaced record that was pinned is named, as one a user pinned.
    DimensionRecord foreign = *length;
    foreign.intentKey = QStringLiteral("profile/P/shaft/dia-step-1");
    const QString replaced = session.service.commitDimension(foreign).record.id;
    foreign.intentKey = QStringLiteral("profile/PX/angle/length");
    session.service.commitDimension(foreign);
    EXPECT_EQ(session.run(QStringLiteral("profile dimension P")),
        QStringLiteral("Created 4 cross-section/length dimension(s)\nReplaced 1 edited or pinned profile dimension(s) "
                       "made by an earlier run; the new ones do not keep those edits (undoing the run brings them "
                       "back):\n%1 (not made again) profile/P/shaft/dia-step-1: pinned")
            .arg(replaced.left(8)));
    EXPECT_EQ(session.countWithPrefix(QStringLiteral("profile/P/")), 4);
    EXPECT_EQ(session.byKey(QStringLiteral("profile/P/shaft/dia-step-1")), nullptr);
    EXPECT_NE(session.byKey(QStringLiteral("profile/PX/angle/length")), nullptr);
}

// The cut-out's two walls are measured from the part frame's origin along
// their own normals and are not pinned.
TEST(AngleSteelCommand, CopesAreMeasuredFromThePartFrame)
{
    Session session(copedAngle());
    const QString reply = session.run(QStringLiteral("profile dimension"));
    EXPECT_EQ(reply, QStringLiteral("Created 4 cross-section/length dimension(s), 2 cope dimension(s)"));
    const gp_Pnt origin = velto::findPartCoordinateSystem(session.datums(), QStringLiteral("P"))->origin;
    const QString endWall = session.face([](const gp_Pnt& c) { return std::abs(c.Z() - 180.0) < 1e-6; });
    const QString sideWall = session.face([](const gp_Pnt& c) { return std::abs(c.Y() - 60.0) < 1e-6; });
    const DimensionRecord* end = session.byKey(QStringLiteral("profile/P/angle/cope-") + endWall.mid(2));
    const DimensionRecord* side = session.byKey(QStringLiteral("profile/P/angle/cope-") + sideWall.mid(2));
    ASSERT_TRUE(end && side) << reply.toStdString();
    EXPECT_NEAR(end->modelValue, std::abs(180.0 - origin.Z()), 1e-6);
    EXPECT_NEAR(side->modelValue, std::abs(60.0 - origin.Y()), 1e-6);
    EXPECT_FALSE(end->placement.placementPinned);
    EXPECT_EQ(end->references.front().id, session.partFrameId());
    EXPECT_EQ(end->coordinateSystemId, session.partFrameId());
}

TEST(AngleSteelCommand, APartThatIsNoLongerAnAngleChangesNothing)
{
    Session session(velto::test::makeBox(100, 60, 10));
    DimensionRecord kept;
    kept.intentKey = QStringLiteral("profile/P/angle/leg-A");
    session.service.commitDimension(kept);
    EXPECT_EQ(session.session.interpreter().dimensionAngleSteel(session.part()),
        QStringLiteral("Angle-steel recognition lost its match for P"));
    EXPECT_EQ(session.service.records().size(), 1u);
}

// Width 50 across x, height 100 across y, walls 4, 600 long.
TEST(BoxSectionCommand, DimensionsACatalogueSectionAndRefusesOneThatLostItsMatch)
{
    const CatalogGuard guard;
    velto::setBoxSectionCatalog({ { { 50, 100, 4, QStringLiteral("RHS") } }, 0.5 });
    Session session(velto::test::makeBoxTube(600.0));
    EXPECT_EQ(session.run(QStringLiteral("profile dimension")),
        QStringLiteral("Created 4 cross-section/length dimension(s)"));
    const std::pair<const char*, double> expected[]
        = { { "width", 50.0 }, { "height", 100.0 }, { "thickness", 4.0 }, { "length", 600.0 } };
    for (const auto& [key, value] : expected) {
        const DimensionRecord* record = session.byKey(QStringLiteral("profile/P/box/%1").arg(key));
        ASSERT_NE(record, nullptr) << key;
        EXPECT_NEAR(record->modelValue, value, 1e-6) << key;
        EXPECT_TRUE(record->placement.placementPinned) << key;
        EXPECT_DOUBLE_EQ(record->placement.manualOffset, 15.0) << key;
    }

    // The catalogue changed after the part was recognised as a box section:
    // the command refuses and leaves the earlier dimensions alone.
    velto::setBoxSectionCatalog({ { { 60, 100, 4, QStringLiteral("RHS") } }, 0.5 });
    EXPECT_EQ(session.run(QStringLiteral("profile dimension")),
        QStringLiteral("Box-section recognition lost its match for P"));
    EXPECT_EQ(session.countWithPrefix(QStringLiteral("profile/P/box/")), 4);
}

// Bent L, 2 thick, inner radius 3: flanges 30 and 40 inside, one bend note
// whose text stands max(16, first line offset) from its anchor.
TEST(BentSheetCommand, FlangesThicknessAndTheBendNote)
{
    const CatalogGuard guard;
    velto::setBentSheetCatalog({ { 2.0 }, 0.3 });
    for (const auto& [offset, distance] : { std::pair { 15.0, 16.0 }, { 10.0, 16.0 }, { 22.0, 22.0 } }) {
        SCOPED_TRACE(offset);
        Session session(velto::test::makeBentL(2.0, 3.0));
        velto::DimensionStyle style = session.service.currentStyle();
        style.firstLineOffset = offset;
        session.service.setCurrentStyle(style, false);
        const QString reply = session.run(QStringLiteral("profile dimension"));
        EXPECT_TRUE(reply.startsWith(QLatin1String("Created 3 flange/thickness dimension(s) and 1 bend note(s)")))
            << reply.toStdString();

        QList<double> flanges;
        for (const DimensionRecord& record : session.service.records()) {
            if (record.intentKey.startsWith(QLatin1String("profile/P/bend/flange-")))
                flanges << record.modelValue;
        }
        std::sort(flanges.begin(), flanges.end());
        ASSERT_EQ(flanges.size(), 2);
        EXPECT_NEAR(flanges[0], 30.0, 1e-6);
        EXPECT_NEAR(flanges[1], 40.0, 1e-6);
        const DimensionRecord* thickness = session.byKey(QStringLiteral("profile/P/bend/thickness"));
        ASSERT_NE(thickness, nullptr);
        EXPECT_NEAR(thickness->modelValue, 2.0, 1e-6);

        const DimensionRecord* note = session.byKey(QStringLiteral("profile/P/bend/bend-1"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->type, velto::DimensionKind::Leader);
        ASSERT_EQ(note->measurementPoints.size(), 1u);
        EXPECT_NEAR(note->placement.textPosition.Distance(note->measurementPoints.front()), distance, 1e-9);
        EXPECT_TRUE(note->style.valueOverride.startsWith(QLatin1String("bend radius R")));
        EXPECT_EQ(note->styleName, QStringLiteral("Custom"));
        EXPECT_EQ(note->ownerPartId, QStringLiteral("P"));
        // The bend runs along Y: the note is read in a view along it.
        EXPECT_TRUE(note->placement.viewId == QLatin1String("front") || note->placement.viewId == QLatin1String("back"))
            << note->placement.viewId.toStdString();
    }
}

// Ø40 (z 0..30), Ø30 (30..70), Ø20 (70..90): Ø40 is placed toward its own
// end, Ø30 and Ø20 toward the other, where they stack outward.
TEST(TurnedShaftCommand, DiametersOnOneSideStackOneSpacingApart)
{
    Session session(velto::test::makeSteppedShaft());
    const QString reply = session.run(QStringLiteral("profile dimension"));
    // The overall extent is the shaft's length, 90.
    EXPECT_EQ(reply, QStringLiteral("Created 3 diameter(s) and 2 step length(s), added 1 overall extent(s)"));

    auto diameter = [&](double value) -> const DimensionRecord* {
        for (const DimensionRecord& record : session.service.records()) {
            if (record.intentKey.startsWith(QLatin1String("profile/P/shaft/dia-"))
                && std::abs(record.modelValue - value) < 1e-6)
                return &record;
        }
        return nullptr;
    };
    const DimensionRecord* d40 = diameter(40.0);
    const DimensionRecord* d30 = diameter(30.0);
    const DimensionRecord* d20 = diameter(20.0);
    ASSERT_TRUE(d40 && d30 && d20) << reply.toStdString();
    // Which end counts as the lower one follows the recognised axis' sense;
    // either way Ø30 is first on its side and one of the others joins it.
    EXPECT_DOUBLE_EQ(d30->placement.manualOffset, 15.0);
    const DimensionRecord* stacked = d20->placement.manualSide == d30->placement.manualSide ? d20 : d40;
    const DimensionRecord* alone = stacked == d20 ? d40 : d20;
    EXPECT_EQ(stacked->placement.manualSide, d30->placement.manualSide);
    EXPECT_DOUBLE_EQ(stacked->placement.manualOffset, 25.0);
    EXPECT_NE(alone->placement.manualSide, d30->placement.manualSide);
    EXPECT_DOUBLE_EQ(alone->placement.manualOffset, 15.0);
    for (const DimensionRecord* d : { d40, d30, d20 }) {
        EXPECT_TRUE(d->placement.placementPinned);
        EXPECT_EQ(d->style.valueSymbol, QStringLiteral("\u00d8"));
        EXPECT_EQ(d->styleName, QStringLiteral("Custom"));
        EXPECT_TRUE(d->styleOverride);
    }
    int lengths = 0;
    for (const DimensionRecord& record : session.service.records()) {
        if (!record.intentKey.startsWith(QLatin1String("profile/P/shaft/len-")))
            continue;
        ++lengths;
        EXPECT_DOUBLE_EQ(record.placement.manualOffset, 15.0);
        EXPECT_FALSE(record.styleOverride);
        EXPECT_TRUE(std::abs(record.modelValue - 30.0) < 1e-6 || std::abs(record.modelValue - 20.0) < 1e-6
            || std::abs(record.modelValue - 40.0) < 1e-6);
    }
    EXPECT_EQ(lengths, 2);

    // Running again replaces the set.
    session.run(QStringLiteral("profile dimension"));
    EXPECT_EQ(session.countWithPrefix(QStringLiteral("profile/P/shaft/")), 5);
}

namespace {

// A 100 x 60 x 10 plate with its lower corner at (30, 40, 0), and a part
// frame of the user's at (20, 20, 0), added after the automatic one.
struct PlateSession : Session {
    PlateSession()
        : Session(movedBy(velto::test::makeBox(100, 60, 10), gp_Vec(30, 40, 0)))
    {
        velto::CoordinateSystemRecord frame;
        frame.id = QStringLiteral("cs-user-plate");
        frame.type = velto::CoordinateSystemType::Part;
        frame.ownerId = QStringLiteral("P");
        frame.origin = gp_Pnt(20, 20, 0);
        EXPECT_TRUE(datums().addCoordinateSystem(frame));
        left = face([](const gp_Pnt& c) { return std::abs(c.X() - 30.0) < 1e-6; });
        right = face([](const gp_Pnt& c) { return std::abs(c.X() - 130.0) < 1e-6; });
        front = face([](const gp_Pnt& c) { return std::abs(c.Y() - 40.0) < 1e-6; });
        back = face([](const gp_Pnt& c) { return std::abs(c.Y() - 100.0) < 1e-6; });
    }
    const DimensionRecord* position(const QString& face) const
    {
        return byKey(QStringLiteral("profile/P/%1/pos").arg(face.mid(2)));
    }
    void roughen(const QString& face)
    {
        velto::GeometryReference reference;
        reference.id = face;
        reference.type = velto::ReferenceKind::Face;
        velto::SurfaceRoughnessRecord record(reference, gp_Pnt());
        record.raValue = 1.6;
        const velto::SurfaceRoughnessResult added = session.addSurfaceRoughness(record);
        EXPECT_TRUE(added.ok) << added.error.toStdString();
    }
    QString left, right, front, back;
};

} // namespace

// Walls x = 30, 130 and y = 40, 100, measured from the user's frame at
// (20, 20): 10, 110, 20 and 80.
TEST(ProfileCommand, PlatePositionsFromTheLastPartFrame)
{
    PlateSession session;
    const QString reply = session.run(QStringLiteral("profile dimension P"));
    EXPECT_EQ(
        reply, QStringLiteral("Created 4 profile position(s) and 0 progressive tick(s), added 3 overall extent(s)"));
    const std::pair<QString, double> expected[]
        = { { session.left, 10.0 }, { session.right, 110.0 }, { session.front, 20.0 }, { session.back, 80.0 } };
    for (const auto& [face, value] : expected) {
        const DimensionRecord* record = session.position(face);
        ASSERT_NE(record, nullptr) << face.toStdString();
        EXPECT_NEAR(record->modelValue, value, 1e-6) << face.toStdString();
        EXPECT_EQ(record->coordinateSystemId, QStringLiteral("cs-user-plate"));
        EXPECT_EQ(record->references.front().id, QStringLiteral("cs-user-plate"));
        EXPECT_EQ(record->placement.viewId, QStringLiteral("top")) << face.toStdString();
        EXPECT_FALSE(record->placement.placementPinned);
    }
    // The plate's extents, 100 x 60 x 10.
    std::vector<double> extents;
    for (const DimensionRecord& record : session.service.records()) {
        if (record.intentKey.contains(QLatin1String("overall/length/")))
            extents.push_back(record.modelValue);
    }
    std::sort(extents.begin(), extents.end());
    ASSERT_EQ(extents.size(), 3u);
    EXPECT_NEAR(extents[0], 10.0, 1e-6);
    EXPECT_NEAR(extents[1], 60.0, 1e-6);
    EXPECT_NEAR(extents[2], 100.0, 1e-6);
}

// Rough walls x = 30 and x = 130 become one progressive group from the
// assembly origin (30, then 130); the other two stay positions.
TEST(ProfileCommand, RoughWallsBecomeOneProgressiveGroup)
{
    PlateSession session;
    session.roughen(session.right);
    session.roughen(session.left);
    const QString reply = session.run(QStringLiteral("profile dimension P"));
    EXPECT_TRUE(reply.startsWith(QLatin1String("Created 2 profile position(s) and 2 progressive tick(s)")))
        << reply.toStdString();
    const DimensionRecord* first = session.byKey(QStringLiteral("profile/P/%1/prog").arg(session.left.mid(2)));
    const DimensionRecord* second = session.byKey(QStringLiteral("profile/P/%1/prog").arg(session.right.mid(2)));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->groupType, velto::DimensionGroupType::Progressive);
    EXPECT_EQ(first->groupId, second->groupId);
    EXPECT_FALSE(first->groupId.isEmpty());
    EXPECT_EQ(first->groupOrder, 0);
    EXPECT_EQ(second->groupOrder, 1);
    EXPECT_NEAR(first->modelValue, 30.0, 1e-6);
    EXPECT_NEAR(second->modelValue, 130.0, 1e-6);
    EXPECT_EQ(first->coordinateSystemId, QStringLiteral("cs-assembly"));
    EXPECT_NE(session.position(session.front), nullptr);
    EXPECT_EQ(session.position(session.left), nullptr);

    // The rough wall shows in the description.
    const QString description = session.run(QStringLiteral("profile P"));
    EXPECT_TRUE(description.startsWith(QLatin1String("Profile of P (plate): dominant face P/F")))
        << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("\n4 outer wall(s):\n"))) << description.toStdString();
    for (const QString& line : description.split(QLatin1Char('\n'))) {
        if (!line.contains(QStringLiteral("  wall ")))
            continue;
        const bool rough = line.contains(QStringLiteral("  wall %1  ").arg(session.left.mid(2)))
            || line.contains(QStringLiteral("  wall %1  ").arg(session.right.mid(2)));
        EXPECT_EQ(line.contains(QStringLiteral("  axis-aligned  [rough]  normal (")), rough) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("  axis-aligned"))) << line.toStdString();
    }
}

// With face ids the run replaces only the selected walls' dimensions; a
// bare face number is one of the part named. A face the part does not have,
// or one that is no outer wall, is refused and changes nothing.
TEST(ProfileCommand, AWallFilterReplacesOnlyTheSelectedWalls)
{
    PlateSession session;
    session.run(QStringLiteral("profile dimension P"));
    const QString leftId = session.position(session.left)->id;
    const QString frontId = session.position(session.front)->id;
    const std::size_t before = session.service.records().size();

    const QString one = QStringLiteral("Created 1 profile position(s) and 0 progressive tick(s)");
    EXPECT_EQ(session.run(QStringLiteral("profile dimension P %1").arg(session.left)), one);
    EXPECT_EQ(session.service.records().size(), before);
    const QString madeId = session.position(session.left)->id;
    EXPECT_NE(madeId, leftId);
    EXPECT_EQ(session.position(session.front)->id, frontId);

    EXPECT_EQ(session.run(QStringLiteral("profile dimension P %1").arg(session.left.mid(2))), one);
    EXPECT_FALSE(session.session.lastCommandFailed());
    EXPECT_EQ(session.service.records().size(), before);
    EXPECT_NE(session.position(session.left)->id, madeId);
    EXPECT_EQ(session.position(session.front)->id, frontId);

    // The plate is a box: six faces, four of them walls; the top is none.
    const QString top = session.face([](const gp_Pnt& c) { return std::abs(c.Z() - 10.0) < 1e-6; }).mid(2);
    // The four sides, in the order the description lists them.
    QStringList walls;
    const QString description = session.run(QStringLiteral("profile P"));
    for (const QString& line : description.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("  wall ")))
            walls << line.section(QLatin1String("  wall "), 1).section(QLatin1Char(' '), 0, 0);
    }
    ASSERT_EQ(walls.size(), 4) << description.toStdString();
    for (const QString& wall : { session.left, session.right, session.front, session.back })
        EXPECT_TRUE(walls.contains(wall.mid(2))) << wall.toStdString();
    const std::pair<QString, QString> refused[] = {
        { "F7", "Part P has no face F7 (its faces are F1 to F6); nothing was changed" },
        { "E1 F0 Q/F1 f2x", "Part P has no face E1, F0, Q/F1, f2x (its faces are F1 to F6); nothing was changed" },
        { QStringLiteral("%1 F7").arg(walls[0]),
            "Part P has no face F7 (its faces are F1 to F6); nothing was changed" },
        { QStringLiteral("%1 %2").arg(walls[0], top),
            QStringLiteral("Not an outer wall of part P: %1 (its walls are %2); nothing was changed")
                .arg(top, walls.join(QStringLiteral(", "))) },
    };
    for (const auto& [faces, reply] : refused) {
        SCOPED_TRACE(faces.toStdString());
        const QStringList state = velto::test::serviceState(session.service);
        EXPECT_EQ(session.run("profile dimension P " + faces), reply);
        EXPECT_TRUE(session.session.lastCommandFailed());
        EXPECT_EQ(velto::test::serviceState(session.service), state);
    }
}

TEST(ProfileCommand, PartChoiceAndRefusals)
{
    Session two({ { QStringLiteral("A"), velto::test::makeBox(100, 60, 10) },
        { QStringLiteral("S"), velto::test::makeSteppedShaft() } });
    EXPECT_EQ(
        two.run(QStringLiteral("profile")), QStringLiteral("Several parts loaded \u2014 name one: profile <part>"));
    EXPECT_EQ(
        two.run(QStringLiteral("profile a b")), QStringLiteral("Several parts loaded \u2014 name one: profile <part>"));
    EXPECT_EQ(
        two.run(QStringLiteral("profile Q")), QStringLiteral("Unknown part \"Q\" \u2014 use list to see the parts"));
    EXPECT_EQ(two.run(QStringLiteral("profile dimension Q")),
        QStringLiteral("Unknown part \"Q\" \u2014 use list to see the parts"));
    EXPECT_EQ(two.run(QStringLiteral("profile S")),
        QStringLiteral("No machined profile recognized for S: Profile recognition needs a plate or solid-block part "
                       "(got turned-shaft)"));
    EXPECT_EQ(two.run(QStringLiteral("profile dimension S S/F3")),
        QStringLiteral("Turned parts are dimensioned as a whole \u2014 run profile dimension without face ids"));
    EXPECT_TRUE(two.service.records().empty());

    // Every part, one line each.
    const QStringList lines = two.run(QStringLiteral("PROFILE Dimension")).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("A: Created 2 profile position(s)"))) << lines[0].toStdString();
    const auto shaftLine = std::find_if(
        lines.begin(), lines.end(), [](const QString& line) { return line.startsWith(QLatin1String("S: ")); });
    ASSERT_NE(shaftLine, lines.end());
    EXPECT_TRUE(shaftLine->startsWith(QLatin1String("S: Created 3 diameter(s) and 2 step length(s)")))
        << shaftLine->toStdString();

    // A part of loose geometry has no face to name.
    Session loose({ { QStringLiteral("A"), velto::test::makeBox(100, 60, 10) },
        { QStringLiteral("V"), BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Vertex() } });
    EXPECT_EQ(loose.run(QStringLiteral("profile dimension V F1")),
        QStringLiteral("Part V has no face F1 (it has no faces at all); nothing was changed"));
    EXPECT_TRUE(loose.session.lastCommandFailed());

    Session noService(velto::test::makeBox());
    velto::ModelIndex model = noService.model();
    CommandInterpreter bare(&model, &noService.features, nullptr, &noService.datums(), &noService.session);
    EXPECT_EQ(bare.execute(QStringLiteral("profile dimension Q")), QStringLiteral("Viewer is not ready"));
}

namespace {

// A ball of radius 30: no plane and no axis of a shaft, neither a plate nor
// a block nor a rolled section, so profile recognition refuses it.
TopoDS_Shape ball()
{
    return BRepPrimAPI_MakeSphere(gp_Pnt(30, 30, 30), 30.0).Shape();
}

const QString kBallRefused = QStringLiteral("No machined profile recognized for %1: No dominant planar face found");

} // namespace

// Every part answers on its own line, a refusal among them; the line fails
// only when no part was dimensioned, whichever part refuses first. The plate
// ends its run with its overall extents and the angle does not, so the angle
// shows a failure carried over from the part before it.
TEST(ProfileCommand, SeveralPartsAnswerEachAndFailOnlyWhenEveryPartRefuses)
{
    const TopoDS_Shape plate = movedBy(velto::test::makeBox(100, 60, 10), gp_Vec(200, 0, 0));
    const TopoDS_Shape angle = movedBy(plainAngle(), gp_Vec(0, 200, 0));
    const TopoDS_Shape otherBall = movedBy(ball(), gp_Vec(-200, 0, 0));
    // What each part's line starts with, after "<id>: ", and the key prefix
    // of the records a dimensioned part gets.
    const std::map<QString, std::pair<QString, QString>> answers {
        { "W", { kBallRefused.arg("W"), {} } },
        { "V", { kBallRefused.arg("V"), {} } },
        { "P", { "Created 2 profile position(s)", "profile/P/" } },
        { "L", { "Created 4 cross-section/length dimension(s)", "profile/L/angle/" } },
    };
    struct Case {
        const char* name;
        std::vector<std::pair<QString, TopoDS_Shape>> parts;
        bool failed;
    };
    const Case cases[] = {
        { "refused, then a plate", { { "W", ball() }, { "P", plate } }, false },
        { "refused, then an angle", { { "W", ball() }, { "L", angle } }, false },
        { "a plate, then refused", { { "P", plate }, { "W", ball() } }, false },
        { "an angle, then refused", { { "L", angle }, { "W", ball() } }, false },
        { "every part refused", { { "W", ball() }, { "V", otherBall } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session(c.parts);
        const QString reply = session.run(QStringLiteral("profile dimension"));
        EXPECT_EQ(session.session.interpreter().lastLineFailed(), c.failed) << reply.toStdString();
        // One answer per part, in the parts' order, each starting a line with
        // the part's id; warnings may follow on lines of their own.
        QStringList lines;
        for (const QString& line : reply.split(QLatin1Char('\n'))) {
            for (const auto& [id, shape] : c.parts) {
                if (line.startsWith(id + QStringLiteral(": ")))
                    lines << line;
            }
        }
        ASSERT_EQ(lines.size(), qsizetype(c.parts.size())) << reply.toStdString();
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            const QString& id = c.parts[i].first;
            const auto& [start, keys] = answers.at(id);
            EXPECT_TRUE(lines[qsizetype(i)].startsWith(id + QStringLiteral(": ") + start))
                << lines[qsizetype(i)].toStdString();
            if (!keys.isEmpty())
                EXPECT_GT(session.countWithPrefix(keys), 0) << id.toStdString();
            else
                EXPECT_EQ(session.countWithPrefix(QStringLiteral("profile/%1/").arg(id)), 0) << id.toStdString();
        }
    }
}

namespace {

QString stepFile(const QString& name, const TopoDS_Shape& shape)
{
    const QString path = velto::test::tempPath(name);
    EXPECT_TRUE(velto::test::writeStep(shape, path));
    return path;
}

QString onlyPartId(velto::test::HeadlessSession& session)
{
    return session.send(QStringLiteral("list")).section(QLatin1Char(' '), 0, 0);
}

} // namespace

TEST(ProfileHeadless, AngleShaftAndTwoParts)
{
    {
        velto::test::HeadlessSession session(stepFile(QStringLiteral("angle.step"), plainAngle()));
        ASSERT_TRUE(session.isRunning());
        EXPECT_EQ(session.send(QStringLiteral("profile dimension")),
            QStringLiteral("Created 4 cross-section/length dimension(s)"));
        EXPECT_EQ(session.send(QStringLiteral("dimensions list")).count(QStringLiteral(" pinned")), 4);
        EXPECT_EQ(session.finish(), 0);
    }
    {
        velto::test::HeadlessSession session(stepFile(QStringLiteral("shaft.step"), velto::test::makeSteppedShaft()));
        const QString id = onlyPartId(session);
        EXPECT_EQ(session.send(QStringLiteral("profile dimension %1 %1/F3").arg(id)),
            QStringLiteral("Turned parts are dimensioned as a whole \u2014 run profile dimension without face ids"));
        EXPECT_EQ(session.send(QStringLiteral("dimensions list")), QStringLiteral("No dimensions"));
        EXPECT_EQ(session.send(QStringLiteral("profile dimension")),
            QStringLiteral("Created 3 diameter(s) and 2 step length(s), added 1 overall extent(s)"));
        EXPECT_EQ(session.finish(), 0);
    }
    {
        // The automatic frame sits on the plate's corner: the two walls
        // through it have no offset to measure, and the other two (100 and
        // 60 from the corner) already give the overall x and y.
        velto::test::HeadlessSession session(stepFile(QStringLiteral("plate.step"), velto::test::makeBox(100, 60, 10)));
        EXPECT_EQ(session.send(QStringLiteral("profile dimension")),
            QStringLiteral("Created 2 profile position(s) and 0 progressive tick(s), added 1 overall extent(s)\n"
                           "Warnings:\nThe points have no offset along the chosen direction\n"
                           "The points have no offset along the chosen direction"));
        EXPECT_EQ(session.finish(), 0);
    }
    {
        const QString path = velto::test::tempPath(QStringLiteral("two.step"));
        ASSERT_TRUE(velto::test::writeNamedPartsStep(path,
            { { QStringLiteral("Plate"), velto::test::makeBox(100, 60, 10) },
                { QStringLiteral("Block"), movedBy(velto::test::makeBox(10, 10, 10), gp_Vec(200, 0, 0)) } }));
        velto::test::HeadlessSession session(path);
        EXPECT_EQ(session.send(QStringLiteral("profile")),
            QStringLiteral("Several parts loaded \u2014 name one: profile <part>"));
        EXPECT_EQ(session.finish(), 0);
    }
    {
        // A ball the recognition refuses, then an angle: both answer.
        const QString path = velto::test::tempPath(QStringLiteral("ball-and-angle.step"));
        ASSERT_TRUE(velto::test::writeNamedPartsStep(path,
            { { QStringLiteral("Ball"), ball() },
                { QStringLiteral("Angle"), movedBy(plainAngle(), gp_Vec(0, 200, 0)) } }));
        velto::test::HeadlessSession session(path);
        QStringList ids;
        for (const QString& line : session.send(QStringLiteral("list")).split(QLatin1Char('\n')))
            ids << line.section(QLatin1Char(' '), 0, 0);
        ASSERT_EQ(ids.size(), 2);
        const QStringList lines = session.send(QStringLiteral("profile dimension")).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], ids[0] + QStringLiteral(": ") + kBallRefused.arg(ids[0]));
        EXPECT_EQ(lines[1], ids[1] + QStringLiteral(": Created 4 cross-section/length dimension(s)"));
        EXPECT_EQ(session.finish(), 0);
    }
}

// A jig plate 161 x 26 x 21 with five blind pockets and a housing blank
// 39 x 13 x 20 with a bore, in one file: thick, and with cylinders inside
// their outline. "describe features" calls each a plate, and "profile" and
// "profile dimension" take each as the plate it was described as: the
// outline of its main face (the jig plate's bottom, seen along Z; the
// blank's 39 x 20 side, seen along Y) gives the two far walls from the part
// frame's corner, and the plate's thickness comes as an overall extent.
TEST(ProfileHeadless, PartsDescribedAsPlatesAreProfiledAsPlates)
{
    const QString path = velto::test::tempPath(QStringLiteral("plates.step"));
    ASSERT_TRUE(velto::test::writeNamedPartsStep(path,
        { { QStringLiteral("Jig"), velto::test::makeJigPlate() },
            { QStringLiteral("Blank"), movedBy(velto::test::makeHousingBlank(), gp_Vec(0, 100, 0)) } }));
    velto::test::HeadlessSession session(path);
    ASSERT_TRUE(session.isRunning());
    const QStringList ids = session.send(QStringLiteral("list")).split(QLatin1Char('\n'));
    ASSERT_EQ(ids.size(), 2);

    struct Expected {
        const char* normal;
        double min[3];
        double max[3];
    };
    const Expected expected[] = {
        { "(0.000, 0.000, 1.000)", { 0, 0, 0 }, { 161, 26, 21 } },
        { "(0.000, 1.000, 0.000)", { 0, 100, 0 }, { 39, 113, 20 } },
    };
    const QJsonArray features = QJsonDocument::fromJson(session.send(QStringLiteral("describe features")).toUtf8())
                                    .object()["parts"]
                                    .toArray();
    const QJsonArray geometry
        = QJsonDocument::fromJson(session.send(QStringLiteral("describe json")).toUtf8()).object()["parts"].toArray();
    ASSERT_EQ(features.size(), 2);
    ASSERT_EQ(geometry.size(), 2);
    std::multiset<double> sizes;
    for (int i = 0; i < 2; ++i) {
        const Expected& e = expected[i];
        const QString id = ids[i].section(QLatin1Char(' '), 0, 0);
        SCOPED_TRACE(ids[i].toStdString());
        EXPECT_EQ(features[i].toObject()["archetype"].toString(), QStringLiteral("plate"));
        EXPECT_EQ(geometry[i].toObject()["bboxMin"].toArray(), (QJsonArray { e.min[0], e.min[1], e.min[2] }));
        EXPECT_EQ(geometry[i].toObject()["bboxMax"].toArray(), (QJsonArray { e.max[0], e.max[1], e.max[2] }));
        for (int axis = 0; axis < 3; ++axis)
            sizes.insert(e.max[axis] - e.min[axis]);

        const QString profile = session.send(QStringLiteral("profile %1").arg(id));
        const QStringList lines = profile.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 6) << profile.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Profile of %1 (plate): dominant face %1/F").arg(id)))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(", view normal ") + QString::fromLatin1(e.normal)))
            << lines[0].toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("4 outer wall(s):"));
    }

    const QString wallsThroughTheCorner
        = QStringLiteral("Created 2 profile position(s) and 0 progressive tick(s), added 1 overall extent(s)\n"
                         "Warnings:\nThe points have no offset along the chosen direction\n"
                         "The points have no offset along the chosen direction");
    EXPECT_EQ(session.send(QStringLiteral("profile dimension")),
        QStringLiteral("%1: %3\n%2: %3")
            .arg(
                ids[0].section(QLatin1Char(' '), 0, 0), ids[1].section(QLatin1Char(' '), 0, 0), wallsThroughTheCorner));
    std::multiset<double> values;
    for (const QString& line : session.send(QStringLiteral("dimensions list")).split(QLatin1Char('\n')))
        values.insert(line.section(QStringLiteral("  "), 2, 2).toDouble());
    EXPECT_EQ(values, sizes);
    EXPECT_EQ(session.finish(), 0);
}

namespace {

// A 100 long bar (along X) whose 60 x 20 section has 5 and 10 mm bevels on
// its front edges. The top, 55 wide, is the profile's face; its outline is
// the back wall (y = 60), the two ends (x = 0 and 100) and the upper bevel,
// which leans out of the top along y = 5. With a part frame of the user's at
// the origin the end x = 0 has no offset, x = 100 and y = 60 give the
// overall X and Y, and the bevel is 5 along Y at either of its ends.
TopoDS_Shape bevelledBar()
{
    return velto::test::makeExtrudedPolygon(
        { gp_Pnt(0, 10, 0), gp_Pnt(0, 60, 0), gp_Pnt(0, 60, 20), gp_Pnt(0, 5, 20), gp_Pnt(0, 0, 15), gp_Pnt(0, 0, 10) },
        gp_Vec(100, 0, 0));
}

struct BarSession : Session {
    BarSession()
        : Session(bevelledBar())
    {
        velto::CoordinateSystemRecord frame;
        frame.id = QStringLiteral("cs-user-bar");
        frame.type = velto::CoordinateSystemType::Part;
        frame.ownerId = QStringLiteral("P");
        frame.origin = gp_Pnt(0, 0, 0);
        EXPECT_TRUE(datums().addCoordinateSystem(frame));
    }
};

QJsonObject validation(Session& session)
{
    return QJsonDocument::fromJson(session.run(QStringLiteral("dimension validate")).toUtf8()).object();
}

} // namespace

// Whichever command runs first, the bar ends with its three extents and the
// bevel's position once each, and the audit finds nothing twice. Run after
// the overall extents, the profile leaves out the two far walls and says so.
TEST(ProfileCommand, NoPositionRepeatsAnExtentOrAnotherPosition)
{
    const QString noOffset = QStringLiteral("The points have no offset along the chosen direction");
    const QStringList orders[] = {
        { QStringLiteral("dimension overall"), QStringLiteral("profile dimension") },
        { QStringLiteral("profile dimension"), QStringLiteral("dimension overall") },
        { QStringLiteral("dimension overall"), QStringLiteral("profile dimension"),
            QStringLiteral("profile dimension") },
    };
    for (const QStringList& order : orders) {
        SCOPED_TRACE(order.join(QStringLiteral(", ")).toStdString());
        BarSession session;
        QString last;
        for (const QString& line : order)
            last = session.run(line);

        std::multiset<double> values;
        for (const DimensionRecord& record : session.service.records())
            values.insert(std::round(record.modelValue * 1000.0) / 1000.0);
        EXPECT_EQ(values, (std::multiset<double> { 5.0, 20.0, 60.0, 100.0 }));
        const QJsonObject report = validation(session);
        EXPECT_TRUE(report["redundant"].toArray().isEmpty()) << QJsonDocument(report).toJson().toStdString();
        for (const QJsonValue& issue : report["issues"].toArray())
            EXPECT_NE(issue.toObject()["kind"].toString(), QStringLiteral("duplicate"));

        if (order.front() == QLatin1String("profile dimension")) {
            EXPECT_EQ(last, QStringLiteral("Overall boundary dimensions are already covered"));
            continue;
        }
        QString extentX;
        QString extentY;
        for (const DimensionRecord& record : session.service.records()) {
            if (record.intentKey.endsWith(QLatin1String("overall/length/x")))
                extentX = record.id;
            if (record.intentKey.endsWith(QLatin1String("overall/length/y")))
                extentY = record.id;
        }
        ASSERT_FALSE(extentX.isEmpty() || extentY.isEmpty());
        const QString endWall = session.face([](const gp_Pnt& c) { return std::abs(c.X() - 100.0) < 1e-6; });
        const QString backWall = session.face([](const gp_Pnt& c) { return std::abs(c.Y() - 60.0) < 1e-6; });
        QStringList lines = last.split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.takeFirst(),
            QStringLiteral("Created 1 profile position(s) and 0 progressive tick(s), skipped 2 duplicate position(s)"));
        EXPECT_EQ(lines.takeFirst(), QStringLiteral("Warnings:"));
        QStringList expected { noOffset,
            QStringLiteral("Wall %1 along x skipped: repeats %2 (duplicate overall/x)").arg(endWall, extentX),
            QStringLiteral("Wall %1 along y skipped: repeats %2 (duplicate overall/y)").arg(backWall, extentY) };
        std::sort(lines.begin(), lines.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected);
    }

    // Alone, the bevel is measured once although both its ends lie 5 from
    // the frame along Y.
    BarSession alone;
    EXPECT_EQ(alone.run(QStringLiteral("profile dimension")),
        QStringLiteral("Created 3 profile position(s) and 0 progressive tick(s), added 1 overall extent(s)\n"
                       "Warnings:\n%1")
            .arg(noOffset));
}

// The record validation's key names the references, not the measured point:
// a position with the same references repeats another only at the same value
// (the two ends of an inclined wall share references but not their size),
// whether the other is already a record or an earlier position of the run.
TEST(ProfileRepeats, SameReferencesRepeatOnlyAtTheSameValue)
{
    BarSession session;
    const velto::PartIndex& part = session.part();
    const QString face = session.face([](const gp_Pnt& c) { return std::abs(c.Y() - 60.0) < 1e-6; });
    const auto along = [&](double y, const char* id) {
        velto::MeasurementResult result = velto::measurePointOffsetInView(gp_Pnt(0, 0, 0),
            QStringLiteral("P/part-origin"), gp_Pnt(50, y, 20), face, gp::DZ(), velto::DistanceAxis::Y, gp::DY());
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        result.record.id = QString::fromLatin1(id);
        return result.record;
    };
    const std::vector<DimensionRecord> existing = { along(7, "a") };
    const std::vector<DimensionRecord> candidates = { along(7, "b"), along(9, "c"), along(9, "d") };
    const std::vector<velto::PositionRepeat> repeats = velto::findRepeatedPositions(
        &session.model(), part, existing, candidates, &session.features, &session.datums());
    ASSERT_EQ(repeats.size(), 3u);
    EXPECT_TRUE(repeats[0].repeats);
    EXPECT_EQ(repeats[0].of, QStringLiteral("a"));
    EXPECT_TRUE(repeats[0].reason.isEmpty());
    EXPECT_FALSE(repeats[1].repeats);
    EXPECT_TRUE(repeats[2].repeats);
    EXPECT_EQ(repeats[2].of, QStringLiteral("c"));
}
