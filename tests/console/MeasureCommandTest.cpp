/*
 * Drives measure lines through a real model session and checks the reply text, the stored
 * dimension record and the undo history against each other. A small console wrapper loads solids
 * made in code, and lookup helpers turn coordinates into element ids, so expected values follow
 * from known geometry. The tests cover the measurement types, refusals and their order, world and
 * custom axes with their views, undo, the reply formatter and the smart choice between two picked
 * shapes. Records accumulate within a test unless undone, so checks look at the last one or find
 * it by the id in the reply.
 */
#include "console/CommandInterpreter.h"
#include "core/DatumRecords.h"
#include "core/DimensionService.h"
#include "core/MeasurementResult.h"
#include "core/PartIndex.h"
#include "drawing/DimensionPlane.h"
#include "drawing/DrawingViewSet.h"
#include "planning/DatumManager.h"
#include "session/ModelSession.h"

#include "tests/support/ShapeFixtures.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

// Texts compared as UTF-8, so that a failure prints them readably.
#define EXPECT_TEXT(actual, expected) EXPECT_EQ(QString(actual).toStdString(), QString(expected).toStdString())

namespace {

using velto::DimensionKind;
using velto::DimensionRecord;
using velto::DistanceAxis;

constexpr double kPi = std::numbers::pi;
// The default style shows one decimal.
constexpr double kShownPrecision = 0.051;

// A model session with the given parts loaded in order, counting its change
// notices.
struct Console {
    // The service and interpreter below refer into this session, so it must be declared first.
    velto::ModelSession session;
    velto::DimensionService& service = session.dimensionService();
    // Through the session each time: the model's automatic frames come first.
    velto::DatumManager& datums() { return session.datums(); }
    CommandInterpreter* interpreter = &session.interpreter();
    int changeNotifications = 0;

    explicit Console(const std::vector<std::pair<QString, TopoDS_Shape>>& parts)
    {
        velto::ModelIndex model;
        for (const auto& [id, shape] : parts)
            model.addPart(id, id, shape);
        session.loadParts(std::move(model));
        // Set after loading, so notices from loading itself are not counted. The callback captures
        // this object's address, so a console must stay where it was built.
        session.setDimensionsChangedCallback([this] { ++changeNotifications; });
    }

