/*
 * Checks how coordinate frames and datums are derived from a part's geometry and then kept in a
 * DatumManager. Shapes of known size and place are indexed into a PartIndex or ModelIndex, and the
 * resulting frame is judged by its directions and by measuring the part's vertices in it. The
 * ensure calls are repeated on the same manager to show that ids stay put, unlocked records are
 * recomputed and locked ones keep their edits. Datum references are resolved back to a face or
 * edge, so that the geometry behind them is tested and not just their text. The last test runs the
 * same calls over real STEP files.
 */
#include "planning/frames/PartFrames.h"
#include "core/ReferenceIds.h"
#include "planning/DatumManager.h"
#include "planning/frames/AutoDatums.h"
#include "tests/planning/PlanningFixtures.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>

namespace velto {
namespace {

// Opposite directions count as parallel, because the sign of the dot product is dropped. Tests
// that depend on the sense of an axis need a further check, such as handedness or vertex
// coordinates.
bool parallel(const gp_Dir& a, const gp_Dir& b)
{
    // Both vectors have unit length, so the dot product is the cosine of the angle; the tolerance
    // admits about 4.5e-5 radians.
    return std::abs(std::abs(a.Dot(b)) - 1.0) < 1e-9;
}

// Coordinates of a world point as seen from the frame. The three dot products are coordinates only
// while the frame's axes are perpendicular unit vectors.
gp_XYZ inFrame(const CoordinateSystemRecord& frame, const gp_Pnt& p)
{
    const gp_XYZ d = p.XYZ() - frame.origin.XYZ();
    return gp_XYZ(d.Dot(frame.xDir.XYZ()), d.Dot(frame.yDir.XYZ()), d.Dot(frame.zDir.XYZ()));
}

TopoDS_Shape moved(const TopoDS_Shape& shape, const gp_Trsf& trsf)
{
    // With the copy flag set the geometry itself is transformed; without it a rigid motion would
    // only put a new location on the shared shape.
    return BRepBuilderAPI_Transform(shape, trsf, true).Shape();
}

PartIndex partOf(const QString& id, const QString& name, const TopoDS_Shape& shape)
{
    ModelIndex model;
    model.addPart(id, name, shape);
    // Returned by value, so the part outlives the local model it was indexed in.
    return model.parts.front();
}

// A token is lower case, with each run of other characters than letters and digits turned into one
// hyphen and none left at the ends. In "Bracket #2 (left)" the space and "#" give one hyphen, the
// space and "(" another, and the closing bracket vanishes. Text with nothing left becomes "root".
TEST(PartFrames, IdTokens)
{
    // "A-1" and "a_1" give the same token, so a token alone does not identify a part. Letters
    // outside ASCII are kept, only lowered.
    const struct {
        const char* text;
        const char* token;
    } cases[] = {
        { "Bracket #2 (left)", "bracket-2-left" },
        { "___", "root" },
        { "", "root" },
        { "  Shaft_01  ", "shaft-01" },
        { "--a--b--", "a-b" },
        { "A-1", "a-1" },
        { "a_1", "a-1" },
        { "Ünïcode 部品 7", "ünïcode-部品-7" },
        { "0:1:1:3", "0-1-1-3" },
    };
    // Both sides are decoded as UTF-8, which the row with accented and Japanese letters depends
    // on.
    for (const auto& c : cases)
        EXPECT_EQ(sanitizeIdToken(QString::fromUtf8(c.text)), QString::fromUtf8(c.token)) << c.text;
}

// The expected results are those of taking the world axis least aligned with the input, the first
// one on a tie, and removing its component along the input. For (0, 0, 1) X and Y tie and X is
// taken; for (1, 1, 1) X less a third of the diagonal leaves (2, -1, -1)/3.
TEST(PartFrames, PerpendicularDirections)
{
    const double s2 = 1.0 / std::sqrt(2.0);
    // gp_Dir normalizes what it is given, so the directions may be written with any length.
    const struct {
        gp_Dir in;
        gp_Dir out;
    } cases[] = {
        { gp_Dir(0, 0, 1), gp_Dir(1, 0, 0) },
        { gp_Dir(1, 0, 0), gp_Dir(0, 1, 0) },
        { gp_Dir(s2, s2, 0), gp_Dir(0, 0, 1) },
        // X is the first of three equally aligned axes; its part across the
        // diagonal is (2, -1, -1)/sqrt(6).
        { gp_Dir(1, 1, 1), gp_Dir(2, -1, -1) },
    };
    for (const auto& c : cases) {
        const gp_Dir out = perpendicularDirection(c.in);
        // Angle tells opposite directions apart, so the sense of the result is fixed here and not
        // only its line.
        EXPECT_LT(out.Angle(c.out), 1e-12) << c.in.X() << " " << c.in.Y() << " " << c.in.Z();
        EXPECT_NEAR(out.Dot(c.in), 0.0, 1e-12);
    }
}

TEST(PartFrames, ShaftAlongXHasItsAxisAsZAndOriginAtItsLowEnd)
{
    // The axis runs through y = 2, z = -3 and starts at x = 5, so a frame merely placed at the
    // world origin or on the world X axis would fail.
    const PartIndex part
        = test::indexOnePart(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 2, -3), gp_Dir(1, 0, 0)), 5, 100).Shape());
    const auto axis = findDominantCylinderAxis(part);
    // An assertion, because the next line dereferences the optional.
    ASSERT_TRUE(axis);
    EXPECT_TRUE(parallel(axis->direction, gp_Dir(1, 0, 0)));

    const CoordinateSystemRecord frame = makePartCoordinateSystem(part);
    EXPECT_TRUE(parallel(frame.zDir, gp_Dir(1, 0, 0)));
    // The only straight edge is the seam along the axis: X falls back to
    // the perpendicular of the axis, world Y.
    EXPECT_TRUE(parallel(frame.xDir, gp_Dir(0, 1, 0)));
    // The parallel checks above accept reversed axes; this triple product is 1 only for a
    // right-handed frame and would be -1 for a mirrored one.
    EXPECT_NEAR(frame.xDir.XYZ().Crossed(frame.yDir.XYZ()).Dot(frame.zDir.XYZ()), 1.0, 1e-12);
    // On the axis, level with the end the frame's Z starts from.
    EXPECT_NEAR(frame.origin.Y(), 2.0, 1e-9);
    EXPECT_NEAR(frame.origin.Z(), -3.0, 1e-9);
    // The sense of Z is left open, so the low end may be x = 5 or x = 105 in the world. Measuring
    // the vertices in the frame itself covers both: the lowest must lie at zero.
    double lowest = 1e9;
    for (const VertexRecord& v : part.vertices)
        lowest = std::min(lowest, inFrame(frame, v.point).Z());
    EXPECT_NEAR(lowest, 0.0, 1e-9);
}

