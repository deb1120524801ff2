/*
 * Checks the exact JSON a drawing layout and its view placements write, and the geometry that
 * carries a view onto its rectangle on the sheet. The JSON tests build layouts by hand, partly
 * through the placement helper, and compare whole texts, so a renamed, missing or extra key fails.
 * The mapping tests are tables: a loop copies the rectangles of a row into a fresh
 * DrawingViewPlacement and compares the answer with millimetres worked out beforehand. No test
 * leaves state behind for another, so they can run in any order.
 */
#include "drawing/sheet/SheetLayout.h"
#include "drawing/sheet/ViewPlacementMapping.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace velto {
namespace {

// QJsonObject keeps its keys sorted, so the text doesn't depend on the order in which toJson
// inserts them. That is why the expected strings in these tests list keys alphabetically.
std::string compact(const QJsonObject& json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
}

// The keys come out sorted and joined by spaces, so one comparison covers both the names and their
// number.
std::string keys(const QJsonObject& json)
{
    return json.keys().join(QLatin1Char(' ')).toStdString();
}

// The model bounds are the same for every placement made here, 120 x 30 centred on the origin. The
// segment counts and foldParentId keep their defaults, and a test that needs others sets them
// afterwards.
DrawingViewPlacement placement(const QString& id, const QRectF& projected, const QRectF& sheet)
{
    DrawingViewPlacement p;
    p.id = id;
    p.modelBounds = QRectF(-60, -15, 120, 30);
    p.projectedBounds = projected;
    p.sheetBoundsMm = sheet;
    return p;
}

// The sheet's -1 by -1 is what a default QSizeF holds, while a default QRectF has zero width and
// height; both reach the JSON unchanged.
TEST(SheetLayoutJson, DefaultLayoutIsAnUnfittedA4)
{
    // What a failed fit hands on: no success, manual placement required, an
    // A4 portrait sheet of no size, 1:1, millimetres, third angle.
    EXPECT_EQ(compact(DrawingLayout().toJson()),
        R"({"fitStatus":"manualRequired","modelUnit":"mm",)"
        R"("scale":{"denominator":1,"factor":1,"label":"1:1","numerator":1},)"
        R"("sheet":{"heightMm":-1,"innerRect":{"heightMm":0,"widthMm":0,"xMm":0,"yMm":0},)"
        R"("orientation":"portrait","paperSize":"A4",)"
        R"("titleBlockRect":{"heightMm":0,"widthMm":0,"xMm":0,"yMm":0},)"
        R"("usableViewRect":{"heightMm":0,"widthMm":0,"xMm":0,"yMm":0},"widthMm":-1},)"
        R"("standard":{"displayName":"","id":"","projectionMethod":"third-angle"},"success":false,)"
        R"("validation":{"assignedDimensions":0,"hiddenDimensions":0,"totalDimensions":0,)"
        R"("unassignedDimensions":0,"warnings":[]},"views":[]})");
}

// The fields set here mostly differ from the defaults, so a writer that ignored one of them would
// show up as a default value in the JSON.
TEST(SheetLayoutJson, FittedLayoutWritesItsViewsInPlacementOrder)
{
    DrawingLayout layout;
    layout.success = true;
    SheetLayout& sheet = layout.sheetLayout;
    sheet.id = "jis-mechanical";
    sheet.displayName = "JIS Mechanical";
    sheet.projectionMethod = ProjectionMethod::FirstAngle;
    sheet.modelUnit = "in";
    // The rectangles come from the real layout function, so the A3 and landscape read back below
    // have passed through both computeSheetRects and toJson.
    sheet.sheetRects = computeSheetRects(DrawingStandard(), PaperSize::A3, SheetOrientation::Landscape);
    sheet.scale = { 1, 2 };
    sheet.fitStatus = DrawingFitStatus::Fit;
    // "top" stands before "front" on purpose for the check: output sorted by id would put them the
    // other way round.
    sheet.views
        = { placement("top", QRectF(), QRectF(50, 20, 60, 15)), placement("front", QRectF(), QRectF(50, 60, 60, 15)) };
    sheet.views[1].foldParentId = "top";
    // The counts add up, 2 assigned and 1 unassigned out of 3, and the hidden count stays at its
    // default 0, which must still be written.
    sheet.validation.totalDimensions = 3;
    sheet.validation.assignedDimensions = 2;
    sheet.validation.unassignedDimensions = 1;
    sheet.validation.warnings = { "unverifiedStandardSource", "unassignedView" };

    const QJsonObject json = layout.toJson();
    EXPECT_EQ(keys(json), "fitStatus modelUnit scale sheet standard success validation views");
    EXPECT_TRUE(json.value("success").toBool());
    EXPECT_EQ(json.value("fitStatus").toString().toStdString(), "fit");
    EXPECT_EQ(json.value("modelUnit").toString().toStdString(), "in");
    EXPECT_EQ(compact(json.value("standard").toObject()),
        R"({"displayName":"JIS Mechanical","id":"jis-mechanical","projectionMethod":"first-angle"})");
    EXPECT_EQ(json.value("scale").toObject().value("label").toString().toStdString(), "1:2");
    EXPECT_EQ(json.value("sheet").toObject().value("paperSize").toString().toStdString(), "A3");
    EXPECT_EQ(json.value("sheet").toObject().value("orientation").toString().toStdString(), "landscape");
    const QJsonArray views = json.value("views").toArray();
    // ASSERT stops the test here on a wrong count, because the lines below index both elements.
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(views[0].toObject().value("id").toString().toStdString(), "top");
    EXPECT_EQ(views[1].toObject().value("foldParentId").toString().toStdString(), "top");
    EXPECT_EQ(compact(json.value("validation").toObject()),
        R"({"assignedDimensions":2,"hiddenDimensions":0,"totalDimensions":3,"unassignedDimensions":1,)"
        R"("warnings":["unverifiedStandardSource","unassignedView"]})");
}

// View rectangles use the plain keys height, width, x and y, whereas the sheet's rectangles carry
// an Mm suffix. The two forms must not be merged without changing what readers of the JSON see.
TEST(SheetLayoutJson, ViewPlacementKeysAndRectanglesAsStored)
{
    DrawingViewPlacement principal = placement("front", QRectF(-50, -10, 100, 20), QRectF(30, 40, 50, 10));
    principal.projectedSegmentCount = 12;
    principal.visibleSegmentCount = 9;
    principal.hiddenSegmentCount = 3;
    EXPECT_EQ(compact(principal.toJson()),
        R"({"hiddenSegmentCount":3,"id":"front",)"
        R"("modelBounds":{"height":30,"width":120,"x":-60,"y":-15},)"
        R"("projectedBounds":{"height":20,"width":100,"x":-50,"y":-10},"projectedSegmentCount":12,)"
        R"("sheetBoundsMm":{"height":10,"width":50,"x":30,"y":40},"visibleSegmentCount":9})");
    // Seven keys, because foldParentId is left out while it is empty; the auxiliary view below
    // sets it and gets eight.
    EXPECT_EQ(principal.toJson().size(), 7);

    // The width of -20 is stored as given. The JSON must keep x 80 and width -20 rather than the
    // normalised x 60 and width 20.
    DrawingViewPlacement auxiliary = placement("aux-1", QRectF(), QRectF(80, 40, -20, 10));
    auxiliary.foldParentId = "front";
    const QJsonObject json = auxiliary.toJson();
    EXPECT_EQ(json.size(), 8);
    EXPECT_EQ(json.value("foldParentId").toString().toStdString(), "front");
    EXPECT_EQ(compact(json.value("sheetBoundsMm").toObject()), R"({"height":10,"width":-20,"x":80,"y":40})");
}

// Plain integers are cast so that values outside the enumeration can be tried too: 4 and -1 must
// both read as manualRequired. The table also ties 0 to 3 to their names, so reordering the
// enumerators fails here.
TEST(SheetLayoutJson, FitStatusNames)
{
    const std::pair<int, const char*> cases[] = { { 0, "fit" }, { 1, "splitRequired" }, { 2, "detailRequired" },
        { 3, "manualRequired" }, { 4, "manualRequired" }, { -1, "manualRequired" } };
    for (const auto& [value, name] : cases) {
        EXPECT_EQ(fitStatusName(static_cast<DrawingFitStatus>(value)).toStdString(), name) << value;
    }
}

// Two placements share the id "top", and comparing addresses shows that the first one is returned.
// The result points into sheet.views, so it is good only while that list stays unchanged. A
// different case or an empty id finds nothing here.
TEST(SheetLayoutJson, FindPlacementMatchesTheIdExactly)
{
    SheetLayout sheet;
    sheet.views = { placement("front", {}, {}), placement("top", {}, {}), placement("top", {}, {}) };
    EXPECT_EQ(sheet.findPlacement("top"), &sheet.views[1]);
    EXPECT_EQ(sheet.findPlacement("Top"), nullptr);
    EXPECT_EQ(sheet.findPlacement(""), nullptr);
}

// A point keeps its relative position: sheet x is the sheet's left edge plus the distance from the
// source's left edge times sheet width over source width. For "corner" that is 30 + (50 + 50) * 50
// / 100 = 80, and y stays at the top edge, 40, as the axis isn't flipped.
TEST(ViewPlacementMapping, MapsViewPointsIntoTheSheetRectangle)
{
    struct Case {
        const char* name;
        QRectF model, projected, sheet;
        QPointF point;
        bool maps;
        QPointF expected;
    };
    const QRectF model(-60, -15, 120, 30);
    // "model bounds" normalises to x -60, y -15, 120 x 30, so the origin lands at 60 * 60 / 120 =
    // 30 and 15 * 15 / 30 = 7.5. "thin sheet" shows that a width of 1e-8 counts as flat although
    // it isn't zero.
    const Case cases[] = {
        // Half size: the projected box 100 x 20 lands on 50 x 10 mm.
        { "corner", model, QRectF(-50, -10, 100, 20), QRectF(30, 40, 50, 10), { 50, -10 }, true, { 80, 40 } },
        { "centre", model, QRectF(-50, -10, 100, 20), QRectF(30, 40, 50, 10), { 0, 0 }, true, { 55, 45 } },
        // x and y scale on their own.
        { "stretched", model, QRectF(0, 0, 10, 10), QRectF(0, 0, 40, 20), { 5, 5 }, true, { 20, 10 } },
        // Without a projection the model bounds are the source, normalised.
        { "model bounds", QRectF(60, 15, -120, -30), QRectF(), QRectF(0, 0, 60, 15), { 0, 0 }, true, { 30, 7.5 } },
        { "flat sheet", model, QRectF(-50, -10, 100, 20), QRectF(30, 40, 50, 0), { 0, 0 }, false, {} },
        { "thin sheet", model, QRectF(-50, -10, 100, 20), QRectF(30, 40, 1e-8, 10), { 0, 0 }, false, {} },
        { "flat source", QRectF(0, 0, 100, 0), QRectF(), QRectF(30, 40, 50, 10), { 0, 0 }, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingViewPlacement p;
        p.modelBounds = c.model;
        p.projectedBounds = c.projected;
        p.sheetBoundsMm = c.sheet;
        // The odd start value reveals any write: when the mapping fails, out must still hold -7,
        // -7.
        QPointF out(-7, -7);
        EXPECT_EQ(mapViewPointToSheet(c.point, p, out), c.maps);
        const QPointF expected = c.maps ? c.expected : QPointF(-7, -7);
        EXPECT_NEAR(out.x(), expected.x(), 1e-12);
        EXPECT_NEAR(out.y(), expected.y(), 1e-12);
    }
}

// The projected width wins over the model width when there is one: the first row gives 50 / 100 =
// 0.5, not 50 / 200. A zero source width or a negative sheet width gives 1.0 instead of a zero
// division or a negative scale.
TEST(ViewPlacementMapping, SheetScaleIsSheetWidthOverSourceWidth)
{
    struct Case {
        QRectF model, projected, sheet;
        double scale;
    };
    const Case cases[] = {
        { QRectF(0, 0, 200, 50), QRectF(-50, -10, 100, 20), QRectF(30, 40, 50, 10), 0.5 },
        { QRectF(0, 0, 200, 50), QRectF(), QRectF(30, 40, 400, 100), 2.0 },
        { QRectF(0, 0, 0, 50), QRectF(), QRectF(30, 40, 50, 10), 1.0 },
        { QRectF(0, 0, 200, 50), QRectF(), QRectF(30, 40, -50, 10), 1.0 },
    };
    for (const Case& c : cases) {
        DrawingViewPlacement p;
        p.modelBounds = c.model;
        p.projectedBounds = c.projected;
        p.sheetBoundsMm = c.sheet;
        EXPECT_DOUBLE_EQ(p.sheetScale(), c.scale);
    }
}

// The arrow follows the line from the source's centre to the target's centre and stops where it
// enters the target grown by 3 mm on each side. For "beside" it runs from (30, 20) towards (120,
// 20) and meets the grown edge at 100 - 3 = 97.
TEST(ViewPlacementMapping, DirectionArrowPointsAtTheTargetFromOutside)
{
    struct Case {
        const char* name;
        QRectF target, source;
        bool drawn;
        QPointF tip;
        QPointF tail; // 10 mm back from the tip, towards the source's centre
    };
    // In "overlapping" the source's centre (30, 20) is already inside the grown target, which
    // begins at x 27. In "same centre" both centres are (20, 20), so there is no direction to
    // draw.
    const Case cases[] = {
        // Side by side: the tip 3 mm before the target's left edge.
        { "beside", QRectF(100, 10, 40, 20), QRectF(10, 10, 40, 20), true, { 97, 20 }, { 87, 20 } },
        // Stacked: the ray has no x movement and enters through the top.
        { "above", QRectF(0, 100, 20, 20), QRectF(0, 0, 20, 20), true, { 10, 97 }, { 10, 87 } },
        // Diagonal: from centre (10, 10) towards (70, 50), a 3:2 slope
        // (60, 40 over 72.1110255), entering the grown target through its
        // left side at x 57; the tail 8.3205029 left and 5.5470020 down.
        { "diagonal", QRectF(60, 40, 20, 20), QRectF(0, 0, 20, 20), true, { 57, 10 + 47.0 * 40.0 / 60.0 },
            { 48.6794971, 35.7863314 } },
        { "stored un-normalised", QRectF(140, 30, -40, -20), QRectF(10, 10, 40, 20), true, { 97, 20 }, { 87, 20 } },
        { "overlapping", QRectF(30, 10, 40, 20), QRectF(10, 10, 40, 20), false, {}, {} },
        { "same centre", QRectF(0, 0, 40, 40), QRectF(15, 15, 10, 10), false, {}, {} },
        { "empty target", QRectF(100, 10, 0, 20), QRectF(10, 10, 40, 20), false, {}, {} },
        // The source centre already lies within 3 mm of the target.
        { "too close", QRectF(3, 0, 10, 2), QRectF(0, 0, 2, 2), false, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingViewPlacement target;
        target.sheetBoundsMm = c.target;
        DrawingViewPlacement source;
        source.sheetBoundsMm = c.source;
        QPointF tail;
        QPointF tip;
        ASSERT_EQ(viewDirectionArrow(target, source, tail, tip), c.drawn);
        // When no arrow is drawn the test doesn't look at tail and tip, so their contents are left
        // open.
        if (!c.drawn) {
            continue;
        }
        EXPECT_NEAR(tip.x(), c.tip.x(), 1e-9);
        EXPECT_NEAR(tip.y(), c.tip.y(), 1e-9);
        // The tolerance is wider than for the tip because the diagonal tail is written with only
        // seven decimals.
        EXPECT_NEAR(tail.x(), c.tail.x(), 1e-7);
        EXPECT_NEAR(tail.y(), c.tail.y(), 1e-7);
    }
}

// The number after "aux-" picks the letter, 1 for A up to 26 for Z, and from 27 on the digits
// themselves are shown. Zero, negative or unreadable numbers and any other prefix, even "AUX-",
// give an empty text.
TEST(ViewPlacementMapping, AuxiliaryViewLetters)
{
    const std::pair<const char*, const char*> cases[]
        = { { "aux-1", "A" }, { "aux-3", "C" }, { "aux-26", "Z" }, { "aux-27", "27" }, { "aux-0", "" },
              { "aux--2", "" }, { "aux-abc", "" }, { "aux-", "" }, { "AUX-3", "" }, { "front", "" }, { "", "" } };
    for (const auto& [id, letter] : cases) {
        DrawingViewPlacement p;
        p.id = QString::fromUtf8(id);
        EXPECT_EQ(auxiliaryViewLetter(p).toStdString(), letter) << id;
    }
}

} // namespace
} // namespace velto
