/*
 * Checks the JSON text and objects that describe a model's geometry and recognized features.
 * Shapes are built in memory, added to a ModelIndex under an id and a name, and turned into a
 * whole document by describeGeometryJson or describeFeaturesJson, or into a single object by
 * partGeometryJson or featureJson. The document text is parsed back to look at single members,
 * except where the exact text itself is the expectation. Arrays are mostly compared as compact
 * text, so that rounding, order and number format all count.
 */
#include "recognition/ModelDescriptionJson.h"

#include "core/PartIndex.h"
#include "recognition/cache/FeatureCache.h"
#include "recognition/graph/FeatureGraph.h"

#include "tests/support/FreeformFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

using namespace velto;

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a parse error
// the document is null and object() gives an empty object, so the caller goes on with default
// values and fails at its own checks.
QJsonObject parsed(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

// Text shows what a numeric comparison hides: -0.0 equals 0.0 as a double, but would be written
// with its sign.
QString compact(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Radius 10 along `axis` through the origin: diameter 20 for 20, 30 for 30,
// 20 for 20.
TopoDS_Shape steppedShaftAlong(const gp_Dir& axis)
{
    // gp_Dir is a unit vector, so `start` is a true distance from the origin. Along Z, segment(20,
    // 15, 30) is a cylinder of radius 15 from z = 20 to z = 50, and the next one starts where it
    // ends.
    const auto segment = [&](double start, double radius, double length) {
        const gp_Pnt base(axis.X() * start, axis.Y() * start, axis.Z() * start);
        return BRepPrimAPI_MakeCylinder(gp_Ax2(base, axis), radius, length).Shape();
    };
    BRepAlgoAPI_Fuse ab(segment(0, 10, 20), segment(20, 15, 30));
    BRepAlgoAPI_Fuse abc(ab.Shape(), segment(50, 10, 20));
    // Merges neighbouring faces and edges that lie on the same geometry. It changes the result
    // held by the builder, so it has to run before Shape() is read.
    abc.SimplifyResult();
    return abc.Shape();
}

// Describes the shape as the sole part of a fresh model. If the parts array came back empty, at(0)
// would give an undefined value and toObject() an empty object, so callers see missing members
// rather than a crash.
QJsonObject onlyPartOfFeatures(const TopoDS_Shape& shape)
{
    ModelIndex model;
    model.addPart(QStringLiteral("s"), QStringLiteral("shaft"), shape);
    const QJsonArray parts = parsed(describeFeaturesJson(model)).value(QStringLiteral("parts")).toArray();
    EXPECT_EQ(parts.size(), 1);
    return parts.at(0).toObject();
}

} // namespace

TEST(ModelDescriptionJson, NumbersAreRoundedToFourDecimals)
{
    // 1.03125 and 2.00005 sit exactly (or nearly) on a half in the fifth place.
    EXPECT_EQ(compact(pointJsonArray(1.03125, -1.03125, 7.0)), QStringLiteral("[1.0313,-1.0313,7]"));
    // 0.123449 must be rounded in one step: going through five decimals would give 0.12345 first
    // and then 0.1235. 99.99996 carries over to 100 and is written without decimals.
    EXPECT_EQ(compact(pointJsonArray(0.123449, 99.99996, 2.5)), QStringLiteral("[0.1234,100,2.5]"));
    // Tiny values of either sign are a plain zero, never "-0".
    EXPECT_EQ(compact(pointJsonArray(-1e-12, 1e-12, -0.00004)), QStringLiteral("[0,0,0]"));
    // The ids keep the order of the numbers passed in, and an empty list is still an array.
    EXPECT_EQ(compact(subShapeIdArray(QLatin1Char('E'), { 1, 4, 12 })), QStringLiteral("[\"E1\",\"E4\",\"E12\"]"));
    EXPECT_EQ(compact(subShapeIdArray(QLatin1Char('F'), {})), QStringLiteral("[]"));
}

// The whole geometry document of a cylinder of radius 5 and height 20,
// reviewed against the geometry: mantle 2 pi r h = 628.3185, discs
// pi r^2 = 78.5398, circles 2 pi r = 31.4159 long, the seam 20 long. Every
// object lists its keys in ascending order, planes carry their axis but no
// radius, closed circles no end points and the open seam no circle members.
TEST(ModelDescriptionJson, GeometryDocumentOfACylinder)
{
    // The quotes in the part name make the golden text cover the escaping of strings as well.
    ModelIndex model;
    model.addPart(QStringLiteral("0:1:1:1"), QStringLiteral("Pin \"A\""), test::makeCylinder(5, 20));
    // The comparison is of the full text, so a change of indentation, key order, rounding or the
    // final newline needs this data file changed with it. It is opened without the Text flag,
    // which leaves its line endings untranslated.
    QFile golden(test::sourceDir() + QStringLiteral("/tests/recognition/data/cylinder-geometry.json"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(describeGeometryJson(model), QString::fromUtf8(golden.readAll()));
}

TEST(ModelDescriptionJson, FreeFormFacesAndPartsWithoutBounds)
{
    ModelIndex model;
    model.addPart(QStringLiteral("f"), QStringLiteral("skin"),
        test::makeBezierPatch(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 2), gp_Pnt(0, 10, 1), gp_Pnt(10, 10, 0)));
    const QJsonObject face
        = partGeometryJson(model.parts.front()).value(QStringLiteral("faces")).toArray().at(0).toObject();
    // keys() returns the names in sorted order, so the expected list must be sorted too. Comparing
    // the full list also proves that a free-form face has no axis or radius member.
    EXPECT_EQ(face.keys(), (QStringList { "area", "centroid", "edges", "id", "kind" }));
    EXPECT_EQ(face.value(QStringLiteral("kind")).toString(), QStringLiteral("freeform"));
    EXPECT_EQ(compact(face.value(QStringLiteral("edges")).toArray()), QStringLiteral("[\"E1\",\"E2\",\"E3\",\"E4\"]"));

    // An empty shape has no bounding box: no corners, no overall size.
    TopoDS_Compound nothing;
    // MakeCompound gives a valid compound without children, which is different from a null shape.
    BRep_Builder().MakeCompound(nothing);
    model.addPart(QStringLiteral("e"), QStringLiteral("empty"), nothing);
    const QJsonObject empty = partGeometryJson(model.parts.back());
    EXPECT_EQ(empty.keys(), (QStringList { "edges", "faces", "id", "name", "vertices" }));
    // The filter "e" leaves out the patch added before, so index 0 is the empty part here.
    const QJsonObject features = parsed(describeFeaturesJson(model, "e"))["parts"].toArray().at(0).toObject();
    // The archetype and the features array are present even for an empty shape, while "overall" is
    // left out and no "recognitionError" appears.
    EXPECT_EQ(features.keys(), (QStringList { "archetype", "features", "id", "name" }));
}

// A cone's apex is a degenerate edge without a curve: it stands at the apex,
// not at the origin. A pin stored as splines shows its side as a cylinder
// and its rims as circles.
TEST(ModelDescriptionJson, ConeApexAndSplineCylinderByTheirGeometry)
{
    ModelIndex model;
    model.addPart(QStringLiteral("c"), QStringLiteral("cone"),
        BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(10, 20, 0), gp_Dir(0, 0, 1)), 5.0, 0.0, 8.0).Shape());
    model.addPart(QStringLiteral("p"), QStringLiteral("pin"), test::freeformCopy(test::makeCylinder(5, 20)));
    const QJsonArray parts = parsed(describeGeometryJson(model)).value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(parts.size(), 2);

    // Without this count the loop would pass unnoticed if no edge of length zero were found.
    int apexes = 0;
    for (const QJsonValue& edge : parts.at(0).toObject().value(QStringLiteral("edges")).toArray()) {
        // The apex is the one edge of length zero; the base circle and the seam are skipped. The
        // cone starts at (10, 20, 0) and is 8 high, so both ends of that edge must be (10, 20, 8).
        if (edge.toObject().value(QStringLiteral("length")).toDouble() != 0.0)
            continue;
        ++apexes;
        EXPECT_EQ(compact(edge.toObject().value(QStringLiteral("from")).toArray()), QStringLiteral("[10,20,8]"));
        EXPECT_EQ(compact(edge.toObject().value(QStringLiteral("to")).toArray()), QStringLiteral("[10,20,8]"));
    }
    EXPECT_EQ(apexes, 1);

    QStringList faceKinds;
    for (const QJsonValue& face : parts.at(1).toObject().value(QStringLiteral("faces")).toArray()) {
        faceKinds << face.toObject().value(QStringLiteral("kind")).toString();
        if (face.toObject().value(QStringLiteral("kind")).toString() == QLatin1String("cylinder")) {
            EXPECT_EQ(face.toObject().value(QStringLiteral("radius")).toDouble(), 5.0);
            // Either sense describes the same cylinder, so both are accepted, but the components
            // must come out as whole numbers.
            const QString axis = compact(face.toObject().value(QStringLiteral("axisDir")).toArray());
            EXPECT_TRUE(axis == QLatin1String("[0,0,1]") || axis == QLatin1String("[0,0,-1]")) << axis.toStdString();
        }
    }
    // Only circles and cylinders are read out of splines; the ends stay free-form.
    EXPECT_EQ(faceKinds, (QStringList { "cylinder", "freeform", "freeform" }));
    // Counts the two rims; the seam is not a circle and is passed over.
    int circles = 0;
    for (const QJsonValue& edge : parts.at(1).toObject().value(QStringLiteral("edges")).toArray()) {
        if (edge.toObject().value(QStringLiteral("kind")).toString() != QLatin1String("circle"))
            continue;
        ++circles;
        EXPECT_EQ(edge.toObject().value(QStringLiteral("radius")).toDouble(), 5.0);
        EXPECT_TRUE(edge.toObject().value(QStringLiteral("closed")).toBool());
    }
    EXPECT_EQ(circles, 2);
}