TEST(PartFrames, ABoreNeverDefinesTheTurnedAxis)
{
    // A 100 x 100 x 60 block bored through Ø90: the bore holds 35% of the
    // face area, yet the frame lies on the largest flat face (a 100 x 60 side).
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(100, 100, 60).Shape();
    // The drill starts 1 below the block and runs 62, so it leaves 1 above the top and no face is
    // left touching its end.
    const PartIndex part = test::indexOnePart(test::drilled(block, gp_Pnt(50, 50, -1), gp_Dir(0, 0, 1), 90, 62));
    EXPECT_FALSE(findDominantCylinderAxis(part));
    // The bore takes about 6362 from the 100 x 100 top and bottom and leaves each with about 3638,
    // less than the 6000 of a side. That is why the frame's Z must not run along the bore.
    const CoordinateSystemRecord frame = makePartCoordinateSystem(part);
    EXPECT_FALSE(parallel(frame.zDir, gp_Dir(0, 0, 1)));
    // The four sides have equal areas, so a normal along X or along Y is accepted.
    EXPECT_TRUE(parallel(frame.zDir, gp_Dir(1, 0, 0)) || parallel(frame.zDir, gp_Dir(0, 1, 0)));
    // X along the side's 100 long edge, so Y is upright.
    EXPECT_TRUE(parallel(frame.yDir, gp_Dir(0, 0, 1)));

    // The same cylinder as solid material is the axis.
    const PartIndex rod = test::indexOnePart(BRepPrimAPI_MakeCylinder(45, 60).Shape());
    // Its mantle holds 60 / (60 + 45), about 57%, of the surface. The only thing that bars the
    // bore is that it is hollow, since its 35% is more than the share that suffices for the solid
    // disc in the next test.
    ASSERT_TRUE(findDominantCylinderAxis(rod));
}

