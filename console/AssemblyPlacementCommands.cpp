// Locating the parts of an assembly on each other through the planar faces
// they share: the read-only contact report, one part placed on another, and
// every part placed from the largest one outward.
#include "console/CommandHost.h"
#include "console/CommandInterpreter.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/DisplayText.h"
#include "core/LengthMeasurements.h"
#include "core/MeasurementResult.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/arrangement/DimensionArrangement.h"
#include "planning/contact/ContactFrame.h"
#include "planning/contact/PlanarContact.h"
#include "recognition/PointText.h"

#include <gp_Pln.hxx>

#include <cmath>
#include <optional>
#include <vector>

using velto::PartIndex;
using velto::PlanarContact;
using velto::PlanarContactKind;

namespace {

// The spacing, in pixels, every automatic command arranges with.
constexpr double kArrangeSpacingPixels = 28.0;

QString partName(const PartIndex& part)
{
    return velto::escapeControlCharacters(part.name);
}

// A value that rounds to zero at `decimals` is printed as zero, never "-0.000".
double roundedZero(double value, int decimals)
{
    // The limit is half of the last printed digit. With three decimals it is 0.0005, so -0.0004
    // becomes 0.0, while -0.0006 passes through and prints as -0.001.
    return std::abs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value;
}

QString formatAxis(const gp_Dir& direction)
{
    return velto::formatPoint3(
        roundedZero(direction.X(), 3), roundedZero(direction.Y(), 3), roundedZero(direction.Z(), 3));
}

// Part index order; an invalid box counts 0 and the first of equal volumes
// wins.
const PartIndex* largestPart(const std::vector<const PartIndex*>& parts)
{
    // Sizes are volumes of the bounding box, not of the material, so a thin frame around a wide
    // opening can win over a smaller solid block. The start value of -1 lets a part that counts 0
    // still be chosen, so the result is null for an empty list alone.
    const PartIndex* largest = nullptr;
    double largestVolume = -1.0;
    for (const PartIndex* part : parts) {
        double volume = 0.0;
        if (part->hasBounds()) {
            const gp_XYZ extent = part->boundsMax().XYZ() - part->boundsMin().XYZ();
            volume = extent.X() * extent.Y() * extent.Z();
        }
        if (volume > largestVolume) {
            largest = part;
            largestVolume = volume;
        }
    }
    return largest;
}

} // namespace

QString CommandInterpreter::runAssemblyCommand(const QStringList& words)
{
    if (words.size() != 4 || words[1].toLower() != QLatin1String("contact"))
        return fail(tr("Usage: assembly contact <activePart> <referencePart>"));
    const PartIndex* active = velto::findPart(*modelIndex, words[2]);
    const PartIndex* reference = velto::findPart(*modelIndex, words[3]);
    if (!active || !reference)
        return fail(tr("Unknown part \u2014 use list to see the parts"));

    const PlanarContact contact = velto::findPlanarContact(*active, *reference, 0.0, 0.0, 0.0);
    if (contact.kind == PlanarContactKind::None)
        return fail(
            tr("No planar face contact between \"%1\" and \"%2\"").arg(partName(*active), partName(*reference)));

    const QString unit = modelIndex->units;
    // The first call fills %1 to %9 in one go, with the unit used twice, and leaves %10 for the
    // area in the second call. With the unit "mm" the last line ends in "mm^2". Every kind other
    // than None and Touching is reported as a gap.
    return tr("%1: \"%2\" %3 \u2194 \"%4\" %5\n  in-plane axes u=%6  v=%7\n  normal gap   = %8 %9\n"
              "  overlap area = %10 %9^2")
        .arg(contact.kind == PlanarContactKind::Touching ? QStringLiteral("Contact") : QStringLiteral("Gap"),
            partName(*active), contact.activeFaceId, partName(*reference), contact.referenceFaceId,
            formatAxis(contact.u), formatAxis(contact.v), QString::number(roundedZero(contact.gap, 4), 'f', 4), unit)
        .arg(QString::number(contact.overlapArea, 'f', 2));
}

