/*
 * Tests how references to parts, faces, edges and vertices are stored as JSON and how their
 * geometric signatures are built and compared. A signature is a JSON object describing a shape by
 * kind, position and size; the writer stores it beside the id. The tests go from single points and
 * directions, through reading and writing a reference, to signatures taken from an indexed
 * cylinder. Last come the comparisons: a distance that is 0 for a perfect match and grows with
 * each difference, and two yes-or-no tests for equal signatures and equal geometry.
 */
#include "project/GeometrySignature.h"
#include "core/PartIndex.h"
#include "project/GeometryReferenceJson.h"
#include "tests/support/ShapeFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

using namespace velto;

namespace {

constexpr double kPi = 3.141592653589793;

// Text that does not parse, or is not an object, gives an empty object and no error. A typing slip
// in a table row therefore shows up as missing keys.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The cylinder is built and indexed once, on the first call, and the static model keeps the
// returned reference valid for the rest of the run. Tests copy the part into a model of their own.
const PartIndex& cylinderPart()
{
    static const ModelIndex model = [] {
        ModelIndex m;
        m.addPart(QStringLiteral("C"), QStringLiteral("Cylinder"), test::makeCylinder(10.0, 30.0));
        return m;
    }();
    return model.parts.front();
}

} // namespace

TEST(PointJson, PointsAndDirections)
{
    struct Case {
        const char* json;
        bool point;
        bool direction;
    };
    // A point needs exactly three numbers; null or a quoted number will not do. A direction must
    // also have a usable length, so a zero or almost zero vector is a valid point but no
    // direction.
    const Case cases[] = {
        { "[1, 2, 3]", true, true },
        { "[1, 2]", false, false },
        { "[1, 2, 3, 4]", false, false },
        { "[1, null, 3]", false, false },
        { "[1, \"2\", 3]", false, false },
        { "[0, 0, 0]", true, false },
        { "[1e308, -1e308, 5e-324]", true, true },
        { "[1e-160, 0, 0]", true, false }, // its square is below the smallest normal double
        { "{\"x\": 1}", false, false },
    };
    for (const Case& c : cases) {
        // The value is wrapped in an object so that arrays and objects alike arrive as a
        // QJsonValue, the type both readers take.
        const QJsonValue value
            = QJsonDocument::fromJson(QByteArray("{\"v\": ") + c.json + "}").object().value(QStringLiteral("v"));
        // The 7s are there to show that a refused point leaves the target as it was.
        gp_Pnt point(7.0, 7.0, 7.0);
        gp_Dir direction;
        EXPECT_EQ(pointFromJson(value, point), c.point) << c.json;
        EXPECT_EQ(directionFromJson(value, direction), c.direction) << c.json;
        if (!c.point) {
            EXPECT_EQ(point.X(), 7.0) << c.json;
        }
    }
    gp_Dir direction;
    ASSERT_TRUE(directionFromJson(QJsonArray { 0, 0, 2 }, direction));
    EXPECT_EQ(direction.Z(), 1.0);
    // Squaring 1e308 overflows a double, so a plain length would be infinite. The expected
    // sqrt(0.5) holds only if the reader avoids that overflow.
    ASSERT_TRUE(directionFromJson(QJsonArray { 1e308, 1e308, 0 }, direction));
    EXPECT_NEAR(direction.X(), std::sqrt(0.5), 1e-15);
}

TEST(GeometryReferenceJson, ReaderRules)
{
    struct Case {
        const char* json;
        const char* error; // null: accepted
    };
    // Type names are case-sensitive, and an id is required. The point is read only when hasPoint
    // is the boolean true: with false, or with the number 1, even a point that is plain text is
    // ignored.
    const Case cases[] = {
        { R"({"id": "F1", "type": "face"})", nullptr },
        { R"({"id": "F1", "type": "Face"})", "Geometry reference is invalid" },
        { R"({"id": "", "type": "face"})", "Geometry reference is invalid" },
        { R"({"type": "face"})", "Geometry reference is invalid" },
        { R"({"id": "V1", "type": "vertex", "hasPoint": true})", "Geometry reference point is invalid" },
        { R"({"id": "V1", "type": "vertex", "hasPoint": false, "point": "x"})", nullptr },
        { R"({"id": "V1", "type": "vertex", "hasPoint": 1, "point": "x"})", nullptr },
    };
    for (const Case& c : cases) {
        GeometryReference reference;
        // A preset text shows that the reader writes the error only on failure.
        QString error = QStringLiteral("untouched");
        const bool ok = geometryReferenceFromJson(parse(c.json), reference, error);
        EXPECT_EQ(ok, c.error == nullptr) << c.json;
        EXPECT_EQ(error, c.error ? QString::fromLatin1(c.error) : QStringLiteral("untouched")) << c.json;
    }
    GeometryReference reference;
    QString error;
    // The id, the type and the signature's kind name different things here, and the reader accepts
    // them: it does not check one against the other. Without a key that says otherwise the
    // reference reads as resolved.
    ASSERT_TRUE(geometryReferenceFromJson(
        parse(R"({"id": "P/E4", "type": "part", "hasPoint": true, "point": [1, 2, 3], "signature": {"kind": "edge"}})"),
        reference, error));
    EXPECT_EQ(reference.type, ReferenceKind::Part);
    EXPECT_EQ(reference.point.Z(), 3.0);
    EXPECT_EQ(reference.signature.value(QStringLiteral("kind")).toString(), QStringLiteral("edge"));
    EXPECT_TRUE(reference.resolved);
}

