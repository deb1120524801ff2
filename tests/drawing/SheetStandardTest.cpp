/*
 * Checks how a drawing standard turns a paper size and orientation into the frame, title block and
 * usable rectangles, which orientations and scales it offers for a paper, and how these values
 * read as text and JSON. Most expectations are literal numbers for a default DrawingStandard, so
 * changing a default margin, paper or scale fails several tests together. Tests that need other
 * values change a local copy, which keeps them independent of each other. The last test ties the
 * placement limits declared elsewhere to the paper and scale lists, so neither side can change
 * alone.
 */
#include "core/DimensionLimits.h"
#include "core/DimensionStyle.h"
#include "drawing/arrangement/DimensionLaneSearch.h"
#include "drawing/sheet/DrawingStandard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace velto {
namespace {

// The unnamed namespace keeps this helper local, so the sheet layout tests can define one of the
// same name and still be linked into the same program.
std::string compact(const QJsonObject& json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
}

// A failure is reported at these lines and not at the caller's, so the text in what is needed to
// tell which rectangle was wrong.
void expectRect(const QRectF& actual, double x, double y, double w, double h, const char* what)
{
    EXPECT_DOUBLE_EQ(actual.x(), x) << what;
    EXPECT_DOUBLE_EQ(actual.y(), y) << what;
    EXPECT_DOUBLE_EQ(actual.width(), w) << what;
    EXPECT_DOUBLE_EQ(actual.height(), h) << what;
}

// Order and duplicates both survive in the joined text, so comparing one string checks the whole
// list.
std::string labels(const QList<DrawingScale>& scales)
{
    QStringList texts;
    for (const DrawingScale& scale : scales) {
        texts << scaleLabel(scale);
    }
    return texts.join(QLatin1Char(' ')).toStdString();
}

// Paper and orientation are plain integers so that rows can hold values outside the enumerations.
// The names are those expected after any fallback, not those of the input.
struct SheetCase {
    int paper;
    int orientation;
    const char* paperName;
    const char* orientationName;
    double width, height;
    double innerW, innerH; // inner rect always starts at (20, 10)
    double titleX, titleY; // title block always 180 x 56
    double usableH; // usable rect spans the inner width from (20, 10)
};

// Worked out from the paper table, the 20/10/10/10 frame margins, the 180 x 56
// title block and the 4 mm gap above it.
const SheetCase kSheets[] = {
    { 4, 0, "A4", "portrait", 210, 297, 180, 277, 20, 231, 217 },
    { 4, 1, "A4", "landscape", 297, 210, 267, 190, 107, 144, 130 },
    { 3, 0, "A3", "portrait", 297, 420, 267, 400, 107, 354, 340 },
    { 3, 1, "A3", "landscape", 420, 297, 390, 277, 230, 231, 217 },
    { 2, 0, "A2", "portrait", 420, 594, 390, 574, 230, 528, 514 },
    { 2, 1, "A2", "landscape", 594, 420, 564, 400, 404, 354, 340 },
    { 1, 0, "A1", "portrait", 594, 841, 564, 821, 404, 775, 761 },
    { 1, 1, "A1", "landscape", 841, 594, 811, 574, 651, 528, 514 },
    { 0, 0, "A0", "portrait", 841, 1189, 811, 1169, 651, 1123, 1109 },
    { 0, 1, "A0", "landscape", 1189, 841, 1159, 821, 999, 775, 761 },
    // Values outside the enumerations are laid out as A4 and portrait.
    { 7, 0, "A4", "portrait", 210, 297, 180, 277, 20, 231, 217 },
    { -1, 2, "A4", "portrait", 210, 297, 180, 277, 20, 231, 217 },
    { 0, 2, "A0", "portrait", 841, 1189, 811, 1169, 651, 1123, 1109 },
};

// A4 portrait as a worked row: the inner rectangle is 210 - 20 - 10 = 180 wide and 297 - 10 - 10 =
// 277 high. The title block sits in its lower right corner, at x 200 - 180 = 20 and y 287 - 56 =
// 231. The usable height ends 4 mm above it: 231 - 4 - 10 = 217.
TEST(SheetRects, EveryPaperAndOrientationOfTheDefaultStandard)
{
    const DrawingStandard standard;
    for (const SheetCase& c : kSheets) {
        // The raw numbers belong in the trace because three rows expect the same "A4 portrait" and
        // couldn't be told apart by name.
        SCOPED_TRACE(std::string(c.paperName) + " " + c.orientationName + " from " + std::to_string(c.paper) + "/"
            + std::to_string(c.orientation));
        const DrawingSheetRects rects = computeSheetRects(
            standard, static_cast<PaperSize>(c.paper), static_cast<SheetOrientation>(c.orientation));
        EXPECT_EQ(rects.sheet.paperName().toStdString(), c.paperName);
        EXPECT_EQ(orientationName(rects.sheet.orientation).toStdString(), c.orientationName);
        EXPECT_DOUBLE_EQ(rects.sheet.size.width(), c.width);
        EXPECT_DOUBLE_EQ(rects.sheet.size.height(), c.height);
        expectRect(rects.sheet.paperRect(), 0, 0, c.width, c.height, "paper");
        expectRect(rects.innerRect, 20, 10, c.innerW, c.innerH, "inner");
        expectRect(rects.titleBlockRect, c.titleX, c.titleY, 180, 56, "title block");
        expectRect(rects.usableViewRect, 20, 10, c.innerW, c.usableH, "usable");

        // The JSON carries the same numbers under the sheet's own names.
        const QJsonObject json = rects.toJson();
        EXPECT_EQ(json.value("paperSize").toString().toStdString(), c.paperName);
        EXPECT_EQ(json.value("orientation").toString().toStdString(), c.orientationName);
        EXPECT_DOUBLE_EQ(json.value("widthMm").toDouble(), c.width);
        EXPECT_DOUBLE_EQ(json.value("heightMm").toDouble(), c.height);
        EXPECT_DOUBLE_EQ(json.value("titleBlockRect").toObject().value("xMm").toDouble(), c.titleX);
        EXPECT_DOUBLE_EQ(json.value("usableViewRect").toObject().value("heightMm").toDouble(), c.usableH);
        EXPECT_DOUBLE_EQ(json.value("innerRect").toObject().value("widthMm").toDouble(), c.innerW);
    }
}

// The full text fixes the key names and the way whole numbers are written, which the value checks
// in the table test can't show. sheetToJson writes only the paper's own four keys; toJson puts the
// three rectangles beside them in the same object.
TEST(SheetRects, JsonTextOfAnA4PortraitSheet)
{
    const DrawingSheetRects rects = computeSheetRects(DrawingStandard(), PaperSize::A4, SheetOrientation::Portrait);
    EXPECT_EQ(compact(rects.toJson()),
        R"({"heightMm":297,"innerRect":{"heightMm":277,"widthMm":180,"xMm":20,"yMm":10},)"
        R"("orientation":"portrait","paperSize":"A4",)"
        R"("titleBlockRect":{"heightMm":56,"widthMm":180,"xMm":20,"yMm":231},)"
        R"("usableViewRect":{"heightMm":217,"widthMm":180,"xMm":20,"yMm":10},"widthMm":210})");
    EXPECT_EQ(compact(sheetToJson(rects.sheet)),
        R"({"heightMm":297,"orientation":"portrait","paperSize":"A4","widthMm":210})");
}

// Each margin has its own value, so mixing up two sides changes a result. On 420 x 297 the inner
// size is 420 - 5 - 7 = 408 by 297 - 6 - 8 = 283. The title block starts at 413 - 100 = 313 and
// 289 - 30 = 259, and the usable height is 259 - 2 - 6 = 251.
TEST(SheetRects, StandardValuesMoveTheRectangles)
{
    DrawingStandard standard;
    standard.frameMarginLeft = 5;
    standard.frameMarginTop = 6;
    standard.frameMarginRight = 7;
    standard.frameMarginBottom = 8;
    standard.titleBlockSize = QSizeF(100, 30);
    standard.titleBlockGap = 2;
    const DrawingSheetRects rects = computeSheetRects(standard, PaperSize::A3, SheetOrientation::Landscape);
    expectRect(rects.innerRect, 5, 6, 408, 283, "inner");
    expectRect(rects.titleBlockRect, 313, 259, 100, 30, "title block");
    expectRect(rects.usableViewRect, 5, 6, 408, 251, "usable");
}

// The title block stays anchored to the bottom of the frame and may run off the paper: 287 - 400 =
// -113. The usable height would then be -113 - 4 - 10 = -127 and is held at 0, so callers don't
// get a negative rectangle.
TEST(SheetRects, TitleBlockTallerThanTheFrameLeavesNoUsableHeight)
{
    DrawingStandard standard;
    standard.titleBlockSize = QSizeF(180, 400);
    const DrawingSheetRects rects = computeSheetRects(standard, PaperSize::A4, SheetOrientation::Portrait);
    expectRect(rects.titleBlockRect, 20, -113, 180, 400, "title block");
    expectRect(rects.usableViewRect, 20, 10, 180, 0, "usable");
}

// Larger papers reach further down the scale list: A4 ends at 1:2, A3 at 1:5, A2 at 1:10, and A1
// and A0 have it all. Order is checked as well, with portrait first only for A4. The unknown paper
// 7 gets the full list and landscape first, although computeSheetRects lays it out as A4.
TEST(SheetLists, OrientationsAndScalesPerPaper)
{
    const DrawingStandard standard;
    const std::string all = "5:1 2:1 1:1 1:2 1:5 1:10 1:20 1:50 1:100";
    struct Case {
        int paper;
        const char* orientations;
        std::string scales;
    };
    const Case cases[] = {
        { 4, "portrait landscape", "5:1 2:1 1:1 1:2" },
        { 3, "landscape portrait", "5:1 2:1 1:1 1:2 1:5" },
        { 2, "landscape portrait", "5:1 2:1 1:1 1:2 1:5 1:10" },
        { 1, "landscape portrait", all },
        { 0, "landscape portrait", all },
        { 7, "landscape portrait", all },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        QStringList orientations;
        for (SheetOrientation o : orientationsForPaper(standard, static_cast<PaperSize>(c.paper))) {
            orientations << orientationName(o);
        }
        EXPECT_EQ(orientations.join(QLatin1Char(' ')).toStdString(), c.orientations);
        EXPECT_EQ(labels(scalesForPaper(standard, static_cast<PaperSize>(c.paper))), c.scales);
    }

    // Papers are listed from the smallest to the largest and scales from the largest to the
    // smallest, so code that walks either list sees them in this order.
    QStringList papers;
    for (PaperSize paper : standard.paperSizes) {
        papers << paperSizeName(paper);
    }
    EXPECT_EQ(papers.join(QLatin1Char(' ')).toStdString(), "A4 A3 A2 A1 A0");
    EXPECT_EQ(labels(standard.scales), all);
}

// The result is the start of the standard's list up to and including the given scale. A scale that
// isn't in the list, such as 1:3, never ends the walk, so the whole list comes back and not an
// empty one.
TEST(SheetLists, ScalesUpToStopsAtTheFirstEqualScale)
{
    const DrawingStandard standard;
    EXPECT_EQ(labels(scalesUpTo(standard, { 5, 1 })), "5:1");
    EXPECT_EQ(labels(scalesUpTo(standard, { 1, 20 })), "5:1 2:1 1:1 1:2 1:5 1:10 1:20");
    // Equal value but not equal numbers: 2:4 is not 1:2.
    EXPECT_EQ(labels(scalesUpTo(standard, { 2, 4 })), "5:1 2:1 1:1 1:2 1:5 1:10 1:20 1:50 1:100");
    EXPECT_EQ(labels(scalesUpTo(standard, { 1, 3 })), "5:1 2:1 1:1 1:2 1:5 1:10 1:20 1:50 1:100");

    // The repeated 1:1 shows that the walk ends at the first match. For A4 it ends at 1:2, so the
    // second 1:1 behind it is dropped.
    DrawingStandard custom;
    custom.scales = { { 1, 1 }, { 1, 2 }, { 1, 1 } };
    EXPECT_EQ(labels(scalesUpTo(custom, { 1, 1 })), "1:1");
    EXPECT_EQ(labels(scalesForPaper(custom, PaperSize::A4)), "1:1 1:2");
}

// A scale is valid only when both numbers are positive, so -1:-2 is refused although its quotient
// would be 0.5. An invalid scale acts as 1:1 in factor and label, which also avoids dividing by
// zero for 2:0. Its JSON still carries the stored numerator and denominator, so there the label
// and the numbers can disagree.
TEST(DrawingScaleValues, ValidityFactorLabelAndJson)
{
    struct Case {
        int numerator, denominator;
        bool valid;
        double factor;
        const char* label;
        const char* json;
    };
    const Case cases[] = {
        { 1, 1, true, 1.0, "1:1", R"({"denominator":1,"factor":1,"label":"1:1","numerator":1})" },
        { 1, 2, true, 0.5, "1:2", R"({"denominator":2,"factor":0.5,"label":"1:2","numerator":1})" },
        { 5, 1, true, 5.0, "5:1", R"({"denominator":1,"factor":5,"label":"5:1","numerator":5})" },
        { 1, 100, true, 0.01, "1:100", R"({"denominator":100,"factor":0.01,"label":"1:100","numerator":1})" },
        { 0, 5, false, 1.0, "1:1", R"({"denominator":5,"factor":1,"label":"1:1","numerator":0})" },
        { 2, 0, false, 1.0, "1:1", R"({"denominator":0,"factor":1,"label":"1:1","numerator":2})" },
        { -1, -2, false, 1.0, "1:1", R"({"denominator":-2,"factor":1,"label":"1:1","numerator":-1})" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.numerator) + ":" + std::to_string(c.denominator));
        const DrawingScale scale { c.numerator, c.denominator };
        EXPECT_EQ(scale.isValid(), c.valid);
        EXPECT_DOUBLE_EQ(scale.factor(), c.factor);
        EXPECT_EQ(scaleLabel(scale).toStdString(), c.label);
        EXPECT_EQ(compact(scaleToJson(scale)), c.json);
    }
}

