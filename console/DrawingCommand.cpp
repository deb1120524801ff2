/*
 * Answers the console's "drawing" command, either by exporting the 2D sheet through the host or by
 * printing a report on it. Both paths read the drawing through the interpreter's cache, so an
 * export and a report of an unchanged model share one generation. Without a model the report path
 * generates a drawing directly, because the cache key needs a model.
 */
#include "console/CommandInterpreter.h"

#include "console/CommandHost.h"
#include "console/ConsoleDrawing.h"
#include "console/DrawingCache.h"
#include "drawing/DrawingReport.h"

#include <QJsonDocument>

namespace {

QString drawingUsage()
{
    return CommandInterpreter::tr("Usage: drawing report [json] | drawing export pdf|dxf <path>");
}

} // namespace

QString CommandInterpreter::runDrawingCommand(const QStringList& words)
{
    if (!dimensionService || !host)
        return fail(tr("Viewer is not ready"));
    if (words.size() < 2)
        return fail(drawingUsage());
    const QString verb = words[1].toLower();

    if (verb == QLatin1String("export")) {
        if (words.size() < 4)
            return fail(tr("Usage: drawing export pdf|dxf <path>"));
        const QString format = words[2].toLower();
        if (format != QLatin1String("pdf") && format != QLatin1String("dxf"))
            return fail(tr("Drawing export format must be pdf or dxf"));
        const QString path = textFromWord(3);
        QString error;
        // The format was narrowed to pdf or dxf above, so a single flag is enough to tell the host
        // which one.
        if (!host->exportDrawing(path, format == QLatin1String("dxf"), error))
            return fail(error.isEmpty() ? tr("2D drawing export failed") : error);
        QString reply = tr("Exported 2D drawing to %1").arg(path);
        // The sheet just written is the cached one of this state: what makes
        // it worse than a clean export is said with the success.
        if (modelIndex != nullptr) {
            const QStringList notes
                = velto::drawingReportNotes(drawings->drawing(*modelIndex, *dimensionService, drawingProjection));
            if (!notes.isEmpty())
                reply += QStringLiteral(" (") + notes.join(QStringLiteral("; ")) + QLatin1Char(')');
        }
        return reply;
    }

    if (verb != QLatin1String("report"))
        return fail(drawingUsage());
    // "drawing report JSON" is accepted in any case; "drawing report json x" has four words, so
    // json stays false and the usage follows.
    const bool json = words.size() == 3 && words[2].compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
    if (words.size() != 2 && !json)
        return fail(drawingUsage());

    // Declared at this level because report may refer to it until the end of the method.
    velto::DrawingReport withoutModel;
    if (modelIndex == nullptr)
        withoutModel = velto::generateConsoleDrawing(nullptr, *dimensionService, drawingProjection);
    // Both branches are lvalues, so the cached report is bound without being copied.
    const velto::DrawingReport& report
        = modelIndex != nullptr ? drawings->drawing(*modelIndex, *dimensionService, drawingProjection) : withoutModel;
    if (!report.success)
        return fail(report.error.isEmpty() ? tr("Drawing report failed") : report.error);
    if (!json)
        return velto::drawingReportText(report);
    QByteArray text = QJsonDocument(report.toJson()).toJson(QJsonDocument::Indented);
    // The reply separator follows on a line of its own.
    if (text.endsWith('\n'))
        text.chop(1);
    return QString::fromUtf8(text);
}
