/*
 * Splits a typed line into words, picks a handler by the lower-cased first word and turns the
 * outcome, exceptions included, into one reply. Each run first resets the failure flag, the notes
 * and the raw line, so callers must read the flag and the notes before the next line is executed.
 * The order of the tests matters: commands matched ahead of the model check also run with nothing
 * loaded, while the rest can count on at least one part. The static helpers work on the line's
 * text alone and need no interpreter.
 */
#include "console/CommandInterpreter.h"

#include "console/CommandHost.h"
#include "console/DrawingCache.h"
#include "core/DisplayText.h"
#include "core/MeasurementResult.h"
#include "core/PartIndex.h"

#include <QCoreApplication>

#include <Standard_Failure.hxx>
#include <Standard_Type.hxx>

#include <algorithm>
#include <exception>

// The five pointers are kept as given and not owned, so what they point to must outlive the
// interpreter; only the drawing cache belongs to it.
CommandInterpreter::CommandInterpreter(velto::ModelIndex* modelIndex, velto::FeatureCache* featureCache,
    velto::DimensionService* dimensionService, velto::DatumManager* datumManager, velto::CommandHost* host)
    : modelIndex(modelIndex)
    , featureCache(featureCache)
    , dimensionService(dimensionService)
    , datumManager(datumManager)
    , host(host)
    , drawings(std::make_unique<velto::DrawingCache>())
{
}

// Defined here because the header only forward-declares DrawingCache, and a unique_ptr needs the
// complete type to delete it.
CommandInterpreter::~CommandInterpreter() = default;

QString CommandInterpreter::tr(const char* sourceText)
{
    return QCoreApplication::translate("CommandInterpreter", sourceText);
}

void CommandInterpreter::noteWarnings(const QString& partId, const QStringList& warnings)
{
    // Appends, so a command that goes through several parts keeps the remarks of each in the order
    // they were made.
    for (const QString& warning : warnings)
        notes.push_back({ partId, warning });
}

QString CommandInterpreter::execute(const QString& line)
{
    return velto::escapeReplyControlCharacters(executeLine(line));
}

