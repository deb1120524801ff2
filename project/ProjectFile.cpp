/*
 * Saves a ProjectData as the indented JSON of a .vlt file and loads it back. A save builds one
 * object per section, reads the style and the records back with the load's own readers, and writes
 * the file only once all of that has passed. A load checks format and version first, then the
 * source, style, thumbnail and records, and after that repairs ids, texts, placements and style
 * numbers, with a sentence in loadNotes for what it changed. Members the load did not understand
 * travel in keptMembers and are merged into the next save.
 */
#include "project/ProjectFile.h"

#include "core/DimensionLimits.h"
#include "core/DimensionTextLimit.h"
#include "core/RecordUuid.h"
#include "core/WholeFileWrite.h"
#include "project/DatumRecordJson.h"
#include "project/DimensionRecordJson.h"
#include "project/DimensionStyleJson.h"
#include "project/FrameReassociation.h"
#include "project/JsonValues.h"
#include "project/ProjectKeptMembers.h"
#include "project/RecordKeptMembers.h"
#include "project/SourceIdentity.h"
#include "project/SurfaceRoughnessJson.h"
#include "project/UnreadMembers.h"
#include "sheet/SketchEntity.h"
#include "sheet/TitleBlockTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <cmath>
#include <functional>

namespace velto {

namespace {

// The eight bytes with which the PNG standard has a file begin.
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Looks at the leading bytes only; the picture is not decoded. Save and load share this test, so a
// thumbnail the save accepts also passes the load's signature test.
bool isPng(const QByteArray& bytes)
{
    return bytes.startsWith(kPngSignature);
}

// Converts every record and reads it back with its own reader, so that the
// file never holds a record its reader refuses. What the load kept of a
// record goes back into it, unless the reader would then refuse it.
template <typename Record>
bool recordsToJson(const std::vector<Record>& records, const char* kind,
    const std::function<QJsonObject(const Record&)>& write,
    const std::function<bool(const QJsonObject&, QString&)>& check, const QHash<QString, QJsonObject>& kept,
    const std::function<QString(const Record&)>& keyOf, QJsonArray& out, QString& error)
{
    // Counted from 1, as in the load's messages, so that the user can find the record in the
    // array.
    int position = 0;
    for (const Record& record : records) {
        ++position;
        QJsonObject object = write(record);
        QString message;
        // The record is tested bare first, so a failure here is due to the record itself and stops
        // the save. The error names kind and position; what is already in the output array is then
        // of no use, and the caller gives up.
        if (!check(object, message)) {
            error = QStringLiteral("%1 %2 cannot be saved: %3").arg(QLatin1String(kind)).arg(position).arg(message);
            return false;
        }
        const auto found = kept.constFind(keyOf(record));
        if (found != kept.constEnd()) {
            // The kept members go into a copy. If the reader refuses the copy, the bare object,
            // which has already passed, is stored instead: an odd leftover member costs only
            // itself and does not block the save.
            QJsonObject withKept = object;
            addKeptRecordMembers(withKept, found.value());
            if (check(withKept, message))
                object = withKept;
        }
        out.append(object);
    }
    return true;
}

// Adapts a reader that takes a pointer for its message to the check signature of recordsToJson.
// The record it fills is thrown away, since only the verdict and the message matter. Record has to
// be named by the caller because it appears in no parameter.
template <typename Record, typename Reader> std::function<bool(const QJsonObject&, QString&)> checkWith(Reader reader)
{
    return [reader](const QJsonObject& object, QString& message) {
        Record record;
        return reader(object, record, &message);
    };
}

// Stores just the values that were set and usable, so a project with an untouched layout gives an
// empty object and the caller can leave the section out. The size of the title block is written as
// a pair or not at all, as readDrawingLayout accepts it only as a pair.
QJsonObject drawingLayoutToJson(const ProjectData& content)
{
    QJsonObject layout;
    if (content.paperOverride >= 0)
        layout.insert(QStringLiteral("paperOverride"), content.paperOverride);
    if (content.titleBlockSizeMm && content.titleBlockSizeMm->width() > 0.0 && content.titleBlockSizeMm->height() > 0.0
        && std::isfinite(content.titleBlockSizeMm->width()) && std::isfinite(content.titleBlockSizeMm->height())) {
        layout.insert(QStringLiteral("titleBlockWidthMm"), content.titleBlockSizeMm->width());
        layout.insert(QStringLiteral("titleBlockHeightMm"), content.titleBlockSizeMm->height());
    }
    if (content.titleBlockGapMm && std::isfinite(*content.titleBlockGapMm) && *content.titleBlockGapMm >= 0.0)
        layout.insert(QStringLiteral("titleBlockGapMm"), *content.titleBlockGapMm);
    QJsonArray offsets;
    for (auto it = content.viewOffsets.cbegin(); it != content.viewOffsets.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        // JSON has no form for infinity or NaN. Each coordinate is replaced on its own: an offset
        // of (NaN, 5) is saved as dx 0, dy 5.
        const double dx = std::isfinite(it.value().x()) ? it.value().x() : 0.0;
        const double dy = std::isfinite(it.value().y()) ? it.value().y() : 0.0;
        offsets.append(QJsonObject {
            { QStringLiteral("view"), it.key() }, { QStringLiteral("dx"), dx }, { QStringLiteral("dy"), dy } });
    }
    if (!offsets.isEmpty())
        layout.insert(QStringLiteral("viewOffsets"), offsets);
    return layout;
}

// Takes each setting separately and ignores one that is missing or out of range, leaving the
// default of a fresh ProjectData. No value in this section makes the load fail.
void readDrawingLayout(const QJsonObject& layout, ProjectData& out)
{
    const std::optional<int> paper = jsonInteger(layout, QLatin1String("paperOverride"));
    // Only 0 to 4 name a paper size. A stored 7, a 2.5 or a missing key all become -1, which
    // leaves the choice to the sheet fit.
    out.paperOverride = paper && *paper >= 0 && *paper <= 4 ? *paper : -1;
    const QJsonValue width = layout.value(QLatin1String("titleBlockWidthMm"));
    const QJsonValue height = layout.value(QLatin1String("titleBlockHeightMm"));
    if (width.isDouble() && height.isDouble() && std::isfinite(width.toDouble()) && std::isfinite(height.toDouble())
        && width.toDouble() > 0.0 && height.toDouble() > 0.0)
        out.titleBlockSizeMm = QSizeF(width.toDouble(), height.toDouble());
    const QJsonValue gap = layout.value(QLatin1String("titleBlockGapMm"));
    if (gap.isDouble() && withinLimit(gap.toDouble(), kMaxSheetGap) && gap.toDouble() >= 0.0)
        out.titleBlockGapMm = gap.toDouble();
    for (const QJsonValue& value : layout.value(QLatin1String("viewOffsets")).toArray()) {
        const QJsonObject offset = value.toObject();
        const QString view = offset.value(QLatin1String("view")).toString();
        if (view.isEmpty())
            continue;
        // A missing or non-numeric coordinate counts as 0. If two entries name the same view, the
        // later one replaces the earlier.
        out.viewOffsets.insert(view,
            QPointF(offset.value(QLatin1String("dx")).toDouble(0.0), offset.value(QLatin1String("dy")).toDouble(0.0)));
    }
}

// Reads one record array; a failure names the element's position.
template <typename Record, typename Reader>
bool readRecords(const QJsonObject& root, const char* key, const char* label, Reader reader, std::vector<Record>& out,
    QString& error)
{
    // A missing key, or a value that is not an array, gives an empty array here, so older files
    // without the section load with no records and no error.
    const QJsonArray array = root.value(QLatin1String(key)).toArray();
    int position = 0;
    for (const QJsonValue& value : array) {
        ++position;
        Record record;
        QString message;
        // An element that is not an object reaches the reader as an empty object, and the reader
        // decides whether to refuse it. On failure the records read before it stay in the output
        // vector.
        if (!reader(value.toObject(), record, message)) {
            error = QStringLiteral("%1 %2: %3").arg(QLatin1String(label)).arg(position).arg(message);
            return false;
        }
        out.push_back(std::move(record));
    }
    return true;
}

// Edits and deletions find a record by its id, so two records with one id
// would both be hit. A later record that repeats an earlier one's id (in any
// of its written forms) gets a new id; whatever refers to the id keeps
// meaning the first record.
template <typename Record> void renumberRepeatedIds(std::vector<Record>& records, const char* label, QStringList& notes)
{
    // Keyed by the parsed QUuid rather than by the text, so that the same id written with and
    // without braces, or in other letter case, counts as a repeat. The value is the index of the
    // first record with that id, needed for the note.
    QHash<QUuid, std::size_t> first;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The record readers accept only valid ids.
        const QUuid id = parseRecordUuid(records[i].id).value_or(QUuid());
        const auto found = first.constFind(id);
        if (found == first.constEnd()) {
            first.insert(id, i);
            continue;
        }
        // The new id is not entered in the map, and the map keeps pointing at the first record.
        // With one id on records 1, 3 and 4, both 3 and 4 are reported as repeating record 1.
        records[i].id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        notes << QStringLiteral("%1 %2 repeated the id of %3 %4 and was given the new id %5")
                     .arg(QLatin1String(label))
                     .arg(i + 1)
                     .arg(QString::fromLatin1(label).toLower())
                     .arg(*found + 1)
                     .arg(records[i].id);
    }
}

// Frames and datums are found by their ids, and a second record under one id
// would be refused when they are installed. A later record that repeats an
// earlier one's id gets the first free id made of it and a number; whatever
// refers to the id keeps meaning the first record.
template <typename Record> void renameRepeatedIds(std::vector<Record>& records, const char* label, QStringList& notes)
{
    // Filled with all ids before anything is renamed, including those of later records. Otherwise
    // a new name could collide with an id further down the list, and that record would then be
    // renamed although it was unique in the file.
    QSet<QString> taken;
    for (const Record& record : records)
        taken.insert(record.id);
    QHash<QString, std::size_t> first;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto found = first.constFind(records[i].id);
        if (found == first.constEnd()) {
            first.insert(records[i].id, i);
            continue;
        }
        QString fresh;
        // Numbering starts at 2 and skips names in use. For the ids A, A, A-2 the second record
        // tries A-2, finds it taken by the third and becomes A-3; the third keeps its id. The
        // empty test only serves to enter the loop the first time.
        for (int n = 2; fresh.isEmpty() || taken.contains(fresh); ++n)
            fresh = records[i].id + QStringLiteral("-%1").arg(n);
        // Reserves the new name, so that a third record with the same id moves on to the next
        // number.
        taken.insert(fresh);
        records[i].id = fresh;
        notes << QStringLiteral("%1 %2 repeated the id of %3 %4 and was given the new id %5")
                     .arg(QLatin1String(label))
                     .arg(i + 1)
                     .arg(QString::fromLatin1(label).toLower())
                     .arg(*found + 1)
                     .arg(jsonValueText(fresh));
    }
}

