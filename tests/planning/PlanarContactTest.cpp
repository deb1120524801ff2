// Planar contact between two parts and the locating dimensions built on it,
// on small parts whose contact faces, gaps and offsets are known by hand.
#include "planning/contact/PlanarContact.h"
#include "planning/contact/ContactFrame.h"

#include "core/PartIndex.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

namespace velto {
namespace {

TopoDS_Shape moved(const TopoDS_Shape& shape, const gp_Vec& offset)
{
    gp_Trsf trsf;
    trsf.SetTranslation(offset);
    return BRepBuilderAPI_Transform(shape, trsf, true).Shape();
}

// Turned about the vertical line through (x, y).
TopoDS_Shape turned(const TopoDS_Shape& shape, double x, double y, double degrees)
{
    gp_Trsf trsf;
    trsf.SetRotation(gp_Ax1(gp_Pnt(x, y, 0.0), gp_Dir(0.0, 0.0, 1.0)), degrees * std::numbers::pi / 180.0);
    return BRepBuilderAPI_Transform(shape, trsf, true).Shape();
}

PartIndex partOf(const QString& id, const TopoDS_Shape& shape)
{
    ModelIndex model;
    model.addPart(id, id, shape);
    return model.parts.front();
}

const FaceRecord& faceById(const PartIndex& part, const QString& id)
{
    const int index = id.mid(id.lastIndexOf(QLatin1String("/F")) + 2).toInt();
    EXPECT_TRUE(index >= 1 && index <= static_cast<int>(part.faces.size())) << id.toStdString();
    return part.faces.at(static_cast<std::size_t>(index - 1));
}

void expectDir(const gp_Dir& actual, double x, double y, double z)
{
    EXPECT_NEAR(actual.X(), x, 1e-12);
    EXPECT_NEAR(actual.Y(), y, 1e-12);
    EXPECT_NEAR(actual.Z(), z, 1e-12);
}

void expectPoint(const gp_Pnt& actual, double x, double y, double z)
{
    EXPECT_NEAR(actual.X(), x, 1e-9);
    EXPECT_NEAR(actual.Y(), y, 1e-9);
    EXPECT_NEAR(actual.Z(), z, 1e-9);
}

TopoDS_Shape cube()
{
    return test::makeBox(10, 10, 10);
}

// The active cube at the origin, the reference cube beside it along +X.
// Default tolerances for two 10 mm cubes: contact 1e-3, gap 1e-2.
TEST(PlanarContact, CubesSideBySide)
{
    const PartIndex active = partOf(QStringLiteral("A"), cube());
    const PartIndex touching = partOf(QStringLiteral("B"), moved(cube(), gp_Vec(10, 0, 0)));
    const PlanarContact contact = findPlanarContact(active, touching, 0, 0, 0);

    ASSERT_EQ(contact.kind, PlanarContactKind::Touching);
    EXPECT_EQ(contact.activePartId, "A");
    EXPECT_EQ(contact.referencePartId, "B");
    // The active cube's +X face against the reference cube's -X face, both
    // on the plane x = 10.
    ASSERT_TRUE(contact.activeFaceId.startsWith(QStringLiteral("A/F"))) << contact.activeFaceId.toStdString();
    ASSERT_TRUE(contact.referenceFaceId.startsWith(QStringLiteral("B/F"))) << contact.referenceFaceId.toStdString();
    expectPoint(faceById(active, contact.activeFaceId).centroid(), 10, 5, 5);
    expectPoint(faceById(touching, contact.referenceFaceId).centroid(), 10, 5, 5);
    expectPoint(contact.origin, 10, 5, 5);
    expectDir(contact.normal, 1, 0, 0);
    // Seed Y for a normal along X: u = X × Y, v = X × Z.
    expectDir(contact.u, 0, 0, 1);
    expectDir(contact.v, 0, -1, 0);
    EXPECT_NEAR(contact.gap, 0.0, 1e-9);
    // 10 x 10, widened only by the faces' 1e-7 box margins.
    EXPECT_NEAR(contact.overlapArea, 100.0, 1e-4);
}

TEST(PlanarContact, DistanceAngleAndOverlapDecideTheKind)
{
    const PartIndex active = partOf(QStringLiteral("A"), cube());
    const struct {
        const char* what;
        TopoDS_Shape reference;
        PlanarContactKind kind;
        double gap;
    } cases[] = {
        { "0.005 apart: beyond contact, within gap tolerance", moved(cube(), gp_Vec(10.005, 0, 0)),
            PlanarContactKind::Gap, 0.005 },
        { "sunk 0.005 into the active cube", moved(cube(), gp_Vec(9.995, 0, 0)), PlanarContactKind::Gap, -0.005 },
        { "0.0005 apart: within contact tolerance", moved(cube(), gp_Vec(10.0005, 0, 0)), PlanarContactKind::Touching,
            0.0005 },
        { "0.5 apart", moved(cube(), gp_Vec(10.5, 0, 0)), PlanarContactKind::None, 0.0 },
        { "turned 1.5 degrees about the contact face's middle", turned(moved(cube(), gp_Vec(10, 0, 0)), 10, 5, 1.5),
            PlanarContactKind::Touching, 0.0 },
        { "turned 3 degrees", turned(moved(cube(), gp_Vec(10, 0, 0)), 10, 5, 3.0), PlanarContactKind::None, 0.0 },
        { "touching only along an edge", moved(cube(), gp_Vec(10, 10, 0)), PlanarContactKind::None, 0.0 },
        { "a sphere resting on the cube", BRepPrimAPI_MakeSphere(gp_Pnt(5, 5, 15), 5.0).Shape(),
            PlanarContactKind::None, 0.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PlanarContact contact = findPlanarContact(active, partOf(QStringLiteral("B"), c.reference), 0, 0, 0);
        EXPECT_EQ(contact.kind, c.kind);
        EXPECT_NEAR(contact.gap, c.gap, 1e-9);
        if (c.kind == PlanarContactKind::None) {
            EXPECT_TRUE(contact.activeFaceId.isEmpty());
            EXPECT_TRUE(contact.referenceFaceId.isEmpty());
            EXPECT_EQ(contact.overlapArea, 0.0);
            EXPECT_EQ(contact.referencePartId, "B");
        }
    }
}

TEST(PlanarContact, GivenTolerancesReplaceTheDefaults)
{
    const PartIndex active = partOf(QStringLiteral("A"), cube());
    const PartIndex apart = partOf(QStringLiteral("B"), moved(cube(), gp_Vec(10.5, 0, 0)));
    EXPECT_EQ(findPlanarContact(active, apart, 0, 1.0, 0).kind, PlanarContactKind::Gap);
    EXPECT_EQ(findPlanarContact(active, apart, 1.0, 0, 0).kind, PlanarContactKind::Touching);
    const PartIndex turned3 = partOf(QStringLiteral("B"), turned(moved(cube(), gp_Vec(10, 0, 0)), 10, 5, 3.0));
    EXPECT_EQ(
        findPlanarContact(active, turned3, 0, 0, 4.0 * std::numbers::pi / 180.0).kind, PlanarContactKind::Touching);
}

// A cube in the corner of an L bracket (60 long foot 8 thick on z = 0, 50 high
// upright 8 thick at x = 0, 40 deep): it rests on the foot and stands 0.01
// off the upright, beyond the contact tolerance of 0.006 (1e-4 of the 60 long
// foot). Its -X face (met first) has a gapped pair, its bottom face a
// touching one; the touching pair scores higher and wins.
TEST(PlanarContact, TouchingPairOutscoresAGappedOne)
{
    const PartIndex block = partOf(QStringLiteral("A"), moved(cube(), gp_Vec(8.01, 10, 8)));
    const PartIndex bracket = partOf(QStringLiteral("L"), test::makeLBracket());
    const PlanarContact contact = findPlanarContact(block, bracket, 0, 0, 0);
    ASSERT_EQ(contact.kind, PlanarContactKind::Touching);
    expectDir(contact.normal, 0, 0, -1);
    expectPoint(contact.origin, 13.01, 15, 8);
    EXPECT_NEAR(contact.gap, 0.0, 1e-9);
    EXPECT_NEAR(contact.overlapArea, 100.0, 1e-4);
}

TEST(PlanarContact, SnapsNearlyAxialDirections)
{
    const struct {
        gp_Dir in;
        gp_Dir out;
    } cases[] = {
        { gp_Dir(0.99999, 0.004, 0.0), gp_Dir(1, 0, 0) },
        { gp_Dir(0.0, -0.0003, -1.0), gp_Dir(0, 0, -1) },
        { gp_Dir(0.6, 0.8, 0.0), gp_Dir(0.6, 0.8, 0.0) },
        // 0.998 is short of 1 - 0.001.
        { gp_Dir(0.0, 0.998, std::sqrt(1.0 - 0.998 * 0.998)), gp_Dir(0.0, 0.998, std::sqrt(1.0 - 0.998 * 0.998)) },
    };
    for (const auto& c : cases) {
        const gp_Dir snapped = snapDirectionToWorldAxis(c.in, 0.001);
        expectDir(snapped, c.out.X(), c.out.Y(), c.out.Z());
    }
}

// A 10 mm cube "bolt" resting on a 100 x 50 x 5 "plate", its corner at
// (30, 20, 5). The bolt's bottom face looks down, so u = -Z × X = -Y and
// v = -Z × u = -X; the low sides along them are the parts' high y and high
// x sides: 20 from the bolt's y = 30 to the plate's y = 50, 60 from x = 40 to
// x = 100.
TEST(ContactFrame, LocatesTheBoltFromThePlatesSides)
{
    const PartIndex bolt = partOf(QStringLiteral("bolt"), moved(cube(), gp_Vec(30, 20, 5)));
    const PartIndex plate = partOf(QStringLiteral("plate"), test::makeBox(100, 50, 5));
    const PlanarContact contact = findPlanarContact(bolt, plate, 0, 0, 0);
    ASSERT_EQ(contact.kind, PlanarContactKind::Touching);
    expectDir(contact.u, 0, -1, 0);
    expectDir(contact.v, -1, 0, 0);

    const ContactFrame frame = buildContactFrame(bolt, plate, contact);
    ASSERT_TRUE(frame.ok) << frame.error.toStdString();
    EXPECT_TRUE(frame.error.isEmpty());
    expectDir(frame.normal, 0, 0, -1);
    ASSERT_EQ(frame.dimensions.size(), 2u);

    const ContactAxisDimension& u = frame.dimensions[0];
    EXPECT_EQ(u.id, "assembly/bolt/plate/u");
    EXPECT_EQ(u.description, "locates active part along contact-frame U");
    EXPECT_EQ(u.worldAxis, 2);
    expectDir(u.axis, 0, -1, 0);
    expectPoint(u.activePoint, 35, 30, 5);
    expectPoint(u.referencePoint, 35, 50, 5);
    EXPECT_EQ(u.activeFaceId, contact.activeFaceId);
    EXPECT_EQ(u.referenceFaceId, contact.referenceFaceId);

    const ContactAxisDimension& v = frame.dimensions[1];
    EXPECT_EQ(v.id, "assembly/bolt/plate/v");
    EXPECT_EQ(v.description, "locates active part along contact-frame V");
    EXPECT_EQ(v.worldAxis, 1);
    expectPoint(v.activePoint, 40, 25, 5);
    expectPoint(v.referencePoint, 100, 25, 5);
}

TEST(ContactFrame, GappedContactStillLocates)
{
    const PartIndex bolt = partOf(QStringLiteral("bolt"), moved(cube(), gp_Vec(30, 20, 5.05)));
    const PartIndex plate = partOf(QStringLiteral("plate"), test::makeBox(100, 50, 5));
    const PlanarContact contact = findPlanarContact(bolt, plate, 0, 0, 0);
    ASSERT_EQ(contact.kind, PlanarContactKind::Gap);
    const ContactFrame frame = buildContactFrame(bolt, plate, contact);
    ASSERT_TRUE(frame.ok);
    ASSERT_EQ(frame.dimensions.size(), 2u);
    expectPoint(frame.dimensions[0].referencePoint, 35, 50, 5.05);
}

TEST(ContactFrame, Refusals)
{
    const PartIndex bolt = partOf(QStringLiteral("bolt"), cube());
    const PartIndex plate = partOf(QStringLiteral("plate"), test::makeBox(100, 50, 5));

    PlanarContact none;
    none.normal = gp_Dir(0, 1, 0);
    ContactFrame frame = buildContactFrame(bolt, plate, none);
    EXPECT_FALSE(frame.ok);
    EXPECT_EQ(frame.error, "no planar contact between parts");
    expectDir(frame.normal, 0, 1, 0);
    EXPECT_TRUE(frame.dimensions.empty());

    // An empty compound has no box.
    TopoDS_Compound empty;
    BRep_Builder().MakeCompound(empty);
    const PartIndex boxless = partOf(QStringLiteral("empty"), empty);
    ASSERT_FALSE(boxless.hasBounds());
    PlanarContact touching = none;
    touching.kind = PlanarContactKind::Touching;
    for (const auto& [active, reference] : { std::pair(&boxless, &plate), std::pair(&bolt, &boxless) }) {
        frame = buildContactFrame(*active, *reference, touching);
        EXPECT_FALSE(frame.ok);
        EXPECT_EQ(frame.error, "could not project part bounds onto contact frame");
        expectDir(frame.normal, 0, 1, 0);
        EXPECT_TRUE(frame.dimensions.empty());
    }
}

TEST(ContactFrame, WorldAxisOnlyForAxialDirections)
{
    PlanarContact contact;
    contact.kind = PlanarContactKind::Touching;
    contact.u = gp_Dir(0, 0, 1);
    contact.v = gp_Dir(0.6, 0.8, 0);
    const FrameRectangle rectangle { true, 0, 1, 0, 1 };
    EXPECT_EQ(contactAxisDimension(contact, rectangle, rectangle, "b", ContactAxis::U).worldAxis, 3);
    const ContactAxisDimension v = contactAxisDimension(contact, rectangle, rectangle, "b", ContactAxis::V);
    EXPECT_EQ(v.worldAxis, 0);
    EXPECT_EQ(v.id, "b/v");
    // Boxes starting at the same level give a dimension of length 0.
    EXPECT_EQ(v.activePoint.Distance(v.referencePoint), 0.0);
}

} // namespace
} // namespace velto
