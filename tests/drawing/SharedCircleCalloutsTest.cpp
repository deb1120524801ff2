// One callout per drawn circle: the callouts of coaxial holes of several
// parts, seen along their axis, stand on one circle.
#include "core/DimensionRecord.h"
#include "core/DocumentParts.h"
#include "core/PartIndex.h"
#include "core/RadiusAngleMeasurements.h"
#include "core/StepReader.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/dimensions/DimensionProjection.h"
#include "drawing/sheet/SheetLayout.h"

#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velto {
namespace {

DrawingViewPlacement placement(const QString& id, const QRectF& modelBounds, const QRectF& sheet)
{
    DrawingViewPlacement p;
    p.id = id;
    p.modelBounds = modelBounds;
    p.sheetBoundsMm = sheet;
    return p;
}

// A hole callout as the hole command makes it: a diameter leader at the
// hole's centre, its count in the style's quantity.
DimensionRecord callout(const QString& id, const gp_Pnt& centre, double diameter, int count)
{
    DimensionRecord r;
    r.id = id;
    r.type = DimensionKind::DiameterLeader;
    r.measurementPoints = { centre };
    r.modelValue = diameter;
    r.style.quantity = count;
    r.placement.viewId = QStringLiteral("top");
    return r;
}

// A 100 x 50 x 20 box, its top view at scale 1 on the sheet at (20, 100): a model
// point (x, y, z) lands on (20 + x, 150 - y).
class SharedCircleCalloutsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.addPart("p", "box", test::makeBox(100, 50, 20));
        layout.views = { placement("top", QRectF(-50, -25, 100, 50), QRectF(20, 100, 100, 50)) };
    }

    DimensionProjection project(const std::vector<DimensionRecord>& records)
    {
        return projectDimensionRecords(records, layout, views, model);
    }

    // "<id> <status>[ <reason>]" per dimension, in record order.
    static std::vector<std::string> outcome(const DimensionLayoutResult& result)
    {
        std::vector<std::string> lines;
        for (const ProjectedDimension& d : result.dimensions) {
            QString line = d.sourceDimensionId + ' ' + projectedDimensionStatusName(d.status);
            if (!d.omittedReason.isEmpty())
                line += ' ' + d.omittedReason;
            lines.push_back(line.toStdString());
        }
        return lines;
    }

    ModelIndex model;
    DrawingViewSet views { gp_Pnt(0, 0, 0), gp_Pnt(100, 50, 20) };
    SheetLayout layout;
};

// A nut's Ø10 over one hole of the plate's six: the six stays in either
// order, and the nut's is left off as a size that circle already shows. Its
// count is the six circles the view draws; the nut's hole is one of them.
TEST_F(SharedCircleCalloutsTest, TheCalloutCountingTheMostHolesStaysInEitherOrder)
{
    const DimensionRecord nut = callout("nut", gp_Pnt(30, 20, 20), 10, 1);
    const DimensionRecord plate = callout("plate", gp_Pnt(30, 20, 0), 10, 6);
    struct Case {
        std::vector<DimensionRecord> records;
        std::vector<std::string> expected;
        int drawn; // index of the drawn one
    };
    const Case cases[] = {
        { { nut, plate }, { "nut duplicate duplicateDimension", "plate projected" }, 1 },
        { { plate, nut }, { "plate projected", "nut duplicate duplicateDimension" }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.front());
        const DimensionProjection projection = project(c.records);
        const DimensionLayoutResult& result = projection.result;
        EXPECT_EQ(outcome(result), c.expected);
        EXPECT_EQ(result.projectedCount, 1);
        EXPECT_EQ(result.omittedCount, 1);
        EXPECT_EQ(result.warnings, QStringList { "duplicateDimension" });
        EXPECT_EQ(result.dimensions[c.drawn].text, "6-Ø10");
        // Only the drawn one goes on to the layout, and the one left off
        // draws nothing.
        ASSERT_EQ(projection.entries.size(), 1u);
        EXPECT_EQ(projection.entries.front().dimensionIndex, c.drawn);
        EXPECT_EQ(projection.entries.front().record->id, "plate");
        const ProjectedDimension& leftOff = result.dimensions[1 - c.drawn];
        EXPECT_EQ(leftOff.lineWork.kind, LineWorkKind::None);
        EXPECT_TRUE(leftOff.sheetBounds.isNull());
        ASSERT_EQ(leftOff.witnessPoints.size(), 1);
        EXPECT_EQ(leftOff.witnessPoints.front(), QPointF(50, 130));
        EXPECT_EQ(result.dimensions[c.drawn].lineWork.kind, LineWorkKind::Leader);
    }
}

