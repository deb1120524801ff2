/*
 * Runs the console's cs commands, which list, report, activate, lock, unlock and delete coordinate
 * systems and build a part's automatic one. runCsCommand looks the verb up in csVerbs, checks the
 * word count and calls the row's handler with a CsContext, so the handlers index words without
 * checking the size again. A handler returns its reply as text, while failure travels separately
 * through a reference to the interpreter's lineFailed. Lookups by id fill a local record, so a
 * change to it reaches the manager only through updateCoordinateSystem.
 */
#include "console/CommandInterpreter.h"
#include "core/DisplayText.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "planning/DatumEnums.h"
#include "planning/DatumManager.h"
#include "planning/frames/PartFrames.h"
#include "recognition/PointText.h"

#include <QCoreApplication>

using velto::CoordinateSystemRecord;
using velto::DatumManager;
using velto::escapeControlCharacters;
using velto::shownValue;

namespace {

// Forwards to the class's tr so that these free functions use the same translation context that
// the QT_TRANSLATE_NOOP entries in csVerbs name.
QString tr(const char* text)
{
    return CommandInterpreter::tr(text);
}

// Used by show and active; lock, unlock and delete use the hyphen form below. The two texts are
// separate translation keys, so merging them would change replies and need the translations to
// follow.
QString unknownSystemDash(const QString& id)
{
    return tr("Unknown coordinate system \"%1\" \u2014 use cs list").arg(shownValue(id));
}

QString unknownSystemHyphen(const QString& id)
{
    return tr("Unknown coordinate system \"%1\" - use cs list").arg(shownValue(id));
}

QString orDash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("-") : escapeControlCharacters(text);
}

QString yesNo(bool value)
{
    return value ? tr("yes") : tr("no");
}

// Holds references only, so it must not outlive the call that runCsCommand builds it for. Because
// failed refers to lineFailed itself, fail() can set it through a const context.
struct CsContext {
    DatumManager& manager;
    const velto::ModelIndex& model;
    const QStringList& words;
    bool& failed;
};

// Marks the line as failed and passes its reply through.
QString fail(const CsContext& context, const QString& reply)
{
    context.failed = true;
    return reply;
}