TEST(PartFrames, OuterCylinderShareDecidesBetweenAxisAndFlatFace)
{
    // A disc of radius 30 and height h: the mantle's share is h / (h + 30).
    const struct {
        // The two heights lie on either side of 10, where the share is exactly a quarter: 9.5
        // gives 0.241 and is treated as flat, 10.5 gives 0.259 and is treated as turned.
        double height;
        bool turned;
    } cases[] = { { 9.5, false }, { 10.5, true } };
    for (const auto& c : cases) {
        const PartIndex part = test::indexOnePart(BRepPrimAPI_MakeCylinder(30, c.height).Shape());
        EXPECT_EQ(findDominantCylinderAxis(part).has_value(), c.turned) << c.height;
        const CoordinateSystemRecord frame = makePartCoordinateSystem(part);
        // Z is the same line in both cases, as the disc's axis is also the normal of its flat
        // faces. Only the origin tells which rule was used.
        EXPECT_TRUE(parallel(frame.zDir, gp_Dir(0, 0, 1))) << c.height;
        // The turned frame's origin lies on the axis; the flat frame's at the
        // lowest corner of the two seam vertices, (30, 0) across. Both sit
        // level with the lowest vertex along their Z.
        EXPECT_NEAR(frame.origin.X(), c.turned ? 0.0 : 30.0, 1e-9) << c.height;
        EXPECT_NEAR(frame.origin.Y(), 0.0, 1e-9) << c.height;
        // Measured in the frame for the same reason as with the shaft: Z may point either way.
        double lowest = 1e9;
        for (const VertexRecord& v : part.vertices)
            lowest = std::min(lowest, inFrame(frame, v.point).Z());
        EXPECT_NEAR(lowest, 0.0, 1e-9) << c.height;
    }
}

TEST(PartFrames, BoxBlockOriginIsItsLowestCorner)
{
    // Turning the block by 30 degrees keeps its sides off the world axes, so its corner cannot be
    // found from a world-aligned bounding box.
    gp_Trsf rotation;
    rotation.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), M_PI / 6.0);
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(10, -5, 7));
    // The right-hand factor acts first: the block is turned about the world origin and then
    // shifted. In the other order the shift would be turned as well.
    const PartIndex part = test::indexOnePart(moved(BRepPrimAPI_MakeBox(40, 30, 20).Shape(), shift * rotation));
    const CoordinateSystemRecord frame = makePartCoordinateSystem(part);

    EXPECT_TRUE(parallel(frame.zDir, gp_Dir(0, 0, 1)));
    // X runs along the longest edge of the 40 x 30 face.
    EXPECT_TRUE(parallel(frame.xDir, gp_Dir(std::cos(M_PI / 6.0), std::sin(M_PI / 6.0), 0)));
    // Starts below any vertex, so that the first one sets all three maxima.
    gp_XYZ highest(-1e9, -1e9, -1e9);
    for (const VertexRecord& v : part.vertices) {
        const gp_XYZ p = inFrame(frame, v.point);
        // No vertex may lie on the negative side of any axis. Together with the maxima of 40, 30
        // and 20 below, this fixes the origin at a corner and the senses of the axes as pointing
        // into the block.
        EXPECT_GT(p.X(), -1e-9);
        EXPECT_GT(p.Y(), -1e-9);
        EXPECT_GT(p.Z(), -1e-9);
        highest.SetCoord(std::max(highest.X(), p.X()), std::max(highest.Y(), p.Y()), std::max(highest.Z(), p.Z()));
    }
    EXPECT_NEAR(highest.X(), 40.0, 1e-9);
    EXPECT_NEAR(highest.Y(), 30.0, 1e-9);
    EXPECT_NEAR(highest.Z(), 20.0, 1e-9);
    // The origin must coincide with a real vertex, not just with a computed minimum.
    EXPECT_GT(test::vertexAt(part, frame.origin), 0);
}

