/*
 * Sorts out what the reader left unused in a project's JSON, so that a later save does not
 * silently drop it. Each section is compared with a table of known names and types; what falls
 * outside goes into `out.keptMembers`, and one report gathers the descriptions until it is added
 * to the load notes at the end. Layout values get a second check by range, because a value may
 * have the right type and still be unusable. The title-block step looks at the template already
 * read into `out`, so that must be filled first.
 */
#include "project/ProjectKeptMembers.h"

#include "project/DimensionStyleJson.h"
#include "project/JsonValues.h"
#include "project/RecordKeptMembers.h"
#include "project/UnreadMembers.h"

#include <QJsonArray>

#include <cmath>
#include <optional>
#include <span>
#include <utility>

namespace velto {

namespace {

// These tables decide what counts as unknown: a member the reader learns to read must be listed
// here too, or it is kept and reported as foreign.
constexpr KnownMember kRootMembers[] = {
    { "format", JsonKind::Text },
    { "schemaVersion", JsonKind::WholeNumber },
    { "applicationVersion", JsonKind::Text },
    { "source", JsonKind::Object },
    { "globalStyle", JsonKind::Object },
    { "dimensions", JsonKind::Array },
    { "surfaceRoughness", JsonKind::Array },
    { "coordinateSystems", JsonKind::Array },
    { "activeCoordinateSystemId", JsonKind::Text },
    { "datums", JsonKind::Array },
    { "assemblyPartRelations", JsonKind::Array },
    { "holeDatumOverrides", JsonKind::Array },
    { "drawingSketch", JsonKind::Object },
    { "titleBlock", JsonKind::Object },
    { "drawingLayout", JsonKind::Object },
    { "thumbnail", JsonKind::Object },
};
constexpr KnownMember kSourceMembers[] = {
    { "fileName", JsonKind::Text },
    { "path", JsonKind::Text },
    { "sha256", JsonKind::Text },
    { "lengthUnit", JsonKind::Text },
};
constexpr KnownMember kTitleBlockMembers[] = {
    { "templateId", JsonKind::Text },
    { "templateSnapshot", JsonKind::Object },
    { "values", JsonKind::Object },
};
constexpr KnownMember kLayoutMembers[] = {
    { "paperOverride", JsonKind::WholeNumber },
    { "titleBlockWidthMm", JsonKind::Number },
    { "titleBlockHeightMm", JsonKind::Number },
    { "titleBlockGapMm", JsonKind::Number },
    { "viewOffsets", JsonKind::Array },
};

// Layout members of the right type that the reader still cannot use (a
// paper size 7, a title-block width without a height) are kept as the
// wrongly typed ones are; each is described here.
QStringList keepUnusableLayoutMembers(const QJsonObject& layout, QJsonObject& kept, QStringList& notes)
{
    QStringList described;
    // Keeps the value under its own name and describes it for the caller's report; nothing is
    // added to `notes` here.
    const auto unusable = [&](const char* key, const QString& why) {
        const QJsonValue value = layout.value(QLatin1String(key));
        kept.insert(QLatin1String(key), value);
        described << QStringLiteral("drawingLayout %1 %2 %3").arg(QLatin1String(key), jsonValueText(value), why);
    };
    // A missing paperOverride gives no integer and passes without a word; 0 and 4 are both
    // accepted.
    const std::optional<int> paper = jsonInteger(layout, QLatin1String("paperOverride"));
    if (paper && (*paper < 0 || *paper > 4))
        unusable("paperOverride", QStringLiteral("is no paper size from 0 to 4"));
    const auto positive
        = [](const QJsonValue& v) { return v.isDouble() && std::isfinite(v.toDouble()) && v.toDouble() > 0.0; };
    const QJsonValue width = layout.value(QLatin1String("titleBlockWidthMm"));
    const QJsonValue height = layout.value(QLatin1String("titleBlockHeightMm"));
    // Width and height are judged as a pair: with width 120 and height 0 both are kept and
    // described, although 120 alone would do.
    if (!(positive(width) && positive(height))) {
        for (const auto& [key, value] :
            { std::pair { "titleBlockWidthMm", width }, std::pair { "titleBlockHeightMm", height } }) {
            // A missing partner is undefined and skipped, and one of another type was already
            // caught by the type table, so neither is described a second time here.
            if (value.isDouble())
                unusable(key,
                    QStringLiteral("is not used: the title-block size needs a width and a height greater "
                                   "than 0"));
        }
    }
    const QJsonValue gap = layout.value(QLatin1String("titleBlockGapMm"));
    // Unlike the title-block size, a gap of exactly 0 is valid.
    if (gap.isDouble() && !(std::isfinite(gap.toDouble()) && gap.toDouble() >= 0.0))
        unusable("titleBlockGapMm", QStringLiteral("is below 0"));
    // The offsets are written again from what was read: one that cannot be
    // read is told, not kept.
    QStringList offsets;
    // Counted from 1 and raised before any skip, so the number told is the element's place in the
    // file's array.
    int position = 0;
    for (const QJsonValue& value : layout.value(QLatin1String("viewOffsets")).toArray()) {
        ++position;
        // An element that is no object becomes an empty one and so fails the view test: in [5,
        // {"view": "front"}] the note names element 1 with the value 5.
        const QJsonObject offset = value.toObject();
        if (offset.value(QLatin1String("view")).toString().isEmpty()) {
            offsets << QStringLiteral("element %1 %2 names no view and is left out")
                           .arg(position)
                           .arg(jsonValueText(value));
            continue;
        }
        for (const char* key : { "dx", "dy" }) {
            const QJsonValue shift = offset.value(QLatin1String(key));
            // A missing dx or dy is not reported; only one that is present with another type is,
            // and each of the two is tested by itself.
            if (!shift.isUndefined() && !shift.isDouble())
                offsets << QStringLiteral("element %1: %2, 0 is used")
                               .arg(position)
                               .arg(describeUnreadable(QLatin1String(key), shift, JsonKind::Number));
        }
    }
    if (!offsets.isEmpty())
        notes << QStringLiteral("The drawing layout's view offsets: %1, and the next save writes them as read")
                     .arg(offsets.join(QStringLiteral("; ")));
    return described;
}

} // namespace

void keepUnreadMembers(const QJsonObject& root, ProjectData& out)
{
    // Shared by all sections below and by the record pass, so it may be added to the notes only
    // after the last of them.
    UnreadReport report;
    ProjectData::KeptMembers& kept = out.keptMembers;
    UnreadMembers top = findUnreadMembers(root, kRootMembers);
    // Rewritten by every save: no value of the user's.
    top.unreadable.remove(QLatin1String("applicationVersion"));
    report.add(top, kRootMembers, QString());
    kept.root = top.unknown;
    // Wrongly typed members join the unknown ones in the same object, each under its original
    // name.
    for (auto it = top.unreadable.constBegin(); it != top.unreadable.constEnd(); ++it)
        kept.root.insert(it.key(), it.value());

    // The writer writes the source whole from the model; only what it does
    // not know of is kept.
    const UnreadMembers source = findUnreadMembers(root.value(QLatin1String("source")).toObject(), kSourceMembers);
    // Only the unknown members are passed on, with an empty second part, so a wrongly typed source
    // member is neither reported nor kept here.
    report.add(UnreadMembers { source.unknown, {} }, kSourceMembers, QStringLiteral("source"));
    kept.source = source.unknown;

    // The style is treated like the source: its wrongly typed members are left to
    // noteStyleMembers, which reports them without keeping them.
    const UnreadMembers style
        = findUnreadMembers(root.value(QLatin1String("globalStyle")).toObject(), dimensionStyleMembers());
    report.add(UnreadMembers { style.unknown, {} }, dimensionStyleMembers(), QStringLiteral("globalStyle"));
    kept.globalStyle = style.unknown;

    const QJsonObject titleBlock = root.value(QLatin1String("titleBlock")).toObject();
    const UnreadMembers title = findUnreadMembers(titleBlock, kTitleBlockMembers);
    report.add(title, kTitleBlockMembers, QStringLiteral("titleBlock"));
    kept.titleBlock = title.unknown;
    for (auto it = title.unreadable.constBegin(); it != title.unreadable.constEnd(); ++it)
        kept.titleBlock.insert(it.key(), it.value());
    // A title block without a field to show is not written at all: its id
    // and values would go with it.
    if (!titleBlock.isEmpty() && out.titleBlockTemplate.fields.empty()) {
        // Here the entire object is kept at the root, in addition to the leftovers in
        // kept.titleBlock. An absent title block, or one that is no object, converts to an empty
        // object and does not get here.
        kept.root.insert(QStringLiteral("titleBlock"), titleBlock);
        out.loadNotes << QStringLiteral("The title block's template has no field that could be read; the title "
                                        "block is not shown and is kept in the file as written");
    }

    const QJsonObject layout = root.value(QLatin1String("drawingLayout")).toObject();
    const UnreadMembers layoutMembers = findUnreadMembers(layout, kLayoutMembers);
    report.add(layoutMembers, kLayoutMembers, QStringLiteral("drawingLayout"));
    kept.drawingLayout = layoutMembers.unknown;
    for (auto it = layoutMembers.unreadable.constBegin(); it != layoutMembers.unreadable.constEnd(); ++it)
        kept.drawingLayout.insert(it.key(), it.value());
    // Must follow the assignment to kept.drawingLayout above, which would otherwise wipe out the
    // values this call inserts.
    report.unreadable << keepUnusableLayoutMembers(layout, kept.drawingLayout, out.loadNotes);
    keepUnreadRecordMembers(root, out, report);
    report.addTo(out.loadNotes);
}

void noteStyleMembers(const QString& owner, const QJsonObject& object, const DimensionStyle& read, QStringList& notes)
{
    // Needs both the JSON and the style read from it; an empty list adds no note, and nothing is
    // put into the kept members.
    const QStringList unreadable = unreadStyleMembers(object, read);
    if (!unreadable.isEmpty())
        notes << QStringLiteral("%1 cannot use these members and uses other values, which the next save writes in "
                                "their place: %2")
                     .arg(owner, unreadable.join(QStringLiteral("; ")));
}

} // namespace velto
