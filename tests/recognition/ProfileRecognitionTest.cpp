#include "recognition/profile/ProfileRecognition.h"

#include "core/ReferenceIds.h"
#include "recognition/features/FeatureRecognition.h"
#include "recognition/graph/FeatureGraph.h"
#include "recognition/steel/AngleSteel.h"
#include "tests/recognition/ProfileFixtures.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace velto;

namespace {

int indexIn(const PartIndex& part, const QString& id, QChar letter)
{
    const QString prefix = part.id + QLatin1Char('/') + letter;
    if (!id.startsWith(prefix))
        return 0;
    bool ok = false;
    const int n = id.mid(prefix.size()).toInt(&ok);
    const std::size_t count = letter == QLatin1Char('E') ? part.edges.size() : part.faces.size();
    return ok && n >= 1 && static_cast<std::size_t>(n) <= count ? n : 0;
}

const FaceRecord& faceOf(const PartIndex& part, const QString& id)
{
    return part.faces.at(static_cast<std::size_t>(indexIn(part, id, QLatin1Char('F')) - 1));
}

const EdgeRecord& edgeOf(const PartIndex& part, const QString& id)
{
    return part.edges.at(static_cast<std::size_t>(indexIn(part, id, QLatin1Char('E')) - 1));
}

bool adjacent(const EdgeRecord& edge, int face)
{
    return std::find(edge.adjacentFaces.begin(), edge.adjacentFaces.end(), face) != edge.adjacentFaces.end();
}

// The planar face whose outward normal is `normal` and whose centroid lies at
// `level` along it, or 0.
int planarFace(const PartIndex& part, const gp_Dir& normal, double level)
{
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind == SurfaceKind::Plane && faceNormal(face).IsEqual(normal, 1e-9)
            && std::abs(normal.XYZ().Dot(face.centroid().XYZ()) - level) < 1e-6)
            return face.index;
    }
    return 0;
}

QString fid(int index)
{
    return QStringLiteral("F%1").arg(index);
}

// Plain angle along +Z, 1000 long: leg A on y = 0..5 out to x = 50, leg B on
// x = 0..5 out to y = 50. `notchA` cuts x >= 30 of leg A over z = 400..450,
// `notchB` cuts y >= 35 of leg B over z = 600..640.
TopoDS_Shape notchedAngle(bool notchA, bool notchB)
{
    TopoDS_Shape shape = test::makeExtrudedPolygon(
        { gp_Pnt(0, 0, 0), gp_Pnt(50, 0, 0), gp_Pnt(50, 5, 0), gp_Pnt(5, 5, 0), gp_Pnt(5, 50, 0), gp_Pnt(0, 50, 0) },
        gp_Vec(0, 0, 1000));
    if (notchA)
        shape = BRepAlgoAPI_Cut(shape, BRepPrimAPI_MakeBox(gp_Pnt(30, -1, 400), gp_Pnt(60, 6, 450)).Shape()).Shape();
    if (notchB)
        shape = BRepAlgoAPI_Cut(shape, BRepPrimAPI_MakeBox(gp_Pnt(-1, 35, 600), gp_Pnt(6, 60, 640)).Shape()).Shape();
    return shape;
}

std::multiset<std::string> wallNormals(const ProfileRecognition& r)
{
    std::multiset<std::string> normals;
    for (const ProfileWall& w : r.walls) {
        normals.insert(QStringLiteral("%1 %2 %3")
                           .arg(std::lround(w.normal.X()))
                           .arg(std::lround(w.normal.Y()))
                           .arg(std::lround(w.normal.Z()))
                           .toStdString());
    }
    return normals;
}

} // namespace

