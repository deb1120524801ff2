// "dimension assembly ...": the placement dimensions one part gets on
// another, their replacement on a second run, and the automatic placement of
// a whole assembly, on blocks whose offsets are known by hand.
#include "console/CommandInterpreter.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"

#include "session/ModelSession.h"
#include "tests/console/QStringPrinter.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include "planning/contact/PlanarContact.h"
#include <QElapsedTimer>
#include <algorithm>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using velto::DimensionRecord;

struct Block {
    const char* id;
    const char* name;
    gp_Pnt corner;
    double dx, dy, dz;
};

TopoDS_Shape placedBox(const Block& block)
{
    gp_Trsf trsf;
    trsf.SetTranslation(gp_Vec(block.corner.XYZ()));
    return BRepBuilderAPI_Transform(velto::test::makeBox(block.dx, block.dy, block.dz), trsf, true).Shape();
}

// A model session holding boxes in the given order.
class Assembly {
public:
    explicit Assembly(const std::vector<Block>& blocks)
    {
        velto::ModelIndex model;
        for (const Block& block : blocks)
            model.addPart(QLatin1String(block.id), QLatin1String(block.name), placedBox(block));
        session.loadParts(std::move(model));
    }

    QString run(const char* line) { return session.runCommand(QLatin1String(line)); }

    // The stored records whose intent key starts with the prefix, in key order.
    std::vector<DimensionRecord> placements(const QString& prefix) const
    {
        std::vector<DimensionRecord> found;
        for (const DimensionRecord& record : service.records()) {
            if (record.intentKey.startsWith(prefix))
                found.push_back(record);
        }
        std::sort(found.begin(), found.end(),
            [](const DimensionRecord& a, const DimensionRecord& b) { return a.intentKey < b.intentKey; });
        return found;
    }

    velto::ModelSession session;
    velto::DimensionService& service = session.dimensionService();
};

// The bolt's bottom face lies on the plate's top: u = -Y and v = -X, so the
// dimensions run from the plate's high y and x sides (50, 100) to the bolt's
// (30, 40).
const Block kPlate { "plate", "Plate", gp_Pnt(0, 0, 0), 100, 50, 5 };
const Block kBolt { "bolt", "Bolt", gp_Pnt(30, 20, 5), 10, 10, 10 };

TEST(AssemblyPlacement, BoltOnPlateGetsTwoRuleDimensions)
{
    Assembly assembly({ kPlate, kBolt });
    EXPECT_EQ(assembly.run("dimension assembly bolt plate"),
        "Created 2 assembly placement dimension(s) for \"Bolt\" on \"Plate\"");

    const std::vector<DimensionRecord> records = assembly.placements(QStringLiteral("assembly/"));
    ASSERT_EQ(records.size(), 2u);
    const struct {
        const char* key;
        const char* rationale;
        velto::DistanceAxis axis;
        double value;
    } expected[] = {
        { "assembly/bolt/plate/u", "locates active part along contact-frame U", velto::DistanceAxis::Y, 20.0 },
        { "assembly/bolt/plate/v", "locates active part along contact-frame V", velto::DistanceAxis::X, 60.0 },
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const DimensionRecord& record = records[i];
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(record.intentKey, QLatin1String(expected[i].key));
        EXPECT_EQ(record.rationale, QLatin1String(expected[i].rationale));
        EXPECT_EQ(record.source, "rule");
        EXPECT_EQ(record.ownerPartId, "bolt");
        EXPECT_EQ(record.type, velto::DimensionKind::PointDistance);
        EXPECT_EQ(record.distanceAxis, expected[i].axis);
        EXPECT_NEAR(record.modelValue, expected[i].value, 1e-9);
        // Both axes lie flat: the top view (the first of top and bottom)
        // shows them in true length.
        EXPECT_EQ(record.placement.viewId, "top");
        ASSERT_TRUE(record.placement.hasPlane);
        EXPECT_NEAR(std::abs(record.placement.plane.Axis().Direction().Z()), 1.0, 1e-12);
        EXPECT_NEAR(record.placement.plane.Location().Z(), 5.0, 1e-9);
        ASSERT_EQ(record.references.size(), 2u);
        EXPECT_TRUE(record.references[0].id.startsWith(QStringLiteral("bolt/F")));
        EXPECT_TRUE(record.references[1].id.startsWith(QStringLiteral("plate/F")));
    }
}