// Three parts on one axis, counting 2, 4 and 1: the four stays, whichever
// comes where; the layout sees it once.
TEST_F(SharedCircleCalloutsTest, OfThreeCalloutsOnOneCircleTheLargestCountStays)
{
    const DimensionRecord two = callout("two", gp_Pnt(60, 30, 20), 10, 2);
    const DimensionRecord four = callout("four", gp_Pnt(60, 30, 10), 10, 4);
    const DimensionRecord one = callout("one", gp_Pnt(60, 30, 0), 10, 1);
    const std::vector<std::vector<DimensionRecord>> orders
        = { { two, four, one }, { one, two, four }, { four, one, two } };
    for (const std::vector<DimensionRecord>& records : orders) {
        SCOPED_TRACE(records.front().id.toStdString());
        const DimensionProjection projection = project(records);
        int drawn = 0;
        for (const ProjectedDimension& d : projection.result.dimensions) {
            if (d.isProjected()) {
                ++drawn;
                EXPECT_EQ(d.sourceDimensionId, "four");
            } else {
                EXPECT_EQ(d.omittedReason, "duplicateDimension");
            }
        }
        EXPECT_EQ(drawn, 1);
        EXPECT_EQ(projection.result.projectedCount, 1);
        EXPECT_EQ(projection.result.omittedCount, 2);
        ASSERT_EQ(projection.entries.size(), 1u);
        EXPECT_EQ(projection.entries.front().record->id, "four");
    }
}

// A larger count that replaced the kept callout is the one a later count
// is held against: of 2, 4 and then 3 on one circle the 4 stays, though the
// 3 counts more than the 2 the circle first had.
TEST_F(SharedCircleCalloutsTest, ACountBelowTheOneThatReplacedTheFirstLeavesItStanding)
{
    const DimensionRecord two = callout("two", gp_Pnt(60, 30, 20), 10, 2);
    const DimensionRecord four = callout("four", gp_Pnt(60, 30, 10), 10, 4);
    const DimensionRecord three = callout("three", gp_Pnt(60, 30, 0), 10, 3);
    const std::vector<DimensionRecord> records { two, four, three };
    const DimensionProjection projection = project(records);
    EXPECT_EQ(outcome(projection.result),
        (std::vector<std::string> {
            "two duplicate duplicateDimension", "four projected", "three duplicate duplicateDimension" }));
    EXPECT_EQ(projection.result.projectedCount, 1);
    EXPECT_EQ(projection.result.omittedCount, 2);
    ASSERT_EQ(projection.entries.size(), 1u);
    EXPECT_EQ(projection.entries.front().record->id, "four");
    EXPECT_EQ(projection.result.dimensions[1].text, "4-Ø10");
}

