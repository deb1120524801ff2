/*
 * Holds dimension layout results to the exact JSON they turn into, and checks the small queries
 * made on a projected dimension. Expected output is compared as text, either a whole compact
 * object or its list of keys, so a renamed, added or dropped key fails here. Small results are
 * built by hand, with no projection or solver run, then written with toJson(). The enum tables go
 * through raw integers, which ties the numeric values to their written names as well.
 */
#include "drawing/dimensions/DimensionLayoutResult.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

// QJsonObject keeps its keys sorted, so the expected strings below list keys alphabetically,
// whatever order the writer inserted them in. Whole doubles print without a fraction: 40.0 becomes
// 40.
std::string compact(const QJsonObject& json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
}

// Gives the key names in sorted order with one space between them, for checks where only the
// presence of keys matters and not their values.
std::string keys(const QJsonObject& json)
{
    return json.keys().join(QLatin1Char(' ')).toStdString();
}

// A 40 long horizontal dimension whose second arrow is always OutwardOpen. Only the first arrow's
// style varies, so a caller passing InwardOpen gets a mixed pair.
DimensionLineWork linearWork(ArrowStyle first)
{
    DimensionLineWork work;
    work.kind = LineWorkKind::Linear;
    // Points are taken two by two: (0, -1) to (0, -17) is one extension line, (40, -1) to (40,
    // -17) the other. Each passes the dimension line at y = -15 by 2.
    work.extensionLines = { { 0, -1 }, { 0, -17 }, { 40, -1 }, { 40, -17 } };
    work.lineStart = { 0, -15 };
    work.lineEnd = { 40, -15 };
    // The directions point away from the middle of the line: -x at the end x = 0, +x at the end x
    // = 40.
    work.arrows = { { { 0, -15 }, { -1, 0 }, first }, { { 40, -15 }, { 1, 0 }, ArrowStyle::OutwardOpen } };
    work.textAnchor = { 20, -17.2 };
    return work;
}

TEST(ProjectedDimensionJson, LinearDimensionWrittenInFull)
{
    ProjectedDimension dim;
    dim.sourceDimensionId = "d1";
    dim.viewId = "front";
    dim.type = "edge_length";
    dim.text = "40";
    dim.modelValue = 40.0;
    dim.modelUnit = "mm";
    dim.status = ProjectedDimensionStatus::Projected;
    dim.witnessPoints = { { 0, 0 }, { 40, 0 } };
    dim.textPoint = { 20, -15 };
    dim.sheetBounds = QRectF(-0.5, -20, 41, 20.5);
    dim.lineWork = linearWork(ArrowStyle::OutwardOpen);
    // Fields the JSON leaves out.
    dim.valueText = "40";
    // This and valueText are given values so that the exact comparison below would fail if either
    // were written out.
    dim.placementPinned = true;

    // The arrow count and style names are both derived from the arrows list. No omittedReason or
    // preferredLeaderDirectionMm appears, because neither was set on this dimension.
    EXPECT_EQ(compact(dim.toJson()),
        R"({"lineWork":{"arrowCount":2,"arrowStyles":["outwardOpen","outwardOpen"],"circlesMm":[],)"
        R"("extensionLinesMm":[{"xMm":0,"yMm":-1},{"xMm":0,"yMm":-17},{"xMm":40,"yMm":-1},{"xMm":40,"yMm":-17}],)"
        R"("kind":"linear","lineEndMm":{"xMm":40,"yMm":-15},"lineStartMm":{"xMm":0,"yMm":-15},)"
        R"("textAnchorMm":{"xMm":20,"yMm":-17.2},"textAngleDeg":0},)"
        R"("modelUnit":"mm","modelValue":40,)"
        R"("sheetBoundsMm":{"heightMm":20.5,"widthMm":41,"xMm":-0.5,"yMm":-20},)"
        R"("sourceDimensionId":"d1","status":"projected","text":"40","textPointMm":{"xMm":20,"yMm":-15},)"
        R"("type":"edge_length","viewId":"front",)"
        R"("witnessPointsMm":[{"xMm":0,"yMm":0},{"xMm":40,"yMm":0}]})");
}