// No drawing can show a dimension text of megabytes, and laying one out
// stalls every export: such texts are cut to the limit, and the load says so.
void cutOverlongTexts(ProjectData& out)
{
    // Only reports. The cutting happens while the second argument of each call below is evaluated,
    // so those calls are needed even when no note results.
    const auto note = [&out](const QString& owner, const QStringList& cut) {
        if (!cut.isEmpty())
            out.loadNotes << QStringLiteral("%1: text cut to %2 characters (%3)")
                                 .arg(owner)
                                 .arg(kMaxDimensionTextLength)
                                 .arg(cut.join(QStringLiteral(", ")));
    };
    note(QStringLiteral("The global dimension style"), cutDimensionTexts(out.globalStyle));
    for (std::size_t i = 0; i < out.dimensions.size(); ++i)
        note(QStringLiteral("Dimension %1").arg(i + 1), cutDimensionTexts(out.dimensions[i].style));
}

// A style number no sheet can show (an older version stored tolerances and
// sizes of any magnitude) would run the texts off every sheet and go back
// into the file with the next save: it takes the default style's value, and
// the load says so.
void resetUnusableStyleNumbers(ProjectData& out)
{
    // Both texts go into one arg call, so a percent sign and digit inside the first cannot be
    // taken for a placeholder of the second.
    const auto note = [&out](const QString& owner, const QStringList& dropped) {
        if (!dropped.isEmpty())
            out.loadNotes << QStringLiteral("%1: %2; the default was used instead")
                                 .arg(owner, dropped.join(QStringLiteral("; ")));
    };
    note(QStringLiteral("The global dimension style"), velto::dropUnusableStyleNumbers(out.globalStyle));
    for (std::size_t i = 0; i < out.dimensions.size(); ++i)
        note(QStringLiteral("Dimension %1").arg(i + 1), velto::dropUnusableStyleNumbers(out.dimensions[i].style));
}

