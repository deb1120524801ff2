/*
 * Checks the dimension audit by giving it hand-written dimension records and a solid, then
 * asserting which feature slots come out covered, missing or dimensioned twice, how full the views
 * are and which records name a wrong owner, frame or datum. Solids are indexed as part P, and ids
 * of the sub-shapes that matter, such as a hole's rim or a wall, are mostly looked up by geometry
 * rather than by fixed number. Results are read from the report itself and from its JSON form, so
 * several tests cover the writer too. The slot rules beneath the audit are also called directly,
 * on feature graphs assembled by hand.
 */
#include "planning/audit/DimensionAudit.h"
#include "planning/audit/SlotCoverage.h"

#include "core/DimensionRecord.h"
#include "core/PartIndex.h"
#include "planning/DatumManager.h"
#include "recognition/cache/FeatureCache.h"
#include "recognition/features/FeatureRecognition.h"
#include "recognition/graph/FeatureGraph.h"

#include "tests/planning/PlanningFixtures.h"
#include "tests/support/ShapeFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>

#include <gtest/gtest.h>

#include <cmath>

using namespace velto;

namespace {

// Fills in only what the audit tests vary: id, kind, value, axis, view and the ids of the
// references. Everything else keeps its default, including the state, and a record in that default
// state does count as covering. Without a view argument the record belongs to no view and lands in
// the "unassigned" bucket.
DimensionRecord dimension(const QString& id, DimensionKind type, double value, const QStringList& references,
    DistanceAxis axis = DistanceAxis::Aligned, const QString& view = QString())
{
    DimensionRecord d;
    d.id = id;
    d.type = type;
    d.modelValue = value;
    d.distanceAxis = axis;
    d.placement.viewId = view;
    for (const QString& reference : references) {
        GeometryReference r;
        r.id = reference;
        d.references.push_back(r);
    }
    return d;
}

// The part id P is the prefix that the lookup helpers below write into their ids, so a model built
// here and an id from circleAt, planeAt or vertexId always fit together.
ModelIndex oneModel(const TopoDS_Shape& shape)
{
    ModelIndex model;
    model.addPart(QStringLiteral("P"), QStringLiteral("part"), shape);
    return model;
}

// The circular edge of the part centred at the point, as "P/E<n>"; empty
// when there is none.
QString circleAt(const PartIndex& part, const gp_Pnt& centre, double radius)
{
    // A through hole has one rim at each end, with equal radius. The full 3D centre is compared,
    // so the z of the given point decides which rim is returned.
    for (const EdgeRecord& edge : part.edges) {
        if (edge.isCircle && edge.circleCenter.Distance(centre) < 1e-6 && std::abs(edge.circleRadius - radius) < 1e-6)
            return QStringLiteral("P/E%1").arg(edge.index);
    }
    return QString();
}

// The planar face whose outward normal is the direction and whose centroid
// lies at `level` along it, as "P/F<n>".
QString planeAt(const PartIndex& part, const gp_Dir& normal, double level)
{
    // The kind is tested first, so faceNormal is asked for planar faces only. The angle between
    // opposite directions is pi, not 0, so a parallel wall facing the other way is passed over.
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind != SurfaceKind::Plane || faceNormal(face).Angle(normal) > 1e-6)
            continue;
        // The level is the signed distance from the origin along the normal. A wall facing +y at y
        // = 30 has level 30; the same plane facing -y would have level -30.
        if (std::abs(normal.XYZ().Dot(face.centroid().XYZ()) - level) < 1e-6)
            return QStringLiteral("P/F%1").arg(face.index);
    }
    // Callers assert that the result is not empty, since an empty id would otherwise go into a
    // record as a reference to nothing.
    return QString();
}

// Has no empty result for a point without a vertex, unlike circleAt and planeAt: whatever vertexAt
// returns is put into the id. Pass exact corner points.
QString vertexId(const PartIndex& part, const gp_Pnt& point)
{
    return QStringLiteral("P/V%1").arg(test::vertexAt(part, point));
}

// Reads the feature back out of the written JSON, so the assertions built on it hold for the audit
// and the writer together. An unknown id gives an empty object, whose slot values read as empty
// strings and therefore differ from both "ok" and "missing".
QJsonObject featureJson(const DimensionAuditReport& report, const QString& id)
{
    for (const QJsonValue& value : writeDimensionAuditJson(report).value(QStringLiteral("features")).toArray()) {
        if (value.toObject().value(QStringLiteral("id")).toString() == id)
            return value.toObject();
    }
    return QJsonObject();
}

// Joins the dimension id and the reason into one string, for example "x2 duplicate
// hole-group-A/position". The order of the report is kept, so comparing the list also fixes the
// order in which surplus dimensions are reported.
QStringList redundantReasons(const DimensionAuditReport& report)
{
    QStringList out;
    for (const RedundantDimension& r : report.redundant)
        out << r.dimension + QLatin1Char(' ') + r.reason;
    return out;
}

// Returns the first feature of the kind as a pointer into the graph, so the graph must outlive it.
// SetUp keeps the graph in a local variable for that reason.
const Feature* featureOfKind(const FeatureGraph& graph, FeatureKind kind)
{
    for (const Feature& f : graph.features) {
        if (f.kind == kind)
            return &f;
    }
    return nullptr;
}

// A 100 x 60 x 10 plate with two through holes of diameter 10 at (25, 30)
// and (75, 30): one hole group of two holes.
struct TwoHolePlate : ::testing::Test {
    // Members are initialised in the order they are declared: the model first, then the reference
    // to its part, then the corner id computed from that part. Moving a line up would read a
    // member that does not exist yet. The drills start at z = -1 and run 12, past both faces of
    // the 10 thick plate.
    ModelIndex model = oneModel(
        test::drilled(test::drilled(test::makeBox(100.0, 60.0, 10.0), gp_Pnt(25, 30, -1), gp_Dir(0, 0, 1), 10.0, 12.0),
            gp_Pnt(75, 30, -1), gp_Dir(0, 0, 1), 10.0, 12.0));
    // Refers into the model, so the model must not gain parts while the fixture uses it. A test
    // that needs a second part works on a copy.
    const PartIndex& part = model.parts.front();
    QString holeA; // "P/E<n>" of each hole's edge in the group
    QString holeB;
    QString corner = vertexId(part, gp_Pnt(0, 0, 10));

    // Fixes the assumptions that the tests rely on: the solid is taken for a plate and both holes
    // fall into one group with a known id. If recognition changes, the failure shows up here
    // rather than as a puzzling audit result.
    void SetUp() override
    {
        const FeatureGraph graph = recognizeFeatures(part);
        ASSERT_EQ(graph.archetype, QStringLiteral("plate"));
        const Feature* group = featureOfKind(graph, FeatureKind::HoleGroup);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->id, QStringLiteral("hole-group-A"));
        ASSERT_EQ(group->edges.size(), 2);
        for (const QString& edge : group->edges) {
            // Edge keys in the graph are a letter and a number counted from 1, while the vector
            // counts from 0: "E12" gives 12 and reads part.edges[11].
            const EdgeRecord& record = part.edges[static_cast<std::size_t>(edge.mid(1).toInt() - 1)];
            // The plate is 100 long, so x = 50 separates the holes: the centre at 25 goes to holeA
            // and the one at 75 to holeB, whichever order the group lists them in.
            ASSERT_TRUE(record.isCircle);
            (record.circleCenter.X() < 50.0 ? holeA : holeB) = QStringLiteral("P/") + edge;
        }
        // Both ids being set proves that the two edges belong to different holes. Two rims of one
        // hole would have written the same string twice and left the other empty.
        ASSERT_FALSE(holeA.isEmpty());
        ASSERT_FALSE(holeB.isEmpty());
    }

    // Passes neither a feature cache nor a datum manager. The hole group is still reported without
    // the cache, and records that name no frame need no manager. The limit is the one before the
    // allowance for plates.
    DimensionAuditReport audit(const std::vector<DimensionRecord>& records, int limit = 8)
    {
        DimensionAuditReport report;
        auditDimensions(report, model, records, limit, nullptr, nullptr);
        return report;
    }
};

