// What a re-run of an automatic dimensioning names of the user's work it
// replaced: each earlier record with what it had that its replacement under
// the same intent key lacks, and nothing for a record the run makes again
// as it was.
#include "console/ReplacedEdits.h"

#include <gtest/gtest.h>

#include <functional>

namespace velto {
namespace {

const QString kKey = QStringLiteral("holes/0:1:1:1/E5/pos/x");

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
        std::function<void(DimensionRecord& earlier, DimensionRecord& fresh)> edit;
        const char* line; // empty when nothing is named
    };
    const Row rows[] = {
        { "made again as it was", [](DimensionRecord&, DimensionRecord&) {}, "" },
        { "a tolerance",
            [](DimensionRecord& e, DimensionRecord&) {
                e.style.toleranceType = ToleranceType::Symmetrical;
                e.style.upperTolerance = 0.05;
            },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: tolerance" },
        { "a fit class", [](DimensionRecord& e, DimensionRecord&) { e.style.toleranceClass = QStringLiteral("H7"); },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: tolerance" },
        { "a prefix", [](DimensionRecord& e, DimensionRecord&) { e.style.prefix = QStringLiteral("2x "); },
            "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: text" },
        { "decimals",
            [](DimensionRecord& e, DimensionRecord&) {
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
                e.placement.placementPinned = true;
                f.placement.placementPinned = true;
            },
            "" },
        { "a tolerance and a pin",
            [](DimensionRecord& e, DimensionRecord&) {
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
                f.intentKey = QStringLiteral("holes/0:1:1:1/E5/prog/x");
                e.styleOverride = true;
            },
            "1a2b3c4d (not made again) holes/0:1:1:1/E5/pos/x: own style" },
        { "not made again, as made",
            [](DimensionRecord&, DimensionRecord& f) { f.intentKey = QStringLiteral("holes/0:1:1:1/E5/prog/x"); }, "" },
        // A control character in a key is shown, not sent.
        { "a key with an escape code",
            [](DimensionRecord& e, DimensionRecord& f) {
                e.intentKey = QStringLiteral("holes/\u001b[2J");
                f.intentKey = e.intentKey;
                e.visible = false;
            },
            "1a2b3c4d -> 9f8e7d6c holes/\\x1b[2J: hidden" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DimensionRecord earlier = made(QStringLiteral("1a2b3c4d-0000-4000-8000-000000000001"));
        DimensionRecord fresh = made(QStringLiteral("9f8e7d6c-0000-4000-8000-000000000002"));
        row.edit(earlier, fresh);
        DimensionList current;
        current.append(fresh);
        const QStringList lines = replacedEdits({ earlier }, current);
        const QString expected = QString::fromUtf8(row.line);
        EXPECT_EQ(lines, expected.isEmpty() ? QStringList() : QStringList { expected });
    }
}

} // namespace
} // namespace velto