// The number of words decides the form: "auto" is a keyword only as the single argument. With two
// arguments both are taken as part ids, even if the first one reads "auto".
QString CommandInterpreter::runDimensionAssemblyCommand(const QStringList& words)
{
    if (words.size() == 3 && words[2].compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        return autoPlaceAssembly();
    if (words.size() == 4)
        return dimensionAssemblyPlacement(words[2], words[3]);
    return fail(tr("Usage: dimension assembly auto | <activePart> <referencePart>"));
}

// Passing no known contact makes the planner search for the pair's contact itself.
std::vector<velto::DimensionRecord> CommandInterpreter::planAssemblyContact(
    const QString& activePartId, const QString& referencePartId, QString& message)
{
    return planAssemblyPlacement(activePartId, referencePartId, nullptr, message);
}

// Plans the dimensions for one pair and hands them back without storing them; placeAssemblyPart
// does the storing. An empty result comes with the reason in `message`, and a successful one sets
// `message` too. A known contact must have been found for the same two parts in the same order,
// active first, because its faces are used as they stand. Planning can still touch the host, which
// is asked for a view along the contact normal.
std::vector<velto::DimensionRecord> CommandInterpreter::planAssemblyPlacement(const QString& activePartId,
    const QString& referencePartId, const velto::PlanarContact* knownContact, QString& message)
{
    std::vector<velto::DimensionRecord> records;
    if (!dimensionService || !host) {
        message = tr("Viewer is not ready");
        return records;
    }
    const PartIndex* active = modelIndex ? velto::findPart(*modelIndex, activePartId) : nullptr;
    const PartIndex* reference = modelIndex ? velto::findPart(*modelIndex, referencePartId) : nullptr;
    if (!active || !reference) {
        message = tr("Unknown part \u2014 use list to see the parts");
        return records;
    }
    // The found parts are compared rather than the two texts, so different spellings that lead to
    // the same part are caught as well.
    if (active == reference) {
        message = tr("Pick a different reference part");
        return records;
    }

    // Any contact but None is good enough here, so a pair named by the user may be dimensioned
    // across a gap. The automatic run is stricter and passes on touching pairs only.
    const PlanarContact contact
        = knownContact ? *knownContact : velto::findPlanarContact(*active, *reference, 0.0, 0.0, 0.0);
    if (contact.kind == PlanarContactKind::None) {
        message = tr("No planar face contact between \"%1\" and \"%2\"").arg(partName(*active), partName(*reference));
        return records;
    }
    const velto::ContactFrame frame = velto::buildContactFrame(*active, *reference, contact);
    if (!frame.ok) {
        message = frame.error.isEmpty() ? tr("Placement plan failed") : frame.error;
        return records;
    }

    // Makes sure some view looks along the contact normal, so that both
    // in-plane axes have a view that shows them in true length.
    host->viewNameForDirection(frame.normal, contact.activeFaceId);
    const velto::DrawingViewSet& views = host->drawingViews();
    const gp_Dir viewDirection = host->viewDirection();

    // Counts the axes dropped for want of a view, to tell that case from flush parts once no
    // record is left. If one axis is flush and the other has no view, the message speaks of the
    // view.
    int withoutView = 0;
    for (const velto::ContactAxisDimension& dimension : frame.dimensions) {
        const velto::DrawingView* view = views.findViewShowingTrueLength(dimension.axis, frame.normal);
        if (!view) {
            ++withoutView;
            continue;
        }
        velto::MeasurementResult result = velto::measurePointOffsetInView(dimension.activePoint, dimension.activeFaceId,
            dimension.referencePoint, dimension.referenceFaceId, viewDirection,
            static_cast<velto::DistanceAxis>(dimension.worldAxis), dimension.axis);
        // Parts flush along this axis: nothing to locate along it.
        if (!result.ok)
            continue;
        velto::DimensionRecord& record = result.record;
        record.ownerPartId = active->id;
        record.source = QStringLiteral("rule");
        // placeAssemblyPart recognises earlier placements by keys that start with
        // "assembly/<active>/<reference>/". The ids made with the contact frame have to keep that
        // form, or a repeated command would add a second set beside the first.
        record.intentKey = dimension.id;
        record.rationale = dimension.description;
        record.placement.viewId = view->id;
        // The plane goes through the measured point on the active part and faces along the chosen
        // view, so the dimension lies flat in the view that shows its axis in true length.
        record.placement.plane = gp_Pln(dimension.activePoint, view->direction());
        record.placement.hasPlane = true;
        records.push_back(std::move(record));
    }

    if (records.empty()) {
        // Views there were: the parts are flush along both axes, and the
        // contact alone locates the part.
        message = withoutView > 0 ? tr("No annotation view for the placement dimensions")
                                  : tr("The parts are flush along both contact axes: no placement offset to dimension");
        return records;
    }
    // Lays out the new records among themselves, before they are stored. The arrangement together
    // with the dimensions already stored follows in arrangeAndShowPlacements.
    if (!views.views.empty())
        velto::arrangeDrawingDimensions(records, views, dimensionService->currentStyle(), QString());
    message = tr("%1 placement dimension(s)").arg(QString::number(records.size()));
    return records;
}

// Positions are settled first, then drawn, then announced, so that neither the presentations nor
// the listeners work from the old layout. The host is used unchecked: both callers get here only
// after a plan succeeded, and planning fails without a host.
void CommandInterpreter::arrangeAndShowPlacements()
{
    autoArrangeDimensions(QString(), kArrangeSpacingPixels);
    host->refreshDimensionPresentations();
    host->notifyDimensionsChanged();
}

// Only a failed plan is an error. A plan whose dimensions could not be stored or shown gives an
// ordinary reply that none were created, with the warnings below it.
QString CommandInterpreter::dimensionAssemblyPlacement(const QString& activePartId, const QString& referencePartId)
{
    const AssemblyPlacement placement = placeAssemblyPart(activePartId, referencePartId);
    return placement.planned ? placement.reply : fail(placement.reply);
}

// Plans the pair, removes its earlier placement, then stores and shows the new records one by one.
// If nothing could be planned, it returns before the removal, so an existing placement stays, and
// the reply holds the planner's message. `planned` and `created` are separate results: a part can
// be planned and still end with no dimension shown.
CommandInterpreter::AssemblyPlacement CommandInterpreter::placeAssemblyPart(
    const QString& activePartId, const QString& referencePartId, const velto::PlanarContact* contact, bool arrange)
{
    AssemblyPlacement placement;
    std::vector<velto::DimensionRecord> planned
        = planAssemblyPlacement(activePartId, referencePartId, contact, placement.reply);
    const PartIndex* active = modelIndex ? velto::findPart(*modelIndex, activePartId) : nullptr;
    const PartIndex* reference = modelIndex ? velto::findPart(*modelIndex, referencePartId) : nullptr;
    if (planned.empty() || !active || !reference)
        return placement;
    placement.planned = true;

    // Placing a part on the same reference again replaces its earlier
    // placement instead of adding a second set.
    const QString prefix = QStringLiteral("assembly/%1/%2/").arg(active->id, reference->id);
    QStringList previous;
    for (const velto::DimensionRecord& record : dimensionService->records()) {
        // The slash that closes the prefix keeps similar ids apart: "assembly/P1/P2/" does not
        // match a key of P1 on P20. P2 placed on P1 has a prefix of its own too, so the reverse
        // placement is left alone. Ids are gathered first and removed after the loop, so the list
        // does not change while it is walked.
        if (record.intentKey.startsWith(prefix, Qt::CaseSensitive))
            previous << record.id;
    }
    if (!previous.isEmpty())
        dimensionService->removeDimensions(previous);

    QStringList warnings;
    for (velto::DimensionRecord& record : planned) {
        // Copied because the record is moved into the commit below, and a failure still has to be
        // named.
        const QString intentKey = record.intentKey;
        velto::MeasurementResult result = dimensionService->commitDimension(std::move(record));
        if (!result.ok) {
            warnings << (result.error.isEmpty() ? tr("Commit failed for %1").arg(intentKey) : result.error);
            continue;
        }
        // Only dimensions the host could show are counted. One failure does not stop the rest: its
        // text goes to the warnings and the loop carries on.
        if (host->showMeasurementResult(result))
            ++placement.created;
        else if (!result.error.isEmpty())
            warnings << result.error;
    }

    if (arrange)
        arrangeAndShowPlacements();

    placement.reply = placement.created > 0
        ? tr("Created %1 assembly placement dimension(s) for \"%2\" on \"%3\"")
              .arg(QString::number(placement.created), partName(*active), partName(*reference))
        : tr("No assembly dimensions created for \"%1\" on \"%2\"").arg(partName(*active), partName(*reference));
    if (!warnings.isEmpty())
        placement.reply += tr("\nWarnings:\n%1").arg(warnings.join(QLatin1Char('\n')));
    noteWarnings(active->id, warnings);
    return placement;
}

// Grows the placed set from the largest part outward. Each round takes the touching pair with the
// largest overlap between an unplaced and a placed part; if none touch, the largest remaining part
// becomes a datum. Say A is the base, B overlaps A by 400, and C overlaps A by 100 and B by 900: B
// goes on A first, then C on B rather than on A. Every round moves one part out of `unplaced`, so
// the loop ends.
QString CommandInterpreter::autoPlaceAssembly()
{
    if (!dimensionService)
        return fail(tr("Viewer is not ready"));
    // A loose shell or wireframe beside the solids is no part to place,
    // nor a datum to keep.
    std::vector<const PartIndex*> unplaced;
    if (modelIndex) {
        for (const PartIndex& part : modelIndex->parts) {
            if (velto::isModelBody(*modelIndex, part))
                unplaced.push_back(&part);
        }
    }
    if (unplaced.size() < 2)
        return fail(tr("Assembly placement needs at least 2 parts"));
    const PartIndex* base = largestPart(unplaced);
    std::vector<const PartIndex*> placed { base };
    std::erase(unplaced, base);

    // The parts do not move while they are placed: each ordered pair's
    // contact is found once, however many rounds it takes part in.
    const std::size_t count = modelIndex->parts.size();
    // One slot for each ordered pair, addressed by the parts' positions in the model, which is why
    // `count` includes the parts that are not placed. With 4 parts there are 16 slots, and part 2
    // on part 1, counted from 0, uses slot 2 * 4 + 1 = 9. The pointers must point into
    // modelIndex->parts for this subtraction to work. The vector is never resized, so
    // `bestContact` stays valid while the part is placed.
    std::vector<std::optional<PlanarContact>> contacts(count * count);
    const auto contactOf = [&](const PartIndex* active, const PartIndex* reference) -> const PlanarContact& {
        std::optional<PlanarContact>& slot
            = contacts[static_cast<std::size_t>(active - modelIndex->parts.data()) * count
                + static_cast<std::size_t>(reference - modelIndex->parts.data())];
        if (!slot)
            slot = velto::findPlanarContact(*active, *reference, 0.0, 0.0, 0.0);
        return *slot;
    };

    int located = 0;
    int datums = 0;
    bool anyPlanned = false;
    QStringList notLocated;
    QStringList lines;
    while (!unplaced.empty()) {
        const PartIndex* bestActive = nullptr;
        const PartIndex* bestReference = nullptr;
        const PlanarContact* bestContact = nullptr;
        for (const PartIndex* active : unplaced) {
            for (const PartIndex* reference : placed) {
                const PlanarContact& contact = contactOf(active, reference);
                if (contact.kind != PlanarContactKind::Touching)
                    continue;
                // The strict comparison keeps the first pair found among equal areas, so the
                // outcome follows the order of the two lists and is the same on each run.
                if (!bestContact || contact.overlapArea > bestContact->overlapArea) {
                    bestActive = active;
                    bestReference = reference;
                    bestContact = &contact;
                }
            }
        }

        if (bestActive) {
            // The arrangement starts afresh from the stored records each
            // time, so arranging after every part only to arrange again
            // after the next would give the same layout many times over.
            const AssemblyPlacement placement
                = placeAssemblyPart(bestActive->id, bestReference->id, bestContact, false);
            // A plan is enough to require the final arrangement, even if none of its dimensions
            // was created, because the earlier placement of the pair has been removed by then.
            anyPlanned = anyPlanned || placement.planned;
            // A touching part that got no dimension is placed all the same
            // (later parts may sit on it) but is not reported as located.
            if (placement.created > 0) {
                ++located;
                lines << placement.reply;
            } else {
                notLocated << QStringLiteral("\"%1\"").arg(partName(*bestActive));
                notes.push_back({ bestActive->id,
                    placement.planned ? QStringLiteral("It touches another part, but got no placement dimension")
                                      : placement.reply });
                lines << (placement.planned
                        ? placement.reply
                        : tr("\"%1\" on \"%2\": %3")
                              .arg(partName(*bestActive), partName(*bestReference), placement.reply));
            }
            placed.push_back(bestActive);
            std::erase(unplaced, bestActive);
            continue;
        }

        // A datum joins the placed set, so later rounds can place parts on it. With two stacks
        // standing apart, the largest part of the second stack becomes a datum and the rest of
        // that stack is then located from it.
        const PartIndex* datum = largestPart(unplaced);
        placed.push_back(datum);
        std::erase(unplaced, datum);
        ++datums;
        lines << tr("\"%1\" has no planar contact \u2014 kept as a datum").arg(partName(*datum));
        notes.push_back(
            { datum->id, QStringLiteral("It has no planar contact with another part and was kept as a datum") });
    }

    if (anyPlanned)
        arrangeAndShowPlacements();

    QString reply = tr("Auto placement: located %1 part(s) on \"%2\"").arg(QString::number(located), partName(*base));
    if (datums > 0)
        reply += tr("; %1 part(s) had no contact and were kept as datums").arg(QString::number(datums));
    if (!notLocated.isEmpty()) {
        reply += tr("; %1 touching part(s) got no placement dimension: %2")
                     .arg(QString::number(notLocated.size()), notLocated.join(QStringLiteral(", ")));
    }
    if (!lines.isEmpty())
        reply += QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    return reply;
}
