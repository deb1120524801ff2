// The dimension service is the last guard on positions: whoever calls it, a
// record whose placement no view or sheet can hold is never stored, the
// refusal says which number and its range, and everything stays as it was.
#include "core/DimensionLimits.h"
#include "core/DimensionService.h"
#include "core/DimensionStyle.h"

#include <gp.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace velto {
namespace {

// NaN compares false with both ends of a range, so a check written as "below the minimum or above
// the maximum" would let it pass. The rows using it hold the service to a check that refuses it as
// well.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Infinity survives arithmetic and would spread through a layout. It is tried apart from 1e308,
// which is finite and gets past a bare finiteness test.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds a record the service accepts, so a test that spoils one field knows that field caused the
// refusal. The text position 5, 6, 7 has three different numbers on purpose: the expected messages
// quote the unspoiled ones, as in "(nan, 6, 7)", which shows that each coordinate is printed in
// its own place.
DimensionRecord labelled(const QString& label)
{
    DimensionRecord record;
    record.id = "id-" + label;
    record.rationale = label;
    record.modelValue = 10.0;
    record.references.push_back(GeometryReference::fromPoint(gp_Pnt(), QStringLiteral("V1")));
    record.placement.textPosition = gp_Pnt(5, 6, 7);
    record.placement.hasTextPosition = true;
    return record;
}

// Everything a refused call could have touched: each record's identity and
// placement numbers (written exactly), the current style's name and both
// history depths.
QString state(const DimensionService& service)
{
    QStringList lines;
    for (const DimensionRecord& record : service.records()) {
        const DimensionPlacement& p = record.placement;
        // The first arg call fills %1 to %9 in one go; each later call fills the lowest marker
        // still left, so the order of the calls must follow the numbering from %10 to %15.
        // Seventeen significant digits tell any two different doubles apart, where the default six
        // would print 1000000000.5 and 1e9 alike.
        lines << QStringLiteral("%1 %2 text %3 %4 %5 (%6) flyout %7 (%8) plane %9 %10 %11 manual %12 %13 %14 pin %15")
                     .arg(record.id, record.rationale, QString::number(p.textPosition.X(), 'g', 17),
                         QString::number(p.textPosition.Y(), 'g', 17), QString::number(p.textPosition.Z(), 'g', 17),
                         QString::number(p.hasTextPosition), QString::number(p.flyout, 'g', 17),
                         QString::number(p.hasFlyout), QString::number(p.plane.Location().X(), 'g', 17))
                     .arg(p.plane.Location().Y())
                     .arg(p.plane.Location().Z())
                     .arg(p.manualOffset, 0, 'g', 17)
                     .arg(p.manualShift, 0, 'g', 17)
                     .arg(p.hasManualPlacement)
                     .arg(p.placementPinned);
    }
    // Only the name of the current style goes in here. Tests that spoil style fields compare the
    // full styles separately. The two depths reveal a refused call that pushed an undo step or
    // threw away the redo step.
    lines << QStringLiteral("style %1 undo %2 redo %3")
                 .arg(service.currentStyle().name)
                 .arg(service.undoDepth())
                 .arg(service.redoDepth());
    return lines.join('\n');
}

// One way to make a good placement unusable. spoil changes the placement in place, and says is
// looked for anywhere in the error, so it can leave out the text each call puts in front and may
// stop before the range.
struct Hostile {
    const char* name;
    std::function<void(DimensionPlacement&)> spoil;
    const char* says; // the field and range the refusal must name
};

const std::vector<Hostile>& hostilePlacements()
{
    // Two ranges are at work: model positions reach 1e9 mm either way, offsets and shifts along a
    // view only 118900 mm. The row with offset -1e9 separates them, since that number would be
    // allowed as a position. The row 1000000000.5 lies half a millimetre past the limit and must
    // be printed with all its digits, or the message would seem to refuse a number in range. The
    // flyout of 1e308 is refused although its flag is not set here: the number itself is checked.
    static const std::vector<Hostile> rows {
        { "text x NaN", [](DimensionPlacement& p) { p.textPosition.SetX(kNaN); },
            "the text position (nan, 6, 7) lies outside the range from -1000000000 to 1000000000 mm" },
        { "text y infinite", [](DimensionPlacement& p) { p.textPosition.SetY(kInf); },
            "the text position (5, inf, 7) lies outside the range from -1000000000 to 1000000000 mm" },
        { "text z -1e308", [](DimensionPlacement& p) { p.textPosition.SetZ(-1e308); },
            "the text position (5, 6, -1e+308) lies outside the range from -1000000000 to 1000000000 mm" },
        { "text just past the limit", [](DimensionPlacement& p) { p.textPosition.SetX(1000000000.5); },
            "the text position (1000000000.5, 6, 7) lies outside the range" },
        { "flyout NaN", [](DimensionPlacement& p) { p.flyout = kNaN; },
            "the flyout nan lies outside the range from -1000000000 to 1000000000 mm" },
        { "flyout 1e308 without its flag", [](DimensionPlacement& p) { p.flyout = 1e308; },
            "the flyout 1e+308 lies outside" },
        { "plane origin 1e308", [](DimensionPlacement& p) { p.plane.SetLocation(gp_Pnt(1e308, 0, 0)); },
            "the plane origin (1e+308, 0, 0) lies outside" },
        { "offset 1e308", [](DimensionPlacement& p) { p.manualOffset = 1e308; },
            "the offset from the view 1e+308 lies outside the range from -118900 to 118900 mm" },
        { "offset -1e9", [](DimensionPlacement& p) { p.manualOffset = -1e9; },
            "the offset from the view -1000000000 lies outside the range from -118900 to 118900 mm" },
        { "shift NaN", [](DimensionPlacement& p) { p.manualShift = kNaN; },
            "the shift along the view nan lies outside the range from -118900 to 118900 mm" },
    };
    return rows;
}

// A service with two stored records, an undo step behind them and one redo
// step ahead, so that a refusal that touched either history would show.
struct Stocked {
    DimensionService service;
    QString first;

