// "dimension group ..." on the holed block read back from a STEP file: the
// records each group kind stores, the progressive-group edits, and every
// refusal leaving the dimension service exactly as it was.
#include "console/CommandInterpreter.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "drawing/DrawingViewSet.h"
#include "session/ModelSession.h"

#include "tests/console/DimensionRecordText.h"
#include "tests/console/QStringPrinter.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using velto::DimensionGroupType;
using velto::DimensionKind;
using velto::DimensionRecord;
using velto::test::serviceState;

// The 100 x 60 x 20 block with a through hole of radius 5 at (25, 30) and a
// blind hole of radius 4 at (75, 30) from z 10; its vertices named by point.
class DimensionGroupCommands : public ::testing::Test {
protected:
    // Builds the session the way a user's file would: the block goes out to STEP and comes back,
    // so vertex numbers are those of the imported shape and tests look vertices up by point.
    void SetUp() override
    {
        const QString path = velto::test::tempPath(QStringLiteral("group-block.step"));
        ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), path));
        velto::ModelIndex model;
        // The part id "p" is the prefix that v() puts before each vertex number and that replies
        // echo back, so the two must stay in step.
        model.addPart(QStringLiteral("p"), QStringLiteral("Block"), velto::test::readStepShape(path));
        session.loadParts(std::move(model));
        session.setStandardView(QStringLiteral("top"));
        // The session gets the address of a fixture member. TearDown detaches it again before the
        // members are destroyed.
        session.setDisplay(&display);
    }

    void TearDown() override { session.setDisplay(nullptr); }

    // "p/V<n>" of the vertex at the point.
    QString v(double x, double y, double z) const
    {
        for (const velto::VertexRecord& vertex : session.model().parts.front().vertices) {
            // The tolerance absorbs rounding from the trip through the STEP file. Each lookup
            // expects a point where the shape really has a vertex, such as a corner or a hole's
            // seam end.
            if (vertex.point.Distance(gp_Pnt(x, y, z)) < 1e-6)
                return QStringLiteral("p/V%1").arg(vertex.index);
        }
        // The failure is recorded without stopping the test, since a method that returns a value
        // cannot use a fatal assertion. The placeholder id lets the caller run on.
        ADD_FAILURE() << "no vertex at " << x << ", " << y << ", " << z;
        return QStringLiteral("p/V0");
    }

    QString run(const QString& line) { return session.runCommand(line); }

    // Runs a creating line and answers the new group's full id.
    QString create(const QString& line)
    {
        // Compiled once and shared by all calls. The anchors reject any extra text, and the one
        // capture is the eight hex digits that the reply shows of the group id.
        static const QRegularExpression created(
            QStringLiteral("^Created \\d+ \\w+ dimensions in group ([0-9a-f]{8})$"));
        const QRegularExpressionMatch m = created.match(run(line));
        EXPECT_TRUE(m.hasMatch()) << line.toStdString();
        // The reply carries a shortened id, so the full one is read from a stored record whose
        // group id begins with those digits.
        for (const DimensionRecord& record : service.records()) {
            if (record.groupId.startsWith(m.captured(1)))
                return record.groupId;
        }
        return {};
    }

    // The members of a group in group order.
    std::vector<DimensionRecord> members(const QString& groupId) const
    {
        // These are copies. Changing one leaves the service as it was until it is handed back, for
        // instance through updateDimension.
        std::vector<DimensionRecord> found;
        for (const DimensionRecord& record : service.records()) {
            if (record.groupId == groupId)
                found.push_back(record);
        }
        // Sorting by groupOrder makes the result independent of storage order. Members with equal
        // numbers keep the order in which the service holds them.
        std::stable_sort(found.begin(), found.end(),
            [](const DimensionRecord& a, const DimensionRecord& b) { return a.groupOrder < b.groupOrder; });
        return found;
    }

    // A stored progressive member with a fixed id, origin at x 0, measured
    // along x in the z = 0 plane as the group command stores its members
    // (a member without its plane or direction cannot be drawn on any road).
    static DimensionRecord tick(const QString& id, const QString& groupId, int order, double x)
    {
        DimensionRecord record;
        record.id = id;
        record.type = DimensionKind::Coordinate;
        record.distanceAxis = velto::DistanceAxis::X;
        record.groupId = groupId;
        record.groupType = DimensionGroupType::Progressive;
        record.groupOrder = order;
        record.modelValue = x;
        // The order is shifted by 90 to make a reference id: order 0 refers to p/V90 and order 1
        // to p/V91, so ticks with different orders never share a vertex id.
        record.references
            = { velto::GeometryReference::fromPoint(gp_Pnt(x, 0, 0), QStringLiteral("p/V%1").arg(order + 90)) };
        // The first point is the origin and the second the tick's foot on the x axis. Their
        // distance equals modelValue for the non-negative x values used here, e.g. 30 for x 30.
        record.measurementPoints = { gp_Pnt(0, 0, 0), gp_Pnt(x, 0, 0) };
        record.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
        record.placement.hasPlane = true;
        record.placement.direction = gp_Dir(1, 0, 0);
        record.placement.hasDirection = true;
        return record;
    }

    // Declaration order matters. Members are destroyed in reverse, so the display outlives the
    // session that was given its address, and the service reference below can be bound only once
    // the session exists.
    velto::test::RecordingDisplay display;
    velto::ModelSession session;
    velto::DimensionService& service = session.dimensionService();
};

