/*
 * Rewrites the JSON reply of a dimension check as lines of translated text. text takes the
 * report's sections in a fixed order: missing slots, redundant dimensions, issues, then the layout
 * of the sheet. The tables turn the report's keys into words, and slots or views they lack are
 * shown as they stand. One Namer per call turns dimension ids and feature keys into readable
 * names; it points into the record list, which must outlive it. A reply that is no JSON object
 * goes to ResultNotes::word instead.
 */
#include "app/DimensionCheckReport.h"

#include "app/AutoDimensionSummary.h"
#include "core/DimensionRecord.h"
#include "core/DimensionValueText.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <map>
#include <vector>

namespace {

// At most this many dimensions or features are named in one sentence.
constexpr int kNamedInASentence = 6;

using velto::DimensionRecord;

// The record checks and the audit's kinds of issue, as the report names
// them, with the window's sentence for each (%1 how many, %2 which).
struct IssueKind {
    // Compared exactly with the "kind" of an issue in the report.
    const char* kind;
    // The untranslated source text; issueSentence translates it when it is needed.
    const char* sentence;
};

// QT_TRANSLATE_NOOP marks a text for the translation tools and leaves it unchanged, so the table
// can be built before any translator is installed. The order here has no effect on the output, as
// the issues follow the report's order.
const IssueKind kIssueKinds[] = {
    { "duplicate", QT_TRANSLATE_NOOP("DimensionCheckReport", "%1 dimension(s) repeat another dimension: %2") },
    { "dangling", QT_TRANSLATE_NOOP("DimensionCheckReport", "%1 dimension(s) lost the geometry they measure: %2") },
    { "invalid", QT_TRANSLATE_NOOP("DimensionCheckReport", "%1 dimension(s) are not valid: %2") },
    { "invalid_owner",
        QT_TRANSLATE_NOOP("DimensionCheckReport", "%1 dimension(s) belong to a part the model does not have: %2") },
    { "coordinate_system_unverified",
        QT_TRANSLATE_NOOP(
            "DimensionCheckReport", "%1 dimension(s) name a coordinate system that could not be checked: %2") },
    { "missing_coordinate_system",
        QT_TRANSLATE_NOOP("DimensionCheckReport",
            "%1 feature dimension(s) are not tied to the coordinate system of their part: %2") },
    { "dangling_coordinate_system",
        QT_TRANSLATE_NOOP("DimensionCheckReport", "%1 dimension(s) name a coordinate system that does not exist: %2") },
    { "coordinate_system_owner_mismatch",
        QT_TRANSLATE_NOOP(
            "DimensionCheckReport", "%1 dimension(s) are measured in the coordinate system of another part: %2") },
    { "dangling_datum",
        QT_TRANSLATE_NOOP("DimensionCheckReport", "%1 dimension(s) name a datum that does not exist: %2") },
    { "datum_coordinate_system_mismatch",
        QT_TRANSLATE_NOOP("DimensionCheckReport", "%1 dimension(s) use a datum of another coordinate system: %2") },
    { "hole_datum_regime_mismatch",
        QT_TRANSLATE_NOOP("DimensionCheckReport",
            "%1 hole position(s) are measured from another datum than their hole's datum setting: %2") },
};

// The slots an audited feature asks for, in words.
struct SlotName {
    const char* slot;
    const char* name;
};

// Matched by the whole slot name. Slots that carry a face, such as "position-F7", are not found
// here and are taken apart in slotName.
const SlotName kSlotNames[] = {
    { "size", QT_TRANSLATE_NOOP("DimensionCheckReport", "size") },
    { "position", QT_TRANSLATE_NOOP("DimensionCheckReport", "position") },
    { "length", QT_TRANSLATE_NOOP("DimensionCheckReport", "length") },
    { "width", QT_TRANSLATE_NOOP("DimensionCheckReport", "width") },
    { "depth", QT_TRANSLATE_NOOP("DimensionCheckReport", "depth") },
    { "thickness", QT_TRANSLATE_NOOP("DimensionCheckReport", "thickness") },
    { "radius", QT_TRANSLATE_NOOP("DimensionCheckReport", "radius") },
    { "legA", QT_TRANSLATE_NOOP("DimensionCheckReport", "first leg") },
    { "legB", QT_TRANSLATE_NOOP("DimensionCheckReport", "second leg") },
    { "x", QT_TRANSLATE_NOOP("DimensionCheckReport", "overall size along X") },
    { "y", QT_TRANSLATE_NOOP("DimensionCheckReport", "overall size along Y") },
    { "z", QT_TRANSLATE_NOOP("DimensionCheckReport", "overall size along Z") },
};

struct ViewName {
    const char* id;
    const char* name;
};

// The ids are those the layout section uses for its views; the names are worded to fit into a
// sentence.
const ViewName kViewNames[] = {
    { "front", QT_TRANSLATE_NOOP("DimensionCheckReport", "front") },
    { "back", QT_TRANSLATE_NOOP("DimensionCheckReport", "back") },
    { "top", QT_TRANSLATE_NOOP("DimensionCheckReport", "top") },
    { "bottom", QT_TRANSLATE_NOOP("DimensionCheckReport", "bottom") },
    { "left", QT_TRANSLATE_NOOP("DimensionCheckReport", "left") },
    { "right", QT_TRANSLATE_NOOP("DimensionCheckReport", "right") },
    { "unassigned", QT_TRANSLATE_NOOP("DimensionCheckReport", "no view") },
};

// The context has to equal the one given to QT_TRANSLATE_NOOP in this file, or the lookup finds
// nothing and the English text appears.
QString translated(const char* text)
{
    return QCoreApplication::translate("DimensionCheckReport", text);
}

QString slotName(const QString& slot)
{
    // Exact names come first, then the two prefixes; a slot that fits neither is returned
    // unchanged, so it still shows in the report.
    for (const SlotName& known : kSlotNames)
        if (slot == QLatin1String(known.slot))
            return translated(known.name);
    // "position-F7", "flange-F12": the wall or flange of that face.
    if (slot.startsWith(QLatin1String("position-")))
        return ResultNotes::fill(
            translated(QT_TRANSLATE_NOOP("DimensionCheckReport", "position of wall %1")), { slot.mid(9) });
    // As above, the number is the length of the prefix: "flange-" has 7 characters, so
    // "flange-F12" leaves "F12".
    if (slot.startsWith(QLatin1String("flange-")))
        return ResultNotes::fill(translated(QT_TRANSLATE_NOOP("DimensionCheckReport", "flange %1")), { slot.mid(7) });
    return slot;
}

QString viewName(const QString& id)
{
    for (const ViewName& known : kViewNames)
        if (id == QLatin1String(known.id))
            return translated(known.name);
    return id;
}

// Names dimensions, features and parts for one report. The part ids and the name function are
// copied, but the records are not: the list must stay alive and unchanged while a Namer is in use.
class Namer {
public:
    Namer(const velto::DimensionList& records, const QSet<QString>& parts, const ResultNotes::PartName& partName)
        : parts_(parts)
        , partName_(partName)
    {
        // Indexed once, so that naming a dimension needs no search through the list. If an id
        // occurs twice, the later record is the one found.
        for (const DimensionRecord& record : records)
            byId_.insert(record.id, &record);
    }