    QString run(const QString& line) { return session.runCommand(line); }
    const velto::ModelIndex& model() const { return session.model(); }
    const velto::PartIndex& part(int i = 0) const { return model().parts[static_cast<size_t>(i)]; }
    std::size_t count() const { return service.records().size(); }
    // Needs at least one stored record, since the index would wrap round on an empty store.
    // Callers first assert the count or a parsed reply.
    const DimensionRecord& last() const { return service.records()[service.records().size() - 1]; }
};

bool near(const gp_Pnt& a, const gp_Pnt& b)
{
    return a.Distance(b) < 1e-6;
}

// Sub-shape ids found by geometry, so the tests do not depend on the order in
// which the kernel numbers a part's topology.
QString vertexAt(const velto::PartIndex& part, double x, double y, double z)
{
    for (const velto::VertexRecord& v : part.vertices) {
        if (near(v.point, gp_Pnt(x, y, z)))
            return QStringLiteral("V%1").arg(v.index);
    }
    // A helper that returns a value cannot use ASSERT, so it records the failure and goes on with
    // an id of number 0. Numbering starts at 1, so that id cannot silently stand for some other
    // element.
    ADD_FAILURE() << "no vertex at " << x << ", " << y << ", " << z;
    return QStringLiteral("V0");
}

QString lineEdge(const velto::PartIndex& part, const gp_Pnt& a, const gp_Pnt& b)
{
    for (const velto::EdgeRecord& e : part.edges) {
        if (e.curveKind != velto::CurveKind::Line)
            continue;
        // Either direction counts, because the kernel decides which end of an edge comes first.
        if ((near(e.firstPoint, a) && near(e.lastPoint, b)) || (near(e.firstPoint, b) && near(e.lastPoint, a)))
            return QStringLiteral("E%1").arg(e.index);
    }
    ADD_FAILURE() << "no straight edge between the points";
    return QStringLiteral("E0");
}

QString circleEdge(const velto::PartIndex& part, const gp_Pnt& centre, double radius)
{
    for (const velto::EdgeRecord& e : part.edges) {
        // The centre tells apart the two rims of the through hole, which share their radius: (25,
        // 30, 0) and (25, 30, 20).
        if (e.isCircle && near(e.circleCenter, centre) && std::abs(e.circleRadius - radius) < 1e-6)
            return QStringLiteral("E%1").arg(e.index);
    }
    ADD_FAILURE() << "no circle of radius " << radius;
    return QStringLiteral("E0");
}

// The face whose centroid lies at the point (planes) or whose axis passes
// through it with the given radius (cylinders).
QString faceAt(const velto::PartIndex& part, const gp_Pnt& centroid)
{
    for (const velto::FaceRecord& f : part.faces) {
        if (near(f.centroid(), centroid))
            return QStringLiteral("F%1").arg(f.index);
    }
    ADD_FAILURE() << "no face with centroid " << centroid.X() << ", " << centroid.Y() << ", " << centroid.Z();
    return QStringLiteral("F0");
}

QString cylinderFace(const velto::PartIndex& part, double x, double y, double radius)
{
    for (const velto::FaceRecord& f : part.faces) {
        // Only X and Y of the axis origin are compared, because it may lie anywhere along the
        // axis. That suits only cylinders parallel to Z, which both holes of the block are.
        if (f.surfaceKind == velto::SurfaceKind::Cylinder && std::abs(f.radius - radius) < 1e-6
            && std::abs(f.axisOrigin.X() - x) < 1e-6 && std::abs(f.axisOrigin.Y() - y) < 1e-6)
            return QStringLiteral("F%1").arg(f.index);
    }
    ADD_FAILURE() << "no cylinder of radius " << radius;
    return QStringLiteral("F0");
}

// "<kind>: <value text> [dimension <uuid>]": the kind, the first number of
// the value text and the id.
struct Reply {
    QString kind;
    double value = 0.0;
    QString id;
};

// Splits a successful reply into its parts. A refusal has no dimension tag at its end and gives
// nullopt, so a parsed reply also means that a stored dimension was announced.
std::optional<Reply> parseReply(const QString& text)
{
    // Compiled once and anchored at both ends. The kind may hold spaces and hyphens, as in
    // "Edge-face angle". After the colon, a sign or letter before the value is skipped up to the
    // first digit or minus, and what follows the number is ignored up to the tag. For "Length:
    // 100.0" and a tag the captures are Length, 100.0 and the id of 36 characters.
    static const QRegularExpression shape(
        QStringLiteral("^([A-Za-z -]+): [^0-9-]*(-?[0-9]+(?:\\.[0-9]+)?)[^\\n]* \\[dimension ([0-9a-f-]{36})\\]$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return Reply { m.captured(1), m.captured(2).toDouble(), m.captured(3) };
}

// ---------------------------------------------------------------------------
// Block with holes: 100 x 60 x 20, through hole Ø10 at (25, 30), blind hole
// Ø8 at (75, 30) from the top, 10 deep.

class MeasureOnBlock : public ::testing::Test {
protected:
    // The outer braces call the constructor, the next pair makes the list of parts, and the
    // innermost makes one part with its id. Each test gets a fresh fixture, so records and undo
    // steps do not carry over.
    Console console { { { QStringLiteral("Block"), velto::test::makeBoxWithHoles() } } };
    const velto::PartIndex& block = console.part();

    QString v(double x, double y, double z) const { return vertexAt(block, x, y, z); }
    QString e(gp_Pnt a, gp_Pnt b) const { return lineEdge(block, a, b); }
};

// Runs the table of types on one console and follows each result from the reply into the history
// and the record. A row passes only if the shown kind, the stored type and both values agree with
// it.
TEST_F(MeasureOnBlock, EveryTypeAnswersItsKindValueAndNewDimension)
{
    const QString origin = v(0, 0, 0);
    const QString alongX = e(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0));
    const QString alongY = e(gp_Pnt(0, 0, 0), gp_Pnt(0, 60, 0));
    const QString alongZ = e(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 20));
    // The through hole moves the bottom face's centroid away from x = 50. Area moments give (6000
    // * 50 - 78.54 * 25) / (6000 - 78.54) = 50.33, and y stays 30 because the hole is centred
    // there. The blind hole stops at z = 10 and leaves this face whole.
    const QString bottom = faceAt(block, gp_Pnt((6000.0 * 50.0 - 25.0 * kPi * 25.0) / (6000.0 - 25.0 * kPi), 30, 0));
    const QString side = faceAt(block, gp_Pnt(0, 30, 10));
    const QString far = faceAt(block, gp_Pnt(100, 30, 10));
    const QString throughTop = circleEdge(block, gp_Pnt(25, 30, 20), 5);
    const QString blindTop = circleEdge(block, gp_Pnt(75, 30, 20), 4);
    // The box minus a cylinder of radius 5 through 20 and one of radius 4 and depth 10: 120000 -
    // 1570.80 - 502.65 = 117926.55.
    const double volume = 100.0 * 60.0 * 20.0 - kPi * 25.0 * 20.0 - kPi * 16.0 * 10.0;

    struct Case {
        QString line;
        QString kind;
        DimensionKind type;
        double value;
        // How many shapes the record must point at, one per id in the line: three for the wire of
        // three edges, one for a coordinate, whose origin is plain numbers.
        int references;
    };
    // For the three-point line the middle id is the corner: the rays run from the origin to (100,
    // 0, 0) and (100, 60, 0), which gives atan2(60, 100), about 30.96 degrees. The wire adds 100,
    // 60 and 20 to 180, and the coordinate is 100 - 10 = 90.
    const Case cases[] = {
        { "measure edge " + alongX, "Length", DimensionKind::EdgeLength, 100, 1 },
        { "measure distance " + origin + " " + v(100, 60, 20), "Distance", DimensionKind::PointDistance,
            std::sqrt(100.0 * 100 + 60 * 60 + 20 * 20), 2 },
        { "measure radius " + throughTop, "Radius", DimensionKind::Radius, 5, 1 },
        { "measure diameter " + blindTop, "Diameter", DimensionKind::Diameter, 8, 1 },
        { "measure angle " + alongX + " " + alongY, "Angle", DimensionKind::Angle, 90, 2 },
        { "measure minimum " + side + " " + far, "Minimum distance", DimensionKind::MinimumDistance, 100, 2 },
        { "measure smart " + throughTop + " " + blindTop, "Center distance", DimensionKind::CenterDistance, 50, 2 },
        { "measure face-angle " + bottom + " " + side, "Face angle", DimensionKind::FaceAngle, 90, 2 },
        { "measure edge-face " + alongZ + " " + bottom, "Edge-face angle", DimensionKind::EdgeFaceAngle, 90, 2 },
        { "measure three-point " + v(100, 0, 0) + " " + origin + " " + v(100, 60, 0), "Three-point angle",
            DimensionKind::ThreePointAngle, std::atan2(60.0, 100.0) * 180.0 / kPi, 3 },
        { "measure arc " + throughTop, "Arc length", DimensionKind::ArcLength, 10 * kPi, 1 },
        { "measure wire " + alongX + " " + alongY + " " + alongZ, "Wire length", DimensionKind::WireLength, 180, 3 },
        { "measure coordinate " + v(100, 60, 20) + " x 10 0 0", "Coordinate", DimensionKind::Coordinate, 90, 1 },
        { "measure area " + side, "Area", DimensionKind::FaceArea, 1200, 1 },
        { "measure volume Block", "Volume", DimensionKind::PartVolume, volume, 1 },
        { "measure center " + throughTop + " " + blindTop, "Center distance", DimensionKind::CenterDistance, 50, 2 },
        { "measure axis " + cylinderFace(block, 25, 30, 5) + " " + cylinderFace(block, 75, 30, 4), "Axis distance",
            DimensionKind::AxisDistance, 50, 2 },
        { "measure plane-distance " + side + " " + far, "Plane distance", DimensionKind::ParallelFaceDistance, 100, 2 },
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const std::size_t before = console.count();
        const std::size_t undoBefore = console.service.undoDepth();
        const QString reply = console.run(c.line);
        const std::optional<Reply> parsed = parseReply(reply);
        ASSERT_TRUE(parsed) << reply.toStdString();
        EXPECT_EQ(parsed->kind, c.kind);
        EXPECT_NEAR(parsed->value, c.value, kShownPrecision) << reply.toStdString();

        ASSERT_EQ(console.count(), before + 1);
        EXPECT_EQ(console.service.undoDepth(), undoBefore + 1) << "one measurement, one undo step";
        const DimensionRecord& record = console.last();
        EXPECT_TEXT(record.id, parsed->id);
        EXPECT_EQ(record.type, c.type);
        // The reply is rounded to its shown decimals while the record keeps the full value, so the
        // record is held to a much tighter tolerance.
        EXPECT_NEAR(record.modelValue, c.value, 1e-6);
        ASSERT_EQ(static_cast<int>(record.references.size()), c.references);
        // Only the part id is demanded as a prefix, since the volume line names the part itself
        // and not an element of it.
        for (const velto::GeometryReference& ref : record.references)
            EXPECT_TRUE(ref.id.startsWith(QStringLiteral("Block"))) << ref.id.toStdString();
    }
}

TEST_F(MeasureOnBlock, ShortIdsAreStoredInFullFormWhateverTheirCase)
{
    const QString edge = e(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0));
    // The keywords are typed in mixed case and the element id in lower case. The record must still
    // hold the scoped form with its capital letter, such as "Block/E3" for "e3".
    ASSERT_TRUE(parseReply(console.run("MEASURE Edge " + edge.toLower())));
    ASSERT_EQ(console.last().references.size(), 1u);
    EXPECT_TEXT(console.last().references[0].id, "Block/" + edge);
}

