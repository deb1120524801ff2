/*
 * Runs a Python script on a PDF and turns the JSON it prints into operator counts, Bezier curves
 * and a page box. The conversion to sheet millimetres takes its origin from that box, so the file
 * must be read before points are converted.
 */
#include "tests/support/PdfPaths.h"

#include "tests/support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace velto::test {

QPointF PdfPaths::toSheetMm(const QPointF& pagePoint) const
{
    // An inch is 72 points or 25.4 mm. With a box from (0, 0) to (595, 842), the point (72, 770)
    // becomes (25.4, 25.4).
    const double mmPerPoint = 25.4 / 72.0;
    return QPointF((pagePoint.x() - mediaBox.left()) * mmPerPoint, (mediaBox.bottom() - pagePoint.y()) * mmPerPoint);
}

PdfPaths readPdfPaths(const QString& path)
{
    PdfPaths paths;
    QProcess process;
    process.start("/usr/bin/python3", { sourceDir() + "/tests/support/pdf_paths.py", path });
    // A script that takes over 120 seconds or ends with a non-zero code gives only the error; the
    // counts stay zero.
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        paths.error
            = "pdf_paths.py failed: " + process.errorString() + QString::fromUtf8(process.readAllStandardError());
        return paths;
    }
    const QJsonObject json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    paths.moves = json.value("m").toInt();
    paths.lines = json.value("l").toInt();
    paths.curves = json.value("c").toInt();
    paths.rectangles = json.value("re").toInt();
    for (const QJsonValue& value : json.value("curves").toArray()) {
        const QJsonArray xy = value.toArray();
        std::array<QPointF, 4> cubic;
        // Eight numbers in a row, x before y: point 2 comes from places 4 and 5.
        for (int i = 0; i < 4; ++i)
            cubic[std::size_t(i)] = QPointF(xy.at(2 * i).toDouble(), xy.at(2 * i + 1).toDouble());
        paths.cubics.append(cubic);
    }
    const QJsonArray box = json.value("mediaBox").toArray();
    if (box.size() == 4) {
        // y up: the box's "bottom" in Qt's terms is its top edge.
        paths.mediaBox = QRectF(
            QPointF(box.at(0).toDouble(), box.at(1).toDouble()), QPointF(box.at(2).toDouble(), box.at(3).toDouble()));
    }
    return paths;
}

} // namespace velto::test
