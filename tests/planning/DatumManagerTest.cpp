/*
 * Checks how DatumManager keeps coordinate systems (frames), datums, assembly-part relations and
 * hole regimes consistent while they are added, updated, removed and loaded. Small builders make
 * the records, and snapshot() turns the manager's content into one line, which the tests compare
 * with an expected text or with the line taken before a refused call. The rules under test are
 * that parent chains end at a root, that a refused change alters nothing, and that removing a
 * frame takes along what depends on it. Loading is more lenient than adding: it sets unusable
 * records aside and reports them in notes.
 */
#include "planning/DatumManager.h"

#include <gtest/gtest.h>

#include <limits>

namespace velto {
namespace {

// Leaves origin, axes, type and flags at the record's defaults, so a table row differs from
// another only in its ids. An empty parent makes the frame a root.
CoordinateSystemRecord frame(const QString& id, const QString& parent = {})
{
    CoordinateSystemRecord record;
    record.id = id;
    record.parentId = parent;
    return record;
}

// An empty coordinate system id makes an unbound datum, which the manager accepts without looking
// for a frame.
DatumRecord datum(const QString& id, const QString& coordinateSystem = {}, const QString& reference = {})
{
    DatumRecord record;
    record.id = id;
    record.coordinateSystemId = coordinateSystem;
    record.referenceId = reference;
    return record;
}

// Both frame ids are plain text here; it is load() that checks them against the stored frames.
AssemblyPartRelation relation(const QString& id, const QString& assemblyFrame, const QString& partFrame)
{
    AssemblyPartRelation record;
    record.id = id;
    record.assemblyCoordinateSystemId = assemblyFrame;
    record.partCoordinateSystemId = partFrame;
    return record;
}

// The manager's whole content in one line, so that a table can state what it
// expects and a failed operation can be shown to change nothing.
// "cs[a|b<a] datums[d] relations[r] holes[h=local] active[a]".
QString snapshot(const DatumManager& manager)
{
    // Each list is written in stored order, so a comparison also notices a record that moved.
    // Axes, names, sources and the dangling flag of hole overrides are not in the line; tests that
    // care about them look at the records themselves.
    QStringList frames, datums, relations, holes;
    for (const CoordinateSystemRecord& record : manager.coordinateSystems())
        frames << (record.parentId.isEmpty() ? record.id : record.id + QLatin1Char('<') + record.parentId);
    // A trailing "~" marks a datum kept although its coordinate system is not stored.
    for (const DatumRecord& record : manager.datums())
        datums << record.id + (record.dangling ? QStringLiteral("~") : QString());
    for (const AssemblyPartRelation& record : manager.assemblyPartRelations())
        relations << record.id;
    for (const HoleDatumOverride& entry : manager.holeDatumOverrides())
        holes << entry.holeId + QLatin1Char('=') + (entry.regime == HoleDatumRegime::Local ? "local" : "common");
    // What a load set aside, only where there is some.
    QStringList aside;
    // Prefixes tell the two kinds apart, since a frame and a datum may share an id: "cs:a" and
    // "d:a".
    for (const CoordinateSystemRecord& record : manager.setAsideCoordinateSystems())
        aside << QStringLiteral("cs:") + record.id;
    for (const DatumRecord& record : manager.setAsideDatums())
        aside << QStringLiteral("d:") + record.id;
    // The five texts go into one arg() call, which fills the places in a single pass; chained
    // calls would also replace a "%1" that came in with an id.
    return QStringLiteral("cs[%1] datums[%2] relations[%3] holes[%4] active[%5]")
               .arg(frames.join(QLatin1Char('|')), datums.join(QLatin1Char('|')), relations.join(QLatin1Char('|')),
                   holes.join(QLatin1Char('|')), manager.activeCoordinateSystemId())
        + (aside.isEmpty() ? QString() : QStringLiteral(" aside[%1]").arg(aside.join(QLatin1Char('|'))));
}

// Frames a, b in a and c in b, a datum on each frame, relations a-b and b-c,
// one hole override; a is active.
DatumManager threeLevelManager()
{
    // The frames are listed parent first, because load() accepts a child only after its parent.
    // The hole override comes after the load, since a load that brings frames empties the
    // overrides.
    DatumManager manager;
    manager.load({ frame("a"), frame("b", "a"), frame("c", "b") }, { datum("da", "a"), datum("db", "b") },
        { relation("rab", "a", "b"), relation("rbc", "b", "c") }, "a");
    manager.setHoleDatumOverride("p/E1", HoleDatumRegime::Local, "user");
    return manager;
}

// True when every frame's parent chain ends at a root within as many steps as
// there are frames.
bool everyParentChainEnds(const DatumManager& manager)
{
    // A chain without a loop passes through at most one parent fewer than there are frames, so
    // going beyond the frame count proves a loop. With a in b and b in a, the count reaches 3 for
    // 2 frames and the walk stops instead of running on for good.
    const auto& frames = manager.coordinateSystems();
    for (const CoordinateSystemRecord& start : frames) {
        QString current = start.parentId;
        std::size_t steps = 0;
        while (!current.isEmpty()) {
            if (++steps > frames.size())
                return false;
            const auto parent = manager.findCoordinateSystem(current);
            if (!parent)
                return false; // a parent id must always name a stored frame
            current = parent->parentId;
        }
    }
    return true;
}

// Every refused row has to leave the manager as it was, whichever check stops it. The order of the
// checks shows where two apply: a duplicate id is reported before a missing parent.
TEST(DatumManager, AddingCoordinateSystems)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    CoordinateSystemRecord collinear = frame("n");
    // Y equals x and z is opposite to it, so z cannot replace the unusable y and the axes are
    // refused.
    collinear.yDir = collinear.xDir;
    collinear.zDir = gp_Dir(-1, 0, 0);
    CoordinateSystemRecord notANumber = frame("n");
    // gp_Dir divides by the vector's length, which is NaN here, so all three components of xDir
    // become NaN.
    notANumber.xDir = gp_Dir(nan, 0, 0);