// Pairs a line with the exact refusal it must give and checks that neither a record nor an undo
// step remains. Where a line breaks two rules, the expected text fixes which one is reported.
TEST_F(MeasureOnBlock, BadLinesAnswerTheirRefusalAndStoreNothing)
{
    const QString origin = v(0, 0, 0);
    const QString px = v(100, 0, 0);
    const QString far = v(100, 60, 20);
    const QString edge = e(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0));
    const QString face = faceAt(block, gp_Pnt(0, 30, 10));
    const QString usage = QStringLiteral("Usage: measure <type> <id> ...");
    const QString distanceUsage = QStringLiteral("Usage: measure distance <V> <V> [x|y|z] [view]");

    // Some rows pin the order or strictness of the checks. An edge named twice is reported ahead
    // of a wrong id later in the wire, and an unknown cs: word ahead of the missing type. Element
    // ids ignore case while the part id does not, so "block" is unknown. "nan" and "inf" are
    // refused as origin numbers just like "zero".
    const std::pair<QString, QString> cases[] = {
        // Word counts and types.
        { "measure", usage },
        { "measure edge", usage },
        { "measure edge " + edge + " " + edge, usage },
        { "measure frobnicate " + edge, usage },
        { "measure distance " + origin, usage },
        { "measure three-point " + origin + " " + px, usage },
        { "measure coordinate " + origin + " x 1 2", usage },
        { "measure wire", usage },
        // A distance line longer than any accepted form shows the distance
        // options rather than the general usage.
        { "measure distance " + origin + " " + px + " x top front", distanceUsage },
        { "measure distance " + origin + " " + px + " top front", distanceUsage },
        // Ids.
        { "measure edge " + face, "\"" + face + "\" is not the expected element type for this command" },
        { "measure edge E999", QStringLiteral("\"E999\" is out of range (the part has %1)").arg(block.edges.size()) },
        { "measure edge Q7", "Invalid id \"Q7\" (expected F<n>, E<n> or V<n>)" },
        { "measure edge Other/E1", "Unknown part \"Other\"" },
        { "measure wire " + edge + " " + edge + " " + face,
            "Edge \"" + edge + "\" is named twice; a wire names each edge once" },
        { "measure wire " + edge + " " + face, "\"" + face + "\" is not the expected element type for this command" },
        // The same edge by its short and its scoped id.
        { "measure wire " + edge + " Block/" + edge.toLower(),
            "Edge \"Block/" + edge.toLower() + "\" is named twice; a wire names each edge once" },
        { "measure distance " + origin + " " + edge,
            "\"" + edge + "\" is not the expected element type for this command" },
        { "measure center " + edge + " " + face, "Center distance requires two circular edge ids" },
        { "measure volume block", "Unknown part \"block\"" },
        // Distance options and views.
        { "measure distance " + origin + " " + far + " front",
            "A view can only be set on an axis-projected distance \u2014 pass axis x|y|z as well" },
        { "measure distance " + origin + " " + px + " x sideways", "Unknown view \"sideways\"" },
        { "measure distance " + origin + " " + px + " x right", "View \"right\" cannot show a x-axis distance" },
        { "measure distance " + origin + " " + far + " y front", "View \"front\" cannot show a y-axis distance" },
        { "measure distance " + origin + " " + origin, "The two points coincide" },
        // Coordinate.
        { "measure coordinate " + far + " x 10 zero 0", "Coordinate origin must contain three numbers" },
        { "measure coordinate " + far + " x nan 0 0", "Coordinate origin must contain three numbers" },
        { "measure coordinate " + far + " x 0 inf 0", "Coordinate origin must contain three numbers" },
        { "measure coordinate " + far + " w", "Coordinate axis must be X, Y or Z" },
        // Coordinate systems.
        { "measure edge " + edge + " cs:", "cs:<id> applies only to measure coordinate/distance" },
        { "measure distance " + origin + " " + px + " x cs:Nowhere",
            "Unknown coordinate system \"Nowhere\" \u2014 use cs list" },
        { "measure cs:nowhere", "Unknown coordinate system \"nowhere\" \u2014 use cs list" },
    };

    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line.toStdString());
        const std::size_t undoBefore = console.service.undoDepth();
        EXPECT_TEXT(console.run(line), expected);
        EXPECT_EQ(console.count(), 0u);
        EXPECT_EQ(console.service.undoDepth(), undoBefore) << "a refused line leaves no undo step";
    }

    // Without a frame there is no active one to measure in.
    console.datums().clear();
    // In the table above the same line answered that cs: does not apply to an edge. With no frame
    // left, the missing active frame is reported first.
    EXPECT_TEXT(
        console.run("measure edge " + edge + " cs:"), "No active coordinate system \u2014 use cs active <csId>");
    // With no frame active, the word "active" is reported like an ordinary id that does not exist.
    EXPECT_TEXT(
        console.run("measure edge " + edge + " cs:active"), "Unknown coordinate system \"active\" \u2014 use cs list");
    EXPECT_EQ(console.count(), 0u);
}

