#include "assistant/ToolWriteGuard.h"

#include "assistant/ToolLines.h"
#include "console/CommandInterpreter.h"
#include "core/DisplayText.h"
#include "core/OpenDocumentFiles.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QStringList>

namespace velto {

namespace {

// Empty when `path` may receive a file whose extensions are `suffixes`
// (lower case, the first one named in the refusal).
QString refusedPath(const QString& path, const QStringList& suffixes, const QString& kind)
{
    // The system would cut the path at the NUL and write another file.
    if (path.contains(QChar(0)))
        return QStringLiteral("Refused to write %1: the path contains a NUL character").arg(printablePath(path));
    // The system takes no longer path (PATH_MAX on Linux counts the end's
    // NUL); the write would fail later, with less to say.
    constexpr qsizetype kLongestPathBytes = 4095;
    const qsizetype bytes = path.toUtf8().size();
    if (bytes > kLongestPathBytes)
        return QStringLiteral("Refused to write %1: the path is %2 bytes long, more than the %3 a path may have")
            .arg(printablePath(path), QString::number(bytes), QString::number(kLongestPathBytes));
    const QFileInfo target(path);
    const auto matches = [&suffixes](const QFileInfo& file) { return suffixes.contains(file.suffix().toLower()); };
    if (!matches(target))
        return QStringLiteral("Refused to write %1: a %2 file must end in .%3")
            .arg(printablePath(path), kind, suffixes.join(QStringLiteral(", .")));
    // The model is read by its content, whatever its name.
    const QString openDocument = refusedOverOpenDocument(path);
    if (!openDocument.isEmpty())
        return openDocument;
    if (!target.exists()) {
        // Writing through a dangling link would create whatever it names.
        if (target.isSymLink())
            return QStringLiteral("Refused to write %1: it is a link to a missing file").arg(printablePath(path));
        return {};
    }
    // Links are judged by the file they end at: that file is the one replaced.
    const QFileInfo resolved(target.canonicalFilePath());
    if (!resolved.isFile() || !matches(resolved))
        return QStringLiteral("Refused to write %1: it would replace %2, which is not a %3 file")
            .arg(printablePath(path), printablePath(resolved.absoluteFilePath()), kind);
    return {};
}

QStringList suffixesOf(const QString& format)
{
    if (format == QLatin1String("json") || format == QLatin1String("csv") || format == QLatin1String("dxf")
        || format == QLatin1String("pdf"))
        return { format };
    return {};
}

} // namespace

QString printablePath(const QString& path)
{
    QString shown = path;
    shown.replace(QChar(0), QStringLiteral("\\0"));
    return shownValue(shown);
}

QString refusedConsoleWrite(const QString& line)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 4)
        return {};
    const QString command = words[0].toLower();
    const bool dimensionExport = (command == QLatin1String("dimension") || command == QLatin1String("dimensions"))
        && words[1].toLower() == QLatin1String("export");
    const bool drawingExport = command == QLatin1String("drawing") && words[1].toLower() == QLatin1String("export");
    if (!dimensionExport && !drawingExport)
        return {};
    const QString format = words[2].toLower();
    const QStringList suffixes = suffixesOf(format);
    // A format the command does not know is refused by the command itself,
    // before anything is written.
    if (suffixes.isEmpty())
        return {};
    // The path exactly as the interpreter will write it, blanks and tabs
    // inside it kept: a path folded here would judge another file.
    return refusedPath(CommandInterpreter::lineFromWord(line, 3), suffixes, format.toUpper());
}

QString refusedToolWrite(const QString& toolName, const QJsonObject& arguments)
{
    const auto text = [&arguments](const char* key) { return arguments.value(QLatin1String(key)).toString(); };
    if (toolName == QLatin1String("screenshot")) {
        const QString path = text("path").trimmed();
        // Without a path the executor picks a private temporary file.
        if (path.isEmpty())
            return {};
        return refusedPath(path,
            { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp") },
            QStringLiteral("screenshot"));
    }
    // The very line the executor will run.
    if (toolName == QLatin1String("export_dimensions") || toolName == QLatin1String("run_command")
        || toolName == QLatin1String("update_dimension"))
        return refusedConsoleWrite(buildToolLine(toolName, arguments).line);
    if (toolName == QLatin1String("create_dimensions")) {
        for (const QJsonValue& command : arguments.value(QLatin1String("commands")).toArray()) {
            const QString refused = refusedConsoleWrite(command.toString());
            if (!refused.isEmpty())
                return refused;
        }
    }
    return {};
}

} // namespace velto
