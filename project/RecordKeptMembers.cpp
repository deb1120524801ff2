#include "project/RecordKeptMembers.h"

#include "core/PartIndex.h"
#include "project/DatumRecordJson.h"
#include "project/DimensionRecordJson.h"
#include "project/DimensionStyleJson.h"
#include "project/SurfaceRoughnessJson.h"
#include "project/UnreadMembers.h"

#include <QJsonArray>

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <utility>

namespace velto {

namespace {

// The parts of a record's kept entry: members as written, what was kept
// inside the objects the writer writes, and inside each element of its
// lists. Raw members and kept insides stay apart, so that an object kept
// whole (an attachment a face label does not use) never mixes with one the
// user has made since.
const QString kMembers = QStringLiteral("members");
const QString kObjects = QStringLiteral("objects");
const QString kLists = QStringLiteral("lists");

constexpr KnownMember kDimensionMembers[] = {
    { "id", JsonKind::Text },
    { "type", JsonKind::Text },
    { "state", JsonKind::Text },
    { "modelValue", JsonKind::Number },
    { "modelUnit", JsonKind::Text },
    { "styleName", JsonKind::Text },
    { "styleOverride", JsonKind::Boolean },
    { "style", JsonKind::Object },
    { "placement", JsonKind::Object },
    { "distanceAxis", JsonKind::Text },
    { "projectedAlongDirection", JsonKind::Boolean },
    { "precision", JsonKind::WholeNumber },
    { "visible", JsonKind::Boolean },
    { "arrowMode", JsonKind::Text },
    { "groupId", JsonKind::Text },
    { "groupType", JsonKind::Text },
    { "groupOrder", JsonKind::WholeNumber },
    { "intentKey", JsonKind::Text },
    { "featureId", JsonKind::Text },
    { "ownerPartId", JsonKind::Text },
    { "coordinateSystemId", JsonKind::Text },
    { "datumId", JsonKind::Text },
    { "rationale", JsonKind::Text },
    { "source", JsonKind::Text },
    { "measurementPoints", JsonKind::Array },
    { "cornerExtension", JsonKind::Object },
    { "references", JsonKind::Array },
};
constexpr KnownMember kPlacementMembers[] = {
    { "hasPlane", JsonKind::Boolean },
    { "planeOrigin", JsonKind::Array },
    { "planeNormal", JsonKind::Array },
    { "hasDirection", JsonKind::Boolean },
    { "direction", JsonKind::Array },
    { "hasTextPosition", JsonKind::Boolean },
    { "textPosition", JsonKind::Array },
    { "hasFlyout", JsonKind::Boolean },
    { "flyout", JsonKind::Number },
    { "viewId", JsonKind::Text },
    { "placementPinned", JsonKind::Boolean },
    { "hasManualPlacement", JsonKind::Boolean },
    { "manualSide", JsonKind::Text },
    { "manualOffset", JsonKind::Number },
    { "manualShift", JsonKind::Number },
};
constexpr KnownMember kReferenceMembers[] = {
    { "id", JsonKind::Text },
    { "type", JsonKind::Text },
    { "hasPoint", JsonKind::Boolean },
    { "point", JsonKind::Array },
    { "signature", JsonKind::Object },
    { "resolved", JsonKind::Boolean },
};
constexpr KnownMember kCornerMembers[] = {
    { "apex", JsonKind::Array },
    { "leg0", JsonKind::Array },
    { "leg1", JsonKind::Array },
};
constexpr KnownMember kRoughnessMembers[] = {
    { "id", JsonKind::Text },
    { "state", JsonKind::Text },
    { "faceReference", JsonKind::Object },
    { "attachment", JsonKind::Object },
    { "notation", JsonKind::Text },
    { "triangleCount", JsonKind::WholeNumber },
    { "raValue", JsonKind::Number },
    { "anchorPoint", JsonKind::Array },
    { "placement", JsonKind::Object },
    { "visible", JsonKind::Boolean },
};
constexpr KnownMember kAttachmentMembers[] = {
    { "type", JsonKind::Text },
    { "dimensionId", JsonKind::Text },
    { "parameter", JsonKind::Number },
    { "fallbackSegment", JsonKind::Object },
};
constexpr KnownMember kSegmentMembers[] = {
    { "start", JsonKind::Array },
    { "end", JsonKind::Array },
};
constexpr KnownMember kCoordinateSystemMembers[] = {
    { "id", JsonKind::Text },
    { "name", JsonKind::Text },
    { "type", JsonKind::Text },
    { "ownerId", JsonKind::Text },
    { "parentId", JsonKind::Text },
    { "origin", JsonKind::Array },
    { "xDir", JsonKind::Array },
    { "yDir", JsonKind::Array },
    { "zDir", JsonKind::Array },
    { "originRefId", JsonKind::Text },
    { "xRefId", JsonKind::Text },
    { "yRefId", JsonKind::Text },
    { "zRefId", JsonKind::Text },
    { "source", JsonKind::Text },
    { "locked", JsonKind::Boolean },
    { "visible", JsonKind::Boolean },
    { "signatures", JsonKind::Object },
    { "dangling", JsonKind::Boolean },
};
constexpr KnownMember kDatumMembers[] = {
    { "id", JsonKind::Text },
    { "name", JsonKind::Text },
    { "type", JsonKind::Text },
    { "ownerId", JsonKind::Text },
    { "referenceId", JsonKind::Text },
    { "coordinateSystemId", JsonKind::Text },
    { "source", JsonKind::Text },
    { "locked", JsonKind::Boolean },
    { "referenceSignature", JsonKind::Object },
    { "dangling", JsonKind::Boolean },
};
constexpr KnownMember kRelationMembers[] = {
    { "id", JsonKind::Text },
    { "assemblyCoordinateSystemId", JsonKind::Text },
    { "partCoordinateSystemId", JsonKind::Text },
    { "partId", JsonKind::Text },
    { "originInAssembly", JsonKind::Array },
    { "xDir", JsonKind::Array },
    { "yDir", JsonKind::Array },
    { "zDir", JsonKind::Array },
    { "source", JsonKind::Text },
};
constexpr KnownMember kOverrideMembers[] = {
    { "holeId", JsonKind::Text },
    { "regime", JsonKind::Text },
    { "source", JsonKind::Text },
    { "holeSignature", JsonKind::Object },
    { "dangling", JsonKind::Boolean },
};

// A member its reader takes only while a flag of the same object is true.
struct FlaggedMember {
    const char* key;
    const char* flag;
};
constexpr FlaggedMember kPlacementFlagged[] = {
    { "planeOrigin", "hasPlane" },
    { "planeNormal", "hasPlane" },
    { "direction", "hasDirection" },
    { "textPosition", "hasTextPosition" },
    { "flyout", "hasFlyout" },
    { "manualSide", "hasManualPlacement" },
    { "manualOffset", "hasManualPlacement" },
    { "manualShift", "hasManualPlacement" },
};
constexpr FlaggedMember kReferenceFlagged[] = {
    { "point", "hasPoint" },
};

// ", true is used": what the record holds in place of a member, as the next
// save writes it.
QString usedText(const QJsonValue& used)
{
    if (used.isUndefined())
        return {};
    if (used.isObject())
        return QStringLiteral(", an empty one is used");
    return QStringLiteral(", %1 is used").arg(jsonValueText(used));
}

// The value the writer writes under a key of one object of the record, or
// nothing: what the record uses in place of a member it could not read.
using UsedValue = std::function<QJsonValue(const QString& key)>;

// What the writer makes of a record as read, made only once a member is
// found it cannot read: most records have none.
class WrittenRecord {
public:
    explicit WrittenRecord(std::function<QJsonObject()> write)
        : m_write(std::move(write))
    {
    }