// Runs the same three vertices through all four group kinds and compares each stored member with a
// table. The groups pile up in the service from case to case, and the checks after the loop rely
// on that.
TEST_F(DimensionGroupCommands, EachKindMeasuresFromItsDatumOrItsNeighbour)
{
    const QString o = v(0, 0, 0);
    const QString hole = v(30, 30, 0); // seam vertex of the through hole
    // The points differ in y and z as well as x, so a straight distance could not pass for an
    // offset along x: from the datum to the hole it would be about 42.4 instead of 30, and from
    // the hole to this corner about 78.7 instead of 70.
    const QString far = v(100, 0, 20);

    // The first reference tells the kinds apart. A baseline member starts at the datum, a chain
    // member at the point before it, and a coordinate member names its own tick.
    struct Expected {
        const char* type;
        DimensionKind kind;
        // Per member: its first reference and its value along x.
        std::vector<std::pair<QString, double>> ticks;
    };
    // Baseline gives 30 - 0 and 100 - 0, chain gives 30 - 0 and 100 - 30. The capitals in CHAIN,
    // and in the axis X below, show that case is ignored on input; the type name is compared in
    // lower case.
    const Expected cases[] = {
        { "baseline", DimensionKind::PointDistance, { { o, 30.0 }, { o, 100.0 } } },
        { "CHAIN", DimensionKind::PointDistance, { { o, 30.0 }, { hole, 70.0 } } },
        { "ordinate", DimensionKind::Coordinate, { { hole, 30.0 }, { far, 100.0 } } },
        { "progressive", DimensionKind::Coordinate, { { hole, 30.0 }, { far, 100.0 } } },
    };
    for (const Expected& expected : cases) {
        SCOPED_TRACE(expected.type);
        const std::size_t depth = service.undoDepth();
        const QString groupId
            = create(QStringLiteral("dimension group %1 X %2 %3 %4").arg(QLatin1String(expected.type), o, hole, far));
        EXPECT_EQ(service.undoDepth(), depth + 1) << "one undo step";
        const std::vector<DimensionRecord> group = members(groupId);
        // Fatal, because the loop below indexes expected.ticks, which has two entries per case, by
        // the member's position.
        ASSERT_EQ(group.size(), 2U);
        for (std::size_t i = 0; i < group.size(); ++i) {
            const DimensionRecord& member = group[i];
            EXPECT_EQ(member.groupOrder, static_cast<int>(i));
            EXPECT_EQ(velto::dimensionGroupTypeName(member.groupType), QString::fromLatin1(expected.type).toLower());
            EXPECT_EQ(member.type, expected.kind);
            EXPECT_EQ(member.references.front().id, expected.ticks[i].first);
            EXPECT_NEAR(member.modelValue, expected.ticks[i].second, 1e-9);
            // The member's view shows x in true length, and no other view
            // that does looks more nearly at the plane it is drawn in.
            const velto::DrawingView* view = session.drawingViews().findView(member.placement.viewId);
            // Fatal, because the view pointer is dereferenced below.
            ASSERT_TRUE(view) << member.placement.viewId.toStdString();
            ASSERT_TRUE(member.placement.hasPlane);
            const gp_Dir normal = member.placement.plane.Axis().Direction();
            // A viewing direction with no x part is square to the x axis, which is what makes
            // lengths along x appear unshortened.
            EXPECT_NEAR(view->direction().X(), 0.0, 1e-9);
            for (const velto::DrawingView& other : session.drawingViews().views) {
                if (std::abs(other.direction().X()) < 1e-9) {
                    // The absolute dot product is 1 when a view looks straight at the drawing
                    // plane and 0 when it sees the plane edge on; the sign, meaning the side
                    // looked from, does not count. The small slack lets equally good views tie.
                    EXPECT_LE(std::abs(other.direction().Dot(normal)), std::abs(view->direction().Dot(normal)) + 1e-9);
                }
            }
            // The length of a UUID written without braces: 32 hex digits and 4 hyphens.
            EXPECT_EQ(member.id.size(), 36);
        }
    }
    // The coordinate members run from the datum to the tick's foot on the axis.
    const std::vector<DimensionRecord> ordinate = members(service.records()[4].groupId);
    // Each case stored two records in table order, so records 0 and 1 are baseline, 2 and 3 chain,
    // 4 and 5 ordinate, 6 and 7 progressive. Index 4 therefore leads to the ordinate group.
    ASSERT_EQ(ordinate[1].measurementPoints.size(), 2U);
    EXPECT_LT(ordinate[1].measurementPoints[0].Distance(gp_Pnt(0, 0, 0)), 1e-9);
    // The tick's vertex is at (100, 0, 20); its foot drops the z part because the axis runs
    // through the datum at z 0.
    EXPECT_LT(ordinate[1].measurementPoints[1].Distance(gp_Pnt(100, 0, 0)), 1e-9);
    // The chain's second member starts at the first tick.
    EXPECT_EQ(service.records()[3].references.back().id, far);

    EXPECT_EQ(run("undo"), "Dimension edit undone");
    // Eight records less the two of the progressive group, which was created last.
    EXPECT_EQ(service.records().size(), 6U) << "one undo takes a whole group back";
}

