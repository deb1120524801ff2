/*
 * Runs a Python script on a DXF file and answers queries over the JSON it prints. readDxfWithEzdxf
 * fills json or, on failure, error; the queries look at json alone, so after a failure they find
 * nothing rather than complain, and error has to be read first.
 */
#include "tests/support/DxfSummary.h"

#include "tests/support/TestEnvironment.h"

#include <QJsonDocument>
#include <QProcess>

namespace velto::test {

QMap<QString, int> DxfSummary::countsByLayer() const
{
    QMap<QString, int> counts;
    for (const QJsonValue& value : entities()) {
        const QJsonObject entity = value.toObject();
        ++counts[entity.value("layer").toString() + "/" + entity.value("type").toString()];
    }
    return counts;
}

QJsonArray DxfSummary::entitiesOf(const QString& type, const QString& layer) const
{
    QJsonArray found;
    for (const QJsonValue& value : entities()) {
        const QJsonObject entity = value.toObject();
        // An empty layer name matches entities of every layer; the type must always match exactly.
        if (entity.value("type").toString() == type && (layer.isEmpty() || entity.value("layer").toString() == layer))
            found.append(entity);
    }
    return found;
}

QJsonObject DxfSummary::layer(const QString& name) const
{
    for (const QJsonValue& value : json.value("layers").toArray()) {
        if (value.toObject().value("name").toString() == name)
            return value.toObject();
    }
    return {};
}

DxfSummary readDxfWithEzdxf(const QString& path, bool points)
{
    DxfSummary summary;
    QProcess process;
    QStringList arguments { sourceDir() + "/tests/support/dxf_summary.py", path };
    if (points)
        arguments << "--points";
    process.start("/usr/bin/python3", arguments);
    // The wait, at most two minutes, also returns false when the interpreter could not be started.
    // Leaving the function destroys the QProcess, which kills a child still running.
    if (!process.waitForFinished(120000)) {
        summary.error = "ezdxf did not finish: " + process.errorString();
        return summary;
    }
    if (process.exitCode() != 0) {
        summary.error = QString::fromUtf8(process.readAllStandardError());
        return summary;
    }
    QJsonParseError parseError;
    summary.json = QJsonDocument::fromJson(process.readAllStandardOutput(), &parseError).object();
    // Output that is no JSON leaves json an empty object, so only this error tells it from an
    // empty drawing.
    if (parseError.error != QJsonParseError::NoError)
        summary.error = parseError.errorString();
    return summary;
}

} // namespace velto::test