    const QJsonObject& object()
    {
        if (!m_object)
            m_object = m_write();
        return *m_object;
    }
    UsedValue top()
    {
        return [this](const QString& key) { return object().value(key); };
    }
    // The object the writer writes under `member`, or the element `index` of
    // the list it writes there.
    UsedValue inside(const QString& member, qsizetype index = -1)
    {
        return [this, member, index](const QString& key) {
            const QJsonValue value = object().value(member);
            return (index < 0 ? value : value.toArray().at(index)).toObject().value(key);
        };
    }
    UsedValue inside(const QString& member, const QString& inner)
    {
        return [this, member, inner](
                   const QString& key) { return object().value(member).toObject().value(inner).toObject().value(key); };
    }

private:
    std::function<QJsonObject()> m_write;
    std::optional<QJsonObject> m_object;
};

class RecordWalk {
public:
    explicit RecordWalk(UnreadReport& report)
        : m_report(report)
    {
    }

    // One object of a record: what its reader leaves, told and kept.
    QJsonObject walk(const QJsonObject& object, std::span<const KnownMember> known,
        std::span<const FlaggedMember> flagged, const QString& where, const UsedValue& used) const
    {
        const QString prefix = where + QLatin1Char(' ');
        const UnreadMembers found = findUnreadMembers(object, known);
        QJsonObject members = found.unknown;
        if (!found.unknown.isEmpty())
            m_report.unknown << quotedKeys(found.unknown, prefix);
        for (auto it = found.unreadable.constBegin(); it != found.unreadable.constEnd(); ++it) {
            members.insert(it.key(), it.value());
            m_report.unreadable << prefix + describeUnreadable(it.key(), it.value(), memberKind(known, it.key()))
                    + usedText(used(it.key()));
        }
        for (const FlaggedMember& member : flagged) {
            const QLatin1String key(member.key);
            const QJsonValue value = object.value(key);
            if (value.isUndefined() || value.isNull() || found.unreadable.contains(key)
                || object.value(QLatin1String(member.flag)) == QJsonValue(true))
                continue;
            members.insert(key, value);
            m_report.unreadable << prefix
                    + QStringLiteral("%1 %2 is not used while %3 is not true")
                          .arg(key, jsonValueText(value), QLatin1String(member.flag));
        }
        QJsonObject kept;
        if (!members.isEmpty())
            kept.insert(kMembers, members);
        return kept;
    }