TEST_F(DimensionGroupCommands, RefusalsStoreNothing)
{
    const QString o = v(0, 0, 0);
    const QString x = v(100, 0, 0);
    // This corner has the same x as the datum, so its offset along x is 0 and no dimension can be
    // made from it.
    const QString sameX = v(0, 60, 0);
    // The edit commands need a real progressive group to refuse against. It holds a single tick at
    // x 100, which the set-origin row depends on.
    create(QStringLiteral("dimension group progressive x %1 %2").arg(o, x));
    const QStringList before = serviceState(service);
    const std::size_t depth = service.undoDepth();

    const QString createUsage
        = QStringLiteral("Usage: dimension group baseline|chain|ordinate|progressive <x|y|z> <datum V> <V>...");
    // Several rows also fix the order of the checks. A missing argument gets the usage text
    // although no group 7c was looked up, a bad type or axis is reported ahead of the vertices,
    // and E1 is refused for its kind before the unknown V999 matters. In the last row the new
    // origin is at x 100, exactly on the only tick, so nothing would remain of the group.
    const std::pair<QString, QString> refusals[] = {
        { "dimension group", createUsage },
        { "dimension group chain x " + o, createUsage },
        { "dimension group append 7c", "Usage: dimension group append <group-id> <V>..." },
        { "dimension group remove 7c", "Usage: dimension group remove <group-id> <dimension-id>..." },
        { "dimension group set-origin 7c", "Usage: dimension group set-origin <group-id> <V>" },
        { "dimension group set-origin 7c V1 V2", "Usage: dimension group set-origin <group-id> <V>" },
        { "dimension group reorder", "Usage: dimension group reorder <group-id>" },
        { "dimension group reorder 7c x", "Usage: dimension group reorder <group-id>" },
        { "dimension group none x V1 V2", "Group type must be baseline, chain, ordinate or progressive" },
        { "dimension group frobnicate x V1 V2", "Group type must be baseline, chain, ordinate or progressive" },
        { "dimension group chain w V1 V2", "Group axis must be x, y or z" },
        { "dimension group chain x " + o + " F2", "Dimension groups require vertex ids" },
        { "dimension group chain x " + o + " E1 V999", "Dimension groups require vertex ids" },
        { "dimension group baseline x " + o + " " + sameX, "The points have no offset along the chosen axis" },
        // A failure after a good first member stores neither.
        { "dimension group baseline x " + o + " " + x + " " + sameX,
            "The points have no offset along the chosen axis" },
        { "dimension group append zz " + o, "Progressive group zz was not found" },
        { "dimension group append " + service.records()[0].groupId.left(4).toUpper() + " F1",
            "Progressive groups require vertex ids" },
        { "dimension group append " + service.records()[0].groupId.left(4) + " " + x,
            "Vertex " + x + " is already in the progressive group" },
        { "dimension group remove " + service.records()[0].groupId.left(4) + " zz",
            "Dimension zz is not in group " + service.records()[0].groupId.left(8) },
        { "dimension group set-origin " + service.records()[0].groupId.left(4) + " " + v(100, 60, 20),
            "The new origin removes every progressive tick" },
    };
    // All lines run against one session and are compared with one snapshot, so a line that left
    // something behind would fail its own check and those after it. The depth is compared too, to
    // catch an undo step pushed for an edit that did not happen.
    for (const auto& [line, reply] : refusals) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(run(line), reply);
        EXPECT_EQ(serviceState(service), before);
        EXPECT_EQ(service.undoDepth(), depth);
    }
    // The resolver's own message comes through as it is.
    EXPECT_FALSE(run("dimension group chain x " + o + " V999").startsWith("Created"));
    EXPECT_EQ(serviceState(service), before);
}