QString CommandInterpreter::executeLine(const QString& line)
{
    lineFailed = false;
    notes.clear();
    // Kept beside the split words because simplified() folds every run of blanks into one;
    // textFromWord() needs the original to return a path unchanged.
    currentLine = line;
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A blank line gives an empty reply and does not count as a failure.
    if (words.isEmpty())
        return {};
    const QString command = words.front().toLower();

    // Callers (the tool server above all) rely on a reply for every line; a
    // handler that throws must not take the application down with it.
    try {
        if (command == QLatin1String("help"))
            return helpText();
        if (command == QLatin1String("dimensions") || command == QLatin1String("dimension"))
            return runDimensionCommand(words);
        if (command == QLatin1String("undo")) {
            return host && host->undoDimensionEdit() ? tr("Dimension edit undone") : tr("Nothing to undo");
        }
        if (command == QLatin1String("redo")) {
            return host && host->redoDimensionEdit() ? tr("Dimension edit redone") : tr("Nothing to redo");
        }

        // Centerlines can be switched with no model loaded.
        if (command == QLatin1String("holes") && words.size() >= 2
            && words[1].compare(QLatin1String("centerline"), Qt::CaseInsensitive) == 0)
            return runHolesCommand(words);

        if (command == QLatin1String("drawing"))
            return runDrawingCommand(words);

        // Handlers below this point may use modelIndex without a null check, as listParts() does.
        // A command moved above it would need its own.
        if (!modelIndex || modelIndex->parts.empty())
            return fail(tr("No model loaded"));

        if (command == QLatin1String("list"))
            return listParts();
        if (command == QLatin1String("describe"))
            return runDescribeCommand(words);
        if (command == QLatin1String("query"))
            return runQuery(words);
        if (command == QLatin1String("measure")) {
            const velto::MeasurementResult result = runMeasureCommand(words);
            // formatMeasurement() is static and cannot call fail(), so the flag is taken from the
            // result. The assignment also overrides whatever was set while measuring.
            lineFailed = !result.ok;
            return formatMeasurement(result);
        }
        if (command == QLatin1String("show"))
            return runShow(words);
        if (command == QLatin1String("view"))
            return runView(words);
        if (command == QLatin1String("cs"))
            return runCsCommand(words);
        if (command == QLatin1String("datum"))
            return runDatumCommand(words);
        if (command == QLatin1String("holes"))
            return runHolesCommand(words);
        if (command == QLatin1String("blends") || command == QLatin1String("chamfers"))
            return runBlendsCommand(words);
        if (command == QLatin1String("assembly"))
            return runAssemblyCommand(words);
        if (command == QLatin1String("profile"))
            return runProfileCommand(words);

        return fail(tr("Unknown command \"%1\" \u2014 type help").arg(velto::shownValue(command, 64)));
    } catch (const Standard_Failure& failure) {
        // Open CASCADE's exceptions are not std::exception; their message is
        // the only clue to what went wrong.
        const char* message = failure.GetMessageString();
        // The message may be null or empty; the exception's class name then stands in, so that the
        // reply still says something.
        const QString text
            = message && *message ? QString::fromUtf8(message) : QString::fromLatin1(failure.DynamicType()->Name());
        return fail(tr("Command failed: %1").arg(text));
    } catch (const std::exception& e) {
        return fail(tr("Command failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return fail(tr("Command failed"));
    }
}

QString CommandInterpreter::quotedWord(const QString& word)
{
    return QLatin1Char('"') + velto::shownValue(word, 64) + QLatin1Char('"');
}

QString CommandInterpreter::textFromWord(qsizetype index) const
{
    return lineFromWord(currentLine, index);
}

// Counts words from 0 as execute() does, since simplified() also goes by QChar::isSpace. For
// "drawing export pdf  my  part.pdf" and index 3 it skips three words and returns "my  part.pdf",
// with both inner blanks kept.
QString CommandInterpreter::lineFromWord(const QString& line, qsizetype index)
{
    qsizetype at = 0;
    const qsizetype size = line.size();
    for (qsizetype word = 0; word <= index; ++word) {
        while (at < size && line.at(at).isSpace())
            ++at;
        // Leaves after the blanks but before the word is skipped, so the position is the word's
        // first character.
        if (word == index)
            break;
        while (at < size && !line.at(at).isSpace())
            ++at;
    }
    qsizetype end = size;
    // The lower bound matters when the index lies past the last word: the position is then the end
    // of the line, and the result is empty.
    while (end > at && line.at(end - 1).isSpace())
        --end;
    return line.mid(at, end - at);
}

bool CommandInterpreter::isOneWord(const QString& text)
{
    // Empty text is refused too: it would vanish when the line is split, and the words after it
    // would move up one place.
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

bool CommandInterpreter::touchesDatums(const QString& line)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    // "cs:<id>" measures in a frame, whatever the command.
    for (const QString& word : words) {
        if (word.startsWith(QLatin1String("cs:"), Qt::CaseInsensitive))
            return true;
    }
    const QString command = words.front().toLower();
    // Keep this in step with the handlers: a listed command that starts to use frames or datums
    // must leave the table. One missing from it merely answers true, which at worst prepares
    // frames that were not needed.
    static const QLatin1String kWithout[] = { QLatin1String("help"), QLatin1String("list"), QLatin1String("query"),
        QLatin1String("show"), QLatin1String("view"), QLatin1String("describe"), QLatin1String("undo"),
        QLatin1String("redo"), QLatin1String("measure"), QLatin1String("drawing") };
    for (const QLatin1String& known : kWithout) {
        if (command == known)
            return false;
    }
    if (command == QLatin1String("dimension") || command == QLatin1String("dimensions")) {
        // Plans, the overall extents and the audit find their frames and
        // datums; every other dimension verb works on the records alone.
        const QString verb = words.size() > 1 ? words[1].toLower() : QString();
        return verb == QLatin1String("feature") || verb == QLatin1String("overall")
            || verb == QLatin1String("validate");
    }
    return true;
}

QString CommandInterpreter::listParts() const
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(modelIndex->parts.size()));
    for (const velto::PartIndex& part : modelIndex->parts) {
        // All values go into a single arg() call, which substitutes them in one pass, so a part
        // name containing "%3" is not filled in by a later value. The name is escaped on its own
        // because execute() lets line feeds through.
        lines << tr("%1  \"%2\" \u2014 %3 faces, %4 edges, %5 vertices")
                     .arg(part.id, velto::escapeControlCharacters(part.name), QString::number(part.faces.size()),
                         QString::number(part.edges.size()), QString::number(part.vertices.size()));
    }
    return lines.join(QLatin1Char('\n'));
}