TEST(AssemblyPlacement, PlacingAgainReplacesThePairsDimensions)
{
    Assembly assembly({ kPlate, kBolt, { "washer", "Washer", gp_Pnt(70, 10, 5), 10, 10, 2 } });
    assembly.run("dimension assembly washer plate");
    assembly.run("dimension assembly bolt plate");
    std::vector<DimensionRecord> first = assembly.placements(QStringLiteral("assembly/bolt/plate/"));
    ASSERT_EQ(first.size(), 2u);

    EXPECT_EQ(assembly.run("dimension assembly bolt plate"),
        "Created 2 assembly placement dimension(s) for \"Bolt\" on \"Plate\"");
    std::vector<DimensionRecord> second = assembly.placements(QStringLiteral("assembly/bolt/plate/"));
    ASSERT_EQ(second.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NE(second[i].id, first[i].id);
        EXPECT_EQ(second[i].intentKey, first[i].intentKey);
        EXPECT_EQ(second[i].modelValue, first[i].modelValue);
    }
    // Another pair's placement is left alone.
    EXPECT_EQ(assembly.placements(QStringLiteral("assembly/washer/plate/")).size(), 2u);
    EXPECT_EQ(assembly.service.records().size(), 4u);
}

TEST(AssemblyPlacement, FlushSidesGetNoDimension)
{
    const struct {
        const char* what;
        Block bolt;
        const char* reply;
        std::vector<const char*> keys;
    } cases[] = {
        { "flush with the plate's high y side: only v", { "bolt", "Bolt", gp_Pnt(30, 40, 5), 10, 10, 10 },
            "Created 1 assembly placement dimension(s) for \"Bolt\" on \"Plate\"", { "assembly/bolt/plate/v" } },
        { "flush with the plate's high x and y sides", { "bolt", "Bolt", gp_Pnt(90, 40, 5), 10, 10, 10 },
            "The parts are flush along both contact axes: no placement offset to dimension", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Assembly assembly({ kPlate, c.bolt });
        EXPECT_EQ(assembly.run("dimension assembly bolt plate"), QLatin1String(c.reply));
        const std::vector<DimensionRecord> records = assembly.placements(QStringLiteral("assembly/"));
        ASSERT_EQ(records.size(), c.keys.size());
        for (std::size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(records[i].intentKey, QLatin1String(c.keys[i]));
    }
}

// The base is the largest part whatever its place in the list; a part that
// touches several placed parts goes on the one with the largest overlap, and
// parts go in order of their best overlap: the block (20 x 20 on the plate),
// the cap (10 x 10 on the block), the pin (5 x 5 on the plate).
TEST(AssemblyPlacement, AutoPlacesOutwardFromTheLargestPart)
{
    Assembly assembly({
        { "cap", "Cap", gp_Pnt(15, 15, 25), 10, 10, 2 },
        { "pin", "Pin", gp_Pnt(60, 10, 5), 5, 5, 5 },
        { "block", "Block", gp_Pnt(10, 10, 5), 20, 20, 20 },
        kPlate,
    });
    EXPECT_EQ(assembly.run("dimension assembly AUTO"),
        "Auto placement: located 3 part(s) on \"Plate\"\n"
        "Created 2 assembly placement dimension(s) for \"Block\" on \"Plate\"\n"
        "Created 2 assembly placement dimension(s) for \"Cap\" on \"Block\"\n"
        "Created 2 assembly placement dimension(s) for \"Pin\" on \"Plate\"");
    // From the block's high x and y sides (30) to the cap's (25).
    const std::vector<DimensionRecord> cap = assembly.placements(QStringLiteral("assembly/cap/block/"));
    ASSERT_EQ(cap.size(), 2u);
    EXPECT_NEAR(cap[0].modelValue, 5.0, 1e-9);
    EXPECT_NEAR(cap[1].modelValue, 5.0, 1e-9);
    EXPECT_EQ(assembly.service.records().size(), 6u);
}

TEST(AssemblyPlacement, AutoKeepsPartsWithoutATouchingContactAsDatums)
{
    // 0.05 above the plate: beyond the contact tolerance of 0.01 (1e-4 of the
    // 100 long plate) and within the gap tolerance of 0.1, so it is
    // dimensioned on request but not located automatically.
    const Block hovering { "bolt", "Bolt", gp_Pnt(30, 20, 5.05), 10, 10, 10 };
    Assembly assembly({ kPlate, hovering, { "far", "Far", gp_Pnt(200, 0, 0), 5, 5, 5 } });
    EXPECT_EQ(assembly.run("dimension assembly auto"),
        "Auto placement: located 0 part(s) on \"Plate\"; 2 part(s) had no contact and were kept as datums\n"
        "\"Bolt\" has no planar contact \u2014 kept as a datum\n"
        "\"Far\" has no planar contact \u2014 kept as a datum");
    EXPECT_EQ(assembly.service.records().size(), 0u);
    EXPECT_EQ(assembly.run("dimension assembly bolt plate"),
        "Created 2 assembly placement dimension(s) for \"Bolt\" on \"Plate\"");
}

// A part that touches but gets no dimension is not counted as located; the
// reply names it and says why.
TEST(AssemblyPlacement, AutoCountsOnlyPartsThatGotADimension)
{
    Assembly assembly({ kPlate, kBolt, { "corner", "Corner", gp_Pnt(95, 45, 5), 5, 5, 5 } });
    EXPECT_EQ(assembly.run("dimension assembly auto"),
        "Auto placement: located 1 part(s) on \"Plate\"; 1 touching part(s) got no placement dimension: "
        "\"Corner\"\n"
        "Created 2 assembly placement dimension(s) for \"Bolt\" on \"Plate\"\n"
        "\"Corner\" on \"Plate\": The parts are flush along both contact axes: no placement offset to dimension");
}

TEST(AssemblyPlacement, Refusals)
{
    Assembly assembly({ kPlate, kBolt });
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        { "dimension assembly bolt bolt", "Pick a different reference part" },
        { "dimension assembly bolt nothing", "Unknown part \u2014 use list to see the parts" },
        { "dimension assembly Bolt plate", "Unknown part \u2014 use list to see the parts" },
        { "dimension assembly auto x", "Unknown part \u2014 use list to see the parts" },
        { "dimension assembly", "Usage: dimension assembly auto | <activePart> <referencePart>" },
        { "dimension assembly bolt", "Usage: dimension assembly auto | <activePart> <referencePart>" },
        { "dimension assembly a b c", "Usage: dimension assembly auto | <activePart> <referencePart>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(assembly.run(c.line), QString::fromUtf8(c.reply)) << c.line;
    EXPECT_EQ(assembly.service.records().size(), 0u);

    Assembly alone({ kPlate });
    EXPECT_EQ(alone.run("dimension assembly auto"), "Assembly placement needs at least 2 parts");

    velto::ModelIndex model = assembly.session.model();
    CommandInterpreter withoutService(&model, nullptr, nullptr, nullptr, &assembly.session);
    EXPECT_EQ(withoutService.execute(QStringLiteral("dimension assembly bolt plate")), "Viewer is not ready");
    QString message;
    EXPECT_TRUE(withoutService.planAssemblyContact(QStringLiteral("bolt"), QStringLiteral("plate"), message).empty());
    EXPECT_EQ(message, "Viewer is not ready");
}

// Planning stores nothing; its one trace is the view it may add along the
// contact normal.
TEST(AssemblyPlacement, PlanningStoresNothing)
{
    // A wedge face: the bolt rests on a plate tilted 30 degrees about X, so
    // no principal view looks along the contact normal.
    gp_Trsf tilt;
    tilt.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 30.0 * std::numbers::pi / 180.0);
    velto::ModelIndex model;
    model.addPart(QStringLiteral("plate"), QStringLiteral("Plate"),
        BRepBuilderAPI_Transform(placedBox(kPlate), tilt, true).Shape());
    model.addPart(
        QStringLiteral("bolt"), QStringLiteral("Bolt"), BRepBuilderAPI_Transform(placedBox(kBolt), tilt, true).Shape());
    velto::ModelSession session;
    session.loadParts(std::move(model));
    const velto::DimensionService& service = session.dimensionService();
    CommandInterpreter& interpreter = session.interpreter();
    const std::size_t viewsBefore = session.drawingViews().views.size();

    QString message;
    const std::vector<DimensionRecord> planned
        = interpreter.planAssemblyContact(QStringLiteral("bolt"), QStringLiteral("plate"), message);
    EXPECT_EQ(message, "2 placement dimension(s)");
    ASSERT_EQ(planned.size(), 2u);
    EXPECT_TRUE(planned[0].id.isEmpty());
    EXPECT_EQ(service.records().size(), 0u);
    ASSERT_EQ(session.drawingViews().views.size(), viewsBefore + 1);
    EXPECT_EQ(session.drawingViews().views.back().id, "aux-1");
    // The planned dimensions lie in the new view, already arranged around it.
    for (const DimensionRecord& record : planned) {
        EXPECT_EQ(record.placement.viewId, "aux-1");
        EXPECT_TRUE(record.placement.hasTextPosition);
    }
}

// The AS1 assembly: a 180 x 150 x 20 plate at the origin carrying two
// 50 x 100 x 60 L-brackets (x from 5 and from 125, y from 25), each bolted
// down by three bolts whose nuts sit under the plate, and a rod between the
// brackets' uprights held by a nut outside each upright. The plate is the
// largest part. The brackets and the six bolt nuts touch it; each bolt head
// touches its own bracket; the rod nuts touch the uprights; the rod touches
// only through its cylinder and stays a datum.
TEST(AssemblyPlacementRealFile, As1PlacesWhatTouchesThePlate)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const velto::test::RealStepFile& file = velto::test::realStepFile(QStringLiteral("trj3_as1-tc-214.stp"));
    ASSERT_TRUE(file.ok()) << file.read.error.toStdString();

    // The session holds a copy of the shared index: placement adds records,
    // not shapes. The views' outlines only steer the text layout, which is not checked here
    // and costs most of the time on a real assembly.
    velto::ModelSession session;
    session.loadParts(file.model());
    for (velto::DrawingView& view : session.drawingViews().views) {
        view.outline.clear();
        view.hasOutline = false;
    }
    const velto::DimensionService& service = session.dimensionService();
    CommandInterpreter& interpreter = session.interpreter();
    const velto::ModelIndex& model = session.model();
    const QString reply = interpreter.execute(QStringLiteral("dimension assembly auto"));
    const QStringList lines = reply.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 18) << reply.toStdString();
    EXPECT_EQ(lines.front(),
        "Auto placement: located 16 part(s) on \"plate_1\"; 1 part(s) had no contact and were kept as datums");
    EXPECT_EQ(lines.back(), "\"rod_1\" has no planar contact \u2014 kept as a datum");

    // Where each part was located, and how, from the placement keys
    // "assembly/<active>/<reference>/u|v" (part ids hold "/" themselves).
    std::map<QString, QString> referenceOf;
    std::map<QString, std::map<QChar, double>> valuesOf;
    for (const DimensionRecord& record : service.records()) {
        bool matched = false;
        for (const velto::PartIndex& active : model.parts) {
            for (const velto::PartIndex& reference : model.parts) {
                const QString stem = QStringLiteral("assembly/%1/%2/").arg(active.id, reference.id);
                if (record.intentKey.size() != stem.size() + 1 || !record.intentKey.startsWith(stem))
                    continue;
                matched = true;
                EXPECT_EQ(referenceOf.emplace(active.id, reference.id).first->second, reference.id);
                valuesOf[active.id][record.intentKey.back()] = record.modelValue;
                EXPECT_EQ(record.ownerPartId, active.id);
                EXPECT_EQ(record.source, "rule");
            }
        }
        EXPECT_TRUE(matched) << record.intentKey.toStdString();
    }

    const QString plate = QStringLiteral("0:1:1:1:2");
    const QString bracket1 = QStringLiteral("0:1:1:1:1/0:1:1:2:1");
    const QString bracket3 = QStringLiteral("0:1:1:1:3/0:1:1:2:1");
    for (const velto::PartIndex& part : model.parts) {
        SCOPED_TRACE(part.id.toStdString() + " " + part.name.toStdString());
        const QString reference = referenceOf.count(part.id) ? referenceOf[part.id] : QString();
        if (part.name == QLatin1String("plate_1") || part.name == QLatin1String("rod_1")) {
            EXPECT_TRUE(reference.isEmpty());
        } else if (part.name == QLatin1String("l-bracket_1") || part.name == QLatin1String("nut_1")) {
            EXPECT_EQ(reference, plate);
        } else if (part.name == QLatin1String("bolt_1")) {
            // On the bracket of its own sub-assembly.
            EXPECT_EQ(reference, part.id.section(QLatin1Char('/'), 0, 0) + QStringLiteral("/0:1:1:2:1"));
        } else {
            EXPECT_TRUE(reference == bracket1 || reference == bracket3) << reference.toStdString();
        }
    }
    EXPECT_NE(referenceOf[QStringLiteral("0:1:1:1:4/0:1:1:8:2")], referenceOf[QStringLiteral("0:1:1:1:4/0:1:1:8:3")]);

    // Resting on the plate the frame runs u = -Y, v = -X, so each bracket is
    // measured from the plate's high sides (y 150, x 180) to its own (y 125;
    // x 55 and 175).
    EXPECT_NEAR(valuesOf[bracket3][QLatin1Char('u')], 25.0, 1e-6);
    EXPECT_NEAR(valuesOf[bracket3][QLatin1Char('v')], 125.0, 1e-6);
    EXPECT_NEAR(valuesOf[bracket1][QLatin1Char('u')], 25.0, 1e-6);
    EXPECT_NEAR(valuesOf[bracket1][QLatin1Char('v')], 5.0, 1e-6);
    // Two bolt heads end flush with their bracket's high x side: only u.
    std::size_t dimensions = 0;
    for (const auto& [part, values] : valuesOf)
        dimensions += values.size();
    EXPECT_EQ(dimensions, 16u * 2u - 2u);
}

} // namespace