// A loose wireframe reaching past the block, in the block's own part, is no
// part of its frame or datums: the origin is the block's corner and the
// datum edges are the block's.
TEST(PartFrames, ALooseWireframeIsNoDatum)
{
    const PartIndex block = partOf(QStringLiteral("P"), QStringLiteral("block"), test::makeBlockWithLooseGeometry());
    const CoordinateSystemRecord frame = makePartCoordinateSystem(block);
    EXPECT_LT(frame.origin.Distance(gp_Pnt(0, 0, 0)), 1e-9)
        << frame.origin.X() << " " << frame.origin.Y() << " " << frame.origin.Z();

    // A 200 x 100 x 5 plate gets datum edges B and C; the wireframe's lower
    // and left edges lie outside it.
    TopoDS_Compound plate;
    // The compound holds the solid plate and, beside it, four edges that bound no face. The
    // rectangle runs from -50 to 300 in x and from -50 to 150 in y, so it surrounds the plate on
    // all sides.
    BRep_Builder builder;
    builder.MakeCompound(plate);
    builder.Add(plate, BRepPrimAPI_MakeBox(200, 100, 5).Shape());
    for (TopExp_Explorer it(BRepBuilderAPI_MakePolygon(gp_Pnt(-50, -50, 0), gp_Pnt(300, -50, 0), gp_Pnt(300, 150, 0),
                                gp_Pnt(-50, 150, 0), true)
                                .Wire(),
             TopAbs_EDGE);
         it.More(); it.Next())
        builder.Add(plate, it.Current());
    const PartIndex part = partOf(QStringLiteral("P"), QStringLiteral("plate"), plate);

    DatumManager manager;
    const QStringList ids = ensurePartDatums(manager, part);
    ASSERT_EQ(ids.size(), 3) << ids.join(QLatin1Char(' ')).toStdString();
    // The first id is datum A, which stands on a face; only B and C refer to edges.
    for (const QString& id : ids.mid(1)) {
        const std::optional<DatumRecord> datum = manager.findDatum(id);
        ASSERT_TRUE(datum);
        // The number after the last "E" of the reference is the edge's index, counted from one.
        // Text that is no number converts to zero, which the next assertion stops before it is
        // used as a subscript.
        const int edge = datum->referenceId.section(QLatin1Char('E'), -1).toInt();
        ASSERT_GT(edge, 0) << datum->referenceId.toStdString();
        // With the wireframe counted, its edges at y = -50 and x = -50 would beat the plate's own
        // at y = 0 and x = 0.
        EXPECT_TRUE(part.edges[static_cast<std::size_t>(edge - 1)].inBody) << datum->referenceId.toStdString();
    }
}

TEST(PartFrames, NoFlatFaceGivesTheWorldFrameAtTheBoxMinimum)
{
    // A sphere has neither a flat face nor a cylinder to take a direction from.
    const PartIndex part = test::indexOnePart(BRepPrimAPI_MakeSphere(gp_Pnt(3, 4, 5), 2).Shape());
    const CoordinateSystemRecord frame = makePartCoordinateSystem(part);
    // IsEqual respects the sense, unlike the helper above: the fallback has to be the world frame
    // itself, not a reversed one.
    EXPECT_TRUE(frame.xDir.IsEqual(gp_Dir(1, 0, 0), 1e-12));
    EXPECT_TRUE(frame.zDir.IsEqual(gp_Dir(0, 0, 1), 1e-12));
    // Compared with the part's own bounds and not with the nominal (1, 2, 3), since computed
    // bounds may include a small margin.
    EXPECT_LT(frame.origin.Distance(part.boundsMin()), 1e-12);
}

TEST(PartFrames, IdentityOfThePartFrame)
{
    // A name of spaces only counts as none, so the frame's name is made from the part's id. The
    // frame's id uses the token "shaft-01", while the name and the owner keep "Shaft_01" as
    // written.
    const PartIndex blank = partOf(QStringLiteral("Shaft_01"), QStringLiteral("  "), test::makeBox());
    const CoordinateSystemRecord frame = makePartCoordinateSystem(blank);
    EXPECT_EQ(frame.id, QStringLiteral("cs-part-shaft-01"));
    EXPECT_EQ(frame.name, QStringLiteral("Part Shaft_01"));
    EXPECT_EQ(frame.type, CoordinateSystemType::Part);
    EXPECT_EQ(frame.ownerId, QStringLiteral("Shaft_01"));
    EXPECT_EQ(frame.source, QStringLiteral("auto"));
    EXPECT_TRUE(frame.parentId.isEmpty());
    EXPECT_TRUE(frame.visible);
    EXPECT_FALSE(frame.locked);

    // The spaces matter only in deciding whether a name is blank; a name that is used is not
    // trimmed.
    const PartIndex named = partOf(QStringLiteral("p"), QStringLiteral(" Bracket "), test::makeBox());
    EXPECT_EQ(makePartCoordinateSystem(named).name, QStringLiteral(" Bracket "));
}