// Values outside an enumeration read as A4, portrait and third-angle. The tables also fix the
// integer behind each name, so reordering the enumerators fails here.
TEST(SheetNames, EnumerationTextsWithTheirFallbacks)
{
    const std::pair<int, const char*> papers[]
        = { { 0, "A0" }, { 1, "A1" }, { 2, "A2" }, { 3, "A3" }, { 4, "A4" }, { 5, "A4" }, { -1, "A4" } };
    for (const auto& [value, name] : papers) {
        EXPECT_EQ(paperSizeName(static_cast<PaperSize>(value)).toStdString(), name) << value;
    }
    const std::pair<int, const char*> orientations[]
        = { { 0, "portrait" }, { 1, "landscape" }, { 2, "portrait" }, { -1, "portrait" } };
    for (const auto& [value, name] : orientations) {
        EXPECT_EQ(orientationName(static_cast<SheetOrientation>(value)).toStdString(), name) << value;
    }
    const std::pair<int, const char*> methods[]
        = { { 0, "first-angle" }, { 1, "third-angle" }, { 2, "third-angle" }, { -1, "third-angle" } };
    for (const auto& [value, name] : methods) {
        EXPECT_EQ(projectionMethodName(static_cast<ProjectionMethod>(value)).toStdString(), name) << value;
    }
}