// Each kind's row of the measure table: a line one id short or one id over
// answers the general usage, and an id of the wrong kind in any position
// that demands a kind is refused by name, before anything is measured.
TEST_F(MeasureOnBlock, EveryKindTakesItsWordCountAndItsIdKinds)
{
    const QString edge = e(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0));
    const QString face = faceAt(block, gp_Pnt(0, 30, 10));
    const QString vertex = v(0, 0, 0);
    const QString usage = QStringLiteral("Usage: measure <type> <id> ...");

    // 'E', 'F' and 'V' demand that kind; 'a' accepts any.
    const std::pair<QString, QString> rows[] = {
        { "edge", "E" },
        { "radius", "E" },
        { "diameter", "E" },
        { "arc", "E" },
        { "area", "F" },
        { "angle", "EE" },
        { "face-angle", "FF" },
        { "edge-face", "EF" },
        { "plane-distance", "FF" },
        { "three-point", "VVV" },
        { "minimum", "aa" },
        { "smart", "aa" },
        { "center", "aa" },
        { "axis", "aa" },
    };
    // Gives a fitting id for a letter of the table; "a" falls through to the edge, as its
    // positions accept any element.
    const auto idOf = [&](QChar kind) { return kind == 'F' ? face : kind == 'V' ? vertex : edge; };
    // Gives an id of another kind: a face where an edge belongs, an edge where a face or vertex
    // belongs. It has no meaning for "a", which the loop below skips.
    const auto wrongFor = [&](QChar kind) { return kind == 'E' ? face : edge; };

    for (const auto& [type, kinds] : rows) {
        SCOPED_TRACE(type.toStdString());
        QStringList ids;
        for (const QChar kind : kinds)
            ids << idOf(kind);
        const QString head = "measure " + type + " ";

        EXPECT_TEXT(console.run(head + ids.mid(1).join(' ')), usage) << "one id short";
        EXPECT_TEXT(console.run(head + ids.join(' ') + " " + ids.first()), usage) << "one id over";

        for (qsizetype i = 0; i < kinds.size(); ++i) {
            if (kinds[i] == 'a')
                continue;
            // Only one position is spoiled at a time, so the refusal has to name exactly that id.
            // For "three-point" this gives three lines, each with an edge in a different place.
            QStringList wrong = ids;
            wrong[i] = wrongFor(kinds[i]);
            EXPECT_TEXT(console.run(head + wrong.join(' ')),
                "\"" + wrong[i] + "\" is not the expected element type for this command")
                << "position " << i;
        }
    }
    EXPECT_TEXT(console.run("measure volume"), usage);
    EXPECT_TEXT(console.run("measure volume Block Block"), usage);
    EXPECT_EQ(console.count(), 0u);
}

TEST_F(MeasureOnBlock, RefusalsThatNeedACoordinateSystem)
{
    velto::CoordinateSystemRecord frame;
    frame.id = QStringLiteral("A");
    frame.ownerId = QStringLiteral("Block");
    ASSERT_TRUE(console.datums().addCoordinateSystem(frame));
    const QString origin = v(0, 0, 0);
    const QString px = v(100, 0, 0);
    const QString edge = e(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0));

    // "aligned" is an option but not an axis, so it does not satisfy the demand for x, y or z. An
    // explicit origin clashes with the frame, which brings its own. The refusal of the axis word
    // "w" is spelled with small letters here and with capitals when no frame is named.
    const std::pair<QString, QString> cases[] = {
        { "measure edge " + edge + " cs:A", "cs:<id> applies only to measure coordinate/distance" },
        { "measure distance " + origin + " " + px + " cs:A",
            "Specify x, y or z to measure distance in a coordinate system" },
        { "measure distance " + origin + " " + px + " aligned cs:A",
            "Specify x, y or z to measure distance in a coordinate system" },
        { "measure coordinate " + px + " x 1 2 3 cs:A", "cs:<id> cannot be combined with an explicit origin" },
        { "measure coordinate " + px + " w cs:A", "Coordinate axis must be x, y or z" },
        // Ids are exact: "a" is not "A".
        { "measure coordinate " + px + " x cs:a", "Unknown coordinate system \"a\" \u2014 use cs list" },
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_TEXT(console.run(line), expected);
        EXPECT_EQ(console.count(), 0u);
    }
}