TEST(PartFrames, EnsureRefreshesKeepsParentAndLeavesLockedFramesAlone)
{
    DatumManager manager;
    const PartIndex part = partOf(QStringLiteral("Bracket"), QStringLiteral("Bracket"), test::makeBox());
    // Gives the part frame a parent to point at, and is the second record in the count further
    // down.
    ASSERT_EQ(ensureAssemblyCoordinateSystem(manager, QString()), QStringLiteral("cs-assembly"));
    QString error;
    ASSERT_EQ(ensurePartCoordinateSystem(manager, part, &error), QStringLiteral("cs-part-bracket"))
        << error.toStdString();

    // A copy of the record: the edits reach the manager only through updateCoordinateSystem.
    CoordinateSystemRecord edited = *manager.findCoordinateSystem(QStringLiteral("cs-part-bracket"));
    edited.parentId = QStringLiteral("cs-assembly");
    edited.name = QStringLiteral("renamed");
    edited.origin = gp_Pnt(1, 2, 3);
    edited.source = QStringLiteral("user");
    ASSERT_TRUE(manager.updateCoordinateSystem(edited));

    // The frame is not locked, so name, origin and source are computed afresh and the edits to
    // them are lost. The parent is a choice that the geometry cannot supply, so it survives.
    EXPECT_EQ(ensurePartCoordinateSystem(manager, part), QStringLiteral("cs-part-bracket"));
    CoordinateSystemRecord refreshed = *manager.findCoordinateSystem(QStringLiteral("cs-part-bracket"));
    EXPECT_EQ(refreshed.parentId, QStringLiteral("cs-assembly"));
    EXPECT_EQ(refreshed.name, QStringLiteral("Bracket"));
    EXPECT_EQ(refreshed.source, QStringLiteral("auto"));
    EXPECT_LT(refreshed.origin.Distance(makePartCoordinateSystem(part).origin), 1e-9);
    // The assembly frame and the part frame: the refresh rewrote the existing record and added
    // none.
    EXPECT_EQ(manager.coordinateSystems().size(), 2u);

    refreshed.locked = true;
    // The changed name serves as a marker, as a recomputed frame would be called "Bracket" again.
    refreshed.name = QStringLiteral("kept");
    ASSERT_TRUE(manager.updateCoordinateSystem(refreshed));
    // A locked frame is still found and its id returned, so callers need not treat it apart.
    EXPECT_EQ(ensurePartCoordinateSystem(manager, part), QStringLiteral("cs-part-bracket"));
    EXPECT_EQ(manager.findCoordinateSystem(QStringLiteral("cs-part-bracket"))->name, QStringLiteral("kept"));
}

// Both ids reduce to "a-1", so the second part gets the suffix "-2".
TEST(PartFrames, PartsWhoseIdsShareATokenKeepTheirOwnFrames)
{
    DatumManager manager;
    const PartIndex first = partOf(QStringLiteral("A-1"), QStringLiteral("first"), test::makeBox(10, 20, 5));
    const PartIndex second = partOf(QStringLiteral("a_1"), QStringLiteral("second"), test::makeCylinder(5, 40));
    // The second run must find each part's frame by its owner. Looking at the token alone would
    // give the second part the first one's frame, or a new suffix on every run.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(ensurePartCoordinateSystem(manager, first), QStringLiteral("cs-part-a-1"));
        EXPECT_EQ(ensurePartCoordinateSystem(manager, second), QStringLiteral("cs-part-a-1-2"));
    }
    ASSERT_EQ(manager.coordinateSystems().size(), 2u);
    // Lookup goes by the exact part id, not by its token.
    EXPECT_EQ(findPartCoordinateSystem(manager, QStringLiteral("A-1"))->name, QStringLiteral("first"));
    EXPECT_EQ(findPartCoordinateSystem(manager, QStringLiteral("a_1"))->name, QStringLiteral("second"));

    // The datum ids take over the suffix of the part's frame: "cs-part-a-1-2" leads to
    // "datum-part-a-1-2-a". Without it the second part's datums would overwrite or collide with
    // the first one's.
    const QStringList firstDatums = ensurePartDatums(manager, first);
    const QStringList secondDatums = ensurePartDatums(manager, second);
    ASSERT_FALSE(firstDatums.isEmpty());
    ASSERT_FALSE(secondDatums.isEmpty());
    EXPECT_EQ(firstDatums.front(), QStringLiteral("datum-part-a-1-a"));
    EXPECT_EQ(secondDatums.front(), QStringLiteral("datum-part-a-1-2-a"));
    EXPECT_EQ(manager.findDatum(QStringLiteral("datum-part-a-1-a"))->ownerId, QStringLiteral("A-1"));
    EXPECT_EQ(manager.findDatum(QStringLiteral("datum-part-a-1-2-a"))->ownerId, QStringLiteral("a_1"));
}