QString listSystems(const CsContext& context)
{
    const std::vector<CoordinateSystemRecord>& systems = context.manager.coordinateSystems();
    if (systems.empty())
        return tr("No coordinate systems");
    QStringList lines;
    for (const CoordinateSystemRecord& system : systems) {
        const bool active = system.id == context.manager.activeCoordinateSystemId();
        // The four values go into one arg() call, which fills all places in a single pass. With
        // chained calls, a system name containing %1 could be taken for a placeholder by the next
        // call.
        QString line = QStringLiteral("%1 %2  \"%3\"  [%4]")
                           .arg(active ? QStringLiteral("*") : QStringLiteral(" "), escapeControlCharacters(system.id),
                               escapeControlCharacters(system.name), velto::coordinateSystemTypeName(system.type));
        if (!system.ownerId.isEmpty())
            line += tr("  owner=%1").arg(escapeControlCharacters(system.ownerId));
        line += tr("  src=%1").arg(escapeControlCharacters(system.source));
        if (system.locked)
            line += tr("  locked");
        if (system.dangling)
            line += tr("  dangling");
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QString systemReport(const CsContext& context, const QString& id)
{
    const DatumManager& manager = context.manager;
    const velto::ModelIndex& model = context.model;
    const std::optional<CoordinateSystemRecord> found = manager.findCoordinateSystem(id);
    if (!found)
        return fail(context, unknownSystemDash(id));
    const CoordinateSystemRecord& system = *found;
    QStringList lines;
    lines << QStringLiteral("%1  \"%2\"  [%3]")
                 .arg(escapeControlCharacters(system.id), escapeControlCharacters(system.name),
                     velto::coordinateSystemTypeName(system.type));
    lines << tr("  owner: %1   parent: %2   source: %3   active: %4   locked: %5")
                 .arg(orDash(system.ownerId), orDash(system.parentId), escapeControlCharacters(system.source),
                     yesNo(system.id == manager.activeCoordinateSystemId()), yesNo(system.locked));
    lines << tr("  origin: %1 %2").arg(velto::formatPoint2(system.origin.XYZ()), model.units);
    lines << QStringLiteral("  X: %1").arg(velto::formatPoint3(system.xDir.XYZ()));
    lines << QStringLiteral("  Y: %1").arg(velto::formatPoint3(system.yDir.XYZ()));
    lines << QStringLiteral("  Z: %1").arg(velto::formatPoint3(system.zDir.XYZ()));
    // Collects only the references that are set. With an origin and an x reference the line reads
    // "refs: origin=... x=..."; with none it is left out.
    QStringList refs;
    if (!system.originRefId.isEmpty())
        refs << tr("origin=%1").arg(escapeControlCharacters(system.originRefId));
    if (!system.xRefId.isEmpty())
        refs << tr("x=%1").arg(escapeControlCharacters(system.xRefId));
    if (!system.yRefId.isEmpty())
        refs << tr("y=%1").arg(escapeControlCharacters(system.yRefId));
    if (!system.zRefId.isEmpty())
        refs << tr("z=%1").arg(escapeControlCharacters(system.zRefId));
    if (!refs.isEmpty())
        lines << tr("  refs: %1").arg(refs.join(QLatin1Char(' ')));
    return lines.join(QLatin1Char('\n'));
}

QString showSystem(const CsContext& context)
{
    return systemReport(context, context.words[2]);
}

QString activateSystem(const CsContext& context)
{
    const QString& id = context.words[2];
    if (!context.manager.setActiveCoordinateSystem(id))
        return fail(context, unknownSystemDash(id));
    return tr("Active coordinate system: %1").arg(escapeControlCharacters(id));
}

QString lockSystem(const CsContext& context)
{
    const QString& id = context.words[2];
    std::optional<CoordinateSystemRecord> system = context.manager.findCoordinateSystem(id);
    if (!system)
        return fail(context, unknownSystemHyphen(id));
    // One handler serves both verbs, so the typed word decides: UNLOCK becomes unlock, differs
    // from lock and clears the flag. Another verb routed here would unlock too.
    const bool lock = context.words[1].toLower() == QLatin1String("lock");
    system->locked = lock;
    QString error;
    if (!context.manager.updateCoordinateSystem(*system, &error))
        return fail(context, tr("Could not update coordinate system: %1").arg(error));
    return (lock ? tr("Locked coordinate system %1") : tr("Unlocked coordinate system %1"))
        .arg(escapeControlCharacters(id));
}

QString deleteSystem(const CsContext& context)
{
    const QString& id = context.words[2];
    const std::optional<CoordinateSystemRecord> system = context.manager.findCoordinateSystem(id);
    if (!system)
        return fail(context, unknownSystemHyphen(id));
    // Refused before the manager is asked to remove anything, so the reply can name the lock as
    // the reason.
    if (system->locked)
        return fail(
            context, tr("Coordinate system %1 is locked - unlock it before deleting").arg(escapeControlCharacters(id)));
    return (context.manager.removeCoordinateSystem(id) ? tr("Deleted coordinate system %1")
                                                       : tr("Coordinate system %1 was not deleted"))
        .arg(escapeControlCharacters(id));
}

QString createPartSystem(const CsContext& context)
{
    const QStringList& words = context.words;
    // The table has ensured exactly five words: cs, create, part, the part id and auto. The two
    // fixed words match in any letter case; the part id goes to findPart as typed.
    if (words[2].toLower() != QLatin1String("part") || words[4].toLower() != QLatin1String("auto"))
        return fail(context, tr("Usage: cs create part <part> auto"));
    const velto::PartIndex* part = velto::findPart(context.model, words[3]);
    if (!part)
        return fail(context, tr("Unknown part \"%1\" \u2014 use list to see the parts").arg(shownValue(words[3])));
    QString error;
    const QString id = velto::ensurePartCoordinateSystem(context.manager, *part, &error);
    // An empty id is the sign of failure. Otherwise systemReport looks the system up again, so the
    // reply shows what the manager holds after the call.
    if (id.isEmpty())
        return fail(context, tr("Could not create coordinate system: %1").arg(error));
    return systemReport(context, id);
}

struct CsVerb {
    const char* verb;
    int words; // the exact word count, "cs" included; 0 for any
    const char* usage; // "%1" stands for the verb
    QString (*run)(const CsContext&);
};

// Verbs are written in lower case because the typed verb is lowered before the comparison. A null
// usage is allowed only with a word count of 0, since the usage is read when the count does not
// match. QT_TRANSLATE_NOOP merely marks a text; tr() translates it when it is shown.
const CsVerb csVerbs[] = {
    { "list", 0, nullptr, listSystems },
    { "show", 3, QT_TRANSLATE_NOOP("CommandInterpreter", "Usage: cs show <csId>"), showSystem },
    { "active", 3, QT_TRANSLATE_NOOP("CommandInterpreter", "Usage: cs active <csId>"), activateSystem },
    { "lock", 3, QT_TRANSLATE_NOOP("CommandInterpreter", "Usage: cs %1 <csId>"), lockSystem },
    { "unlock", 3, QT_TRANSLATE_NOOP("CommandInterpreter", "Usage: cs %1 <csId>"), lockSystem },
    { "delete", 3, QT_TRANSLATE_NOOP("CommandInterpreter", "Usage: cs delete <csId>"), deleteSystem },
    { "create", 5, QT_TRANSLATE_NOOP("CommandInterpreter", "Usage: cs create part <part> auto"), createPartSystem },
};

} // namespace

QString CommandInterpreter::runCsCommand(const QStringList& words)
{
    if (!datumManager)
        return fail(tr("Viewer is not ready"));
    // A bare "cs" acts as "cs list".
    const QString verb = words.size() > 1 ? words[1].toLower() : QStringLiteral("list");
    for (const CsVerb& entry : csVerbs) {
        if (verb != QLatin1String(entry.verb))
            continue;
        if (entry.words != 0 && words.size() != entry.words) {
            const QString usage = tr(entry.usage);
            // arg() is called only for texts with a %1, because Qt prints a warning when there is
            // no place to fill. "cs lock" without an id gives "Usage: cs lock <csId>".
            return fail(usage.contains(QLatin1String("%1")) ? usage.arg(verb) : usage);
        }
        return entry.run(CsContext { *datumManager, *modelIndex, words, lineFailed });
    }
    return fail(tr("Usage: cs list | cs show <csId> | cs active <csId> | cs create part <part> auto | cs "
                   "lock|unlock|delete <csId>"));
}