TEST_F(DimensionGroupCommands, AppendRemoveAndReorderKeepTheGroupNumbered)
{
    const QString o = v(0, 0, 0);
    const QString groupId
        = create(QStringLiteral("dimension group progressive x %1 %2 %3").arg(o, v(30, 30, 0), v(100, 0, 0)));
    // Upper case on purpose: the stored id is lower case, so each command below also shows that
    // prefixes match regardless of case, while replies print the stored form.
    const QString prefix = groupId.left(6).toUpper();

    // The blind hole's seam vertex at x 79 lands between the two ticks; the
    // same vertex typed without its part prefix is still the same tick.
    const QString blind = v(79, 30, 20);
    EXPECT_EQ(run("dimension group append " + prefix + " " + blind),
        "Added 1 progressive dimensions to group " + groupId.left(8));
    // Dropping the first two characters removes "p/" and leaves a bare vertex id. It must be
    // resolved to the full id before the duplicate check, or the same vertex would be added twice.
    EXPECT_EQ(run("dimension group append " + prefix + " " + blind.mid(2)),
        "Vertex " + blind + " is already in the progressive group");
    std::vector<DimensionRecord> group = members(groupId);
    ASSERT_EQ(group.size(), 3U);
    // The new tick was appended last but belongs at position 1, so the tick at 100 has to move
    // from order 1 to order 2.
    const double expected[] = { 30.0, 79.0, 100.0 };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(group[i].groupOrder, i);
        EXPECT_NEAR(group[i].modelValue, expected[i], 1e-9);
    }
    EXPECT_EQ(group[1].references.front().id, blind);
    EXPECT_EQ(group[1].placement.viewId, group[0].placement.viewId) << "the template's placement";
    // The foot of (79, 30, 20) on the axis through the origin is (79, 0, 0).
    EXPECT_LT(group[1].measurementPoints[1].Distance(gp_Pnt(79, 0, 0)), 1e-9);

    // One undo takes the appended tick back.
    run("undo");
    EXPECT_EQ(members(groupId).size(), 2U);
    // Brings the appended tick back with the same id, so the id taken below from the earlier copy
    // still names a stored record.
    run("redo");

    const QString middle = group[1].id;
    EXPECT_EQ(run("dimension group remove " + prefix + " " + middle.left(8)),
        "Removed 1 progressive dimensions from group " + groupId.left(8));
    group = members(groupId);
    ASSERT_EQ(group.size(), 2U);
    EXPECT_EQ(group[0].groupOrder, 0);
    // The tick at 100 moves down from order 2 to 1, closing the gap left by the removed one.
    EXPECT_EQ(group[1].groupOrder, 1);
    EXPECT_NEAR(group[1].modelValue, 100.0, 1e-9);

    // Numbers put out of value order are put back.
    std::vector<DimensionRecord> records = service.records().toVector();
    // Swaps 0 and 1, which works because exactly two records are left. The tick at 30 now has
    // order 1 and the one at 100 order 0, and reorder must sort them by value again.
    for (DimensionRecord& record : records)
        record.groupOrder = 1 - record.groupOrder;
    service.replaceAllDimensions(records);
    EXPECT_EQ(run("dimension group reorder " + prefix), "Reordered progressive group " + groupId.left(8));
    group = members(groupId);
    EXPECT_NEAR(group[0].modelValue, 30.0, 1e-9);
    EXPECT_NEAR(group[1].modelValue, 100.0, 1e-9);
}