TEST(PartFrames, AssemblyFrame)
{
    DatumManager manager;
    // A given id is appended as a token, its leading space dropped; the empty id used elsewhere
    // gives plain "cs-assembly". The owner keeps the text unaltered, space included.
    EXPECT_EQ(ensureAssemblyCoordinateSystem(manager, QStringLiteral(" Line 7")), QStringLiteral("cs-assembly-line-7"));
    const CoordinateSystemRecord line = *manager.findCoordinateSystem(QStringLiteral("cs-assembly-line-7"));
    EXPECT_EQ(line.name, QStringLiteral("Assembly"));
    EXPECT_EQ(line.type, CoordinateSystemType::Assembly);
    EXPECT_EQ(line.ownerId, QStringLiteral(" Line 7"));
    EXPECT_EQ(line.source, QStringLiteral("auto"));

    CoordinateSystemRecord locked = line;
    // An origin that a recomputed frame would not keep, so the last check shows that the lock
    // held.
    locked.origin = gp_Pnt(5, 5, 5);
    locked.locked = true;
    ASSERT_TRUE(manager.updateCoordinateSystem(locked));
    EXPECT_EQ(ensureAssemblyCoordinateSystem(manager, QStringLiteral(" Line 7")), QStringLiteral("cs-assembly-line-7"));
    EXPECT_LT(
        manager.findCoordinateSystem(QStringLiteral("cs-assembly-line-7"))->origin.Distance(gp_Pnt(5, 5, 5)), 1e-12);
}

// The face of the part whose plane normal runs along `axis` and whose centroid
// sits at `value` along it.
int planarFaceAt(const PartIndex& part, const gp_Dir& axis, double value)
{
    // The first match wins. The normal may point either way, but the centroid is measured along
    // the given axis, so the sign of the value matters.
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind == SurfaceKind::Plane && parallel(face.axisDirection, axis)
            && std::abs(face.centroid().XYZ().Dot(axis.XYZ()) - value) < 1e-9)
            return face.index;
    }
    // Zero means no such face, as face indices start at one.
    return 0;
}

// Base fills 0 to 10 on each axis, and Foot spans -20 to -16, 5 to 9 and -3 to 1. Foot is
// therefore lowest in x and z and Base in y, so the three datums cannot all come from one part.
TEST(AutoDatums, AssemblyDatumsStandOnTheLowestFaces)
{
    ModelIndex model;
    model.addPart(QStringLiteral("Base"), QStringLiteral("base"), BRepPrimAPI_MakeBox(10, 10, 10).Shape());
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(-20, 5, -3));
    model.addPart(QStringLiteral("Foot"), QStringLiteral("foot"), moved(BRepPrimAPI_MakeBox(4, 4, 4).Shape(), shift));

    DatumManager manager;
    QString error;
    const QStringList ids = createAssemblyDatums(manager, model, &error);
    ASSERT_EQ(ids,
        QStringList({ QStringLiteral("datum-assembly-x"), QStringLiteral("datum-assembly-y"),
            QStringLiteral("datum-assembly-z") }))
        << error.toStdString();
    const PartIndex& base = model.parts[0];
    const PartIndex& foot = model.parts[1];
    const struct {
        const char* id;
        const char* name;
        QString reference;
    } expected[] = {
        { "datum-assembly-x", "Datum A (assembly x-min face)",
            faceReferenceId(QStringLiteral("Foot"), planarFaceAt(foot, gp_Dir(1, 0, 0), -20)) },
        { "datum-assembly-y", "Datum B (assembly y-min face)",
            faceReferenceId(QStringLiteral("Base"), planarFaceAt(base, gp_Dir(0, 1, 0), 0)) },
        { "datum-assembly-z", "Datum C (assembly z-min face)",
            faceReferenceId(QStringLiteral("Foot"), planarFaceAt(foot, gp_Dir(0, 0, 1), -3)) },
    };
    for (const auto& e : expected) {
        const auto datum = manager.findDatum(QLatin1String(e.id));
        ASSERT_TRUE(datum) << e.id;
        EXPECT_EQ(datum->name, QLatin1String(e.name));
        EXPECT_EQ(datum->referenceId, e.reference);
        // Guards the expectation itself: a reference ending in "/F0" would mean that planarFaceAt
        // found no face.
        EXPECT_FALSE(e.reference.endsWith(QLatin1String("/F0")));
        EXPECT_EQ(datum->type, DatumReferenceType::Face);
        // The datums refer to the assembly frame although this test has not set one up beforehand.
        EXPECT_EQ(datum->coordinateSystemId, QStringLiteral("cs-assembly"));
        EXPECT_EQ(datum->source, QStringLiteral("auto"));
    }

    // Tilted about X, no face of this part lies across Y or Z.
    gp_Trsf tilt;
    // At 45 degrees about X the two faces across X keep their normals and the other four lie
    // oblique to both Y and Z. The axes without a face are left out, and the X datum is still
    // made.
    tilt.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), M_PI / 4.0);
    ModelIndex tilted;
    tilted.addPart(QStringLiteral("T"), QStringLiteral("t"), moved(BRepPrimAPI_MakeBox(10, 10, 10).Shape(), tilt));
    DatumManager other;
    EXPECT_EQ(createAssemblyDatums(other, tilted), QStringList { QStringLiteral("datum-assembly-x") });
}