// Starts from a default dimension, which writes 11 keys even with nothing filled in, then sets
// what brings in the two optional ones.
TEST(ProjectedDimensionJson, OptionalKeys)
{
    ProjectedDimension dim;
    EXPECT_EQ(keys(dim.toJson()),
        "lineWork modelUnit modelValue sheetBoundsMm sourceDimensionId status text textPointMm type viewId "
        "witnessPointsMm");

    dim.omittedReason = "viewNotFound";
    dim.hasPreferredLeaderDirection = true;
    dim.preferredLeaderDirection = { 0, -1 };
    const QJsonObject json = dim.toJson();
    // The 11 keys of the default dimension plus omittedReason and preferredLeaderDirectionMm.
    EXPECT_EQ(json.size(), 13);
    EXPECT_EQ(json.value("omittedReason").toString().toStdString(), "viewNotFound");
    EXPECT_EQ(compact(json.value("preferredLeaderDirectionMm").toObject()), R"({"xMm":0,"yMm":-1})");
    // A fresh record is unclassified until projection says otherwise.
    EXPECT_EQ(json.value("status").toString().toStdString(), "missingGeometry");
}

// A reader can rely on the same nine keys whatever the kind: fields that a kind has no use for are
// written as zeros or empty arrays instead of being left out.
TEST(ProjectedDimensionJson, LineWorkOfEveryKindHasEveryKey)
{
    const std::string all
        = "arrowCount arrowStyles circlesMm extensionLinesMm kind lineEndMm lineStartMm textAnchorMm textAngleDeg";
    DimensionLineWork none;
    EXPECT_EQ(keys(none.toJson()), all);
    EXPECT_EQ(compact(none.toJson()),
        R"({"arrowCount":0,"arrowStyles":[],"circlesMm":[],"extensionLinesMm":[],"kind":"none",)"
        R"("lineEndMm":{"xMm":0,"yMm":0},"lineStartMm":{"xMm":0,"yMm":0},"textAnchorMm":{"xMm":0,"yMm":0},)"
        R"("textAngleDeg":0})");

    DimensionLineWork progressive;
    progressive.kind = LineWorkKind::Progressive;
    progressive.circles = { { { 5, 6 }, 1.2 } };
    // The raw value 2 is written as "inwardOpen", the same name that 0 gets, so an unexpected
    // style still yields a readable one.
    progressive.arrows = { { { 1, 1 }, { 1, 0 }, static_cast<ArrowStyle>(2) } };
    progressive.textAngleDeg = -90;
    const QJsonObject json = progressive.toJson();
    EXPECT_EQ(keys(json), all);
    EXPECT_EQ(
        compact(json.value("circlesMm").toArray()[0].toObject()), R"({"centerMm":{"xMm":5,"yMm":6},"radiusMm":1.2})");
    EXPECT_EQ(json.value("arrowStyles").toArray()[0].toString().toStdString(), "inwardOpen");
    EXPECT_EQ(json.value("kind").toString().toStdString(), "progressive");
    EXPECT_EQ(json.value("textAngleDeg").toDouble(), -90.0);
}

// Casting from integers covers values at both ends of each range. Reordering the enumerators would
// change the name a number gives and fail here.
TEST(ProjectedDimensionJson, StatusKindAndArrowStyleNames)
{
    // 7 and -1 fall back to "missingGeometry", the name that belongs to 5.
    const std::pair<int, const char*> statuses[]
        = { { 0, "projected" }, { 1, "hidden" }, { 2, "dangling" }, { 3, "unassignedView" }, { 4, "viewNotFound" },
              { 5, "missingGeometry" }, { 6, "duplicate" }, { 7, "missingGeometry" }, { -1, "missingGeometry" } };
    for (const auto& [value, name] : statuses) {
        EXPECT_EQ(projectedDimensionStatusName(static_cast<ProjectedDimensionStatus>(value)).toStdString(), name)
            << value;
    }
    // Here the fallback for 4 and -1 is "none", the name of 0.
    const std::pair<int, const char*> kinds[]
        = { { 0, "none" }, { 1, "linear" }, { 2, "leader" }, { 3, "progressive" }, { 4, "none" }, { -1, "none" } };
    for (const auto& [value, name] : kinds) {
        EXPECT_EQ(lineWorkKindName(static_cast<LineWorkKind>(value)).toStdString(), name) << value;
    }
    const std::pair<int, const char*> styles[]
        = { { 0, "inwardOpen" }, { 1, "outwardOpen" }, { 2, "inwardOpen" }, { -1, "inwardOpen" } };
    for (const auto& [value, name] : styles) {
        EXPECT_EQ(arrowStyleName(static_cast<ArrowStyle>(value)).toStdString(), name) << value;
    }
}