TEST_F(DimensionGroupCommands, GroupIdPrefixesAndMemberIdPrefixes)
{
    const QString first = QStringLiteral("7c1e0000-0000-4000-8000-000000000001");
    const QString second = QStringLiteral("7c9a0000-0000-4000-8000-000000000002");
    // Fixed ids let the test choose which prefixes collide. The two groups share "7c" and part at
    // the third digit; the first group's members share "aa".
    service.loadDimensions({ tick(QStringLiteral("aa110000-0000-4000-8000-000000000001"), first, 0, 30.0),
                               tick(QStringLiteral("aa220000-0000-4000-8000-000000000002"), first, 1, 100.0),
                               tick(QStringLiteral("bb110000-0000-4000-8000-000000000003"), second, 0, 50.0) },
        service.currentStyle());
    const QString x79 = v(79, 30, 20);

    EXPECT_EQ(run("dimension group append 7c " + x79), "Progressive group id 7c is ambiguous");
    EXPECT_EQ(run("dimension group remove 7C1 aa"), "Dimension id aa is ambiguous");
    // The record bb11 exists, but in the second group. Member prefixes are looked up within the
    // named group.
    EXPECT_EQ(run("dimension group remove 7c1 bb11"), "Dimension bb11 is not in group 7c1e0000");
    // Several members can go in one command, again in either case. This takes both ticks of the
    // group, and the single undo below restores them for the append.
    EXPECT_EQ(run("dimension group remove 7c1 aa22 AA11"), "Removed 2 progressive dimensions from group 7c1e0000");
    run("undo");
    EXPECT_EQ(run("dimension group append 7C1 " + x79), "Added 1 progressive dimensions to group 7c1e0000");
    EXPECT_EQ(members(first).size(), 3U);
    EXPECT_EQ(members(second).size(), 1U);

    // Only progressive groups can be edited by id.
    std::vector<DimensionRecord> records = service.records().toVector();
    // The group ids stay as they are and the prefix 7c1 still fits, so the refusal below comes
    // from the type alone.
    for (DimensionRecord& record : records)
        record.groupType = DimensionGroupType::Baseline;
    service.replaceAllDimensions(records);
    EXPECT_EQ(run("dimension group reorder 7c1"), "Progressive group 7c1 was not found");
}

TEST_F(DimensionGroupCommands, AnIncompleteTemplateRefusesAppending)
{
    const QString groupId = QStringLiteral("7c1e0000-0000-4000-8000-000000000001");
    DimensionRecord broken = tick(QStringLiteral("aa110000-0000-4000-8000-000000000001"), groupId, 0, 30.0);
    // Leaves the first member with its origin but without its tick's foot. The second member stays
    // whole, and appending is refused all the same.
    broken.measurementPoints.pop_back();
    service.loadDimensions({ broken, tick(QStringLiteral("aa220000-0000-4000-8000-000000000002"), groupId, 1, 100.0) },
        service.currentStyle());
    EXPECT_EQ(run("dimension group append 7c1e " + v(79, 30, 20)), "Progressive group is incomplete");
}