// One diameter on one of the two holes covers the size of the whole group, but says nothing about
// where the holes are.
TEST_F(TwoHolePlate, SizeCoveredPositionMissingIsWrittenAsSuch)
{
    const DimensionAuditReport report
        = audit({ dimension(QStringLiteral("d1"), DimensionKind::Diameter, 10.0, { holeA }) });
    // Compares the whole object, so an additional slot would fail the test just like a wrong
    // value.
    EXPECT_EQ(featureJson(report, QStringLiteral("hole-group-A")),
        (QJsonObject {
            { "id", "hole-group-A" }, { "kind", "holeGroup" }, { "position", "missing" }, { "size", "ok" } }));
    EXPECT_TRUE(report.missing.contains(QStringLiteral("hole-group-A/position")));
    EXPECT_FALSE(report.missing.contains(QStringLiteral("hole-group-A/size")));
    EXPECT_FALSE(report.complete);
}

// Follows surplus positions and the spacing between holes through three sets of records. A
// position counts per hole and per direction, and the first record for a pair is the one that is
// kept.
TEST_F(TwoHolePlate, PositionDuplicatesAndDerivableSpacing)
{
    const std::vector<DimensionRecord> records {
        dimension(QStringLiteral("x1"), DimensionKind::PointDistance, 25.0, { corner, holeA }, DistanceAxis::X),
        // The same hole along x again, from another corner: surplus.
        dimension(QStringLiteral("x2"), DimensionKind::PointDistance, 75.0,
            { vertexId(part, gp_Pnt(100, 0, 10)), holeA }, DistanceAxis::X),
        // Along y it is another position of the same hole.
        dimension(QStringLiteral("y1"), DimensionKind::PointDistance, 30.0, { corner, holeA }, DistanceAxis::Y),
        dimension(QStringLiteral("c1"), DimensionKind::CenterDistance, 50.0, { holeA, holeB }),
    };
    // The spacing of two holes is derivable only when both are positioned.
    DimensionAuditReport report = audit(records);
    // Only hole A has been placed so far, yet the slot is filled: the position slot belongs to the
    // group, and one placed hole is enough for it.
    EXPECT_EQ(featureJson(report, QStringLiteral("hole-group-A")).value(QStringLiteral("position")),
        QJsonValue(QStringLiteral("ok")));
    // y1 is absent because it measures in another direction than x1. c1 is absent because hole B
    // has no position of its own yet, so the 50 still carries information.
    EXPECT_EQ(redundantReasons(report), QStringList { QStringLiteral("x2 duplicate hole-group-A/position") });

    std::vector<DimensionRecord> both = records;
    // Places hole B at x = 75. With hole A at x = 25 the spacing follows as 75 - 25 = 50, which is
    // the value of c1.
    both.push_back(
        dimension(QStringLiteral("x3"), DimensionKind::PointDistance, 75.0, { corner, holeB }, DistanceAxis::X));
    report = audit(both);
    // x3 itself is no duplicate of x1 although both run along x from the same corner, since they
    // end at different holes. Hole B has no y position, and the spacing still counts as derivable.
    EXPECT_EQ(redundantReasons(report),
        (QStringList { QStringLiteral("x2 duplicate hole-group-A/position"),
            QStringLiteral("c1 hole spacing derivable from hole-group-A positions") }));

    // A spacing alone positions nothing.
    report = audit({ records[3] });
    // With c1 as the only record the position slot stays open, and c1 is not surplus either, since
    // there are no positions to derive it from.
    EXPECT_TRUE(report.missing.contains(QStringLiteral("hole-group-A/position")));
    EXPECT_TRUE(report.redundant.empty());
}