TEST_F(MeasureOnBlock, WithoutADimensionServiceTheViewerIsNotReady)
{
    velto::ModelIndex model = console.model();
    CommandInterpreter withoutService(&model, nullptr, nullptr, &console.datums(), &console.session);
    EXPECT_TEXT(withoutService.execute("measure edge E1"), "Viewer is not ready");
    // An unknown type gets the same answer as a good line, so the missing service is reported
    // before the type is judged.
    EXPECT_TEXT(withoutService.execute("measure nonsense"), "Viewer is not ready");
    EXPECT_EQ(console.count(), 0u);
}

TEST_F(MeasureOnBlock, DistanceAlongOneWorldAxisPicksThatAxisAndItsTrueLengthView)
{
    // Empty options leave the choice to the interpreter: two points that differ in one coordinate
    // get that world axis and a view, while a diagonal stays aligned without one. In "z x" the
    // later axis word wins, and "left y" shows that view and axis may come in either order.
    struct Case {
        QString options;
        gp_Pnt to;
        DistanceAxis axis;
        double value;
        QString view;
    };
    // Front looks along -Y and is the first view whose plane holds X and Z;
    // Y first lies in the top view's plane.
    const Case cases[] = {
        { "", gp_Pnt(100, 0, 0), DistanceAxis::X, 100, "front" },
        { "aligned", gp_Pnt(100, 0, 0), DistanceAxis::X, 100, "front" },
        { "", gp_Pnt(0, 60, 0), DistanceAxis::Y, 60, "top" },
        { "", gp_Pnt(0, 0, 20), DistanceAxis::Z, 20, "front" },
        { "x", gp_Pnt(100, 60, 20), DistanceAxis::X, 100, "front" },
        { "Y", gp_Pnt(100, 60, 20), DistanceAxis::Y, 60, "top" },
        { "z x", gp_Pnt(100, 60, 20), DistanceAxis::X, 100, "front" },
        { "X BOTTOM", gp_Pnt(100, 60, 20), DistanceAxis::X, 100, "bottom" },
        { "left y", gp_Pnt(100, 60, 20), DistanceAxis::Y, 60, "left" },
        { "", gp_Pnt(100, 60, 20), DistanceAxis::Aligned, std::sqrt(100.0 * 100 + 60 * 60 + 20 * 20), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.toStdString() + " to " + std::to_string(c.to.X()) + "," + std::to_string(c.to.Y()));
        const QString line = QStringLiteral("measure distance %1 %2 %3")
                                 .arg(v(0, 0, 0), vertexAt(block, c.to.X(), c.to.Y(), c.to.Z()), c.options);
        const std::size_t undoBefore = console.service.undoDepth();
        const std::optional<Reply> reply = parseReply(console.run(line));
        ASSERT_TRUE(reply);
        EXPECT_NEAR(reply->value, c.value, kShownPrecision);
        const DimensionRecord& record = console.last();
        EXPECT_EQ(record.distanceAxis, c.axis);
        EXPECT_NEAR(record.modelValue, c.value, 1e-9);
        EXPECT_TEXT(record.placement.viewId, c.view);
        EXPECT_EQ(console.service.undoDepth(), undoBefore + 1) << "the view is part of the one step";
        if (c.axis != DistanceAxis::Aligned) {
            // The measuring plane holds the axis.
            ASSERT_TRUE(record.placement.hasPlane);
            // A plane holds an axis exactly when its normal is perpendicular to it, which makes
            // the dot product zero. The front view's normal runs along Y, so its product with X is
            // 0.
            const gp_Dir normal = record.placement.plane.Axis().Direction();
            EXPECT_NEAR(normal.Dot(velto::axisDirection(static_cast<int>(c.axis))), 0.0, 1e-9);
        }
    }
}

TEST_F(MeasureOnBlock, AnAuxiliaryViewCanBeNamedWhenItShowsTheAxis)
{
    // A view looking along (0, 1, 1) holds X in its plane but not Y.
    const QString aux = console.session.drawingViews().ensureViewForDirection(gp_Dir(0, 1, 1), "test")->id;
    // The id is asserted because the lines below name it; with another number they would fail for
    // the wrong reason.
    ASSERT_EQ(aux, "aux-1");
    const QString a = v(0, 0, 0);
    const QString b = v(100, 60, 20);
    ASSERT_TRUE(parseReply(console.run("measure distance " + a + " " + b + " x AUX-1")));
    EXPECT_TEXT(console.last().placement.viewId, "aux-1");
    EXPECT_EQ(
        console.run("measure distance " + a + " " + b + " y aux-1"), "View \"aux-1\" cannot show a y-axis distance");
}