TEST(AutoDatums, PlateDatumsAreStableAndALockedOneKeepsItsReference)
{
    const PartIndex plate = partOf(QStringLiteral("Plate 1"), QStringLiteral("plate"), test::makeBox(100, 50, 5));
    DatumManager manager;
    QString error;
    const QStringList ids = ensurePartDatums(manager, plate, &error);
    const QStringList expectedIds { QStringLiteral("datum-part-plate-1-a"), QStringLiteral("datum-part-plate-1-b"),
        QStringLiteral("datum-part-plate-1-c") };
    ASSERT_EQ(ids, expectedIds) << error.toStdString();

    const DatumRecord a = *manager.findDatum(ids[0]);
    EXPECT_EQ(a.name, QStringLiteral("Datum A (plate main face)"));
    EXPECT_EQ(a.type, DatumReferenceType::Face);
    // The number after the last "F" is the face index, counted from one, hence the subtraction
    // below.
    const int mainFace = a.referenceId.section(QLatin1Char('F'), -1).toInt();
    ASSERT_GT(mainFace, 0);
    // The main face is one of the two 100 x 50 sides; the test does not say which.
    EXPECT_NEAR(plate.faces[static_cast<std::size_t>(mainFace - 1)].area(), 5000.0, 1e-6);
    EXPECT_EQ(a.coordinateSystemId, QStringLiteral("cs-part-plate-1"));
    EXPECT_EQ(a.ownerId, QStringLiteral("Plate 1"));

    // B along the long side at y = 0, C along the short side at x = 0.
    const struct {
        // Position in the list of ids: 1 is datum B and 2 is datum C, in the order they were
        // returned.
        int row;
        const char* name;
        gp_Dir along;
        double acrossX;
        double acrossY;
    } edges[] = { { 1, "Datum B (plate lower edge)", gp_Dir(1, 0, 0), 50, 0 },
        { 2, "Datum C (plate left edge)", gp_Dir(0, 1, 0), 0, 25 } };
    for (const auto& e : edges) {
        const DatumRecord d = *manager.findDatum(ids[e.row]);
        EXPECT_EQ(d.name, QLatin1String(e.name));
        EXPECT_EQ(d.type, DatumReferenceType::Edge);
        ASSERT_TRUE(d.referenceId.startsWith(QLatin1String("Plate 1/E")));
        // "Plate 1/E" has nine characters, so the edge number starts at position 9; the prefix was
        // asserted just above.
        const EdgeRecord& edge = plate.edges[static_cast<std::size_t>(d.referenceId.mid(9).toInt() - 1)];
        // Only x and y of the midpoint are compared, so the edge may belong to the top or the
        // bottom of the plate.
        const gp_Pnt mid((edge.firstPoint.XYZ() + edge.lastPoint.XYZ()) * 0.5);
        EXPECT_TRUE(parallel(gp_Dir(edge.lastPoint.XYZ() - edge.firstPoint.XYZ()), e.along)) << e.name;
        EXPECT_NEAR(mid.X(), e.acrossX, 1e-9) << e.name;
        EXPECT_NEAR(mid.Y(), e.acrossY, 1e-9) << e.name;
    }

    // B is locked with a reference put in by hand, while A is edited but left unlocked, so one
    // repeated call shows both behaviours.
    DatumRecord lockedB = *manager.findDatum(ids[1]);
    lockedB.referenceId = QStringLiteral("Plate 1/E1");
    lockedB.locked = true;
    ASSERT_TRUE(manager.updateDatum(lockedB));
    DatumRecord editedA = a;
    editedA.name = QStringLiteral("edited");
    ASSERT_TRUE(manager.updateDatum(editedA));

    // The ids are the same as on the first run, including that of the locked datum, and the count
    // shows that nothing was added.
    EXPECT_EQ(ensurePartDatums(manager, plate), expectedIds);
    EXPECT_EQ(manager.datums().size(), 3u);
    EXPECT_EQ(manager.findDatum(ids[1])->referenceId, QStringLiteral("Plate 1/E1"));
    EXPECT_EQ(manager.findDatum(ids[0])->name, QStringLiteral("Datum A (plate main face)"));
    // The default datum is A, and asking for it gives back the existing one.
    EXPECT_EQ(ensureDefaultPartDatum(manager, plate), ids[0]);
}