// In an assembly every part has its own "overall" and "hole-group-A": the
// report names the part of each, so no two missing keys read alike.
TEST_F(TwoHolePlate, AssemblyNamesThePartOfEveryFeature)
{
    // Works on a copy, because adding a part to the fixture's own model could move its parts and
    // leave the reference in the fixture dangling.
    ModelIndex assembly = model;
    // Uses the same shape again, so recognition yields the same feature ids for both parts and
    // only a part prefix can tell them apart.
    assembly.addPart(QStringLiteral("Q"), QStringLiteral("copy"), part.shape);
    const std::vector<DimensionRecord> records {
        dimension(QStringLiteral("x1"), DimensionKind::PointDistance, 25.0, { corner, holeA }, DistanceAxis::X),
        dimension(QStringLiteral("x2"), DimensionKind::PointDistance, 75.0,
            { vertexId(part, gp_Pnt(100, 0, 10)), holeA }, DistanceAxis::X),
    };
    DimensionAuditReport report;
    auditDimensions(report, assembly, records, 8, nullptr, nullptr);

    // The records refer to sub-shapes of P, so they fill the position slot of P alone. Q has the
    // same geometry but gets no credit for them.
    EXPECT_EQ(featureJson(report, QStringLiteral("P/hole-group-A")).value(QStringLiteral("position")),
        QJsonValue(QStringLiteral("ok")));
    EXPECT_EQ(featureJson(report, QStringLiteral("Q/hole-group-A")).value(QStringLiteral("position")),
        QJsonValue(QStringLiteral("missing")));
    // With two parts the bare id no longer occurs at all. Code that looks up features has to
    // expect the plain form for a single part and the prefixed one for an assembly.
    EXPECT_TRUE(featureJson(report, QStringLiteral("overall")).isEmpty());
    for (const char* key : { "P/overall/x", "Q/overall/x", "Q/hole-group-A/position" })
        EXPECT_TRUE(report.missing.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(report.missing.contains(QStringLiteral("P/hole-group-A/position")));
    // removeDuplicates returns how many entries it dropped, so 0 means that the keys were already
    // unique and the list is unchanged for the loop that follows.
    EXPECT_EQ(report.missing.removeDuplicates(), 0);
    for (const QString& key : report.missing)
        EXPECT_TRUE(key.startsWith(QLatin1String("P/")) || key.startsWith(QLatin1String("Q/"))) << key.toStdString();
    EXPECT_EQ(redundantReasons(report), QStringList { QStringLiteral("x2 duplicate P/hole-group-A/position") });
}

// A record in either of these two states is treated as if it were not there: it fills no slot and
// does not appear in the layout part of the report.
TEST_F(TwoHolePlate, OnlyValidDimensionsCover)
{
    for (const DimensionState state : { DimensionState::Dangling, DimensionState::Invalid }) {
        DimensionRecord d = dimension(QStringLiteral("d1"), DimensionKind::Diameter, 10.0, { holeA });
        // The state is the only difference from the record that covers the size slot in the first
        // test of this fixture. The record also has no view, so if it were counted it would show
        // up among the unassigned dimensions.
        d.state = state;
        const DimensionAuditReport report = audit({ d });
        EXPECT_TRUE(report.missing.contains(QStringLiteral("hole-group-A/size")));
        // Neither validated nor counted.
        EXPECT_TRUE(report.unassignedDimensions.isEmpty());
    }
}

TEST_F(TwoHolePlate, ViewLoadAndOvercrowdedViews)
{
    // Plates may carry 16 length dimensions per view when the limit is 8.
    struct Case {
        // Number of length dimensions placed in the one view "front".
        int lengths;
        int limit;
        bool overcrowded;
    };
    // The limit is doubled for a plate and only a load above it is too much: 16 passes and 17
    // fails at limit 8. With limit 4 the bound is 8, so 9 is too many, which a fixed bound of 16
    // would let through. With limit 20 a load of 17 passes, which a fixed bound of 16 would
    // reject.
    for (const Case c : { Case { 12, 8, false }, Case { 16, 8, false }, Case { 17, 8, true }, Case { 9, 4, true },
             Case { 17, 20, false } }) {
        SCOPED_TRACE(c.lengths);
        SCOPED_TRACE(c.limit);
        std::vector<DimensionRecord> records;
        for (int i = 0; i < c.lengths; ++i)
            records.push_back(dimension(QStringLiteral("L%1").arg(i), DimensionKind::PointDistance, 1.0 + i, { corner },
                DistanceAxis::X, QStringLiteral("front")));
        // Not length dimensions: no load.
        records.push_back(dimension(QStringLiteral("r"), DimensionKind::Radius, 5.0, { holeA }, DistanceAxis::Aligned,
            QStringLiteral("front")));
        // The view now holds one record more than c.lengths, namely the radius. The count below
        // must equal c.lengths exactly, which shows that the radius was left out.
        const DimensionAuditReport report = audit(records, c.limit);
        ASSERT_EQ(report.viewLoad.size(), 1U);
        EXPECT_EQ(report.viewLoad[0].count, c.lengths);
        EXPECT_EQ(report.overcrowdedViews.contains(QStringLiteral("front")), c.overcrowded);
    }
}

// Layout figures come from the records alone, so they must be right even when there is no part and
// no feature to audit.
TEST(DimensionAudit, ViewLoadOfAModelWithoutParts)
{
    ModelIndex empty;
    std::vector<DimensionRecord> records;
    // Nine lengths are one more than the limit of 8, so "Top" is just overcrowded when no plate
    // doubles the limit.
    for (int i = 0; i < 9; ++i)
        records.push_back(dimension(QStringLiteral("a%1").arg(i), DimensionKind::EdgeLength, 1.0, {},
            DistanceAxis::Aligned, QStringLiteral("Top")));
    // Ten lengths without a view exceed 8 as well. They are there to show that the unassigned
    // bucket is not judged against the limit.
    for (int i = 0; i < 10; ++i)
        records.push_back(dimension(QStringLiteral("u%1").arg(i), DimensionKind::PointDistance, 1.0, {}));
    records.push_back(dimension(QStringLiteral("rad"), DimensionKind::Radius, 1.0, {}));
    records.push_back(dimension(QStringLiteral("note"), DimensionKind::Leader, 0.0, {}));
    records.push_back(dimension(
        QStringLiteral("b"), DimensionKind::PointDistance, 1.0, {}, DistanceAxis::X, QStringLiteral("front")));

    DimensionAuditReport report;
    auditDimensions(report, empty, records, 8, nullptr, nullptr);
    // Complete concerns the feature slots only. Here it holds with no features at all, although
    // one view is overcrowded and several dimensions have no view.
    EXPECT_TRUE(report.complete);
    EXPECT_TRUE(report.features.empty());
    // Upper case before lower case.
    ASSERT_EQ(report.viewLoad.size(), 3U);
    EXPECT_EQ(report.viewLoad[0].view, QStringLiteral("Top"));
    EXPECT_EQ(report.viewLoad[1].view, QStringLiteral("front"));
    EXPECT_EQ(report.viewLoad[2].view, QStringLiteral("unassigned"));
    // The count is 10 and not 11 because the radius, though it has no view either, is not a length
    // dimension and adds no load.
    EXPECT_EQ(report.viewLoad[2].count, 10);
    // Without a plate the limit stays 8; the unassigned bucket is never a view.
    EXPECT_EQ(report.overcrowdedViews, QStringList { QStringLiteral("Top") });
    // Eleven are the ten lengths and the radius. The list takes in dimensions that the load leaves
    // out, but a leader is in neither, so the two figures need not agree.
    EXPECT_EQ(report.unassignedDimensions.size(), 11);
    EXPECT_TRUE(report.unassignedDimensions.contains(QStringLiteral("rad")));
    EXPECT_FALSE(report.unassignedDimensions.contains(QStringLiteral("note")));

    const QJsonObject layout = writeDimensionAuditJson(report).value(QStringLiteral("layout")).toObject();
    EXPECT_EQ(layout.value(QStringLiteral("viewLoad")).toObject(),
        (QJsonObject { { "Top", 9 }, { "front", 1 }, { "unassigned", 10 } }));
}

// Pins the exact JSON text. QJsonObject keeps its keys sorted, so they appear alphabetically and
// not in the order in which the writer inserts them. A new or renamed key in the report breaks
// these strings on purpose.
TEST(DimensionAuditJson, DefaultReport)
{
    const QJsonObject json = writeDimensionAuditJson(DimensionAuditReport());
    EXPECT_EQ(QJsonDocument(json).toJson(QJsonDocument::Compact),
        QByteArray(R"({"complete":false,"features":[],"layout":{"overcrowdedViews":[],"unassignedDimensions":[],)"
                   R"("viewLoad":{}},"missing":[],"redundant":[],"validationIssues":[]})"));

    // The slot state comes from the missing count alone. Width and depth both have 0 missing and
    // read "ok", although nothing is listed as covering depth; length has 1 missing and reads
    // "missing".
    DimensionAuditReport report;
    report.complete = true;
    report.features.push_back(FeatureCoverage { QStringLiteral("keyway-1"), QStringLiteral("keyway"),
        { FeatureSlot { QStringLiteral("width"), 0, { QStringLiteral("w") } },
            FeatureSlot { QStringLiteral("length"), 1, {} }, FeatureSlot { QStringLiteral("depth"), 0, {} } } });
    // A feature without slots is still written, with just its id and kind.
    report.features.push_back(FeatureCoverage { QStringLiteral("pocket-1"), QStringLiteral("pocket"), {} });
    report.redundant.push_back(RedundantDimension { QStringLiteral("d"), QStringLiteral("duplicate x/y") });
    report.validationIssues.push_back(
        ValidationIssue { QStringLiteral("d"), QStringLiteral("dangling_datum"), QStringLiteral("m") });
    // The limit is part of the report but not of the JSON: the expected text has no key for it.
    // The "missing" list in that text is empty as well, because the writer copies report.missing
    // and does not collect the open slots itself.
    report.viewLimit = 3;
    EXPECT_EQ(QJsonDocument(writeDimensionAuditJson(report)).toJson(QJsonDocument::Compact),
        QByteArray(R"({"complete":true,"features":[{"depth":"ok","id":"keyway-1","kind":"keyway","length":"missing",)"
                   R"("width":"ok"},{"id":"pocket-1","kind":"pocket"}],"layout":{"overcrowdedViews":[],)"
                   R"("unassignedDimensions":[],"viewLoad":{}},"missing":[],"redundant":[{"dimension":"d",)"
                   R"("reason":"duplicate x/y"}],"validationIssues":[{"dimension":"d","kind":"dangling_datum",)"
                   R"("message":"m"}]})"));
}

// A graph with an archetype and no features, for rules that look at nothing else.
FeatureGraph graphOf(const QString& archetype)
{
    FeatureGraph graph;
    graph.archetype = archetype;
    return graph;
}

// Besides collecting the names, checks that the slots are fresh: each must start with one missing
// dimension and no covering record. The audit fills them later, so a slot that starts out covered
// would hide a gap.
QStringList names(const std::vector<FeatureSlot>& slots)
{
    QStringList out;
    for (const FeatureSlot& slot : slots) {
        EXPECT_EQ(slot.missing, 1);
        EXPECT_TRUE(slot.coveredBy.isEmpty());
        out << slot.name;
    }
    return out;
}

// Lists which dimensions a feature needs before any special rules apply. The names are compared as
// a list, so their order is fixed too.
TEST(DimensionSlots, BaseSlotsPerKindAndArchetype)
{
    const FeatureGraph plate = graphOf(QStringLiteral("plate"));
    struct Case {
        const char* kind;
        const char* archetype;
        QStringList slots;
    };
    // Only "overall" appears with several archetypes, because its slots depend on the archetype:
    // plates and prismatic parts need all three extents, a turned shaft only the one along z, and
    // an angle or a box section none. Pockets, chamfers, fillets, box sections and bends ask for
    // nothing here.
    const std::vector<Case> cases {
        { "step", "turned-shaft", { "size", "length" } },
        { "angle", "angle", { "legA", "legB", "thickness", "length" } },
        { "holeGroup", "plate", { "size", "position" } }, { "keyway", "turned-shaft", { "width", "length", "depth" } },
        { "pocket", "plate", {} }, { "chamfer", "plate", {} }, { "fillet", "plate", {} },
        { "boxSection", "box-section", {} }, { "bend", "bent-sheet", {} }, { "overall", "plate", { "x", "y", "z" } },
        { "overall", "prismatic", { "x", "y", "z" } }, { "overall", "turned-shaft", { "z" } },
        { "overall", "angle", {} }, { "overall", "box-section", {} },
        { "overall", "bent-sheet", {} }, // no bends: no common axis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(c.archetype);
        EXPECT_EQ(
            names(requiredFeatureDimensions(QString::fromLatin1(c.kind), graphOf(QString::fromLatin1(c.archetype)))),
            c.slots);
    }
}

// Builds a bent sheet from pairs of bend axis and radius. Ids count from 1, so the first pair
// becomes "bend-1".
FeatureGraph sheet(const std::vector<std::pair<QString, double>>& bends)
{
    FeatureGraph graph = graphOf(QStringLiteral("bent-sheet"));
    for (std::size_t i = 0; i < bends.size(); ++i) {
        Feature f;
        f.id = QStringLiteral("bend-%1").arg(i + 1);
        f.kind = FeatureKind::Bend;
        // A null axis leaves the parameter out altogether instead of storing a blank one, so a
        // bend that has no axis entry can be tested too.
        if (!bends[i].first.isNull())
            f.params.insert(QStringLiteral("axis"), bends[i].first);
        f.params.insert(QStringLiteral("radius"), bends[i].second);
        graph.features.push_back(f);
    }
    return graph;
}

TEST(DimensionSlots, CommonBendAxisGivesTheOverallSlot)
{
    struct Case {
        std::vector<QString> axes;
        QStringList slots;
    };
    // The overall slot exists only if all bends share one axis and that axis is a world axis
    // letter. Three times "y" gives the slot "y"; a single "x" among them removes it, and two
    // bends that agree on "custom" still give none.
    for (const Case& c : { Case { { "y", "y", "y" }, { "y" } }, Case { { "y", "x", "y" }, {} },
             Case { { "custom", "custom" }, {} }, Case { { "z", "" }, {} }, Case { { "z", QString() }, {} } }) {
        std::vector<std::pair<QString, double>> bends;
        for (const QString& axis : c.axes)
            bends.emplace_back(axis, 2.0);
        EXPECT_EQ(names(requiredFeatureDimensions(QStringLiteral("overall"), sheet(bends))), c.slots) << c.axes.size();
    }
}

TEST(DimensionSlots, SmallestRadiusBendMustBeSmallerByMoreThanTheTolerance)
{
    struct Case {
        std::vector<double> radii;
        const char* smallest;
    };
    // A later bend replaces the current smallest only when it is clearly smaller. 1.97 after 2.0
    // is just 0.03 less and does not count, while 1.5 does; 1.9 is 0.1 less and wins, but 1.96 at
    // 0.04 less leaves "bend-1" selected. Nearly equal radii thus resolve to the earlier bend.
    for (const Case& c : { Case { { 2.0, 1.97, 1.5 }, "bend-3" }, Case { { 2.0, 1.9 }, "bend-2" },
             Case { { 2.0, 1.96 }, "bend-1" }, Case { { 1.0, 3.0 }, "bend-1" } }) {
        std::vector<std::pair<QString, double>> bends;
        for (const double r : c.radii)
            bends.emplace_back(QStringLiteral("y"), r);
        const AuditBendSelection selection = selectAuditBends(sheet(bends));
        EXPECT_EQ(selection.firstBendId, QStringLiteral("bend-1"));
        EXPECT_EQ(selection.smallestRadiusBendId, QString::fromLatin1(c.smallest)) << c.radii.size();
    }
}

// Shows how the extra slots of a bent sheet are spread over its bends. The first bend here, with
// radius 1, is also the one with the smallest radius, so both selections fall on it.
TEST(DimensionSlots, BendExtrasAndFlanges)
{
    FeatureGraph graph = sheet({ { "y", 1.0 }, { "y", 2.0 } });
    // A third bend that is neither first nor smallest and at which no run starts, so no extra slot
    // may end up on it.
    Feature odd;
    odd.id = QStringLiteral("bend-x");
    odd.kind = FeatureKind::Bend;
    odd.params.insert(QStringLiteral("radius"), 5.0);
    graph.features.push_back(odd);

    // Runs 3 and 9 start at the first bend, run 7 at the second, run 5 has no
    // bends at all.
    auto runAt = [](int face, std::vector<int> bends) {
        BentSheetRun run;
        run.innerFace = face;
        // The bend is given as an index from 0 among the bends of the graph, so 0 means "bend-1".
        for (const int b : bends)
            run.attachments.push_back(BentSheetRunAttachment { b, -1, gp_Pnt() });
        return run;
    };
    // The first attachment of a run decides which bend gets its flange slot, not the lowest index:
    // run 7 lists 1 before 0 and goes to the second bend. Run 5 has no attachment and produces no
    // slot.
    const std::vector<BentSheetRun> runs { runAt(3, { 0 }), runAt(5, {}), runAt(7, { 1, 0 }), runAt(9, { 0, 1 }) };
    const AuditBendSelection selection = selectAuditBends(graph);
    // The flange slots are named after the inner face of their run and follow the order of the
    // runs.
    EXPECT_EQ(names(auditFeatureSlots(graph.features[0], graph, selection, runs)),
        (QStringList { "radius", "thickness", "flange-F3", "flange-F9" }));
    EXPECT_EQ(names(auditFeatureSlots(graph.features[1], graph, selection, runs)), QStringList { "flange-F7" });
    EXPECT_EQ(names(auditFeatureSlots(graph.features[2], graph, selection, runs)), QStringList());

    // Bends of any other archetype carry nothing extra.
    graph.archetype = QStringLiteral("plate");
    // Feature, selection and runs are the same ones that gave four slots above, so the archetype
    // alone makes the difference.
    EXPECT_EQ(names(auditFeatureSlots(graph.features[0], graph, selection, runs)), QStringList());
}

// Covers the two ways of naming a direction: a letter where it lies on a world axis, and a key
// that also works for slanted directions. Both ignore the sign, since a distance is the same
// measured from either end.
TEST(DimensionSlots, AxisLettersAndDirectionKeys)
{
    const double off = 0.0009; // within 0.001 rad
    EXPECT_EQ(worldAxisLetter(gp_Dir(0, -1, 0)), QLatin1Char('y'));
    EXPECT_EQ(worldAxisLetter(gp_Dir(std::sin(off), -std::cos(off), 0)), QLatin1Char('y'));
    // 0.002 rad is beyond the tolerance, so the direction belongs to no axis and gets the
    // placeholder instead of the nearest letter.
    EXPECT_EQ(worldAxisLetter(gp_Dir(std::sin(0.002), -std::cos(0.002), 0)), QLatin1Char('?'));
    EXPECT_EQ(worldAxisLetter(gp_Dir(0, 0, -1)), QLatin1Char('z'));
    // Axis numbers count from 1 for x to 3 for z. Values outside that range, 0 and negative ones
    // included, give '?' rather than an error.
    for (const auto& [axis, letter] :
        std::vector<std::pair<int, char>> { { 0, '?' }, { 1, 'x' }, { 2, 'y' }, { 3, 'z' }, { 4, '?' }, { -1, '?' } })
        EXPECT_EQ(axisLetter(axis), QLatin1Char(letter)) << axis;

    // With no explicit direction the key is taken from the distance axis.
    DimensionRecord d;
    d.distanceAxis = DistanceAxis::Z;
    EXPECT_EQ(dimensionDirectionKey(d), QStringLiteral("z"));
    d.placement.hasDirection = true;
    d.placement.direction = gp_Dir(0, -1, 0);
    // The distance axis is still Z, so this shows that a placement direction takes precedence once
    // hasDirection is set.
    EXPECT_EQ(dimensionDirectionKey(d), QStringLiteral("y"));
    d.placement.direction = gp_Dir(1, 1, 0);
    // A slanted direction is written as its unit vector in thousandths: (1, 1, 0) has components
    // of 0.7071, which become 707.
    EXPECT_EQ(dimensionDirectionKey(d), QStringLiteral("707,707,0"));
    d.placement.direction = gp_Dir(-1, -1, 0);
    EXPECT_EQ(dimensionDirectionKey(d), QStringLiteral("707,707,0"));
    d.placement.direction = gp_Dir(1, -3, 0);
    // The unit vector is (0.316, -0.949, 0) and the key shows it reversed. The first component is
    // thus not what fixes the sign: x stays negative here while y, the larger one, comes out
    // positive. 948.7 becoming 949 shows that values are rounded and not cut off.
    EXPECT_EQ(dimensionDirectionKey(d), QStringLiteral("-316,949,0"));
}

// An id is accepted with or without the prefix of its own part, and the key handed back has no
// prefix. The highest valid numbers here are those of a box: 12 edges, 6 faces and 8 vertices.
TEST(SlotCoverage, SubShapeReferences)
{
    const PartIndex part = test::indexOnePart(test::makeBox(10.0, 20.0, 30.0));
    struct Case {
        const char* id;
        bool ok;
        const char* key;
    };
    // The rejected ids fail for different reasons: another part, a lower case letter, number 0, no
    // number, a sign, a blank, an unknown letter, one path step too many, and a number too large
    // for a 32-bit integer. Lenient number parsing would let the sign or the blank through.
    for (const Case& c : { Case { "P/E12", true, "E12" }, Case { "E3", true, "E3" }, Case { "P/F6", true, "F6" },
             Case { "P/V8", true, "V8" }, Case { "Q/E1", false, "" }, Case { "P/e1", false, "" },
             Case { "P/E0", false, "" }, Case { "P/E", false, "" }, Case { "P/E+1", false, "" },
             Case { "P/E 1", false, "" }, Case { "P/X1", false, "" }, Case { "a/P/E1", false, "" },
             Case { "P/E99999999999", false, "" } }) {
        GeometryReference r;
        r.id = QString::fromLatin1(c.id);
        QString key;
        EXPECT_EQ(partLocalReferenceKey(part, r, key), c.ok) << c.id;
        if (c.ok) {
            EXPECT_EQ(key, QString::fromLatin1(c.key)) << c.id;
        }
    }
    GeometryReference edge;
    edge.id = QStringLiteral("P/E12");
    ASSERT_NE(findReferencedEdge(part, edge), nullptr);
    // Index 12 for "E12" confirms that ids and the index stored in the record use the same count
    // from 1.
    EXPECT_EQ(findReferencedEdge(part, edge)->index, 12);
    edge.id = QStringLiteral("P/E13"); // a box has 12 edges
    EXPECT_EQ(findReferencedEdge(part, edge), nullptr);
    edge.id = QStringLiteral("P/F1");
    // The number 1 would be valid for an edge, but the letter says face, so the lookup must not
    // return an edge.
    EXPECT_EQ(findReferencedEdge(part, edge), nullptr);
}

// Walks through the order in which the owner is determined: the explicit owner, then the prefix of
// a reference, then the only part of the model.
TEST(SlotCoverage, OwnerPart)
{
    ModelIndex model = oneModel(test::makeBox());
    // "V1" has no prefix and is skipped, so Q from the second reference wins over R from the
    // third. Q does not have to exist in the model.
    DimensionRecord d = dimension(QStringLiteral("d"), DimensionKind::PointDistance, 1.0, { "V1", "Q/V2", "R/V3" });
    EXPECT_EQ(dimensionOwnerPart(d, model), QStringLiteral("Q"));
    d.ownerPartId = QStringLiteral("O");
    EXPECT_EQ(dimensionOwnerPart(d, model), QStringLiteral("O"));
    d = dimension(QStringLiteral("d"), DimensionKind::PointDistance, 1.0, { "V1" });
    EXPECT_EQ(dimensionOwnerPart(d, model), QStringLiteral("P"));
    // With a second part a bare reference is ambiguous, and the owner comes back empty instead of
    // defaulting to the first part.
    model.addPart(QStringLiteral("P2"), QStringLiteral("second"), test::makeBox());
    EXPECT_EQ(dimensionOwnerPart(d, model), QString());
}

// A 100 x 50 x 20 box: overall x 100, y 50, z 20.
TEST(SlotCoverage, OverallSlots)
{
    // The three extents differ, so a value alone shows which slot it could fill and a mix-up of
    // axes cannot pass unnoticed.
    ModelIndex model = oneModel(test::makeBox(100.0, 50.0, 20.0));
    const PartIndex& part = model.parts.front();
    const QString a = vertexId(part, gp_Pnt(0, 0, 0));
    const QString b = vertexId(part, gp_Pnt(100, 0, 0));

    DatumManager datums;
    // A frame of part P turned by a quarter about z: its x runs along world y and its y along
    // world -x. In this frame the x extent is therefore 50 and the y extent 100.
    CoordinateSystemRecord turned;
    turned.id = QStringLiteral("cs-turned");
    turned.type = CoordinateSystemType::Part;
    turned.ownerId = QStringLiteral("P");
    turned.xDir = gp_Dir(0, 1, 0);
    turned.yDir = gp_Dir(-1, 0, 0);
    turned.zDir = gp_Dir(0, 0, 1);
    ASSERT_TRUE(datums.addCoordinateSystem(turned));

    struct Case {
        const char* name;
        DimensionRecord record;
        const char* covers; // slot letters covered
    };
    // The two vertices are 100 apart along x whatever value and axis are passed. The slots are
    // thus decided by the value and the direction of the record, not by a distance recomputed from
    // its references.
    auto along = [&](double value, DistanceAxis axis) {
        return dimension(QStringLiteral("d"), DimensionKind::PointDistance, value, { a, b }, axis);
    };
    std::vector<Case> cases;
    cases.push_back({ "x", along(100.0, DistanceAxis::X), "x" });
    // The two cases enclose the tolerance: a deviation of 0.05 still counts as the extent, one of
    // 0.06 does not.
    cases.push_back({ "within tolerance", along(100.05, DistanceAxis::X), "x" });
    cases.push_back({ "off by more", along(100.06, DistanceAxis::X), "" });
    cases.push_back({ "wrong axis", along(100.0, DistanceAxis::Y), "" });
    DimensionRecord other = along(100.0, DistanceAxis::X);
    other.ownerPartId = QStringLiteral("Q");
    cases.push_back({ "other owner", other, "" });
    // Leaves the owner empty and names Q only in a reference, which is enough to keep the record
    // away from part P.
    DimensionRecord prefixed
        = dimension(QStringLiteral("d"), DimensionKind::PointDistance, 100.0, { "V1", "Q/V1" }, DistanceAxis::X);
    cases.push_back({ "other prefix", prefixed, "" });
    cases.push_back({ "not a length", dimension(QStringLiteral("d"), DimensionKind::Radius, 100.0, { a }), "" });
    // The frame's x lies on world y: its x slot takes the part's y extent.
    DimensionRecord framed = along(50.0, DistanceAxis::Y);
    // The value 50 is measured along world y, which is the x of this frame. The record therefore
    // fills the slot "x", whereas without the frame it would belong to "y".
    framed.coordinateSystemId = turned.id;
    cases.push_back({ "framed x", framed, "x" });
    DimensionRecord framedY = along(100.0, DistanceAxis::X);
    framedY.coordinateSystemId = turned.id;
    cases.push_back({ "framed y", framedY, "y" });
    // An overall intent key names its axis; another axis rejects it.
    DimensionRecord keyed = along(20.0, DistanceAxis::Aligned);
    // The record is aligned and has no direction, so the key is what names the axis. The capital Z
    // at its end matches the slot "z", and the value 20 fits that extent.
    keyed.coordinateSystemId = turned.id;
    keyed.intentKey = QStringLiteral("plan/P/overall/length/Z");
    cases.push_back({ "intent z", keyed, "z" });
    // Same value, but the key now asks for x, whose extent in this frame is 50. The value does not
    // fit, and the record is not moved to z although 20 would match there.
    keyed.intentKey = QStringLiteral("plan/P/overall/length/x");
    cases.push_back({ "intent x with z value", keyed, "" });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DimensionAuditReport report;
        // The manager is passed for all cases. Records without a coordinate system id still go by
        // the world axes.
        auditDimensions(report, model, { c.record }, 8, nullptr, &datums);
        const QJsonObject overall = featureJson(report, QStringLiteral("overall"));
        // Checks all three letters for every record, so one that covers more than intended fails
        // as well. The JSON value and the list of missing keys must agree.
        for (const char* letter : { "x", "y", "z" }) {
            const bool covered = QByteArray(c.covers).contains(letter);
            EXPECT_EQ(overall.value(QLatin1String(letter)).toString(),
                covered ? QStringLiteral("ok") : QStringLiteral("missing"))
                << letter;
            EXPECT_EQ(report.missing.contains(QStringLiteral("overall/%1").arg(QLatin1String(letter))), !covered);
        }
    }
}

