/*
 * Replaces the chamfer and fillet callouts of one part, or of all parts, with freshly planned
 * ones. Earlier callouts are recognised by their key, copied for the final report and removed;
 * then each part's feature graph is turned into a plan, and each planned callout becomes either a
 * leader note or an edge length. The service stores a dimension first, and the code then completes
 * a copy of its record and writes that back. Removal and creation share one run scope, and
 * problems are gathered as text so that one failed callout does not stop the others.
 */
#include "console/CommandInterpreter.h"

#include "console/CommandHost.h"
#include "console/DimensionRunScope.h"
#include "console/ReplacedEdits.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/DimensionValueText.h"
#include "core/DisplayText.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "drawing/DimensionPlane.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/dimensions/FeatureLeaderTargets.h"
#include "planning/blends/BlendCallouts.h"
#include "recognition/cache/FeatureCache.h"
#include "recognition/graph/FeatureGraph.h"

#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <memory>
#include <optional>

using velto::BlendCalloutKind;
using velto::DimensionRecord;
using velto::MeasurementResult;

namespace {

// Written into each new callout's key and searched for by the next run, so both uses must keep the
// same text. Changing it would leave callouts in saved records unrecognised.
const QString kBlendKeySuffix = QStringLiteral("/blend");

// Blend callouts carry no part in their key ("fillet-group-A/blend"), so a
// part's callouts are known by the part id before the slash of their anchor
// edge. The slash matters: part P1 must not take P10's callouts with it.
bool isBlendCalloutOf(const DimensionRecord& record, const QString& partId)
{
    if (!record.intentKey.endsWith(kBlendKeySuffix))
        return false;
    // A callout without references cannot be traced to a part by its anchor, so it counts as
    // belonging to whichever part is asked for and is replaced even by a run for a single part.
    if (partId.isEmpty() || record.references.empty())
        return true;
    const QString prefix = partId + QLatin1Char('/');
    return record.intentKey.startsWith(prefix) || record.references.front().id.startsWith(prefix);
}

// The face numbers of a feature of the graph, in the feature's order.
std::vector<int> featureFaces(const velto::FeatureGraph& graph, const QString& featureId)
{
    // Only face ids without a part in front are taken, as the numbers are meant for the part that
    // owns the graph. An unknown feature gives an empty list.
    std::vector<int> faces;
    for (const velto::Feature& feature : graph.features) {
        if (feature.id != featureId)
            continue;
        for (const QString& face : feature.faces) {
            const std::optional<velto::StoredSubShapeId> id = velto::parseStoredSubShapeId(face);
            if (id && id->kind == velto::SubShapeKind::Face && id->partId.isEmpty())
                faces.push_back(id->number);
        }
        break;
    }
    return faces;
}

} // namespace

QString CommandInterpreter::runBlendsCommand(const QStringList& words)
{
    if (words.size() >= 2 && words.size() <= 3 && words[1].toLower() == QLatin1String("dimension"))
        return dimensionBlends(words.size() == 3 ? words[2] : QString());
    return fail(tr("Usage: blends dimension [part]"));
}