TEST_F(DimensionGroupCommands, MovingTheOriginDropsATickOnIt)
{
    const QString hole = v(30, 30, 0);
    const QString groupId = create(
        QStringLiteral("dimension group progressive x %1 %2 %3 %4").arg(v(0, 0, 0), hole, v(79, 30, 20), v(100, 0, 0)));
    const QStringList before = serviceState(service);
    // Pins the text of the tick at 100, the last of three, to show that the move clears the pin.
    // The edit is made on a copy, and storing it is an undo step of its own.
    service.updateDimension([&] {
        DimensionRecord pinned = members(groupId)[2];
        pinned.placement.placementPinned = true;
        return pinned;
    }());

    EXPECT_EQ(run("dimension group set-origin " + groupId.left(8) + " " + hole),
        "Changed origin of progressive group " + groupId.left(8));
    const std::vector<DimensionRecord> group = members(groupId);
    ASSERT_EQ(group.size(), 2U);
    // From the new origin at x 30 the old ticks at 30, 79 and 100 measure 0, 49 and 70. The zero
    // one is dropped and the others are numbered anew from 0.
    const double expected[] = { 49.0, 70.0 };
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(group[i].groupOrder, i);
        EXPECT_NEAR(group[i].modelValue, expected[i], 1e-9);
        EXPECT_LT(group[i].measurementPoints[0].Distance(gp_Pnt(30, 30, 0)), 1e-9);
        // The measuring axis now runs through the new origin, so the feet lie at y 30: (79, 30, 0)
        // and (100, 30, 0).
        EXPECT_LT(group[i].measurementPoints[1].Distance(gp_Pnt(30 + expected[i], 30, 0)), 1e-9);
        EXPECT_FALSE(group[i].placement.placementPinned);
    }
    // The first undo takes back the move and the second the pin. The snapshot is older than both,
    // so it would not be reached if the move had used more than one step.
    run("undo");
    run("undo");
    EXPECT_EQ(serviceState(service), before) << "one undo step for the move";
}

TEST_F(DimensionGroupCommands, AutoArrangingAGroupIdStacksOnlyThatGroupIn3d)
{
    const QString o = v(0, 0, 0);
    const QString chain = create(QStringLiteral("dimension group chain x %1 %2 %3").arg(o, v(30, 30, 0), v(100, 0, 0)));
    // A second group on another axis, there to prove that arranging by group id leaves other
    // records alone.
    const QString other = create(QStringLiteral("dimension group ordinate y %1 %2").arg(o, v(0, 60, 0)));
    const QStringList before = serviceState(service);

    // A group id names no drawing view, so the texts are stacked in 3D.
    EXPECT_EQ(run("dimension auto-arrange " + chain + " 30"), "Auto-arranged 2 dimensions (spacing 30.0)");
    for (const DimensionRecord& record : members(chain))
        EXPECT_TRUE(record.placement.hasTextPosition);
    for (const DimensionRecord& record : members(other))
        EXPECT_FALSE(record.placement.hasTextPosition);
    EXPECT_EQ(run("undo"), "Dimension edit undone");
    EXPECT_EQ(serviceState(service), before);
}

TEST_F(DimensionGroupCommands, AFailedRefreshTakesTheEditBack)
{
    const QString o = v(0, 0, 0);
    const QString groupId = create(QStringLiteral("dimension group progressive x %1 %2").arg(o, v(100, 0, 0)));
    const QStringList before = serviceState(service);
    // Set after the group is created, so only the commands below meet the failing display.
    display.presentError = QStringLiteral("presentation failed");
    // Each of these would succeed with a working display: x 30 is a new tick between 0 and 100,
    // and as an origin it still leaves a tick of 70. The refusal can thus come only from the
    // refresh, after which the records must match the snapshot again.
    const QString lines[] = {
        "dimension group baseline x " + o + " " + v(30, 30, 0),
        "dimension group append " + groupId.left(8) + " " + v(30, 30, 0),
        "dimension group set-origin " + groupId.left(8) + " " + v(30, 30, 0),
    };
    for (const QString& line : lines) {
        EXPECT_EQ(run(line), "presentation failed") << line.toStdString();
        EXPECT_EQ(serviceState(service), before) << line.toStdString();
    }
}

} // namespace