TEST(SlotCoverage, EdgeLengthMeasuresAlongItsEdge)
{
    ModelIndex model = oneModel(test::makeBox(100.0, 50.0, 20.0));
    const PartIndex& part = model.parts.front();
    QString edgeAlongY;
    // The box has four edges of length 50, all parallel to y, so it does not matter that the last
    // one found is kept.
    for (const EdgeRecord& edge : part.edges) {
        if (edge.curveKind == CurveKind::Line && std::abs(edge.length - 50.0) < 1e-9)
            edgeAlongY = QStringLiteral("P/E%1").arg(edge.index);
    }
    ASSERT_FALSE(edgeAlongY.isEmpty());
    DimensionAuditReport report;
    // The record has neither an axis nor a placement direction, so y can only come from the
    // referenced edge itself.
    auditDimensions(report, model, { dimension(QStringLiteral("e"), DimensionKind::EdgeLength, 50.0, { edgeAlongY }) },
        8, nullptr, nullptr);
    // The whole list is compared: the y extent is covered, and a plain box has no other feature
    // that could be missing something.
    EXPECT_EQ(report.missing, (QStringList { QStringLiteral("overall/x"), QStringLiteral("overall/z") }));
}

TEST(DimensionAudit, ValidationIssues)
{
    ModelIndex model = oneModel(test::makeBoxWithHoles());
    const PartIndex& part = model.parts.front();
    // Takes the upper rim of the hole with diameter 10. The id also serves as the key for the
    // regime override further down.
    const QString hole = circleAt(part, gp_Pnt(25, 30, 20), 5.0);
    ASSERT_FALSE(hole.isEmpty());

    DatumManager datums;
    CoordinateSystemRecord assembly;
    assembly.id = QStringLiteral("cs-assembly");
    assembly.type = CoordinateSystemType::Assembly;
    ASSERT_TRUE(datums.addCoordinateSystem(assembly));
    CoordinateSystemRecord partFrame;
    partFrame.id = QStringLiteral("cs-part-1");
    partFrame.type = CoordinateSystemType::Part;
    partFrame.ownerId = QStringLiteral("P");
    ASSERT_TRUE(datums.addCoordinateSystem(partFrame));
    // Differs from the frame of P only in id and owner, so a part frame that belongs to someone
    // else can be told from one of the right kind and owner.
    CoordinateSystemRecord foreign = partFrame;
    foreign.id = QStringLiteral("cs-part-2");
    foreign.ownerId = QStringLiteral("Other");
    ASSERT_TRUE(datums.addCoordinateSystem(foreign));
    DatumRecord datum;
    datum.id = QStringLiteral("datum-a");
    datum.ownerId = QStringLiteral("P");
    datum.referenceId = QStringLiteral("P/F1");
    // Ties the datum to the assembly frame. A record that names this datum together with the part
    // frame contradicts itself, which one of the cases uses.
    datum.coordinateSystemId = assembly.id;
    ASSERT_TRUE(datums.addDatum(datum));

    // All records measure from a vertex to the same hole along x. Whatever differs between the
    // cases is thus due to the frame, datum, owner or feature id passed in.
    auto make = [&](const char* cs, const char* datumId, const char* owner = "", const char* feature = "") {
        DimensionRecord d = dimension(
            QStringLiteral("d"), DimensionKind::PointDistance, 25.0, { QStringLiteral("P/V1"), hole }, DistanceAxis::X);
        d.coordinateSystemId = QString::fromLatin1(cs);
        d.datumId = QString::fromLatin1(datumId);
        d.ownerPartId = QString::fromLatin1(owner);
        d.featureId = QString::fromLatin1(feature);
        return d;
    };
    struct Case {
        const char* name;
        DimensionRecord record;
        bool withManager;
        QStringList issues; // "kind: message"
    };
    // Without a manager a named frame is reported as unverified, while a datum alone passes
    // silently and an unknown owner is still found. With one, the hole counts as common by default
    // and belongs in the assembly frame. A record can raise two issues at once, in a fixed order:
    // the frame or datum conflict comes before the regime mismatch. An unknown frame raises only
    // its own issue.
    const std::vector<Case> cases {
        { "no manager, frame", make("cs-x", ""), false,
            { "coordinate_system_unverified: Dimension references coordinate system \"cs-x\" but no datum manager "
              "was provided" } },
        { "no manager, datum only", make("", "datum-x"), false, {} },
        { "unknown owner", make("", "", "Ghost"), false,
            { "invalid_owner: Dimension references unknown owner part \"Ghost\"" } },
        { "common hole in the assembly frame", make("cs-assembly", ""), true, {} },
        { "common hole in the part frame", make("cs-part-1", ""), true,
            { "hole_datum_regime_mismatch: Hole position is common-regime but dimensioned in the part frame" } },
        { "unknown frame", make("cs-x", ""), true,
            { "dangling_coordinate_system: Dimension references unknown coordinate system \"cs-x\"" } },
        { "feature without its part's frame", make("", "", "", "hole-group-A"), true,
            { "missing_coordinate_system: Feature dimension for part \"P\" is not tagged with a coordinate system" } },
        { "another part's frame", make("cs-part-2", ""), true,
            { "coordinate_system_owner_mismatch: Coordinate system \"cs-part-2\" belongs to \"Other\", not \"P\"",
                "hole_datum_regime_mismatch: Hole position is common-regime but dimensioned in the part frame" } },
        { "unknown datum", make("cs-assembly", "datum-x"), true,
            { "dangling_datum: Dimension references unknown datum \"datum-x\"" } },
        { "datum of another frame", make("cs-part-1", "datum-a"), true,
            { "datum_coordinate_system_mismatch: Datum \"datum-a\" belongs to coordinate system \"cs-assembly\", not "
              "\"cs-part-1\"",
                "hole_datum_regime_mismatch: Hole position is common-regime but dimensioned in the part frame" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DimensionAuditReport report;
        auditDimensions(report, model, { c.record }, 8, nullptr, c.withManager ? &datums : nullptr);
        QStringList issues;
        for (const ValidationIssue& issue : report.validationIssues) {
            EXPECT_EQ(issue.dimension, QStringLiteral("d"));
            issues << issue.kind + QStringLiteral(": ") + issue.message;
        }
        EXPECT_EQ(issues, c.issues);
    }

    // A local hole belongs in its part's frame.
    datums.setHoleDatumOverride(hole, HoleDatumRegime::Local, QStringLiteral("user"));
    // The override has just been stored in the manager and stays there, so it has to come after
    // the table above, whose expectations need the default regime. The two calls below reverse the
    // earlier results: the part frame now passes and the assembly frame is reported.
    DimensionAuditReport report;
    auditDimensions(report, model, { make("cs-part-1", "") }, 8, nullptr, &datums);
    EXPECT_TRUE(report.validationIssues.empty());
    auditDimensions(report, model, { make("cs-assembly", "") }, 8, nullptr, &datums);
    ASSERT_EQ(report.validationIssues.size(), 1U);
    EXPECT_EQ(report.validationIssues[0].message,
        QStringLiteral("Hole position is local-regime but dimensioned in the assembly frame"));
}

// An L-shaped plate: 100 x 60 with a 60 x 30 corner cut away, 10 thick. Two
// walls (y = 30 facing +y, x = 40 facing +x) lie inside the box.
TEST(DimensionAudit, ProfileWallsOfANotchedPlate)
{
    // The other four walls, at x = 0, x = 100, y = 0 and y = 60, lie on the bounding box and are
    // settled by the overall extents, so they need no position of their own.
    ModelIndex model = oneModel(test::makeExtrudedPolygon({ gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, 30, 0),
                                                              gp_Pnt(40, 30, 0), gp_Pnt(40, 60, 0), gp_Pnt(0, 60, 0) },
        gp_Vec(0, 0, 10)));
    const PartIndex& part = model.parts.front();
    const QString ledge = planeAt(part, gp_Dir(0, 1, 0), 30.0);
    const QString riser = planeAt(part, gp_Dir(1, 0, 0), 40.0);
    ASSERT_FALSE(ledge.isEmpty());
    ASSERT_FALSE(riser.isEmpty());

    const std::vector<ProfileWallSlot> walls = auditProfileSlots(part, recognizeFeatures(part));
    QStringList keys;
    for (const ProfileWallSlot& wall : walls)
        keys << QString(wall.axis) + QLatin1Char(' ') + wall.faceKey;
    // Sorted because only the set of walls matters here, not the order in which they are found.
    // The expected keys drop the first two characters, turning "P/F7" into "F7", since wall keys
    // carry no part prefix.
    keys.sort();
    EXPECT_EQ(keys, (QStringList { QStringLiteral("x ") + riser.mid(2), QStringLiteral("y ") + ledge.mid(2) }));

    const QString ledgeSlot = QStringLiteral("position-") + ledge.mid(2);
    const QString riserSlot = QStringLiteral("position-") + riser.mid(2);
    DimensionRecord alongNormal = dimension(
        QStringLiteral("p1"), DimensionKind::PointDistance, 30.0, { QStringLiteral("P/V1"), ledge }, DistanceAxis::Y);
    // An exact copy apart from the id, so the second record must be reported as surplus for the
    // same wall.
    DimensionRecord again = alongNormal;
    again.id = QStringLiteral("p2");
    // A placement across the riser's normal does not place it.
    DimensionRecord across = dimension(QStringLiteral("p3"), DimensionKind::PointDistance, 40.0, { riser });
    // The value 40 is the right level of the riser, but it is measured along y while the normal of
    // the riser points along x. The direction thus overrules a matching value.
    across.placement.hasDirection = true;
    across.placement.direction = gp_Dir(0, 1, 0);
    DimensionAuditReport report;
    auditDimensions(report, model, { alongNormal, again, across }, 8, nullptr, nullptr);
    const QJsonObject profile = featureJson(report, QStringLiteral("profile"));
    EXPECT_EQ(profile.value(QStringLiteral("kind")).toString(), QStringLiteral("profile"));
    EXPECT_EQ(profile.value(ledgeSlot).toString(), QStringLiteral("ok"));
    EXPECT_EQ(profile.value(riserSlot).toString(), QStringLiteral("missing"));
    EXPECT_TRUE(report.missing.contains(QStringLiteral("profile/") + riserSlot));
    // Only p2 is surplus. p3 fills no slot, yet it is not counted as a duplicate either.
    EXPECT_EQ(redundantReasons(report), QStringList { QStringLiteral("p2 duplicate profile/") + ledgeSlot });

    // A plain rectangle has nothing inside its box.
    const PartIndex box = test::indexOnePart(test::makeBox(100.0, 60.0, 10.0));
    EXPECT_TRUE(auditProfileSlots(box, recognizeFeatures(box)).empty());
}

// Along +Z: diameter 40 for 30, 30 for 40, 20 for 20; overall 90.
TEST(DimensionAudit, ShaftAxialClosure)
{
    ModelIndex model = oneModel(test::makeSteppedShaft());
    const PartIndex& part = model.parts.front();
    const FeatureGraph graph = recognizeFeatures(part);
    ASSERT_EQ(graph.archetype, QStringLiteral("turned-shaft"));

    // Each step's length by the straight seam of its cylinder.
    std::map<double, std::pair<QString, QString>> steps; // length -> (feature id, seam edge)
    // The rims of a cylinder are circles, so the only straight edge at a step's cylinder is the
    // seam, whose length is that of the step. Face and edge numbers count from 1, hence the two
    // subtractions.
    for (const Feature& f : graph.features) {
        if (f.kind != FeatureKind::Step)
            continue;
        for (const QString& face : f.faces) {
            for (const int e : part.faces[static_cast<std::size_t>(face.mid(1).toInt() - 1)].adjacentEdges) {
                // The length is rounded when it is used as the key below, so that the later
                // lookups with 30.0, 40.0 and 20.0 find an exact match in spite of floating point
                // noise.
                const EdgeRecord& edge = part.edges[static_cast<std::size_t>(e - 1)];
                if (edge.curveKind == CurveKind::Line)
                    steps[std::round(edge.length)] = { f.id, QStringLiteral("P/E%1").arg(e) };
            }
        }
    }
    // Three entries mean three different lengths. Two steps of equal length would have overwritten
    // each other in the map.
    ASSERT_EQ(steps.size(), 3U);
    ASSERT_TRUE(steps.count(30.0) && steps.count(40.0) && steps.count(20.0));
    auto length = [&](double value) {
        return dimension(
            QStringLiteral("len%1").arg(value), DimensionKind::EdgeLength, value, { steps.at(value).second });
    };
    // One vertex is enough as a reference here: the record fills the overall slot through its
    // value of 90 along z.
    const DimensionRecord overall = dimension(QStringLiteral("all"), DimensionKind::PointDistance, 90.0,
        { vertexId(part, gp_Pnt(20, 0, 0)) }, DistanceAxis::Z);
    const QString missing20 = steps.at(20.0).first + QStringLiteral("/length");

    DimensionAuditReport report;
    // The length 20 is not given, but it follows from the chain: 90 - 30 - 40 = 20. Its slot
    // therefore counts as covered, and dimensioning it as well would close the chain.
    auditDimensions(report, model, { length(30.0), length(40.0), overall }, 8, nullptr, nullptr);
    EXPECT_FALSE(report.missing.contains(missing20));
    EXPECT_FALSE(report.missing.contains(QStringLiteral("overall/z")));
    for (const FeatureCoverage& c : report.features) {
        if (c.id != steps.at(20.0).first)
            continue;
        for (const FeatureSlot& slot : c.slots) {
            if (slot.name == QLatin1String("length")) {
                // A derived slot lists the dimensions it was derived from: the known step lengths
                // first, the overall length last.
                EXPECT_EQ(slot.coveredBy, (QStringList { "len30", "len40", "all" }));
            }
        }
    }

    // Two lengths missing: neither follows.
    auditDimensions(report, model, { length(30.0), overall }, 8, nullptr, nullptr);
    // With only 30 and 90 known, the remaining 60 could be split between the two open steps in any
    // way, so both stay missing.
    EXPECT_TRUE(report.missing.contains(missing20));
    EXPECT_TRUE(report.missing.contains(steps.at(40.0).first + QStringLiteral("/length")));
}

TEST(SlotCoverage, HoleSizeBelongsToItsOwnGroup)
{
    // Ø10 through at (25, 30) and Ø8 blind at (75, 30): two groups.
    ModelIndex model = oneModel(test::makeBoxWithHoles());
    const PartIndex& part = model.parts.front();
    const FeatureGraph graph = recognizeFeatures(part);
    QString ten;
    QString eight;
    for (const Feature& f : graph.features) {
        // Sorts the group ids by diameter instead of relying on their letters, whose order depends
        // on recognition.
        if (f.kind == FeatureKind::HoleGroup)
            (std::abs(f.params.value(QStringLiteral("diameter")).toDouble() - 10.0) < 1e-6 ? ten : eight) = f.id;
    }
    ASSERT_FALSE(ten.isEmpty());
    ASSERT_FALSE(eight.isEmpty());

    // A Ø10 callout on the Ø8 hole's edge speaks for neither group.
    const QString eightEdge = circleAt(part, gp_Pnt(75, 30, 20), 4.0);
    ASSERT_FALSE(eightEdge.isEmpty());
    DimensionAuditReport report;
    auditDimensions(report, model, { dimension(QStringLiteral("d"), DimensionKind::Diameter, 10.0, { eightEdge }) }, 8,
        nullptr, nullptr);
    EXPECT_EQ(featureJson(report, ten).value(QStringLiteral("size")).toString(), QStringLiteral("missing"));
    EXPECT_EQ(featureJson(report, eight).value(QStringLiteral("size")).toString(), QStringLiteral("ok"));

    // A leader never covers a size.
    auditDimensions(report, model, { dimension(QStringLiteral("d"), DimensionKind::Leader, 8.0, { eightEdge }) }, 8,
        nullptr, nullptr);
    // The leader has the right value, 8, and points at the right edge, so its kind is the only
    // thing that keeps it from counting.
    EXPECT_EQ(featureJson(report, eight).value(QStringLiteral("size")).toString(), QStringLiteral("missing"));
}

// A 60 x 20 outline whose right side is an arc through (70, 10), 5 thick:
// the box reaches x = 70, the vertices only x = 60. The overall length is
// the 70; the 60 between the extreme vertices is a shorter distance and
// leaves the extent missing.
TEST(SlotCoverage, OverallLengthIsTheExtentNotTheVertexSpan)
{
    // The arc from b over (70, 10) to c is a half circle of radius 10 around (60, 10). It adds 10
    // to the length without adding a vertex at x = 70.
    const gp_Pnt a(0, 0, 0), b(60, 0, 0), c(60, 20, 0), d(0, 20, 0);
    BRepBuilderAPI_MakeWire wire;
    // The edges are added end to end, since MakeWire connects each new edge to the wire built so
    // far.
    wire.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(b, gp_Pnt(70, 10, 0), c).Value()).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(c, d).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(d, a).Edge());
    ModelIndex model
        = oneModel(BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire.Wire()).Face(), gp_Vec(0, 0, 5)).Shape());
    const PartIndex& part = model.parts.front();
    // Makes sure that the bounding box really includes the bulge. With 60 here, the cases below
    // would test nothing.
    ASSERT_NEAR(part.boundsMax().X() - part.boundsMin().X(), 70.0, 1e-6);

    // 69.96 lies within 0.05 of the extent and counts. 60 is the true distance between the two
    // referenced vertices and still does not, because the value is compared with the extent of the
    // box.
    for (const auto& [value, covered] :
        std::vector<std::pair<double, bool>> { { 70.0, true }, { 69.96, true }, { 60.0, false }, { 65.0, false } }) {
        DimensionAuditReport report;
        auditDimensions(report, model,
            { dimension(QStringLiteral("d"), DimensionKind::PointDistance, value,
                { vertexId(part, a), vertexId(part, b) }, DistanceAxis::X) },
            8, nullptr, nullptr);
        EXPECT_EQ(report.missing.contains(QStringLiteral("overall/x")), !covered) << value;
    }
}