// A position no view or sheet can hold (an older version stored some, from
// a mistaken number) would break every layout and go back into the file with
// the next save: it is forgotten, the automatic layout places the dimension
// again, and the load says so.
void dropUnusablePlacements(ProjectData& out)
{
    for (std::size_t i = 0; i < out.dimensions.size(); ++i) {
        const QStringList dropped = dropUnusablePlacement(out.dimensions[i].placement);
        if (!dropped.isEmpty())
            out.loadNotes << QStringLiteral("Dimension %1: %2; that placement was dropped and the automatic layout "
                                            "places the dimension again")
                                 .arg(i + 1)
                                 .arg(dropped.join(QStringLiteral("; ")));
    }
}

// Gives readers that take a message pointer the reference form that readRecords calls;
// dimensionFromJson has that form already. The reader is a template argument, so each instance is
// a plain function that can be passed by name.
template <typename Record, bool (*Reader)(const QJsonObject&, Record&, QString*)>
bool byPointer(const QJsonObject& object, Record& record, QString& message)
{
    return Reader(object, record, &message);
}

} // namespace

// Builds the complete document in memory and touches the target file only in the last statement,
// so a style or record that fails its check leaves an existing project file as it was. The model
// is needed for the signatures stored with the records.
bool writeProjectFile(const QString& projectPath, const StepSourceIdentity& source, const ProjectData& content,
    const ModelIndex& model, QString& error)
{
    const QFileInfo target(projectPath);
    const QFileInfo step(source.path);
    QJsonObject sourceObject;
    sourceObject.insert(QStringLiteral("fileName"), step.fileName());
    // The path is stored relative to the project's folder, so the two files can be moved together.
    // For /work/p/a.vlt and /work/cad/b.step it is ../cad/b.step. Across Windows drives no
    // relative path exists and Qt returns the absolute one, which resolveSourcePath also handles.
    sourceObject.insert(QStringLiteral("path"), QDir(target.absolutePath()).relativeFilePath(step.absoluteFilePath()));
    sourceObject.insert(QStringLiteral("sha256"), source.sha256);
    sourceObject.insert(QStringLiteral("lengthUnit"), content.lengthUnit);
    // Kept members are added after the writer's own, here and in the sections below, because a key
    // the writer has filled takes precedence over a kept one.
    addKeptMembers(sourceObject, content.keptMembers.source);

    QString message;
    QJsonObject globalStyle = dimensionStyleToJson(content.globalStyle);
    addKeptMembers(globalStyle, content.keptMembers.globalStyle);
    DimensionStyle checkedStyle;
    // The check covers the style with its kept members merged in, so it judges exactly the object
    // that goes into the file. The parsed result is not used.
    if (!dimensionStyleFromJson(globalStyle, checkedStyle, message)) {
        error = QStringLiteral("The global style cannot be saved: %1")
                    .arg(message.isEmpty() ? QStringLiteral("Dimension style contains invalid data") : message);
        return false;
    }

    QJsonArray dimensions;
    QJsonArray roughness;
    QJsonArray coordinateSystems;
    QJsonArray datums;
    QJsonArray relations;
    QJsonArray overrides;
    const ProjectData::KeptMembers& kept = content.keptMembers;
    // Signatures describe the model as it is now, as the dimensions' do.
    FrameRecords frames { content.coordinateSystems, content.datums, content.holeDatumOverrides };
    // Must run before the conversion below, which takes coordinate systems, datums and hole
    // overrides from frames and not from content. Taking them from content would save signatures
    // of an earlier state of the model.
    refreshFrameSignatures(frames, model);
    // Finds the kept members of a record. Hole datum overrides are looked up by their hole id
    // instead, to match the keys used in KeptMembers.
    const auto byId = [](const auto& record) { return record.id; };
    // The record type is spelled out in each call because a lambda cannot be used to deduce the
    // type inside a std::function. The chain stops at the first kind that fails, so error
    // describes that record and no later kind overwrites it.
    const bool recordsOk
        = recordsToJson<DimensionRecord>(
              content.dimensions, "Dimension", [&](const DimensionRecord& r) { return dimensionToJson(r, model); },
              [](const QJsonObject& o, QString& m) {
                  DimensionRecord r;
                  return dimensionFromJson(o, r, m);
              },
              kept.dimensions, byId, dimensions, error)
        && recordsToJson<SurfaceRoughnessRecord>(
            content.surfaceRoughness, "Surface roughness",
            [&](const SurfaceRoughnessRecord& r) { return surfaceRoughnessToJson(r, model); },
            checkWith<SurfaceRoughnessRecord>(surfaceRoughnessFromJson), kept.surfaceRoughness, byId, roughness, error)
        && recordsToJson<CoordinateSystemRecord>(frames.coordinateSystems, "Coordinate system", coordinateSystemToJson,
            checkWith<CoordinateSystemRecord>(coordinateSystemFromJson), kept.coordinateSystems, byId,
            coordinateSystems, error)
        && recordsToJson<DatumRecord>(frames.datums, "Datum", datumToJson, checkWith<DatumRecord>(datumFromJson),
            kept.datums, byId, datums, error)
        && recordsToJson<AssemblyPartRelation>(content.assemblyPartRelations, "Assembly-part relation",
            assemblyPartRelationToJson, checkWith<AssemblyPartRelation>(assemblyPartRelationFromJson),
            kept.assemblyPartRelations, byId, relations, error)
        && recordsToJson<HoleDatumOverride>(
            frames.holeDatumOverrides, "Hole datum override", holeDatumOverrideToJson,
            checkWith<HoleDatumOverride>(holeDatumOverrideFromJson), kept.holeDatumOverrides,
            [](const HoleDatumOverride& r) { return r.holeId; }, overrides, error);
    if (!recordsOk)
        return false;

    QJsonObject root;
    root.insert(QStringLiteral("format"), QStringLiteral("Velto"));
    root.insert(QStringLiteral("schemaVersion"), kProjectSchemaVersion);
    root.insert(QStringLiteral("applicationVersion"), QStringLiteral("0.1.0"));
    root.insert(QStringLiteral("source"), sourceObject);
    root.insert(QStringLiteral("globalStyle"), globalStyle);
    root.insert(QStringLiteral("dimensions"), dimensions);
    // Unlike dimensions, which are written even when empty, the other record sections appear only
    // when they hold something.
    if (!roughness.isEmpty())
        root.insert(QStringLiteral("surfaceRoughness"), roughness);
    if (!coordinateSystems.isEmpty()) {
        root.insert(QStringLiteral("coordinateSystems"), coordinateSystems);
        // Written only along with the coordinate systems, since the id has nothing to refer to
        // without them.
        if (!content.activeCoordinateSystemId.isEmpty())
            root.insert(QStringLiteral("activeCoordinateSystemId"), content.activeCoordinateSystemId);
    }
    if (!datums.isEmpty())
        root.insert(QStringLiteral("datums"), datums);
    if (!relations.isEmpty())
        root.insert(QStringLiteral("assemblyPartRelations"), relations);
    if (!overrides.isEmpty())
        root.insert(QStringLiteral("holeDatumOverrides"), overrides);

    // The emptiness test is made on the finished array, so a sketch made up solely of elements the
    // reader could not interpret is still written back.
    const QJsonObject sketch = writeSketchEntities(content.drawingSketch, content.unreadSketchEntities);
    if (!sketch.value(QLatin1String("entities")).toArray().isEmpty())
        root.insert(QStringLiteral("drawingSketch"), sketch);
    // The template's fields decide whether there is a title block section at all; template id and
    // values are stored only as part of it. The template is saved as a snapshot, from which the
    // load restores it.
    if (!content.titleBlockTemplate.fields.empty()) {
        QJsonObject titleBlock;
        if (!content.titleBlockTemplateId.isEmpty())
            titleBlock.insert(QStringLiteral("templateId"), content.titleBlockTemplateId);
        titleBlock.insert(QStringLiteral("templateSnapshot"), titleBlockTemplateToJson(content.titleBlockTemplate));
        if (!content.titleBlockValues.isEmpty())
            titleBlock.insert(QStringLiteral("values"), titleBlockValuesToJson(content.titleBlockValues));
        addKeptMembers(titleBlock, content.keptMembers.titleBlock);
        root.insert(QStringLiteral("titleBlock"), titleBlock);
    }
    QJsonObject layout = drawingLayoutToJson(content);
    // Merged before the emptiness test, so that a layout consisting of nothing but kept members is
    // not dropped.
    addKeptMembers(layout, content.keptMembers.drawingLayout);
    if (!layout.isEmpty())
        root.insert(QStringLiteral("drawingLayout"), layout);
    // A thumbnail the reader would refuse would make the whole project
    // unreadable; it is only a picture, so it is left out instead.
    if (isPng(content.thumbnailPng)) {
        root.insert(QStringLiteral("thumbnail"),
            QJsonObject { { QStringLiteral("fileName"), QStringLiteral("thumbnail.png") },
                { QStringLiteral("mediaType"), QStringLiteral("image/png") },
                { QStringLiteral("encoding"), QStringLiteral("base64") },
                { QStringLiteral("data"), QString::fromLatin1(content.thumbnailPng.toBase64()) } });
    }

    // Has to follow all sections: a section written above holds its key against a kept member,
    // while one that was left out leaves its key free for what the load kept. The order of
    // insertion does not show in the file, as QJsonObject sorts its keys.
    addKeptMembers(root, content.keptMembers.root);

    return writeWholeFile(projectPath, QJsonDocument(root).toJson(QJsonDocument::Indented), error);
}