namespace {

// The remarks a window words in its own language: each is the part's the
// reply gives it to, and a later line starts with none.
TEST(AssemblyPlacement, RemarksNameThePartTheReplyGivesThemTo)
{
    Assembly assembly({ kPlate, kBolt, { "rod", "Rod", gp_Pnt(300, 0, 0), 5, 5, 40 } });
    const CommandInterpreter& interpreter = assembly.session.interpreter();
    const QString placed = assembly.run("dimension assembly auto");
    EXPECT_TRUE(placed.contains(QLatin1String("\"Rod\" has no planar contact"))) << placed.toStdString();
    ASSERT_EQ(interpreter.lastNotes().size(), 1u);
    EXPECT_EQ(interpreter.lastNotes()[0].partId, "rod");
    EXPECT_EQ(interpreter.lastNotes()[0].text, "It has no planar contact with another part and was kept as a datum");

    // Each part's warnings follow its "<part>: " line in the reply.
    const QString profiled = assembly.run("profile dimension");
    std::vector<velto::CommandNote> fromReply;
    QString part;
    bool warnings = false;
    for (const QString& line : profiled.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon > 0 && QStringList({ "plate", "bolt", "rod" }).contains(line.left(colon))) {
            part = line.left(colon);
            warnings = false;
        } else if (line == QLatin1String("Warnings:")) {
            warnings = true;
        } else if (warnings) {
            fromReply.push_back({ part, line });
        }
    }
    ASSERT_FALSE(fromReply.empty()) << profiled.toStdString();
    ASSERT_EQ(interpreter.lastNotes().size(), fromReply.size()) << profiled.toStdString();
    for (std::size_t i = 0; i < fromReply.size(); ++i) {
        EXPECT_EQ(interpreter.lastNotes()[i].partId, fromReply[i].partId) << i;
        EXPECT_EQ(interpreter.lastNotes()[i].text, fromReply[i].text) << i;
    }

    assembly.run("list");
    EXPECT_TRUE(interpreter.lastNotes().empty());
}

} // namespace
