// What a re-run of an automatic dimensioning names of the user's work it
// replaced: each earlier record with what it had that its replacement under
// the same intent key lacks, and nothing for a record the run makes again
// as it was.
#include "console/ReplacedEdits.h"

#include "tests/console/QStringPrinter.h"

#include <gtest/gtest.h>

#include <functional>

namespace velto {
namespace {

// Checks the lines replacedEdits gives for the differences between earlier dimension records and
// the current list, and which records stillArranged counts as left in place. Most cases are rows
// of a table: two records that differ only by id are built, the row edits one or both, and the
// resulting lines are compared with the row's text. The later tests cover a record rewritten under
// its own id and places given by an arrangement, where the ids from stillArranged go into
// replacedEdits as its third argument.
const QString kKey = QStringLiteral("holes/0:1:1:1/E5/pos/x");

// Records built here share key and value and otherwise keep their defaults, so whatever a row
// reports comes from its own edit and not from the setup.
DimensionRecord made(const QString& id)
{
    DimensionRecord record;
    record.id = id;
    record.intentKey = kKey;
    record.modelValue = 25.0;
    return record;
}

TEST(ReplacedEdits, NamesWhatEachReplacedRecordHadOfTheUsers)
{
    struct Row {
        const char* name;
        // Gets both records, because many cases need the run's record changed too, to leave a
        // single difference between the pair.
        std::function<void(DimensionRecord& earlier, DimensionRecord& fresh)> edit;
        const char* line; // empty when nothing is named
    };
    // A line starts with the first eight characters of the earlier id, then those of the
    // replacement's id, the intent key and what was lost: ids 1a2b3c4d-... and 9f8e7d6c-... give
    // "1a2b3c4d -> 9f8e7d6c".
    const Row rows[] = {
        { "made again as it was", [](DimensionRecord&, DimensionRecord&) {}, "" },
        { "a tolerance",
            [](DimensionRecord& e, DimensionRecord&) {
                e.style.toleranceType = ToleranceType::Symmetrical;
                e.style.upperTolerance = 0.05;
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: tolerance" },
        // Each bound of a deviation on its own: the user's +0.2/0 or
        // +0.1/-0.05 where the run makes +0.1/0.
        { "only the upper deviation",
            [](DimensionRecord& e, DimensionRecord& f) {
                // The loop gives both records the same base, and the assignment after it makes the
                // one difference. Later rows use the same pattern, so a field added to the loop
                // stays neutral while one added after it changes the case.
                for (DimensionRecord* r : { &e, &f }) {
                    r->style.toleranceType = ToleranceType::Deviation;
                    r->style.upperTolerance = 0.1;
                }
                e.style.upperTolerance = 0.2;
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: tolerance" },
        { "only the lower deviation",
            [](DimensionRecord& e, DimensionRecord& f) {
                for (DimensionRecord* r : { &e, &f }) {
                    r->style.toleranceType = ToleranceType::Deviation;
                    r->style.upperTolerance = 0.1;
                }
                // The lower deviation is stored without its sign: 0.05 here is the -0.05 of
                // +0.1/-0.05. The fresh record keeps its default lower bound.
                e.style.lowerTolerance = 0.05;
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: tolerance" },
        { "only the kind of tolerance, the same bounds shown as limits",
            [](DimensionRecord& e, DimensionRecord& f) {
                for (DimensionRecord* r : { &e, &f }) {
                    r->style.toleranceType = ToleranceType::Deviation;
                    r->style.upperTolerance = 0.1;
                    r->style.lowerTolerance = 0.05;
                }
                // Both bounds stay equal at 0.1 and 0.05, so comparing numbers alone would miss
                // this edit.
                e.style.toleranceType = ToleranceType::Limits;
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: tolerance" },
        { "a fit class", [](DimensionRecord& e, DimensionRecord&) { e.style.toleranceClass = QStringLiteral("H7"); },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: tolerance" },
        { "a prefix", [](DimensionRecord& e, DimensionRecord&) { e.style.prefix = QStringLiteral("2x "); },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: text" },
        { "decimals",
            [](DimensionRecord& e, DimensionRecord&) {
                // The precision is held by the record and by its style. Both are changed, yet
                // "format" is expected once.
                e.precision = 3;
                e.style.precision = 3;
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: format" },
        { "another unit", [](DimensionRecord& e, DimensionRecord&) { e.style.lengthUnit = DimensionUnit::InchDecimal; },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: format" },
        // The style's name follows an edit; alone it is no edit.
        { "only the style's name",
            [](DimensionRecord& e, DimensionRecord&) { e.style.name = QStringLiteral("Custom"); }, "" },
        { "hidden", [](DimensionRecord& e, DimensionRecord&) { e.visible = false; },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: hidden" },
        { "pinned", [](DimensionRecord& e, DimensionRecord&) { e.placement.placementPinned = true; },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: pinned" },
        // A run that pins what it makes keeps the pin.
        { "pinned by the run",
            [](DimensionRecord& e, DimensionRecord& f) {
                // "pinned" is named only when the replacement lacks the pin; here both have it and
                // nothing else differs.
                e.placement.placementPinned = true;
                f.placement.placementPinned = true;
            },
            "" },
        // A record the run pins itself, moved by the user: the place tells.
        { "pinned by the run, text moved",
            [](DimensionRecord& e, DimensionRecord& f) {
                for (DimensionRecord* r : { &e, &f }) {
                    r->placement.placementPinned = true;
                    r->placement.hasTextPosition = true;
                    r->placement.textPosition = gp_Pnt(10.0, 20.0, 0.0);
                }
                // The text goes from y 20 to y 60. As both records are pinned, the loss is named
                // as "placement" and not as "pinned".
                e.placement.textPosition = gp_Pnt(10.0, 60.0, 0.0);
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: placement" },
        { "pinned by the run, text moved a micrometre",
            [](DimensionRecord& e, DimensionRecord& f) {
                for (DimensionRecord* r : { &e, &f }) {
                    r->placement.placementPinned = true;
                    r->placement.hasTextPosition = true;
                    r->placement.textPosition = gp_Pnt(10.0, 20.0, 0.0);
                }
                // A shift of 0.001 still counts as a move. Together with the nanometre row below,
                // this holds the comparison's tolerance between 1e-9 and 1e-3.
                e.placement.textPosition = gp_Pnt(10.0, 20.001, 0.0);
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: placement" },
        { "pinned by the run, placed on a side",
            [](DimensionRecord& e, DimensionRecord& f) {
                e.placement.placementPinned = true;
                f.placement.placementPinned = true;
                // The fresh record has no manual placement at all, so here the flag differs as
                // well as the side and the offset.
                e.placement.hasManualPlacement = true;
                e.placement.manualSide = QStringLiteral("top");
                e.placement.manualOffset = 40.0;
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: placement" },
        { "pinned by the run, another offset on the same side",
            [](DimensionRecord& e, DimensionRecord& f) {
                for (DimensionRecord* r : { &e, &f }) {
                    r->placement.placementPinned = true;
                    r->placement.hasManualPlacement = true;
                    r->placement.manualSide = QStringLiteral("top");
                    r->placement.manualOffset = 20.0;
                }
                // Side and flag agree; only the offset differs, 40 against 20.
                e.placement.manualOffset = 40.0;
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: placement" },
        { "pinned by the run, leader turned",
            [](DimensionRecord& e, DimensionRecord& f) {
                for (DimensionRecord* r : { &e, &f }) {
                    r->placement.placementPinned = true;
                    r->placement.hasDirection = true;
                }
                // Both records say they have a direction, but only the earlier one is turned to
                // the Y axis; the other keeps its default.
                e.placement.direction = gp_Dir(0.0, 1.0, 0.0);
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: placement" },
        { "pinned by the run, in another view",
            [](DimensionRecord& e, DimensionRecord& f) {
                e.placement.placementPinned = true;
                f.placement.placementPinned = true;
                // No position is set on either record, so the view id alone has to make the
                // difference.
                e.placement.viewId = QStringLiteral("top");
                f.placement.viewId = QStringLiteral("front");
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: placement" },
        // The same place computed again is no move.
        { "pinned by the run, the same place within a nanometre",
            [](DimensionRecord& e, DimensionRecord& f) {
                for (DimensionRecord* r : { &e, &f }) {
                    r->placement.placementPinned = true;
                    r->placement.hasTextPosition = true;
                    r->placement.textPosition = gp_Pnt(10.0, 20.0, 0.0);
                    r->placement.viewId = QStringLiteral("front");
                }
                // The y values differ by 1e-9, which has to pass as equal: an exact comparison of
                // the coordinates would report a move nobody made.
                e.placement.textPosition = gp_Pnt(10.0, 20.0 + 1e-9, 0.0);
            },
            "" },
        // The same two places on one side, the one shifted along its line.
        { "pinned by the run, same side and offset, another shift",
            [](DimensionRecord& e, DimensionRecord& f) {
                for (DimensionRecord* r : { &e, &f }) {
                    r->placement.placementPinned = true;
                    r->placement.hasManualPlacement = true;
                    r->placement.manualSide = QStringLiteral("top");
                    r->placement.manualOffset = 20.0;
                    r->placement.manualShift = 0.0;
                }
                // Side "top" and offset 20 are the same for both, so a comparison that left out
                // the shift of 15 against 0 would find nothing.
                e.placement.manualShift = 15.0;
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: placement" },
        // A run places what it makes again where it placed it before, so a
        // record elsewhere was put there, pinned or not.
        { "not pinned, text moved",
            [](DimensionRecord& e, DimensionRecord& f) {
                e.placement.hasTextPosition = true;
                e.placement.textPosition = gp_Pnt(10.0, 60.0, 0.0);
                // The fresh record also has a text position, left at its default point, so the
                // difference lies in the coordinates and not in the flag.
                f.placement.hasTextPosition = true;
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: placement" },
        { "not pinned, placement reset",
            [](DimensionRecord&, DimensionRecord& f) {
                // The reverse of the row above: the earlier record has no text position and the
                // fresh one does. Losing a reset is named like losing a move.
                f.placement.hasTextPosition = true;
                f.placement.textPosition = gp_Pnt(10.0, 60.0, 0.0);
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: placement" },
        { "arrows flipped", [](DimensionRecord& e, DimensionRecord&) { e.arrowMode = DimensionArrowMode::External; },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: arrows" },
        { "converted to a radius",
            [](DimensionRecord& e, DimensionRecord& f) {
                // Both kinds are set explicitly, so the row doesn't depend on the kind a new
                // record starts with.
                e.type = DimensionKind::Radius;
                f.type = DimensionKind::Diameter;
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: kind" },
        { "a tolerance and a pin",
            [](DimensionRecord& e, DimensionRecord&) {
                // Several losses share one line, separated by commas, with the tolerance before
                // the pin.
                e.style.toleranceType = ToleranceType::Deviation;
                e.style.upperTolerance = 0.1;
                e.style.lowerTolerance = 0.05;
                e.placement.placementPinned = true;
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: tolerance, pinned" },
        // Without a replacement (another position style) a style of its own
        // may hold edits: it is named.
        { "not made again, own style",
            [](DimensionRecord& e, DimensionRecord& f) {
                // The fresh record gets another key, so nothing in the current list matches the
                // earlier one by id or by key. The line then has no second id, and the style flag
                // is what gets named.
                f.intentKey = QStringLiteral("holes/0:1:1:1/E5/prog/x");
                e.styleOverride = true;
            },
            "1a2b3c4d (not made again) holes/0:1:1:1/E5/pos/x: own style" },
        { "not made again, as made",
            [](DimensionRecord&, DimensionRecord& f) { f.intentKey = QStringLiteral("holes/0:1:1:1/E5/prog/x"); }, "" },
        // A control character in a key is shown, not sent.
        { "a key with an escape code",
            [](DimensionRecord& e, DimensionRecord& f) {
                // The key holds a real escape character, while the expected text holds a backslash
                // followed by x1b. Both records get this key, otherwise the case would turn into
                // one that was not made again.
                e.intentKey = QStringLiteral("holes/\u001b[2J");
                f.intentKey = e.intentKey;
                e.visible = false;
            },
            "1a2b3c4d -> 9f8e7d6c holes/\\x1b[2J: hidden" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, so no edit carries over to the next one.
        DimensionRecord earlier = made(QStringLiteral("1a2b3c4d-0000-4000-8000-000000000001"));
        DimensionRecord fresh = made(QStringLiteral("9f8e7d6c-0000-4000-8000-000000000002"));
        row.edit(earlier, fresh);
        // Only the fresh record is in the current list. The ids differ, so the pair can be found
        // by the intent key alone.
        DimensionList current;
        current.append(fresh);
        const QStringList lines = replacedEdits({ earlier }, current);
        const QString expected = QString::fromUtf8(row.line);
        // An empty expectation means an empty list, not a list holding one empty string.
        EXPECT_EQ(lines, expected.isEmpty() ? QStringList() : QStringList { expected });
    }
}

// A run may rewrite a record in place under its id (an overall extent the
// profile run plans again): what the user had on it is named all the same,
// and a record the run did not touch is not.
TEST(ReplacedEdits, ARecordRewrittenUnderItsIdIsNamedWithItself)
{
    const QString id = QStringLiteral("7a8b9c0d-0000-4000-8000-000000000003");
    DimensionRecord moved = made(id);
    moved.intentKey = QStringLiteral("overall/length/z");
    moved.placement.hasTextPosition = true;
    moved.placement.textPosition = gp_Pnt(1.0, 2.0, 3.0);
    // Copied once the key and the first position are set, so the two share id and key and differ
    // only in the text position assigned next.
    DimensionRecord rewritten = moved;
    rewritten.placement.textPosition = gp_Pnt(0.0, 40.0, 11.75);
    // Another record with the same key, made later: the id decides.
    DimensionRecord other = made(QStringLiteral("5e6f7a8b-0000-4000-8000-000000000004"));
    // Given the key and the placement of `moved`, so pairing by key would compare equal places and
    // report nothing. The expected line therefore shows that the id was tried before the key.
    other.intentKey = moved.intentKey;
    other.placement = moved.placement;
    DimensionRecord untouched = made(QStringLiteral("0c1d2e3f-0000-4000-8000-000000000005"));
    // Pinned, so there is an edit that could be named; it is still in the list as it was, and no
    // line is expected for it.
    untouched.placement.placementPinned = true;

    DimensionList current;
    // Put in front of the rewritten record, so a search that took the first matching key would
    // stop at the wrong one.
    current.append(other);
    current.append(rewritten);
    current.append(untouched);
    EXPECT_EQ(replacedEdits({ moved, untouched }, current),
        QStringList { QStringLiteral("7a8b9c0d -> 7a8b9c0d overall/length/z: placement") });

    // With both records present unchanged under their ids, each is compared with itself and the
    // result is empty, although one has a text position and the other a pin.
    DimensionList unchanged;
    unchanged.append(moved);
    unchanged.append(untouched);
    EXPECT_EQ(replacedEdits({ moved, untouched }, unchanged), QStringList());
}

// A run lays out what it makes anew, and where depends on what else it
// made: a record still where the last arrangement left it lost no place of
// the user's, while one moved since did.
TEST(ReplacedEdits, OnlyAPlaceTheArrangementDidNotGiveIsTheUsers)
{
    // Earlier text at y 60, fresh text at y 80: the places differ in every row, so whether a line
    // appears depends on the arrangement alone.
    DimensionRecord earlier = made(QStringLiteral("1a2b3c4d-0000-4000-8000-000000000001"));
    earlier.placement.hasTextPosition = true;
    earlier.placement.textPosition = gp_Pnt(10.0, 60.0, 0.0);
    DimensionRecord fresh = made(QStringLiteral("9f8e7d6c-0000-4000-8000-000000000002"));
    fresh.placement.hasTextPosition = true;
    fresh.placement.textPosition = gp_Pnt(10.0, 80.0, 0.0);
    DimensionList current;
    current.append(fresh);

    // One recorded place equals the earlier record's own, the other has y 40 and so says that the
    // text was moved to 60 afterwards.
    DimensionPlacement arrangedThere = earlier.placement;
    DimensionPlacement arrangedElsewhere = earlier.placement;
    arrangedElsewhere.textPosition = gp_Pnt(10.0, 40.0, 0.0);
    const QString moved = QStringLiteral("1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: placement");
    const struct {
        const char* name;
        // The place the last arrangement gave, by record id. The last row files the matching place
        // under the fresh record's id, which must not excuse the earlier record.
        QHash<QString, DimensionPlacement> placements;
        QStringList lines;
    } rows[] = {
        { "where the arrangement left it", { { earlier.id, arrangedThere } }, {} },
        { "moved since the arrangement", { { earlier.id, arrangedElsewhere } }, { moved } },
        { "never arranged", {}, { moved } },
        { "another record arranged there", { { fresh.id, arrangedThere } }, { moved } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Holds the ids of the earlier records that are still where the map says. For those,
        // replacedEdits leaves the different place unnamed; with an empty set the move is
        // reported, as the "never arranged" row shows.
        const QSet<QString> arranged = stillArranged({ earlier }, row.placements);
        EXPECT_EQ(replacedEdits({ earlier }, current, arranged), row.lines);
    }
    // A pin is the user's whatever the arrangement did.
    earlier.placement.placementPinned = true;
    // The map holds exactly the record's present placement, pin included, so the place matches and
    // only the pin keeps the id out of the set.
    EXPECT_EQ(stillArranged({ earlier }, { { earlier.id, earlier.placement } }), QSet<QString>());
}

} // namespace
} // namespace velto