TEST(ModelDescriptionJson, FilterAndEmptyModel)
{
    ModelIndex model;
    model.addPart(QStringLiteral("a"), QStringLiteral("first"), test::makeBox(1, 2, 3));
    model.addPart(QStringLiteral("b"), QStringLiteral("second"), test::makeBox(4, 5, 6));
    const QJsonArray both = parsed(describeGeometryJson(model)).value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("second"));
    // The filter is compared with the part id, not its name, and it is case-sensitive: "b" finds
    // the second box, "B" finds nothing.
    const QJsonArray onlyB = parsed(describeGeometryJson(model, "b")).value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(onlyB.size(), 1);
    EXPECT_EQ(compact(onlyB.at(0).toObject().value(QStringLiteral("bboxMax")).toArray()), QStringLiteral("[4,5,6]"));

    // A filter without a match and a model without parts both give this complete document, with
    // its units and an empty parts array, rather than an empty string.
    const QString empty = QStringLiteral("{\n    \"parts\": [\n    ],\n    \"units\": \"mm\"\n}\n");
    EXPECT_EQ(describeGeometryJson(model, "B"), empty);
    EXPECT_EQ(describeFeaturesJson(model, "B"), empty);
    EXPECT_EQ(describeGeometryJson(ModelIndex {}), empty);
}