// Takes the identity from the STEP file as it is at the time of the save, then hands over to the
// other overload. If the identity cannot be captured, nothing is written.
bool writeProjectFile(const QString& projectPath, const QString& stepPath, const ProjectData& content,
    const ModelIndex& model, QString& error)
{
    StepSourceIdentity source;
    if (!captureStepSourceIdentity(stepPath, source, error))
        return false;
    return writeProjectFile(projectPath, source, content, model, error);
}

// Expects a freshly constructed value, because records are appended and absent settings keep their
// defaults. It fills the value as it goes, so after a failure it may be partly filled and should
// be discarded. Damage to the structure or to a record fails the load, whereas repeated ids and
// unusable style numbers or placements are repaired and noted.
bool readProjectFile(const QString& path, ProjectData& out, QString& error)
{
    // A FIFO would block the open until someone writes to it.
    const QFileInfo info(path);
    // A path that does not exist passes this test on purpose: the open below then fails and
    // supplies the system's own message.
    if (info.exists() && !info.isFile()) {
        error = QStringLiteral("Not a regular file: %1").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("Invalid .vlt JSON: %1").arg(parseError.errorString());
        return false;
    }
    if (!document.isObject()) {
        error = QStringLiteral("Invalid .vlt JSON: %1").arg(QStringLiteral("the root is not an object"));
        return false;
    }
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String("Velto")) {
        error = QStringLiteral("This is not a Velto project file");
        return false;
    }
    // A missing, fractional or textual version becomes -1 and is refused just like 0. Versions
    // from 1 up to the current one are read by the same code below.
    out.schemaVersion = jsonInteger(root, QLatin1String("schemaVersion")).value_or(-1);
    if (out.schemaVersion < 1) {
        error = QStringLiteral("Unsupported .vlt schema version");
        return false;
    }
    if (out.schemaVersion > kProjectSchemaVersion) {
        error = QStringLiteral("This .vlt file uses a newer schema version");
        return false;
    }
    out.projectPath = QFileInfo(path).absoluteFilePath();

    const QJsonObject source = root.value(QLatin1String("source")).toObject();
    out.sourceFileName = source.value(QLatin1String("fileName")).toString();
    out.sourcePath = source.value(QLatin1String("path")).toString();
    out.sourceSha256 = source.value(QLatin1String("sha256")).toString();
    out.lengthUnit = source.value(QLatin1String("lengthUnit")).toString();
    // A SHA-256 digest is 32 bytes, hence 64 hexadecimal digits. Only the length is tested, and
    // whether the source file exists is not asked here, so a project can load while its STEP file
    // is absent.
    const bool sourceValid = !out.sourcePath.isEmpty() && out.sourceSha256.size() == 64;
    if (!sourceValid) {
        error = QStringLiteral("The .vlt source section is invalid");
        return false;
    }
    QString styleError;
    const QJsonObject globalStyle = root.value(QLatin1String("globalStyle")).toObject();
    if (!dimensionStyleFromJson(globalStyle, out.globalStyle, styleError)) {
        error = QStringLiteral("The .vlt global style is invalid: %1").arg(styleError);
        return false;
    }

    const QJsonObject thumbnail = root.value(QLatin1String("thumbnail")).toObject();
    // No thumbnail, or an empty object, is fine. One that is present must carry exactly the four
    // members the writer produces, so a change to those texts has to be made on both sides.
    if (!thumbnail.isEmpty()) {
        if (thumbnail.value(QLatin1String("fileName")).toString() != QLatin1String("thumbnail.png")
            || thumbnail.value(QLatin1String("mediaType")).toString() != QLatin1String("image/png")
            || thumbnail.value(QLatin1String("encoding")).toString() != QLatin1String("base64")) {
            error = QStringLiteral("The .vlt thumbnail metadata is invalid");
            return false;
        }
        // By default Qt skips characters that are not base64. With this option one stray
        // character, even a line break, makes the decoding fail, so damaged data is reported
        // instead of giving a damaged picture.
        const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            thumbnail.value(QLatin1String("data")).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || !isPng(decoded.decoded)) {
            error = QStringLiteral("The .vlt thumbnail PNG is invalid");
            return false;
        }
        out.thumbnailPng = decoded.decoded;
    }

    const bool recordsOk = readRecords(root, "dimensions", "Dimension", dimensionFromJson, out.dimensions, error)
        && readRecords(root, "surfaceRoughness", "Surface roughness",
            byPointer<SurfaceRoughnessRecord, surfaceRoughnessFromJson>, out.surfaceRoughness, error)
        && readRecords(root, "coordinateSystems", "Coordinate system",
            byPointer<CoordinateSystemRecord, coordinateSystemFromJson>, out.coordinateSystems, error)
        && readRecords(root, "datums", "Datum", byPointer<DatumRecord, datumFromJson>, out.datums, error)
        && readRecords(root, "assemblyPartRelations", "Assembly-part relation",
            byPointer<AssemblyPartRelation, assemblyPartRelationFromJson>, out.assemblyPartRelations, error)
        && readRecords(root, "holeDatumOverrides", "Hole datum override",
            byPointer<HoleDatumOverride, holeDatumOverrideFromJson>, out.holeDatumOverrides, error);
    if (!recordsOk)
        return false;
    // Comes before the texts are cut and the style numbers reset, so the raw members are set
    // against the style just as the reader produced it.
    noteStyleMembers(QStringLiteral("The global dimension style"), globalStyle, out.globalStyle, out.loadNotes);
    const QJsonArray dimensionObjects = root.value(QLatin1String("dimensions")).toArray();
    // Element i belongs to record i because readRecords appends one record per element and stops
    // at the first failure. The pairing would break if records were dropped or reordered before
    // this loop.
    for (qsizetype i = 0; i < dimensionObjects.size() && i < static_cast<qsizetype>(out.dimensions.size()); ++i)
        noteStyleMembers(QStringLiteral("Dimension %1 style").arg(i + 1),
            dimensionObjects.at(i).toObject().value(QLatin1String("style")).toObject(),
            out.dimensions[static_cast<std::size_t>(i)].style, out.loadNotes);
    // Ids must be final before keepUnreadMembers runs, since kept members are filed under the id a
    // record has after the load. With a repeated id still in place, two records would share one
    // entry.
    renumberRepeatedIds(out.dimensions, "Dimension", out.loadNotes);
    renumberRepeatedIds(out.surfaceRoughness, "Surface roughness", out.loadNotes);
    renameRepeatedIds(out.coordinateSystems, "Coordinate system", out.loadNotes);
    renameRepeatedIds(out.datums, "Datum", out.loadNotes);
    cutOverlongTexts(out);
    dropUnusablePlacements(out);
    resetUnusableStyleNumbers(out);
    out.activeCoordinateSystemId = root.value(QLatin1String("activeCoordinateSystemId")).toString();

    // A sketch that is not the writer's shape would be lost whole at the
    // next save; the file is refused instead.
    const QJsonValue sketch = root.value(QLatin1String("drawingSketch"));
    const QJsonValue entities = sketch.toObject().value(QLatin1String("entities"));
    // An absent or null sketch is accepted, and so is an object without entities. A text or number
    // in place of the object is refused, as is an object whose entities is, say, 5.
    if (!(sketch.isUndefined() || sketch.isNull())
        && !(sketch.isObject() && (entities.isUndefined() || entities.isArray()))) {
        error = QStringLiteral("The .vlt drawing sketch is invalid");
        return false;
    }
    out.drawingSketch = readSketchEntities(sketch.toObject(), &out.unreadSketchEntities);
    if (!out.unreadSketchEntities.isEmpty())
        out.loadNotes << QStringLiteral("%1 sketch element(s) could not be read; they are kept in the file as written")
                             .arg(out.unreadSketchEntities.size());
    const QJsonObject layout = root.value(QLatin1String("drawingLayout")).toObject();
    if (!layout.isEmpty())
        readDrawingLayout(layout, out);
    const QJsonObject titleBlock = root.value(QLatin1String("titleBlock")).toObject();
    if (!titleBlock.isEmpty()) {
        out.titleBlockTemplateId = titleBlock.value(QLatin1String("templateId")).toString();
        out.titleBlockTemplate
            = titleBlockTemplateFromJson(titleBlock.value(QLatin1String("templateSnapshot")).toObject());
        out.titleBlockValues = titleBlockValuesFromJson(titleBlock.value(QLatin1String("values")).toObject());
    }
    // Runs last because it needs both the raw root and the records with their final ids.
    keepUnreadMembers(root, out);
    return true;
}

// Puts the project beside the STEP file. completeBaseName drops only the last suffix, so
// bracket.v2.step gives bracket.v2.vlt.
QString defaultProjectPath(const QString& stepPath)
{
    const QFileInfo step(stepPath);
    return step.path() + QLatin1Char('/') + step.completeBaseName() + QStringLiteral(".vlt");
}

// Undoes the relative path of the save, using the folder of projectPath, which the load has made
// absolute. With /work/p/a.vlt, ../cad/b.step becomes /work/p/../cad/b.step and is cleaned to
// /work/cad/b.step.
QString resolveSourcePath(const ProjectData& project)
{
    QString path = project.sourcePath;
    if (QDir::isRelativePath(path))
        path = QFileInfo(project.projectPath).absolutePath() + QLatin1Char('/') + path;
    path = QDir::cleanPath(path);
    // Resolves symbolic links, but Qt returns an empty text when the file does not exist. The
    // cleaned path is returned then, so the caller still has a name to show or search for.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace velto