// Each line must come and go as one step, including the second, whose view is set along with the
// distance. The last undo of a round leaves the store empty, so the next round again starts from
// zero records.
TEST_F(MeasureOnBlock, OneUndoRemovesTheNewDimension)
{
    const QString lines[] = {
        "measure distance " + v(0, 0, 0) + " " + v(100, 0, 0),
        "measure distance " + v(0, 0, 0) + " " + v(100, 60, 20) + " y top",
        "measure edge " + e(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 20)),
    };
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        ASSERT_TRUE(parseReply(console.run(line)));
        ASSERT_EQ(console.count(), 1u);
        EXPECT_TEXT(console.run("undo"), "Dimension edit undone");
        EXPECT_EQ(console.count(), 0u);
        EXPECT_TEXT(console.run("redo"), "Dimension edit redone");
        ASSERT_EQ(console.count(), 1u);
        EXPECT_TEXT(console.run("undo"), "Dimension edit undone");
    }
    EXPECT_TEXT(console.run("undo"), "Nothing to undo");
}

TEST_F(MeasureOnBlock, CoordinateOriginsAndAxes)
{
    const QString corner = v(100, 60, 20);
    struct Case {
        QString tail;
        double value;
        DistanceAxis axis;
    };
    // A coordinate is signed: 60 - 80.5 = -20.5. Only the origin number for the chosen axis
    // counts, so an origin of -1e1, 0, 0 leaves z at 20; that row also shows that exponents are
    // accepted.
    const Case cases[] = {
        { "x", 100, DistanceAxis::X },
        { "Y", 60, DistanceAxis::Y },
        { "z", 20, DistanceAxis::Z },
        { "x 10 0 0", 90, DistanceAxis::X },
        { "y 0 80.5 0", -20.5, DistanceAxis::Y },
        { "z -1e1 0 0", 20, DistanceAxis::Z },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail.toStdString());
        ASSERT_TRUE(parseReply(console.run("measure coordinate " + corner + " " + c.tail)));
        EXPECT_NEAR(console.last().modelValue, c.value, 1e-9);
        EXPECT_EQ(console.last().distanceAxis, c.axis);
        EXPECT_TRUE(console.last().coordinateSystemId.isEmpty());
    }
}

TEST_F(MeasureOnBlock, CoordinateSystemsMeasureAlongTheirAxesAndTagTheRecord)
{
    // A frame turned 90 degrees about Z (its x is world Y), and an oblique one
    // whose x runs along (1, 1, 0).
    velto::CoordinateSystemRecord turned;
    turned.id = QStringLiteral("Turned");
    turned.ownerId = QStringLiteral("Block");
    turned.origin = gp_Pnt(10, 10, 0);
    turned.xDir = gp_Dir(0, 1, 0);
    turned.yDir = gp_Dir(-1, 0, 0);
    turned.zDir = gp_Dir(0, 0, 1);
    ASSERT_TRUE(console.datums().addCoordinateSystem(turned));
    ASSERT_TRUE(console.datums().setActiveCoordinateSystem(turned.id));
    velto::CoordinateSystemRecord oblique;
    oblique.id = QStringLiteral("Oblique");
    // Not the id of the loaded part, so a record that carries it must have taken its owner from
    // the frame and not from the measured vertices.
    oblique.ownerId = QStringLiteral("Owner");
    oblique.xDir = gp_Dir(1, 1, 0);
    oblique.yDir = gp_Dir(-1, 1, 0);
    oblique.zDir = gp_Dir(0, 0, 1);
    ASSERT_TRUE(console.datums().addCoordinateSystem(oblique));

    const QString origin = v(0, 0, 0);
    const QString corner = v(100, 60, 20);
    struct Case {
        QString line;
        QString system;
        QString owner;
        DistanceAxis axis;
        double value;
        QString view;
    };
    // Distances come out positive even along a reversed axis: Turned's y is minus world X, and the
    // result is 100. The oblique x gives (100 + 60) / sqrt(2) = 113.14. Coordinates keep their
    // sign and start at the frame's origin: 60 - 10 = 50 along Turned's x, (-100 + 60) / sqrt(2) =
    // -28.28 along the oblique y. An unknown cs: word is passed over when a later one is valid.
    const Case cases[] = {
        // The frame's x is world Y: measured as a world-Y distance, with its
        // true-length view.
        { "measure distance " + origin + " " + corner + " x CS:Turned", "Turned", "Block", DistanceAxis::Y, 60, "top" },
        { "measure distance " + origin + " " + corner + " y cs:", "Turned", "Block", DistanceAxis::X, 100, "front" },
        { "measure distance " + origin + " " + corner + " z cs:ACTIVE", "Turned", "Block", DistanceAxis::Z, 20,
            "front" },
        // The last cs: word counts.
        { "measure distance " + origin + " " + corner + " cs:Nowhere x cs:Oblique", "Oblique", "Owner", DistanceAxis::X,
            160 / std::sqrt(2.0), "" },
        { "measure distance " + origin + " " + corner + " x front cs:Oblique", "Oblique", "Owner", DistanceAxis::X,
            160 / std::sqrt(2.0), "" },
        // Coordinates from the frame's origin along its axis.
        { "measure coordinate " + corner + " x cs:Turned", "Turned", "Block", DistanceAxis::Y, 50, "" },
        { "measure coordinate " + corner + " y cs:Oblique", "Oblique", "Owner", DistanceAxis::Y, -40 / std::sqrt(2.0),
            "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const std::optional<Reply> reply = parseReply(console.run(c.line));
        ASSERT_TRUE(reply);
        const DimensionRecord* stored = console.service.findDimension(reply->id);
        ASSERT_NE(stored, nullptr);
        EXPECT_TEXT(stored->coordinateSystemId, c.system);
        EXPECT_TEXT(stored->ownerPartId, c.owner);
        // For the oblique frame the stored axis names the frame's own axis, so it has to be read
        // together with the frame id. Turned's axes run along world axes and are stored as those.
        EXPECT_EQ(stored->distanceAxis, c.axis);
        EXPECT_NEAR(stored->modelValue, c.value, 1e-9);
        // An empty view in a case means that the view is not checked, not that it must be empty.
        if (!c.view.isEmpty()) {
            EXPECT_EQ(stored->placement.viewId, c.view);
        }
    }
}

TEST_F(MeasureOnBlock, ObliqueFrameAxisStaysTheMeasuredDirectionWhereverItIsReadAgain)
{
    // x of this frame runs along (1, 1, 0): from the origin to the far top
    // corner (100, 60, 20) the offset along it is 160 / sqrt(2) = 113.137...,
    // along world X it would be 100.
    velto::CoordinateSystemRecord oblique;
    oblique.id = QStringLiteral("Oblique");
    oblique.xDir = gp_Dir(1, 1, 0);
    oblique.yDir = gp_Dir(-1, 1, 0);
    oblique.zDir = gp_Dir(0, 0, 1);
    ASSERT_TRUE(console.datums().addCoordinateSystem(oblique));
    const QString corner = v(100, 60, 20);
    const struct {
        QString line;
        int reference; // the one pointed at the same vertex again
        double value;
    } cases[] = {
        { "measure distance " + v(0, 0, 0) + " " + corner + " x cs:Oblique", 2, 113.13708498984761 },
        // (100, 60, 20) along y = (-1, 1, 0) / sqrt(2) from the origin.
        { "measure coordinate " + corner + " y cs:Oblique", 1, -28.284271247461902 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const std::optional<Reply> reply = parseReply(console.run(c.line));
        ASSERT_TRUE(reply);
        ASSERT_NEAR(console.service.findDimension(reply->id)->modelValue, c.value, 1e-9);

        // Points the reference at the vertex it already has, so the geometry is unchanged and the
        // value must be too. For the distance, a result of 100 instead of 113.14 would mean that
        // the frame had been lost and world X used.
        ASSERT_EQ(
            console.run(QStringLiteral("dimension reattach %1 %2 %3").arg(reply->id).arg(c.reference).arg(corner)),
            QStringLiteral("Dimension %1 updated").arg(reply->id.left(8)));
        const DimensionRecord* stored = console.service.findDimension(reply->id);
        EXPECT_NEAR(stored->modelValue, c.value, 1e-9);
        // The measuring plane holds the frame's axis, not world X or Y.
        gp_Ax3 plane;
        ASSERT_TRUE(velto::resolveDimensionPlane(*stored, console.model(), plane));
        // The reference number also tells the two cases apart: 2 is the distance along the frame's
        // x, 1 the coordinate along its y.
        const gp_Dir measured = c.reference == 2 ? gp_Dir(1, 1, 0) : gp_Dir(-1, 1, 0);
        EXPECT_NEAR(plane.Direction().Dot(measured), 0.0, 1e-9);
    }
}

TEST_F(MeasureOnBlock, MeasureEntryAnswersWithAStatus)
{
    // "edge E1" lacks the leading word and "measurement" only begins with it; the word must match
    // as a whole.
    for (const QString& line : { QString(), QStringLiteral("measure"), QStringLiteral("edge E1"),
             QStringLiteral("  \t "), QStringLiteral("measurement edge E1") }) {
        const velto::MeasurementResult result = console.interpreter->measure(line);
        EXPECT_FALSE(result.ok) << line.toStdString();
        EXPECT_TEXT(result.error, "Usage: measure <type> <id> ...") << line.toStdString();
    }
    const velto::MeasurementResult result
        = console.interpreter->measure("  Measure\tedge   " + e(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0)));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.record.type, DimensionKind::EdgeLength);
    EXPECT_NE(console.service.findDimension(result.record.id), nullptr);
    EXPECT_GE(console.changeNotifications, 1) << "the host displayed the new dimension";
}