TEST(ModelDescriptionJson, FeatureMembersOverwriteParametersOfTheirName)
{
    Feature feature;
    feature.id = QStringLiteral("hole-group-A");
    feature.kind = FeatureKind::HoleGroup;
    feature.faces = QStringList { "F7", "F8" };
    // "kind" and "id" clash with members the feature always has, "edges" with a list that is empty
    // here, and "diameter" with nothing. So "countersunk" gives way to "holeGroup" and "x" to the
    // feature's own id.
    feature.params = QJsonObject { { "kind", "countersunk" }, { "id", "x" }, { "diameter", 6.6 }, { "edges", 3 } };
    const QJsonObject json = featureJson(feature);
    EXPECT_EQ(json.value(QStringLiteral("kind")).toString(), QStringLiteral("holeGroup"));
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), QStringLiteral("hole-group-A"));
    EXPECT_EQ(json.value(QStringLiteral("diameter")).toDouble(), 6.6);
    EXPECT_EQ(compact(json.value(QStringLiteral("faces")).toArray()), QStringLiteral("[\"F7\",\"F8\"]"));
    // No edges of its own: the parameter of that name stays.
    EXPECT_EQ(json.value(QStringLiteral("edges")).toInt(), 3);
    EXPECT_EQ(json.keys(), (QStringList { "diameter", "edges", "faces", "id", "kind" }));
}