    bool severalParts() const { return parts_.size() > 1; }

    // Without a name function the part's id serves as its name.
    QString part(const QString& id) const { return partName_ ? partName_(id) : id; }

    // A dimension as the sheet shows it, on its part where the model has
    // several; an id the list no longer has as it is.
    QString dimension(const QString& id) const
    {
        const DimensionRecord* record = byId_.value(id);
        if (!record)
            return id;
        const QString value = velto::formatDimensionMainText(*record);
        // The same rule Auto Dimension's summary offers, so a dimension is assigned to its part in
        // one way.
        const QString on = AutoDimensionSummary::partOf(*record, parts_);
        if (!severalParts() || on.isEmpty())
            return value;
        return ResultNotes::fill(
            translated(QT_TRANSLATE_NOOP("DimensionCheckReport", "%1 on %2")), { value, part(on) });
    }

    // "<part>/hole-group-A" or "hole-group-A": the feature, on its part
    // where the key names one.
    QString feature(const QString& key) const
    {
        QString best;
        // The set has no fixed order and part ids may hold "/" themselves, so the longest match is
        // taken: with parts "A" and "A/B", the key "A/B/hole-group-A" gives the part "A/B" and the
        // feature "hole-group-A". The added "/" keeps "P1" from matching "P10/hole-group-A".
        for (const QString& id : parts_)
            if (key.startsWith(id + QLatin1Char('/')) && id.size() > best.size())
                best = id;
        const QString feature = featureName(best.isEmpty() ? key : key.mid(best.size() + 1));
        // Unlike dimension(), this goes by the key alone: a part named in it is told even when the
        // model has just one.
        if (best.isEmpty())
            return feature;
        return ResultNotes::fill(
            translated(QT_TRANSLATE_NOOP("DimensionCheckReport", "%1 on %2")), { feature, part(best) });
    }