QString CommandInterpreter::dimensionBlends(const QString& partId)
{
    if (!dimensionService || !featureCache || !host)
        return fail(tr("Viewer is not ready"));
    // Checked before anything is removed, so a mistyped part leaves the existing callouts as they
    // are.
    if (!partId.isEmpty() && !velto::findPart(*modelIndex, partId))
        return fail(tr("Unknown part \"%1\" \u2014 use list to see the parts").arg(velto::shownValue(partId)));

    velto::DimensionRunScope run(*dimensionService);
    QStringList stale;
    // As they were: the reply names what a removed one had of the user's.
    std::vector<DimensionRecord> earlier;
    for (const DimensionRecord& record : dimensionService->records()) {
        if (isBlendCalloutOf(record, partId)) {
            stale << record.id;
            // A full copy is kept because the record itself is about to be removed, and
            // replacedEdits compares it with the new ones at the end.
            earlier.push_back(record);
        }
    }
    const QSet<QString> arranged = velto::stillArranged(earlier, arrangedPlacements);
    if (!stale.isEmpty() && dimensionService->removeDimensions(stale))
        run.changed();

    const gp_Dir viewDirection = host->viewDirection();
    // The drawing's own view set: an auxiliary view is restored about its
    // centre.
    const velto::DrawingViewSet& drawing = host->drawingViews();
    const gp_Pnt modelCentre = drawing.hasBounds ? drawing.centre : gp_Pnt();
    std::unique_ptr<velto::ModelSightLines> sight;
    // Built when the first note needs it and then shared by all parts. A run that makes only
    // chamfer widths never builds it.
    auto sightLines = [&]() -> velto::ModelSightLines& {
        if (!sight)
            sight = std::make_unique<velto::ModelSightLines>(*modelIndex);
        return *sight;
    };
    // The notes' radii follow the rule of the dimension values on the sheet.
    const velto::DimensionStyle style = dimensionService->currentStyle();
    // Leaders are at least 16 long: a first line offset of 10 gives 16, one of 25 gives 25.
    const double leaderLength = std::max(16.0, dimensionService->currentStyle().firstLineOffset);
    QStringList warnings;
    QStringList failures;
    int made = 0;
    for (const velto::PartIndex& part : modelIndex->parts) {
        if (!partId.isEmpty() && part.id != partId)
            continue;
        const velto::PartNotes partNotes(notes, part.id, { &warnings, &failures });
        const velto::FeatureGraph& graph = featureCache->featureGraph(part);
        const velto::BlendCalloutPlan plan = velto::dimensionBlends(
            part, graph, [&style](double length) { return velto::formatLengthInStyle(length, style); });
        warnings << plan.messages;
        if (plan.callouts.empty())
            continue;
        velto::DrawingViewSet views = velto::buildDrawingViewSet(part);
        // Taken by value, because a note's anchor, reference and directions are overwritten below
        // while the plan stays as it was.
        for (velto::BlendCallout callout : plan.callouts) {
            const bool note = callout.kind != BlendCalloutKind::ChamferWidth;
            // A note's leader ends on a line that a view draws for its
            // feature: the view and the point are chosen here, where the
            // feature's faces are known.
            QString viewId;
            if (note) {
                const std::optional<velto::StoredSubShapeId> anchorEdge
                    = velto::parseStoredSubShapeId(callout.referenceId);
                const std::optional<velto::FeatureCalloutView> placed = velto::chooseFeatureCalloutView(views, part,
                    featureFaces(graph, callout.featureId), callout.planeNormal, modelCentre, callout.referenceId,
                    sightLines(), anchorEdge ? anchorEdge->number : 0);
                if (placed) {
                    // These values are taken over together because they belong to one view: the
                    // point lies on the referenced shape, and the leader leaves it in a direction
                    // chosen for that view.
                    callout.anchor = placed->target.point;
                    callout.referenceId = placed->target.referenceId;
                    callout.direction = placed->target.outward;
                    callout.planeNormal = placed->toward;
                    viewId = placed->viewId;
                } else {
                    failures << tr("%1: no view shows a line of it; its callout is left off the drawing")
                                    .arg(callout.featureId);
                }
            }
            velto::SubShapeRef ref;
            QString error;
            // A note may hang on the outline of a round face; a width is
            // the length of an edge.
            if (!velto::resolveSubShapeRef(*modelIndex, callout.referenceId, ref, error)
                || (ref.kind != velto::SubShapeKind::Edge && !(note && ref.kind == velto::SubShapeKind::Face))) {
                failures << (error.isEmpty() ? tr("Cannot resolve %1").arg(callout.referenceId) : error);
                continue;
            }
            MeasurementResult result;
            if (note) {
                // The text sits one leader length from the anchor: from (0, 0, 5) along +X with
                // length 16 it lands at (16, 0, 5).
                const gp_Pnt textPoint = callout.anchor.Translated(gp_Vec(callout.direction) * leaderLength);
                result = dimensionService->addLeader(callout.anchor, callout.referenceId, textPoint, callout.text);
            } else {
                // Sub-shape numbers start at 1 and the vector at 0. The check above has let only
                // edges through for a width, so the number refers to the edge list.
                const TopoDS_Edge& edge = ref.part->edges[static_cast<std::size_t>(ref.index - 1)].edge;
                result = dimensionService->addStraightEdgeLength(edge, callout.referenceId, viewDirection);
            }
            if (result.ok) {
                run.changed();
                // The dimension is already stored at this point. The changes are made on a copy
                // and take effect through updateDimension below.
                DimensionRecord record = result.record;
                if (note) {
                    record.placement.direction = callout.direction;
                    record.placement.hasDirection = true;
                    record.placement.plane = gp_Pln(callout.anchor, callout.planeNormal);
                    record.placement.hasPlane = true;
                }
                if (!callout.text.isEmpty()) {
                    record.style.valueOverride = callout.text;
                    record.style.name = QStringLiteral("Custom");
                    record.styleName = QStringLiteral("Custom");
                    record.styleOverride = true;
                }
                record.featureId = callout.featureId;
                record.source = QStringLiteral("rule");
                record.intentKey = callout.featureId + kBlendKeySuffix;
                gp_Ax3 plane;
                // A note already has its plane from the chosen view. A width gets one only if it
                // can be resolved from the record, and otherwise keeps what the service gave it.
                if (!note && velto::resolveDimensionPlane(record, *modelIndex, plane)) {
                    record.placement.plane = gp_Pln(plane);
                    record.placement.hasPlane = true;
                }
                record.placement.viewId = !viewId.isEmpty()
                    ? viewId
                    : views.ensureViewForDirection(callout.planeNormal, callout.referenceId)->id;
                // The completed record is shown only if the service accepted it, so the host
                // displays what is stored.
                if (dimensionService->updateDimension(record))
                    result.record = record;
            }
            // Failed results come through here as well, which is how an error from adding the
            // leader or length reaches the list of failures.
            if (host->showMeasurementResult(result))
                ++made;
            else if (!result.error.isEmpty())
                failures << result.error;
        }
    }
    warnings << failures;

    // Marks the end of the warnings gathered so far, so that only those added by
    // finishDimensionRun are noted without a part.
    const qsizetype partWarnings = warnings.size();
    // Removing old callouts counts as a change of its own, so a run that makes nothing new is
    // still finished as one that altered the drawing.
    finishDimensionRun(run, made > 0, !stale.isEmpty(), warnings);
    noteWarnings(QString(), warnings.mid(partWarnings));

    QString reply
        = made > 0 ? tr("Created %1 chamfer/fillet callout(s)").arg(made) : tr("No chamfer/fillet dimensions created");
    const QStringList lost = velto::replacedEdits(earlier, dimensionService->records(), arranged);
    if (!lost.isEmpty())
        reply += tr("\nReplaced %1 edited or pinned chamfer/fillet callout(s) made by an earlier run; the new ones do "
                    "not keep those edits (undoing the run brings them back):\n%2")
                     .arg(lost.size())
                     .arg(lost.join(QLatin1Char('\n')));
    if (!warnings.isEmpty())
        reply += tr("\nWarnings:\n%1").arg(warnings.join(QLatin1Char('\n')));
    return reply;
}
