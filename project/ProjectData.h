#pragma once

#include "core/DatumRecords.h"
#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/roughness/SurfaceRoughness.h"
#include "planning/HoleDatumOverride.h"
#include "sheet/SketchEntity.h"
#include "sheet/TitleBlockTemplate.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velto {

// The content of one project file between its reader and writer and the main
// window. The reader appends to the vectors of a freshly constructed value.
struct ProjectData {
    int schemaVersion = 1; // as read; the writer always writes 9
    QString projectPath; // absolute path of the file read
    QString sourceFileName;
    QString sourcePath; // relative to the project's folder, or absolute
    QString sourceSha256;
    QString lengthUnit = QStringLiteral("mm");
    DimensionStyle globalStyle;
    std::vector<DimensionRecord> dimensions;
    std::vector<SurfaceRoughnessRecord> surfaceRoughness;
    std::vector<CoordinateSystemRecord> coordinateSystems;
    std::vector<DatumRecord> datums;
    std::vector<AssemblyPartRelation> assemblyPartRelations;
    std::vector<HoleDatumOverride> holeDatumOverrides;
    QString activeCoordinateSystemId;
    QByteArray thumbnailPng; // a whole PNG file
    std::vector<SketchEntity> drawingSketch;
    // Sketch elements the reader could not interpret, as written; every
    // save writes them back after the entities.
    QJsonArray unreadSketchEntities;
    TitleBlockTemplate titleBlockTemplate;
    QJsonObject titleBlockValues; // field id to value text
    QString titleBlockTemplateId;
    int paperOverride = -1; // 0 "A0" to 4 "A4"; -1: the sheet fit chooses
    QHash<QString, QPointF> viewOffsets; // sheet millimetres by view id
    std::optional<QSizeF> titleBlockSizeMm;
    std::optional<double> titleBlockGapMm;
    // Members the reader did not take in, as written: keys this version does
    // not know, and values of a type it cannot read. The next save writes
    // each back unless it writes something of its own under that key, so
    // that a value the user can still mend by hand is not lost, and older
    // and newer readers read the file as before.
    struct KeptMembers {
        QJsonObject root;
        QJsonObject source;
        QJsonObject globalStyle;
        QJsonObject titleBlock;
        QJsonObject drawingLayout;
        // Per record, by the id the record has after the load (a hole datum
        // override by its hole id), in the form addKeptRecordMembers takes:
        // a record the user deletes takes them with it.
        QHash<QString, QJsonObject> dimensions;
        QHash<QString, QJsonObject> surfaceRoughness;
        QHash<QString, QJsonObject> coordinateSystems;
        QHash<QString, QJsonObject> datums;
        QHash<QString, QJsonObject> assemblyPartRelations;
        QHash<QString, QJsonObject> holeDatumOverrides;
    };
    KeptMembers keptMembers;
    // What the reader had to change to load the file, one plain sentence
    // each, for the user (a repeated record id given a new one, say).
    QStringList loadNotes;
};

} // namespace velto
