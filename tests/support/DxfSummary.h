#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

namespace velto::test {

// What ezdxf, an independent reader, makes of a DXF file (see
// dxf_summary.py): its audit, header, tables and model-space entities.
// `error` is set when the reader could not run or refused the file.
struct DxfSummary {
    QString error;
    QJsonObject json;

    QJsonArray entities() const { return json.value("entities").toArray(); }
    // "<layer>/<TYPE>" -> count.
    QMap<QString, int> countsByLayer() const;
    QJsonArray entitiesOf(const QString& type, const QString& layer) const;
    QJsonObject layer(const QString& name) const;
};

// With `points`, every ARC, CIRCLE and ELLIPSE also carries "points": 65
// points along it from its start to its end, as ezdxf evaluates it.
DxfSummary readDxfWithEzdxf(const QString& path, bool points = false);

} // namespace velto::test