TEST(MeasureReply, FillsEveryPlaceholderInOnePass)
{
    velto::MeasurementResult result;
    result.ok = true;
    result.record.type = DimensionKind::EdgeLength;
    result.record.modelValue = 12.5;
    // The prefix and the id look like placeholders themselves. Filling the reply with chained
    // arg() calls could replace them, since each call searches the text that the previous one
    // produced.
    result.record.style.prefix = QStringLiteral("%3 ");
    result.record.id = QStringLiteral("%2");
    const QString reply = CommandInterpreter::formatMeasurement(result);
    EXPECT_TRUE(reply.startsWith(QStringLiteral("Length: %3 "))) << reply.toStdString();
    EXPECT_TRUE(reply.endsWith(QStringLiteral(" [dimension %2]"))) << reply.toStdString();

    // The record stays filled in, so this shows that a failed result gives its error text alone.
    result.ok = false;
    result.error = QStringLiteral("Edge is not circular");
    EXPECT_TEXT(CommandInterpreter::formatMeasurement(result), "Edge is not circular");
}

TEST(MeasureNames, PartIdsWithPlaceholdersStayAsNamed)
{
    // The part id contains text that QString::arg would take for a placeholder; look-up and
    // messages have to keep it unchanged.
    Console console({ { QStringLiteral("50%1"), velto::test::makeBox(10, 20, 30) } });
    EXPECT_TRUE(parseReply(console.run("measure volume 50%1")));
    EXPECT_NEAR(console.last().modelValue, 6000.0, 1e-6);
    EXPECT_TEXT(console.run("measure volume 50%2"), "Unknown part \"50%2\"");
    EXPECT_TEXT(console.run("measure edge %1"), "Invalid id \"%1\" (expected F<n>, E<n> or V<n>)");
}

// ---------------------------------------------------------------------------
// Smart measurement.

TopoDS_Shape shapeOf(const velto::PartIndex& part, const QString& id)
{
    // Ids count from 1 and the lists from 0, so "E7" becomes index 6. The id must name an existing
    // element: number 0 would wrap to a huge index.
    const auto n = static_cast<size_t>(id.mid(1).toInt() - 1);
    switch (id[0].toLatin1()) {
    case 'F':
        return part.faces[n].face;
    case 'E':
        return part.edges[n].edge;
    default:
        return part.vertices[n].vertex;
    }
}