TEST(ProjectedDimensionQueries, OutsideArrowsAndAdjustableLeaders)
{
    ProjectedDimension dim;
    dim.lineWork = linearWork(ArrowStyle::OutwardOpen);
    EXPECT_FALSE(dim.hasOutsideArrows());
    // One InwardOpen arrow of the two is enough, since the second is still OutwardOpen.
    dim.lineWork = linearWork(ArrowStyle::InwardOpen);
    EXPECT_TRUE(dim.hasOutsideArrows());
    // The arrow left over is the InwardOpen one, so the answer turns false because of the count
    // and not the style.
    dim.lineWork.arrows.removeLast();
    EXPECT_FALSE(dim.hasOutsideArrows()) << "one arrow";
    // Rebuilt to bring back both arrows, so that the kind is the only thing that differs from the
    // case that gave true.
    dim.lineWork = linearWork(ArrowStyle::InwardOpen);
    dim.lineWork.kind = LineWorkKind::Leader;
    EXPECT_FALSE(dim.hasOutsideArrows()) << "not linear";

    struct Case {
        const char* type;
        LineWorkKind kind;
        bool pinned;
        bool adjustable;
    };
    // Type, kind and pinning decide together. A "leader" stays adjustable when pinned, while
    // "radius" and "diameter_leader" lose it; "edge_length" drawn as a leader is not adjustable,
    // nor is a matching type whose line work is of another kind.
    const Case cases[] = {
        { "leader", LineWorkKind::Leader, true, true },
        { "leader", LineWorkKind::Leader, false, true },
        { "radius", LineWorkKind::Leader, false, true },
        { "radius", LineWorkKind::Leader, true, false },
        { "diameter", LineWorkKind::Leader, false, true },
        { "diameter_leader", LineWorkKind::Leader, false, true },
        { "diameter_leader", LineWorkKind::Leader, true, false },
        { "edge_length", LineWorkKind::Leader, false, false },
        { "radius", LineWorkKind::Linear, false, false },
        { "leader", LineWorkKind::None, false, false },
    };
    for (const Case& c : cases) {
        ProjectedDimension leader;
        leader.type = QString::fromUtf8(c.type);
        leader.lineWork.kind = c.kind;
        leader.placementPinned = c.pinned;
        EXPECT_EQ(leader.isAdjustableLeader(), c.adjustable)
            << c.type << " kind " << static_cast<int>(c.kind) << " pinned " << c.pinned;
    }
}

// With sizingText empty, layoutText() returns the full text; once it is set, the shorter "Ø10
// +0.1" replaces it for layout, while text itself is untouched.
TEST(ProjectedDimensionQueries, TextBoxesAreSizedFromTheSizingTextOnlyWhenThereIsOne)
{
    ProjectedDimension dim;
    dim.text = "Ø10 +0.1/-0.2";
    EXPECT_EQ(dim.layoutText().toStdString(), "Ø10 +0.1/-0.2");
    dim.sizingText = "Ø10 +0.1";
    EXPECT_EQ(dim.layoutText().toStdString(), "Ø10 +0.1");
    dim.status = ProjectedDimensionStatus::Projected;
    EXPECT_TRUE(dim.isProjected());
    dim.status = ProjectedDimensionStatus::Duplicate;
    EXPECT_FALSE(dim.isProjected());
}