    const struct {
        const char* name;
        CoordinateSystemRecord record;
        const char* message; // empty: accepted
        const char* after;
    } cases[] = {
        { "child of a stored frame", frame("c", "a"), "", "cs[a|b<a|c<a] datums[] relations[] holes[] active[a]" },
        { "ids differing by a blank are different ids", frame(" a"), "",
            "cs[a|b<a| a] datums[] relations[] holes[] active[a]" },
        { "three blanks", frame("   "), "Coordinate system id is required", nullptr },
        { "empty id", frame(""), "Coordinate system id is required", nullptr },
        { "duplicate", frame("b"), "Coordinate system id already exists", nullptr },
        { "duplicate wins over a missing parent", frame("b", "zz"), "Coordinate system id already exists", nullptr },
        { "unknown parent", frame("c", "zz"), "Parent coordinate system was not found", nullptr },
        { "parent compared exactly", frame("c", "A"), "Parent coordinate system was not found", nullptr },
        { "itself as parent", frame("c", "c"), "Parent coordinate system was not found", nullptr },
        { "collinear axes", collinear, "Coordinate system axes are collinear", nullptr },
        { "non-finite axis", notANumber, "Coordinate system axes must be non-zero", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, so an accepted row cannot influence the next. Frame a is
        // added first and thereby becomes active, which is why the expected lines end in
        // active[a].
        DatumManager manager;
        ASSERT_TRUE(manager.addCoordinateSystem(frame("a")));
        ASSERT_TRUE(manager.addCoordinateSystem(frame("b", "a")));
        const QString before = snapshot(manager);
        QString error = QStringLiteral("untouched");
        const bool accepted = manager.addCoordinateSystem(c.record, &error);
        // The message column doubles as the verdict: an empty text means the record must be
        // accepted.
        EXPECT_EQ(accepted, *c.message == '\0');
        if (accepted) {
            EXPECT_EQ(error, "untouched");
            EXPECT_EQ(snapshot(manager), c.after);
        } else {
            EXPECT_EQ(error, c.message);
            EXPECT_EQ(snapshot(manager), before);
            // The first refusal changed nothing, so the same record meets the same check again,
            // now with no place for a message.
            EXPECT_FALSE(manager.addCoordinateSystem(c.record)); // without an error output
        }
    }
}

// The axes are rewritten on the way in, while the other fields are stored as given. The reference
// ids name nothing that exists in this manager, and that does not stop the frame from being
// accepted.
TEST(DatumManager, StoredAxesAreOrthonormalAndTheRestIsKept)
{
    DatumManager manager;
    CoordinateSystemRecord record = frame("skew");
    record.name = QStringLiteral("Skew");
    record.type = CoordinateSystemType::Feature;
    record.ownerId = QStringLiteral("0:1:1:2");
    record.origin = gp_Pnt(1, 2, 3);
    record.xDir = gp_Dir(2, 0, 0);
    record.yDir = gp_Dir(1, 1, 0);
    // (1, 1, 0) without its part along x is +Y, and +X cross +Y is +Z, so the given -Z is
    // replaced.
    record.zDir = gp_Dir(0, 0, -1); // left-handed: replaced
    record.originRefId = QStringLiteral("p/V1");
    record.zRefId = QStringLiteral("p/F2");
    record.source = QStringLiteral("auto");
    record.locked = true;
    record.visible = false;
    ASSERT_TRUE(manager.addCoordinateSystem(record));

    const auto stored = manager.findCoordinateSystem("skew");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->xDir.IsEqual(gp_Dir(1, 0, 0), 1e-12));
    EXPECT_TRUE(stored->yDir.IsEqual(gp_Dir(0, 1, 0), 1e-12));
    EXPECT_TRUE(stored->zDir.IsEqual(gp_Dir(0, 0, 1), 1e-12));
    EXPECT_EQ(stored->name, "Skew");
    EXPECT_EQ(stored->type, CoordinateSystemType::Feature);
    EXPECT_EQ(stored->ownerId, "0:1:1:2");
    EXPECT_EQ(stored->origin.Distance(gp_Pnt(1, 2, 3)), 0.0);
    EXPECT_EQ(stored->originRefId, "p/V1");
    EXPECT_EQ(stored->zRefId, "p/F2");
    EXPECT_EQ(stored->source, "auto");
    EXPECT_TRUE(stored->locked);
    EXPECT_FALSE(stored->visible);

