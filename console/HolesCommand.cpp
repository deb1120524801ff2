/*
 * Lists recognised holes, sets their datum regimes and turns them into dimensions for the
 * console's "holes" command. runHolesCommand picks the branch by the second word. The datum branch
 * stores a regime under the id of a hole's pilot circle, and the dimension branch looks it up
 * under that id to choose between the part's and the assembly's datum. A dimension run removes
 * what an earlier run made, adds size callouts and then positions or progressive ticks part by
 * part, and reports what it could not place. Intent keys beginning with "holes/" link one run to
 * the next.
 */
#include "console/CommandInterpreter.h"

#include "console/CommandHost.h"
#include "console/DimensionRunScope.h"
#include "console/ReplacedEdits.h"
#include "core/DimensionProfile.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/DimensionValueText.h"
#include "core/DisplayText.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "drawing/DimensionPlane.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/arrangement/DimensionArrangement.h"
#include "planning/DatumEnums.h"
#include "planning/DatumManager.h"
#include "planning/frames/PartFrames.h"
#include "planning/holes/HoleCalloutSettings.h"
#include "planning/holes/HoleCalloutText.h"
#include "planning/holes/HoleClasses.h"
#include "planning/holes/HoleDimensionAxes.h"
#include "planning/holes/HoleDimensioning.h"
#include "recognition/PointText.h"
#include "recognition/cache/FeatureCache.h"
#include "recognition/features/HoleGroups.h"
#include "recognition/holes/HoleRecord.h"

#include <QSet>
#include <QUuid>

#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using velto::CoordinateSystemRecord;
using velto::DimensionRecord;
using velto::HoleDatumRegime;
using velto::MeasurementResult;
using velto::SubShapeKind;
using velto::SubShapeRef;

namespace {

QString fixed(double value, int decimals)
{
    return velto::formatFixed(value, decimals);
}

// A code that is neither X nor Y reads as z; the letter ends the intent keys of positions and
// ticks.
QString axisLetter(std::int32_t code)
{
    return code == velto::kAxisCodeX ? QStringLiteral("x")
        : code == velto::kAxisCodeY  ? QStringLiteral("y")
                                     : QStringLiteral("z");
}

// Returns a copy of the first coordinate system of the assembly type, or nothing when there is no
// manager or no such system. Callers treat nothing as a reason to fall back on the part's own
// frame.
std::optional<CoordinateSystemRecord> assemblyFrame(const velto::DatumManager* manager)
{
    if (manager) {
        for (const CoordinateSystemRecord& system : manager->coordinateSystems()) {
            if (system.type == velto::CoordinateSystemType::Assembly)
                return system;
        }
    }
    return std::nullopt;
}

// Sets the frame and the owning part together; without a frame the record keeps both fields as
// they were measured.
void linkFrame(DimensionRecord& record, const std::optional<CoordinateSystemRecord>& frame, const QString& partId)
{
    if (!frame)
        return;
    record.coordinateSystemId = frame->id;
    record.ownerPartId = partId;
}

// The edge a part-scoped id names, or a warning saying why there is none.
bool resolveEdge(const velto::ModelIndex& model, const QString& id, SubShapeRef& ref, QStringList& warnings)
{
    // An id can resolve to something other than an edge without an error text, so an empty error
    // gets a general message instead of a blank warning.
    QString error;
    if (velto::resolveSubShapeRef(model, id, ref, error) && ref.kind == SubShapeKind::Edge)
        return true;
    warnings << (error.isEmpty() ? CommandInterpreter::tr("Cannot resolve %1").arg(id) : error);
    return false;
}

// Sub-shape numbers start at one, so E1 is edges[0]. The reference must have been resolved as an
// edge first, as resolveEdge does.
const TopoDS_Edge& edgeOf(const SubShapeRef& ref)
{
    return ref.part->edges[static_cast<std::size_t>(ref.index - 1)].edge;
}

// The holes a circle (or an arc of one) belongs to: those of its part whose
// cylinders or cones it bounds, at their entry, a step or their far end.
struct CircleHoles {
    // Each hole's id as the hole dimensioning names it, and so reads its
    // datum regime: its pilot circle nearest the entry. In hole order.
    QStringList ids;
    // A hole it bounds that has no such circle: no dimension ever reads
    // its regime.
    bool unnamed = false;
};

CircleHoles holesOfCircle(const SubShapeRef& ref, velto::FeatureCache& features)
{
    CircleHoles found;
    const velto::EdgeRecord& edge = ref.part->edges[static_cast<std::size_t>(ref.index - 1)];
    if (!edge.isCircle)
        return found;
    for (const velto::HoleRecord& hole : features.holes(*ref.part).holes) {
        // The binary search requires hole.faces to be in ascending order; in an unsorted list a
        // face could be missed and the circle would seem to belong to no hole.
        const bool bounds = std::any_of(edge.adjacentFaces.begin(), edge.adjacentFaces.end(),
            [&hole](int face) { return std::binary_search(hole.faces.begin(), hole.faces.end(), face); });
        if (!bounds)
            continue;
        const std::int32_t pilot = velto::findHoleCircularEdge(*ref.part, hole);
        if (pilot <= 0) {
            found.unnamed = true;
            continue;
        }
        // Holes that share a pilot circle give the same id, and it is kept once. The number of ids
        // therefore counts distinct names, which runHoleDatumCommand relies on to tell one hole
        // from several.
        const QString id = velto::scopedSubShapeId(*ref.part, QLatin1Char('E'), pilot);
        if (!found.ids.contains(id))
            found.ids << id;
    }
    return found;
}

QString danglingRemovedReply(const QString& id)
{
    return CommandInterpreter::tr("Removed the dangling entry %1: it applied to no hole of this model").arg(id);
}

} // namespace