TEST(ModelDescriptionJson, MainAxisOfTurnedParts)
{
    // In radians, about 0.57 degrees: small, yet enough that the axis must no longer be reported
    // as "z".
    const double tilt = 0.01;
    // The name ignores the sense of the axis, so +Z and -Z both give "z". The direction is written
    // out just for "custom", where the name alone does not tell it.
    const struct {
        gp_Dir axis;
        const char* name;
        bool withDirection;
    } cases[] = {
        { gp_Dir(0, 0, 1), "z", false },
        { gp_Dir(0, 0, -1), "z", false },
        { gp_Dir(1, 0, 0), "x", false },
        { gp_Dir(0, std::sin(tilt), std::cos(tilt)), "custom", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject part = onlyPartOfFeatures(steppedShaftAlong(c.axis));
        EXPECT_EQ(part.value(QStringLiteral("archetype")).toString(), QStringLiteral("turned-shaft"));
        const QJsonObject mainAxis = part.value(QStringLiteral("mainAxis")).toObject();
        EXPECT_EQ(mainAxis.value(QStringLiteral("axis")).toString(), QString::fromLatin1(c.name));
        EXPECT_EQ(mainAxis.contains(QStringLiteral("axisDir")), c.withDirection);
        if (c.withDirection) {
            const QJsonArray direction = mainAxis.value(QStringLiteral("axisDir")).toArray();
            // Absolute values accept either sense of the axis. The components are sin 0.01 =
            // 0.0099998 and cos 0.01 = 0.99995, and the tolerance of 1e-4 leaves room for rounding
            // to four decimals.
            EXPECT_EQ(std::abs(direction.at(0).toDouble()), 0.0);
            EXPECT_NEAR(std::abs(direction.at(1).toDouble()), 0.01, 1e-4); // sin 0.01, rounded
            EXPECT_NEAR(std::abs(direction.at(2).toDouble()), 1.0, 1e-4);
        }
        // Three steps: two "adjacent" relations in order.
        const QJsonArray relations = part.value(QStringLiteral("relations")).toArray();
        // Stops here on a wrong count, before the first relation is read.
        ASSERT_EQ(relations.size(), 2);
        EXPECT_EQ(relations.at(0).toObject(),
            (QJsonObject { { "from", "step-1" }, { "kind", "adjacent" }, { "to", "step-2" } }));
    }
}

TEST(ModelDescriptionJson, BlockWithoutAxisOrRelations)
{
    const QJsonObject part = onlyPartOfFeatures(test::makeBox(100, 50, 5));
    EXPECT_EQ(part.value(QStringLiteral("archetype")).toString(), QStringLiteral("plate"));
    // Members with nothing to tell must be absent, not present and empty.
    EXPECT_FALSE(part.contains(QStringLiteral("relations")));
    EXPECT_FALSE(part.contains(QStringLiteral("recognitionError")));
    EXPECT_EQ(
        part.value(QStringLiteral("overall")).toObject(), (QJsonObject { { "x", 100 }, { "y", 50 }, { "z", 5 } }));
    // A plain block still has one feature, the one for its overall size.
    const QJsonArray features = part.value(QStringLiteral("features")).toArray();
    ASSERT_EQ(features.size(), 1);
    EXPECT_EQ(features.at(0).toObject().value(QStringLiteral("kind")).toString(), QStringLiteral("overall"));
}

// Two through holes of different sizes give one group each; a half-round
// channel open at the block's side is no hole.
TEST(ModelDescriptionJson, HoleGroupsPerSizeAndNoneForAnOpenChannel)
{
    // The tool runs from z = -1 to z = 21, one beyond each face of the 20 thick block, so its end
    // discs never coincide with the block's faces.
    const auto drill = [](double x, double y, double radius) {
        return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -1), gp_Dir(0, 0, 1)), radius, 22).Shape();
    };
    TopoDS_Shape block = test::makeBox(100, 60, 20);
    block = BRepAlgoAPI_Cut(block, drill(25, 30, 5)).Shape();
    block = BRepAlgoAPI_Cut(block, drill(60, 30, 3)).Shape();
    // The centre lies on the side face, so just half of the cylinder cuts into the block and
    // leaves a wall of half a turn.
    block = BRepAlgoAPI_Cut(block, drill(100, 30, 4)).Shape(); // channel in the x = 100 side

    ModelIndex model;
    model.addPart(QStringLiteral("blk"), QStringLiteral("block"), block);
    // The text made without a cache is the reference. The same cache object then serves both calls
    // below, so their order matters: the first meets it empty, the second already used.
    const QString withoutCache = describeFeaturesJson(model);
    FeatureCache cache;
    EXPECT_EQ(describeFeaturesJson(model, {}, &cache), withoutCache); // cold
    EXPECT_EQ(describeFeaturesJson(model, {}, &cache), withoutCache); // warm

    // Sorted before the comparison, so the test does not depend on the order of the groups. If the
    // channel of radius 4 were taken for a hole, 8 would appear as a third value.
    std::vector<double> diameters;
    const QJsonArray features
        = parsed(withoutCache).value(QStringLiteral("parts")).toArray().at(0).toObject().value("features").toArray();
    for (const QJsonValue& value : features) {
        const QJsonObject feature = value.toObject();
        if (feature.value(QStringLiteral("kind")).toString() != QLatin1String("holeGroup"))
            continue;
        EXPECT_EQ(feature.value(QStringLiteral("count")).toInt(), 1);
        diameters.push_back(feature.value(QStringLiteral("diameter")).toDouble());
    }
    std::sort(diameters.begin(), diameters.end());
    EXPECT_EQ(diameters, (std::vector<double> { 6.0, 10.0 }));
}