    // A recognised feature by its id, as the recognition lists it; the
    // part's overall size and outline, which the audit adds, in words.
    static QString featureName(const QString& id)
    {
        if (id == QLatin1String("overall"))
            return translated(QT_TRANSLATE_NOOP("DimensionCheckReport", "the overall size"));
        if (id == QLatin1String("profile"))
            return translated(QT_TRANSLATE_NOOP("DimensionCheckReport", "the outline"));
        return id;
    }

private:
    QSet<QString> parts_;
    ResultNotes::PartName partName_;
    // Not owned; each pointer leads into the list given to the constructor.
    QHash<QString, const DimensionRecord*> byId_;
};

// "<feature key>/<slot>": the feature key may hold "/" itself.
std::pair<QString, QString> splitSlot(const QString& missing)
{
    // Cut at the last "/": "A/B/hole-group-A/size" gives "A/B/hole-group-A" and "size". Without a
    // "/" the whole text is the feature and the slot is empty.
    const qsizetype slash = missing.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return { missing, QString() };
    return { missing.left(slash), missing.mid(slash + 1) };
}

// Recognises two English phrasings of the check by their fixed words and rebuilds them as
// translatable text. A reason worded otherwise is passed on as it is.
QString redundancyReason(const QString& reason, const Namer& names)
{
    if (reason.startsWith(QLatin1String("duplicate "))) {
        // "duplicate " has 10 characters: "duplicate A/hole-group-A/size" leaves the feature
        // "A/hole-group-A" and the slot "size", giving "repeats the size of hole-group-A on A" if
        // A is a part with that name.
        const auto [feature, slot] = splitSlot(reason.mid(10));
        return ResultNotes::fill(translated(QT_TRANSLATE_NOOP("DimensionCheckReport", "repeats the %1 of %2")),
            { slotName(slot), names.feature(feature) });
    }
    static const QString spacing = QStringLiteral("hole spacing derivable from ");
    if (reason.startsWith(spacing) && reason.endsWith(QLatin1String(" positions"))) {
        // What stands between the fixed words; " positions" has 10 characters. For "hole spacing
        // derivable from hole-group-A positions" that is 50 - 28 - 10 = 12 characters,
        // "hole-group-A".
        const QString feature = reason.mid(spacing.size(), reason.size() - spacing.size() - 10);
        return ResultNotes::fill(translated(QT_TRANSLATE_NOOP(
                                     "DimensionCheckReport", "a hole spacing that follows from the positions of %1")),
            { names.feature(feature) });
    }
    return reason;
}

// `count` is the number of issues and may exceed the names in `dimensions`, which holds each name
// once and is shortened here for the sentence.
QString issueSentence(const QString& kind, int count, const QStringList& dimensions, const QString& message)
{
    const QString which = ResultNotes::shortList(dimensions, kNamedInASentence);
    for (const IssueKind& known : kIssueKinds)
        if (kind == QLatin1String(known.kind))
            return ResultNotes::fill(translated(known.sentence), { QString::number(count), which });
    // A kind this window does not know: the check's own words.
    return ResultNotes::fill(QStringLiteral("%1: %2"), { message, which });
}

} // namespace