// A hand-made angle over a 40 x 100 x 40 box, its axis along Y: the audit
// only reads the graph, the faces and the dimensions.
FeatureGraph angleGraph(const PartIndex& part, double legA, double legB)
{
    // Recognition would not find an angle in a plain box, so the graph is put together here. The
    // faces are those of the box, so references to its sub-shapes can be matched to the feature.
    FeatureGraph graph;
    graph.archetype = QStringLiteral("angle");
    graph.hasAxis = true;
    // The length is measured along this axis, y, and the two legs therefore lie along x and z.
    graph.axis = gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0));
    Feature angle;
    angle.id = QStringLiteral("angle-1");
    angle.kind = FeatureKind::Angle;
    for (const FaceRecord& face : part.faces)
        angle.faces << QStringLiteral("F%1").arg(face.index);
    angle.params = QJsonObject { { "legA", legA }, { "legB", legB }, { "thickness", 4.0 }, { "length", 100.0 } };
    graph.features.push_back(angle);
    return graph;
}

// A recogniser for the feature cache takes just the part, so the leg sizes have to be fixed in
// small functions like this one and the next.
FeatureGraph equalLegs(const PartIndex& part)
{
    return angleGraph(part, 40.0, 40.0);
}

FeatureGraph unequalLegs(const PartIndex& part)
{
    return angleGraph(part, 40.0, 30.0);
}