// Only one circle with one size is one callout's: another size, another
// text beside the count (a blind hole's depth), or a centre
// more than a quarter millimetre away on the sheet is a callout of its own.
// A free prefix is the user's text, not a count.
TEST_F(SharedCircleCalloutsTest, AnotherSizeTextOrCircleKeepsItsCallout)
{
    const DimensionRecord plate = callout("plate", gp_Pnt(30, 20, 0), 10, 6);
    DimensionRecord larger = callout("larger", gp_Pnt(30, 20, 20), 12, 1);
    DimensionRecord blind = callout("blind", gp_Pnt(30, 20, 20), 10, 1);
    blind.style.suffix = QStringLiteral(" ↧8");
    // 0.3 mm and 0.2 mm from the plate's centre along the sheet's x, and
    // 0.2 mm along its y.
    const DimensionRecord beside = callout("beside", gp_Pnt(30.3, 20, 20), 10, 1);
    const DimensionRecord within = callout("within", gp_Pnt(30.2, 20, 20), 10, 1);
    const DimensionRecord withinY = callout("withinY", gp_Pnt(30, 20.2, 20), 10, 1);
    DimensionRecord prefixed = callout("prefixed", gp_Pnt(30, 20, 20), 10, 1);
    prefixed.style.prefix = QStringLiteral("2x ");

    const DimensionProjection projection = project({ plate, larger, blind, beside, within, withinY, prefixed });
    EXPECT_EQ(outcome(projection.result),
        (std::vector<std::string> { "plate projected", "larger projected", "blind projected", "beside projected",
            "within duplicate duplicateDimension", "withinY duplicate duplicateDimension", "prefixed projected" }));
    const QStringList texts { projection.result.dimensions[1].text, projection.result.dimensions[2].text,
        projection.result.dimensions[6].text };
    EXPECT_EQ(texts, (QStringList { "Ø12", "Ø10 ↧8", "2x Ø10" }));
}

// A 100 x 50 x 20 plate with six Ø10 holes through it along z, at x 20, 50
// and 80 and y 15 and 35, with what a case adds: a Ø10 pin standing on it
// at (35, 25), or a Ø10 hole along y through it at x 35, z 10.
TopoDS_Shape sixHolePlate(bool pin, bool sideHole)
{
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(100, 50, 20).Shape();
    for (const double x : { 20.0, 50.0, 80.0 }) {
        for (const double y : { 15.0, 35.0 }) {
            const gp_Ax2 axis(gp_Pnt(x, y, -1), gp_Dir(0, 0, 1));
            plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(axis, 5, 22).Shape()).Shape();
        }
    }
    if (pin) {
        const gp_Ax2 axis(gp_Pnt(35, 25, 15), gp_Dir(0, 0, 1));
        plate = BRepAlgoAPI_Fuse(plate, BRepPrimAPI_MakeCylinder(axis, 5, 15).Shape()).Shape();
    }
    if (sideHole) {
        const gp_Ax2 axis(gp_Pnt(35, -1, 10), gp_Dir(0, 1, 0));
        plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(axis, 5, 52).Shape()).Shape();
    }
    return plate;
}

// A reference to the part's circular edge centred at the point.
std::optional<GeometryReference> rimAt(const PartIndex& part, const gp_Pnt& centre)
{
    for (const EdgeRecord& edge : part.edges) {
        if (edge.isCircle && edge.circleCenter.Distance(centre) < 1e-6)
            return GeometryReference::fromShape(edge.edge, part.id + "/E" + QString::number(edge.index));
    }
    return std::nullopt;
}