void CommandInterpreter::applySymmetricTolerance(DimensionRecord& record, double tolerance)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values, leaving the record's style untouched.
    if (!(tolerance > 0.0))
        return;
    record.style.toleranceType = velto::ToleranceType::Symmetrical;
    record.style.upperTolerance = tolerance;
    record.style.lowerTolerance = tolerance;
    // The precision is raised but not lowered, so the tolerance is not rounded away. With a
    // tolerance needing two decimals, a precision of 1 becomes 2 and a precision of 3 stays 3.
    record.style.precision = std::max(record.style.precision, velto::decimalPlaces(tolerance));
    record.style.name = QStringLiteral("Custom");
    record.styleName = QStringLiteral("Custom");
    record.styleOverride = true;
}

// The named subcommands are tested first, and a second word that is none of them is taken as a
// part id for the table. "holes P1" thus lists the holes of P1, while "holes P1 x" falls through
// to the usage.
QString CommandInterpreter::runHolesCommand(const QStringList& words)
{
    const QString sub = words.size() >= 2 ? words[1].toLower() : QString();
    if (words.size() >= 2 && sub == QLatin1String("centerline")) {
        if (!host)
            return fail(tr("Viewer is not ready"));
        if (words.size() == 2)
            return tr("Displayed %1 hole centerline(s)").arg(host->setHoleCenterlinesVisible(true));
        if (words.size() == 3 && words[2].toLower() == QLatin1String("off")) {
            host->setHoleCenterlinesVisible(false);
            return tr("Hole centerlines removed");
        }
        return fail(tr("Usage: holes centerline [off]"));
    }
    if (words.size() >= 2 && sub == QLatin1String("datum"))
        return runHoleDatumCommand(words);
    if (words.size() >= 2 && sub == QLatin1String("dimension")) {
        // The saved profile gives the default style; a mode word on the command line replaces it
        // for this run without changing the profile.
        bool progressive = velto::loadDimensionProfile().holePositionStyle == velto::HolePositionStyle::Progressive;
        // The index of the word read as the part. In "holes dimension P1" it stays 2; in "holes
        // dimension progressive P1" the mode takes word 2 and the part is word 3. A word that is
        // no known mode is left to be read as a part.
        qsizetype partWord = 2;
        if (words.size() > 2) {
            const QString mode = words[2].toLower();
            if (mode == QLatin1String("progressive") || mode == QLatin1String("cumulative")
                || mode == QStringLiteral("累進")) {
                progressive = true;
                partWord = 3;
            } else if (mode == QLatin1String("point-distance") || mode == QLatin1String("positions")) {
                progressive = false;
                partWord = 3;
            }
        }
        return dimensionHoles(progressive, words.size() > partWord ? words[partWord] : QString());
    }
    if (words.size() <= 2)
        return holeTable(words.size() == 2 ? words[1] : QString());
    return fail(tr("Usage: holes [part] | holes dimension [part] | holes centerline [off] | holes datum [<holeId> "
                   "local|common|auto]"));
}

