/*
 * Fixes the values that a coordinate system, a datum and an assembly relation hold before anything
 * is filled in, so a changed default shows up here.
 */
#include "core/DatumRecords.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// The tolerance is an angle in radians, so small that an axis has to match almost to the last bit.
bool sameDir(const gp_Dir& d, double x, double y, double z)
{
    return d.IsEqual(gp_Dir(x, y, z), 1e-15);
}

TEST(DatumRecords, DefaultCoordinateSystemIsAVisibleUnlockedUserFrameAtTheOrigin)
{
    const CoordinateSystemRecord cs;
    EXPECT_EQ(cs.type, CoordinateSystemType::User);
    // Pins the number behind the enumerator too, so renumbering the type fails here.
    EXPECT_EQ(static_cast<int>(cs.type), 3);
    EXPECT_EQ(cs.origin.Distance(gp_Pnt(0, 0, 0)), 0.0);
    EXPECT_TRUE(sameDir(cs.xDir, 1, 0, 0));
    EXPECT_TRUE(sameDir(cs.yDir, 0, 1, 0));
    EXPECT_TRUE(sameDir(cs.zDir, 0, 0, 1));
    EXPECT_EQ(cs.source, "user");
    EXPECT_FALSE(cs.locked);
    EXPECT_TRUE(cs.visible);
    // Pointers let one loop check the fields without copying them; a new text field has to be
    // added to the list by hand.
    for (const QString* text :
        { &cs.id, &cs.name, &cs.ownerId, &cs.parentId, &cs.originRefId, &cs.xRefId, &cs.yRefId, &cs.zRefId })
        EXPECT_TRUE(text->isEmpty());
}

TEST(DatumRecords, DefaultDatumIsAnUnlockedUserPointDatum)
{
    const DatumRecord datum;
    EXPECT_EQ(datum.type, DatumReferenceType::Point);
    EXPECT_EQ(datum.source, "user");
    EXPECT_FALSE(datum.locked);
    for (const QString* text :
        { &datum.id, &datum.name, &datum.ownerId, &datum.referenceId, &datum.coordinateSystemId })
        EXPECT_TRUE(text->isEmpty());
}

// A default-constructed gp_Dir has the same direction each time, so the axes need initialisers of
// their own to form a frame.
TEST(DatumRecords, BareAssemblyRelationHasModelAxesNotThreeEqualOnes)
{
    const AssemblyPartRelation relation;
    EXPECT_TRUE(sameDir(relation.xDir, 1, 0, 0));
    EXPECT_TRUE(sameDir(relation.yDir, 0, 1, 0));
    EXPECT_TRUE(sameDir(relation.zDir, 0, 0, 1));
    EXPECT_EQ(relation.originInAssembly.Distance(gp_Pnt(0, 0, 0)), 0.0);
    EXPECT_EQ(relation.source, "auto");
}

} // namespace
} // namespace velto