// The plate's pattern callout names one hole, at (20, 15), and counts six:
// it stands for all six circles of the top view, so a nut's lone "Ø10" on
// any of them is left off, in either order, and one elsewhere stays. It
// speaks for the six only while the plate has no more Ø10 holes seen
// end-on than it counts: a callout counting five of six leaves the other
// circles to their own callouts, and a pin of the same diameter or a hole
// along another axis is no circle it counts.
TEST_F(SharedCircleCalloutsTest, APatternCalloutStandsForEveryCircleItCounts)
{
    struct Case {
        const char* name;
        bool pin;
        bool sideHole;
        int count;
        bool patternFirst;
        std::vector<std::string> expected; // the nuts', at (50, 35), (80, 15) and (50, 25)
    };
    const std::vector<std::string> leftOff { "on-hole duplicate duplicateDimension",
        "on-other-hole duplicate duplicateDimension", "between projected" };
    const std::vector<std::string> standing { "on-hole projected", "on-other-hole projected", "between projected" };
    const Case cases[] = {
        { "six of six, pattern first", false, false, 6, true, leftOff },
        { "six of six, nuts first", false, false, 6, false, leftOff },
        { "five of six", false, false, 5, true, standing },
        { "six and a pin", true, false, 6, true, leftOff },
        { "six and a side hole", false, true, 6, false, leftOff },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.clear();
        model.addPart("plate", "plate", sixHolePlate(c.pin, c.sideHole));
        DimensionRecord pattern = callout("pattern", gp_Pnt(), 10, c.count);
        pattern.measurementPoints.clear();
        const std::optional<GeometryReference> rim = rimAt(model.parts.front(), gp_Pnt(20, 15, 20));
        ASSERT_TRUE(rim.has_value());
        pattern.references = { *rim };
        const std::vector<DimensionRecord> nuts { callout("on-hole", gp_Pnt(50, 35, 24), 10, 1),
            callout("on-other-hole", gp_Pnt(80, 15, 24), 10, 1), callout("between", gp_Pnt(50, 25, 24), 10, 1) };
        std::vector<DimensionRecord> records = nuts;
        records.insert(c.patternFirst ? records.begin() : records.end(), pattern);
        const DimensionProjection projection = project(records);
        std::vector<std::string> lines = outcome(projection.result);
        const auto patternLine = c.patternFirst ? lines.begin() : lines.end() - 1;
        EXPECT_EQ(*patternLine, "pattern projected");
        lines.erase(patternLine);
        EXPECT_EQ(lines, c.expected);
        const int omitted = c.expected == leftOff ? 2 : 0;
        EXPECT_EQ(projection.result.omittedCount, omitted);
        EXPECT_EQ(projection.result.projectedCount, 4 - omitted);
        EXPECT_EQ(projection.entries.size(), std::size_t(4 - omitted));
        // The pattern's leader starts at the hole its record names.
        const ProjectedDimension& drawn = projection.result.dimensions[c.patternFirst ? 0 : 3];
        ASSERT_EQ(drawn.witnessPoints.size(), 1);
        EXPECT_EQ(drawn.witnessPoints.front(), QPointF(40, 135));
    }
}

// A bush 8 high standing on the plate (z 20 to 28), Ø16 outside, its bore of
// the given diameter on the vertical axis through (x, y).
TopoDS_Shape bushOver(double x, double y, double bore)
{
    const TopoDS_Shape body = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, 20), gp_Dir(0, 0, 1)), 8, 8).Shape();
    const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, 19), gp_Dir(0, 0, 1)), bore / 2, 10).Shape();
    return BRepAlgoAPI_Cut(body, hole).Shape();
}

// The top view's diameter callout on the part's smallest circle centred at
// the point (a bush's outer rim shares its bore's centre), measured as the
// hole command measures it.
std::optional<DimensionRecord> calloutOnRim(const PartIndex& part, const gp_Pnt& centre, const QString& id)
{
    const EdgeRecord* rim = nullptr;
    for (const EdgeRecord& edge : part.edges) {
        if (edge.isCircle && edge.circleCenter.Distance(centre) < 1e-6
            && (rim == nullptr || edge.circleRadius < rim->circleRadius))
            rim = &edge;
    }
    if (rim == nullptr)
        return std::nullopt;
    const MeasurementResult measured = measureDiameterLeader(rim->edge, part.id + "/E" + QString::number(rim->index));
    if (!measured.ok)
        return std::nullopt;
    DimensionRecord record = measured.record;
    record.id = id;
    record.placement.viewId = QStringLiteral("top");
    return record;
}