TEST(GeometryReferenceJson, WriterTakesTheCurrentSignatureOrKeepsTheStoredOne)
{
    ModelIndex model;
    model.parts.push_back(cylinderPart());
    // The part name "old" marks this signature, so the checks below can tell whether the writer
    // kept it or took a new one from the model, where the name is "Cylinder".
    const QJsonObject stored { { QStringLiteral("kind"), QStringLiteral("face") },
        { QStringLiteral("partName"), QStringLiteral("old") } };

    GeometryReference known;
    known.id = QStringLiteral("C/F1");
    known.type = ReferenceKind::Face;
    known.signature = stored;
    const QJsonObject current = geometryReferenceToJson(known, model).value(QStringLiteral("signature")).toObject();
    EXPECT_EQ(current.value(QStringLiteral("partName")).toString(), QStringLiteral("Cylinder"));

    // The model has no such face, so there is nothing newer to write and the stored signature
    // survives.
    GeometryReference gone = known;
    gone.id = QStringLiteral("C/F99");
    EXPECT_EQ(geometryReferenceToJson(gone, model).value(QStringLiteral("signature")).toObject(), stored);

    // A reference that failed to re-attach keeps its last good signature even
    // where its old id names a face of the current model, and reads back
    // unresolved.
    GeometryReference dangling = known;
    dangling.resolved = false;
    const QJsonObject written = geometryReferenceToJson(dangling, model);
    EXPECT_EQ(written.value(QStringLiteral("signature")).toObject(), stored);
    GeometryReference read;
    QString error;
    ASSERT_TRUE(geometryReferenceFromJson(written, read, error));
    EXPECT_FALSE(read.resolved);

    // The kind name of a value outside the enumeration is "vertex".
    GeometryReference odd = known;
    odd.type = static_cast<ReferenceKind>(9);
    EXPECT_EQ(geometryReferenceToJson(odd, model).value(QStringLiteral("type")).toString(), QStringLiteral("vertex"));
}

TEST(GeometrySignature, SignaturesFromThePartIndex)
{
    ModelIndex model;
    model.parts.push_back(cylinderPart());
    const PartIndex& part = model.parts.front();
    // The face and edge are found by their geometry, so the test does not depend on the order of
    // numbering. 0 means not found, and the asserts stop the test before an id is built from it.
    int cylinderFace = 0;
    int circleEdge = 0;
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind == SurfaceKind::Cylinder)
            cylinderFace = face.index;
    }
    for (const EdgeRecord& edge : part.edges) {
        // The circles lie at z = 0 and z = 30; the height test picks the upper one, whose centre
        // is compared below.
        if (edge.isCircle && edge.circleCenter.Z() > 1.0)
            circleEdge = edge.index;
    }
    ASSERT_GT(cylinderFace, 0);
    ASSERT_GT(circleEdge, 0);

    const QJsonObject face = geometrySignature(model, QStringLiteral("C/F%1").arg(cylinderFace));
    EXPECT_EQ(face.value(QStringLiteral("kind")).toString(), QStringLiteral("face"));
    EXPECT_EQ(face.value(QStringLiteral("surfaceKind")).toString(), QStringLiteral("cylinder"));
    // This is the side unrolled: circumference 2 * pi * 10 times height 30. Its centroid lies at
    // half the height, 15.
    EXPECT_NEAR(face.value(QStringLiteral("area")).toDouble(), 2.0 * kPi * 10.0 * 30.0, 1e-6);
    EXPECT_NEAR(face.value(QStringLiteral("radius")).toDouble(), 10.0, 1e-9);
    // The axis may point up or down, so only its size along Z is compared.
    EXPECT_NEAR(std::abs(face.value(QStringLiteral("axis")).toArray().at(2).toDouble()), 1.0, 1e-12);
    EXPECT_NEAR(face.value(QStringLiteral("centroid")).toArray().at(2).toDouble(), 15.0, 1e-6);
    EXPECT_NEAR(face.value(QStringLiteral("partBoundsMax")).toArray().at(2).toDouble(), 30.0, 1e-6);

    const QJsonObject edge = geometrySignature(model, QStringLiteral("C/E%1").arg(circleEdge));
    EXPECT_EQ(edge.value(QStringLiteral("curveKind")).toString(), QStringLiteral("circle"));
    EXPECT_NEAR(edge.value(QStringLiteral("length")).toDouble(), 2.0 * kPi * 10.0, 1e-6);
    EXPECT_EQ(edge.value(QStringLiteral("center")).toArray(), (QJsonArray { 0.0, 0.0, 30.0 }));
    EXPECT_TRUE(edge.value(QStringLiteral("closed")).toBool());
    // A circle edge of the cylinder bounds the top plane and the side.
    QStringList kinds;
    for (const QJsonValue& kind : edge.value(QStringLiteral("adjacentFaceKinds")).toArray())
        kinds << kind.toString();
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList { QStringLiteral("cylinder"), QStringLiteral("plane") }));

    const QJsonObject whole = geometrySignature(model, QStringLiteral("C"));
    EXPECT_EQ(whole.value(QStringLiteral("kind")).toString(), QStringLiteral("part"));
    EXPECT_EQ(whole.size(), 4); // kind, partName and the two bounds
    // An unknown face and an unknown part both give an empty object, not an error.
    EXPECT_TRUE(geometrySignature(model, QStringLiteral("C/F99")).isEmpty());
    EXPECT_TRUE(geometrySignature(model, QStringLiteral("D")).isEmpty());
    EXPECT_EQ(subShapeReferenceId(part, QLatin1Char('F'), 12), QStringLiteral("C/F12"));
}