// The limits the commands and the dimension service hold placements to are
// what the drawing can hold: a line no farther out than the longest side of
// the largest paper reaches at the smallest scale, and the outermost lane of
// the widest arrangement still within that.
TEST(SheetLimits, PlacementLimitsAreWhatTheLargestSheetHolds)
{
    // The limits are compared with figures derived from the default standard, so adding a larger
    // paper or a smaller scale fails this test until the limits follow.
    const DrawingStandard standard;
    double longestSide = 0.0;
    for (PaperSize paper : standard.paperSizes) {
        // Both sides are compared, so the orientation asked for makes no difference to the longest
        // one.
        const QSizeF size = paperSizeMm(standard, paper, SheetOrientation::Landscape).size;
        longestSide = std::max({ longestSide, size.width(), size.height() });
    }
    // The start value lies far above the real factors, so the first scale replaces it. With an
    // empty scale list it would remain, and the check against 0.01 would fail.
    double smallestFactor = 1e9;
    for (const DrawingScale& scale : standard.scales)
        smallestFactor = std::min(smallestFactor, scale.factor());
    // The two literal checks come first to show which input moved if the derived limit below no
    // longer matches.
    EXPECT_DOUBLE_EQ(longestSide, 1189.0);
    EXPECT_DOUBLE_EQ(smallestFactor, 0.01);
    // At 1:100 a side of 1189 mm on paper covers 1189 / 0.01 = 118900 mm of the model, and the
    // limit must equal that.
    EXPECT_DOUBLE_EQ(kMaxViewDistance, longestSide / smallestFactor);
    // The farthest lane lies at the first line's offset plus the last lane index times the widest
    // spacing. It need only stay within the limit, so there may be room to spare.
    EXPECT_LE(DimensionStyle().firstLineOffset + kLastDimensionLane * kMaxArrangeSpacing, kMaxViewDistance);
}

} // namespace
} // namespace velto
