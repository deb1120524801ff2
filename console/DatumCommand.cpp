/*
 * Runs the console's datum commands, which list, create, lock, unlock and delete datums.
 * runDatumCommand finds the verb in datumVerbs, checks the word count against the row's bounds and
 * passes a DatumContext, so a handler may index the words its minimum guarantees. createDatum
 * checks and fills a whole record before calling addDatum, so a line refused by an earlier check
 * leaves the manager untouched. Locking edits a local record and stores it through updateDatum.
 */
#include "console/CommandInterpreter.h"
#include "core/DisplayText.h"
#include "core/PartIndex.h"
#include "core/StoredText.h"
#include "core/SubShapeId.h"
#include "planning/DatumEnums.h"
#include "planning/DatumManager.h"

#include <QCoreApplication>

#include <utility>

using velto::DatumManager;
using velto::DatumRecord;
using velto::escapeControlCharacters;
using velto::shownValue;

namespace {

QString tr(const char* text)
{
    return CommandInterpreter::tr(text);
}

// Named because two places show it: the word-count check, through the table row, and createDatum,
// when it meets an option it does not know.
const char* const createUsageText
    = QT_TRANSLATE_NOOP("CommandInterpreter", "Usage: datum create <id> <V|E|F|cs:id> [cs:<id>] [name:<text>]");

QString createUsage()
{
    return tr(createUsageText);
}

QString unknownSystem(const QString& id)
{
    return tr("Unknown coordinate system \"%1\" - use cs list").arg(shownValue(id));
}

QString unknownDatum(const QString& id)
{
    return tr("Unknown datum \"%1\" - use datum list").arg(shownValue(id));
}

struct DatumContext {
    DatumManager& manager;
    const velto::ModelIndex& model;
    const QStringList& words;
    bool& failed;
};

// Marks the line as failed and passes its reply through.
QString fail(const DatumContext& context, const QString& reply)
{
    context.failed = true;
    return reply;
}

QString listDatums(const DatumContext& context)
{
    const std::vector<DatumRecord>& datums = context.manager.datums();
    if (datums.empty())
        return tr("No datums");
    QStringList lines;
    for (const DatumRecord& datum : datums) {
        QString line = QStringLiteral("%1  \"%2\"  [%3]")
                           .arg(escapeControlCharacters(datum.id), escapeControlCharacters(datum.name),
                               velto::datumReferenceTypeName(datum.type));
        if (!datum.referenceId.isEmpty())
            line += tr("  ref=%1").arg(escapeControlCharacters(datum.referenceId));
        if (!datum.coordinateSystemId.isEmpty())
            line += tr("  cs=%1").arg(escapeControlCharacters(datum.coordinateSystemId));
        if (datum.locked)
            line += tr("  locked");
        if (datum.dangling)
            line += tr("  dangling");
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QString createDatum(const DatumContext& context)
{
    const QStringList& words = context.words;
    DatumRecord datum;
    datum.id = words[2];
    // The id serves as the name until a name: option replaces it: "datum create A F3 name:Base"
    // gives id A and name Base.
    datum.name = words[2];
    datum.source = QStringLiteral("user");

    QString systemOption;
    // Options start at the fifth word, after datum, create, the id and the reference, and may come
    // in either order. A repeated option overrides the earlier one, and a bare "cs:" counts as no
    // option because its value is empty.
    for (qsizetype i = 4; i < words.size(); ++i) {
        if (words[i].startsWith(QLatin1String("cs:"), Qt::CaseInsensitive))
            systemOption = words[i].mid(3);
        else if (words[i].startsWith(QLatin1String("name:"), Qt::CaseInsensitive))
            datum.name = words[i].mid(5);
        else
            return fail(context, createUsage());
    }

    // The id and the name are kept in the project and shown in listings.
    for (const auto& [label, text] :
        { std::pair { tr("datum id"), datum.id }, std::pair { tr("datum name"), datum.name } }) {
        QString problem = velto::storedTextProblem(label, text);
        if (!problem.isEmpty()) {
            // The text is not empty here, so index 0 exists; it is capitalised because it opens
            // the reply.
            problem[0] = problem[0].toUpper();
            return fail(context, tr("%1; no datum was created").arg(problem));
        }
    }

    const QString& reference = words[3];
    if (reference.startsWith(QLatin1String("cs:"), Qt::CaseInsensitive)) {
        const QString systemId = reference.mid(3);
        const std::optional<velto::CoordinateSystemRecord> system = context.manager.findCoordinateSystem(systemId);
        if (!system)
            return fail(context, unknownSystem(systemId));
        datum.type = velto::DatumReferenceType::CoordinateSystem;
        datum.referenceId = system->id;
        datum.ownerId = system->ownerId;
        // Without an option the referenced system is also the datum's own. "datum create A cs:S1"
        // stores S1 twice, while adding cs:S2 keeps S1 as the reference and sets S2 as the system.
        datum.coordinateSystemId = systemOption.isEmpty() ? system->id : systemOption;
    } else {
        velto::SubShapeRef ref;
        QString error;
        if (!velto::resolveSubShapeRef(context.model, reference, ref, error))
            return fail(context, error);
        switch (ref.kind) {
        case velto::SubShapeKind::Vertex:
            datum.type = velto::DatumReferenceType::Point;
            break;
        case velto::SubShapeKind::Edge:
            datum.type = velto::DatumReferenceType::Edge;
            break;
        case velto::SubShapeKind::Face:
            datum.type = velto::DatumReferenceType::Face;
            break;
        }
        datum.ownerId = ref.part->id;
        // Builds the stored id from the resolved part, kind and index instead of keeping the typed
        // word, which may lack the part prefix when a single part is loaded.
        datum.referenceId = velto::scopedSubShapeId(*ref.part, ref.kind, ref.index);
        datum.coordinateSystemId = systemOption;
    }

    // Checks the system named by an option in either branch. An empty value passes: a vertex, edge
    // or face datum may have no coordinate system.
    if (!datum.coordinateSystemId.isEmpty() && !context.manager.findCoordinateSystem(datum.coordinateSystemId))
        return fail(context, unknownSystem(datum.coordinateSystemId));

    // Both values are copied before std::move gives the record away, because the reply needs them
    // afterwards and a moved-from string has no dependable content.
    const QString id = datum.id;
    const QString stored = datum.referenceId;
    QString error;
    if (!context.manager.addDatum(std::move(datum), &error))
        return fail(context, tr("Could not create datum: %1").arg(error));
    return tr("Created datum %1 from %2").arg(escapeControlCharacters(id), escapeControlCharacters(stored));
}

QString lockDatum(const DatumContext& context)
{
    const QString& id = context.words[2];
    std::optional<DatumRecord> datum = context.manager.findDatum(id);
    if (!datum)
        return fail(context, unknownDatum(id));
    // Only "lock" sets the flag; the other verb routed here, "unlock", clears it.
    const bool lock = context.words[1].toLower() == QLatin1String("lock");
    datum->locked = lock;
    QString error;
    if (!context.manager.updateDatum(*datum, &error))
        return fail(context, tr("Could not update datum: %1").arg(error));
    return (lock ? tr("Locked datum %1") : tr("Unlocked datum %1")).arg(escapeControlCharacters(id));
}

QString deleteDatum(const DatumContext& context)
{
    const QString& id = context.words[2];
    const std::optional<DatumRecord> datum = context.manager.findDatum(id);
    if (!datum)
        return fail(context, unknownDatum(id));
    // A locked datum takes two commands to remove: "datum unlock A", then "datum delete A".
    if (datum->locked)
        return fail(context, tr("Datum %1 is locked - unlock it before deleting").arg(escapeControlCharacters(id)));
    return (context.manager.removeDatum(id) ? tr("Deleted datum %1") : tr("Datum %1 was not deleted"))
        .arg(escapeControlCharacters(id));
}

struct DatumVerb {
    const char* verb;
    int minWords; // "datum" included
    int maxWords; // 0: no upper bound
    const char* usage; // "%1" stands for the verb
    QString (*run)(const DatumContext&);
};

// The zero bounds of list let it take any number of words, so its null usage is never read. create
// needs four words and leaves the rest to the option loop in createDatum; the other rows take
// exactly three.
const DatumVerb datumVerbs[] = {
    { "list", 0, 0, nullptr, listDatums },
    { "create", 4, 0, createUsageText, createDatum },
    { "lock", 3, 3, QT_TRANSLATE_NOOP("CommandInterpreter", "Usage: datum %1 <id>"), lockDatum },
    { "unlock", 3, 3, QT_TRANSLATE_NOOP("CommandInterpreter", "Usage: datum %1 <id>"), lockDatum },
    { "delete", 3, 3, QT_TRANSLATE_NOOP("CommandInterpreter", "Usage: datum delete <id>"), deleteDatum },
};

} // namespace

QString CommandInterpreter::runDatumCommand(const QStringList& words)
{
    if (!datumManager)
        return fail(tr("Viewer is not ready"));
    const QString verb = words.size() > 1 ? words[1].toLower() : QStringLiteral("list");
    for (const DatumVerb& entry : datumVerbs) {
        if (verb != QLatin1String(entry.verb))
            continue;
        // The lower bound is what keeps words[2], and words[3] for create, inside the list. "datum
        // lock A B" has four words against a maximum of three and gets the usage reply.
        if (words.size() < entry.minWords || (entry.maxWords != 0 && words.size() > entry.maxWords)) {
            const QString usage = tr(entry.usage);
            return fail(usage.contains(QLatin1String("%1")) ? usage.arg(verb) : usage);
        }
        return entry.run(DatumContext { *datumManager, *modelIndex, words, lineFailed });
    }
    // Reached only when the verb matches no row, so the reply lists the forms of all verbs.
    return fail(tr("Usage: datum list | datum create <id> <V|E|F|cs:id> [cs:<id>] [name:<text>] | datum "
                   "lock|unlock|delete <id>"));
}