    // A member kept whole, with the reason it is not used.
    void keepWhole(
        QJsonObject& kept, const QString& where, const QString& key, const QJsonValue& value, const QString& why) const
    {
        QJsonObject members = kept.value(kMembers).toObject();
        members.insert(key, value);
        kept.insert(kMembers, members);
        m_report.unreadable << QStringLiteral("%1 %2 %3 is not used: %4").arg(where, key, jsonValueText(value), why);
    }

    // Only the members a style does not know: the style writer writes every
    // other one, and the style's own note tells what it used instead.
    QJsonObject walkStyle(const QJsonObject& style, const QString& where) const
    {
        const UnreadMembers found = findUnreadMembers(style, dimensionStyleMembers());
        QJsonObject kept;
        if (!found.unknown.isEmpty()) {
            m_report.unknown << quotedKeys(found.unknown, where + QLatin1Char(' '));
            kept.insert(kMembers, found.unknown);
        }
        return kept;
    }

private:
    UnreadReport& m_report;
};

void keepInside(QJsonObject& kept, const QString& key, const QJsonObject& inside)
{
    if (inside.isEmpty())
        return;
    QJsonObject objects = kept.value(kObjects).toObject();
    objects.insert(key, inside);
    kept.insert(kObjects, objects);
}

void keepElements(QJsonObject& kept, const QString& key, const QJsonArray& elements)
{
    for (const QJsonValue& element : elements) {
        if (!element.toObject().isEmpty()) {
            QJsonObject lists = kept.value(kLists).toObject();
            lists.insert(key, elements);
            kept.insert(kLists, lists);
            return;
        }
    }
}

QJsonObject keepDimension(
    const RecordWalk& walk, const QJsonObject& object, const DimensionRecord& record, const QString& where)
{
    // The signatures written are the stored ones: no model is at hand, and
    // none of them is quoted.
    WrittenRecord written([&record] { return dimensionToJson(record, ModelIndex {}); });
    QJsonObject kept = walk.walk(object, kDimensionMembers, {}, where, written.top());

    const QJsonValue style = object.value(QLatin1String("style"));
    if (style.isObject())
        keepInside(kept, QStringLiteral("style"), walk.walkStyle(style.toObject(), where + QStringLiteral(" style")));
    const QJsonValue placement = object.value(QLatin1String("placement"));
    if (placement.isObject())
        keepInside(kept, QStringLiteral("placement"),
            walk.walk(placement.toObject(), kPlacementMembers, kPlacementFlagged, where + QStringLiteral(" placement"),
                written.inside(QStringLiteral("placement"))));

    const QJsonValue corner = object.value(QLatin1String("cornerExtension"));
    if (corner.isObject() && !corner.toObject().isEmpty()) {
        if (record.hasCornerExtension)
            keepInside(kept, QStringLiteral("cornerExtension"),
                walk.walk(corner.toObject(), kCornerMembers, {}, where + QStringLiteral(" cornerExtension"),
                    written.inside(QStringLiteral("cornerExtension"))));
        else
            walk.keepWhole(kept, where, QStringLiteral("cornerExtension"), corner,
                QStringLiteral("it needs the three points apex, leg0 and leg1"));
    }

    const QJsonArray references = object.value(QLatin1String("references")).toArray();
    QJsonArray keptReferences;
    for (qsizetype i = 0; i < references.size(); ++i)
        keptReferences.append(walk.walk(references.at(i).toObject(), kReferenceMembers, kReferenceFlagged,
            QStringLiteral("%1 reference %2").arg(where).arg(i + 1), written.inside(QStringLiteral("references"), i)));
    keepElements(kept, QStringLiteral("references"), keptReferences);
    return kept;
}

QJsonObject keepRoughness(
    const RecordWalk& walk, const QJsonObject& object, const SurfaceRoughnessRecord& record, const QString& where)
{
    WrittenRecord written([&record] { return surfaceRoughnessToJson(record, ModelIndex {}); });
    QJsonObject kept = walk.walk(object, kRoughnessMembers, {}, where, written.top());
    const QJsonValue face = object.value(QLatin1String("faceReference"));
    if (face.isObject())
        keepInside(kept, QStringLiteral("faceReference"),
            walk.walk(face.toObject(), kReferenceMembers, kReferenceFlagged, where + QStringLiteral(" faceReference"),
                written.inside(QStringLiteral("faceReference"))));
    const QJsonValue placement = object.value(QLatin1String("placement"));
    if (placement.isObject())
        keepInside(kept, QStringLiteral("placement"),
            walk.walk(placement.toObject(), kPlacementMembers, kPlacementFlagged, where + QStringLiteral(" placement"),
                written.inside(QStringLiteral("placement"))));

    const QJsonObject attachment = object.value(QLatin1String("attachment")).toObject();
    if (attachment.isEmpty())
        return kept;
    // A label on its face is written without an attachment: whatever the
    // object holds would go.
    if (record.attachment.type == SurfaceRoughnessAttachmentType::Face) {
        walk.keepWhole(
            kept, where, QStringLiteral("attachment"), attachment, QStringLiteral("the label stands on its face"));
        return kept;
    }
    const QString attachmentWhere = where + QStringLiteral(" attachment");
    QJsonObject keptAttachment
        = walk.walk(attachment, kAttachmentMembers, {}, attachmentWhere, written.inside(QStringLiteral("attachment")));
    const QJsonValue segment = attachment.value(QLatin1String("fallbackSegment"));
    if (segment.isObject())
        keepInside(keptAttachment, QStringLiteral("fallbackSegment"),
            walk.walk(segment.toObject(), kSegmentMembers, {}, attachmentWhere + QStringLiteral(" fallbackSegment"),
                written.inside(QStringLiteral("attachment"), QStringLiteral("fallbackSegment"))));
    keepInside(kept, QStringLiteral("attachment"), keptAttachment);
    return kept;
}

// Walks one record array; `keep` gives a record's kept entry, stored under
// the record's key unless an earlier record of the same key has one.
template <typename Record>
void keepArray(const QJsonObject& root, const char* key, const std::vector<Record>& records,
    const std::function<QString(const Record&)>& keyOf,
    const std::function<QJsonObject(const QJsonObject&, const Record&, const QString&)>& keep, const QString& label,
    QHash<QString, QJsonObject>& kept)
{
    const QJsonArray array = root.value(QLatin1String(key)).toArray();
    // Every element was read into a record, or the load failed.
    const qsizetype count = std::min(array.size(), static_cast<qsizetype>(records.size()));
    for (qsizetype i = 0; i < count; ++i) {
        const Record& record = records[static_cast<std::size_t>(i)];
        const QJsonObject entry = keep(array.at(i).toObject(), record, QStringLiteral("%1 %2").arg(label).arg(i + 1));
        const QString recordKey = keyOf(record);
        if (!entry.isEmpty() && !kept.contains(recordKey))
            kept.insert(recordKey, entry);
    }
}

template <typename Record>
std::function<QJsonObject(const QJsonObject&, const Record&, const QString&)> plainRecord(
    const RecordWalk& walk, std::span<const KnownMember> known, QJsonObject (*write)(const Record&))
{
    return [&walk, known, write](const QJsonObject& object, const Record& record, const QString& where) {
        WrittenRecord written([&record, write] { return write(record); });
        return walk.walk(object, known, {}, where, written.top());
    };
}

} // namespace

void keepUnreadRecordMembers(const QJsonObject& root, ProjectData& out, UnreadReport& report)
{
    const RecordWalk walk(report);
    ProjectData::KeptMembers& kept = out.keptMembers;
    const auto byId = [](const auto& record) { return record.id; };
    keepArray<DimensionRecord>(
        root, "dimensions", out.dimensions, byId,
        [&walk](const QJsonObject& object, const DimensionRecord& record, const QString& where) {
            return keepDimension(walk, object, record, where);
        },
        QStringLiteral("dimension"), kept.dimensions);
    keepArray<SurfaceRoughnessRecord>(
        root, "surfaceRoughness", out.surfaceRoughness, byId,
        [&walk](const QJsonObject& object, const SurfaceRoughnessRecord& record, const QString& where) {
            return keepRoughness(walk, object, record, where);
        },
        QStringLiteral("surface roughness"), kept.surfaceRoughness);
    keepArray<CoordinateSystemRecord>(root, "coordinateSystems", out.coordinateSystems, byId,
        plainRecord<CoordinateSystemRecord>(walk, kCoordinateSystemMembers, coordinateSystemToJson),
        QStringLiteral("coordinate system"), kept.coordinateSystems);
    keepArray<DatumRecord>(root, "datums", out.datums, byId, plainRecord<DatumRecord>(walk, kDatumMembers, datumToJson),
        QStringLiteral("datum"), kept.datums);
    keepArray<AssemblyPartRelation>(root, "assemblyPartRelations", out.assemblyPartRelations, byId,
        plainRecord<AssemblyPartRelation>(walk, kRelationMembers, assemblyPartRelationToJson),
        QStringLiteral("assembly-part relation"), kept.assemblyPartRelations);
    keepArray<HoleDatumOverride>(
        root, "holeDatumOverrides", out.holeDatumOverrides,
        [](const HoleDatumOverride& record) { return record.holeId; },
        plainRecord<HoleDatumOverride>(walk, kOverrideMembers, holeDatumOverrideToJson),
        QStringLiteral("hole datum override"), kept.holeDatumOverrides);
}

void addKeptRecordMembers(QJsonObject& written, const QJsonObject& kept)
{
    addKeptMembers(written, kept.value(kMembers).toObject());
    const QJsonObject objects = kept.value(kObjects).toObject();
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        const auto found = written.find(it.key());
        if (found == written.end() || !found->isObject())
            continue;
        QJsonObject inside = found->toObject();
        addKeptRecordMembers(inside, it.value().toObject());
        *found = inside;
    }
    const QJsonObject lists = kept.value(kLists).toObject();
    for (auto it = lists.constBegin(); it != lists.constEnd(); ++it) {
        const auto found = written.find(it.key());
        if (found == written.end() || !found->isArray())
            continue;
        QJsonArray elements = found->toArray();
        const QJsonArray keptElements = it.value().toArray();
        for (qsizetype i = 0; i < elements.size() && i < keptElements.size(); ++i) {
            if (!elements.at(i).isObject())
                continue;
            QJsonObject element = elements.at(i).toObject();
            addKeptRecordMembers(element, keptElements.at(i).toObject());
            elements[i] = element;
        }
        *found = elements;
    }
}

} // namespace velto
