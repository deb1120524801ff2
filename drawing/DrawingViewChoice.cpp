/*
 * Decides which views a sheet shows and turns auxiliary views to match the views they fold from.
 * Collecting adds the views that records need to the request, and resolving then drops the
 * principal views that nothing needs; both apply the same test to a record. Resolving and aligning
 * share one candidate list, so the parent kept on the sheet is the one its auxiliary view is lined
 * up with.
 */
#include "drawing/DrawingViewChoice.h"

#include "core/DimensionRecord.h"
#include "drawing/DrawingViewSet.h"

#include <QSet>

namespace velto {
namespace {

bool placesView(const DimensionRecord& record)
{
    return record.visible && record.state == DimensionState::Valid && !record.placement.viewId.isEmpty();
}

bool isAuxiliary(const DrawingViewSet& viewSet, const QString& id)
{
    // An id the set does not know counts as not auxiliary, so resolving keeps it only for one of
    // the other reasons.
    const DrawingView* view = viewSet.findView(id);
    return view != nullptr && !view->principal;
}

} // namespace

QStringList drawingFoldParentCandidates()
{
    return { QStringLiteral("front"), QStringLiteral("top"), QStringLiteral("right") };
}

QStringList collectDrawingViewIds(
    const QStringList& requested, const std::vector<DimensionRecord>& records, const DrawingViewSet& viewSet)
{
    QStringList ids = requested;
    QSet<QString> present(requested.begin(), requested.end());
    for (const DimensionRecord& record : records) {
        if (!placesView(record))
            continue;
        const QString& id = record.placement.viewId;
        if (present.contains(id) || viewSet.findView(id) == nullptr)
            continue;
        present.insert(id);
        ids.append(id);
    }
    return ids;
}

QStringList resolveDrawingViews(
    const QStringList& ids, const std::vector<DimensionRecord>& records, const DrawingViewSet& viewSet)
{
    QSet<QString> used;
    for (const DimensionRecord& record : records) {
        if (placesView(record))
            used.insert(record.placement.viewId);
    }
    const QStringList candidates = drawingFoldParentCandidates();
    QSet<QString> parents;
    for (const QString& id : ids) {
        if (!isAuxiliary(viewSet, id))
            continue;
        // A view looking along (0, -1, 1) is 45 degrees from both "front" and "top" but square to
        // "right", so "right" is kept if listed, even when no record names it.
        const QString parent = viewSet.foldParentFor(id, candidates);
        if (!parent.isEmpty())
            parents.insert(parent);
    }

    QStringList resolved;
    for (const QString& id : ids) {
        if (isAuxiliary(viewSet, id) || id == QLatin1String("front") || used.contains(id) || parents.contains(id))
            resolved.append(id);
    }
    if (resolved.isEmpty() && !ids.isEmpty())
        resolved.append(ids.front());
    return resolved;
}

void alignAuxiliaryViews(DrawingViewSet& viewSet)
{
    QStringList auxiliary;
    for (const DrawingView& view : viewSet.views) {
        if (!view.principal)
            auxiliary.append(view.id);
    }
    const QStringList candidates = drawingFoldParentCandidates();
    // Aligning turns a view about its own direction, which stays the same, so the order of the
    // views does not affect which parent each one gets.
    for (const QString& id : auxiliary) {
        const QString parent = viewSet.foldParentFor(id, candidates);
        if (!parent.isEmpty())
            viewSet.alignToParent(id, parent);
    }
}

} // namespace velto