// The number of datums depends on the shape: a shaft gets an axis and an end face, a cube one main
// face, and the bored cube falls back to its own coordinate system.
TEST(AutoDatums, OtherArchetypes)
{
    const PartIndex shaft = partOf(QStringLiteral("S"), QStringLiteral("s"), test::makeCylinder(5, 100));
    const PartIndex cube = partOf(QStringLiteral("C"), QStringLiteral("c"), test::makeBox(20, 20, 20));
    const PartIndex bored = partOf(QStringLiteral("U"), QStringLiteral("u"),
        test::drilled(test::makeBox(20, 20, 20), gp_Pnt(10, 10, -1), gp_Dir(0, 0, 1), 12, 22));

    DatumManager manager;
    const QStringList shaftIds = ensurePartDatums(manager, shaft);
    ASSERT_EQ(shaftIds.size(), 2);
    const DatumRecord axis = *manager.findDatum(shaftIds[0]);
    EXPECT_EQ(axis.name, QStringLiteral("Datum A (shaft axis)"));
    EXPECT_EQ(axis.type, DatumReferenceType::Axis);
    // "S/F" has three characters. A reference of another form is stopped by the next assertion
    // before this number is used as a subscript.
    const int axisFace = axis.referenceId.mid(3).toInt();
    ASSERT_TRUE(axis.referenceId.startsWith(QLatin1String("S/F")));
    // An axis datum refers to the cylindrical face whose axis it is, so its reference has the form
    // of a face reference.
    EXPECT_EQ(shaft.faces[static_cast<std::size_t>(axisFace - 1)].surfaceKind, SurfaceKind::Cylinder);
    const DatumRecord end = *manager.findDatum(shaftIds[1]);
    EXPECT_EQ(end.name, QStringLiteral("Datum B (shaft end face)"));
    EXPECT_EQ(end.type, DatumReferenceType::Face);
    EXPECT_EQ(
        shaft.faces[static_cast<std::size_t>(end.referenceId.mid(3).toInt() - 1)].surfaceKind, SurfaceKind::Plane);

    const QStringList cubeIds = ensurePartDatums(manager, cube);
    ASSERT_EQ(cubeIds, QStringList { QStringLiteral("datum-part-c-a") });
    EXPECT_EQ(manager.findDatum(cubeIds[0])->name, QStringLiteral("Datum A (solid_block main face)"));

    const QStringList boredIds = ensurePartDatums(manager, bored);
    ASSERT_EQ(boredIds, QStringList { QStringLiteral("datum-part-u-a") });
    const DatumRecord unknown = *manager.findDatum(boredIds[0]);
    // No face is picked for this shape; the datum names the part's frame, which gives a reference
    // even where no archetype is recognized.
    EXPECT_EQ(unknown.name, QStringLiteral("Datum A (unknown part CS)"));
    EXPECT_EQ(unknown.type, DatumReferenceType::CoordinateSystem);
    EXPECT_EQ(unknown.referenceId, QStringLiteral("cs-part-u"));
}

TEST(AutoDatums, RealPartsGetFramesAndDatums)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    for (const test::RealStepFile* file : test::allRealStepFiles()) {
        ASSERT_TRUE(file->ok()) << file->name.toStdString();
        const ModelIndex& model = file->model();
        DatumManager manager;
        EXPECT_EQ(ensureAssemblyCoordinateSystem(manager, QString()), QStringLiteral("cs-assembly"));
        // Collects the frame ids of one file. A repeated id would shrink the set, so its size
        // equals the number of parts only if no two parts share a frame.
        QSet<QString> frames;
        for (const PartIndex& part : model.parts) {
            // Declared inside the loop, so a message printed for one part cannot stem from an
            // earlier one.
            QString error;
            const QString frame = ensurePartCoordinateSystem(manager, part, &error);
            EXPECT_FALSE(frame.isEmpty()) << file->name.toStdString() << " " << error.toStdString();
            frames.insert(frame);
            EXPECT_FALSE(ensurePartDatums(manager, part, &error).isEmpty())
                << file->name.toStdString() << " " << error.toStdString();
        }
        EXPECT_EQ(frames.size(), static_cast<qsizetype>(model.parts.size())) << file->name.toStdString();
        EXPECT_FALSE(createAssemblyDatums(manager, model).isEmpty()) << file->name.toStdString();
        // This file must hold several parts, or the check for distinct frames would prove nothing
        // on it.
        if (file->name == QLatin1String("trj3_as1-tc-214.stp")) {
            EXPECT_GT(model.parts.size(), 1u);
        }
    }
}

} // namespace
} // namespace velto