// Two words list the overrides and four set or reset one. The id the user gives is resolved to a
// circle, the circle to the hole it bounds, and the regime is kept under that hole's id; a reset
// also works on ids that no longer resolve.
QString CommandInterpreter::runHoleDatumCommand(const QStringList& words)
{
    if (!datumManager || !featureCache)
        return fail(tr("Viewer is not ready"));
    if (words.size() == 2) {
        const std::vector<velto::HoleDatumOverride>& overrides = datumManager->holeDatumOverrides();
        if (overrides.empty())
            return tr("All holes use the common datum (no overrides)");
        QStringList lines;
        for (const velto::HoleDatumOverride& entry : overrides)
            lines << QStringLiteral("%1  %2").arg(entry.holeId, velto::holeDatumRegimeName(entry.regime))
                    + (entry.dangling ? tr("  dangling") : QString());
        return lines.join(QLatin1Char('\n'));
    }
    if (words.size() != 4)
        return fail(tr("Usage: holes datum [<holeId> local|common|auto]"));

    // In a model of one part a bare "E5" is completed to "<part>/E5", the form in which the
    // overrides are stored. With several parts a bare id is left as typed, since the part cannot
    // be told from it.
    QString holeId = words[2];
    if (!holeId.contains(QLatin1Char('/')) && modelIndex->parts.size() == 1)
        holeId = modelIndex->parts.front().id + QLatin1Char('/') + holeId;
    const QString notHoleEdge = tr("\"%1\" is not a hole edge id (use the hole's entry circle E<n>)")
                                    .arg(velto::escapeControlCharacters(words[2]));
    const QString regimeWord = words[3].toLower();
    // The reset words are recognised apart from the regimes because a reset deletes an entry
    // instead of storing one.
    const bool reset = regimeWord == QLatin1String("auto") || regimeWord == QLatin1String("default")
        || regimeWord == QLatin1String("clear");
    const auto danglingUnder = [this](const QString& id) {
        const std::vector<velto::HoleDatumOverride>& overrides = datumManager->holeDatumOverrides();
        return std::any_of(overrides.begin(), overrides.end(),
            [&id](const velto::HoleDatumOverride& entry) { return entry.dangling && entry.holeId == id; });
    };
    SubShapeRef ref;
    QString error;
    if (!velto::resolveSubShapeRef(*modelIndex, holeId, ref, error) || ref.kind != SubShapeKind::Edge) {
        // An entry left dangling by a changed model keeps the id of a circle
        // this model may not have: it is taken away by that id.
        if (reset && datumManager->removeHoleDatumOverride(holeId))
            return tr("Hole %1 reset to the common datum (default)").arg(holeId);
        if (reset && datumManager->removeDanglingHoleDatumOverrides(holeId))
            return danglingRemovedReply(holeId);
        // Reached when a regime is being set on a circle that does not resolve. If the id belongs
        // to a dangling entry, the reply explains that and names the command that removes it.
        if (danglingUnder(holeId))
            return fail(tr("%1 is a dangling entry: its circle is not in this model, so it applies to no hole; "
                           "\"holes datum %1 auto\" removes it")
                            .arg(velto::escapeControlCharacters(holeId)));
        return fail(notHoleEdge);
    }
    // A hole is named by its entry circle. Its other circles (the far end,
    // a blind bottom, the other half of a split entry) name the same hole:
    // the regime is kept under the hole's id, the one its dimensions read,
    // and the reply says which.
    const CircleHoles holes = holesOfCircle(ref, *featureCache);
    // Adds the circle the user typed when it is not the one the hole is named by. If P1/E9 is the
    // far end of the hole P1/E5, the reply speaks of P1/E5 and ends with "(P1/E9 is a circle of
    // this hole)".
    const auto named = [&](const QString& reply, const QString& hole) {
        return hole == holeId ? reply : QStringLiteral("%1 (%2 is a circle of this hole)").arg(reply, holeId);
    };
    // Explains why a circle does not lead to exactly one hole, so it is meant for the case where
    // ids holds none or several. Several names are tested before an unnamed hole, because there
    // the user can still pick one of the ids listed.
    const auto refusal = [&] {
        if (holes.ids.size() > 1)
            return fail(tr("\"%1\" is a circle of %2 holes (%3): name the hole by its own id")
                            .arg(velto::escapeControlCharacters(words[2]), QString::number(holes.ids.size()),
                                holes.ids.join(QStringLiteral(", "))));
        if (holes.unnamed)
            return fail(tr("\"%1\" is a circle of a hole that has no circle of its own diameter to be named by; its "
                           "position is not dimensioned")
                            .arg(velto::escapeControlCharacters(words[2])));
        return fail(notHoleEdge);
    };
    if (reset) {
        // What the reply says is taken away is what `holes datum` no longer
        // lists: the hole's own entry, one an older build stored on the
        // circle named itself, and entries left dangling under either id.
        const QString hole = holes.ids.size() == 1 ? holes.ids.front() : QString();
        const QString subject = hole.isEmpty() ? holeId : hole;
        bool live = datumManager->removeHoleDatumOverride(holeId);
        bool dangling = datumManager->removeDanglingHoleDatumOverrides(holeId);
        if (!hole.isEmpty() && hole != holeId) {
            // The removal stands before "|| live" on purpose: the other way round, a first success
            // would short-circuit and leave the hole's own entry in place. The dangling entries
            // below follow the same pattern.
            live = datumManager->removeHoleDatumOverride(hole) || live;
            dangling = datumManager->removeDanglingHoleDatumOverrides(hole) || dangling;
        }
        if (live && dangling)
            return named(
                tr("Hole %1 reset to the common datum (default), its dangling entry with it").arg(subject), subject);
        if (live)
            return named(tr("Hole %1 reset to the common datum (default)").arg(subject), subject);
        if (dangling)
            return named(danglingRemovedReply(subject), subject);
        // The refusal comes after the removals, so an entry stored under a circle that names no
        // single hole can still be cleared.
        if (hole.isEmpty())
            return refusal();
        // Nothing to take away: the reply says so, and which entries stay
        // listed although they apply to no hole.
        QStringList stay;
        for (const velto::HoleDatumOverride& entry : datumManager->holeDatumOverrides()) {
            if (entry.dangling)
                stay << velto::escapeControlCharacters(entry.holeId);
        }
        QString reply = named(tr("Hole %1 already uses the common datum (default); nothing was reset").arg(hole), hole);
        if (stay.size() == 1)
            reply += tr(". The dangling entry %1 applies to no hole of this model; a reset naming it removes it")
                         .arg(stay.front());
        else if (stay.size() > 1)
            reply += tr(". The dangling entries %1 apply to no hole of this model; a reset naming one removes it")
                         .arg(stay.join(QStringLiteral(", ")));
        return reply;
    }
    // A regime stored under any other id than the hole's would be listed
    // and saved while no hole ever reads it.
    if (holes.ids.size() != 1)
        return refusal();
    // The starting value is a placeholder for the parser to fill; an unknown word ends in the
    // usage before anything is stored.
    HoleDatumRegime regime = HoleDatumRegime::Common;
    if (!velto::parseHoleDatumRegime(words[3], regime))
        return fail(tr("Usage: holes datum <holeId> local|common|auto"));
    const QString hole = holes.ids.front();
    // dimensionHoles asks for the regime by the holeEdgeId of a planned position, so the key must
    // be the pilot circle and not the circle typed.
    datumManager->setHoleDatumOverride(hole, regime, QStringLiteral("user"));
    return named(tr("Hole %1 datum regime: %2").arg(hole, velto::holeDatumRegimeName(regime)), hole);
}

