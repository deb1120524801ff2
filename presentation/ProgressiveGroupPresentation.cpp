/*
 * Rebuilds the AIS objects of one progressive dimension group: a baseline and an origin marker
 * shared by the group, and lines, an arrowhead and a label for each member. What the members show
 * is set aside first, then one layout is computed over all members in group order and new objects
 * are built from it. Each new object is compared with the old one in its place, and the old one
 * stays where it can be reused. Old objects that were not reused leave the context before the
 * members are displayed. A single member's entry holds the two shared objects for the whole group.
 */
#include "core/DimensionValueText.h"
#include "core/GeometryTolerances.h"
#include "core/ProgressiveGroupLayout.h"
#include "presentation/CachedFontTextLabel.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/PresentationMessages.h"
#include "presentation/PresentationReuse.h"
#include "presentation/PresentationRules.h"

#include <AIS_Shape.hxx>
#include <AIS_TextLabel.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeCircle.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <exception>
#include <map>

namespace velto {

namespace {

Handle(AIS_Shape) styledShape(const TopoDS_Shape& shape, const DimensionStyle& style)
{
    return makeLineShape(shape, dimensionLineWidth(style));
}

// Points closer than this are one point to the kernel's edges.
bool apart(const gp_Pnt& a, const gp_Pnt& b)
{
    // Both sides are squared, which spares a square root. A distance exactly at the tolerance
    // still counts as one point.
    return a.SquareDistance(b) > kSquaredCoincidentPointTolerance;
}

} // namespace

// A group without members counts as success. When the layout or a kernel call throws, `error` is
// filled, the objects set aside are taken out of the context and false is returned.
bool DimensionPresenter::refreshProgressiveGroup(const QString& groupId, QString& error)
{
    // The objects of shown members are set aside: where the rebuilt group
    // differs from them only by the scale (a zoom), they are kept and changed
    // in place. Everything else of the group goes at once.
    struct Shown {
        Handle(AIS_InteractiveObject) label;
        Handle(AIS_InteractiveObject) lines;
        Handle(AIS_InteractiveObject) arrow;
    };
    // These point into entries_, so that container must not grow or shrink until the function
    // ends.
    std::vector<Entry*> members;
    std::map<const Entry*, Shown> shown;
    Handle(AIS_InteractiveObject) shownBaseline;
    Handle(AIS_InteractiveObject) shownOrigin;
    for (Entry& entry : entries_) {
        if (!entry.isProgressiveMember() || entry.progressiveRecord.groupId != groupId)
            continue;
        if (showsEntry(entry)) {
            shown[&entry] = { entry.object, entry.memberLines, entry.memberArrow };
            // The handles are emptied before removeEntry runs, so it no longer finds these objects
            // through the entry and they stay in the context for a possible reuse.
            entry.object.Nullify();
            entry.memberLines.Nullify();
            entry.memberArrow.Nullify();
            // The shared objects are held by one member, so they are picked up from whichever
            // shown entry has them and no longer depend on that member.
            if (!entry.groupBaseline.IsNull()) {
                shownBaseline = entry.groupBaseline;
                shownOrigin = entry.groupOrigin;
                entry.groupBaseline.Nullify();
                entry.groupOrigin.Nullify();
            }
        }
        removeEntry(entry);
        members.push_back(&entry);
    }
    std::vector<Handle(AIS_InteractiveObject)> setAside { shownBaseline, shownOrigin };
    for (const auto& [member, objects] : shown)
        setAside.insert(setAside.end(), { objects.label, objects.lines, objects.arrow });
    std::vector<Handle(AIS_InteractiveObject)> kept;
    // What `entry` shows from now on in place of `old`.
    const auto keep
        = [&](Entry& entry, const Handle(AIS_InteractiveObject) & old, const Handle(AIS_InteractiveObject) & rebuilt) {
              // An entry that is not shown takes the rebuilt object as it is. An old object in
              // this place is then not listed in `kept` and goes with the rest.
              if (!showsEntry(entry))
                  return rebuilt;
              const RestyledObject result = keepRestyledObject(context_, old, rebuilt);
              // Only an old object that really stays in use is listed, since removeSetAside spares
              // exactly what is in `kept`.
              if (!old.IsNull() && result.object == old)
                  kept.push_back(old);
              // The flag is gathered over all objects of the entry: one that must be computed
              // later is enough to mark it.
              entry.recomputePending = entry.recomputePending || result.computeLater;
              return result.object;
          };
    const auto removeSetAside = [&] {
        for (const Handle(AIS_InteractiveObject) & object : setAside) {
            if (!object.IsNull() && !context_.IsNull() && std::find(kept.begin(), kept.end(), object) == kept.end())
                context_->Remove(object, Standard_False);
        }
    };
    if (members.empty())
        return true;
    // This order ties the arrays below together: records[i], layout.ticks[i] and built[i] all
    // belong to members[i].
    std::sort(members.begin(), members.end(), [](const Entry* a, const Entry* b) {
        return a->progressiveRecord.groupOrder < b->progressiveRecord.groupOrder;
    });

    // The first member's style sets the layout scale and the look of the shared baseline and
    // origin. Lines, arrows and labels use each member's own style.
    const DimensionStyle& firstStyle = members.front()->progressiveRecord.style;
    std::vector<const DimensionRecord*> records;
    records.reserve(members.size());
    for (const Entry* member : members)
        records.push_back(&member->progressiveRecord);

    try {
        const ProgressiveGroupLayout layout
            = layoutProgressiveGroup(records, presentationLayoutScale(firstStyle, worldUnitsPerPixel_, drawingScale_));

        BRep_Builder builder;
        // With direction X, an origin at 0 and positions from 0 to 40, the edge runs from (0,0,0)
        // to (40,0,0). Equal positions give no edge: Edge() throws and the group is reported as
        // invalid.
        const TopoDS_Shape baselineEdge
            = BRepBuilderAPI_MakeEdge(layout.baselineOrigin.Translated(gp_Vec(layout.direction) * layout.minPosition),
                layout.baselineOrigin.Translated(gp_Vec(layout.direction) * layout.maxPosition))
                  .Edge();
        TopoDS_Compound originShape;
        builder.MakeCompound(originShape);
        const gp_Circ circle(gp_Ax2(layout.baselineOrigin, layout.normal), layout.originMarkerRadius);
        builder.Add(originShape, BRepBuilderAPI_MakeEdge(circle).Edge());
        // The marker is joined to the true origin only when the two points differ, because an edge
        // of no length would throw and fail the whole group.
        if (apart(layout.origin, layout.baselineOrigin))
            builder.Add(originShape, BRepBuilderAPI_MakeEdge(layout.origin, layout.baselineOrigin).Edge());
        const Handle(AIS_Shape) baseline = styledShape(baselineEdge, firstStyle);
        const Handle(AIS_Shape) originMarker = styledShape(originShape, firstStyle);

        struct Built {
            Handle(AIS_Shape) lines;
            Handle(AIS_Shape) arrow;
            Handle(AIS_TextLabel) label;
        };
        // New objects are collected here and not in the entries, so a failure while building one
        // member leaves no entry with part of a new group.
        std::vector<Built> built(members.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            const DimensionRecord& record = members[i]->progressiveRecord;
            const ProgressiveTick& tick = layout.ticks[i];
            TopoDS_Compound lines;
            builder.MakeCompound(lines);
            if (apart(tick.featurePoint, tick.projectedFeaturePoint))
                builder.Add(lines, BRepBuilderAPI_MakeEdge(tick.featurePoint, tick.projectedFeaturePoint).Edge());
            builder.Add(lines, BRepBuilderAPI_MakeEdge(tick.projectedFeaturePoint, tick.extensionEnd).Edge());
            built[i].lines = styledShape(lines, record.style);
            built[i].arrow = makeArrowheadShape(tick.arrowBase, tick.arrowDirection, layout.normal, tick.arrowLength,
                tick.arrowHalfWidth, dimensionLineWidth(record.style));

            Handle(AIS_TextLabel) label = new CachedFontTextLabel();
            applyLabelFont(label, record.style);
            label->SetText(labelText(formatDimensionValue(record)));
            label->SetPosition(tick.textAnchor);
            orientLabel(label, tick.textAnchor, layout.normal, tick.textDirection);
            label->SetColor(Quantity_Color(kDimensionColor));
            label->SetHeight(dimensionLabelHeight(record.style, worldUnitsPerPixel_, drawingScale_));
            // The label's height is in screen pixels, so a zoom reaches it only through the height
            // computed above.
            label->SetZoomable(false);
            built[i].label = label;
        }

        // The first visible member in group order holds the shared objects, so they are shown
        // while at least one member is. With visibilities false, true, true the second member
        // holds them; with none visible the first does.
        const auto owner = std::find_if(members.begin(), members.end(), [](const Entry* e) { return e->visible; });
        Entry* holder = owner == members.end() ? members.front() : *owner;
        holder->groupBaseline = keep(*holder, shownBaseline, baseline);
        holder->groupOrigin = keep(*holder, shownOrigin, originMarker);
        for (std::size_t i = 0; i < members.size(); ++i) {
            const auto old = shown.find(members[i]);
            // A member that was not shown has no old objects; its empty Shown passes null handles
            // to `keep`.
            const Shown before = old == shown.end() ? Shown() : old->second;
            members[i]->memberLines = keep(*members[i], before.lines, built[i].lines);
            members[i]->memberArrow = keep(*members[i], before.arrow, built[i].arrow);
            members[i]->object = keep(*members[i], before.label, built[i].label);
        }
    } catch (const std::exception&) {
        // With the list emptied, removeSetAside takes out every old object, including those
        // already chosen for reuse.
        kept.clear();
        removeSetAside();
        error = presentationMessage("Progressive dimension group layout is invalid");
        return false;
    } catch (const Standard_Failure&) {
        kept.clear();
        removeSetAside();
        error = presentationMessage("Progressive dimension group layout is invalid");
        return false;
    }
    // This must wait until all `keep` calls are done, as only then is it known which old objects
    // are still in use.
    removeSetAside();
    for (Entry* member : members) {
        // The plane remembered from before the rebuild is dropped first; the labels are then
        // turned to the view and displayed in that position.
        member->labelPlane.reset();
        faceLabelsToView(*member, true);
        displayEntry(*member);
    }
    return true;
}

} // namespace velto