TEST(ProfileRecognition, PlateAndBlockWalkTheMainFaceOutline)
{
    struct Case {
        double size[3];
        const char* archetype;
        int thin; // 0 X, 1 Y, 2 Z
        std::multiset<std::string> wallNormals;
    };
    const Case cases[] = {
        { { 100, 60, 10 }, "plate", 2, { "-1 0 0", "0 -1 0", "0 1 0", "1 0 0" } },
        { { 50, 40, 30 }, "plate", 2, { "-1 0 0", "0 -1 0", "0 1 0", "1 0 0" } },
        { { 8, 100, 60 }, "plate", 0, { "0 -1 0", "0 0 -1", "0 0 1", "0 1 0" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.archetype) + " thin along " + "XYZ"[c.thin]);
        const PartIndex part = test::indexPart(test::makeBox(c.size[0], c.size[1], c.size[2]));
        const ProfileRecognition r = recognizeProfile(part);
        ASSERT_TRUE(r.ok) << r.messages.join(';').toStdString();
        EXPECT_TRUE(r.messages.isEmpty());
        EXPECT_EQ(r.partId, QStringLiteral("P"));
        EXPECT_EQ(r.archetype, QString::fromLatin1(c.archetype));
        EXPECT_NEAR(std::abs(r.normal.Coord(c.thin + 1)), 1.0, 1e-12);
        const FaceRecord& main = faceOf(part, r.dominantFaceId);
        const double level = main.centroid().Coord(c.thin + 1);
        EXPECT_TRUE(level == 0.0 || level == c.size[c.thin]) << level;

        ASSERT_EQ(r.walls.size(), 4u);
        EXPECT_EQ(wallNormals(r), c.wallNormals);
        for (const ProfileWall& w : r.walls) {
            SCOPED_TRACE(w.edgeId.toStdString());
            EXPECT_EQ(w.curveKind, 0);
            EXPECT_TRUE(w.axisAligned);
            // The edge bounds both the main face and the side face, lies in
            // the main face's plane and runs the full side: the box's size
            // along the third axis, neither thin nor the wall's normal.
            const EdgeRecord& edge = edgeOf(part, w.edgeId);
            const FaceRecord& side = faceOf(part, w.faceId);
            EXPECT_TRUE(adjacent(edge, main.index));
            EXPECT_TRUE(adjacent(edge, side.index));
            EXPECT_TRUE(faceNormal(side).IsEqual(w.normal, 1e-12));
            EXPECT_NEAR(w.start.Coord(c.thin + 1), level, 1e-9);
            EXPECT_NEAR(w.end.Coord(c.thin + 1), level, 1e-9);
            int across = 0;
            for (int i = 0; i < 3; ++i)
                across = std::abs(w.normal.Coord(i + 1)) > 0.5 ? i : across;
            EXPECT_NEAR(w.length, c.size[3 - c.thin - across], 1e-9);
            EXPECT_NEAR(w.start.Distance(w.end), w.length, 1e-9);
        }
    }
}

// The part's kind is its feature graph's: a turned shaft is refused by its
// graph's name; a sphere is "prismatic" to the graph but has no planar face
// to walk.
TEST(ProfileRecognition, RefusesPartsThatAreNoPlateOrBlock)
{
    struct Case {
        TopoDS_Shape shape;
        const char* message;
        const char* archetype;
    };
    const Case cases[] = {
        { test::makeCylinder(10, 100), "Profile recognition needs a plate or solid-block part (got turned-shaft)", "" },
        { BRepPrimAPI_MakeSphere(10).Shape(), "No dominant planar face found", "prismatic" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ProfileRecognition r = recognizeProfile(test::indexPart(c.shape));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messages, QStringList { QString::fromLatin1(c.message) });
        EXPECT_TRUE(r.walls.empty());
        EXPECT_EQ(r.archetype, QString::fromLatin1(c.archetype));
        EXPECT_TRUE(r.dominantFaceId.isEmpty());
        EXPECT_EQ(r.partId, QStringLiteral("P"));
    }
}