    // Updating replaces every field, again with validated axes.
    CoordinateSystemRecord changed = frame("skew");
    // X is +Y; (0, 1, 1) loses its part along it and becomes +Z, and +Y cross +Z gives +X for z.
    changed.xDir = gp_Dir(0, 1, 0);
    changed.yDir = gp_Dir(0, 1, 1);
    // The stored frame is locked, yet the update goes through: the flag does not hold back an
    // update.
    ASSERT_TRUE(manager.updateCoordinateSystem(changed));
    const auto updated = manager.findCoordinateSystem("skew");
    ASSERT_TRUE(updated);
    EXPECT_TRUE(updated->yDir.IsEqual(gp_Dir(0, 0, 1), 1e-12));
    EXPECT_TRUE(updated->zDir.IsEqual(gp_Dir(1, 0, 0), 1e-12));
    // The update is no merge. The new record set only its id and two axes, so the name, type,
    // flags and origin fall back to the defaults; a caller who wants to keep them must start from
    // the stored record.
    EXPECT_TRUE(updated->name.isEmpty());
    EXPECT_EQ(updated->type, CoordinateSystemType::User);
    EXPECT_FALSE(updated->locked);
    EXPECT_TRUE(updated->visible);
    EXPECT_EQ(updated->origin.Distance(gp_Pnt(0, 0, 0)), 0.0);
}

TEST(DatumManager, UpdatingCoordinateSystems)
{
    // Its id and parent are valid, so the axes are the only reason left to refuse it.
    CoordinateSystemRecord collinear = frame("c", "b");
    collinear.yDir = collinear.xDir;
    collinear.zDir = collinear.xDir;
    const char* cycle = "Coordinate system cannot be placed inside its own descendant";

    // Starting from c in b in a, an update must not put a frame below itself. Placing a in c would
    // make the chain c, b, a, c. A frame naming itself gets its own message here; when adding, it
    // is not stored yet and so counts as an unknown parent. Accepted updates keep the frame's
    // place in the list.
    const struct {
        const char* name;
        CoordinateSystemRecord record;
        const char* message;
        const char* frames; // the frame list after an accepted update
    } cases[] = {
        { "move to another parent", frame("c", "a"), "", "a|b<a|c<a" },
        { "make a root", frame("b"), "", "a|b|c<b" },
        { "root stays a root", frame("a"), "", "a|b<a|c<b" },
        { "blank id", frame("  ", "a"), "Coordinate system id is required", nullptr },
        { "unknown id", frame("d"), "Coordinate system was not found", nullptr },
        { "ids compare exactly", frame("A"), "Coordinate system was not found", nullptr },
        { "itself as parent", frame("c", "c"), "Coordinate system cannot parent itself", nullptr },
        { "unknown parent", frame("c", "zz"), "Parent coordinate system was not found", nullptr },
        { "parent is its child", frame("b", "c"), cycle, nullptr },
        { "parent is its grandchild", frame("a", "c"), cycle, nullptr },
        { "parent is its direct child", frame("a", "b"), cycle, nullptr },
        { "collinear axes", collinear, "Coordinate system axes are collinear", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DatumManager manager = threeLevelManager();
        const QString before = snapshot(manager);
        QString error = QStringLiteral("untouched");
        const bool accepted = manager.updateCoordinateSystem(c.record, &error);
        EXPECT_EQ(accepted, *c.message == '\0');
        if (accepted) {
            EXPECT_EQ(error, "untouched");
            // Only the frame list may differ after an accepted update: datums, relations, hole
            // overrides and the active id refer to frames by id, and the id stays the same.
            EXPECT_EQ(snapshot(manager),
                QStringLiteral("cs[%1] datums[da|db] relations[rab|rbc] holes[p/E1=local] active[a]")
                    .arg(QLatin1String(c.frames)));
        } else {
            EXPECT_EQ(error, c.message);
            EXPECT_EQ(snapshot(manager), before);
        }
        // Checked after refused updates as well, because a half-made change could also leave a
        // loop.
        EXPECT_TRUE(everyParentChainEnds(manager));
    }
}

TEST(DatumManager, NoSequenceOfUpdatesCanCloseAParentLoop)
{
    // Try every child/parent pair, three rounds over, on four frames: whatever
    // is accepted, every chain of parents still ends at a root.
    DatumManager manager;
    const QStringList ids { "a", "b", "c", "d" };
    for (const QString& id : ids)
        ASSERT_TRUE(manager.addCoordinateSystem(frame(id)));
    int accepted = 0;
    int refused = 0;
    // In the first round a, b and c each end up in d, so every later try to put d into one of them
    // must be refused. The further rounds repeat the pairs from that nested state instead of from
    // four roots.
    for (int round = 0; round < 3; ++round) {
        for (const QString& child : ids) {
            for (const QString& parent : ids) {
                // Since an update replaces the whole record, this moves the child and leaves its
                // other fields at their defaults.
                if (manager.updateCoordinateSystem(frame(child, parent)))
                    ++accepted;
                else
                    ++refused;
                ASSERT_TRUE(everyParentChainEnds(manager)) << snapshot(manager).toStdString();
            }
        }
    }
    // A manager that refused everything would keep its chains intact as well, so both outcomes
    // have to occur for the loop to prove something.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

// Follows one removal through everything that names the frame: datums placed in it or referring to
// it and relations with it on either side go, its children lose their parent, and hole overrides
// stay.
TEST(DatumManager, RemovingACoordinateSystemCascades)
{
    DatumManager manager = threeLevelManager();
    ASSERT_TRUE(manager.addDatum(datum("on-a", {}, "a"))); // stands on frame a
    // Neither bound to a frame nor referring to one, so it outlives every frame removed below.
    ASSERT_TRUE(manager.addDatum(datum("free", {}, "p/F1")));
    CoordinateSystemRecord named = frame("d");
    named.originRefId = QStringLiteral("da"); // names a datum that goes: the text stays
    ASSERT_TRUE(manager.addCoordinateSystem(named));

    // Frame a takes da, which lies in it, on-a, which refers to it, and the relation rab. The
    // datum db and the relation rbc do not name a and stay.
    ASSERT_TRUE(manager.removeCoordinateSystem("a"));
    // b becomes a root and, as the first remaining frame, active; c stays in b.
    EXPECT_EQ(snapshot(manager), "cs[b|c<b|d] datums[db|free] relations[rbc] holes[p/E1=local] active[b]");
    EXPECT_EQ(manager.findCoordinateSystem("d")->originRefId, "da");

    // Already gone, so the second removal reports false; "B" is not the stored b, as ids compare
    // with case.
    EXPECT_FALSE(manager.removeCoordinateSystem("a"));
    EXPECT_FALSE(manager.removeCoordinateSystem("B"));

    // Removing a frame that is not active leaves the active one.
    ASSERT_TRUE(manager.removeCoordinateSystem("c"));
    // Removing c takes rbc, of which it was the part side; db lies in b and stays.
    EXPECT_EQ(snapshot(manager), "cs[b|d] datums[db|free] relations[] holes[p/E1=local] active[b]");

    // Removing b takes db and hands the active place to d. With d gone no frame is left, so the
    // active id is empty and the lookup of the active frame finds nothing.
    ASSERT_TRUE(manager.removeCoordinateSystem("b"));
    ASSERT_TRUE(manager.removeCoordinateSystem("d"));
    EXPECT_EQ(snapshot(manager), "cs[] datums[free] relations[] holes[p/E1=local] active[]");
    EXPECT_FALSE(manager.activeCoordinateSystem());
}

// The locked flag is stored with the record, but removal does not ask for it; a caller who wants
// to protect locked records has to check before calling.
TEST(DatumManager, LockedRecordsAreRemovedLikeAnyOther)
{
    DatumManager manager;
    CoordinateSystemRecord locked = frame("a");
    locked.locked = true;
    ASSERT_TRUE(manager.addCoordinateSystem(locked));
    DatumRecord lockedDatum = datum("d");
    lockedDatum.locked = true;
    ASSERT_TRUE(manager.addDatum(lockedDatum));
    EXPECT_TRUE(manager.removeDatum("d"));
    EXPECT_TRUE(manager.removeCoordinateSystem("a"));
}

TEST(DatumManager, ActiveCoordinateSystem)
{
    DatumManager manager;
    EXPECT_TRUE(manager.activeCoordinateSystemId().isEmpty());
    // Only a stored frame can be made active, so on an empty manager this fails and the id stays
    // empty.
    EXPECT_FALSE(manager.setActiveCoordinateSystem("a"));
    ASSERT_TRUE(manager.addCoordinateSystem(frame("a")));
    ASSERT_TRUE(manager.addCoordinateSystem(frame("b")));
    // The first frame added became active by itself; adding b afterwards did not take that over.
    EXPECT_EQ(manager.activeCoordinateSystemId(), "a");

    EXPECT_FALSE(manager.setActiveCoordinateSystem("c"));
    // An empty id is refused like an unknown one, so this call cannot be used to have no active
    // frame.
    EXPECT_FALSE(manager.setActiveCoordinateSystem(""));
    EXPECT_EQ(manager.activeCoordinateSystemId(), "a");
    EXPECT_TRUE(manager.setActiveCoordinateSystem("b"));
    ASSERT_TRUE(manager.activeCoordinateSystem());
    EXPECT_EQ(manager.activeCoordinateSystem()->id, "b");

    // An update of the active frame does not move the active id.
    ASSERT_TRUE(manager.updateCoordinateSystem(frame("a")));
    EXPECT_EQ(manager.activeCoordinateSystemId(), "b");

    manager.clear();
    EXPECT_EQ(snapshot(manager), "cs[] datums[] relations[] holes[] active[]");
    // Clearing forgot the active id too, so the next frame added counts as the first again and
    // becomes active.
    ASSERT_TRUE(manager.addCoordinateSystem(frame("z")));
    EXPECT_EQ(manager.activeCoordinateSystemId(), "z");
}

TEST(DatumManager, AddingAndUpdatingDatums)
{
    // A datum's coordinate system must be empty or stored, while its reference is taken unchecked,
    // as "not/checked" shows. The update flag picks the method: the same id d1 is a duplicate when
    // added and a valid target when updated.
    const struct {
        const char* name;
        bool update;
        DatumRecord record;
        const char* message;
        const char* datums;
    } cases[] = {
        { "add unbound", false, datum("d2"), "", "d1|d2" },
        { "add in a frame, any reference", false, datum("d2", "a", "not/checked"), "", "d1|d2" },
        { "add blank id", false, datum("   "), "Datum id is required", nullptr },
        { "add duplicate", false, datum("d1"), "Datum id already exists", nullptr },
        { "add in an unknown frame", false, datum("d2", "zz"), "Datum coordinate system was not found", nullptr },
        { "update", true, datum("d1", "a"), "", "d1" },
        { "update blank id", true, datum(""), "Datum id is required", nullptr },
        { "update unknown", true, datum("D1"), "Datum was not found", nullptr },
        { "update into an unknown frame", true, datum("d1", "zz"), "Datum coordinate system was not found", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DatumManager manager;
        ASSERT_TRUE(manager.addCoordinateSystem(frame("a")));
        ASSERT_TRUE(manager.addDatum(datum("d1")));
        const QString before = snapshot(manager);
        QString error = QStringLiteral("untouched");
        const bool accepted = c.update ? manager.updateDatum(c.record, &error) : manager.addDatum(c.record, &error);
        EXPECT_EQ(accepted, *c.message == '\0');
        if (accepted) {
            EXPECT_EQ(error, "untouched");
            EXPECT_EQ(snapshot(manager),
                QStringLiteral("cs[a] datums[%1] relations[] holes[] active[a]").arg(QLatin1String(c.datums)));
            // The snapshot shows datum ids only, so the frame and reference of the stored datum
            // are compared here.
            const auto stored = manager.findDatum(c.record.id);
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->coordinateSystemId, c.record.coordinateSystemId);
            EXPECT_EQ(stored->referenceId, c.record.referenceId);
        } else {
            EXPECT_EQ(error, c.message);
            EXPECT_EQ(snapshot(manager), before);
        }
    }
}

TEST(DatumManager, RemovingADatumRemovesOnlyIt)
{
    DatumManager manager = threeLevelManager();
    // The datum lies in frame a, but the dependency runs one way: removing it touches neither the
    // frame nor the relations.
    EXPECT_TRUE(manager.removeDatum("da"));
    EXPECT_FALSE(manager.removeDatum("da"));
    EXPECT_FALSE(manager.findDatum("da"));
    EXPECT_EQ(snapshot(manager), "cs[a|b<a|c<b] datums[db] relations[rab|rbc] holes[p/E1=local] active[a]");
}

TEST(DatumManager, AssemblyDatumIds)
{
    DatumManager manager;
    ASSERT_TRUE(manager.addDatum(datum("datum-assembly-x")));
    ASSERT_TRUE(manager.addDatum(datum("datum-assembly-z")));
    // Axes 1 and 2 ask for their own datum, and any other number, 0 and -4 included, ends at the z
    // datum. A missing datum gives an empty id and not another axis: 2 does not fall back to z.
    const struct {
        int axis;
        const char* id;
    } cases[] = {
        { 1, "datum-assembly-x" },
        { 2, "" }, // no such datum
        { 3, "datum-assembly-z" },
        { 0, "datum-assembly-z" },
        { -4, "datum-assembly-z" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager.assemblyDatumId(c.axis), c.id) << c.axis;
    manager.clear();
    EXPECT_TRUE(manager.assemblyDatumId(1).isEmpty());
}

TEST(DatumManager, HoleDatumOverrides)
{
    // A fresh override record says local, whereas a hole without an override is common. An
    // override record left at its defaults therefore changes the regime of its hole.
    const HoleDatumOverride bare;
    EXPECT_TRUE(bare.holeId.isEmpty());
    EXPECT_EQ(bare.regime, HoleDatumRegime::Local);
    EXPECT_EQ(bare.source, "user");

    DatumManager manager;
    EXPECT_EQ(manager.holeDatumRegime("p/E1"), HoleDatumRegime::Common);
    manager.setHoleDatumOverride("p/E1", HoleDatumRegime::Local, "user");
    manager.setHoleDatumOverride("p/E2", HoleDatumRegime::Common, "auto");
    // The second call for p/E1 overwrites regime and source in the first entry, so there are still
    // two entries and the order is kept.
    manager.setHoleDatumOverride("p/E1", HoleDatumRegime::Common, "rule"); // replaces in place
    ASSERT_EQ(manager.holeDatumOverrides().size(), 2u);
    EXPECT_EQ(manager.holeDatumOverrides()[0].holeId, "p/E1");
    EXPECT_EQ(manager.holeDatumOverrides()[0].regime, HoleDatumRegime::Common);
    EXPECT_EQ(manager.holeDatumOverrides()[0].source, "rule");
    EXPECT_EQ(manager.holeDatumRegime("p/E1"), HoleDatumRegime::Common);
    EXPECT_EQ(manager.holeDatumRegime("P/E1"), HoleDatumRegime::Common);

    // A stored list may name a hole twice; the first entry counts.
    manager.setHoleDatumOverrides(
        { { "h", HoleDatumRegime::Local, "user", {}, false }, { "h", HoleDatumRegime::Common, "user", {}, false } });
    // The call above replaced the whole list, p/E1 and p/E2 included, and kept both entries for h
    // instead of merging them.
    EXPECT_EQ(manager.holeDatumRegime("h"), HoleDatumRegime::Local);
    // Each removal takes one entry. After the first, the second entry for h answers with common;
    // the next call takes that one, and the third finds nothing and returns false.
    EXPECT_TRUE(manager.removeHoleDatumOverride("h"));
    EXPECT_EQ(manager.holeDatumRegime("h"), HoleDatumRegime::Common);
    EXPECT_TRUE(manager.removeHoleDatumOverride("h"));
    EXPECT_FALSE(manager.removeHoleDatumOverride("h"));
    EXPECT_TRUE(manager.holeDatumOverrides().empty());
}

// An override left dangling by a changed model keeps the id its hole had
// then, which may name another hole now: it gives that hole no regime, and
// setting or removing that hole's regime leaves the dangling one as saved.
TEST(DatumManager, ADanglingHoleDatumOverrideIsNoHolesOverride)
{
    DatumManager manager;
    // The last value of the entry is its dangling flag, which is set directly here as if it came
    // from a saved project.
    manager.setHoleDatumOverrides({ { "p/E5", HoleDatumRegime::Local, "user", {}, true } });
    // The entry says local but is passed over, so the hole gets the regime of a hole without an
    // override. The removal below passes it over in the same way and returns false.
    EXPECT_EQ(manager.holeDatumRegime("p/E5"), HoleDatumRegime::Common);
    EXPECT_FALSE(manager.removeHoleDatumOverride("p/E5"));
    ASSERT_EQ(manager.holeDatumOverrides().size(), 1u);

    // The dangling entry is not reused. A live one is added behind it, so two entries share the id
    // and the flag alone tells them apart.
    manager.setHoleDatumOverride("p/E5", HoleDatumRegime::Local, "rule");
    ASSERT_EQ(manager.holeDatumOverrides().size(), 2u);
    EXPECT_TRUE(manager.holeDatumOverrides()[0].dangling);
    EXPECT_EQ(manager.holeDatumOverrides()[0].source, "user");
    EXPECT_FALSE(manager.holeDatumOverrides()[1].dangling);
    EXPECT_EQ(manager.holeDatumOverrides()[1].source, "rule");
    EXPECT_EQ(manager.holeDatumRegime("p/E5"), HoleDatumRegime::Local);

    // Removes the live entry at index 1, although the dangling one with the same id comes first in
    // the list.
    EXPECT_TRUE(manager.removeHoleDatumOverride("p/E5"));
    ASSERT_EQ(manager.holeDatumOverrides().size(), 1u);
    EXPECT_TRUE(manager.holeDatumOverrides()[0].dangling);
    EXPECT_EQ(manager.holeDatumRegime("p/E5"), HoleDatumRegime::Common);

    // Taken away by its id, it is gone; a live one of the id stays.
    manager.setHoleDatumOverride("p/E5", HoleDatumRegime::Local, "user");
    // The counterpart of removeHoleDatumOverride: it looks at dangling entries only. No entry has
    // the id p/E6, and once the dangling p/E5 is gone, a repeated call returns false even though a
    // live p/E5 is still stored.
    EXPECT_FALSE(manager.removeDanglingHoleDatumOverrides("p/E6"));
    EXPECT_TRUE(manager.removeDanglingHoleDatumOverrides("p/E5"));
    ASSERT_EQ(manager.holeDatumOverrides().size(), 1u);
    EXPECT_FALSE(manager.holeDatumOverrides()[0].dangling);
    EXPECT_FALSE(manager.removeDanglingHoleDatumOverrides("p/E5"));
}

// Follows load() from file content to stored state. Frames are taken in list order, then datums,
// then relations, then the active id, and the notes come in that same order. Positions in the
// notes count from 1 over the list as given, refused records included.
TEST(DatumManager, Loading)
{
    // All three axes run the same way, so this frame is refused wherever a case uses it.
    CoordinateSystemRecord broken = frame("broken");
    broken.yDir = broken.xDir;
    broken.zDir = broken.xDir;
    const std::vector<CoordinateSystemRecord> none;
    const std::vector<DatumRecord> noDatums;
    const std::vector<AssemblyPartRelation> noRelations;

    // Unusable frames and datums are set aside, or dropped if their id is quite empty; an id of
    // one blank is not empty and is set aside. Unusable relations are dropped. A datum whose frame
    // is not stored is itself kept, marked dangling. An empty active id picks the first accepted
    // frame without a note, while an unknown one is noted.
    const struct {
        const char* name;
        std::vector<CoordinateSystemRecord> frames;
        std::vector<DatumRecord> datums;
        std::vector<AssemblyPartRelation> relations;
        const char* active;
        const char* after;
        // What the load says it left out, one note per record, "|" between.
        const char* notes;
    } cases[] = {
        { "no frames keeps the stored ones and takes the datums and relations on them", none,
            { datum("n1"), datum("x", "missing") }, { relation("r", "a", "b"), relation("r2", "old", "old") }, "a",
            "cs[old] datums[old-d|n1|x~] relations[r2] holes[old-h=local] active[old]",
            "Datum 2 (\"x\") names the coordinate system \"missing\", which the project does not hold; it is kept "
            "in the file as written and dangling|Assembly-part relation 1 (\"r\") is left out: Coordinate system "
            "\"a\" was not found" },
        { "everything valid", { frame("a"), frame("b", "a") }, { datum("d", "b") }, { relation("r", "a", "b") }, "b",
            "cs[a|b<a] datums[d] relations[r] holes[] active[b]", "" },
        { "child before its parent is set aside, a datum on it dangles, a relation to it goes",
            { frame("b", "a"), frame("a") }, { datum("d", "b"), datum("e", "a") }, { relation("r", "a", "b") }, "",
            "cs[a] datums[d~|e] relations[] holes[] active[a] aside[cs:b]",
            "Coordinate system 1 (\"b\") cannot be used: Parent coordinate system was not found; it is kept in the "
            "file as written|Datum 1 (\"d\") names the coordinate system \"b\", which the project does not hold; "
            "it is kept in the file as written and dangling|Assembly-part relation 1 (\"r\") is left out: "
            "Coordinate system \"b\" was not found" },
        { "invalid records are set aside, those without an id dropped",
            { frame(""), frame("a"), frame("a"), broken, frame("c", "c") },
            { datum(""), datum(" "), datum("d"), datum("d"), datum("e", "broken") }, noRelations, "",
            "cs[a] datums[d|e~] relations[] holes[] active[a] aside[cs:a|cs:broken|cs:c|d: |d:d]",
            "Coordinate system 1 (\"\") is left out: Coordinate system id is required|Coordinate system 3 (\"a\") "
            "cannot be used: Coordinate system id already exists; it is kept in the file as written|Coordinate "
            "system 4 (\"broken\") cannot be used: Coordinate system axes are collinear; it is kept in the file as "
            "written|Coordinate system 5 (\"c\") cannot be used: Parent coordinate system was not found; it is "
            "kept in the file as written|Datum 1 (\"\") is left out: Datum id is required|Datum 2 (\" \") cannot "
            "be used: Datum id is required; it is kept in the file as written|Datum 4 (\"d\") cannot be used: "
            "Datum id already exists; it is kept in the file as written|Datum 5 (\"e\") names the coordinate "
            "system \"broken\", which the project does not hold; it is kept in the file as written and dangling" },
        { "relations need an id and two stored frames", { frame("a"), frame("b") }, noDatums,
            { relation("  ", "a", "b"), relation("r1", "a", "x"), relation("r2", "x", "b"), relation("r3", "b", "a") },
            "", "cs[a|b] datums[] relations[r3] holes[] active[a]",
            "Assembly-part relation 1 (\"  \") is left out: Assembly-part relation id is required|Assembly-part "
            "relation 2 (\"r1\") is left out: Coordinate system \"x\" was not found|Assembly-part relation 3 "
            "(\"r2\") is left out: Coordinate system \"x\" was not found" },
        { "unknown active id: the first accepted frame, and the load says so",
            { frame("bad", "x"), frame("a"), frame("b") }, noDatums, noRelations, "missing",
            "cs[a|b] datums[] relations[] holes[] active[a] aside[cs:bad]",
            "Coordinate system 1 (\"bad\") cannot be used: Parent coordinate system was not found; it is kept in "
            "the file as written|The active coordinate system \"missing\" is not among the usable ones; \"a\" is "
            "active instead" },
        { "active id compared exactly", { frame("a"), frame("b") }, noDatums, noRelations, "B",
            "cs[a|b] datums[] relations[] holes[] active[a]",
            "The active coordinate system \"B\" is not among the usable ones; \"a\" is active instead" },
        { "active id of a frame set aside", { frame("a"), broken }, noDatums, noRelations, "broken",
            "cs[a] datums[] relations[] holes[] active[a] aside[cs:broken]",
            "Coordinate system 2 (\"broken\") cannot be used: Coordinate system axes are collinear; it is kept in "
            "the file as written|The active coordinate system \"broken\" is not among the usable ones; \"a\" is "
            "active instead" },
        { "nothing accepted leaves everything empty", { frame("x", "y"), broken }, { datum("d") }, noRelations, "x",
            "cs[] datums[d] relations[] holes[] active[] aside[cs:x|cs:broken]",
            "Coordinate system 1 (\"x\") cannot be used: Parent coordinate system was not found; it is kept in the "
            "file as written|Coordinate system 2 (\"broken\") cannot be used: Coordinate system axes are "
            "collinear; it is kept in the file as written|The active coordinate system \"x\" is not among the "
            "usable ones; none is active instead" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager starts with a frame, a datum in it and a hole override, to show what a load
        // replaces. Without frames in the load they stay and new datums follow them. As soon as
        // the load names frames, the old content goes, even if not one of the new frames is
        // usable.
        DatumManager manager;
        ASSERT_TRUE(manager.addCoordinateSystem(frame("old")));
        ASSERT_TRUE(manager.addDatum(datum("old-d", "old")));
        manager.setHoleDatumOverride("old-h", HoleDatumRegime::Local, "user");
        QStringList notes;
        manager.load(c.frames, c.datums, c.relations, QString::fromLatin1(c.active), &notes);
        // Refused records appear behind "aside", so this one comparison covers both what is used
        // and what is merely carried along.
        EXPECT_EQ(snapshot(manager), c.after);
        EXPECT_EQ(notes.join(QLatin1Char('|')).toStdString(), c.notes);
        EXPECT_TRUE(everyParentChainEnds(manager));
    }
}

TEST(DatumManager, LoadingRevalidatesAxesAndKeepsRelationContent)
{
    CoordinateSystemRecord skew = frame("a");
    skew.xDir = gp_Dir(1, 1, 0);
    skew.yDir = gp_Dir(0, 1, 0);
    // Both sides name the same frame, which is enough: each id has to be stored, but they need not
    // differ.
    AssemblyPartRelation placed = relation("r", "a", "a");
    placed.partId = QStringLiteral("0:1:1:3");
    placed.originInAssembly = gp_Pnt(5, 6, 7);
    placed.xDir = gp_Dir(0, 1, 0);
    placed.source = QStringLiteral("user");

    DatumManager manager;
    manager.load({ skew }, {}, { placed }, "a");
    const auto stored = manager.findCoordinateSystem("a");
    ASSERT_TRUE(stored);
    // X is (r2, r2, 0). Y = (0, 1, 0) has a part of length r2 along it, which is (0.5, 0.5, 0);
    // taking that away leaves (-0.5, 0.5, 0), with unit length (-r2, r2, 0). The z axis is +Z.
    const double r2 = std::sqrt(0.5);
    EXPECT_TRUE(stored->xDir.IsEqual(gp_Dir(r2, r2, 0), 1e-12));
    EXPECT_TRUE(stored->yDir.IsEqual(gp_Dir(-r2, r2, 0), 1e-12));
    EXPECT_TRUE(stored->zDir.IsEqual(gp_Dir(0, 0, 1), 1e-12));

    ASSERT_EQ(manager.assemblyPartRelations().size(), 1u);
    const AssemblyPartRelation& kept = manager.assemblyPartRelations().front();
    EXPECT_EQ(kept.partId, "0:1:1:3");
    EXPECT_EQ(kept.originInAssembly.Distance(gp_Pnt(5, 6, 7)), 0.0);
    EXPECT_TRUE(kept.xDir.IsEqual(gp_Dir(0, 1, 0), 0.0)); // carried, not validated
    EXPECT_EQ(kept.source, "user");
}

} // namespace
} // namespace velto