// The cache wants a recogniser for holes as well. Returning nothing keeps hole groups out of the
// report.
RecognizedHoles noHoles(const PartIndex&)
{
    return RecognizedHoles();
}

TEST(SlotCoverage, AngleLegsTakeOneDimensionEach)
{
    const ModelIndex model = oneModel(test::makeBox(40.0, 100.0, 40.0));
    const PartIndex& part = model.parts.front();
    const QString o = vertexId(part, gp_Pnt(0, 0, 0));
    // The records a and b have the same value but run along x and z. Whether b has a leg left to
    // cover depends only on the leg sizes in the graph.
    const std::vector<DimensionRecord> records {
        dimension(QStringLiteral("a"), DimensionKind::PointDistance, 40.0, { o, vertexId(part, gp_Pnt(40, 0, 0)) },
            DistanceAxis::X),
        dimension(QStringLiteral("b"), DimensionKind::PointDistance, 40.0, { o, vertexId(part, gp_Pnt(0, 0, 40)) },
            DistanceAxis::Z),
        dimension(QStringLiteral("len"), DimensionKind::PointDistance, 100.0, { o, vertexId(part, gp_Pnt(0, 100, 0)) },
            DistanceAxis::Y),
    };
    struct Case {
        FeatureCache::FeatureRecogniser graph;
        QJsonObject slots;
        QStringList redundant;
    };
    // With legs of 40 and 40, a takes legA and b takes legB. With 40 and 30, b matches only legA,
    // which a already holds, so b becomes a duplicate and legB stays open. No record gives the
    // thickness of 4, so that slot is missing in both cases.
    for (const Case& c : {
             Case { equalLegs, { { "legA", "ok" }, { "legB", "ok" }, { "thickness", "missing" }, { "length", "ok" } },
                 {} },
             Case { unequalLegs,
                 { { "legA", "ok" }, { "legB", "missing" }, { "thickness", "missing" }, { "length", "ok" } },
                 { QStringLiteral("b duplicate angle-1/legA") } },
         }) {
        // The cache is what brings the hand-made graph into the audit. It is built anew for each
        // case, so the graph of the first cannot be served to the second.
        FeatureCache cache(c.graph, noHoles);
        DimensionAuditReport report;
        auditDimensions(report, model, records, 8, &cache, nullptr);
        // The id and kind are the same in both cases and are added here, so that the whole feature
        // object can be compared at once.
        QJsonObject expected = c.slots;
        expected.insert(QStringLiteral("id"), QStringLiteral("angle-1"));
        expected.insert(QStringLiteral("kind"), QStringLiteral("angle"));
        EXPECT_EQ(featureJson(report, QStringLiteral("angle-1")), expected);
        EXPECT_EQ(redundantReasons(report), c.redundant);
    }
}

} // namespace