// A bush over each of the plate's six holes, read from one file with the
// plate, under the plate's "6-Ø10". At the sheet's one decimal every bore
// reads "Ø10", yet only a bore of the pattern's size, to the hundredth, is
// the size already shown on that circle; a bore a few hundredths over it
// (a reamed fit) is another size and keeps its callout. So on any of the
// six circles, the one the pattern's leader names too, whichever comes first.
TEST_F(SharedCircleCalloutsTest, ABushOverAPatternHoleKeepsItsCalloutOnlyForAnotherSize)
{
    struct Bush {
        const char* name;
        double x;
        double y;
        double bore;
        bool leftOff;
    };
    const Bush bushes[] = {
        { "bush 10.04", 50, 35, 10.04, false },
        { "bush 10", 80, 15, 10.0, true },
        // Just inside and just outside the half hundredth on either side.
        { "bush 10.004", 20, 35, 10.004, true },
        { "bush 10.006", 50, 15, 10.006, false },
        { "bush 9.996", 80, 35, 9.996, true },
        { "bush 9.994", 20, 15, 9.994, false },
    };
    std::vector<std::pair<QString, TopoDS_Shape>> parts { { "plate", sixHolePlate(false, false) } };
    for (const Bush& bush : bushes)
        parts.emplace_back(bush.name, bushOver(bush.x, bush.y, bush.bore));
    const QString path = test::tempPath("plate-and-bushes.stp");
    ASSERT_TRUE(test::writeNamedPartsStep(path, parts));
    const StepImportResult read = readStepFile(path, nullptr, {});
    ASSERT_FALSE(read.document.IsNull()) << read.error.toStdString();
    model.clear();
    addDocumentParts(model, read.document, read.freeShapes);
    ASSERT_EQ(model.parts.size(), 7u);
    auto partNamed = [this](const QString& name) -> const PartIndex* {
        for (const PartIndex& part : model.parts) {
            if (part.name == name)
                return &part;
        }
        return nullptr;
    };

    const PartIndex* plate = partNamed("plate");
    ASSERT_NE(plate, nullptr);
    std::optional<DimensionRecord> pattern = calloutOnRim(*plate, gp_Pnt(20, 15, 20), "pattern");
    ASSERT_TRUE(pattern.has_value());
    pattern->style.quantity = 6;
    std::vector<DimensionRecord> onBushes;
    std::vector<std::string> expected;
    for (const Bush& bush : bushes) {
        SCOPED_TRACE(bush.name);
        const PartIndex* part = partNamed(bush.name);
        ASSERT_NE(part, nullptr);
        const std::optional<DimensionRecord> record = calloutOnRim(*part, gp_Pnt(bush.x, bush.y, 28), bush.name);
        ASSERT_TRUE(record.has_value());
        EXPECT_NEAR(record->modelValue, bush.bore, 1e-9);
        onBushes.push_back(*record);
        expected.push_back(bush.name + std::string(bush.leftOff ? " duplicate duplicateDimension" : " projected"));
    }

    for (const bool patternFirst : { true, false }) {
        SCOPED_TRACE(patternFirst ? "pattern first" : "pattern last");
        std::vector<DimensionRecord> records = onBushes;
        records.insert(patternFirst ? records.begin() : records.end(), *pattern);
        const DimensionProjection projection = project(records);
        const DimensionLayoutResult& result = projection.result;
        std::vector<std::string> lines = outcome(result);
        const auto patternLine = patternFirst ? lines.begin() : lines.end() - 1;
        EXPECT_EQ(*patternLine, "pattern projected");
        lines.erase(patternLine);
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(result.projectedCount, 4);
        EXPECT_EQ(result.omittedCount, 3);
        EXPECT_EQ(projection.entries.size(), 4u);
        QStringList texts;
        for (const ProjectedDimension& d : result.dimensions)
            texts << d.text;
        EXPECT_EQ(texts.count("Ø10"), 6);
        EXPECT_EQ(texts.count("6-Ø10"), 1);
    }
}

} // namespace
} // namespace velto