    Stocked()
    {
        // The id is taken from the returned record, so the update roads use the id the service
        // really stored.
        first = service.commitDimension(labelled("a")).record.id;
        service.commitDimension(labelled("b"));
        service.commitDimension(labelled("c"));
        // The undo has to come last. It takes back "c", which leaves "a" and "b" stored, a redo
        // step waiting and first still naming a stored record.
        service.undo();
    }
};

TEST(DimensionLimits, EveryStoringRoadRefusesAPlacementOutOfRangeAndChangesNothing)
{
    using Road = std::function<QString(Stocked&, const DimensionRecord& bad)>;
    // Each road hands the bad record to one service method, checks that the method reports failure
    // and returns its error text. The loop below can then judge message and state the same way for
    // all six.
    const std::pair<const char*, Road> roads[] = {
        { "commitMeasurement",
            [](Stocked& s, const DimensionRecord& bad) {
                const MeasurementResult r = s.service.commitMeasurement(bad);
                EXPECT_FALSE(r.ok);
                return r.error;
            } },
        { "commitDimension",
            [](Stocked& s, const DimensionRecord& bad) {
                const MeasurementResult r = s.service.commitDimension(bad);
                EXPECT_FALSE(r.ok);
                return r.error;
            } },
        { "commitDimensionBatch",
            [](Stocked& s, const DimensionRecord& bad) {
                // The list starts out filled to show that a refused batch empties it; a caller
                // must not take old ids for newly stored ones.
                QStringList ids { "stale" };
                QString error;
                // The good record stands before the bad one. A batch that checked and stored one
                // record at a time would already have added "good" when it reached "bad", and the
                // state comparison would show it.
                EXPECT_FALSE(s.service.commitDimensionBatch({ labelled("good"), bad }, ids, error));
                EXPECT_TRUE(ids.isEmpty());
                return error;
            } },
        { "updateDimension",
            [](Stocked& s, const DimensionRecord& bad) {
                DimensionRecord edited = bad;
                // The record built by labelled carries an id of its own that the service does not
                // hold. With the id of a stored record the call cannot fail for want of a target,
                // so the placement has to be the reason.
                edited.id = s.first;
                QString error;
                EXPECT_FALSE(s.service.updateDimension(edited, &error));
                return error;
            } },
        { "amendDimension",
            [](Stocked& s, const DimensionRecord& bad) {
                DimensionRecord edited = bad;
                edited.id = s.first;
                QString error;
                EXPECT_FALSE(s.service.amendDimension(edited, &error));
                return error;
            } },
        { "replaceAllDimensions",
            [](Stocked& s, const DimensionRecord& bad) {
                std::vector<DimensionRecord> all(s.service.records().begin(), s.service.records().end());
                // Only the placement of the last record changes; ids and order stay as stored. The
                // refusal therefore cannot come from a missing or doubled record.
                all.back().placement = bad.placement;
                QString error;
                EXPECT_FALSE(s.service.replaceAllDimensions(std::move(all), &error));
                return error;
            } },
    };
    for (const Hostile& hostile : hostilePlacements()) {
        for (const auto& [road, call] : roads) {
            // The trace names row and road in every failure below, including those raised inside
            // the road's lambda, which would otherwise look the same for all 60 pairs.
            SCOPED_TRACE(std::string(hostile.name) + " through " + road);
            // A new service for each pair keeps a road that wrongly stores something from spoiling
            // the pairs after it.
            Stocked stocked;
            const QString before = state(stocked.service);
            DimensionRecord bad = labelled("bad");
            hostile.spoil(bad.placement);
            const QString error = call(stocked, bad);
            EXPECT_TRUE(error.contains(QLatin1String(hostile.says))) << error.toStdString();
            EXPECT_EQ(state(stocked.service), before);
        }
    }
}

TEST(DimensionLimits, ALeaderNoteWithItsTextOutOfRangeIsNotMade)
{
    Stocked stocked;
    const QString before = state(stocked.service);
    // The anchor point is good in all three calls, so only the text position can be at fault. The
    // last one, -1e10, is an ordinary finite number ten times past the limit. One service serves
    // all three, because each refusal must leave it equal to the same earlier state.
    for (const gp_Pnt& text : { gp_Pnt(kNaN, 0, 0), gp_Pnt(0, 1e308, 0), gp_Pnt(0, 0, -1e10) }) {
        const MeasurementResult note = stocked.service.addLeader(gp_Pnt(1, 2, 3), "V4", text, "C2");
        EXPECT_FALSE(note.ok);
        EXPECT_TRUE(note.error.contains(QLatin1String("the text position"))) << note.error.toStdString();
        EXPECT_EQ(state(stocked.service), before);
    }
}

TEST(DimensionLimits, PositionsAtTheLimitsAreStored)
{
    DimensionService service;
    DimensionRecord record = labelled("edge");
    // Both ends of both ranges belong to the range: a check with "less than" where "at most" is
    // meant would fail here. Each number sits exactly on its limit, -1e9 and 1e9 for positions,
    // -118900 and 118900 for offset and shift.
    record.placement.textPosition = gp_Pnt(-1e9, 1e9, 0);
    record.placement.flyout = -1e9;
    record.placement.manualOffset = -118900.0;
    record.placement.manualShift = 118900.0;
    const MeasurementResult stored = service.commitDimension(record);
    ASSERT_TRUE(stored.ok) << stored.error.toStdString();
    EXPECT_EQ(service.findDimension(stored.record.id)->placement.manualShift, 118900.0);
}

TEST(DimensionLimits, LoadingForgetsOnlyWhatIsOutOfRange)
{
    // Loading does not refuse a record as a commit does; it keeps the record and resets the part
    // that cannot be used. Here the text position is bad in x alone and goes as a whole, while the
    // flyout of 25 beside it is good and must stay.
    DimensionRecord far = labelled("far");
    far.placement.textPosition.SetX(-1e308);
    far.placement.flyout = 25.0;
    far.placement.hasFlyout = true;
    // Of the manual placement only the offset is out of range. Side, offset, flag and pin still go
    // together, because they describe one position.
    DimensionRecord pinned = labelled("pinned");
    pinned.placement.hasManualPlacement = true;
    pinned.placement.manualSide = "top";
    pinned.placement.manualOffset = 1e308;
    pinned.placement.placementPinned = true;
    // The counterpart with each of these fields in range: it shows that loading does not clear
    // manual placements, pins or planes that are fine.
    DimensionRecord good = labelled("good");
    good.placement.hasManualPlacement = true;
    good.placement.manualSide = "left";
    good.placement.manualOffset = 12.0;
    good.placement.placementPinned = true;
    good.placement.plane = gp_Pln(gp_Pnt(0, 0, 20), gp::DZ());
    good.placement.hasPlane = true;
    // A plane whose origin is out of range goes as a whole: kept as set, the
    // reset plane (the XY plane through the origin) would draw the dimension
    // where its geometry is not.
    DimensionRecord planar = labelled("planar");
    planar.placement.plane = gp_Pln(gp_Pnt(1e308, 0, 0), gp::DX());
    planar.placement.hasPlane = true;

    DimensionService service;
    service.loadDimensions({ far, pinned, good, planar }, DimensionStyle());
    // The assertion stops the test before the indexed reads below if a record was left out. Those
    // reads also rely on loading to keep the order of the list.
    ASSERT_EQ(service.records().size(), 4u);
    const DimensionPlacement& a = service.records()[0].placement;
    EXPECT_FALSE(a.hasTextPosition);
    EXPECT_EQ(a.textPosition.X(), 0.0);
    // What was in range stays.
    EXPECT_TRUE(a.hasFlyout);
    EXPECT_EQ(a.flyout, 25.0);
    // A pin without its side would hold the line nowhere: both go.
    const DimensionPlacement& b = service.records()[1].placement;
    EXPECT_FALSE(b.hasManualPlacement);
    EXPECT_FALSE(b.placementPinned);
    EXPECT_EQ(b.manualOffset, 0.0);
    EXPECT_TRUE(b.manualSide.isEmpty());
    // The text position of the same record was in range, so dropping the manual placement must not
    // take it along.
    EXPECT_TRUE(b.hasTextPosition);
    const DimensionPlacement& c = service.records()[2].placement;
    EXPECT_TRUE(c.hasManualPlacement);
    EXPECT_TRUE(c.placementPinned);
    EXPECT_EQ(c.manualOffset, 12.0);
    EXPECT_TRUE(c.hasPlane);
    EXPECT_EQ(c.plane.Location().Z(), 20.0);
    const DimensionPlacement& d = service.records()[3].placement;
    // Clearing the flag is what matters: a plane reset to its default with hasPlane still set
    // would be taken for a chosen plane.
    EXPECT_FALSE(d.hasPlane);
    EXPECT_TRUE(d.hasTextPosition);
}

TEST(DimensionLimits, DroppingSaysWhatItDropped)
{
    DimensionPlacement placement;
    placement.textPosition = gp_Pnt(0, kNaN, 0);
    placement.hasTextPosition = true;
    placement.manualShift = -2e5;
    placement.hasManualPlacement = true;
    // The placement is changed in place and one message comes back for each part dropped, the text
    // position before the shift. The messages quote the numbers as they were before the reset, so
    // the text has to be made first.
    const QStringList dropped = dropUnusablePlacement(placement);
    EXPECT_EQ(dropped,
        QStringList({ "the text position (0, nan, 0) lies outside the range from -1000000000 to 1000000000 mm",
            "the shift along the view -200000 lies outside the range from -118900 to 118900 mm" }));
    // What is left must pass the range check, and a second pass must find nothing more to drop.
    EXPECT_TRUE(placementRangeProblem(placement).isEmpty());
    EXPECT_TRUE(dropUnusablePlacement(placement).isEmpty());
}

// Style numbers and texts no sheet can show, one row each: the edit is
// refused on every road that changes a stored style, the refusal names the
// field and its range, and records, style and history stay as they were.
TEST(DimensionLimits, EveryEditRoadRefusesAStyleNumberOutOfRangeOrAControlCharacter)
{
    // Unlike the placement rows, says must match the very end of the error, so each row states the
    // field, its range and the refused value in full.
    struct Row {
        const char* name;
        std::function<void(DimensionStyle&)> spoil;
        const char* says;
    };
    // Sizes and line weights must be more than 0, while spacings, offsets and gaps may be 0; hence
    // the row with text height 0 and the row with first line offset -0.5. Several numbers lie just
    // past a limit, such as 100.5 against 100 or 10.01 against 10. The value is the one text that
    // may hold line feeds: its row has one before the ESC, yet the message must name U+001B and
    // not U+000A. The suffix has 257 characters, one more than allowed.
    const Row rows[] = {
        { "upper tolerance 1e308", [](DimensionStyle& s) { s.upperTolerance = 1e308; },
            "the upper tolerance must lie in the range from -1000 to 1000 mm, not 1e+308" },
        { "lower tolerance NaN", [](DimensionStyle& s) { s.lowerTolerance = kNaN; },
            "the lower tolerance must lie in the range from -1000 to 1000 mm, not nan" },
        { "lower tolerance -1000.001", [](DimensionStyle& s) { s.lowerTolerance = -1000.001; },
            "the lower tolerance must lie in the range from -1000 to 1000 mm, not -1000.001" },
        { "text height 0", [](DimensionStyle& s) { s.textHeightMm = 0.0; },
            "the text height must be more than 0 and at most 100 mm, not 0" },
        { "text height 100.5", [](DimensionStyle& s) { s.textHeightMm = 100.5; },
            "the text height must be more than 0 and at most 100 mm, not 100.5" },
        { "arrow size -1e308", [](DimensionStyle& s) { s.arrowSizeMm = -1e308; },
            "the arrow size must be more than 0 and at most 100 mm, not -1e+308" },
        { "line spacing infinite", [](DimensionStyle& s) { s.lineSpacing = kInf; },
            "the line spacing must lie in the range from 0 to 1000 mm, not inf" },
        { "first line offset -0.5", [](DimensionStyle& s) { s.firstLineOffset = -0.5; },
            "the first line offset must lie in the range from 0 to 1000 mm, not -0.5" },
        { "DXF gap 1e308", [](DimensionStyle& s) { s.dxfDimensionLineGap = 1e308; },
            "the DXF dimension line gap must lie in the range from 0 to 1000 mm, not 1e+308" },
        { "line weight 10.01", [](DimensionStyle& s) { s.visibleLineWeightMm = 10.01; },
            "the visible line weight must be more than 0 and at most 10 mm, not 10.01" },
        { "arrow in the view 1000.5 px", [](DimensionStyle& s) { s.arrowSizePixels = 1000.5; },
            "the arrow size in the 3D view must be more than 0 and at most 1000 px, not 1000.5" },
        { "prefix with BEL", [](DimensionStyle& s) { s.prefix = QStringLiteral("\u0007X"); },
            "the prefix holds the control character U+0007; a stored text may hold none" },
        { "below text with a line feed", [](DimensionStyle& s) { s.belowText = QStringLiteral("a\nb"); },
            "the below text holds the control character U+000A; a stored text may hold none" },
        { "symbol with NUL", [](DimensionStyle& s) { s.valueSymbol = QString(QChar(0)); },
            "the symbol holds the control character U+0000; a stored text may hold none" },
        { "value with ESC", [](DimensionStyle& s) { s.valueOverride = QStringLiteral("two\nlines\u001b[0m"); },
            "the value holds the control character U+001B; a stored text may hold none but line feeds" },
        { "suffix of 257 characters", [](DimensionStyle& s) { s.suffix = QString(257, QLatin1Char('S')); },
            "the suffix holds 257 characters, more than the 256 a dimension text may hold" },
    };
    using Road = std::function<QString(Stocked&, const DimensionStyle& bad)>;
    const std::pair<const char*, Road> roads[] = {
        { "updateDimension",
            [](Stocked& s, const DimensionStyle& bad) {
                // Starting from a copy of the stored record leaves its id, references and
                // placement alone, so the style is the only thing the service can object to.
                DimensionRecord edited = *s.service.findDimension(s.first);
                edited.style = bad;
                QString error;
                EXPECT_FALSE(s.service.updateDimension(edited, &error));
                return error;
            } },
        { "amendDimension",
            [](Stocked& s, const DimensionStyle& bad) {
                DimensionRecord edited = *s.service.findDimension(s.first);
                edited.style = bad;
                QString error;
                EXPECT_FALSE(s.service.amendDimension(edited, &error));
                return error;
            } },
        { "replaceAllDimensions",
            [](Stocked& s, const DimensionStyle& bad) {
                std::vector<DimensionRecord> all(s.service.records().begin(), s.service.records().end());
                all.back().style = bad;
                QString error;
                EXPECT_FALSE(s.service.replaceAllDimensions(std::move(all), &error));
                return error;
            } },
        { "replaceAllDimensions with a new record",
            [](Stocked& s, const DimensionStyle& bad) {
                std::vector<DimensionRecord> all(s.service.records().begin(), s.service.records().end());
                // A new record has no stored style to be compared with, so a check limited to
                // fields that changed in existing records would miss it.
                DimensionRecord added = labelled("new");
                added.style = bad;
                all.push_back(added);
                QString error;
                EXPECT_FALSE(s.service.replaceAllDimensions(std::move(all), &error));
                return error;
            } },
        { "setCurrentStyle",
            [](Stocked& s, const DimensionStyle& bad) {
                QString error;
                EXPECT_FALSE(s.service.setCurrentStyle(bad, true, &error));
                return error;
            } },
    };
    // Collects the current style first and then the style of each record, in full. state() would
    // not notice a changed tolerance or prefix, since it writes only the current style's name.
    const auto styles = [](const DimensionService& service) {
        std::vector<DimensionStyle> all { service.currentStyle() };
        for (const DimensionRecord& record : service.records())
            all.push_back(record.style);
        return all;
    };
    for (const Row& row : rows) {
        for (const auto& [road, call] : roads) {
            SCOPED_TRACE(std::string(row.name) + " through " + road);
            Stocked stocked;
            const QString before = state(stocked.service);
            const std::vector<DimensionStyle> stylesBefore = styles(stocked.service);
            // The bad style starts as a copy of the current one, which leaves the row's single
            // change as the only value out of range.
            DimensionStyle bad = stocked.service.currentStyle();
            row.spoil(bad);
            const QString error = call(stocked, bad);
            EXPECT_TRUE(error.endsWith(QLatin1String(row.says))) << error.toStdString();
            EXPECT_EQ(state(stocked.service), before);
            EXPECT_TRUE(styles(stocked.service) == stylesBefore);
        }
    }
}

// The ends of every range are stored; a note keeps its line feeds; and a
// number or text an older file left out of range blocks no edit of another
// field, while a change of that very field is checked.
TEST(DimensionLimits, StyleValuesInRangeAndOlderValuesLeftAloneAreStored)
{
    DimensionService service;
    const QString id = service.commitDimension(labelled("edge")).record.id;
    DimensionRecord edited = *service.findDimension(id);
    edited.style.toleranceType = ToleranceType::Limits;
    edited.style.upperTolerance = 1000.0;
    edited.style.lowerTolerance = -1000.0;
    edited.style.textHeightMm = 100.0;
    // Zero is a valid line spacing, though the same number is refused as a text height.
    edited.style.lineSpacing = 0.0;
    edited.style.dxfDimensionLineGap = 1000.0;
    // Characters far outside ASCII, here U+2300 and a Hebrew letter, are no control characters and
    // must be accepted.
    edited.style.prefix = QStringLiteral("\u2300 \u05e2");
    QString error;
    ASSERT_TRUE(service.updateDimension(edited, &error)) << error.toStdString();

    // The text of a leader note is stored as the value of its style, which is why it may hold line
    // feeds and why the next refusal speaks of "the value".
    const MeasurementResult note = service.addLeader(gp_Pnt(1, 2, 3), "V4", gp_Pnt(5, 6, 7), "SEE NOTE\n2 PLACES");
    ASSERT_TRUE(note.ok) << note.error.toStdString();
    EXPECT_EQ(note.record.style.valueOverride, "SEE NOTE\n2 PLACES");
    const MeasurementResult escaped = service.addLeader(gp_Pnt(1, 2, 3), "V4", gp_Pnt(5, 6, 7), "\u001b[2J");
    EXPECT_FALSE(escaped.ok);
    // Here the whole error is compared, including the opening words that the tests above leave
    // open.
    EXPECT_EQ(escaped.error,
        "Dimension not stored: the value holds the control character U+001B; a stored text may hold none but line "
        "feeds");

    DimensionRecord older = labelled("older");
    // Two style values are out of range at once, a number and a text, so the edit below succeeds
    // only if both are left alone.
    older.style.upperTolerance = 1e308;
    older.style.suffix = QStringLiteral("\u0007");
    DimensionService loaded;
    loaded.loadDimensions({ older }, DimensionStyle());
    DimensionRecord moved = loaded.records().front();
    // The prefix belongs to the same style as the two bad values. The check has to compare field
    // by field with the stored record; checking the whole style as soon as anything in it differs
    // would refuse this edit.
    moved.style.prefix = QStringLiteral("2x ");
    moved.placement.textPosition = gp_Pnt(1, 1, 1);
    ASSERT_TRUE(loaded.updateDimension(moved, &error)) << error.toStdString();
    // The stored 1e308 was already out of range, but infinity is a different number, so the field
    // counts as changed and is checked. The error must name the upper tolerance, not the suffix,
    // which still holds its old control character unchanged.
    moved.style.upperTolerance = kInf;
    EXPECT_FALSE(loaded.updateDimension(moved, &error));
    EXPECT_TRUE(error.endsWith("the upper tolerance must lie in the range from -1000 to 1000 mm, not inf"))
        << error.toStdString();
}

} // namespace
} // namespace velto