TEST(SmartMeasure, ChoosesByTheShapesPickedAndFallsBackToTheMinimumDistance)
{
    Console console({ { QStringLiteral("Block"), velto::test::makeBoxWithHoles() } });
    const velto::PartIndex& block = console.part();
    const QString alongX = lineEdge(block, gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0));
    const QString alongXTop = lineEdge(block, gp_Pnt(0, 60, 20), gp_Pnt(100, 60, 20));
    const QString alongYTop = lineEdge(block, gp_Pnt(100, 0, 20), gp_Pnt(100, 60, 20));
    const QString alongZ = lineEdge(block, gp_Pnt(100, 60, 0), gp_Pnt(100, 60, 20));
    const QString side = faceAt(block, gp_Pnt(0, 30, 10));
    const QString far = faceAt(block, gp_Pnt(100, 30, 10));
    const QString front = faceAt(block, gp_Pnt(50, 0, 10));
    const QString hole = cylinderFace(block, 25, 30, 5);
    const QString holeTop = circleEdge(block, gp_Pnt(25, 30, 20), 5);
    const QString blindTop = circleEdge(block, gp_Pnt(75, 30, 20), 4);

    struct Case {
        QString a;
        QString b;
        DimensionKind type;
        double value;
        QString note;
    };
    // The parallel edges lie 60 apart in y and 20 in z, so hypot(60, 20) = 63.25. The skew edges
    // come closest at x = 100, y = 0, 20 apart in z. The vertical edge at (100, 60) is hypot(75,
    // 30) = 80.78 from the hole's axis, less the radius 5. The hole's wall reaches x = 30, hence
    // 70 to the far face, and its rim starts at x = 20, hence 20 to the side face.
    const Case cases[] = {
        { holeTop, blindTop, DimensionKind::CenterDistance, 50, "center distance" },
        { alongX, alongXTop, DimensionKind::PointDistance, std::hypot(60.0, 20.0), "parallel-edge distance" },
        { side, far, DimensionKind::ParallelFaceDistance, 100, "plane distance" },
        { side, front, DimensionKind::FaceAngle, 90, "face angle" },
        { alongX, side, DimensionKind::EdgeFaceAngle, 90, "edge-face angle" },
        { side, alongX, DimensionKind::EdgeFaceAngle, 90, "edge-face angle" },
        // Skew lines, a line and a circle, a vertex and a face, a curved face.
        { alongX, alongYTop, DimensionKind::MinimumDistance, 20, "true 3D minimum distance" },
        { alongZ, holeTop, DimensionKind::MinimumDistance, std::hypot(75.0, 30.0) - 5, "true 3D minimum distance" },
        { vertexAt(block, 100, 60, 20), side, DimensionKind::MinimumDistance, 100, "true 3D minimum distance" },
        { hole, far, DimensionKind::MinimumDistance, 70, "true 3D minimum distance" },
        // A circle makes no edge-face angle: the minimum distance steps in.
        { holeTop, side, DimensionKind::MinimumDistance, 20, "true 3D minimum distance" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.a + " " + c.b).toStdString());
        const QString reply = console.run("measure smart " + c.a + " " + c.b);
        const std::optional<Reply> parsed = parseReply(reply);
        ASSERT_TRUE(parsed) << reply.toStdString();
        EXPECT_EQ(console.last().type, c.type);
        EXPECT_NEAR(console.last().modelValue, c.value, 1e-6);
        ASSERT_EQ(console.last().references.size(), 2u);
        // The record may hold the two picks in another order than they were given, for instance
        // when a face is named before an edge, so either position is accepted.
        EXPECT_TRUE(
            console.last().references[0].id == "Block/" + c.a || console.last().references[1].id == "Block/" + c.a);

        // The click mode calls the choice directly and shows its note.
        const velto::MeasurementResult direct = console.interpreter->chooseSmartMeasurement(
            shapeOf(block, c.a), "Block/" + c.a, shapeOf(block, c.b), "Block/" + c.b);
        ASSERT_TRUE(direct.ok) << direct.error.toStdString();
        EXPECT_EQ(direct.record.type, c.type);
        EXPECT_TEXT(direct.warning, "Smart Measure selected " + c.note);
    }
}

TEST(SmartMeasure, RefusalsComeFromTheBuilderThatAnswers)
{
    Console console({ { QStringLiteral("Block"), velto::test::makeBoxWithHoles() } });
    const velto::PartIndex& block = console.part();
    const QString alongX = lineEdge(block, gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0));
    const QString holeTop = circleEdge(block, gp_Pnt(25, 30, 20), 5);
    const QString side = faceAt(block, gp_Pnt(0, 30, 10));
    // Two picks of one circle still count as a pair of circles, and one face twice as a pair of
    // parallel faces. Their own refusals are the reply; the minimum distance does not replace
    // them.
    const std::pair<QString, QString> cases[] = {
        // The centre distance and the plane distance answer for themselves.
        { holeTop + " " + holeTop, "Circle centers coincide" },
        { side + " " + side, "Faces are coplanar" },
        // One edge twice is no pair of parallel edges; the minimum distance
        // that steps in refuses too.
        { alongX + " " + alongX, "Shapes intersect or no minimum distance was found" },
    };
    for (const auto& [ids, expected] : cases) {
        SCOPED_TRACE(ids.toStdString());
        EXPECT_TEXT(console.run("measure smart " + ids), expected);
        EXPECT_EQ(console.count(), 0u);
    }
}

} // namespace