// Builds one heading per part, then a line per hole (H1, H2, ...) and a line per pattern (P1, P2,
// ...). The numbers are positions in the recognised lists starting from one, so they hold only for
// the current recognition result. An empty filter lists the whole model.
QString CommandInterpreter::holeTable(const QString& partFilter)
{
    if (!featureCache)
        return fail(tr("Viewer is not ready"));
    if (!partFilter.isEmpty() && !velto::findPart(*modelIndex, partFilter))
        return fail(tr("Unknown part \"%1\" \u2014 use list to see the parts").arg(velto::shownValue(partFilter)));
    // Loaded once ahead of the loops, so the holes of the whole table are classed by the same
    // rules.
    const std::vector<velto::HoleColorRule> rules = velto::loadHoleColorRules();
    const QString unit = modelIndex->units;
    QStringList lines;
    for (const velto::PartIndex& part : modelIndex->parts) {
        if (!partFilter.isEmpty() && part.id != partFilter)
            continue;
        const velto::RecognizedHoles& recognized = featureCache->holes(part);
        const QString name = velto::escapeControlCharacters(part.name);
        if (recognized.holes.empty()) {
            lines << tr("%1 \"%2\": no holes").arg(part.id, name);
            continue;
        }
        lines << tr("%1 \"%2\": %3 hole(s)").arg(part.id, name).arg(recognized.holes.size());
        for (std::size_t i = 0; i < recognized.holes.size(); ++i) {
            const velto::HoleRecord& hole = recognized.holes[i];
            // The number goes in first and the five texts in a single call, so a percent sign
            // within one of them is not taken for another place marker.
            QString line = tr("  H%1  %2 \u00D8%3 %4, %5, depth %6")
                               .arg(i + 1)
                               .arg(velto::holeKindName(hole.kind), fixed(hole.diameter, 2), unit,
                                   hole.through ? tr("through") : tr("blind"), fixed(hole.depth, 2));
            if (hole.drillPoint)
                line += tr(" (+drill point)");
            // A diameter of zero stands for a hole without a counterbore; the countersink below is
            // tested in the same way.
            if (hole.counterboreDiameter > 0.0)
                line += tr(", cbore \u00D8%1 x %2")
                            .arg(fixed(hole.counterboreDiameter, 2), fixed(hole.counterboreDepth, 2));
            if (hole.countersinkDiameter > 0.0) {
                line += tr(", csk \u00D8%1 x %2\u00B0")
                            .arg(fixed(hole.countersinkDiameter, 2), fixed(hole.countersinkAngleDeg, 1));
            }
            if (hole.threadSuggestion)
                line += tr(", tap drill for %1").arg(hole.threadSuggestion->designation);
            const velto::HoleColorVote vote = velto::classifyHoleByColor(part, hole, rules);
            // The vote is an index into the rules; a value outside the list, such as a negative
            // one, gives Unclassified instead of reading past the end.
            const velto::HoleClass holeClass = vote.ruleIndex >= 0 && vote.ruleIndex < static_cast<int>(rules.size())
                ? rules[static_cast<std::size_t>(vote.ruleIndex)].holeClass
                : velto::HoleClass::Unclassified;
            line += tr(", class %1").arg(velto::holeClassName(holeClass));
            QStringList faces;
            for (std::int32_t face : hole.faces)
                faces << QStringLiteral("F%1").arg(face);
            line += tr(", at %1 dir %2, faces: %3")
                        .arg(velto::formatPoint2(hole.entryPoint.XYZ()), velto::formatPoint3(hole.direction.XYZ()),
                            faces.join(QLatin1Char(' ')));
            lines << line;
        }
        for (std::size_t i = 0; i < recognized.patterns.size(); ++i) {
            const velto::HolePattern& pattern = recognized.patterns[i];
            // The pattern line shows the diameter of its first member for the whole pattern. An
            // empty pattern or an index beyond the hole list gives 0.00 rather than an invalid
            // access.
            const double firstDiameter = !pattern.holes.empty() && pattern.holes.front() < recognized.holes.size()
                ? recognized.holes[pattern.holes.front()].diameter
                : 0.0;
            QString line;
            if (pattern.kind == velto::HolePatternKind::Circular) {
                line = tr("  P%1  circular: %2 x \u00D8%3 on PCD \u00D8%4")
                           .arg(i + 1)
                           .arg(pattern.holes.size())
                           .arg(fixed(firstDiameter, 2), fixed(pattern.pitchCircleDiameter, 2));
                // On a circular pattern the pitch is an angle and is printed in degrees; on the
                // linear one below it is a length in the model's unit.
                if (pattern.pitch > 0.0)
                    line += tr(", pitch %1\u00B0").arg(fixed(pattern.pitch, 1));
                line += tr(", center %1").arg(velto::formatPoint2(pattern.location.XYZ()));
            } else {
                line = tr("  P%1  linear: %2 x \u00D8%3, pitch %4 %5 along %6")
                           .arg(i + 1)
                           .arg(pattern.holes.size())
                           .arg(fixed(firstDiameter, 2), fixed(pattern.pitch, 2), unit,
                               velto::formatPoint3(pattern.direction.XYZ()));
            }
            QStringList members;
            // Pattern members are indexes from zero into the same hole list, so member 0 is
            // printed as H1 and matches the hole lines above.
            for (std::uint64_t member : pattern.holes)
                members << QStringLiteral("H%1").arg(member + 1);
            line += QStringLiteral(" (%1)").arg(members.join(QLatin1Char(' ')));
            lines << line;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// Replaces the hole dimensions of one part, or of the model when partId is empty. The old ones are
// removed first; then, for each part, callouts are made and arranged together, followed by the
// planned positions and chains. A dimension that fails adds a warning and the run goes on, so the
// reply may report both new dimensions and problems.
QString CommandInterpreter::dimensionHoles(bool progressive, const QString& partId)
{
    if (!dimensionService || !featureCache || !host)
        return fail(tr("Viewer is not ready"));
    if (!partId.isEmpty() && !velto::findPart(*modelIndex, partId))
        return fail(tr("Unknown part \"%1\" \u2014 use list to see the parts").arg(velto::shownValue(partId)));

    velto::HoleDimensioningSettings settings;
    settings.positionStyle
        = progressive ? velto::HolePositionStyle::Progressive : velto::HolePositionStyle::PointDistance;
    settings.colorRules = velto::loadHoleColorRules();
    settings.holeDepthSymbol = velto::loadHoleDepthSymbol();
    settings.counterbore = velto::loadCounterboreSettings();
    // The callout's depths and counterbore sizes sit beside its diameter,
    // which the style prints: they follow the same rule.
    const velto::DimensionStyle style = dimensionService->currentStyle();
    // The style is captured by value, so the texts of this run follow the style as it was when the
    // run began.
    settings.numberText = [style](double length) { return velto::formatLengthInStyle(length, style); };

    // Opened before the removal below, so that taking away the old dimensions and making the new
    // ones belong to one run.
    velto::DimensionRunScope run(*dimensionService);
    // A part's keys all begin with "holes/<part>/"; the slash keeps part P1
    // from taking P10's dimensions with it.
    const QString keyPrefix = partId.isEmpty() ? QStringLiteral("holes/") : QStringLiteral("holes/%1/").arg(partId);
    QStringList stale;
    // As they were: the reply names what a removed one had of the user's.
    std::vector<DimensionRecord> earlier;
    // Ids and copies are gathered first and the removal waits until the loop is over, so the list
    // is not changed while it is walked. The copies outlive the stored records and are compared
    // with the new ones at the end.
    for (const DimensionRecord& record : dimensionService->records()) {
        if (record.intentKey.startsWith(keyPrefix)) {
            stale << record.id;
            earlier.push_back(record);
        }
    }
    const QSet<QString> arranged = velto::stillArranged(earlier, arrangedPlacements);
    if (!stale.isEmpty() && dimensionService->removeDimensions(stale))
        run.changed();

    const velto::DatumVertexTable minimum = velto::minimumVertices(*modelIndex);
    const std::optional<CoordinateSystemRecord> assembly = assemblyFrame(datumManager);
    // Without a datum manager each hole counts as common, which matches the default for a hole
    // that has no override.
    auto regimeOf = [this](const QString& holeId) {
        return datumManager ? datumManager->holeDatumRegime(holeId) : HoleDatumRegime::Common;
    };
    auto assemblyDatum
        = [this](std::int32_t axis) { return datumManager ? datumManager->assemblyDatumId(axis) : QString(); };

    QStringList warnings;
    // A failed measurement becomes a warning; a made one belongs to the run.
    auto made = [&](const MeasurementResult& result) {
        // A failure without a text is skipped silently, since an empty warning would tell the user
        // nothing.
        if (!result.ok) {
            if (!result.error.isEmpty())
                warnings << result.error;
            return false;
        }
        run.changed();
        return true;
    };
    int callouts = 0;
    int positions = 0;
    for (const velto::PartIndex& part : modelIndex->parts) {
        if (!partId.isEmpty() && part.id != partId)
            continue;
        const velto::PartNotes partNotes(notes, part.id, { &warnings });
        const velto::RecognizedHoles& recognized = featureCache->holes(part);
        if (recognized.holes.empty()) {
            // A part whose recognition failed would otherwise look like a
            // part without holes.
            const QString failure = featureCache->holesFailure(part.id);
            if (!failure.isEmpty())
                warnings << QStringLiteral("%1: %2").arg(part.id, failure);
            continue;
        }
        const std::optional<CoordinateSystemRecord> partFrame
            = datumManager ? velto::findPartCoordinateSystem(*datumManager, part.id) : std::nullopt;
        const velto::HoleDimensioningPlan plan = velto::dimensionHolesWithSettings(part, recognized.holes, settings);
        warnings << plan.messages;
        // The pilot circles that a position dimension or tick names: a hole
        // group none of whose circles is among them has no position.
        QSet<QString> positioned;
        // One view set serves the callouts, positions and chains of the part, so the view ids
        // written to their records refer to the same views. It is not const because asking for a
        // view by direction may add one.
        velto::DrawingViewSet views = velto::buildDrawingViewSet(part);

        // Size callouts, laid out together once all are made.
        std::vector<MeasurementResult> kept;
        for (const velto::HoleCallout& callout : plan.callouts) {
            SubShapeRef ref;
            if (!resolveEdge(*modelIndex, callout.edgeId, ref, warnings))
                continue;
            MeasurementResult result = dimensionService->addDiameterLeader(edgeOf(ref), callout.edgeId);
            if (!made(result))
                continue;
            DimensionRecord record = result.record;
            // A plain callout keeps the current style. An own style is written as soon as there is
            // a prefix, a suffix, a replaced value or more than one hole: a count of 4 gives
            // quantity 4, while a count of 0 with a suffix gives 1.
            if (!callout.prefix.isEmpty() || !callout.suffix.isEmpty() || !callout.valueOverride.isEmpty()
                || callout.count > 1) {
                record.style.prefix = callout.prefix;
                record.style.suffix = callout.suffix;
                record.style.valueOverride = callout.valueOverride;
                record.style.quantity = std::max<std::int32_t>(1, callout.count);
                record.style.name = QStringLiteral("Custom");
                record.styleName = QStringLiteral("Custom");
                record.styleOverride = true;
            }
            gp_Ax3 plane;
            // If no plane can be resolved, the placement keeps what the measurement gave it, and
            // hasPlane is not raised for a plane that was not set.
            if (velto::resolveDimensionPlane(record, *modelIndex, plane)) {
                record.placement.plane = gp_Pln(plane);
                record.placement.hasPlane = true;
            }
            record.placement.viewId = views.ensureViewForDirection(callout.direction, callout.edgeId)->id;
            // The edge id already carries its part, so the key reads like "holes/P1/E5/size". The
            // prefix test at the start of the next run finds it by that beginning, both for the
            // whole model and for P1 alone.
            record.intentKey = QStringLiteral("holes/%1/size").arg(callout.edgeId);
            // The local result takes over the edited record only if the store accepted it, so the
            // arrangement below works on what is stored.
            if (dimensionService->updateDimension(record))
                result.record = record;
            kept.push_back(std::move(result));
        }
        if (!kept.empty()) {
            // The arrangement gets bare records, and its results are copied back by index. It must
            // therefore keep their number and order, or a callout would receive the placement of
            // another.
            std::vector<DimensionRecord> arranged;
            arranged.reserve(kept.size());
            for (const MeasurementResult& result : kept)
                arranged.push_back(result.record);
            velto::arrangeDrawingDimensions(arranged, views, dimensionService->currentStyle(), QString());
            for (std::size_t i = 0; i < kept.size(); ++i) {
                kept[i].record = arranged[i];
                // A callout counts when it was both stored and shown, so the number in the reply
                // can be smaller than the number planned.
                if (dimensionService->updateDimension(kept[i].record) && host->showMeasurementResult(kept[i]))
                    ++callouts;
            }
        }

        // Positions from datum vertices.
        for (const velto::HolePositionDimension& entry : plan.positionDimensions) {
            const bool local = regimeOf(entry.holeEdgeId) == HoleDatumRegime::Local;
            const velto::HoleDatum datum = velto::holeDatumVertex(entry, local, minimum);
            // A position refers to the assembly frame when its hole is common, it runs along a
            // world axis and such a frame exists. In the other cases it refers to the part's
            // frame, which may itself be absent.
            const std::optional<CoordinateSystemRecord>& frame
                = local || entry.hasCustomAxis || !assembly ? partFrame : assembly;
            // The datum carried along the hole axis into the plane of the
            // hole's entry, so the offset lies across the hole.
            const gp_Vec axis(entry.holeDirection);
            // Moves the datum along the hole axis by the axial part of its distance to the hole;
            // this needs an axis of length one. With the datum at (0, 0, 0), the hole at (30, 20,
            // 10) and the axis along z, the shift is 10 and the foot is (0, 0, 10), leaving
            // offsets of 30 in x and 20 in y.
            const gp_Pnt foot = datum.point.Translated(axis * axis.Dot(gp_Vec(datum.point, entry.holePoint)));
            const auto distanceAxis = static_cast<velto::DistanceAxis>(entry.axis);
            // Holes with an axis of their own are measured along that direction; the others get an
            // offset along a world axis.
            MeasurementResult result = entry.hasCustomAxis
                ? dimensionService->measureDirectionalDistance(foot, datum.id, entry.holePoint, entry.holeEdgeId,
                    entry.holeDirection, distanceAxis, entry.customAxisDirection)
                : dimensionService->addPointOffset(
                    foot, datum.id, entry.holePoint, entry.holeEdgeId, entry.holeDirection, distanceAxis);
            if (!made(result))
                continue;
            DimensionRecord record = result.record;
            const velto::DrawingView* view = entry.hasCustomAxis
                ? views.ensureViewForDirection(entry.holeDirection, entry.holeEdgeId)
                : views.findViewShowingTrueLength(velto::axisDirection(entry.axis), entry.holeDirection);
            // The search by true length may find no view, and the record then keeps the view it
            // was measured with.
            if (view)
                record.placement.viewId = view->id;
            linkFrame(record, frame, part.id);
            // The assembly's datum ids are held per world axis, so they fit neither a local hole
            // nor a custom direction.
            if (!local && !entry.hasCustomAxis) {
                const QString datumId = assemblyDatum(entry.axis);
                if (!datumId.isEmpty())
                    record.datumId = datumId;
            }
            // The tolerance goes in before updateDimension, so that it is stored together with the
            // view, the frame and the key.
            if (entry.positionToleranceEnabled)
                applySymmetricTolerance(record, entry.positionTolerance);
            // A custom axis is keyed by its own letter if it has one, otherwise by its axis code.
            // The letter is the last part of the key, where resolveDimensionSelector looks for the
            // axis of a dimension.
            const QString letter = entry.hasCustomAxis && !entry.customAxisLetter.isNull()
                ? QString(entry.customAxisLetter)
                : axisLetter(entry.axis);
            record.intentKey = QStringLiteral("holes/%1/pos/%2").arg(entry.holeEdgeId, letter);
            if (dimensionService->updateDimension(record))
                result.record = record;
            // A hole is marked as positioned once its dimension is shown; one that is refused
            // leaves its group open to the warning at the end of the part.
            if (host->showMeasurementResult(result)) {
                ++positions;
                positioned.insert(entry.holeEdgeId);
            } else if (!result.error.isEmpty()) {
                warnings << result.error;
            }
        }

        // Progressive chains, one group each.
        for (const velto::ProgressiveHoleChain& chain : plan.progressiveChains) {
            // The ticks of a chain share one origin, so the chain is local only if all its holes
            // are. A single common hole moves the whole chain to the common datum, and an empty
            // chain is not taken as local.
            const bool allLocal = !chain.entries.empty()
                && std::all_of(chain.entries.begin(), chain.entries.end(), [&](const velto::ProgressiveHoleEntry& e) {
                       return regimeOf(e.holeEdgeId) == HoleDatumRegime::Local;
                   });
            const gp_Dir along = velto::axisDirection(chain.axis);
            gp_Pnt origin = chain.originPoint;
            std::optional<CoordinateSystemRecord> frame = partFrame;
            if (!allLocal) {
                if (assembly)
                    frame = assembly;
                const int index = velto::axisIndexOfCode(chain.axis);
                if (minimum.found[static_cast<std::size_t>(index)]) {
                    const gp_Vec step(along);
                    // Shifts the origin along the chain's axis alone, to the level of the model's
                    // minimum vertex. For a chain in x, an origin at (5, 7, 0) and a minimum
                    // vertex at x = -10 give a step of -15 and an origin of (-10, 7, 0).
                    origin.Translate(step * step.Dot(gp_Vec(origin, minimum.points[static_cast<std::size_t>(index)])));
                }
            }
            const QString groupId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            std::vector<velto::ProgressiveHoleEntry> members = chain.entries;
            // Signed distance from the origin along the chain. It must be used after the origin
            // has been moved above, as the sorting and the test for a hole at the origin both
            // depend on it.
            auto coordinate
                = [&](const velto::ProgressiveHoleEntry& e) { return gp_Vec(along).Dot(gp_Vec(origin, e.holePoint)); };
            // Stable, so holes at the same coordinate keep the order the plan gave them.
            std::stable_sort(members.begin(), members.end(),
                [&](const auto& a, const auto& b) { return coordinate(a) < coordinate(b); });

            // Measured on a scratch service so that no tick reaches the store
            // before the whole group is committed.
            velto::DimensionService scratch;
            std::vector<DimensionRecord> batch;
            std::vector<double> tolerances;
            QStringList tickedEdges;
            for (const velto::ProgressiveHoleEntry& member : members) {
                // A hole level with the origin needs no tick: the origin marks it.
                if (std::abs(coordinate(member)) < 1e-6)
                    continue;
                MeasurementResult result = scratch.measureCoordinate(member.holePoint, member.holeEdgeId,
                    static_cast<velto::DistanceAxis>(chain.axis), origin, chain.direction);
                if (!result.ok) {
                    warnings << result.error;
                    continue;
                }
                DimensionRecord& record = result.record;
                // The id was given by the scratch service and has no meaning in the real store;
                // the ids to use afterwards are those the commit hands back.
                record.id.clear();
                record.groupId = groupId;
                record.groupType = velto::DimensionGroupType::Progressive;
                // A tick states how far it lies from the origin, so a hole at -12 is stored as 12.
                record.modelValue = std::abs(record.modelValue);
                // Taken from the batch size before the record is added, so the order runs 0, 1, 2
                // without gaps even where holes were skipped.
                record.groupOrder = static_cast<int>(batch.size());
                if (record.placement.hasPlane) {
                    if (const velto::DrawingView* view = views.findViewShowingTrueLength(along, chain.direction))
                        record.placement.viewId = view->id;
                }
                linkFrame(record, frame, part.id);
                if (!allLocal) {
                    const QString datumId = assemblyDatum(chain.axis);
                    if (!datumId.isEmpty())
                        record.datumId = datumId;
                }
                record.intentKey = QStringLiteral("holes/%1/prog/%2").arg(member.holeEdgeId, axisLetter(chain.axis));
                // tolerances, tickedEdges and batch grow together, so one index means the same
                // tick in the three of them. Zero stands for no tolerance. An early exit from the
                // loop body must stay above these lines to keep them in step.
                tolerances.push_back(member.positionToleranceEnabled ? member.positionTolerance : 0.0);
                tickedEdges.append(member.holeEdgeId);
                // The record is moved away, so nothing may read it after this line.
                batch.push_back(std::move(record));
            }
            if (batch.empty())
                continue;
            QStringList ids;
            QString error;
            // The batch is given up to the service, so the code below counts by ids instead. If
            // the commit fails, its error becomes a warning and the chain adds neither ticks nor
            // positioned holes.
            if (!dimensionService->commitDimensionBatch(std::move(batch), ids, error)) {
                warnings << error;
                continue;
            }
            run.changed();
            for (const QString& edge : tickedEdges)
                positioned.insert(edge);
            // The batch commit gives every tick the current style; the
            // position tolerance of the hole class goes back on afterwards,
            // as it does on point-distance positions.
            for (qsizetype i = 0; i < ids.size(); ++i) {
                // Works on a copy of the stored record, so the store changes through
                // updateDimension alone. The tolerance is looked up by index, which requires the
                // ids to come back in the order of the batch.
                const DimensionRecord* stored = dimensionService->findDimension(ids[i]);
                if (!stored || !(tolerances[static_cast<std::size_t>(i)] > 0.0))
                    continue;
                DimensionRecord toleranced = *stored;
                applySymmetricTolerance(toleranced, tolerances[static_cast<std::size_t>(i)]);
                dimensionService->updateDimension(toleranced);
            }
            // Comes after the tolerance updates, so the group is normalised with its records in
            // their final style.
            dimensionService->normalizeProgressiveGroup(groupId);
            positions += static_cast<int>(ids.size());
        }

        // A success that leaves a hole group without a position would send
        // the user to the audit to find out: the reply names it.
        for (const velto::Feature& group : velto::holeGroupFeatures(part, recognized)) {
            // One positioned circle is enough for the whole group. The group lists its edges
            // without their part, so they are scoped first to match the ids collected above.
            const bool given = std::any_of(group.edges.begin(), group.edges.end(),
                [&](const QString& edge) { return positioned.contains(velto::partScopedId(part, edge)); });
            if (given)
                continue;
            // With two or more parts the group's name carries its part, as in "P1/hole-group-A",
            // because groups of different parts may share a name.
            const QString name = modelIndex->parts.size() >= 2 ? part.id + QLatin1Char('/') + group.id : group.id;
            warnings << (progressive ? tr("%1 has no progressive tick of its own: every coordinate of its holes "
                                          "is the origin's or another group's tick, or could not be measured")
                                           .arg(name)
                                     : tr("%1 has no position dimension: its holes lie on the datum lines or "
                                          "could not be measured")
                                           .arg(name));
        }
    }

    // Remembers how many warnings exist before the run is closed. Those that finishDimensionRun
    // appends are then the ones from this index on, and just they are passed to noteWarnings.
    const qsizetype partWarnings = warnings.size();
    // It is told separately whether anything was made and whether old dimensions were up for
    // removal, since a run may remove some and create none.
    finishDimensionRun(run, callouts + positions > 0, !stale.isEmpty(), warnings);
    noteWarnings(QString(), warnings.mid(partWarnings));

    QString reply;
    if (callouts + positions == 0)
        reply = tr("No hole dimensions created");
    else if (progressive)
        reply = tr("Created %1 size callout(s) and %2 progressive tick(s)").arg(callouts).arg(positions);
    else
        reply = tr("Created %1 size callout(s) and %2 position dimension(s)").arg(callouts).arg(positions);
    // Compared after the run is finished, so the old copies are held against the dimensions the
    // store now contains.
    const QStringList lost = velto::replacedEdits(earlier, dimensionService->records(), arranged);
    if (!lost.isEmpty())
        reply += tr("\nReplaced %1 edited or pinned hole dimension(s) made by an earlier run; the new ones do not "
                    "keep those edits (undoing the run brings them back):\n%2")
                     .arg(lost.size())
                     .arg(lost.join(QLatin1Char('\n')));
    if (!warnings.isEmpty())
        reply += tr("\nWarnings:\n%1").arg(warnings.join(QLatin1Char('\n')));
    return reply;
}