// A thick plate with pockets and a block with a bore: their cylinders (the
// pockets' round ends, the bore) lie inside the outline, which is walked on
// the face the graph names as the plate's main face.
TEST(ProfileRecognition, PlatesWithPocketsOrABoreAreWalkedOnTheirMainFace)
{
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        int thin; // 0 X, 1 Y, 2 Z: the main face's normal
        double size[3];
        std::multiset<std::string> wallNormals;
    };
    const Case cases[] = {
        { "jig plate", test::makeJigPlate(), 2, { 161, 26, 21 }, { "-1 0 0", "0 -1 0", "0 1 0", "1 0 0" } },
        { "housing blank", test::makeHousingBlank(), 1, { 39, 13, 20 }, { "-1 0 0", "0 0 -1", "0 0 1", "1 0 0" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PartIndex part = test::indexPart(c.shape);
        const FeatureGraph graph = recognizeFeatures(part);
        ASSERT_EQ(graph.archetype, QStringLiteral("plate"));
        for (const ProfileRecognition& r : { recognizeProfile(part), recognizeProfile(part, graph) }) {
            ASSERT_TRUE(r.ok) << r.messages.join(';').toStdString();
            EXPECT_TRUE(r.messages.isEmpty());
            EXPECT_EQ(r.archetype, QStringLiteral("plate"));
            EXPECT_TRUE(r.normal.IsEqual(c.thin == 0 ? gp::DX() : c.thin == 1 ? gp::DY() : gp::DZ(), 1e-12));
            const FaceRecord& main = faceOf(part, r.dominantFaceId);
            EXPECT_EQ(main.surfaceKind, SurfaceKind::Plane);
            const double level = main.centroid().Coord(c.thin + 1);
            // The jig plate's pockets open on its top: the whole bottom is
            // the largest face.
            if (c.thin == 2)
                EXPECT_NEAR(level, 0.0, 1e-9);
            else
                EXPECT_TRUE(std::abs(level) < 1e-9 || std::abs(level - c.size[c.thin]) < 1e-9) << level;
            EXPECT_EQ(wallNormals(r), c.wallNormals);
            for (const ProfileWall& w : r.walls) {
                EXPECT_EQ(w.curveKind, 0);
                EXPECT_TRUE(w.axisAligned);
                int across = 0;
                for (int i = 0; i < 3; ++i)
                    across = std::abs(w.normal.Coord(i + 1)) > 0.5 ? i : across;
                EXPECT_NEAR(w.length, c.size[3 - c.thin - across], 1e-9) << w.edgeId.toStdString();
            }
        }
    }
}

// A hexagonal bar 30 long whose flats and ends share the area so that no
// direction holds 0.3 of it: "prismatic" to the graph, walked on a flat
// across its thinnest extent (Y, 17.32 across the flats against 20 across
// the corners): the two ends are square to the view, the two neighbouring
// flats inclined.
TEST(ProfileRecognition, APrismaticBlockIsWalkedAcrossItsThinnestExtent)
{
    const double h = 10.0 * std::sqrt(3.0) / 2.0;
    const PartIndex part = test::indexPart(test::makeExtrudedPolygon(
        { gp_Pnt(10, 0, 0), gp_Pnt(5, h, 0), gp_Pnt(-5, h, 0), gp_Pnt(-10, 0, 0), gp_Pnt(-5, -h, 0), gp_Pnt(5, -h, 0) },
        gp_Vec(0, 0, 30)));
    const ProfileRecognition r = recognizeProfile(part);
    ASSERT_TRUE(r.ok) << r.messages.join(';').toStdString();
    EXPECT_EQ(r.archetype, QStringLiteral("prismatic"));
    EXPECT_TRUE(r.normal.IsEqual(gp::DY(), 1e-12));
    EXPECT_NEAR(std::abs(faceOf(part, r.dominantFaceId).centroid().Y()), h, 1e-9);
    ASSERT_EQ(r.walls.size(), 4u);
    int square = 0;
    for (const ProfileWall& w : r.walls) {
        EXPECT_NEAR(w.length, w.axisAligned ? 10.0 : 30.0, 1e-9) << w.edgeId.toStdString();
        square += w.axisAligned && std::abs(w.normal.Z()) > 0.5 ? 1 : 0;
    }
    EXPECT_EQ(square, 2);
}

// 100 x 60 plate, 8 thick, with corners rounded to radius 5: each arc is a
// wall of its own on the cylindrical corner face, whose normal (taken at the
// middle of the quarter) points diagonally out of the corner.
TEST(ProfileRecognition, RoundedCornersAreArcWallsOnTheCornerCylinders)
{
    const double r = 5.0;
    const double s = r * (1.0 - std::sqrt(0.5));
    const TopoDS_Shape shape = test::makeProfilePrism(gp_Pnt(r, 0, 0),
        { { gp_Pnt(100 - r, 0, 0), {} }, { gp_Pnt(100, r, 0), gp_Pnt(100 - s, s, 0) }, { gp_Pnt(100, 60 - r, 0), {} },
            { gp_Pnt(100 - r, 60, 0), gp_Pnt(100 - s, 60 - s, 0) }, { gp_Pnt(r, 60, 0), {} },
            { gp_Pnt(0, 60 - r, 0), gp_Pnt(s, 60 - s, 0) }, { gp_Pnt(0, r, 0), {} },
            { gp_Pnt(r, 0, 0), gp_Pnt(s, s, 0) } },
        gp_Vec(0, 0, 8));
    const PartIndex part = test::indexPart(shape);
    const ProfileRecognition rec = recognizeProfile(part);
    ASSERT_TRUE(rec.ok) << rec.messages.join(';').toStdString();
    ASSERT_EQ(rec.walls.size(), 8u);
    int arcs = 0;
    for (const ProfileWall& w : rec.walls) {
        SCOPED_TRACE(w.edgeId.toStdString());
        if (w.curveKind == 0) {
            EXPECT_TRUE(w.axisAligned);
            continue;
        }
        ++arcs;
        EXPECT_EQ(w.curveKind, 1);
        EXPECT_EQ(faceOf(part, w.faceId).surfaceKind, SurfaceKind::Cylinder);
        EXPECT_FALSE(w.axisAligned);
        EXPECT_NEAR(w.length, M_PI * r / 2.0, 1e-6);
        const gp_Pnt middle((w.start.XYZ() + w.end.XYZ()) / 2.0);
        const gp_Dir out(middle.X() > 50 ? 1 : -1, middle.Y() > 30 ? 1 : -1, 0);
        EXPECT_LT(w.normal.Angle(out), 1e-6);
    }
    EXPECT_EQ(arcs, 4);
}

TEST(ProfileRecognition, AxisAlignedWithinAThousandthOfARadian)
{
    const std::pair<gp_Dir, bool> cases[] = {
        { gp::DX(), true },
        { gp_Dir(0, 0, -1), true },
        { gp_Dir(0, -1, 0), true },
        { gp_Dir(std::cos(0.0009), std::sin(0.0009), 0), true },
        { gp_Dir(-std::cos(0.0009), 0, std::sin(0.0009)), true },
        { gp_Dir(std::cos(0.0011), std::sin(0.0011), 0), false },
        { gp_Dir(std::cos(M_PI / 6), std::sin(M_PI / 6), 0), false },
        { gp_Dir(1, 1, 1), false },
    };
    for (const auto& [direction, aligned] : cases)
        EXPECT_EQ(isAxisAlignedDirection(direction), aligned) << direction.X() << ' ' << direction.Y();
}

// A notch through leg A's toe gives its three cut faces as walls: the two
// across the member and the one along it. The outer edges of the leg face
// are never walls.
TEST(ProfileRecognitionFromFace, CutOutEdgesInsideTheFaceExtent)
{
    const PartIndex part = test::indexPart(notchedAngle(true, false));
    const int outer = planarFace(part, gp_Dir(0, -1, 0), 0.0);
    const int inner = planarFace(part, gp_Dir(0, 1, 0), 5.0);
    ASSERT_TRUE(outer && inner);

    const ProfileRecognition r = recognizeProfileFromFace(part, { fid(outer) }, gp::DZ(), QStringLiteral("angle"));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.isEmpty());
    EXPECT_EQ(r.archetype, QStringLiteral("angle"));
    EXPECT_EQ(r.dominantFaceId, faceReferenceId(part.id, outer));
    EXPECT_TRUE(r.normal.IsEqual(gp_Dir(0, -1, 0), 1e-12));
    EXPECT_EQ(wallNormals(r), (std::multiset<std::string> { "0 0 -1", "0 0 1", "1 0 0" }));
    const std::set<int> cuts { planarFace(part, gp::DZ(), 400), planarFace(part, gp_Dir(0, 0, -1), -450),
        planarFace(part, gp::DX(), 30) };
    for (const ProfileWall& w : r.walls) {
        EXPECT_TRUE(cuts.count(faceOf(part, w.faceId).index)) << w.faceId.toStdString();
        EXPECT_EQ(w.curveKind, 0);
        EXPECT_TRUE(adjacent(edgeOf(part, w.edgeId), outer));
    }

    // Both faces of the leg border the same three cut faces: each gives one
    // wall, from the first face that reaches it.
    const ProfileRecognition both
        = recognizeProfileFromFace(part, { fid(outer), fid(inner) }, gp_Dir(0, 0, -1), QStringLiteral("angle"));
    ASSERT_EQ(both.walls.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(both.walls[i].edgeId, r.walls[i].edgeId);
}

TEST(ProfileRecognitionFromFace, IgnoredIdsAndPlainMembersGiveNoWalls)
{
    const PartIndex part = test::indexPart(test::makeAngle50());
    int cylinder = 0;
    for (const FaceRecord& face : part.faces)
        cylinder = cylinder == 0 && face.surfaceKind == SurfaceKind::Cylinder ? face.index : cylinder;
    ASSERT_NE(cylinder, 0);
    const int endFace = planarFace(part, gp_Dir(0, 0, -1), 0.0);
    const int legFace = planarFace(part, gp_Dir(0, -1, 0), 0.0);
    ASSERT_TRUE(endFace && legFace);
    const QStringList cases[] = {
        { "F0", "Fx", "F", "F9999" }, { fid(cylinder) }, // not a plane
        { fid(endFace) }, // its normal runs along the member
        { fid(legFace) }, // no cut-outs: every edge lies on the face's extent
    };
    for (const QStringList& ids : cases) {
        const ProfileRecognition r = recognizeProfileFromFace(part, ids, gp::DZ(), QStringLiteral("bent-sheet"));
        EXPECT_FALSE(r.ok) << ids.join(',').toStdString();
        EXPECT_TRUE(r.walls.empty());
        EXPECT_TRUE(r.messages.isEmpty());
        EXPECT_TRUE(r.dominantFaceId.isEmpty());
        EXPECT_EQ(r.archetype, QStringLiteral("bent-sheet"));
    }
}

TEST(ProfileRecognitionFromFace, AngleSectionReadsBothLegFaces)
{
    const PartIndex part = test::indexPart(notchedAngle(true, true));
    const AngleSteelRecognition angle = recognizeAngleSteel(part);
    ASSERT_TRUE(angle.recognized);
    const ProfileRecognition r = angleSectionProfile(part, angle);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.archetype, QStringLiteral("angle"));
    EXPECT_EQ(wallNormals(r), (std::multiset<std::string> { "0 0 -1", "0 0 -1", "0 0 1", "0 0 1", "0 1 0", "1 0 0" }));

    const PartIndex box = test::indexPart(test::makeBox());
    const ProfileRecognition none = angleSectionProfile(box, recognizeAngleSteel(box));
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.partId, QStringLiteral("P"));
    EXPECT_EQ(none.archetype, QStringLiteral("angle"));
    EXPECT_TRUE(none.walls.empty());
    EXPECT_TRUE(none.messages.isEmpty());
}
