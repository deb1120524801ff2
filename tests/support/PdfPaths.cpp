#include "tests/support/PdfPaths.h"

#include "tests/support/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace velto::test {

PdfPathCounts countPdfPaths(const QString& path)
{
    PdfPathCounts counts;
    QProcess process;
    process.start("/usr/bin/python3", { sourceDir() + "/tests/support/pdf_paths.py", path });
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        counts.error
            = "pdf_paths.py failed: " + process.errorString() + QString::fromUtf8(process.readAllStandardError());
        return counts;
    }
    const QJsonObject json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    counts.moves = json.value("m").toInt();
    counts.lines = json.value("l").toInt();
    counts.curves = json.value("c").toInt();
    counts.rectangles = json.value("re").toInt();
    return counts;
}

} // namespace velto::test