TEST(LayoutResultJson, CountersCollisionsAndDimensionsInOrder)
{
    DimensionLayoutResult result;
    result.projectedCount = 1;
    result.omittedCount = 1;
    // The solver counters take the distinct values 1 to 15, so two counters written under each
    // other's keys would show up in the comparison.
    result.solver.textOverlapsRemaining = 1;
    result.solver.lineTextCollisions = 2;
    result.solver.leaderCrossings = 3;
    result.solver.leaderBaselineCrossings = 4;
    result.solver.leaderTextInsidePart = 5;
    result.solver.leaderTextClearanceViolations = 6;
    result.solver.linearTextInsidePart = 7;
    result.solver.dimensionLineThroughInk = 8;
    result.solver.offSheetRemaining = 9;
    result.solver.excessiveFlyouts = 10;
    result.solver.denseViews = 11;
    result.solver.chainViolations = 12;
    result.solver.containmentViolations = 13;
    result.solver.textsAwayFromLines = 14;
    result.solver.sharedLeaders = 15;
    // The second collision involves a single dimension. Its empty second id makes the writer leave
    // out the "b" key, as the expected string shows.
    result.solver.collisions
        = { { "textOverlap", "d1", "d2", "front" }, { "dimensionLineThroughInk", "d3", "", "top" } };
    // Deliberately not in alphabetical order, so sorting the warnings on output would be noticed.
    result.warnings = { "dimensionTextOverlap", "dimensionOffSheet" };
    result.crossViewCollisions = { "d1/d4" };
    ProjectedDimension first;
    first.sourceDimensionId = "d1";
    ProjectedDimension second;
    second.sourceDimensionId = "d0";
    // "d1" stands before "d0" to show that the array follows the list and is not sorted by id.
    result.dimensions = { first, second };

    const QJsonObject json = result.toJson();
    EXPECT_EQ(keys(json), "crossViewCollisions dimensions omittedCount projectedCount solver warnings");
    EXPECT_EQ(compact(json.value("solver").toObject()),
        R"({"chainViolations":12,"collisions":[{"a":"d1","b":"d2","kind":"textOverlap","view":"front"},)"
        R"({"a":"d3","kind":"dimensionLineThroughInk","view":"top"}],"containmentViolations":13,)"
        R"("denseViews":11,"dimensionLineThroughInk":8,"excessiveFlyouts":10,"leaderBaselineCrossings":4,)"
        R"("leaderCrossings":3,"leaderTextClearanceViolations":6,"leaderTextInsidePart":5,)"
        R"("lineTextCollisions":2,"linearTextInsidePart":7,"offSheetRemaining":9,"sharedLeaders":15,)"
        R"("textOverlapsRemaining":1,"textsAwayFromLines":14})");
    EXPECT_EQ(QJsonDocument(json.value("warnings").toArray()).toJson(QJsonDocument::Compact).toStdString(),
        R"(["dimensionTextOverlap","dimensionOffSheet"])");
    EXPECT_EQ(json.value("crossViewCollisions").toArray()[0].toString().toStdString(), "d1/d4");
    const QJsonArray dims = json.value("dimensions").toArray();
    ASSERT_EQ(dims.size(), 2);
    EXPECT_EQ(dims[0].toObject().value("sourceDimensionId").toString().toStdString(), "d1");
    EXPECT_EQ(dims[1].toObject().value("sourceDimensionId").toString().toStdString(), "d0");
    EXPECT_EQ(json.value("projectedCount").toInt(), 1);
    EXPECT_EQ(json.value("omittedCount").toInt(), 1);
}

// An empty result still writes every key, with 0 for counters and [] for lists, so a reader need
// not tell a missing counter from a zero one.
TEST(LayoutResultJson, EmptyResult)
{
    EXPECT_EQ(compact(DimensionLayoutResult().toJson()),
        R"({"crossViewCollisions":[],"dimensions":[],"omittedCount":0,"projectedCount":0,)"
        R"("solver":{"chainViolations":0,"collisions":[],"containmentViolations":0,"denseViews":0,)"
        R"("dimensionLineThroughInk":0,"excessiveFlyouts":0,"leaderBaselineCrossings":0,"leaderCrossings":0,)"
        R"("leaderTextClearanceViolations":0,"leaderTextInsidePart":0,"lineTextCollisions":0,)"
        R"("linearTextInsidePart":0,"offSheetRemaining":0,"sharedLeaders":0,"textOverlapsRemaining":0,)"
        R"("textsAwayFromLines":0},"warnings":[]})");
}

} // namespace
} // namespace velto