TEST(GeometrySignature, DistanceTable)
{
    struct Case {
        const char* name;
        const char* stored;
        const char* candidate;
        double expected;
    };
    // A move is divided by a tolerance of 1e-5 times the box diagonal, or 1e-5 without a box:
    // 0.005 in a box of 250 scores 0.005 / 0.0025 = 2. Another part name adds 0.15, and lengths
    // and radii add 20 times their relative difference, so a radius of 4 against 5 gives 4. Ends
    // may be swapped and axes reversed at no cost. Differing kinds score 1000; a missing point
    // counts as 1000 away before the division, giving 1e8.
    const Case cases[] = {
        { "no kind", R"({"point": [0,0,0]})", R"({"kind": "vertex", "point": [0,0,0]})", 1000.0 },
        { "part against face", R"({"kind": "part"})", R"({"kind": "face"})", 1000.0 },
        { "name only", R"({"kind": "vertex", "partName": "a", "point": [1,2,3]})",
            R"({"kind": "vertex", "partName": "b", "point": [1,2,3]})", 0.15 },
        // Without bounds the tolerance is 1e-5.
        { "vertex without bounds", R"({"kind": "vertex", "point": [0,0,0]})",
            R"({"kind": "vertex", "point": [0,0,3e-5]})", 3.0 },
        // A diagonal of 250 gives a tolerance of 250e-5: a move of 0.005 scores 2.
        { "vertex in a 250 box",
            R"({"kind": "vertex", "partBoundsMin": [0,0,0], "partBoundsMax": [250,0,0], "point": [0,0,0]})",
            R"({"kind": "vertex", "partName": "b", "point": [0.005,0,0]})", 2.0 + 0.15 },
        { "vertex without point", R"({"kind": "vertex", "point": [0,0,0]})", R"({"kind": "vertex"})", 1000.0 / 1e-5 },
        { "line swapped",
            R"({"kind": "edge", "curveKind": "line", "length": 10, "firstPoint": [0,0,0], "lastPoint": [10,0,0]})",
            R"({"kind": "edge", "curveKind": "line", "length": 10, "firstPoint": [10,0,0], "lastPoint": [0,0,0]})",
            0.0 },
        { "line moved",
            R"({"kind": "edge", "curveKind": "line", "length": 10, "firstPoint": [0,0,0], "lastPoint": [10,0,0]})",
            R"({"kind": "edge", "curveKind": "line", "length": 12, "firstPoint": [0,0,1e-5], "lastPoint": [10,0,1e-5]})",
            1.0 + 20.0 * 2.0 / 12.0 },
        { "curve kinds differ", R"({"kind": "edge", "curveKind": "line"})",
            R"({"kind": "edge", "curveKind": "circle"})", 1000.0 },
        { "circle",
            R"({"kind": "edge", "curveKind": "circle", "center": [0,0,0], "length": 0, "radius": 5, "axis": [0,0,1]})",
            R"({"kind": "edge", "curveKind": "circle", "center": [0,0,0], "length": 0, "radius": 4, "axis": [0,0,-1]})",
            20.0 * 1.0 / 5.0 },
        { "plane flipped",
            R"({"kind": "face", "surfaceKind": "plane", "area": 10, "centroid": [1,1,1], "axis": [0,0,1]})",
            R"({"kind": "face", "surfaceKind": "plane", "area": 10, "centroid": [1,1,1], "axis": [0,0,-1]})", 0.0 },
        { "cylinder without axis",
            R"({"kind": "face", "surfaceKind": "cylinder", "area": 10, "centroid": [0,0,0], "axis": [0,0,1], "radius": 2})",
            R"({"kind": "face", "surfaceKind": "cylinder", "area": 10, "centroid": [0,0,0], "radius": 2})", 10000.0 },
        { "surface kinds differ", R"({"kind": "face", "surfaceKind": "plane"})",
            R"({"kind": "face", "surfaceKind": "cone"})", 1000.0 },
        { "part", R"({"kind": "part", "partBoundsMin": [0,0,0], "partBoundsMax": [0,0,100]})",
            R"({"kind": "part", "partBoundsMin": [0,0,0.001], "partBoundsMax": [0,0,100.001]})", 2.0 },
    };
    // The allowed error grows with the expected score, because the scores run from 0 to 1e8; at
    // 1e8 it is 0.1.
    for (const Case& c : cases)
        EXPECT_NEAR(
            signatureDistance(parse(c.stored), parse(c.candidate)), c.expected, 1e-9 * std::max(1.0, c.expected))
            << c.name;
    // Two zeros must give 0 rather than 0 / 0. Otherwise the difference is taken relative to the
    // larger value, here 12.
    EXPECT_EQ(relativeDifference(0.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(relativeDifference(10.0, 12.0), 2.0 / 12.0);
    // A zero vector has no direction to compare, so it gets the full penalty of 1000.
    EXPECT_EQ(signatureAxisDistance(QJsonArray { 0, 0, 0 }, QJsonArray { 0, 0, 1 }), 1000.0);
}

// What tells look-alikes apart to the last digit: the kinds of the faces
// about an edge in any order (they are listed by face number, which another
// writer of the same solid gives otherwise), and, for the geometry alone, not
// the part's name and box.
TEST(GeometrySignature, SameSignatureAndSameGeometry)
{
    // This is half of a circle of radius 5 about (30, 30, 20), so its length is 5 * pi. The two
    // different face kinds are needed to test their order.
    const QJsonObject stored { { "kind", "edge" }, { "curveKind", "circle" }, { "partName", "Block" },
        { "partBoundsMin", QJsonArray { 0, 0, 0 } }, { "partBoundsMax", QJsonArray { 100, 60, 20 } },
        { "firstPoint", QJsonArray { 35, 30, 20 } }, { "lastPoint", QJsonArray { 25, 30, 20 } },
        { "center", QJsonArray { 30, 30, 20 } }, { "radius", 5 }, { "length", 15.707963267948966 },
        { "adjacentFaceKinds", QJsonArray { "plane", "cylinder" } } };
    // Each candidate is a copy of the stored signature with one key replaced or added, so a row
    // shows the effect of that key alone.
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject changed = stored;
        changed.insert(QLatin1String(key), value);
        return changed;
    };
    // The two answers differ only for the part's name and box, which the geometry test leaves out.
    // Face kinds compare by content and number: two cylinders do not match a plane and a cylinder,
    // nor does a single cylinder. An extra key on one side makes both tests fail.
    const struct {
        const char* name;
        QJsonObject candidate;
        bool signature;
        bool geometry;
    } cases[] = {
        { "itself", stored, true, true },
        { "faces met the other way", with("adjacentFaceKinds", QJsonArray { "cylinder", "plane" }), true, true },
        { "another face kind", with("adjacentFaceKinds", QJsonArray { "cylinder", "cylinder" }), false, false },
        { "one face fewer", with("adjacentFaceKinds", QJsonArray { "cylinder" }), false, false },
        { "the other half of the circle", with("firstPoint", QJsonArray { 25, 30, 20 }), false, false },
        { "the part longer elsewhere", with("partBoundsMin", QJsonArray { -5, 0, 0 }), false, true },
        { "the part longer at its far end", with("partBoundsMax", QJsonArray { 120, 60, 20 }), false, true },
        { "the part renamed", with("partName", "Block-2"), false, true },
        { "a key more", with("midPoint", QJsonArray { 30, 35, 20 }), false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sameSignature(stored, c.candidate), c.signature);
        EXPECT_EQ(sameGeometry(stored, c.candidate), c.geometry);
    }
}