QString DimensionCheckReport::text(const QString& reply, const velto::DimensionList& records,
    const QSet<QString>& parts, const ResultNotes::PartName& partName)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8(), &error);
    // Valid JSON that is not an object, such as an array, is treated like plain text too.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return ResultNotes::word(reply, partName);
    const QJsonObject report = document.object();
    const Namer names(records, parts, partName);
    QStringList lines;

    // What the recognised features still ask for, feature by feature.
    const QJsonArray missing = report.value(QStringLiteral("missing")).toArray();
    if (missing.isEmpty()) {
        lines << tr("Every dimension the recognised features ask for is there.");
    } else {
        lines << tr("%1 dimension(s) the recognised features ask for are missing:").arg(missing.size());
        // The map sorts by key, so this list keeps the order in which the features first come.
        // "A/f/size", "B/g/size", "A/f/position" give two lines, A/f with both its slots first,
        // under a heading that counts 3.
        std::vector<QString> order;
        std::map<QString, QStringList> slots;
        for (const QJsonValue& value : missing) {
            const auto [feature, slot] = splitSlot(value.toString());
            // Tested before slots[feature] below creates the entry; afterwards each feature would
            // look known.
            if (!slots.count(feature))
                order.push_back(feature);
            slots[feature] << slotName(slot);
        }
        for (const QString& feature : order)
            lines << QStringLiteral("\u2022 ")
                    + ResultNotes::fill(
                        tr("%1: %2"), { names.feature(feature), slots[feature].join(QStringLiteral(", ")) });
    }

    const QJsonArray redundant = report.value(QStringLiteral("redundant")).toArray();
    if (!redundant.isEmpty()) {
        lines << tr("%1 dimension(s) say again what others already give:").arg(redundant.size());
        for (const QJsonValue& value : redundant) {
            const QJsonObject entry = value.toObject();
            lines << QStringLiteral("\u2022 ")
                    + ResultNotes::fill(tr("%1: %2"),
                        { names.dimension(entry.value(QStringLiteral("dimension")).toString()),
                            redundancyReason(entry.value(QStringLiteral("reason")).toString(), names) });
        }
    }

    // Issues of one kind in one sentence, in the order the kinds first come.
    struct Kind {
        QStringList dimensions;
        // Counts issues, also those whose dimension name is already listed.
        int count = 0;
        // Taken from the first issue of the kind, and shown only if kIssueKinds does not have that
        // kind.
        QString message;
    };
    std::vector<QString> kindOrder;
    std::map<QString, Kind> kinds;
    for (const QJsonValue& value : report.value(QStringLiteral("issues")).toArray()) {
        const QJsonObject issue = value.toObject();
        const QString kind = issue.value(QStringLiteral("kind")).toString();
        if (!kinds.count(kind)) {
            kindOrder.push_back(kind);
            kinds[kind].message = issue.value(QStringLiteral("message")).toString();
        }
        Kind& entry = kinds[kind];
        ++entry.count;
        // Names are compared as shown, not by id: two dimensions of equal value on the same part
        // are listed once but counted twice.
        const QString name = names.dimension(issue.value(QStringLiteral("dimension")).toString());
        if (!entry.dimensions.contains(name))
            entry.dimensions << name;
    }
    for (const QString& kind : kindOrder) {
        const Kind& entry = kinds[kind];
        lines << issueSentence(kind, entry.count, entry.dimensions, entry.message);
    }

    // What the layout of the sheet leaves unsolved.
    const QJsonObject layout = report.value(QStringLiteral("layout")).toObject();
    const QJsonObject load = layout.value(QStringLiteral("viewLoad")).toObject();
    for (const QJsonValue& value : layout.value(QStringLiteral("overcrowdedViews")).toArray()) {
        // The raw id is kept, as it is also the key into viewLoad; only the sentence uses the
        // translated name.
        const QString view = value.toString();
        lines << ResultNotes::fill(tr("The %1 view holds %2 dimensions: too many to read well."),
            { viewName(view), QString::number(load.value(view).toInt()) });
    }
    // Not merged by name, unlike the issues: the count in the sentence is the length of this list,
    // so equal names must stay in it.
    QStringList unassigned;
    for (const QJsonValue& value : layout.value(QStringLiteral("unassignedDimensions")).toArray())
        unassigned << names.dimension(value.toString());
    if (!unassigned.isEmpty())
        lines << ResultNotes::fill(tr("%1 dimension(s) belong to no view of the drawing: %2"),
            { QString::number(unassigned.size()), ResultNotes::shortList(unassigned, kNamedInASentence) });
    // Plain counters of the layout section. The lines come in the order of this table, and a
    // counter that is zero or absent gives none.
    const struct {
        const char* key;
        const char* sentence;
    } counters[] = {
        { "crossings",
            QT_TRANSLATE_NOOP("DimensionCheckReport", "%1 dimension line(s) cross another on the drawing.") },
        { "textOverlaps",
            QT_TRANSLATE_NOOP("DimensionCheckReport", "%1 dimension text(s) overlap others on the drawing.") },
        { "valuesCrossedByLines",
            QT_TRANSLATE_NOOP(
                "DimensionCheckReport", "%1 dimension value(s) have a line through them on the drawing.") },
        { "textsAwayFromLines",
            QT_TRANSLATE_NOOP(
                "DimensionCheckReport", "%1 dimension text(s) stand away from their lines on the drawing.") },
        { "chainViolations",
            QT_TRANSLATE_NOOP(
                "DimensionCheckReport", "%1 chain(s) of dimensions do not stand on one line on the drawing.") },
        { "containmentViolations",
            QT_TRANSLATE_NOOP("DimensionCheckReport",
                "%1 time(s) a longer dimension stands nearer the part than a shorter one it spans.") },
    };
    for (const auto& counter : counters) {
        const int count = layout.value(QLatin1String(counter.key)).toInt();
        if (count > 0)
            lines << ResultNotes::fill(translated(counter.sentence), { QString::number(count) });
    }

    // The first section writes at least one line in either case, so a size of 1 means that nothing
    // followed it. That covers the layout section too, which has no list of its own to test here.
    if (missing.isEmpty() && redundant.isEmpty() && kindOrder.empty() && lines.size() == 1)
        lines << tr("No errors were found.");
    return lines.join(QLatin1Char('\n'));
}
